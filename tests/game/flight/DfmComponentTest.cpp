/*
 * Puts the Dfm component of stub aircraft into chosen situations and checks its pursuer list,
 * target checks, attack counter, start conditions and manoeuvre pose, then the recorder of past
 * states. Six aircraft are registered with an object manager made current for the test, and the
 * tests change their plain fields between calls to steer each check. The recorder tests add a
 * mission manager, whose mission time is the clock for storing and looking up records. Managers,
 * play mode and level tables are global state, so changes to them must not reach the next test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "game/flight/DfmRecorder.h"
#include "game/flight/DfmTuning.h"
#include "game/flight/ObjDfm.h"
#include "game/mission/MissionManager.h"
#include "game/mission/PlayMode.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjManager.h"

namespace {

using namespace ORV;

// Stub whose virtual getters return public fields, so a test sets what the component learns about
// its owner or target by plain assignment. SetMoveSpeed writes the field that GetMoveSpeed reads,
// which makes a speed change by the component visible.
struct Aircraft : COrv7ObjBase {
  Aircraft() {
    m_nCategory = kObjCategoryAircraft;
    m_uState = kActive | kActivated;
    m_current.m_mtxRotation.SetIdentity();
    m_next.m_mtxRotation.SetIdentity();
    dfm.SetOwner(this);
  }
  COrv7ObjBase* pTarget = nullptr;
  bool bPlayer = false, bOther = false;
  float fSpeed = 0.0f;
  COrv7Obj_Dfm dfm;
  COrv7ObjBase* GetTarget() override { return pTarget; }
  bool IsPlayer() const override { return bPlayer; }
  bool IsOtherPlayer() const override { return bOther; }
  COrv7Obj_Dfm* GetDfm() override { return &dfm; }
  bool CanLockOn(const int32_t*) override { return true; }
  float GetMoveSpeed() override { return fSpeed; }
  void SetMoveSpeed(float f) override { fSpeed = f; }
};

class DfmComponentTest : public ::testing::Test {
protected:
  void SetUp() override {
    SetCurrentObjManager(m.get());
    COrv7PlayMode::Set(true, true, false);
    for (int i = 0; i < 6; ++i) {
      a[i] = std::make_unique<Aircraft>();
      // Aircraft 0 stands alone on side 1 against five on side 2, so it can take any of the others
      // as an opponent until a test changes a side.
      a[i]->m_nSide = i == 0 ? 1 : 2;
      // The id asked for has to be the id given: later tests register an aircraft again under a
      // fixed number, such as 12 for aircraft 2.
      ASSERT_EQ(m->RegisterObj(a[i].get(), 10 + i), 10 + i);
    }
  }
  void TearDown() override {
    // The manager must let go of the aircraft while they still exist; the fixture's members are
    // destroyed only after TearDown.
    for (auto& p : a) m->UnregisterObj(p.get(), p->m_nObjId);
    SetCurrentObjManager(nullptr);
  }
  std::unique_ptr<COrv7ObjManager> m = std::make_unique<COrv7ObjManager>();
  std::unique_ptr<Aircraft> a[6];
};

// AddPursuer answers 0 for a new entry, 1 for an aircraft already in the list and 2 for a refusal,
// either of null or because all four places are taken. Only answer 0 can change the count.
TEST_F(DfmComponentTest, PursuerListCountsOnlyHeldAircraft) {
  COrv7Obj_Dfm& d = a[0]->dfm;
  EXPECT_EQ(d.GetPursuerHandle(0), nullptr);
  EXPECT_EQ(d.AddPursuer(nullptr), 2);
  EXPECT_EQ(d.AddPursuer(a[1].get()), 0);
  EXPECT_EQ(d.AddPursuer(a[1].get()), 1);
  EXPECT_EQ(d.m_nPursuerCount, 1);
  for (int i = 2; i <= 4; ++i) EXPECT_EQ(d.AddPursuer(a[i].get()), 0);
  EXPECT_EQ(d.AddPursuer(a[5].get()), 2);
  EXPECT_EQ(d.m_nPursuerCount, 4);
  EXPECT_NE(d.GetPursuerHandle(3), nullptr);
  EXPECT_EQ(d.GetPursuerHandle(4), nullptr);
  // A stale entry takes a new pursuer without counting it twice.
  m->UnregisterObj(a[2].get(), a[2]->m_nObjId);
  EXPECT_EQ(d.AddPursuer(a[5].get()), 0);
  EXPECT_EQ(d.m_nPursuerCount, 4);
  // Registers aircraft 2 again so that TearDown can unregister it like the others.
  ASSERT_EQ(m->RegisterObj(a[2].get(), 12), 12);
}

// Both pursuers have the owner as target, but only aircraft 1 carries kEngaged, so the first pass
// drops aircraft 2 and keeps the other at index 0. Having the owner as target is therefore not
// enough to stay listed. Clearing the flag empties the list on the next pass, and IsFree turns
// true with it.
TEST_F(DfmComponentTest, ValidateKeepsAnEngagementWithoutAChaseAndFreesTheList) {
  COrv7Obj_Dfm& d = a[0]->dfm;
  a[1]->pTarget = a[0].get();
  a[2]->pTarget = a[0].get();
  d.AddPursuer(a[1].get());
  d.AddPursuer(a[2].get());
  a[1]->dfm.m_uFlags = COrv7Obj_Dfm::kEngaged;
  d.ValidatePursuers();
  EXPECT_EQ(d.m_nPursuerCount, 1);
  EXPECT_TRUE(d.m_hPursuer[0].IsObject(a[1].get()));
  EXPECT_FALSE(d.IsFree());
  a[1]->dfm.m_uFlags = 0;
  d.ValidatePursuers();
  EXPECT_EQ(d.m_nPursuerCount, 0);
  EXPECT_TRUE(d.IsFree());
}

// Each refusal is set up alone and undone before the next, so one cause is tested at a time. The
// second argument true leaves out the demand for a recorded state, which the last check turns on.
TEST_F(DfmComponentTest, ValidTargetRefusesSameSideEngagedAndBlocked) {
  COrv7Obj_Dfm& d = a[0]->dfm;
  a[0]->bPlayer = true;  // a plain NPC owner takes only other players
  EXPECT_TRUE(d.IsValidTarget(a[1].get(), true));
  a[1]->m_nSide = 1;
  EXPECT_FALSE(d.IsValidTarget(a[1].get(), true));
  a[1]->m_nSide = 2;
  a[1]->dfm.m_uFlags = COrv7Obj_Dfm::kEngaged;
  EXPECT_FALSE(d.IsValidTarget(a[1].get(), true));
  a[1]->dfm.m_uFlags = 0;
  d.BlockTarget(a[1].get(), 1.0f);
  EXPECT_FALSE(d.IsValidTarget(a[1].get(), true));
  // A step as long as the block ends it: 1.0 s blocked less 1.0 s stepped leaves nothing.
  d.StepBlockedTargets(1.0f);
  EXPECT_TRUE(d.IsValidTarget(a[1].get(), true));
  // Without a recorder no record is old enough.
  EXPECT_FALSE(d.IsValidTarget(a[1].get(), false));
}

// With no target, EndDfm replaces the speed of 10 by its fixed cruise value and clears the whole
// flag word, including the 0x4000 bit set beside kEngaged. Reset zeroes x of the position but
// leaves w of both vectors; the different values 4 and 5 would show a mix-up between them.
TEST_F(DfmComponentTest, EndDfmWithoutTargetFliesAtCruiseAndResetKeepsFourthValues) {
  a[0]->fSpeed = 10.0f;
  a[0]->dfm.m_uFlags = COrv7Obj_Dfm::kEngaged | 0x4000u;
  a[0]->dfm.EndDfm();
  EXPECT_FLOAT_EQ(a[0]->fSpeed, 83.333336f);
  EXPECT_EQ(a[0]->dfm.m_uFlags, 0u);
  a[0]->dfm.m_vPosition = {1, 2, 3, 4};
  a[0]->dfm.m_vRotation = {1, 2, 3, 5};
  a[0]->dfm.Reset();
  EXPECT_EQ(a[0]->dfm.m_vPosition.w, 4.0f);
  EXPECT_EQ(a[0]->dfm.m_vRotation.w, 5.0f);
  EXPECT_EQ(a[0]->dfm.m_vPosition.x, 0.0f);
}

TEST_F(DfmComponentTest, AttackCounterFreeEndingStopsForAnotherPlayer) {
  COrv7Obj_DfmAttackCounter& c = a[0]->dfm.m_attackCounter;
  a[0]->pTarget = a[1].get();
  // The counter starts from the owner's next position, so the 5 set here must come back as its x
  // after one update that does not advance.
  a[0]->m_next.m_vPosition = {5, 6, 7, 1};
  const float dt = 1.0f / 60.0f;
  c.BeginFree(&dt, a[0].get());
  c.Update(dt, a[0].get());  // the target plays no manoeuvre: stop
  EXPECT_EQ(c.m_nPhase, COrv7Obj_DfmAttackCounter::kFreeEnding);
  EXPECT_EQ(c.m_vPosition.x, 5.0f);  // advance factor 0
  a[1]->bOther = true;
  c.Update(dt, a[0].get());
  EXPECT_EQ(c.m_nPhase, COrv7Obj_DfmAttackCounter::kDone);
}

// While the target has kManeuver set, ten updates of 0.1 s leave the counter locked. Clearing the
// flag moves it to the turn back on the next update, with a timer of 0.5 s.
TEST_F(DfmComponentTest, AttackCounterTurnBackLastsAtMostHalfASecond) {
  COrv7Obj_DfmAttackCounter& c = a[0]->dfm.m_attackCounter;
  a[0]->pTarget = a[1].get();
  a[1]->m_next.m_vPosition = {0, 0, 100, 1};
  a[1]->m_current.m_vPosition = {0, 0, 100, 1};
  a[1]->dfm.m_uFlags = COrv7Obj_Dfm::kManeuver;
  a[0]->m_vVelocity = {0, 0, 100, 0};
  const float dt = 0.1f;
  c.BeginLocked(&dt, a[0].get());
  for (int i = 0; i < 10; ++i) c.Update(dt, a[0].get());
  EXPECT_EQ(c.m_nPhase, COrv7Obj_DfmAttackCounter::kLocked);
  a[1]->dfm.m_uFlags = 0;  // the manoeuvre ends: the locked phase ends at once
  c.Update(dt, a[0].get());
  EXPECT_EQ(c.m_nPhase, COrv7Obj_DfmAttackCounter::kTurnBack);
  EXPECT_EQ(c.m_bTurned, 1);
  EXPECT_FLOAT_EQ(c.m_phaseTimer.GetStartTime(), 0.5f);
  // The limit of 20 ends the loop even if the phase never changes. Half a second takes five steps
  // of 0.1 s; the bound of 6 leaves one step for rounding and for the update that notices the end.
  int n = 0;
  while (c.m_nPhase == COrv7Obj_DfmAttackCounter::kTurnBack && n < 20) c.Update(dt, a[0].get()), ++n;
  EXPECT_LE(n, 6);
  EXPECT_EQ(c.m_nPhase, COrv7Obj_DfmAttackCounter::kDone);
}

TEST_F(DfmComponentTest, StartRefusesEntryInFrontAndRemoteSphereIsEmpty) {
  a[0]->pTarget = a[1].get();
  a[0]->m_current.m_vPosition = {0, 0, 50, 1};  // ahead of the target's nose
  EXPECT_FALSE(a[0]->dfm.m_start.IsInEntryRange(a[1].get(), false));
  a[1]->bOther = true;
  EXPECT_EQ(a[1]->dfm.m_start.GetDefenceSphereRadius(a[0].get()), 0.0f);
  // Each bad value is replaced on its own while the good 100 is kept: infinity and -5 become 0,
  // 20000 is cut to 10000 and the angle 9 to pi.
  float rec[6] = {0, 100, std::numeric_limits<float>::infinity(), -5, 20000, 9};
  // 20 bytes are fewer than the 24 of six floats, so nothing is taken over and the radius stays 0.
  a[1]->dfm.m_start.SetRemoteValues(rec, 20);
  EXPECT_EQ(a[1]->dfm.m_start.m_fRemotePlayerRadius, 0.0f);
  a[1]->dfm.m_start.SetRemoteValues(rec, sizeof(rec));
  EXPECT_EQ(a[1]->dfm.m_start.m_fRemotePlayerRadius, 100.0f);
  EXPECT_EQ(a[1]->dfm.m_start.m_fRemoteNpcRadius, 0.0f);
  EXPECT_EQ(a[1]->dfm.m_start.m_fRemotePlayerDist, 0.0f);
  EXPECT_EQ(a[1]->dfm.m_start.m_fRemoteNpcDist, 10000.0f);
  EXPECT_FLOAT_EQ(a[1]->dfm.m_start.m_fRemoteStartAngle, 3.14159265f);
}

// Adds the mission manager, because the recorder takes the time of a record from it. It is created
// after the base set-up and deleted before the base tear-down.
class DfmRecorderTest : public DfmComponentTest {
protected:
  void SetUp() override {
    DfmComponentTest::SetUp();
    CreateMissionManager();
  }
  void TearDown() override {
    DeleteMissionManager();
    DfmComponentTest::TearDown();
  }
  void At(float t) { g_pMissionManager->m_fMissionTime = t; }
  COrv7DFM_Recorder r;
};

// 1050 is 60 times 17.5 and 1350 is 60 times 22.5: with the third play mode argument on, the same
// frame rate gets 300 more entries.
TEST_F(DfmRecorderTest, CapacityFollowsTheFrameRate) {
  r.SetupBuffer(60.0f);
  EXPECT_EQ(r.m_queue.GetCapacity(), 1050);
  COrv7PlayMode::Set(true, true, true);
  r.SetupBuffer(60.0f);
  EXPECT_EQ(r.m_queue.GetCapacity(), 1350);
}

TEST_F(DfmRecorderTest, ChainsLinkAndBreakAfterAGap) {
  r.SetupBuffer(60.0f);
  Aircraft& p = *a[1];
  EXPECT_EQ(r.GetRecordAge(&p, 10.0f), -9999.0f);
  p.m_vVelocity = {0, 0, 1, 0};
  At(0.0f);
  EXPECT_TRUE(r.RecordObject(&p, 1));
  p.m_vVelocity = {0, 0, 2, 0};
  At(0.5f);
  // An interval is given in frames of the rate passed to SetupBuffer: 60 frames at 60 Hz make 1 s,
  // and only 0.5 s have passed.
  EXPECT_FALSE(r.RecordObject(&p, 60));  // interval 1 s not yet passed
  EXPECT_TRUE(r.RecordObject(&p, 1));
  EXPECT_EQ(r.m_queue.Front()->vVel.z, 2.0f);  // first record takes the second's velocity
  // The record before this one is 3.5 s old, which is too long a gap, so the new record starts a
  // chain without an older neighbour.
  At(4.0f);
  EXPECT_TRUE(r.RecordObject(&p, 1));
  EXPECT_EQ(r.m_queue.Back()->nOlderStep, COrv7DFM_Recorder::kNoStep);
  COrv7DFM_Recorder::SData out;
  ASSERT_TRUE(r.GetStateAt(&out, &p, 1.0f));
  // The older chain is not used even though its times are nearer. From position 0 at 4 s with
  // velocity 2, time 1 gives 2 * (1 - 4) = -6.
  EXPECT_FLOAT_EQ(out.vPos.z, -6.0f);  // extrapolated from the 4 s record
  // 100 s before 4 s would be a negative time; it is raised to 0, which gives 2 * (0 - 4) = -8.
  ASSERT_TRUE(r.GetStateAgo(&out, &p, 100.0f));  // asks for time 0
  EXPECT_FLOAT_EQ(out.vPos.z, -8.0f);
}

TEST_F(DfmRecorderTest, EveryFrameIsKeptOverAWholeMission) {
  // A 60 Hz mission clock (float), from each start: interval 1 keeps every frame, 2 every second.
  Aircraft& p = *a[1];
  for (const double dStart : {0.0, 600.0, 1800.0, 7200.0}) {
    for (const int32_t nFrames : {1, 2, 3}) {
      // Sets the buffer up again for each case, since the clock jumps back to dStart for every
      // interval.
      r.SetupBuffer(60.0f);
      int32_t nKept = 0;
      for (int32_t i = 0; i < 120; ++i) {
        // Near 7200 a float can only change in steps of about 0.0005 s, so the differences between
        // frames waver around 1/60 s. An interval test without tolerance would lose frames there.
        At(static_cast<float>(dStart + i / 60.0));
        if (r.RecordObject(&p, nFrames)) {
          ++nKept;
          EXPECT_EQ(i % nFrames, 0) << dStart << " frame " << i;
        }
      }
      EXPECT_EQ(nKept, 120 / nFrames) << dStart << " interval " << nFrames;
    }
  }
}

TEST_F(DfmRecorderTest, NoStateAtAnUndefinedTime) {
  r.SetupBuffer(60.0f);
  Aircraft& p = *a[1];
  At(1.0f);
  ASSERT_TRUE(r.RecordObject(&p, 1));
  COrv7DFM_Recorder::SData out;
  // Time 0.5 lies before the only record, yet a state is given, so the refusals below come from
  // the time value and not from a lack of records.
  ASSERT_TRUE(r.GetStateAgo(&out, &p, 0.5f));
  for (const float f : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                        -std::numeric_limits<float>::infinity()}) {
    EXPECT_FALSE(r.GetStateAgo(&out, &p, f)) << f;
    EXPECT_FALSE(r.GetStateAt(&out, &p, f)) << f;
  }
}

TEST_F(DfmRecorderTest, EqualDistancesGiveTheNewerTime) {
  r.SetupBuffer(60.0f);
  Aircraft& p = *a[1];
  p.fSpeed = 100.0f;
  // The records at 0.0 s and 0.1 s are both exactly 10 from the aircraft's current position, the
  // last one is at 0. Interpolating between the equal pair by distance would divide by 10 - 10,
  // which the finite check would reveal.
  for (int i = 0; i < 3; ++i) {
    At(0.1f * static_cast<float>(i));
    p.m_next.m_vPosition = {i == 2 ? 0.0f : 10.0f, 0, 0, 1};
    ASSERT_TRUE(r.RecordObject(&p, 1));
  }
  p.m_current.m_vPosition = {0, 0, 0, 1};
  At(0.2f);
  const float t = r.FindTimeAtDistance(&p, 10.0f);
  EXPECT_TRUE(std::isfinite(t));
}


// Forward axis at an angle in the horizontal plane (0: +z).
void Face(COrv7ObjBase& o, float fDegrees) {
  const float a = fDegrees * 0.017453292f;
  o.m_current.m_mtxRotation.SetIdentity();
  // Rows 0 and 2 turn together so that the matrix stays a rotation with row 1 upright. At 90
  // degrees row 2 is (1, 0, 0) and row 0 is (0, 0, -1).
  o.m_current.m_mtxRotation.row[0] = {std::cos(a), 0, -std::sin(a), 0};
  o.m_current.m_mtxRotation.row[2] = {std::sin(a), 0, std::cos(a), 0};
}

TEST_F(DfmComponentTest, HeadOnNeedsAHeadOnAngleInTheLevel) {
  a[0]->pTarget = a[1].get();
  a[1]->m_current.m_vPosition = {0, 0, 1000, 1};
  Face(*a[1], 180.0f);
  EXPECT_FALSE(a[0]->dfm.m_start.IsHeadOn()) << "position 57 is 0 in the defaults";
  SDfmLevelRecord L = GetDfmLevelRecord(0);
  // Positions in a level record count from 1, the array from 0, so position 57 is af[56].
  L.af[57 - 1] = 30.0f;
  SetDfmLevelRecord(L, 0);
  EXPECT_TRUE(a[0]->dfm.m_start.IsHeadOn());
  Face(*a[1], 90.0f);
  EXPECT_FALSE(a[0]->dfm.m_start.IsHeadOn()) << "the target does not face the owner";
  // The level table outlives the test, so the defaults are put back for the others.
  ResetDfmTablesForTest();
}

TEST_F(DfmComponentTest, ChaseDistanceFollowsTheLevelBands) {
  a[0]->pTarget = a[1].get();
  EXPECT_FLOAT_EQ(a[0]->dfm.m_start.GetChaseDistance(), 400.0f) << "no flight component: L[2]";
  a[1]->EnsureFlight();
  // Below 250 the chase distance is the distance itself; at 250 it drops to 100, then rises in a
  // straight line to 400 at 700 and stays there. For 475 that is 100 + 225 * 300 / 450 = 250.
  const struct {
    float d, fExpected;
  } kCases[] = {{0.0f, 0.0f}, {249.99f, 249.99f}, {250.0f, 100.0f}, {475.0f, 250.0f}, {699.0f, 399.33334f},
                {700.0f, 400.0f}, {5000.0f, 400.0f}};
  for (const auto& c : kCases) {
    a[0]->m_current.m_vPosition = {0, 0, -c.d, 1};
    EXPECT_NEAR(a[0]->dfm.m_start.GetChaseDistance(), c.fExpected, 1e-3f) << c.d;
  }
}

TEST_F(DfmComponentTest, StartOffsetBandsAndTimes) {
  a[0]->pTarget = a[1].get();
  const struct {
    float x, z, fFacing;
    float lo, hi, fTime;
  } kCases[] = {
      {0, -500, 0, 0, 20, 1.5f},      // same heading, target dead ahead: 5 + 5
      {500, -500, 0, 20, 40, 0.75f},  // same heading, target 45 degrees off: 5 + 0
      {500, -500, 45, 40, 60, 0.45f}, // headings 45 apart, target 90 off: 3 + 0
      {500, -500, 90, 60, 80, 0.3f},  // headings 90 apart: 2 + 0
  };
  for (const auto& c : kCases) {
    a[0]->m_current.m_vPosition = {c.x, 0, c.z, 1};
    Face(*a[0], c.fFacing);
    // The offset may vary within its band from call to call, so each case is asked twenty times.
    // Each component lies in half the band: a sum of 5 has the band 20 to 40, so 10 to 20 sideways
    // and 10 to 20 down.
    for (int i = 0; i < 20; ++i) {
      float af[2] = {0, 0}, t = -1;
      a[0]->dfm.m_start.GetStartOffset(af, &t);
      EXPECT_FLOAT_EQ(t, c.fTime) << c.fFacing;
      // Sideways towards the owner's side of the target (x > 0 positive), below (y = 0 negative).
      const float side = c.x > 0 ? af[0] : -af[0];
      EXPECT_GE(side, c.lo / 2 - 1e-3f) << c.x << " " << c.fFacing;
      EXPECT_LE(side, c.hi / 2 + 1e-3f) << c.x << " " << c.fFacing;
      EXPECT_GE(-af[1], c.lo / 2 - 1e-3f);
      EXPECT_LE(-af[1], c.hi / 2 + 1e-3f);
    }
  }
}

TEST_F(DfmComponentTest, ManeuverPoseYawIsZeroWhenForwardIsVertical) {
  COrv7Obj_Dfm& d = a[0]->dfm;
  d.UpdateManeuverPose(0.1f);
  EXPECT_EQ(d.m_vRotation.y, 0.0f) << "not playing: nothing";
  d.m_maneuver.m_nState = COrv7Obj_MayaManeuver::kPlaying;
  d.m_maneuver.m_vPosition = {1, 2, 3, 1};
  d.m_maneuver.m_mtxRotation.SetIdentity();
  d.m_maneuver.m_mtxRotation.row[1] = {0, 0, -1, 0};
  d.m_maneuver.m_mtxRotation.row[2] = {1e-6f, 1, -1e-6f, 0};  // nose straight up
  // Starting from 5 everywhere proves that the zeros below are written by the update. The tiny x
  // and z of the forward row would give a meaningless heading of 135 degrees if they were used for
  // the yaw.
  d.m_vRotation = {5, 5, 5, 5};
  d.UpdateManeuverPose(0.1f);
  EXPECT_EQ(d.m_vRotation.y, 0.0f);
  EXPECT_FLOAT_EQ(d.m_vRotation.x, -1.5707964f);
  EXPECT_EQ(d.m_vRotation.w, 0.0f);
  EXPECT_FLOAT_EQ(d.m_vPosition.z, 3.0f);
}

TEST_F(DfmRecorderTest, UpdateRecordsTheTargetEveryFrameAndTheOthersEverySecondFrame) {
  // 1/64 is exact in a float, so the frame times here carry no rounding error.
  r.SetupBuffer(64.0f);
  a[0]->bPlayer = true;
  a[0]->pTarget = a[1].get();
  m->SetPlayer(a[0].get());
  for (int i = 0; i < 8; ++i) {
    At(static_cast<float>(i) / 64.0f);
    r.Update(1.0f / 64.0f);
  }
  int nTarget = 0, nPlayer = 0;
  for (int i = 0; i < r.m_queue.GetCount(); ++i) {
    const COrv7DFM_Recorder::SData* p = r.StepNewer(r.m_queue.Front(), i);
    nTarget += p->hObj.IsObject(a[1].get());
    nPlayer += p->hObj.IsObject(a[0].get());
  }
  EXPECT_EQ(nTarget, 8);
  EXPECT_EQ(nPlayer, 4);
  EXPECT_EQ(r.m_nFrame, 8);
  // Aircraft 2 is neither the player nor the player's target and gets no record, for which the age
  // is -9999.
  EXPECT_FLOAT_EQ(r.GetRecordAge(a[2].get(), 10.0f), -9999.0f);
  // The manager must not keep the player pointer once the fixture destroys the aircraft.
  m->SetPlayer(nullptr);
}

}  // namespace
