/*
 * Exchanges framed messages with one local tool over TCP. A worker thread repeats LoopProc, which
 * opens the listening socket, polls, reports connection changes and dispatches received messages
 * to the listeners. Senders on any thread append to a shared buffer under m_sendLock and wake the
 * worker, which does the socket writing. The receive buffer and the sockets are changed by the
 * worker alone while it runs, so the destructor must stop it before closing and freeing them.
 */
#include "app/debug/DataSwapperService.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "engine/frontend/QxSystemCalls.h"

namespace ORV {

namespace {

constexpr uint16_t kKindData = 1, kKindValues = 2, kKindHello = 4, kKindValue5 = 5, kKindValue6 = 6,
                   kKindDataOut = 8, kKindHelloAnswer = 9;
constexpr size_t kDataFixed = 30;  // payload bytes of a data message before its data


CDataSwapperService* g_pInstance = nullptr;
std::mutex g_instanceLock;

// These four build values byte by byte, so neither host byte order nor alignment matters: 0D 00 00
// 00 reads as 13.
inline uint16_t Rd16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t Rd32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline void Wr16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void Wr32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

// The constructor registers the service with the system calls and the destructor registers null.
IDataSwapperService* GetRegisteredDataSwapperService() { return QxSystemGetDataSwapperService(); }

DataSwapParse DataSwapParseHeader(const uint8_t* p, size_t n, size_t* pSize) {
  // The magic is tested as soon as two bytes are there, so a wrong stream is refused without
  // waiting for a full header.
  if (n >= 2 && (p[0] != 'O' || p[1] != 'B')) return DataSwapParse::kBad;
  if (n < kDataSwapHeaderSize) return DataSwapParse::kNeedMore;
  uint32_t payload = Rd32(p + 4);
  // Checked before the size is used: a longer message could never fit the receive buffer, and
  // waiting for it would never end.
  if (payload > kDataSwapMaxPayload) return DataSwapParse::kBad;
  size_t size = kDataSwapHeaderSize + payload;
  // With a payload length of 5 the message takes 13 bytes, so 12 bytes still answer kNeedMore.
  if (n < size) return DataSwapParse::kNeedMore;
  *pSize = size;
  return DataSwapParse::kMessage;
}

CDataSwapperService* CDataSwapperService::GetInstance() {
  std::lock_guard<std::mutex> g(g_instanceLock);
  if (!g_pInstance) g_pInstance = new CDataSwapperService();
  return g_pInstance;
}

// Pointers obtained from GetInstance are dead afterwards; a later GetInstance makes a new object.
void CDataSwapperService::DestroyInstance() {
  CDataSwapperService* p;
  {
    std::lock_guard<std::mutex> g(g_instanceLock);
    p = g_pInstance;
    g_pInstance = nullptr;
  }
  // Deleted outside the lock because the destructor waits for the worker, and a listener calling
  // GetInstance there would otherwise deadlock.
  delete p;
}

CDataSwapperService::CDataSwapperService() {
  ClearListeners();
  m_pRecv = static_cast<uint8_t*>(std::malloc(kDataSwapBufferSize));
  m_pSend = static_cast<uint8_t*>(std::malloc(kDataSwapBufferSize));
  // A failed allocation leaves capacity 0: nothing is then received, or Queue refuses every
  // message.
  m_nRecvCapacity = m_pRecv ? kDataSwapBufferSize : 0;
  m_nSendCapacity = m_pSend ? kDataSwapBufferSize : 0;
  // Lives as long as the object: any thread may write to it.
  if (pipe(m_aWake) == 0) {
    // The read end must not block, or the drain loop in Poll would hang once the pipe is empty.
    // The write end must not block, or Wake could stall a sender.
    fcntl(m_aWake[0], F_SETFL, O_NONBLOCK);
    fcntl(m_aWake[1], F_SETFL, O_NONBLOCK);
  } else {
    m_aWake[0] = m_aWake[1] = -1;
  }
  QxSystemSetDataSwapperService(this);
}

CDataSwapperService::~CDataSwapperService() {
  // The worker uses the sockets, pipe and buffers, so it has to be idle before any of them is
  // released.
  if (m_thread.GetThread()) {
    RequestStop();
    m_thread.WaitIdleForever();
    m_thread.Close();
  }
  CloseAll();
  for (int& h : m_aWake) {
    if (h >= 0) close(h);
    h = -1;
  }
  QxSystemSetDataSwapperService(nullptr);
  std::free(m_pRecv);
  std::free(m_pSend);
}

void CDataSwapperService::Start() {
  if (m_thread.GetThread()) return;
  // The flags are reset before the work is posted, because LoopProc tests the stop request on its
  // first pass.
  m_bStopRequested.store(false);
  m_bStopped.store(false);
  m_thread.Create(8192, "DataSwapperService Thread", 0);
  m_thread.Post(&CDataSwapperService::LoopProc, this);
}

// Only asks; it does not wait. IsStopped turns true after the worker has closed its sockets.
void CDataSwapperService::RequestStop() {
  m_bStopRequested.store(true);
  Wake();
}

void CDataSwapperService::Wake() {
  if (m_aWake[1] >= 0) {
    uint8_t b = 1;
    ssize_t r = write(m_aWake[1], &b, 1);
    (void)r;  // a full pipe already wakes the poll
  }
}

// One pass of the worker: returns 1 after a normal pass and 0 once it has stopped.
int32_t CDataSwapperService::LoopProc(void* pArg) {
  auto* s = static_cast<CDataSwapperService*>(pArg);
  if (!s->m_bOpened) {
    // Set before the attempt, so a failed Open is not repeated on every pass; CloseAll clears it.
    s->m_bOpened = true;
    s->Open();
  }
  if (s->m_bStopRequested.load()) {
    s->CloseAll();
    s->m_bStopped.store(true);
    return 0;
  }
  s->Poll();
  // Connection changes.
  bool now = s->m_bConnected.load();
  // Listeners hear of a connection before this pass goes on to dispatch received bytes.
  if (now && !s->m_bWasConnected) s->NotifyConnect();
  if (!now && s->m_bWasConnected) s->NotifyDisconnect();
  s->m_bWasConnected = now;
  // Complete messages; a refused one closes the connection.
  if (s->m_nRecvUsed > s->m_nRecvRead) {
    ptrdiff_t used = s->ProcessReceived(s->m_pRecv + s->m_nRecvRead, s->m_nRecvUsed - s->m_nRecvRead);
    if (used < 0) {
      s->CloseClient();
      s->NotifyDisconnect();
      // The disconnect has just been reported, so clearing this keeps the next pass from reporting
      // it again.
      s->m_bWasConnected = false;
    } else {
      s->m_nRecvRead += static_cast<size_t>(used);
      size_t left = s->m_nRecvUsed - s->m_nRecvRead;
      // Moves an incomplete message to the front to make room for its rest. With 30 bytes received
      // and 13 used, 17 move down and the next read appends after them.
      if (left) std::memmove(s->m_pRecv, s->m_pRecv + s->m_nRecvRead, left);
      s->m_nRecvUsed = left;
      s->m_nRecvRead = 0;
    }
  }
  // The poll above already waited; the pause keeps a busy tool from spinning us.
  usleep(100 * 1000);
  return 1;
}

// On failure m_hListen stays -1 and the bound port stays 0, so the worker runs on without
// accepting tools.
void CDataSwapperService::Open() {
  int h = socket(AF_INET, SOCK_STREAM, 0);
  if (h < 0) return;
  int one = 1;
  setsockopt(h, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);  // loopback only
  a.sin_port = htons(m_uPort);
  if (bind(h, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0 || listen(h, 1) != 0) {
    close(h);
    return;
  }
  socklen_t len = sizeof(a);
  // Reads the address back because port 0 lets the system choose, and GetBoundPort must give the
  // real number.
  getsockname(h, reinterpret_cast<sockaddr*>(&a), &len);
  m_hListen = h;
  m_uBoundPort.store(ntohs(a.sin_port));
}

// Waits up to a second for a wake byte, a new tool or client traffic, then accepts, receives and
// sends in that order. The indices into fds vary because absent descriptors are left out.
void CDataSwapperService::Poll() {
  pollfd fds[3];
  int n = 0;
  int iListen = -1, iClient = -1;
  if (m_aWake[0] >= 0) fds[n++] = {m_aWake[0], POLLIN, 0};
  if (m_hListen >= 0) {
    iListen = n;
    fds[n++] = {m_hListen, POLLIN, 0};
  }
  if (m_hClient >= 0) {
    bool pending;
    {
      std::lock_guard<std::mutex> g(m_sendLock);
      pending = m_nSendPending > 0;
    }
    iClient = n;
    // POLLOUT is asked for only with bytes pending; an idle socket is nearly always writable and
    // would end each wait at once.
    fds[n++] = {m_hClient, static_cast<short>(POLLIN | (pending ? POLLOUT : 0)), 0};
  }
  if (poll(fds, static_cast<nfds_t>(n), 1000) <= 0) return;
  if (m_aWake[0] >= 0 && (fds[0].revents & POLLIN)) {
    uint8_t drain[64];
    // Empties the pipe completely, since leftover bytes would cut the next poll short.
    while (read(m_aWake[0], drain, sizeof(drain)) > 0) {
    }
  }
  if (iListen >= 0 && (fds[iListen].revents & POLLIN)) {
    int c = accept(m_hListen, nullptr, nullptr);
    if (c >= 0) {
      // The newer tool replaces the older one.
      if (m_hClient >= 0) {
        CloseClient();
        // The poll result belonged to the closed socket, so it must not be applied to the new one,
        // which is first read on the next pass.
        iClient = -1;
      }
      // The receive loop below runs until the socket has no more data, so a blocking socket would
      // hang the worker there.
      fcntl(c, F_SETFL, fcntl(c, F_GETFL) | O_NONBLOCK);
      int one = 1, rcv = 0x20000;
      setsockopt(c, SOL_SOCKET, SO_DEBUG, &one, sizeof(one));  // refused without privileges; harmless
      setsockopt(c, SOL_SOCKET, SO_RCVBUF, &rcv, sizeof(rcv));
      // Taken only after CloseClient, which locks the same non-recursive mutex itself.
      std::lock_guard<std::mutex> g(m_sendLock);
      m_hClient = c;
      m_nRecvUsed = m_nRecvRead = 0;
      m_bConnected.store(true);
    }
  }
  if (iClient >= 0 && m_hClient >= 0 && (fds[iClient].revents & (POLLIN | POLLHUP | POLLERR))) {
    for (;;) {
      if (m_nRecvUsed >= m_nRecvCapacity) break;  // full: the messages in it go first
      ssize_t r = recv(m_hClient, m_pRecv + m_nRecvUsed, m_nRecvCapacity - m_nRecvUsed, 0);
      if (r > 0) {
        m_nRecvUsed += static_cast<size_t>(r);
        continue;
      }
      // Zero means the tool closed its end. EAGAIN, EWOULDBLOCK and EINTR keep the connection open
      // for the next pass.
      if (r == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
        // Whatever complete messages arrived before the close are still dispatched.
        if (m_nRecvUsed > m_nRecvRead) {
          // Runs without m_sendLock held, because a hello message is answered through Queue, which
          // takes it.
          ptrdiff_t used = ProcessReceived(m_pRecv + m_nRecvRead, m_nRecvUsed - m_nRecvRead);
          (void)used;
        }
        CloseClient();
      }
      break;
    }
  }
  if (m_hClient >= 0) {
    std::lock_guard<std::mutex> g(m_sendLock);
    size_t sent = 0;
    while (sent < m_nSendPending) {
      // MSG_NOSIGNAL turns a write to a closed connection into an error return instead of a
      // SIGPIPE that would end the process.
      ssize_t r = send(m_hClient, m_pSend + sent, m_nSendPending - sent, MSG_NOSIGNAL);
      if (r <= 0) break;
      sent += static_cast<size_t>(r);
    }
    if (sent) {
      // Keeps the unsent rest in order: if 300 of 1000 bytes went out, 700 move to the front for
      // the next pass.
      std::memmove(m_pSend, m_pSend + sent, m_nSendPending - sent);
      m_nSendPending -= sent;
    }
  }
}

// Drops unsent and unread bytes, so the next tool starts on a message boundary. The caller must
// not hold m_sendLock.
void CDataSwapperService::CloseClient() {
  std::lock_guard<std::mutex> g(m_sendLock);
  if (m_hClient >= 0) close(m_hClient);
  m_hClient = -1;
  m_nSendPending = 0;
  m_nRecvUsed = m_nRecvRead = 0;
  m_bConnected.store(false);
}

void CDataSwapperService::CloseAll() {
  CloseClient();
  if (m_hListen >= 0) close(m_hListen);
  m_hListen = -1;
  m_uBoundPort.store(0);
  m_bOpened = false;
}

// Appends one framed message and returns true once it is buffered, not once it is sent. Without a
// connection the message is dropped and false returned.
bool CDataSwapperService::Queue(uint16_t uKind, const uint8_t* pPayload, size_t nPayload) {
  size_t size = kDataSwapHeaderSize + nPayload;
  {
    std::lock_guard<std::mutex> g(m_sendLock);
    if (!m_bConnected.load() || !m_pSend) return false;
    size_t need = m_nSendPending + size;
    if (need > kDataSwapMaxSendBuffer) return false;  // a tool that does not read loses messages
    if (need > m_nSendCapacity) {
      // Grows by half as much again to save reallocations. With 1,000,000 bytes pending, a
      // 100,008-byte message needs 1,100,008 and the capacity becomes 1,650,012.
      size_t cap = need + need / 2;
      if (cap > kDataSwapMaxSendBuffer) cap = kDataSwapMaxSendBuffer;
      auto* p = static_cast<uint8_t*>(std::realloc(m_pSend, cap));
      // When realloc fails the old block stays valid, so m_pSend and the messages in it are kept.
      if (!p) return false;
      m_pSend = p;
      m_nSendCapacity = cap;
    }
    uint8_t* o = m_pSend + m_nSendPending;
    o[0] = 'O';
    o[1] = 'B';
    Wr16(o + 2, uKind);
    Wr32(o + 4, static_cast<uint32_t>(nPayload));
    if (nPayload) std::memcpy(o + kDataSwapHeaderSize, pPayload, nPayload);
    m_nSendPending = need;
  }
  // Called after the lock is released; the byte ends a poll that began before there was anything
  // to send.
  Wake();
  return true;
}

void CDataSwapperService::SendValueKind5(uint32_t uValue) {
  // Silently dropped until Enable has been called.
  if (!m_bEnabled.load()) return;
  uint8_t b[4];
  Wr32(b, uValue);
  Queue(kKindValue5, b, 4);
}

void CDataSwapperService::SendValueKind6(uint32_t uValue) {
  if (!m_bEnabled.load()) return;
  uint8_t b[4];
  Wr32(b, uValue);
  Queue(kKindValue6, b, 4);
}

void CDataSwapperService::SendData(uint32_t uId, uint32_t uValue, uint32_t uAttr0, uint32_t uAttr1, uint32_t uAttr2,
                                   uint16_t uAttr16, uint32_t uAttr32, const void* pData, uint32_t uLength) {
  // The limit is reduced by the fixed part, so fields and data together never exceed the payload
  // cap.
  if (uLength > kDataSwapMaxPayload - kDataFixed || (uLength && !pData)) return;
  size_t n = kDataFixed + uLength;
  auto* b = static_cast<uint8_t*>(std::malloc(n));
  if (!b) return;
  Wr32(b + 0, uId);
  Wr32(b + 4, uValue);
  Wr32(b + 8, uAttr0);
  Wr32(b + 12, uAttr1);
  Wr32(b + 16, uAttr2);
  Wr16(b + 20, uAttr16);
  Wr32(b + 22, uAttr32);
  Wr32(b + 26, uLength);
  if (uLength) std::memcpy(b + kDataFixed, pData, uLength);
  Queue(kKindDataOut, b, n);
  std::free(b);
}

void CDataSwapperService::SendHello() { Queue(kKindHelloAnswer, nullptr, 0); }

bool CDataSwapperService::Dispatch(const uint8_t* m, size_t nSize) {
  if (nSize < kDataSwapHeaderSize) return false;
  uint16_t kind = Rd16(m + 2);
  size_t payload = Rd32(m + 4);
  // The length field must match the bytes handed in, since all later bounds checks rely on it.
  if (payload != nSize - kDataSwapHeaderSize) return false;
  switch (kind) {
    case kKindData: {
      if (payload < 8) return false;
      uint32_t id = Rd32(m + 8), sub = Rd32(m + 12);
      if (sub == 1) {
        if (payload < kDataFixed) return false;
        // Offsets here include the 8-byte header: the length sits at payload byte 26, so at 34,
        // and the data starts at 38.
        uint32_t n = Rd32(m + 34);
        if (n > payload - kDataFixed) return false;  // the data must lie inside the payload
        DeliverDataMessage(id, Rd32(m + 16), Rd32(m + 20), Rd32(m + 24), Rd16(m + 28), Rd32(m + 30), m + 38, n);
      } else if (sub == 2) {
        // The id and sub-kind take the first 8 payload bytes, so a 20-byte payload delivers a
        // 12-byte block.
        DeliverRawBlock(id, m + 16, static_cast<uint32_t>(payload - 8));
      }
      return true;
    }
    case kKindValues:
      if (payload < 8) return false;
      DeliverValues(Rd32(m + 8), Rd32(m + 12));
      return true;
    case kKindHello:
      SendHello();
      return true;
    default:
      return true;  // other kinds are ignored
  }
}

// Stops when the rest is too short for a message, which includes no bytes left. Messages ahead of
// a refused one have already been delivered when -1 is returned.
ptrdiff_t CDataSwapperService::ProcessReceived(const uint8_t* p, size_t n) {
  size_t used = 0;
  for (;;) {
    size_t size = 0;
    DataSwapParse r = DataSwapParseHeader(p + used, n - used, &size);
    if (r == DataSwapParse::kNeedMore) return static_cast<ptrdiff_t>(used);
    if (r == DataSwapParse::kBad || !Dispatch(p + used, size)) return -1;
    used += size;
  }
}

void CDataSwapperService::DeliverDataMessage(uint32_t uId, uint32_t a0, uint32_t a1, uint32_t a2, uint16_t a16,
                                             uint32_t a32, const void* pData, uint32_t uLength) {
  // Listeners run on the dispatching thread, and pData points into the message buffer, so a
  // listener must copy what it wants to keep.
  ForEachListener([&](IDataSwapperListener* p) { p->OnDataMessage(uId, a0, a1, a2, a16, a32, pData, uLength); });
}
void CDataSwapperService::DeliverRawBlock(uint32_t uId, const void* pData, uint32_t uLength) {
  ForEachListener([&](IDataSwapperListener* p) { p->OnRawBlock(uId, pData, uLength); });
}
void CDataSwapperService::DeliverValues(uint32_t a, uint32_t b) {
  ForEachListener([&](IDataSwapperListener* p) { p->OnValues(a, b); });
}
void CDataSwapperService::NotifyConnect() {
  ForEachListener([](IDataSwapperListener* p) { p->OnConnect(); });
}
void CDataSwapperService::NotifyDisconnect() {
  ForEachListener([](IDataSwapperListener* p) { p->OnDisconnect(); });
}

}  // namespace ORV
