/*
 * Plans targets for the online bots from a shared picture of the battle. Each update refreshes the
 * blackboard first, then the side bias, then each team's defensive flag followed by that team's
 * two squads, because the teams read the blackboard's markers and the squads read the team's flag.
 * Damage and destruction events come in separately and leave attack markers, kill counts and risk
 * events for later updates. Reset has to run before the first update, since it gives the teams and
 * squads their side flags.
 */
#include "game/ai/BotAI.h"

#include <algorithm>
#include <cmath>

#include "app/info/InfoTables.h"
#include "game/unit/BotRiskMap.h"
#include "game/object/core/ArmsImpactData.h"
#include "game/mission/DominationControl.h"
#include "game/mission/MissionManager.h"
#include "game/mission/OnlineBattleControl.h"
#include "game/mission/PlayMode.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjManager.h"
#include "game/unit/UnitManager.h"
#include "online/OnlineGameInfo.h"

using ORV::COrv7ObjBase;

namespace {

// Bits of the control word; RoleEntry tests them in this order, so an object carrying several
// takes the first that matches.
constexpr uint32_t kRoleBase = 0x10u;
constexpr uint32_t kRoleObjective = 0x20u;
constexpr uint32_t kRoleCapturePoint = 0x80u;
constexpr uint32_t kCombatUnit = 0x8u;  // of the attribute word
constexpr int32_t kRuleCapital = 1;
constexpr int32_t kRuleRoyale = 2;
constexpr int32_t kRuleDomination = 4;

int32_t Rule() { return COrv7OnlineGameInfo::GetInstance().m_nRule; }
uint32_t Side(const COrv7ObjBase* p) { return static_cast<uint32_t>(p->m_nSide); }
uint32_t Role(const COrv7ObjBase* p) { return p->m_attribute.m_uControl; }
bool IsCombatUnit(const COrv7ObjBase* p) { return (p->m_attribute.m_uStatus & kCombatUnit) != 0; }
bool IsInPlay(const COrv7ObjBase* p) { return !p->m_life.IsDead() && p->HasState(COrv7ObjBase::kActivated); }

// The session member slot of the object's online component; -1 without one or outside 0..15.
int32_t MemberSlot(const COrv7ObjBase* p) {
  if (!p || !p->m_pOnline) return -1;
  const int32_t n = p->m_pOnline->m_nMemberIndex;
  return n >= 0 && n < COrv7BotBlackboard::kMembers ? n : -1;
}

COrv7MissionState* MissionState() { return g_pMissionManager ? g_pMissionManager->GetMissionState() : nullptr; }

// The capture point the object belongs to (by unit), -1 for none or without a domination battle.
int32_t CapturePointIndex(const COrv7ObjBase* p) {
  COrv7MissionState* pState = MissionState();
  const COrv7DominationControl* pControl = pState ? pState->GetDominationControl() : nullptr;
  if (!pControl) return -1;
  // The result is the point's place in the control's table, not its unit id, so RoleEntry can use
  // it as an objective index.
  for (int32_t n = 0; n < COrv7DominationControl::kMaxPoints; ++n)
    if (const ORV::COrv7Unit* pUnit = pControl->GetPointUnit(n); pUnit && pUnit->GetUnitId() == p->m_nUnitId) return n;
  return -1;
}

float Distance(const zylib::Vector4& a, const zylib::Vector4& b) {
  const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

float HitPointRatio(const COrv7ObjBase* p) {
  // A maximum of 0 or less gives ratio 0 instead of a division by zero.
  return p->m_life.m_fMaxHp > 0.0f ? p->m_life.m_fHitPoints / p->m_life.m_fMaxHp : 0.0f;
}

float Damage(const COrv7ObjBase* p) { return p ? p->m_life.GetDamagePercent() * 0.01f : 0.0f; }

// Two objects match when they are one object or share a unit.
bool SameUnit(const COrv7ObjBase* a, const COrv7ObjBase* b) {
  // 0xFFFF matches nothing: two different objects that both carry it are not the same unit.
  return a && b && (a == b || (a->m_nUnitId == b->m_nUnitId && a->m_nUnitId != 0xFFFF));
}

// The two best candidates of a list; equal scores never displace, scores at or below 0 never enter.
struct TopTwo {
  COrv7ObjBase* ap[2] = {nullptr, nullptr};
  float af[2] = {0.0f, 0.0f};
  void Offer(COrv7ObjBase* p, float f) {
    if (f <= 0.0f) return;
    // Offers of 40, 70 and 50 leave 70 and 50: the 70 moves 40 to second place, then the 50
    // replaces it. If first and second are tied when a better one arrives, the old first drops out
    // and the second stays.
    if (f > af[0]) {
      COrv7ObjBase* pOld = ap[0];
      const float fOld = af[0];
      ap[0] = p;
      af[0] = f;
      if (pOld && fOld > af[1]) ap[1] = pOld, af[1] = fOld;
    } else if (f > af[1]) {
      ap[1] = p;
      af[1] = f;
    }
  }
};

}  // namespace

int32_t BotSideIndex(uint32_t uSide) { return (uSide & 0x20000000u) ? 0 : 1; }
uint32_t BotSideFlag(int32_t nIndex) { return nIndex != 0 ? 0x40000000u : 0x20000000u; }

float BotProximity(const COrv7ObjBase* pMember, const COrv7ObjBase* pCandidate, float fLargest) {
  if (!pMember || !pCandidate) return 0.0f;
  const float d = Distance(pMember->GetPosition(), pCandidate->GetPosition());
  // The score ramps down from 500 m to twice the largest distance. With 1000 m the span is 1500,
  // so a candidate 1250 m away scores 1 - 750 / 1500 = 0.5.
  const float fSpan = 2.0f * fLargest - 500.0f;
  // With the strategic objects less than 250 m apart the span is not positive: its limit.
  if (!(fSpan > 0.0f)) return d < 500.0f ? 1.0f : 0.0f;
  const float c = (d - 500.0f) / fSpan;
  return c < 0.0f ? 1.0f : 1.0f - std::min(c, 1.0f);
}

// ---- blackboard ----

void COrv7BotBlackboard::Reset() {
  for (Entry& e : m_aBases) e = Entry();
  for (Entry& e : m_aObjectives) e = Entry();
  for (MemberStats& s : m_aStats) s = MemberStats();
  m_fLargestDistance = 0.0f;
  m_nScanned = 0;
}

COrv7BotBlackboard::Entry* COrv7BotBlackboard::RoleEntry(const COrv7ObjBase* p, bool bCombatRule) {
  const uint32_t uRole = Role(p);
  if (uRole & kRoleBase) return &m_aBases[BotSideIndex(Side(p))];
  if (uRole & kRoleObjective) return &m_aObjectives[0];
  // Only the scan takes this branch; damage events pass bCombatRule true and go on to the tests
  // below.
  if (!bCombatRule && Rule() == kRuleCapital && p->GetCategory() == 22) return &m_aObjectives[1];
  if (uRole & kRoleCapturePoint) {
    const int32_t n = CapturePointIndex(p);
    return n >= 0 && n < kObjectives ? &m_aObjectives[n] : nullptr;
  }
  // From here on only damage events matter: a hit on a combat unit counts as a hit on objective 0
  // while the capital battle's phase counter is 1.
  if (!bCombatRule || !IsCombatUnit(p)) return nullptr;
  COrv7MissionState* pState = MissionState();
  const COrv7CapitalBattleControl* pCapital = pState ? pState->GetCapitalBattleControl() : nullptr;
  return pCapital && pCapital->m_nPhaseCounter == 1 ? &m_aObjectives[0] : nullptr;
}

// Starts from empty entries, so kill and death counts restart too. When several objects map to one
// entry, the one in the highest manager slot stays.
void COrv7BotBlackboard::Scan() {
  for (Entry& e : m_aBases) e = Entry();
  for (Entry& e : m_aObjectives) e = Entry();
  for (MemberStats& s : m_aStats) s = MemberStats();
  m_fLargestDistance = 0.0f;
  if (const ORV::COrv7ObjManager* pObjects = ORV::CurrentObjManager()) {
    for (int32_t i = 0; i < ORV::COrv7ObjManager::kSlots; ++i) {
      COrv7ObjBase* p = pObjects->GetObj(i);
      if (!p) continue;
      if (Entry* pEntry = RoleEntry(p, false)) pEntry->pObj = p;
    }
  }
  // This distance is the scale BotProximity works with. It is the longest of the base-to-base and
  // objective-to-objective distances; base-to-objective distances are not measured.
  if (m_aBases[0].pObj && m_aBases[1].pObj)
    m_fLargestDistance = Distance(m_aBases[0].pObj->GetPosition(), m_aBases[1].pObj->GetPosition());
  for (int32_t i = 0; i < kObjectives; ++i) {
    if (!m_aObjectives[i].pObj) continue;
    for (int32_t j = i + 1; j < kObjectives; ++j)
      if (m_aObjectives[j].pObj)
        m_fLargestDistance = std::max(m_fLargestDistance, Distance(m_aObjectives[i].pObj->GetPosition(), m_aObjectives[j].pObj->GetPosition()));
  }
}

void COrv7BotBlackboard::Update(float fDelta, const COrv7BotRiskMap& side0, const COrv7BotRiskMap& side1) {
  // Runs once after Reset. An object that appears later gets no entry until the next scan.
  if (!m_nScanned) {
    Scan();
    m_nScanned = 1;
  }
  const COrv7BotRiskMap* apMaps[2] = {&side0, &side1};
  // A marker lives for kMarkerLife after the last hit: in steps of 0.5 s, one set to 3 s is
  // cleared on the sixth.
  auto step = [&](Entry& e) {
    e.fTimer = std::max(e.fTimer - fDelta, 0.0f);
    if (e.fTimer <= 0.0f) e.uMarker = 0;
    if (e.pObj)
      for (int32_t t = 0; t < 2; ++t) e.afRisk[t] = apMaps[t]->GetRisk(e.pObj->GetPosition());
  };
  for (Entry& e : m_aBases) step(e);
  for (Entry& e : m_aObjectives) step(e);
}

void COrv7BotBlackboard::OnObjectDamaged(const COrv7ObjBase* pObj, const ORV::SArmsImpactData* pImpact) {
  if (!pObj || !pImpact) return;
  if (Entry* pEntry = RoleEntry(pObj, true)) {
    // The newest hit replaces the marker and restarts its timer, so an objective fought over by
    // both sides shows whoever hit it last.
    pEntry->uMarker = static_cast<uint32_t>(pImpact->nFirst);
    pEntry->fTimer = kMarkerLife;
  }
}

COrv7BotBlackboard::MemberStats* COrv7BotBlackboard::GetMemberStats(int32_t nSlot) {
  return nSlot >= 0 && nSlot < kMembers ? &m_aStats[nSlot] : nullptr;
}

const COrv7BotBlackboard::MemberStats* COrv7BotBlackboard::GetMemberStats(int32_t nSlot) const {
  return nSlot >= 0 && nSlot < kMembers ? &m_aStats[nSlot] : nullptr;
}

// pObj must not be null; OnObjectDestroyed checks that before calling.
void COrv7BotBlackboard::CountDestruction(const COrv7ObjBase* pObj) {
  if (MemberStats* pStats = GetMemberStats(MemberSlot(pObj))) ++pStats->nDeaths;
  const ORV::COrv7ObjManager* pObjects = ORV::CurrentObjManager();
  // The killer id is used as an object manager slot. A death with no valid killer has already been
  // counted above, it just credits nobody.
  const int32_t nKiller = pObj->m_life.m_nKillerId;
  if (!pObjects || nKiller < 0 || nKiller >= ORV::COrv7ObjManager::kSlots) return;
  if (MemberStats* pStats = GetMemberStats(MemberSlot(pObjects->GetObj(nKiller)))) ++pStats->nKills;
}

// ---- team ----

void COrv7BotTeamAI::Reset(int32_t nSide) {
  // Set first, because both the side flag and the choice of risk map depend on it.
  m_nSide = nSide == 1 ? 1 : 0;
  m_uSideFlag = BotSideFlag(m_nSide);
  m_bDefensive = 0;
  GetRiskMap().Clear();
}

COrv7BotRiskMap& COrv7BotTeamAI::GetRiskMap() const { return COrv7BotRiskMap::ForTeam(m_nSide); }

void COrv7BotTeamAI::AddRiskEvent(const zylib::Vector4& position) { GetRiskMap().AddEvent(position); }

void COrv7BotTeamAI::Update(float /*fDelta*/, const COrv7BotBlackboard& board) {
  // A marked base of the team's own settles the matter: the team turns defensive and the
  // objectives are not weighed.
  for (const COrv7BotBlackboard::Entry& e : board.m_aBases) {
    if (e.pObj && (Side(e.pObj) & m_uSideFlag) && e.uMarker != 0) {
      m_bDefensive = 1;
      return;
    }
  }
  // The marker holds the attacker's side, so nOwn counts objectives this side is hitting and
  // nEnemy those hit by others. One against two makes the team defensive; a tie does not.
  int32_t nOwn = 0, nEnemy = 0;
  for (const COrv7BotBlackboard::Entry& e : board.m_aObjectives) {
    if (!e.pObj) continue;
    if (e.uMarker & m_uSideFlag) ++nOwn;
    else if (e.uMarker != 0 && e.pObj->m_nSide >= 0) ++nEnemy;
  }
  m_bDefensive = nOwn < nEnemy ? 1 : 0;
  GetRiskMap().Expire();
}

// ---- squad ----

void COrv7BotSquadAI::Reset(int32_t nSide, int32_t nSquad) {
  *this = COrv7BotSquadAI();
  // Has to follow the assignment above, which clears every field including the target.
  m_uSideFlag = BotSideFlag(nSide);
  m_nSquad = nSquad;
}

void COrv7BotSquadAI::Update(float /*fDelta*/, int32_t bDefensive, const COrv7BotBlackboard& board, const COrv7BotSquadAI& sibling) {
  // In this rule the squad's members and target are left untouched.
  if (Rule() == kRuleRoyale) return;
  // The members are raw pointers, so they are gathered anew on each update; only the first
  // m_nMembers entries are current.
  m_nMembers = 0;
  bool bBot = false;
  const ORV::COrv7ObjManager* pObjects = ORV::CurrentObjManager();
  COrv7OnlineGameInfo& info = COrv7OnlineGameInfo::GetInstance();
  const int32_t nSide = BotSideIndex(m_uSideFlag);
  for (int32_t nSlot = 0; nSlot < COrv7OnlineGameInfo::kPlayers && pObjects; ++nSlot) {
    const SOrv7OnlinePlayerRecord* pRecord = info.GetPlayer(nSlot);
    if (!pRecord || pRecord->nTeam != nSide || pRecord->nSquad != m_nSquad) continue;
    COrv7ObjBase* p = pObjects->GetMemberSlotObj(nSlot);
    // A squad holds four: a fifth member named by the session is dropped.
    if (!p || !IsInPlay(p) || m_nMembers == kMembers) continue;
    m_apMembers[m_nMembers++] = p;
    if (p->IsBot()) bBot = true;
  }
  // A squad without a bot in play keeps its previous target and score.
  if (bBot) ChooseTarget(bDefensive, board, sibling);
}

void COrv7BotSquadAI::ChooseTarget(int32_t bDefensive, const COrv7BotBlackboard& board, const COrv7BotSquadAI& sibling) {
  const int32_t t = BotSideIndex(m_uSideFlag);
  // At least 1, so that an empty squad averages to 0 instead of dividing by zero.
  const int32_t n = std::max(m_nMembers, 1);
  const float R = board.m_fLargestDistance;
  // Averages a per-member score over the squad; the term receives the member and its proximity to
  // the candidate.
  auto average = [&](const COrv7ObjBase* pCandidate, auto term) {
    float fSum = 0.0f;
    for (int32_t i = 0; i < m_nMembers; ++i) fSum += term(m_apMembers[i], BotProximity(m_apMembers[i], pCandidate, R));
    return fSum / static_cast<float>(n);
  };
  TopTwo attack, defend;
  for (const COrv7BotBlackboard::Entry& e : board.m_aBases) {
    if (!e.pObj) continue;
    // For one member at proximity 0.5 with 40 percent damage, an own base scores (10 + 28) * 0.8 =
    // 30.4, or 50.4 while marked, and another side's base (0.5 + 0.4) * 50 = 45. Damage weighs
    // more in defence, so a battered squad leans towards home.
    if (Side(e.pObj) & m_uSideFlag)
      defend.Offer(e.pObj, average(e.pObj, [](const COrv7ObjBase* m, float p) { return p * 20.0f + Damage(m) * 70.0f; }) * 0.8f +
                               (e.uMarker ? 20.0f : 0.0f));
    else
      attack.Offer(e.pObj, average(e.pObj, [](const COrv7ObjBase* m, float p) { return (p + Damage(m)) * 50.0f; }));
  }
  // In a capital battle an objective counts only while it is activated.
  const bool bPresenceOnly = Rule() == kRuleCapital;
  for (const COrv7BotBlackboard::Entry& e : board.m_aObjectives) {
    if (!e.pObj || (bPresenceOnly && !e.pObj->HasState(COrv7ObjBase::kActivated))) continue;
    // Risk pulls the two lists apart, raising defence and lowering attack. The same member with
    // risk 0.5 gives an own marked objective 39 * 0.6 + 40 + 5 = 68.4 and another side's objective
    // 50 - 5 = 45.
    if (Side(e.pObj) & m_uSideFlag)
      defend.Offer(e.pObj, average(e.pObj, [](const COrv7ObjBase* m, float p) { return p * 30.0f + Damage(m) * 60.0f; }) * 0.6f +
                               (e.uMarker ? 40.0f : 0.0f) + e.afRisk[t] * 10.0f);
    else
      attack.Offer(e.pObj, average(e.pObj, [](const COrv7ObjBase*, float p) { return p * 100.0f; }) - e.afRisk[t] * 10.0f);
  }
  // Offer admits only positive scores, so exactly 0 means the attack list is empty. The squad then
  // hunts players and bots of other sides, unless it is defensive.
  if (!bDefensive && attack.af[0] == 0.0f) {
    if (const ORV::COrv7ObjManager* pObjects = ORV::CurrentObjManager()) {
      for (int32_t i = 0; i < ORV::COrv7ObjManager::kSlots; ++i) {
        COrv7ObjBase* p = pObjects->GetObj(i);
        if (!p || Side(p) == m_uSideFlag || !p->IsPlayerOrBot()) continue;
        attack.Offer(p, average(p, [](const COrv7ObjBase* m, float f) {
                       return f * 50.0f + Damage(m) * 20.0f + (IsCombatUnit(m) ? 30.0f : 0.0f);
                     }));
      }
    }
  }
  // The sibling squad's target weighs less: only the first match, attack list first.
  if (const COrv7ObjBase* pOther = sibling.m_pTarget) {
    // Four members here and three in the sibling squad give 2.5 * 7 = 17.5, cut to 17. The lists
    // are not sorted again afterwards, which is why both entries of each are considered below.
    const float fPenalty = std::trunc(2.5f * static_cast<float>(m_nMembers + sibling.m_nMembers));
    TopTwo* apLists[2] = {&attack, &defend};
    bool bDone = false;
    for (TopTwo* pList : apLists)
      for (int32_t k = 0; k < 2 && !bDone; ++k)
        if (SameUnit(pList->ap[k], pOther)) pList->af[k] -= fPenalty, bDone = true;
  }
  // The team's stance shifts the choice by 30 points. With attack at 45 and defence at 68.4, the
  // squad attacks with 75 against 68.4, but when defensive it defends with 98.4 against 45.
  const float fAttackBonus = bDefensive ? 0.0f : 30.0f;
  const float fDefendBonus = bDefensive ? 30.0f : 0.0f;
  COrv7ObjBase* pChosen = nullptr;
  float v = 0.0f;
  auto consider = [&](COrv7ObjBase* p, float f) {
    // Strictly greater, so a tie goes to the candidate considered first, attack before defence,
    // and a total of 0 or less is not chosen.
    if (p && f > v) pChosen = p, v = f;
  };
  consider(attack.ap[0], fAttackBonus + attack.af[0]);
  consider(attack.ap[1], fAttackBonus + attack.af[1]);
  consider(defend.ap[0], fDefendBonus + defend.af[0]);
  consider(defend.ap[1], fDefendBonus + defend.af[1]);
  // With no acceptable candidate the old target stays, while the score drops to 0.
  if (pChosen) m_pTarget = pChosen;
  m_fScore = v;
}

// ---- meta ----

void COrv7BotMetaAI::Reset() { *this = COrv7BotMetaAI(); }

float COrv7BotMetaAI::GetBalance(const COrv7BotBlackboard& board) const {
  float v[2] = {0.0f, 0.0f};
  if (Rule() == kRuleCapital) {
    // Objects with a negative side are skipped here and below, because BotSideIndex would still
    // credit them to one of the two sides.
    for (const COrv7BotBlackboard::Entry& e : board.m_aBases)
      if (e.pObj && e.pObj->m_nSide >= 0) v[BotSideIndex(Side(e.pObj))] = HitPointRatio(e.pObj);
  } else if (Rule() == kRuleDomination) {
    // Each objective is worth a sixteenth, so holding all sixteen makes 1. Five against two gives
    // 0.3125 - 0.125 = 0.1875.
    for (const COrv7BotBlackboard::Entry& e : board.m_aObjectives)
      if (e.pObj && e.pObj->m_nSide >= 0) v[BotSideIndex(Side(e.pObj))] += 0.0625f;
  }
  return v[0] - v[1];
}

void COrv7BotMetaAI::Update(float fDelta, const COrv7BotBlackboard& board) {
  m_fElapsed += fDelta;
  // The wave is zero until kWaveStart, then a sine of period kWavePeriod. At 90 s x is 0.25 and
  // the wave stands at its full sign, 1 or -1. Dropping the whole part of x keeps the sine's
  // argument within one turn.
  if (m_fElapsed >= kWaveStart) {
    const float x = (m_fElapsed - kWaveStart) / kWavePeriod;
    m_fWave = m_fWaveSign * std::sin(6.28318530718f * (x - std::floor(x)));
  } else {
    m_fWave = 0.0f;
  }
  const float fBalance = GetBalance(board);
  // The sides get opposite values: balance 0.4 with wave -1 gives 0.1 - 0.5 = -0.4 for side 0 and
  // 0.4 for side 1.
  const float fBias = fBalance * 0.25f + m_fWave * 0.5f;
  m_afBias[0] = fBias;
  m_afBias[1] = -fBias;
  // The sign follows the balance during the opening phase and is then frozen, so the wave cannot
  // flip midway. Its first half works against the side that was ahead; a tie counts as side 0
  // ahead.
  if (m_fElapsed < kWaveStart) m_fWaveSign = fBalance >= 0.0f ? -1.0f : 1.0f;
  // Comes last because it overrides the bias just computed: a side whose base is below a tenth of
  // its hit points drops to -1, while the other side keeps its value.
  if (Rule() == kRuleCapital)
    for (const COrv7BotBlackboard::Entry& e : board.m_aBases)
      if (e.pObj && e.pObj->m_nSide >= 0 && HitPointRatio(e.pObj) < 0.1f) m_afBias[BotSideIndex(Side(e.pObj))] = -1.0f;
}

float COrv7BotMetaAI::GetKillBalance(const COrv7ObjBase* pObj, const COrv7ObjBase* pOther, const COrv7BotBlackboard& board) const {
  if (!pObj || !pOther || !IsInPlay(pObj) || !IsInPlay(pOther)) return 0.0f;
  const COrv7BotBlackboard::MemberStats* pA = board.GetMemberStats(MemberSlot(pObj));
  const COrv7BotBlackboard::MemberStats* pB = board.GetMemberStats(MemberSlot(pOther));
  if (!pA || !pB) return 0.0f;
  // Seven kills against three give 0.4; a lead of ten or more is capped at 1.
  return std::clamp(static_cast<float>(pA->nKills - pB->nKills) * 0.1f, -1.0f, 1.0f);
}

float COrv7BotMetaAI::GetAggression(const COrv7ObjBase* pObj, const COrv7ObjBase* pOther, const COrv7BotBlackboard& board) const {
  if (!pObj) return 0.0f;
  const uint32_t uSide = Side(pObj);
  // A side word with neither bit gets no bias, leaving just the kill balance.
  const float fBias = (uSide & 0x20000000u) ? m_afBias[0] : (uSide & 0x40000000u) ? m_afBias[1] : 0.0f;
  return fBias + GetKillBalance(pObj, pOther, board);
}

// ---- root ----

ORV::COrv7ObjBase* BotSquadTarget(const ORV::COrv7ObjBase* pBot) {
  if (!pBot || !pBot->m_pOnline) return nullptr;
  const int32_t nSlot = pBot->m_pOnline->m_nMemberIndex;
  if (nSlot < 0 || nSlot >= 16) return nullptr;
  const SOrv7OnlinePlayerRecord* pRecord = COrv7OnlineGameInfo::GetInstance().GetPlayer(nSlot);
  if (!pRecord) return nullptr;
  // Peer data: GetSquad refuses a team or squad other than 0 and 1.
  const COrv7BotSquadAI* pSquad = COrv7BotAI::GetInstance().GetSquad(pRecord->nTeam, pRecord->nSquad);
  // The handle is resolved at this moment, so callers should ask again each frame rather than keep
  // the pointer.
  return pSquad ? pSquad->m_pTarget : nullptr;
}

int32_t BotOnlineRule() {
  const int32_t nMission = COrv7PlayMode::GetCurrentMissionId();
  return nMission >= 0 ? ORV::COrv7MissionInformation::GetInstance().GetGroupId(nMission) : 0;
}

COrv7BotAI& COrv7BotAI::GetInstance() {
  static COrv7BotAI s_bot;
  return s_bot;
}

void COrv7BotAI::Reset() {
  m_board.Reset();
  m_meta.Reset();
  for (int32_t i = 0; i < 2; ++i) {
    m_aTeams[i].Reset(i);
    // Squads are stored as side * 2 + squad: squad 1 of side 1 is entry 3. Update and GetSquad
    // rely on the same layout.
    for (int32_t j = 0; j < 2; ++j) m_aSquads[i * 2 + j].Reset(i, j);
  }
}

void COrv7BotAI::Update(float fDelta) {
  ++m_nSteps;
  m_board.Update(fDelta, m_aTeams[0].GetRiskMap(), m_aTeams[1].GetRiskMap());
  m_meta.Update(fDelta, m_board);
  for (int32_t t = 0; t < 2; ++t) {
    m_aTeams[t].Update(fDelta, m_board);
    // Squad 0 goes first and weighs its sibling's target from the previous update; squad 1 then
    // sees the one squad 0 has just chosen.
    for (int32_t j = 0; j < 2; ++j)
      m_aSquads[t * 2 + j].Update(fDelta, m_aTeams[t].m_bDefensive, m_board, m_aSquads[t * 2 + (1 - j)]);
  }
}

void COrv7BotAI::OnObjectDestroyed(const COrv7ObjBase* pObj, uint32_t uReason) {
  // A destruction with the ignored reason changes neither the counts nor the risk maps.
  if (!pObj || uReason == kIgnoredReason) return;
  // Done before the online check, so destroying an object without an online component still
  // credits the killer.
  m_board.CountDestruction(pObj);
  if (!pObj->m_pOnline) return;
  // The session record is peer data: a team index other than 0 or 1 names no risk map.
  const SOrv7OnlinePlayerRecord* pRecord = COrv7OnlineGameInfo::GetInstance().GetPlayer(pObj->m_pOnline->m_nMemberIndex);
  // The event goes to the victim's own team, so that team's map records where it loses members.
  if (pRecord && (pRecord->nTeam == 0 || pRecord->nTeam == 1)) m_aTeams[pRecord->nTeam].AddRiskEvent(pObj->GetPosition());
}

const COrv7BotSquadAI* COrv7BotAI::GetSquad(int32_t nSide, int32_t nSquad) const {
  return (nSide == 0 || nSide == 1) && (nSquad == 0 || nSquad == 1) ? &m_aSquads[nSide * 2 + nSquad] : nullptr;
}
