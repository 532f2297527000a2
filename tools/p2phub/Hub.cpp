#include "Hub.h"

#include <algorithm>
#include <cstdio>

#include "steam/hub_protocol.h"

namespace p2phub {
namespace {

uint64_t Get64(const uint8_t* p) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = v << 8 | p[i];
  return v;
}

void Put32(std::vector<uint8_t>& v, uint32_t n) {
  for (int i = 0; i < 4; ++i) v.push_back(uint8_t(n >> (8 * i)));
}

Client* FindUser(Hub& hub, uint64_t user) {
  for (Client& c : hub.clients)
    if (c.user == user) return &c;
  return nullptr;
}

// Counted and reported on stderr: a hello the hub refused or a message with a forged sender.
void Refused(Hub& hub, const char* pszWhat, uint64_t user, uint64_t claimed) {
  ++hub.nRefused;
  std::fprintf(stderr, "p2phub: refused %s of user %016llx as %016llx (%llu refused)\n", pszWhat,
               static_cast<unsigned long long>(user), static_cast<unsigned long long>(claimed),
               static_cast<unsigned long long>(hub.nRefused));
}

// Appends a frame to the client's output unless that would pass kMaxQueuedBytes; a dropped frame
// is counted and reported (the client's first drop, then at every power of two).
void Queue(Client& c, const uint8_t* pFrame, size_t n) {
  if (c.out.size() + n > kMaxQueuedBytes) {
    ++c.nDropped;
    if ((c.nDropped & (c.nDropped - 1)) == 0)
      std::fprintf(stderr, "p2phub: output of user %016llx full: frame dropped (%llu dropped)\n",
                   static_cast<unsigned long long>(c.user), static_cast<unsigned long long>(c.nDropped));
    return;
  }
  c.out.insert(c.out.end(), pFrame, pFrame + n);
}

void SendNotices(Hub& hub, const std::vector<steamlobby::Notice>& notices) {
  for (const auto& n : notices) {
    Client* pTo = FindUser(hub, n.uTo);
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

}  // namespace

// A lobby call acts for the caller's own user only; a malformed call is answered with nothing.
void LobbyCall(Hub& hub, Client& c, const uint8_t* p, uint32_t n) {
  if (n < 4 + 8) return;
  const uint32_t nSeq = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
  steamlobby::Writer reply;
  reply.U(0, 4);
  reply.U(steamhub::kLobbyReply, 1);
  reply.U(nSeq, 4);
  std::vector<steamlobby::Notice> notices;
  if (Get64(p + 4) == c.user) steamlobby::Apply(hub.lobbies, p + 4, n - 4, &reply, &notices);
  const uint32_t nBody = uint32_t(reply.v.size() - 4);
  for (int i = 0; i < 4; ++i) reply.v[size_t(i)] = uint8_t(nBody >> (8 * i));
  Queue(c, reply.v.data(), reply.v.size());
  SendNotices(hub, notices);
}

void Handle(Hub& hub, Client& c, uint8_t* pFrame, uint32_t nBody) {
  const uint8_t* p = pFrame + 4;
  if (nBody < 1) return;
  if (p[0] == steamhub::kHello && nBody == 9) {
    // A connection names its user once, and a user connected elsewhere cannot be taken over.
    const uint64_t user = Get64(p + 1);
    if (c.user != 0 || user == 0 || FindUser(hub, user) != nullptr) {
      Refused(hub, "hello", c.user, user);
      return;
    }
    c.user = user;
    auto it = hub.held.find(c.user);
    if (it != hub.held.end()) {
      for (auto& f : it->second) {
        hub.nHeldBytes -= f.size();
        Queue(c, f.data(), f.size());
      }
      hub.held.erase(it);
    }
  } else if (p[0] == steamhub::kLobbyCall && c.user != 0) {
    ++hub.nLobbyCalls;
    LobbyCall(hub, c, p + 1, nBody - 1);
  } else if (p[0] == steamhub::kStepMark && nBody == steamhub::kStepMarkBody && c.user != 0) {
    // A step's end of the sender's shared clock, behind the messages it sent before: sent on as
    // they are, in their order, from the connection's own user; for a user not connected it is
    // dropped (its clock waits for marks only once it is linked).
    if (Get64(p + 9) != c.user) Refused(hub, "sender", c.user, Get64(p + 9));
    uint8_t* pFrom = pFrame + 4 + 9;
    for (int i = 0; i < 8; ++i) pFrom[i] = uint8_t(c.user >> (8 * i));
    if (Client* pTo = FindUser(hub, Get64(p + 1))) {
      ++hub.nStepMarks;
      Queue(*pTo, pFrame, nBody + 4);
    }
  } else if (p[0] == steamhub::kMessage && nBody >= steamhub::kMessageHeader &&
             nBody - steamhub::kMessageHeader <= steamhub::kMaxMessage && c.user != 0) {
    const uint64_t to = Get64(p + 1);
    // The sender is the connection's own user, whatever the frame says.
    if (Get64(p + 9) != c.user) Refused(hub, "sender", c.user, Get64(p + 9));
    uint8_t* pFrom = pFrame + 4 + 9;
    for (int i = 0; i < 8; ++i) pFrom[i] = uint8_t(c.user >> (8 * i));
    bool bInLobby = false;
    for (const auto& [id, l] : hub.lobbies.lobbies) {
      const auto& m = l.members;
      if (std::find(m.begin(), m.end(), c.user) != m.end() && std::find(m.begin(), m.end(), to) != m.end()) {
        ++hub.perLobby[id].first;
        hub.perLobby[id].second += uint64_t(nBody) + 4;
        bInLobby = true;
        break;
      }
    }
    if (!bInLobby) ++hub.nOutsideLobby;
    if (Client* pTo = FindUser(hub, to)) {
      ++hub.nMessages;
      hub.nMessageBytes += uint64_t(nBody) + 4;
      Queue(*pTo, pFrame, nBody + 4);
    } else if (hub.nHeldBytes + nBody + 4 <= kMaxHeldBytes) {
      ++hub.nMessages;
      ++hub.nHeld;
      hub.nMessageBytes += uint64_t(nBody) + 4;
      hub.held[to].emplace_back(pFrame, pFrame + nBody + 4);
      hub.nHeldBytes += nBody + 4;
    } else {
      ++hub.nHeldDropped;
    }
  }
}

bool Drain(Hub& hub, Client& c) {
  size_t at = 0;
  while (c.in.size() - at >= 4) {
    const uint32_t n = uint32_t(c.in[at]) | uint32_t(c.in[at + 1]) << 8 | uint32_t(c.in[at + 2]) << 16 |
                       uint32_t(c.in[at + 3]) << 24;
    if (n == 0 || n > steamhub::kMaxFrame) return false;
    if (c.in.size() - at - 4 < n) break;
    // Copy out: Handle may append to this client's own output, never to its input.
    std::vector<uint8_t> frame(c.in.begin() + long(at), c.in.begin() + long(at + 4 + n));
    Handle(hub, c, frame.data(), n);
    at += 4 + n;
  }
  c.in.erase(c.in.begin(), c.in.begin() + long(at));
  return true;
}

void WriteFigures(const Hub& hub, std::FILE* f) {
  uint64_t nDropped = hub.nDroppedGone;
  for (const Client& c : hub.clients) nDropped += c.nDropped;
  std::fprintf(f,
               "p2phub: figures: messages %llu, bytes %llu, held %llu, held dropped %llu, lobby calls %llu, lobbies made %llu, "
               "refused %llu, output dropped %llu, clients %zu, outside a lobby %llu, step marks %llu",
               static_cast<unsigned long long>(hub.nMessages), static_cast<unsigned long long>(hub.nMessageBytes),
               static_cast<unsigned long long>(hub.nHeld), static_cast<unsigned long long>(hub.nHeldDropped),
               static_cast<unsigned long long>(hub.nLobbyCalls), static_cast<unsigned long long>(hub.lobbies.nNext - 1),
               static_cast<unsigned long long>(hub.nRefused), static_cast<unsigned long long>(nDropped),
               hub.clients.size(), static_cast<unsigned long long>(hub.nOutsideLobby),
               static_cast<unsigned long long>(hub.nStepMarks));
  std::fprintf(f, "\n");
  for (const auto& [id, mb] : hub.perLobby)
    std::fprintf(f, "p2phub: figures: lobby %016llx: messages %llu, bytes %llu\n", static_cast<unsigned long long>(id),
                 static_cast<unsigned long long>(mb.first), static_cast<unsigned long long>(mb.second));
}

void Lost(Hub& hub, uint64_t user) {
  if (user == 0) return;
  std::vector<steamlobby::Notice> notices;
  hub.lobbies.Drop(user, &notices);
  SendNotices(hub, notices);
  std::vector<uint8_t> f;
  Put32(f, 9);
  f.push_back(steamhub::kLost);
  for (int i = 0; i < 8; ++i) f.push_back(uint8_t(user >> (8 * i)));
  for (Client& c : hub.clients)
    if (c.user != user) Queue(c, f.data(), f.size());
}

}  // namespace p2phub
