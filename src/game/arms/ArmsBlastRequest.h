// A blast a weapon adds at its impact: the area hit the arms manager spawns for it.
#pragma once
#include <cstdint>

#include "core/math/Vector.h"

namespace ORV {

class COrv7ObjBase;

struct SArmsBlastRequest {
  COrv7ObjBase* pOwner = nullptr;
  zylib::Vector4 position = {0.0f, 0.0f, 0.0f, 1.0f};
  float fRadius = 0.0f;
  float fDamage = 0.0f;
  float fDelay = 0.0f;
  int32_t nWeaponType = 0;
  COrv7ObjBase* pExcluded = nullptr;
  float fSpeed = 0.0f;
};

// The expansion speed every weapon's impact blast grows at.
inline constexpr float kArmsBlastSpeed = 200.0f;

}  // namespace ORV
