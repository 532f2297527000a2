// The hit-reaction (stagger) component as the player plane steps it. Least form: no hit
// reaction is modelled, so the offset it writes is the matrix it is given.
#pragma once

#include "core/math/Matrix.h"

namespace ORV {

class COrv7Obj_Stagger {
public:
  void Reset() {}
  void Initialize(const void* pStaggerData) { m_pData = pStaggerData; }
  void Update(const zylib::Matrix34& in, zylib::Matrix34* pOut, float /*fDelta*/) const { *pOut = in; }

  const void* m_pData = nullptr;
};

}  // namespace ORV
