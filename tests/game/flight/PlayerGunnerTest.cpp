// The gunner seat base: no flight of its own, the crash timers, the crash motion laid over the
// transform and the carrier curve.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/motion/MotionCurve.h"
#include "game/object/core/IntersectManager.h"
#include "game/object/core/ObjManager.h"
#include "game/object/ObjMissionItem.h"
#include "game/object/ObjPlayerGunner.h"
#include "save/SettingParamList.h"

namespace {

using ORV::COrv7ObjPlayerGunner;
using zylib::Vector4;

constexpr float kPlayerGunnerDt = 1.0f / 60.0f;
// The sine of 45 degrees: a quaternion holds half the angle, so this as y stands for a turn of 90
// degrees.
constexpr float kHalf = 0.70710677f;

// A crash block: frame time 1 s, three frames: the start, 10 m along x turned 90 degrees about
// y, and the same again (so time 1 is still inside the track).
std::vector<uint8_t> CrashBlock(int32_t nFrames = 3) {
  std::vector<uint8_t> b(24 + 28 * 3, 0);
  // Writes as many bytes as the value's type has, so callers must pass exactly int32_t or float.
  auto put = [&](size_t at, auto v) { std::memcpy(b.data() + at, &v, sizeof(v)); };
  put(0, int32_t{77});
  put(4, nFrames);
  put(8, 1.0f);
  for (int32_t i = 0; i < 3; ++i) {
    const size_t f = 24 + 28 * static_cast<size_t>(i);
    put(f, i == 0 ? 0.0f : 10.0f);
    // The w left out follows from the unit length: the root of 1 - 0.5 is again 0.7071, which
    // makes the 90 degrees.
    put(f + 16, i == 0 ? 0.0f : kHalf);  // y of the quaternion; w is left out (index 3)
    put(f + 24, int32_t{3});
  }
  return b;
}

std::vector<uint8_t> g_item;
bool g_bItemPresent = true;

void* FakeFindItem(uint32_t uItem, size_t* pnSize) {
  *pnSize = 0;
  if (uItem != COrv7ObjPlayerGunner::kCrashMotionItem || !g_bItemPresent) return nullptr;
  *pnSize = g_item.size();
  return g_item.data();
}

// The x position equals the frame asked for, so a test can read the frame straight from the seat.
// The height of 100 shows that the pose came from the curve.
class LineCurve : public ORV::COrv7MotionCurve {
public:
  void Evaluate(float fFrame, Vector4* pPosition, Vector4* pRotation) const override {
    *pPosition = {fFrame, 100.0f, 0.0f, 1.0f};
    *pRotation = {0.0f, 0.0f, 0.0f, 1.0f};
  }
};

class PlayerGunnerTest : public ::testing::Test {
protected:
  void SetUp() override {
    GetCurrentSettingParamList().Clear();
    g_item = CrashBlock();
    g_bItemPresent = true;
    ORV::MissionItemLookup() = &FakeFindItem;
    ORV::SetCurrentObjManager(manager.get());
    manager->SetPlayer(&seat);
    manager->RegisterObj(&seat, ORV::kObjIdAnyFree);
    intersect.Setup();
    ORV::COrv7IntersectManager::SetInstance(&intersect);
    seat.m_attribute.m_uFlags |= ORV::COrv7Obj_Attribute::kListed;
    seat.Reset();
    seat.Restart();
    seat.m_current.m_mtxRotation.SetIdentity();
    seat.m_current.m_vPosition = {0.0f, 0.0f, 0.0f, 1.0f};
    // Both locators start out equal, so the first movement step has no jump to carry over.
    seat.m_next.Assign(seat.m_current);
  }
  void TearDown() override {
    ORV::MissionItemLookup() = &ORV::FindCurrentMissionItem;
    ORV::COrv7IntersectManager::SetInstance(nullptr);
    intersect.Release();
    manager->UnregisterObj(&seat, seat.m_nObjId);
    manager->SetPlayer(nullptr);
    ORV::SetCurrentObjManager(nullptr);
  }
  // Runs the whole chain of a frame in the manager's place, with the intersect step first. Tests
  // of the timers call UpdateLogic directly instead.
  void Frame(float dt = kPlayerGunnerDt) {
    intersect.BeginFrame();
    seat.Update(dt);
    seat.UpdateMovement(dt);
    seat.UpdateAfterMove(dt);
    seat.UpdateTransform(false);
  }
  // Sets the dead bit directly and so goes round OnDamage; the kill itself starts no crash motion.
  void Kill() { seat.m_life.m_uFlags |= 0x1u; }

  std::unique_ptr<ORV::COrv7ObjManager> manager = std::make_unique<ORV::COrv7ObjManager>();
  ORV::COrv7IntersectManager intersect;
  COrv7ObjPlayerGunner seat;
};

TEST_F(PlayerGunnerTest, IsKindFiveAndAPlayerPlane) {
  EXPECT_EQ(seat.GetKind(), ORV::kObjKindPlayerGunner);
  EXPECT_EQ(ORV::COrv7ObjPlayerPlane::From(&seat), &seat);
  EXPECT_EQ(seat.GetEngineLocatorA(), &seat.m_current);
}

TEST_F(PlayerGunnerTest, NeverStepsTheFlightEngine) {
  seat.SetMoveSpeed(150.0f);
  const Vector4 pose = seat.m_engine.m_pose.m_vPosition;
  const float fSpeed = seat.m_engine.m_speed;
  // Sixty frames are one second, in which a plane at speed 150 would have moved far. The frame
  // time is still recorded although nothing flies.
  for (int i = 0; i < 60; ++i) Frame();
  EXPECT_FLOAT_EQ(seat.m_current.m_vPosition.x, 0.0f);
  EXPECT_FLOAT_EQ(seat.m_current.m_vPosition.y, 0.0f);
  EXPECT_FLOAT_EQ(seat.m_current.m_vPosition.z, 0.0f);
  EXPECT_FLOAT_EQ(seat.m_engine.m_pose.m_vPosition.z, pose.z);
  EXPECT_FLOAT_EQ(seat.m_engine.m_speed, fSpeed);
  EXPECT_FLOAT_EQ(seat.m_fFrameTime, kPlayerGunnerDt);
}

TEST_F(PlayerGunnerTest, DelayGrowsWithTheDistanceOfTheCause) {
  seat.StartCrashMotion({250.0f, 0.0f, 0.0f, 1.0f}, 1.0f, 1.0f);
  ASSERT_TRUE(seat.m_bCrashActive);
  // One second for each 100 m: a cause 250 m away gives 2.5.
  EXPECT_FLOAT_EQ(seat.m_fCrashDelay, 2.5f);
  // A second start while it runs is ignored.
  seat.StartCrashMotion({0.0f, 0.0f, 0.0f, 1.0f}, 0.5f, 2.0f);
  EXPECT_FLOAT_EQ(seat.m_fCrashDelay, 2.5f);
  EXPECT_FLOAT_EQ(seat.m_fCrashStrength, 1.0f);

  COrv7ObjPlayerGunner near;
  near.m_current.m_vPosition = {5.0f, 6.0f, 7.0f, 1.0f};
  near.StartCrashMotion({5.0f, 6.0f, 7.0f, 1.0f}, 1.0f, 1.0f);
  EXPECT_FLOAT_EQ(near.m_fCrashDelay, 0.0f);
  // Without a delay the very first step counts in full towards the crash time.
  near.StepCrashTimer(kPlayerGunnerDt);
  EXPECT_FLOAT_EQ(near.m_fCrashTime, kPlayerGunnerDt);
}

TEST_F(PlayerGunnerTest, StrengthIsClampedAndZeroStartsNothing) {
  struct Case {
    float fStrength;
    bool bActive;
    float fKept;
  };
  for (const Case& c : {Case{1.5f, true, 1.0f}, Case{0.0f, false, 1.0f}, Case{-1.0f, false, 1.0f},
                        Case{0.25f, true, 0.25f}, Case{NAN, false, 1.0f}}) {
    // A running crash motion refuses a new start, so each case needs a fresh seat. Restart also
    // sets the strength back to 1, which is the value kept when a start is refused.
    seat.Restart();
    seat.StartCrashMotion({0.0f, 0.0f, 0.0f, 1.0f}, c.fStrength, 1.0f);
    EXPECT_EQ(seat.m_bCrashActive != 0, c.bActive) << c.fStrength;
    EXPECT_FLOAT_EQ(seat.m_fCrashStrength, c.fKept) << c.fStrength;
  }
}

TEST_F(PlayerGunnerTest, MissingOrOversizedItemStartsNothing) {
  g_bItemPresent = false;
  seat.StartCrashMotion({0.0f, 0.0f, 0.0f, 1.0f}, 1.0f, 1.0f);
  EXPECT_FALSE(seat.m_bCrashActive);
  g_bItemPresent = true;
  // Four frames claimed, three in the item.
  g_item = CrashBlock(4);
  // The claimed size is checked against the item's real size before the block is kept, so nothing
  // is read past its end.
  seat.StartCrashMotion({0.0f, 0.0f, 0.0f, 1.0f}, 1.0f, 1.0f);
  EXPECT_FALSE(seat.m_bCrashActive);
  EXPECT_EQ(seat.m_pCrashMotion, nullptr);
  // A non-finite cause starts nothing either.
  g_item = CrashBlock();
  // The delay comes from the distance, and an infinite one would never run out.
  seat.StartCrashMotion({INFINITY, 0.0f, 0.0f, 1.0f}, 1.0f, 1.0f);
  EXPECT_FALSE(seat.m_bCrashActive);
}

TEST_F(PlayerGunnerTest, StrengthScalesDisplacementAndRotation) {
  for (float s : {1.0f, 0.5f}) {
    seat.Restart();
    seat.StartCrashMotion({0.0f, 0.0f, 0.0f, 1.0f}, s, 1.0f);
    // Set by hand to skip the timer. With one second per frame this is exactly frame 1, so s = 0.5
    // gives x = 1 + 5 = 6 and a turn of 45 degrees.
    seat.m_fCrashTime = 1.0f;
    zylib::CZyLocator loc;
    loc.m_mtxRotation.SetIdentity();
    loc.m_vPosition = {1.0f, 2.0f, 3.0f, 0.0f};
    seat.ApplyCrashMotion(&loc);
    EXPECT_NEAR(loc.m_vPosition.x, 1.0f + 10.0f * s, 1e-4f) << s;
    EXPECT_NEAR(loc.m_vPosition.y, 2.0f, 1e-5f);
    EXPECT_FLOAT_EQ(loc.m_vPosition.w, 1.0f);
    // Turned about y by s x 90 degrees: the forward row's z is the cosine of the angle.
    const float fAngle = s * 1.5707964f;
    EXPECT_NEAR(loc.m_mtxRotation.row[2].z, std::cos(fAngle), 1e-4f) << s;
    // Only the size of the sine is compared, so the check does not depend on the sense of the
    // turn.
    EXPECT_NEAR(std::fabs(loc.m_mtxRotation.row[2].x), std::sin(fAngle), 1e-4f) << s;
    EXPECT_NEAR(loc.m_mtxRotation.row[1].y, 1.0f, 1e-4f);
    EXPECT_TRUE(seat.m_bCrashActive);
  }
}

TEST_F(PlayerGunnerTest, EndOfTheBlockIsAppliedOnceAndStops) {
  seat.StartCrashMotion({0.0f, 0.0f, 0.0f, 1.0f}, 1.0f, 0.5f);
  // The crash time is multiplied by the speed: 10 * 0.5 = 5 s lies past the end, so the last
  // frame's 10 m is used.
  seat.m_fCrashTime = 10.0f;  // 5 s into a 3 s track
  zylib::CZyLocator loc;
  loc.m_mtxRotation.SetIdentity();
  loc.m_vPosition = {0.0f, 0.0f, 0.0f, 1.0f};
  seat.ApplyCrashMotion(&loc);
  EXPECT_NEAR(loc.m_vPosition.x, 10.0f, 1e-4f);
  EXPECT_FALSE(seat.m_bCrashActive);
  // The motion has ended, so this call must change nothing; a second displacement would give 20.
  seat.ApplyCrashMotion(&loc);
  EXPECT_NEAR(loc.m_vPosition.x, 10.0f, 1e-4f);
}

TEST_F(PlayerGunnerTest, HalfSecondDelayThenCountsWhileDying) {
  seat.StartCrashMotion({50.0f, 0.0f, 0.0f, 1.0f}, 1.0f, 1.0f);
  ASSERT_FLOAT_EQ(seat.m_fCrashDelay, 0.5f);
  // 29 frames are 0.483 s, just short of the delay of 0.5 s; two more make 0.517 s and the crash
  // time begins to run.
  for (int i = 0; i < 29; ++i) seat.UpdateLogic(kPlayerGunnerDt, 0);
  EXPECT_FLOAT_EQ(seat.m_fCrashTime, 0.0f);
  for (int i = 0; i < 2; ++i) seat.UpdateLogic(kPlayerGunnerDt, 0);
  EXPECT_GT(seat.m_fCrashTime, 0.0f);
  EXPECT_FLOAT_EQ(seat.m_fCrashDelay, 0.0f);
  const float fBefore = seat.m_fCrashTime;
  Kill();
  // The logic step is not called here. For a dead seat PostMoveCheck moves the timer on, or the
  // crash motion would stand still as soon as the seat dies.
  for (int i = 0; i < 10; ++i) seat.PostMoveCheck(kPlayerGunnerDt);
  EXPECT_NEAR(seat.m_fCrashTime, fBefore + 10.0f * kPlayerGunnerDt, 1e-5f);
}

TEST_F(PlayerGunnerTest, DeadSeatIgnoresCinemaPosesButFollowsItsCurve) {
  LineCurve curve;
  zylib::CZyLocator pose;
  pose.m_mtxRotation.SetIdentity();
  pose.m_vPosition = {3.0f, 4.0f, 5.0f, 1.0f};
  // Gives the seat a frame time first. Restart leaves it at 0, and the velocity below is the
  // distance divided by it: 3 / (1/60) = 180.
  seat.UpdateLogic(kPlayerGunnerDt, 0);
  seat.SetCinemaPose(pose, &curve, 60.0f);
  EXPECT_EQ(seat.m_pPathMotion, &curve);
  // The curve runs at 30 frames per second, so frame 60 is kept as 2 s.
  EXPECT_FLOAT_EQ(seat.m_fPathTime, 2.0f);
  EXPECT_FLOAT_EQ(seat.m_current.m_vPosition.x, 3.0f);
  EXPECT_NEAR(seat.m_vVelocity.x, 3.0f / kPlayerGunnerDt, 1e-2f);

  Kill();
  pose.m_vPosition = {-50.0f, 0.0f, 0.0f, 1.0f};
  // The call passes no curve either; a dead seat must keep the one it has, or it would have
  // nothing to follow.
  seat.SetCinemaPose(pose, nullptr, 0.0f);
  EXPECT_EQ(seat.m_pPathMotion, &curve);
  EXPECT_FLOAT_EQ(seat.m_current.m_vPosition.x, 3.0f);

  // One more second makes 3 s, which is frame 90 and so x = 90.
  seat.UpdateMotionPath(1.0f);
  EXPECT_FLOAT_EQ(seat.m_fPathTime, 3.0f);
  EXPECT_FLOAT_EQ(seat.m_current.m_vPosition.x, 90.0f);
  EXPECT_FLOAT_EQ(seat.m_current.m_vPosition.y, 100.0f);
}

TEST_F(PlayerGunnerTest, CurveWithCrashMotionLaidOver) {
  LineCurve curve;
  zylib::CZyLocator pose;
  pose.m_mtxRotation.SetIdentity();
  pose.m_vPosition = {0.0f, 0.0f, 0.0f, 1.0f};
  seat.SetCinemaPose(pose, &curve, 0.0f);
  seat.StartCrashMotion(seat.m_current.m_vPosition, 1.0f, 1.0f);
  seat.m_fCrashTime = 1.0f;
  // Half a second is frame 15, so the curve gives x = 15. The crash motion then adds its 10 on top
  // instead of replacing the curve's pose.
  seat.UpdateMotionPath(0.5f);
  EXPECT_NEAR(seat.m_current.m_vPosition.x, 15.0f + 10.0f, 1e-3f);
}

TEST_F(PlayerGunnerTest, RestartResetsTheBlock) {
  // Strength and speed differ from their starting values, so the checks for 1 prove a real reset.
  seat.StartCrashMotion({0.0f, 0.0f, 0.0f, 1.0f}, 0.5f, 0.4f);
  seat.UpdateLogic(kPlayerGunnerDt, 0);
  seat.Restart();
  EXPECT_FALSE(seat.m_bCrashActive);
  EXPECT_FLOAT_EQ(seat.m_fCrashStrength, 1.0f);
  EXPECT_FLOAT_EQ(seat.m_fCrashSpeed, 1.0f);
  EXPECT_FLOAT_EQ(seat.m_fCrashTime, 0.0f);
  EXPECT_FLOAT_EQ(seat.m_fFrameTime, 0.0f);
  EXPECT_EQ(seat.m_pPathMotion, nullptr);
}

}  // namespace
