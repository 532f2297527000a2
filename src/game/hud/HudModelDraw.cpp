/*
 * Routes the HUD's pose, mesh-group and draw calls on an actor through one replaceable sink. Get
 * hands out the installed sink, or a function-local default built on first use while none is set.
 * Poses go into the skeleton of slot 0 alone, whereas group states and drawing walk all kSlotCount
 * slots and skip the empty ones.
 */
#include "game/hud/HudModelDraw.h"

#include "engine/model/Actor.h"
#include "engine/model/ActorModel.h"
#include "engine/model/ActorSkeleton.h"
#include "engine/motion/LocalTransform.h"

namespace {
COrv7HudModelDraw* s_pSink = nullptr;
}

COrv7HudModelDraw& COrv7HudModelDraw::Get() {
  static COrv7HudModelDraw s_default;
  return s_pSink ? *s_pSink : s_default;
}

// The pointer is kept without taking ownership, so the sink must outlive its installation; null
// brings the default back.
void COrv7HudModelDraw::SetInstance(COrv7HudModelDraw* pSink) { s_pSink = pSink; }

int32_t COrv7HudModelDraw::GetBoneCount(const ORV::COrv7Actor& actor) {
  const ORV::COrv7ActorSkeleton* pSkeleton = actor.GetSlotSkeleton(0);
  return pSkeleton ? pSkeleton->GetNodeCount() : 0;
}

void COrv7HudModelDraw::SetBonePose(ORV::COrv7Actor& actor, int32_t nBone, const zylib::Vector4& rotation,
                                    const zylib::Vector4& position) {
  const ORV::COrv7ActorSkeleton* pSkeleton = actor.GetSlotSkeleton(0);
  ORV::ActorLocalTransform* p = pSkeleton ? pSkeleton->GetLocalTransform(nBone) : nullptr;
  if (!p) return;
  p->qRotation = rotation;
  p->vTranslation = position;
}

void COrv7HudModelDraw::SetMeshGroupState(ORV::COrv7Actor& actor, int32_t nGroup, int32_t nState) {
  for (int32_t i = 0; i < ORV::COrv7Actor::kSlotCount; ++i) {
    if (ORV::COrv7ActorModel* pModel = actor.GetSlot(i)) pModel->SetGroupState(static_cast<uint16_t>(nGroup), nState);
  }
}

void COrv7HudModelDraw::Draw(ORV::COrv7Actor& actor, const zylib::Matrix44& model) {
  actor.m_mtxRotation = model;
  actor.UpdateRootMatrix(nullptr);
  for (int32_t i = 0; i < ORV::COrv7Actor::kSlotCount; ++i) {
    if (ORV::COrv7ActorModel* pModel = actor.GetSlot(i)) pModel->Draw(0);
  }
}
