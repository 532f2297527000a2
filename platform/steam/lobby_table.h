// The lobby back end of the Steam stand-in, shared by the in-process back end and the loopback
// hub (tools/p2phub). Members are kept in join order; the first member owns the lobby.
#pragma once
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace steamlobby {

// Values as the matchmaking interface's enums.
enum : int { kPublic = 2 };
enum : uint32_t { kEnterSuccess = 1, kEnterDoesntExist = 2, kEnterFull = 4 };
enum : uint32_t { kEntered = 0x01, kLeft = 0x02, kDisconnected = 0x04 };
// Not a member change: a notice of this kind invites its receiver into the lobby, from the member
// uChanged.
enum : uint32_t { kInvited = 0x10000 };

struct Lobby {
  int eType = kPublic;
  int nLimit = 0;
  std::vector<uint64_t> members;
  std::map<std::string, std::string> data;
};

struct Filter {
  std::string key;
  int nValue;
  int eCmp;
};

// A member to tell that another member entered or went.
struct Notice {
  uint64_t uTo, uLobby, uChanged;
  uint32_t nChange;
};

inline bool ParseInt(const std::string& s, long long* pn) {
  if (s.empty()) return false;
  errno = 0;
  char* end = nullptr;
  const long long v = std::strtoll(s.c_str(), &end, 10);
  if (errno != 0 || end == s.c_str() || *end != 0) return false;
  *pn = v;
  return true;
}

// "Equal to or less than" holds when the lobby's value is at most the asked value; an absent or
// non-numeric value fails every filter.
inline bool Passes(const Lobby& l, const Filter& f) {
  auto it = l.data.find(f.key);
  long long v = 0;
  if (it == l.data.end() || !ParseInt(it->second, &v)) return false;
  const long long a = f.nValue;
  switch (f.eCmp) {
    case -2: return v <= a;
    case -1: return v < a;
    case 0: return v == a;
    case 1: return v > a;
    case 2: return v >= a;
    case 3: return v != a;
  }
  return false;
}

class Table {
public:
  std::map<uint64_t, Lobby> lobbies;
  uint32_t nNext = 1;

  // Universe 1, chat type 8, instance 0x40000 (a lobby), account n.
  uint64_t NewId() { return 0x0180000000000000ull | (uint64_t(0x40000) << 32) | nNext++; }

  // 0 when the limit is out of range.
  uint64_t Create(uint64_t uOwner, int eType, int nLimit) {
    if (nLimit < 1 || nLimit > 250) return 0;
    const uint64_t id = NewId();
    Lobby& l = lobbies[id];
    l.eType = eType;
    l.nLimit = nLimit;
    l.members.push_back(uOwner);
    return id;
  }

  uint32_t Join(uint64_t uLobby, uint64_t uUser, std::vector<Notice>* pOut) {
    auto it = lobbies.find(uLobby);
    if (it == lobbies.end()) return kEnterDoesntExist;
    Lobby& l = it->second;
    if (std::find(l.members.begin(), l.members.end(), uUser) != l.members.end()) return kEnterSuccess;
    if (int(l.members.size()) >= l.nLimit) return kEnterFull;
    l.members.push_back(uUser);
    Tell(uLobby, l, uUser, kEntered, pOut);
    return kEnterSuccess;
  }

  void Leave(uint64_t uLobby, uint64_t uUser, uint32_t nChange, std::vector<Notice>* pOut) {
    auto it = lobbies.find(uLobby);
    if (it == lobbies.end()) return;
    auto& m = it->second.members;
    auto at = std::find(m.begin(), m.end(), uUser);
    if (at == m.end()) return;
    m.erase(at);
    if (m.empty()) {
      lobbies.erase(it);
      return;
    }
    Tell(uLobby, it->second, uUser, nChange, pOut);
  }

  // The user leaves every lobby (its process went away).
  void Drop(uint64_t uUser, std::vector<Notice>* pOut) {
    std::vector<uint64_t> ids;
    for (const auto& [id, l] : lobbies)
      if (std::find(l.members.begin(), l.members.end(), uUser) != l.members.end()) ids.push_back(id);
    for (uint64_t id : ids) Leave(id, uUser, kDisconnected, pOut);
  }

  std::vector<uint64_t> List(const std::vector<Filter>& filters) const {
    std::vector<uint64_t> out;
    for (const auto& entry : lobbies) {
      const Lobby& l = entry.second;
      if (l.eType != kPublic || l.members.empty()) continue;
      if (std::all_of(filters.begin(), filters.end(), [&l](const Filter& f) { return Passes(l, f); }))
        out.push_back(entry.first);
    }
    return out;
  }

  bool SetData(uint64_t uLobby, uint64_t uUser, const std::string& key, const std::string& value) {
    auto it = lobbies.find(uLobby);
    if (it == lobbies.end()) return false;
    const auto& m = it->second.members;
    if (std::find(m.begin(), m.end(), uUser) == m.end()) return false;
    it->second.data[key] = value;
    return true;
  }

  // A member invites a user who is not in the lobby yet: false (and no notice) otherwise.
  bool Invite(uint64_t uLobby, uint64_t uFrom, uint64_t uTo, std::vector<Notice>* pOut) {
    auto it = lobbies.find(uLobby);
    if (it == lobbies.end() || uTo == 0 || uTo == uFrom) return false;
    const auto& m = it->second.members;
    if (std::find(m.begin(), m.end(), uFrom) == m.end() || std::find(m.begin(), m.end(), uTo) != m.end())
      return false;
    if (pOut != nullptr) pOut->push_back(Notice{uTo, uLobby, uFrom, kInvited});
    return true;
  }

private:
  static void Tell(uint64_t uLobby, const Lobby& l, uint64_t uChanged, uint32_t nChange, std::vector<Notice>* pOut) {
    if (pOut == nullptr) return;
    for (uint64_t m : l.members)
      if (m != uChanged) pOut->push_back(Notice{m, uLobby, uChanged, nChange});
  }
};

// Byte writer and bounded reader for the hub's lobby frames (little-endian).
struct Writer {
  std::vector<uint8_t> v;
  void U(uint64_t n, int nBytes) {
    for (int i = 0; i < nBytes; ++i) v.push_back(uint8_t(n >> (8 * i)));
  }
  void S(const std::string& s) {
    U(s.size(), 4);
    v.insert(v.end(), s.begin(), s.end());
  }
};

struct Reader {
  const uint8_t* p;
  size_t n;
  bool bOk = true;
  uint64_t U(int nBytes) {
    if (n < size_t(nBytes)) {
      bOk = false;
      n = 0;
      return 0;
    }
    uint64_t r = 0;
    for (int i = nBytes - 1; i >= 0; --i) r = r << 8 | p[i];
    p += nBytes;
    n -= size_t(nBytes);
    return r;
  }
  std::string S() {
    const uint64_t k = U(4);
    if (!bOk || k > n) {
      bOk = false;
      n = 0;
      return std::string();
    }
    std::string s(reinterpret_cast<const char*>(p), size_t(k));
    p += k;
    n -= size_t(k);
    return s;
  }
};

// Operations of a lobby call (user 8 bytes, then the operation byte and its fields).
enum : uint8_t {
  kOpCreate = 1,    // type (4), limit (4) -> lobby (8), 0 on failure
  kOpJoin = 2,      // lobby (8) -> response (4)
  kOpLeave = 3,     // lobby (8) -> nothing
  kOpList = 4,      // count (4), then key (S), value (4), comparison (4) -> count (4), lobbies (8 each)
  kOpSnapshot = 5,  // lobby (8) -> exists (1), type (4), limit (4), count (4), members, count (4), key/value pairs
  kOpSetData = 6,   // lobby (8), key (S), value (S) -> written (1)
  kOpInvite = 7,    // lobby (8), invited user (8) -> sent (1)
};

// Carries out one call on the table; false when the call is malformed.
inline bool Apply(Table& t, const uint8_t* p, size_t n, Writer* pReply, std::vector<Notice>* pNotices) {
  Reader r{p, n};
  const uint64_t uUser = r.U(8);
  const uint8_t op = uint8_t(r.U(1));
  if (!r.bOk || uUser == 0) return false;
  switch (op) {
    case kOpCreate: {
      const int eType = int(int32_t(r.U(4)));
      const int nLimit = int(int32_t(r.U(4)));
      if (!r.bOk) return false;
      pReply->U(t.Create(uUser, eType, nLimit), 8);
      return true;
    }
    case kOpJoin: {
      const uint64_t id = r.U(8);
      if (!r.bOk) return false;
      pReply->U(t.Join(id, uUser, pNotices), 4);
      return true;
    }
    case kOpLeave: {
      const uint64_t id = r.U(8);
      if (!r.bOk) return false;
      t.Leave(id, uUser, kLeft, pNotices);
      return true;
    }
    case kOpList: {
      const uint64_t nFilters = r.U(4);
      std::vector<Filter> filters;
      for (uint64_t i = 0; r.bOk && i < nFilters; ++i) {
        Filter f;
        f.key = r.S();
        f.nValue = int(int32_t(r.U(4)));
        f.eCmp = int(int32_t(r.U(4)));
        filters.push_back(std::move(f));
      }
      if (!r.bOk) return false;
      const auto ids = t.List(filters);
      pReply->U(ids.size(), 4);
      for (uint64_t id : ids) pReply->U(id, 8);
      return true;
    }
    case kOpSnapshot: {
      const uint64_t id = r.U(8);
      if (!r.bOk) return false;
      auto it = t.lobbies.find(id);
      pReply->U(it != t.lobbies.end() ? 1 : 0, 1);
      if (it == t.lobbies.end()) return true;
      const Lobby& l = it->second;
      pReply->U(uint32_t(l.eType), 4);
      pReply->U(uint32_t(l.nLimit), 4);
      pReply->U(l.members.size(), 4);
      for (uint64_t m : l.members) pReply->U(m, 8);
      pReply->U(l.data.size(), 4);
      for (const auto& [k, v] : l.data) {
        pReply->S(k);
        pReply->S(v);
      }
      return true;
    }
    case kOpSetData: {
      const uint64_t id = r.U(8);
      const std::string key = r.S();
      const std::string value = r.S();
      if (!r.bOk) return false;
      pReply->U(t.SetData(id, uUser, key, value) ? 1 : 0, 1);
      return true;
    }
    case kOpInvite: {
      const uint64_t id = r.U(8);
      const uint64_t uTo = r.U(8);
      if (!r.bOk) return false;
      pReply->U(t.Invite(id, uUser, uTo, pNotices) ? 1 : 0, 1);
      return true;
    }
  }
  return false;
}

// Reads a snapshot reply into a lobby; false when the lobby does not exist or the reply is bad.
inline bool ReadSnapshot(const uint8_t* p, size_t n, Lobby* pOut) {
  Reader r{p, n};
  if (r.U(1) != 1 || !r.bOk) return false;
  pOut->eType = int(int32_t(r.U(4)));
  pOut->nLimit = int(int32_t(r.U(4)));
  const uint64_t nMembers = r.U(4);
  if (!r.bOk || nMembers > r.n / 8) return false;
  for (uint64_t i = 0; i < nMembers; ++i) pOut->members.push_back(r.U(8));
  const uint64_t nData = r.U(4);
  for (uint64_t i = 0; r.bOk && i < nData; ++i) {
    std::string k = r.S();
    std::string v = r.S();
    if (r.bOk) pOut->data[std::move(k)] = std::move(v);
  }
  return r.bOk && r.n == 0;
}

}  // namespace steamlobby
