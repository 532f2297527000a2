// Windows Sockets stand-in: the socket calls are the POSIX ones on this system; this adds the
// handle type, the Winsock-only calls and constants, and a last error mapped from errno.
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/select.h>
#include <sys/socket.h>

#include <cstdint>

using SOCKET = int;
constexpr SOCKET INVALID_SOCKET = -1;
constexpr int SOCKET_ERROR = -1;

constexpr int SD_RECEIVE = SHUT_RD;
constexpr int SD_SEND = SHUT_WR;
constexpr int SD_BOTH = SHUT_RDWR;

// No exclusive-address option here: setting it is accepted and has no effect.
constexpr int SO_EXCLUSIVEADDRUSE = -5;

enum : int {
  WSAEINTR = 10004,
  WSAEBADF = 10009,
  WSAEACCES = 10013,
  WSAEFAULT = 10014,
  WSAEINVAL = 10022,
  WSAEMFILE = 10024,
  WSAEWOULDBLOCK = 10035,
  WSAEINPROGRESS = 10036,
  WSAEALREADY = 10037,
  WSAENOTSOCK = 10038,
  WSAEMSGSIZE = 10040,
  WSAEPROTONOSUPPORT = 10043,
  WSAEOPNOTSUPP = 10045,
  WSAEAFNOSUPPORT = 10047,
  WSAEADDRINUSE = 10048,
  WSAEADDRNOTAVAIL = 10049,
  WSAENETDOWN = 10050,
  WSAENETUNREACH = 10051,
  WSAECONNABORTED = 10053,
  WSAECONNRESET = 10054,
  WSAENOBUFS = 10055,
  WSAEISCONN = 10056,
  WSAENOTCONN = 10057,
  WSAETIMEDOUT = 10060,
  WSAECONNREFUSED = 10061,
  WSAEHOSTUNREACH = 10065,
};

struct WSADATA {
  uint16_t wVersion;
  uint16_t wHighVersion;
};

int WSAStartup(uint16_t wVersion, WSADATA* pData);
int WSACleanup();
// The Winsock code of the calling thread's last socket error (0 when none).
int WSAGetLastError();
void WSASetLastError(int nError);
// Maps an errno value to its Winsock code (0 stays 0; unknown values give WSAEINVAL).
int WinsockErrorFromErrno(int nErrno);
int closesocket(SOCKET s);
// FIONBIO only: *pArg non-zero makes the socket non-blocking.
int ioctlsocket(SOCKET s, long nCommand, unsigned long* pArg);
