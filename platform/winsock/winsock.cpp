/*
 * Answers a few Winsock calls with POSIX ones, leaving failures in errno and translating them when
 * WSAGetLastError asks. A value given to WSASetLastError takes precedence over errno for one read.
 */
#include "winsock/winsock.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace {
thread_local int t_nSetError = -1;  // -1: take errno
}

// Accepts any requested version and echoes it; 0x0202 stands for 2.2.
int WSAStartup(uint16_t wVersion, WSADATA* pData) {
  if (pData != nullptr) {
    pData->wVersion = wVersion;
    pData->wHighVersion = 0x0202;
  }
  return 0;
}

int WSACleanup() { return 0; }

int WinsockErrorFromErrno(int nErrno) {
  switch (nErrno) {
    case 0: return 0;
    case EINTR: return WSAEINTR;
    case EBADF: return WSAEBADF;
    case EACCES: return WSAEACCES;
    case EFAULT: return WSAEFAULT;
    case EINVAL: return WSAEINVAL;
    case EMFILE: return WSAEMFILE;
#if EAGAIN != EWOULDBLOCK
    // Compiled only where the two values differ, since duplicate case labels are an error.
    case EAGAIN:
#endif
    case EWOULDBLOCK: return WSAEWOULDBLOCK;
    // A non-blocking connect in progress reads as "would block", as callers expect.
    case EINPROGRESS: return WSAEWOULDBLOCK;
    case EALREADY: return WSAEALREADY;
    case ENOTSOCK: return WSAENOTSOCK;
    case EMSGSIZE: return WSAEMSGSIZE;
    case EPROTONOSUPPORT: return WSAEPROTONOSUPPORT;
    case EOPNOTSUPP: return WSAEOPNOTSUPP;
    case EAFNOSUPPORT: return WSAEAFNOSUPPORT;
    case EADDRINUSE: return WSAEADDRINUSE;
    case EADDRNOTAVAIL: return WSAEADDRNOTAVAIL;
    case ENETDOWN: return WSAENETDOWN;
    case ENETUNREACH: return WSAENETUNREACH;
    case ECONNABORTED: return WSAECONNABORTED;
    case ECONNRESET: return WSAECONNRESET;
    case EPIPE: return WSAECONNRESET;
    case ENOBUFS: return WSAENOBUFS;
    case ENOMEM: return WSAENOBUFS;
    case EISCONN: return WSAEISCONN;
    case ENOTCONN: return WSAENOTCONN;
    case ETIMEDOUT: return WSAETIMEDOUT;
    case ECONNREFUSED: return WSAECONNREFUSED;
    case EHOSTUNREACH: return WSAEHOSTUNREACH;
    // Unlisted errors become WSAEINVAL, so a failure never reads as 0.
    default: return WSAEINVAL;
  }
}

int WSAGetLastError() {
  if (t_nSetError >= 0) {
    const int n = t_nSetError;
    // Reading uses the value up; the next call goes back to errno.
    t_nSetError = -1;
    return n;
  }
  return WinsockErrorFromErrno(errno);
}

// Negative values become 0 because -1 marks "nothing set".
void WSASetLastError(int nError) { t_nSetError = nError < 0 ? 0 : nError; }

int closesocket(SOCKET s) { return ::close(s) == 0 ? 0 : SOCKET_ERROR; }

int ioctlsocket(SOCKET s, long nCommand, unsigned long* pArg) {
  if (nCommand != static_cast<long>(FIONBIO) || pArg == nullptr) {
    errno = EINVAL;
    return SOCKET_ERROR;
  }
  // Reads the current flags first so that only O_NONBLOCK changes.
  const int nFlags = fcntl(s, F_GETFL, 0);
  if (nFlags < 0) return SOCKET_ERROR;
  const int nNew = *pArg != 0 ? (nFlags | O_NONBLOCK) : (nFlags & ~O_NONBLOCK);
  return fcntl(s, F_SETFL, nNew) == 0 ? 0 : SOCKET_ERROR;
}
