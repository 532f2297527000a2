#include "steam/matchmaking.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "steam/content.h"
#include "steam/sim_callbacks.h"
#include "steam/sim_matchmaking.h"

namespace {

struct Lobby {
  ELobbyType eType = k_ELobbyTypePublic;
  int nLimit = 0;
  std::vector<uint64_t> members;  // join order; [0] owns the lobby
  std::map<std::string, std::string> data;
};

struct Filter {
  std::string key;
  int nValue;
  ELobbyComparison eCmp;
};

struct UserState {
  std::vector<Filter> filters;
  std::vector<uint64_t> list;  // last answered lobby list
  std::string dataText;        // what the last GetLobbyData answered
  std::string nameText;
};

std::recursive_mutex g_lock;
std::map<uint64_t, Lobby> g_lobbies;
std::map<uint64_t, UserState> g_users;
std::map<uint64_t, std::string> g_names;
uint32_t g_nNextLobby = 1;
EResult g_eCreateResult = k_EResultOK;
std::string g_overlayPage;
uint64_t g_uOverlayUser = 0;
int g_nOverlayOpenings = 0;

uint64_t Current() { return SteamUser()->GetSteamID(); }

// Universe 1, chat type 8, instance 0x40000 (a lobby), account n.
uint64_t NewLobbyId() { return 0x0180000000000000ull | (uint64_t(0x40000) << 32) | g_nNextLobby++; }

bool ParseInt(const std::string& s, long long* pn) {
  if (s.empty()) return false;
  errno = 0;
  char* end = nullptr;
  const long long v = std::strtoll(s.c_str(), &end, 10);
  if (errno != 0 || end == s.c_str() || *end != 0) return false;
  *pn = v;
  return true;
}

// The filter compares the lobby's value with the asked one: "equal to or less than" holds when
// the lobby's value is at most the asked value.
bool Passes(const Lobby& l, const Filter& f) {
  auto it = l.data.find(f.key);
  long long v = 0;
  if (it == l.data.end() || !ParseInt(it->second, &v)) return false;
  const long long a = f.nValue;
  switch (f.eCmp) {
    case k_ELobbyComparisonEqualToOrLessThan: return v <= a;
    case k_ELobbyComparisonLessThan: return v < a;
    case k_ELobbyComparisonEqual: return v == a;
    case k_ELobbyComparisonGreaterThan: return v > a;
    case k_ELobbyComparisonEqualToOrGreaterThan: return v >= a;
    case k_ELobbyComparisonNotEqual: return v != a;
  }
  return false;
}

void NotifyMembers(uint64_t uLobby, const Lobby& l, uint64_t uChanged, uint32_t nChange) {
  LobbyChatUpdate_t u{uLobby, uChanged, uChanged, nChange};
  for (uint64_t m : l.members)
    if (m != uChanged) steamsim::PostCallback(m, LobbyChatUpdate_t::k_iCallback, &u, sizeof(u));
}

void RemoveMember(uint64_t uLobby, uint64_t uUser, uint32_t nChange) {
  auto it = g_lobbies.find(uLobby);
  if (it == g_lobbies.end()) return;
  auto& m = it->second.members;
  auto at = std::find(m.begin(), m.end(), uUser);
  if (at == m.end()) return;
  m.erase(at);
  if (m.empty()) {
    g_lobbies.erase(it);
    return;
  }
  NotifyMembers(uLobby, it->second, uUser, nChange);
}

class CSteamMatchmakingSim : public ISteamMatchmaking {
public:
  SteamAPICall_t CreateLobby(ELobbyType eType, int nMaxMembers) override {
    std::lock_guard<std::recursive_mutex> lock(g_lock);
    const uint64_t uSelf = Current();
    const SteamAPICall_t h = steamsim::NewCall();
    LobbyCreated_t r{g_eCreateResult, 0};
    if (g_eCreateResult == k_EResultOK) {
      if (nMaxMembers < 1 || nMaxMembers > 250) {
        r.m_eResult = k_EResultFail;
      } else {
        r.m_ulSteamIDLobby = NewLobbyId();
        Lobby& l = g_lobbies[r.m_ulSteamIDLobby];
        l.eType = eType;
        l.nLimit = nMaxMembers;
        l.members.push_back(uSelf);
      }
    }
    steamsim::PostCallResult(uSelf, h, LobbyCreated_t::k_iCallback, &r, sizeof(r));
    return h;
  }

  SteamAPICall_t JoinLobby(uint64_t uLobby) override {
    std::lock_guard<std::recursive_mutex> lock(g_lock);
    const uint64_t uSelf = Current();
    const SteamAPICall_t h = steamsim::NewCall();
    LobbyEnter_t r{uLobby, 0, false, k_EChatRoomEnterResponseDoesntExist};
    auto it = g_lobbies.find(uLobby);
    if (it != g_lobbies.end()) {
      Lobby& l = it->second;
      if (std::find(l.members.begin(), l.members.end(), uSelf) != l.members.end()) {
        r.m_EChatRoomEnterResponse = k_EChatRoomEnterResponseSuccess;
      } else if (int(l.members.size()) >= l.nLimit) {
        r.m_EChatRoomEnterResponse = k_EChatRoomEnterResponseFull;
      } else {
        l.members.push_back(uSelf);
        NotifyMembers(uLobby, l, uSelf, k_EChatMemberStateChangeEntered);
        r.m_EChatRoomEnterResponse = k_EChatRoomEnterResponseSuccess;
      }
    }
    steamsim::PostCallResult(uSelf, h, LobbyEnter_t::k_iCallback, &r, sizeof(r));
    return h;
  }

  void LeaveLobby(uint64_t uLobby) override {
    std::lock_guard<std::recursive_mutex> lock(g_lock);
    RemoveMember(uLobby, Current(), k_EChatMemberStateChangeLeft);
  }

  SteamAPICall_t RequestLobbyList() override {
    std::lock_guard<std::recursive_mutex> lock(g_lock);
    const uint64_t uSelf = Current();
    UserState& u = g_users[uSelf];
    u.list.clear();
    for (const auto& entry : g_lobbies) {
      const Lobby& l = entry.second;
      if (l.eType != k_ELobbyTypePublic || l.members.empty()) continue;
      if (std::all_of(u.filters.begin(), u.filters.end(), [&](const Filter& f) { return Passes(l, f); }))
        u.list.push_back(entry.first);
    }
    u.filters.clear();
    const SteamAPICall_t h = steamsim::NewCall();
    LobbyMatchList_t r{uint32_t(u.list.size())};
    steamsim::PostCallResult(uSelf, h, LobbyMatchList_t::k_iCallback, &r, sizeof(r));
    return h;
  }

  void AddRequestLobbyListNumericalFilter(const char* pszKey, int nValue, ELobbyComparison eCmp) override {
    if (pszKey == nullptr) return;
    std::lock_guard<std::recursive_mutex> lock(g_lock);
    g_users[Current()].filters.push_back({pszKey, nValue, eCmp});
  }

  uint64_t GetLobbyByIndex(int n) override {
    std::lock_guard<std::recursive_mutex> lock(g_lock);
    const UserState& u = g_users[Current()];
    return (n >= 0 && size_t(n) < u.list.size()) ? u.list[size_t(n)] : 0;
  }

  const char* GetLobbyData(uint64_t uLobby, const char* pszKey) override {
    std::lock_guard<std::recursive_mutex> lock(g_lock);
    UserState& u = g_users[Current()];
    u.dataText.clear();
    auto it = g_lobbies.find(uLobby);
    if (it != g_lobbies.end() && pszKey != nullptr) {
      auto v = it->second.data.find(pszKey);
      if (v != it->second.data.end()) u.dataText = v->second;
    }
    return u.dataText.c_str();
  }

  bool SetLobbyData(uint64_t uLobby, const char* pszKey, const char* pszValue) override {
    if (pszKey == nullptr || pszValue == nullptr) return false;
    std::lock_guard<std::recursive_mutex> lock(g_lock);
    auto it = g_lobbies.find(uLobby);
    if (it == g_lobbies.end()) return false;
    const auto& m = it->second.members;
    if (std::find(m.begin(), m.end(), Current()) == m.end()) return false;
    it->second.data[pszKey] = pszValue;
    return true;
  }

  int GetNumLobbyMembers(uint64_t uLobby) override {
    std::lock_guard<std::recursive_mutex> lock(g_lock);
    auto it = g_lobbies.find(uLobby);
    return it == g_lobbies.end() ? 0 : int(it->second.members.size());
  }

  uint64_t GetLobbyMemberByIndex(uint64_t uLobby, int n) override {
    std::lock_guard<std::recursive_mutex> lock(g_lock);
    auto it = g_lobbies.find(uLobby);
    if (it == g_lobbies.end() || n < 0 || size_t(n) >= it->second.members.size()) return 0;
    return it->second.members[size_t(n)];
  }

  int GetLobbyMemberLimit(uint64_t uLobby) override {
    std::lock_guard<std::recursive_mutex> lock(g_lock);
    auto it = g_lobbies.find(uLobby);
    return it == g_lobbies.end() ? 0 : it->second.nLimit;
  }

  bool RequestLobbyData(uint64_t uLobby) override {
    if (uLobby == 0) return false;
    std::lock_guard<std::recursive_mutex> lock(g_lock);
    LobbyDataUpdate_t r{uLobby, uLobby, uint8_t(g_lobbies.count(uLobby) != 0 ? 1 : 0)};
    steamsim::PostCallback(Current(), LobbyDataUpdate_t::k_iCallback, &r, sizeof(r));
    return true;
  }
};

std::string DefaultName(uint64_t uUser) { return "user-" + std::to_string(uint32_t(uUser)); }

class CSteamFriendsSim : public ISteamFriends {
public:
  const char* GetPersonaName() override { return GetFriendPersonaName(Current()); }
  const char* GetFriendPersonaName(uint64_t uUser) override {
    std::lock_guard<std::recursive_mutex> lock(g_lock);
    UserState& u = g_users[Current()];
    auto it = g_names.find(uUser);
    u.nameText = it != g_names.end() ? it->second : DefaultName(uUser);
    return u.nameText.c_str();
  }
  void ActivateGameOverlay(const char* pszDialog) override {
    std::lock_guard<std::recursive_mutex> lock(g_lock);
    g_overlayPage = pszDialog != nullptr ? pszDialog : "";
    g_uOverlayUser = 0;
    ++g_nOverlayOpenings;
  }
  void ActivateGameOverlayToUser(const char* pszDialog, uint64_t uUser) override {
    std::lock_guard<std::recursive_mutex> lock(g_lock);
    g_overlayPage = pszDialog != nullptr ? pszDialog : "";
    g_uOverlayUser = uUser;
    ++g_nOverlayOpenings;
  }
};

CSteamMatchmakingSim g_matchmaking;
CSteamFriendsSim g_friends;

}  // namespace

ISteamMatchmaking* SteamMatchmaking() { return &g_matchmaking; }
ISteamFriends* SteamFriends() { return &g_friends; }

namespace steamsim {
void ResetMatchmaking() {
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  g_lobbies.clear();
  g_users.clear();
  g_names.clear();
  g_nNextLobby = 1;
  g_eCreateResult = k_EResultOK;
  g_overlayPage.clear();
  g_uOverlayUser = 0;
  g_nOverlayOpenings = 0;
}
void SetCreateLobbyResult(EResult eResult) {
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  g_eCreateResult = eResult;
}
void SetPersonaName(uint64_t uUser, const char* pszName) {
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  if (pszName == nullptr || *pszName == 0) g_names.erase(uUser);
  else g_names[uUser] = pszName;
}
int LobbyCount() {
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  return int(g_lobbies.size());
}
std::vector<uint64_t> LobbyMembers(uint64_t uLobby) {
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  auto it = g_lobbies.find(uLobby);
  return it == g_lobbies.end() ? std::vector<uint64_t>() : it->second.members;
}
void SetLobbyDataRaw(uint64_t uLobby, const char* pszKey, const char* pszValue) {
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  auto it = g_lobbies.find(uLobby);
  if (it != g_lobbies.end() && pszKey != nullptr && pszValue != nullptr) it->second.data[pszKey] = pszValue;
}
uint64_t MakeLobby(uint64_t uOwner, int nMaxMembers, ELobbyType eType) {
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  const uint64_t id = NewLobbyId();
  Lobby& l = g_lobbies[id];
  l.eType = eType;
  l.nLimit = nMaxMembers;
  l.members.push_back(uOwner);
  return id;
}
void AddLobbyMemberRaw(uint64_t uLobby, uint64_t uUser) {
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  auto it = g_lobbies.find(uLobby);
  if (it != g_lobbies.end()) it->second.members.push_back(uUser);
}
std::string LastOverlayPage() {
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  return g_overlayPage;
}
uint64_t LastOverlayUser() {
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  return g_uOverlayUser;
}
int OverlayOpenings() {
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  return g_nOverlayOpenings;
}
}  // namespace steamsim
