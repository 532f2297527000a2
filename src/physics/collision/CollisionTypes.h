// The records every collision query passes around (segment, centre-form box, oriented box,
// triangle packet, contact) and the pure tests between them. Nothing here allocates or keeps
// state; any thread may run the tests on separate outputs.
#pragma once
#include <cstdint>

#include "core/math/Matrix.h"
#include "core/math/Vector.h"

namespace orvcol {
inline constexpr float kTiny = 1.0f / 65536.0f;     // negligible component
inline constexpr float kMinLength = 0.001f;        // shortest query
inline constexpr float kParallel = 1e-20f;         // slab test
inline constexpr float kModelMargin = 1e-5f;       // model-side separating axes
inline constexpr float kBroadMargin = 1.0f / 65536.0f;
inline constexpr float kFar = 3.4028235e38f;
}  // namespace orvcol

struct COrv7CollisionBounds;
struct COrv7CollisionObb;
struct COrv7CollisionBody;

struct COrv7CollisionSegment {
  enum : uint8_t {
    kCapsule = 0x01,
    kEndSphere = 0x02,
    kShort = 0x04,
    kBoxProbe = 0x08,
    kIgnoreSpheres = 0x10,
    kSwept = 0x20,
    kClearance = 0x40,
  };
  zylib::Vector4 start;
  zylib::Vector4 end;
  float radius;
  float clearance;
  uint8_t flags;

  bool IsLongEnough() const;
  bool OverlapsBox(const COrv7CollisionBounds& box) const;
  bool OverlapsObb(const COrv7CollisionObb& obb) const;
};

struct COrv7CollisionBounds {
  zylib::Vector4 centre;  // or minimum in min-max form
  zylib::Vector4 extent;  // half extents, or maximum in min-max form

  void SetFromSegment(const COrv7CollisionSegment& s);
  void SetFromSphere(const zylib::Vector4& sphere, const zylib::Vector4& offset);
  // Centre-form box (centre x, y, z and half extents x, y, z) through a matrix.
  void SetTransformedBox(const void* pBox, const zylib::Matrix44& m, float fScale = 1.0f);
  void SetMinMaxFromBox(const void* pBox, const zylib::Matrix44& m, float fScale = 1.0f);
  void MergeTransformedBox(const void* pBox, const zylib::Matrix44& m, float fScale = 1.0f);
  void ToCentreForm();
  void Scale(float f);
  void Inflate(float r);
  static bool Overlaps(const COrv7CollisionBounds& a, const COrv7CollisionBounds& b);
  static bool OverlapsMinMax(const COrv7CollisionBounds& a, const COrv7CollisionBounds& b);
};

struct COrv7CollisionObb {
  zylib::Vector4 centre;
  zylib::Vector4 axis[3];
  zylib::Vector4 extent;
  uint8_t abExtra[16];

  // Rows through the full matrix, half extents times the scale; the extra bytes copied.
  void SetTransformed(const COrv7CollisionObb& src, const zylib::Matrix44& m, float fScale);
};
static_assert(sizeof(COrv7CollisionObb) == 96);

struct COrv7CollisionTrianglePacket {
  // Rows: vertex x, y, z; edge1 x, y, z; edge2 x, y, z; normal x, y, z. Lanes: four triangles.
  float row[12][4];
};
static_assert(sizeof(COrv7CollisionTrianglePacket) == 192);

struct COrv7CollisionContact {
  zylib::Vector4 point;   // w: the distance the test names
  zylib::Vector4 normal;  // w = 0
  uint16_t uPairIndex;
  uint16_t uPartIndex;
};

// A segment-body pair of the world and the contacts its test found. The hit bit is bit 24 of the
// first word (the fourth byte).
struct COrv7CollisionPair {
  uint8_t uContactCount;
  uint8_t uBucket;
  uint8_t uSeveral;
  uint8_t uHit;
  COrv7CollisionBody* pA;
  COrv7CollisionBody* pB;
  COrv7CollisionContact aContacts[4];

  bool IsHit() const { return uHit != 0; }
  // Stores a contact when fewer than four are held; clears the several-contacts byte.
  bool StoreContact(const zylib::Vector4& point, const zylib::Vector4& normal, int32_t nPart);
};

// Small vector helpers over all four components.
namespace orvcol {
zylib::Vector4 V4(float x, float y, float z, float w);
zylib::Vector4 Sub(const zylib::Vector4& a, const zylib::Vector4& b);
zylib::Vector4 Add(const zylib::Vector4& a, const zylib::Vector4& b);
zylib::Vector4 Mul(const zylib::Vector4& a, float f);
float Dot3(const zylib::Vector4& a, const zylib::Vector4& b);
zylib::Vector4 Cross3(const zylib::Vector4& a, const zylib::Vector4& b);
float Length4(const zylib::Vector4& a);
// Point (w taken as given) through a matrix, all four rows.
zylib::Vector4 Transform(const zylib::Matrix44& m, const zylib::Vector4& v);
// Unit length over four components, unchanged when every component is negligible.
zylib::Vector4 Normalized4(const zylib::Vector4& v);
bool AllTiny4(const zylib::Vector4& v);
bool AllTiny3(const zylib::Vector4& v);
}  // namespace orvcol

void SetNormalized(zylib::Vector4* out, const zylib::Vector4& v);
bool AnyLaneSet(const uint32_t mask[4]);

void SegmentLocalMinMax(const COrv7CollisionSegment& s, COrv7CollisionBounds* out);
bool PacketBoundsOverlap(const COrv7CollisionBounds& minMax, const COrv7CollisionTrianglePacket& p);

bool SegmentOverlapsBoxBroad(const zylib::Vector4& start, const zylib::Vector4& end, const zylib::Vector4& centre,
                             const zylib::Vector4& extent);
bool IntersectRayObb(const zylib::Vector4& origin, const zylib::Vector4& dir, const COrv7CollisionObb& obb,
                     float* pEntry);
bool IntersectSegmentSphere(const COrv7CollisionSegment& s, const zylib::Vector4& sphere, float* pT,
                            zylib::Vector4* pPoint);
// Appends a contact to the pair (at most four); 1 on a hit even when the list is full.
int32_t AddSegmentSphereContact(COrv7CollisionPair* pair, const COrv7CollisionSegment& s,
                                const zylib::Vector4& sphere);
bool SpheresOverlap(const zylib::Vector4& a, const zylib::Vector4& b);

zylib::Vector4 ClosestPointOnSegment(const zylib::Vector4& a, const zylib::Vector4& b, const zylib::Vector4& p);
bool PointInTriangle(const zylib::Vector4& a, const zylib::Vector4& b, const zylib::Vector4& c,
                     const zylib::Vector4& p);
zylib::Vector4 ClosestPointOnTriangle(const zylib::Vector4& a, const zylib::Vector4& b, const zylib::Vector4& c,
                                      const zylib::Vector4& p);
bool SphereTouchesTriangle(const zylib::Vector4& sphere, const zylib::Vector4& a, const zylib::Vector4& b,
                           const zylib::Vector4& c, zylib::Vector4* pPoint, float* pDistance);
bool IntersectSegmentTriangle(const zylib::Vector4& s, const zylib::Vector4& e, const zylib::Vector4& a,
                              const zylib::Vector4& b, const zylib::Vector4& c, zylib::Vector4* pPoint);
bool IntersectSegmentTriangleFraction(const zylib::Vector4& s, const zylib::Vector4& e, const zylib::Vector4& a,
                                      const zylib::Vector4& b, const zylib::Vector4& c, zylib::Vector4* pPoint,
                                      float* pFraction);
float SegmentSegmentDistance(const zylib::Vector4& p0, const zylib::Vector4& p1, const zylib::Vector4& q0,
                             const zylib::Vector4& q1, zylib::Vector4* pOnP, zylib::Vector4* pOnQ);
float PointTriangleDistance(const zylib::Vector4& p, const zylib::Vector4& a, const zylib::Vector4& b,
                            const zylib::Vector4& c, zylib::Vector4* pOnTri);
float SegmentTriangleClosestPoints(const zylib::Vector4& s, const zylib::Vector4& e, const zylib::Vector4& a,
                                   const zylib::Vector4& b, const zylib::Vector4& c, zylib::Vector4* pOnTri,
                                   zylib::Vector4* pOnSeg);
bool IntersectSweptSphereTriangle(const zylib::Vector4& s, const zylib::Vector4& e, float r, const zylib::Vector4& a,
                                  const zylib::Vector4& b, const zylib::Vector4& c, zylib::Vector4* pPoint);
void TrianglePlane(const zylib::Vector4& a, const zylib::Vector4& b, const zylib::Vector4& c, zylib::Vector4* pPlane);
