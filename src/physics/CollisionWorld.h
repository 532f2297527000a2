// The collision world as the object layer includes it: the world itself, and how a body names the
// object it stands for. Physics reads no objects: a body registered for an object keeps the
// object's handle packed in its owner key.
#pragma once

#include <cstdint>

#include "core/math/Vector.h"
#include "physics/collision/CollisionWorld.h"

// The object a body stands for, in the object layer's handle layout (id, generation, a zero
// byte; id -1 is no object).
struct SCollisionObjHandle {
  int16_t m_nId = -1;
  uint8_t m_uGeneration = 0xFF;
  uint8_t m_uZero = 0;
};
static_assert(sizeof(SCollisionObjHandle) == 4);

// Owner keys of bodies registered for an object: id in the low 16 bits, generation in bits 16-23
// and 1 in bits 24-31, so a key is never 0 (no owner) and keys of other owners stay apart.
inline constexpr uint32_t kCollisionObjKeyMark = 0x01000000u;
inline uint32_t CollisionObjKey(const SCollisionObjHandle& h) {
  return static_cast<uint32_t>(static_cast<uint16_t>(h.m_nId)) | (static_cast<uint32_t>(h.m_uGeneration) << 16) |
         kCollisionObjKeyMark;
}
// The handle of a key made by CollisionObjKey; false (no object) for any other key.
inline bool CollisionObjFromKey(uint32_t uKey, SCollisionObjHandle* pOut) {
  if ((uKey & 0xFF000000u) != kCollisionObjKeyMark) return false;
  pOut->m_nId = static_cast<int16_t>(uKey & 0xFFFFu);
  pOut->m_uGeneration = static_cast<uint8_t>(uKey >> 16);
  pOut->m_uZero = 0;
  return true;
}
