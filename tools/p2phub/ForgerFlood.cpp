// The flooding mode of the hub's forging user: from its own link it sends a user empty messages
// on a million distinct channels, then joins and leaves that user's lobby over and over without
// ever reading its own link (the hub's replies and the lobby's notices for it pile up there).
// Prints "flooded N: WHAT" for each part.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "steam/hub_protocol.h"
#include "steam/lobby_table.h"

namespace {

using Bytes = std::vector<uint8_t>;

void Put(Bytes& v, uint64_t n, int nBytes) {
  for (int i = 0; i < nBytes; ++i) v.push_back(uint8_t(n >> (8 * i)));
}

bool SendAll(int fd, const Bytes& v) {
  size_t at = 0;
  while (at < v.size()) {
    const ssize_t k = send(fd, v.data() + at, v.size() - at, MSG_NOSIGNAL);
    if (k <= 0) return false;
    at += size_t(k);
  }
  return true;
}

bool RecvAll(int fd, uint8_t* p, size_t n) {
  while (n > 0) {
    const ssize_t k = recv(fd, p, n, 0);
    if (k <= 0) return false;
    p += k;
    n -= size_t(k);
  }
  return true;
}

void Call(Bytes& out, uint64_t uOwn, uint32_t nSeq, uint8_t op, uint64_t uLobby, bool bLobby) {
  Put(out, 1 + 4 + 8 + 1 + (bLobby ? 8 : 4), 4);
  out.push_back(steamhub::kLobbyCall);
  Put(out, nSeq, 4);
  Put(out, uOwn, 8);
  out.push_back(op);
  Put(out, uLobby, bLobby ? 8 : 4);
}

}  // namespace

int RunForgerFlood(int nPort, uint64_t uOwn, uint64_t uTarget, int nChannels, int nChurns) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(uint16_t(nPort));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0) {
    std::perror("p2phub_forger");
    return 1;
  }
  Bytes f;
  Put(f, 9, 4);
  f.push_back(steamhub::kHello);
  Put(f, uOwn, 8);
  bool bSent = SendAll(fd, f);
  // The lobby list, the one reply this user reads: the target's lobby is the first listed.
  f.clear();
  Call(f, uOwn, 1, steamlobby::kOpList, 0, false);
  bSent = SendAll(fd, f) && bSent;
  uint64_t uLobby = 0;
  for (;;) {
    uint8_t abLen[4];
    if (!RecvAll(fd, abLen, 4)) break;
    const uint32_t n = uint32_t(abLen[0]) | uint32_t(abLen[1]) << 8 | uint32_t(abLen[2]) << 16 | uint32_t(abLen[3]) << 24;
    if (n == 0 || n > steamhub::kMaxFrame) break;
    Bytes body(n);
    if (!RecvAll(fd, body.data(), n)) break;
    if (body[0] != steamhub::kLobbyReply || n < 1 + 4 + 4) continue;
    if (n >= 1 + 4 + 4 + 8)
      for (int i = 7; i >= 0; --i) uLobby = uLobby << 8 | body[1 + 4 + 4 + size_t(i)];
    break;
  }
  std::printf("flooded 1: the lobby list (lobby %016llx)\n", static_cast<unsigned long long>(uLobby));
  for (int i = 0; i < nChannels;) {
    f.clear();
    for (int k = 0; k < 65536 && i < nChannels; ++k, ++i) {
      Put(f, steamhub::kMessageHeader, 4);
      f.push_back(steamhub::kMessage);
      Put(f, uTarget, 8);
      Put(f, uOwn, 8);
      Put(f, uint32_t(100000 + i), 4);
      f.push_back(0);
    }
    bSent = SendAll(fd, f) && bSent;
  }
  std::printf("flooded %d: empty messages on distinct channels\n", nChannels);
  uint32_t nSeq = 2;
  for (int i = 0; i < nChurns && uLobby != 0;) {
    f.clear();
    for (int k = 0; k < 4096 && i < nChurns; ++k, ++i) {
      Call(f, uOwn, nSeq++, steamlobby::kOpJoin, uLobby, true);
      Call(f, uOwn, nSeq++, steamlobby::kOpLeave, uLobby, true);
    }
    bSent = SendAll(fd, f) && bSent;
  }
  std::printf("flooded %d: joins and leaves of the lobby\n", uLobby != 0 ? nChurns : 0);
  std::fflush(stdout);
  usleep(500000);
  close(fd);
  return bSent ? 0 : 1;
}
