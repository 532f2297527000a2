/*
 * Puts a player helicopter through its bounce, evasion, wind, gun and maneuver code by setting
 * members directly and reading back what each call leaves. Fixture gives most tests a level
 * helicopter in the air with hand-written tuning data; two tests build a bare one instead. Time
 * passes through the step handed to each update call, so durations are counts of 1/60 s steps.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "game/object/core/ArmsImpactData.h"
#include "game/object/ObjPlayerHeli.h"
#include "fakes/EquipmentSlotFake.h"

namespace {

using namespace ORV;

constexpr float kPlayerHeliDt = 1.0f / 60.0f;

SOrv7HeliData Data() {
  SOrv7HeliData d = {};
  d.fGunPitchUpper = 0.35f;
  d.fGunPitchLower = -0.6f;
  d.fGunYawLimit = 1.0f;
  d.fEvasionChainTime = 6.0f;
  const float cooldown[5] = {1.0f, 1.5f, 2.0f, 2.5f, 3.0f};
  for (int i = 0; i < 5; ++i) d.afEvasionCooldown[i] = cooldown[i];
  d.fBodyRadius = 4.5f;
  d.fMinGroundClearance = 3.0f;
  d.flight.forwardAccel = 15.0f;
  d.flight.forwardDrag = 0.006f;
  return d;
}

struct Fixture {
  Fixture() {
    heli.m_current.m_mtxRotation.SetIdentity();
    heli.m_current.m_vPosition = {0.0f, 200.0f, 0.0f, 1.0f};
    heli.m_next.Assign(heli.m_current);
    // The data go in before Reset, so the reset already runs with them.
    heli.ApplyHeliData(Data());
    heli.Reset();
  }
  COrv7ObjPlayerHeli heli;
};

TEST(PlayerHeliTest, IsAHelicopterPlayerObjectWithItsEngineBound) {
  Fixture f;
  EXPECT_EQ(f.heli.GetKind(), kObjKindPlayerHeli);
  EXPECT_EQ(f.heli.GetCategory(), kObjCategoryHeli);
  EXPECT_EQ(f.heli.m_engine.GetOwner(), &f.heli);
  EXPECT_EQ(COrv7ObjPlayer::From(&f.heli), &f.heli);
  EXPECT_FLOAT_EQ(f.heli.m_fGunPitch, COrv7ObjPlayerHeli::kGunRestPitch);
}

TEST(PlayerHeliTest, WithoutAHelicopterRecordTheDataStayZero) {
  COrv7ObjPlayerHeli heli;
  EXPECT_FALSE(heli.LoadHeliData());
  const float* pf = reinterpret_cast<const float*>(&heli.m_data);
  for (size_t i = 0; i < sizeof(heli.m_data) / 4; ++i) EXPECT_EQ(pf[i], 0.0f) << i;
  EXPECT_EQ(heli.m_engine.GetParameters().forwardAccel, 0.0f);
}

TEST(PlayerHeliTest, AfterABounceTheControlsAreDeadForAboutThreeTenthsOfASecond) {
  Fixture f;
  f.heli.m_engine.SetVelocity({0.0f, 0.0f, 20.0f, 0.0f});
  f.heli.m_engine.m_direction = {0.0f, 0.0f, 1.0f, 0.0f};
  f.heli.m_engine.m_speed = 20.0f;
  f.heli.BounceOff({0.0f, 200.0f, 5.0f, 1.0f}, {0.0f, 0.0f, -1.0f, 0.0f}, 0.0f);
  EXPECT_FLOAT_EQ(f.heli.m_fStun, 0.5f);
  EXPECT_NEAR(f.heli.m_engine.m_velocity.z, -7.0f, 1e-5f);  // at least 7 back
  int nDead = 0;
  for (int i = 0; i < 60; ++i) {
    f.heli.ApplyControls(-1.0f, 0.0f, 0.0f, 0.0f, kPlayerHeliDt);
    if (f.heli.m_engine.m_pitchInput == 0.0f) ++nDead;
  }
  // A zeroed pitch input marks a dead frame. 0.3 s is 18 steps, and the margin of 1.5 steps
  // accepts 17 to 19.
  EXPECT_NEAR(nDead * kPlayerHeliDt, 0.3f, 1.5f * kPlayerHeliDt);
}

TEST(PlayerHeliTest, ASecondBounceWhileStunnedStopsTheHelicopter) {
  Fixture f;
  f.heli.m_engine.m_direction = {0.0f, 0.0f, 1.0f, 0.0f};
  f.heli.m_engine.m_speed = 30.0f;
  f.heli.BounceOff({0.0f, 200.0f, 5.0f, 1.0f}, {0.0f, 0.0f, -1.0f, 0.0f}, 0.0f);
  // 0.1 s lies inside the dead time, so the second bounce meets a helicopter that is still
  // stunned. It clears the stun instead of starting it anew.
  f.heli.ApplyControls(0.0f, 0.0f, 0.0f, 0.0f, 0.1f);
  f.heli.BounceOff({0.0f, 200.0f, 5.0f, 1.0f}, {0.0f, 0.0f, -1.0f, 0.0f}, 0.0f);
  EXPECT_EQ(f.heli.m_engine.m_velocity.x, 0.0f);
  EXPECT_EQ(f.heli.m_engine.m_velocity.z, 0.0f);
  EXPECT_EQ(f.heli.m_fStun, 0.0f);
}

TEST(PlayerHeliTest, EvasionsStepTheChainUpToFourAndAPauseResetsIt) {
  Fixture f;
  // Each pass ends with one second of updates, well under the 6 s chain time, so the chain climbs
  // by one per start and stays at 4 on the sixth.
  const int expected[] = {0, 1, 2, 3, 4, 4};
  for (int n : expected) {
    f.heli.StartEvasion(-0.5f);
    EXPECT_EQ(f.heli.m_nChain, n);
    EXPECT_EQ(f.heli.m_nEvasionSide, 1);
    EXPECT_EQ(f.heli.m_maneuver.m_nKind, 31);
    for (int i = 0; i < 60; ++i) f.heli.UpdateLogic(kPlayerHeliDt, 0);
  }
  // With the last pass's own second this makes 7 s since the last start, past the 6 s chain time.
  for (int i = 0; i < 60 * 6; ++i) f.heli.UpdateLogic(kPlayerHeliDt, 0);
  f.heli.StartEvasion(0.5f);
  EXPECT_EQ(f.heli.m_nChain, 0);
  EXPECT_EQ(f.heli.m_maneuver.m_nKind, 30);
}

TEST(PlayerHeliTest, NoTrackedWeaponNoEvasion) {
  Fixture f;
  EXPECT_FALSE(f.heli.CanEvade());
  EXPECT_FALSE(f.heli.StepEvasionSkill(kPlayerHeliDt));
}

TEST(PlayerHeliTest, TheStoryWindWithNegativeDamageCostsNoHitPoints) {
  Fixture f;
  const float fHp = f.heli.m_life.m_fHitPoints;
  SArmsImpactData impact;
  impact.uKind = COrv7ObjPlayerHeli::kWindWeaponKind;
  impact.fDamage = -30.0f;
  const zylib::Vector4& pos = f.heli.m_current.m_vPosition;
  impact.fX = pos.x;
  impact.fY = pos.y;
  // The source lies 550 behind along z, so the wind has to blow towards +z, away from it.
  impact.fZ = pos.z - 550.0f;
  f.heli.OnDamage(&impact, 0, COrv7Obj_Life::kSenderLocal);
  EXPECT_EQ(f.heli.m_life.m_fHitPoints, fHp);
  EXPECT_FLOAT_EQ(f.heli.m_behavior.m_wind.m_fStrength, 150.0f);
  EXPECT_NEAR(f.heli.m_behavior.m_wind.m_direction.z, 1.0f, 1e-6f);
}

TEST(PlayerHeliTest, TheGunDirectionFollowsTheHeadingPlusTheViewYawOffsetAndTheGunPitch) {
  Fixture f;
  f.heli.m_fViewYawOffset = 0.95f;
  f.heli.UpdateGunDirections();
  // The identity rotation gives heading 0, which leaves the 0.95 offset as the whole yaw, inside
  // the 1.0 limit.
  EXPECT_NEAR(f.heli.m_gunDirection.x, std::sin(0.95f) * std::cos(COrv7ObjPlayerHeli::kGunRestPitch), 1e-5f);
  EXPECT_NEAR(f.heli.m_gunDirection.y, std::sin(COrv7ObjPlayerHeli::kGunRestPitch), 1e-6f);
}

}  // namespace

namespace {

TEST(PlayerHeliTest, ManeuverReadingsNeedIdlePlaybackWeaponCounterAndSwitch) {
  using namespace ORV;
  COrv7ObjPlayerHeli heli;
  CEquipmentSlotFake special;
  heli.UpdateManeuverReadings();
  EXPECT_EQ(heli.m_hud.bCanStartManeuver, 0);
  heli.m_weapons.m_pSpecial = &special;
  heli.m_nManeuverCounter = 3;
  heli.m_nManeuverThreshold = 2;
  heli.m_bManeuverSwitch = 1;
  heli.UpdateManeuverReadings();
  EXPECT_EQ(heli.m_hud.bCanStartManeuver, 1);
  // Each row breaks one condition of the passing state. The first shows that a counter equal to
  // the threshold of 2 is not enough.
  const struct {
    int32_t nCounter;
    uint8_t bSwitch;
    bool bPlaying;
  } off[] = {{2, 1, false}, {3, 0, false}, {3, 1, true}};
  for (const auto& c : off) {
    heli.m_nManeuverCounter = c.nCounter;
    heli.m_bManeuverSwitch = c.bSwitch;
    heli.m_maneuver.m_nState = c.bPlaying ? 1 : COrv7Obj_MayaManeuver::kIdle;
    EXPECT_FALSE(heli.CanStartManeuver()) << c.nCounter << " " << int(c.bSwitch) << c.bPlaying;
  }
  // special is destroyed before heli, so the slot is cleared to keep heli from holding a dead
  // pointer.
  heli.m_weapons.m_pSpecial = nullptr;
}

}  // namespace
