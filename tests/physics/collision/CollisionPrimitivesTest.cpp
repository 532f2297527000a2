/*
 * Tests the basic shapes that the larger collision queries rest on: boxes, oriented boxes,
 * segments, spheres, triangles and packets of four triangles. Each test builds its shapes from
 * small helpers and compares the answer with a value worked out by hand, and no state passes from
 * one test to the next. Many cases sit just on either side of a limit, because the functions
 * differ in whether mere touching counts. The last two tests cover input that is not finite and
 * the rule that a capsule's box must enclose the whole capsule.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "physics/collision/CollisionTypes.h"

using zylib::Vector4;

namespace {
Vector4 P(float x, float y, float z) { return Vector4{x, y, z, 1.0f}; }

// Builds bounds as a centre and half extents. The same type also carries a minimum and a maximum
// corner for the min-max functions, so the two forms must not be mixed up.
COrv7CollisionBounds Box(float cx, float cy, float cz, float h) {
  return COrv7CollisionBounds{P(cx, cy, cz), Vector4{h, h, h, 1.0f}};
}

COrv7CollisionSegment Seg(Vector4 s, Vector4 e, float r = 0.0f, uint8_t f = 0) {
  COrv7CollisionSegment seg{};
  seg.start = s;
  seg.end = e;
  seg.radius = r;
  seg.flags = f;
  return seg;
}

// The axes are those of the world, so this box covers the same space as Box with the same centre
// and h, and the two overlap tests can be compared directly.
COrv7CollisionObb UnitObb(Vector4 c, float h) {
  COrv7CollisionObb o{};
  o.centre = c;
  o.axis[0] = Vector4{1, 0, 0, 0};
  o.axis[1] = Vector4{0, 1, 0, 0};
  o.axis[2] = Vector4{0, 0, 1, 0};
  o.extent = Vector4{h, h, h, 0};
  return o;
}
}  // namespace

TEST(CollisionBounds, TouchingBoxesDoNotOverlapWhileTouchingPacketsDo) {
  struct Case {
    float dx;
    bool bOverlap;
  } const kCases[] = {{2.0f, false}, {1.999f, true}, {2.5f, false}, {0.0f, true}};
  for (const Case& c : kCases)
    EXPECT_EQ(COrv7CollisionBounds::Overlaps(Box(0, 0, 0, 1), Box(c.dx, 0, 0, 1)), c.bOverlap) << c.dx;

  // Min-max box [0, 1]^3; one triangle (lane 0) whose bounds start exactly at x = 1.
  COrv7CollisionBounds mm{P(0, 0, 0), P(1, 1, 1)};
  COrv7CollisionTrianglePacket pk{};
  // One corner and two edges from it, so the triangle runs from x = 1 to x = 2. Rows 0-2 of the
  // packet hold the corner, 3-5 the first edge and 6-8 the second, with one column per triangle.
  const float v[3] = {1.0f, 0.5f, 0.5f}, e1[3] = {1, 0, 0}, e2[3] = {0, 0.2f, 0};
  for (int l = 0; l < 4; ++l)
    for (int k = 0; k < 3; ++k) {
      pk.row[k][l] = v[k] + 10.0f * static_cast<float>(l);  // lanes 1-3 far away
      pk.row[3 + k][l] = e1[k];
      pk.row[6 + k][l] = e2[k];
    }
  EXPECT_TRUE(PacketBoundsOverlap(mm, pk));
  // Moves lane 0 to x = 1.001, just clear of the box. Contact at exactly 1 counted for packets,
  // while the min-max test after this refuses it.
  for (int k = 0; k < 3; ++k) pk.row[k][0] = v[k] + (k == 0 ? 0.001f : 0.0f);
  EXPECT_FALSE(PacketBoundsOverlap(mm, pk));
  EXPECT_FALSE(COrv7CollisionBounds::OverlapsMinMax(mm, COrv7CollisionBounds{P(1, 0, 0), P(2, 1, 1)}));
}

TEST(CollisionSegment, CapsuleInflationOnlyAboveRadiusOneForBoxesButAlwaysForObbs) {
  // A segment passing 1.5 above a unit box: a radius above 1 reaches it, a radius of 1 does not.
  struct Case {
    float r;
    bool bBox, bObb;
  } const kCases[] = {{1.0f, false, true}, {0.6f, false, true}, {1.6f, true, true}, {0.4f, false, false}};
  for (const Case& c : kCases) {
    // The segment runs at y = 1.5 and the box ends at y = 1, a gap of 0.5. Radii 0.6 and 1.0
    // bridge it for the oriented box only, as the plain box ignores a radius of 1 or less; 1.6
    // reaches both and 0.4 neither.
    const COrv7CollisionSegment s = Seg(P(-5, 1.5f, 0), P(5, 1.5f, 0), c.r, COrv7CollisionSegment::kCapsule);
    EXPECT_EQ(s.OverlapsBox(Box(0, 0, 0, 1)), c.bBox) << c.r;
    EXPECT_EQ(s.OverlapsObb(UnitObb(P(0, 0, 0), 1)), c.bObb) << c.r;
  }
  // Inflated test: an end point inside the grown box succeeds at once.
  EXPECT_TRUE(Seg(P(0, 2.5f, 0), P(0, 2.6f, 0), 2.0f, COrv7CollisionSegment::kCapsule).OverlapsBox(Box(0, 0, 0, 1)));
}

TEST(CollisionSegment, BroadAndModelSeparatingAxes) {
  const COrv7CollisionBounds b = Box(0, 0, 0, 1);
  EXPECT_TRUE(SegmentOverlapsBoxBroad(P(-5, 0, 0), P(5, 0, 0), b.centre, b.extent));
  EXPECT_FALSE(SegmentOverlapsBoxBroad(P(-5, 3, 0), P(5, 3, 0), b.centre, b.extent));
  // A diagonal passing the corner: separated on a cross axis only.
  EXPECT_FALSE(Seg(P(0, 2.5f, 0), P(2.5f, 0, 0)).OverlapsBox(b));
  // On this diagonal x + y = 2.5, while the box corner has x + y = 2, so they are apart although
  // their x and y ranges overlap. With 1.9 in the next check the line cuts the corner.
  EXPECT_FALSE(SegmentOverlapsBoxBroad(P(0, 2.5f, 0), P(2.5f, 0, 0), b.centre, b.extent));
  EXPECT_TRUE(SegmentOverlapsBoxBroad(P(0, 1.9f, 0), P(1.9f, 0, 0), b.centre, b.extent));
}

// The limit lies between 0.0009 and 0.0011. An end sphere lifts it, as the sphere can touch
// something without the segment having a direction.
TEST(CollisionSegment, IsLongEnough) {
  EXPECT_FALSE(Seg(P(0, 0, 0), P(0.0009f, 0, 0)).IsLongEnough());
  EXPECT_TRUE(Seg(P(0, 0, 0), P(0.0009f, 0, 0), 1, COrv7CollisionSegment::kEndSphere).IsLongEnough());
  EXPECT_TRUE(Seg(P(0, 0, 0), P(0.0011f, 0, 0)).IsLongEnough());
}

TEST(CollisionRayObb, EntryDistanceAndParallelSlabs) {
  float t = 0.0f;
  // A negative entry with a true result means that the origin is inside. A box wholly behind the
  // origin returns false instead, so the two cases can be told apart.
  ASSERT_TRUE(IntersectRayObb(P(0, 0, 0), Vector4{1, 0, 0, 0}, UnitObb(P(0, 0, 0), 1), &t));
  EXPECT_FLOAT_EQ(t, -1.0f);  // from inside: negative entry
  ASSERT_TRUE(IntersectRayObb(P(-5, 0, 0), Vector4{1, 0, 0, 0}, UnitObb(P(0, 0, 0), 1), &t));
  EXPECT_FLOAT_EQ(t, 4.0f);
  // Parallel to the y slab and outside it: a miss although x is crossed.
  EXPECT_FALSE(IntersectRayObb(P(-5, 2, 0), Vector4{1, 0, 0, 0}, UnitObb(P(0, 0, 0), 1), &t));
  // Box behind the origin.
  EXPECT_FALSE(IntersectRayObb(P(5, 0, 0), Vector4{1, 0, 0, 0}, UnitObb(P(0, 0, 0), 1), &t));
}

TEST(CollisionSphere, SegmentSphereCases) {
  // The w of the vector is the sphere's radius, not a homogeneous coordinate.
  const Vector4 sphere{0, 0, 0, 1};
  float t;
  Vector4 p;
  ASSERT_TRUE(IntersectSegmentSphere(Seg(P(0.5f, 0, 0), P(5, 0, 0)), sphere, &t, &p));
  // A start inside the sphere gives distance 0 and the start itself as the point, unlike the
  // oriented box, which reports a negative entry.
  EXPECT_FLOAT_EQ(t, 0.0f);
  EXPECT_FLOAT_EQ(p.x, 0.5f);
  EXPECT_FALSE(IntersectSegmentSphere(Seg(P(3, 0, 0), P(8, 0, 0)), sphere, &t, &p));    // behind
  EXPECT_FALSE(IntersectSegmentSphere(Seg(P(-8, 0, 0), P(-3, 0, 0)), sphere, &t, &p));  // beyond the end
  ASSERT_TRUE(IntersectSegmentSphere(Seg(P(-8, 0, 0), P(8, 0, 0)), sphere, &t, &p));
  EXPECT_FLOAT_EQ(t, 7.0f);
  EXPECT_TRUE(SpheresOverlap(Vector4{0, 0, 0, 1}, Vector4{1.9f, 0, 0, 1}));
  // Centres 2 apart with radii 1 + 1 only touch, which doesn't count.
  EXPECT_FALSE(SpheresOverlap(Vector4{0, 0, 0, 1}, Vector4{2, 0, 0, 1}));
}

TEST(CollisionSphere, AFifthContactIsDroppedButTheHitKept) {
  COrv7CollisionPair pair{};
  const COrv7CollisionSegment s = Seg(P(-8, 0, 0), P(8, 0, 0));
  // The radii grow from 1 to 4, so the four contacts differ and an overwritten one would show.
  for (int i = 0; i < 4; ++i) ASSERT_EQ(AddSegmentSphereContact(&pair, s, Vector4{0, 0, 0, 1.0f + i}), 1);
  EXPECT_EQ(pair.uContactCount, 4);
  EXPECT_EQ(AddSegmentSphereContact(&pair, s, Vector4{0, 0, 0, 5}), 1);
  EXPECT_EQ(pair.uContactCount, 4);
  // The fourth sphere has radius 4 and is entered at x = -4, which is 4 from the start at -8.
  EXPECT_FLOAT_EQ(pair.aContacts[3].point.w, 4.0f);  // the fourth stays
  EXPECT_FLOAT_EQ(pair.aContacts[0].normal.x, -1.0f);
  // A segment without direction never hits.
  EXPECT_EQ(AddSegmentSphereContact(&pair, Seg(P(0, 0, 0), P(0, 0, 0)), Vector4{0, 0, 0, 1}), 0);
}

TEST(CollisionTriangle, OneSidedCrossingAndClosestPoints) {
  const Vector4 a = P(-1, 0, -1), b = P(-1, 0, 1), c = P(1, 0, -1);  // faces up
  Vector4 q;
  EXPECT_TRUE(IntersectSegmentTriangle(P(-0.5f, 1, -0.5f), P(-0.5f, -1, -0.5f), a, b, c, &q));
  EXPECT_FLOAT_EQ(q.y, 0.0f);
  EXPECT_FALSE(IntersectSegmentTriangle(P(-0.5f, -1, -0.5f), P(-0.5f, 1, -0.5f), a, b, c, &q));  // from behind
  float f;
  ASSERT_TRUE(IntersectSegmentTriangleFraction(P(-0.5f, 1, -0.5f), P(-0.5f, -3, -0.5f), a, b, c, &q, &f));
  // The drop runs from y = 1 to y = -3 and meets the triangle after 1 of its 4 units. The fraction
  // is relative to the segment's length, not a distance.
  EXPECT_FLOAT_EQ(f, 0.25f);
  const Vector4 cp = ClosestPointOnTriangle(a, b, c, P(-0.5f, 4, -0.5f));
  EXPECT_FLOAT_EQ(cp.y, 0.0f);
  EXPECT_FLOAT_EQ(cp.x, -0.5f);
  float d;
  EXPECT_TRUE(SphereTouchesTriangle(Vector4{-0.5f, 1, -0.5f, 1}, a, b, c, &q, &d));  // inclusive
  EXPECT_FALSE(SphereTouchesTriangle(Vector4{-0.5f, 1.01f, -0.5f, 1}, a, b, c, &q, &d));
  Vector4 plane;
  TrianglePlane(P(0, 2, 0), P(0, 2, 1), P(1, 2, 0), &plane);
  EXPECT_FLOAT_EQ(plane.y, 1.0f);
  // The plane's w is the dot product of the normal with a point on it, here the height 2, and not
  // its negative.
  EXPECT_FLOAT_EQ(plane.w, 2.0f);
  // The swept sphere touches a triangle it never crosses.
  EXPECT_TRUE(IntersectSweptSphereTriangle(P(-3, 0.5f, -0.5f), P(3, 0.5f, -0.5f), 0.6f, a, b, c, &q));
  EXPECT_FALSE(IntersectSweptSphereTriangle(P(-3, 0.5f, -0.5f), P(3, 0.5f, -0.5f), 0.4f, a, b, c, &q));
}

TEST(CollisionBounds, SegmentBoxes) {
  COrv7CollisionBounds b;
  b.SetFromSegment(Seg(P(4, 0, 0), P(0, 2, 0)));
  EXPECT_FLOAT_EQ(b.centre.x, 2.0f);
  EXPECT_FLOAT_EQ(b.extent.x, 2.0f);  // made absolute
  EXPECT_FLOAT_EQ(b.extent.y, 1.0f);
  b.SetFromSegment(Seg(P(0, 0, 0), P(0, 0, 0), 3, COrv7CollisionSegment::kEndSphere));
  EXPECT_FLOAT_EQ(b.extent.z, 3.0f);
  b.SetFromSegment(Seg(P(0, 0, 5), P(10, 0, 5), 1, COrv7CollisionSegment::kCapsule));
  // Half the length is 5 and the radius adds 1. The round cap reaches past the end point, so the
  // box must grow along the segment as well as across it.
  EXPECT_FLOAT_EQ(b.extent.x, 6.0f);  // grown by the radius along the segment too
  EXPECT_NEAR(b.extent.y, 1.0f, 1e-5f);
  EXPECT_NEAR(b.extent.z, 1.0f, 1e-5f);
  EXPECT_FLOAT_EQ(b.extent.w, 1.0f);
}

// Ordered comparisons with NaN are false, so a separating-axis test that only rejects when one
// value is greater would report an overlap. Each function must come out as a miss instead.
TEST(CollisionNonFinite, NaNOrInfiniteInputsNeverOverlapOrHit) {
  const float fNan = std::numeric_limits<float>::quiet_NaN();
  const float fInf = std::numeric_limits<float>::infinity();
  const COrv7CollisionBounds b = Box(0, 0, 0, 1);
  const COrv7CollisionObb obb = UnitObb(P(0, 0, 0), 1);
  for (const float f : {fNan, fInf, -fInf}) {
    const COrv7CollisionSegment aSegs[] = {Seg(P(f, 0, 0), P(5, 0, 0)), Seg(P(-5, 0, 0), P(5, f, 0)),
                                           Seg(P(0, 0, f), P(0, 0, f), 2.0f, COrv7CollisionSegment::kCapsule)};
    for (const COrv7CollisionSegment& s : aSegs) {
      EXPECT_FALSE(s.OverlapsBox(b)) << f;
      EXPECT_FALSE(s.OverlapsObb(obb)) << f;
      EXPECT_FALSE(SegmentOverlapsBoxBroad(s.start, s.end, b.centre, b.extent)) << f;
    }
    // A marker value: a failed ray test must leave the output as it was, which the exact
    // comparison at the end of the loop checks.
    float t = 123.0f;
    EXPECT_FALSE(IntersectRayObb(P(f, 0, 0), Vector4{1, 0, 0, 0}, obb, &t)) << f;
    EXPECT_FALSE(IntersectRayObb(P(-5, 0, 0), Vector4{f, 0, 0, 0}, obb, &t)) << f;
    EXPECT_FALSE(IntersectRayObb(P(-5, 0, 0), Vector4{1, f, 0, 0}, obb, &t)) << f;
    EXPECT_FALSE(IntersectRayObb(P(-5, 0, 0), Vector4{1, 0, 0, 0}, UnitObb(P(0, 0, 0), fNan), &t)) << f;
    EXPECT_EQ(t, 123.0f);
  }
  // A finite query keeps its answer.
  EXPECT_TRUE(Seg(P(-5, 0, 0), P(5, 0, 0)).OverlapsBox(b));
  EXPECT_TRUE(Seg(P(-5, 0, 0), P(5, 0, 0)).OverlapsObb(obb));
}

// Samples points on each capsule's surface and requires every one to lie inside the box. The
// segments include some through the origin or along an axis, where components are zero and a
// formula that divides by them or uses the position as a direction would go wrong.
TEST(CollisionBounds, CapsuleBoxesHoldTheCapsuleWhereverItsLineRuns) {
  struct Case {
    Vector4 s, e;
    float r;
  };
  const Case aCases[] = {
      {P(0, 100, 0), P(0, 0, 0), 4.0f},       // a vertical drop through x = z = 0
      {P(0, 0, 0), P(30, 10, -20), 2.5f},     // starting at the origin
      {P(10, 20, 30), P(40, 80, 120), 1.0f},  // a radial shot
      {P(0, 0, 5), P(10, 0, 5), 1.0f},
      {P(-3, 7, 2), P(5, -1, 9), 0.5f},
  };
  for (const Case& c : aCases) {
    COrv7CollisionBounds b;
    b.SetFromSegment(Seg(c.s, c.e, c.r, COrv7CollisionSegment::kCapsule));
    // Points of the capsule's surface: along the segment, out by the radius in many directions.
    for (int t = 0; t <= 8; ++t)
      for (int k = 0; k < 26; ++k) {
        // Reads k as three base-3 digits, each shifted to -1, 0 or 1. For example k = 5 has the
        // digits 2, 1, 0 and gives (1, 0, -1).
        Vector4 d{float(k % 3) - 1.0f, float(k / 3 % 3) - 1.0f, float(k / 9) - 1.0f, 0.0f};
        // k = 13 has the digits 1, 1, 1 and would give a zero vector, and the division by its
        // length would yield NaN. Straight up stands in for it.
        if (k == 13) d = Vector4{0, 1, 0, 0};
        const float l = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        const float f = t / 8.0f;
        // Steps along the segment by f and then out by the radius in the unit direction d / l. At
        // f = 0 and f = 1 this also reaches the outer side of the round caps.
        const float q[3] = {c.s.x + (c.e.x - c.s.x) * f + c.r * d.x / l, c.s.y + (c.e.y - c.s.y) * f + c.r * d.y / l,
                            c.s.z + (c.e.z - c.s.z) * f + c.r * d.z / l};
        const float ce[3] = {b.centre.x, b.centre.y, b.centre.z}, ex[3] = {b.extent.x, b.extent.y, b.extent.z};
        // The 1e-4 allows for rounding in points that lie exactly on a face of the box.
        for (int i = 0; i < 3; ++i) EXPECT_LE(std::fabs(q[i] - ce[i]), ex[i] + 1e-4f) << c.r << " axis " << i;
      }
  }
}
