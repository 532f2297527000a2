// The bot aircraft: its frame, order read, selections, squad-target tracking and its two states.
#include "game/ai/bot/ObjBotAircraft.h"

#include <cmath>

#include "core/math/Random.h"
#include "game/ai/BotAI.h"
#include "game/ai/npc/NpcHolds.h"
#include "game/ai/npc/NpcMath.h"
#include "game/camera/CameraWreckSnapshot.h"
#include "game/flight/FlightEngineNpc.h"
#include "game/flight/ObjDfmNpc.h"
#include "app/info/InfoTables.h"
#include "game/object/core/IntersectManager.h"
#include "game/mission/DominationControl.h"
#include "game/mission/MissionManager.h"
#include "game/mission/OnlineBattleControl.h"
#include "game/mission/PlayMode.h"
#include "game/object/core/ObjEffectBridge.h"
#include "game/object/core/ObjManager.h"
#include "game/unit/UnitManager.h"
#include "online/OnlineGameInfo.h"

namespace ORV {

using namespace npc;

namespace {

bool InPlay(const COrv7ObjBase* p) { return p && p->m_life.IsAlive(); }
bool IsAirTarget(const COrv7ObjBase* p) { return (p->m_attribute.m_uFlags & COrv7Obj_Attribute::kAir) != 0; }
bool IsGroundTarget(const COrv7ObjBase* p) { return (p->m_attribute.m_uFlags & COrv7Obj_Attribute::kGround) != 0; }
bool IsHeli(const COrv7ObjBase* p) { return p->m_nCategory == 5; }

int32_t CurrentBattleKind() { return BotOnlineRule(); }

constexpr uint32_t kRoleBase = 0x10u;
constexpr uint32_t kRoleObjective = 0x20u;
constexpr uint32_t kCombatUnit = 0x8u;  // of the attribute status word
constexpr uint32_t kNeutral = 0x80000000u;

bool IsPresent(const COrv7ObjBase* p) { return p->HasState(COrv7ObjBase::kActive); }
uint32_t Role(const COrv7ObjBase* p) { return p->m_attribute.m_uControl; }

COrv7CapitalBattleControl* CapitalBattle() {
  return g_pMissionManager ? g_pMissionManager->GetMissionState()->GetCapitalBattleControl() : nullptr;
}
COrv7DominationControl* Domination() {
  return g_pMissionManager ? g_pMissionManager->GetMissionState()->GetDominationControl() : nullptr;
}

COrv7ObjBotAircraft* BotOf(const IOrv7AircraftNpcState& s) { return COrv7ObjBotAircraft::Cast(s.GetOwner()); }

}  // namespace

// ---- states

void COrv7AircraftBotStateMoveToSquadAITarget::Update() {
  COrv7ObjBotAircraft* pBot = BotOf(*this);
  if (!pBot) return;
  COrv7ObjBase* pTarget = pBot->GetSquadTarget();
  if (!pTarget) {
    pBot->ChangeState(nullptr);
    return;
  }
  float fCosine = 0.0f;
  const zylib::Vector4 offset = {0.0f, 0.0f, 0.0f, 0.0f};
  pBot->SteerToLocator(pTarget->m_current, 0.0f, &fCosine, &offset, 1.0f, 1.0f, true, true);
}

void COrv7AircraftBotStateAvoidFront::Enter() {
  m_nSide = RandomInt() % 2;
  m_fElapsed = 0.0f;
}

void COrv7AircraftBotStateAvoidFront::Update() {
  COrv7ObjBotAircraft* pBot = BotOf(*this);
  if (!pBot) return;
  if (COrv7FlightEngineNpc* e = GetEngine()) {
    const float fBank = m_nSide == 0 ? kBank : -kBank;
    e->RollToBank(1.0f, fBank);
    PitchToAngle(*e, 1.0f, 0.0f);
    e->m_fYawBias += (-1.0f / kBank) * BankOf(e->m_pose.m_mtxRotation) * kYawBiasFactor;
  }
  if (m_fElapsed > kDuration) pBot->ChangeState(nullptr);
}

// ---- the aircraft

COrv7ObjBotAircraft::COrv7ObjBotAircraft() {
  m_nKind = kObjKindBotAircraft;
  m_stateMoveToSquadTarget.Attach(this);
  m_stateAvoidFront.Attach(this);
  m_online.SetOwner(this);
  m_pOnline = &m_online;
}

COrv7ObjBotAircraft::~COrv7ObjBotAircraft() {
  // Leave no pointer to the bot's own states behind for the base's teardown.
  ChangeState(nullptr);
  m_pOnline = nullptr;
}

void COrv7ObjBotAircraft::Reset() {
  COrv7ObjAircraftNpc2::Reset();
  m_nReadFlag = 0;
  m_fRetargetCountdown = 0.0f;
  m_pPreviousTarget = nullptr;
  for (Candidate& c : m_aCandidates) c = Candidate();
  m_stateMoveToSquadTarget.Reset();
  m_stateAvoidFront.Reset();
  m_pForwardProbe = nullptr;
  m_nProbeHit = 0;
}

COrv7ObjBase* COrv7ObjBotAircraft::GetSquadTarget() const { return BotSquadTarget(this); }

void COrv7ObjBotAircraft::TrackSquadTarget() {
  COrv7ObjBase* pSquadTarget = GetSquadTarget();
  if (!pSquadTarget) return;
  if (Length3(Sub3(pSquadTarget->GetPosition(), GetPosition())) < kSquadReached) m_pReachedSquadTarget = pSquadTarget;
  if (pSquadTarget != m_pReachedSquadTarget) SetTarget(nullptr);
}

bool COrv7ObjBotAircraft::IsSquadTargetPending() {
  COrv7ObjBase* p = GetSquadTarget();
  if (!p) p = FindNearestBattlePoint();
  return p && p != m_pReachedSquadTarget && !GetTarget();
}

void COrv7ObjBotAircraft::ReadBotOrder() {
  const COrv7Unit* pUnit = COrv7UnitManager::GetInstance().GetUnit(m_nUnitId);
  if (!m_nReadFlag) {
    m_nBattleKind = CurrentBattleKind();
    m_order.fFloor = pUnit ? pUnit->m_fMinAltitude : 0.0f;
  }
  m_order.uKind = 255;
  m_order.uAction = 255;
  m_order.uKind3Action = 255;
  m_order.nHasTarget = 0;
  m_order.nHasUnit = 1;  // floor and ceiling are the bot's own
  const COrv7ObjBase* pTarget = GetTarget();
  if (pTarget && (!IsAirTarget(pTarget) || IsHeli(pTarget))) {
    m_order.fFloor = pTarget->GetPosition().y + kFloorOffset;
  } else if (m_nBattleKind == kCapitalBattle) {
    if (const COrv7ObjBase* pPoint = FindNearestBattlePoint()) m_order.fFloor = pPoint->GetPosition().y + kFloorOffset;
  } else if (m_nBattleKind == kDomination) {
    // Mask 1 matches no capture point's side word: the floor keeps its value.
    if (const COrv7Unit* pPoint = FindNearestCapturePoint(1u)) m_order.fFloor = pPoint->m_current.m_vPosition.y + kFloorOffset;
  }
  if (!m_nReadFlag) m_order.fCeiling = pUnit ? pUnit->m_fMaxAltitude : 9999.0f;
  m_nReadFlag = 1;
}

void COrv7ObjBotAircraft::SelectAvoidance() {
  if (TestFloor()) m_nBotAvoidance = kAvoidFloor;
  else if (m_nProbeHit) m_nBotAvoidance = kAvoidTerrain;
  else if (TestCombatArea()) m_nBotAvoidance = kAvoidArea;
  else if (TestCeiling()) m_nBotAvoidance = kAvoidCeiling;
  else m_nBotAvoidance = kAvoidNone;
  m_nAvoidance = m_nBotAvoidance;
}

void COrv7ObjBotAircraft::SelectMainMode() {
  const COrv7ObjBase* pTarget = GetTarget();
  if (IsSquadTargetPending()) m_nCommandChoice = kCommandSquad;
  else if (pTarget && IsAirTarget(pTarget) && !IsHeli(pTarget)) m_nCommandChoice = kCommandAir;
  else if (pTarget && (IsGroundTarget(pTarget) || IsHeli(pTarget))) m_nCommandChoice = kCommandGround;
  else m_nCommandChoice = kCommandNone;
}

void COrv7ObjBotAircraft::ChangeStateEndingChildren(IOrv7AircraftNpcState* pNew) {
  ChangeSubState(nullptr, true);
  ChangeCommandState(nullptr);
  ChangeState(pNew);
}

bool COrv7ObjBotAircraft::SelectCommonRows(bool bEndChildrenOnCeiling) {
  if (m_nBotAvoidance == kAvoidFloor) {
    ChangeStateEndingChildren(&m_stateAvoidLowest);
  } else if (m_nBotAvoidance == kAvoidArea) {
    ChangeState(&m_stateAvoidCombatArea);
  } else if (m_nBotAvoidance == kAvoidCeiling) {
    if (bEndChildrenOnCeiling) ChangeStateEndingChildren(&m_stateAvoidHighest);
    else ChangeState(&m_stateAvoidHighest);
  } else if (m_nEvasionCode >= 5 && m_nEvasionCode <= 18) {
    ChangeState(&m_stateAvoidDfm);
  } else if (m_nEvasionCode >= 1 && m_nEvasionCode <= 4) {
    ChangeState(&m_stateAvoidNormal);
  } else {
    return false;
  }
  return true;
}

void COrv7ObjBotAircraft::SelectStateCapitalBattle() {
  if (m_nBotAvoidance == kAvoidTerrain || m_pCurrentState == &m_stateAvoidFront) ChangeState(&m_stateAvoidFront);
  else if (SelectCommonRows(false)) return;
  else if (m_nCommandChoice == kCommandSquad) ChangeState(&m_stateMoveToSquadTarget);
  else if (m_nCommandChoice == kCommandAir) ChangeState(&m_stateAttackBack);
  else if (m_nCommandChoice == kCommandGround) ChangeState(&m_stateAttackA2G);
  else ChangeState(nullptr);
}

void COrv7ObjBotAircraft::SelectStateDomination() {
  if (SelectCommonRows(false)) return;
  if (m_nCommandChoice == kCommandSquad) ChangeState(&m_stateMoveToSquadTarget);
  else if (m_nCommandChoice == kCommandAir) ChangeState(&m_stateAttackBack);
  else if (m_nCommandChoice == kCommandGround) ChangeState(&m_stateAttackA2G);
  else ChangeState(nullptr);
}

void COrv7ObjBotAircraft::SelectStateBattleRoyale() {
  if (SelectCommonRows(true)) return;
  if (m_nCommandChoice == kCommandAir) ChangeState(&m_stateAttackBack);
  else if (m_nCommandChoice == kCommandGround) ChangeState(&m_stateAttackA2G);
  else ChangeState(nullptr);
}

void COrv7ObjBotAircraft::SelectStateForBattle() {
  if (m_nBattleKind == kCapitalBattle) SelectStateCapitalBattle();
  else if (m_nBattleKind == kDomination) SelectStateDomination();
  else if (m_nBattleKind == kBattleRoyale) SelectStateBattleRoyale();
}

float COrv7ObjBotAircraft::WeaponRange() const {
  const SFlightWeaponEntry* pEntry = m_pFlight ? m_pFlight->GetWeaponEntry(m_nWeaponEntry) : nullptr;
  return pEntry ? pEntry->fRange : 0.0f;
}

void COrv7ObjBotAircraft::ScanCandidates() {
  for (Candidate& c : m_aCandidates) c = Candidate();
  // The weapon entries keep no target mode: every unit qualifies.
  const float fRange = WeaponRange();
  const COrv7UnitIterator& it = COrv7UnitManager::GetInstance().GetIterator();
  COrv7UnitIteratorHandle h;
  for (COrv7Unit* pUnit = it.First(h); pUnit; pUnit = it.Next(h)) {
    if (pUnit->GetMemberCount() <= 0 || pUnit->m_nSide == 0 || pUnit->m_nSide < 0 || pUnit->m_nSide == m_nSide) continue;
    if ((pUnit->GetFlags() & 0x5u) != 0) continue;
    for (int32_t i = pUnit->GetMemberCount() - 1; i >= 0; --i) {
      COrv7ObjBase* m = pUnit->GetMemberObj(i);
      if (!m || m == this || !InPlay(m) || !IsPresent(m) || m == m_pPreviousTarget) continue;
      const float d = Length3(Sub3(m->GetPosition(), GetPosition()));
      if (!(d <= fRange)) continue;
      const bool bAir = IsAirTarget(m);
      const bool abClass[kCandidates] = {
          m->IsBot(),
          (Role(m) & kRoleObjective) != 0,
          IsHeli(m),
          bAir && !IsHeli(m),
          !bAir,
          (Role(m) & kRoleBase) != 0,
          (m->m_attribute.m_uStatus & kCombatUnit) != 0 && (Role(m) & (kRoleBase | kRoleObjective)) == 0,
          m->IsSupportAircraft(),
      };
      for (int32_t k = 0; k < kCandidates; ++k)
        if (abClass[k] && d < m_aCandidates[k].fDistance) m_aCandidates[k] = {m, d};
    }
  }
}

COrv7ObjBase* COrv7ObjBotAircraft::TakePreviousTarget() {
  COrv7ObjBase* p = m_pPreviousTarget;
  if (!p || !InPlay(p) || !IsPresent(p)) return nullptr;
  m_pPreviousTarget = nullptr;
  return p;
}

void COrv7ObjBotAircraft::ChooseTargetCapitalBattle() {
  const float fRange = WeaponRange();
  const auto in = [&](int32_t k) { return m_aCandidates[k].pObj && m_aCandidates[k].fDistance < fRange ? m_aCandidates[k].pObj : nullptr; };
  COrv7ObjBase* pChoice = nullptr;
  COrv7ObjBase* pCombat = in(kCandidateCombat);
  if (m_nAircraftClass == 1) {
    if (pCombat && IsAirTarget(pCombat)) pChoice = pCombat;
    else if (in(kCandidateHeli)) pChoice = in(kCandidateHeli);
    else pChoice = in(kCandidateAir);
  } else {
    COrv7ObjBase* pObjective = m_aCandidates[kCandidateObjective].pObj;
    COrv7ObjBase* pBase = m_aCandidates[kCandidateBase].pObj;
    if (pCombat && !IsAirTarget(pCombat)) pChoice = pCombat;
    else if (in(kCandidateHeli)) pChoice = in(kCandidateHeli);
    else if (in(kCandidateNonAir)) pChoice = in(kCandidateNonAir);
    else if (pObjective && pObjective == m_pReachedSquadTarget && pObjective->m_nSide != m_nSide) pChoice = pObjective;
    else if (pBase && pBase == m_pReachedSquadTarget) pChoice = pBase;
  }
  if (!pChoice) pChoice = TakePreviousTarget();
  SetTarget(pChoice);
}

void COrv7ObjBotAircraft::ChooseTargetBattleRoyale() {
  const float fRange = WeaponRange();
  const auto in = [&](int32_t k) { return m_aCandidates[k].pObj && m_aCandidates[k].fDistance < fRange ? m_aCandidates[k].pObj : nullptr; };
  COrv7ObjBase* pChoice = in(kCandidateHeli);
  if (!pChoice) pChoice = in(kCandidateAir);
  if (!pChoice) pChoice = TakePreviousTarget();
  SetTarget(pChoice);
}

void COrv7ObjBotAircraft::ChooseTargetDomination() {
  COrv7ObjBase* pChoice = GetSquadTarget();
  if (m_nAircraftClass == 1 && m_aCandidates[kCandidateAir].pObj && !HasNeutralCapturePoint())
    pChoice = m_aCandidates[kCandidateAir].pObj;
  SetTarget(pChoice);
}

COrv7ObjBase* COrv7ObjBotAircraft::FindNearestBattlePoint() const {
  const COrv7Unit* pBest = nullptr;
  float fBest = kEmptyDistance;
  const auto consider = [&](const COrv7Unit* pUnit) {
    if (!pUnit) return;
    const float d = Length3(Sub3(pUnit->m_current.m_vPosition, GetPosition()));
    if (d < fBest) {
      fBest = d;
      pBest = pUnit;
    }
  };
  if (m_nBattleKind == kCapitalBattle) {
    if (const COrv7CapitalBattleControl* pControl = CapitalBattle())
      for (const COrv7Unit* pUnit : pControl->m_apBattleUnits) consider(pUnit);
  } else if (m_nBattleKind == kDomination) {
    if (const COrv7DominationControl* pControl = Domination())
      for (int32_t i = 0; i < COrv7DominationControl::kMaxPoints; ++i) consider(pControl->GetPointUnit(i));
  }
  return pBest && pBest->GetMemberCount() > 0 ? pBest->GetMemberObj(0) : nullptr;
}

const COrv7Unit* COrv7ObjBotAircraft::FindNearestCapturePoint(uint32_t uMask) const {
  const COrv7DominationControl* pControl = m_nBattleKind == kDomination ? Domination() : nullptr;
  if (!pControl) return nullptr;
  const COrv7Unit* pBest = nullptr;
  float fBest = kEmptyDistance;
  for (int32_t i = 0; i < COrv7DominationControl::kMaxPoints; ++i) {
    const COrv7Unit* pUnit = pControl->GetPointUnit(i);
    if (!pUnit || (static_cast<uint32_t>(pUnit->m_nSide) & uMask) == 0) continue;
    const float d = Length3(Sub3(pUnit->m_current.m_vPosition, GetPosition()));
    if (d < fBest) {
      fBest = d;
      pBest = pUnit;
    }
  }
  return pBest;
}

bool COrv7ObjBotAircraft::HasNeutralCapturePoint() const {
  const COrv7DominationControl* pControl = m_nBattleKind == kDomination ? Domination() : nullptr;
  if (!pControl) return false;
  for (int32_t i = 0; i < COrv7DominationControl::kMaxPoints; ++i) {
    const COrv7Unit* pUnit = pControl->GetPointUnit(i);
    if (pUnit && static_cast<uint32_t>(pUnit->m_nSide) == kNeutral) return true;
  }
  return false;
}

void COrv7ObjBotAircraft::UpdateTargeting(float fDelta) {
  if (m_pDfm && (m_pDfm->m_uFlags & kDfmManoeuvres)) m_fireControl.UpdateFiring(fDelta);
  else if (GetTarget() && m_pFlight) m_pFlight->UpdateEntryTimers(fDelta);
}

void COrv7ObjBotAircraft::Deactivate() {
  if (!m_life.IsAlive() && m_deathTimer.GetTime() > 0.0f) {
    BurstOutOfPlay();
  }
  COrv7ObjAircraftNpc2::Deactivate();
}

bool COrv7ObjBotAircraft::CanAttackTarget() {
  const COrv7ObjBase* p = GetTarget();
  if (!p || !(p->IsPlayer() || p->IsOtherPlayer())) return false;
  return p->m_pOnline && p->m_pOnline->m_protection.GetTime() == 0.0f;
}

void COrv7ObjBotAircraft::UpdateLogic(float fDelta, int32_t /*nWord*/) {
  const bool bInPlay = m_life.IsAlive();
  COrv7FlightEngineNpc* e = m_pFlightEngine;
  // 1, 2.
  if (e) e->HoldSpeed(1.0f, GetCruiseSpeed());
  RequestForwardProbe();
  // 3.
  m_fRetargetCountdown -= fDelta;
  if (m_fCountermeasureCooldown > 0.0f) m_fCountermeasureCooldown -= fDelta;
  m_fFrameStep = fDelta;
  m_fAiTime += fDelta;
  AgeStates(fDelta, true);
  // 4, 5.
  m_fireControl.UpdateTimers(fDelta);
  if (m_pDfm) m_pDfm->Step(fDelta);
  TrackSquadTarget();
  // 6. Domination aims only at a target of another side.
  const COrv7ObjBase* pTarget = GetTarget();
  const bool bOtherSide = pTarget && pTarget->m_nSide >= 0 && (pTarget->m_nSide & m_nSide) == 0;
  if (m_nBattleKind == kCapitalBattle || m_nBattleKind == kBattleRoyale || (m_nBattleKind == kDomination && bOtherSide))
    UpdateTargeting(fDelta);
  // 7. Without unit orders the evasion rule that needs a path order never yields code 18.
  ReadBotOrder();
  SelectAvoidance();
  SelectMainMode();
  SelectAttack();
  SelectEvasion();
  // 8, 9.
  SelectStateForBattle();
  if (!m_maneuver.IsPlaying()) RunTopState();
  // 10, 11.
  if (bInPlay) UpdateCountermeasures();
  m_fireControl.UpdateFiring(fDelta);
  EaseControlLevels();
  // 12, 13.
  if (!bInPlay && GetCrashMotionRecord().nCrashFlag == 0) StartCrashMotion();
  UpdateFlightMotion(fDelta);
  const zylib::Vector4& p = m_next.m_vPosition;
  m_fGroundHeight = GetGroundHeight({p.x, p.y + 9999.0f, p.z, 1.0f});
  // 14.
  RequestCrashSegment(bInPlay);
  // 15.
  UpdateDamageModel();
  UpdateActionTimers(fDelta);
}

int32_t COrv7ObjBotAircraft::UpdateMovement(float fDelta) {
  const COrv7ObjBase* pTarget = GetTarget();
  const bool bDue = m_fRetargetCountdown <= 0.0f;
  if (bDue || (m_pFlight && m_pFlight->NeedsNewTarget() && !InPlay(pTarget))) {
    if (bDue) m_pPreviousTarget = GetTarget();
    ScanCandidates();
    if (m_nBattleKind == kCapitalBattle) {
      ChooseTargetCapitalBattle();
      m_fRetargetCountdown = kRetargetPeriod;
    } else if (m_nBattleKind == kDomination) {
      ChooseTargetDomination();
      m_fRetargetCountdown = kRetargetPeriod;
    } else if (m_nBattleKind == kBattleRoyale) {
      ChooseTargetBattleRoyale();
      m_fRetargetCountdown = kRetargetPeriodRoyale;
    }
  }
  const int32_t n = COrv7ObjAircraftNpc2::UpdateMovement(fDelta);
  if (m_pFlight) m_pFlight->ClearFiredFlag10();
  return n;
}

}  // namespace ORV
