// The collision world as the object layer includes it: the world itself, and the segment
// queries the intersect manager still registers through their own records (query bodies that
// read their request's segment in place, and contact pairs between query targets).
#pragma once

#include <cstdint>

#include "core/math/Vector.h"
#include "game/mission/ObjHandle.h"
#include "physics/collision/CollisionWorld.h"

// What a segment query can hit: its type word (bits 2-4 the body type, type 3 a map mesh;
// bits 24-31 the material), category byte, object handle and id. Map meshes list their parts'
// flag bytes.
struct COrv7CollisionTarget {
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
struct COrv7CollisionQuery : COrv7CollisionTarget {

  static constexpr int32_t kMaxHits = 4;
  const void* pSegment = nullptr;  // start, end, radius, clearance and flags
  uint32_t uFilter = 0;
  uint8_t uHitMark = 0;
  int32_t nHitIndex = 0;
  SCollisionHit aHits[kMaxHits] = {};
};

// Two query targets in contact (either may be null).
struct SCollisionPair {
  COrv7CollisionTarget* pFirst;
  COrv7CollisionTarget* pSecond;
};
