// The player's lock-on as the player object and plane call it. Least form: the target handle
// and counts of its steps; no candidate lists are kept, so a cycle finds no next target.
#pragma once
#include <cstdint>

#include "core/math/Vector.h"
#include "game/object/ObjHandle.h"

namespace ORV {

class COrv7Obj_Seeker;

class COrv7Obj_Lockon {
public:
  // A seeker of this component gained its lock.
  void OnSeekerLocked(COrv7Obj_Seeker* /*pSeeker*/) { m_pLastStartedSeeker = nullptr; }

  void Reset() { m_target = COrv7ObjHandle(); }
  void Update(float /*fDelta*/) { ++m_nUpdates; }
  void IdleStep() { ++m_nIdleSteps; }
  void SelectStep(float /*fDelta*/, const zylib::Vector4& /*forward*/) { ++m_nSelectSteps; }
  void CycleNext() { ++m_nCycles; }
  void UpdateMovement() {}
  void SetModeFlag(bool bOn) { m_bModeFlag = bOn ? 1 : 0; }

  COrv7ObjHandle m_target;
  int32_t m_nUpdates = 0;
  int32_t m_nIdleSteps = 0;
  int32_t m_nSelectSteps = 0;
  int32_t m_nCycles = 0;
  uint8_t m_bModeFlag = 0;
  COrv7Obj_Seeker* m_pLastStartedSeeker = nullptr;
};

}  // namespace ORV
