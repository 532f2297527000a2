/*
 * Checks the mission rules without a game loop: failure codes, scores, the clear and failed
 * directors, screen fades, play mode words and the checkpoint store. Much of this works on
 * process-wide state, such as the play mode words, the event hub and the installed service,
 * manager and source pointers, so a test sets up what it needs and clears it or puts it back at
 * the end. Time passes through repeated Update calls, mostly of 1/60 s, with tolerances where
 * float rounding can move an end by a frame. In the checkpoint tests Save captures the control,
 * PrepareStart readies the store for a kind of start, and Restore or the manager's Start brings
 * the values back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "game/mission/MissionControl.h"
#include "game/mission/event/MissionEvent.h"
#include "game/mission/event/MissionEventServices.h"
#include "game/mission/MissionManager.h"
#include "game/mission/MissionServices.h"
#include "game/mission/PlayMode.h"
#include "game/mission/PostProcessTimer.h"
#include "game/mission/SuspensionManager.h"
#include "save/Property.h"
#include "save/SaveProperty.h"

namespace {

constexpr float kMissionRulesFrame = 1.0f / 60.0f;
// The pilot and mission rules bits together; the versus tests pass kPilot alone.
constexpr uint32_t kOffline = COrv7PlayMode::kPilot | COrv7PlayMode::kMissionRules;

// Sets the play mode words for one block. The destructor writes the offline words, not the ones
// found on entry, so an inner scope would not bring back those of an outer one.
class PlayModeScope {
public:
  PlayModeScope(uint32_t uMission, uint32_t uOnline) { COrv7PlayMode::SetWords(uMission, uOnline); }
  ~PlayModeScope() { COrv7PlayMode::SetWords(kOffline, 0); }
};

// Reasons without a code of their own, such as 4, 42 and -3, fall back to code 1. The 77 given as
// the second argument has no effect while the reason is not 0; with reason 0 that argument is
// itself the code, as the 33 at the end shows.
TEST(MissionControlTest, GameOverReasonsMapToFailureCodesOnce) {
  struct Case {
    int32_t nReason, nCode;
  } const cases[] = {{1, 6}, {2, 4}, {3, 5}, {5, 2}, {6, 3}, {7, 7}, {8, 8}, {9, 9}, {4, 1}, {42, 1}, {-3, 1}};
  COrv7MissionEvent::Create();
  COrv7MissionEventServices::Get().Clear();
  for (const Case& c : cases) {
    // A new control for each case, because the first game over closes it to later ones.
    COrv7MissionControl control;
    control.Reset();
    ASSERT_TRUE(control.GameOver(c.nReason, 77));
    EXPECT_EQ(control.m_nFailureCode, c.nCode) << c.nReason;
    EXPECT_EQ(control.m_nState, COrv7MissionControl::kFailed);
    // The tips are asked for by failure code and not by reason: reason 1 shows tips 6.
    EXPECT_EQ(COrv7MissionEventServices::Get().m_nLastTips, c.nCode);
    EXPECT_EQ(control.m_failedDirector.m_nKind, 1) << "no tips table: kind 1";
    EXPECT_FALSE(control.GameOver(3, 0)) << "a second game over is refused";
    EXPECT_EQ(control.m_nFailureCode, c.nCode);
    EXPECT_EQ(control.m_nGameOverReason, c.nReason);
  }
  COrv7MissionControl explicitCode;
  explicitCode.Reset();
  explicitCode.GameOver(0, 33);
  EXPECT_EQ(explicitCode.m_nFailureCode, 33);
  COrv7MissionEvent::Destroy();
}

TEST(MissionControlTest, PlayerScoreTruncatesToTensAndNeverGoesBelowZero) {
  COrv7MissionScore score;
  SOrv7ScoreObject member;
  member.nMember = 3;
  member.bPlayer = true;
  member.uSide = SOrv7ScoreObject::kSideA;
  // 25 is cut to 20 before it is applied, and the return value is the amount applied. The entry,
  // the total and the side's sum all move by the same 20.
  EXPECT_EQ(score.AddPlayerScore(member, 25), 20);
  EXPECT_EQ(score.GetPlayerScore(3), 20);
  EXPECT_EQ(score.m_nTotal, 20);
  EXPECT_EQ(score.m_nSideA, 20);
  // Truncation goes toward zero, so -25 becomes -20 and not -30, which brings the entry to exactly
  // 0.
  EXPECT_EQ(score.AddPlayerScore(member, -25), -20);
  EXPECT_EQ(score.GetPlayerScore(3), 0);
  score.AddPlayerScore(member, 50);
  // -70 would take the entry to -20: only the 50 that brought it to 0 reaches the totals.
  EXPECT_EQ(score.AddPlayerScore(member, -70), -50);
  EXPECT_EQ(score.GetPlayerScore(3), 0);
  EXPECT_EQ(score.m_nTotal, 0);
  EXPECT_EQ(score.m_nSideA, 0);
  // Numbers without an entry, above the range or below it, read as 0.
  EXPECT_EQ(score.GetPlayerScore(16), 0);
  EXPECT_EQ(score.GetPlayerScore(-1), 0);
  // The total has its own floor: it stands at 0 already, and -5 leaves it there.
  score.AddTotal(-5);
  EXPECT_EQ(score.m_nTotal, 0);
  // A client has no authority: nothing is applied.
  PlayModeScope client(COrv7PlayMode::kPilot, COrv7PlayMode::kClient);
  EXPECT_EQ(score.AddPlayerScore(member, 100), 0);
}

TEST(MissionControlTest, VersusKillsScoreTheMembersCategory) {
  // A host has authority over the score; as the score test above shows, a client's call would
  // apply nothing.
  PlayModeScope host(COrv7PlayMode::kPilot, COrv7PlayMode::kHost);
  struct Case {
    int32_t nCategory, nPoints;
  } const cases[] = {{0, 100}, {1, 100}, {2, 50}, {3, 30}, {4, 0}};
  for (const Case& c : cases) {
    // A new score per case keeps the points of one category from adding to the next.
    COrv7MissionScore score;
    SOrv7ScoreObject attacker, victim;
    attacker.nMember = 1;
    attacker.uSide = SOrv7ScoreObject::kSideB;
    victim.nMember = 2;
    victim.uSide = SOrv7ScoreObject::kSideA;
    // The victim stands on the other side and carries the scoring attribute, so the category alone
    // varies between the cases.
    victim.uAttributes = SOrv7ScoreObject::kScoringAttribute;
    victim.nCategory = c.nCategory;
    score.AddKill(attacker, victim);
    EXPECT_EQ(score.GetPlayerScore(1), c.nPoints) << c.nCategory;
    // The points go to the attacker's side as well as to the attacker's own entry.
    EXPECT_EQ(score.m_nSideB, c.nPoints);
  }
}

TEST(MissionControlTest, PlayerHoldWithANegativeTimeEndsAtTheNextUpdate) {
  COrv7MissionControl control;
  control.Reset();
  // A negative time still starts a hold; it is the next Update that ends it.
  control.StartPlayerHold(-2.0f);
  EXPECT_TRUE(control.IsPlayerHeld());
  control.Update(kMissionRulesFrame);
  EXPECT_FALSE(control.IsPlayerHeld());
  control.StartPlayerHold(0.5f);
  // 29 frames come to about 0.483 s, short of the 0.5 s hold. Two more frames follow instead of
  // one, since thirty float steps of 1/60 may add up to slightly less than 0.5.
  for (int i = 0; i < 29; ++i) control.Update(kMissionRulesFrame);
  EXPECT_TRUE(control.IsPlayerHeld());
  control.Update(kMissionRulesFrame);
  control.Update(kMissionRulesFrame);
  EXPECT_FALSE(control.IsPlayerHeld());
}

TEST(MissionControlTest, CheckpointRestoreRestartsTheClockAndBoundsItsValues) {
  COrv7MissionControl control;
  control.Reset();
  // 90 frames of 1/60 s make the 1.5 s expected in the saved clock.
  for (int i = 0; i < 90; ++i) control.Update(kMissionRulesFrame);
  control.m_nObjective = 2;
  ORV::SuspensionEntryBlock block{};
  control.SaveCheckpoint(&block);
  float fSaved;
  // Head word 0 holds the clock as raw float bits, so it is copied out and not converted; word 1
  // holds the objective as an integer.
  std::memcpy(&fSaved, &block.auHead[0], 4);
  EXPECT_NEAR(fSaved, 1.5f, 1e-4f);
  EXPECT_EQ(block.auHead[1], 2u);

  COrv7MissionControl retry;
  retry.Reset();
  retry.RestoreCheckpoint(&block);
  EXPECT_NEAR(retry.m_aTimers[0].fValue, 1.5f, 1e-4f);
  // Restoring the value is not enough: the clock also has to run on from it, here to 1.5 s plus
  // one frame.
  retry.Update(kMissionRulesFrame);
  EXPECT_NEAR(retry.m_aTimers[0].fValue, 1.5f + kMissionRulesFrame, 1e-4f) << "counting up";
  EXPECT_EQ(retry.m_nObjective, 2);

  struct Case {
    uint32_t uClock;
    int32_t nObjective;
    float fClock;
    int32_t nExpected;
  } const cases[] = {{0x7FC00000u, 1, 0.0f, 1},   // NaN clock
                     {0x7F800000u, -1, 0.0f, -1},  // infinite clock
                     {0x40000000u, -7, 2.0f, -1},  // objective below -1
                     {0x40000000u, INT32_MIN, 2.0f, -1},
                     {0x40000000u, 254, 2.0f, 254},  // the last objective a phase list holds
                     {0x40000000u, 255, 2.0f, 254},
                     {0x40000000u, INT32_MAX, 2.0f, 254}};
  // The two words are bounded apart from each other: a NaN clock becomes 0 while its objective 1
  // is kept, and an objective of 255 becomes 254 while its clock of 2.0 is kept.
  for (const Case& c : cases) {
    block.auHead[0] = c.uClock;
    // The cast keeps the bit pattern, so a negative objective passes through the unsigned word and
    // reads back as negative.
    block.auHead[1] = static_cast<uint32_t>(c.nObjective);
    retry.RestoreCheckpoint(&block);
    EXPECT_EQ(retry.m_aTimers[0].fValue, c.fClock);
    EXPECT_EQ(retry.m_nObjective, c.nExpected);
  }
}

TEST(MissionDirectorTest, ClearWaitsOfMissionAndVersusRules) {
  COrv7MissionEvent::Create();
  COrv7MissionEventServices::Get().Clear();
  {
    PlayModeScope offline(kOffline, 0);
    COrv7MissionClearDirector d;
    d.StartClear(3.0f, 0.0f, COrv7MissionClearDirector::kEndDelay, 0);
    EXPECT_EQ(d.m_nStep, COrv7MissionClearDirector::kEndOfMissionDelay);
    EXPECT_FLOAT_EQ(d.m_fEndDelay, 40.0f);
    int nFrames = 0;
    // The frame cap makes a director that never finishes fail the check below instead of hanging
    // the run. The expected length is 2580 frames.
    while (!d.IsDone() && nFrames < 10000) {
      d.Update(kMissionRulesFrame);
      ++nFrames;
    }
    // 40 s of delay, the notice, then the 3 s clear wait.
    EXPECT_NEAR(nFrames, 43 * 60, 3);
    // The notice goes out a single time, although Update runs on for the 3 s of clear wait after
    // it.
    EXPECT_EQ(COrv7MissionEventServices::Get().CountPackets(COrv7MissionEvent::kPacketMission, 3), 1);
  }
  {
    PlayModeScope versus(COrv7PlayMode::kPilot, COrv7PlayMode::kHost);
    struct Case {
      int32_t nKind, nStep;
      float fWait;
    } const cases[] = {{5, 8, 7.0f},  {9, 8, 7.0f},  {12, 8, 7.0f},  {14, 7, 7.0f},
                       {17, 7, 7.0f}, {13, 7, 15.0f}, {18, 7, 15.0f}, {0, 7, 15.0f}};
    // The last argument of StartClear picks both step and wait: 5, 9 and 12 lead to step 8 with 7
    // s, 14 and 17 to step 7 with 7 s, and the other kinds listed to step 7 with 15 s.
    for (const Case& c : cases) {
      COrv7MissionClearDirector d;
      d.StartClear(0.0f, 0.0f, 0, c.nKind);
      EXPECT_EQ(d.m_nStep, c.nStep) << c.nKind;
      // Step 8 keeps its wait in a different field from step 7, so the field to check depends on
      // the step.
      EXPECT_FLOAT_EQ(c.nStep == 8 ? d.m_fVersusWait : d.m_fResultWait, c.fWait) << c.nKind;
    }
  }
  COrv7MissionEvent::Destroy();
}

TEST(MissionDirectorTest, CoopClearWaitsAtLeastFiveSecondsUnlessBitThree) {
  PlayModeScope coop(kOffline, COrv7PlayMode::kHost);
  COrv7MissionClearDirector d;
  d.StartClear(2.0f, 0.5f, 0, 0);
  // The minimum replaces the 2.0 before the 0.5 is taken off: 5.0 - 0.5 = 4.5. With the flag, or
  // offline, it is 2.0 - 0.5 = 1.5.
  EXPECT_FLOAT_EQ(d.m_fClearWait, 4.5f);
  d.StartClear(2.0f, 0.5f, COrv7MissionClearDirector::kNoCoopMinimum, 0);
  EXPECT_FLOAT_EQ(d.m_fClearWait, 1.5f);
  // Changes the words inside the scope's lifetime; its destructor writes the offline words again
  // in any case.
  COrv7PlayMode::SetWords(kOffline, 0);
  d.StartClear(2.0f, 0.5f, 0, 0);
  EXPECT_FLOAT_EQ(d.m_fClearWait, 1.5f) << "offline: no minimum";
}

TEST(MissionDirectorTest, ClientStaysInTheEndDelayUntilTheHostsNotice) {
  PlayModeScope client(kOffline, COrv7PlayMode::kClient);
  COrv7MissionClearDirector d;
  // The second flag matters for the end of the test: without it the co-op minimum would put 5 s in
  // the clear wait, and the single Update after ForceFinish could not finish it.
  d.StartClear(0.0f, 0.0f, COrv7MissionClearDirector::kEndDelay | COrv7MissionClearDirector::kNoCoopMinimum, 0);
  // 3600 frames are 60 s, well past the 40 s after which the delay ends offline, and the client is
  // still in that step.
  for (int i = 0; i < 60 * 60; ++i) d.Update(kMissionRulesFrame);
  EXPECT_EQ(d.m_nStep, COrv7MissionClearDirector::kEndOfMissionDelay);
  d.ForceFinish(kMissionRulesFrame);
  EXPECT_EQ(d.m_nStep, COrv7MissionClearDirector::kClearWait);
  d.Update(kMissionRulesFrame);
  EXPECT_TRUE(d.IsDone());
}

TEST(MissionDirectorTest, FailedKindsCloseInOnePointFiveOrThreeSeconds) {
  // Static so that the lookup lambda can read it without a capture while the loop changes it.
  static int32_t s_nKind = 0;
  COrv7MissionFailedDirector::SetKindLookup([](int32_t) { return s_nKind; });
  struct Case {
    int32_t nKind;
    float fWait, fClose;
  } const cases[] = {{0, 10.0f, 0.0f}, {1, 40.0f, 3.0f}, {2, 10.0f, 3.0f},
                     {3, 10.0f, 3.0f}, {4, 10.0f, 1.5f}, {5, 10.0f, 3.0f}};
  for (const Case& c : cases) {
    s_nKind = c.nKind;
    COrv7MissionFailedDirector d;
    d.Reset();
    d.SetFailureKind(1);
    d.SetFailureKind(2);  // the first kind of a run stays
    EXPECT_EQ(d.m_nKind, c.nKind);
    int nFrames = 0;
    // The cap ends the loop for a kind that would never be done.
    while (!d.IsDone() && nFrames < 100000) {
      d.Update(kMissionRulesFrame);
      ++nFrames;
    }
    // The run lasts the wait plus the closing time, for example 10 + 1.5 = 11.5 s for kind 4. The
    // tolerance of 0.05 s equals three frames.
    EXPECT_NEAR(nFrames / 60.0f, c.fWait + c.fClose, 0.05f) << c.nKind;
    // Kind 0 leaves the camera mode at 0, kinds 3 and 5 use mode 2, and kinds 1, 2 and 4 use mode
    // 1.
    EXPECT_EQ(d.m_nCameraMode, c.nKind == 0 ? 0 : (c.nKind == 3 || c.nKind == 5 ? 2 : 1)) << c.nKind;
  }
  // Kind 0 is done at once when its wait is skipped.
  s_nKind = 0;
  COrv7MissionFailedDirector d;
  d.Reset();
  d.SetFailureKind(1);
  d.Update(kMissionRulesFrame);
  d.SkipShortWait();
  d.Update(kMissionRulesFrame);
  EXPECT_TRUE(d.IsDone());
  // The lookup is static. If it stayed, the game over test, which expects kind 1 with no table,
  // would get its kind from here.
  COrv7MissionFailedDirector::SetKindLookup(nullptr);
}

TEST(ScreenFadeTest, FadeTimersDriveTheColourWords) {
  COrv7PostProcessState state;
  StartScreenFade(0, 0.0f, 1.0f, 1.0f);  // no state installed: nothing
  EXPECT_EQ(state.GetCount(), 0);
  COrv7PostProcessState::SetInstance(&state);
  // Duration 0 keeps 1e-8 and writes the start alpha at once; its rate is +1 a second.
  StartScreenFade(0xFFFFFF00u, 0.5f, 1.0f, 0.0f);
  ASSERT_EQ(state.GetCount(), 1);
  // The downcast relies on the fade being the only timer in the list, which the count of 1 has
  // just established.
  auto* pFade = static_cast<COrv7FadeTimer*>(state.m_pHead);
  EXPECT_EQ(pFade->m_fDuration, 1e-8f);
  EXPECT_EQ(pFade->m_fRate, 1.0f);
  // The low byte of the word is the alpha, truncated from 0.5 * 255 = 127.5; the upper three bytes
  // keep the colour.
  EXPECT_EQ(state.m_auFadeColour[0], 0xFFFFFF00u | 127u);
  // At a rate of 1 a second the alpha reaches 0.75 here, and 0.75 * 255 = 191.25 gives 191.
  state.Update(0.25f);
  EXPECT_EQ(state.m_auFadeColour[0], 0xFFFFFF00u | 191u);
  // Ten seconds would carry the alpha far past 1.0, so it has to stop at the end value and must
  // not spill into the colour bytes.
  state.Update(10.0f);
  EXPECT_EQ(state.m_auFadeColour[0], 0xFFFFFF00u | 255u) << "held at the end alpha";
  // A fade out over 3 s on the second word; equal alphas keep their value.
  StartSecondScreenFade(0, 1.0f, 0.0f, 3.0f);
  EXPECT_EQ(state.m_auFadeColour[1], 255u);
  // 90 frames are 1.5 s, half of the fade, so the alpha is near 0.5. The margin of 1 covers
  // rounding around 127.5.
  for (int i = 0; i < 90; ++i) state.Update(kMissionRulesFrame);
  EXPECT_NEAR(static_cast<int>(state.m_auFadeColour[1]), 127, 1);
  CancelScreenFades();
  EXPECT_EQ(state.GetCount(), 0);
  // With equal alphas there is nothing to move: 0.4 * 255 = 102 still stands after 5 s.
  StartScreenFade(0, 0.4f, 0.4f, 0.0f);
  state.Update(5.0f);
  EXPECT_EQ(state.m_auFadeColour[0], 102u);
  // A cancel keeps the gunship failure timer.
  StartGunshipFailureNoise();
  EXPECT_EQ(state.GetCount(), 2);
  CancelScreenFades();
  ASSERT_EQ(state.GetCount(), 1);
  auto* pNoise = static_cast<COrv7GunshipFailureTimer*>(state.m_pHead);
  EXPECT_EQ(pNoise->m_nCount, 33);
  EXPECT_EQ(pNoise->m_pKeys[0].uTimeUs, 0u);
  // Key times are in microseconds and 0.033333335 s apart, so key 32, the last of the 33, lies a
  // little after 1.06 s. The expected value is built with the same float arithmetic, so that the
  // truncation comes out alike.
  EXPECT_EQ(pNoise->m_pKeys[32].uTimeUs, static_cast<uint32_t>(32 * 0.033333335f * 1000000.0f));
  pNoise->SetPoint(33, 1.0f, 1, 2, 3);  // past the count: ignored
  COrv7PostProcessState::SetInstance(nullptr);
}

// A fade in after a fade out shows the fade in: the newer fade on a colour word replaces the older
// one, which would otherwise write its held end alpha over it every step. The screen shows the
// word of the larger alpha.
TEST(ScreenFadeTest, ANewFadeOnAWordReplacesTheOldOne) {
  COrv7PostProcessState state;
  COrv7PostProcessState::SetInstance(&state);
  StartScreenFade(0, 0.0f, 1.0f, 1.0f);
  // 1.5 s runs past the 1 s fade, so the old fade is in its held state, the one that would keep
  // overwriting the word.
  for (int i = 0; i < 90; ++i) state.Update(kMissionRulesFrame);
  EXPECT_EQ(state.m_auFadeColour[0], 255u) << "faded out to opaque black";
  StartGunshipFailureNoise();
  // Lasts 0.5 s, and the 60 frames below are a full second, so the check sees the finished fade
  // in.
  StartScreenFade(0, 1.0f, 0.0f, 0.5f);
  EXPECT_EQ(state.GetCount(), 2) << "the fade out went, the noise stays";
  for (int i = 0; i < 60; ++i) state.Update(kMissionRulesFrame);
  EXPECT_EQ(state.m_auFadeColour[0], 0u) << "the fade in shows the scene again";
  // The second word over the first where its alpha is larger, and on a tie.
  StartSecondScreenFade(0xFFFFFF00u, 0.5f, 0.5f, 0.0f);
  // The first word has alpha 0 at this point, so the second with 127 is shown.
  EXPECT_EQ(state.GetFadeColour(), 0xFFFFFF00u | 127u);
  StartScreenFade(0, 0.8f, 0.8f, 0.0f);
  // 0.8 * 255 = 204 on the first word now beats the 127 of the second.
  EXPECT_EQ(state.GetFadeColour(), 204u);
  StartScreenFade(0xFFFFFF00u, 0.5f, 0.5f, 0.0f);
  EXPECT_EQ(state.GetFadeColour(), state.m_auFadeColour[1]);
  // The noise and one fade for each of the two words; the later fades on the first word replaced
  // each other instead of adding up.
  EXPECT_EQ(state.GetCount(), 3);
  COrv7PostProcessState::SetInstance(nullptr);
}

TEST(PlayModeTest, SetupWordsOfOfflineCoopClientAndVersusHost) {
  // In the online word a host gives 1 and a client 2, and the client with member state 4 gives 6.
  // In the mission word the co-op rule 3 gives 3, like offline, while the versus rules 1 and 4
  // give 1.
  struct Case {
    bool bInSession;
    int32_t nRule;
    bool bHost;
    int32_t nMember;
    uint32_t uMission, uOnline;
  } const cases[] = {
      {false, 0, false, -1, 3, 0},  // offline campaign
      {true, 3, false, 0, 3, 2},    // online co-op client
      {true, 1, true, 0, 1, 1},     // online versus host
      {true, 4, false, 4, 1, 6},    // versus client that joined in progress
  };
  static PlayModeScope* s_unused = nullptr;
  (void)s_unused;
  // Static because the source lambda captures nothing; the loop changes it before each Setup,
  // which reads it through the source.
  static COrv7PlayMode::OnlineInputs s_in;
  for (const Case& c : cases) {
    s_in.nSessionState = c.bInSession ? 2 : 0;
    s_in.nGameRule = c.nRule;
    s_in.bHost = c.bHost;
    s_in.nLocalMemberState = c.nMember;
    COrv7PlayMode::SetOnlineSource([](COrv7PlayMode::OnlineInputs* p) {
      *p = s_in;
      return true;
    });
    COrv7PlayMode::Setup();
    EXPECT_EQ(COrv7PlayMode::GetMissionWord(), c.uMission) << c.nRule;
    EXPECT_EQ(COrv7PlayMode::GetOnlineWord(), c.uOnline) << c.nRule;
  }
  // The inputs are still those of the last case, the versus client: online, but without authority.
  EXPECT_TRUE(COrv7PlayMode::IsOnline());
  EXPECT_FALSE(COrv7PlayMode::HasAuthority());
  // Session states outside 2 and 3 count as offline, whatever the rule.
  s_in.nSessionState = 4;
  // Only the session state differs from that client, so it alone turns the words back to offline
  // ones and returns the authority.
  COrv7PlayMode::Setup();
  EXPECT_EQ(COrv7PlayMode::GetMissionWord(), 3u);
  EXPECT_EQ(COrv7PlayMode::GetOnlineWord(), 0u);
  EXPECT_TRUE(COrv7PlayMode::HasAuthority());
  // The replay sequence mode sets the replay bit.
  COrv7Property& property = COrv7Property::GetInstance();
  // The property object is shared with the other tests, so its mode is kept here and written back
  // after the check.
  const int32_t nMode = property.m_nSequenceMode;
  property.m_nSequenceMode = 4;
  COrv7PlayMode::Setup();
  // The replay bit is 4, added to the offline word 3.
  EXPECT_EQ(COrv7PlayMode::GetMissionWord(), 7u);
  property.m_nSequenceMode = nMode;
  // The source goes first and the words are then written directly, so that no later Setup reads
  // these inputs.
  COrv7PlayMode::SetOnlineSource(nullptr);
  COrv7PlayMode::SetWords(kOffline, 0);
}

// A DD list made from a plain table: entry i has cinema id 100 + i and the phase phases[i]. The
// value -99 stands for a cinema that cannot be found.
class TableSource : public COrv7MissionProgress::DdSource {
public:
  int32_t GetMissionId() override { return 5; }
  int32_t GetDdCount(int32_t) override { return static_cast<int32_t>(phases.size()); }
  uint32_t GetDdCinemaId(int32_t, int32_t i) override { return 100u + static_cast<uint32_t>(i); }
  bool FindCinemaPhase(uint32_t u, int32_t* p) override {
    const int32_t i = static_cast<int32_t>(u) - 100;
    // The index is checked before the table is read, and a failed lookup leaves the output
    // untouched.
    if (i < 0 || i >= static_cast<int32_t>(phases.size()) || phases[i] == -99) return false;
    *p = phases[i];
    return true;
  }
  std::vector<int32_t> phases;
};

TEST(PlayModeTest, DdIndexForPhase) {
  TableSource source;
  COrv7MissionProgress::SetSource(&source);
  source.phases = {0, -1, -99, 2, 3, 4};
  struct Case {
    int32_t nPhase, nIndex;
  } const cases[] = {{0, 0}, {1, 3}, {2, 3}, {3, 4}, {4, 4}, {9, 4}};
  // Phase 1 is not in the list and goes to index 3, the first DD with a higher phase. Phase 4
  // gives index 4 although index 5 holds it, and phase 9, past the end, gives 4 too: the last two
  // DDs answer with the earlier one.
  for (const Case& c : cases) EXPECT_EQ(COrv7MissionProgress::FindDdIndexForPhase(c.nPhase), c.nIndex) << c.nPhase;
  EXPECT_TRUE(COrv7MissionProgress::IsFirstDdPhaseZero());
  source.phases = {1};
  EXPECT_EQ(COrv7MissionProgress::FindDdIndexForPhase(5), 0) << "a single DD never takes the last-two rule";
  EXPECT_FALSE(COrv7MissionProgress::IsFirstDdPhaseZero());
  source.phases = {};
  EXPECT_FALSE(COrv7MissionProgress::IsFirstDdPhaseZero());
  COrv7MissionProgress::SetSource(nullptr);
  // With no source installed the lookup falls back to index 0.
  EXPECT_EQ(COrv7MissionProgress::FindDdIndexForPhase(1), 0);
}

// Services that record which objects were destroyed again.
class StoreServices : public COrv7MissionServices {
public:
  void DestroyObjectAgain(int32_t nSlot, float fEffectTime) override {
    destroyed.push_back(nSlot);
    fEffect = fEffectTime;
  }
  void SetUnitElapsed(int32_t nUnit, float fSeconds) override {
    units.push_back(nUnit);
    fElapsed = fSeconds;
  }
  // The save is asked for with the play record already naming the suspended mission.
  void RequestCampaignSave() override {
    // The base call keeps the request counted, which the commit test reads through GetCount.
    COrv7MissionServices::RequestCampaignSave();
    // The record is read at the moment of the request. Looking at it after the commit could not
    // tell whether the flag was set before the save or after it.
    const COrv7SavePropertyMission& r = COrv7Property::GetInstance().GetPlayRecord();
    nSavedSuspended = r.m_nSuspended;
    nSavedMission = r.m_nMissionId;
  }
  std::vector<int32_t> destroyed, units;
  float fEffect = 0.0f, fElapsed = 0.0f;
  int32_t nSavedSuspended = -1, nSavedMission = -1;
};

// Wires a control, a manager and recording services to the store, which is a singleton and so
// keeps its contents from test to test unless they are cleared.
class CheckpointStoreTest : public ::testing::Test {
protected:
  void SetUp() override {
    COrv7PlayMode::SetWords(kOffline, 0);
    COrv7MissionServices::SetInstance(&services);
    g_pMissionManager = &manager;
    // Save and Restore take no control as an argument, so the control has to be hooked up through
    // the global manager before the store is used.
    manager.m_state.m_pMissionControl = &control;
    manager.m_bStarted = true;
    control.Reset();
    COrv7Property& property = COrv7Property::GetInstance();
    nMode = property.m_nSequenceMode;
    // Mode 1 is the campaign. Commits need it: the commit test shows that mode 2 leaves the
    // committed record alone.
    property.m_nSequenceMode = 1;
    store.PrepareStart(0);
  }
  // The manager, control and services are members of the fixture, so the global pointers to them
  // must be gone before it is destroyed.
  void TearDown() override {
    COrv7Property::GetInstance().m_nSequenceMode = nMode;
    store.Clear();
    g_pMissionManager = nullptr;
    manager.m_state.m_pMissionControl = nullptr;
    COrv7MissionServices::SetInstance(nullptr);
  }
  // Timer 0 is the mission clock that the store records and compares with.
  void SetClock(float f) { control.m_aTimers[0].fValue = f; }
  COrv7SuspensionManager& store = COrv7SuspensionManager::GetInstance();
  StoreServices services;
  COrv7MissionControl control;
  COrv7MissionManager manager;
  int32_t nMode = 0;
};

TEST_F(CheckpointStoreTest, LoadFromSaveIgnoresAnyDifferingHeaderWord) {
  ORV::SuspensionRecord fresh;
  fresh.Init();
  fresh.entryBlock.auHead[1] = 4;
  EXPECT_TRUE(store.LoadFromSave(&fresh, sizeof(fresh)));
  EXPECT_EQ(store.GetCommittedRecord().entryBlock.auHead[1], 4u);
  for (int32_t nWord = 0; nWord < 4; ++nWord) {
    ORV::SuspensionRecord bad = fresh;
    // The valid record carries 4 and the damaged one 9, so a header that was wrongly accepted
    // would show up in the committed record.
    bad.entryBlock.auHead[1] = 9;
    // Flipping one bit makes the word differ from the expected one whatever its value is. The four
    // passes cover the first four words of the record in turn.
    reinterpret_cast<uint32_t*>(&bad)[nWord] ^= 0x100u;
    EXPECT_FALSE(store.LoadFromSave(&bad, sizeof(bad))) << nWord;
    EXPECT_EQ(store.GetCommittedRecord().entryBlock.auHead[1], 4u) << nWord;
  }
  EXPECT_FALSE(store.LoadFromSave(&fresh, sizeof(fresh) - 1)) << "a short record";
  EXPECT_FALSE(store.LoadFromSave(nullptr, sizeof(fresh)));
}

TEST_F(CheckpointStoreTest, CommitSavesOnlyWhenTheControlBytesChanged) {
  store.SetRecording(1);
  SetClock(10.0f);
  store.Save(0);
  // The commit copies mission and level from the current play into the play record, where they are
  // checked below.
  COrv7Property::GetInstance().GetCurrentPlay().nMissionId = 4;
  COrv7Property::GetInstance().GetCurrentPlay().nLevel = 2;
  store.CommitToCampaign();
  EXPECT_EQ(services.GetCount(COrv7MissionServices::kCampaignSaveRequested), 1);
  EXPECT_EQ(COrv7Property::GetInstance().GetPlayRecord().m_nSuspended, 1);
  EXPECT_EQ(services.nSavedSuspended, 1) << "the save carries the suspended flag";
  EXPECT_EQ(services.nSavedMission, 4);
  EXPECT_EQ(COrv7Property::GetInstance().GetPlayRecord().m_nLevel, 2);
  // Nothing was saved since the first commit, so the control bytes are equal and no second request
  // follows.
  store.CommitToCampaign();
  EXPECT_EQ(services.GetCount(COrv7MissionServices::kCampaignSaveRequested), 1) << "unchanged: no save";
  // The object removal times lie outside bytes 44 to 3135.
  store.RecordObjectRemoved(5, COrv7SuspensionManager::kRemovalAttribute);
  store.Save(3);
  store.CommitToCampaign();
  EXPECT_EQ(services.GetCount(COrv7MissionServices::kCampaignSaveRequested), 1);
  // The clock is part of the control bytes, so moving it from 10 to 11 is enough for the next
  // commit to ask for a save.
  SetClock(11.0f);
  store.Save(0);
  store.CommitToCampaign();
  EXPECT_EQ(services.GetCount(COrv7MissionServices::kCampaignSaveRequested), 2);
  // Outside the campaign nothing reaches the committed record.
  COrv7Property::GetInstance().m_nSequenceMode = 2;
  SetClock(12.0f);
  store.Save(0);
  store.CommitToCampaign();
  EXPECT_EQ(services.GetCount(COrv7MissionServices::kCampaignSaveRequested), 2);
  float f;
  std::memcpy(&f, &store.GetCommittedRecord().entryBlock.auHead[0], 4);
  // The committed clock is still 11, not the 12 saved in mode 2.
  EXPECT_EQ(f, 11.0f);
  // The commits wrote into shared save and play records; resetting both keeps mission 4 and level
  // 2 out of later tests.
  GetSaveRecord().GetCampaign().m_mission.Reset();
  COrv7Property::GetInstance().m_aPlay[0] = SOrv7PlayRecord{};
}

TEST_F(CheckpointStoreTest, ObjectRemovedAtTheCheckpointClockIsNotDestroyedAgain) {
  store.SetRecording(1);
  // Object 10 goes at 5 s and object 11 at 8 s, and the checkpoint is also saved at 8 s. The
  // comparison is strict: 5 is before the clock and is destroyed again, 8 is not.
  SetClock(5.0f);
  store.RecordObjectRemoved(10, COrv7SuspensionManager::kRemovalAttribute);
  SetClock(8.0f);
  store.RecordObjectRemoved(11, COrv7SuspensionManager::kRemovalAttribute);
  store.RecordObjectRemoved(10, COrv7SuspensionManager::kRemovalAttribute);  // keeps 5.0
  store.RecordObjectRemoved(12, 0);                                          // no attribute
  store.RecordObjectRemoved(2048, COrv7SuspensionManager::kRemovalAttribute);
  EXPECT_EQ(store.GetObjectRemovalTime(10), 5.0f);
  // A removal without the attribute is not recorded, so the time stays unset.
  EXPECT_EQ(store.GetObjectRemovalTime(12), COrv7SuspensionManager::kUnset);
  store.Save(3);
  store.PrepareStart(2);
  SetClock(8.0f);
  store.Restore(3);
  EXPECT_EQ(services.destroyed, std::vector<int32_t>({10}));
  EXPECT_EQ(services.fEffect, 3600.0f);
}

TEST_F(CheckpointStoreTest, UnitsRestoreTheirElapsedTimeAndRecordingNeedsMissionRules) {
  store.SetRecording(1);
  SetClock(2.0f);
  store.RecordUnitAppeared(7, true);
  store.RecordUnitAppeared(8, true);
  // Unit 8 has ended by the time of the save and unit 9 came with false, so unit 7 is the one left
  // to restore.
  store.RecordUnitEnded(8, true);
  store.RecordUnitAppeared(9, false);
  store.Save(2);
  store.PrepareStart(2);
  // The elapsed time is measured against the clock at the restore, not at the save: 6.5 - 2.0 =
  // 4.5 s.
  SetClock(6.5f);
  store.Restore(2);
  EXPECT_EQ(services.units, std::vector<int32_t>({7}));
  EXPECT_FLOAT_EQ(services.fElapsed, 4.5f);
  COrv7PlayMode::SetWords(COrv7PlayMode::kPilot, COrv7PlayMode::kHost);
  // kPilot without the mission rules bit refuses the recording, and it also ends the one started
  // above.
  EXPECT_FALSE(store.SetRecording(1));
  EXPECT_FALSE(store.IsRecording());
  COrv7PlayMode::SetWords(kOffline, 0);
}

TEST_F(CheckpointStoreTest, ResumedRecordReadsNonFiniteTimesAsNotSet) {
  ORV::SuspensionRecord saved;
  saved.Init();
  saved.floatTable.afValues[3] = std::nanf("");
  saved.floatTable.afValues[4] = -INFINITY;
  saved.floatTable.afValues[5] = 1.0f;
  saved.floatPairs.afFirst[1] = INFINITY;
  // The load itself succeeds, as the header is intact; the bad times are dealt with when the
  // record is taken up for the start.
  ASSERT_TRUE(store.LoadFromSave(&saved, sizeof(saved)));
  store.PrepareStart(3);
  EXPECT_EQ(store.GetObjectRemovalTime(3), COrv7SuspensionManager::kUnset);
  EXPECT_EQ(store.GetObjectRemovalTime(4), COrv7SuspensionManager::kUnset);
  EXPECT_EQ(store.GetObjectRemovalTime(5), 1.0f);
  EXPECT_EQ(store.GetUnitAppearTime(1), COrv7SuspensionManager::kUnset);
  // The clock of 2 s lies after the valid time 1.0, so object 5 is destroyed again. Left as it
  // was, minus infinity would also be before the clock and would take object 4 along.
  SetClock(2.0f);
  store.Restore(3);
  EXPECT_EQ(services.destroyed, std::vector<int32_t>({5}));
}

TEST_F(CheckpointStoreTest, RetryFromTheCheckpointRestoresTheControl) {
  // 120 frames put the clock at the 2.0 s expected after the retry.
  for (int i = 0; i < 120; ++i) control.Update(kMissionRulesFrame);
  control.m_nObjective = 1;
  store.Save(0);
  // A retry: the checkpoint is restored into the reset control through the state's start.
  store.PrepareStart(2);
  // Start(2) goes through the manager and restores the checkpoint, unlike the tests above, which
  // call Restore themselves.
  manager.Start(2);
  EXPECT_NEAR(control.m_aTimers[0].fValue, 2.0f, 1e-3f);
  EXPECT_EQ(control.m_nObjective, 1);
  EXPECT_TRUE(store.IsActive());
  EXPECT_EQ(COrv7MissionProgress::GetRestartDdIndex(), 0) << "no DD list";
  store.ClearRequests();
  manager.Start(0);
  // After the requests are cleared, Start(0) is a fresh start: the objective is back at -1 and not
  // the saved 1.
  EXPECT_EQ(control.m_nObjective, -1);
}

}  // namespace

namespace {
// A stored objective at the top of the int range gives the restart DD of the last objective a
// phase list holds, without overflow; below -1 it reads as -1.
TEST_F(CheckpointStoreTest, TheRestartDdOfAnOutOfRangeObjectiveIsBounded) {
  TableSource source;
  source.phases = {0, 1, 2, 3};
  COrv7MissionProgress::SetSource(&source);
  // The test writes the working record by hand and makes no Save, so the store has to be told that
  // it holds a checkpoint.
  store.MarkAvailable();
  struct Case {
    int32_t nStored, nSaved;
  } const cases[] = {{INT32_MAX, COrv7MissionControl::kLastObjective}, {255, COrv7MissionControl::kLastObjective},
                     {1, 1}, {-7, -1}, {INT32_MIN, -1}};
  for (const Case& c : cases) {
    // Written past the control, so no bound has been applied to the value before GetSavedObjective
    // reads it.
    store.GetWorkingRecord().entryBlock.auHead[1] = static_cast<uint32_t>(c.nStored);
    EXPECT_EQ(store.GetSavedObjective(), c.nSaved) << c.nStored;
    // The restart looks for the phase after the saved objective, and an objective of 0 or less
    // means phase 1. With this list a stored 1 leads to phase 2 at index 2, and -7 reads as -1 and
    // leads to phase 1 at index 1. INT32_MAX is bounded before the 1 is added, so the sum cannot
    // overflow.
    EXPECT_EQ(COrv7MissionProgress::GetRestartDdIndex(),
              COrv7MissionProgress::FindDdIndexForPhase(c.nSaved <= 0 ? 1 : c.nSaved + 1))
        << c.nStored;
  }
  store.ClearRequests();
  COrv7MissionProgress::SetSource(nullptr);
}
}  // namespace
