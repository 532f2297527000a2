/*
 * Points a pose buffer at an array allocated for a skeleton or at a caller's array, and lets go of
 * it again. Both ways release the old array first, so a buffer can be set up repeatedly, and a
 * null or empty source leaves it empty.
 */
#include "engine/motion/tree/PoseBuffer.h"

#include <cstring>

#include "core/ProgramHeap.h"
#include "engine/model/Actor.h"
#include "engine/model/ActorSkeleton.h"

namespace ORV {

COrv7ActorSkeleton* PoseSkeleton(const COrv7Actor* pActor) {
  return pActor ? pActor->GetSlotSkeleton(pActor->FirstExistingSlot()) : nullptr;
}

void COrv7PoseBuffer::Create(const COrv7Actor* pActor) { CreateFor(PoseSkeleton(pActor)); }

void COrv7PoseBuffer::CreateFor(const COrv7ActorSkeleton* pSkeleton) {
  Release();
  if (!pSkeleton || pSkeleton->GetNodeCount() == 0) return;
  m_pTransforms = COrv7ActorSkeleton::AllocatePoseBuffer(pSkeleton);
  if (!m_pTransforms) return;
  m_nCount = pSkeleton->GetNodeCount();
  m_bOwns = 1;
}

void COrv7PoseBuffer::View(LocalTransform* pTransforms, int32_t nCount) {
  Release();
  if (!pTransforms || nCount <= 0) return;
  std::memset(static_cast<void*>(pTransforms), 0, sizeof(LocalTransform) * static_cast<size_t>(nCount));
  m_pTransforms = pTransforms;
  m_nCount = nCount;
}

void COrv7PoseBuffer::Release() {
  // An owned array goes back to the heap; a view just drops its pointer.
  if (m_bOwns && m_pTransforms) ActorDataHeap().Free(m_pTransforms);
  m_pTransforms = nullptr;
  m_nCount = 0;
  m_bOwns = 0;
}

}  // namespace ORV
