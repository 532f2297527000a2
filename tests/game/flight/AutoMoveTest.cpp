/*
 * Flies an auto-move component onto the recorded track of a moving target and checks the curve,
 * the follow phase behind the target, the end states and the time estimate. The fixture first
 * records three seconds of track, because the curve ends at a place where the target was in the
 * past. The tests that fly a whole move advance the clock and record the target before each
 * Update, so the component sees a track that reaches the present. Other tests set points, offsets
 * or limits directly and call one calculation on its own.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "game/flight/ObjAutoMove.h"
#include "core/math/Locator.h"
#include "core/math/Matrix.h"
#include "game/flight/DfmRecorder.h"
#include "game/flight/ObjDfm.h"
#include "game/mission/MissionManager.h"
#include "game/mission/PlayMode.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjManager.h"
#include "game/object/ObjPlayer.h"

namespace {

using namespace ORV;
using zylib::Vector4;

constexpr float kAutoMoveDt = 1.0f / 60.0f;

// An aircraft that flies at a set speed with a set target and a DFM component of its own.
struct Plane : COrv7ObjBase {
  Plane() {
    m_nCategory = kObjCategoryAircraft;
    m_uState = kActive | kActivated;
    m_current.m_mtxRotation.SetIdentity();
    m_next.m_mtxRotation.SetIdentity();
    dfm.SetOwner(this);
  }
  COrv7ObjBase* GetTarget() override { return pTarget; }
  float GetMoveSpeed() override { return fSpeed; }
  COrv7Obj_Dfm* GetDfm() override { return &dfm; }
  // Sets the current and the next pose together, so there is no leftover motion between them, and
  // forces w to 1 whatever was passed in.
  void Place(const Vector4& p) {
    m_current.m_vPosition = m_next.m_vPosition = {p.x, p.y, p.z, 1.0f};
  }
  COrv7ObjBase* pTarget = nullptr;
  float fSpeed = 200.0f;
  COrv7Obj_Dfm dfm;
};

// The player's aircraft with its aim assist on.
struct PlayerPlane : COrv7ObjPlayer {
  PlayerPlane() {
    m_uState = kActive | kActivated;
    m_current.m_mtxRotation.SetIdentity();
    m_next.m_mtxRotation.SetIdentity();
  }
  // Being a player is what separates this owner from Plane; the move then also steers the aim and
  // fades the roll, which the last test watches.
  bool IsPlayer() const override { return true; }
  COrv7ObjBase* GetTarget() override { return pTarget; }
  float GetMoveSpeed() override { return 200.0f; }
  void SetStandardControl(bool) override {}
  bool IsStandardControl() override { return true; }
  void GetControlVector(zylib::Vector4*) override {}
  void GetForwardAxis(zylib::Vector4*) override {}
  void GetAimLocator(zylib::CZyLocator*, int32_t, int32_t) override {}
  void SetEngineValue(float) override {}
  void SetGearDown(bool) override {}
  void ResetFlightEngine() override {}
  void SetLevelForced(bool) override {}
  COrv7ObjBase* pTarget = nullptr;
};

class AutoMoveTest : public ::testing::Test {
protected:
  // The object manager, the mission manager and the recorder must be in place before the loop at
  // the end, since Advance writes the mission time and records the target. The fixed ids 20 and 21
  // are asserted because a failed registration would make the later checks meaningless.
  void SetUp() override {
    SetCurrentObjManager(manager.get());
    COrv7PlayMode::Set(true, true, false);
    CreateMissionManager();
    recorder.SetupBuffer(60.0f);
    COrv7DFM_Recorder::SetInstance(&recorder);
    ASSERT_EQ(manager->RegisterObj(owner.get(), 20), 20);
    ASSERT_EQ(manager->RegisterObj(target.get(), 21), 21);
    owner->m_vVelocity = target->m_vVelocity = {0.0f, 0.0f, 200.0f, 0.0f};
    owner->Place({300.0f, 0.0f, 0.0f, 1.0f});
    owner->pTarget = target.get();
    move.SetOwner(owner.get());
    // The target has flown +z at 200 per second for three seconds.
    for (int32_t i = 0; i <= 180; ++i) Advance(i * kAutoMoveDt);
  }
  // Takes the recorder and the mission manager away first, then unregisters the objects while
  // their manager is still current.
  void TearDown() override {
    COrv7DFM_Recorder::SetInstance(nullptr);
    DeleteMissionManager();
    manager->UnregisterObj(owner.get(), owner->m_nObjId);
    manager->UnregisterObj(target.get(), target->m_nObjId);
    SetCurrentObjManager(nullptr);
  }
  // The clock at t, the target at 200 t on its track, recorded.
  void Advance(float t) {
    // Kept so that a test can go on from the end of the recorded track with Advance(fNow +
    // kAutoMoveDt). After SetUp it is 3 s and the target stands at z = 600.
    fNow = t;
    g_pMissionManager->m_fMissionTime = t;
    target->Place({0.0f, 0.0f, 200.0f * t, 1.0f});
    recorder.RecordObject(target.get(), 1);
  }
  // A straight curve of the given length along +z from the owner.
  void StraightCurve(float fLength) {
    // Evenly spaced points on one line, so the curve is exactly fLength long: 400 gives z = 0,
    // 133.3, 266.7 and 400.
    for (int32_t i = 0; i < 4; ++i) move.m_aPoint[i] = {0.0f, 0.0f, fLength * i / 3.0f, 1.0f};
  }

  std::unique_ptr<COrv7ObjManager> manager = std::make_unique<COrv7ObjManager>();
  std::unique_ptr<Plane> owner = std::make_unique<Plane>();
  std::unique_ptr<Plane> target = std::make_unique<Plane>();
  COrv7DFM_Recorder recorder;
  COrv7Obj_AutoMove move;
  float fNow = 0.0f;
};

TEST_F(AutoMoveTest, AfterResetItIsDoneWithHalfASecondOfLagAndAimsAhead) {
  EXPECT_EQ(move.GetState(), COrv7Obj_AutoMove::kDone);
  EXPECT_FLOAT_EQ(move.GetCurrentLag(), 0.5f);
  EXPECT_FLOAT_EQ(move.m_vAimNormal.z, 1.0f);
  EXPECT_EQ(move.m_hTarget.Get(), nullptr);
  EXPECT_FALSE(move.IsBusy());
}

TEST_F(AutoMoveTest, FourHundredUnitsAtTwoHundredTakeOneAndAHalfSecondsAndLongerCurvesAreCutAtTwo) {
  StraightCurve(400.0f);
  move.ComputeTimes(0);
  // At the owner's speed of 200 the 400 units would take 2 s; the expected 1.5 s is three quarters
  // of that. By the same measure 800 units would take 3 s, which the limit cuts to 2.
  EXPECT_NEAR(move.m_fCurveDuration, 1.5f, 1e-4f);
  EXPECT_FLOAT_EQ(move.m_fFollowDuration, 0.0f);  // no target: no follow phase
  StraightCurve(800.0f);
  move.ComputeTimes(0);
  EXPECT_FLOAT_EQ(move.m_fCurveDuration, 2.0f);
  // A curve of no length takes no time and divides by nothing.
  StraightCurve(0.0f);
  move.ComputeTimes(0);
  EXPECT_FLOAT_EQ(move.m_fCurveDuration, 0.0f);
  EXPECT_FLOAT_EQ(move.m_fFollowDuration, 0.0f);
}

TEST_F(AutoMoveTest, ASkippedCurveEndsAtOnceOnTheOwnersNextPose) {
  // The next pose differs from the current one at x = 300, so the checks show which of the two the
  // move ends on.
  owner->m_next.m_vPosition = {310.0f, 5.0f, 3.0f, 1.0f};
  const Vector4 offset = {0.0f, 0.0f, 0.0f, 0.0f};
  // The last argument of 1 skips the curve. The target is still stored, though both durations are
  // zero.
  move.Start(kAutoMoveDt, 200.0f, &offset, 1);
  EXPECT_EQ(move.GetState(), COrv7Obj_AutoMove::kDone);
  EXPECT_FLOAT_EQ(move.m_fCurveDuration + move.m_fFollowDuration, 0.0f);
  EXPECT_FLOAT_EQ(move.m_vPosition.x, 310.0f);
  EXPECT_FLOAT_EQ(move.m_vPosition.y, 5.0f);
  EXPECT_EQ(move.m_hTarget.Get(), target.get());
}

TEST_F(AutoMoveTest, WithoutATargetItGivesUpAndTheDeathOfTheTargetEndsARun) {
  owner->pTarget = nullptr;
  move.Start(kAutoMoveDt, 200.0f, nullptr, 0);
  EXPECT_EQ(move.GetState(), COrv7Obj_AutoMove::kGivenUp);
  EXPECT_FLOAT_EQ(move.m_vPosition.x, 300.0f + 0.0f);
  owner->pTarget = target.get();
  move.Start(kAutoMoveDt, 200.0f, nullptr, 0);
  ASSERT_EQ(move.GetState(), COrv7Obj_AutoMove::kRunning);
  // The run is under way with a valid target, so the dead flag alone has to end it, and within a
  // single Update.
  target->m_life.m_uFlags |= COrv7Obj_Life::kDead;
  move.Update(kAutoMoveDt);
  EXPECT_EQ(move.GetState(), COrv7Obj_AutoMove::kGivenUp);
}

TEST_F(AutoMoveTest, AnAimOffsetLongerThanTheAimDistanceAimsAlongTheOffset) {
  move.m_fAimDistance = 10.0f;
  // The offset is 50 long against an aim distance of 10, so no forward part is left: a plain root
  // of 100 - 2500 would be NaN. The normal is then the reversed offset at unit length, -30/50 and
  // -40/50.
  move.m_vAimOffset = {30.0f, 40.0f, 0.0f, 0.0f};
  move.ComputeAimNormal();
  EXPECT_FLOAT_EQ(move.m_vAimNormal.x, -0.6f);
  EXPECT_FLOAT_EQ(move.m_vAimNormal.y, -0.8f);
  EXPECT_FLOAT_EQ(move.m_vAimNormal.z, 0.0f);
  EXPECT_FALSE(std::isnan(move.m_vAimNormal.z));
  // The ordinary case is a 3-4-5 triangle: x = -3/5, and z is the root of 1 - 0.36, which is 0.8.
  move.m_vAimOffset = {3.0f, 0.0f, 0.0f, 0.0f};
  move.m_fAimDistance = 5.0f;
  move.ComputeAimNormal();
  EXPECT_FLOAT_EQ(move.m_vAimNormal.x, -0.6f);
  EXPECT_FLOAT_EQ(move.m_vAimNormal.z, 0.8f);
}

TEST_F(AutoMoveTest, TheCurveEndsOnTheTrackThenTheLagOnlyShrinksToTheOneAtTheAimDistance) {
  move.Start(kAutoMoveDt, 200.0f, nullptr, 0);
  ASSERT_EQ(move.GetState(), COrv7Obj_AutoMove::kRunning);
  // The curve ends where the target was 200 units of track ago.
  EXPECT_NEAR(move.m_aPoint[3].z, 400.0f, 5.0f);
  EXPECT_FLOAT_EQ(move.m_aPoint[0].x, 300.0f);
  ASSERT_GT(move.m_fCurveDuration, 0.0f);
  ASSERT_LE(move.m_fCurveDuration, 2.0f);
  ASSERT_GT(move.m_fFollowDuration, 0.0f);
  const float fCurve = move.m_fCurveDuration;
  // Larger than any real lag, so the first frame of the follow phase passes and later ones are
  // compared with the frame before.
  float fLastLag = 1e9f;
  bool bFollowed = false;
  for (int32_t i = 1; i < 600 && move.GetState() == COrv7Obj_AutoMove::kRunning; ++i) {
    // The order closes the loop: the target moves and is recorded, the move reads the track, then
    // the owner is put where the move says. The cap of 600 frames is 10 s.
    Advance(fNow + kAutoMoveDt);
    move.Update(kAutoMoveDt);
    owner->Place(move.m_vPosition);
    if (move.m_fElapsed > fCurve) {
      bFollowed = true;
      EXPECT_LE(move.GetCurrentLag(), fLastLag);
      fLastLag = move.GetCurrentLag();
    } else {
      fLastLag = 1e9f;
    }
  }
  // Without this the lag checks could pass simply because the follow phase was not reached.
  EXPECT_TRUE(bFollowed);
  EXPECT_EQ(move.GetState(), COrv7Obj_AutoMove::kDone);
  // At the end it rides a second behind the target: 200 units back along its track.
  EXPECT_NEAR(move.GetCurrentLag(), 1.0f, 0.05f);
  EXPECT_NEAR(target->GetPosition().z - move.m_vPosition.z, 200.0f, 10.0f);
  EXPECT_NEAR(move.m_vPosition.x, 0.0f, 1e-3f);
}

TEST_F(AutoMoveTest, TheEstimateIsCurvePlusFollowAndMinusOneOnlyWithoutATarget) {
  // Taken before Start with the same speed, owner and target and the clock standing still, so both
  // calculations begin from one situation.
  const float fEstimate = EstimateAutoMoveTime(200.0f, owner.get(), target.get());
  move.Start(kAutoMoveDt, 200.0f, nullptr, 0);
  EXPECT_NEAR(fEstimate, move.m_fCurveDuration + move.m_fFollowDuration, 1e-4f);
  EXPECT_FLOAT_EQ(EstimateAutoMoveTime(200.0f, owner.get(), nullptr), -1.0f);
}

TEST_F(AutoMoveTest, TheRollFoldsIntoAQuarterTurnThenStaysWithinTheBankLimit) {
  constexpr float kDeg = 0.017453292f;
  // Works in degrees for the cases below and checks on the way that the x angle is left alone.
  const auto roll = [&](float fDegrees) {
    Vector4 r = {0.1f, 0.2f, fDegrees * kDeg, 0.0f};
    FoldAndClampRoll(&r, owner.get());
    EXPECT_FLOAT_EQ(r.x, 0.1f);
    return r.z / kDeg;
  };
  EXPECT_NEAR(roll(40.0f), 40.0f, 1e-3f);  // the default limit of 90 degrees only folds
  // Past a quarter turn the angle is taken from 90 with the sign turned round: 90 - 100 = -10, and
  // -90 + 120 = 30.
  EXPECT_NEAR(roll(100.0f), -10.0f, 1e-3f);
  EXPECT_NEAR(roll(-120.0f), 30.0f, 1e-3f);
  owner->m_fBankLimit = 20.0f;
  EXPECT_NEAR(roll(40.0f), 20.0f, 1e-3f);
  // Folding comes before the limit: -120 folds to 30 and is then cut to 20. Cutting first would
  // give -20.
  EXPECT_NEAR(roll(-120.0f), 20.0f, 1e-3f);
  EXPECT_NEAR(roll(-15.0f), -15.0f, 1e-3f);
}

TEST_F(AutoMoveTest, APlayersAimTurnsOntoTheTargetAndItsRollFadeStartsOnce) {
  PlayerPlane player;
  ASSERT_EQ(manager->RegisterObj(&player, 22), 22);
  player.m_vVelocity = {0.0f, 0.0f, 200.0f, 0.0f};
  player.m_current.m_vPosition = player.m_next.m_vPosition = {300.0f, 0.0f, 0.0f, 1.0f};
  player.pTarget = target.get();
  move.SetOwner(&player);
  move.Start(kAutoMoveDt, 200.0f, nullptr, 0);
  ASSERT_EQ(move.GetState(), COrv7Obj_AutoMove::kRunning);
  // Leaves the run long enough for the roll fade, whose start is checked below to lie between 0.2
  // and 0.4.
  ASSERT_GT(move.m_fCurveDuration + move.m_fFollowDuration, 1.5f);
  int32_t nFadeStarts = 0;
  bool bFading = false;
  for (int32_t i = 0; i < 600 && move.GetState() == COrv7Obj_AutoMove::kRunning; ++i) {
    Advance(fNow + kAutoMoveDt);
    move.Update(kAutoMoveDt);
    const bool bNow = (move.m_uFlags & COrv7Obj_AutoMove::kRollFade) != 0;
    // Counts changes from off to on, so a fade that stops and starts again would give 2.
    if (bNow && !bFading) ++nFadeStarts;
    bFading = bNow;
  }
  EXPECT_EQ(move.GetState(), COrv7Obj_AutoMove::kDone);
  EXPECT_EQ(nFadeStarts, 1);
  EXPECT_GT(move.m_fRollFadeStart, 0.2f);
  EXPECT_LE(move.m_fRollFadeStart, 0.4f);
  // At the end the nose points at the target.
  zylib::Matrix34 m;
  zylib::MatrixRotationYXZ(&m, {move.m_vRotation.x, move.m_vRotation.y, move.m_vRotation.z});
  Vector4 d = {target->GetPosition().x - move.m_vPosition.x, target->GetPosition().y - move.m_vPosition.y,
               target->GetPosition().z - move.m_vPosition.z, 0.0f};
  d.Normalize3();
  // Row 2 is the nose direction, and the dot product of two unit vectors is the cosine of the
  // angle between them. A tolerance of 0.001 allows about 2.6 degrees.
  EXPECT_NEAR(m.row[2].Dot3(d), 1.0f, 1e-3f);
  manager->UnregisterObj(&player, player.m_nObjId);
}

}  // namespace
