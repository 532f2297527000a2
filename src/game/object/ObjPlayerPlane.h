// The player plane as its flight engine reads and drives it: the gear sequence, the cached ground
// height, the touchdown switch and the surface under it. Least form: the plane's own frame step,
// gear animation and sweep are not built.
#pragma once
#include <cstdint>

#include "game/object/ObjBase.h"

namespace ORV {

class COrv7ObjPlayerPlane : public COrv7ObjBase {
public:
  // Gear states: 1 up, 2 retracting, 3 extending, 4 down.
  enum : int32_t { kGearUp = 1, kGearRetracting = 2, kGearExtending = 3, kGearDown = 4 };

  COrv7ObjPlayerPlane() { m_nKind = kObjKindPlayerPlane; }
  bool IsPlayer() const override { return true; }

  // (down, immediate): (true, true) down at once, (true, false) extending, (false, true) up at
  // once with the gear time 0, (false, false) retracting.
  void SetGearSequence(bool bDown, bool bImmediate) {
    if (bDown) {
      m_nGearState = bImmediate ? kGearDown : kGearExtending;
    } else if (bImmediate) {
      m_nGearState = kGearUp;
      m_fGearTime = 0.0f;
    } else {
      m_nGearState = kGearRetracting;
    }
  }
  int32_t GetGearState() const { return m_nGearState; }
  // Measured by the plane's ground probe; outside -10 to 9999 it counts as unknown.
  float GetCachedGroundHeight() const { return m_fCachedGroundHeight; }
  bool IsTouchdownDisabled() const { return m_bTouchdownDisabled != 0; }
  int32_t GetSurfaceKind() const { return m_nSurfaceKind; }

  int32_t m_nGearState = kGearUp;
  float m_fGearTime = 0.0f;
  float m_fCachedGroundHeight = -65536.0f;
  uint8_t m_bTouchdownDisabled = 0;
  int32_t m_nSurfaceKind = 0;
  // Altitude as the map's fade reads it.
  float m_fAltitude = 0.0f;

  // The object as the player's aircraft, or null.
  static COrv7ObjPlayerPlane* From(COrv7ObjBase* pObj) {
    return pObj && pObj->GetKind() == kObjKindPlayerPlane ? static_cast<COrv7ObjPlayerPlane*>(pObj)
                                                         : nullptr;
  }
};

}  // namespace ORV
