// Segment and sphere queries against the world: a pool of request records a frame registered
// with the collision world and fetched after its jobs, plus an immediate segment test against
// aircraft and the map.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/math/Vector.h"
#include "game/mission/ObjHandle.h"

struct COrv7CollisionBody;

namespace ORV {

// One request. Bytes 32 to 79 are the segment part the collision world reads in place; the
// query body pointer lives after the fixed fields, clear of it and of the handle at 84.
class alignas(16) COrv7IntersectRequest {
public:
  enum : uint8_t {
    kSegment = 0x01,
    kSphere = 0x02,
    kExtra = 0x04,
    kCaller100 = 0x08,
    kCaller200 = 0x10,
    kSphereEx2 = 0x20,
    kSecondValue = 0x40,
  };

  COrv7IntersectRequest();
  // Clears the hit data, query, hit object, fraction (1.0), kind, category, material and both
  // ids (0xFFFF); returns 0xFFFF.
  uint32_t Reset();
  bool HasHit() const { return m_uCategory != 0; }

  zylib::Vector4 m_vHitPosition;    // 0
  zylib::Vector4 m_vHitNormal;      // 16: normal x, y, z and a further word of the contact
  zylib::Vector4 m_vStart;          // 32
  zylib::Vector4 m_vEnd;            // 48
  float m_fRadius;                  // 64
  float m_fSecondValue;             // 68
  uint8_t m_uFlags;                 // 72
  uint8_t m_abPad[7];
  uint32_t m_uReserved;             // 80: the 32-bit record's query slot, unused here
  COrv7ObjHandle m_hitObject;       // 84
  float m_fFraction;                // 88
  int32_t m_nKind;                  // 92
  uint32_t m_uCategory;             // 96
  uint8_t m_uMaterial;              // 100
  uint8_t m_abPad2[3];
  uint32_t m_uQueryId;              // 104: id of the querying body
  uint32_t m_uHitId;                // 108: id of the body hit
  COrv7CollisionBody* m_pQuery;     // 112: the collision world's segment body for this request
};

class COrv7IntersectManager {
public:
  static constexpr int32_t kPoolSize = 1024;

  COrv7IntersectManager();
  ~COrv7IntersectManager();
  COrv7IntersectManager(const COrv7IntersectManager&) = delete;
  COrv7IntersectManager& operator=(const COrv7IntersectManager&) = delete;

  // The manager the game framework set up, or null.
  static COrv7IntersectManager* GetInstance();
  static void SetInstance(COrv7IntersectManager* pManager);

  void AllocatePool();
  void FreePool();
  // Per frame, before objects queue requests: the pool is free again (the collision world empties
  // its one-frame segment bodies at its own frame start).
  void ClearRequests();
  void Setup() { AllocatePool(); }
  void BeginFrame() { ClearRequests(); }
  void Release() { FreePool(); }

  int32_t GetCount() const { return m_nCount; }
  const COrv7IntersectRequest* GetPool() const { return m_pPool; }
  const COrv7IntersectRequest& GetOwnRecord() const { return m_own; }

  COrv7IntersectRequest* RequestSegment(const zylib::Vector4& start, const zylib::Vector4& end, float fRadius,
                                        uint32_t uCallerFlags, int32_t nOwnerKey, bool bDebugDraw);
  COrv7IntersectRequest* RequestSegmentEx(const zylib::Vector4& start, const zylib::Vector4& end, float fRadius,
                                          uint32_t uCallerFlags, int32_t nOwnerKey, bool bDebugDraw, bool bExtra);
  COrv7IntersectRequest* RequestSegmentEx2(const zylib::Vector4& start, const zylib::Vector4& end, float fRadius,
                                           uint32_t uCallerFlags, int32_t nOwnerKey, bool bDebugDraw, bool bExtra);
  COrv7IntersectRequest* RequestSphere(const zylib::Vector4& centre, const zylib::Vector4& second, float fRadius,
                                       uint32_t uCallerFlags, int32_t nOwnerKey, bool bDebugDraw, bool bExtra,
                                       float fSecondValue);
  COrv7IntersectRequest* RequestMarker(const zylib::Vector4& point, float fRadius, int32_t nOwnerKey, bool bDebugDraw);

  // Copies the hit of the frame's collision jobs into the record: the segment body's nearest
  // contact, and the other body of its pair as the hit object (the object of its owner key).
  void FetchResult(COrv7IntersectRequest* pRequest) const;
  // Immediate test against the aircraft near the segment (caller flags 0x89 or 0x100) and the
  // map (0x10); true when a hit closer than the record's best fraction was stored. The owner key
  // is the serial of the object left out (the requests above take its id, as the collision
  // world's bodies carry it).
  bool IntersectSegmentNow(const zylib::Vector4& start, const zylib::Vector4& end, float fRadius,
                           uint32_t uCallerFlags, int32_t nOwnerKey, COrv7IntersectRequest* pResult) const;
  // True when an object other than the owner with its collision enabled touches the sphere.
  bool AnyObjectWithin(const zylib::Vector4& point, float fRadius, int32_t nOwnerKey,
                       COrv7IntersectRequest* pResult) const;

  // Hit kind of a category: 0x01 or 0x20 -> 2, 0x04 -> 6, 0x08 -> the map's surface mask at the
  // hit (1 when marked), 0x10 -> 7, 0x40 -> 9; later rules win.
  static int32_t HitKind(uint32_t uCategory, const zylib::Vector4& hit);
  // Collision filter bits from caller flags.
  static uint32_t FilterBits(uint32_t uCallerFlags);
  // A coordinate is usable when it is not NaN and adding 1 changes it (below 2^24).
  static bool IsUsablePoint(const zylib::Vector4& v);

private:
  COrv7IntersectRequest* Take();
  COrv7IntersectRequest* Queue(COrv7IntersectRequest* r, const zylib::Vector4& start, const zylib::Vector4& end,
                               float fRadius, uint32_t uCallerFlags, int32_t nOwnerKey, uint8_t uFlags);

  COrv7IntersectRequest m_own;
  int32_t m_nCount = 0;
  COrv7IntersectRequest* m_pPool = nullptr;
};

// Geometry tests.
bool SpheresOverlap(const zylib::Vector4& a, float fRadiusA, const zylib::Vector4& b, float fRadiusB);
bool SpheresOverlap(float ax, float ay, float az, float fRadiusA, float bx, float by, float bz, float fRadiusB);
zylib::Vector4 PointAlongRay(const zylib::Vector4& start, const zylib::Vector4& direction, float t);
// (b - a) x (c - b), normalised; false (not normalised) when all three components are below
// 2^-16 in magnitude.
bool TriangleNormal(const zylib::Vector4& a, const zylib::Vector4& b, const zylib::Vector4& c, zylib::Vector4* pNormal);
// Segment p->q against the triangle with normal n: the parameter and the hit point.
bool SegmentHitsTrianglePlane(const zylib::Vector4& p, const zylib::Vector4& q, const zylib::Vector4& a,
                              const zylib::Vector4& b, const zylib::Vector4& c, const zylib::Vector4& n, float* pT,
                              zylib::Vector4* pHit);
// The same after building the normal; degenerate triangles never hit.
bool SegmentHitsTriangle(const zylib::Vector4& p, const zylib::Vector4& q, const zylib::Vector4& a,
                         const zylib::Vector4& b, const zylib::Vector4& c, float* pT, zylib::Vector4* pHit,
                         zylib::Vector4* pNormal);
bool SegmentHitsSphere(const zylib::Vector4& p, const zylib::Vector4& q, const zylib::Vector4& centre, float fRadius);
// The segment from a to b given relative to the sphere's centre.
bool SphereHitsSegmentFromOrigin(const zylib::Vector4& a, const zylib::Vector4& b, float fRadius);
// Grows the box (min x, y, z at 0..2, max at 3..5) by the point.
void GrowBounds(float* pBox, const zylib::Vector4& point);

}  // namespace ORV
