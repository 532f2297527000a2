// The impact record a weapon hands to the object it hits; the life component completes it.
#pragma once
#include <cstdint>

#include "game/mission/ObjHandle.h"

namespace ORV {

struct SArmsImpactData {
  // kQueued: sent on from the online part's impact queue by the machine whose object died of it.
  enum : uint8_t { kAllowZero = 0x1, kLethal = 0x4, kRemote = 0x8, kQueued = 0x10 };

  // Every word cleared, damage kind 255 (none) and both handles empty.
  void Clear() { *this = SArmsImpactData(); }

  int32_t nFirst = 0;
  uint32_t uKind = 255;
  uint8_t auBytes[2] = {0, 0};
  COrv7ObjHandle attacker;
  int32_t nWeaponSerial = 0;
  float fDamage = 0.0f;
  float fDealt = 0.0f;
  COrv7ObjHandle target;
  uint32_t uWord = 0;
  float fX = 0.0f, fY = 0.0f, fZ = 0.0f;
  float fResult = 0.0f;
  uint8_t uFlags = 0;
};

}  // namespace ORV
