// The auto-move part that flies a DFM component's owner into position. Least form: it keeps its
// owner, counts its starts and stops and holds a state and delay that nothing changes yet.
#pragma once
#include <cstdint>

#include "core/math/Vector.h"

namespace ORV {

class COrv7ObjBase;

class COrv7Obj_AutoMove {
public:
  void SetOwner(COrv7ObjBase* pOwner) { m_pOwner = pOwner; }
  void Reset() {
    m_nState = 0;
    m_bStarted = false;
  }
  void Start(float /*fDelta*/, int32_t nKind, const zylib::Vector4* pOffset, int32_t nFlag) {
    m_bStarted = true;
    m_nKind = nKind;
    m_vOffset = pOffset ? *pOffset : zylib::Vector4{0.0f, 0.0f, 0.0f, 0.0f};
    m_nFlag = nFlag;
    ++m_nStarts;
  }
  void Stop() {
    m_bStarted = false;
    ++m_nStops;
  }
  void PostMoveCheck(float /*fValue*/) {}
  float GetDelay() const { return m_fDelay; }
  int32_t GetState() const { return m_nState; }

  COrv7ObjBase* m_pOwner = nullptr;
  int32_t m_nState = 0;
  float m_fDelay = 0.5f;
  bool m_bStarted = false;
  int32_t m_nKind = 0;
  int32_t m_nFlag = 0;
  int32_t m_nStarts = 0;
  int32_t m_nStops = 0;
  zylib::Vector4 m_vOffset = {0.0f, 0.0f, 0.0f, 0.0f};
};

}  // namespace ORV
