// Quaternion rows, axis-angle matrices, points, normalising and the locator's heading.
#include <gtest/gtest.h>

#include <cmath>

#include "core/math/Locator.h"

using namespace zylib;

namespace {
constexpr float kRowOpsPi = 3.14159265f;

// Compares w as well, so expected rows must state the fourth lane too.
void ExpectRow(const Vector4& a, const Vector4& b, float eps = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
  EXPECT_NEAR(a.w, b.w, eps);
}
}  // namespace

TEST(RowOps, Normalize4DividesAllLanesAndHandlesZeroAndOverflow) {
  // The length comes from x, y and z only, here 5, but w is divided as well: 10 becomes 2.
  ExpectRow(Normalize4(Vector4{3, 0, 4, 10}), {0.6f, 0, 0.8f, 2});
  ExpectRow(Normalize4(Vector4{0, 0, 0, 5}), {0, 0, 0, 0});
  // The squares exceed the float range, so the length is infinite. Every lane then becomes NaN,
  // even z, which went in as 0.
  const Vector4 n = Normalize4(Vector4{3e38f, 3e38f, 0, 1});
  EXPECT_TRUE(std::isnan(n.x) && std::isnan(n.y) && std::isnan(n.z) && std::isnan(n.w));
  Vector4 v;
  SetVector3W(&v, 1, 2, 3, 4);
  ExpectRow(v, {1, 2, 3, 4});
}

TEST(RowOps, CrossIgnoresInputW) {
  Vector4 c;
  c.Cross(Vector4{1, 0, 0, 5}, Vector4{0, 1, 0, 7});
  ExpectRow(c, {0, 0, 1, 0});
}

TEST(RowOps, QuaternionRowsOfIdentityAndQuarterTurn) {
  Vector4 r0, r1, r2, r3;
  QuaternionToMatrix44Rows(Vector4{0, 0, 0, 1}, &r0, &r1, &r2, &r3);
  ExpectRow(r0, {1, 0, 0, 0});
  ExpectRow(r1, {0, 1, 0, 0});
  ExpectRow(r2, {0, 0, 1, 0});
  ExpectRow(r3, {0, 0, 0, 1});
  // A quarter turn about y: the X axis goes to -Z.
  const float h = std::sqrt(0.5f);
  QuaternionToRows(Vector4{0, h, 0, h}, &r0, &r1, &r2);
  ExpectRow(r0, {0, 0, -1, 0});
  ExpectRow(r1, {0, 1, 0, 0});
  ExpectRow(r2, {1, 0, 0, 0});
}

TEST(RowOps, AxisAngleMatrixMatchesQuaternionAndNormalises) {
  Matrix44 m, n;
  // The axis must already have unit length, and its w of 9 is ignored. The N form below accepts an
  // axis of length 5 and gives the same matrix.
  AxisAngleMatrix(Vector4{0, 1, 0, 9}, kRowOpsPi / 2, &m);
  ExpectRow(m.row[0], {0, 0, -1, 0});
  ExpectRow(m.row[2], {1, 0, 0, 0});
  ExpectRow(m.row[3], {0, 0, 0, 1});
  AxisAngleMatrixN(Vector4{0, 5, 0, 0}, kRowOpsPi / 2, &n);
  for (int i = 0; i < 4; ++i) ExpectRow(n.row[i], m.row[i]);
  // About z the X axis turns towards Y (right-handed).
  AxisAngleMatrix(Vector4{0, 0, 1, 0}, kRowOpsPi / 2, &m);
  ExpectRow(m.row[0], {0, 1, 0, 0});
}

TEST(RowOps, AxisAngleToRowsKeepsZeroRowsForAZeroAxis) {
  // The shared rule of this tree: a zero axis gives zero rows, whatever the angle.
  Matrix34 r;
  // The angle travels in the w lane of the axis.
  AxisAngleToRows(&r, Vector4{0, 0, 0, kRowOpsPi});
  for (int i = 0; i < 3; ++i) ExpectRow(r.row[i], {0, 0, 0, 0});
}

TEST(RowOps, TransformPointUsesOneForW) {
  Matrix44 m;
  m.SetIdentity();
  m.row[3] = {10, 20, 30, 1};
  Vector4 out;
  // The input w of 0 is treated as 1, so the translation still applies: 1 + 10 = 11.
  m.TransformPoint(Vector4{1, 2, 3, 0}, &out);
  ExpectRow(out, {11, 22, 33, 1});
  // Multiply(A, B) = B x A: a translation B then a rotation A moves first, then turns.
  Matrix44 t, r, p;
  t.SetIdentity();
  t.row[3] = {1, 0, 0, 1};
  AxisAngleMatrix(Vector4{0, 0, 1, 0}, kRowOpsPi / 2, &r);
  p.Multiply(r, t);
  // The origin moves to (1, 0, 0) and then turns to (0, 1, 0). In the other order it would end at
  // (1, 0, 0).
  p.TransformPoint(Vector4{0, 0, 0, 1}, &out);
  ExpectRow(out, {0, 1, 0, 1});
}

TEST(RowOps, LocatorResetHeadingAndTurn) {
  CZyLocator l;
  // The 7 is a marker: ResetAt and SetIdentity write x, y and z but leave the position's w alone.
  l.m_vPosition = {5, 5, 5, 7};
  l.ResetAt(1, 2, 3);
  ExpectRow(l.m_vPosition, {1, 2, 3, 7});
  ExpectRow(l.m_mtxRotation.row[0], {1, 0, 0, 0});
  EXPECT_FLOAT_EQ(l.GetHeading(), 0.0f);
  // Heading is the angle of row 2 in the XZ plane, measured from +Z towards +X.
  l.m_mtxRotation.row[2] = {1, 0, 0, 0};
  EXPECT_FLOAT_EQ(l.GetHeading(), kRowOpsPi / 2);
  l.m_mtxRotation.row[2] = {0, 1, 0, 0};
  EXPECT_EQ(l.GetHeading(), 0.0f);
  // Components this small count as zero. A plain arc tangent would return three quarters of pi
  // here.
  l.m_mtxRotation.row[2] = {1e-6f, 0, -1e-6f, 0};
  EXPECT_EQ(l.GetHeading(), 0.0f);
  l.SetIdentity();
  ExpectRow(l.m_vPosition, {0, 0, 0, 7});
  l.RotateY(kRowOpsPi / 2);
  ExpectRow(l.m_mtxRotation.row[0], {0, 0, -1, 0});
  ExpectRow(l.m_mtxRotation.row[1], {0, 1, 0, 0});
  ExpectRow(l.m_mtxRotation.row[2], {1, 0, 0, 0});
}
