// Measures of an actor's models: their extents and the length of their part animation.
#pragma once
#include <algorithm>
#include <cstdint>

#include "engine/model/Actor.h"
#include "engine/model/ActorModel.h"
#include "engine/motion/MotionSet.h"

namespace ORV {

// Widens the extent record {min x, min y, min z, max x, max y, max z} (the caller starts it at
// +65536 minima and -65536 maxima) by the box around each main slot's model sphere; false when no
// slot has a model.
inline bool ComputeActorExtents(const COrv7Actor& actor, float afExtent[6]) {
  bool bAny = false;
  for (int32_t s = 0; s < COrv7Actor::kSlotCount; ++s) {
    const COrv7ActorModel* pSlot = actor.GetSlot(s);
    const COrv7ActorMeshSet* pMesh = pSlot ? pSlot->m_pMeshSet : nullptr;
    if (!pMesh || !pMesh->m_pModel) continue;
    const zylib::Vector4 v = pMesh->GetModelSphere();
    const float c[3] = {v.x, v.y, v.z};
    for (int32_t a = 0; a < 3; ++a) {
      afExtent[a] = std::min(afExtent[a], c[a] - v.w);
      afExtent[a + 3] = std::max(afExtent[a + 3], c[a] + v.w);
    }
    bAny = true;
  }
  return bAny;
}

// The largest part-animation clip length, in frames, over the slots' active motion sets.
inline uint32_t GetActorTrackLength(const COrv7Actor& actor) {
  uint32_t uLength = 0;
  for (int32_t s = 0; s < COrv7Actor::kSlotCount; ++s) {
    const COrv7ActorModel* pSlot = actor.GetSlot(s);
    const COrv7ActorModelState* pState = pSlot ? pSlot->m_pState : nullptr;
    const MotionSet* pSet = pState ? pState->GetActiveSet() : nullptr;
    if (!pSet) continue;
    const uint32_t n = std::min(pState->GetActiveFrameCount(), MotionSet::GetCount(pSet));
    for (uint32_t i = 0; i < n; ++i)
      if (const MotionClip* c = MotionSet::GetClip(const_cast<MotionSet*>(pSet), i))
        uLength = std::max<uint32_t>(uLength, MotionClip::GetLength(c));
  }
  return uLength;
}

}  // namespace ORV
