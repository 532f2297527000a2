// The network cancel worker the networking library's cancel callbacks drive: the platform form
// runs a "BeginCancelExecAPI" service thread from Begin to the End that finds it idle.
#pragma once
#include <cstdint>

class CServiceThread;

class COrv7NetworkCancel {
public:
  virtual ~COrv7NetworkCancel() = default;
  // Both answer true and do nothing.
  virtual bool Begin(const uint8_t* pRequest);
  virtual bool End(uint8_t* pResult);
};

class COrv7SteamNetworkCancel : public COrv7NetworkCancel {
public:
  COrv7SteamNetworkCancel() = default;
  ~COrv7SteamNetworkCancel() override;
  // Null is refused; otherwise keeps the request byte and creates the worker (no work is posted).
  bool Begin(const uint8_t* pRequest) override;
  // Without a worker: true, the result untouched. A busy worker: false. Otherwise ends the worker
  // and writes the result byte.
  bool End(uint8_t* pResult) override;
  bool HasWorker() const { return m_pWorker != nullptr; }
  uint8_t GetRequest() const { return m_nRequest; }

private:
  uint8_t m_nRequest = 0;
  CServiceThread* m_pWorker = nullptr;
  uint8_t m_nResult = 0;
};
