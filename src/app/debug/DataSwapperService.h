// Debug data-swap service: exchanges data blocks and values with a tool on the
// same machine over a loopback TCP connection. Nothing in the game creates or
// starts it; it exists only once GetInstance is called and listens only once
// Start is called.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "core/ServiceThread.h"

namespace ORV {

// Message: "OB", 16-bit kind, 32-bit payload length, payload (little-endian).
constexpr size_t kDataSwapHeaderSize = 8;
constexpr size_t kDataSwapBufferSize = 0x100000;  // both buffers at start
// Longest payload accepted from the tool: one message always fits the receive buffer.
constexpr uint32_t kDataSwapMaxPayload = kDataSwapBufferSize - kDataSwapHeaderSize;
// The send buffer grows up to this; messages that do not fit are dropped.
constexpr size_t kDataSwapMaxSendBuffer = 8 * kDataSwapBufferSize;
constexpr uint16_t kDataSwapDefaultPort = 31337;

enum class DataSwapParse { kNeedMore, kMessage, kBad };
// Looks at the bytes at p: a complete message (its size in *pSize), too few
// bytes yet, or a message that must be refused (bad magic, payload over the cap).
DataSwapParse DataSwapParseHeader(const uint8_t* p, size_t n, size_t* pSize);

class IDataSwapperListener {
public:
  virtual ~IDataSwapperListener() = default;
  // Kind 1, sub-kind 1: a block with attributes.
  virtual void OnDataMessage(uint32_t uId, uint32_t uAttr0, uint32_t uAttr1, uint32_t uAttr2, uint16_t uAttr16,
                             uint32_t uAttr32, const void* pData, uint32_t uLength) = 0;
  // Kind 1, sub-kind 2: a raw block.
  virtual void OnRawBlock(uint32_t uId, const void* pData, uint32_t uLength) = 0;
  // Kind 2.
  virtual void OnValues(uint32_t uFirst, uint32_t uSecond) = 0;
  virtual void OnConnect() = 0;
  virtual void OnDisconnect() = 0;
};

class IDataSwapperService {
public:
  virtual ~IDataSwapperService() = default;
  virtual void SendValueKind5(uint32_t uValue) = 0;
  virtual void SendValueKind6(uint32_t uValue) = 0;
};

// Up to 8 listeners. The list is changed by any thread while the worker calls the
// listeners, so every use takes the lock; a listener removed is never called once
// RemoveListener has returned. The lock is recursive: a listener may add or
// remove listeners from inside its call.
template <class T>
class TListenerCollector {
public:
  static constexpr int kMaxListeners = 8;
  bool AddListener(T* p) {
    std::lock_guard<std::recursive_mutex> lock(m_listenerLock);
    if (!p || m_nListeners >= kMaxListeners) return false;
    m_apListeners[m_nListeners++] = p;
    return true;
  }
  void RemoveListener(T* p) {
    std::lock_guard<std::recursive_mutex> lock(m_listenerLock);
    for (int i = 0; i < m_nListeners; ++i)
      if (m_apListeners[i] == p) {
        m_apListeners[i] = m_apListeners[--m_nListeners];
        m_apListeners[m_nListeners] = nullptr;
        return;
      }
  }
  void ClearListeners() {
    std::lock_guard<std::recursive_mutex> lock(m_listenerLock);
    for (auto& p : m_apListeners) p = nullptr;
    m_nListeners = 0;
  }
  int GetListenerCount() const {
    std::lock_guard<std::recursive_mutex> lock(m_listenerLock);
    return m_nListeners;
  }

protected:
  // Calls f with each listener, in order, under the lock.
  template <class F>
  void ForEachListener(F&& f) {
    std::lock_guard<std::recursive_mutex> lock(m_listenerLock);
    for (int i = 0; i < m_nListeners; ++i)
      if (T* p = m_apListeners[i]) f(p);
  }

private:
  mutable std::recursive_mutex m_listenerLock;
  T* m_apListeners[kMaxListeners] = {};
  int m_nListeners = 0;
};

class CDataSwapperService : public IDataSwapperService, public TListenerCollector<IDataSwapperListener> {
public:
  static CDataSwapperService* GetInstance();
  // Stops the worker and deletes the singleton (tests and shutdown).
  static void DestroyInstance();

  ~CDataSwapperService() override;
  void SendValueKind5(uint32_t uValue) override;
  void SendValueKind6(uint32_t uValue) override;
  virtual void DeliverDataMessage(uint32_t uId, uint32_t uAttr0, uint32_t uAttr1, uint32_t uAttr2, uint16_t uAttr16,
                                  uint32_t uAttr32, const void* pData, uint32_t uLength);
  virtual void DeliverRawBlock(uint32_t uId, const void* pData, uint32_t uLength);
  virtual void DeliverValues(uint32_t uFirst, uint32_t uSecond);
  virtual void NotifyConnect();
  virtual void NotifyDisconnect();

  // Port to listen on (default 31337; 0 picks a free one). Before Start only.
  void SetPort(uint16_t uPort) { m_uPort = uPort; }
  // The port actually bound, 0 while not listening.
  uint16_t GetBoundPort() const { return m_uBoundPort.load(); }
  void Start();
  void RequestStop();
  bool IsStopped() const { return m_bStopped.load(); }
  void Enable() { m_bEnabled.store(true); }
  void Disable() { m_bEnabled.store(false); }

  void SendData(uint32_t uId, uint32_t uValue, uint32_t uAttr0, uint32_t uAttr1, uint32_t uAttr2, uint16_t uAttr16,
                uint32_t uAttr32, const void* pData, uint32_t uLength);
  void SendHello();
  // Dispatches one complete message (as framed by DataSwapParseHeader). False
  // when its contents are malformed; the connection is then closed.
  bool Dispatch(const uint8_t* pMessage, size_t nSize);
  // Parses and dispatches every complete message in the bytes; returns the
  // bytes used, or -1 when a message was refused.
  ptrdiff_t ProcessReceived(const uint8_t* pData, size_t nSize);

private:
  CDataSwapperService();
  static int32_t LoopProc(void* pArg);
  void Open();
  void Poll();
  void CloseClient();
  void CloseAll();
  bool Queue(uint16_t uKind, const uint8_t* pPayload, size_t nPayload);
  void Wake();

  CServiceThread m_thread;
  std::atomic<bool> m_bStopRequested{false};
  std::atomic<bool> m_bStopped{true};
  std::atomic<bool> m_bEnabled{false};

  // Connection.
  int m_hListen = -1;
  int m_hClient = -1;
  int m_aWake[2] = {-1, -1};  // pipe that cuts the poll short (stop, pending bytes)
  uint8_t* m_pRecv = nullptr;
  size_t m_nRecvCapacity = 0;
  size_t m_nRecvUsed = 0;
  size_t m_nRecvRead = 0;
  std::mutex m_sendLock;  // the send buffer is filled by any thread, drained by the worker
  uint8_t* m_pSend = nullptr;
  size_t m_nSendCapacity = 0;
  size_t m_nSendPending = 0;
  std::atomic<bool> m_bConnected{false};
  bool m_bWasConnected = false;
  bool m_bOpened = false;
  uint16_t m_uPort = kDataSwapDefaultPort;
  std::atomic<uint16_t> m_uBoundPort{0};
};

// The render core's record of the service; see DataSwapperService.cpp.
IDataSwapperService* GetRegisteredDataSwapperService();

}  // namespace ORV
