// The AI aircraft's manoeuvring loads.
#include <gtest/gtest.h>

#include <cmath>

#include "game/object/core/NpcFlightSpec.h"
#include "game/ai/ObjAircraftNpc2.h"
#include "game/flight/FlightEngineNpc.h"
#include "game/object/ObjAOA.h"

namespace {

using namespace ORV;

// A pilot kept in a main state that asks nothing of its engine (without any state it would level).
class UnsteeredPilot : public COrv7ObjAircraftNpc2 {
public:
  struct Quiet : IOrv7AircraftNpcState {
    void GetName(char* pBuffer) const override { CopyName(pBuffer, "Quiet"); }
  } quiet;
  UnsteeredPilot() { quiet.Attach(this); }
  void ApplyTransitions(float) override { ChangeState(&quiet); }
};

class AoaTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Rate limits 1 and 2: the engine's first two rotation rates are 2 and 4.
    spec.fPitchRateLimit = 1.0f;
    spec.fRollRateLimit = 2.0f;
    spec.fYawRateLimit = 0.5f;
    npc.AdoptFlightEngine(new COrv7FlightEngineNpc());
    npc.m_pFlightEngine->SetSpec(&spec);
    npc.m_current.m_mtxRotation.SetIdentity();
    npc.m_mtxMotion.SetIdentity();
    aoa.SetOwner(&npc);
  }
  // The motion rotation's up row tilted forward (pitch) or sideways (turn) by a radians.
  void Tilt(float fPitch, float fTurn) {
    npc.m_mtxMotion.row[1] = {std::sin(fTurn), std::cos(fPitch) * std::cos(fTurn), std::sin(fPitch), 0.0f};
  }
  NpcFlightSpec spec;
  UnsteeredPilot npc;
  COrv7Obj_AOA aoa;
};

TEST_F(AoaTest, LoadsFollowTheRatesByAtMostOneStep) {
  EXPECT_FLOAT_EQ(aoa.m_fPitchLoad, 0.0f);
  EXPECT_FLOAT_EQ(aoa.m_fTurnLoad, 0.0f);
  Tilt(0.025f, 0.0f);  // pitch rate 0.05 over rate limit 2: target 0.05, within one step
  aoa.Update(0.5f);
  EXPECT_NEAR(aoa.m_fPitchLoad, 0.05f, 1e-6f);
  EXPECT_NEAR(aoa.m_fTurnLoad, 0.0f, 1e-6f);
  Tilt(0.5f, 0.0f);  // target 1: one step at a time, never beyond the maximum
  aoa.Update(0.5f);
  EXPECT_NEAR(aoa.m_fPitchLoad, 0.15f, 1e-6f);
  for (int32_t i = 0; i < 20; ++i) aoa.Update(0.5f);
  EXPECT_FLOAT_EQ(aoa.m_fPitchLoad, COrv7Obj_AOA::kMaxLoad);
  Tilt(0.0f, 0.2f);  // turn rate 0.4 over rate limit 4: target 0.2
  aoa.Update(0.5f);
  EXPECT_NEAR(aoa.m_fTurnLoad, 0.1f, 1e-6f);
}

TEST_F(AoaTest, StraightFlightLetsBothLoadsFallByTheStepToZero) {
  aoa.m_fPitchLoad = 0.35f;
  aoa.m_fTurnLoad = 0.2f;
  aoa.Update(1.0f / 60.0f);
  EXPECT_NEAR(aoa.m_fPitchLoad, 0.25f, 1e-6f);
  EXPECT_NEAR(aoa.m_fTurnLoad, 0.1f, 1e-6f);
  for (int32_t i = 0; i < 5; ++i) aoa.Update(1.0f / 60.0f);
  EXPECT_FLOAT_EQ(aoa.m_fPitchLoad, 0.0f);
  EXPECT_FLOAT_EQ(aoa.m_fTurnLoad, 0.0f);
}

TEST_F(AoaTest, PushingDownNeverGivesANegativeLoad) {
  Tilt(-0.3f, -0.3f);
  aoa.Update(0.5f);
  EXPECT_FLOAT_EQ(aoa.m_fPitchLoad, 0.0f);
  EXPECT_FLOAT_EQ(aoa.m_fTurnLoad, 0.0f);
}

TEST_F(AoaTest, NoNpcNoEngineOrNoTimeChangesNothing) {
  aoa.m_fPitchLoad = 0.5f;
  Tilt(0.5f, 0.0f);
  aoa.Update(0.0f);
  EXPECT_FLOAT_EQ(aoa.m_fPitchLoad, 0.5f);
  npc.AdoptFlightEngine(nullptr);
  aoa.Update(0.5f);
  EXPECT_FLOAT_EQ(aoa.m_fPitchLoad, 0.5f);
  COrv7ObjBase other;
  aoa.SetOwner(&other);
  aoa.Update(0.5f);
  EXPECT_FLOAT_EQ(aoa.m_fPitchLoad, 0.5f);
  aoa.ClearPitchLoad();
  EXPECT_FLOAT_EQ(aoa.m_fPitchLoad, 0.0f);
}

TEST_F(AoaTest, AZeroRateLimitGivesNoNaN) {
  NpcFlightSpec still;  // every rate limit 0: both rotation rates 0
  npc.m_pFlightEngine->SetSpec(&still);
  aoa.m_fPitchLoad = aoa.m_fTurnLoad = 0.15f;
  Tilt(0.3f, 0.3f);
  aoa.Update(0.5f);
  EXPECT_FLOAT_EQ(aoa.m_fPitchLoad, 0.05f);
  EXPECT_FLOAT_EQ(aoa.m_fTurnLoad, 0.05f);
  aoa.Update(0.5f);
  EXPECT_FLOAT_EQ(aoa.m_fPitchLoad, 0.0f);
  EXPECT_FLOAT_EQ(aoa.m_fTurnLoad, 0.0f);
}

// The aircraft's own component, stepped by its frame step from the pose its engine wrote.
TEST_F(AoaTest, TheAircraftsFrameStepMeasuresItsNextPoseWhileInPlay) {
  COrv7Obj_AOA& own = npc.m_aoa;
  EXPECT_EQ(own.m_pOwner, &npc);
  COrv7FlightEngineNpc& engine = *npc.m_pFlightEngine;
  // A pitch rate the engine keeps (x 0.8 a step without input) turns the next pose: the motion
  // rotation is the engine's, and the load follows the rate over the limit 2.
  npc.m_current.m_vPosition = {0.0f, 500.0f, 0.0f, 1.0f};
  engine.m_pitchRate = 0.0625f;
  npc.UpdateLogic(0.5f, 0);
  EXPECT_FLOAT_EQ(npc.m_mtxMotion.row[1].z, engine.m_pose.m_mtxRotation.row[1].z);
  EXPECT_FLOAT_EQ(npc.m_next.m_mtxRotation.row[1].z, engine.m_pose.m_mtxRotation.row[1].z);
  EXPECT_NEAR(std::fabs(npc.m_mtxMotion.row[1].z), std::sin(0.025f), 1e-6f);
  EXPECT_NEAR(own.m_fPitchLoad, 0.05f, 1e-6f);
  // Flat-turning aircraft (the engine's record) and aircraft out of play keep their loads.
  own.m_fPitchLoad = 0.5f;
  NpcFlightSpec flat = spec;
  flat.uFlags = NpcFlightSpec::kFlatYaw;
  engine.SetSpec(&flat);
  npc.UpdateLogic(0.5f, 0);
  EXPECT_FLOAT_EQ(own.m_fPitchLoad, 0.5f);
  engine.SetSpec(&spec);
  npc.m_life.m_uFlags |= COrv7Obj_Life::kDead;
  npc.UpdateLogic(0.5f, 0);
  EXPECT_FLOAT_EQ(own.m_fPitchLoad, 0.5f);
  // A reset clears the loads and takes the unit's flight path (none without a unit).
  int32_t nPath = 0;
  npc.m_pFlightPath = &nPath;
  npc.Reset();
  EXPECT_FLOAT_EQ(own.m_fPitchLoad, 0.0f);
  EXPECT_FLOAT_EQ(own.m_fTurnLoad, 0.0f);
  EXPECT_EQ(npc.m_pFlightPath, nullptr);
}

}  // namespace
