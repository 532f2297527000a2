/*
 * Runs the replay shots that fly past, circle or ride on the aircraft and checks when they end,
 * how far they bank and where they place the eye. A shot is reset, which draws its random
 * placement, and then updated frame by frame; Update answers 0 while it runs, 1 when it has ended
 * and 2 when it cannot run. Loops over seeds repeat a check for different draws.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "game/camera/CameraReplayTestWorld.h"
#include "game/camera/CameraReplayFree.h"
#include "game/camera/CameraReplayPass.h"

using zylib::Vector4;

namespace {

class ReplayFlyByTest : public ::testing::Test {
protected:
  void SetUp() override {
    legacy.pPlayer = &player;
    player.m_current.m_vPosition = {0.0f, 1000.0f, 0.0f, 1.0f};
    // Gives the shots a replay record to start from.
    replay.Add(0, 0.0f);
    zylib::RandSeed(3);
    SetReplayWobbleEnabled(true);
  }
  camerafakes::CorePlayerFake player;
  camerafakes::LegacyWorld legacy;
  camerafakes::ReplayWorld world;
  camerafakes::ReplayFake replay;
};

// Runs a shot at 0.034 s a frame until it stops; the elapsed time at the end.
float RunUntilEnd(COrv7CameraReplay* pShot, float* pMaxRoll = nullptr) {
  // 1000 frames make 34 s, far past the 6 s limit, so a shot that never stops yields -2 instead of
  // hanging the test.
  for (int32_t n = 0; n < 1000; ++n) {
    const int32_t s = pShot->Update(0.034f);
    if (pMaxRoll) {
      zylib::EulerAngles e;
      zylib::MatrixToEulerAngles(&e, pShot->m_locator.m_mtxRotation);
      *pMaxRoll = std::max(*pMaxRoll, std::fabs(e.roll));
    }
    // A shot that cannot run yields -1, which fails a lower bound on the time just as -2 does.
    if (s != 0) return s == 1 ? pShot->m_fElapsed : -1.0f;
  }
  return -2.0f;
}

}  // namespace

TEST_F(ReplayFlyByTest, WithoutMissileTheShotEndsAtSixSeconds) {
  COrv7CameraPassFront front;
  COrv7CameraPassFix fix;
  COrv7CameraPassFollow follow;
  for (COrv7CameraPass* p : {static_cast<COrv7CameraPass*>(&front), static_cast<COrv7CameraPass*>(&fix),
                             static_cast<COrv7CameraPass*>(&follow)}) {
    p->Reset();
    ASSERT_EQ(p->m_uPassFlags & COrv7CameraPass::kCannotRun, 0u) << p->GetPassKind();
    const float t = RunUntilEnd(p);
    EXPECT_GE(t, 6.0f) << p->GetPassKind();
    // The shot must stop on the first frame at or past 6 s: 176 frames give 5.984 s and 177 give
    // 6.018 s.
    EXPECT_LT(t - 0.034f, 6.0f) << p->GetPassKind();
  }
}

TEST_F(ReplayFlyByTest, FixAndFollowBankAtMostTwentyDegrees) {
  for (uint32_t seed = 1; seed < 12; ++seed) {
    zylib::RandSeed(seed);
    COrv7CameraPassFix fix;
    COrv7CameraPassFollow follow;
    for (COrv7CameraPass* p : {static_cast<COrv7CameraPass*>(&fix), static_cast<COrv7CameraPass*>(&follow)}) {
      p->Reset();
      // Written after Reset, so that the reset cannot replace it.
      p->m_fBankRate = 2.0f;  // far beyond any draw
      float fRoll = 0.0f;
      RunUntilEnd(p, &fRoll);
      // The limit is about 0.349 rad; the small addition allows for float rounding.
      EXPECT_LE(std::fabs(p->m_fRoll), 20.0f * 0.017453292f + 1e-5f) << seed;
    }
  }
}

TEST_F(ReplayFlyByTest, FrontEyeLiesWithinItsDistance) {
  for (uint32_t seed = 1; seed < 20; ++seed) {
    zylib::RandSeed(seed);
    COrv7CameraPassFront front;
    front.Reset();
    const float l = std::sqrt(front.m_vOffset.x * front.m_vOffset.x + front.m_vOffset.y * front.m_vOffset.y +
                              front.m_vOffset.z * front.m_vOffset.z);
    EXPECT_LE(l, 50.0f) << seed;
  }
}

TEST_F(ReplayFlyByTest, NoFuturePoseCannotRun) {
  replay.bPoses = false;
  COrv7CameraPassFix fix;
  fix.Reset();
  EXPECT_EQ(fix.Update(0.034f), 2);
}

TEST_F(ReplayFlyByTest, AllDegEndsInsideItsNearDistance) {
  SetReplayWobbleEnabled(false);
  COrv7CameraAllDeg shot;
  shot.Reset();
  // Overwrites the drawn offset to probe both sides of the near distance: the shot goes on from
  // 16.2 and ends from 16.0.
  shot.m_vOffset = {0.0f, 0.0f, 16.2f, 0.0f};
  EXPECT_EQ(shot.Update(0.034f), 0);
  shot.m_vOffset = {0.0f, 0.0f, 16.0f, 0.0f};
  EXPECT_EQ(shot.Update(0.034f), 1);
  // Restarts the clock and the offset, so the end at 5.9 + 0.1 = 6 s comes from time and not from
  // distance.
  shot.Reset();
  EXPECT_NEAR(std::sqrt(shot.m_vOffset.x * shot.m_vOffset.x + shot.m_vOffset.y * shot.m_vOffset.y +
                        shot.m_vOffset.z * shot.m_vOffset.z),
              23.0f, 1e-3f);
  EXPECT_EQ(shot.Update(5.9f), 0);
  EXPECT_EQ(shot.Update(0.1f), 1) << "6 s";
}

TEST_F(ReplayFlyByTest, FrontRearAlternates) {
  // One object serves all the rounds, because the side has to carry over from one Reset to the
  // next.
  COrv7CameraFrontRear shot;
  float fLast = 0.0f;
  for (int32_t n = 0; n < 6; ++n) {
    shot.Reset();
    EXPECT_FLOAT_EQ(std::fabs(shot.m_vOffset.z), 20.0f);
    // The first round has no predecessor, so either sign is accepted there.
    if (n > 0) EXPECT_EQ(shot.m_vOffset.z, -fLast) << n;
    fLast = shot.m_vOffset.z;
  }
}

TEST_F(ReplayFlyByTest, OnBoardNearGroundAvoidsTheLowViews) {
  // Puts the ground 5 below the player's height of 1000.
  legacy.fGround = 995.0f;
  COrv7CameraOnBoard shot;
  for (uint32_t seed = 1; seed < 40; ++seed) {
    zylib::RandSeed(seed);
    shot.Reset();
    EXPECT_NE(shot.m_nView, 0) << seed;
    EXPECT_NE(shot.m_nView, 4) << seed;
  }
}

TEST_F(ReplayFlyByTest, PlacementFailuresCannotRun) {
  COrv7CameraGround ground;
  ground.Reset();
  EXPECT_EQ(ground.Update(0.034f), 2) << "no other aircraft";
  COrv7CameraGroundObj groundObj;
  groundObj.Reset();
  EXPECT_EQ(groundObj.Update(0.034f), 2);
  COrv7CameraShootDown shootDown;
  // Handing over a start time is not enough; the shot also needs a target.
  shootDown.HandOver(1.0f);
  EXPECT_EQ(shootDown.Update(0.034f), 2) << "no target";
  COrv7CameraHiTurn hiTurn;
  hiTurn.Reset();
  // Shows that the shot runs with poses, so the 2 below is due to their removal.
  EXPECT_EQ(hiTurn.Update(0.034f), 0);
  replay.bPoses = false;
  hiTurn.Reset();
  EXPECT_EQ(hiTurn.Update(0.034f), 2);
}
