/*
 * Geometric tests and closest-point queries over points, segments, spheres, boxes, oriented boxes
 * and triangles, built on the small vector helpers at the top. COrv7CollisionBounds serves two
 * forms in the same two fields: centre plus half extents, or minimum corner in centre and maximum
 * corner in extent. Nothing marks the current form, so a caller must pair each setter with a test
 * that reads the same form. Segment against box reduces to one separating-axis routine, and the
 * triangle distance queries reduce to point and segment distances.
 */
#include <algorithm>
#include <cmath>
#include <cstring>

#include "physics/collision/CollisionTypes.h"

using zylib::Matrix44;
using zylib::Vector4;

namespace orvcol {
Vector4 V4(float x, float y, float z, float w) { return Vector4{x, y, z, w}; }
// All four lanes are subtracted, so the difference of two points with w = 1 is a direction with w
// = 0. Inputs with unequal w leave a remainder that Length4 would count.
Vector4 Sub(const Vector4& a, const Vector4& b) { return V4(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w); }
Vector4 Add(const Vector4& a, const Vector4& b) { return V4(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w); }
Vector4 Mul(const Vector4& a, float f) { return V4(a.x * f, a.y * f, a.z * f, a.w * f); }
float Dot3(const Vector4& a, const Vector4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vector4 Cross3(const Vector4& a, const Vector4& b) {
  return V4(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f);
}
float Length4(const Vector4& a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z + a.w * a.w); }
// TransformVector4 works in place, so the input is copied first and stays untouched.
Vector4 Transform(const Matrix44& m, const Vector4& v) {
  Vector4 r = v;
  m.TransformVector4(&r);
  return r;
}
bool AllTiny3(const Vector4& v) { return std::fabs(v.x) < kTiny && std::fabs(v.y) < kTiny && std::fabs(v.z) < kTiny; }
bool AllTiny4(const Vector4& v) { return AllTiny3(v) && std::fabs(v.w) < kTiny; }
// The length includes w, so a direction needs w = 0 to come out with a unit xyz. A vector with
// four tiny lanes is returned as it is rather than divided by a near-zero length.
Vector4 Normalized4(const Vector4& v) {
  if (AllTiny4(v)) return v;
  const float l = Length4(v);
  return l > 0.0f ? Mul(v, 1.0f / l) : v;
}
}  // namespace orvcol

using namespace orvcol;

namespace {
// w = 1 lets a matrix's translation act on the vector, while Dir's w = 0 keeps it out and also
// drops any radius or distance carried in w.
Vector4 Point(const Vector4& v) { return V4(v.x, v.y, v.z, 1.0f); }
Vector4 Dir(const Vector4& v) { return V4(v.x, v.y, v.z, 0.0f); }
// Indexing from x relies on x, y, z and w lying next to each other as floats.
float Lane(const Vector4& v, int i) { return (&v.x)[i]; }
float& Lane(Vector4& v, int i) { return (&v.x)[i]; }

// Six-axis separating test of a segment (midpoint offset d from the box centre, half vector h)
// against half extents e.
bool Finite3(const Vector4& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Every test is written "inside" so that a NaN in any input separates (no overlap).
bool SegmentAxesOverlap(const Vector4& d, const Vector4& h, const Vector4& e, float eps) {
  // The box's three face axes: the midpoint offset may not exceed the half extent plus the
  // segment's half length on that axis.
  for (int i = 0; i < 3; ++i)
    if (!(std::fabs(Lane(d, i)) <= Lane(e, i) + std::fabs(Lane(h, i)))) return false;
  const float ahx = std::fabs(h.x), ahy = std::fabs(h.y), ahz = std::fabs(h.z);
  // The three cross-product axes. A segment almost parallel to a box axis gives a cross product
  // near zero, where rounding could separate falsely; eps widens the right side against that.
  if (!(std::fabs(h.z * d.y - d.z * h.y) <= e.z * (ahy + eps) + e.y * (ahz + eps))) return false;
  if (!(std::fabs(d.z * h.x - h.z * d.x) <= e.z * (ahx + eps) + e.x * (ahz + eps))) return false;
  // With e = (1, 1, 1), d = (1.5, 1.5, 0) and h = (1, -1, 0), the face axes pass because 1.5 <= 2,
  // but here 3 <= 2 fails, so a segment passing diagonally by a corner is rejected.
  if (!(std::fabs(h.y * d.x - d.y * h.x) <= e.y * (ahx + eps) + e.x * (ahy + eps))) return false;
  return true;
}

// Only xyz decide the length and the tiny check, yet w is divided too, so pass w = 0 if it must
// stay zero.
Vector4 Normal3OrKeep(const Vector4& v) {
  if (AllTiny3(v)) return v;
  const float l = std::sqrt(Dot3(v, v));
  return V4(v.x / l, v.y / l, v.z / l, v.w / l);
}

// Reads the centre at byte 0 and the half extents at byte 16, skipping the four bytes between.
// memcpy lets the source have any alignment.
void LoadBox(const void* pBox, Vector4* c, Vector4* e) {
  float f[7];
  std::memcpy(f, pBox, 12);
  std::memcpy(f + 3, static_cast<const uint8_t*>(pBox) + 16, 12);
  *c = V4(f[0], f[1], f[2], 1.0f);
  *e = V4(f[3], f[4], f[5], 0.0f);
}
}  // namespace

// Holds at most four contacts; a fifth is refused with false and leaves the pair unchanged. The
// part number is narrowed to 16 bits.
bool COrv7CollisionPair::StoreContact(const Vector4& point, const Vector4& normal, int32_t nPart) {
  if (uContactCount >= 4) return false;
  COrv7CollisionContact& c = aContacts[uContactCount++];
  c.point = point;
  c.normal = normal;
  c.uPartIndex = static_cast<uint16_t>(nPart);
  uSeveral = 0;
  return true;
}

void SetNormalized(Vector4* out, const Vector4& v) { *out = Normalized4(v); }
// The fourth lane is ignored, so a mask set only in w counts as empty.
bool AnyLaneSet(const uint32_t mask[4]) { return (mask[0] | mask[1] | mask[2]) != 0; }

// An end sphere passes whatever its length, since its bounds use only the end point and radius.
bool COrv7CollisionSegment::IsLongEnough() const {
  if (flags & kEndSphere) return true;
  return Length4(Sub(end, start)) >= kMinLength;
}

// Produces centre form. The capsule flag is tested first and wins if both flags are set.
void COrv7CollisionBounds::SetFromSegment(const COrv7CollisionSegment& s) {
  if (s.flags & COrv7CollisionSegment::kCapsule) {
    // The segment's box grown by the radius on every axis holds the whole capsule.
    const float r = std::fabs(s.radius);
    centre = Point(Mul(Add(s.start, s.end), 0.5f));
    extent = V4(std::fabs(s.end.x - s.start.x) * 0.5f + r, std::fabs(s.end.y - s.start.y) * 0.5f + r,
                std::fabs(s.end.z - s.start.z) * 0.5f + r, 1.0f);
  } else if (s.flags & COrv7CollisionSegment::kEndSphere) {
    centre = Point(s.end);
    extent = V4(s.radius, s.radius, s.radius, 1.0f);
  } else {
    centre = Mul(Add(s.start, s.end), 0.5f);
    // This half vector carries the segment's direction: x from 4 to 0 gives -2. The absolute
    // values below turn it into a half extent of 2.
    extent = Mul(Sub(s.end, s.start), 0.5f);
  }
  if (!AllTiny4(extent))
    extent = V4(std::fabs(extent.x), std::fabs(extent.y), std::fabs(extent.z), std::fabs(extent.w));
}

void COrv7CollisionBounds::SetFromSphere(const Vector4& sphere, const Vector4& offset) {
  centre = V4(sphere.x + offset.x, sphere.y + offset.y, sphere.z + offset.z, offset.w + 1.0f);
  extent = V4(sphere.w, sphere.w, sphere.w, 1.0f);
}

// Fits an axis-aligned box in centre form around the transformed one. Each matrix row is the image
// of one local axis, so summing the absolute rows times the half extents gives the reach. Half
// extents (2, 1, 3) turned 90 degrees about z become (1, 2, 3). fScale touches the half extents
// only; the centre goes through m alone.
void COrv7CollisionBounds::SetTransformedBox(const void* pBox, const Matrix44& m, float fScale) {
  Vector4 c, e;
  LoadBox(pBox, &c, &e);
  e = Mul(e, fScale);
  centre = Transform(m, c);
  extent = V4(0, 0, 0, 0);
  for (int r = 0; r < 3; ++r) {
    const Vector4& row = m.row[r];
    const float f = Lane(e, r);
    extent.x += std::fabs(row.x) * f;
    extent.y += std::fabs(row.y) * f;
    extent.z += std::fabs(row.z) * f;
  }
}

// Leaves min/max form: centre holds the minimum corner and extent the maximum. Use OverlapsMinMax
// on it, or call ToCentreForm before a centre-form test.
void COrv7CollisionBounds::SetMinMaxFromBox(const void* pBox, const Matrix44& m, float fScale) {
  SetTransformedBox(pBox, m, fScale);
  const Vector4 c = centre, e = extent;
  centre = V4(c.x - e.x, c.y - e.y, c.z - e.z, 1.0f);
  extent = V4(c.x + e.x, c.y + e.y, c.z + e.z, 1.0f);
}

// This object must already be in min/max form, for instance from SetMinMaxFromBox, because the new
// box is merged corner by corner.
void COrv7CollisionBounds::MergeTransformedBox(const void* pBox, const Matrix44& m, float fScale) {
  COrv7CollisionBounds b;
  b.SetMinMaxFromBox(pBox, m, fScale);
  for (int i = 0; i < 3; ++i) {
    Lane(centre, i) = std::min(Lane(centre, i), Lane(b.centre, i));
    Lane(extent, i) = std::max(Lane(extent, i), Lane(b.extent, i));
  }
}

void COrv7CollisionBounds::ToCentreForm() {
  const Vector4 lo = centre, hi = extent;
  centre = V4((lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f, (lo.z + hi.z) * 0.5f, 1.0f);
  extent = V4((hi.x - lo.x) * 0.5f, (hi.y - lo.y) * 0.5f, (hi.z - lo.z) * 0.5f, 1.0f);
}

void COrv7CollisionBounds::Scale(float f) { extent = Mul(extent, f); }
// Expects centre form, as Scale does. In min/max form extent is the maximum corner, so only that
// corner would move.
void COrv7CollisionBounds::Inflate(float r) { extent = V4(extent.x + r, extent.y + r, extent.z + r, extent.w + r); }

// Centre form on both sides. The comparison is strict, so boxes that just touch do not overlap:
// centres 2 apart with half extents of 1 fail 2 < 2.
bool COrv7CollisionBounds::Overlaps(const COrv7CollisionBounds& a, const COrv7CollisionBounds& b) {
  for (int i = 0; i < 3; ++i)
    if (!(std::fabs(Lane(a.centre, i) - Lane(b.centre, i)) < Lane(a.extent, i) + Lane(b.extent, i))) return false;
  return true;
}

// Both boxes must be in min/max form; touching faces do not count here either.
bool COrv7CollisionBounds::OverlapsMinMax(const COrv7CollisionBounds& a, const COrv7CollisionBounds& b) {
  for (int i = 0; i < 3; ++i)
    if (!(Lane(a.centre, i) < Lane(b.extent, i)) || !(Lane(b.centre, i) < Lane(a.extent, i))) return false;
  return true;
}

void SegmentLocalMinMax(const COrv7CollisionSegment& s, COrv7CollisionBounds* out) {
  out->SetFromSegment(s);
  const Vector4 c = out->centre, e = out->extent;
  out->centre = V4(c.x - e.x, c.y - e.y, c.z - e.z, 1.0f);
  out->extent = V4(c.x + e.x, c.y + e.y, c.z + e.z, 1.0f);
}

// The box must be in min/max form. Lane l of the packet is one triangle, and one triangle whose
// own bounds meet the box is enough.
bool PacketBoundsOverlap(const COrv7CollisionBounds& box, const COrv7CollisionTrianglePacket& p) {
  for (int l = 0; l < 4; ++l) {
    bool bAll = true;
    for (int i = 0; i < 3 && bAll; ++i) {
      // Rows 0 to 2 hold the first vertex and rows 3 to 5 and 6 to 8 two edges from it, so the
      // other vertices are found by adding.
      const float v = p.row[i][l], a = v + p.row[3 + i][l], b = v + p.row[6 + i][l];
      const float lo = std::min(v, std::min(a, b)), hi = std::max(v, std::max(a, b));
      if (hi < Lane(box.centre, i) || lo > Lane(box.extent, i)) bAll = false;
    }
    if (bAll) return true;
  }
  return false;
}

bool COrv7CollisionSegment::OverlapsBox(const COrv7CollisionBounds& box) const {
  if (!Finite3(start) || !Finite3(end)) return false;  // a non-finite segment meets nothing
  Vector4 e = box.extent;
  if ((flags & kCapsule) && radius > 1.0f) {
    e = V4(e.x + radius, e.y + radius, e.z + radius, e.w);
    for (const Vector4* p : {&start, &end}) {
      if (std::fabs(p->x - box.centre.x) <= e.x && std::fabs(p->y - box.centre.y) <= e.y &&
          std::fabs(p->z - box.centre.z) <= e.z)
        return true;
    }
  }
  // Midpoint and half vector are the form SegmentAxesOverlap takes; the box must be in centre
  // form.
  const Vector4 m = Mul(Add(start, end), 0.5f);
  return SegmentAxesOverlap(Sub(m, box.centre), Sub(end, m), e, kModelMargin);
}

bool SegmentOverlapsBoxBroad(const Vector4& start, const Vector4& end, const Vector4& centre, const Vector4& extent) {
  if (!Finite3(start) || !Finite3(end)) return false;
  const Vector4 m = Mul(Add(start, end), 0.5f);
  return SegmentAxesOverlap(Sub(m, centre), Sub(end, m), extent, kBroadMargin);
}

// Projecting the midpoint offset and half vector onto the box's axes puts the segment in box
// space, where the axis-aligned test applies. The axes must be unit length, since projections are
// compared with the half extents directly.
bool COrv7CollisionSegment::OverlapsObb(const COrv7CollisionObb& obb) const {
  if (!Finite3(start) || !Finite3(end)) return false;
  const Vector4 m = Mul(Add(start, end), 0.5f);
  const Vector4 dm = Sub(m, obb.centre), hm = Sub(end, m);
  Vector4 d{}, h{}, e = obb.extent;
  for (int i = 0; i < 3; ++i) {
    Lane(d, i) = Dot3(obb.axis[i], dm);
    Lane(h, i) = Dot3(obb.axis[i], hm);
  }
  if (flags & kCapsule) e = V4(e.x + radius, e.y + radius, e.z + radius, e.w);
  return SegmentAxesOverlap(d, h, e, kModelMargin);
}

// The axes are not renormalised, so any scale in m stays in them; the overlap and ray tests need
// unit axes. Size changes go through fScale.
void COrv7CollisionObb::SetTransformed(const COrv7CollisionObb& src, const Matrix44& m, float fScale) {
  centre = Transform(m, Point(src.centre));
  for (int i = 0; i < 3; ++i) axis[i] = Transform(m, Dir(src.axis[i]));
  extent = V4(src.extent.x * fScale, src.extent.y * fScale, src.extent.z * fScale, src.extent.w);
  std::memcpy(abExtra, src.abExtra, sizeof abExtra);
}

// Clips the ray against three slabs, keeping the latest entry and earliest exit. Entry is in units
// of dir's length and is negative when the origin is inside: a box 5 ahead with half extent 1
// gives 4, and starting at its centre gives -1.
bool IntersectRayObb(const Vector4& origin, const Vector4& dir, const COrv7CollisionObb& obb, float* pEntry) {
  if (!Finite3(origin) || !Finite3(dir)) return false;
  float tIn = -kFar, tOut = kFar;
  const Vector4 oc = Sub(obb.centre, origin);
  for (int i = 0; i < 3; ++i) {
    const float p = Dot3(obb.axis[i], oc), q = Dot3(obb.axis[i], dir), e = Lane(obb.extent, i);
    float lo, hi;
    // A ray parallel to the slab would divide by almost zero. It either lies between the two
    // faces, and the slab sets no limit, or misses the box.
    if (std::fabs(q) <= kParallel) {
      if (!(-e <= p && p <= e)) return false;
      lo = -kFar;
      hi = kFar;
    } else {
      const float t1 = (p - e) / q, t2 = (p + e) / q;
      lo = std::min(t1, t2);
      hi = std::max(t1, t2);
    }
    tIn = std::max(tIn, lo);
    tOut = std::min(tOut, hi);
  }
  if (!(tOut >= 0.0f && tOut >= tIn)) return false;  // NaN from the box itself: no hit
  *pEntry = tIn;
  return true;
}

// Solves for the nearer crossing; pT is a distance from the start, not a fraction. From x = 0 to
// 10 against radius 2 at x = 6, b = -6, c = 32 and disc = 4, so t = 4.
bool IntersectSegmentSphere(const COrv7CollisionSegment& s, const Vector4& sphere, float* pT, Vector4* pPoint) {
  const Vector4 se = Dir(Sub(s.end, s.start));
  const float L = std::sqrt(Dot3(se, se));
  const Vector4 d = L > 0.0f ? Mul(se, 1.0f / L) : V4(0, 0, 0, 0);
  const Vector4 w = Dir(Sub(s.start, sphere));
  const float b = Dot3(w, d), c = Dot3(w, w) - sphere.w * sphere.w;
  // c > 0 means the start is outside and b > 0 that the segment heads away, so no crossing lies
  // ahead.
  if (c > 0.0f && b > 0.0f) return false;
  const float disc = b * b - c;
  if (disc < 0.0f) return false;
  float t = -b - std::sqrt(disc);
  if (t > L) return false;
  // A start inside the sphere has its nearer crossing behind it, so the hit is placed at the
  // start.
  if (t < 0.0f) t = 0.0f;
  *pT = t;
  const Vector4 p = Add(s.start, Mul(d, t));
  *pPoint = V4(p.x, p.y, p.z, 0.0f);
  return true;
}

// Returns 1 for a hit even when the pair is full and nothing is stored. The stored point carries
// the hit distance in w.
int32_t AddSegmentSphereContact(COrv7CollisionPair* pair, const COrv7CollisionSegment& s, const Vector4& sphere) {
  if (AllTiny4(Sub(s.end, s.start))) return 0;
  float t;
  Vector4 p;
  if (!IntersectSegmentSphere(s, sphere, &t, &p)) return 0;
  if (pair->uContactCount < 4) {
    const Vector4 n = Normal3OrKeep(Dir(Sub(p, sphere)));
    pair->StoreContact(V4(p.x, p.y, p.z, t), V4(n.x, n.y, n.z, 0.0f), 0);
  }
  return 1;
}

bool SpheresOverlap(const Vector4& a, const Vector4& b) {
  const float r = a.w + b.w;
  const Vector4 d = Dir(Sub(b, a));
  return r * r > Dot3(d, d);
}

Vector4 ClosestPointOnSegment(const Vector4& a, const Vector4& b, const Vector4& p) {
  const Vector4 ab = Dir(Sub(b, a));
  const float l2 = Dot3(ab, ab);
  float t = l2 > 0.0f ? Dot3(Dir(Sub(p, a)), ab) / l2 : 0.0f;
  t = std::clamp(t, 0.0f, 1.0f);
  return Point(Add(a, Mul(ab, t)));
}

// Tests p against each edge, with points on an edge counted inside. p should lie in the triangle's
// plane. A zero-area triangle has a zero normal and accepts every finite point, so callers must
// rule it out first.
bool PointInTriangle(const Vector4& a, const Vector4& b, const Vector4& c, const Vector4& p) {
  const Vector4 n = Cross3(Sub(b, a), Sub(c, a));
  return Dot3(Cross3(Sub(b, a), Sub(p, a)), n) >= 0.0f && Dot3(Cross3(Sub(c, b), Sub(p, b)), n) >= 0.0f &&
         Dot3(Cross3(Sub(a, c), Sub(p, c)), n) >= 0.0f;
}

Vector4 ClosestPointOnTriangle(const Vector4& a, const Vector4& b, const Vector4& c, const Vector4& p) {
  const Vector4 n = Cross3(Sub(b, a), Sub(c, a));
  const float n2 = Dot3(n, n);
  Vector4 q = Point(p);
  // Drops p onto the plane; dividing by n2 makes up for n not being unit length. A zero-area
  // triangle skips this and falls through to its edges.
  if (n2 > 0.0f) q = Point(Sub(q, Mul(n, Dot3(Dir(Sub(p, a)), n) / n2)));
  if (n2 > 0.0f && PointInTriangle(a, b, c, q)) return q;
  const Vector4 pab = ClosestPointOnSegment(a, b, p), pbc = ClosestPointOnSegment(b, c, p),
                pca = ClosestPointOnSegment(c, a, p);
  const auto d2 = [&](const Vector4& x) {
    const Vector4 d = Dir(Sub(x, p));
    return Dot3(d, d);
  };
  const float dab = d2(pab), dbc = d2(pbc), dca = d2(pca);
  if (dca < dab && dca < dbc) return pca;
  if (dbc < dab) return pbc;
  return pab;
}

// The point and distance are written even when the result is false.
bool SphereTouchesTriangle(const Vector4& sphere, const Vector4& a, const Vector4& b, const Vector4& c,
                           Vector4* pPoint, float* pDistance) {
  const Vector4 centre = Point(sphere);
  const Vector4 q = ClosestPointOnTriangle(a, b, c, centre);
  const Vector4 d = Dir(Sub(q, centre));
  const float d2 = Dot3(d, d);
  *pPoint = q;
  *pDistance = std::sqrt(d2);
  return d2 <= sphere.w * sphere.w;
}

// One-sided: only a segment running against the normal of a, b, c can hit. For a = (0, 0, 0), b =
// (1, 0, 0), c = (0, 1, 0) and a segment from (0.25, 0.25, 1) to (0.25, 0.25, -1), d = 2, t = 1
// and v = w = 0.5, giving the point (0.25, 0.25, 0) and fraction 0.5.
bool IntersectSegmentTriangleFraction(const Vector4& s, const Vector4& e, const Vector4& a, const Vector4& b,
                                      const Vector4& c, Vector4* pPoint, float* pFraction) {
  const Vector4 ab = Dir(Sub(b, a)), ac = Dir(Sub(c, a)), qp = Dir(Sub(s, e));
  const Vector4 n = Cross3(ab, ac);
  const float d = Dot3(qp, n);
  if (!(d > 0.0f)) return false;
  const Vector4 ap = Dir(Sub(s, a));
  const float t = Dot3(ap, n);
  // t, v and w are still multiplied by d, so they are compared with d and the division waits until
  // a hit is certain.
  if (t < 0.0f || t > d) return false;
  const Vector4 ex = Cross3(qp, ap);
  const float v = Dot3(ac, ex);
  if (v < 0.0f || v > d) return false;
  const float w = -Dot3(ab, ex);
  if (w < 0.0f || v + w > d) return false;
  const float ood = 1.0f / d;
  const float fv = v * ood, fw = w * ood, fu = 1.0f - fv - fw;
  const Vector4 p = Add(Add(Mul(Dir(a), fu), Mul(Dir(b), fv)), Mul(Dir(c), fw));
  *pPoint = Point(p);
  if (pFraction) {
    const float l = Length4(Dir(Sub(e, s)));
    *pFraction = l > 0.0f ? Length4(Dir(Sub(p, s))) / l : 0.0f;
  }
  return true;
}

bool IntersectSegmentTriangle(const Vector4& s, const Vector4& e, const Vector4& a, const Vector4& b,
                              const Vector4& c, Vector4* pPoint) {
  return IntersectSegmentTriangleFraction(s, e, a, b, c, pPoint, nullptr);
}

float SegmentSegmentDistance(const Vector4& p0, const Vector4& p1, const Vector4& q0, const Vector4& q1,
                             Vector4* pOnP, Vector4* pOnQ) {
  const Vector4 d1 = Dir(Sub(p1, p0)), d2 = Dir(Sub(q1, q0)), r = Dir(Sub(p0, q0));
  const float a = Dot3(d1, d1), e = Dot3(d2, d2), f = Dot3(d2, r);
  float s = 0.0f, t = 0.0f;
  if (a <= 1e-12f && e <= 1e-12f) {
  } else if (a <= 1e-12f) {
    t = std::clamp(f / e, 0.0f, 1.0f);
  } else {
    const float c = Dot3(d1, r);
    if (e <= 1e-12f) {
      s = std::clamp(-c / a, 0.0f, 1.0f);
    } else {
      const float b = Dot3(d1, d2), denom = a * e - b * b;
      // Parallel segments have no single closest pair, so s starts at 0 and t follows from it.
      s = denom != 0.0f ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
      t = (b * s + f) / e;
      // Once t is clamped to an end of q, s no longer matches and is solved again for that end.
      if (t < 0.0f) {
        t = 0.0f;
        s = std::clamp(-c / a, 0.0f, 1.0f);
      } else if (t > 1.0f) {
        t = 1.0f;
        s = std::clamp((b - c) / a, 0.0f, 1.0f);
      }
    }
  }
  const Vector4 cp = Point(Add(p0, Mul(d1, s))), cq = Point(Add(q0, Mul(d2, t)));
  if (pOnP) *pOnP = cp;
  if (pOnQ) *pOnQ = cq;
  return Length4(Sub(cp, cq));
}

float PointTriangleDistance(const Vector4& p, const Vector4& a, const Vector4& b, const Vector4& c, Vector4* pOnTri) {
  const Vector4 q = ClosestPointOnTriangle(a, b, c, p);
  if (pOnTri) *pOnTri = q;
  return Length4(Dir(Sub(q, p)));
}

// Takes the least of three edge distances and two end-point distances. A segment piercing the
// interior still gets a positive distance, so a caller that cares must test for crossing
// separately.
float SegmentTriangleClosestPoints(const Vector4& s, const Vector4& e, const Vector4& a, const Vector4& b,
                                   const Vector4& c, Vector4* pOnTri, Vector4* pOnSeg) {
  float best = kFar;
  Vector4 bt{}, bs{};
  const Vector4* edges[3][2] = {{&a, &b}, {&b, &c}, {&c, &a}};
  for (auto& ed : edges) {
    Vector4 ps, pt;
    const float d = SegmentSegmentDistance(s, e, *ed[0], *ed[1], &ps, &pt);
    if (d < best) {
      best = d;
      bt = pt;
      bs = ps;
    }
  }
  for (const Vector4* p : {&s, &e}) {
    Vector4 pt;
    const float d = PointTriangleDistance(*p, a, b, c, &pt);
    if (d < best) {
      best = d;
      bt = pt;
      bs = Point(*p);
    }
  }
  if (pOnTri) *pOnTri = bt;
  if (pOnSeg) *pOnSeg = bs;
  return best;
}

bool IntersectSweptSphereTriangle(const Vector4& s, const Vector4& e, float r, const Vector4& a, const Vector4& b,
                                  const Vector4& c, Vector4* pPoint) {
  Vector4 onTri;
  // Proximity counts from either side of the triangle and reports its nearest point, not the first
  // touch along the sweep. The crossing test after it catches a small sphere whose path pierces a
  // large triangle far from its edges.
  if (SegmentTriangleClosestPoints(s, e, a, b, c, &onTri, nullptr) <= r) {
    *pPoint = onTri;
    return true;
  }
  return IntersectSegmentTriangle(s, e, a, b, c, pPoint);
}

void TrianglePlane(const Vector4& a, const Vector4& b, const Vector4& c, Vector4* pPlane) {
  Vector4 n = Cross3(Sub(b, a), Sub(c, a));
  const Vector4 bc = Dir(Sub(b, c));
  const float l = std::sqrt(Dot3(n, n));
  if (Dot3(bc, bc) != 0.0f && l > 0.0f) n = Mul(n, 1.0f / l);
  // Set after normalising, so w is the plane's distance along n and points on the plane satisfy
  // dot(n, x) = w. A triangle in z = 2 facing +z gives (0, 0, 1, 2).
  n.w = Dot3(n, a);
  *pPlane = n;
}
