/*
 * Decides whether an online object counts as hidden from the local player and fades a visibility
 * value between 0 and 1 to match. Update picks the rule by the owner's category: category 5 fades
 * by height above the ground, the others by the hidden test and only at stealth level 2. UpdateAll
 * applies the hidden test to whatever owner it has and returns the answer.
 */
#include "game/object/ObjOnlineStealth.h"

#include <algorithm>

#include "app/info/InfoTables.h"
#include "game/flight/ObjDfm.h"
#include "game/mission/PlayMode.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjManager.h"
#include "save/progression/SkillManager.h"

namespace ORV {

int32_t CurrentMissionPlayType() {
  const int32_t nId = COrv7PlayMode::GetCurrentMissionId();
  const COrv7MissionInformation& info = COrv7MissionInformation::GetInstance();
  return nId >= 0 && info.FindRecord(nId) ? info.GetPlayType(nId) : 0;
}

void COrv7Obj_OnlineStealth::Initialize(COrv7ObjBase* pOwner) {
  m_pOwner = pOwner;
  Clear();
}

void COrv7Obj_OnlineStealth::Clear() {
  m_fVisibility = 1.0f;
  m_uBits = 0;
  m_fHiddenTime = 0.0f;
  m_nWord = 0;
  m_fLast = 0.0f;
}

// Unlike Clear, this leaves m_fVisibility alone, so a fade goes on from its present value.
void COrv7Obj_OnlineStealth::Reset() {
  m_uBits &= ~kDetected;
  m_fHiddenTime = 0.0f;
  m_fLast = -3.0f;
}

float COrv7Obj_OnlineStealth::GetShownVisibility() const {
  const COrv7ObjManager* pManager = CurrentObjManager();
  COrv7ObjBase* pPlayer = pManager ? pManager->GetPlayerObj() : nullptr;
  // Only the returned value is overridden; the stored visibility keeps fading underneath.
  if (pPlayer && m_pOwner && m_pOwner != pPlayer && pPlayer->GetTarget() == m_pOwner) return 1.0f;
  return m_fVisibility;
}

float COrv7Obj_OnlineStealth::GetStealthLevel() const {
  if (!m_pOwner) return 0.0f;
  float fLevel = m_pOwner->GetAttributeRate();
  if (m_pOwner->IsPlayer() || m_pOwner->IsOtherPlayer()) {
    const int32_t nMember = m_pOwner->m_pOnline ? m_pOwner->m_pOnline->m_nMemberIndex : -1;
    COrv7SkillManager& skills = COrv7SkillManager::Get();
    if (skills.CheckPlayerEffect(nMember, kSkillEffect)) fLevel += skills.GetEffectValue();
  }
  // The cap equals the threshold in IsHidden: a rate of 1.5 plus an effect of 1.0 gives 2.5,
  // returned as 2.0, which is enough to hide.
  return std::min(fLevel, 2.0f);
}

bool COrv7Obj_OnlineStealth::IsHidden() const {
  COrv7ObjBase* o = m_pOwner;
  if (!o || !COrv7PlayMode::IsOnline()) return false;
  // Category 5 needs no stealth level. The negated comparison also rejects a NaN level.
  if (!(GetStealthLevel() >= 2.0f) && o->m_nCategory != 5) return false;
  if (COrv7Obj_Dfm* pDfm = o->GetDfm(); pDfm && (pDfm->m_uFlags & 0x67u) != 0) return false;
  const COrv7ObjManager* pManager = CurrentObjManager();
  COrv7ObjBase* pPlayer = pManager ? pManager->GetPlayerObj() : nullptr;
  if (!pPlayer) return false;
  if (o != pPlayer) {
    if (o->m_nSide == pPlayer->m_nSide || pPlayer->GetTarget() == o) return false;
    COrv7Obj_Dfm* pPlayerDfm = pPlayer->GetDfm();
    if (pPlayerDfm && (pPlayerDfm->m_uFlags & COrv7Obj_Dfm::kChase) != 0 && pPlayerDfm->m_hChaseTarget.IsObject(o))
      return false;
    return true;
  }
  // The owner is the player here: one living, active member targeting it is enough to reveal it.
  for (int32_t i = 0; i < COrv7ObjManager::kMembers; ++i) {
    COrv7ObjBase* p = pManager->GetMemberObj(i);
    if (!p || p == o || p->m_life.IsDead() || !p->HasState(COrv7ObjBase::kActive)) continue;
    if (p->GetTarget() == o) return false;
  }
  return true;
}

void COrv7Obj_OnlineStealth::StepTimed(float fDelta) {
  m_fHiddenTime += fDelta;
  // Fading out from 1 takes 1 unit of time, coming back about 0.66: a step of 0.25 takes off 0.25
  // or adds about 0.379.
  if (IsHidden() && m_fHiddenTime > 0.0f) m_fVisibility -= fDelta;
  else m_fVisibility += fDelta * 1.515f;
  m_fVisibility = std::clamp(m_fVisibility, 0.0f, 1.0f);
}

void COrv7Obj_OnlineStealth::Update(float fDelta) {
  if (!m_pOwner) return;
  if (m_pOwner->m_nCategory == 5) {
    UpdateVisibility(fDelta);
    return;
  }
  if (GetStealthLevel() >= 2.0f) StepTimed(fDelta);
}

bool COrv7Obj_OnlineStealth::UpdateAll(float fDelta) {
  if (!m_pOwner) return false;
  StepTimed(fDelta);
  return IsHidden();
}

float COrv7Obj_OnlineStealth::AltitudeLimit() { return CurrentMissionPlayType() == 3 ? 30.0f : 50.0f; }

void COrv7Obj_OnlineStealth::UpdateVisibility(float fDelta) {
  if (!m_pOwner) return;
  const zylib::Vector4& p = m_pOwner->m_next.m_vPosition;
  const float fHeight = p.y - COrv7ObjBase::GetGroundHeight(p);
  // With a limit of 50, a height of 40 fades out and exactly 50 fades in. Fading in is the slower
  // way here, about 1.515 units of time.
  if (fHeight < AltitudeLimit()) m_fVisibility -= fDelta;
  else m_fVisibility += fDelta * 0.660066f;
  m_fVisibility = std::clamp(m_fVisibility, 0.0f, 1.0f);
}

}  // namespace ORV
