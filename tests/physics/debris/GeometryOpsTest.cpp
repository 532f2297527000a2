/*
 * Checks the vector, matrix, quaternion and scalar helpers against literal components or the
 * standard math functions. Most vector and matrix helpers write through a pointer, so the cases
 * reuse one variable and each check sees the last write.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "physics/debris/GeometryOps.h"

using zylib::Vector4;

namespace {
void ExpectV(const Vector4& v, float x, float y, float z, float w) {
  EXPECT_FLOAT_EQ(v.x, x);
  EXPECT_FLOAT_EQ(v.y, y);
  EXPECT_FLOAT_EQ(v.z, z);
  EXPECT_FLOAT_EQ(v.w, w);
}
}  // namespace

TEST(GeometryOps, Vectors) {
  Vector4 v = {1, 2, 3, 4};
  physics::VectorAddInPlace(&v, {10, 20, 30, 40});
  ExpectV(v, 11, 22, 33, 44);
  physics::VectorSetOrigin(&v);
  ExpectV(v, 0, 0, 0, 1);
  physics::VectorSetZero(&v);
  ExpectV(v, 0, 0, 0, 0);
  // The w argument comes first although it is stored last: 4, 1, 2, 3 becomes (1, 2, 3, 4).
  physics::VectorSetWXYZ(&v, 4, 1, 2, 3);
  ExpectV(v, 1, 2, 3, 4);
  ExpectV(physics::VectorFromXYZ(5, 6, 7), 5, 6, 7, 0);
  // The w inputs of 9 are there to show that they are ignored; the result has w = 0, not 81.
  ExpectV(physics::VectorMultiply3({1, 2, 3, 9}, {4, 5, 6, 9}), 4, 10, 18, 0);
}

TEST(GeometryOps, Matrices) {
  zylib::Matrix44 m;
  physics::MatrixSetTranslation(&m, 1, 2, 3);
  ExpectV(m.row[0], 1, 0, 0, 0);
  ExpectV(m.row[1], 0, 1, 0, 0);
  ExpectV(m.row[2], 0, 0, 1, 0);
  ExpectV(m.row[3], 1, 2, 3, 1);
  const float a = 0.7f, c = std::cos(a), s = std::sin(a);
  physics::MatrixSetYawTranslation(&m, a, 4, 5, 6);
  // Vectors are rows, with the translation in row 3. A positive yaw turns the z axis (0, 0, 1) to
  // (s, 0, c), which fixes the sign of both sines.
  ExpectV(m.row[0], c, 0, -s, 0);
  ExpectV(m.row[1], 0, 1, 0, 0);
  ExpectV(m.row[2], s, 0, c, 0);
  ExpectV(m.row[3], 4, 5, 6, 1);
}

TEST(GeometryOps, QuaternionProductTable) {
  struct Case {
    Vector4 a, b, want;
  };
  const Case kCases[] = {
      {{0, 0, 0, 1}, {0.1f, 0.2f, 0.3f, 0.9f}, {0.1f, 0.2f, 0.3f, 0.9f}},
      {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}},   // i j = k
      {{0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, -1, 0}},  // j i = -k
      {{0, 0, 1, 0}, {0, 0, 1, 0}, {0, 0, 0, -1}},  // k k = -1
  };
  for (const Case& c : kCases) {
    Vector4 q = c.a;
    // The product replaces the left operand. Order matters, as the i j and j i rows differ in
    // sign.
    physics::QuaternionMultiply(&q, c.b);
    ExpectV(q, c.want.x, c.want.y, c.want.z, c.want.w);
  }
  // Two half turns about y make a full one.
  Vector4 q = physics::YawQuaternion(0.3f);
  // Yaw angles add up: 0.3 and 0.4 must match a single yaw of 0.7.
  physics::QuaternionMultiply(&q, physics::YawQuaternion(0.4f));
  const Vector4 r = physics::YawQuaternion(0.7f);
  EXPECT_NEAR(q.y, r.y, 1e-6f);
  EXPECT_NEAR(q.w, r.w, 1e-6f);
}

TEST(GeometryOps, Scalars) {
  // Zero takes the first choice.
  EXPECT_EQ(physics::SelectNonNegative(0.0f, 1, 2), 1);
  EXPECT_EQ(physics::SelectNonNegative(-0.5f, 1, 2), 2);
  EXPECT_EQ(physics::MaxFloat(3, -4), 3);
  EXPECT_EQ(physics::MaxFloat(-4, 3), 3);
  // The tolerance scales with the result: about 0.22 at x = 10, where exp is near 22026, but 5e-7
  // at x = -3.
  for (float x : {-3.0f, -0.5f, 0.0f, 1.0f, 2.5f, 10.0f})
    EXPECT_NEAR(physics::ExpViaExp2(x), std::exp(x), 1e-5f * std::exp(x)) << x;
}
