/*
 * Drives an NPC aircraft through three nested levels of states (main, sub and command) on top of a
 * flight engine that the object owns. Switching a level also ends the level below it, and the new
 * pointer is stored before the old state's Exit runs, so Exit may request a switch of its own. The
 * overridden pose setters write both the object's next pose and the engine's pose, while motion
 * taken from the engine goes through the base setters. BindComponents gives the engine its spec
 * and Reset reads the cruise speed from it, so binding has to come first.
 */
#include "game/ai/ObjAircraftNpc2.h"

#include <cstring>

#include "engine/model/Actor.h"
#include "engine/model/ActorSkeleton.h"
#include "game/object/core/NpcFlightSpec.h"
#include "game/object/core/NpcAiData.h"
#include "game/ai/npc/NpcMath.h"
#include "game/object/core/ArmsImpactData.h"
#include "game/flight/FlightEngineNpc.h"
#include "game/flight/ObjDfmNpc.h"
#include "game/mission/PlayMode.h"
#include "game/object/core/IntersectManager.h"
#include "game/object/core/ObjManager.h"

namespace ORV {

using namespace npc;

namespace {
// Entry i fills m_anFormationPoints[i] in BindComponents, so reordering the keys reorders the
// formation points.
constexpr int32_t kFormationKeys[4] = {391, 392, 395, 396};
}  // namespace

SNpcPilotTuning& NpcPilotTuning() {
  // Built on the first call and shared by every caller: a write through the returned reference
  // changes the tuning for all of them.
  static SNpcPilotTuning s_tuning;
  return s_tuning;
}

COrv7FlightEngineNpc* COrv7AircraftNpcStateData::GetEngine() const {
  return m_pOwner ? m_pOwner->m_pFlightEngine : nullptr;
}

void CopyNpcStateName(char* pBuffer, const char* pszName) {
  if (!pBuffer) return;
  // strncpy adds no terminator when the name fills the space, so the last byte is set by hand. The
  // buffer must really hold kNpcStateNameSize bytes, because strncpy pads a shorter name with
  // zeros up to its full count.
  std::strncpy(pBuffer, pszName, kNpcStateNameSize - 1);
  pBuffer[kNpcStateNameSize - 1] = '\0';
}

COrv7ObjAircraftNpc2::COrv7ObjAircraftNpc2() {
  // The maker may be unset, and then no engine is made here; the methods below test
  // m_pFlightEngine for that reason. The object takes ownership of what the maker returns.
  if (FlightEngineMaker pfnMaker = GetFlightEngineMaker()) AdoptFlightEngine(pfnMaker());
  m_mtxPoseOffset.SetIdentity();
  m_pDfm = std::make_unique<COrv7Obj_DfmNpc>();
  m_pPatterns = nullptr;
  m_pSpec = nullptr;
  m_nEvasionCounter = kEvasionCounterStart;
  m_nKind = kObjKindAircraftNpc2;
  m_nCategory = kObjCategoryAircraft;
  // Has to follow the creation of m_pDfm, which ConstructComponents dereferences without a test.
  ConstructComponents();
  m_pCurrentState = nullptr;
  m_pSubState = nullptr;
  m_pCommandState = nullptr;
  // Reset walks the same list, so a new main state has to be added in both places; one left out
  // there would carry its values across a Reset.
  IOrv7AircraftNpcState* apMain[] = {&m_stateNone,        &m_stateAvoidLowest,  &m_stateAvoidMesh,
                                     &m_stateAvoidHighest, &m_stateAvoidCenter,  &m_stateAvoidCombatArea,
                                     &m_stateAvoidDfm,     &m_stateAvoidNormal,  &m_stateMoveOnPath,
                                     &m_stateMoveOnBezier, &m_stateMove,         &m_stateMoveWithObj,
                                     &m_stateStop,         &m_stateStopWithLeader, &m_stateAttackLevelBomb,
                                     &m_stateAttackStrafe, &m_stateAttackA2G,    &m_stateAttackBack};
  for (IOrv7AircraftNpcState* p : apMain) p->Attach(this);
  IOrv7AircraftNpcSubState* apSub[] = {&m_stateActFlagCommand, &m_stateActCommand, &m_stateActDirectPos};
  for (IOrv7AircraftNpcSubState* p : apSub) p->Attach(this);
  // Kinds from 9 up share one state object, so Attach can run on it several times with the same
  // owner.
  for (int32_t k = 0; k < kNpcCommandKinds; ++k)
    if (IOrv7AircraftNpcCommandState* p = GetCommandStateForKind(k)) p->Attach(this);
  m_stateCommandSlalom.Attach(this);
  // A virtual call made from here resolves to this class at the lowest, because the derived part
  // of the object, such as the support aircraft's states, is not built yet.
  COrv7ObjBase::Restart();
}

void COrv7ObjAircraftNpc2::ConstructComponents() {
  if (m_pFlightEngine) m_pFlightEngine->SetOwner(this);
  m_pDfm->SetOwner(this);
  m_fireControl.SetOwner(this);
  m_relativePath.SetOwner(this);
  m_bezier.SetOwner(this);
  m_maneuver.SetOwner(this);
  m_virtualNpc.SetOwner(this);
  m_imbalance.Bind(this, m_imbalance.m_pTuning);
  m_aoa.SetOwner(this);
}

COrv7ObjAircraftNpc2::~COrv7ObjAircraftNpc2() { delete m_pFlightEngine; }

COrv7Obj_Dfm* COrv7ObjAircraftNpc2::GetDfm() { return m_pDfm.get(); }

void COrv7ObjAircraftNpc2::AdoptFlightEngine(COrv7FlightEngineNpc* pEngine) {
  // Without this test, adopting the engine already held would delete it and then keep the dangling
  // pointer. Null is accepted and leaves the aircraft without an engine.
  if (pEngine == m_pFlightEngine) return;
  delete m_pFlightEngine;
  m_pFlightEngine = pEngine;
  if (m_pFlightEngine) m_pFlightEngine->SetOwner(this);
  // A new engine does not know where the aircraft is; with the flag cleared, the support
  // aircraft's UpdateFlightMotion copies the current pose into it before its first step.
  m_bEngineSeeded = false;
}

const SNpcAircraftData* COrv7ObjAircraftNpc2::GetAircraftData() const { return m_pFlight ? m_pFlight->m_pNpcData : nullptr; }

void COrv7ObjAircraftNpc2::BindComponents() {
  COrv7ObjAircraft::BindComponents();
  if (m_pFlight) {
    const SNpcAircraftData* pData = m_pFlight->m_pNpcData;
    m_pPatterns = pData ? pData->pPatterns : nullptr;
    // Without a record the engine flies on the default one; the own pointer keeps its value.
    if (pData && pData->pPerformance) m_pSpec = pData->pPerformance;
    if (m_pFlightEngine) {
      const NpcFlightSpec* pRecord = pData && pData->pPerformance ? pData->pPerformance : nullptr;
      // The record of the aircraft data wins, then a spec kept from an earlier bind, then the
      // default one, so SetSpec is never given null.
      m_pFlightEngine->SetSpec(pRecord ? pRecord : (m_pSpec ? m_pSpec : &DefaultNpcFlightSpec()));
    }
  }
  // Type flags bits 0 and 1 from the sub-kind.
  uint32_t uType = m_uTypeFlags & ~0x3u;
  // Both bits were cleared above, so a second bind does not mix old and new values: going from
  // class 3 to class 1 turns 0x3 into 0x1. Classes other than 1 to 3 leave both bits at zero.
  switch (m_nAircraftClass) {
    case 1: uType |= 0x1u; break;
    case 3: uType |= 0x3u; break;
    case 2: uType |= 0x2u; break;
    default: break;
  }
  m_uTypeFlags = uType;
  // Cleared ahead of the lookup, so a rebind to another class or to an actor without a skeleton
  // leaves -1 and no index into the old model.
  for (int32_t& n : m_anFormationPoints) n = -1;
  COrv7Actor* pActor = GetActor();
  const COrv7ActorSkeleton* pSkel = pActor ? pActor->GetSlotSkeleton(0) : nullptr;
  if (m_nAircraftClass == 4 && pActor && pActor->GetActiveModel() && pSkel) {
    for (int32_t i = 0; i < 4; ++i) m_anFormationPoints[i] = pSkel->FindAttachPoint(kFormationKeys[i], 0);
  }
}

const NpcFlightSpec* COrv7ObjAircraftNpc2::GetEngineSpec() const {
  return m_pFlightEngine ? m_pFlightEngine->m_pSpec : nullptr;
}

// Reads the spec the engine flies on, not m_pSpec, so the two cannot disagree. With no engine or
// no spec bound the result is kDefaultCruise.
float COrv7ObjAircraftNpc2::GetCruiseSpeed() const {
  const NpcFlightSpec* pSpec = GetEngineSpec();
  return pSpec ? pSpec->fCruiseSpeed * kKmh : kDefaultCruise;
}

bool COrv7ObjAircraftNpc2::IsFlatTurning() const {
  const NpcFlightSpec* pSpec = GetEngineSpec();
  return pSpec && (pSpec->uFlags & NpcFlightSpec::kFlatYaw) != 0;
}

void COrv7ObjAircraftNpc2::Reset() {
  // 1, 2.
  COrv7ObjAircraft::Reset();
  m_vPosePosition = {0.0f, 0.0f, 0.0f, 1.0f};
  m_vPoseAngles = {0.0f, 0.0f, 0.0f, 0.0f};
  // 3.
  if (m_pFlightEngine) {
    m_pFlightEngine->Reset();
    // Set after the engine's own Reset so that the cruise speed is what remains.
    m_pFlightEngine->SetSpeed(GetCruiseSpeed());
  }
  m_bEngineSeeded = false;
  // 4.
  m_afBank[0] = m_afBank[1] = 0.0f;
  m_afBank[2] = kPi / 4.0f;
  m_afPitch[0] = m_afPitch[1] = 0.0f;
  m_afPitch[2] = kPi;
  m_fReRollTimer = 0.0f;
  m_fAiTime = 0.0f;
  m_fGroundHeight = 0.0f;
  m_nEvasionCounter = kEvasionCounterStart;
  m_uBehaviour = 0;
  m_nAoaPoseOn = 1;
  m_mtxPoseOffset.SetIdentity();
  m_pForwardProbe = nullptr;
  m_nProbeHit = 0;
  // Each of these pairs keeps the last frame in slot 0 and collects the running frame in slot 1;
  // PreUpdate moves one to the other. Both slots are cleared so that no threat survives the reset.
  m_afNearestThreat[0] = m_afNearestThreat[1] = kNoThreat;
  m_anClass1Threat[0] = m_anClass1Threat[1] = 0;
  m_anMissileThreat[0] = m_anMissileThreat[1] = 0;
  const SNpcAircraftData* pData = GetAircraftData();
  m_nCountermeasures = pData ? pData->nCountermeasures : 0;
  m_fCountermeasureCooldown = 0.0f;
  m_fPitchRateLevel = m_fAcceleratorLevel = 0.0f;
  m_afFurtherLevels[0] = m_afFurtherLevels[1] = 0.0f;
  m_nWeaponEntry = 0;
  m_nCountermeasureRequest = 0;
  m_anSpecialState[0] = m_anSpecialState[1] = 0;
  m_pCrashSegment = nullptr;
  // 5, 6.
  m_imbalance.Reset();
  m_aoa.Reset();
  for (Util::CTimer& t : m_aActionTimers) t.StartCountUp(1);
  // 7.
  m_pCurrentState = nullptr;
  m_pSubState = nullptr;
  m_pCommandState = nullptr;
  m_fFrameStep = 0.0f;
  IOrv7AircraftNpcState* apMain[] = {&m_stateNone,        &m_stateAvoidLowest,  &m_stateAvoidMesh,
                                     &m_stateAvoidHighest, &m_stateAvoidCenter,  &m_stateAvoidCombatArea,
                                     &m_stateAvoidDfm,     &m_stateAvoidNormal,  &m_stateMoveOnPath,
                                     &m_stateMoveOnBezier, &m_stateMove,         &m_stateMoveWithObj,
                                     &m_stateStop,         &m_stateStopWithLeader, &m_stateAttackLevelBomb,
                                     &m_stateAttackStrafe, &m_stateAttackA2G,    &m_stateAttackBack};
  for (IOrv7AircraftNpcState* p : apMain) p->Reset();
  m_stateActFlagCommand.Reset();
  m_stateActCommand.Reset();
  m_stateActDirectPos.Reset();
  for (int32_t k = 0; k < kNpcCommandKinds; ++k)
    if (IOrv7AircraftNpcCommandState* p = GetCommandStateForKind(k)) p->Reset();
  m_stateCommandSlalom.Reset();
  // 8.
  m_nAvoidance = m_nMainMode = m_nAttackKind = m_nEvasionCode = 0;
  m_order = NpcOrderSnapshot();
  m_pCommand = nullptr;
  m_pFlagCommandList = nullptr;
  m_vAreaCentre = {0.0f, 0.0f, 0.0f, 1.0f};
  // 9.
  if (m_pDfm) m_pDfm->Reset();
  m_fireControl.Reset();
  m_maneuver.Reset();
  m_relativePath.Reset();
  m_bezier.Reset();
  m_virtualNpc.BindAiData(pData);
  ResetCrashMotion();
  // 10, 11.
  COrv7Actor* pActor = GetActor();
  const COrv7ActorSkeleton* pSkel = pActor ? pActor->GetSlotSkeleton(0) : nullptr;
  // m_uBehaviour was zeroed further up, so the bit is found again on each reset. Without attach
  // point 18 it stays clear and UpdateAfterMove leaves part 18 alone.
  if (pSkel && pSkel->FindAttachPoint(18, 0) >= 0) m_uBehaviour |= kBehaveVapour;
  m_nDamageStage = 0;
  if (pActor) {
    pActor->SetMeshGroupState(279, 0, -1);
    for (int32_t g = 128; g <= 131; ++g) pActor->SetMeshGroupState(g, 0, -1);
    pActor->SetMeshGroupState(253, 1, -1);
    pActor->SetMeshGroupState(276, 1, -1);
    pActor->SetMeshGroupState(300, 1, -1);
    // On both layers the tracks go to frame 0 first and the single parts follow, because the broad
    // call coming last could overwrite the part frames.
    for (int32_t nLayer : {0, 10}) {
      pActor->SetAllTrackFrames(0.0f, 0xC000u, nLayer);
      for (int32_t part = 1; part <= 6; ++part) pActor->SetPartAnimFrame(part, 50.0f, nLayer);
      pActor->SetPartAnimFrame(17, 100.0f, nLayer);
    }
  }
  // 12.
  m_nModeValue = 3;
  m_bFarFromMoveTarget = false;
  m_bDfmOpponent = false;
  const void* pPath = nullptr;
  int32_t nEntry = -1;
  // The out value is kept only when the lookup reports success; otherwise the aircraft has no
  // flight path.
  m_pFlightPath = GetUnitFlightPath(&pPath, &nEntry) ? pPath : nullptr;
}

// ---- replaced operations

int32_t COrv7ObjAircraftNpc2::OnDamage(SArmsImpactData* pImpact, int32_t nWord, int32_t nSender) {
  COrv7ObjBase* pAttacker = pImpact ? pImpact->attacker.Get() : nullptr;
  // Hits by other NPCs, and impacts without a known attacker, do not disturb the flight. Kind 0
  // takes the first strength and every other kind the second, so a kind of 3 reads entry 1. The
  // base handles the damage in all cases, a null impact included.
  if (pAttacker && !pAttacker->IsNpc()) {
    const SNpcPilotTuning& t = NpcPilotTuning();
    m_imbalance.SetTarget(t.afHitStrength[pImpact->uKind == 0 ? 0 : 1]);
  }
  return COrv7ObjAircraft::OnDamage(pImpact, nWord, nSender);
}

float COrv7ObjAircraftNpc2::GetActionTimer(int32_t nIndex) {
  return nIndex >= 0 && nIndex < kActionTimers ? m_aActionTimers[nIndex].GetTime() : 0.0f;
}

// The first source that applies wins: the crash motion, then an active relative path in the
// AvoidDfm state, then the engine. SetMoveSpeed writes the engine alone, so a speed set during a
// crash or on such a path does not show here until that has ended.
float COrv7ObjAircraftNpc2::GetMoveSpeed() {
  if (IsCrashMotionRunning()) return GetCrashMotionSpeed();
  if (m_pCurrentState == &m_stateAvoidDfm && m_relativePath.IsActive()) return m_relativePath.GetSpeed();
  return m_pFlightEngine ? m_pFlightEngine->m_speed : 0.0f;
}

void COrv7ObjAircraftNpc2::SetMoveSpeed(float fValue) {
  if (m_pFlightEngine) m_pFlightEngine->SetSpeed(fValue);
}

void COrv7ObjAircraftNpc2::SetNextPosition(const zylib::Vector4& v) {
  COrv7ObjAircraft::SetNextPosition(v);
  // Copied from m_next after the base call, not from the argument, so whatever the base stored is
  // what the engine continues from. Without the copy the engine's next step would pull the
  // aircraft back to its old position.
  if (m_pFlightEngine) m_pFlightEngine->m_pose.m_vPosition = m_next.m_vPosition;
}

void COrv7ObjAircraftNpc2::Rotate(const zylib::Vector4& angles, bool bReset) {
  COrv7ObjAircraft::Rotate(angles, bReset);
  // The finished matrix is copied instead of applying the angles a second time, so the engine
  // needs no knowledge of bReset.
  if (m_pFlightEngine) m_pFlightEngine->m_pose.m_mtxRotation = m_next.m_mtxRotation;
}

void COrv7ObjAircraftNpc2::SetNextMatrix(const zylib::Matrix34& m) {
  COrv7ObjAircraft::SetNextMatrix(m);
  if (m_pFlightEngine) m_pFlightEngine->m_pose.m_mtxRotation = m_next.m_mtxRotation;
}

zylib::Vector4* COrv7ObjAircraftNpc2::GetNextPosition(zylib::Vector4* pOut) {
  if (pOut) *pOut = m_next.m_vPosition;
  return pOut;
}

zylib::Vector4* COrv7ObjAircraftNpc2::GetRotationAngles(zylib::Vector4* pOut) {
  if (!pOut) return pOut;
  // Taken from the current pose, whereas GetNextPosition reads the next one; during a step the two
  // can belong to different moments. The order is pitch, heading, bank.
  const zylib::Matrix34& m = m_current.m_mtxRotation;
  *pOut = {PitchOf(m), HeadingOf(m), BankOf(m), 0.0f};
  return pOut;
}

float COrv7ObjAircraftNpc2::GetThrottle() { return Clamp(m_fPitchRateLevel, 0.0f, 1.0f); }
float COrv7ObjAircraftNpc2::GetNpcValueA() { return Clamp(m_fAcceleratorLevel, 0.0f, 1.0f); }
float COrv7ObjAircraftNpc2::GetNpcValueB() { return Clamp(m_afFurtherLevels[0], 0.0f, 1.0f); }
float COrv7ObjAircraftNpc2::GetNpcValueC() { return Clamp(m_afFurtherLevels[1], 0.0f, 1.0f); }

bool COrv7ObjAircraftNpc2::IsNpcModeOneOrTwo() {
  const int32_t n = m_relativePath.GetPhase();
  return n == 1 || n == 2;
}

bool COrv7ObjAircraftNpc2::IsOnPathEntry() {
  // Phase numbers have a meaning only within their own state, so the current state is compared
  // first: the entry is phase 1 for AvoidDfm and MoveOnPath but phase 0 for MoveOnBezier.
  if (m_pCurrentState == &m_stateAvoidDfm && m_stateAvoidDfm.GetPhase() == 1) return true;
  if (m_pCurrentState == &m_stateMoveOnPath && m_stateMoveOnPath.GetPhase() == 1) return true;
  return m_pCurrentState == &m_stateMoveOnBezier && m_stateMoveOnBezier.GetPhase() == 0;
}

bool COrv7ObjAircraftNpc2::IsOnPathFinal() {
  if (m_pCurrentState == &m_stateMoveOnBezier && m_stateMoveOnBezier.GetPhase() == 4) return true;
  return (m_pCurrentState == &m_stateMoveOnPath || m_pCurrentState == &m_stateAvoidDfm) &&
         m_relativePath.GetPhase() == 1;
}

bool COrv7ObjAircraftNpc2::IsOnScriptedPath() {
  // This order counts as scripted whatever the main state is. Without it, the answer depends on
  // the relative path being in phase 1 under one of the two path states.
  if (m_order.uKind == 2 && m_order.uAction == 12 && (m_order.uFlags & (1u << 21)) != 0) return true;
  return (m_pCurrentState == &m_stateMoveOnPath || m_pCurrentState == &m_stateAvoidDfm) &&
         m_relativePath.GetPhase() == 1;
}

bool COrv7ObjAircraftNpc2::IsAvoidCenterIdle() {
  return m_pCurrentState == &m_stateAvoidCenter && m_stateAvoidCenter.GetPhase() == 0;
}

int32_t COrv7ObjAircraftNpc2::UpdateMovement(float fDelta) {
  const int32_t n = COrv7ObjAircraft::UpdateMovement(fDelta);
  const bool bInPlay = m_life.IsAlive();
  // The segment is read once, after death. A hit ends in CrashInto, and the pointer is dropped
  // with or without a hit, so the same result cannot trigger a second crash.
  if (!bInPlay && m_pCrashSegment) {
    if (COrv7IntersectManager* pManager = COrv7IntersectManager::GetInstance()) {
      pManager->FetchResult(m_pCrashSegment);
      if (m_pCrashSegment->HasHit()) CrashInto(m_pCrashSegment->m_nKind, m_pCrashSegment->m_hitObject.Get());
    }
    m_pCrashSegment = nullptr;
  }
  FetchForwardProbe();
  if (bInPlay) m_effect.Update(fDelta, m_fGroundHeight);
  return n;
}

void COrv7ObjAircraftNpc2::UpdateAfterMove(float fDelta) {
  COrv7ObjAircraft::UpdateAfterMove(fDelta);
  if ((m_uBehaviour & kBehaveVapour) == 0) return;
  COrv7Actor* pActor = GetActor();
  if (!pActor) return;
  const float fSpeed = Length3(m_vVelocity);
  // The frame rises from 0 at a speed of about 236 to its full value 125 above that, near 361. At
  // 300 it is (300 - 236.11) * 0.008, about 0.51.
  pActor->SetPartAnimFrameNormalized(18, Clamp((fSpeed - 236.11113f) * 0.008f, 0.0f, 1.0f), 100.0f);
}

void COrv7ObjAircraftNpc2::OnShotDown() {
  m_effect.StartShotDownEffect();
  m_relativePath.Reset(true);
  COrv7ObjAircraft::OnShotDown();
}

// The weapon manager's generator for the shot, then the muzzle effect (the base's two steps). A
// shot-down aircraft fires nothing: its fire control and shot timer still run while it falls,
// and a weapon may only be fired by an owner that is alive (the flight component's fire rule).
void COrv7ObjAircraftNpc2::Fire(const void* pShot) {
  if (!m_life.IsAlive()) return;
  COrv7ObjAircraft::Fire(pShot);
}

void COrv7ObjAircraftNpc2::UpdateActionTimers(float fDelta) {
  if (!COrv7PlayMode::HasAuthority()) return;
  // Without authority the timers stand still, and with it they run just for aircraft that have bit
  // 0 set or are bots.
  if ((m_uSecondFlags & 0x1u) == 0 && !IsBot()) return;
  for (Util::CTimer& t : m_aActionTimers) t.Update(fDelta);
}

void COrv7ObjAircraftNpc2::StartActionTimer(float fValue) {
  // The float carries a timer index and is cut towards zero: 2.9 starts timer 2, and -0.5 becomes
  // 0 and starts timer 0. An index outside the array is ignored.
  const int32_t n = static_cast<int32_t>(fValue);
  if (n >= 0 && n < kActionTimers) m_aActionTimers[n].StartCountUp(1);
}

bool COrv7ObjAircraftNpc2::UpdateState(float fDelta) {
  // Called before the test so that the base update also runs for a dead aircraft.
  const bool b = COrv7ObjAircraft::UpdateState(fDelta);
  return b || m_life.IsDead();
}

void COrv7ObjAircraftNpc2::PreUpdate(float fDelta, int32_t nWord) {
  COrv7ObjAircraft::PreUpdate(fDelta, nWord);
  // Slot 0 receives what slot 1 gathered since the last call, then slot 1 starts empty. A threat
  // noted at 800 is therefore readable in slot 0 for one whole frame, regardless of the order in
  // which objects update.
  m_afNearestThreat[0] = m_afNearestThreat[1];
  m_anClass1Threat[0] = m_anClass1Threat[1];
  m_anMissileThreat[0] = m_anMissileThreat[1];
  m_afNearestThreat[1] = kNoThreat;
  m_anClass1Threat[1] = 0;
  m_anMissileThreat[1] = 0;
}

// The crash fall's step: the engine flies on (braking, rolling) and the next pose follows it at
// once, so the fall that the aircraft base adds next lands on the engine's new pose. Once the
// crash motion runs the engine is out of it.
void COrv7ObjAircraftNpc2::ForwardToFlightA(float fValue) {
  if (!m_pFlightEngine || IsCrashMotionRunning()) return;
  m_pFlightEngine->Update(fValue);
  // The base setters are named explicitly because the overrides in this class would write the pose
  // straight back into the engine.
  COrv7ObjAircraft::SetNextPosition(m_pFlightEngine->m_pose.m_vPosition);
  COrv7ObjAircraft::SetNextMatrix(m_pFlightEngine->m_pose.m_mtxRotation);
}
void COrv7ObjAircraftNpc2::ForwardToFlightB(float fValue) {
  if (m_pFlightEngine) m_pFlightEngine->SetBrakeInput(fValue);
}
void COrv7ObjAircraftNpc2::ForwardToFlightC(float fValue) {
  if (m_pFlightEngine) m_pFlightEngine->SetRollInput(fValue);
}

// ---- state machine

IOrv7AircraftNpcCommandState* COrv7ObjAircraftNpc2::GetCommandStateForKind(int32_t nKind) {
  switch (nKind) {
    case 0: return &m_stateCommandStraight;
    case 1: return &m_stateCommandLevel;
    case 2: return &m_stateCommandTurn;
    case 3: return &m_stateCommandBreak;
    case 4: return &m_stateCommandBarrel;
    case 5: return &m_stateCommandRoll;
    case 6: return &m_stateCommandYaw;
    case 7: return &m_stateCommandPitch;
    case 8: return &m_stateCommandSlalom;
    // All special kinds share one object, so ChangeCommandState sees no difference between kinds 9
    // and 10 and neither leaves nor re-enters the state. Negative kinds and those past the end
    // give null.
    default: return nKind >= 9 && nKind < kNpcCommandKinds ? &m_stateCommandSpecial : nullptr;
  }
}

void COrv7ObjAircraftNpc2::ChangeCommandState(IOrv7AircraftNpcCommandState* pNew) {
  if (pNew == m_pCommandState) return;
  IOrv7AircraftNpcCommandState* pOld = m_pCommandState;
  m_pCommandState = pNew;
  if (pOld) pOld->Exit();
  if (m_pCommandState != pNew) return;  // Exit switched on its own
  if (!m_pCommandState) {
    // The sub state hears of the end only when nothing follows; a direct change from one command
    // to another is not reported to it.
    if (m_pSubState) m_pSubState->OnChildEnd();
  } else {
    m_pCommandState->Enter();
  }
}

// Used when a higher level has already switched, so OnChildEnd goes to the sub state that is
// current by then. That sub state can receive the call before its own Enter.
void COrv7ObjAircraftNpc2::EndCommandState() {
  if (!m_pCommandState) return;
  IOrv7AircraftNpcCommandState* pOld = m_pCommandState;
  m_pCommandState = nullptr;
  pOld->Exit();
  if (!m_pCommandState) {
    if (m_pSubState) m_pSubState->OnChildEnd();
  } else {
    m_pCommandState->Enter();
  }
}

void COrv7ObjAircraftNpc2::ChangeSubState(IOrv7AircraftNpcSubState* pNew, bool bForce) {
  // A repeated request is ignored, so a main state may ask for the same sub state every frame
  // without restarting it; bForce makes it exit and enter again. Null on null still clears a
  // command state left running.
  if (pNew == m_pSubState && !bForce) {
    if (!pNew) ChangeCommandState(nullptr);
    return;
  }
  IOrv7AircraftNpcSubState* pOld = m_pSubState;
  m_pSubState = pNew;
  if (pOld) pOld->Exit();
  if (m_pSubState != pNew) return;  // Exit switched on its own
  // The handler may choose a new sub state, and that nested call enters it. The comparison with
  // pNew at the end keeps it from being entered here again.
  if (!m_pSubState && m_pCurrentState && !bForce) m_pCurrentState->OnChildEnd();
  EndCommandState();
  if (m_pSubState && m_pSubState == pNew) m_pSubState->Enter();
}

void COrv7ObjAircraftNpc2::ChangeState(IOrv7AircraftNpcState* pNew) {
  // Only a repeated non-null state returns early. Null on null continues, so leftover sub and
  // command states are ended even when no main state is set.
  if (pNew && pNew == m_pCurrentState) return;
  if (pNew != m_pCurrentState) {
    IOrv7AircraftNpcState* pOld = m_pCurrentState;
    m_pCurrentState = pNew;
    if (pOld) pOld->Exit();
    if (m_pCurrentState != pNew) return;  // Exit switched on its own
  }
  if (!m_pSubState) {
    ChangeCommandState(nullptr);
  } else {
    IOrv7AircraftNpcSubState* pOldSub = m_pSubState;
    m_pSubState = nullptr;
    pOldSub->Exit();
    if (!m_pSubState && m_pCurrentState) m_pCurrentState->OnChildEnd();
    EndCommandState();
    if (m_pSubState) m_pSubState->Enter();
  }
  // Enter comes last, when the lower levels of the old state are gone, so a sub state chosen
  // inside it is not torn down again. If a handler above switched the main state, the comparison
  // skips this one.
  if (m_pCurrentState && m_pCurrentState == pNew) m_pCurrentState->Enter();
}

}  // namespace ORV
