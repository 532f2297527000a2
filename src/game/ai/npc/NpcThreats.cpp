// Threats aimed at the AI aircraft, its countermeasures, the mission flag commands, the attack
// timing and its formation points.
#include <cmath>

#include "core/math/Random.h"
#include "engine/model/Actor.h"
#include "engine/model/ActorSkeleton.h"
#include "game/ai/ObjAircraftNpc2.h"
#include "game/object/core/NpcAiData.h"
#include "game/ai/npc/NpcMath.h"
#include "game/arms/ArmsLaunchInfo.h"
#include "game/arms/ArmsManager.h"
#include "game/flight/ObjDfmNpc.h"
#include "game/mission/MissionFlag.h"
#include "game/object/core/ObjManager.h"

namespace ORV {

using namespace npc;

namespace {

constexpr int32_t kCountermeasureKind = 58;
constexpr int32_t kCountermeasureKindB = 71;

// The countermeasure generator of the aircraft (kind 58 three times, or kind 71 once).
void ReleaseCountermeasure(COrv7ObjAircraftNpc2* pAircraft) {
  const bool bSecond = (pAircraft->m_attribute.m_uFlags & 0x20u) != 0;
  COrv7ArmsManager* pArms = COrv7ArmsManager::GetInstance();
  if (!pArms) return;
  COrv7ArmsLaunchInfo shot;
  shot.Init(bSecond ? kCountermeasureKindB : kCountermeasureKind, pAircraft, nullptr);
  shot.nTargetCount = bSecond ? 1 : 3;
  pArms->CreateGenerator(&shot);
}

}  // namespace

// Only passes the call on; the decision to evade is made in the overload that takes an SNpcThreat.
void COrv7ObjAircraftNpc2::NotifyThreat(int32_t nValue) { COrv7ObjAircraft::NotifyThreat(nValue); }

void COrv7ObjAircraftNpc2::NotifyThreat(const SNpcThreat& threat) {
  // 1.
  COrv7ObjAircraft::NotifyThreat(0);
  // 2.
  const zylib::Vector4 d = Sub3(threat.vPosition, GetPosition());
  const float d2 = Dot3(d, d);
  // Distances are compared squared. A threat that is not nearer than the closest one so far leaves
  // the flags alone, though the base class has already been told of it.
  if (!(d2 < m_afNearestThreat[1])) return;
  // 3.
  m_afNearestThreat[1] = d2;
  if (threat.nKind >= 7 && threat.nKind <= 11) {
    m_anMissileThreat[1] = 1;
    // The flag is recorded in slot 1 in any case, but evasion starts only if slot 0 does not
    // already hold one, so a continuing threat does not restart the manoeuvre on each report. An
    // active follower also holds it back.
    if (!m_anMissileThreat[0] && !IsAnyFollowerActive()) StartMissileEvasion(1);
  } else if (threat.nClass == 1) {
    m_anClass1Threat[1] = 1;
    if (!m_anClass1Threat[0] && !IsAnyFollowerActive()) StartMissileEvasion(0);
  } else {
    // A nearer threat of another sort overrides earlier flags. A missile at 300 followed by such a
    // threat at 200 ends with both clear, and in the reverse order the missile fails the distance
    // test, so the result is the same.
    m_anClass1Threat[1] = 0;
    m_anMissileThreat[1] = 0;
  }
}

void COrv7ObjAircraftNpc2::StartMissileEvasion(int32_t nKind) {
  // Mission command lists and the four avoidance states below take precedence over evasion. The
  // threat flags stay set by the caller even when nothing starts here.
  if (!IsEvasionAllowed() || m_pSubState == &m_stateActFlagCommand) return;
  if (m_pCurrentState == &m_stateAvoidLowest || m_pCurrentState == &m_stateAvoidHighest ||
      m_pCurrentState == &m_stateAvoidCenter || m_pCurrentState == &m_stateAvoidCombatArea)
    return;
  // ActCommand takes its pattern set from the evasion code, so the code has to be in place before
  // the sub-state changes. Code 9 replaces both 3 and 4 while the DFM component has its pattern
  // flag.
  if (m_pDfm && (m_pDfm->m_uFlags & kDfmPatterns)) m_nEvasionCode = 9;
  else m_nEvasionCode = nKind == 0 ? 3 : 4;
  ChangeSubState(&m_stateActCommand, true);
}

void COrv7ObjAircraftNpc2::OnThreatened(const COrv7ObjBase* pWeaponOwner, const COrv7ObjBase* pWeaponTarget) {
  // 1.
  const bool bPilot = pWeaponOwner && pWeaponOwner->IsPlayerOrBot();
  // A weapon matters here if a player or bot fired it, or if its target carries attribute flag
  // 0x1. Otherwise an earlier request stays as it was.
  if (!bPilot && !(pWeaponTarget && (pWeaponTarget->m_attribute.m_uFlags & 0x1u))) return;
  // 2.
  const SNpcAircraftData* pData = GetAircraftData();
  const int32_t nChance = m_pFlight ? (pData ? pData->uCountermeasureChance : 100) : 100;
  // 3, 4.
  if (m_nCountermeasures > 0 || nChance != 0) {
    // Request 2 is granted without a draw and without stock. If this test fails and the stock is
    // empty, neither branch writes, so a pending request survives.
    if ((m_attribute.m_uStatus & 0x80u) && m_attribute.m_afMember[0] <= m_attribute.m_afMember[1]) {
      m_nCountermeasureRequest = 2;
    } else if (m_nCountermeasures > 0) {
      // With a chance of 30, remainders 0 to 29 grant the request. A failed draw writes 0 and so
      // cancels one still pending.
      m_nCountermeasureRequest = RandomInt() % 100 < nChance ? 1 : 0;
    }
  } else {
    m_nCountermeasureRequest = 0;
  }
}

void COrv7ObjAircraftNpc2::UpdateCountermeasures() {
  // The distance is squared, so 160000 means 400. Returning here keeps the request, which is then
  // served once the cooldown has run out and the threat is close enough.
  if (GetThreatCount() <= 0 || m_nCountermeasureRequest == 0 || m_fCountermeasureCooldown > 0.0f ||
      m_afNearestThreat[0] > 160000.0f)
    return;
  // Only request 1 uses up stock. If the stock has reached zero meanwhile, nothing is released,
  // yet the request is still cleared and the cooldown set below.
  if (m_nCountermeasureRequest == 1 && m_nCountermeasures > 0) {
    ReleaseCountermeasure(this);
    --m_nCountermeasures;
  } else if (m_nCountermeasureRequest == 2) {
    ReleaseCountermeasure(this);
  }
  const SNpcAircraftData* pData = GetAircraftData();
  // Either status bit of 0x82 removes the wait, so the next request can be served at once.
  if ((m_attribute.m_uStatus & 0x82u) == 0) m_fCountermeasureCooldown = pData ? pData->fCountermeasureInterval : 0.0f;
  else m_fCountermeasureCooldown = 0.0f;
  m_nCountermeasureRequest = 0;
}

void COrv7ObjAircraftNpc2::RunFlagCommands() {
  if (!m_pPatterns || !m_pPatterns->HasFlagCommands()) return;
  for (int32_t i = 0; i < m_pPatterns->GetFlagCommandCount(); ++i) {
    const NpcFlagCommand* p = m_pPatterns->GetFlagCommand(i);
    // An entry without commands starts nothing.
    if (p->nFlag == -1 || p->commands.nCount <= 0 || !p->commands.Get(0)) continue;
    COrv7MissionFlag* pFlags = COrv7MissionFlag::GetCurrent();
    const COrv7MissionFlag::Record* pFlag = pFlags ? pFlags->GetRecord(p->nFlag) : nullptr;
    if (!pFlag || pFlag->nValue == 0) continue;
    // The running sub-state is ended first, and the list and its first command are set only after
    // ActFlagCommand has become current.
    ChangeSubState(nullptr);
    ChangeSubState(&m_stateActFlagCommand);
    // This points into the pattern entry and copies nothing, so the pattern data must stay in
    // place while the list runs.
    m_pFlagCommandList = &p->commands;
    m_pCommand = p->commands.Get(0);
    pFlags->ApplyOperation(p->nFlag, 0, 0);
    // One list is started per call. When several flags are set, the lowest entry wins and the
    // others wait for a later call.
    return;
  }
}

void COrv7ObjAircraftNpc2::UpdateTargeting(float fDelta) {
  COrv7ObjBase* pTarget = GetTarget();
  // 1.
  if (const COrv7ObjManager* pManager = CurrentObjManager()) {
    for (int32_t i = 0; i < 16; ++i) {
      COrv7ObjBase* p = pManager->GetMemberSlotObj(i);
      // Another member on the same target stops the whole update, including the firing below.
      // Without a target nothing matches, so the DFM firing can still run.
      if (p && p != this && pTarget && p->GetTarget() == pTarget) return;
    }
  }
  // 2.
  if (m_pDfm && (m_pDfm->m_uFlags & kDfmManoeuvres)) {
    m_fireControl.UpdateFiring(fDelta);
    return;
  }
  // 3.
  if (!pTarget) return;
  // For a player or bot outside aircraft class 5, the timers advance only if the target has a DFM
  // component whose flag 0x1 is clear. Other targets skip this condition.
  if (pTarget->IsPlayerOrBot() && pTarget->m_nAircraftClass != 5) {
    const COrv7Obj_Dfm* pDfm = pTarget->GetDfm();
    if (!pDfm || (pDfm->m_uFlags & 0x1u)) return;
  }
  // 4.
  if (m_pFlight) m_pFlight->UpdateEntryTimers(fDelta);
}

bool COrv7ObjAircraftNpc2::HasAttackOrder() {
  if (m_pCurrentState == &m_stateAvoidLowest || m_pCurrentState == &m_stateAvoidHighest ||
      m_pCurrentState == &m_stateAvoidCenter || m_pCurrentState == &m_stateAvoidDfm)
    return false;
  // The two order kinds keep their action in different fields with different numbering: 13 under
  // kind 2 and 7 under kind 3 count as attack orders here, but CanAttackTarget refuses both.
  if (m_order.uKind == 2) return m_order.uAction == 1 || m_order.uAction == 2 || m_order.uAction == 13;
  if (m_order.uKind == 3) {
    const int32_t a = m_order.uKind3Action;
    return a == 1 || a == 2 || a == 5 || a == 7;
  }
  return false;
}

bool COrv7ObjAircraftNpc2::CanAttackTarget() {
  COrv7ObjBase* pTarget = GetTarget();
  const COrv7ObjManager* pManager = CurrentObjManager();
  COrv7ObjBase* pPlayer = pManager ? pManager->GetPlayerObj() : nullptr;
  // 1.
  if (pTarget && pTarget == pPlayer && pPlayer->m_pOnline && pPlayer->m_pOnline->IsProtected()) return false;
  // 2.
  if ((m_order.uKind == 2 && m_order.uAction == 2) || (m_order.uKind == 3 && m_order.uKind3Action == 2)) return true;
  if ((m_order.uKind == 2 && m_order.uAction == 13) || (m_order.uKind == 3 && m_order.uKind3Action == 7)) return false;
  // 3.
  return pTarget && pTarget->IsPlayerOrBot() && pTarget->m_pOnline && (pTarget->m_pOnline->m_uFlags & 0x1u) == 0;
}

bool COrv7ObjAircraftNpc2::GetFormationPoint(zylib::Vector4* pOut, int32_t nIndex) {
  // Every failure returns before *pOut is written, so the caller's point keeps its old value. A
  // negative node number means there is no point for that index.
  if (m_nAircraftClass != 4 || nIndex < 0 || nIndex > 3 || !pOut) return false;
  const int32_t n = m_anFormationPoints[nIndex];
  COrv7Actor* pActor = GetActor();
  const COrv7ActorSkeleton* pSkel = pActor && pActor->GetActiveModel() ? pActor->GetSlotSkeleton(0) : nullptr;
  if (n < 0 || !pSkel) return false;
  const MntNodeEntry* pEntry = pSkel->GetAttachPoint(n);
  const zylib::Matrix44* m = pEntry ? pSkel->GetNodeWorldMatrix(pEntry->GetNodeIndex()) : nullptr;
  if (!m) return false;
  *pOut = {m->row[3].x, m->row[3].y, m->row[3].z, 1.0f};
  return true;
}

// Asked by the DFM component: the rule of DropPlayerTarget.
void COrv7ObjAircraftNpc2::DropPilotTarget() { DropPlayerTarget(); }

bool COrv7ObjAircraftNpc2::IsEntryTimerDue() const {
  const SFlightWeaponEntry* e = m_pFlight ? m_pFlight->GetWeaponEntry(m_nWeaponEntry) : nullptr;
  if (!e || !m_pFlight->IsEntryRunning(m_nWeaponEntry)) return false;
  // With an aim time of 2 and a window of 3 the entry is due while its timer reads 5 or less. An
  // entry that is not running is never due.
  return m_pFlight->GetEntryTimer(m_nWeaponEntry) <= e->fAimTime + e->fWindow;
}

void COrv7ObjAircraftNpc2::SpecialCommandHook(int32_t nValue) {
  if (!m_pDfm || (m_pDfm->m_uFlags & kDfmPatterns) == 0) return;
  m_effect.PlayEventPointEffect(nValue);
  m_pDfm->RequestManeuver(nValue);
}

}  // namespace ORV
