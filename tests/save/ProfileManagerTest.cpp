/*
 * Steps the Steam profile manager one Update at a time against a simulated Steam and a small model
 * of the dialogs and the session leave. An interrupt comes from a Steam callback or from
 * RecordInterrupt, waits in a single pending slot until its leave and message are done, and then
 * reaches the forwarder. The hooks and the forwarder are plain functions, so they share g_world
 * and g_forwarded with the tests. Each test starts with neither installed and opts in through
 * Forward and WorldHooks.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/KelvProfileManager.h"
#include "save/ProfileManager.h"
#include "save/SaveLoadManager.h"
#include "steam/content.h"
#include "steam/matchmaking.h"
#include "steam/sim.h"
#include "steam/sim_callbacks.h"
#include "steam/sim_friends.h"
#include "steam/sim_matchmaking.h"
#include "steam/sim_voice.h"
#include "steam/steam_api.h"

namespace {

// The low 32 bits are 0x801, or 2049, which is where the simulated name "user-2049" used below
// comes from.
constexpr uint64_t kUser = 0x0110000100000801ull;
constexpr uint64_t kLobby = 0x0186000000000042ull;

std::vector<int32_t> g_forwarded;
// The platform side the interrupts reach: the session leave (running while nLeaveSteps > 0)
// and the dialog queue, with the answers the test gives.
struct World {
  int32_t nLeaveSteps = 0;
  int32_t nBegins = 0;
  int32_t nLeaveRequests = 0;
  std::vector<int32_t> queued;
  std::vector<int32_t> answered;
  int32_t nErrorResets = 0;
};
World g_world;

bool Queued(int32_t n) {
  for (int32_t m : g_world.queued)
    if (m == n) return true;
  return false;
}

SProfileManagerHooks WorldHooks() {
  SProfileManagerHooks h;
  h.pfnDialogExists = [] { return true; };
  h.pfnDialogQueued = Queued;
  h.pfnDialogOpen = [](int32_t n, int32_t) { g_world.queued.push_back(n); };
  // Gives 1 for an answered message, 0 for one that is queued without an answer, and -1 for one
  // that was never opened. Answers are looked at first, so an answered message gives 1 even while
  // it is still in the queue.
  h.pfnDialogAnswer = [](int32_t n) -> int32_t {
    for (int32_t m : g_world.answered)
      if (m == n) return 1;
    return Queued(n) ? 0 : -1;
  };
  h.pfnDialogRemove = [](int32_t n) { std::erase(g_world.queued, n); };
  h.pfnResetNetworkError = [](int32_t) { ++g_world.nErrorResets; };
  h.pfnRequestLeave = [] { ++g_world.nLeaveRequests; };
  h.pfnBeginLeave = [] { ++g_world.nBegins; };
  h.pfnStepLeave = [] {
    if (g_world.nLeaveSteps > 0) --g_world.nLeaveSteps;
  };
  // The state is 2 as long as steps remain and 0 once they have run out, so nLeaveSteps sets how
  // many steps a leave lasts.
  h.pfnGetLeaveState = []() -> int32_t { return g_world.nLeaveSteps > 0 ? 2 : 0; };
  return h;
}

class ProfileManagerTest : public ::testing::Test {
protected:
  void SetUp() override {
    steamsim::Reset();
    steamsim::ResetCallbacks();
    steamsim::ResetMatchmaking();
    steamsim::SetUserId(kUser);
    ASSERT_TRUE(SteamAPI_Init());
    g_forwarded.clear();
    g_world = World();
    // Empty hooks and no forwarder come before the manager is built, so nothing from an earlier
    // test can answer it during Start.
    SetProfileManagerHooks(SProfileManagerHooks());
    SetInterruptForwarder(nullptr);
    profile = new CProfileManagerSteam();
    profile->Start();
  }
  void TearDown() override {
    delete profile;
    GetSaveLoadManager().Reset();
    SetInterruptForwarder(nullptr);
    SetProfileManagerHooks(SProfileManagerHooks());
    steamsim::ResetCallbacks();
    steamsim::ResetMatchmaking();
    // The logged-on state belongs to the simulator, and one test signs the user off, so it is put
    // back here.
    steamsim::SetLoggedOn(kUser, true);
    SteamAPI_Shutdown();
  }
  static void Forward() { SetInterruptForwarder([](int32_t n) { g_forwarded.push_back(n); }); }
  CProfileManagerSteam* profile = nullptr;
};

// Start leaves the save-load manager with no job, pending or running.
TEST_F(ProfileManagerTest, StartLeavesTheSaveLoadManagerIdle) {
  COrv7SaveLoadManager& saveLoad = GetSaveLoadManager();
  saveLoad.Reset();
  ASSERT_EQ(saveLoad.Request(COrv7SaveLoadManager::kJobSave), 1);
  // The second request arrives while the save is still outstanding, so Start has more than one job
  // to discard.
  saveLoad.Request(COrv7SaveLoadManager::kJobReplayList);
  CProfileManagerSteam other;
  other.Start();
  EXPECT_EQ(saveLoad.IsIdle(), 1);
  EXPECT_EQ(saveLoad.m_nJob + saveLoad.m_nPendingJob, 0);
}

TEST_F(ProfileManagerTest, AJoinRequestGivesTheInviteKindOfItsUserAndLobby) {
  struct Case {
    uint64_t uLobby;
    bool bSignInPending;
    int32_t nKind;
  };
  for (const Case c : {Case{kLobby, false, 2}, Case{0, false, 4}, Case{kLobby, true, 3}, Case{0, true, 5}}) {
    // Each case needs a manager with no invite behind it, so the fixture is torn down and set up
    // again by hand. The loop ends on a SetUp, which leaves the framework's own TearDown something
    // to undo.
    TearDown();
    SetUp();
    Forward();
    if (c.bSignInPending) {
      // A sign-in change waits for its session leave.
      SetProfileManagerHooks(WorldHooks());
      // A hundred steps outlast the single Update below, so kind 7 is still pending when the join
      // request arrives.
      g_world.nLeaveSteps = 100;
      // Kind 7 is suppressed from construction; without this the request would not be recorded.
      profile->ClearFlag(7);
      profile->RecordInterrupt(7);
      ASSERT_EQ(profile->GetRecordedInterrupt(), 7);
    }
    steamsim::PostJoinRequest(c.uLobby, 0x0110000100000999ull);
    profile->Update();
    // A lobby gives kind 2 and no lobby kind 4, each one higher while a sign-in change is pending.
    // The invite takes the place of kind 7, so one interrupt is forwarded and not two.
    EXPECT_EQ(g_forwarded, std::vector<int32_t>{c.nKind}) << c.uLobby << " " << c.bSignInPending;
    EXPECT_EQ(profile->GetRecordedInterrupt(), 0);
    EXPECT_TRUE(profile->HasPendingInvite(0));
    EXPECT_EQ(profile->GetInviteState(), c.uLobby != 0 ? 1 : 2);
    EXPECT_EQ(profile->TakeLobbyInvite(), 1);
    // Starting from 1 shows that GetLobbyId really writes the 0 of a request without a lobby.
    uint64_t uLobby = 1;
    profile->GetLobbyId(&uLobby);
    EXPECT_EQ(uLobby, c.uLobby);
    // Taking the invite moves the lobby id out of the pending place, so the same invite is not
    // found there again.
    EXPECT_EQ(profile->GetPendingLobbyId(), 0u);
  }
}

TEST_F(ProfileManagerTest, PendingInterruptsFollowTheirRanks) {
  // Nothing takes interrupts: each request only changes the pending kind.
  profile->ClearFlag(7);
  struct Step {
    int32_t nRequest;
    int32_t nPending;
  };
  // The ranks do not follow the numbers. Kind 7 replaces 4 but not 3 or 5, and 2 replaces 7. Kind
  // 6 leaves both 2 and 7 in place, and 1, 8 and 34 leave 2 in place.
  const Step steps[] = {{2, 2}, {6, 2}, {3, 3}, {7, 3}, {5, 5}, {7, 5}, {4, 4}, {7, 7},
                        {6, 7}, {2, 2}, {1, 2}, {8, 2}, {34, 2}};
  for (const Step& s : steps) {
    profile->RecordInterrupt(s.nRequest);
    EXPECT_EQ(profile->GetRecordedInterrupt(), s.nPending) << s.nRequest;
  }
  EXPECT_TRUE(profile->IsBusy());
  // 34 modulo 32 is 2, so this flag suppresses kind 2 as well.
  profile->SetFlag(34);  // bit 2: the kind modulo 32
  EXPECT_FALSE(profile->IsInterruptAllowed(2));
  profile->SuppressAllInterrupts();
  EXPECT_FALSE(profile->IsInterruptAllowed(5));
  profile->AllowAllInterrupts();
  EXPECT_TRUE(profile->IsInterruptAllowed(7));
}

// Updates until the profile manager reports a changed user; -1 when it does not within 40.
int32_t UpdatesUntilChanged(CProfileManagerSteam* p) {
  // The count starts at 1, so the 31 expected below is the first update after the 30 of the
  // interval.
  for (int32_t n = 1; n <= 40; ++n) {
    p->Update();
    if (p->IsUserChanged(0)) return n;
  }
  return -1;
}

TEST_F(ProfileManagerTest, ASignInChangeCountsOnlyOnceAllowed) {
  Forward();
  // A sign-in change holds for the refresh interval (30 updates) before it counts.
  steamsim::SetLoggedOn(kUser, false);
  EXPECT_EQ(UpdatesUntilChanged(profile), 31);
  EXPECT_TRUE(g_forwarded.empty()) << "kind 7 is suppressed from construction";
  // The flag holds back the interrupt, not the change itself: the profile is signed out although
  // nothing was forwarded.
  EXPECT_FALSE(profile->GetCurrentProfileOf().IsSignedIn());
  profile->ClearFlag(7);
  steamsim::SetLoggedOn(kUser, true);
  EXPECT_EQ(UpdatesUntilChanged(profile), 31);
  EXPECT_EQ(g_forwarded, std::vector<int32_t>{7});
  profile->Update();
  // The change is reported for one update only, so a caller that skips a frame misses it.
  EXPECT_EQ(profile->IsUserChanged(0), 0);
  EXPECT_TRUE(profile->GetCurrentProfileOf().IsSignedIn());
  EXPECT_EQ(profile->GetCurrentProfileOf().GetUserId(), kUser);
}

TEST_F(ProfileManagerTest, SignInStepsOneAFrameAndOnlyUserZeroExists) {
  std::vector<int32_t> seen;
  profile->StepSignIn();
  EXPECT_EQ(profile->GetSignInStep(), 0) << "idle stays idle";
  profile->StartSignIn();
  EXPECT_FALSE(profile->IsSignInIdle());
  for (int i = 0; i < 5; ++i) {
    // The step is noted before it is advanced, so the list starts with the 1 that StartSignIn set.
    // Step 4 does not occur: 3 is followed by 5, and 5 by idle.
    seen.push_back(profile->GetSignInStep());
    profile->StepSignIn();
  }
  EXPECT_EQ(seen, (std::vector<int32_t>{1, 2, 3, 5, 0}));
  EXPECT_EQ(profile->GetProfile(1), nullptr);
  // User 1 has no profile, so the invite is dropped without an error and no invited user is found.
  profile->SetPendingInvite(1, 1);
  EXPECT_FALSE(profile->HasPendingInvite(1));
  EXPECT_EQ(profile->FindFirstInvitedUser(), -1);
  EXPECT_EQ(profile->SelectInvitedUser(), 1);
  EXPECT_EQ(profile->IsNotSignedIn(), 0);
  profile->SetSelectedIndex(COrv7ProfileManager::kNoUser);
  EXPECT_EQ(profile->IsNotSignedIn(), 1);
  EXPECT_EQ(profile->IsProfileUnusable(0), 1);
  profile->SetSelectedIndex(0);
  // The user's name stages take a few frames after the start.
  EXPECT_EQ(profile->IsProfileUnusable(0), 1);
  for (int32_t i = 0; i < 3; ++i) profile->Update();
  EXPECT_EQ(profile->IsProfileUnusable(0), 0);
  // A user without a profile is not reported as unusable, so this answer cannot serve as a test
  // that the user exists.
  EXPECT_EQ(profile->IsProfileUnusable(1), 0);
}

TEST_F(ProfileManagerTest, ASignInChangeWaitsForTheLeaveAndItsMessage) {
  Forward();
  SetProfileManagerHooks(WorldHooks());
  g_world.nLeaveSteps = 3;
  profile->ClearFlag(7);
  profile->RecordInterrupt(7);
  for (int i = 0; i < 3; ++i) {
    // Checked before each update, so the interrupt is seen to stay back through the whole leave.
    EXPECT_TRUE(g_forwarded.empty()) << i;
    profile->Update();
  }
  EXPECT_EQ(g_world.nBegins, 1) << "the leave is begun once and stepped over frames";
  EXPECT_EQ(g_world.nLeaveSteps, 0);
  EXPECT_EQ(g_world.queued, std::vector<int32_t>{900});
  profile->Update();
  EXPECT_TRUE(g_forwarded.empty()) << "message 900 is not answered yet";
  g_world.answered.push_back(900);
  profile->Update();
  EXPECT_EQ(g_forwarded, std::vector<int32_t>{7});
  EXPECT_FALSE(profile->IsInterruptPending());
}

TEST_F(ProfileManagerTest, AContentLoadErrorLeavesTheSessionAndWaitsForItsMessage) {
  Forward();
  SetProfileManagerHooks(WorldHooks());
  profile->RecordInterrupt(6);
  // Kind 6 acts inside RecordInterrupt: the leave is requested and message 222 queued before any
  // Update runs.
  EXPECT_EQ(g_world.nLeaveRequests, 1);
  EXPECT_EQ(g_world.queued, std::vector<int32_t>{222});
  profile->Update();
  EXPECT_TRUE(g_forwarded.empty());
  g_world.answered.push_back(222);
  profile->Update();
  EXPECT_EQ(g_forwarded, std::vector<int32_t>{6});
  // With nothing pending, a leftover message is taken away.
  g_world.queued = {900, 222, 5};
  profile->Update();
  // Just the manager's own messages, 900 and 222, are taken away; message 5 belongs to someone
  // else and stays.
  EXPECT_EQ(g_world.queued, std::vector<int32_t>{5});
  EXPECT_GT(g_world.nErrorResets, 0);
}

TEST_F(ProfileManagerTest, APersonaNameChangeOfTheUserIsTakenCutAt128Bytes) {
  char szName[160];
  profile->Update();
  profile->GetCurrentProfileOf().GetName(szName, sizeof(szName));
  EXPECT_STREQ(szName, "user-2049");
  const std::string longName(200, 'n');
  // The simulator has the new name from here on, so the old name read below shows that the manager
  // keeps its own copy until a fitting notice arrives.
  steamsim::SetPersonaName(kUser, longName.c_str());
  steamsim::PostPersonaChange(kUser + 7, k_EPersonaChangeName);
  profile->Update();
  profile->Update();
  profile->GetCurrentProfileOf().GetName(szName, sizeof(szName));
  EXPECT_STREQ(szName, "user-2049") << "another user's change is ignored";
  steamsim::PostPersonaChange(kUser, k_EPersonaChangeStatus);
  profile->Update();
  profile->Update();
  profile->GetCurrentProfileOf().GetName(szName, sizeof(szName));
  EXPECT_STREQ(szName, "user-2049") << "only a name change counts";
  steamsim::PostPersonaChange(kUser, k_EPersonaChangeName);
  profile->Update();
  profile->Update();
  profile->GetCurrentProfileOf().GetName(szName, sizeof(szName));
  // The buffer has room for 159 characters, so the cut at 128 is the manager's and not the
  // buffer's.
  EXPECT_EQ(std::string(szName), longName.substr(0, 128));
  profile->GetCurrentProfileOf().GetName(szName, 4);
  // The size includes the terminator, so a buffer of 4 takes three characters.
  EXPECT_STREQ(szName, "nnn");
}

TEST_F(ProfileManagerTest, ShortCallbackPayloadsReadAsZero) {
  // A join request of two bytes: the rest of its record reads as zero (no lobby id).
  Forward();
  const uint8_t b[2] = {0x42, 0};
  steamsim::PostCallback(kUser, GameLobbyJoinRequested_t::k_iCallback, b, sizeof(b));
  profile->Update();
  // The two bytes land at the low end of the lobby id, the first member of the record. The id is
  // therefore 0x42, which is not zero, and the request counts as kind 2 like a full one with a
  // lobby.
  EXPECT_EQ(g_forwarded, std::vector<int32_t>{2});
  EXPECT_EQ(profile->GetPendingLobbyId(), 0x42u);
}

}  // namespace
