#include "game/object/ObjHuman.h"

#include <cstdio>

#include "engine/model/Actor.h"
#include "engine/model/ActorModel.h"

namespace ORV {

void COrv7ObjHuman::PlayMotion(int32_t nKind, const char* pszName, float fCrossfade, bool bLoop, float fSwitch,
                               int32_t nLast) {
  SOrv7HumanMotionCall call;
  call.nKind = nKind;
  std::snprintf(call.szName, sizeof(call.szName), "%s", pszName ? pszName : "");
  call.fCrossfade = fCrossfade;
  call.fProgress = m_fOneshotProgress;
  call.fRate = m_fOneshotRate;
  call.bLoop = bLoop;
  call.nLast = nLast;
  call.fSwitch = fSwitch;
  m_motion.Play(call);
  m_fOneshotRate = 1.0f;
  m_fOneshotProgress = 0.0f;
}

void COrv7ObjHuman::SetMeshGroupState(int32_t nGroup, int32_t nState) {
  m_nLastMeshGroup = nGroup;
  m_nLastMeshGroupState = nState;
  COrv7Actor* pActor = GetActor();
  if (!pActor) return;
  for (int32_t i = 0; i < COrv7Actor::kSlotCount; ++i) {
    if (COrv7ActorModel* pModel = pActor->GetSlot(i)) pModel->SetGroupState(static_cast<uint16_t>(nGroup), nState);
  }
}

}  // namespace ORV
