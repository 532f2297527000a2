// The HUD parameters: flags, blink, distance alpha, damage directions, flash, shake and nose.
#include <gtest/gtest.h>

#include <cmath>

#include "game/hud/HudParameter.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjManager.h"
#include "render/RenderTexturePool.h"

namespace {

class Player : public ORV::COrv7ObjBase {
public:
  bool IsPlayer() const override { return true; }
};

// The player stands at the origin with identity axes on side 1, so directions and nose offsets can
// be read straight from the axes. It is a fixture member that the global manager merely points to.
class HudParameterTest : public ::testing::Test {
protected:
  void SetUp() override {
    ORV::SetCurrentObjManager(ORV::GetObjManager(0));
    player.m_nSide = 1;
    player.m_nObjId = 7;
    player.m_current.m_vPosition = {0.0f, 0.0f, 0.0f, 1.0f};
    player.m_current.m_mtxRotation.row[0] = {1, 0, 0, 0};
    player.m_current.m_mtxRotation.row[1] = {0, 1, 0, 0};
    player.m_current.m_mtxRotation.row[2] = {0, 0, 1, 0};
    ORV::CurrentObjManager()->SetPlayer(&player);
  }
  void TearDown() override {
    // The player is taken out while the manager is still the current one; otherwise the manager
    // would keep a pointer to a destroyed fixture member.
    ORV::CurrentObjManager()->SetPlayer(nullptr);
    ORV::SetCurrentObjManager(nullptr);
  }
  Player player;
  COrv7HudParameter p;
};

TEST_F(HudParameterTest, DistanceAlphaFollowsTheTable) {
  // A band starts at its lower limit: 1499 still gives 255, 1500 already gives 200. Negative
  // distances and those from 15000 up give 0.
  const struct {
    float fDistance;
    int32_t nAlpha;
  } cases[] = {{-1.0f, 0},    {0.0f, 255},    {1499.0f, 255}, {1500.0f, 200}, {4999.0f, 200},
               {5000.0f, 100}, {10000.0f, 40}, {14999.0f, 40}, {15000.0f, 0},  {1.0e9f, 0}};
  for (const auto& c : cases) EXPECT_EQ(p.GetDistanceAlpha(c.fDistance), c.nAlpha) << c.fDistance;
}

TEST_F(HudParameterTest, TestAndClearClearsEveryBitWhenAnyIsSet) {
  p.SetFlag(0x8u | 0x100u);
  // One matching bit is enough for a result of 1. Bit 0x8 goes, 0x100 lies outside the mask and
  // survives, and a second call finds nothing.
  EXPECT_EQ(p.TestAndClearFlag(0x4u | 0x8u), 1);
  EXPECT_EQ(p.GetFlags(), 0x100u);
  EXPECT_EQ(p.TestAndClearFlag(0x4u | 0x8u), 0);
  // The result holds just the requested bit, not the whole word, which would be 0x102 here.
  EXPECT_EQ(p.SetFlag(0x2u), 0x2u);
  EXPECT_EQ(p.TestFlag(0x3u), 1);
}

TEST_F(HudParameterTest, BlinkAlternatesByPeriod) {
  // Even periods are on, odd ones off: 0.25 s at a period of 0.1 s is in period 2, so on, with a
  // phase of 0.05 s. The samples lie mid-period, away from rounding at the borders.
  const struct {
    float fClock;
    int32_t nOn;
  } cases[] = {{0.0f, 1}, {0.05f, 1}, {0.15f, 0}, {0.25f, 1}, {0.35f, 0}};
  for (const auto& c : cases) {
    p.m_fClock = c.fClock;
    EXPECT_EQ(p.IsBlinkOn(0.1f), c.nOn) << c.fClock;
  }
  p.m_fClock = 0.25f;
  EXPECT_NEAR(p.GetClockPhase(0.1f), 0.05f, 1e-6f);
}

TEST_F(HudParameterTest, AFifthOrATeamMatesHitAddsNothing) {
  ORV::COrv7ObjBase enemy, mate;
  enemy.m_nSide = 2;
  // The enemy is 100 m behind the player on z, so the stored direction towards the player is +z.
  enemy.m_current.m_vPosition = {0.0f, 0.0f, -100.0f, 1.0f};
  mate.m_nSide = 1;
  const zylib::Vector4 zero = {0, 0, 0, 0};
  EXPECT_EQ(p.AddDamageDirection(&mate, zero, 1), 0);
  EXPECT_EQ(p.AddDamageDirection(nullptr, zero, 1), 0) << "no attacker and no direction";
  // Repeated hits by the same attacker are not merged; each takes one of the four entries.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(p.AddDamageDirection(&enemy, zero, 1), 1);
  EXPECT_EQ(p.AddDamageDirection(&enemy, zero, 1), 0);
  EXPECT_EQ(p.GetDamageDirectionCount(), 4);
  zylib::Vector4 d{};
  ASSERT_EQ(p.GetDamageDirection(0, &d), 1);
  EXPECT_NEAR(d.z, 1.0f, 1e-6f) << "from the attacker towards the player, unit length";
  EXPECT_NEAR(std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z), 1.0f, 1e-6f);
  // One expires after the lifetime, then the next hit is taken.
  p.Update(1.7f, 0);
  EXPECT_EQ(p.GetDamageDirectionCount(), 0);
  // Without an attacker, an explicit direction is enough and the id is stored as -1. The last
  // argument of 0 makes the entry ageless, so it survives the 5 s update below.
  EXPECT_EQ(p.AddDamageDirection(nullptr, {0.0f, 1.0f, 0.0f, 0.0f}, 0), 1);
  EXPECT_EQ(p.GetDamageEntry(0).nAttackerId, -1);
  p.Update(5.0f, 0);
  EXPECT_EQ(p.GetDamageDirectionCount(), 1) << "an entry without ageing stays";
  // An index past the last entry is refused with 0 and removes nothing.
  EXPECT_EQ(p.RemoveDamageDirection(4), 0);
  EXPECT_EQ(p.RemoveDamageDirection(0), 1);
  EXPECT_EQ(p.GetDamageDirection(0, &d), 0);
}

TEST_F(HudParameterTest, TheFlashLastsJustOverTwoSecondsAndTheShakeDecaysOverThree) {
  p.StartDamageFlash();
  // A step of zero evaluates the shake without ageing it: the full 3 s timer gives 3 / 3 * 9 + 1 =
  // 10.
  p.Update(0.0f, 0);
  EXPECT_FLOAT_EQ(p.GetShakeBoost(), 10.0f);
  // Steps of 0.25 s add up without rounding error. After 2.0 s the shake has 1.0 s left, which
  // gives a boost of 4.
  for (int i = 0; i < 8; ++i) p.Update(0.25f, 0);
  EXPECT_EQ(p.TestFlag(0x2000u), 1) << "2.0 s: still flashing";
  EXPECT_FLOAT_EQ(p.GetShakeBoost(), 1.0f / 3.0f * 9.0f + 1.0f);
  p.Update(0.25f, 0);
  EXPECT_EQ(p.TestFlag(0x2000u), 0);
  for (int i = 0; i < 3; ++i) p.Update(0.25f, 0);
  EXPECT_FLOAT_EQ(p.GetShakeBoost(), 1.0f);
  p.StartDamageFlash();
  p.SetFlag(0x200000u);
  p.Update(0.0f, 0);
  EXPECT_FLOAT_EQ(p.GetShakeBoost(), 1.0f) << "no amplification while 0x200000 is set";
  p.ClearFlag(0x200000u);
  // The clock keeps running in mode 2: 3.0 s from the steps above plus this second make 4.0.
  p.Update(1.0f, 2);
  EXPECT_FLOAT_EQ(p.m_fShakeTimer, 3.0f) << "mode 2 holds the shake and the flash";
  EXPECT_FLOAT_EQ(p.m_fClock, 4.0f);
}

TEST_F(HudParameterTest, ANoseBehindTheCameraGivesTheNoValue) {
  COrv7CameraSet& set = COrv7CameraSet::GetInstance();
  // The camera set is shared by the whole process, so both matrices are saved here and put back at
  // the end.
  const zylib::Matrix44 saved = set.m_mtxTransform;
  set.m_mtxTransform = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
  const zylib::Matrix44 savedVp = set.m_mtxViewProjection;
  set.m_mtxViewProjection = set.m_mtxTransform;
  p.Update(0.016f, 0);
  EXPECT_FLOAT_EQ(p.m_afNoseOffset[0], 0.0f);
  EXPECT_FLOAT_EQ(p.m_afNoseOffset[1], 0.0f);
  // Turning the forward row round puts the nose behind the identity camera, where both offsets
  // become the marker value 99999.
  player.m_current.m_mtxRotation.row[2] = {0, 0, -1, 0};
  p.Update(0.016f, 0);
  EXPECT_EQ(p.m_afNoseOffset[0], 99999.0f);
  EXPECT_EQ(p.m_afNoseOffset[1], 99999.0f);
  set.m_mtxTransform = saved;
  set.m_mtxViewProjection = savedVp;
}

TEST_F(HudParameterTest, ARetryKeepsTheClockAndTheRadarFix) {
  p.m_fClock = 9.0f;
  p.FixRadarCenter(10.0f, 20.0f);
  p.SetGunTargetId(50000);
  // A retry drops the flags and the gun target but keeps the clock and the fixed radar centre. The
  // full clear below resets those two as well.
  p.ClearForRetry();
  EXPECT_FLOAT_EQ(p.m_fClock, 9.0f);
  EXPECT_FLOAT_EQ(p.m_afFixedRadarCentre[1], 20.0f);
  EXPECT_EQ(p.GetFlags(), 0u);
  EXPECT_EQ(p.m_nGunTargetId, 0);
  p.Clear();
  EXPECT_FLOAT_EQ(p.m_fClock, 0.0f);
  EXPECT_FLOAT_EQ(p.m_afFixedRadarCentre[1], 0.0f);
  EXPECT_FLOAT_EQ(p.GetRadarRange(3), 15000.0f);
  EXPECT_FLOAT_EQ(p.GetHeliRadarRange(1), 150.0f);
}

}  // namespace
