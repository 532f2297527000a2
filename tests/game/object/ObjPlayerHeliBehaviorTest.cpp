/*
 * Checks the rocking and wobble that the helicopter behavior applies to its owner's next rotation.
 * Knock sets up a damage rocking from a direction and a strength, and Update turns m_next by
 * whatever motion is active. The tests therefore set m_next back to identity before an Update and
 * measure how far it has turned.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/math/Random.h"
#include "game/object/core/ObjBase.h"
#include "game/object/ObjPlayerHeliBehavior.h"

namespace {

using namespace ORV;

constexpr float kObjPlayerHeliBehaviorDt = 1.0f / 60.0f;

struct Owner : COrv7ObjBase {
  Owner() {
    m_current.m_mtxRotation.SetIdentity();
    m_next.Assign(m_current);
  }
  float GetMoveSpeed() override { return fSpeed; }
  float fSpeed = 0.0f;
};

// Sums the absolute differences between the 3x3 part and identity, so 0 means no turn at all.
// Indexing from &row.x relies on x, y and z lying next to each other as floats.
float Deviation(const zylib::Matrix34& m) {
  float s = 0.0f;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) s += std::fabs((&m.row[r].x)[c] - (r == c ? 1.0f : 0.0f));
  return s;
}

TEST(ObjPlayerHeliBehaviorTest, WithoutAnOwnerUpdateAndKnockDoNothing) {
  COrv7ObjPlayerHeli_Behavior b;
  b.Knock({1.0f, 0.0f, 0.0f, 0.0f}, 50.0f);
  b.Update(kObjPlayerHeliBehaviorDt);
  EXPECT_EQ(b.m_damage.m_fTarget, 0.0f);
  for (float a : b.m_hovering.m_afAngle) EXPECT_EQ(a, 0.0f);
}

TEST(ObjPlayerHeliBehaviorTest, AKnockWhileStillRockingIsDropped) {
  Owner o;
  COrv7ObjPlayerHeli_Behavior b;
  b.SetOwner(&o);
  b.Knock({1.0f, 0.0f, 0.0f, 0.0f}, 50.0f);
  const float fTarget = b.m_damage.m_fTarget;
  EXPECT_NEAR(fTarget, 0.1f, 1e-6f);
  b.Update(kObjPlayerHeliBehaviorDt);
  // Four times as strong and from another side, so a replaced target would show at once.
  b.Knock({0.0f, 0.0f, 1.0f, 0.0f}, 200.0f);
  EXPECT_EQ(b.m_damage.m_fTarget, fTarget);
}

TEST(ObjPlayerHeliBehaviorTest, TheKnockIsTakenInTheOwnersFrame) {
  Owner o;
  o.m_current.m_mtxRotation.SetRotationY(1.5707964f);  // facing +x
  COrv7ObjPlayerHeli_Behavior b;
  b.SetOwner(&o);
  b.Knock({1.0f, 0.0f, 0.0f, 0.0f}, 50.0f);  // from straight ahead
  // The owner faces +x, so this knock comes from its front and rocks it about its own sideways
  // axis, x.
  EXPECT_NEAR(std::fabs(b.m_damage.m_axis.x), 1.0f, 1e-5f);
}

TEST(ObjPlayerHeliBehaviorTest, AtFiftyMetresASecondOnlyTheDamageRockingApplies) {
  Owner o;
  o.fSpeed = 50.0f;
  COrv7ObjPlayerHeli_Behavior b;
  b.SetOwner(&o);
  // A fixed seed makes the random part of the motion the same in each run.
  RandomSeed(5);
  for (int i = 0; i < 30; ++i) {
    // Update turns what it finds in m_next, so without the reset the turns would add up over the
    // loop.
    o.m_next.m_mtxRotation.SetIdentity();
    b.Update(kObjPlayerHeliBehaviorDt);
    EXPECT_LT(Deviation(o.m_next.m_mtxRotation), 1e-6f);
  }
  b.Knock({1.0f, 0.0f, 0.0f, 0.0f}, 50.0f);
  o.m_next.m_mtxRotation.SetIdentity();
  b.Update(kObjPlayerHeliBehaviorDt);
  EXPECT_GT(Deviation(o.m_next.m_mtxRotation), 1e-6f);
  // At rest the wobble shows.
  COrv7ObjPlayerHeli_Behavior rest;
  Owner still;
  rest.SetOwner(&still);
  float fMax = 0.0f;
  for (int i = 0; i < 120; ++i) {
    still.m_next.m_mtxRotation.SetIdentity();
    rest.Update(kObjPlayerHeliBehaviorDt);
    fMax = std::fmax(fMax, Deviation(still.m_next.m_mtxRotation));
  }
  EXPECT_GT(fMax, 1e-6f);
}

}  // namespace
