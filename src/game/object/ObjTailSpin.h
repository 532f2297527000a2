// The scripted tail spin of the player's DFM component. Least form: Start puts it in its state 1
// (running) with the given duration; nothing advances it, so a test sets state 3 (finished).
#pragma once
#include <cstdint>

#include "core/math/Vector.h"

namespace ORV {

class COrv7ObjBase;

class COrv7Obj_TailSpin {
public:
  void SetOwner(COrv7ObjBase* pOwner) { m_pOwner = pOwner; }
  void Reset() { m_nState = 0; }
  void Start(int32_t /*a*/, int32_t /*b*/, float fValue) {
    m_nState = 1;
    m_fDuration = fValue;
  }
  void Step(float /*dt*/) {}
  int32_t GetState() const { return m_nState; }
  // 1 - elapsed / duration, clamped to 0..1.
  float GetRemaining() const { return 0.0f; }
  COrv7ObjBase* m_pOwner = nullptr;
  int32_t m_nState = 0;
  float m_fDuration = 0.0f;
  zylib::Vector4 m_vPosition = {0.0f, 0.0f, 0.0f, 1.0f};
  zylib::Vector4 m_vRotation = {0.0f, 0.0f, 0.0f, 0.0f};
  float m_fSpeed = 0.0f;
};

}  // namespace ORV
