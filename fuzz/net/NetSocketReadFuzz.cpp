// The socket layer's reads of what a peer sends: the input's first byte picks the read size, the
// second how a stream is cut into reads, the rest is the peer's bytes. As a datagram over loopback
// into a bound socket, RecvFrom gives at most the read size (a longer datagram is cut), writes
// nothing past it and names the sender's address; as a stream over a connected pair, Recv in
// reads of the cut sizes gives the bytes back in order and never past each read's buffer. A
// negative length is refused.
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "net/KelvWin32NetSocket.h"
#include "winsock/winsock.h"

namespace {

using namespace KELV;

constexpr uint8_t kGuard = 0xA5;

struct Sockets {
  Sockets() : receiver(1), sender(1) {
    SKelvNetAddressRecord any = CKelvNetAddress::MakeRecord(2, 0, htonl(INADDR_LOOPBACK));
    if (!receiver.Bind(&any, sizeof(any)) || !sender.Bind(&any, sizeof(any))) std::abort();
    receiver.SetBlocking(false);
    CKelvNetAddress a;
    if (!receiver.GetSockName(&to) || !sender.GetSockName(&a) || !a.GetPort(&uSenderPort)) std::abort();
  }
  CKelvWin32NetSocket receiver;
  CKelvWin32NetSocket sender;
  CKelvNetAddress to;
  uint16_t uSenderPort = 0;
};

void Datagram(Sockets& s, const uint8_t* p, size_t n, int32_t nRead) {
  if (s.sender.SendTo(p, static_cast<int32_t>(n), &s.to) != static_cast<int32_t>(n)) return;
  std::vector<uint8_t> buffer(static_cast<size_t>(nRead) + 16, kGuard);
  CKelvNetAddress from;
  int32_t nGot = -1;
  for (int i = 0; i < 1000 && nGot < 0; ++i) nGot = s.receiver.RecvFrom(buffer.data(), nRead, &from);
  if (nGot < 0) return;  // not delivered: nothing to check
  const size_t nWant = n < static_cast<size_t>(nRead) ? n : static_cast<size_t>(nRead);
  if (static_cast<size_t>(nGot) != nWant || std::memcmp(buffer.data(), p, nWant) != 0) std::abort();
  for (size_t i = static_cast<size_t>(nRead); i < buffer.size(); ++i)
    if (buffer[i] != kGuard) std::abort();
  uint16_t uPort = 0;
  if (!from.IsValid() || !from.GetPort(&uPort) || uPort != s.uSenderPort) std::abort();
}

void Stream(const uint8_t* p, size_t n, uint8_t uCut) {
  int fds[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) return;
  CKelvWin32NetSocket reader(0, fds[0]);
  if (n && write(fds[1], p, n) != static_cast<ssize_t>(n)) {
    close(fds[1]);
    return;
  }
  close(fds[1]);
  std::vector<uint8_t> got;
  for (size_t k = 0;; ++k) {
    const int32_t nRead = 1 + static_cast<int32_t>((uCut * (k + 1)) % 97);
    std::vector<uint8_t> buffer(static_cast<size_t>(nRead) + 8, kGuard);
    const int32_t nGot = reader.Recv(buffer.data(), nRead);
    if (nGot <= 0) break;
    if (nGot > nRead) std::abort();
    for (size_t i = static_cast<size_t>(nRead); i < buffer.size(); ++i)
      if (buffer[i] != kGuard) std::abort();
    got.insert(got.end(), buffer.begin(), buffer.begin() + nGot);
  }
  if (got.size() != n || (n && std::memcmp(got.data(), p, n) != 0)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  static Sockets s_sockets;
  if (nSize < 2 || nSize > 8192) return 0;
  const int32_t nRead = 1 + pData[0] * 8;
  const uint8_t* p = pData + 2;
  const size_t n = nSize - 2;
  uint8_t ab[4];
  if (s_sockets.receiver.Recv(ab, -1) != SOCKET_ERROR || s_sockets.receiver.RecvFrom(ab, -1, nullptr) != SOCKET_ERROR)
    std::abort();
  Datagram(s_sockets, p, n, nRead);
  Stream(p, n, pData[1]);
  return 0;
}
