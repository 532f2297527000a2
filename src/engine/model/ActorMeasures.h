// Measures of an actor's models: their extents and the length of their part animation.
#pragma once
#include <algorithm>
#include <cstdint>

#include "engine/model/Actor.h"
#include "engine/model/ActorModel.h"
#include "engine/motion/MotionSet.h"

namespace ORV {

// Widens the extent record {min x, min y, min z, max x, max y, max z} (the caller starts it at
// +65536 minima and -65536 maxima) by the actor's pose bounds (GetPoseBounds); false when the
// actor has no model the bounds reader can read.
inline bool ComputeActorExtents(const COrv7Actor& actor, float afExtent[6]) {
  float afBox[6] = {afExtent[0], afExtent[3], afExtent[1], afExtent[4], afExtent[2], afExtent[5]};
  if (!actor.GetPoseBounds(afBox)) return false;
  for (int32_t a = 0; a < 3; ++a) {
    afExtent[a] = afBox[2 * a];
    afExtent[a + 3] = afBox[2 * a + 1];
  }
  return true;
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
