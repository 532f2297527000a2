// The chase's pull onto the target's recorded track and the follow support that turns the chase
// pose towards the pursued aircraft.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "core/math/Locator.h"
#include "core/math/Rotation.h"
#include "game/flight/DfmRecorder.h"
#include "game/flight/DfmTuning.h"
#include "game/ai/ObjAircraftNpc2.h"
#include "game/flight/ObjDfmPlayer.h"
#include "game/mission/MissionManager.h"
#include "game/mission/PlayMode.h"
#include "game/flight/ObjFollowSupport.h"
#include "game/object/core/ObjManager.h"
#include "game/object/ObjPlayerPlane.h"
#include "game/flight/ObjReplayBlend.h"

namespace {

using namespace ORV;
constexpr float kChaseAssistDeg = 0.017453292f;

struct Pursued : COrv7ObjBase {
  Pursued() {
    m_nCategory = kObjCategoryAircraft;
    m_uState = kActive | kActivated;
    m_current.m_mtxRotation.SetIdentity();
    m_next.m_mtxRotation.SetIdentity();
    dfm.SetOwner(this);
  }
  COrv7Obj_Dfm dfm;
  COrv7Obj_Dfm* GetDfm() override { return &dfm; }
};

class ChaseTest : public ::testing::Test {
protected:
  void SetUp() override {
    SetCurrentObjManager(m.get());
    COrv7PlayMode::Set(true, true, false);
    CreateMissionManager();
    recorder.SetupBuffer(60.0f);
    COrv7DFM_Recorder::SetInstance(&recorder);
    m->SetPlayer(plane.get());
    m->RegisterObj(plane.get(), 30);
    m->RegisterObj(target.get(), 31);
    plane->m_current.m_mtxRotation.SetIdentity();
    plane->m_next.m_mtxRotation.SetIdentity();
    plane->m_current.m_vPosition = plane->m_next.m_vPosition = {0.0f, 1000.0f, 0.0f, 1.0f};
    plane->SetStandardControl(false);  // no assist unless a case turns it on
    Place(0.0f, 300.0f);
    plane->m_lockon.m_target.Set(target.get());
    // The fallback blend record (the player's, no mission data): angle step 10 degrees, near
    // within 1000, no angle scale.
    SDfmBlendLevelRecord r = GetBlendLevelRecord0();
    const float sets[4][6] = {{1.0f, 0.6f, 0.2f, 0.9f, 0.5f, 0.1f},    // default
                              {0.8f, 0.4f, 0.0f, 0.7f, 0.3f, 0.0f},    // far, assist
                              {0.5f, 0.3f, 0.1f, 0.4f, 0.2f, 0.05f},   // near, no assist
                              {0.3f, 0.2f, 0.1f, 0.25f, 0.15f, 0.0f}}; // far, no assist
    for (int32_t s = 0; s < 4; ++s)
      for (int32_t i = 0; i < 6; ++i) r.af[17 + 6 * s + i] = sets[s][i];
    r.af[41] = 10.0f;
    r.af[42] = 1000.0f;
    for (int32_t i = 43; i < 47; ++i) r.af[i] = 1.0f;
    SetBlendLevelRecord0(r);
    At(0.0f);
    recorder.RecordObject(target.get(), 1);
    At(1.0f);
    blend.SetOwner(plane.get());
    blend.Reset();
  }
  void TearDown() override {
    ResetDfmTablesForTest();
    COrv7DFM_Recorder::SetInstance(nullptr);
    DeleteMissionManager();
    m->UnregisterObj(plane.get(), plane->m_nObjId);
    m->UnregisterObj(target.get(), target->m_nObjId);
    m->SetPlayer(nullptr);
    SetCurrentObjManager(nullptr);
  }
  void At(float t) { g_pMissionManager->m_fMissionTime = t; }
  // The target at a yaw angle (degrees) and distance from the plane, level with it.
  void Place(float fYaw, float fDistance) {
    const zylib::Vector4 p = {fDistance * std::sin(fYaw * kChaseAssistDeg), 1000.0f, fDistance * std::cos(fYaw * kChaseAssistDeg), 1.0f};
    target->m_current.m_vPosition = target->m_next.m_vPosition = p;
  }
  // The blend's weights with the level record already taken (no change blend).
  void Weights(float* pPosition, float* pSecond) {
    blend.m_pLevel = &SelectDfmLevelData(plane.get());
    ASSERT_EQ(blend.Update(0.0f, 0.0f), 1);
    *pPosition = blend.m_fPositionWeight;
    *pSecond = blend.m_fSecondWeight;
  }

  std::unique_ptr<COrv7ObjManager> m = std::make_unique<COrv7ObjManager>();
  std::unique_ptr<COrv7ObjPlayerPlane> plane = std::make_unique<COrv7ObjPlayerPlane>();
  std::unique_ptr<Pursued> target = std::make_unique<Pursued>();
  COrv7DFM_Recorder recorder;
  COrv7Obj_ReplayBlend blend;
};

TEST_F(ChaseTest, BlendResetAndAngleSteps) {
  EXPECT_FLOAT_EQ(blend.m_fTargetSpeed, 166.66667f);
  EXPECT_FLOAT_EQ(blend.m_fStartFactor, 1.0f);
  EXPECT_FLOAT_EQ(blend.m_fFromPositionWeight, 1.0f);
  EXPECT_FLOAT_EQ(blend.GetAngleStep(), 10.0f * kChaseAssistDeg);
  EXPECT_FLOAT_EQ(blend.GetAngleStep2(), 20.0f * kChaseAssistDeg);
  EXPECT_FLOAT_EQ(blend.GetIntroFactor(), 1.0f);
  EXPECT_FLOAT_EQ(blend.GetChangeFraction(), 1.0f);
}

TEST_F(ChaseTest, TheBlendReadsTheOwnersBlendRecordNotItsDfmLevelRecord) {
  ResetDfmTablesForTest();
  EXPECT_FLOAT_EQ(blend.GetAngleStep(), 10.0f * kChaseAssistDeg);
  EXPECT_FLOAT_EQ(blend.GetAngleScaleA(1.0f), 0.2f);
  SDfmLevelRecord r = GetDfmLevelRecord(0);
  r.af[41] = 45.0f;
  SetDfmLevelRecord(r, 0);
  EXPECT_FLOAT_EQ(blend.GetAngleStep(), 10.0f * kChaseAssistDeg);
  // The target 300 away lies beyond the near distance 200: the far set's weights at angle 0.
  float p = 0.0f, s = 0.0f;
  Weights(&p, &s);
  EXPECT_NEAR(p, 0.5f, 1e-6f);
  EXPECT_NEAR(s, 0.0f, 1e-6f);
}

TEST_F(ChaseTest, BlendWeightsArePiecewiseInTheAngleAndPickedByDistanceAndAssist) {
  struct Row {
    float fYaw, fDistance;
    uint8_t uAssist;
    float fPosition, fSecond;
  } rows[] = {
      {0.0f, 300.0f, 0, 0.5f, 0.4f},     // near, no assist: angle 0
      {5.0f, 300.0f, 0, 0.4f, 0.3f},     // half way to g
      {10.0f, 300.0f, 0, 0.3f, 0.2f},    // exactly g
      {25.0f, 300.0f, 0, 0.1f, 0.05f},   // 2.5 g: the 2g values
      {0.0f, 300.0f, 1, 1.0f, 0.9f},     // near, assist: the default set
      {10.0f, 2000.0f, 1, 0.4f, 0.3f},   // far, assist
      {20.0f, 2000.0f, 0, 0.1f, 0.0f},   // far, no assist at 2g
  };
  for (const Row& r : rows) {
    Place(r.fYaw, r.fDistance);
    plane->SetStandardControl(r.uAssist != 0);
    recorder.Clear();
    At(2.0f);
    recorder.RecordObject(target.get(), 1);
    float p = 0.0f, s = 0.0f;
    Weights(&p, &s);
    EXPECT_NEAR(p, r.fPosition, 1e-5f) << r.fYaw << " " << r.fDistance;
    EXPECT_NEAR(s, r.fSecond, 1e-5f) << r.fYaw << " " << r.fDistance;
  }
}

TEST_F(ChaseTest, IntroOfTwoSecondsFromOneFifthAtOneSecondIsSixTenths) {
  blend.Start(1.0f, 0.2f, 2.0f);
  blend.m_pLevel = &SelectDfmLevelData(plane.get());
  ASSERT_EQ(blend.Update(0.5f, 0.0f), 1);
  ASSERT_EQ(blend.Update(0.5f, 0.0f), 1);
  EXPECT_FLOAT_EQ(blend.GetIntroFactor(), 0.6f);
  ASSERT_EQ(blend.Update(0.5f, 0.0f), 1);
  EXPECT_NEAR(blend.m_fPositionWeight, 0.5f * 0.6f, 1e-6f);
  EXPECT_NEAR(blend.m_fSecondWeight, 0.4f * 0.6f, 1e-6f);
  // Ended: the angle scale takes over (1 here).
  blend.Update(1.0f, 0.0f);
  blend.Update(0.0f, 0.0f);
  EXPECT_NEAR(blend.m_fPositionWeight, 0.5f, 1e-6f);
}

TEST_F(ChaseTest, ALevelChangeBlendsFromTheLastWeights) {
  blend.Start(0.1f, 1.0f, 0.0f);
  ASSERT_EQ(blend.Update(0.5f, 0.0f), 1);  // change blend of 1 s starts: the last weights
  EXPECT_NEAR(blend.m_fPositionWeight, 0.1f, 1e-6f);
  EXPECT_NEAR(blend.m_fSecondWeight, 0.0f, 1e-6f);
  ASSERT_EQ(blend.Update(0.5f, 0.0f), 1);  // half way
  EXPECT_NEAR(blend.m_fPositionWeight, 0.1f + 0.5f * (0.5f - 0.1f), 1e-6f);
  EXPECT_NEAR(blend.m_fSecondWeight, 0.5f * 0.4f, 1e-6f);
  blend.Update(0.5f, 0.0f);
  EXPECT_NEAR(blend.m_fPositionWeight, 0.5f, 1e-6f);
}

TEST_F(ChaseTest, BlendPlacesTheOwnerBetweenItsNextPoseAndTheRecording) {
  target->m_vVelocity = {0.0f, 0.0f, 150.0f, 0.0f};
  float p = 0.0f, s = 0.0f;
  Weights(&p, &s);
  ASSERT_NEAR(p, 0.5f, 1e-6f);
  EXPECT_NEAR(blend.m_vPosition.z, 150.0f, 1e-3f);
  EXPECT_FLOAT_EQ(blend.m_vPosition.w, 1.0f);
  EXPECT_FLOAT_EQ(blend.m_fTargetSpeed, 150.0f);
  // An unusable recorded state: no pull.
  target->dfm.m_uFlags |= COrv7Obj_Dfm::kAttack;
  recorder.Clear();
  recorder.RecordObject(target.get(), 1);
  Weights(&p, &s);
  EXPECT_FLOAT_EQ(p, 0.0f);
  EXPECT_FLOAT_EQ(s, 0.0f);
  EXPECT_FLOAT_EQ(blend.m_vPosition.z, 0.0f);
  // No recorder: no pull; without a target: 0 and the output kept.
  COrv7DFM_Recorder::SetInstance(nullptr);
  target->dfm.m_uFlags = 0;
  Weights(&p, &s);
  EXPECT_FLOAT_EQ(p, 0.0f);
  plane->m_lockon.m_target.Set(nullptr);
  blend.m_vPosition.x = 7.0f;
  EXPECT_EQ(blend.Update(0.1f, 0.0f), 0);
  EXPECT_FLOAT_EQ(blend.m_vPosition.x, 7.0f);
}

TEST_F(ChaseTest, AZeroAngleStepGivesNoNaN) {
  SDfmBlendLevelRecord r = GetBlendLevelRecord0();
  r.af[41] = 0.0f;
  SetBlendLevelRecord0(r);
  for (float yaw : {0.0f, 5.0f}) {
    Place(yaw, 300.0f);
    float p = 0.0f, s = 0.0f;
    Weights(&p, &s);
    EXPECT_TRUE(std::isfinite(p) && std::isfinite(s));
  }
}

TEST_F(ChaseTest, AngleScalesGrowWithTheAngle) {
  SDfmBlendLevelRecord r = GetBlendLevelRecord0();
  r.af[43] = 2.0f;
  r.af[45] = 0.5f;
  SetBlendLevelRecord0(r);
  EXPECT_FLOAT_EQ(blend.GetAngleScaleA(0.0f), 1.0f);
  EXPECT_FLOAT_EQ(blend.GetAngleScaleA(0.5f), 1.5f);
  EXPECT_FLOAT_EQ(blend.GetAngleScaleB(0.5f), 0.75f);
}

// ---- Follow support.

class FollowTest : public ChaseTest {
protected:
  void SetUp() override {
    ChaseTest::SetUp();
    dfm().m_hChaseTarget.Set(target.get());
    dfm().m_vPosition = plane->m_current.m_vPosition;
    dfm().m_vRotation = {0.0f, 0.0f, 0.0f, 0.0f};
    f.m_tuning.fAssistStrength = 0.0f;
    f.m_tuning.fPathStart = 1000.0f;
  }
  COrv7Obj_DfmPlayer& dfm() { return plane->m_dfm; }
  COrv7Obj_FollowSupport& f = plane->m_dfm.m_followSupport;
};

TEST_F(FollowTest, DistanceWeightRisesFromNearToFarAndStopsAtNineteenTwentieths) {
  COrv7Obj_FollowSupport::SParams p = f.m_tuning.block;
  p.af[3] = 100.0f;
  p.af[4] = 500.0f;
  struct Row {
    float fDistance, fWeight;
  } rows[] = {{50.0f, 0.0f}, {300.0f, 0.5f}, {500.0f, 0.95f}, {900.0f, 0.95f}};
  for (const Row& r : rows) {
    Place(0.0f, r.fDistance);
    EXPECT_NEAR(f.ComputeWeight(p), r.fWeight, 1e-6f) << r.fDistance;
  }
  // Equal near and far distances: no NaN.
  p.af[4] = p.af[3];
  Place(0.0f, 100.0f);
  EXPECT_TRUE(std::isfinite(f.ComputeWeight(p)));
}

TEST_F(FollowTest, AnAngleOffThePursuedRaisesTheWeightToward1) {
  COrv7Obj_FollowSupport::SParams p = f.m_tuning.block;
  p.af[3] = 100.0f;
  p.af[4] = 500.0f;
  p.af[10] = 10.0f;
  p.af[11] = 30.0f;
  Place(20.0f, 300.0f);
  float yaw = 0.0f, pitch = 0.0f;
  f.AngleWeights(&yaw, &pitch, 0.5f, p);
  EXPECT_NEAR(yaw, 0.75f, 1e-5f);
  EXPECT_FLOAT_EQ(pitch, 0.5f);
  // The end angle equal to the start: the full weight, no NaN.
  p.af[11] = 10.0f;
  f.AngleWeights(&yaw, &pitch, 0.5f, p);
  EXPECT_FLOAT_EQ(yaw, 1.0f);
}

TEST_F(FollowTest, AHitFadesTheWeightOutAfterItsDelay) {
  COrv7Obj_FollowSupport::SParams p = f.m_tuning.block;
  p.af[3] = 0.0f;
  p.af[4] = 100.0f;
  p.af[6] = 1.0f;  // delay in fade units (1 s)
  p.af[7] = 2.0f;
  Place(0.0f, 300.0f);
  f.OnHit();
  f.Update(0.5f);
  EXPECT_NEAR(f.ComputeWeight(p), 0.95f, 1e-6f);
  f.Update(1.5f);  // 1 s beyond the delay: half
  EXPECT_NEAR(f.ComputeWeight(p), 0.5f, 1e-6f);
  p.af[7] = 0.0f;
  EXPECT_FLOAT_EQ(f.ComputeWeight(p), 0.0f);
  f.Reset();
  EXPECT_FALSE(f.m_fadeTimer.IsRunning());
}

TEST_F(FollowTest, TheConeKeepsTheChasePoseWithinItsLimit) {
  f.m_tuning.fConeLimit = 30.0f;
  dfm().m_vRotation = {0.0f, 90.0f * kChaseAssistDeg, 0.0f, 0.0f};
  f.LimitRecordToCone();
  zylib::Matrix34 rows;
  zylib::MatrixRotationYXZ(&rows, {dfm().m_vRotation.x, dfm().m_vRotation.y, dfm().m_vRotation.z});
  const zylib::Vector4 to = {0.0f, 0.0f, 1.0f, 0.0f};
  EXPECT_NEAR(zylib::CalcVectorAngle(rows.row[2], to), 30.0f * kChaseAssistDeg, 1e-4f);
  // Inside the cone nothing moves.
  const zylib::Vector4 before = dfm().m_vRotation;
  f.LimitRecordToCone();
  EXPECT_NEAR(dfm().m_vRotation.y, before.y, 1e-5f);
}

TEST_F(FollowTest, TheAssistTurnsThePoseTowardsThePursuedByItsWeight) {
  f.m_tuning.block.af[3] = 0.0f;
  f.m_tuning.block.af[4] = 100.0f;
  f.m_tuning.block.af[10] = f.m_tuning.block.af[8] = 90.0f;  // no angle raise
  f.m_tuning.fRampTime = 0.0f;
  Place(40.0f, 300.0f);
  f.Update(0.1f);  // the follow rotation is computed: the next frame assists
  EXPECT_TRUE(f.m_uFlags & COrv7Obj_FollowSupport::kRotationReady);
  EXPECT_FLOAT_EQ(dfm().m_vRotation.y, 0.0f);
  f.Update(0.1f);
  EXPECT_NEAR(dfm().m_vRotation.y, 0.95f * 40.0f * kChaseAssistDeg, 1e-4f);
  // A pursued aircraft whose DFM component bars the assist.
  dfm().m_vRotation = {0.0f, 0.0f, 0.0f, 0.0f};
  target->dfm.m_uFlags |= 0x40u;
  f.Update(0.1f);
  EXPECT_FLOAT_EQ(dfm().m_vRotation.y, 0.0f);
}

TEST_F(FollowTest, TheAssistBlockComesFromThePursuedLevelAndTheRampFromTheTuning) {
  // The level's assist block at positions 24 to 39 and the tuning's block of the same shape.
  SDfmLevelRecord r = GetDfmLevelRecord(0);
  for (int32_t i = 0; i < 16; ++i) r.af[23 + i] = 100.0f + static_cast<float>(i);
  SetDfmLevelRecord(r, 0);
  f.TakeTuning(&GetDfmTuning(target.get()).af[23], &GetDfmTuningTable().afScreen[17]);
  for (int32_t i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(f.m_tuning.block.af[i], 100.0f + static_cast<float>(i)) << i;
  // The tuning's defaults: base weights 0.1, near 60, far 300, assist factor 1, angles 180 and 360.
  const float ramp[7] = {60.0f, 300.0f, 1.0f, 180.0f, 360.0f, 180.0f, 360.0f};
  for (int32_t i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(f.m_tuning.afRampBase[i], 0.1f);
  for (int32_t i = 0; i < 7; ++i) EXPECT_FLOAT_EQ(f.m_tuning.afRampAssist[i], ramp[i]) << i;
}

TEST_F(FollowTest, ABusyAiAircraftIsNotWeakenedByTheAssistSettings) {
  COrv7ObjAircraftNpc2 npc;
  EXPECT_FALSE(COrv7Obj_FollowSupport::IsInSpecialState(&npc));
  npc.m_anSpecialState[1] = 3;
  EXPECT_TRUE(COrv7Obj_FollowSupport::IsInSpecialState(&npc));
  EXPECT_FALSE(COrv7Obj_FollowSupport::IsInSpecialState(target.get()));
  EXPECT_FALSE(COrv7Obj_FollowSupport::IsInSpecialState(nullptr));
  // The same pursuit with a half assist factor: halved unless the pursued is busy.
  npc.m_nCategory = kObjCategoryAircraft;
  npc.m_current.m_vPosition = npc.m_next.m_vPosition = {0.0f, 1000.0f, 900.0f, 1.0f};
  m->RegisterObj(&npc, 32);
  dfm().m_hChaseTarget.Set(&npc);
  COrv7Obj_FollowSupport::SParams p = f.m_tuning.block;
  p.af[3] = 100.0f;
  p.af[4] = 500.0f;
  p.af[5] = 0.5f;
  f.m_tuning.fAssistStrength = 1.0f;
  const float busy = f.ComputeWeight(p);
  npc.m_anSpecialState[1] = 0;
  const float idle = f.ComputeWeight(p);
  EXPECT_NEAR(busy, 0.95f, 1e-6f);
  EXPECT_LT(idle, busy);
  m->UnregisterObj(&npc, npc.m_nObjId);
}

TEST_F(FollowTest, APoseNoticeTakesTheFollowRotationFromTheManoeuvrePose) {
  // The chase record looks straight at the pursued; the manoeuvre pose looks 90 degrees away.
  Place(0.0f, 300.0f);
  f.ComputeFollowRotation();
  EXPECT_NEAR(f.m_vRotation.w, 1.0f, 1e-5f);
  dfm().m_vRotation = {0.0f, 90.0f * kChaseAssistDeg, 0.0f, 0.0f};
  dfm().OnManeuverPose();
  EXPECT_TRUE(f.m_uFlags & COrv7Obj_FollowSupport::kRotationReady);
  // A turn of 90 degrees about the vertical: w = cos 45 degrees.
  EXPECT_NEAR(std::fabs(f.m_vRotation.w), std::sqrt(0.5f), 1e-4f);
  EXPECT_NEAR(std::fabs(f.m_vRotation.y), std::sqrt(0.5f), 1e-4f);
}

}  // namespace
