// The actor's part animation, group states, attachment points, bounds, translation and break-up
// start calls.
#include <cstring>

#include "engine/model/Actor.h"
#include "engine/model/ActorModel.h"
#include "engine/model/ActorSkeleton.h"

namespace ORV {

namespace {
bool IsUpdating(uint32_t uFlags) { return (uFlags & (COrv7ActorModel::kDrawn | COrv7ActorModel::kUpdated)) != 0; }
}  // namespace

void COrv7Actor::SetPartAnimFrame(int32_t nKey, float fFrame, int32_t nSlot) {
  if ((m_uFlags & kMeshSetReady) == 0) return;
  const bool bAll = (m_uFlags & kAllSkinned) != 0;
  auto apply = [&](COrv7ActorModel* p, const MotionSet** pLast) {
    if (bAll) p->SetClipFrames(fFrame, 0, pLast);
    else p->SetClipFrameByKey(static_cast<uint16_t>(nKey), fFrame, false, false, pLast);
  };
  if (nSlot >= 0) {
    if (COrv7ActorModel* p = GetSlot(nSlot)) apply(p, nullptr);
    return;
  }
  const MotionSet* pLast = nullptr;
  for (int32_t s = 0; s < kSlotCount; ++s)
    if (m_apSlots[s] && IsUpdating(m_auSlotFlags[s])) apply(m_apSlots[s], &pLast);
}

void COrv7Actor::SetPartAnimFrameNormalized(int32_t nKey, float v, float fLength) {
  SetPartAnimFrame(nKey, (v + 1.0f) * fLength * 0.5f, -1);
}

void COrv7Actor::SetAllTrackFrames(float fFrame, uint32_t uMask, int32_t nSlot) {
  if (nSlot >= 0) {
    if (COrv7ActorModel* p = GetSlot(nSlot)) p->SetClipFrames(fFrame, uMask);
    return;
  }
  const MotionSet* pLast = nullptr;
  for (int32_t s = 0; s < kSlotCount; ++s)
    if (m_apSlots[s] && IsUpdating(m_auSlotFlags[s])) m_apSlots[s]->SetClipFrames(fFrame, uMask, &pLast);
}

void COrv7Actor::SetMeshGroupState(int32_t nKey, int32_t nState, int32_t nSlot) {
  if (nSlot >= 0) {
    if (COrv7ActorModel* p = GetSlot(nSlot)) p->SetGroupState(static_cast<uint16_t>(nKey), nState);
    return;
  }
  for (COrv7ActorModel* p : m_apSlots)
    if (p) p->SetGroupState(static_cast<uint16_t>(nKey), nState);
}

void COrv7Actor::SetMeshStateByMask(uint32_t uBits, int32_t nInvert, int32_t nState, int32_t nSlot) {
  if (nSlot != -1) return;
  for (COrv7ActorModel* p : m_apSlots)
    if (p) p->SetStateByMask(uBits, nInvert != 0, nState);
}

void COrv7Actor::SetMeshStateByGroupClass(int32_t nKey, int32_t nOn, int32_t nSlot) {
  if (nSlot != -1) return;
  for (COrv7ActorModel* p : m_apSlots)
    if (p) p->SetStateByClass(static_cast<uint16_t>(nKey), nOn);
}

int32_t COrv7Actor::GetAttachPointMatrices(int32_t nSlot, zylib::Matrix44** ppOut, int32_t nKey, int32_t nCount,
                                           int32_t nGroup, int32_t nState, int32_t nWorld) const {
  if (!ppOut || nKey < 0) return 0;
  const COrv7ActorSkeleton* pSkel = GetSlotSkeleton(nSlot);
  if (!pSkel) return 0;
  const uint32_t uKey = static_cast<uint32_t>(nKey);
  const int32_t nFirst = pSkel->FindAttachPoint(uKey, 0);
  if (nFirst < 0) return 0;
  int32_t nFound = 0;
  for (int32_t k = 0; k < nCount; ++k) {
    const int32_t i = pSkel->FindAttachPoint(uKey, nFirst + k);
    if (i < 0) break;
    ppOut[nFound++] = nWorld ? pSkel->GetNodeWorldMatrix(i) : pSkel->GetModelSpaceMatrix(i);
    if (nGroup != -1)
      for (COrv7ActorModel* p : m_apSlots)
        if (p) p->SetGroupState(static_cast<uint16_t>(nGroup), nState);
  }
  return nFound;
}

int32_t COrv7Actor::QueryCollisionParts(zylib::Vector4* /*pOut*/, const zylib::Vector4& /*a*/,
                                        const zylib::Vector4& /*p*/, const zylib::Vector4& /*q*/) const {
  int32_t nSlot = 0;
  if (m_nKind == 4) nSlot = m_nHasDamagedSlots && (!m_apSlots[0] || !IsSlotDrawn(0)) ? 5 : 0;
  else if (m_nKind != 1) nSlot = m_nForcedSlot >= 0 ? m_nForcedSlot : (m_apSlots[4] ? 4 : 0);
  const COrv7ActorSkeleton* pSkel = GetSlotSkeleton(nSlot);
  return pSkel && pSkel->GetNodeCount() != 0 ? 1 : 0;
}

const zylib::Vector4& COrv7Actor::GetBoundingSphere(int32_t nWhich) const { return nWhich ? m_vSphereB : m_vSphereA; }

void COrv7Actor::SetBoundingRadius(float fRadius, int32_t nWhich) { (nWhich ? m_vSphereB : m_vSphereA).w = fRadius; }

float COrv7Actor::GetBoundingRadius(int32_t nWhich) const { return GetBoundingSphere(nWhich).w; }

void COrv7Actor::Translate(const zylib::Vector4& v) {
  if (m_nDamagedShown) {
    if (COrv7ActorModel* p = GetSlot(FindFirstDrawnMainSlot())) p->TranslateNodes(v);
    UpdateRenderMatrices(-1, 8);
    return;
  }
  m_vPosition = {m_vPosition.x + v.x, m_vPosition.y + v.y, m_vPosition.z + v.z, 1.0f};
  UpdateRootMatrix(nullptr);
  UpdateRenderMatrices(-1, 12);
}

namespace {
uint32_t ParamWord(const uint8_t* p) {
  uint32_t v = 0;
  if (p) std::memcpy(&v, p + 16, 4);
  return v;
}
}  // namespace

void COrv7Actor::StartBreakUp(int32_t nKind, float fSpeed) {
  if ((m_uFlags & kBreakUpStarted) != 0 || !m_pOwnState || !m_pOwnState->m_uShared) return;
  const uint32_t uParams = ParamWord(m_pParams);
  m_pOwnState->BuildBreakUpSchedule(m_pParams ? &uParams : nullptr, m_nParameterKind, nKind, fSpeed);
}

void COrv7Actor::StartBreakUpAt(int32_t nKey) {
  if ((m_uFlags & kBreakUpStarted) != 0 || !m_pOwnState || !m_pOwnState->m_uShared) return;
  const uint32_t uParams = ParamWord(m_pParams);
  m_pOwnState->ForceBreakUpPart(m_pParams ? &uParams : nullptr, static_cast<uint16_t>(nKey), m_nParameterKind);
  m_uFlags |= kBreakUpStarted;
}

void COrv7Actor::SetAlternateMinimumSize(int32_t nOn) {
  if (m_nKind != 4 || !m_pParams) return;
  if (nOn) m_uFlags |= kAlternateMinimum;
  else m_uFlags &= ~kAlternateMinimum;
}

void COrv7Actor::RefreshAlternateMinimumSize() {
  if (m_nKind != 4 || !m_pParams) return;
  if (ParamFlags() & (1u << 18)) m_uFlags &= ~kAlternateMinimum;
  else m_uFlags |= kAlternateMinimum;
}

}  // namespace ORV
