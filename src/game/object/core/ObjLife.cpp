/*
 * Carries an object's hit points from impact to death. TakeDamage checks who may decide the
 * impact, works out a factor, offers the loss to the breakable parts before the hull, applies
 * floors and overrides, and writes the outcome back into the impact for the event sink. Death goes
 * through the owner's Destroy; Kill records the death code and for some codes enters TakeDamage
 * again with a kill kind. Update sets the damage level, regenerates and ends a burn. Reset lays
 * out the parts from the owner's flight data and actor, so these must be in place before it.
 */
#include <algorithm>
#include <cmath>

#include "engine/model/Actor.h"
#include "game/object/core/ArmsImpactData.h"
#include "game/mission/MissionEventSink.h"
#include "game/mission/PlayMode.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjComponents.h"
#include "game/object/core/ObjManager.h"
#include "game/object/core/ObjWorld.h"
#include "online/OnlineGameInfo.h"
#include "physics/manager/DebrisManager.h"
#include "save/Property.h"
#include "save/progression/SkillManager.h"

namespace ORV {

namespace {

constexpr float kPartBudget = 40.0f;
constexpr float kStagedLatePercent = 90.0f;
constexpr float kStagedEarlyPercent = 80.0f;
constexpr float kDebrisPercent = 90.0f;

// Shared by all objects and zero at the start. BurnStep needs a time above zero, so a variant
// without a record never begins to burn.
COrv7Obj_Life::BurnRecord g_aBurnRecords[7] = {};

// Kill kinds empty the hit points past every floor in TakeDamage's local path, and they do not
// call Destroy from its end.
bool IsKill(uint32_t k) { return k == 1001 || k == 1005; }
// Held kinds pass the zero factor of status 0x2, skip the local player's skill factor and feed no
// stagger.
bool IsHeld(uint32_t k) { return k == 1003 || k == 1004; }

int32_t Difficulty() { return COrv7Property::GetInstance().GetCurrentPlay().nLevel; }
int32_t MissionId() { return COrv7Property::GetInstance().GetCurrentPlay().nMissionId; }
bool IsFreeMission() { return COrv7Property::GetInstance().m_nSequenceMode == 2; }

// -1 stands for an object without online data, so it matches no real member.
int32_t MemberOf(const COrv7ObjBase* pObj) { return pObj && pObj->m_pOnline ? pObj->m_pOnline->m_nMemberIndex : -1; }

// The factor index of damage kinds 0..27, -1 for the kinds outside the map.
int32_t FactorIndex(uint32_t uKind) {
  // Kind 7, for example, gives index 6. Kinds 2 to 5, 19 and 20 give -1 and are settled in
  // GetDamageFactor.
  static constexpr int8_t kMap[28] = {0, 12, -1, -1, -1, -1, 1, 6,  5, 5,  7, 4, 8, 8,
                                      9, 11, 11, 10, 3, -1, -1, 0, 3, 8, 13, 5, 13, 9};
  return uKind < 28 ? kMap[uKind] : -1;
}

// Row of the versus class matrix (class 1, 2, 5, ground, 3, 4) and column (class 1, 2, 3, 5,
// ground, 4); -1 when neither the class nor the ground flag chooses one.
int32_t ClassRow(const COrv7ObjBase& o) {
  switch (o.m_nAircraftClass) {
    case 1: return 0;
    case 2: return 1;
    case 5: return 2;
    case 3: return 4;
    case 4: return 5;
    default: return (o.m_attribute.m_uFlags & COrv7Obj_Attribute::kGround) != 0 ? 3 : -1;
  }
}

int32_t ClassColumn(const COrv7ObjBase& o) {
  switch (o.m_nAircraftClass) {
    case 1: return 0;
    case 2: return 1;
    case 3: return 2;
    case 5: return 3;
    case 4: return 5;
    default: return (o.m_attribute.m_uFlags & COrv7Obj_Attribute::kGround) != 0 ? 4 : -1;
  }
}

// Taken from the proxy, so there is an answer even when no player object exists.
int32_t PlayerSide() { return GetPlayerSideProxy().m_nSide; }

// With a budget of 0.01 nearly any loss above zero triggers a slot; the other layouts make a part
// absorb 40 or 3 points first. Key -1 marks a slot that no listed point can match.
const COrv7Obj_Life::PartSlot kLayout1[4] = {{0.01f, 0, 247, 0}, {0.01f, 0, 248, 0}, {0.01f, 0, 3, 0}, {0.01f, 0, 4, 0}};
const COrv7Obj_Life::PartSlot kLayout45[4] = {
    {kPartBudget, 0, 280, 0}, {kPartBudget, 0, 284, 0}, {kPartBudget, 0, -1, 0}, {kPartBudget, 0, -1, 0}};
const COrv7Obj_Life::PartSlot kLayoutOther[4] = {
    {kPartBudget, 0, 280, 0}, {kPartBudget, 0, 281, 0}, {kPartBudget, 0, 284, 0}, {kPartBudget, 0, 285, 0}};
const COrv7Obj_Life::PartSlot kLayoutSpecial[4] = {{3.0f, 0, 306, 0}, {3.0f, 0, 244, 0}, {0.0f, 0, -1, 0}, {0.0f, 0, -1, 0}};

// Second key under which a listed point can name the same part. DamageParts accepts it for the
// four-slot layouts and then uses the point's skeleton id.
int32_t AlternateKey(int32_t nKey) {
  switch (nKey) {
    case 280: return 0x4002;
    case 281: return 0x4004;
    case 284: return 0x400A;
    case 285: return 0x400C;
    default: return -1;
  }
}

}  // namespace

void COrv7Obj_Life::SetBurnRecord(int32_t nVariant, float fTime, float fRate) {
  if (nVariant >= 0 && nVariant < 7) g_aBurnRecords[nVariant] = {fTime, fRate};
}

float COrv7Obj_Life::GetDamagePercent() const {
  // Without a maximum there is nothing to divide by, and the object counts as undamaged. With 50
  // of 200 points left the result is 75.
  if (std::fabs(m_fMaxHp) < zylib::kTinyThreshold) return 0.0f;
  return 100.0f - m_fHitPoints / m_fMaxHp * 100.0f;
}

void COrv7Obj_Life::Restore() {
  m_fHitPoints = m_fMaxHp;
  // Clearing all flags also drops kIgnoreImpacts, so a restored object can be hit again.
  m_uFlags = 0;
}

void COrv7Obj_Life::Reset() {
  Restore();
  m_nKillerId = -1;
  m_burnTimer.m_fTime = 0.0f;
  m_burnTimer.m_fStartTime = 0.0f;
  m_burnTimer.m_nFlags = Util::CTimer::kCountUp;
  SetupBreakableParts();
  m_nDamageLevel = -1;
  m_fSinceDamage = 0.0f;
  m_fRegenClock = 0.0f;
}

void COrv7Obj_Life::SetMaxHp(float fValue) {
  // Difficulty scales the player alone, and only under mission rules. A value of 125 at difficulty
  // 0 becomes 187.5 and is cut to 187. The current hit points stay as they are until Restore
  // copies the new maximum.
  if (m_pOwner && m_pOwner->IsPlayer() && COrv7PlayMode::IsMissionRules()) {
    const int32_t d = Difficulty();
    if (d == 0) fValue *= 1.5f;
    else if (d == 2 || d == 3) fValue *= 0.8f;
  }
  m_fMaxHp = std::trunc(fValue);
}

void COrv7Obj_Life::SetSlots(const PartSlot* pSlots) {
  for (int32_t i = 0; i < 4; ++i) m_aParts[i] = pSlots[i];
}

void COrv7Obj_Life::SetupBreakableParts() {
  m_nStage = 0;
  // Cleared slots have no budget, so when one of the returns below is taken no part counts as
  // intact.
  for (PartSlot& s : m_aParts) s = {0.0f, 0, 0, 0};
  const COrv7ObjBase* o = m_pOwner;
  if (!o || (o->m_nCategory != 4 && o->m_nCategory != 5) || !o->m_pFlight) return;
  const COrv7Actor* pActor = o->GetActor();
  // DamageParts tests the same mesh flag, so slots are laid out just for models whose parts it
  // will handle.
  if (!pActor || (pActor->m_uMeshSetFlags & 0x400u) == 0) return;
  switch (o->m_pFlight->m_uMode) {
    case 1: SetSlots(kLayout1); break;
    case 4: case 5: SetSlots(kLayout45); break;
    default: SetSlots(kLayoutOther); break;
  }
}

void COrv7Obj_Life::SetupSpecialParts() { SetSlots(kLayoutSpecial); }

bool COrv7Obj_Life::IsPartIntact(uint32_t nIndex) const {
  // State 0 alone is not enough: a slot without a budget is an empty one.
  return nIndex < 4 && m_aParts[nIndex].uState == 0 && m_aParts[nIndex].fBudget > 0.0f;
}

bool COrv7Obj_Life::IsPartPairBroken(int32_t nPair) const {
  if (!m_pOwner || !m_pOwner->m_pFlight) return false;
  switch (m_pOwner->m_pFlight->m_uMode) {
    // These are the modes in which slots 0 and 1 form one pair and slots 2 and 3 the other. Slots
    // are paired the same way at the end of DamageParts.
    case 2: case 3: case 6: case 8: case 9: break;
    default: return false;
  }
  if (nPair == 1) return !IsPartIntact(0) && !IsPartIntact(1);
  if (nPair == 2) return !IsPartIntact(2) && !IsPartIntact(3);
  return false;
}

float COrv7Obj_Life::GetDamageFactor(uint32_t uKind, const COrv7ObjBase* pAttacker) const {
  // No table means damage passes unscaled.
  if (!m_pFactorTable) return 1.0f;
  int32_t nIndex = FactorIndex(uKind);
  if (nIndex < 0) {
    const int32_t nAttackerKind = pAttacker ? pAttacker->m_nKind : -1;
    // Kinds outside the map may depend on who fired: kind 52 uses index 11 from a support
    // aircraft, and index 2 from another attacker or none.
    if (nAttackerKind == kObjKindSupportAircraft && uKind == 52) nIndex = 11;
    else if (nAttackerKind == kObjKindBotAircraft && uKind == 29) nIndex = 1;
    else nIndex = uKind >= 28 ? 2 : 1;
  }
  return m_pFactorTable[nIndex];
}

float COrv7Obj_Life::AdjustForRules(uint32_t uKind, float f) const {
  // These corrections belong to play without mission rules; the steps below multiply, so their
  // order does not change the result but the early return does.
  if (COrv7PlayMode::IsMissionRules() || !m_pOwner) return f;
  const uint32_t R = m_pOwner->m_attribute.m_uControl;
  const bool bMarked = (R & (0x40u | 0x100u | 0x400u)) != 0;
  const bool b10 = (R & 0x10u) != 0;
  if (uKind == 17) {
    if ((R & (0x10u | 0x20u | 0x80u)) != 0 || bMarked) f *= 0.6f;
  } else if (uKind == 24) {
    if (b10) {
      const int32_t nMission = MissionId(), nUnit = m_pOwner->m_nUnitId;
      // Member 0 of these two units takes 16 times the damage of kind 24. With the default balance
      // of 0.25 below that leaves 4, where other owners with control bit 0x10 end at 1.
      const bool bLeader = ((nMission == 100 && nUnit == 33) || (nMission == 300 && nUnit == 29)) &&
                           m_pOwner->m_nMemberIndex == 0;
      f *= bLeader ? 16.0f : 4.0f;
    } else if ((R & (0x20u | 0x80u)) != 0 || bMarked) {
      f *= 4.0f;
    }
  } else if (uKind == 16) {
    // Returning here is the same as falling through, since the balance below also needs bit 0x10.
    if (!b10) return f;
    f *= 2.0f;
  }
  if (b10) {
    switch (COrv7OnlineSessionSettings::GetInstance().m_nDamageBalance) {
      case 0: f *= 0.333333343f; break;
      case 2: f *= 0.1875f; break;
      default: f *= 0.25f; break;
    }
  }
  return f;
}

float COrv7Obj_Life::GetClassFactor(const COrv7ObjBase* pAttacker) const {
  const IOrv7ObjWorld& world = ObjWorld();
  if (!world.HasArms() || !pAttacker || !m_pOwner) return 1.0f;
  // The victim chooses the row and the attacker the column, and the two orders differ: a class 3
  // victim hit by class 5 reads row 4, column 3.
  const int32_t r = ClassRow(*m_pOwner), c = ClassColumn(*pAttacker);
  if (r < 0 || c < 0) return 1.0f;
  return world.GetArmsClassFactor(r, c);
}

float COrv7Obj_Life::GetSkillFactor(int32_t nEffect, bool bSkipHeld, uint32_t uKind) const {
  COrv7SkillManager& skills = COrv7SkillManager::Get();
  if (m_pOwner->IsPlayer()) {
    if (bSkipHeld && IsHeld(uKind)) return 1.0f;
    // The value is read right after a check that succeeded; another check in between could replace
    // it.
    return skills.CheckEffect(nEffect) ? skills.GetEffectValue() : 1.0f;
  }
  // Other players' skills are looked up by member index and count online only. Here held kinds are
  // not exempt.
  if (COrv7PlayMode::IsOnline() && m_pOwner->IsOtherPlayer() && m_pOwner->m_pOnline)
    return skills.CheckPlayerEffect(m_pOwner->m_pOnline->m_nMemberIndex, nEffect) ? skills.GetEffectValue() : 1.0f;
  return 1.0f;
}

bool COrv7Obj_Life::IsAcceptable(const SArmsImpactData& impact, int32_t nMode, int32_t nSender) const {
  // Comparisons with NaN are false, so the clamps in TakeDamage would let one through and it would
  // stay in the hit points.
  if (!std::isfinite(impact.fDamage) || !std::isfinite(impact.fDealt) || !std::isfinite(impact.fResult)) return false;
  // A peer decides the outcome when it sends an amount, a result or a remote impact marked lethal.
  // Other impacts are computed here, so their sender does not matter.
  const bool bPeerDecided = nMode == kModeDealt || nMode == kModeResult ||
                            (impact.uFlags & (SArmsImpactData::kRemote | SArmsImpactData::kLethal)) ==
                                (SArmsImpactData::kRemote | SArmsImpactData::kLethal);
  if (!bPeerDecided || nSender == kSenderLocal) return true;
  if (nSender == COrv7OnlineGameInfo::GetInstance().m_nAuthorityMember) return true;
  // A death sent on from the impact queue is the word of the member that flies the object alone.
  if (impact.uFlags & SArmsImpactData::kQueued) return nSender >= 0 && GetOnlineController(m_pOwner) == nSender;
  // A hit no member's object dealt (a crash into the ground) is decided by the member whose
  // aircraft this is.
  if (impact.attacker.m_nId < 0) return MemberOf(m_pOwner) == nSender;
  // Otherwise the word belongs to the member that owns the attacker; an attacker that no longer
  // resolves means refusal.
  const COrv7ObjBase* pAttacker = impact.attacker.Get();
  return pAttacker && MemberOf(pAttacker) == nSender;
}

bool COrv7Obj_Life::TakeDamage(SArmsImpactData& impact, int32_t nMode, int32_t nSender) {
  COrv7ObjBase* o = m_pOwner;
  if (!o) return false;
  // An impact with a value that is not a number, or one decided by a peer that may not decide
  // it, changes nothing.
  if (!IsAcceptable(impact, nMode, nSender)) {
    COrv7MissionEventSink::Get().OnArmsImpactIgnored(impact);
    return false;
  }
  const uint32_t k = impact.uKind;
  // Set before the ignore test, so even an ignored impact starts the regeneration delay again.
  m_fSinceDamage = 0.0f;
  if ((nMode == kModeDealt || nMode == kModeResult) && IsKill(k)) {
    // The codes pair with those in Kill, which turns 0x202808 into kind 1005 and 0x2808 into 1001.
    o->Destroy(k == 1001 ? 0x2808u : 0x202808u, 0.0f);
    return true;
  }
  // Kept from before the hit, because the flags change on the way and the report near the end
  // needs the earlier state.
  const uint32_t uFlagsIn = m_uFlags;
  if ((uFlagsIn & kIgnoreImpacts) != 0 && !((uFlagsIn & kKillsReach) != 0 && IsKill(k))) {
    COrv7MissionEventSink::Get().OnArmsImpactIgnored(impact);
    return false;
  }
  COrv7ObjBase* pAttacker = impact.attacker.Get();
  const float fOld = m_fHitPoints;
  float fFactor = AdjustForRules(k, GetDamageFactor(k, pAttacker));
  if (!COrv7PlayMode::IsMissionRules()) fFactor *= GetClassFactor(pAttacker);

  float fSkill = GetSkillFactor(38, true, k);
  // Very large hits in a free mission bypass the skill, so it can neither soften nor raise them.
  if (IsFreeMission() && impact.fDamage >= 255.0f) fSkill = 1.0f;
  fFactor *= fSkill;
  const COrv7Obj_Attribute& a = o->m_attribute;
  if ((a.m_uStatus & 0x2u) != 0 && !IsHeld(k)) fFactor = 0.0f;

  // A part that takes the hit spares the hull until it breaks. With factor 1 and a budget of 40,
  // three hits of 10 leave the hull alone; the fourth breaks the part and costs a quarter of the
  // maximum in a four-slot layout.
  if (!DamageParts(impact, fFactor)) m_fHitPoints -= impact.fDamage * fFactor;
  // Kind 1002 takes the raw damage from the old value, whatever the factor or the parts did.
  if (k == 1002) m_fHitPoints = fOld - impact.fDamage;

  const bool bFloor = (a.m_uStatus & 0x80u) != 0;
  if (bFloor) m_fHitPoints = std::max(m_fHitPoints, a.m_fHpFloor);
  // A kind 24 hit from the own side cannot bring such an owner below 1, and it does not start or
  // shorten a burn.
  if ((a.m_uControl & 0x10u) != 0 && k == 24 && pAttacker && pAttacker->m_nSide == o->m_nSide) {
    m_fHitPoints = std::max(m_fHitPoints, 1.0f);
  } else if (o->m_nCategory == kObjCategoryAircraft) {
    BurnStep(impact.fDamage);
  }
  const bool bProtected = (a.m_uFlags & COrv7Obj_Attribute::kProtectable) != 0 &&
                          (a.m_uStatusExtra & COrv7Obj_Attribute::kProtected) != 0;
  if (bProtected) {
    if ((impact.uFlags & SArmsImpactData::kAllowZero) != 0) m_fHitPoints = 0.0f;
    else m_fHitPoints = std::max(m_fHitPoints, 1.0f);
  }
  // Comes after the floors, the burn and the protection, so that none of them can save the object
  // from a kill kind.
  if (IsKill(k)) m_fHitPoints = 0.0f;
  if ((a.m_uStatusExtra & COrv7Obj_Attribute::kKeepHpOnHeld) != 0 && IsHeld(k)) m_fHitPoints = fOld;

  // A recorded amount or result never leaves the hit points outside 0..maxHp.
  if (nMode == kModeDealt) {
    // Replaces what was computed above: with 80 points before and fDealt 30, 50 remain whatever
    // the local factor was.
    m_fHitPoints = fOld - impact.fDealt;
    if (bFloor) m_fHitPoints = std::max(m_fHitPoints, a.m_fHpFloor);
    m_fHitPoints = std::clamp(m_fHitPoints, 0.0f, std::max(m_fMaxHp, 0.0f));
  } else if (nMode == kModeResult) {
    m_fHitPoints = std::clamp(impact.fResult, 0.0f, std::max(m_fMaxHp, 0.0f));
  }

  const uint8_t uRemoteLethal = SArmsImpactData::kRemote | SArmsImpactData::kLethal;
  if (m_fHitPoints < 0.0f) m_fHitPoints = 0.0f;
  // Less than one point counts as none: 0.4 becomes 0. A mirror hit by a remote impact not marked
  // lethal stays at 1 instead, so the local sum does not decide its death.
  if (m_fHitPoints < 1.0f)
    m_fHitPoints = ((impact.uFlags & uRemoteLethal) == SArmsImpactData::kRemote && o->IsOnlineMirror()) ? 1.0f : 0.0f;
  // The other way round, a death decided remotely holds even if points are left by the local sum.
  if (m_fHitPoints > 0.0f && (impact.uFlags & uRemoteLethal) == uRemoteLethal) m_fHitPoints = 0.0f;
  if (m_fHitPoints < 1.0f) o->OnShotDown();

  if (k >= 1001 && k <= 1005 && !pAttacker) {
    // Gives a hit without an attacker a side to be credited to. pAttacker stays null, so the flags
    // below still record it as nobody's hit.
    int32_t nBuiltIn = kObjIdOppositeSide;
    if (k == 1003) nBuiltIn = kObjIdNeutral;
    else if (!COrv7PlayMode::IsOnline() && o->m_nSide != PlayerSide()) nBuiltIn = kObjIdPlayerSide;
    impact.attacker.m_nId = static_cast<int16_t>(nBuiltIn);  // the proxies always resolve
    impact.attacker.m_uGeneration = 0;
  }

  impact.target.Set(o);
  // The real loss after all limits: a hit of 50 on an object with 10 points left reports 10 dealt
  // and 0 as the result.
  impact.fDealt = fOld - m_fHitPoints;
  impact.fResult = m_fHitPoints;
  if (COrv7PlayMode::IsOnline() && (m_uFlags & kTiedToPosition) != 0) {
    // The local player's position goes out with the impact, and the copy of another player is
    // moved to the position that came in, so the hit happens at the same place for both.
    if (o->IsPlayer()) {
      impact.fX = o->m_next.m_vPosition.x;
      impact.fY = o->m_next.m_vPosition.y;
      impact.fZ = o->m_next.m_vPosition.z;
    } else if (o->IsOtherPlayer()) {
      o->SetNextPosition({impact.fX, impact.fY, impact.fZ, 1.0f});
      o->UpdateTransform(true);
    }
  }

  const COrv7ObjManager* pManager = CurrentObjManager();
  const bool bByLocalPlayer = pAttacker && pManager && pAttacker == pManager->GetPlayerObj();
  if (bByLocalPlayer) {
    m_uFlags |= kHitByLocalPlayer;
    if (k == 0 || k == 21) m_uFlags |= 0x4000u;
    else if (k == 6) m_uFlags |= 0x8000u;
    else m_uFlags |= 0x10000u;
  }
  // The flags add up over the object's life, until Restore clears them.
  if (pAttacker) m_uFlags |= pAttacker->m_nSide == PlayerSide() ? kHitBySameSide : kHitByOtherSide;
  else m_uFlags |= kHitByNobody;

  // Kill kinds are left out because Kill itself sends them here; a second Destroy would start the
  // death over. In the code chosen below, kinds 1003 and 1004 come before the local player, and
  // kind 53 counts only if the player did not fire.
  if (m_fHitPoints <= 0.0f && !IsKill(k)) {
    uint32_t uCode = 0x2801u;
    if (k == 1003) uCode = 0x2820u;
    else if (k == 1004) uCode = 0x2840u;
    else if (bByLocalPlayer) uCode = 0x82801u;
    else if (k == 53) uCode = 0x402801u;
    // Set before Destroy so that the death can already be credited. Proxies have negative ids and
    // are recorded as -1.
    m_nKillerId = pAttacker && pAttacker->m_nObjId >= 0 ? pAttacker->m_nObjId : -1;
    o->Destroy(uCode, 0.0f);
    // Marked before the reports below, so the sink sees the impact as lethal.
    impact.uFlags |= SArmsImpactData::kLethal;
  }

  // An object that already ignored impacts, reached here by a kill kind, is not reported as
  // damaged again.
  if ((uFlagsIn & kIgnoreImpacts) == 0) COrv7MissionEventSink::Get().OnObjDamaged(o, impact);
  if (IsDead()) m_uFlags |= kIgnoreImpacts;
  COrv7MissionEventSink::Get().OnArmsImpact(impact);
  // Stagger gets the raw damage, not what the factors or parts left of it.
  if (!IsHeld(k)) ObjWorld().FeedStagger(o, k, impact.fDamage);
  return m_fHitPoints != fOld;
}

bool COrv7Obj_Life::Kill(uint32_t uCode) {
  // A second kill changes nothing, so the first death code stays.
  if (IsDead()) return false;
  m_uFlags |= uCode;
  if (m_pOwner) {
    if (const COrv7Obj_Dfm* pDfm = m_pOwner->GetDfm())
      if (ObjWorld().IsDfmKillFlagged(pDfm)) m_uFlags |= kDiedInDfm;
  }
  const uint32_t f = m_uFlags;
  // Goes on only with 0x800000, 0x8 or 0x4, or with 0x10 and no 0x2. Taken alone, code 0x2801 has
  // none of these and ends here, its hit points being spent already; 0x2808 has 0x8 and empties
  // them through TakeDamage.
  if ((f & (0x800000u | 0x8u | 0x4u)) == 0 && ((f & 0x10u) == 0 || (f & 0x2u) != 0)) return true;
  SArmsImpactData impact;
  impact.Clear();
  impact.fDamage = m_fMaxHp;
  impact.uKind = uCode == 0x202808u ? 1005u : 1001u;
  TakeDamage(impact, kModeLocal);
  return true;
}

void COrv7Obj_Life::Update(float fDelta) {
  const bool bMissionRules = COrv7PlayMode::IsMissionRules();
  // Entries 2 to 4 are limits in hit points, not percent.
  const float afRow[5] = {0.0f, 0.0f, bMissionRules ? 70.0f : 50.0f, bMissionRules ? 45.0f : 35.0f, 10.0f};
  if (m_fHitPoints > afRow[2]) {
    const float fSpan = m_fMaxHp - afRow[2];
    // Splits the range above the first limit into levels 0 and 1. With a maximum of 170 and a
    // limit of 70 the span is 100, so 120 points give 50 * 2 / 100 = 1.
    m_nDamageLevel = fSpan != 0.0f ? static_cast<int32_t>((m_fMaxHp - m_fHitPoints) * 2.0f / fSpan) : 0;
  } else if (m_fHitPoints > afRow[3]) {
    m_nDamageLevel = 2;
  } else if (m_fHitPoints > afRow[4]) {
    m_nDamageLevel = 3;
  } else {
    m_nDamageLevel = 4;
  }
  // The level above is set for dead objects too; regeneration and burning are not for them.
  if (IsDead() || !m_pOwner) return;

  const bool bPlayerKind = m_pOwner->IsPlayer() || m_pOwner->IsOtherPlayer();
  // Skill 39 scales the amount for players; other objects regenerate at the plain rate.
  const float fFactor = bPlayerKind ? GetSkillFactor(39, false, 0) : 1.0f;
  m_fSinceDamage += fDelta;
  m_fRegenClock += fDelta;
  struct Regen {
    float fAmount, fInterval, fDelay;
  };
  // At difficulty 2, one point comes back about each second once 8 seconds have passed without an
  // impact. Row 0 adds nothing.
  static constexpr Regen kRows[5] = {{0.0f, 999.0f, 0.0f}, {1.0f, 3.0f, 15.0f}, {1.0f, 1.0f, 8.0f},
                                     {1.0f, 1.0f, 5.0f}, {1.5f, 1.0f, 3.0f}};
  int32_t nRow = 0;
  switch (Difficulty()) {
    case 0: nRow = 4; break;
    case 1: case 4: nRow = 3; break;
    case 2: nRow = 2; break;
    default: nRow = 0; break;
  }
  const Regen& r = kRows[nRow];
  // The clock also runs during the delay, so the first gain comes as soon as the delay is over.
  // The cap keeps the points within the maximum.
  if (m_fSinceDamage > r.fDelay && m_fRegenClock > r.fInterval) {
    m_fHitPoints = std::min(m_fHitPoints + r.fAmount * fFactor, m_fMaxHp);
    m_fRegenClock = 0.0f;
  }

  m_burnTimer.Update(fDelta);
  // Death by fire waits for this step even when BurnStep stops the timer during an impact. Code
  // 0x82808 contains 0x8, so Kill goes on to empty the hit points.
  if ((m_pOwner->m_attribute.m_uStatusExtra & COrv7Obj_Attribute::kBurning) != 0 && m_burnTimer.IsStopped())
    m_pOwner->Destroy(0x82808u, 0.0f);
}

void COrv7Obj_Life::BurnStep(float fDamage) {
  const COrv7Actor* pActor = m_pOwner->GetActor();
  const int32_t nVariant = pActor && pActor->m_nDamageVariant >= 0 && pActor->m_nDamageVariant <= 6
                               ? pActor->m_nDamageVariant : 0;
  const BurnRecord& rec = g_aBurnRecords[nVariant];
  uint32_t& uExtra = m_pOwner->m_attribute.m_uStatusExtra;
  if ((uExtra & COrv7Obj_Attribute::kBurning) != 0) {
    // While burning, the timer stands in for the hit points: they are held at 1 and damage brings
    // the end nearer. With a rate of 0.1, a hit of 30 takes 3 from a timer counting down.
    m_fHitPoints = 1.0f;
    Util::CTimer& t = m_burnTimer;
    if (t.IsRunning() && !t.IsPaused()) {
      if (t.IsCountingUp()) {
        t.m_fTime += fDamage * rec.fRate;
      } else {
        t.m_fTime -= fDamage * rec.fRate;
        if (0.0f >= t.m_fTime) {
          t.m_fTime = 0.0f;
          t.Stop();
        }
      }
    }
  } else if (m_fHitPoints <= 1.0f && rec.fTime > 0.0f) {
    uExtra |= COrv7Obj_Attribute::kBurning;
    m_burnTimer.Start(rec.fTime, 1);
    m_fHitPoints = 1.0f;
  }
}

// Needs an actor, which DamageParts has checked. fCost is a share of the maximum, so four breaks
// at 0.25 or two at 0.5 add up to the whole hull.
void COrv7Obj_Life::BreakPart(int32_t nIndex, int32_t nPointId, float fCost) {
  PartSlot& s = m_aParts[nIndex];
  s.uState = 2;
  s.nBrokenPointId = static_cast<int16_t>(nPointId);
  m_fHitPoints -= m_fMaxHp * fCost;
  COrv7Actor* pActor = m_pOwner->GetActor();
  ObjWorld().StartModelPointEffect(60, m_pOwner, nPointId);
  pActor->SelectDamageModel(1);
  pActor->SetMeshStateByMask(8);
  if (COrv7DebrisManager* pDebris = COrv7DebrisManager::GetInstance())
    pDebris->SpawnPartDebris(m_pOwner, pActor, 60, s.nPointKey, 0, 1);
}

// Answers true when a part took the loss, and the caller then leaves the hull out. It runs before
// the hull is reduced, so the percentages read here are those from before this hit.
bool COrv7Obj_Life::DamageParts(const SArmsImpactData& impact, float fFactor) {
  COrv7ObjBase* o = m_pOwner;
  if ((o->m_nCategory != 4 && o->m_nCategory != 5) || !o->m_pFlight) return false;
  COrv7Actor* pActor = o->GetActor();
  COrv7DebrisManager* pDebris = COrv7DebrisManager::GetInstance();
  if (!pActor || (pActor->m_uMeshSetFlags & 0x400u) == 0 || !pDebris) return false;
  const uint8_t uLayout = o->m_pFlight->m_uMode;
  const float fLoss = impact.fDamage * fFactor;

  if (uLayout == 11) {
    // The second debris kind is tried only when the first one does not spawn. The hull still takes
    // the hit.
    if (GetDamagePercent() >= kDebrisPercent && !pDebris->SpawnObjDebris(o, 301)) pDebris->SpawnObjDebris(o, 302);
    return false;
  }
  const bool bTwoSlots = uLayout == 4 || uLayout == 5;
  const bool bPairs = uLayout == 2 || uLayout == 6 || uLayout == 8 || uLayout == 9;
  if (!bTwoSlots && !bPairs && uLayout != 3 && uLayout != 1) return false;

  COrv7DebrisManager::SDamagedPoint aPoints[4];
  // Clamped to what was asked for, so the loops below stay inside the array.
  const int32_t nPoints = std::clamp(pDebris->ListDamagedPoints(pActor, aPoints, bTwoSlots ? 2 : 4), 0, bTwoSlots ? 2 : 4);
  // The id a listed point gives a slot: its own on a key match, the skeleton point's on an
  // alternate-key match, -1 when it names no part of the slot.
  auto matchId = [&](const COrv7DebrisManager::SDamagedPoint& p, const PartSlot& s, bool bAlternate) {
    if (s.nPointKey < 0) return -1;
    if (p.nKey == s.nPointKey) return p.nId;
    if (bAlternate && p.nKey == AlternateKey(s.nPointKey)) return p.nSkeletonId;
    return -1;
  };

  if (uLayout == 1) {
    const float fPercent = GetDamagePercent();
    // Stages only move up here: 80 percent leads to stage 2 and 90 percent to stage 4, even
    // straight from 0.
    if (fPercent >= kStagedLatePercent) {
      if (m_nStage < 4) m_nStage = 4;
    } else if (fPercent >= kStagedEarlyPercent && m_nStage < 2) {
      m_nStage = 2;
    }
    if (m_nStage != 2 && m_nStage != 4 && m_nStage != 5) return false;
    int32_t nFirst = 0, nLast = 3;
    if (m_nStage == 5) {
      // Stage 5 works on slot 0 while that is intact, and afterwards on the other three.
      if (m_aParts[0].uState == 0 && m_aParts[0].fBudget > 0.0f) nLast = 0;
      else nFirst = 1;
    }
    for (int32_t i = 0; i < nPoints; ++i) {
      for (int32_t j = nFirst; j <= nLast; ++j) {
        PartSlot& s = m_aParts[j];
        const int32_t nId = matchId(aPoints[i], s, false);
        if (nId == -1) continue;
        if (s.uState == 0) {
          s.fBudget -= fLoss;
          if (s.fBudget <= 0.0f) s.uState = 1;
        }
        // Also true for a slot triggered by an earlier hit, so debris comes again each time its
        // point is listed.
        if (s.uState != 0) {
          pDebris->SpawnPartDebris(o, pActor, 0, s.nPointKey, 0, 1);
          if (m_nStage == 4) ObjWorld().StartModelPointEffect(71 + j, o, 400 + j);
        }
      }
    }
    if (m_nStage == 2) {
      int32_t nTriggered = 0;
      for (int32_t j = 0; j < 3; ++j) nTriggered += m_aParts[j].uState != 0 ? 1 : 0;
      // Amounts to at least two of the four slots: two of the first three, or slot 3 with one of
      // them. Stage 3 then does nothing until 90 percent is reached.
      if (nTriggered - (m_aParts[3].uState == 0 ? 1 : 0) > 0) m_nStage = 3;
    }
    // Staged parts only add debris and effects, so the hull takes the full loss.
    return false;
  }

  bool bHit = false;
  int32_t nLastBroken = -1;
  // BurnStep picks its record by this value.
  if (uLayout == 3) pActor->m_nDamageVariant = 4;
  const int32_t nSlots = bTwoSlots ? 2 : 4;
  for (int32_t i = 0; i < nPoints; ++i) {
    for (int32_t j = 0; j < nSlots; ++j) {
      PartSlot& s = m_aParts[j];
      // A broken part absorbs nothing more; if no other slot matches, the hit goes to the hull.
      if (s.uState != 0) continue;
      const int32_t nId = matchId(aPoints[i], s, !bTwoSlots);
      if (nId == -1) continue;
      bHit = true;
      // The loss is not divided: each matching point takes all of it from its slot.
      s.fBudget -= fLoss;
      if (s.fBudget <= 0.0f) {
        BreakPart(j, nId, bTwoSlots ? 0.5f : 0.25f);
        nLastBroken = j;
      }
    }
  }
  ObjWorld().StartPointEffectAt(46, o, impact.fX, impact.fY, impact.fZ);
  if (bTwoSlots) {
    // Only a hit that broke a slot ends the object here, and the slot broken last picks the model
    // and crash kind: slot 1 gives 238 and kind 2.
    if (m_aParts[0].uState == 2 && m_aParts[1].uState == 2 && nLastBroken >= 0) {
      m_fHitPoints = 0.0f;
      pActor->SelectDamageModel(nLastBroken == 0 ? 237 : 238);
      o->m_nCrashKind = nLastBroken + 1;
    }
    return bHit;
  }
  // Losing both slots of one pair is enough. In layout 3 this changes the model and crash kind but
  // leaves the hit points to the break costs.
  if (m_aParts[0].uState == 2 && m_aParts[1].uState == 2) {
    if (bPairs) m_fHitPoints = 0.0f;
    pActor->SelectDamageModel(237);
    o->m_nCrashKind = 1;
  } else if (m_aParts[2].uState == 2 && m_aParts[3].uState == 2) {
    if (bPairs) m_fHitPoints = 0.0f;
    pActor->SelectDamageModel(238);
    o->m_nCrashKind = 2;
  }
  return bHit;
}

}  // namespace ORV
