// A parachuting crew member: launched from its source member along that member's up axis, then
// falling with drag while its actor loops its motion.
#pragma once
#include <cstdint>

#include "game/object/core/ObjBase.h"

namespace ORV {

class COrv7ObjBailout : public COrv7ObjBase {
public:
  static constexpr float kGravity = 10.0f;

  COrv7ObjBailout();
  void UpdateLogic(float fDelta, int32_t nWord) override;
  void BindComponents() override;
  // Launch from the source member, when the unit's order names one.
  void Activate() override;

  // The source member: unit, member and the offset in the source's axes. Without one set by
  // whoever places the bail-out, Activate takes it from the unit's first appear step when that
  // step places the unit relative to a reference.
  void SetSource(int32_t nUnit, int32_t nMember, const zylib::Vector4& vOffset) {
    m_bHasSource = 1;
    m_nSourceUnit = nUnit;
    m_nSourceMember = nMember;
    m_vSourceOffset = vOffset;
  }
  // The camera parameter set's bail-out drag and ejection speed (0 without the set).
  static float GetDrag();
  void TakeSourceFromUnit();
  static float GetEjectionSpeed();

  zylib::Vector4 m_vFallVelocity = {0.0f, 0.0f, 0.0f, 0.0f};
  float m_fMotionTime = 0.0f;
  uint8_t m_bFalling = 0;

  uint8_t m_bHasSource = 0;
  int32_t m_nSourceUnit = -1;
  int32_t m_nSourceMember = -1;
  zylib::Vector4 m_vSourceOffset = {0.0f, 0.0f, 0.0f, 0.0f};
};

}  // namespace ORV
