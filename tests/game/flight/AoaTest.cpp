// The AI aircraft's manoeuvring loads.
#include <gtest/gtest.h>

#include <cmath>

#include "game/ai/ObjAircraftNpc2.h"
#include "game/flight/FlightEngineBase.h"
#include "game/object/ObjAOA.h"

namespace {

using namespace ORV;

// Three different rates, so a load divided by the wrong one shows: the pitch load of 0.05 below
// needs the 2, and the 4 would halve it.
struct Engine : COrv7FlightEngineBase {
  float GetRotRate0() override { return 2.0f; }
  float GetRotRate1() override { return 4.0f; }
  float GetRotRate2() override { return 1.0f; }
};

class AoaTest : public ::testing::Test {
protected:
  void SetUp() override {
    npc.m_pFlightEngine = &engine;
    npc.m_current.m_mtxRotation.SetIdentity();
    npc.m_mtxMotion.SetIdentity();
    aoa.SetOwner(&npc);
  }
  // The motion rotation's up row tilted forward (pitch) or sideways (turn) by a radians.
  void Tilt(float fPitch, float fTurn) {
    // Only the up row is written; the other rows stay identity. With one angle at zero the row has
    // unit length, and the sign of each sine gives the direction.
    npc.m_mtxMotion.row[1] = {std::sin(fTurn), std::cos(fPitch) * std::cos(fTurn), std::sin(fPitch), 0.0f};
  }
  Engine engine;
  COrv7ObjAircraftNpc2 npc;
  COrv7Obj_AOA aoa;
};

TEST_F(AoaTest, LoadsFollowTheRatesByAtMostOneStep) {
  EXPECT_FLOAT_EQ(aoa.m_fPitchLoad, 0.0f);
  EXPECT_FLOAT_EQ(aoa.m_fTurnLoad, 0.0f);
  Tilt(0.025f, 0.0f);  // pitch rate 0.05 over rate limit 2: target 0.05, within one step
  // Over the 0.5 s step the tilt of 0.025 is a rate of 0.05. That over the limit of 2 is 0.025, so
  // the expected load of 0.05 is twice the ratio.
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
  // The load falls by 0.1 in 1/60 s, as much as it climbs in a 0.5 s step above: the step counts
  // calls, not time.
  aoa.Update(1.0f / 60.0f);
  EXPECT_NEAR(aoa.m_fPitchLoad, 0.25f, 1e-6f);
  EXPECT_NEAR(aoa.m_fTurnLoad, 0.1f, 1e-6f);
  // The pitch load goes from 0.25 to 0.15, 0.05 and then 0, not to -0.05; the remaining calls must
  // leave it there.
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
  // With a step of 0.5 s this tilt would raise the load to 0.6, so an unchanged 0.5 shows that
  // Update did nothing.
  Tilt(0.5f, 0.0f);
  aoa.Update(0.0f);
  EXPECT_FLOAT_EQ(aoa.m_fPitchLoad, 0.5f);
  npc.m_pFlightEngine = nullptr;
  aoa.Update(0.5f);
  EXPECT_FLOAT_EQ(aoa.m_fPitchLoad, 0.5f);
  COrv7ObjBase other;
  aoa.SetOwner(&other);
  aoa.Update(0.5f);
  EXPECT_FLOAT_EQ(aoa.m_fPitchLoad, 0.5f);
  aoa.ClearPitchLoad();
  EXPECT_FLOAT_EQ(aoa.m_fPitchLoad, 0.0f);
}

}  // namespace
