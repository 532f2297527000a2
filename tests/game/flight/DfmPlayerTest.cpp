// The player's DFM component: the button filters, the snap of the player circle, the entry
// window, the chase angle, reversal range, the manoeuvre choice and the state machine.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "game/flight/path/FlightPathDataBase.h"
#include "game/flight/DfmRecorder.h"
#include "game/flight/DfmTuning.h"
#include "game/flight/FlightEnginePlayer.h"
#include "game/arms/ObjEquipmentPlayerUnit.h"
#include "game/flight/ObjDfmCirclePlayer.h"
#include "game/flight/ObjDfmNpc.h"
#include "game/flight/ObjDfmPlayer.h"
#include "game/mission/MissionDfmEvent.h"
#include "game/mission/MissionManager.h"
#include "game/mission/PlayMode.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjManager.h"
#include "game/object/ObjPlayerPlane.h"
#include "save/SettingParamList.h"
#include "core/math/Locator.h"
#include "fakes/EquipmentSlotFake.h"

namespace {

using namespace ORV;
using Player = COrv7Obj_DfmPlayer;
using Snap = COrv7Obj_DfmCirclePlayer::CSnap;
constexpr float kDfmPlayerDt = 1.0f / 60.0f;
constexpr float kDfmPlayerDeg = 0.017453292f;

// ---- Snap.

TEST(DfmSnapTest, SnapsInAtFourDegreesWithAGrowingStepAndRestsOnTheTarget) {
  Snap s;
  s.SetPlayerTuning();
  // Inside the 5 degree snap angle, so the first step changes to state 1 yet still returns the
  // angle unchanged; the pull begins on the next frame.
  const float a = 4.0f * kDfmPlayerDeg;
  EXPECT_FLOAT_EQ(s.Step(kDfmPlayerDt, a), a);
  EXPECT_EQ(s.m_nState, 1);
  float prev = a, step = 0.0f;
  int32_t frames = 0;
  while (s.m_nState == 1 && frames < 1000) {
    const float v = s.Step(kDfmPlayerDt, a);
    if (s.m_nState == 1) {
      // The step itself grows by 0.8 * dt, about 0.0133 rad, each frame. From 0.0698 the value
      // goes to 0.0565, then 0.0298, and the third step of 0.04 would pass zero, so it lands on
      // the target and state 2 begins. That last frame is left out of the check because its step
      // is cut short.
      step += 0.8f * kDfmPlayerDt;
      EXPECT_NEAR(prev - v, step, 1e-6f);
      prev = v;
    }
    ++frames;
  }
  EXPECT_EQ(s.m_nState, 2);
  EXPECT_FLOAT_EQ(s.Step(kDfmPlayerDt, a), 0.0f);
}

TEST(DfmSnapTest, HoldsUntilTenDegreesAndThreeTenthsThenSwingsBackSlowly) {
  Snap s;
  s.SetPlayerTuning();
  s.m_nState = 2;
  // One degree past the release angle of 10. Release needs both this angle and the hold time: 17
  // frames are 0.283 s, just short of 0.3.
  const float far = 11.0f * kDfmPlayerDeg;
  // Past 10 degrees but before 0.3 s: held on the target.
  for (int32_t i = 0; i < 17; ++i) EXPECT_FLOAT_EQ(s.Step(kDfmPlayerDt, far), 0.0f);
  EXPECT_EQ(s.m_nState, 2);
  // Within 10 degrees after the hold: still held.
  Snap t = s;
  // The copy has now been held for 0.383 s, but 9 degrees is inside the release angle, so time
  // alone does not let go.
  EXPECT_FLOAT_EQ(t.Step(0.1f, 9.0f * kDfmPlayerDeg), 0.0f);
  EXPECT_EQ(t.m_nState, 2);
  // The same time step on the original with 11 degrees meets both conditions and starts the
  // release.
  s.Step(0.1f, far);
  EXPECT_EQ(s.m_nState, 3);
  float v = s.m_fValue, step = 0.0f;
  for (int32_t i = 0; i < 5; ++i) {
    const float w = s.Step(kDfmPlayerDt, far);
    // The swing back speeds up in the same manner as the snap but with 0.05 in place of 0.8,
    // sixteen times more gently.
    step += 0.05f * kDfmPlayerDt;
    EXPECT_NEAR(w - v, step, 1e-6f);
    v = w;
  }
}

TEST(DfmSnapTest, ConstructorAndBindTuning) {
  Snap s;
  // A bare snap starts with values of its own; the tuning for the player comes from
  // SetPlayerTuning or, as below, from Bind.
  EXPECT_FLOAT_EQ(s.m_fSnapAngle, 0.5f);
  EXPECT_FLOAT_EQ(s.m_fHoldTime, 0.2f);
  COrv7Obj_DfmCirclePlayer c;
  // Binding without an owner still installs the player tuning, so the values can be checked
  // without a plane.
  c.Bind(nullptr);
  EXPECT_FLOAT_EQ(c.m_snap.m_fSnapAngle, 0.0872665f);
  EXPECT_FLOAT_EQ(c.m_snap.m_fReleaseAngle, 0.1745329f);
  EXPECT_FLOAT_EQ(c.m_snap.m_fSnapAccel, 0.8f);
  EXPECT_FLOAT_EQ(c.m_snap.m_fReleaseAccel, 0.05f);
  EXPECT_FLOAT_EQ(c.m_snap.m_fHoldTime, 0.3f);
  c.Reset();
  // Reset parks the aim point far off the screen and marks it invalid, so readers must look at the
  // flag before using the point.
  EXPECT_FLOAT_EQ(c.m_vAimPoint.x, -1000.0f);
  EXPECT_EQ(c.m_bAimPointValid, 0);
}

// ---- Buttons.

class DfmButtonTest : public ::testing::Test {
protected:
  // PressAt writes the mission time through g_pMissionManager, so the manager has to exist before
  // a press is made.
  void SetUp() override { CreateMissionManager(); }
  void TearDown() override { DeleteMissionManager(); }
  // Advances to time t in frames of at most kDfmPlayerDt, pressing at t.
  bool PressAt(float t) {
    // The frames in between pass an empty button word, so the filter sees the button released and
    // the next press as a new one.
    while (now + kDfmPlayerDt < t) {
      now += kDfmPlayerDt;
      g_pMissionManager->m_fMissionTime = now;
      b.Step(kDfmPlayerDt, 0);
    }
    // The remainder is at most one frame. Taking t itself as the new time keeps rounding in the
    // loop from building up between presses.
    const float dt = t - now;
    now = t;
    g_pMissionManager->m_fMissionTime = now;
    b.Step(dt, 1u << 15);
    return b.m_bAccepted != 0;
  }
  SDfmButtonPress b;
  float now = 0.0f;
};

TEST_F(DfmButtonTest, APressATenthAfterTheLastIsRefused) {
  b.Reset(15);
  EXPECT_TRUE(PressAt(1.0f));
  EXPECT_FALSE(PressAt(1.1f));
  // A refused press is still reported as pressed; m_bAccepted is what tells the two apart.
  EXPECT_EQ(b.m_uPressed, 1u << 15);
}

TEST_F(DfmButtonTest, ExactlyRegularPressesKeepBeingAccepted) {
  b.Reset(15);
  for (int32_t i = 1; i <= 12; ++i) EXPECT_TRUE(PressAt(0.3f * static_cast<float>(i))) << i;
}

TEST_F(DfmButtonTest, NearlyRegularPressesAreRefused) {
  b.Reset(15);
  float t = 0.0f;
  bool last = true;
  for (int32_t i = 0; i < 10; ++i) {
    // The gaps alternate between 0.300 and 0.304 s. That is close to regular but not exact, which
    // is the case refused once enough presses are in.
    t += (i % 2) ? 0.304f : 0.300f;
    last = PressAt(t);
  }
  EXPECT_FALSE(last);
  // A gap equal to the mean of the two is refused as well. The press after it comes 1.5 s later
  // and breaks the rhythm.
  EXPECT_FALSE(PressAt(t + 0.302f));
  // An irregular press (the variance grows past the limit) is taken again.
  EXPECT_TRUE(PressAt(t + 0.302f + 1.5f));
}

TEST_F(DfmButtonTest, RegularPressesHoldOverAWholeMission) {
  // Presses 0.3 s apart on a 60 Hz mission clock (18 frames), begun at each mission time: the
  // exactly regular rhythm is taken throughout, one varying by 4 ms is refused once ten are in.
  for (const double dStart : {0.0, 600.0, 1800.0, 7200.0}) {
    for (const bool bVarying : {false, true}) {
      b.Reset(15);
      // Moves the clock straight to the start time; otherwise PressAt would step through the whole
      // mission so far, frame by frame.
      now = static_cast<float>(dStart);
      int32_t nRefusedLate = 0, nAcceptedLate = 0;
      for (int32_t i = 1; i <= 30; ++i) {
        // Every odd press comes 4 ms late, so the gaps alternate between 0.304 and 0.296 s while
        // the rhythm as a whole does not drift.
        const double dOffset = bVarying && (i % 2) ? 0.004 : 0.0;
        // The time is worked out in double and rounded to float once. At 7200 s neighbouring
        // floats are about 0.0005 s apart, so even exact presses have slightly uneven gaps there,
        // and the filter must still tell them from the 4 ms variation.
        const bool bAccepted = PressAt(static_cast<float>(dStart + 0.3 * i + dOffset));
        // The first twelve presses are not counted, which gives the filter time to gather its
        // history.
        if (i > 12) (bAccepted ? nAcceptedLate : nRefusedLate) += 1;
      }
      if (bVarying) {
        EXPECT_EQ(nAcceptedLate, 0) << dStart;
      } else {
        EXPECT_EQ(nRefusedLate, 0) << dStart;
      }
    }
  }
}

// ---- Component.

struct TargetPlane : COrv7ObjBase {
  TargetPlane() {
    m_nCategory = kObjCategoryAircraft;
    m_uState = kActive | kActivated;
    m_current.m_mtxRotation.SetIdentity();
    m_next.m_mtxRotation.SetIdentity();
    dfm.SetOwner(this);
  }
  COrv7Obj_Dfm dfm;
  COrv7Obj_Dfm* GetDfm() override { return &dfm; }
  // Accepts a lock whatever the argument, so lock rules cannot keep a test from reaching the state
  // it needs.
  bool CanLockOn(const int32_t*) override { return true; }
};

// A computer pilot's aircraft: its DFM component keeps its chase time in the second spare float
// and the mission time of its last state entry in the first.
struct NpcPlane : COrv7ObjBase {
  NpcPlane() {
    m_nCategory = kObjCategoryAircraft;
    m_uState = kActive | kActivated;
    m_current.m_mtxRotation.SetIdentity();
    m_next.m_mtxRotation.SetIdentity();
    dfm.SetOwner(this);
  }
  COrv7Obj_DfmNpc dfm;
  COrv7Obj_Dfm* GetDfm() override { return &dfm; }
  bool CanLockOn(const int32_t*) override { return true; }
};

// Turns the mission callbacks into a list of names, so a test can compare which events came and in
// what order. The arguments are ignored.
struct Recorder : COrv7MissionDfmEvent {
  std::vector<std::string> log;
  void OnDfmStart(COrv7ObjBase*, COrv7ObjBase*, int32_t, const uint32_t*, const int32_t*) override {
    log.push_back("dfm-start");
  }
  void OnDfmEnd(COrv7ObjBase*, bool) override { log.push_back("dfm-end"); }
  void OnChaseStart(COrv7ObjBase*, COrv7ObjBase*) override { log.push_back("chase"); }
  void OnChaseEnd(COrv7ObjBase*, COrv7ObjBase*) override { log.push_back("chase-end"); }
  void OnEscapeStart(COrv7ObjBase*) override { log.push_back("escape"); }
  void OnAttackStart(COrv7ObjBase*) override { log.push_back("attack"); }
  void OnAttackEnd(COrv7ObjBase*, const int32_t*) override { log.push_back("attack-end"); }
};

class DfmPlayerTest : public ::testing::Test {
protected:
  void SetUp() override {
    SetCurrentObjManager(m.get());
    COrv7PlayMode::Set(true, true, false);
    CreateMissionManager();
    recorder.SetupBuffer(60.0f);
    // Both instances point at members of the fixture; TearDown clears them before those members
    // are destroyed.
    COrv7DFM_Recorder::SetInstance(&recorder);
    COrv7MissionDfmEvent::SetInstance(&events);
    m->SetPlayer(plane.get());
    m->RegisterObj(plane.get(), 30);
    m->RegisterObj(target.get(), 31);
    m->RegisterObj(pursuer.get(), 32);
    plane->m_nSide = 1;
    target->m_nSide = 2;
    pursuer->m_nSide = 2;
    plane->m_uRoleWord = 0x3;
    plane->m_current.m_mtxRotation.SetIdentity();
    plane->m_next.m_mtxRotation.SetIdentity();
    // All three fly at height 1000 with no rotation, facing along z: the target is 300 ahead of
    // the player and the pursuer 200 behind.
    plane->m_current.m_vPosition = plane->m_next.m_vPosition = {0.0f, 1000.0f, 0.0f, 1.0f};
    target->m_current.m_vPosition = target->m_next.m_vPosition = {0.0f, 1000.0f, 300.0f, 1.0f};
    pursuer->m_current.m_vPosition = pursuer->m_next.m_vPosition = {0.0f, 1000.0f, -200.0f, 1.0f};
    At(0.0f);
    // The target is recorded at time 0, before the clock moves on to 1, so the recorder holds an
    // entry older than the current time.
    recorder.RecordObject(target.get(), 1);
    At(1.0f);
    dfm().Reset();
    COrv7FlightPathDataBase::Create();
    // The tail spin is started by these two names, so the path must be registered under them
    // before StartTailSpin is called.
    COrv7FlightPathDataBase::GetInstance()->AddNamedPath("tail", "spin", &m_tailSpinPath);
  }
  void TearDown() override {
    COrv7FlightPathDataBase::Release();
    COrv7MissionDfmEvent::SetInstance(nullptr);
    COrv7DFM_Recorder::SetInstance(nullptr);
    DeleteMissionManager();
    m->UnregisterObj(plane.get(), plane->m_nObjId);
    m->UnregisterObj(target.get(), target->m_nObjId);
    m->UnregisterObj(pursuer.get(), pursuer->m_nObjId);
    m->SetPlayer(nullptr);
    SetCurrentObjManager(nullptr);
  }
  void At(float t) { g_pMissionManager->m_fMissionTime = t; }
  Player& dfm() { return plane->m_dfm; }
  // Forces a state without meeting its entry conditions. Clearing m_source on both sides keeps an
  // earlier source state from affecting the transition and leaves none behind for the next Update.
  void Go(Player::State s) {
    dfm().m_source = Player::State();
    dfm().Tran(s, 0);
    dfm().m_source = Player::State();
  }
  void Aim() { plane->m_lockon.m_target.Set(target.get()); }
  // Runs updates without moving the mission clock; a test that depends on mission time has to call
  // At itself.
  void Frames(int32_t n) {
    for (int32_t i = 0; i < n; ++i) dfm().Update(kDfmPlayerDt);
  }

  std::unique_ptr<COrv7ObjManager> m = std::make_unique<COrv7ObjManager>();
  std::unique_ptr<COrv7ObjPlayerPlane> plane = std::make_unique<COrv7ObjPlayerPlane>();
  std::unique_ptr<TargetPlane> target = std::make_unique<TargetPlane>();
  std::unique_ptr<TargetPlane> pursuer = std::make_unique<TargetPlane>();
  COrv7DFM_Recorder recorder;
  int32_t m_tailSpinPath = 0;  // the named path the tail spin follows
  Recorder events;
};

TEST_F(DfmPlayerTest, ResetLandsInReadyInsideActive) {
  EXPECT_TRUE(dfm().IsIn(&Player::StateReady));
  // States are nested: ready counts as being inside active, so IsIn is true for both.
  EXPECT_TRUE(dfm().IsIn(&Player::StateActive));
  EXPECT_EQ(dfm().m_nManeuverKind, 42);
  EXPECT_FLOAT_EQ(dfm().m_fDesiredSpeed, 166.66667f);
  EXPECT_FLOAT_EQ(dfm().m_candidates[3].fScore, 6.2831855f);
  EXPECT_EQ(dfm().m_entryButton.m_nBit, 15);
  EXPECT_EQ(dfm().m_reversalButton.m_nBit, 17);
  // The reversal and the attack share one button bit; the entry has its own.
  EXPECT_EQ(dfm().m_attackButton.m_nBit, 17);
  EXPECT_EQ(dfm().GetCircle(), &dfm().m_circle);
}

TEST_F(DfmPlayerTest, EntryWindowOpensAfterTheFullHoldAndABreakStartsTheCooldown) {
  Aim();
  ASSERT_TRUE(dfm().CanStart(false, false));
  // Hold time 2 s (circle tuning entry 26).
  for (int32_t i = 0; i < 119; ++i) dfm().UpdateEntry(kDfmPlayerDt);
  // 119 frames are 1.983 s, just under the hold time of 2 s. Two more updates follow rather than
  // one, so float rounding in the sum cannot decide the result.
  EXPECT_FALSE(dfm().m_entryWindow.IsRunning());
  dfm().UpdateEntry(kDfmPlayerDt);
  dfm().UpdateEntry(kDfmPlayerDt);
  EXPECT_TRUE(dfm().m_entryWindow.IsRunning());
  EXPECT_TRUE(dfm().IsEntryWindowOpen());
  EXPECT_FALSE(dfm().m_entryCooldown.IsRunning());
  // The target closes inside the entry distance: the window breaks, the cooldown starts.
  target->m_current.m_vPosition.z = 200.0f;
  dfm().UpdateEntry(kDfmPlayerDt);
  EXPECT_FALSE(dfm().m_entryWindow.IsRunning());
  EXPECT_TRUE(dfm().m_entryCooldown.IsRunning());
  // The time gathered in range is dropped too, so a new window needs the full hold again and not
  // just the end of the cooldown.
  EXPECT_FLOAT_EQ(dfm().m_fEntryRangeTime, 0.0f);
}

TEST_F(DfmPlayerTest, AimErrorIsZeroOnTheFirstFrameWithinTolerances) {
  Aim();
  // A leftover value, to show that the first frame overwrites the error instead of easing it down.
  dfm().m_fAngleError = 0.3f;
  dfm().UpdateChaseAngle(kDfmPlayerDt);
  EXPECT_FLOAT_EQ(dfm().m_fAngleError, 0.0f);
  // Off by 20 degrees horizontally: grows by 30 dt times the excess.
  target->m_current.m_vPosition = {300.0f * std::sin(20.0f * kDfmPlayerDeg), 1000.0f, 300.0f * std::cos(20.0f * kDfmPlayerDeg), 1.0f};
  dfm().UpdateChaseAngle(kDfmPlayerDt);
  // The tolerance is 10 degrees, so the excess is 20 - 10 = 10 degrees. One frame adds 30 / 60 of
  // that, 5 degrees or about 0.087 rad.
  EXPECT_NEAR(dfm().m_fAngleError, 30.0f * kDfmPlayerDt * 10.0f * kDfmPlayerDeg, 1e-4f);
}

TEST_F(DfmPlayerTest, DistanceRatioFollowsItsFormula) {
  Aim();
  const float esc = dfm().m_limits.fEscapeDistance;
  // The ratio is zero up to 200 short of the escape distance and then rises by 1 for each 200,
  // reaching 1 at the escape distance. It is not capped there: 100 further out gives 1.5.
  const struct { float d, ratio; } cases[] = {{esc - 400.0f, 0.0f}, {esc - 200.0f, 0.0f}, {esc - 100.0f, 0.5f},
                                               {esc, 1.0f}, {esc + 100.0f, 1.5f}};
  for (const auto& c : cases) {
    target->m_current.m_vPosition = {0.0f, 1000.0f, c.d, 1.0f};
    EXPECT_NEAR(dfm().GetDistanceRatio(), c.ratio, 1e-4f) << c.d;
  }
}

TEST_F(DfmPlayerTest, APursuerBelowItsMinimumThreatTimeNeverEnablesAReversal) {
  // Stale threat times that a newly added pursuer must clear; adding the same one again must leave
  // its time alone.
  dfm().m_fThreat[0] = dfm().m_fThreat[3] = 1.0f;
  ASSERT_EQ(dfm().AddPursuer(pursuer.get()), 0);
  EXPECT_FLOAT_EQ(dfm().m_fThreat[0], 0.0f);
  EXPECT_FLOAT_EQ(dfm().m_fThreat[3], 0.0f);
  dfm().m_fThreat[0] = 1.0f;
  EXPECT_EQ(dfm().AddPursuer(pursuer.get()), 1);  // already held: kept
  EXPECT_FLOAT_EQ(dfm().m_fThreat[0], 1.0f);
  // The handle and the count are cleared together, as they describe the same list; the computer
  // pilot below then takes the first slot.
  dfm().m_hPursuer[0] = COrv7ObjHandle();
  dfm().m_nPursuerCount = 0;
  // The pursuer is a computer pilot, as in the game; it entered its chase state long ago, so the
  // mission time of that entry stands far above the minimum threat time while its chase time is
  // what must count.
  auto npc = std::make_unique<NpcPlane>();
  m->RegisterObj(npc.get(), 33);
  npc->m_nSide = 2;
  npc->m_current.m_vPosition = npc->m_next.m_vPosition = {0.0f, 1000.0f, -1.0f, 1.0f};
  ASSERT_EQ(dfm().AddPursuer(npc.get()), 0);
  dfm().m_fThreat[0] = 0.0f;
  npc->dfm.m_uFlags = COrv7Obj_Dfm::kChase;
  dfm().m_uFlags |= COrv7Obj_Dfm::kEscape;
  const float minThreat = GetDfmTuning(npc.get()).Get(40);
  ASSERT_GT(minThreat, 0.0f);
  // A hundred times the minimum: if the check read this float instead of the chase time beside it,
  // even the cases with little chase time would count as a threat.
  npc->dfm.m_vSpare[0] = 100.0f * minThreat;
  const struct { float chase; bool bThreat; } cases[] = {
      {0.0f, false}, {minThreat * 0.5f, false}, {minThreat, true}, {minThreat * 2.0f, true}};
  // The limit is inclusive: half the minimum is no threat, the minimum itself is. HasTargetInRange
  // and UpdateThreat must agree in each case.
  for (const auto& c : cases) {
    npc->dfm.m_vSpare[1] = c.chase;
    EXPECT_EQ(dfm().HasTargetInRange(), c.bThreat) << c.chase;
    // UpdateThreat adds the stored frame time, which is set by hand here because Update is not
    // run.
    dfm().m_fFrameTime = kDfmPlayerDt;
    dfm().m_fThreat[0] = 0.0f;
    dfm().UpdateThreat();
    EXPECT_FLOAT_EQ(dfm().m_fThreat[0], c.bThreat ? kDfmPlayerDt : 0.0f) << c.chase;
  }
  // One manoeuvre in this escape already: none more.
  dfm().m_nManeuverCount = 1;
  EXPECT_FALSE(dfm().HasTargetInRange());
  dfm().m_nManeuverCount = 0;
  // The pilot lives just in this test, so it is taken out of the pursuer list and then
  // unregistered before it is destroyed.
  dfm().m_hPursuer[0] = COrv7ObjHandle();
  dfm().m_nPursuerCount = 0;
  m->UnregisterObj(npc.get(), npc->m_nObjId);
}

TEST_F(DfmPlayerTest, ManeuverKindAtEqualDeflectionGoesBySignOfX) {
  // Both axes are pushed equally, so neither wins by size and the sign of x decides: right gives
  // 1, left gives 3. At 0.2 on both axes the stick counts as centred and the kind is 0.
  dfm().m_fStickX = 0.3f;
  dfm().m_fStickY = 0.3f;
  EXPECT_EQ(dfm().SelectManeuverKind(), 1);  // direction 1
  dfm().m_fStickX = -0.3f;
  EXPECT_EQ(dfm().SelectManeuverKind(), 3);  // direction 2
  dfm().m_fStickX = 0.2f;
  dfm().m_fStickY = 0.2f;
  EXPECT_EQ(dfm().SelectManeuverKind(), 0);
}

TEST_F(DfmPlayerTest, PursuerDuringApproachEndsTheEngagementThenEscapes) {
  Aim();
  dfm().m_hStartTarget.Set(target.get());
  Go(&Player::StateApproach);
  ASSERT_TRUE(dfm().m_uFlags & COrv7Obj_Dfm::kEngaged);
  // Drops the events of entering the approach, leaving those caused by the pursuer.
  events.log.clear();
  dfm().AddPursuer(pursuer.get());
  Frames(1);
  EXPECT_TRUE(dfm().IsIn(&Player::StateEscape));
  EXPECT_FALSE(dfm().IsIn(&Player::StateActive));
  ASSERT_EQ(events.log.size(), 2u);
  // The engagement is closed before the escape is announced, so listeners never see both open at
  // once.
  EXPECT_EQ(events.log[0], "dfm-end");
  EXPECT_EQ(events.log[1], "escape");
  EXPECT_EQ(dfm().m_nChaseOutcome, 4);
}

TEST_F(DfmPlayerTest, AManoeuvringTargetMovesTheChaseIntoAttack) {
  Aim();
  dfm().m_hStartTarget.Set(target.get());
  Go(&Player::StateChase);
  dfm().m_uFlags |= Player::kTargetManeuver;
  events.log.clear();
  Frames(1);
  EXPECT_TRUE(dfm().IsIn(&Player::StateAttack));
  // Attack is nested in chase: entering it does not leave the chase, which is why the log holds no
  // chase-end.
  EXPECT_TRUE(dfm().IsIn(&Player::StateChase));
  EXPECT_EQ(events.log, std::vector<std::string>{"attack"});
}

TEST_F(DfmPlayerTest, AbortInTailSpinDoesNothing) {
  dfm().StartTailSpin("tail", "spin", 3.0f);
  ASSERT_TRUE(dfm().IsIn(&Player::StateTailSpin));
  dfm().Abort();
  EXPECT_TRUE(dfm().IsIn(&Player::StateTailSpin));
  // Abort leaves the spin running, but its own state, set here by hand, returns the component to
  // ready on the next frame and clears the flag.
  dfm().m_tailSpin.m_nState = 3;
  Frames(1);
  EXPECT_TRUE(dfm().IsIn(&Player::StateReady));
  EXPECT_EQ(dfm().m_uFlags & Player::kTailSpin, 0u);
}

TEST_F(DfmPlayerTest, TailSpinSwitchesThePlanesControlsAndLock) {
  // The control setting that is read back when the spin ends; with 0 the plane returns to standard
  // control.
  GetCurrentSettingParamList().SetValue(COrv7ObjPlayerPlane::kSettingStandardControl, 0);
  plane->SetStandardControl(true);
  dfm().StartTailSpin("tail", "spin", 3.0f);
  ASSERT_TRUE(dfm().IsIn(&Player::StateTailSpin));
  EXPECT_FALSE(plane->m_engine.m_standardControl);  // expert control while the path pulls
  EXPECT_EQ(plane->m_uInputLock & COrv7ObjPlayer::kLockFlightSpin, 0u);
  dfm().m_tailSpin.m_trace.m_pPath = nullptr;  // the path ends: wait for level flight
  // Tilted by 0.1 and 0.2 rad, so the plane is not level when the path ends and has to wait.
  // During the wait the input is locked and the engine is forced level.
  zylib::MatrixRotationYXZ(&plane->m_next.m_mtxRotation, {0.1f, 0.0f, 0.2f});
  Frames(1);
  // Update and UpdateMovement are separate halves of a frame; the spin's state is checked after
  // both have run.
  dfm().UpdateMovement(kDfmPlayerDt);
  ASSERT_EQ(dfm().m_tailSpin.m_nState, COrv7Obj_TailSpin::kWaitingLevel);
  EXPECT_NE(plane->m_uInputLock & COrv7ObjPlayer::kLockFlightSpin, 0u);
  EXPECT_NE(plane->m_engine.m_flags & COrv6FlightEnginePlayer::kLevelForced, 0u);
  plane->m_next.m_mtxRotation.SetIdentity();
  Frames(1);
  dfm().UpdateMovement(kDfmPlayerDt);
  EXPECT_EQ(dfm().m_tailSpin.m_nState, COrv7Obj_TailSpin::kFinished);
  EXPECT_EQ(plane->m_uInputLock & COrv7ObjPlayer::kLockFlightSpin, 0u);
  EXPECT_EQ(plane->m_engine.m_flags & COrv6FlightEnginePlayer::kLevelForced, 0u);
  EXPECT_TRUE(plane->m_engine.m_standardControl);  // the setting's mode again
  // The setting list is shared beyond this fixture, so the value is removed to keep it out of
  // other tests.
  GetCurrentSettingParamList().Clear();
}

TEST_F(DfmPlayerTest, DestroyedGoesIdleAndStays) {
  dfm().OnOwnerDestroyed();
  EXPECT_TRUE(dfm().IsIn(&Player::StateIdle));
  // Deactivation after destruction does not move the component out of idle; Reset does.
  dfm().OnOwnerDeactivated();
  EXPECT_TRUE(dfm().IsIn(&Player::StateIdle));
  dfm().Reset();
  EXPECT_TRUE(dfm().IsIn(&Player::StateReady));
}

TEST_F(DfmPlayerTest, AScriptedDogfightRunsReadyApproachChaseAttackReady) {
  Aim();
  // Enterable for the hold time, then the window runs and the script asks for the entry.
  for (int32_t i = 0; i < 125 && !dfm().m_entryWindow.IsRunning(); ++i) {
    // The clock moves with the frames here. The loop allows 125 frames, about 2.08 s, to cover the
    // 2 s hold with a little to spare.
    At(1.0f + kDfmPlayerDt * static_cast<float>(i));
    Frames(1);
  }
  ASSERT_TRUE(dfm().m_entryWindow.IsRunning());
  dfm().RequestEntry();
  Frames(1);
  ASSERT_TRUE(dfm().IsIn(&Player::StateApproach));
  // Set by hand, as are the target's manoeuvre and the attack phase below, so each transition
  // takes one frame and no real flight is needed.
  dfm().m_autoMove.m_nState = 1;  // in position
  Frames(1);
  ASSERT_TRUE(dfm().IsIn(&Player::StateChase));
  dfm().m_uFlags |= Player::kTargetManeuver;
  Frames(1);
  ASSERT_TRUE(dfm().IsIn(&Player::StateAttack));
  dfm().m_attackCounter.m_nPhase = 5;
  Frames(1);
  EXPECT_TRUE(dfm().IsIn(&Player::StateReady));
  // The approach ends with dfm-end before the chase begins, and the inner attack closes before the
  // chase around it.
  const std::vector<std::string> expected = {"dfm-start", "dfm-end", "chase", "attack", "attack-end", "chase-end"};
  EXPECT_EQ(events.log, expected);
}

TEST_F(DfmPlayerTest, TheEngineQueriesReadTheComponent) {
  EXPECT_FALSE(IsPlayerChasing());
  Aim();
  dfm().m_hStartTarget.Set(target.get());
  Go(&Player::StateChase);
  EXPECT_TRUE(IsPlayerChasing());
  // Starting a tail spin takes the plane out of the chase, so the two queries do not hold
  // together.
  dfm().StartTailSpin("tail", "spin", 1.0f);
  EXPECT_TRUE(IsPlayerInTailSpin());
  EXPECT_FALSE(IsPlayerChasing());
}

TEST_F(DfmPlayerTest, ATargetStraightAheadUsesTheBoresightInBothModes) {
  Aim();
  CEquipmentSlotFake slot(7);
  PutSelected(plane->m_weapons, &slot, 0);
  COrv7Obj_DfmCirclePlayer& c = dfm().m_circle;
  for (bool bAlt : {false, true}) {
    // The weapon type picks the aim mode: 7 sets kAltAim, 1 leaves it clear. With the target dead
    // ahead both modes must give the same point.
    slot.m_nWeaponType = bAlt ? 7 : 1;
    c.Update(kDfmPlayerDt);
    EXPECT_EQ((c.m_uFlags & COrv7Obj_DfmCircle::kAltAim) != 0, bAlt);
    zylib::Vector2 bore = {-5.0f, -5.0f};
    // The expected point comes from the circle's own projection, so the test depends on no fixed
    // screen coordinates.
    const bool bValid = c.ProjectBoresight(&bore);
    EXPECT_EQ(c.m_bAimPointValid != 0, bValid);
    EXPECT_FLOAT_EQ(c.m_vCentre.x, bore.x);
    EXPECT_FLOAT_EQ(c.m_vCentre.y, bore.y);
    EXPECT_FLOAT_EQ(c.m_vAimPoint.x, bore.x);
  }
  // The slot is local to this test while the plane lives until the fixture ends, so its pointer
  // must not stay in the weapons.
  plane->m_weapons.m_apSelectable[0] = nullptr;
}

}  // namespace

// The lock circle reads the plane's control through the player plane's readings: the expert
// control takes the tuning record's second block, an object of no player plane kind the first.
TEST_F(DfmPlayerTest, CircleTuningBlockFollowsThePlanesControl) {
  struct Circle : COrv7Obj_DfmCircle {
    bool GetAimPoint(zylib::Vector2* /*pOut*/) override { return false; }
  } circle;
  circle.Bind(plane.get());
  plane->m_engine.m_standardControl = true;
  EXPECT_EQ(circle.GetTuningBlock(), COrv7Obj_DfmCircle::GetTuningRecord());
  plane->m_engine.m_standardControl = false;
  // The blocks lie one after the other in the record, so the expert block starts kBlockFloats
  // floats after the first.
  EXPECT_EQ(circle.GetTuningBlock(), COrv7Obj_DfmCircle::GetTuningRecord() + COrv7Obj_DfmCircle::kBlockFloats);
  COrv7ObjBase other;
  // A plain object has no control mode to read and falls back to the first block, even though the
  // plane bound before it was in expert control.
  circle.Bind(&other);
  EXPECT_EQ(circle.GetTuningBlock(), COrv7Obj_DfmCircle::GetTuningRecord());
}
