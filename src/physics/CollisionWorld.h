// The collision world as the object layer asks it. No map collision mesh, height field or
// collision jobs exist yet: segment queries are registered and kept for the frame, but nothing
// is hit unless a contact is entered by hand.
#pragma once

#include <cstdint>

#include "core/math/Vector.h"
#include "game/object/ObjHandle.h"

// A body of the collision world: its type word (bits 2-4 the body type, type 3 a map mesh;
// bits 24-31 the material), category byte, object handle and id. Map meshes list their parts'
// flag bytes.
struct COrv7CollisionBody {
  enum : uint32_t { kTypeMask = 0x1C, kTypeMapMesh = 0x0C };
  bool IsMapMesh() const { return (uTypeWord & kTypeMask) == kTypeMapMesh; }

  uint32_t uTypeWord = 0;
  uint8_t uCategory = 0;
  ORV::COrv7ObjHandle handle;
  int32_t nId = 0xFFFF;
  const uint8_t* pPartFlags = nullptr;
  uint32_t nPartCount = 0;
};

// One hit of a segment query: position, normal and a further word, contact pair and part.
struct SCollisionHit {
  float afPosition[4];
  float afNormal[4];
  uint16_t uPairId;
  uint16_t uPartIndex;
};

// A segment query body; it reads the segment part of its request record in place.
struct COrv7CollisionQuery : COrv7CollisionBody {
  static constexpr int32_t kMaxHits = 4;
  const void* pSegment = nullptr;  // start, end, radius, second value and flags
  uint32_t uFilter = 0;
  uint8_t uHitMark = 0;
  int32_t nHitIndex = 0;
  SCollisionHit aHits[kMaxHits] = {};
};

// Two bodies in contact (either may be null).
struct SCollisionPair {
  COrv7CollisionBody* pFirst;
  COrv7CollisionBody* pSecond;
};

class COrv7CollisionWorld {
public:
  static constexpr float kNoHit = -65536.0f;
  static constexpr int32_t kMaxQueries = 1024;
  static constexpr int32_t kMaxPairs = 256;
  // Ground height under a position (a downward ray from 1000 units above over 5000 units);
  // kNoHit when nothing is hit.
  static float QueryGroundHeight(const zylib::Vector4& /*position*/) { return kNoHit; }

  // Registers the segment part of a request record (start at 0, end at 16, radius at 32, second
  // value at 36, flags byte at 40). Null for a segment shorter than 0.001 unless flags bit 1
  // (sphere) is set, or when every query body of the frame is taken.
  static COrv7CollisionQuery* AddSegmentQuery(const void* pSegment, int32_t nOwnerKey, int32_t nA, uint32_t uFilter,
                                              int32_t nB);
  // Frees every query body and contact of the frame.
  static void ClearSegmentQueries();
  // The contact pair of an id; both bodies null for an unknown id.
  static SCollisionPair GetContactPair(int32_t nPairId);
  // Enters a contact (what the collision jobs do); returns its pair id, or -1 when full.
  static int32_t AddContactPair(COrv7CollisionBody* pFirst, COrv7CollisionBody* pSecond);
  // Tests a probe (segment record as above) against the map's collision mesh; no mesh: 0.
  static int32_t IntersectMapMesh(const void* /*pProbe*/, zylib::Vector4* /*pHit*/, zylib::Vector4* /*pNormal*/) {
    return 0;
  }
};
