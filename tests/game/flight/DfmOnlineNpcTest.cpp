#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/math/Random.h"
#include "game/flight/ObjDfmOnlineNpc.h"
#include "game/mission/MissionManager.h"

namespace {

using namespace ORV;
using Npc = COrv7Obj_DfmOnlineNpc;

class DfmOnlineNpcTest : public ::testing::Test {
protected:
  void SetUp() override {
    CreateMissionManager();
    At(10.0f);
  }
  void TearDown() override { DeleteMissionManager(); }
  void At(float t) { g_pMissionManager->m_fMissionTime = t; }
  SEscortSample Sample(float t, float x) {
    SEscortSample s;
    s.fTime = t;
    s.vOffset = {x, 0.0f, 0.0f, 1.0f};
    return s;
  }
  Npc npc;
};

TEST_F(DfmOnlineNpcTest, ResetAndSyncValuesFromAPeer) {
  EXPECT_FLOAT_EQ(npc.m_fChaseDelay, 3.0f);
  EXPECT_EQ(npc.GetSyncValueB(), 0.0f);
  EXPECT_EQ(npc.GetTargetStatus(), 0);
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  struct Case {
    float fIn, fDelay, fInput;
  };
  const Case cases[] = {{2.5f, 2.5f, 1.0f}, {-0.5f, 0.0f, -0.5f}, {25.0f, 10.0f, 1.0f},
                        {nan, 10.0f, 1.0f}, {-inf, 10.0f, 1.0f},  {-3.0f, 0.0f, -1.0f}};
  for (const Case& c : cases) {
    npc.SetSyncValueA(&c.fIn);
    npc.SetSyncValueB(&c.fIn);
    EXPECT_FLOAT_EQ(npc.m_fChaseDelay, c.fDelay) << c.fIn;
    EXPECT_FLOAT_EQ(npc.GetSyncValueB(), c.fInput) << c.fIn;
  }
  npc.SetSyncValueA(nullptr);
  npc.Reset();
  EXPECT_FLOAT_EQ(npc.m_fChaseDelay, 3.0f);
  EXPECT_EQ(npc.GetSyncValueB(), 0.0f);
}

TEST_F(DfmOnlineNpcTest, RollSharesLieInTheirRangeAndAreDrawnAgainAfterOneToThreeSeconds) {
  RandomSeed(7);
  float lo = 1.0f, hi = 0.0f;
  for (int i = 0; i < 400; ++i) {
    npc.StepRollShare(5.0f);  // past any interval
    const float s = npc.m_fRollScale;
    lo = std::fmin(lo, s);
    hi = std::fmax(hi, s);
    EXPECT_GE(s, 0.3f);
    EXPECT_LT(s, 0.7f);
    EXPECT_NEAR(std::round(s * 10000.0f), s * 10000.0f, 1e-2f);
    ASSERT_TRUE(npc.m_rollTimer.IsRunning());
    EXPECT_GE(npc.m_rollTimer.GetTime(), 1.0f);
    EXPECT_LT(npc.m_rollTimer.GetTime(), 3.0f);
  }
  EXPECT_LT(lo, 0.35f);
  EXPECT_GT(hi, 0.65f);
  const float before = npc.m_fRollScale;
  npc.StepRollShare(0.5f);
  EXPECT_EQ(npc.m_fRollScale, before);
  const zylib::Vector4 r = npc.GetRollShare({0.2f, 1.0f, 3.0f});
  EXPECT_FLOAT_EQ(r.z, before * 3.0f);
  EXPECT_FLOAT_EQ(r.x, before * 0.2f);
}

TEST_F(DfmOnlineNpcTest, AJitterOfNoWidthIsZeroAndStillRestartsItsTimer) {
  // The tuning's jitter widths are 0: no step to draw.
  npc.m_vJitter[0] = npc.m_vJitter[1] = 5.0f;
  npc.StepJitter(0.1f);
  EXPECT_EQ(npc.m_vJitter[0], 0.0f);
  EXPECT_EQ(npc.m_vJitter[1], 0.0f);
  ASSERT_TRUE(npc.m_jitterTimer.IsRunning());
  EXPECT_GE(npc.m_jitterTimer.GetTime(), 1.0f);
  const zylib::Vector4 o = npc.GetEscortOffset(1);
  EXPECT_FLOAT_EQ(o.x, -20.0f);
  EXPECT_FLOAT_EQ(o.z, 50.0f);
}

TEST_F(DfmOnlineNpcTest, TheDelayLineGivesAFirstSampleThreeSecondsLaterAndDropsWhenFull) {
  const float dt = 1.0f / 30.0f;
  float firstOut = -1.0f;
  for (int i = 0; i < 120; ++i) {
    const float t = 10.0f + i * dt;
    At(t);
    ASSERT_TRUE(npc.StoreSample(Sample(t, static_cast<float>(i))));
    SEscortSample out;
    if (npc.TakeSample(&out)) {
      firstOut = t;
      EXPECT_FLOAT_EQ(out.vOffset.x, 0.0f);
      break;
    }
  }
  EXPECT_NEAR(firstOut, 13.0f + dt, dt + 1e-4f);
  npc.ClearSamples();
  At(20.0f);
  for (int i = 0; i < Npc::kSamples; ++i) ASSERT_TRUE(npc.StoreSample(Sample(20.0f + i, 0.0f)));
  EXPECT_FALSE(npc.StoreSample(Sample(200.0f, 0.0f)));
  EXPECT_EQ(npc.m_nSampleCount, Npc::kSamples);
}

TEST_F(DfmOnlineNpcTest, ANearTargetAnchorsTheFormationShortOfIt) {
  SEscortSample s = Sample(1.0f, 0.0f);
  s.vOffset = npc.GetEscortOffset(0);
  s.vRoll = {0.0f, 0.0f, 0.25f, 0.0f};
  struct Case {
    float fTargetZ, fExpectZ;
  };
  for (const Case& c : {Case{100.0f, -50.0f + 50.0f}, Case{1000.0f, 50.0f}}) {
    zylib::Vector4 pos;
    float rot[4];
    Npc::PlaceEscort(s, {0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, c.fTargetZ, 1.0f}, &pos, rot);
    EXPECT_NEAR(std::fabs(pos.x), 20.0f, 1e-4f);
    EXPECT_NEAR(pos.y, 0.0f, 1e-4f);
    EXPECT_NEAR(pos.z, c.fExpectZ, 1e-3f);
    EXPECT_FLOAT_EQ(rot[2], 0.25f);
  }
}

}  // namespace
