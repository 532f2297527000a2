// A forging user of the loopback hub: it connects as its own user and sends the members of a room
// session records that are not its to send, then exits. Each forgery is printed on standard
// output as "forged N: WHAT" (N the records sent).
//   p2phub_forger <port> <own user> <host user> <member user>
//   p2phub_forger --member <port> <own user> <member user>
//   p2phub_forger --battle <port> <own user> <host user> <member user>
// With --battle it joins a room whose battle runs and forges mission records on its own link
// (ForgerMember.cpp).
// With --flood it floods a user with mail and lobby churn (ForgerFlood.cpp).
// Users are hexadecimal ids. With --member it joins the room first and forges on its own link
// until it is stopped (ForgerMember.cpp). Otherwise, from outside the room, it sends:
//   - a hello as the host's user on a second connection, and a record sent on it;
//   - a record whose frame names the member as its sender;
//   - records naming the member's user (keep-alive, leave, user data with the member's game
//     messages), a ready change from outside the room;
//   - host kinds (room closed, kick, room data, game data) to the member and to the host;
//   - records cut short, grown past their body length and with a body length of another kind;
//   - an earlier record again with its sequence word;
//   - bytes on the member's link channels of the host (stream and datagram).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "steam/hub_protocol.h"

namespace {

constexpr int kPeerChannel = 1001;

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

int Connect(int nPort) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(uint16_t(nPort));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0) {
    if (fd >= 0) close(fd);
    return -1;
  }
  return fd;
}

bool Hello(int fd, uint64_t uUser) {
  Bytes f;
  Put(f, 9, 4);
  f.push_back(steamhub::kHello);
  Put(f, uUser, 8);
  return SendAll(fd, f);
}

// A message frame: to, the sender it claims, channel, unreliable send, bytes.
Bytes Message(uint64_t uTo, uint64_t uFrom, int nChannel, const Bytes& body) {
  Bytes f;
  Put(f, steamhub::kMessageHeader + body.size(), 4);
  f.push_back(steamhub::kMessage);
  Put(f, uTo, 8);
  Put(f, uFrom, 8);
  Put(f, uint32_t(nChannel), 4);
  f.push_back(0);
  f.insert(f.end(), body.begin(), body.end());
  return f;
}

// A session record: body length, sequence word, kind, payload.
Bytes Record(uint8_t nKind, const Bytes& payload, uint32_t nSequence = 1) {
  Bytes v;
  Put(v, 5 + payload.size(), 2);
  Put(v, nSequence, 4);
  v.push_back(nKind);
  v.insert(v.end(), payload.begin(), payload.end());
  return v;
}

Bytes UserPayload(uint64_t uUser, size_t nSize) {
  Bytes p;
  Put(p, uUser, 8);
  p.resize(nSize, 0);
  return p;
}

// User data (kind 39) naming a user: the game message of type nType about member nMember.
Bytes UserData(uint64_t uUser, int32_t nType, int32_t nMember, size_t nLength) {
  Bytes m;
  Put(m, uint32_t(nType), 4);
  Put(m, uint32_t(nMember), 4);
  m.resize(nLength, 0);
  Bytes p;
  Put(p, uUser, 8);
  Put(p, m.size(), 2);
  p.insert(p.end(), m.begin(), m.end());
  return Record(39, p);
}

bool ParseUser(const char* psz, uint64_t* pn) {
  char* pEnd = nullptr;
  *pn = std::strtoull(psz, &pEnd, 16);
  return pEnd != psz && *pEnd == 0 && *pn != 0;
}

}  // namespace

int RunForgerMember(int nPort, uint64_t uOwn, uint64_t uMember);
int RunForgerBattle(int nPort, uint64_t uOwn, uint64_t uHost, uint64_t uMember);
int RunForgerFlood(int nPort, uint64_t uOwn, uint64_t uTarget, int nChannels, int nChurns);

int main(int argc, char** argv) {
  uint64_t uOwn = 0, uHost = 0, uMember = 0;
  if (argc == 7 && std::strcmp(argv[1], "--flood") == 0) {
    const int nFloodPort = std::atoi(argv[2]);
    const int nChannels = std::atoi(argv[5]), nChurns = std::atoi(argv[6]);
    if (nFloodPort <= 0 || nFloodPort > 65535 || !ParseUser(argv[3], &uOwn) || !ParseUser(argv[4], &uHost) ||
        nChannels < 0 || nChurns < 0) {
      std::fprintf(stderr, "usage: p2phub_forger --flood <port> <own user> <target user> <channels> <churns>\n");
      return 2;
    }
    return RunForgerFlood(nFloodPort, uOwn, uHost, nChannels, nChurns);
  }
  if (argc == 6 && std::strcmp(argv[1], "--battle") == 0) {
    const int nBattlePort = std::atoi(argv[2]);
    if (nBattlePort <= 0 || nBattlePort > 65535 || !ParseUser(argv[3], &uOwn) || !ParseUser(argv[4], &uHost) ||
        !ParseUser(argv[5], &uMember)) {
      std::fprintf(stderr, "usage: p2phub_forger --battle <port> <own user> <host user> <member user>\n");
      return 2;
    }
    return RunForgerBattle(nBattlePort, uOwn, uHost, uMember);
  }
  if (argc == 5 && std::strcmp(argv[1], "--member") == 0) {
    const int nMemberPort = std::atoi(argv[2]);
    if (nMemberPort <= 0 || nMemberPort > 65535 || !ParseUser(argv[3], &uOwn) || !ParseUser(argv[4], &uMember)) {
      std::fprintf(stderr, "usage: p2phub_forger --member <port> <own user> <member user>\n");
      return 2;
    }
    return RunForgerMember(nMemberPort, uOwn, uMember);
  }
  const int nPort = argc == 5 ? std::atoi(argv[1]) : 0;
  if (nPort <= 0 || nPort > 65535 || !ParseUser(argv[2], &uOwn) || !ParseUser(argv[3], &uHost) ||
      !ParseUser(argv[4], &uMember)) {
    std::fprintf(stderr, "usage: p2phub_forger <port> <own user> <host user> <member user>\n");
    return 2;
  }
  const int fd = Connect(nPort);
  if (fd < 0 || !Hello(fd, uOwn)) {
    std::perror("p2phub_forger");
    return 1;
  }
  bool bSent = true;
  auto forge = [&](const char* pszWhat, const std::vector<Bytes>& frames) {
    for (const Bytes& f : frames) bSent = SendAll(fd, f) && bSent;
    std::printf("forged %zu: %s\n", frames.size(), pszWhat);
  };
  auto toHost = [&](const Bytes& r) { return Message(uHost, uOwn, kPeerChannel, r); };
  auto toMember = [&](const Bytes& r) { return Message(uMember, uOwn, kPeerChannel, r); };

  // The host's user is connected: a second hello for it is refused and what follows is dropped.
  const int fdTaken = Connect(nPort);
  if (fdTaken >= 0) {
    bSent = Hello(fdTaken, uHost) && SendAll(fdTaken, Message(uMember, uHost, kPeerChannel, Record(37, {0}))) && bSent;
    std::printf("forged 1: a hello as the host's user\n");
  }
  forge("the member's sender in the frame",
        {Message(uHost, uMember, kPeerChannel, Record(21, UserPayload(uMember, 24)))});
  forge("records naming the member's user",
        {toHost(Record(21, UserPayload(uMember, 24))), toHost(Record(35, UserPayload(uMember, 8))),
         toHost(Record(14, UserPayload(uMember, 8))), toHost(UserData(uMember, 23, 1, 8)),
         toHost(UserData(uMember, 4, 1, 44))});
  forge("a ready change from outside the room", {toHost(Record(23, {1}))});
  forge("host kinds to the member",
        {toMember(Record(37, {0})), toMember(Record(38, {0})), toMember(Record(16, {0, 0})),
         toMember(UserData(uHost, 15, 0, 8))});
  forge("a host kind to the host", {toHost(Record(37, {0}))});
  Bytes cut = Record(21, UserPayload(uOwn, 24));
  cut.resize(cut.size() - 6);
  Bytes grown = Record(21, UserPayload(uOwn, 24));
  grown.resize(grown.size() + 16, 0xEE);
  Bytes resized = Record(7, UserPayload(uOwn, 40));
  forge("cut and grown records", {toHost(cut), toHost(grown), toHost(resized), toMember(cut), toMember(grown)});
  const Bytes earlier = UserData(uMember, 23, 1, 8);
  forge("an earlier record again", {toHost(earlier), toHost(earlier)});
  // The member's link on the host: stream and datagram channels of the first accepted index.
  forge("bytes on the member's link channels",
        {Message(uHost, uOwn, 20201, Record(39, UserPayload(uMember, 10))), Message(uHost, uOwn, 20001, {1, 2, 3})});
  std::fflush(stdout);
  // The hub routes what it read before it sees the connection close.
  usleep(200000);
  if (fdTaken >= 0) close(fdTaken);
  close(fd);
  return bSent ? 0 : 1;
}
