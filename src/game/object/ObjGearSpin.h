// The gear-spin manoeuvre of the air-strike part. Least form: it counts its starts and steps and
// never spins on its own (spinning once its state is beyond 2).
#pragma once
#include <cstdint>

#include "core/math/Vector.h"

namespace ORV {

class COrv7ObjBase;

class COrv7Obj_GearSpin {
public:
  void SetOwner(COrv7ObjBase* pOwner) { m_pOwner = pOwner; }
  void Reset() { m_nState = 0; }
  void Start() { ++m_nStarts; }
  void Step(float /*dt*/) {}
  bool IsSpinning() const { return m_nState > 2; }
  COrv7ObjBase* m_pOwner = nullptr;
  int32_t m_nState = 0;
  int32_t m_nStarts = 0;
  zylib::Vector4 m_vPosition = {0.0f, 0.0f, 0.0f, 1.0f};
  zylib::Vector4 m_vRotation = {0.0f, 0.0f, 0.0f, 0.0f};
  float m_fSpeed = 0.0f;
};

}  // namespace ORV
