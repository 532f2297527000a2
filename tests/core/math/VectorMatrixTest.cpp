/*
 * Checks the zylib vectors, matrices, quaternions, rotations and locator against each other and
 * against small hand-worked cases. Points are row vectors, translation sits in the last row, and
 * row 2 of a rotation is the forward direction. Many tests build a value with one function and
 * undo it with another, so a changed sign or multiplication order in one breaks its partner.
 * Degenerate input such as zero axes or parallel segments has fixed results that are checked too.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "core/math/Locator.h"
#include "core/math/Rotation.h"

using namespace zylib;

namespace {
constexpr float kVectorMatrixPi = 3.14159265f;

// Includes w. An eps of 0 demands exact equality, as used for copies and zero results.
void ExpectNear(const Vector4& a, const Vector4& b, float eps = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
  EXPECT_NEAR(a.w, b.w, eps);
}

bool Aligned16(const void* p) { return (reinterpret_cast<uintptr_t>(p) & 15u) == 0; }
}  // namespace

TEST(VectorTest, HeapAllocationsAreAligned) {
  for (int i = 0; i < 8; ++i) {
    // Single objects, arrays, class members and vector storage are checked separately because they
    // can reach the heap by different routes.
    auto v = std::make_unique<Vector4>();
    EXPECT_TRUE(Aligned16(v.get()));
    std::unique_ptr<Vector4[]> arr(new Vector4[3]);
    EXPECT_TRUE(Aligned16(arr.get()));
    auto loc = std::make_unique<CZyLocator>();
    EXPECT_TRUE(Aligned16(&loc->m_mtxRotation));
    EXPECT_TRUE(Aligned16(&loc->m_vPosition));
    std::vector<Matrix44> mats(3);
    EXPECT_TRUE(Aligned16(mats.data()));
  }
}

TEST(VectorTest, SmallOperations) {
  Vector4 a{1, 0, 0, 5}, b{0, 1, 0, 7}, c;
  c.Cross(a, b);
  ExpectNear(c, {0, 0, 1, 0});
  EXPECT_FLOAT_EQ(Vec3LengthSq(Vector4{1, 2, 3, 9}), 14.0f);
  EXPECT_NEAR(VectorAngleBetween(a, b), kVectorMatrixPi / 2, 1e-6f);
  // Tiny values pass as zero, and w is not looked at.
  EXPECT_TRUE((Vector4{1e-6f, -1e-6f, 0, 1}).IsZero3());

  // t is clamped to 0..1: -1 gives the start, 3 gives the end.
  struct LerpCase { float t, x; } lerps[] = {{-1, 1}, {3, 5}, {0.5f, 3}};
  for (auto& l : lerps) {
    Vector2 o;
    Lerp2D(&o, 1, 2, 5, 6, l.t);
    EXPECT_FLOAT_EQ(o.x, l.x);
    EXPECT_FLOAT_EQ(o.y, l.x + 1);
  }
  // With the flag set the result is rounded down, not towards zero, so -2.5 becomes -3.
  struct RotCase { float x, ex; } rots[] = {{2.5f, 2}, {-2.5f, -3}};
  for (auto& r : rots) {
    Vector2 p{r.x, 0};
    RotatePoint2D(&p, 0.0f, true);
    EXPECT_EQ(p.x, r.ex);
    EXPECT_EQ(p.y, 0.0f);
  }
}

TEST(MatrixTest, MultiplyOrderAndInverse) {
  Matrix44 a, b, ab, inv;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      // The extra 10 on the diagonal makes the matrix invertible; the plain numbers 1 to 16 would
      // have determinant 0.
      a.At(r, c) = float(r * 4 + c + 1) + (r == c ? 10.0f : 0.0f);
      b.At(r, c) = float((r + 2) * (c + 1) % 7) + (r == c ? 5.0f : 0.0f);
    }
  ab.Multiply(a, b);  // B x A
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += b.At(r, k) * a.At(k, c);
      EXPECT_NEAR(ab.At(r, c), s, 1e-3f);
    }
  Vector4 det;
  Matrix44::Inverse(&inv, &det, a);
  // The determinant is repeated across the lanes of the vector.
  EXPECT_EQ(det.x, det.w);
  Matrix44 id;
  id.Multiply(a, inv);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(id.At(r, c), r == c ? 1.0f : 0.0f, 1e-4f);

  Matrix44 small;
  small.SetIdentity();
  small.At(0, 0) = 1e-6f;  // determinant 1e-6: left untouched
  Matrix44 before = small;
  small.Invert();
  EXPECT_EQ(std::memcmp(&small, &before, sizeof(small)), 0);
}

TEST(MatrixTest, RotationFormsAndAxisAngle) {
  Matrix34 rx, aa;
  rx.SetRotationX(0.7f);
  // The axis has length 2 and is normalised; the fourth value is the angle.
  aa.SetAxisAngle(Vector4{2, 0, 0, 0.7f});
  for (int i = 0; i < 3; ++i) ExpectNear(rx.row[i], aa.row[i]);
  Matrix34 zero;
  AxisAngleToRows(&zero, Vector4{0, 0, 0, 1});
  ExpectNear(zero.row[1], {0, 0, 0, 0});
  Matrix34 inf;
  // Dividing infinity by an infinite length gives NaN, which is passed on and not turned into the
  // zero rows of a zero axis.
  AxisAngleToRows(&inf, Vector4{INFINITY, 0, 0, 1});
  EXPECT_TRUE(std::isnan(inf.row[0].x));

  Matrix34 r, ri;
  MatrixRotationYXZ(&r, EulerAngles{0.3f, 1.2f, -0.4f});
  ri = r;
  ri.Invert();
  Matrix34 p;
  p.Multiply(r, ri);
  for (int i = 0; i < 3; ++i) ExpectNear(p.row[i], Vector4{i == 0 ? 1.f : 0.f, i == 1 ? 1.f : 0.f, i == 2 ? 1.f : 0.f, 0});
}

TEST(LocatorTest, EulerRoundTripAndFreshLocator) {
  Matrix34 m;
  // The round trip needs a pitch away from a quarter turn, where yaw and roll can no longer be
  // told apart.
  MatrixRotationYXZ(&m, EulerAngles{0.3f, 1.2f, -0.4f});
  EulerAngles e;
  MatrixToEulerAngles(&e, m);
  EXPECT_NEAR(e.pitch, 0.3f, 1e-5f);
  EXPECT_NEAR(e.yaw, 1.2f, 1e-5f);
  EXPECT_NEAR(e.roll, -0.4f, 1e-5f);

  CZyLocator fresh;
  fresh.GetEulerAngles(&e);
  EXPECT_EQ(e.pitch, 0.0f);
  EXPECT_EQ(e.yaw, 0.0f);
  EXPECT_EQ(e.roll, 0.0f);
  EXPECT_EQ(fresh.m_vPosition.w, 1.0f);

  // Rotations compose as R x rotation: yaw, pitch, roll give the same pose as MatrixRotationYXZ.
  CZyLocator l;
  l.m_mtxRotation.SetIdentity();
  // Order matters: turning about X before Y would give a different matrix.
  l.RotateY(1.2f);
  l.RotateX(0.3f);
  l.RotateZ(-0.4f);
  for (int i = 0; i < 3; ++i) ExpectNear(l.m_mtxRotation.row[i], m.row[i]);
  EXPECT_NEAR(l.GetPitch(), 0.3f, 1e-5f);
  EXPECT_NEAR(l.GetRoll(), -0.4f, 1e-5f);
  CZyLocator copy(l);
  ExpectNear(copy.m_mtxRotation.row[2], l.m_mtxRotation.row[2], 0.0f);
}

TEST(QuaternionTest, SlerpInverseTowards) {
  const Vector4 q{0.5f, 0.5f, 0.5f, 0.5f};
  // q and -q are the same rotation, so the blend has to flip one sign and stay at q.
  ExpectNear(QuaternionSlerp(q, Vector4{-0.5f, -0.5f, -0.5f, -0.5f}, 0.5f), q);
  // The squared length, 1e-8, is treated as zero, giving a zero quaternion. For w = 2 the inverse
  // is 2 / 4 = 0.5.
  ExpectNear(QuaternionInverse(Vector4{0, 0, 0, 0.0001f}), {0, 0, 0, 0}, 0.0f);
  ExpectNear(QuaternionInverse(Vector4{0, 0, 0, 2}), {0, 0, 0, 0.5f});
  Vector4 qa;
  // The axis of length 3 is normalised, and half of pi gives sine 1 and cosine 0.
  QuaternionFromAxisAngle(&qa, Vector4{0, 0, 3, kVectorMatrixPi});
  ExpectNear(qa, {0, 0, 1, 0});

  Matrix34 m;
  // Equal directions give no rotation axis, so the result must be the identity.
  MatrixRotateTowards(&m, Vector4{1, 0, 0, 0}, Vector4{1, 0, 0, 0}, 0.5f);
  ExpectNear(m.row[0], {1, 0, 0, 0});
  ExpectNear(m.row[1], {0, 1, 0, 0});
  // The fraction is capped at 1; taken literally, 2 would turn X right round to -X.
  MatrixRotateTowards(&m, Vector4{1, 0, 0, 0}, Vector4{0, 1, 0, 0}, 2.0f);  // full angle
  ExpectNear(m.RotateVector(Vector4{1, 0, 0, 0}), {0, 1, 0, 0});
  MatrixRotateTowards(&m, Vector4{1, 0, 0, 0}, Vector4{0, 1, 0, 0}, 0.5f);
  ExpectNear(m.RotateVector(Vector4{1, 0, 0, 0}), {std::sqrt(0.5f), std::sqrt(0.5f), 0, 0});
}

TEST(RotationTest, HeadingDirectionAndInterpolation) {
  // Zero points along +Z and angles grow towards +X. A purely vertical offset has no heading and
  // gives 0.
  struct H { Vector4 to; float a; } hs[] = {{{1, 0, 0, 0}, kVectorMatrixPi / 2}, {{-1, 0, 0, 0}, -kVectorMatrixPi / 2}, {{0, 0, -1, 0}, kVectorMatrixPi}, {{0, 5, 0, 0}, 0}};
  for (auto& h : hs) EXPECT_NEAR(HeadingAngleXZ(Vector4{0, 0, 0, 1}, h.to), h.a, 1e-5f);

  // DirectionToEuler inverts the forward row of MatrixRotationYXZ.
  Matrix34 m;
  // Roll is 0 because a direction alone cannot carry it.
  MatrixRotationYXZ(&m, EulerAngles{0.3f, 1.2f, 0.0f});
  EulerAngles e;
  DirectionToEuler(&e, m.row[2]);
  EXPECT_NEAR(e.pitch, 0.3f, 1e-5f);
  EXPECT_NEAR(e.yaw, 1.2f, 1e-5f);
  EXPECT_EQ(e.roll, 0.0f);

  const EulerAngles a{0.1f, 0.2f, 0.3f}, b{0.1f, 0.8f, 0.3f};
  InterpolateEuler(&e, a, b, 0.0f);
  EXPECT_NEAR(e.yaw, 0.2f, 1e-5f);
  InterpolateEuler(&e, a, b, 1.0f);
  EXPECT_NEAR(e.yaw, 0.8f, 1e-4f);
  EXPECT_NEAR(e.pitch, 0.1f, 1e-4f);
  EXPECT_NEAR(e.roll, 0.3f, 1e-4f);
}

TEST(RotationTest, SegmentPlaneBoxAndValidity) {
  // The sevens show whether a miss leaves the output untouched.
  Vector4 out{7, 7, 7, 7};
  const Vector4 n{0, 1, 0, 0}, p{0, 0, 0, 1};
  // The segment crosses from behind the plane, against its normal, and counts as a miss. The miss
  // value -1/1024 is exact in a float, so it can be compared directly. The parallel segment below
  // also misses.
  EXPECT_EQ(IntersectSegmentPlane(Vector4{0, -1, 0, 1}, Vector4{0, 1, 0, 1}, n, p, &out), -1.0f / 1024.0f);
  EXPECT_EQ(out.x, 7.0f);  // nothing written
  EXPECT_EQ(IntersectSegmentPlane(Vector4{0, 1, 0, 1}, Vector4{5, 1, 0, 1}, n, p, &out), -1.0f / 1024.0f);
  // Height falls from 2 to -2, so the plane is met at 2 / 4 = 0.5 and x = 2. The point is written
  // with w = 0.
  EXPECT_FLOAT_EQ(IntersectSegmentPlane(Vector4{0, 2, 0, 1}, Vector4{4, -2, 0, 1}, n, p, &out), 0.5f);
  ExpectNear(out, {2, 0, 0, 0});

  const Vector4 same{1, 0, 1, 1};
  // A box with no area contains nothing, not even its own corner.
  EXPECT_FALSE(IsPointInBox(same, same, same, same, same, 1.0f));
  // The corners run round the base in order, and the last argument is the height above it.
  const Vector4 c0{0, 0, 0, 1}, c1{2, 0, 0, 1}, c2{2, 0, 2, 1}, c3{0, 0, 2, 1};
  EXPECT_TRUE(IsPointInBox(Vector4{1, 0.5f, 1, 1}, c0, c1, c2, c3, 2.0f));
  EXPECT_FALSE(IsPointInBox(Vector4{1, 3, 1, 1}, c0, c1, c2, c3, 2.0f));
  EXPECT_FALSE(IsPointInBox(Vector4{3, 0.5f, 1, 1}, c0, c1, c2, c3, 2.0f));

  EXPECT_TRUE(IsInvalidVec3(Vector4{0, NAN, 0, 0}));
  EXPECT_FALSE(IsInvalidVec3(Vector4{0, 1, 0, NAN}));
  Matrix34 m;
  // One infinite element is enough to reject the matrix.
  m.SetElements(1, 0, 0, 0, 1, 0, 0, 0, INFINITY);
  EXPECT_TRUE(IsInvalidMatrix3x3(m));

  CZyLocator l;
  l.m_mtxRotation.SetRotationY(0.5f);
  l.m_vPosition = {1, 2, 3, 1};
  Matrix44 inv, fwd;
  InvertRigidToMatrix44(&inv, l);
  fwd.SetRotationTranslationV(l.m_mtxRotation, l.m_vPosition);
  Vector4 v{1, 2, 3, 1};
  // Moving a point out and back must return it, which checks rotation and translation together.
  fwd.TransformVector4(&v);
  inv.TransformVector4(&v);
  ExpectNear(v, {1, 2, 3, 1});
  Matrix44 scaled = fwd, sinv;
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) scaled.At(i, k) *= float(i + 2);
  // Rows scaled by 2, 3 and 4 are still perpendicular, which this inverse relies on. A plain
  // transpose would leave factors of 4, 9 and 16.
  InvertOrthogonalToMatrix44(&sinv, scaled);
  Vector4 w{4, -1, 2, 1};
  scaled.TransformVector4(&w);
  sinv.TransformVector4(&w);
  ExpectNear(w, {4, -1, 2, 1}, 1e-4f);
}
