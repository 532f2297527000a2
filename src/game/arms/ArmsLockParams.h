// The lock parameter record head of a weapon type: how many locks and candidates it keeps, which
// objects it may lock, its lock range and cone.
#pragma once
#include <cstdint>

namespace ORV {

class COrv7ObjBase;

struct SArmsLockParams {
  enum : uint8_t { kLocksFlag80 = 0x1, kLocksFlag02 = 0x2 };
  uint8_t uMaxLocks = 0;
  uint8_t uMaxCandidates = 6;
  uint8_t uLockFlags = kLocksFlag80 | kLocksFlag02;  // byte 2
  uint8_t uPad = 0;
  float fLockRange = 0.0f;
  float fConeAngle = 0.0f;  // full angle, radians
  float afReload[2] = {0.2f, 0.2f};
};

// The record of the type for the owner: the head of the type's tuned parameter record (the DFM
// records of types 0 and 6 for the player in DFM, the bomber record of type 17 for an owner of
// airframe class 4); a type without a template answers a static default (no locks).
const SArmsLockParams* GetArmsLockParams(int32_t nType, const COrv7ObjBase* pOwner);
// Writes the head of the type's main parameter record, as the tuning does; null puts the head's
// family defaults back.
void SetArmsLockParams(int32_t nType, const SArmsLockParams* pParams);
// Seconds between shots of the type: the flare type 72 from the owner's flare record, else the
// template's first reload time (its second while the owner is the player in DFM); 2 without a
// template.
float GetArmsFireInterval(int32_t nType, const COrv7ObjBase* pOwner);

}  // namespace ORV
