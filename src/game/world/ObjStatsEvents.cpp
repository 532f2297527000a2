/*
 * Reduces a hit or a destruction to plain fact records read from the live objects and hands them
 * to the statistics manager. A damage call reports the hit first and, when that impact was the
 * lethal one, the kill after it. A destruction call collects the killer and the DFM pursuers over
 * the member slots, reports them, then passes the event on to the support charge. The helpers keep
 * no state of their own.
 */
#include "game/world/ObjStatsEvents.h"

#include "game/arms/classes/ArmsClassTable.h"
#include "game/flight/ObjDfm.h"
#include "game/object/core/ArmsImpactData.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjManager.h"
#include "online/OnlineGameInfo.h"
#include "online/rules/RulesWorld.h"
#include "online/rules/SimpleCommunication.h"
#include "save/BattleRoyalPoint.h"
#include "save/StatsManager.h"

namespace ORV {

namespace {

// The pursuer mask in OnDestroyed is 16 bits wide with one bit per slot, so a larger count needs a
// wider mask too.
constexpr int32_t kSlots = 16;
// The life word's weapon history of the local player's hits: guns, missiles (kind 6), others.
constexpr uint32_t kHitGuns = 0x4000u, kHitMissiles = 0x8000u, kHitSpecial = 0x10000u;

bool IsAircraft(const COrv7ObjBase* p) { return p && (p->IsPlayer() || p->IsOtherPlayer()); }

// The session slot of a player, other player or bot; offline the player's own slot.
int32_t SlotOf(const COrv7ObjBase* p) {
  if (!p || !p->IsPlayerOrBot()) return -1;
  if (const COrv7ObjManager* m = CurrentObjManager())
    for (int32_t i = 0; i < kSlots; ++i)
      if (m->GetMemberSlotObj(i) == p) return i;
  // A player not found in the member table falls back to its own member number, or to slot 0 when
  // that is outside 0..15; others not found give -1.
  if (p->IsPlayer()) {
    const int32_t n = COrv7OnlineGameInfo::GetInstance().m_nOwnMember;
    return n >= 0 && n < kSlots ? n : 0;
  }
  return -1;
}

bool InDfm(const COrv7ObjBase* p) {
  COrv7Obj_Dfm* d = p ? const_cast<COrv7ObjBase*>(p)->GetDfm() : nullptr;
  return d && (d->m_uFlags & 0x2u) != 0;
}

int32_t WeaponCategory(int32_t nKind) {
  const SArmsClassRow* r = GetArmsClassRow(nKind);
  return r ? r->nArmsClass : 0;
}

// 1 guns only, 2 missiles only and killed by kind 6, 3 special weapons only and killed by
// another kind, 0 mixed.
int32_t WeaponHistory(uint32_t uLife, int32_t nKillKind) {
  // With the other life bits masked off, equality means that a single weapon group has hit. So
  // 0x8000 with kill kind 6 gives 2, while 0xC000 (guns and missiles) gives 0 whatever made the
  // kill.
  const uint32_t u = uLife & (kHitGuns | kHitMissiles | kHitSpecial);
  if (u == kHitGuns) return 1;
  if (u == kHitMissiles && nKillKind == 6) return 2;
  if (u == kHitSpecial && nKillKind != 0 && nKillKind != 6 && nKillKind != 21) return 3;
  return 0;
}

SOrv7RoyalObject RoyalOf(const COrv7ObjBase* p, int32_t nSlot) {
  SOrv7RoyalObject r;
  r.nSlot = nSlot;
  r.bDown = p->m_life.IsDead();
  // Both low state bits must be set; one alone counts as inactive.
  r.bActive = (p->m_uState & 3u) == 3u;
  r.fMaxLife = p->m_life.m_fMaxHp;
  return r;
}

}  // namespace

void COrv7ObjStatsEvents::OnDamaged(COrv7ObjBase* pObj, const SArmsImpactData& impact) {
  if (!pObj) return;
  // A null attacker is allowed: its slot becomes -1 and its flags, bOtherTeam included, stay
  // false.
  const COrv7ObjBase* pAttacker = impact.attacker.Get();
  const int32_t nKind = static_cast<int32_t>(impact.uKind);
  SOrv7HitFacts hit;
  hit.nAttackerSlot = SlotOf(pAttacker);
  hit.bAttackerAircraft = IsAircraft(pAttacker);
  hit.bAttackerIsPlayer = pAttacker && pAttacker->IsPlayer();
  hit.bAttackerInDfm = InDfm(pAttacker);
  hit.nTargetSlot = SlotOf(pObj);
  hit.bTargetPlayerAircraft = IsAircraft(pObj);
  hit.bTargetIsPlayer = pObj->IsPlayer();
  hit.bTargetDestroyed = pObj->m_life.IsDead();
  hit.bOtherTeam = pAttacker && pAttacker->m_nSide != pObj->m_nSide;
  hit.nWeaponKind = nKind;
  hit.nWeaponCategory = WeaponCategory(nKind);
  hit.fDamage = impact.fDealt;
  const bool bGround = (pObj->m_attribute.m_uFlags & COrv7Obj_Attribute::kGround) != 0;
  COrv7StatsManager& stats = COrv7StatsManager::GetInstance();
  const SOrv7RoyalObject attacker = pAttacker ? RoyalOf(pAttacker, hit.nAttackerSlot) : SOrv7RoyalObject{};
  const SOrv7RoyalObject target = RoyalOf(pObj, hit.nTargetSlot);
  stats.OnHit(hit, bGround, pAttacker ? &attacker : nullptr, &target);
  // The hit that brought the object down (a later one is not delivered).
  if (!(impact.uFlags & SArmsImpactData::kLethal) || !hit.bTargetDestroyed) return;
  SOrv7KillFacts kill;
  kill.bAttackerIsPlayer = hit.bAttackerIsPlayer;
  kill.bVictimDestroyed = true;
  kill.bOtherTeam = hit.bOtherTeam;
  kill.bGround = bGround;
  kill.nWeaponHistory = WeaponHistory(pObj->m_life.m_uFlags, nKind);
  kill.bInDfm = hit.bAttackerInDfm;
  kill.nWeaponCategory = hit.nWeaponCategory;
  kill.bVictimIsPlayer = pObj->IsOtherPlayer();
  stats.OnKill(kill);
}

void COrv7ObjStatsEvents::OnDestroyed(COrv7ObjBase* pObj, uint32_t uCause) {
  if (!pObj) return;
  const COrv7ObjManager* m = CurrentObjManager();
  const COrv7ObjBase* pPlayer = m ? m->GetPlayerObj() : nullptr;
  SOrv7DestroyFacts facts;
  // SlotOf would number a bot as well; the IsAircraft test keeps it at -1 here.
  facts.nSlot = IsAircraft(pObj) ? SlotOf(pObj) : -1;
  facts.bIsPlayer = pObj->IsPlayer();
  facts.uFlags = uCause;
  const COrv7ObjBase* pKiller = m && pObj->m_life.m_nKillerId >= 0 ? m->GetObj(pObj->m_life.m_nKillerId) : nullptr;
  facts.nLastAttackerSlot = IsAircraft(pKiller) ? SlotOf(pKiller) : -1;
  facts.bHasDfm = pObj->GetDfm() != nullptr;
  facts.bPlayerAircraft = IsAircraft(pObj);
  // The slots in pursuit of the object, and whether the player's pursuit had it as its target.
  SOrv7RoyalObject aSlots[kSlots];
  // Entries stay null for empty slots and for the victim's own slot. The others point into aSlots,
  // so they hold only until this call returns.
  const SOrv7RoyalObject* apSlots[kSlots] = {};
  bool bPlayerPursuit = false;
  for (int32_t i = 0; m && i < kSlots; ++i) {
    COrv7ObjBase* p = m->GetMemberSlotObj(i);
    if (!p || p == pObj) continue;
    aSlots[i] = RoyalOf(p, i);
    apSlots[i] = &aSlots[i];
    if (IsAircraft(p) && InDfm(p) && p->GetTarget() == pObj) {
      // Pursuers in slots 2 and 5, for example, give the mask 0x0024.
      facts.uDfmPursuers = static_cast<uint16_t>(facts.uDfmPursuers | (1u << i));
      aSlots[i].nPursuitTarget = facts.nSlot;
      bPlayerPursuit = bPlayerPursuit || p == pPlayer;
    }
  }
  const SOrv7RoyalObject victim = RoyalOf(pObj, facts.nSlot);
  COrv7StatsManager::GetInstance().OnObjectDestroyed(facts, pObj->IsOtherPlayer(), bPlayerPursuit, victim, apSlots);
  // The support charge hears of a session slot's destroyed aircraft: its killer's kill first,
  // then the destruction (which also credits the players pursuing it).
  SOrv7RulesObject rulesVictim;
  // Looks the slot up afresh because facts.nSlot is -1 for a bot. Without a rules object the
  // support charge hears nothing, though the statistics are already counted.
  if (!GetRulesSlotObject(SlotOf(pObj), &rulesVictim)) return;
  COrv7SimpleCommunication& comm = COrv7SimpleCommunication::GetInstance();
  SOrv7RulesObject rulesKiller;
  // A missing killer skips only the kill; the destruction is still reported.
  if (pKiller && GetRulesSlotObject(SlotOf(pKiller), &rulesKiller)) comm.OnKill(&rulesKiller, &rulesVictim);
  comm.OnAircraftDestroyed(rulesVictim, uCause);
}

}  // namespace ORV
