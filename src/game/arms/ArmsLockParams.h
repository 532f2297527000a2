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

// The record of the type for the owner. Until the weapon templates carry their own, every type
// answers the default record (no locks) unless one was installed for it.
const SArmsLockParams* GetArmsLockParams(int32_t nType, const COrv7ObjBase* pOwner);
// Installs (null removes) the record answered for a type id 0..63.
void SetArmsLockParams(int32_t nType, const SArmsLockParams* pParams);

}  // namespace ORV
