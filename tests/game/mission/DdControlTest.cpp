/*
 * Tests the control that plays a mission's DDs, taken in pairs from a list of cinema ids. A fake
 * source supplies the list and a fake service object supplies readiness, input and players, while
 * logging what the control asks for. A DD goes from StartNext, retried by Step, through play or
 * skip to done, after which Advance moves to the next pair and SendSeamlessEvent may call the
 * script. Much of this hangs on static state, such as the source, services, play mode and script
 * hooks, so the fixture sets it up and puts it back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../object/MissionPlayType.h"
#include "game/mission/DdCinema.h"
#include "game/mission/DdControl.h"
#include "game/mission/PlayMode.h"
#include "game/mission/event/MissionEvent.h"
#include "save/Property.h"

namespace {

constexpr float kDdControlFrame = 1.0f / 60.0f;
constexpr int32_t kMission = 9;  // the play type helper's mission

// A DD list of the given cinema ids; every cinema has phase 0 when bPhaseZero.
struct FakeDdSource : COrv7MissionProgress::DdSource {
  int32_t GetMissionId() override { return nMission; }
  int32_t GetDdCount(int32_t) override { return static_cast<int32_t>(ids.size()); }
  uint32_t GetDdCinemaId(int32_t, int32_t i) override { return ids[static_cast<size_t>(i)]; }
  // Finds a phase for any id, the same one for the whole list, so a test sets nPhase once.
  bool FindCinemaPhase(uint32_t, int32_t* p) override {
    *p = nPhase;
    return true;
  }
  int32_t nMission = kMission;
  int32_t nPhase = 1;
  std::vector<uint32_t> ids;
};

// The defaults let a DD start at once, and each test spoils only what it is about. The counters
// nVotesSent and nSkipsSent are not declared here but inherited from Services.
struct FakeServices : COrv7DdControl::Services {
  bool IsLoaderDdReady() override { return bLoader; }
  bool IsDdRequestOutstanding() override { return bOutstanding; }
  bool AreTracksPrepared() override { return bTracks; }
  bool IsPostCinemaDelayOver() override { return bDelayOver; }
  void LoadDd(int32_t n) override { loads.push_back(n); }
  bool IsSkipPressed() override { return bSkip; }
  // The index is not checked: only players 0 to 2 exist.
  bool IsPlayerPresent(int32_t n) override { return present[n]; }
  bool NeedsMissionResources(uint32_t) override { return bNeedsResources; }
  int32_t GetFinalObjectiveCount(int32_t) override { return nFinalObjectives; }
  void PreloadFollowingCutscene(int32_t nKind) override { preloads.push_back(nKind); }
  void SetHeliPitch(float f, float s) override {
    fPitch = f;
    fSecond = s;
  }
  bool bLoader = true, bOutstanding = false, bTracks = true, bDelayOver = true, bSkip = false;
  bool bNeedsResources = true;
  bool present[3] = {true, false, false};
  // fSecond starts at 1 so that the 0 expected later proves it was written.
  float fPitch = 0.0f, fSecond = 1.0f;
  std::vector<int32_t> loads;
  int32_t nFinalObjectives = 0;
  std::vector<int32_t> preloads;
};

// The script hook is a plain function pointer and cannot carry a fixture along, so its calls are
// logged in globals. SetUp empties them for each test.
std::vector<std::string> g_events;
std::vector<int32_t> g_values;
bool RecordInt(const char* psz, int32_t n) {
  g_events.emplace_back(psz);
  g_values.push_back(n);
  return true;
}

void SetPlayType(int32_t nType) { objtest::SetCurrentPlayType(nType); }

class DdControlTest : public ::testing::Test {
protected:
  void SetUp() override {
    COrv7MissionProgress::SetSource(&source);
    COrv7DdControl::SetServices(&services);
    m_uMissionWord = COrv7PlayMode::GetMissionWord();
    m_uOnlineWord = COrv7PlayMode::GetOnlineWord();
    COrv7PlayMode::SetWords(COrv7PlayMode::kPilot | COrv7PlayMode::kMissionRules, 0);
    m_nSequence = COrv7Property::GetInstance().m_nSequenceMode;
    // Mode 1 lets DDs play. Mode 2 is the free mission, which plays none.
    COrv7Property::GetInstance().m_nSequenceMode = 1;
    m_hooks = COrv7MissionEvent::GetScriptHooks();
    COrv7MissionEvent::ScriptHooks hooks = m_hooks;
    // Only the integer call is replaced. The other hooks keep their values, and TearDown restores
    // the whole set.
    hooks.pfnCallInt = &RecordInt;
    COrv7MissionEvent::SetScriptHooks(hooks);
    g_events.clear();
    g_values.clear();
    // Three steps let a cinema finish well within the 60 frames of RunToDone. Tests of skipping
    // raise this to 1000, so that the cinema cannot end by itself first.
    COrv7DdStandIn::s_nSteps = 3;
    SetPlayType(0);
    source.ids = {100, 101, 102, 103, 104, 105};
  }
  void TearDown() override {
    SetPlayType(0);
    objtest::EndPlayType();
    COrv7DdStandIn::s_nSteps = COrv7DdStandIn::kDefaultSteps;
    COrv7MissionEvent::SetScriptHooks(m_hooks);
    COrv7Property::GetInstance().m_nSequenceMode = m_nSequence;
    COrv7PlayMode::SetWords(m_uMissionWord, m_uOnlineWord);
    // The source and services are members of the fixture, so the static pointers to them must be
    // cleared before they die.
    COrv7DdControl::SetServices(nullptr);
    COrv7MissionProgress::SetSource(nullptr);
  }
  uint32_t m_uMissionWord = 0, m_uOnlineWord = 0;
  // Steps at 60 Hz until done (at most n frames).
  void RunToDone(COrv7DdControl& dd, int32_t n = 60) {
    // The frame limit makes a DD that never ends fail its test instead of hanging it.
    for (int32_t i = 0; i < n && !dd.IsDone(); ++i) dd.Step(kDdControlFrame);
  }

  FakeDdSource source;
  FakeServices services;
  COrv7MissionEvent::ScriptHooks m_hooks;
  int32_t m_nSequence = 0;
};

TEST_F(DdControlTest, FreeMissionNeverPlaysADd) {
  COrv7Property::GetInstance().m_nSequenceMode = 2;
  COrv7DdControl dd;
  EXPECT_FALSE(dd.StartNext());
  EXPECT_TRUE(dd.IsDone());
  EXPECT_TRUE(dd.IsFadeIn());
  EXPECT_FALSE(dd.HasCinema());
  COrv7DdControl dd2;
  // Step alone, without StartNext, must come to the same end.
  dd2.Step(kDdControlFrame);
  EXPECT_TRUE(dd2.IsDone());
  EXPECT_TRUE(dd2.IsFadeIn());
}

// A start needs a mission and a full pair at the index. With index 2, a list of 4 still holds
// entries 2 and 3, but a list of 3 does not.
TEST_F(DdControlTest, TooShortListOrNoMissionGivesDoneWithFadeIn) {
  struct Case {
    int32_t nMission;
    size_t nCount;
    int32_t nIndex;
    bool bDone;
  } cases[] = {{kMission, 0, 0, true}, {kMission, 1, 0, true}, {kMission, 2, 0, false},
               {kMission, 3, 2, true}, {kMission, 4, 2, false}, {0, 6, 0, true}};
  for (const Case& c : cases) {
    source.nMission = c.nMission;
    source.ids.assign(c.nCount, 7);
    COrv7DdControl dd;
    dd.m_nIndex = c.nIndex;
    const bool bStarted = dd.StartNext();
    EXPECT_EQ(bStarted, !c.bDone) << c.nCount << " " << c.nIndex;
    EXPECT_EQ(dd.IsDone(), c.bDone);
    EXPECT_EQ(dd.IsFadeIn(), c.bDone);
  }
}

TEST_F(DdControlTest, PlaysThenAdvancesByTwoUntilTheLastPair) {
  COrv7DdControl dd;
  ASSERT_TRUE(dd.StartNext());
  ASSERT_NE(COrv7DdControl::GetCurrentCinema(), nullptr);
  EXPECT_EQ(COrv7DdControl::GetCurrentCinema()->GetState(), IOrv7DdCinema::kStatePlaying);
  RunToDone(dd);
  EXPECT_TRUE(dd.IsDone());
  EXPECT_FALSE(dd.IsFadeIn());
  EXPECT_FALSE(dd.IsSkipped());
  const int32_t expected[] = {2, 4, 4};
  // Six ids make pairs at 0, 2 and 4. The third advance finds no further pair, so the index stays
  // at 4 and no load is asked for.
  for (int32_t n : expected) {
    dd.Advance();
    EXPECT_EQ(dd.m_nIndex, n);
  }
  EXPECT_EQ(dd.m_nFinishedIndex, 4);
  EXPECT_EQ(services.loads, (std::vector<int32_t>{2, 4}));
  // An advance while the loader is busy leaves the load pending until the loads settle.
  source.ids.resize(8);
  services.bLoader = false;
  dd.Advance();
  EXPECT_EQ(dd.m_nIndex, 6);
  EXPECT_TRUE(dd.HasLoadPending());
  // This call clears the pending mark although the fake loader still reports not ready.
  EXPECT_FALSE(dd.ServiceLoad(false));
  EXPECT_FALSE(dd.HasLoadPending());
}

TEST_F(DdControlTest, EachReadinessTestHoldsTheStartAndStepRetriesEveryFrame) {
  // Member pointers let one loop spoil each flag in turn. It is set back to true before the next
  // pass, so that one condition alone holds the start. bOutstanding is tested apart because it
  // blocks when true.
  bool FakeServices::*tests[] = {&FakeServices::bLoader, &FakeServices::bTracks, &FakeServices::bDelayOver};
  for (bool FakeServices::*t : tests) {
    services.*t = false;
    COrv7DdControl dd;
    EXPECT_FALSE(dd.StartNext());
    dd.Step(kDdControlFrame);
    // Waiting a second frame must neither start the DD nor count it as done.
    dd.Step(kDdControlFrame);
    EXPECT_FALSE(dd.IsStarted());
    EXPECT_FALSE(dd.IsDone());
    services.*t = true;
    dd.Step(kDdControlFrame);
    EXPECT_TRUE(dd.IsStarted());
  }
  services.bOutstanding = true;
  COrv7DdControl dd;
  EXPECT_FALSE(dd.StartNext());
  dd.Step(kDdControlFrame);
  EXPECT_FALSE(dd.IsStarted());
  services.bOutstanding = false;
  dd.Step(kDdControlFrame);
  EXPECT_TRUE(dd.IsStarted());
}

TEST_F(DdControlTest, OfflineSkipFadesIn) {
  COrv7DdControl dd;
  ASSERT_TRUE(dd.StartNext());
  services.bSkip = true;
  RunToDone(dd);
  EXPECT_TRUE(dd.IsSkipped());
  EXPECT_TRUE(dd.IsFadeIn());
}

TEST_F(DdControlTest, CoopSkipNeedsEveryPresentPlayer) {
  COrv7PlayMode::SetWords(COrv7PlayMode::kPilot | COrv7PlayMode::kMissionRules, COrv7PlayMode::kHost);
  COrv7DdStandIn::s_nSteps = 1000;
  // Two players are present, so the skip needs the votes of 0 and 1 and does not wait for 2.
  services.present[1] = true;  // player 2 is absent
  COrv7DdControl dd;
  ASSERT_TRUE(dd.StartNext());
  services.bSkip = true;
  dd.Step(kDdControlFrame);
  // Votes are bits by player index: player 0 gives 1.
  EXPECT_EQ(dd.GetSkipVotes(), 1u);
  EXPECT_FALSE(dd.IsSkipped());
  // A peer's vote for another player and out-of-range indices count for nothing.
  dd.SetSkipVote(2, 1);
  dd.SetSkipVote(1, 3);
  dd.SetSkipVote(1, -1);
  dd.Step(kDdControlFrame);
  EXPECT_FALSE(dd.IsSkipped());
  dd.SetSkipVote(1, 1);
  dd.Step(kDdControlFrame);
  EXPECT_TRUE(dd.IsSkipped());
  EXPECT_TRUE(dd.IsFadeIn());
  EXPECT_TRUE(dd.IsDone());
  // The host announces the skip once.
  EXPECT_EQ(services.nSkipsSent, 1);
}

TEST_F(DdControlTest, ClientSendsItsVoteAndTakesTheAllVoteOnlyFromTheHost) {
  COrv7PlayMode::SetWords(COrv7PlayMode::kPilot | COrv7PlayMode::kMissionRules, COrv7PlayMode::kClient);
  COrv7DdStandIn::s_nSteps = 1000;
  services.present[1] = true;
  COrv7DdControl dd;
  ASSERT_TRUE(dd.StartNext());
  services.bSkip = true;
  dd.Step(kDdControlFrame);
  EXPECT_EQ(services.nVotesSent, 1);
  // A client sends its vote but does not record it. Its own votes stay 0 until the host speaks.
  EXPECT_EQ(dd.GetSkipVotes(), 0u);
  dd.SetSkipVote(1, 0);
  EXPECT_EQ(dd.GetSkipVotes(), 0u);
  dd.SetSkipVote(COrv7DdControl::kHostIndex, 0);
  // One message from the host sets the bits of all three players, 1 + 2 + 4 = 7, even though
  // player 2 is absent.
  EXPECT_EQ(dd.GetSkipVotes(), 7u);
  dd.Step(kDdControlFrame);
  EXPECT_TRUE(dd.IsSkipped());
  EXPECT_TRUE(dd.IsDone());
}

TEST_F(DdControlTest, SeamlessEndCallsTheScriptAndPitchesTheHelicopter) {
  SetPlayType(3);
  // Phase 0 together with play type 3 makes this DD run on into play without a fade.
  source.nPhase = 0;
  COrv7DdControl dd;
  ASSERT_TRUE(dd.StartNext());
  RunToDone(dd);
  ASSERT_FALSE(dd.IsFadeIn());
  EXPECT_TRUE(dd.IsContinue());
  dd.Advance();
  dd.SendSeamlessEvent();
  ASSERT_EQ(g_events, std::vector<std::string>{"OnDdSeamless"});
  // The event carries the id of the DD that has just finished, 100 at index 0, although Advance
  // has already moved on.
  EXPECT_EQ(g_values[0], 100);
  // The pitch is in radians: -5 degrees is -0.08726646.
  EXPECT_FLOAT_EQ(services.fPitch, -0.08726646f);
  EXPECT_EQ(services.fSecond, 0.0f);
}

TEST_F(DdControlTest, FinishedDdWithoutMissionResourcesFadesInAndSendsNoEvent) {
  services.bNeedsResources = false;
  COrv7DdControl dd;
  ASSERT_TRUE(dd.StartNext());
  RunToDone(dd);
  EXPECT_TRUE(dd.IsFadeIn());
  EXPECT_FALSE(dd.IsSkipped());
  // The DD ended by itself, but since it faded in there is no seamless passage to tell the script
  // about.
  dd.SendSeamlessEvent();
  EXPECT_TRUE(g_events.empty());
}

TEST_F(DdControlTest, StopEndsASkippableCinema) {
  // With 1000 steps and no frame run, only Stop can have finished the cinema.
  COrv7DdStandIn::s_nSteps = 1000;
  COrv7DdControl dd;
  ASSERT_TRUE(dd.StartNext());
  dd.Stop();
  ASSERT_NE(COrv7DdControl::GetCurrentCinema(), nullptr);
  EXPECT_TRUE(COrv7DdControl::GetCurrentCinema()->IsFinished());
}

}  // namespace

namespace {

// The least form's services with the running sound director: nothing buffers, so a DD starts.
TEST(DdControlLeastFormTest, StartsWithTheSoundDirectorsTracksPrepared) {
  // This test has no fixture and installs no services, so GetServices falls back to the default
  // ones. It therefore saves and restores the sequence mode and the source by hand.
  FakeDdSource source;
  source.ids = {100, 101};
  COrv7MissionProgress::SetSource(&source);
  const int32_t nSequence = COrv7Property::GetInstance().m_nSequenceMode;
  COrv7Property::GetInstance().m_nSequenceMode = 1;
  {
    // The inner scope destroys the control before the last check, which shows that no current
    // cinema remains after it.
    COrv7DdControl dd;
    EXPECT_TRUE(COrv7DdControl::GetServices().AreTracksPrepared());
    EXPECT_TRUE(dd.StartNext());
    dd.Stop();
    EXPECT_TRUE(COrv7DdControl::GetCurrentCinema()->IsFinished());
  }
  EXPECT_EQ(COrv7DdControl::GetCurrentCinema(), nullptr);
  COrv7Property::GetInstance().m_nSequenceMode = nSequence;
  COrv7MissionProgress::SetSource(nullptr);
}

// An objective start marks where the DDs stand; the last objective (by the mission's count)
// preloads the cut-scene that follows the mission, and a mission without a count preloads none.
TEST_F(DdControlTest, AnObjectiveStartMarksTheDdPlaceAndTheLastPreloadsTheFollowingCutscene) {
  COrv7DdControl dd;
  dd.m_nIndex = 2;
  dd.OnObjectiveStart(0);
  EXPECT_EQ(dd.m_nStartIndex, 2);
  EXPECT_TRUE(services.preloads.empty()) << "no final objective count";
  services.nFinalObjectives = 3;
  // With a count of 3 the last objective is index 2, so only that start preloads, with kind 1.
  for (int32_t nObjective : {0, 1, 2}) dd.OnObjectiveStart(nObjective);
  EXPECT_EQ(services.preloads, std::vector<int32_t>{1});
  // The same last objective without a mission adds no second preload.
  source.nMission = 0;
  dd.OnObjectiveStart(2);
  EXPECT_EQ(services.preloads.size(), 1u) << "no mission";
}

}  // namespace
