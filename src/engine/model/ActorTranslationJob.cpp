/*
 * Shifts actors by one vector, taking the items in array order. An actor item leaves its damaged
 * state and, unless damaged, its world matrix for the slot items behind it, so items must not be
 * reordered.
 */
#include "engine/model/ActorTranslationJob.h"

#include "engine/model/Actor.h"
#include "engine/model/ActorSkeleton.h"

namespace ORV {

void COrv7ActorTranslationJob::Run() {
  if (!m_pShift || !m_pItems) return;
  zylib::Matrix44 parent;
  parent.SetZero();
  bool bDamaged = false;
  for (uint64_t i = 0; i < m_nCount; ++i) TranslateItem(*m_pShift, m_pItems[i], &parent, &bDamaged);
}

void COrv7ActorTranslationJob::TranslateSkeletonNodes(COrv7ActorSkeleton* pSkeleton, const zylib::Vector4& v) {
  if (!pSkeleton) return;
  for (int32_t i = 0; i < pSkeleton->GetNodeCount(); ++i) {
    const MntNodeEntry* e = pSkeleton->GetAttachPoint(i);
    // Nodes whose entry carries the 0xFFFF marker are not moved.
    if (!e || e->GetNodeIndex() == 0xFFFF) continue;
    zylib::Vector4& t = pSkeleton->GetNodeWorldMatrix(i)->row[3];
    t = {t.x + v.x, t.y + v.y, t.z + v.z, 1.0f};
  }
}

void COrv7ActorTranslationJob::TranslateItem(const zylib::Vector4& v, const SActorTranslationItem& item,
                                             zylib::Matrix44* pParent, bool* pDamaged) {
  COrv7ActorSkeleton* k = item.pSkeleton;
  if (COrv7Actor* a = item.pActor) {
    *pDamaged = a->m_nDamagedShown != 0;
    if (!k) {
      a->Translate(v);
      *pParent = a->m_mtxWorld;
      return;
    }
    // Shifting in place keeps the nodes' current world matrices, which WorldPass would rebuild
    // from the local ones.
    if (*pDamaged) {
      TranslateSkeletonNodes(k, v);
      k->SkinningPass();
      return;
    }
    a->m_vPosition = {a->m_vPosition.x + v.x, a->m_vPosition.y + v.y, a->m_vPosition.z + v.z, 1.0f};
    zylib::Matrix34 rot;
    for (int r = 0; r < 3; ++r) rot.row[r] = a->m_mtxRotation.row[r];
    a->m_mtxWorld.SetRotationTranslation(rot, a->m_vPosition.x, a->m_vPosition.y, a->m_vPosition.z);
    *pParent = a->m_mtxWorld;
    // The world matrix must be rebuilt from the new position first, and skinning reads the result
    // of this pass.
    k->WorldPass(a->m_mtxWorld);
    k->SkinningPass();
    return;
  }
  if (!k) return;
  if (!*pDamaged) k->WorldPass(*pParent);
  k->SkinningPass();
}

}  // namespace ORV
