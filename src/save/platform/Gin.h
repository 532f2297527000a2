// The statistics service's client library as this platform has it: stubs that never connect.
// Every connection operation answers a fixed failure, so no report is ever delivered and no
// credential is held.
#pragma once
#include <cstdint>
#include <string>

namespace GIN {

class ConnectionInterface {
public:
  virtual ~ConnectionInterface() = default;
  virtual bool IsConnected() { return false; }
  virtual int32_t GetState() { return -1; }
};

class SSLConnection : public ConnectionInterface {
public:
  // The connection's text field.
  const char* GetText() const { return m_szText; }

protected:
  char m_szText[64] = {};
};

// A JSON request object over the connection; its connect never succeeds here.
class JSONDataObject : public SSLConnection {
public:
  // Answers -1: nothing is connected.
  int32_t Connect(const char* pszHost, const char* pszService, uint32_t uValueA, uint32_t uValueB, std::string* pOutText);
  // Nothing is outstanding, and the error flag is set.
  bool IsPending() const { return false; }
  bool HasError() const { return true; }
};

class Authenticator : public SSLConnection {
public:
  bool Authenticate(const char*, const char*, const char*, const char*) { return false; }
  int32_t Login(int32_t, const char*, const void*) { return -1; }
  int32_t Cancel() { return -1; }
};

class PersistentBuffersInterface {
public:
  virtual ~PersistentBuffersInterface() = default;
  virtual void* GetBuffers() = 0;
  virtual int32_t GetCount() = 0;
};

template <int N>
class PersistentBuffers : public PersistentBuffersInterface {
public:
  void* GetBuffers() override { return &m_pSlot; }
  int32_t GetCount() override { return N; }

private:
  void* m_pSlot = nullptr;
};

// The process-wide service object; never connected here.
class Service {
public:
  static Service& GetInstance();
  bool Init(const void*, PersistentBuffersInterface*) { return false; }
  bool Update() { return false; }
  bool Reset() { return false; }
  bool IsConnected() const { return m_bConnected != 0; }

private:
  uint8_t m_bConnected = 0;
};

// The report request's connection handle.
class RequestHandle {
public:
  int32_t Send(const std::string& body) {
    (void)body;
    return -1;
  }
  bool HasResponse() const { return false; }
  int32_t GetResponseCode() const { return -1; }
};

}  // namespace GIN
