/*
 * Steers a missile through five phases after launch, held in nPhase of the bound state. Start
 * leaves it without turn rate or thrust, and Update then raises thrust, sets a sideways kick,
 * blends to the kick turn rate (1), decays the kick (2), blends to the normal turn rate (3) and
 * restores the seeker cone (4). GetVelocity adds the kick to the base velocity. Bind must come
 * first, since the other methods work on the state it attaches.
 */
#include "game/arms/classes/ArmsBehavior_VLSMissile.h"

#include <algorithm>
#include <cmath>

#include "game/arms/Arms.h"
#include "game/arms/ArmsBehaviorState.h"
#include "game/object/core/ObjBase.h"

namespace ORV {

void COrv7ArmsBehavior_VLSMissile::Bind(void* pParams, SArmsBehaviorState* pState) {
  COrv7ArmsBehavior_Missile::Bind(pParams, pState);
  SArmsVlsMissileState* p = static_cast<SArmsVlsMissileState*>(pState);
  // Points the base's view into the VLS state too. The cast is unchecked, so pState must really be
  // an SArmsVlsMissileState; null clears both pointers.
  m_pMissile = p ? &p->view : nullptr;
  m_pVls = p ? &p->vls : nullptr;
}

void COrv7ArmsBehavior_VLSMissile::Start(const SArmsSpawnRecord& spawn, COrv7ArmsTemplate* pWeapon) {
  COrv7ArmsBehavior_Missile::Start(spawn, pWeapon);
  SArmsMissileView* m = m_pMissile;
  SArmsVlsView* v = m_pVls;
  if (!m || !v) return;
  SetTurnRate(0.0f, 0.0f);
  m->fSeekerHalfAngle = 3.1415927f;
  m->fAcceleration = 0.0f;
  // A positive fBlendA is what later sends phase 0 through phases 1 to 3; otherwise it jumps
  // straight to 4.
  if (Param(kKickDecayTime) > 0.0f) v->fBlendA = v->fBlendB = 0.2f;
  v->kick = {0.0f, 0.0f, 0.0f, 0.0f};
}

void COrv7ArmsBehavior_VLSMissile::SetTurnRate(float fRate, float fBlendTime) {
  COrv7ArmsBehavior_Missile::SetTurnRate(fRate, fBlendTime);
  if (m_pMissile && (m_pMissile->uFlags & kMslSteering)) StartTurnBlend();
}

void COrv7ArmsBehavior_VLSMissile::GetVelocity(zylib::Vector4* pOut, const zylib::CZyLocator& pose) {
  COrv7ArmsBehavior_Missile::GetVelocity(pOut, pose);
  if (!pOut || !m_pVls) return;
  pOut->x += m_pVls->kick.x;
  pOut->y += m_pVls->kick.y;
  pOut->z += m_pVls->kick.z;
}

void COrv7ArmsBehavior_VLSMissile::Update(float fDelta) {
  SArmsBehaviorState* s = m_pState;
  SArmsMissileView* m = m_pMissile;
  SArmsVlsView* v = m_pVls;
  if (s && m && v && !s->nFinished) {
    // The factor starts near 0.118 at age 0 and reaches full acceleration at about 0.97 s, where
    // the cap takes over.
    const float p8 = Param(kAcceleration);
    // 1. Thrust build-up.
    if (m->fAcceleration < p8) m->fAcceleration = std::min(p8, p8 * (std::exp(4.0f * s->fAge - 4.0f) + 0.1f));
    // 2. Phase 0 lasts while steering is off: the kick toward the target grows with age.
    if (v->nPhase == 0) {
      if (!(m->uFlags & kMslSteering)) {
        const COrv7ObjBase* pTarget = Target();
        const float p11 = Param(kSteeringStart);
        if (pTarget && m_pWeapon) {
          const zylib::Vector4* pAim = const_cast<COrv7ObjBase*>(pTarget)->GetAimPosition();
          const zylib::Vector4 aim = pAim ? *pAim : pTarget->GetPosition();
          zylib::Vector4 n = {aim.x - s->current.m_vPosition.x, aim.y - s->current.m_vPosition.y,
                              aim.z - s->current.m_vPosition.z, 0.0f};
          if (!n.IsZero3()) {
            n.Normalize3();
            const float f = p11 > 0.0f ? s->fAge / p11 * 75.0f : 0.0f;
            // The height part is dropped after normalising, so a steep target gets a weaker kick:
            // direction (0.6, -0.8, 0) halfway to steering start gives 0.6 * 37.5 = 22.5 along x.
            v->kick = {n.x * f, 0.0f, n.z * f, 0.0f};
          }
        }
      } else if (v->fBlendA > 0.0f) {
        SetTurnRate(Param(kKickTurnRate), v->fBlendA);
        v->nPhase = 1;
      } else {
        SetTurnRate(Param(kTurnMode0), 0.0f);
        v->nPhase = 4;
      }
    }
    // 3.
    if (v->nPhase == 1 && !(m->uFlags & kMslBlending)) {
      v->fPhaseClock = 0.0f;
      v->nPhase = 2;
    }
    // 4. The kick decays over the kick decay time.
    if (v->nPhase == 2) {
      const float p33 = Param(kKickDecayTime);
      v->fPhaseClock += fDelta;
      const float f = 1.0f - (p33 > 0.0f ? std::min(v->fPhaseClock / p33, 1.0f) : 1.0f);
      // The factor is applied to the already reduced kick, so it falls faster than linearly: at
      // quarter steps it is 0.75, 0.375, 0.094, then 0.
      v->kick = {v->kick.x * f, v->kick.y * f, v->kick.z * f, 0.0f};
      if (!(v->fPhaseClock <= p33)) {
        SetTurnRate(Param(kTurnMode0), v->fBlendB);
        v->nPhase = 3;
      }
    }
    // 5.
    if (v->nPhase == 3 && !(m->uFlags & kMslBlending)) {
      v->fPhaseClock = 0.0f;
      v->nPhase = 4;
    }
    // 6.
    if (v->nPhase == 4) m->fSeekerHalfAngle = Param(kSeekerMode0);
    // A kick that is not finite ends the missile.
    if (!std::isfinite(v->kick.x) || !std::isfinite(v->kick.z)) s->nFinished = 1;
  }
  // Runs last so that the base works with this frame's thrust, turn rate and kick; it is also
  // called when the missile is finished or unbound.
  COrv7ArmsBehavior_Missile::Update(fDelta);
}

}  // namespace ORV
