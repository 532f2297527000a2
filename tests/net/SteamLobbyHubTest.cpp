// Two processes, each its own Steam user, share lobbies through the loopback hub: one creates a
// lobby and publishes data, the other lists it with a numeric filter and joins it; both see the
// same members in join order, and when the joining process ends the owner is told.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "HubProcess.h"
#include "net/KelvNetUtil.h"
#include "steam/matchmaking.h"
#include "steam/sim.h"
#include "steam/sim_callbacks.h"
#include "steam/sim_matchmaking.h"

namespace {

constexpr uint64_t kOwner = 0x0110000100000C01ull;
constexpr uint64_t kJoiner = 0x0110000100000D02ull;

// Pumps the Steam callbacks and then tests f, about once a millisecond, until f holds or nMs have
// passed. The pumping is essential: the Receiver's flags are set by handlers that run from it.
// Since f runs on every pass it may also start new requests, as the joiner's search does.
template <class F>
bool Within(uint64_t nMs, F f) {
  const uint64_t nStart = KelvTickMs64();
  while (KelvTickMs64() - nStart < nMs) {
    SteamAPI_RunCallbacks();
    if (f()) return true;
    usleep(1000);
  }
  return false;
}

// Collects the answers of one process. The call results each wait for the one request they were
// last Set to, while the callback hears every lobby change from construction on. Handlers are
// called on this object, so it must outlive its requests.
struct Receiver {
  CCallResult<Receiver, LobbyCreated_t> created;
  CCallResult<Receiver, LobbyMatchList_t> listed;
  CCallResult<Receiver, LobbyEnter_t> entered;
  CCallback<Receiver, LobbyChatUpdate_t> changed{this, &Receiver::OnChange};
  bool bCreated = false, bListed = false, bEntered = false;
  uint64_t uLobby = 0;
  uint32_t nMatches = 0, nEnter = 0;
  std::vector<LobbyChatUpdate_t> changes;
  void OnCreated(LobbyCreated_t* p, bool) {
    bCreated = true;
    // A failed creation leaves 0, which RunOwner treats like a missing answer.
    uLobby = p->m_eResult == k_EResultOK ? p->m_ulSteamIDLobby : 0;
  }
  void OnListed(LobbyMatchList_t* p, bool) {
    bListed = true;
    nMatches = p->m_nLobbiesMatching;
  }
  void OnEntered(LobbyEnter_t* p, bool) {
    bEntered = true;
    nEnter = p->m_EChatRoomEnterResponse;
  }
  // Copied in order of arrival, so entry and departure stay apart at indices 0 and 1 even if one
  // pump delivers both.
  void OnChange(LobbyChatUpdate_t* p) { changes.push_back(*p); }
};

// Each failed step returns its own code, so the exit status tells where the owner stopped; 0 means
// that all steps held.
int RunOwner() {
  steamsim::SetUserId(kOwner);
  ISteamMatchmaking* mm = SteamMatchmaking();
  Receiver r;
  r.created.Set(mm->CreateLobby(k_ELobbyTypePublic, 4), &r, &Receiver::OnCreated);
  if (!Within(5000, [&] { return r.bCreated; }) || r.uLobby == 0) return 10;
  if (!mm->SetLobbyData(r.uLobby, "GAME_MODE", "3")) return 11;
  if (!Within(10000, [&] { return !r.changes.empty(); })) return 12;
  const LobbyChatUpdate_t& in = r.changes[0];
  if (in.m_ulSteamIDLobby != r.uLobby || in.m_ulSteamIDUserChanged != kJoiner ||
      in.m_rgfChatMemberStateChange != k_EChatMemberStateChangeEntered)
    return 13;
  if (!Within(10000, [&] { return r.changes.size() >= 2; })) return 14;
  const LobbyChatUpdate_t& out = r.changes[1];
  // The joiner ends without leaving the lobby, so the change must read as disconnected, not as
  // left.
  if (out.m_ulSteamIDUserChanged != kJoiner || out.m_rgfChatMemberStateChange != k_EChatMemberStateChangeDisconnected)
    return 15;
  if (mm->GetNumLobbyMembers(r.uLobby) != 1 || mm->GetLobbyMemberByIndex(r.uLobby, 0) != kOwner) return 16;
  return 0;
}

int RunJoiner() {
  steamsim::SetUserId(kJoiner);
  ISteamMatchmaking* mm = SteamMatchmaking();
  Receiver r;
  uint64_t uLobby = 0;
  const bool bFound = Within(10000, [&] {
    // One search at a time: while a request is unanswered, the pass does nothing.
    if (r.listed.IsActive()) return false;
    // The lobby may not exist or have its data yet when the first search runs. An answer with 0
    // matches therefore falls through to a new request, and one with a match ends the loop.
    if (r.bListed && r.nMatches > 0) {
      uLobby = mm->GetLobbyByIndex(0);
      return true;
    }
    // Filters count only for the next list request, so the filter is added again before each one.
    mm->AddRequestLobbyListNumericalFilter("GAME_MODE", 3, k_ELobbyComparisonEqual);
    r.bListed = false;
    r.listed.Set(mm->RequestLobbyList(), &r, &Receiver::OnListed);
    return false;
  });
  if (!bFound || uLobby == 0) return 20;
  if (std::string(mm->GetLobbyData(uLobby, "GAME_MODE")) != "3") return 21;
  mm->AddRequestLobbyListNumericalFilter("GAME_MODE", 4, k_ELobbyComparisonEqual);
  // Cleared first, or the wait below would end at once on the previous answer.
  r.bListed = false;
  r.listed.Set(mm->RequestLobbyList(), &r, &Receiver::OnListed);
  // The same lobby with mode 3 must not match a filter for 4, which shows that the filter is
  // really applied.
  if (!Within(5000, [&] { return r.bListed; }) || r.nMatches != 0) return 22;
  r.entered.Set(mm->JoinLobby(uLobby), &r, &Receiver::OnEntered);
  // The member list holds the joiner before the entry is answered.
  if (mm->GetNumLobbyMembers(uLobby) != 2) return 23;
  if (!Within(5000, [&] { return r.bEntered; }) || r.nEnter != k_EChatRoomEnterResponseSuccess) return 24;
  if (mm->GetLobbyMemberByIndex(uLobby, 0) != kOwner || mm->GetLobbyMemberByIndex(uLobby, 1) != kJoiner) return 25;
  if (mm->GetLobbyMemberLimit(uLobby) != 4) return 26;
  // The id after the joined lobby's is one this user never entered, so the write must be refused.
  if (mm->SetLobbyData(uLobby + 1, "GAME_MODE", "5")) return 27;
  return 0;  // the process ends here: the hub drops the joiner from the lobby
}

// Leave nothing of earlier tests in the child process behind.
void ResetInherited() {
  steamsim::ResetCallbacks();
  steamsim::ResetMatchmaking();
}

TEST(SteamLobbyHubTest, TwoProcessesCreateListAndJoinOneLobby) {
  char szPort[16];
  const pid_t hub = hubtest::StartHub(szPort);
  ASSERT_GT(hub, 0);
  const pid_t a = hubtest::Child(RunOwner, szPort, ResetInherited);
  const pid_t b = hubtest::Child(RunJoiner, szPort, ResetInherited);
  // The joiner is awaited first because its end is what lets the owner pass its last wait. The hub
  // has to run until both are done, as it reports that end to the owner.
  EXPECT_EQ(hubtest::WaitExit(b, 20000), 0);
  EXPECT_EQ(hubtest::WaitExit(a, 20000), 0);
  hubtest::StopHub(hub);
}

}  // namespace
