/*
 * Answers an effect node's queries about its actor through four plain functions that
 * FillActorNodeHooks stores in the hook record. The model arrives as an untyped pointer and is
 * cast back without a check, so it must point to a COrv7Actor or be null. The skeleton queries all
 * go through SkeletonOf, which turns each kind of absence into one null.
 */
#include "engine/model/ActorEffectHooks.h"

#include "effector/EffectNode.h"
#include "engine/model/Actor.h"
#include "engine/model/ActorSkeleton.h"

namespace ORV {

namespace {

const COrv7Actor* ActorOf(const void* pModel) { return static_cast<const COrv7Actor*>(pModel); }

// A skeleton with zero nodes counts as none, so NodeOffset can ask for node 0 without a range test
// of its own.
const COrv7ActorSkeleton* SkeletonOf(const void* pModel, int32_t nPart) {
  const COrv7ActorSkeleton* k = pModel ? ActorOf(pModel)->GetSlotSkeleton(nPart) : nullptr;
  return k && k->GetNodeCount() > 0 ? k : nullptr;
}

bool BoneMatrix(const void* pModel, int32_t nPart, int32_t nBone, zylib::Matrix44* pOut) {
  const COrv7ActorSkeleton* k = SkeletonOf(pModel, nPart);
  const zylib::Matrix44* m = k ? k->GetNodeWorldMatrix(nBone) : nullptr;
  // On false pOut keeps its old contents, so callers must test the result.
  if (!m) return false;
  *pOut = *m;
  return true;
}

bool PartHasSkeleton(const void* pModel, int32_t nPart) { return SkeletonOf(pModel, nPart) != nullptr; }

int32_t CurrentPart(const void* pModel) { return pModel ? ActorOf(pModel)->GetActiveSlot() : -1; }

bool NodeOffset(const void* pModel, int32_t nPart, zylib::Vector4* pOut) {
  const COrv7ActorSkeleton* k = SkeletonOf(pModel, nPart);
  if (!k) return false;
  *pOut = k->GetNodeOffset(0);
  return true;
}

}  // namespace

void FillActorNodeHooks(Effector::SNodeHooks* pHooks) {
  pHooks->pfnBoneMatrix = &BoneMatrix;
  pHooks->pfnPartHasSkeleton = &PartHasSkeleton;
  pHooks->pfnCurrentPart = &CurrentPart;
  pHooks->pfnNodeOffset = &NodeOffset;
}

}  // namespace ORV
