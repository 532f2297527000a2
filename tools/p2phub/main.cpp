// The loopback hub of the Steam stand-in: processes connect on 127.0.0.1, name their user, and
// the hub routes each peer-to-peer message to the process of its recipient. Messages for a user
// not connected yet are held (up to a limit). The hub also keeps the lobbies of every connected
// process. When a process goes away, its user leaves its lobbies and every other process is told
// that the user is lost.
//   p2phub [port]     port 0 (default) picks a free one; the port is printed as "port N".
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <vector>

#include "steam/hub_protocol.h"
#include "steam/lobby_table.h"

namespace {

constexpr size_t kMaxHeldBytes = 64u * 1024u * 1024u;

struct Client {
  int fd;
  uint64_t user = 0;
  std::vector<uint8_t> in;
  std::vector<uint8_t> out;
};

uint64_t Get64(const uint8_t* p) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = v << 8 | p[i];
  return v;
}

void Put32(std::vector<uint8_t>& v, uint32_t n) {
  for (int i = 0; i < 4; ++i) v.push_back(uint8_t(n >> (8 * i)));
}

std::vector<Client> g_clients;
std::map<uint64_t, std::deque<std::vector<uint8_t>>> g_held;  // frames for users not connected yet
size_t g_nHeldBytes = 0;
uint64_t g_nRefused = 0;  // forged senders and refused hellos
steamlobby::Table g_lobbies;

// Counted and reported on stderr: a hello the hub refused or a message with a forged sender.
void Refused(const char* pszWhat, uint64_t user, uint64_t claimed) {
  ++g_nRefused;
  std::fprintf(stderr, "p2phub: refused %s of user %016llx as %016llx (%llu refused)\n", pszWhat,
               static_cast<unsigned long long>(user), static_cast<unsigned long long>(claimed),
               static_cast<unsigned long long>(g_nRefused));
}

Client* FindUser(uint64_t user) {
  for (Client& c : g_clients)
    if (c.user == user) return &c;
  return nullptr;
}

void Queue(Client& c, const uint8_t* pFrame, size_t n) { c.out.insert(c.out.end(), pFrame, pFrame + n); }

void SendNotices(const std::vector<steamlobby::Notice>& notices) {
  for (const auto& n : notices) {
    Client* pTo = FindUser(n.uTo);
    if (pTo == nullptr) continue;
    steamlobby::Writer w;
    w.U(1 + 8 + 8 + 8 + 4, 4);
    w.U(steamhub::kLobbyNotice, 1);
    w.U(n.uTo, 8);
    w.U(n.uLobby, 8);
    w.U(n.uChanged, 8);
    w.U(n.nChange, 4);
    Queue(*pTo, w.v.data(), w.v.size());
  }
}

// A lobby call acts for the caller's own user only; a malformed call is answered with nothing.
void LobbyCall(Client& c, const uint8_t* p, uint32_t n) {
  if (n < 4 + 8) return;
  const uint32_t nSeq = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
  steamlobby::Writer reply;
  reply.U(0, 4);
  reply.U(steamhub::kLobbyReply, 1);
  reply.U(nSeq, 4);
  std::vector<steamlobby::Notice> notices;
  if (Get64(p + 4) == c.user) steamlobby::Apply(g_lobbies, p + 4, n - 4, &reply, &notices);
  const uint32_t nBody = uint32_t(reply.v.size() - 4);
  for (int i = 0; i < 4; ++i) reply.v[size_t(i)] = uint8_t(nBody >> (8 * i));
  Queue(c, reply.v.data(), reply.v.size());
  SendNotices(notices);
}

// One whole frame (length word included) from a client.
void Handle(Client& c, uint8_t* pFrame, uint32_t nBody) {
  const uint8_t* p = pFrame + 4;
  if (nBody < 1) return;
  if (p[0] == steamhub::kHello && nBody == 9) {
    // A connection names its user once, and a user connected elsewhere cannot be taken over.
    const uint64_t user = Get64(p + 1);
    if (c.user != 0 || user == 0 || FindUser(user) != nullptr) {
      Refused("hello", c.user, user);
      return;
    }
    c.user = user;
    auto it = g_held.find(c.user);
    if (it != g_held.end()) {
      for (auto& f : it->second) {
        g_nHeldBytes -= f.size();
        Queue(c, f.data(), f.size());
      }
      g_held.erase(it);
    }
  } else if (p[0] == steamhub::kLobbyCall && c.user != 0) {
    LobbyCall(c, p + 1, nBody - 1);
  } else if (p[0] == steamhub::kMessage && nBody >= steamhub::kMessageHeader && c.user != 0) {
    const uint64_t to = Get64(p + 1);
    // The sender is the connection's own user, whatever the frame says.
    if (Get64(p + 9) != c.user) Refused("sender", c.user, Get64(p + 9));
    uint8_t* pFrom = pFrame + 4 + 9;
    for (int i = 0; i < 8; ++i) pFrom[i] = uint8_t(c.user >> (8 * i));
    if (Client* pTo = FindUser(to)) {
      Queue(*pTo, pFrame, nBody + 4);
    } else if (g_nHeldBytes + nBody + 4 <= kMaxHeldBytes) {
      g_held[to].emplace_back(pFrame, pFrame + nBody + 4);
      g_nHeldBytes += nBody + 4;
    }
  }
}

// False when the client sent something that is not a frame.
bool Drain(Client& c) {
  size_t at = 0;
  while (c.in.size() - at >= 4) {
    const uint32_t n = uint32_t(c.in[at]) | uint32_t(c.in[at + 1]) << 8 | uint32_t(c.in[at + 2]) << 16 |
                       uint32_t(c.in[at + 3]) << 24;
    if (n == 0 || n > steamhub::kMaxFrame) return false;
    if (c.in.size() - at - 4 < n) break;
    // Copy out: Handle may append to this client's own output, never to its input.
    std::vector<uint8_t> frame(c.in.begin() + long(at), c.in.begin() + long(at + 4 + n));
    Handle(c, frame.data(), n);
    at += 4 + n;
  }
  c.in.erase(c.in.begin(), c.in.begin() + long(at));
  return true;
}

void Lost(uint64_t user) {
  if (user == 0) return;
  std::vector<steamlobby::Notice> notices;
  g_lobbies.Drop(user, &notices);
  SendNotices(notices);
  std::vector<uint8_t> f;
  Put32(f, 9);
  f.push_back(steamhub::kLost);
  for (int i = 0; i < 8; ++i) f.push_back(uint8_t(user >> (8 * i)));
  for (Client& c : g_clients)
    if (c.user != user) Queue(c, f.data(), f.size());
}

}  // namespace

int main(int argc, char** argv) {
  const int nPort = argc > 1 ? std::atoi(argv[1]) : 0;
  if (nPort < 0 || nPort > 65535) {
    std::fprintf(stderr, "p2phub: bad port\n");
    return 2;
  }
  const int ls = socket(AF_INET, SOCK_STREAM, 0);
  int one = 1;
  setsockopt(ls, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(uint16_t(nPort));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (ls < 0 || bind(ls, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0 || listen(ls, 16) != 0) {
    std::perror("p2phub");
    return 1;
  }
  socklen_t nLen = sizeof(a);
  getsockname(ls, reinterpret_cast<sockaddr*>(&a), &nLen);
  std::printf("port %d\n", int(ntohs(a.sin_port)));
  std::fflush(stdout);
  for (;;) {
    std::vector<pollfd> fds;
    fds.push_back({ls, POLLIN, 0});
    for (Client& c : g_clients) fds.push_back({c.fd, short(POLLIN | (c.out.empty() ? 0 : POLLOUT)), 0});
    if (poll(fds.data(), fds.size(), -1) < 0) continue;
    std::vector<size_t> gone;
    for (size_t i = 1; i < fds.size(); ++i) {
      Client& c = g_clients[i - 1];
      bool bGone = false;
      if (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) {
        uint8_t ab[65536];
        const ssize_t n = recv(c.fd, ab, sizeof(ab), 0);
        if (n <= 0) bGone = true;
        else {
          c.in.insert(c.in.end(), ab, ab + n);
          if (!Drain(c)) bGone = true;
        }
      }
      if (!bGone && (fds[i].revents & POLLOUT) && !c.out.empty()) {
        const ssize_t n = send(c.fd, c.out.data(), c.out.size(), MSG_NOSIGNAL);
        if (n < 0) bGone = true;
        else c.out.erase(c.out.begin(), c.out.begin() + n);
      }
      if (bGone) gone.push_back(i - 1);
    }
    for (auto it = gone.rbegin(); it != gone.rend(); ++it) {
      const uint64_t user = g_clients[*it].user;
      close(g_clients[*it].fd);
      g_clients.erase(g_clients.begin() + long(*it));
      Lost(user);
    }
    if (fds[0].revents & POLLIN) {
      const int fd = accept(ls, nullptr, nullptr);
      if (fd >= 0) g_clients.push_back(Client{fd});
    }
  }
}
