/*
 * Measures how far BendTowardsPlayer turns a shot's rotation onto the player. The fixture puts the
 * shooter at the origin and the player 1000 units along +z, so an unturned forward axis already
 * points at the player and BentAngle can read the remaining error as a plain angle. The tests
 * change the shared player and shooter between calls to vary speed, category and shooter.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/math/Matrix.h"
#include "game/arms/ArmsBend.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjManager.h"

using namespace ORV;

namespace {

constexpr float kArmsBendDeg = 3.14159265f / 180.0f;

class Pilot : public COrv7ObjBase {
public:
  bool IsPlayer() const override { return true; }
};

class ArmsBendTest : public ::testing::Test {
protected:
  void SetUp() override {
    SetCurrentObjManager(&objects);
    for (COrv7ObjBase* p : {static_cast<COrv7ObjBase*>(&player), &shooter}) {
      p->m_nCategory = kObjCategoryHeli;
      p->m_current.m_mtxRotation.SetIdentity();
      ASSERT_GE(objects.AddObj(p), 0);
    }
    player.m_current.m_vPosition = {0.0f, 0.0f, 1000.0f, 1.0f};
    shooter.m_current.m_vPosition = {0.0f, 0.0f, 0.0f, 1.0f};
    objects.SetPlayer(&player);
  }
  void TearDown() override {
    objects.SetPlayer(nullptr);
    // The manager is declared first and so destroyed last; emptying its slots keeps it from
    // holding pointers to units already gone.
    for (int32_t i = 0; i < COrv7ObjManager::kSlots; ++i) objects.m_apObjects[i] = nullptr;
    SetCurrentObjManager(nullptr);
  }
  // The forward axis of a rotation turned by the yaw (degrees), after the bend.
  float BentAngle(float fYaw) {
    zylib::Matrix34 m;
    m.SetRotationY(fYaw * kArmsBendDeg);
    BendTowardsPlayer(&m, &shooter);
    const zylib::Vector4& f = m.row[2];
    // Rounding can leave the cosine just above 1, where acos gives NaN, so such a value counts as
    // angle 0.
    return std::acos(std::fabs(f.z) > 1.0f ? 1.0f : f.z) / kArmsBendDeg;
  }

  COrv7ObjManager objects;
  Pilot player;
  COrv7ObjBase shooter;
};

TEST_F(ArmsBendTest, NearlyAimedShotsTurnOntoThePlayerAndWideOnesStay) {
  struct Case {
    float fYaw;
    float fSpeed;
    float fAfter;
  };
  const Case cases[] = {
      {1.5f, 0.0f, 0.0f},   // within 2 degrees: whole bend
      {2.5f, 0.0f, 1.25f},  // half way between 2 and 3 degrees: half the bend
      {3.5f, 0.0f, 3.5f},   // past 3 degrees: none
      {1.5f, 40.0f, 0.75f},  // speed 40 halves the weight
      {1.5f, 60.0f, 1.5f},   // speed 60 and over: none
  };
  for (const Case& c : cases) {
    player.m_vVelocity = {0.0f, 0.0f, c.fSpeed, 0.0f};
    // Near zero the angle is coarse: the float just below 1 is about 6e-8 short of it, and its
    // acos is already about 0.02 degrees.
    EXPECT_NEAR(BentAngle(c.fYaw), c.fAfter, 0.05f) << c.fYaw << " " << c.fSpeed;
  }
}

TEST_F(ArmsBendTest, OnlyHelicoptersAtEachOtherBend) {
  shooter.m_nCategory = kObjCategoryAircraft;
  EXPECT_NEAR(BentAngle(1.5f), 1.5f, 1e-3f);
  shooter.m_nCategory = kObjCategoryHeli;
  player.m_nCategory = kObjCategoryAircraft;
  EXPECT_NEAR(BentAngle(1.5f), 1.5f, 1e-3f);
  // Both are helicopters again, so the calls below stay unbent because of the shooter passed, not
  // the category.
  player.m_nCategory = kObjCategoryHeli;
  zylib::Matrix34 m;
  m.SetRotationY(1.5f * kArmsBendDeg);
  const zylib::Matrix34 before = m;
  BendTowardsPlayer(&m, &player);  // the player itself
  EXPECT_EQ(m.row[2].x, before.row[2].x);
  BendTowardsPlayer(&m, nullptr);
  EXPECT_EQ(m.row[2].x, before.row[2].x);
}

}  // namespace
