// What a DFM controller's current state answers the weapons. The state is the controller's lock
// circle (the record its GetCircle hands out): the guidance query is whether the target sits
// inside the circle, the flag word is the circle's. Without a controller or a circle: false, 0.
#pragma once
#include <cstdint>

#include "game/flight/ObjDfm.h"
#include "game/flight/ObjDfmCircle.h"

namespace ORV {

inline COrv7Obj_DfmCircle* DfmCurrentState(const COrv7Obj_Dfm* pDfm) {
  return pDfm ? const_cast<COrv7Obj_Dfm*>(pDfm)->GetCircle() : nullptr;
}

inline bool DfmStateAllowsGuidance(const COrv7Obj_Dfm* pDfm) {
  COrv7Obj_DfmCircle* pState = DfmCurrentState(pDfm);
  return pState && pState->IsTargetInside();
}

inline uint32_t GetDfmStateFlags(const COrv7Obj_Dfm* pDfm) {
  const COrv7Obj_DfmCircle* pState = DfmCurrentState(pDfm);
  return pState ? pState->m_uFlags : 0u;
}

}  // namespace ORV
