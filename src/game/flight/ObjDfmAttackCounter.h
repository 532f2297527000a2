// The attack counter as the player plane's scripted attack drives it. Skeleton: it remembers its
// locked start, the word the plane sets and the target override; its step does nothing and it
// holds the angles it was last given.
#pragma once
#include <cstdint>

#include "core/math/Vector.h"
#include "game/object/ObjHandle.h"

namespace ORV {

class COrv7ObjBase;

class COrv7Obj_DfmAttackCounter {
public:
  void Reset() { *this = COrv7Obj_DfmAttackCounter(); }
  void BeginLocked(float fDuration) {
    m_bLocked = 1;
    m_fDuration = fDuration;
  }
  void SetTargetOverride(COrv7ObjBase* pTarget) { m_target.Set(pTarget); }
  void Step(float /*fDelta*/) {}
  // The rotation angles the counter gives the plane.
  void Rotate(zylib::Vector4* pAngles) const { *pAngles = m_vAngles; }

  uint8_t m_bLocked = 0;
  float m_fDuration = 0.0f;
  int32_t m_nLockedWord = 0;
  COrv7ObjHandle m_target;
  zylib::Vector4 m_vAngles = {0.0f, 0.0f, 0.0f, 0.0f};
};

}  // namespace ORV
