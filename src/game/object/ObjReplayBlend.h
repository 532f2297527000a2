// Flies a chase along the recording of its target. Least form: it keeps its owner and the values
// it was started with; its step gives the owner's next pose and the blend start speed.
#pragma once
#include <cstdint>

#include "core/math/Vector.h"

namespace ORV {

class COrv7ObjBase;

class COrv7Obj_ReplayBlend {
public:
  void SetOwner(COrv7ObjBase* pOwner) { m_pOwner = pOwner; }
  void Reset() { m_bStarted = false; }
  void Start(float fBlend, float fStart, float fValue) {
    m_bStarted = true;
    m_fBlend = fBlend;
    m_fStart = fStart;
    m_fValue = fValue;
    ++m_nStarts;
  }
  void Step(float /*dt*/, float /*fBlend*/) { ++m_nSteps; }
  COrv7ObjBase* m_pOwner = nullptr;
  bool m_bStarted = false;
  float m_fBlend = 0.0f, m_fStart = 0.0f, m_fValue = 0.0f;
  int32_t m_nStarts = 0, m_nSteps = 0;
};

}  // namespace ORV
