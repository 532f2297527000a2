/*
 * Gives the decoy its launch velocity, integrates its fall and turns nearby missiles away from the
 * owner. Start fills the velocity in the bound view, Move writes the next pose from it, and Update
 * searches around that next position, calling SetTargetObject on the missiles whose target handle
 * names the owner. Bind has to come first, because the other steps read the view and the parameter
 * words through its pointers. Burn time ends the flare, while decoy time ends only its pull on
 * missiles.
 */
#include "game/arms/classes/ArmsBehavior_Flare.h"

#include <cmath>

#include "game/effect/Effect.h"
#include "game/arms/Arms.h"
#include "game/arms/ArmsBehaviorState.h"
#include "game/arms/ArmsManager.h"
#include "game/arms/classes/ArmsBehavior_Missile.h"
#include "game/mission/MissionEventSink.h"
#include "game/object/core/ObjBase.h"

namespace ORV {

using zylib::Vector4;

void COrv7ArmsBehavior_Flare::Bind(void* pParams, SArmsBehaviorState* pState) {
  COrv7ArmsBehavior::Bind(pParams, pState);
  m_pParams = static_cast<const uint32_t*>(pParams);
  // The cast is unchecked, so pState must really be an SArmsFlareState; a null state leaves the
  // view null, and Start and Move then return early.
  m_pFlare = pState ? &static_cast<SArmsFlareState*>(pState)->view : nullptr;
}

float COrv7ArmsBehavior_Flare::Param(int32_t nWord) const {
  return m_pParams ? ArmsWordFloat(m_pParams, nWord) : 0.0f;
}

COrv7ObjBase* COrv7ArmsBehavior_Flare::Owner() const {
  return m_pWeapon ? m_pWeapon->m_ownerHandle.Get() : nullptr;
}

void COrv7ArmsBehavior_Flare::Start(const SArmsSpawnRecord& spawn, COrv7ArmsTemplate* pWeapon) {
  ++m_anCalls[kStart];
  if (!m_pFlare || !pWeapon) return;
  const Vector4 v = spawn.launcherVelocity;
  const float fLen = v.Length3();
  const float s = fLen * Param(kSpeedFactor);
  // Launch speed becomes kEjectionSpeed plus kSpeedFactor times the launcher's speed. At speed 100
  // with factor 0.5 and ejection 20, f is 70 / 100 = 0.7. A launcher at rest has no direction, so
  // f is 0.
  const float f = fLen > 0.0f ? (Param(kEjectionSpeed) + s) / fLen : 0.0f;
  m_pFlare->velocity = {v.x * f, v.y * f, v.z * f, 0.0f};
  m_nFlareEffect = CreateEffect(0, nullptr);
  pWeapon->m_next.m_vPosition.y += Param(kStartHeight);
}

void COrv7ArmsBehavior_Flare::Finish() {
  CEffect::StopEffect(m_nFlareEffect);
  m_nFlareEffect = -1;
  COrv7ArmsBehavior::Finish();
}

void COrv7ArmsBehavior_Flare::OnImpact(const SArmsHitRecord& hit, int32_t nNotify) {
  COrv7ArmsBehavior::OnImpact(hit, nNotify);
  if (m_pState) m_pState->nFinished = 1;
}

void COrv7ArmsBehavior_Flare::Move(float fDelta) {
  ++m_anCalls[kMove];
  SArmsBehaviorState* s = m_pState;
  SArmsFlareView* f = m_pFlare;
  if (!s || !f || IsFinished()) return;
  if (s->fAge > Param(kBurnTime)) {
    s->nFinished = 1;
    return;
  }
  const Vector4 p = s->current.m_vPosition;
  s->next.m_mtxRotation = s->current.m_mtxRotation;
  // The step uses the velocity from before this frame's acceleration: rising at 10 with
  // acceleration -10 and a step of 0.1, it climbs 1 and then slows to 9.
  s->next.m_vPosition = {p.x + f->velocity.x * fDelta, p.y + f->velocity.y * fDelta, p.z + f->velocity.z * fDelta, 1.0f};
  f->velocity.y += Param(kVerticalAcceleration) * fDelta;
}

void COrv7ArmsBehavior_Flare::Update(float) {
  ++m_anCalls[kUpdate];
  SArmsBehaviorState* s = m_pState;
  COrv7ArmsManager* pManager = COrv7ArmsManager::GetInstance();
  if (!s || !m_pWeapon || IsFinished()) return;
  COrv7ObjBase* pOwner = Owner();
  const bool bRiding = m_pWeapon->m_nTypeId == kRidingType;
  // Replaces the position Move integrated, so the search below is centred on the owner.
  if (bRiding && pOwner) s->next.m_vPosition = pOwner->m_next.m_vPosition;
  const float fDecoyTime = Param(kDecoyTime);
  // A decoy time of 0 means no limit.
  if (!pManager || !(fDecoyTime == 0.0f || s->fAge < fDecoyTime)) return;
  const float r2 = Param(kDecoyRadius) * Param(kDecoyRadius);
  const Vector4 at = s->next.m_vPosition;
  const bool bPlayerOwner = pOwner && pOwner == GetArmsMissileWorld().GetPlayer();
  const int32_t nCount = pManager->m_missiles.GetCount();
  for (int32_t i = 0; i < nCount; ++i) {
    auto* pMissile = dynamic_cast<COrv7ArmsTemplate*>(pManager->GetMissileAt(i));
    if (!pMissile || !pOwner || pMissile->m_targetHandle.Get() != pOwner) continue;
    // The missile's Start sets this bit for the event unit's missiles, which flares therefore
    // leave alone.
    if (pMissile->m_uFlags & 0x100u) continue;
    const COrv7ObjBase* pShooter = pMissile->m_ownerHandle.Get();
    if (pShooter && (pShooter->m_uState & 0x8000u)) continue;
    auto* pBehavior = dynamic_cast<COrv7ArmsBehavior_Missile*>(pMissile->GetBehavior());
    if (!pBehavior) continue;
    const Vector4 m = pMissile->GetPosition();
    const float dx = m.x - at.x, dy = m.y - at.y, dz = m.z - at.z;
    if (!(dx * dx + dy * dy + dz * dz < r2)) continue;
    if (bRiding) {
      pBehavior->SetTargetObject(true, nullptr);
      continue;
    }
    const bool bWasDecoyed = pBehavior->View() && (pBehavior->View()->uFlags & kMslDecoyed);
    pBehavior->SetTargetObject(false, m_pWeapon);
    // SetTargetObject may refuse, for a lock shot or a missile already decoyed, so only a flag
    // that changed across the call counts as a catch.
    const bool bTaken = !bWasDecoyed && pBehavior->View() && (pBehavior->View()->uFlags & kMslDecoyed);
    if (bTaken && bPlayerOwner) {
      ++m_nDecoyNotices;
      COrv7MissionEventSink::Get().OnMissileDecoyed(pMissile, m_pWeapon);
    }
  }
}

}  // namespace ORV
