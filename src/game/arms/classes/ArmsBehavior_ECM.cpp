/*
 * Keeps a jammer at its owner's position and, on each update until its time runs out, clears the
 * target of hostile homing missiles in range and flags hostile objects in range. Update first asks
 * GetScaledRange for the duration and radius factor, so a skill change takes effect during the
 * jammer's life. It then follows the owner and walks the missile list and the object list against
 * one squared radius. The effect handle made in Start is held until Finish stops it.
 */
#include "game/arms/classes/ArmsBehavior_ECM.h"

#include <algorithm>
#include <cmath>

#include "game/effect/Effect.h"
#include "game/arms/Arms.h"
#include "game/arms/ArmsBehaviorState.h"
#include "game/arms/ArmsManager.h"
#include "game/arms/classes/ArmsBehavior_Missile.h"
#include "game/mission/PlayMode.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjManager.h"
#include "save/ArmsSkillCategory.h"
#include "save/progression/SkillManager.h"

namespace ORV {

using zylib::Vector4;

namespace {
// Returns the squared distance, so callers must compare it with a squared radius.
float Distance2(const Vector4& a, const Vector4& b) {
  const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return dx * dx + dy * dy + dz * dz;
}
}  // namespace

void COrv7ArmsBehavior_ECM::Bind(void* pParams, SArmsBehaviorState* pState) {
  COrv7ArmsBehavior::Bind(pParams, pState);
  m_pParams = static_cast<const uint32_t*>(pParams);
}

float COrv7ArmsBehavior_ECM::Param(int32_t nWord) const {
  return m_pParams ? ArmsWordFloat(m_pParams, nWord) : 0.0f;
}

COrv7ObjBase* COrv7ArmsBehavior_ECM::Owner() const {
  return m_pWeapon ? m_pWeapon->m_ownerHandle.Get() : nullptr;
}

void COrv7ArmsBehavior_ECM::Start(const SArmsSpawnRecord&, COrv7ArmsTemplate*) {
  ++m_anCalls[kStart];
  m_nEffect = CreateEffect(0, nullptr);
}

void COrv7ArmsBehavior_ECM::Finish() {
  CEffect::StopEffect(m_nEffect);
  m_nEffect = -1;
  COrv7ArmsBehavior::Finish();
}

void COrv7ArmsBehavior_ECM::OnImpact(const SArmsHitRecord& hit, int32_t nNotify) {
  COrv7ArmsBehavior::OnImpact(hit, nNotify);
  if (m_pState) m_pState->nFinished = 1;
}

void COrv7ArmsBehavior_ECM::GetScaledRange(float* pfDuration, float* pfRadiusFactor) const {
  float d = Param(kDuration), r = 1.0f;
  COrv7ObjBase* pOwner = Owner();
  // Skills matter just for weapons of category 6; others keep the plain duration and a factor of
  // 1.
  if (m_pWeapon && pOwner && GetArmsSkillCategory(m_pWeapon->m_nTypeId) == 6) {
    COrv7SkillManager& skills = COrv7SkillManager::Get();
    // Online, skills are looked up by member index for the local and other players, and index
    // 0xFFFF is skipped. Offline, the local player's own skills are used and their values are not
    // clamped.
    if (COrv7PlayMode::IsOnline()) {
      // A member's skills come from the session: kept within bounds before they scale anything.
      if ((pOwner->IsPlayer() || pOwner->IsOtherPlayer()) && pOwner->m_nMemberIndex != 0xFFFF) {
        const auto bounded = [](float f) {
          // NaN needs its own test because std::clamp would pass it through. With the bounds 0 and
          // 4, a value of 9 becomes 4, and both -1 and NaN become 0.
          return std::isnan(f) ? kMemberSkillMin : std::clamp(f, kMemberSkillMin, kMemberSkillMax);
        };
        // GetEffectValue takes no key, so it has to be read straight after the check it belongs
        // to.
        if (skills.CheckPlayerEffect(pOwner->m_nMemberIndex, 14)) d *= bounded(skills.GetEffectValue());
        if (skills.CheckPlayerEffect(pOwner->m_nMemberIndex, 15)) r = bounded(skills.GetEffectValue());
      }
    } else if (pOwner->IsPlayer()) {
      if (skills.CheckEffect(14)) d *= skills.GetEffectValue();
      if (skills.CheckEffect(15)) r = skills.GetEffectValue();
    }
  }
  if (pfDuration) *pfDuration = d;
  // Update multiplies the squared radius by this factor, so reach grows with its square root:
  // radius 100 with factor 4 gives 40000, a reach of 200.
  if (pfRadiusFactor) *pfRadiusFactor = r;
}

void COrv7ArmsBehavior_ECM::Update(float) {
  ++m_anCalls[kUpdate];
  SArmsBehaviorState* s = m_pState;
  if (!s || !m_pWeapon || IsFinished()) return;
  // 1.
  float fDuration = 0.0f, fRadiusFactor = 1.0f;
  GetScaledRange(&fDuration, &fRadiusFactor);
  // 2.
  if (s->fAge > fDuration) {
    s->nFinished = 1;
    return;
  }
  COrv7ObjBase* pOwner = Owner();
  // Takes the owner's next position, not the current one, so the jammer moves in step with it.
  // Without an owner it stays where it last was.
  if (pOwner) s->next.m_vPosition = pOwner->m_next.m_vPosition;
  const Vector4 at = s->next.m_vPosition;
  // 3.
  const float r2 = Param(kRadius) * Param(kRadius) * fRadiusFactor;
  const int32_t nTeam = m_pWeapon->m_nTeam;
  // 4.
  if (COrv7ArmsManager* pManager = COrv7ArmsManager::GetInstance()) {
    const int32_t nCount = pManager->m_missiles.GetCount();
    for (int32_t i = 0; i < nCount; ++i) {
      auto* pMissile = dynamic_cast<COrv7ArmsTemplate*>(pManager->GetMissileAt(i));
      // Passes over empty slots, missiles of the jammer's own team, those that do not home and
      // those carrying flag 0x100.
      if (!pMissile || pMissile->m_nTeam == nTeam || !pMissile->IsHoming() || (pMissile->m_uFlags & 0x100u)) continue;
      const COrv7ObjBase* pShooter = pMissile->m_ownerHandle.Get();
      if (pShooter && (pShooter->m_uState & 0x8000u)) continue;
      auto* pBehavior = dynamic_cast<COrv7ArmsBehavior_Missile*>(pMissile->GetBehavior());
      if (!pBehavior) continue;
      const bool bMode23 = pBehavior->View() && (pBehavior->View()->uFlags & kMslMode23);
      const int32_t nType = pMissile->m_nTypeId;
      // Missiles with the kMslMode23 flag keep their lock when they are of type 6 or 7 or were
      // fired by an NPC. Other missiles with that flag can still be jammed.
      if (bMode23 && (nType == 6 || nType == 7 || (pShooter && pShooter->IsNpc()))) continue;
      // Runs again on later updates, so a missile that regains a target inside the radius loses it
      // again.
      if (Distance2(pMissile->GetPosition(), at) < r2) pBehavior->SetTargetObject(false, nullptr);
    }
  }
  // 5.
  if (const COrv7ObjManager* pObjects = CurrentObjManager()) {
    for (COrv7ObjBase* pObj : pObjects->m_apObjects) {
      // Slots can be null. Just categories 4 and 5 are considered, and the owner is left out
      // whatever its side.
      if (!pObj || pObj == pOwner || (pObj->m_nCategory != 4 && pObj->m_nCategory != 5)) continue;
      if (pObj->m_nSide == nTeam) continue;
      if (Distance2(pObj->GetPosition(), at) < r2) pObj->SetModeFlag();
    }
  }
}

}  // namespace ORV
