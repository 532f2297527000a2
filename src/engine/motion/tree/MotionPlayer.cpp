/*
 * Keeps the motion sets an actor can play and the base pose its clips are laid over. The library
 * threads two index lists through one fixed array, used entries in order of adding and free ones,
 * so adding and removing need no allocation. Bind empties the library, so sets have to be added
 * after it.
 */
#include "engine/motion/tree/MotionPlayer.h"

#include <cstring>

#include "engine/model/Actor.h"
#include "engine/model/ActorModel.h"
#include "engine/motion/MotionSet.h"

namespace ORV {

// Returns the set's position in the used list, which GetMotion takes as nSet, or -1 for a null set
// or a full library.
int32_t COrv7MotionLibrary::AddSet(MotionSet* pSet) {
  if (!pSet || m_nFirstFree < 0) return -1;
  const int32_t i = m_nFirstFree;
  // Must be read before the entry is overwritten below, or the rest of the free list is lost.
  m_nFirstFree = m_aEntries[i].nNext;
  --m_nFree;
  m_aEntries[i] = {m_nLastUsed, -1, pSet};
  if (m_nLastUsed >= 0) m_aEntries[m_nLastUsed].nNext = i;
  else m_nFirstUsed = i;
  m_nLastUsed = i;
  return ++m_nUsed - 1;
}

// Unlinks the set without deleting it; the library doesn't own its sets.
void COrv7MotionLibrary::RemoveLastSet() {
  const int32_t i = m_nLastUsed;
  if (i < 0) return;
  m_nLastUsed = m_aEntries[i].nPrev;
  if (m_nLastUsed >= 0) m_aEntries[m_nLastUsed].nNext = -1;
  else m_nFirstUsed = -1;
  --m_nUsed;
  m_aEntries[i] = {-1, m_nFirstFree, nullptr};
  m_nFirstFree = i;
  ++m_nFree;
}

// Searches in order of adding, so with duplicate names the earliest set wins.
MotionClip* COrv7MotionLibrary::FindMotion(const char* pName) const {
  if (!pName) return nullptr;
  for (int32_t i = m_nFirstUsed; i >= 0; i = m_aEntries[i].nNext)
    if (MotionClip* c = MotionSet::FindClip(m_aEntries[i].pSet, pName)) return c;
  return nullptr;
}

MotionClip* COrv7MotionLibrary::GetMotion(int32_t nSet, int32_t nMotion) const {
  if (nSet < 0 || nMotion < 0) return nullptr;
  int32_t i = m_nFirstUsed;
  for (int32_t k = 0; k < nSet && i >= 0; ++k) i = m_aEntries[i].nNext;
  return i >= 0 ? MotionSet::GetClip(m_aEntries[i].pSet, static_cast<uint32_t>(nMotion)) : nullptr;
}

void COrv7MotionLibrary::Reset() {
  for (int32_t i = 0; i < kSets; ++i) m_aEntries[i] = {-1, i + 1 < kSets ? i + 1 : -1, nullptr};
  m_nFirstUsed = m_nLastUsed = -1;
  m_nFirstFree = 0;
  m_nUsed = 0;
  m_nFree = kSets;
}

void COrv7MotionPlayer::Bind(COrv7Actor* pActor) {
  Release();
  m_pActor = pActor;
  m_pBindPose = new COrv7PoseBuffer();
  m_pBindPose->Create(pActor);
  if (!pActor || !m_pBindPose->m_pTransforms) return;
  const COrv7ActorModel* pModel = pActor->GetSlot(pActor->FirstExistingSlot());
  MotionSet* pSet = nullptr;
  // A model's override set goes before the active set of its state.
  if (pModel) pSet = pModel->m_pMotionOverride ? pModel->m_pMotionOverride : (pModel->m_pState ? pModel->m_pState->GetActiveSet() : nullptr);
  // Frame 0 of the set's first clip becomes the bind pose; without a clip the buffer stays as
  // Create left it.
  if (const MotionClip* c = pSet && MotionSet::GetCount(pSet) ? MotionSet::GetClip(pSet, 0) : nullptr)
    MotionClip::EvaluatePose(c, 0.0f, m_pBindPose->m_pTransforms, m_pBindPose->m_nCount);
}

void COrv7MotionPlayer::CopyBindPose(COrv7PoseBuffer& pose) const {
  if (!m_pBindPose || !m_pBindPose->m_pTransforms || !pose.m_pTransforms) return;
  // Copies only the nodes both buffers have, so poses of different sizes can't overrun.
  const int32_t n = pose.m_nCount < m_pBindPose->m_nCount ? pose.m_nCount : m_pBindPose->m_nCount;
  std::memcpy(static_cast<void*>(pose.m_pTransforms), m_pBindPose->m_pTransforms, sizeof(LocalTransform) * static_cast<size_t>(n));
}

void COrv7MotionPlayer::Release() {
  delete m_pBindPose;
  m_pBindPose = nullptr;
  m_library.Reset();
}

}  // namespace ORV
