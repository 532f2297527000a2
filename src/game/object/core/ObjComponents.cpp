/*
 * Keeps the small state parts of a game object: whom it targets, its category and status bits, and
 * its tie to an online member. A target is stored as plain numbers and looked up in the current
 * object manager on each resolve, so no pointer to the target is held. Category bits are derived
 * from the owner and later decide the scale of its destroy effect. The online part writes into the
 * owner's attribute and life parts.
 */
#include "game/object/core/ObjComponents.h"

#include <cstdio>

#include "core/math/Random.h"
#include "engine/model/Actor.h"
#include "game/mission/MissionEventSink.h"
#include "game/mission/PlayMode.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjManager.h"
#include "game/object/core/ObjWorld.h"
#include "online/OnlineGameInfo.h"

namespace ORV {

void COrv7Obj_TargetDesc::Clear() {
  m_nObjId = -1;
  m_uUnitId = 0xFFFF;
  m_uMemberIndex = 0xFFFF;
  m_nGeneration = 0;
}

void COrv7Obj_TargetDesc::SetFromObject(const COrv7ObjBase* pObj) {
  if (!pObj) {
    Clear();
    return;
  }
  m_nObjId = pObj->m_nObjId;
  m_uUnitId = static_cast<uint32_t>(pObj->m_nUnitId);
  m_uMemberIndex = static_cast<uint32_t>(pObj->m_nMemberIndex);
  m_nGeneration = pObj->m_nGeneration;
}

// Without a manager this clears the target, so an earlier one never survives a failed lookup.
void COrv7Obj_TargetDesc::SetFromSlot(int32_t nId) {
  const COrv7ObjManager* pManager = CurrentObjManager();
  SetFromObject(pManager ? pManager->GetObj(nId) : nullptr);
}

void COrv7Obj_TargetDesc::SetFromUnitMember(int32_t nUnit, int32_t nMember) {
  const COrv7ObjManager* pManager = CurrentObjManager();
  SetFromObject(pManager ? pManager->GetUnitMemberObj(nUnit, nMember) : nullptr);
}

// Slot and generation alone decide; the unit and member words are not compared. A slot reused
// under another generation yields null.
COrv7ObjBase* COrv7Obj_TargetDesc::Resolve() const {
  const COrv7ObjManager* pManager = CurrentObjManager();
  COrv7ObjBase* pObj = pManager ? pManager->GetObj(m_nObjId) : nullptr;
  return pObj && pObj->m_nGeneration == m_nGeneration ? pObj : nullptr;
}

// Leaves the category and scale bits in m_uFlags alone; only status and the working value start
// over.
void COrv7Obj_Attribute::Reset() {
  m_uStatus = 0;
  m_uStatusExtra = 0;
  m_nWorking = m_nWorkingReset;
}

// Bits are only added, so those of an earlier category stay set.
void COrv7Obj_Attribute::ApplyCategoryFlags(COrv7ObjBase* pObj) {
  if (!pObj || pObj != m_pOwner) return;
  const int32_t c = pObj->m_nCategory;
  const bool bAir = c == 4 || c == 5;
  const bool bGround = c >= 6 && c <= 11;
  if (bAir) m_uFlags |= kAir;
  if (bGround) m_uFlags |= kGround;
  if (!bAir && !bGround) m_uFlags |= kOther;
  if (pObj->m_pParent) m_uFlags |= kHasParent;
  const bool bListedCategory =
      c == 2 || (c >= 4 && c <= 10) || c == 18 || c == 20 || c == 21;
  // Mask 0x3800 includes kHasParent (0x800), so the parent test must come first. Category 11 is
  // listed only through this mask.
  if ((m_uFlags & 0x3800u) != 0 || bListedCategory) m_uFlags |= kListed;
  if (c == 11) m_uFlags |= kLargestScale;
}

uint32_t COrv7Obj_Attribute::SetStatusFlags(uint32_t uWord) {
  if ((m_uFlags & kNoListedStatus) != 0) uWord &= ~0x8u;
  const uint32_t uPrevious = m_uStatus;
  m_uStatus = uWord;
  // Sent after the store and only on a real change, so the sink can read the new status from the
  // owner.
  if (m_uStatus != uPrevious) COrv7MissionEventSink::Get().OnObjStatusChanged(m_pOwner);
  return m_uStatus;
}

void COrv7Obj_Attribute::SetDestroyEffectScale(float fScale) {
  m_fDestroyEffectScale = fScale;
  m_uFlags = (m_uFlags & ~kLargestScale) | kExplicitScale;
}

// An explicit scale wins over the largest one, even if category flags are applied again later.
// Categories 4 to 6 and 8 to 10 draw a new random number per call, so callers needing one stable
// value must keep it.
float COrv7Obj_Attribute::GetDestroyEffectScale() const {
  if ((m_uFlags & kExplicitScale) != 0) return m_fDestroyEffectScale;
  if ((m_uFlags & kLargestScale) != 0) return 3.4028235e38f;
  if (!m_pOwner) return 5.0f;
  if (m_pOwner->IsPlayer() && COrv7PlayMode::IsMissionRules()) return 15.0f;
  switch (m_pOwner->m_nCategory) {
    case 4: {
      // A draw of 0.5 gives 7.5, which kAircraftScale10 raises to 10.
      float f = (RandomUnit() + 1.0f) * 5.0f;
      if ((m_uFlags & kAircraftScale10) != 0 && !(f > 10.0f)) f = 10.0f;
      return f;
    }
    case 5: return RandomUnit() * 17.0f + 5.0f;
    case 6: case 8: case 9: case 10: return RandomUnit() * 8.0f + 2.0f;
    default: return 5.0f;
  }
}

// IsSwitchPlayer needs both this bit and the current bit.
void COrv7Obj_Attribute::SetSwitchCandidate(bool bOn) {
  if (bOn) m_uSwitch |= 0x1u;
  else m_uSwitch &= ~0x1u;
}

void COrv7Obj_Attribute::SetSwitchCurrent(bool bOn) {
  if (bOn) m_uSwitch |= 0x2u;
  else m_uSwitch &= ~0x2u;
}

void COrv7Obj_Online::StartProtection(float fSeconds) { m_protection.Start(fSeconds, 1); }

void COrv7Obj_Online::UpdateNameKey() {
  if (!m_pOwner || m_nMemberIndex < 0) return;
  const SOrv7OnlinePlayer* pPlayer = COrv7OnlineGameInfo::GetInstance().GetRecord(m_nMemberIndex);
  const int32_t nBase = pPlayer ? pPlayer->nBaseAircraft : 0;
  if (nBase == 0) {
    m_pOwner->m_attribute.m_uSecondNameKey = 0;
    return;
  }
  char sz[32];
  std::snprintf(sz, sizeof(sz), "CONT_PLAYER_%d", nBase);
  m_pOwner->m_attribute.m_uSecondNameKey = CalcCrc32(sz);
}

// The negative test keeps kSenderLocal (-1) from matching a member index of -1.
bool COrv7Obj_Online::ApplyRemoteStatus(const uint8_t* pRecord, size_t nSize, int32_t nSender) {
  if (!pRecord || nSize < 2 || !m_pOwner || !m_pOwner->IsOtherPlayer()) return false;
  // Only the member the object stands for reports its own status.
  if (nSender < 0 || nSender != m_nMemberIndex) return false;
  // The maximum is the aircraft's own; a peer reports only the current value, kept within it.
  COrv7Obj_Life& life = m_pOwner->m_life;
  // With a maximum of 100, a reported 200 is stored as 100; a negative maximum counts as 0. Life
  // flags are not touched here.
  const float fMax = life.m_fMaxHp > 0.0f ? life.m_fMaxHp : 0.0f;
  const float fValue = static_cast<float>(pRecord[0]);
  life.m_fHitPoints = fValue < fMax ? fValue : fMax;
  // GetAttributeRate multiplies by 0.02, so a byte of 2 is stored as 100 and read back as 2.
  m_pOwner->m_attribute.m_fRate = static_cast<float>(pRecord[1]) * 50.0f;
  if (COrv7Obj_Dfm* pDfm = m_pOwner->GetDfm()) ObjWorld().ApplyDfmRemoteBlock(pDfm, pRecord, nSize);
  return true;
}

}  // namespace ORV
