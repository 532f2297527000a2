// A pose: one local transform per skeleton node, owned (from the actor data heap) or a view.
#pragma once
#include <cstdint>

#include "engine/motion/LocalTransform.h"

namespace ORV {

class COrv7Actor;
class COrv7ActorSkeleton;

class COrv7PoseBuffer {
public:
  COrv7PoseBuffer() = default;
  ~COrv7PoseBuffer() { Release(); }
  COrv7PoseBuffer(const COrv7PoseBuffer&) = delete;
  COrv7PoseBuffer& operator=(const COrv7PoseBuffer&) = delete;

  // An owned zeroed array of the skeleton's node count (the first existing slot's skeleton of the
  // actor); empty when there is none or the allocation fails.
  void Create(const COrv7Actor* pActor);
  void CreateFor(const COrv7ActorSkeleton* pSkeleton);
  // Wraps the array (cleared to zero); nothing is freed later.
  void View(LocalTransform* pTransforms, int32_t nCount);
  void Release();

  LocalTransform* m_pTransforms = nullptr;
  int32_t m_nCount = 0;
  uint8_t m_bOwns = 0;
};

// The skeleton whose pose an actor's tree drives: the first existing slot's.
COrv7ActorSkeleton* PoseSkeleton(const COrv7Actor* pActor);

}  // namespace ORV
