/*
 * Answers whether an actor's slots hold a clip key, turns skeleton nodes by key, and poses an
 * actor at once. A turn writes only a node's local transform, so it reaches the matrices through a
 * later pass; the commit therefore lays its turns between the animation tracks and the render
 * matrices. A negative slot widens the query to every slot, but the turn only to the updating
 * ones.
 */
#include "engine/model/ActorPoseOps.h"

#include <cmath>

#include "engine/model/Actor.h"
#include "engine/model/ActorModel.h"
#include "engine/model/ActorSkeleton.h"

namespace ORV {

namespace {

bool IsUpdatingSlot(const COrv7Actor& a, int32_t s) {
  return a.m_apSlots[s] && (a.m_auSlotFlags[s] & (COrv7ActorModel::kDrawn | COrv7ActorModel::kUpdated)) != 0;
}

// q × (rotation about z): the turn acts in the node's own frame.
zylib::Vector4 TurnedAboutZ(const zylib::Vector4& q, float fAngle) {
  // Expands q × {0, 0, s, c}; the unit quaternion {0, 0, 0, 1} becomes {0, 0, s, c}.
  const float s = std::sin(fAngle * 0.5f), c = std::cos(fAngle * 0.5f);
  return {q.x * c + q.y * s, q.y * c - q.x * s, q.z * c + q.w * s, q.w * c - q.z * s};
}

int32_t TurnInSkeleton(COrv7ActorSkeleton* k, uint16_t uKey, float fAngle) {
  if (!k) return 0;
  int32_t nTurned = 0;
  // Several entries may share a key, so the search resumes behind each hit. The entry's node index
  // picks the transform, and the marker 0xFFFF yields null and is passed over.
  for (int32_t i = k->FindAttachPoint(uKey, 0); i >= 0; i = k->FindAttachPoint(uKey, i + 1)) {
    const MntNodeEntry* e = k->GetAttachPoint(i);
    const int32_t nNode = e ? e->GetNodeIndex() : -1;
    ActorLocalTransform* t = nNode >= 0 ? k->GetLocalTransform(nNode) : nullptr;
    if (!t) continue;
    t->qRotation = TurnedAboutZ(t->qRotation, fAngle);
    ++nTurned;
  }
  return nTurned;
}

}  // namespace

bool ActorHasPart(const COrv7Actor* pActor, int32_t nKey, int32_t nSlot) {
  // Entry keys have 16 bits; without this test 0x10005 would be cut to 5 and match the wrong part.
  if (!pActor || nKey < 0 || nKey > 0xFFFF) return false;
  const uint16_t uKey = static_cast<uint16_t>(nKey);
  if (nSlot >= 0) {
    const COrv7ActorModel* p = pActor->GetSlot(nSlot);
    return p && p->HasClipKey(uKey);
  }
  for (const COrv7ActorModel* p : pActor->m_apSlots)
    if (p && p->HasClipKey(uKey)) return true;
  return false;
}

int32_t ActorTurnNode(COrv7Actor* pActor, int32_t nKey, float fAngle, int32_t nSlot) {
  if (!pActor || nKey < 0 || nKey > 0xFFFF || !std::isfinite(fAngle)) return 0;
  const uint16_t uKey = static_cast<uint16_t>(nKey);
  if (nSlot >= 0) return TurnInSkeleton(pActor->GetSlotSkeleton(nSlot), uKey, fAngle);
  int32_t nTurned = 0;
  // Turns accumulate, so a skeleton shared by two slots must be visited once or its nodes would
  // turn twice.
  const COrv7ActorSkeleton* apSeen[COrv7Actor::kSlotCount] = {};
  int32_t nSeen = 0;
  for (int32_t s = 0; s < COrv7Actor::kSlotCount; ++s) {
    if (!IsUpdatingSlot(*pActor, s)) continue;
    COrv7ActorSkeleton* k = pActor->GetSlotSkeleton(s);
    bool bSeen = false;
    for (int32_t i = 0; i < nSeen; ++i) bSeen = bSeen || apSeen[i] == k;
    if (!k || bSeen) continue;
    apSeen[nSeen++] = k;
    nTurned += TurnInSkeleton(k, uKey, fAngle);
  }
  return nTurned;
}

void ActorCommitPose(COrv7Actor* pActor, const SActorNodeTurn* pTurns, int32_t nTurns) {
  if (!pActor) return;
  pActor->UpdateRootMatrix(nullptr);
  pActor->UpdateLocalMatrices(-1);
  pActor->ApplyAnimationTracks(-1, 1);
  for (int32_t i = 0; pTurns && i < nTurns; ++i) ActorTurnNode(pActor, pTurns[i].nKey, pTurns[i].fAngle, -1);
  pActor->UpdateRenderMatrices(-1, 15);
}

}  // namespace ORV
