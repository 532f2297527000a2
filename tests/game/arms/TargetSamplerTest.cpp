/*
 * Checks which objects a target sampler accepts, how it scores them and in what order it lists
 * them. The fixture places a player of side 1 at the origin and enemies of side 2 around it, then
 * Sample fills a shared list of six candidates and returns how many it listed. Some tests call the
 * inner steps (Accept, Score, ComputeVisibility, PlaceSensor) directly to pin one rule at a time.
 * The variants for bombs, militants and the helicopter gun run over the same world to show where
 * their rules differ. Managers installed as global instances point at locals, so each such test
 * takes them out again before it ends.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <deque>

#include "game/arms/ArmsManager.h"
#include "game/arms/ObjTargetSampler.h"
#include "game/mission/PlayMode.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjManager.h"
#include "game/unit/UnitManager.h"
#include "save/progression/SkillManager.h"

using namespace ORV;

namespace {

constexpr float kTargetSamplerDeg = 3.14159265f / 180.0f;

class Target : public COrv7ObjBase {
public:
  bool IsPlayer() const override { return bPlayer; }
  bool bPlayer = false;
  bool CanLockOn(const int32_t*) override { return bLockable; }
  bool bLockable = true;
};

class TargetSamplerTest : public ::testing::Test {
protected:
  void SetUp() override {
    COrv7PlayMode::Setup();
    SetCurrentObjManager(&objects);
    Place(player, {0, 0, 0, 1});
    // Must follow Place, which puts every object on side 2.
    player.m_nSide = 1;
    player.bPlayer = true;
    objects.SetPlayer(&player);
    // The player has to be set by now: without one, SetWeaponKind leaves m_pParams null, as
    // NoPlayerSamplesNothing shows.
    sampler.SetWeaponKind(6);
    // 60 degrees in radians; the expected angle scores below divide by this 60.
    sampler.m_fConeAngle = 1.0471976f;
    sampler.m_fRange = 12000.0f;
  }
  void TearDown() override {
    objects.SetPlayer(nullptr);
    for (int32_t i = 0; i < COrv7ObjManager::kSlots; ++i) objects.m_apObjects[i] = nullptr;
    SetCurrentObjManager(nullptr);
    COrv7PlayMode::Setup();
  }
  void Place(Target& t, const zylib::Vector4& at) {
    t.m_nCategory = kObjCategoryAircraft;
    t.m_nOptionWord = 0;
    t.m_nSide = 2;
    t.m_current.m_mtxRotation.SetIdentity();
    t.m_current.m_vPosition = at;
    // A failed ASSERT leaves only this function, not the calling test, and skips the refresh.
    ASSERT_GE(objects.AddObj(&t), 0);
    // Needed after adding an object. Later changes to its position or lockability need no refresh;
    // tests edit those fields directly and the next Sample sees them.
    objects.RefreshSnapshot();
  }
  // An enemy at the distance, the yaw (degrees) off the player's nose.
  Target& Enemy(float fYaw, float fDistance = 1000.0f) {
    Target& t = targets.emplace_back();
    Place(t, {fDistance * std::sin(fYaw * kTargetSamplerDeg), 0.0f, fDistance * std::cos(fYaw * kTargetSamplerDeg), 1.0f});
    return t;
  }
  // Calling this again with the same sampler stands for the next frame, fDelta seconds later.
  int32_t Sample(COrv7Obj_TargetSampler& s, float fDelta = 0.1f) { return s.Sample(list, 6, fDelta); }

  COrv7ObjManager objects;
  Target player;
  // A deque, because emplace_back must not move earlier targets: the manager and the tests keep
  // pointers and references to them.
  std::deque<Target> targets;
  COrv7Obj_TargetSampler sampler;
  COrv7Obj_TargetSampler::CCandidate list[6];
};

TEST_F(TargetSamplerTest, AnObjectAtTheSensorIsRejectedAndNeverListed) {
  Target& t = targets.emplace_back();
  Place(t, {0, 0, 0, 1});
  zylib::Vector4 dir{0, 0, 1, 0}, pos{0, 0, 0, 1};
  // With zero distance there is no direction to measure an angle from. -99 marks a rejection,
  // unlike a score of 0, which is a valid result that is merely not listed.
  EXPECT_EQ(sampler.Score(dir, pos, &t), -99.0f);
  EXPECT_EQ(sampler.ScoreGeometry(dir, pos, &t), -99.0f);
  EXPECT_EQ(Sample(sampler), 0);
  EXPECT_EQ(list[0].target.Get(), nullptr);
}

TEST_F(TargetSamplerTest, TheTopSixOfEightInDescendingOrder) {
  Target* byYaw[8] = {};
  // Added out of order, the worst one first, so that the result can only come from sorting by
  // score. The index yaw / 5 gives the expected rank.
  for (int32_t yaw : {35, 5, 25, 0, 30, 10, 20, 15}) byYaw[yaw / 5] = &Enemy(static_cast<float>(yaw));
  ASSERT_EQ(Sample(sampler), 6);
  for (int32_t i = 0; i < 6; ++i) {
    EXPECT_TRUE(list[i].target.IsObject(byYaw[i])) << i;
    // The score falls linearly with yaw: 10 degrees gives 83.33 and the sixth, 25 degrees, gives
    // 58.33. Yaws 30 and 35 drop out.
    EXPECT_NEAR(list[i].score, 100.0f * (1.0f - 5.0f * static_cast<float>(i) / 60.0f), 0.01f);
    EXPECT_EQ(list[i].occluded, 0);
  }
}

TEST_F(TargetSamplerTest, AnEqualScoreReplacesTheSixthAndALowerOneIsDropped) {
  for (float yaw : {0.0f, 5.0f, 10.0f, 15.0f, 20.0f, 25.0f}) Enemy(yaw);
  // The mirrored yaw gives exactly the same score, 58.33, as the target at 25 degrees, and the
  // later one takes the place. At -26 degrees the score is 56.67, too low to enter.
  Target& twin = Enemy(-25.0f);
  Target& lower = Enemy(-26.0f);
  ASSERT_EQ(Sample(sampler), 6);
  EXPECT_TRUE(list[5].target.IsObject(&twin));
  for (const auto& c : list) EXPECT_FALSE(c.target.IsObject(&lower));
}

TEST_F(TargetSamplerTest, AZeroConeGivesAnAngleScoreOfZero) {
  Target& t = Enemy(10.0f);
  sampler.m_fConeAngle = 0.0f;
  sampler.SelectProfile();
  // Angle-only profile with a hard cone: 0 is not below 0, so the object is scored 0, not listed.
  EXPECT_EQ(sampler.Score({0, 0, 1, 0}, {0, 0, 0, 1}, &t), 0.0f);
  EXPECT_EQ(Sample(sampler), 0);
}

TEST_F(TargetSamplerTest, KeepTimeGrowsOnlyAboveTheThreshold) {
  Target& t = Enemy(0.0f);
  ASSERT_EQ(Sample(sampler, 0.5f), 1);
  EXPECT_EQ(list[0].keepTime, 0.0f);
  ASSERT_EQ(Sample(sampler, 0.5f), 1);
  EXPECT_FLOAT_EQ(list[0].keepTime, 0.5f);
  // 30 degrees: score 50, below the threshold of 60.
  t.m_current.m_vPosition = {1000.0f * std::sin(30.0f * kTargetSamplerDeg), 0, 1000.0f * std::cos(30.0f * kTargetSamplerDeg), 1};
  ASSERT_EQ(Sample(sampler, 0.5f), 1);
  // The fall to 50 takes effect one sample late: this call still adds 0.5, and the next one resets
  // the time to 0 instead of just pausing it.
  EXPECT_FLOAT_EQ(list[0].keepTime, 1.0f);
  ASSERT_EQ(Sample(sampler, 0.5f), 1);
  EXPECT_EQ(list[0].keepTime, 0.0f);
}

TEST_F(TargetSamplerTest, VisibilityByAttributeRate) {
  Target& t = Enemy(0.0f);
  // At rate 2 visibility fades from 1 at 30 degrees to 0 at 60, so 45 degrees far away gives (60 -
  // 45) / (60 - 30) = 0.5. Being close can raise that, as the rows at 100 and 1900 show.
  struct Case {
    float fRate, fAngleDeg, fDistance, fWant;
  } cases[] = {
      {0.0f, 170.0f, 100000.0f, 1.0f},  // rate 0: always seen
      {2.0f, 29.0f, 100000.0f, 1.0f},   // within 30 degrees
      {2.0f, 45.0f, 100.0f, 1.0f},      // near
      {2.0f, 45.0f, 5000.0f, 0.5f},     // half way to 60 degrees, far
      {2.0f, 70.0f, 1900.0f, 0.05f},    // floor below 2000
      {2.0f, 70.0f, 5000.0f, 0.0f},
      {3.0f, 10.0f, 5000.0f, 0.0f},     // both angles 0: no angle term
      {4.0f, 10.0f, 5000.0f, 0.0f},
  };
  for (const Case& c : cases) {
    // The attribute is stored in units of 0.02, so a rate of 2 is written as 100. Angle and
    // distance are passed as arguments, so the target itself need not move.
    t.m_attribute.m_fRate = c.fRate / 0.02f;
    EXPECT_NEAR(sampler.ComputeVisibility(&t, c.fAngleDeg * kTargetSamplerDeg, c.fDistance), c.fWant, 1e-4f)
        << c.fRate << " " << c.fAngleDeg << " " << c.fDistance;
  }
}

TEST_F(TargetSamplerTest, AcceptanceBySideAndLockability) {
  Target& foe = Enemy(0.0f);
  Target& friendly = Enemy(5.0f);
  friendly.m_nSide = 1;
  Target& hidden = Enemy(10.0f);
  hidden.bLockable = false;
  Target& excluded = Enemy(15.0f);
  // This category is refused by all three samplers here, as their counts of 1, 3 and 2 show.
  excluded.m_nCategory = 21;
  EXPECT_TRUE(sampler.Accept(&foe, &player));
  EXPECT_FALSE(sampler.Accept(&friendly, &player));
  EXPECT_FALSE(sampler.Accept(&hidden, &player));
  EXPECT_FALSE(sampler.Accept(&excluded, &player));
  EXPECT_EQ(Sample(sampler), 1);

  COrv7Obj_TargetSamplerMUGB mugb;
  mugb.SetWeaponKind(6);
  mugb.m_fRange = 12000.0f;
  EXPECT_TRUE(mugb.Accept(&friendly, &player));
  EXPECT_FALSE(mugb.Accept(&player, &player));
  EXPECT_EQ(Sample(mugb), 3);  // foe, friendly and the unlockable-by-radar one; not the player

  COrv7Obj_TargetSamplerDistanceOnly wide;
  wide.m_fRange = 15000.0f;
  EXPECT_FALSE(wide.Accept(&friendly, &player));
  EXPECT_EQ(Sample(wide), 2);  // foe and the radar-hidden one
  // Both stand 1000 away, so a score by distance alone ties apart from rounding, and either may
  // come first.
  EXPECT_TRUE(list[0].target.IsObject(&foe) || list[0].target.IsObject(&hidden));
}

TEST_F(TargetSamplerTest, NoPlayerSamplesNothing) {
  Enemy(0.0f);
  list[0].score = 50.0f;
  objects.SetPlayer(nullptr);
  EXPECT_EQ(Sample(sampler), 0);
  sampler.SetWeaponKind(6);
  EXPECT_EQ(sampler.m_pParams, nullptr);
}

TEST_F(TargetSamplerTest, GuidedBombSamplersFavourAsmContainers) {
  Target& plain = Enemy(0.0f);
  Target& container = Enemy(20.0f, 3000.0f);
  container.m_nKind = 12;
  COrv7Obj_TargetSamplerGPB gpb;
  gpb.SetWeaponKind(17);
  gpb.m_fConeAngle = 1.0471976f;
  gpb.m_fRange = 12000.0f;
  ASSERT_EQ(Sample(gpb), 2);
  EXPECT_EQ(gpb.m_nProfile, 7);
  // Distance only: 91.67 at 1000, 75 at 3000 and 15 more for the container; at most 100.
  EXPECT_TRUE(list[0].target.IsObject(&plain));
  EXPECT_NEAR(list[0].score, 91.6667f, 0.01f);
  EXPECT_TRUE(list[1].target.IsObject(&container));
  EXPECT_NEAR(list[1].score, 90.0f, 0.01f);
  // Halving x and z keeps the yaw and brings the distance to 1500: 87.5 plus 15 is 102.5, capped
  // at 100.
  container.m_current.m_vPosition.z *= 0.5f;
  container.m_current.m_vPosition.x *= 0.5f;
  ASSERT_EQ(Sample(gpb), 2);
  EXPECT_TRUE(list[0].target.IsObject(&container));
  EXPECT_FLOAT_EQ(list[0].score, 100.0f);

  // Outside ASM the bomber's sampler takes only containers.
  COrv7Obj_TargetSamplerBomberGPB bomber;
  bomber.SetWeaponKind(17);
  bomber.m_fRange = 12000.0f;
  ASSERT_EQ(Sample(bomber), 1);
  EXPECT_TRUE(list[0].target.IsObject(&container));
  EXPECT_EQ(bomber.m_bInAsm, 0);
  // Being a container is not enough; the bomber's sampler also respects lockability.
  container.bLockable = false;
  EXPECT_EQ(Sample(bomber), 0);
}

TEST_F(TargetSamplerTest, GuidedBombSensorSitsAtThePredictedImpactWhileABombIsSelected) {
  Target& near = Enemy(0.0f, 1000.0f);
  Target& far = Enemy(0.0f, 3000.0f);
  COrv7ArmsManager arms;
  COrv7ArmsManager::SetInstance(&arms);
  COrv7Obj_TargetSamplerGPB gpb;
  gpb.SetWeaponKind(17);
  gpb.m_fConeAngle = 1.0471976f;
  gpb.m_fRange = 12000.0f;
  // No bomb selected: the sensor stays at the player.
  arms.m_bombSim.m_nWeaponType = 6;
  // Already set while another weapon is selected, so that the sensor staying at 0 is due to the
  // weapon type alone.
  arms.m_bombSim.m_vImpact = {0.0f, 0.0f, 2900.0f, 1.0f};
  gpb.PlaceSensor();
  EXPECT_EQ(gpb.m_sensor.m_vPosition.z, 0.0f);
  ASSERT_EQ(Sample(gpb), 2);
  EXPECT_TRUE(list[0].target.IsObject(&near));
  // The guided bomb selected: the sensor moves to the impact point and still lists both.
  arms.m_bombSim.m_nWeaponType = 17;
  gpb.PlaceSensor();
  EXPECT_EQ(gpb.m_sensor.m_vPosition.z, 2900.0f);
  EXPECT_EQ(gpb.m_sensor.m_vPosition.w, 1.0f);
  ASSERT_EQ(Sample(gpb), 2);
  // The far target is now 100 from the sensor and the near one 1900 behind it. Only the presence
  // of both and the descending order are checked.
  EXPECT_TRUE(list[0].target.IsObject(&near) || list[0].target.IsObject(&far));
  EXPECT_GE(list[0].score, list[1].score);
  // arms is a local, so the global pointer must go before it does.
  COrv7ArmsManager::SetInstance(nullptr);
}

TEST_F(TargetSamplerTest, TheMilitantSamplerNeedsAnAttackOrder) {
  class Militant : public Target {
  public:
    bool HasAttackOrder() override { return true; }
  };
  Target& idle = Enemy(0.0f);
  Militant m;
  Place(m, {0.0f, 0.0f, 500.0f, 1.0f});
  COrv7Obj_TargetSamplerMilitantNpc npc;
  // Null is passed as the player: the decision rests on the object's attack order, not on sides.
  EXPECT_FALSE(npc.Accept(&idle, nullptr));
  EXPECT_TRUE(npc.Accept(&m, nullptr));
  EXPECT_EQ(npc.SelectProfile(), 6);
  // m is destroyed when the test body ends, before TearDown empties the slots, so it has to be
  // unregistered here.
  objects.UnregisterObj(&m, m.m_nObjId);
}

TEST_F(TargetSamplerTest, TheHelicopterGunSamplesNothingWithoutAHelicopter) {
  Enemy(0.0f);
  COrv7Obj_TargetSamplerHeliGun gun;
  // A marker value: the early return must leave the list as it was, not clear it.
  list[0].score = 50.0f;
  EXPECT_EQ(Sample(gun), 0);
  EXPECT_EQ(list[0].score, 50.0f);  // untouched
  EXPECT_FLOAT_EQ(COrv7Obj_TargetSamplerHeliGun::s_fAimCone, 0.0872665f);
  EXPECT_FLOAT_EQ(COrv7Obj_TargetSamplerHeliGun::s_fGunRange, 100000.0f);
  EXPECT_FLOAT_EQ(COrv7Obj_TargetSamplerHeliGun::s_fHumanLimit, 200.0f);
}

TEST_F(TargetSamplerTest, AnotherPlayersStealthSkillRaisesItsRateToAtMostTwo) {
  class OtherPlayer : public Target {
  public:
    bool IsOtherPlayer() const override { return true; }
  };
  class Skills : public COrv7SkillManager {
  public:
    bool CheckPlayerEffect(int32_t nMember, int32_t nEffect) override { return nMember == 2 && nEffect == 40; }
    float GetEffectValue() const override { return 1.5f; }
  };
  OtherPlayer other;
  Place(other, {0.0f, 0.0f, 5000.0f, 1.0f});
  other.m_attribute.m_fRate = 1.0f / 0.02f;
  COrv7Unit unit;
  unit.m_nSessionPlayer = 2;
  COrv7UnitManager::GetInstance().SetUnit(250, &unit);
  // Links the object to the unit and, through m_nSessionPlayer, to member 2, the only one for whom
  // Skills reports effect 40.
  other.m_nUnitId = 250;
  Skills skills;
  // Rate 1: seen within 60 degrees. With the skill the rate is 2 (not 2.5): half at 45 degrees.
  EXPECT_FLOAT_EQ(sampler.ComputeVisibility(&other, 45.0f * kTargetSamplerDeg, 5000.0f), 1.0f);
  COrv7SkillManager::SetInstance(&skills);
  EXPECT_NEAR(sampler.ComputeVisibility(&other, 45.0f * kTargetSamplerDeg, 5000.0f), 0.5f, 1e-4f);
  // Member 1 lacks the effect, so the rate is back to 1 although the skill manager is still
  // installed.
  unit.m_nSessionPlayer = 1;
  EXPECT_FLOAT_EQ(sampler.ComputeVisibility(&other, 45.0f * kTargetSamplerDeg, 5000.0f), 1.0f);
  COrv7SkillManager::SetInstance(nullptr);
  COrv7UnitManager::GetInstance().SetUnit(250, nullptr);
  objects.UnregisterObj(&other, other.m_nObjId);
}

}  // namespace
