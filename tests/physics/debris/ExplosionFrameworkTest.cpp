/*
 * Checks how debris boxes are made: the fixed supply of static boxes, the mass, inertia and
 * bounding size that Setup derives, the overlap test, and the two spawners. A spawner takes a box
 * from the framework, then places and turns it from a part's box or from a collision model's part
 * plus a transform. Every test builds its own framework, so no state is shared.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "physics/collision/CollisionFixtures.h"
#include "physics/debris/BoxesOverlap.h"
#include "physics/debris/DebrisSpawn.h"
#include "physics/debris/ExplosionFramework.h"
#include "physics/rigid/Primitives.h"
#include "physics/rigid/RigidBody.h"

using physics::AxisBox;
using physics::DebrisBox;
using physics::ExplosionFramework;
using physics::Matrix3;
using physics::Quaternion;
using physics::Vector3;

namespace {
zylib::Matrix44 Identity() {
  zylib::Matrix44 m;
  m.SetIdentity();
  return m;
}
}  // namespace

TEST(ExplosionFramework, AddStaticBoxGivesThirtyTwoThenNull) {
  ExplosionFramework fw;
  for (uint32_t i = 0; i < ExplosionFramework::kMaxStaticBoxes; ++i) {
    DebrisBox* box = fw.AddStaticBox();
    ASSERT_NE(box, nullptr) << i;
    // A fresh box carries only bit 1. Setup replaces the flags with 0xF0000, and a spawned box
    // ends with both, 0xF0001.
    EXPECT_EQ(box->flags, 1u);
    EXPECT_EQ(fw.getStaticBox(i), box);
    ASSERT_NE(box->body, nullptr);
    EXPECT_EQ(box->body->getOrientation().w, 1.0f);
    EXPECT_EQ(box->transform.row[3].x, 0.0f);
    EXPECT_EQ(box->transform.row[0].x, 1.0f);
  }
  EXPECT_EQ(fw.AddStaticBox(), nullptr);
  EXPECT_EQ(fw.getStaticBoxCount(), 32u);
  // A spawner past the limit creates nothing either.
  const AxisBox part = {{0, 0, 0}, {1, 1, 1}};
  // The spawner depends on the framework for its box, so a full list makes it return null and
  // leaves the count alone.
  EXPECT_EQ(physics::SpawnDebrisFromPart(Identity(), fw, part, 0.0f), nullptr);
  EXPECT_EQ(fw.getStaticBoxCount(), 32u);
  // Clearing makes the slots available again, which the next successful call confirms.
  fw.clearStaticBoxes();
  EXPECT_EQ(fw.getStaticBoxCount(), 0u);
  EXPECT_NE(fw.AddStaticBox(), nullptr);
}

TEST(ExplosionFramework, SetUpBodyTable) {
  struct Case {
    float mass, inertiaScale;
    Vector3 half;
  };
  const Case kCases[] = {
      {1.0f, 1.0f, Vector3(0.5f, 1.0f, 2.0f)},
      {4.0f, 0.5f, Vector3(3.0f, 0.25f, 1.0f)},
      {0.25f, 2.0f, Vector3(1.0f, 1.0f, 1.0f)},
  };
  for (const Case& c : kCases) {
    ExplosionFramework fw;
    DebrisBox* box = fw.AddStaticBox();
    ASSERT_NE(box, nullptr);
    // The orientation (0, 0, 0, 2) is deliberately not of unit length; the later check for w = 1
    // shows that Setup normalises it.
    box->Setup(Vector3(1, 2, 3), Quaternion(0, 0, 0, 2), c.half, Vector3(0, 1, 0), c.mass, 0.99f, c.inertiaScale,
               0.95f);
    const physics::RigidBody* b = box->body;
    EXPECT_FLOAT_EQ(b->getInverseMass(), 1.0f / c.mass);
    // The scale affects the inertia only, not the mass. In the second case mass 4 gives an inverse
    // mass of 0.25, while the inertia is computed from 4 * 0.5 = 2.
    const float m = c.mass * c.inertiaScale;
    const float x2 = c.half.x * c.half.x, y2 = c.half.y * c.half.y, z2 = c.half.z * c.half.z;
    const Matrix3 inertia = b->getInertiaTensor();
    // For half sizes 0.5, 1 and 2 with m = 1 the squares are 0.25, 1 and 4, giving 0.415, 0.35275
    // and 0.10375.
    const float kWant[3] = {0.083f * m * (y2 + z2), 0.083f * m * (z2 + x2), 0.083f * m * (x2 + y2)};
    for (int r = 0; r < 3; ++r)
      for (int k = 0; k < 3; ++k) {
        const float want = r == k ? kWant[r] : 0.0f;
        // The tolerance grows with the row's expected value, with a small fixed floor for the
        // off-diagonal zeros.
        EXPECT_NEAR(inertia.row[r][k], want, 1e-4f * std::fabs(kWant[r]) + 1e-6f) << r << "," << k;
      }
    const Vector3 a = b->getAcceleration();
    EXPECT_EQ(a.x, 0.0f);
    EXPECT_FLOAT_EQ(a.y, -9.8f);
    EXPECT_EQ(a.z, 0.0f);
    EXPECT_FLOAT_EQ(b->sleepEpsilon, 0.3f);
    EXPECT_TRUE(b->canSleep);
    EXPECT_TRUE(b->getAwake());
    EXPECT_EQ(box->flags, 0xF0000u);
    EXPECT_FLOAT_EQ(b->getOrientation().w, 1.0f);  // normalised
    EXPECT_FLOAT_EQ(b->waterFactor, 0.1f);
    // The bounding size covers the largest extent (the half-diagonal, so corners are covered).
    const float largest = std::fmax(c.half.x, std::fmax(c.half.y, c.half.z));
    EXPECT_GE(box->boundingRadius, largest);
    EXPECT_FLOAT_EQ(box->boundingRadius, std::sqrt(x2 + y2 + z2));
  }
}

TEST(ExplosionFramework, AnExtentWhoseSquareIsNotANumberCountsAsOne) {
  ExplosionFramework fw;
  DebrisBox* box = fw.AddStaticBox();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  box->Setup(Vector3(), Quaternion(), Vector3(nan, 2.0f, 3.0f), Vector3(), 1.0f, 0.99f, 1.0f, 0.95f);
  const Matrix3 inertia = box->body->getInertiaTensor();
  // The NaN square is replaced by 1, so the x row, which uses only y and z, is unaffected, while
  // the other two rows count x as 1. The radius follows the same rule: 1 + 4 + 9 = 14 under the
  // root.
  EXPECT_NEAR(inertia.row[0][0], 0.083f * (4.0f + 9.0f), 1e-4f);
  EXPECT_NEAR(inertia.row[1][1], 0.083f * (9.0f + 1.0f), 1e-4f);
  EXPECT_NEAR(inertia.row[2][2], 0.083f * (1.0f + 4.0f), 1e-4f);
  EXPECT_FLOAT_EQ(box->boundingRadius, std::sqrt(14.0f));
}

TEST(BoxesOverlap, StrictOnEveryAxis) {
  // Boxes are given by their minimum and maximum corners. Sharing a face is not an overlap, and
  // being apart on a single axis is enough to answer false.
  const AxisBox a = {{0, 0, 0}, {1, 1, 1}};
  struct Case {
    AxisBox b;
    bool overlap;
  };
  const Case kCases[] = {
      {{{0.5f, 0.5f, 0.5f}, {2, 2, 2}}, true},
      {{{1, 0, 0}, {2, 1, 1}}, false},        // touching on x
      {{{0, -1, 0}, {1, 0, 1}}, false},       // touching on y
      {{{0, 0, 1}, {1, 1, 2}}, false},        // touching on z
      {{{0.2f, 0.2f, 0.2f}, {0.3f, 0.3f, 0.3f}}, true},  // inside
      {{{0.5f, 0.5f, 1.5f}, {2, 2, 2}}, false},          // apart on z only
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(physics::BoxesOverlap(a, c.b), c.overlap);
    // The test must not depend on which box comes first, so each case also runs with the two
    // swapped.
    EXPECT_EQ(physics::BoxesOverlap(c.b, a), c.overlap);
  }
}

TEST(DebrisSpawn, FromPartPlacesTheCentreAndTurnsAboutTheVerticalAxis) {
  ExplosionFramework fw;
  zylib::Matrix44 t = Identity();
  t.row[3] = {10, 0, -5, 1};
  const AxisBox part = {{-1, 0, 2}, {3, 2, 4}};
  const float angle = 0.5f;
  DebrisBox* box = physics::SpawnDebrisFromPart(t, fw, part, angle);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->flags, 0xF0001u);
  const Vector3 p = box->body->getPosition();
  // The part's centre is (1, 1, 3), and adding the translation (10, 0, -5) gives (11, 1, -2). The
  // half sizes are half the differences of the corners: 2, 1 and 1.
  EXPECT_FLOAT_EQ(p.x, 11.0f);
  EXPECT_FLOAT_EQ(p.y, 1.0f);
  EXPECT_FLOAT_EQ(p.z, -2.0f);
  EXPECT_FLOAT_EQ(box->halfSize.x, 2.0f);
  EXPECT_FLOAT_EQ(box->halfSize.y, 1.0f);
  EXPECT_FLOAT_EQ(box->halfSize.z, 1.0f);
  const Quaternion q = box->body->getOrientation();
  // Rows (c, 0, -s), (0, 1, 0), (s, 0, c): a turn about y.
  EXPECT_NEAR(q.x, 0.0f, 1e-6f);
  EXPECT_NEAR(q.z, 0.0f, 1e-6f);
  // A quaternion holds half the angle, so a turn of 0.5 gives sin(0.25) and cos(0.25). The
  // absolute value leaves the direction of the turn unchecked.
  EXPECT_NEAR(std::fabs(q.y), std::sin(angle / 2), 1e-5f);
  EXPECT_NEAR(q.w, std::cos(angle / 2), 1e-5f);
  EXPECT_FLOAT_EQ(box->body->getInverseMass(), 1.0f);
  EXPECT_FLOAT_EQ(box->body->getLinearDamping(), 0.99f);
  EXPECT_FLOAT_EQ(box->body->getAngularDamping(), 0.95f);
  EXPECT_EQ(box->body->getVelocity().x, 0.0f);
}

TEST(DebrisSpawn, FromCollisionPartCombinesTheTurnWithThePartsOwnRotation) {
  coltest::ModelBuilder m("COLF", 0, 1, 2);
  m.AddBoxPart(0, {1, 2, 3}, {0.5f, 0.25f, 2}, COrv7CollisionPart::kBoxQuery);
  // The second part is flagged as oriented and the first is not, so the loop covers both ways of
  // finding a part's rotation.
  m.AddBoxPart(1, {0, 1, 0}, {1, 1, 1},
               COrv7CollisionPart::kBoxQuery | COrv7CollisionPart::kHasObb | COrv7CollisionPart::kOriented);
  std::vector<uint8_t>& b = m.Finish();
  const COrv7CollisionModel* model = COrv7CollisionModel::Bind(b.data(), static_cast<uint32_t>(b.size()));
  ASSERT_NE(model, nullptr);
  ExplosionFramework fw;
  zylib::Matrix44 t = Identity();
  t.row[3] = {0, 0, 100, 1};
  for (uint32_t i = 0; i < 2; ++i) {
    DebrisBox* box = physics::SpawnDebrisFromCollisionPart(fw, *model->GetPart(i), t, 1.0f);
    ASSERT_NE(box, nullptr) << i;
    const Vector3 p = box->body->getPosition();
    // The part's own z is added to the translation of 100: 3 + 100 = 103 for the first part and 0
    // + 100 for the second.
    EXPECT_FLOAT_EQ(p.z, i == 0 ? 103.0f : 100.0f);
    EXPECT_FLOAT_EQ(box->halfSize.x, i == 0 ? 0.5f : 1.0f);
    const Quaternion q = box->body->getOrientation();
    EXPECT_NEAR(std::fabs(q.y), std::sin(0.5f), 1e-5f);  // the part's own rotation is the identity
    EXPECT_NEAR(q.w, std::cos(0.5f), 1e-5f);
  }
}
