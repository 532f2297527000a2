/*
 * Wraps one IPv4 socket handle and turns each socket operation into the matching system call,
 * reducing the result to a bool, a byte count or SOCKET_ERROR. Addresses go through ToSockaddr on
 * the way in and FromSockaddr on the way out, so callers deal in address records. INVALID_SOCKET
 * in the handle marks a closed or unopened socket, and Close restores it so that a second close
 * does nothing. Both readiness checks share Select, which also drives the drain in CloseSocket.
 */
#include "net/KelvWin32NetSocket.h"

#include <cstring>

#include "net/KelvNetUtil.h"
#include "winsock/winsock.h"

namespace KELV {

namespace {

// The socket calls read host and port in network byte order, and nothing is swapped here, so the
// record has to hold them that way.
sockaddr_in ToSockaddr(const SKelvNetAddressRecord& r) {
  sockaddr_in a;
  std::memset(&a, 0, sizeof(a));
  a.sin_family = AF_INET;
  a.sin_port = r.nPort;  // the record's port is copied unchanged
  a.sin_addr.s_addr = r.nHostLow;
  return a;
}

// A null pAddress means the caller does not want the address. Record fields not set here stay
// zero.
void FromSockaddr(const sockaddr_in& a, CKelvNetAddress* pAddress) {
  if (pAddress == nullptr) return;
  SKelvNetAddressRecord r;
  std::memset(&r, 0, sizeof(r));
  r.nFamily = 2;
  r.nPort = a.sin_port;
  r.nHostLow = a.sin_addr.s_addr;
  pAddress->Set(&r);
}

bool SetIntOption(int nHandle, int nLevel, int nName, int nValue) {
  return setsockopt(nHandle, nLevel, nName, &nValue, sizeof(nValue)) != SOCKET_ERROR;
}

}  // namespace

// A failed open does not throw: the handle is then INVALID_SOCKET and later calls report failure.
CKelvWin32NetSocket::CKelvWin32NetSocket(int32_t nKind)
    : m_nHandle(nKind == 0 ? socket(AF_INET, SOCK_STREAM, IPPROTO_TCP) : socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP)) {
  KELV_LOG(0x2, " socket handle(open):%d\n", m_nHandle);
}

CKelvWin32NetSocket::CKelvWin32NetSocket(int32_t, int nHandle) : m_nHandle(nHandle) {}

CKelvWin32NetSocket::~CKelvWin32NetSocket() { Close(); }

bool CKelvWin32NetSocket::Select(bool bWrite) {
  // In a bitmap set, a handle at or above FD_SETSIZE has no bit and FD_SET would write outside the
  // set, so such a socket counts as not ready.
  if (m_nHandle == INVALID_SOCKET || m_nHandle >= FD_SETSIZE) return false;
  fd_set set;
  FD_ZERO(&set);
  FD_SET(m_nHandle, &set);
  // A zero timeout makes select a poll that returns at once.
  timeval tv = {0, 0};
  const int n = select(m_nHandle + 1, bWrite ? nullptr : &set, bWrite ? &set : nullptr, nullptr, &tv);
  return n > 0 && FD_ISSET(m_nHandle, &set);
}

// The caller owns the returned socket. Null covers both an error and no waiting connection.
CKelvNetSocket* CKelvWin32NetSocket::Accept(CKelvNetAddress* pAddress) {
  sockaddr_in a;
  socklen_t nLen = sizeof(a);
  const int h = accept(m_nHandle, reinterpret_cast<sockaddr*>(&a), &nLen);
  if (h == INVALID_SOCKET) return nullptr;
  FromSockaddr(a, pAddress);
  // If the allocation throws, nothing owns the accepted handle yet, so it is closed here.
  try {
    return new CKelvWin32NetSocket(0, h);
  } catch (...) {
    closesocket(h);
    return nullptr;
  }
}

bool CKelvWin32NetSocket::IsReadable() { return Select(false); }
bool CKelvWin32NetSocket::IsWritable() { return Select(true); }

bool CKelvWin32NetSocket::Bind(const SKelvNetAddressRecord* pRecord, int32_t nLength) {
  if (pRecord == nullptr || nLength < int32_t(sizeof(SKelvNetAddressRecord))) return false;
  const sockaddr_in a = ToSockaddr(*pRecord);
  return bind(m_nHandle, reinterpret_cast<const sockaddr*>(&a), sizeof(a)) != SOCKET_ERROR;
}

bool CKelvWin32NetSocket::Listen(int32_t nBacklog) { return listen(m_nHandle, nBacklog) != SOCKET_ERROR; }

bool CKelvWin32NetSocket::Connect(const SKelvNetAddressRecord* pRecord, int32_t nLength) {
  if (pRecord == nullptr || nLength < int32_t(sizeof(SKelvNetAddressRecord))) return false;
  const sockaddr_in a = ToSockaddr(*pRecord);
  if (connect(m_nHandle, reinterpret_cast<const sockaddr*>(&a), sizeof(a)) != SOCKET_ERROR) return true;
  // On a non-blocking socket the attempt is still under way, so true means connected or started.
  if (WSAGetLastError() == WSAEWOULDBLOCK) {
    KELV_LOG(0x2, " clinet connect: WSAEWOULDBLOCK\n");
    return true;
  }
  return false;
}

bool CKelvWin32NetSocket::SetSendBufferSize(int32_t nBytes) { return SetIntOption(m_nHandle, SOL_SOCKET, SO_SNDBUF, nBytes); }
bool CKelvWin32NetSocket::SetRecvBufferSize(int32_t nBytes) { return SetIntOption(m_nHandle, SOL_SOCKET, SO_RCVBUF, nBytes); }
bool CKelvWin32NetSocket::SetReuseAddress(bool bOn) { return SetIntOption(m_nHandle, SOL_SOCKET, SO_REUSEADDR, bOn ? 1 : 0); }

// The flag is inverted: TCP_NODELAY switches off the batching of small sends, so asking for delay
// writes 0.
bool CKelvWin32NetSocket::SetDelay(bool bOn) {
  // The option takes a full int here.
  return SetIntOption(m_nHandle, IPPROTO_TCP, TCP_NODELAY, bOn ? 0 : 1);
}

bool CKelvWin32NetSocket::SetSharedAddress(bool) {
  // No exclusive-address option on this system: addresses are never held exclusively.
  return m_nHandle != INVALID_SOCKET;
}

bool CKelvWin32NetSocket::SetBlocking(bool bOn) {
  unsigned long nArg = bOn ? 0 : 1;
  return ioctlsocket(m_nHandle, FIONBIO, &nArg) != SOCKET_ERROR;
}

bool CKelvWin32NetSocket::GetSockName(CKelvNetAddress* pAddress) {
  sockaddr_in a;
  socklen_t nLen = sizeof(a);
  if (getsockname(m_nHandle, reinterpret_cast<sockaddr*>(&a), &nLen) == SOCKET_ERROR) return false;
  FromSockaddr(a, pAddress);
  return true;
}

int32_t CKelvWin32NetSocket::Send(const void* pData, int32_t nLength) {
  // A negative length would become a huge size_t.
  if (nLength < 0) return SOCKET_ERROR;
  return int32_t(send(m_nHandle, pData, size_t(nLength), MSG_NOSIGNAL));
}

int32_t CKelvWin32NetSocket::Recv(void* pBuffer, int32_t nLength) {
  if (nLength < 0) return SOCKET_ERROR;
  return int32_t(recv(m_nHandle, pBuffer, size_t(nLength), 0));
}

int32_t CKelvWin32NetSocket::SendTo(const void* pData, int32_t nLength, const CKelvNetAddress* pTo) {
  SKelvNetAddressRecord r;
  if (pTo == nullptr || !pTo->GetRecord(&r) || nLength < 0) return 0;
  const sockaddr_in a = ToSockaddr(r);
  return int32_t(sendto(m_nHandle, pData, size_t(nLength), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&a), sizeof(a)));
}

int32_t CKelvWin32NetSocket::RecvFrom(void* pBuffer, int32_t nLength, CKelvNetAddress* pFrom) {
  if (nLength < 0) return SOCKET_ERROR;
  sockaddr_in a;
  socklen_t nLen = sizeof(a);
  const ssize_t n = recvfrom(m_nHandle, pBuffer, size_t(nLength), 0, reinterpret_cast<sockaddr*>(&a), &nLen);
  // On failure no address was received, so pFrom keeps its old content.
  if (n >= 0) FromSockaddr(a, pFrom);
  return int32_t(n);
}

void CKelvWin32NetSocket::CloseSocket() {
  if (m_nHandle == INVALID_SOCKET) return;
  int nType = 0;
  socklen_t nLen = sizeof(nType);
  if (getsockopt(m_nHandle, SOL_SOCKET, SO_TYPE, &nType, &nLen) != SOCKET_ERROR && nType == SOCK_STREAM) {
    // The sending side is ended first, then data that has already arrived is read away, because
    // closing a TCP socket with unread input can reset the connection and lose data in flight.
    shutdown(m_nHandle, SD_SEND);
    char ab[2000];
    while (IsReadable()) {
      const ssize_t n = recv(m_nHandle, ab, sizeof(ab), 0);
      // A stream ended by the peer stays readable, so without this exit the loop would not finish.
      if (n == 0 || n == SOCKET_ERROR) break;
    }
    shutdown(m_nHandle, SD_BOTH);
  }
  Close();
}

void CKelvWin32NetSocket::Close() {
  if (m_nHandle == INVALID_SOCKET) return;
  KELV_LOG(0x2, " socket handle(close):%d\n", m_nHandle);
  closesocket(m_nHandle);
  // Forgetting the handle keeps the destructor from closing a number the system may have reused.
  m_nHandle = INVALID_SOCKET;
}

}  // namespace KELV
