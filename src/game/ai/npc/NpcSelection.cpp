// The AI pilot's choice of its main state: the unit's order read, four selection results
// (avoidance, main mode, attack kind, evasion code) and the fixed-priority transitions.
#include <cmath>
#include <cstring>

#include "app/info/InfoTables.h"
#include "game/object/core/NpcFlightSpec.h"
#include "game/ai/ObjAircraftNpc2.h"
#include "game/object/core/NpcAiData.h"
#include "game/ai/npc/NpcMath.h"
#include "game/flight/FlightEngineNpc.h"
#include "game/flight/ObjDfmCircle.h"
#include "game/flight/ObjDfmNpc.h"
#include "game/mission/FlightMissionControl.h"
#include "game/mission/PlayMode.h"
#include "game/object/core/ObjManager.h"
#include "game/unit/UnitManager.h"

namespace ORV {

using namespace npc;

namespace {

uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t ReadU32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
float ReadF32(const uint8_t* p) {
  float v;
  std::memcpy(&v, p, 4);
  return v;
}

// Byte places of the order entries (flight entry of kind 2, formation entry of kind 3).
constexpr size_t kMovePoint = 520, kMoveSpeed = 548, kMovePath = 608, kMoveFlags = 600, kMoveTarget = 612, kMoveMode = 616, kMoveAction = 617;
constexpr size_t kEngageTarget = 300, kEngageAction = 304;

bool NoDfmReactions(int32_t nAction) { return nAction == 0 || nAction == 7 || nAction == 8 || nAction == 9; }

int32_t CurrentPlayType() {
  const int32_t nMission = COrv7PlayMode::GetCurrentMissionId();
  return nMission >= 0 ? COrv7MissionInformation::GetInstance().GetPlayType(nMission) : 0;
}

// Seconds to turn through an angle from a standing rate that ramps up at the acceleration to its
// limit (the limit alone without an acceleration; 0 without a limit).
float TurnFromRest(float fAngle, float fLimit, float fAccel) {
  if (!(fLimit > 0.0f)) return 0.0f;
  if (!(fAccel > 0.0f)) return fAngle / fLimit;
  const float fRamp = fLimit / fAccel;
  const float fRampAngle = 0.5f * fLimit * fRamp;
  if (fAngle <= fRampAngle) return std::sqrt(2.0f * fAngle / fAccel);
  return fRamp + (fAngle - fRampAngle) / fLimit;
}

// The frames between the floor test and the climb state's first request.
constexpr float kFloorReaction = 2.0f / 60.0f;

}  // namespace

void COrv7ObjAircraftNpc2::ReadUnitOrder() {
  m_order = NpcOrderSnapshot();
  const COrv7Unit* pUnit = COrv7UnitManager::GetInstance().GetUnit(m_nUnitId);
  if (!pUnit) return;
  m_order.nHasUnit = 1;
  m_order.fFloor = pUnit->m_fMinAltitude;
  m_order.fCeiling = pUnit->m_fMaxAltitude;
  const COrv7Unit_OrderBase& order = pUnit->m_mainOrder;
  const int32_t nKind = order.GetCurrentKind();
  if (nKind == COrv7Unit_OrderBase::kMove) {
    const uint8_t* p = order.GetCurrentData(nKind, COrv7Unit_OrderBase::kMoveBytes);
    if (!p) return;
    m_order.uKind = 2;
    m_order.uAction = p[kMoveAction];
    m_order.uMode = p[kMoveMode];
    m_order.uFlags = ReadU32(p + kMoveFlags);
    m_order.nHasTarget = ReadU16(p + kMoveTarget) != 0 ? 1 : 0;
    m_order.nIgnoreFloor = m_order.uMode == 1 && (m_order.uFlags & (1u << 23)) != 0 ? 1 : 0;
    const zylib::Vector4 v = {ReadF32(p + kMovePoint), ReadF32(p + kMovePoint + 4), ReadF32(p + kMovePoint + 8), 1.0f};
    if (std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z)) m_order.vFollow = v;
    const float fSpeed = ReadF32(p + kMoveSpeed);
    m_order.fSpeed = std::isfinite(fSpeed) ? fSpeed : 0.0f;
    m_order.nPathId = ReadU16(p + kMovePath);
    m_order.nPathSubId = ReadU16(p + kMovePath + 2);
    m_order.uTargetUnit = ReadU16(p + kMoveTarget);
    m_order.uTargetMember = ReadU16(p + kMoveTarget + 2);
  } else if (nKind == COrv7Unit_OrderBase::kEngage) {
    const uint8_t* p = order.GetCurrentData(nKind, COrv7Unit_OrderBase::kEngageBytes);
    if (!p) return;
    m_order.uKind = 3;
    m_order.uKind3Action = p[kEngageAction];
    m_order.nHasTarget = ReadU16(p + kEngageTarget) != 0 ? 1 : 0;
  } else if (nKind >= 0 && nKind < 255) {
    m_order.uKind = static_cast<uint8_t>(nKind);
  }
}

// ---- avoidance tests

bool COrv7ObjAircraftNpc2::TestTerrain() {
  const COrv7Obj_Dfm* pDfm = m_pDfm.get();
  if (!IsPlayerTarget() || (pDfm && (pDfm->m_uFlags & kDfmManoeuvres)) || !m_pSpec || !m_pFlightEngine) return false;
  const zylib::CZyLocator& e = m_pFlightEngine->m_pose;
  if (!m_nProbeHit) return e.m_vPosition.y - m_fGroundHeight < 100.0f;
  const zylib::Vector4 n = ToLocal(e.m_mtxRotation, m_vProbeNormal);
  const float fRoll = Atan2Tiny(n.x, n.y);
  const float fPitch = Atan2Tiny(n.z, std::sqrt(n.x * n.x + n.y * n.y));
  float fTime = 2.0f;
  if (m_pSpec->fRollRateLimit != 0.0f) fTime += std::fabs(fRoll) / m_pSpec->fRollRateLimit;
  if (m_pSpec->fPitchRateLimit != 0.0f) fTime += std::fabs(fPitch) / m_pSpec->fPitchRateLimit;
  return Length3(Sub3(m_vProbeHit, e.m_vPosition)) < Length3(m_vVelocity) * fTime;
}

bool COrv7ObjAircraftNpc2::TestFloor() const {
  const COrv7Obj_Dfm* pDfm = m_pDfm.get();
  if (m_order.nIgnoreFloor || (pDfm && (pDfm->m_uFlags & kDfmManoeuvres)) || !m_pSpec || !m_pFlightEngine ||
      !m_order.nHasUnit)
    return false;
  const zylib::Matrix34& m = m_pFlightEngine->m_pose.m_mtxRotation;
  const float fBank = BankOf(m);
  const float fPitch = std::asin(Clamp(m.row[2].y, -1.0f, 1.0f));
  // The climb state starts its rates from rest and the engine ramps them up: the wings first,
  // then the nose, each from a standstill.
  float fTime = kFloorReaction;
  fTime += TurnFromRest(std::fabs(fPitch), m_pSpec->fPitchRateLimit, m_pFlightEngine->GetRotRate0());
  fTime += TurnFromRest(std::fabs(fBank), m_pSpec->fRollRateLimit, m_pFlightEngine->GetRotRate1());
  return m_pFlightEngine->m_pose.m_vPosition.y - m_order.fFloor <= -(fTime * m_vVelocity.y);
}

bool COrv7ObjAircraftNpc2::TestCombatArea() {
  if (IsAnyFollowerActive() || m_pCurrentState == &m_stateMoveOnPath || m_pCurrentState == &m_stateMoveOnBezier)
    return false;
  const COrv7FlightMissionControl* pControl = COrv7FlightMissionControl::GetCurrent();
  if (!pControl || !m_pFlightEngine) return false;
  const float fMargin = CurrentPlayType() == 3 ? 0.0f : 2000.0f;
  const zylib::Vector4& p = m_pFlightEngine->m_pose.m_vPosition;
  if (pControl->GetAreaRectCount() == 0) {
    const float* b = pControl->m_afAreaBounds;
    return p.x < b[0] + fMargin || p.x > b[2] - fMargin || p.z < b[1] + fMargin || p.z > b[3] - fMargin;
  }
  bool bOut = false;
  float fNearest = 1.0e10f;
  for (int32_t i = 0; i < pControl->GetAreaRectCount(); ++i) {
    const COrv7FlightMissionControl::AreaRect& r = *pControl->GetAreaRect(i);
    const float c = std::cos(r.fAngle), s = std::sin(r.fAngle);
    const float dx = p.x - r.fX, dz = p.z - r.fZ;
    const float lx = dx * c - dz * s, lz = dx * s + dz * c;
    if (std::fabs(lx) >= r.fWidth * 0.5f - fMargin || std::fabs(lz) >= r.fDepth * 0.5f - fMargin) bOut = true;
    const float fLength = std::sqrt(lx * lx + p.y * p.y + lz * lz);
    if (fLength < fNearest) {
      fNearest = fLength;
      m_vAreaCentre = {r.fX, 0.0f, r.fZ, 1.0f};
    }
  }
  return bOut;
}

bool COrv7ObjAircraftNpc2::TestCentre() const {
  // The unit keeps no area radius yet: the test never holds.
  if (m_pCommandState == &m_stateCommandSpecial || !m_order.nHasUnit) return false;
  const float fRadius = -1.0f;
  if (fRadius < 0.0f) return false;
  return false;
}

bool COrv7ObjAircraftNpc2::TestCeiling() const {
  if (!m_order.nHasUnit || !m_pFlightEngine) return false;
  const COrv7FlightEngineNpc& e = *m_pFlightEngine;
  return e.m_pose.m_vPosition.y + e.m_speed * 0.5f * e.m_pose.m_mtxRotation.row[2].y > m_order.fCeiling;
}

void COrv7ObjAircraftNpc2::SelectAvoidance() {
  if (TestTerrain()) m_nAvoidance = kAvoidTerrain;
  else if (TestFloor()) m_nAvoidance = kAvoidFloor;
  else if (TestCombatArea()) m_nAvoidance = kAvoidArea;
  else if (TestCentre()) m_nAvoidance = kAvoidCentre;
  else if (TestCeiling()) m_nAvoidance = kAvoidCeiling;
  else m_nAvoidance = kAvoidNone;
}

void COrv7ObjAircraftNpc2::SelectMainMode() {
  if (m_pDfm && m_pDfm->IsIn(COrv7Obj_DfmNpc::State(&COrv7Obj_DfmNpc::StateManeuver))) {
    m_nMainMode = kModeIdle;
  } else if (m_order.uKind != 2) {
    if (m_order.uKind == 3) m_nMainMode = m_nLeaderValue != 0 ? kModeStopWithLeader : kModeStop;
    else m_nMainMode = kModeNone;
  } else if (m_order.uMode == 2) {
    m_nMainMode = kModePath;
  } else if (m_order.uAction == 12) {
    m_nMainMode = kModeBezier;
  } else if (m_order.uMode == 1 && (m_order.uFlags & (1u << 16)) != 0) {
    m_nMainMode = kModeWithObj;
  } else {
    m_nMainMode = kModeMove;
  }
}

void COrv7ObjAircraftNpc2::SelectAttack() {
  m_nAttackKind = 0;
  if (m_nAttackSuppressed) return;
  COrv7ObjBase* pTarget = GetTarget();
  if (IsFlatTurning() || !pTarget) return;
  const bool bAir = (pTarget->m_attribute.m_uFlags & COrv7Obj_Attribute::kAir) != 0;
  const bool bDfm = m_pDfm && (m_pDfm->m_uFlags & kDfmManoeuvres) != 0;
  const int32_t a = m_order.uKind == 2 ? m_order.uAction : -1;
  const int32_t a3 = m_order.uKind == 3 ? m_order.uKind3Action : -1;
  if (bAir) {
    if (bDfm || a == 1 || a3 == 1 || a3 == 5) m_nAttackKind = 1;
    else if (a == 2 || a == 13 || a3 == 2 || a3 == 7) m_nAttackKind = 2;
    else if (a == 13 || a3 == 7) m_nAttackKind = 3;
    return;
  }
  if (m_uBehaviour & kBehaveLevelBomb) m_nAttackKind = 4;
  else if (m_uBehaviour & kBehaveStrafe) m_nAttackKind = 5;
  else m_nAttackKind = 6;
}

bool COrv7ObjAircraftNpc2::IsEvasionAllowed() const {
  if (!m_pFlight || (m_pFlight->m_uFlags & 0x2u) == 0) return false;
  if (m_pCurrentState == &m_stateMoveOnPath || m_pCurrentState == &m_stateMoveOnBezier) return false;
  if (IsAnyFollowerActive()) return false;
  const int32_t a = GetAction();
  const int32_t a3 = m_order.uKind == 3 ? m_order.uKind3Action : -1;
  return a == 1 || a == 3 || a == 4 || a3 == 1 || a3 == 3;
}

int32_t COrv7ObjAircraftNpc2::ChooseEvasionCode() {
  const bool bPatterns = m_pDfm && (m_pDfm->m_uFlags & kDfmPatterns) != 0;
  if (!bPatterns || IsAnyFollowerActive() || NoDfmReactions(GetAction())) return 0;
  const auto has = [this](int32_t k) { return m_pPatterns && m_pPatterns->GetSet(k) != nullptr; };
  const auto threshold = [this](int32_t k) { return m_pPatterns ? m_pPatterns->GetTuning(2 * k - 9) : 0.0f; };
  float d = 1.0e10f;
  for (uint32_t i = 0; i < 4; ++i) {
    const COrv7ObjBase* p = m_pDfm->GetPursuerHandle(i) ? m_pDfm->GetPursuerHandle(i)->Get() : nullptr;
    if (p) d = std::fmin(d, Length3(Sub3(p->GetPosition(), GetPosition())));
  }
  const float f = m_life.GetDamagePercent() * 0.01f;
  const SNpcPilotTuning& t = NpcPilotTuning();
  int32_t nCode = 0;
  if (d >= t.fFarDistance) {
    if (has(6)) nCode = 6;
    for (int32_t k : {11, 13, 15})
      if (has(k) && threshold(k) <= f) nCode = k;
  } else {
    if (has(5)) nCode = 5;
    for (int32_t k : {10, 12, 14})
      if (has(k) && threshold(k) <= f + kTiny) nCode = k;
  }
  if (d < t.fNearDistance && has(16)) nCode = 16;
  return nCode;
}

void COrv7ObjAircraftNpc2::SelectEvasion() {
  const bool bPatterns = m_pDfm && (m_pDfm->m_uFlags & kDfmPatterns) != 0;
  const int32_t a = GetAction();
  const int32_t a3 = m_order.uKind == 3 ? m_order.uKind3Action : -1;
  const auto has = [this](int32_t k) { return m_pPatterns && m_pPatterns->GetSet(k) != nullptr; };
  // 1.
  if (bPatterns && !NoDfmReactions(a) && !IsAnyFollowerActive() && (m_anClass1Threat[0] || m_anMissileThreat[0])) {
    m_nEvasionCode = 9;
    return;
  }
  // 2, 3.
  const bool bThreats = IsEvasionAllowed() && !bPatterns && GetThreatCount() > 0;
  if (bThreats && m_anClass1Threat[0] && has(3)) {
    m_nEvasionCode = 3;
    return;
  }
  if (bThreats && m_anMissileThreat[0] && has(4)) {
    m_nEvasionCode = 4;
    return;
  }
  // 4.
  if (m_pFlight && (m_pFlight->m_uFlags & 0x1u) && (a == 1 || a == 3 || a3 == 1 || a3 == 3) && !bPatterns && has(1)) {
    if (const COrv7ObjManager* pManager = CurrentObjManager()) {
      for (int32_t i = 0; i < 16; ++i) {
        COrv7ObjBase* p = pManager->GetMemberSlotObj(i);
        if (!p || p == this || p->GetTarget() != this) continue;
        const zylib::Vector4 dir = Sub3(GetPosition(), p->GetPosition());
        if (std::fabs(dir.x) < kTiny && std::fabs(dir.y) < kTiny && std::fabs(dir.z) < kTiny) continue;
        if (Dot3(p->m_current.m_mtxRotation.row[2], NormalizeGuarded(dir)) > 0.97f) {
          m_nEvasionCode = 1;
          return;
        }
      }
    }
  }
  // 5.
  if (bPatterns && m_order.nHasTarget && m_order.uKind == 2 && m_order.uMode == 2) {
    m_nEvasionCode = 18;
    return;
  }
  // 6.
  if (bPatterns && !NoDfmReactions(a) && has(7)) {
    for (uint32_t i = 0; i < 4; ++i) {
      COrv7ObjBase* p = m_pDfm->GetPursuerHandle(i) ? m_pDfm->GetPursuerHandle(i)->Get() : nullptr;
      COrv7Obj_Dfm* pOther = p ? p->GetDfm() : nullptr;
      COrv7Obj_DfmCircle* pCircle = pOther ? pOther->GetCircle() : nullptr;
      if (pCircle && pCircle->IsReady()) {
        m_nEvasionCode = 7;
        return;
      }
    }
  }
  // 7.
  m_nEvasionCode = ChooseEvasionCode();
}

void COrv7ObjAircraftNpc2::ApplyTransitions(float /*fDelta*/) {
  if (m_pSubState == &m_stateActFlagCommand) return;
  const bool bPath = m_nMainMode == kModePath || m_nMainMode == kModeBezier;
  const bool bOverride = !bPath && m_nEvasionCode != 18;
  if (m_nAvoidance == kAvoidFloor && bOverride) {
    ChangeSubState(nullptr, true);
    ChangeCommandState(nullptr);
    ChangeState(&m_stateAvoidLowest);
    return;
  }
  if (m_nAvoidance == kAvoidTerrain && bOverride) {
    ChangeSubState(nullptr, true);
    ChangeCommandState(nullptr);
    ChangeState(&m_stateAvoidMesh);
    return;
  }
  if (const COrv7ObjManager* pManager = CurrentObjManager()) {
    COrv7ObjBase* pPlayer = pManager->GetPlayerObj();
    const COrv7Obj_Dfm* pDfm = pPlayer ? pPlayer->GetDfm() : nullptr;
    if (pDfm && (pDfm->m_uFlags & 0x1u) && !IsNpcModeOneOrTwo()) {
      ChangeState(&m_stateNone);
      return;
    }
  }
  // A climb off the floor runs to its end (it ends itself) unless terrain ahead takes over.
  if (m_pCurrentState == &m_stateAvoidLowest && bOverride) return;
  if (m_pCurrentState == &m_stateAvoidCombatArea || (m_nAvoidance == kAvoidArea && bOverride)) {
    ChangeState(&m_stateAvoidCombatArea);
    return;
  }
  if (m_nAvoidance == kAvoidCentre && !bPath && m_nMainMode != kModeWithObj && m_nEvasionCode != 18) {
    ChangeState(&m_stateAvoidCenter);
  } else if (m_nAvoidance == kAvoidCeiling && m_nMainMode != kModeWithObj) {
    ChangeState(&m_stateAvoidHighest);
  } else if (m_nMainMode == kModeIdle) {
    ChangeState(&m_stateNone);
  } else if (m_nMainMode == kModePath) {
    ChangeState(&m_stateMoveOnPath);
  } else if (m_nMainMode == kModeBezier) {
    ChangeState(&m_stateMoveOnBezier);
  } else if (m_nMainMode == kModeWithObj && m_nAttackKind != 1 && m_nAttackKind != 2) {
    ChangeState(&m_stateMoveWithObj);
  } else if (m_nEvasionCode >= 5 && m_nEvasionCode <= 18) {
    ChangeState(&m_stateAvoidDfm);
  } else if (m_nEvasionCode >= 1 && m_nEvasionCode <= 4) {
    ChangeState(&m_stateAvoidNormal);
  } else if (m_nAttackKind >= 1 && m_nAttackKind <= 3) {
    ChangeState(&m_stateAttackBack);
  } else if (m_nAttackKind == 6) {
    ChangeState(&m_stateAttackA2G);
  } else if (m_nAttackKind == 5) {
    ChangeState(&m_stateAttackStrafe);
  } else if (m_nAttackKind == 4) {
    ChangeState(&m_stateAttackLevelBomb);
  } else if (m_nMainMode == kModeMove) {
    ChangeState(&m_stateMove);
  } else if (m_nMainMode == kModeStop) {
    ChangeState(&m_stateStop);
  } else if (m_nMainMode == kModeStopWithLeader) {
    ChangeState(&m_stateStopWithLeader);
  } else {
    ChangeState(nullptr);
  }
}

}  // namespace ORV
