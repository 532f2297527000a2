// The pilot's avoidance states (floor, surface, ceiling, unit area, combat area, pursuers) and its
// movement and patrol states (None, paths, Bezier flight, station keeping, loiter).
#include <cmath>

#include "game/object/core/NpcFlightSpec.h"
#include "game/ai/ObjAircraftNpc2.h"
#include "game/flight/path/FlightPath.h"
#include "game/flight/path/FlightPathDataBase.h"
#include "game/ai/npc/NpcHolds.h"
#include "game/ai/npc/NpcMath.h"
#include "game/flight/FlightEngineNpc.h"
#include "game/flight/ObjDfm.h"
#include "game/mission/MissionData.h"
#include "game/mission/FlightMissionControl.h"
#include "game/object/core/ObjManager.h"
#include "game/unit/UnitManager.h"

namespace ORV {

using namespace npc;

namespace {

constexpr float kThirtyDegrees = 0.52359879f;
constexpr float kFortyFive = 0.785398185f;
constexpr float kFiveDegrees = 0.0872664601f;
constexpr float kFifteenDegrees = 0.261799395f;
constexpr float kClimbWindow = 2.5f;
constexpr float kJoinSpeed = 180.555557f;
constexpr float kLoiterSpeed = 138.888901f;
constexpr float kLoiterBank = 1.04719758f;
constexpr float kLinedUp = 0.97f;
constexpr float kLinedUpDistance = 1000.0f;

COrv7Unit* UnitOf(const COrv7ObjAircraftNpc2& npc) { return COrv7UnitManager::GetInstance().GetUnit(npc.m_nUnitId); }

zylib::EulerAngles PoseAngles(const COrv7FlightEngineNpc& e) {
  zylib::EulerAngles a;
  e.m_pose.GetEulerAngles(&a);
  return a;
}

// Starts a follower's move with the record's limits.
void StartBezier(COrv7ObjAircraftNpc2& npc, COrv7FlightEngineNpc& e, const zylib::Vector4& target) {
  const NpcFlightSpec& s = EngineSpec(e);
  npc.m_bezier.Start(PoseAngles(e), target, s.fAcceleration, s.fDeceleration, s.fMaxSpeed * kKmh);
}
void StartApproach(COrv7ObjAircraftNpc2& npc, COrv7FlightEngineNpc& e) {
  const NpcFlightSpec& s = EngineSpec(e);
  npc.m_relativePath.StartApproach(PoseAngles(e), s.fAcceleration, s.fDeceleration, s.fMaxSpeed * kKmh);
}

uint32_t PathPhase() {
  const COrv7FlightMissionControl* p = COrv7FlightMissionControl::GetCurrent();
  return p && p->GetPhase() > 0 ? static_cast<uint32_t>(p->GetPhase()) : 0u;
}

// How the aircraft stands to the start of the follower's path: the start sample, the horizontal
// distance to it, how squarely the nose points at it and how the path leads on from it (all 0
// without a path).
struct PathStart {
  zylib::Vector4 vStart = {0.0f, 0.0f, 0.0f, 1.0f};
  float fDistance = 0.0f;
  float fNose = 0.0f;
  float fAlong = 0.0f;
};
PathStart MeasurePathStart(const COrv7ObjAircraftNpc2& npc, const COrv7FlightEngineNpc& e) {
  PathStart m;
  const COrv7FlightPathBase* pPath = npc.m_relativePath.GetPath();
  SFlightPathKey key;
  if (!pPath || pPath->GetKeyCount() <= 0 || !pPath->CopyKeyAnchored(0, &key)) return m;
  m.vStart = {key.vPosition.x, key.vPosition.y, key.vPosition.z, 1.0f};
  const zylib::Vector4& p = e.m_pose.m_vPosition;
  const zylib::Vector4 D = {m.vStart.x - p.x, 0.0f, m.vStart.z - p.z, 0.0f};
  m.fDistance = Length3(D);
  const zylib::Vector4 Dn = NormalizeGuarded(D);
  const zylib::Vector4& f = e.m_pose.m_mtxRotation.row[2];
  m.fNose = Dot3(Dn, NormalizeGuarded({f.x, 0.0f, f.z, 0.0f}));
  m.fAlong = Dot3(NormalizeGuarded({key.vVelocity.x, 0.0f, key.vVelocity.z, 0.0f}), Dn);
  return m;
}

// Wings level: true once the bank is within the window (the roll input is set while outside one
// degree).
bool LevelWings(COrv7FlightEngineNpc& e, float fWindow) {
  const float fBank = BankOf(e.m_pose.m_mtxRotation);
  SetBankHold(e, 1.0f, 0.0f);
  if (std::fabs(fBank) <= kDegree) return true;
  e.SetRollInput(1.0f);
  return std::fabs(BankOf(e.m_pose.m_mtxRotation)) < fWindow;
}

}  // namespace

zylib::Vector4 COrv7ObjAircraftNpc2::GetFormationOffset() const {
  const COrv7MissionData* pData = COrv7MissionData::GetInstance();
  const SOrv7MemberFormationOffset* f = pData ? pData->GetMemberFormationOffset(m_nUnitId, m_nMemberIndex) : nullptr;
  if (!f || !std::isfinite(f->vOffset.x) || !std::isfinite(f->vOffset.y) || !std::isfinite(f->vOffset.z))
    return {0.0f, 0.0f, 0.0f, 0.0f};
  return {f->vOffset.x, f->vOffset.y, f->vOffset.z, 0.0f};
}

// ---- None

void COrv7AircraftNpcStateNone::Update() {
  COrv7FlightEngineNpc* e = GetEngine();
  COrv7ObjAircraftNpc2* pNpc = GetOwner();
  if (!e || !pNpc) return;
  e->HoldSpeed(1.0f, MaxSpeed(*e));
  if (m_nPhase == 0) {
    SetBankHold(*e, 1.0f, 0.0f);
    if (std::fabs(BankOf(e->m_pose.m_mtxRotation)) <= kDegree) m_nPhase = 1;
    else e->SetRollInput(1.0f);
    e->HoldSpeed(1.0f, pNpc->GetCruiseSpeed());
    return;
  }
  SetPitchHold(*e, 1.0f, 0.0f);
}

// ---- AvoidLowest

void COrv7AircraftNpcStateAvoidLowest::Enter() {
  m_nPhase = 0;
  m_fElapsed = 0.0f;
  if (COrv7FlightEngineNpc* e = GetEngine()) e->m_pitchRate = e->m_rollRate = 0.0f;
}
void COrv7AircraftNpcStateAvoidLowest::Exit() {}
void COrv7AircraftNpcStateAvoidLowest::OnChildEnd() {}

void COrv7AircraftNpcStateAvoidLowest::Update() {
  COrv7FlightEngineNpc* e = GetEngine();
  if (!e) return;
  switch (m_nPhase) {
    case 0:
      if (LevelWings(*e, kThirtyDegrees)) {
        m_nPhase = 1;
        m_fElapsed = 0.0f;
      }
      return;
    case 1:
      SetPitchHold(*e, -1.0f, -kThirtyDegrees);
      if (std::fabs(e->m_pitchTurnAngle) <= kDegree) m_nPhase = 2;
      else e->SetPitchInput(-1.0f);
      if (m_fElapsed > kClimbWindow) {
        m_nPhase = 0;
        m_fElapsed = 0.0f;
      }
      return;
    default:
      if (m_fElapsed > kClimbWindow) {
        m_nPhase = 0;
        GetOwner()->ChangeState(nullptr);
      }
      return;
  }
}

// ---- AvoidMesh

void COrv7AircraftNpcStateAvoidMesh::Enter() {
  m_nPhase = 0;
  if (COrv7FlightEngineNpc* e = GetEngine()) e->m_pitchRate = e->m_rollRate = 0.0f;
}
void COrv7AircraftNpcStateAvoidMesh::Exit() {}
void COrv7AircraftNpcStateAvoidMesh::OnChildEnd() {}

void COrv7AircraftNpcStateAvoidMesh::Update() {
  COrv7ObjAircraftNpc2* pNpc = GetOwner();
  COrv7FlightEngineNpc* e = GetEngine();
  if (!pNpc || !e) return;
  const zylib::Vector4 w = pNpc->m_nProbeHit ? pNpc->m_vProbeNormal : pNpc->m_vGroundNormal;
  const zylib::Vector4 n = ToLocal(pNpc->m_current.m_mtxRotation, {w.x, w.y, w.z, 0.0f});
  const float a = -Atan2Tiny(n.x, n.y);
  const float el = Atan2Tiny(n.z, std::sqrt(n.x * n.x + n.y * n.y));
  if (m_nPhase == 0) {
    if (std::fabs(a) < kThirtyDegrees) {
      m_nPhase = 1;
    } else {
      e->m_rollTurnGain = 1.0f;
      e->m_rollTurnAngle = a;
    }
    return;
  }
  if (el > kFortyFive) {
    m_nPhase = 0;
    pNpc->ChangeState(nullptr);
    return;
  }
  e->m_pitchTurnGain = 1.0f;
  e->m_pitchTurnAngle = el;
}

// ---- AvoidHighest

void COrv7AircraftNpcStateAvoidHighest::Enter() { m_nPhase = 0; }
void COrv7AircraftNpcStateAvoidHighest::Exit() {}
void COrv7AircraftNpcStateAvoidHighest::OnChildEnd() {}

void COrv7AircraftNpcStateAvoidHighest::Update() {
  COrv7ObjAircraftNpc2* pNpc = GetOwner();
  COrv7FlightEngineNpc* e = GetEngine();
  if (!pNpc || !e) return;
  const float fBand = pNpc->m_order.fCeiling - pNpc->m_order.fFloor;
  switch (m_nPhase) {
    case 0:
      if (LevelWings(*e, kFiveDegrees)) m_nPhase = 1;
      return;
    case 1:
      SetPitchHold(*e, 1.0f, fBand < 1000.0f ? kFiveDegrees : kFortyFive);
      if (std::fabs(e->m_pitchTurnAngle) <= kDegree) m_nPhase = 2;
      else e->SetPitchInput(1.0f);
      return;
    default:
      if (fBand > 1000.0f) e->HoldSpeed(1.0f, MaxSpeed(*e));
      if (pNpc->GetPosition().y < (pNpc->m_order.fCeiling + pNpc->m_order.fFloor) * 0.5f) pNpc->ChangeState(nullptr);
      return;
  }
}

// ---- AvoidCenter

void COrv7AircraftNpcStateAvoidCenter::Enter() { m_nPhase = 0; }
void COrv7AircraftNpcStateAvoidCenter::Exit() {
  if (COrv7ObjAircraftNpc2* pNpc = GetOwner()) pNpc->m_bezier.Reset();
}
void COrv7AircraftNpcStateAvoidCenter::OnChildEnd() {}

void COrv7AircraftNpcStateAvoidCenter::Update() {
  COrv7ObjAircraftNpc2* pNpc = GetOwner();
  COrv7FlightEngineNpc* e = GetEngine();
  if (!pNpc || !e) return;
  const COrv7Unit* pUnit = UnitOf(*pNpc);
  // Without a unit area there is nothing to return to.
  if (!pUnit || pUnit->m_fAreaRadius < 0.0f) {
    pNpc->ChangeState(nullptr);
    return;
  }
  const zylib::Vector4& c = pUnit->m_current.m_vPosition;
  const zylib::Vector4 d = Sub3(e->m_pose.m_vPosition, c);
  if (pUnit->m_fAreaRadius * pUnit->m_fAreaRadius > Dot3(d, d)) {
    pNpc->ChangeState(nullptr);
    return;
  }
  if (pNpc->IsFlatTurning()) {
    float fCos = 0.0f;
    pNpc->SteerToLocator(pUnit->m_current, 0.0f, &fCos, nullptr, 1.0f, 1.0f, true, true);
    return;
  }
  switch (m_nPhase) {
    case 0: {
      const bool bClimb = pNpc->GetPosition().y > c.y;
      e->HoldSpeed(1.0f, FurtherSpeed(*e));
      if (pNpc->TurnTowardPoint(c, 1.0f, false, bClimb)) m_nPhase = 1;
      return;
    }
    case 1:
      e->RollToBank(1.0f, 0.0f);
      if (std::fabs(BankOf(e->m_pose.m_mtxRotation)) <= kFifteenDegrees) {
        StartBezier(*pNpc, *e, c);
        m_nPhase = 2;
      }
      return;
    default:
      if (pNpc->m_bezier.IsArrived()) pNpc->ChangeState(nullptr);
      return;
  }
}

// ---- AvoidCombatArea

void COrv7AircraftNpcStateAvoidCombatArea::Enter() {}
void COrv7AircraftNpcStateAvoidCombatArea::Exit() {}
void COrv7AircraftNpcStateAvoidCombatArea::OnChildEnd() {}
void COrv7AircraftNpcStateAvoidCombatArea::Update() {
  COrv7ObjAircraftNpc2* pNpc = GetOwner();
  if (pNpc && pNpc->TurnTowardPoint(pNpc->m_vAreaCentre, 1.0f, false, true)) pNpc->ChangeState(nullptr);
}

// ---- AvoidDfm

void COrv7AircraftNpcStateAvoidDfm::Enter() {
  m_nPhase = 0;
  m_fElapsed = 0.0f;
  COrv7ObjAircraftNpc2* pNpc = GetOwner();
  if (!pNpc || pNpc->m_relativePath.HasPath()) return;
  pNpc->m_nEvasionCounter = 0;
  if (pNpc->m_order.uKind == 3 && pNpc->m_order.nPathId != 0) {
    const COrv7FlightPathDataBase* pBase = COrv7FlightPathDataBase::GetInstance();
    if (const COrv7FlightPath* pPath = pBase ? pBase->GetRandomPathForPhase(PathPhase(), pNpc->m_order.nPathId) : nullptr) {
      pNpc->m_relativePath.SetPath(pPath);
      return;
    }
  }
  pNpc->ChangeSubState(&pNpc->m_stateActCommand);
  m_nPhase = 5;
}

void COrv7AircraftNpcStateAvoidDfm::Exit() {
  if (COrv7ObjAircraftNpc2* pNpc = GetOwner()) pNpc->m_relativePath.Reset();
}

void COrv7AircraftNpcStateAvoidDfm::OnChildEnd() {
  COrv7ObjAircraftNpc2* pNpc = GetOwner();
  if (!pNpc || m_nPhase != 5) return;
  pNpc->m_nEvasionCode = pNpc->ChooseEvasionCode();
  pNpc->ChangeSubState(&pNpc->m_stateActCommand);
}

void COrv7AircraftNpcStateAvoidDfm::Update() {
  COrv7ObjAircraftNpc2* pNpc = GetOwner();
  COrv7FlightEngineNpc* e = GetEngine();
  if (!pNpc || !e) return;
  const PathStart s = MeasurePathStart(*pNpc, *e);
  switch (m_nPhase) {
    case 0:
      m_nPhase = s.fAlong > 0.0f && s.fNose >= kLinedUp && s.fDistance >= kLinedUpDistance ? 2 : 1;
      return;
    case 1:
      e->HoldSpeed(1.0f, kJoinSpeed);
      if (pNpc->TurnTowardPoint(s.vStart, 1.0f, true, false)) m_nPhase = 2;
      return;
    case 2:
      SetPitchHold(*e, 1.0f, 0.0f);
      m_nPhase = 3;
      return;
    case 3:
      StartApproach(*pNpc, *e);
      m_nPhase = 4;
      return;
    case 4:
      if (pNpc->m_relativePath.IsFinished()) {
        m_nPhase = 5;
        pNpc->m_nEvasionCode = pNpc->ChooseEvasionCode();
        pNpc->ChangeSubState(&pNpc->m_stateActCommand);
      }
      return;
    default:
      return;
  }
}

// ---- Avoid

void COrv7AircraftNpcStateAvoidNormal::Enter() {
  if (COrv7ObjAircraftNpc2* pNpc = GetOwner()) pNpc->ChangeSubState(&pNpc->m_stateActCommand);
}
void COrv7AircraftNpcStateAvoidNormal::OnChildEnd() { Enter(); }
void COrv7AircraftNpcStateAvoidNormal::Update() {}
void COrv7AircraftNpcStateAvoidNormal::Exit() {}

// ---- MoveOnPath

void COrv7AircraftNpcStateMoveOnPath::Enter() {
  COrv7ObjAircraftNpc2* pNpc = GetOwner();
  if (!pNpc || pNpc->m_relativePath.IsActive() || pNpc->m_order.uKind != 2) return;
  const COrv7FlightPathDataBase* pBase = COrv7FlightPathDataBase::GetInstance();
  if (!pBase) return;
  const bool bNamed = (pNpc->m_order.uFlags & (1u << 11)) != 0;
  const COrv7FlightPath* pPath = bNamed ? pBase->FindPathForPhase(PathPhase(), pNpc->m_order.nPathId, pNpc->m_order.nPathSubId)
                                        : pBase->GetRandomPathForPhase(PathPhase(), pNpc->m_order.nPathId);
  if (!pPath) return;
  if (bNamed) {
    pNpc->m_relativePath.StartOnPath(pPath);
    m_nPhase = 4;
  } else {
    pNpc->m_relativePath.SetPath(pPath);
    m_nPhase = 0;
  }
}

void COrv7AircraftNpcStateMoveOnPath::Exit() {
  if (COrv7ObjAircraftNpc2* pNpc = GetOwner()) pNpc->m_relativePath.Reset();
}
void COrv7AircraftNpcStateMoveOnPath::OnChildEnd() {}

void COrv7AircraftNpcStateMoveOnPath::Update() {
  COrv7ObjAircraftNpc2* pNpc = GetOwner();
  COrv7FlightEngineNpc* e = GetEngine();
  if (!pNpc || !e) return;
  const PathStart s = MeasurePathStart(*pNpc, *e);
  switch (m_nPhase) {
    case 0:
      m_nPhase = s.fAlong >= 0.0f && s.fNose >= kLinedUp && s.fDistance >= kLinedUpDistance ? 2 : 1;
      return;
    case 1:
      e->HoldSpeed(1.0f, kJoinSpeed);
      if (pNpc->TurnTowardPoint(s.vStart, 1.0f, false, e->m_pose.m_vPosition.y > s.vStart.y)) m_nPhase = 2;
      return;
    case 2:
      e->RollToBank(1.0f, 0.0f);
      SetPitchHold(*e, 1.0f, 0.0f);
      m_nPhase = 3;
      return;
    case 3:
      if (pNpc->m_relativePath.HasPath()) {
        StartApproach(*pNpc, *e);
        m_nPhase = 4;
      }
      return;
    default:
      if (pNpc->m_relativePath.IsFinished()) pNpc->ChangeState(nullptr);
      return;
  }
}

// ---- MoveOnBezier

void COrv7AircraftNpcStateMoveOnBezier::Enter() {
  COrv7ObjAircraftNpc2* pNpc = GetOwner();
  if (!pNpc || pNpc->m_bezier.IsActive()) return;
  m_vPoint = {0.0f, 0.0f, 0.0f, 1.0f};
  if (pNpc->m_order.uKind == 2) m_vPoint = pNpc->m_order.vFollow;
  m_nPhase = 0;
  m_fElapsed = 0.0f;
}

void COrv7AircraftNpcStateMoveOnBezier::Exit() {
  if (COrv7ObjAircraftNpc2* pNpc = GetOwner()) pNpc->m_bezier.Reset();
}

void COrv7AircraftNpcStateMoveOnBezier::Update() {
  COrv7ObjAircraftNpc2* pNpc = GetOwner();
  COrv7FlightEngineNpc* e = GetEngine();
  if (!pNpc || !e) return;
  switch (m_nPhase) {
    case 0: {
      const COrv7ObjManager* pManager = CurrentObjManager();
      COrv7ObjBase* pPlayer = pManager ? pManager->GetPlayerObj() : nullptr;
      const COrv7Obj_Dfm* pDfm = pPlayer ? pPlayer->GetDfm() : nullptr;
      if (pDfm && (pDfm->m_uFlags & 0x2u) != 0 && pPlayer->GetTarget() == pNpc)
        e->HoldSpeed(1.0f, NpcPilotTuning().fPursuedEvasionSpeed);
      else
        e->HoldSpeed(1.0f, FurtherSpeed(*e));
      const bool bTurned = pNpc->TurnTowardPoint(m_vPoint, 1.0f, false, e->m_pose.m_vPosition.y > m_vPoint.y);
      if (bTurned || m_fElapsed > 30.0f) m_nPhase = 1;
      return;
    }
    case 1:
      if (e->RollToBank(pNpc->GetControlFactor(), 0.0f)) m_nPhase = 2;
      return;
    case 2:
      if (PitchToAngle(*e, pNpc->GetControlFactor(), 0.0f)) m_nPhase = 3;
      return;
    case 3:
      StartBezier(*pNpc, *e, m_vPoint);
      m_nPhase = 4;
      return;
    default:
      if (pNpc->m_bezier.IsArrived()) pNpc->ChangeState(nullptr);
      return;
  }
}

// ---- Move, MoveWithObj, StopWithLeader: station keeping

void COrv7AircraftNpcStateMove::Enter() {}
void COrv7AircraftNpcStateMove::Exit() {}
void COrv7AircraftNpcStateMove::OnChildEnd() {}
void COrv7AircraftNpcStateMove::Update() {
  COrv7ObjAircraftNpc2* pNpc = GetOwner();
  const COrv7Unit* pUnit = pNpc ? UnitOf(*pNpc) : nullptr;
  if (!pUnit || pNpc->m_order.uKind != 2) return;
  zylib::CZyLocator target = pUnit->m_current;
  const float fFloor = pUnit->m_fReferenceHeight + 100.0f;
  if (target.m_vPosition.y < fFloor) target.m_vPosition.y = fFloor;
  const zylib::Vector4 f = pNpc->GetFormationOffset();
  const zylib::Vector4 offset = {-f.x, f.y, -f.z, 0.0f};
  float c = 0.0f;
  pNpc->SteerToLocator(target, pNpc->m_order.fSpeed * kKmh, &c, &offset, 1.0f, pNpc->GetControlFactor(), true, true);
}

void COrv7AircraftNpcStateMoveWithObj::Enter() {}
void COrv7AircraftNpcStateMoveWithObj::Exit() {}
void COrv7AircraftNpcStateMoveWithObj::OnChildEnd() {}
void COrv7AircraftNpcStateMoveWithObj::Update() {
  COrv7ObjAircraftNpc2* pNpc = GetOwner();
  if (!pNpc || pNpc->m_order.uKind != 2) return;
  const NpcOrderSnapshot& o = pNpc->m_order;
  COrv7ObjBase* pObj = nullptr;
  if ((o.uFlags & (1u << 17)) != 0) {
    const COrv7ObjManager* pManager = CurrentObjManager();
    COrv7ObjBase* pPlayer = pManager ? pManager->GetPlayerObj() : nullptr;
    pObj = pPlayer ? pPlayer->GetTarget() : nullptr;
  } else if (o.uTargetUnit == 0xFFFE && o.uTargetMember == 0xFFFE) {
    const COrv7Unit* pUnit = UnitOf(*pNpc);
    pObj = pUnit ? pUnit->GetHeldObject() : nullptr;
  } else if (const COrv7Unit* pUnit = COrv7UnitManager::GetInstance().GetUnit(o.uTargetUnit)) {
    pObj = pUnit->GetMemberObj(o.uTargetMember);
  }
  if (!pObj) return;
  const zylib::Vector4 offset = {o.vFollow.x, o.vFollow.y, o.vFollow.z, 0.0f};
  float c = 0.0f;
  pNpc->SteerToLocator(pObj->m_current, pObj->GetMoveSpeed(), &c, &offset, 1.0f, pNpc->GetControlFactor(), true, false);
}

void COrv7AircraftNpcStateStopWithLeader::Enter() {}
void COrv7AircraftNpcStateStopWithLeader::Exit() {}
void COrv7AircraftNpcStateStopWithLeader::OnChildEnd() {}
void COrv7AircraftNpcStateStopWithLeader::Update() {
  COrv7ObjAircraftNpc2* pNpc = GetOwner();
  const COrv7Unit* pUnit = pNpc ? UnitOf(*pNpc) : nullptr;
  COrv7ObjBase* pLeader = pUnit ? pUnit->GetMemberObj(0) : nullptr;
  if (!pLeader) return;
  const zylib::Vector4 f = pNpc->GetFormationOffset();
  const zylib::Vector4 offset = {f.x, f.y, f.z, 0.0f};
  float c = 0.0f;
  pNpc->SteerToLocator(pLeader->m_current, pLeader->GetMoveSpeed(), &c, &offset, 1.0f, pNpc->GetControlFactor(), true,
                       true);
}

// ---- Stop: the loiter

void COrv7AircraftNpcStateStop::Enter() { m_nPhase = 0; }
void COrv7AircraftNpcStateStop::Exit() {}
void COrv7AircraftNpcStateStop::OnChildEnd() {}
void COrv7AircraftNpcStateStop::Update() {
  COrv7ObjAircraftNpc2* pNpc = GetOwner();
  COrv7FlightEngineNpc* e = GetEngine();
  if (!pNpc || !e) return;
  const float k = pNpc->GetControlFactor();
  const float b = pNpc->IsFlatTurning() ? EngineSpec(*e).fFlatTurnYaw : kLoiterBank;
  switch (m_nPhase) {
    case 0: {
      const bool bPitch = PitchToAngle(*e, k, 0.0f);
      const bool bRoll = e->RollToBank(k, 0.0f);
      if (bPitch && bRoll) m_nPhase = 1;
      break;
    }
    case 1:
      if (e->RollToBank(k, -b)) m_nPhase = 2;
      break;
    default: {
      const COrv7Unit* pUnit = UnitOf(*pNpc);
      if (!pUnit) break;
      const zylib::Vector4& p = e->m_pose.m_vPosition;
      const zylib::Vector4& P = pUnit->m_current.m_vPosition;
      const zylib::Vector4 D = NormalizeGuarded({P.x - p.x, 0.0f, P.z - p.z, 0.0f});
      const zylib::Vector4& f = e->m_pose.m_mtxRotation.row[2];
      if (Dot3(D, {f.x, 0.0f, f.z, 0.0f}) < 0.95f) e->m_fYawBias += k;
      break;
    }
  }
  e->HoldSpeed(k, kLoiterSpeed);
}

}  // namespace ORV
