// The missile alert's ring arrows: the four nearest homing missiles, their blinking, the damage
// directions and the overlay draw.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "engine/frontend/QxModel.h"
#include "engine/model/Actor.h"
#include "game/arms/Arms.h"
#include "game/arms/ArmsManager.h"
#include "game/hud/HudFlight.h"
#include "game/hud/HudMissileAlert.h"
#include "game/hud/HudModelDraw.h"
#include "game/hud/HudParameter.h"
#include "HudFlightRecorder.h"
#include "HudTestEnv.h"

namespace {

// Feeds tracked missiles and damage directions to the alert and checks which ring arrows it shows
// and where they sit. Update takes homing missiles aimed at the pilot from the arms manager and
// damage directions from the HUD parameters, then sets mesh groups and bone poses, which
// ModelRecorder keeps in their latest state. Blinking follows the HUD clock, so tests set it
// before Update. The ring model itself is drawn in the flight part's overlay call, and the last
// test checks the display's warning against the same tracked weapons.
class ModelRecorder : public COrv7HudModelDraw {
public:
  ModelRecorder() { SetInstance(this); }
  ~ModelRecorder() override { SetInstance(nullptr); }
  ModelRecorder(const ModelRecorder&) = delete;
  ModelRecorder& operator=(const ModelRecorder&) = delete;
  int32_t GetBoneCount(const ORV::COrv7Actor&) override { return nBones; }
  void SetBonePose(ORV::COrv7Actor&, int32_t nBone, const zylib::Vector4&, const zylib::Vector4& p) override {
    // A failed assertion returns from this method, so a bone beyond the model is reported and not
    // stored.
    ASSERT_LT(nBone, nBones);
    poses[nBone] = p;
  }
  void SetMeshGroupState(ORV::COrv7Actor&, int32_t nGroup, int32_t nState) override { groups[nGroup] = nState; }
  void Draw(ORV::COrv7Actor&, const zylib::Matrix44&) override { drawFlags.push_back(QxModelGetDrawFlags()); }
  bool Shown(int32_t nGroup) const {
    auto it = groups.find(nGroup);
    // A group that was never set counts as hidden.
    return it != groups.end() && it->second == 1;
  }

  int32_t nBones = 13;
  std::map<int32_t, zylib::Vector4> poses;
  std::map<int32_t, int32_t> groups;
  std::vector<uint32_t> drawFlags;
};

// An unfinished homing weapon aimed at the given target. It sits on the z axis, so its z is the
// distance the tests expect.
class Missile : public ORV::COrv7Arms {
public:
  Missile(ORV::COrv7ObjBase* pTarget, float z) {
    m_pTarget = pTarget;
    m_current.m_vPosition = {0.0f, 0.0f, z, 1.0f};
  }
  bool IsFinished() const override { return false; }
  void OnHit(ORV::COrv7ObjBase*, const zylib::Vector4&, int32_t, float, int32_t) override {}
  bool IsHoming() const override { return true; }
};

class HudMissileAlertTest : public hudtest::HudTest {
protected:
  void SetUp() override {
    hudtest::HudTest::SetUp();
    // The manager is a fixture member, so TearDown has to withdraw its address before the fixture
    // is destroyed.
    COrv7ArmsManager::SetInstance(&arms);
    COrv7Hud::AdoptModels(nullptr, new ORV::COrv7Actor());
  }
  void TearDown() override {
    COrv7ArmsManager::SetInstance(nullptr);
    hudtest::HudTest::TearDown();
  }
  void AddMissiles(std::initializer_list<float> distances) {
    // The vector owns the missiles; the manager receives plain pointers to them.
    for (float d : distances) missiles.emplace_back(new Missile(&pilot, d));
    for (auto& m : missiles) arms.AddTracked(m.get());
  }
  void Clock(float f) { hud->GetParameter().m_fClock = f; }

  hudtest::Screen screen{1280.0f, 720.0f};
  hudtest::Pilot pilot;
  COrv7ArmsManager arms;
  std::vector<std::unique_ptr<Missile>> missiles;
  ModelRecorder model;
  COrv7HudMissileAlert alert;
};

TEST_F(HudMissileAlertTest, TheFourNearestOfFiveHomingMissilesShow) {
  hudtest::Flying flying(&pilot);
  // The nearest is added last and must push out the one at 400, so the result depends on distance
  // and not on the order of adding.
  AddMissiles({100.0f, 200.0f, 300.0f, 400.0f, 50.0f});
  alert.Update(0.016f);
  ASSERT_EQ(alert.GetMissileCount(), 4);
  const float expected[] = {50.0f, 100.0f, 200.0f, 300.0f};
  for (int32_t i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(alert.GetMissileDistance(i), expected[i]);
}

TEST_F(HudMissileAlertTest, AMissileAtFiveHundredBlinksAndAtSevenHundredIsSteadyOnTheOuterRing) {
  hudtest::Flying flying(&pilot);
  AddMissiles({500.0f, 700.0f});
  // The phase changes every 0.1 s: 0.05 falls in the first, hidden one and 0.15 in the next,
  // visible one. The missile at 700 ignores the phase.
  Clock(0.05f);
  alert.Update(0.016f);
  EXPECT_FALSE(model.Shown(412)) << "500 m is hidden in the even phase";
  EXPECT_TRUE(model.Shown(413));
  Clock(0.15f);
  alert.Update(0.016f);
  EXPECT_TRUE(model.Shown(412));
  EXPECT_TRUE(model.Shown(413));
  EXPECT_FALSE(model.Shown(414));
  // Straight ahead (view z 700): a = atan2(-700, 0) = -pi/2, so the arrow sits at z = 200 k.
  const float k = 6.0f / 360.0f;
  // Missile 0 poses bone 1 and missile 1 poses bone 2, while their groups are 412 and 413.
  EXPECT_NEAR(model.poses[2].x, 0.0f, 1e-5f);
  EXPECT_NEAR(model.poses[2].z, 200.0f * k, 1e-5f);
  // The radius shrinks with distance below 600: 500 / 600 x 2/3 + 1/3 = 0.889, so the arrow sits
  // at about 2.96 where the outer ring is 3.33.
  EXPECT_NEAR(model.poses[1].z, 200.0f * k * (500.0f / 600.0f * 2.0f / 3.0f + 1.0f / 3.0f), 1e-5f);
}

TEST_F(HudMissileAlertTest, TwoDamageDirectionsFlashTheirGroupsOnly) {
  hudtest::Flying flying(&pilot);
  COrv7HudParameter& parameter = hud->GetParameter();
  parameter.AddDamageDirection(nullptr, {1.0f, 0.0f, 0.0f, 0.0f}, 0);
  parameter.AddDamageDirection(nullptr, {0.0f, 0.0f, 1.0f, 0.0f}, 0);
  ASSERT_EQ(parameter.GetDamageDirectionCount(), 2);
  // Damage arrows blink with the same phases: visible at 0.15 and hidden again at 0.25.
  Clock(0.15f);
  alert.Update(0.016f);
  EXPECT_TRUE(model.Shown(416));
  EXPECT_TRUE(model.Shown(417));
  for (int32_t g = 418; g <= 423; ++g) EXPECT_FALSE(model.Shown(g)) << g;
  Clock(0.25f);
  alert.Update(0.016f);
  EXPECT_FALSE(model.Shown(416)) << "0.1 s off";
}

TEST_F(HudMissileAlertTest, OutsidePilotMissionsOnlyDamageArrowsShow) {
  hudtest::Flying flying(&pilot);
  COrv7PlayMode::Set(true, false, false);
  // At 700 the arrow would be steady, so its absence comes from the play mode and not from the
  // blink.
  AddMissiles({700.0f});
  hud->GetParameter().AddDamageDirection(nullptr, {1.0f, 0.0f, 0.0f, 0.0f}, 0);
  Clock(0.15f);
  alert.Update(0.016f);
  EXPECT_FALSE(model.Shown(412));
  EXPECT_TRUE(model.Shown(416));
}

TEST_F(HudMissileAlertTest, OnlyBonesTheModelHasArePosed) {
  hudtest::Flying flying(&pilot);
  // Two bones are numbers 0 and 1, so the second missile's bone does not exist. Its pose is
  // skipped but its mesh group is still switched on.
  model.nBones = 2;
  AddMissiles({700.0f, 800.0f});
  alert.Update(0.016f);
  EXPECT_EQ(model.poses.count(1), 1u);
  EXPECT_EQ(model.poses.count(2), 0u) << "bone 2 is beyond the model";
  EXPECT_TRUE(model.Shown(413));
}

TEST_F(HudMissileAlertTest, TheRingDrawsWithFlagTwentyOnlyInTheOverlayCall) {
  QxModelSetDrawFlags(0x1u);
  COrv7HudFlight flight;
  flight.DrawOverlay();
  ASSERT_EQ(model.drawFlags.size(), 1u);
  EXPECT_EQ(model.drawFlags[0], 0x21u);
  EXPECT_EQ(QxModelGetDrawFlags(), 0x1u);
  // Without a ring model the overlay must get by without a draw, so the count stays at 1.
  COrv7Hud::AdoptModels(nullptr, nullptr);
  flight.DrawOverlay();
  EXPECT_EQ(model.drawFlags.size(), 1u) << "no ring model: no draw";
  QxModelSetDrawFlags(0u);
}

}  // namespace

// The display's proximity check over the same tracked weapons: message 0 in class 0, blinking
// alert style for one farther than 600 units, steady alert within; none without a weapon.
TEST_F(HudMissileAlertTest, TheProximityWarningShowsMessageZeroFarBlinkingAndNearSteady) {
  hudtest::Flying flying(&pilot);
  COrv7HudDisplay& display = Display();
  // A first pass without missiles shows that message 0 is absent beforehand, so its later
  // appearance is due to the weapon.
  display.Update(0.016f);
  EXPECT_EQ(display.m_nProximityTone, 0);
  EXPECT_NE(display.GetMessage(0), 0);
  AddMissiles({700.0f});
  display.Update(0.016f);
  EXPECT_EQ(display.m_nProximityTone, 1);
  EXPECT_EQ(display.GetMessage(0), 0);
  EXPECT_EQ(display.GetDefinition(0).nStyle, 3);
  // The missile at 599 is just inside the 600 limit and decides the tone, although the one at 700
  // is still there.
  AddMissiles({599.0f});
  display.Update(0.016f);
  EXPECT_EQ(display.m_nProximityTone, 2);
  EXPECT_EQ(display.GetMessage(0), 0);
  EXPECT_EQ(display.GetDefinition(0).nStyle, 2);
}
