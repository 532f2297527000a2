/*
 * Checks how a target held inside a screen circle builds up a lock, and how absence, shots, skills
 * and tuning change that. The circle under test takes its distance from the centre out of a plain
 * number, so most tests move the target in or out by setting fMetric and then stepping UpdateLock.
 * Reset leaves the radius at 40, and a test that needs the wide circle of 240 calls UpdateRadius
 * first, with the target 100 away. The tuning tables, the event sink and the screen size are
 * shared by the whole process, so the fixture sets them before a test and puts them back after it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/math/ScreenSize.h"
#include "game/flight/DfmTuning.h"
#include "game/flight/ObjDfm.h"
#include "game/flight/ObjDfmCircle.h"
#include "game/mission/MissionEventSink.h"
#include "game/mission/PlayMode.h"
#include "core/math/Matrix.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjManager.h"
#include "render/RenderTexturePool.h"
#include "save/progression/SkillManager.h"

namespace {

using namespace ORV;

struct Aircraft : COrv7ObjBase {
  COrv7ObjBase* pTarget = nullptr;
  bool bPlayer = false;
  COrv7Obj_Dfm dfm;
  COrv7ObjBase* GetTarget() override { return pTarget; }
  bool IsPlayer() const override { return bPlayer; }
  COrv7Obj_Dfm* GetDfm() override { return &dfm; }
};

// The view metric is the test's: the target's squared pixel distance from the centre.
struct Circle : COrv7Obj_DfmCircle {
  // A squared distance: 240 x 240 lies on the rim of a circle of radius 240, and 0 is the centre.
  float fMetric = 0.0f;
  float GetViewMetric() override { return fMetric; }
  bool GetAimPoint(zylib::Vector2*) override { return false; }
};

// Keeps the object handed over with each lock, which the tests expect to be the owner of the
// circle and not its target.
struct LockEvents : COrv7MissionEventSink {
  std::vector<COrv7ObjBase*> locks;
  void OnDfmLock(COrv7ObjBase* p) override { locks.push_back(p); }
};

class DfmCircleTest : public ::testing::Test {
protected:
  void SetUp() override {
    ResetDfmTablesForTest();
    COrv7PlayMode::Setup();  // offline: variant block 0
    zylib::SetScreenSize(1280.0f, 720.0f);  // reference units are pixels
    COrv7MissionEventSink::SetInstance(&events);
    owner.pTarget = &target;
    target.m_current.m_vPosition = {0.0f, 0.0f, 100.0f, 1.0f};
    target.m_attribute.m_fRate = 0.0f;  // no resistance
  }
  void TearDown() override {
    COrv7MissionEventSink::SetInstance(nullptr);
    ResetDfmTablesForTest();
    zylib::SetScreenSize(0.0f, 0.0f);
  }
  // Writes positions of every variant block of the tuning table.
  void Tune(std::initializer_list<std::pair<int, float>> values) {
    // Starts from the table in force, so a second Tune in one test keeps the positions set by the
    // first.
    SDfmTuningTable t = GetDfmTuningTable();
    // Every block gets the same values, so the result does not depend on which block the play mode
    // selects.
    for (auto& v : t.aVariant) {
      for (const auto& [at, value] : values) v[at] = value;
    }
    ASSERT_TRUE(LoadTuningTable(&t, sizeof(t)));
  }
  void Bind() {
    circle.Bind(&owner);
    circle.Reset();
  }

  LockEvents events;
  Aircraft owner, target;
  Circle circle;
};

TEST_F(DfmCircleTest, ResetTakesTheSecondPointsRadiusAndTheScreenCentre) {
  Bind();
  EXPECT_EQ(circle.m_fRadius, 40.0f);
  EXPECT_EQ(circle.m_vCentre.x, 640.0f);
  EXPECT_EQ(circle.m_vCentre.y, 360.0f);
  // The second stage begins below zero, so some time has to pass after the lock before its ratio
  // rises above 0.
  EXPECT_FLOAT_EQ(circle.m_fSecondStage, -0.1f);
  EXPECT_EQ(circle.GetRadiusPoint(2), nullptr);
  EXPECT_EQ(circle.GetRadiusPoint(-1), nullptr);
  EXPECT_EQ(circle.GetCircleKind(), 6);
  EXPECT_FLOAT_EQ(circle.GetDuration(), 1.0f);
  EXPECT_FLOAT_EQ(circle.GetGraceTime(), 1.0f);
}

TEST_F(DfmCircleTest, RadiusCurve) {
  Bind();
  struct Case {
    float fDistance, fRadius;
  } cases[] = {{100.0f, 240.0f}, {120.0f, 240.0f}, {235.0f, 140.0f}, {350.0f, 40.0f}, {1000.0f, 40.0f}};
  for (const Case& c : cases) {
    target.m_current.m_vPosition = {0.0f, 0.0f, c.fDistance, 1.0f};
    circle.UpdateRadius();
    EXPECT_NEAR(circle.m_fRadius, c.fRadius, 1e-3f) << c.fDistance;
  }
  // A near radius of 900 is far over the limit, and the circle stops at 400.
  Tune({{23, 900.0f}});
  target.m_current.m_vPosition = {0.0f, 0.0f, 50.0f, 1.0f};
  circle.UpdateRadius();
  EXPECT_EQ(circle.m_fRadius, 400.0f);
}

TEST_F(DfmCircleTest, RateAtTheCentreAndOnTheRim) {
  // Position 1 is the distance the bonus is divided by and position 2 its strength. At the centre
  // the rate is 1 + 2 x 240 / 240 = 3; on the rim nothing is left of the bonus and the rate is 1.
  Tune({{1, 240.0f}, {2, 2.0f}});
  Bind();
  circle.UpdateRadius();
  ASSERT_EQ(circle.m_fRadius, 240.0f);
  circle.fMetric = 0.0f;
  circle.UpdateLock(0.01f);
  EXPECT_FLOAT_EQ(circle.m_fRate, 1.0f + 2.0f * 240.0f / 240.0f);
  EXPECT_TRUE(circle.m_uFlags & COrv7Obj_DfmCircle::kInside);
  EXPECT_TRUE(circle.m_uFlags & COrv7Obj_DfmCircle::kInner);
  circle.fMetric = 240.0f * 240.0f;
  circle.UpdateLock(0.01f);
  EXPECT_FLOAT_EQ(circle.m_fRate, 1.0f);
  EXPECT_FALSE(circle.m_uFlags & COrv7Obj_DfmCircle::kInner);
  // Scripted mode slows an NPC owner by 24.
  owner.m_nModeWord = 1;
  circle.UpdateLock(0.01f);
  EXPECT_FLOAT_EQ(circle.m_fRate, 1.0f / 24.0f);
  EXPECT_LE(std::fabs(circle.m_fJitter), 0.2f);
}

TEST_F(DfmCircleTest, NoDivisionByZero) {
  // Position 1 is a divisor. At zero the bonus has to drop out and leave the plain rate of 1.
  Tune({{1, 0.0f}});
  Bind();
  circle.UpdateRadius();
  circle.fMetric = 0.0f;
  circle.UpdateLock(0.01f);
  EXPECT_EQ(circle.m_fRate, 1.0f);
  // A circle of no size never holds the target, even one exactly on the centre.
  Tune({{23, 0.0f}, {25, 0.0f}});
  Circle empty;
  empty.Bind(&owner);
  empty.Reset();
  empty.UpdateRadius();
  ASSERT_EQ(empty.m_fRadius, 0.0f);
  empty.UpdateLock(0.01f);
  // Distance 0 against radius 0 has to count as outside, so no progress may gather.
  EXPECT_FALSE(empty.m_uFlags & COrv7Obj_DfmCircle::kInside);
  EXPECT_EQ(empty.m_fProgress, 0.0f);
}

TEST_F(DfmCircleTest, LockSurvivesAShortAbsenceAndDrainsAfterALongOne) {
  Tune({{1, 240.0f}, {2, 0.0f}});  // rate 1: one second to the lock
  Bind();
  circle.UpdateRadius();
  // Ten steps of 0.1 s make up the lock time; the eleventh covers the rounding of the sum.
  for (int i = 0; i < 11; ++i) circle.UpdateLock(0.1f);
  EXPECT_TRUE(circle.m_uFlags & COrv7Obj_DfmCircle::kLocked);
  ASSERT_EQ(events.locks.size(), 1u);
  EXPECT_EQ(events.locks[0], &owner);
  EXPECT_EQ(circle.GetProgressRatio(), 1.0f);

  // Out for half the grace time and back.
  circle.fMetric = 1e9f;
  for (int i = 0; i < 5; ++i) circle.UpdateLock(0.1f);
  EXPECT_TRUE(circle.m_uFlags & COrv7Obj_DfmCircle::kGrace);
  EXPECT_TRUE(circle.m_uFlags & COrv7Obj_DfmCircle::kLocked);
  circle.fMetric = 0.0f;
  circle.UpdateLock(0.1f);
  EXPECT_TRUE(circle.m_uFlags & COrv7Obj_DfmCircle::kLocked);
  EXPECT_FALSE(circle.m_uFlags & COrv7Obj_DfmCircle::kGrace);
  // Coming back within the grace time keeps the old lock, so no second event is sent.
  EXPECT_EQ(events.locks.size(), 1u);

  // Out for longer than the grace time: the lock drops, then the progress drains over
  // w[3] = 20 lock durations.
  circle.fMetric = 1e9f;
  circle.UpdateLock(0.1f);  // the grace starts
  for (int i = 0; i < 10; ++i) circle.UpdateLock(0.1f);
  EXPECT_FALSE(circle.m_uFlags & (COrv7Obj_DfmCircle::kLocked | COrv7Obj_DfmCircle::kSecondStage));
  const float before = circle.m_fProgress;
  // With a lock time of 1 s the drain takes 20 s, so this step of 1 s removes 0.05.
  circle.UpdateLock(1.0f);
  EXPECT_NEAR(before - circle.m_fProgress, 1.0f / 20.0f, 1e-5f);
  EXPECT_FLOAT_EQ(circle.m_fSecondStage, -0.1f);
  // Starts at 1 because the step measured above already counts as the first of the 20. The limit
  // of 40 ends the loop if the progress stops falling.
  int frames = 1;
  while (circle.m_fProgress > 0.0f && frames < 40) {
    circle.UpdateLock(1.0f);
    ++frames;
  }
  EXPECT_EQ(frames, 20);
  EXPECT_EQ(circle.m_fProgress, 0.0f);
  // Emptied: the grace flag drops, and the next frame outside starts a new grace.
  EXPECT_FALSE(circle.m_uFlags & COrv7Obj_DfmCircle::kGrace);
}

TEST_F(DfmCircleTest, SecondStageRunsAfterTheLock) {
  Tune({{1, 240.0f}, {2, 0.0f}});
  Bind();
  circle.UpdateRadius();
  // The stage stands at -0.1 here, and the ratio must read 0 and not a negative number.
  EXPECT_EQ(circle.GetSecondStageRatio(), 0.0f);
  // The first second completes the lock and the rest runs the second stage from -0.1. A value of
  // 0.3 is a full stage, as the ratio of 1 shows.
  for (int i = 0; i < 15; ++i) circle.UpdateLock(0.1f);
  EXPECT_TRUE(circle.m_uFlags & COrv7Obj_DfmCircle::kSecondStage);
  EXPECT_FLOAT_EQ(circle.m_fSecondStage, 0.3f);
  EXPECT_EQ(circle.GetSecondStageRatio(), 1.0f);
  // A target that may not be locked keeps the stage from completing.
  circle.ResetProgress();
  // With this state bit the lock still completes, but neither the second stage nor the inner flag
  // may be set.
  target.m_uState |= 0x8000;
  for (int i = 0; i < 15; ++i) circle.UpdateLock(0.1f);
  EXPECT_TRUE(circle.m_uFlags & COrv7Obj_DfmCircle::kLocked);
  EXPECT_FALSE(circle.m_uFlags & (COrv7Obj_DfmCircle::kSecondStage | COrv7Obj_DfmCircle::kInner));
}

TEST_F(DfmCircleTest, ShotsClearOnlyALockAndHoldTheCircleOff) {
  Tune({{1, 240.0f}, {2, 0.0f}, {5, 2.0f}});
  Bind();
  circle.UpdateRadius();
  // Half a second is half of the lock, so the shot that follows finds progress but no lock and
  // must change nothing.
  circle.UpdateLock(0.5f);
  const float progress = circle.m_fProgress;
  const uint32_t flags = circle.m_uFlags;
  circle.OnShotFired();
  EXPECT_EQ(circle.m_fProgress, progress);
  EXPECT_EQ(circle.m_uFlags, flags);
  EXPECT_EQ(circle.m_fHoldOff, 0.0f);

  // The 1.2 s added to the 0.5 s already gathered complete the lock.
  for (int i = 0; i < 6; ++i) circle.UpdateLock(0.2f);
  ASSERT_TRUE(circle.m_uFlags & COrv7Obj_DfmCircle::kLocked);
  circle.OnShotFired();
  EXPECT_EQ(circle.m_fProgress, 0.0f);
  // The time comes from position 5 of the tuning table, set to 2 above.
  EXPECT_EQ(circle.m_fHoldOff, 2.0f);
  EXPECT_FALSE(circle.m_uFlags & COrv7Obj_DfmCircle::kLocked);
  const bool bInner = (circle.m_uFlags & COrv7Obj_DfmCircle::kInner) != 0;

  // Held off: 0x4 follows the target, the lock, the inner flag and the progress stay.
  for (int i = 0; i < 5; ++i) {
    // Goes in and out by turns, so the inside flag is seen to change while everything else is
    // held.
    circle.fMetric = (i % 2) ? 1e9f : 0.0f;
    circle.UpdateLock(0.2f);
    EXPECT_EQ((circle.m_uFlags & COrv7Obj_DfmCircle::kInside) != 0, i % 2 == 0);
    EXPECT_EQ(circle.m_fProgress, 0.0f);
    EXPECT_FALSE(circle.m_uFlags & COrv7Obj_DfmCircle::kLocked);
    EXPECT_EQ((circle.m_uFlags & COrv7Obj_DfmCircle::kInner) != 0, bInner);
  }
  EXPECT_NEAR(circle.m_fHoldOff, 1.0f, 1e-5f);
  circle.fMetric = 0.0f;
  // Five steps used up 1 s of the 2 s hold-off. These six last 1.2 s, so progress starts again
  // before they end.
  for (int i = 0; i < 6; ++i) circle.UpdateLock(0.2f);
  EXPECT_GT(circle.m_fProgress, 0.0f);
}

TEST_F(DfmCircleTest, NothingWithoutATargetAndTheNoProjectionValue) {
  owner.pTarget = nullptr;
  Bind();
  circle.Update(0.1f);
  EXPECT_EQ(circle.m_uFlags, 0u);
  EXPECT_EQ(circle.m_fRadius, 40.0f);
  Aircraft lone;
  // Leaves GetViewMetric as it is, so the real calculation runs and not the number used by the
  // other tests.
  struct RealMetric : COrv7Obj_DfmCircle {
    bool GetAimPoint(zylib::Vector2*) override { return false; }
  } real;
  real.Bind(&lone);
  // Without a target the result is half the screen width squared. 640 is more than the largest
  // radius of 400, so it always reads as outside the circle.
  EXPECT_EQ(real.GetViewMetric(), 640.0f * 640.0f);
}

TEST_F(DfmCircleTest, WanderReturnsToTheCentre) {
  Bind();
  // The offset is 50 long and the first step takes 30 off it. The second would pass the centre by
  // 10, so it must stop at exactly zero.
  circle.m_vWander = {30.0f, 40.0f};
  circle.UpdateWander(0.1f);
  EXPECT_NEAR(std::hypot(circle.m_vWander.x, circle.m_vWander.y), 20.0f, 1e-4f);
  circle.UpdateWander(0.1f);
  EXPECT_EQ(circle.m_vWander.x, 0.0f);
  EXPECT_EQ(circle.m_vWander.y, 0.0f);
  owner.m_nModeWord = 1;
  for (int i = 0; i < 50; ++i) {
    circle.UpdateWander(0.1f);
    EXPECT_LE(std::fabs(circle.m_vWander.x), 50.0f);
    EXPECT_LE(std::fabs(circle.m_vWander.y), 50.0f);
  }
  for (int i = 0; i < 200; ++i) {
    // 0.19 plus or minus 0.15 spans 0.04 to 0.34, and the third argument cuts the top at 0.2. The
    // small slack in the lower check is for rounding.
    const float v = COrv7Obj_DfmCircle::RandomStep(0.19f, 0.15f, 0.2f);
    EXPECT_LE(v, 0.2f);
    EXPECT_GE(v, 0.04f - 1e-6f);
  }
}

// Skills 26 (progress gain) and 28 (inner circle scale) apply with one value.
struct Skills : COrv7SkillManager {
  float fValue = 2.0f;
  bool CheckEffect(int32_t n) override { return n == 26 || n == 28; }
  float GetEffectValue() const override { return fValue; }
};

TEST_F(DfmCircleTest, PlayerOwnerTakesItsSkillsAndTheDrainScale) {
  Skills skills;
  COrv7SkillManager::SetInstance(&skills);
  float difficulty[30];
  for (float& f : difficulty) f = 1.0f;
  difficulty[1] = 2.0f;  // drain scale of block 0 (difficulty 1)
  ASSERT_TRUE(LoadDifficultyTable(difficulty, sizeof(difficulty)));
  // Position 4 at zero takes away the grace time, and position 2 at zero removes the centre bonus,
  // so the rate of 2 below comes from the skill alone.
  Tune({{1, 240.0f}, {2, 0.0f}, {4, 0.0f}});
  owner.bPlayer = true;
  Bind();
  circle.UpdateRadius();
  circle.fMetric = 1.0f;
  circle.UpdateLock(0.1f);
  EXPECT_FLOAT_EQ(circle.m_fRate, 2.0f);
  // Inner radius 240 x 0.5 x 2: the whole circle.
  circle.fMetric = 239.0f * 239.0f;
  circle.UpdateLock(0.1f);
  EXPECT_TRUE(circle.m_uFlags & COrv7Obj_DfmCircle::kInner);
  skills.fValue = 0.0f;
  // A step of no time works out the flags again without adding progress. With a skill value of 0
  // the inner circle shrinks to nothing.
  circle.UpdateLock(0.0f);
  EXPECT_FALSE(circle.m_uFlags & COrv7Obj_DfmCircle::kInner);
  skills.fValue = 1.0f;
  circle.fMetric = 0.0f;
  // Two steps at rate 2 have already given 0.4, so ten more at rate 1 are plenty for the lock.
  for (int i = 0; i < 10; ++i) circle.UpdateLock(0.1f);
  ASSERT_TRUE(circle.m_uFlags & COrv7Obj_DfmCircle::kLocked);
  // Out: no grace time, then a drain over w[3] x s[1] = 40 durations.
  circle.fMetric = 1e9f;
  // The first step outside begins the grace and the second finds it used up, so the drain can be
  // measured on its own.
  circle.UpdateLock(0.1f);
  circle.UpdateLock(0.1f);
  const float before = circle.m_fProgress;
  circle.UpdateLock(1.0f);
  EXPECT_NEAR(before - circle.m_fProgress, 1.0f / 40.0f, 1e-5f);
  // The skills object is a local and must not stay installed after the test.
  COrv7SkillManager::SetInstance(nullptr);
}

TEST_F(DfmCircleTest, ViewMetricProjectsTheTarget) {
  // The camera set is shared by the whole process, so its matrix and pointer are saved here and
  // put back at the end.
  COrv7CameraSet& set = COrv7CameraSet::GetInstance();
  const zylib::Matrix44 saved = set.m_mtxViewProjection;
  const zylib::Matrix44* pSaved = set.m_pViewProjection;
  zylib::Matrix44 m;
  m.SetZero();
  m.At(0, 0) = 1.0f;
  m.At(1, 1) = 1.0f;
  m.At(2, 3) = 1.0f;  // looks down +z, NDC = (x / z, y / z)
  set.m_mtxViewProjection = m;
  set.m_pViewProjection = &set.m_mtxViewProjection;
  COrv7ObjManager* pObjects = GetObjManager(0);
  COrv7ObjManager* pCurrent = CurrentObjManager();
  SetCurrentObjManager(pObjects);
  owner.bPlayer = true;
  pObjects->SetPlayer(&owner);

  struct RealMetric : COrv7Obj_DfmCircle {
    bool GetAimPoint(zylib::Vector2*) override { return false; }
  } real;
  real.Bind(&owner);
  real.Reset();
  EXPECT_EQ(real.GetViewMetric(), 0.0f);
  target.m_current.m_vPosition = {50.0f, 0.0f, 100.0f, 1.0f};
  // x / z is 0.5, and half of the 640 pixels from the centre to the edge is 320.
  EXPECT_FLOAT_EQ(real.GetViewMetric(), 320.0f * 320.0f);
  // Behind the viewer, 0 / -100 would still give the screen centre and look like a perfect aim.
  // The far value of 640 squared shows that this case is caught.
  target.m_current.m_vPosition = {0.0f, 0.0f, -100.0f, 1.0f};
  EXPECT_EQ(real.GetViewMetric(), 640.0f * 640.0f);

  // The owner belongs to the fixture, while this manager outlives it, so the player pointer must
  // be cleared.
  pObjects->SetPlayer(nullptr);
  SetCurrentObjManager(pCurrent);
  set.m_mtxViewProjection = saved;
  set.m_pViewProjection = pSaved;
}

}  // namespace
