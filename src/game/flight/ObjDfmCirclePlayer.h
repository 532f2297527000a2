// The player's own DFM circle as the HUD reads it: its screen centre, the drawn position while
// it is valid, the lock value and whether its timer runs. Nothing updates it yet.
#pragma once
#include <cstdint>

#include "core/math/Vector.h"

namespace ORV {

class COrv7Obj_DfmCirclePlayer {
public:
  // Writes the drawn screen position; non-zero while the circle is valid.
  int32_t GetRadii(zylib::Vector2* pOut) const {
    if (pOut) *pOut = m_vDrawn;
    return m_bValid ? 1 : 0;
  }
  bool IsRunning() const { return m_bRunning != 0; }

  zylib::Vector2 m_vCentre = {0.0f, 0.0f};
  zylib::Vector2 m_vDrawn = {0.0f, 0.0f};
  float m_fLockValue = 0.0f;
  uint8_t m_bValid = 0;
  uint8_t m_bRunning = 0;
};

}  // namespace ORV
