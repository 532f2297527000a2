/*
 * Serves lobbies, friends' names and the overlay for whichever user SteamUser() reports at the
 * time of the call. Lobby operations go to the in-process table, or are encoded and sent to the
 * hub when the current user is the hub's user. Requests that return a handle work out their answer
 * before returning and post it as a call result; membership changes in the local table turn into
 * notices, which Post delivers to the other members. Per-user state, such as filters and the last
 * list, sits in g_users, and g_lock covers all of it.
 */
#include "steam/matchmaking.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "steam/avatars.h"
#include "steam/content.h"
#include "steam/hub_client.h"
#include "steam/lobby_table.h"
#include "steam/sim_callbacks.h"
#include "steam/sim_matchmaking.h"

namespace {

using steamlobby::Filter;
using steamlobby::Lobby;

struct UserState {
  // Collected for the next RequestLobbyList, which uses them once and clears them.
  std::vector<Filter> filters;
  std::vector<uint64_t> list;  // last answered lobby list
  // Kept here because GetLobbyData returns a pointer into it; the user's next GetLobbyData
  // overwrites it.
  std::string dataText;        // what the last GetLobbyData answered
  std::string nameText;
  uint64_t uLobby = 0;  // the lobby last created or entered and not left (the overlay invites to it)
};

// Held for a whole operation, including the wait for the hub's answer, so calls from other threads
// queue behind it.
std::recursive_mutex g_lock;
// Holds only the lobbies kept in this process; those on the hub never appear here.
steamlobby::Table g_table;
std::map<uint64_t, UserState> g_users;
std::map<uint64_t, std::string> g_names;
// Anything but k_EResultOK makes CreateLobby report this result without creating a lobby.
EResult g_eCreateResult = k_EResultOK;
std::string g_overlayPage;
uint64_t g_uOverlayUser = 0;
int g_nOverlayOpenings = 0;
uint32_t g_uOverlayStoreApp = 0;
int g_nOverlayStoreFlag = 0;

uint64_t Current() { return SteamUser()->GetSteamID(); }

void Post(const std::vector<steamlobby::Notice>& notices) {
  for (const auto& n : notices) {
    // Invitations travel as notices too but are no member change, so they must not reach the
    // receiver as a LobbyChatUpdate_t.
    if (n.nChange == steamlobby::kInvited) {
      steamsim::ReceiveInvitation(n.uTo, n.uLobby, n.uChanged);
      continue;
    }
    // The changed user is also given as the one who made the change, as members enter and leave by
    // their own calls.
    const LobbyChatUpdate_t u{n.uLobby, n.uChanged, n.uChanged, n.nChange};
    steamsim::PostCallback(n.uTo, LobbyChatUpdate_t::k_iCallback, &u, sizeof(u));
  }
}

// With a hub, this process's user keeps its lobbies there (shared with other processes).
bool ViaHub(uint64_t uSelf) {
  const uint64_t uHub = steamhubclient::User(uSelf);
  // The test for 0 matters when uSelf is 0 as well: without a hub the two would compare equal.
  return uHub != 0 && uHub == uSelf;
}

// Starts a call with the 9 bytes that steamlobby::Apply reads first. The caller appends the
// operation's fields in the order and widths listed beside the kOp values.
steamlobby::Writer Call(uint64_t uSelf, uint8_t op) {
  steamlobby::Writer w;
  w.U(uSelf, 8);
  w.U(op, 1);
  return w;
}

bool HubCall(const steamlobby::Writer& w, std::vector<uint8_t>* pAnswer) {
  return steamhubclient::LobbyCall(w.v, pAnswer);
}

// The lobby as the back end holds it now; false when it does not exist.
bool Snapshot(uint64_t uLobby, Lobby* pOut) {
  // Needs no membership: any user can look at any lobby. The result is a copy, so changing it does
  // not touch the table.
  const uint64_t uSelf = Current();
  if (!ViaHub(uSelf)) {
    auto it = g_table.lobbies.find(uLobby);
    if (it == g_table.lobbies.end()) return false;
    *pOut = it->second;
    return true;
  }
  steamlobby::Writer w = Call(uSelf, steamlobby::kOpSnapshot);
  w.U(uLobby, 8);
  std::vector<uint8_t> ans;
  // ReadSnapshot appends to the members it is given, so pOut must be a fresh Lobby, as the callers
  // here pass.
  return HubCall(w, &ans) && steamlobby::ReadSnapshot(ans.data(), ans.size(), pOut);
}

class CSteamMatchmakingSim : public ISteamMatchmaking {
public:
  SteamAPICall_t CreateLobby(ELobbyType eType, int nMaxMembers) override {
    std::lock_guard<std::recursive_mutex> lock(g_lock);
    const uint64_t uSelf = Current();
    // A handle is drawn even if the creation fails, since the failure is reported through the same
    // call result.
    const SteamAPICall_t h = steamsim::NewCall();
    LobbyCreated_t r{g_eCreateResult, 0};
    if (g_eCreateResult == k_EResultOK) {
      if (ViaHub(uSelf)) {
        steamlobby::Writer w = Call(uSelf, steamlobby::kOpCreate);
        w.U(uint32_t(eType), 4);
        w.U(uint32_t(nMaxMembers), 4);
        std::vector<uint8_t> ans;
        // Starts with no bytes, so when the hub does not answer, U(8) yields 0 and the call ends
        // in k_EResultFail like a refused creation.
        steamlobby::Reader rd{ans.data(), 0};
        if (HubCall(w, &ans)) rd = steamlobby::Reader{ans.data(), ans.size()};
        r.m_ulSteamIDLobby = rd.U(8);
      } else {
        // Gives 0 for a limit outside 1 to 250; a request for 251 members therefore ends in
        // k_EResultFail.
        r.m_ulSteamIDLobby = g_table.Create(uSelf, int(eType), nMaxMembers);
      }
      if (r.m_ulSteamIDLobby == 0) r.m_eResult = k_EResultFail;
      else g_users[uSelf].uLobby = r.m_ulSteamIDLobby;
    }
    steamsim::PostCallResult(uSelf, h, LobbyCreated_t::k_iCallback, &r, sizeof(r));
    return h;
  }

  SteamAPICall_t JoinLobby(uint64_t uLobby) override {
    std::lock_guard<std::recursive_mutex> lock(g_lock);
    const uint64_t uSelf = Current();
    const SteamAPICall_t h = steamsim::NewCall();
    LobbyEnter_t r{uLobby, 0, false, k_EChatRoomEnterResponseDoesntExist};
    if (ViaHub(uSelf)) {
      steamlobby::Writer w = Call(uSelf, steamlobby::kOpJoin);
      w.U(uLobby, 8);
      std::vector<uint8_t> ans;
      if (HubCall(w, &ans)) {
        steamlobby::Reader rd{ans.data(), ans.size()};
        const uint32_t n = uint32_t(rd.U(4));
        // An answer shorter than 4 bytes counts as an error rather than as response 0.
        r.m_EChatRoomEnterResponse = rd.bOk ? n : uint32_t(k_EChatRoomEnterResponseError);
      } else {
        r.m_EChatRoomEnterResponse = k_EChatRoomEnterResponseError;
      }
    } else {
      std::vector<steamlobby::Notice> notices;
      // The table's response codes carry the interface's values, so they are stored without
      // translation. Joining a lobby the user is already in succeeds and creates no notices.
      r.m_EChatRoomEnterResponse = g_table.Join(uLobby, uSelf, &notices);
      Post(notices);
    }
    // A failed join leaves the remembered lobby as it was.
    if (r.m_EChatRoomEnterResponse == k_EChatRoomEnterResponseSuccess) g_users[uSelf].uLobby = uLobby;
    steamsim::PostCallResult(uSelf, h, LobbyEnter_t::k_iCallback, &r, sizeof(r));
    return h;
  }

  void LeaveLobby(uint64_t uLobby) override {
    std::lock_guard<std::recursive_mutex> lock(g_lock);
    const uint64_t uSelf = Current();
    // Leaving some other lobby keeps the remembered one, so invitations still go to the lobby
    // entered last.
    if (g_users[uSelf].uLobby == uLobby) g_users[uSelf].uLobby = 0;
    if (ViaHub(uSelf)) {
      steamlobby::Writer w = Call(uSelf, steamlobby::kOpLeave);
      w.U(uLobby, 8);
      std::vector<uint8_t> ans;
      // The operation has no result to read, so neither the answer nor a failure is looked at; the
      // call still waits for the hub.
      HubCall(w, &ans);
      return;
    }
    std::vector<steamlobby::Notice> notices;
    // The notices go to those who remain, not to the leaver. When the last member goes, the lobby
    // is erased and nobody is told.
    g_table.Leave(uLobby, uSelf, k_EChatMemberStateChangeLeft, &notices);
    Post(notices);
  }

  SteamAPICall_t RequestLobbyList() override {
    std::lock_guard<std::recursive_mutex> lock(g_lock);
    const uint64_t uSelf = Current();
    UserState& u = g_users[uSelf];
    // Emptied first, so an unanswered hub call reports 0 lobbies instead of the previous list.
    u.list.clear();
    if (ViaHub(uSelf)) {
      steamlobby::Writer w = Call(uSelf, steamlobby::kOpList);
      w.U(u.filters.size(), 4);
      for (const Filter& f : u.filters) {
        w.S(f.key);
        // Negative numbers survive the unsigned cast: a comparison of -1 is sent as 0xFFFFFFFF and
        // Apply turns it back into -1.
        w.U(uint32_t(f.nValue), 4);
        w.U(uint32_t(f.eCmp), 4);
      }
      std::vector<uint8_t> ans;
      if (HubCall(w, &ans)) {
        steamlobby::Reader rd{ans.data(), ans.size()};
        const uint64_t n = rd.U(4);
        // The count is not relied on alone: an answer claiming 3 lobbies but holding 16 bytes of
        // ids yields 2, because the third read clears bOk.
        for (uint64_t i = 0; rd.bOk && i < n; ++i) {
          const uint64_t id = rd.U(8);
          if (rd.bOk) u.list.push_back(id);
        }
      }
    } else {
      u.list = g_table.List(u.filters);
    }
    // Filters apply to one request, so a caller adds them again before the next one, even if this
    // one failed.
    u.filters.clear();
    const SteamAPICall_t h = steamsim::NewCall();
    LobbyMatchList_t r{uint32_t(u.list.size())};
    steamsim::PostCallResult(uSelf, h, LobbyMatchList_t::k_iCallback, &r, sizeof(r));
    return h;
  }

  void AddRequestLobbyListNumericalFilter(const char* pszKey, int nValue, ELobbyComparison eCmp) override {
    if (pszKey == nullptr) return;
    std::lock_guard<std::recursive_mutex> lock(g_lock);
    // Filters add up: a lobby is listed only if it passes every one, and a key the lobby lacks
    // fails the filter.
    g_users[Current()].filters.push_back({pszKey, nValue, int(eCmp)});
  }

  uint64_t GetLobbyByIndex(int n) override {
    std::lock_guard<std::recursive_mutex> lock(g_lock);
    const UserState& u = g_users[Current()];
    // Indexes the list from the user's last RequestLobbyList; before any request, or out of range,
    // the answer is 0, which is no lobby's id.
    return (n >= 0 && size_t(n) < u.list.size()) ? u.list[size_t(n)] : 0;
  }

  const char* GetLobbyData(uint64_t uLobby, const char* pszKey) override {
    std::lock_guard<std::recursive_mutex> lock(g_lock);
    UserState& u = g_users[Current()];
    // Cleared first, so a null key, an unknown lobby and a missing entry all give "" and never
    // null.
    u.dataText.clear();
    Lobby l;
    if (pszKey != nullptr && Snapshot(uLobby, &l)) {
      auto v = l.data.find(pszKey);
      if (v != l.data.end()) u.dataText = v->second;
    }
    return u.dataText.c_str();
  }

  bool SetLobbyData(uint64_t uLobby, const char* pszKey, const char* pszValue) override {
    if (pszKey == nullptr || pszValue == nullptr) return false;
    std::lock_guard<std::recursive_mutex> lock(g_lock);
    const uint64_t uSelf = Current();
    // Only a member may write; Table::SetData refuses others, and the hub call sends the user's id
    // for the same check.
    if (!ViaHub(uSelf)) return g_table.SetData(uLobby, uSelf, pszKey, pszValue);
    steamlobby::Writer w = Call(uSelf, steamlobby::kOpSetData);
    w.U(uLobby, 8);
    w.S(pszKey);
    w.S(pszValue);
    std::vector<uint8_t> ans;
    if (!HubCall(w, &ans)) return false;
    steamlobby::Reader rd{ans.data(), ans.size()};
    // An empty answer makes U(1) return 0, so it counts as not written.
    return rd.U(1) == 1 && rd.bOk;
  }

  int GetNumLobbyMembers(uint64_t uLobby) override {
    std::lock_guard<std::recursive_mutex> lock(g_lock);
    Lobby l;
    // Takes a new snapshot each time. The membership can change between this call and
    // GetLobbyMemberByIndex, so a loop over the members may meet a 0.
    return Snapshot(uLobby, &l) ? int(l.members.size()) : 0;
  }

  uint64_t GetLobbyMemberByIndex(uint64_t uLobby, int n) override {
    std::lock_guard<std::recursive_mutex> lock(g_lock);
    Lobby l;
    if (!Snapshot(uLobby, &l) || n < 0 || size_t(n) >= l.members.size()) return 0;
    // Members are in join order, so index 0 is the lobby's owner.
    return l.members[size_t(n)];
  }

  int GetLobbyMemberLimit(uint64_t uLobby) override {
    std::lock_guard<std::recursive_mutex> lock(g_lock);
    Lobby l;
    return Snapshot(uLobby, &l) ? l.nLimit : 0;
  }

  bool RequestLobbyData(uint64_t uLobby) override {
    if (uLobby == 0) return false;
    std::lock_guard<std::recursive_mutex> lock(g_lock);
    Lobby l;
    // The lobby's id in both places marks the update as being about the lobby itself, not one of
    // its members. The last field tells whether the lobby exists.
    LobbyDataUpdate_t r{uLobby, uLobby, uint8_t(Snapshot(uLobby, &l) ? 1 : 0)};
    steamsim::PostCallback(Current(), LobbyDataUpdate_t::k_iCallback, &r, sizeof(r));
    // True means only that the callback was posted, also for a lobby that does not exist.
    return true;
  }
};

std::vector<uint64_t> g_friendIds;

// A user's name unless set: its entry in ORV_STEAM_NAMES ("ID=NAME,ID=NAME...", ids decimal or 0x
// hex, at most 16 entries of names up to 63 bytes; other entries are skipped), else "user-" and the
// low 32 bits of its id.
std::string DefaultName(uint64_t uUser) {
  if (const char* psz = std::getenv("ORV_STEAM_NAMES")) {
    // Reads at most 1536 bytes of the variable; an entry cut there is parsed as it stands.
    const std::string text(psz, strnlen(psz, 16 * 96));
    size_t at = 0;
    // Skipped entries use up the 16 as well.
    for (int n = 0; n < 16 && at < text.size(); ++n) {
      size_t end = text.find(',', at);
      if (end == std::string::npos) end = text.size();
      const std::string entry = text.substr(at, end - at);
      at = end + 1;
      const size_t eq = entry.find('=');
      // Id and name must both be non-empty. For "0x10=Ann", eq is 4 and the size 8, which leaves a
      // name of 3 bytes.
      if (eq == std::string::npos || eq == 0 || eq + 1 >= entry.size() || entry.size() - eq - 1 > 63) continue;
      char* pEnd = nullptr;
      const std::string id = entry.substr(0, eq);
      const unsigned long long v = std::strtoull(id.c_str(), &pEnd, 0);
      // The first matching entry wins if an id is listed twice.
      if (pEnd && *pEnd == 0 && v == uUser) return entry.substr(eq + 1);
    }
  }
  // The id 0x0110000100000001 becomes "user-1"; ids that differ only in the high half share a
  // name.
  return "user-" + std::to_string(uint32_t(uUser));
}

// The invitation page of the overlay: the user picks the friends ORV_STEAM_OVERLAY_INVITE names
// ("ID,ID...", decimal or 0x hex, at most 16) and each is invited into the user's lobby.
void InviteFromOverlay() {
  // Runs with g_lock held by ActivateGameOverlay, as it reads g_users and the table.
  const char* psz = std::getenv("ORV_STEAM_OVERLAY_INVITE");
  const uint64_t uSelf = Current();
  const uint64_t uLobby = g_users[uSelf].uLobby;
  if (psz == nullptr || uLobby == 0) return;
  const std::string text(psz, strnlen(psz, 16 * 24));
  size_t at = 0;
  for (int n = 0; n < 16 && at < text.size(); ++n) {
    size_t end = text.find(',', at);
    if (end == std::string::npos) end = text.size();
    const std::string id = text.substr(at, end - at);
    at = end + 1;
    // strtoull sets errno on overflow but does not clear it, so an old error would otherwise
    // reject a good id.
    errno = 0;
    char* pEnd = nullptr;
    const unsigned long long uTo = std::strtoull(id.c_str(), &pEnd, 0);
    // A bad entry is skipped and the rest are still tried, though it counts towards the 16.
    if (id.empty() || errno != 0 || *pEnd != 0 || uTo == 0) continue;
    bool bSent = false;
    if (ViaHub(uSelf)) {
      steamlobby::Writer w = Call(uSelf, steamlobby::kOpInvite);
      w.U(uLobby, 8);
      w.U(uTo, 8);
      std::vector<uint8_t> ans;
      bSent = HubCall(w, &ans) && ans.size() == 1 && ans[0] == 1;
    } else {
      std::vector<steamlobby::Notice> notices;
      // Refused, with no notice, if the friend is already a member or is the user itself.
      bSent = g_table.Invite(uLobby, uSelf, uTo, &notices);
      Post(notices);
    }
    std::fprintf(stderr, "[steam] overlay invites 0x%016llx into lobby 0x%016llx: %s\n", uTo,
                 static_cast<unsigned long long>(uLobby), bSent ? "sent" : "refused");
  }
}

class CSteamFriendsSim : public ISteamFriends {
public:
  const char* GetPersonaName() override { return GetFriendPersonaName(Current()); }
  const char* GetFriendPersonaName(uint64_t uUser) override {
    std::lock_guard<std::recursive_mutex> lock(g_lock);
    UserState& u = g_users[Current()];
    auto it = g_names.find(uUser);
    // One buffer per calling user holds the name, so a pointer from GetPersonaName is overwritten
    // by the next name asked for, whoever it belongs to.
    u.nameText = it != g_names.end() ? it->second : DefaultName(uUser);
    return u.nameText.c_str();
  }
  void ActivateGameOverlay(const char* pszDialog) override {
    std::lock_guard<std::recursive_mutex> lock(g_lock);
    g_overlayPage = pszDialog != nullptr ? pszDialog : "";
    g_uOverlayUser = 0;
    ++g_nOverlayOpenings;
    // The only page with an effect; others are just recorded for the tests to read. Without a
    // lobby nothing is sent, yet the opening is counted.
    if (g_overlayPage == "LobbyInvite") InviteFromOverlay();
  }
  void ActivateGameOverlayToUser(const char* pszDialog, uint64_t uUser) override {
    std::lock_guard<std::recursive_mutex> lock(g_lock);
    g_overlayPage = pszDialog != nullptr ? pszDialog : "";
    g_uOverlayUser = uUser;
    ++g_nOverlayOpenings;
  }
  void ActivateGameOverlayToStore(uint32_t uAppId, int nFlag) override {
    std::lock_guard<std::recursive_mutex> lock(g_lock);
    g_overlayPage = "store";
    g_uOverlayUser = 0;
    // The other overlay calls leave the app and flag alone, so these keep the last store request
    // until ResetMatchmaking.
    g_uOverlayStoreApp = uAppId;
    g_nOverlayStoreFlag = nFlag;
    ++g_nOverlayOpenings;
  }
  int GetFriendCount(int) override {
    std::lock_guard<std::recursive_mutex> lock(g_lock);
    // The friend flags are ignored here and in GetFriendByIndex, so the same indexes hold whatever
    // flags are passed.
    return int(g_friendIds.size());
  }
  uint64_t GetFriendByIndex(int i, int) override {
    std::lock_guard<std::recursive_mutex> lock(g_lock);
    return i >= 0 && size_t(i) < g_friendIds.size() ? g_friendIds[size_t(i)] : 0;
  }
  // The avatar calls skip g_lock, since the avatar store has its own mutex; the avatar worker need
  // not wait for a lobby call to the hub.
  bool RequestUserInformation(uint64_t uUser, bool) override { return steamsim_avatars::RequestUserInformation(uUser); }
  int GetMediumFriendAvatar(uint64_t uUser) override { return steamsim_avatars::GetAvatar(uUser, true); }
  int GetSmallFriendAvatar(uint64_t uUser) override { return steamsim_avatars::GetAvatar(uUser, false); }
};

CSteamMatchmakingSim g_matchmaking;
CSteamFriendsSim g_friends;

}  // namespace

ISteamMatchmaking* SteamMatchmaking() { return &g_matchmaking; }
ISteamFriends* SteamFriends() { return &g_friends; }

namespace steamsim {
void ResetMatchmaking() {
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  // A new table numbers its lobbies from 1 again, so ids from before the reset can recur. Lobbies
  // on the hub are not touched, and avatars have their own reset.
  g_table = steamlobby::Table();
  g_users.clear();
  g_names.clear();
  g_friendIds.clear();
  g_eCreateResult = k_EResultOK;
  g_overlayPage.clear();
  g_uOverlayUser = 0;
  g_nOverlayOpenings = 0;
  g_uOverlayStoreApp = 0;
  g_nOverlayStoreFlag = 0;
}
void SetFriends(const std::vector<uint64_t>& friends) {
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  g_friendIds = friends;
}
void SetCreateLobbyResult(EResult eResult) {
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  g_eCreateResult = eResult;
}
void SetPersonaName(uint64_t uUser, const char* pszName) {
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  // Null or empty brings back the name DefaultName works out.
  if (pszName == nullptr || *pszName == 0) g_names.erase(uUser);
  else g_names[uUser] = pszName;
}
int LobbyCount() {
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  return int(g_table.lobbies.size());
}
std::vector<uint64_t> LobbyMembers(uint64_t uLobby) {
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  auto it = g_table.lobbies.find(uLobby);
  // An unknown lobby gives an empty list.
  return it == g_table.lobbies.end() ? std::vector<uint64_t>() : it->second.members;
}
void SetLobbyDataRaw(uint64_t uLobby, const char* pszKey, const char* pszValue) {
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  auto it = g_table.lobbies.find(uLobby);
  // Writes without the membership check of SetLobbyData; an unknown lobby or a null argument is
  // ignored.
  if (it != g_table.lobbies.end() && pszKey != nullptr && pszValue != nullptr) it->second.data[pszKey] = pszValue;
}
uint64_t MakeLobby(uint64_t uOwner, int nMaxMembers, ELobbyType eType) {
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  // Bypasses Table::Create, so limits outside 1 to 250 are possible. The owner's remembered lobby
  // is not set, so overlay invitations do not go here.
  const uint64_t id = g_table.NewId();
  Lobby& l = g_table.lobbies[id];
  l.eType = int(eType);
  l.nLimit = nMaxMembers;
  l.members.push_back(uOwner);
  return id;
}
void AddLobbyMemberRaw(uint64_t uLobby, uint64_t uUser) {
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  auto it = g_table.lobbies.find(uLobby);
  // Checks neither the limit nor duplicates and tells no one, so a test can overfill a lobby or
  // list a user twice.
  if (it != g_table.lobbies.end()) it->second.members.push_back(uUser);
}
uint32_t LastOverlayStoreApp() {
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  return g_uOverlayStoreApp;
}
int LastOverlayStoreFlag() {
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  return g_nOverlayStoreFlag;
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
  // Counts the openings of all three kinds since the last reset.
  return g_nOverlayOpenings;
}
}  // namespace steamsim
