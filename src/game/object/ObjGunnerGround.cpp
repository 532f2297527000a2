/*
 * Moves a scripted ground object toward a point or a script node. UpdateLogic runs the base step,
 * then ticks a state machine that goes from init to idle and, on an order, through walking and
 * braking back to idle. The walker supplies a steering point; the step functions read the pose in
 * m_current and write to m_next, so the move and the turn of one tick start from the same pose.
 */
#include "game/object/ObjGunnerGround.h"

#include <algorithm>
#include <cmath>

#include "engine/model/Actor.h"
#include "game/object/ObjPhysics.h"
#include "game/mission/ScriptPathWalker.h"

namespace ORV {

namespace {

constexpr float kDegree = 0.017453292f;

// Flattened, normalised; false when the vector has no horizontal length.
bool Flatten(float x, float z, zylib::Vector4* pOut) {
  const float l = std::sqrt(x * x + z * z);
  // Written negated so that a NaN length fails too. *pOut is left alone then, which is why callers
  // fill it with a fallback direction first.
  if (!(l > 0.0f)) return false;
  *pOut = {x / l, 0.0f, z / l, 0.0f};
  return true;
}

}  // namespace

COrv7ObjGunnerGround_ActionState::COrv7ObjGunnerGround_ActionState(COrv7ObjGunnerGround* pOwner,
                                                                   COrv7ScriptNodeRegistry* pRegistry)
    : m_pOwner(pOwner), m_pWalker(std::make_unique<COrv7ScriptPathWalker>(pRegistry)) {
  SetState(&COrv7ObjGunnerGround_ActionState::StateInit);
}

COrv7ObjGunnerGround_ActionState::~COrv7ObjGunnerGround_ActionState() = default;

void COrv7ObjGunnerGround_ActionState::Tick(float fDelta) {
  m_fDt = fDelta;
  Call(kFsmTick);
}

bool COrv7ObjGunnerGround_ActionState::MoveTo(float fSpeed, const zylib::Vector4& point, NameHash uNode) {
  if (!std::isfinite(fSpeed)) return false;
  if (uNode != 0) {
    if (!m_pWalker->SetRouteToNode(m_pOwner->m_current, m_pWalker->FindNode(uNode), 0)) return false;
  } else {
    if (!std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(point.z)) return false;
    m_pWalker->SetGoalPoint(point);
  }
  m_pOwner->SetGroundParamA(fSpeed);
  // An order given during a walk swaps goal and speed without restarting the state.
  if (!IsIn(&COrv7ObjGunnerGround_ActionState::StateMoveTo)) ChangeState(&COrv7ObjGunnerGround_ActionState::StateMoveTo);
  return true;
}

bool COrv7ObjGunnerGround_ActionState::IsMoving() const {
  return IsIn(&COrv7ObjGunnerGround_ActionState::StateMoveTo) || IsIn(&COrv7ObjGunnerGround_ActionState::StateBrake);
}

int32_t COrv7ObjGunnerGround_ActionState::StateInit(int32_t nEvent) {
  if (nEvent == kFsmTick) ChangeState(&COrv7ObjGunnerGround_ActionState::StateIdle);
  return 0;
}

int32_t COrv7ObjGunnerGround_ActionState::StateIdle(int32_t /*nEvent*/) { return 0; }

int32_t COrv7ObjGunnerGround_ActionState::StateMoveTo(int32_t nEvent) {
  if (nEvent != kFsmTick) return 0;
  // Uses the steering point left by the previous tick. On arrival neither the walker nor the turn
  // runs.
  if (m_pOwner->WalkStep(m_fDt, m_pWalker->GetSteeringPoint())) {
    ChangeState(&COrv7ObjGunnerGround_ActionState::StateBrake);
    return 0;
  }
  // Measured from m_next, the place WalkStep has just written, so the turn below aims at the
  // advanced point.
  m_pWalker->Step(m_fDt, m_pOwner->m_next, m_pOwner->GetMoveSpeed(), m_pOwner->m_fWalkLookahead);
  m_pOwner->TurnStep(m_fDt, m_pWalker->GetSteeringPoint(), false);
  return 0;
}

int32_t COrv7ObjGunnerGround_ActionState::StateBrake(int32_t nEvent) {
  if (nEvent == kFsmTick) {
    if (m_pOwner->BrakeStep(m_fDt)) ChangeState(&COrv7ObjGunnerGround_ActionState::StateIdle);
  } else if (nEvent == kFsmExit) {
    m_pOwner->SetMoveSpeed(0.0f);
  }
  return 0;
}

COrv7ObjGunnerGround::COrv7ObjGunnerGround() { m_nKind = kObjKindGunnerGround; }

COrv7ObjGunnerGround::~COrv7ObjGunnerGround() = default;

void COrv7ObjGunnerGround::UpdateLogic(float fDelta, int32_t nWord) {
  COrv7ObjGround::UpdateLogic(fDelta, nWord);
  if (m_pActionState) m_pActionState->Tick(fDelta);
}

void COrv7ObjGunnerGround::BindComponents() {
  m_pActionState = std::make_unique<COrv7ObjGunnerGround_ActionState>(this, COrv7ScriptPathWalker::MissionRegistry());
  COrv7ObjGround::BindComponents();
  if (m_nCategory == 4 || m_nCategory == 5 || m_nCategory == 6) {
    if (m_pScriptControl) {
      m_pScriptControl->m_nPhysicsType = m_nCategory == 6 ? 2 : 0;
      if (m_pScriptControl->m_pPhysics) m_pScriptControl->m_pPhysics->SetType(m_pScriptControl->m_nPhysicsType);
      m_pScriptControl->m_nWeaponCode = 5;
    }
    // With a step of 0.01 s a rate of 1000 adds up to 10 to the speed, nearly at once, while
    // category 6 gains 0.1.
    m_fWalkAccel = m_nCategory == 6 ? 10.0f : 1000.0f;
    m_fWalkDecel = 40.0f;
    m_fWalkLookahead = 10.0f;
  }
  // Borrowed from the actor, and cleared first so that a failed lookup leaves null and not the
  // pointer of an earlier bind.
  m_pMuzzleMatrix = nullptr;
  if (COrv7Actor* pActor = GetActor()) {
    zylib::Matrix44* pMatrix = nullptr;
    if (pActor->GetSlot(0) && pActor->GetAttachPointMatrix(0, &pMatrix, 64, -1, -1) > 0) m_pMuzzleMatrix = pMatrix;
  }
}

void COrv7ObjGunnerGround::Release() {
  COrv7ObjGround::Release();
  m_pActionState.reset();
}

// Moves along the object's own forward axis, not straight at the goal; TurnStep brings the axis
// round.
bool COrv7ObjGunnerGround::WalkStep(float fDelta, const zylib::Vector4& goal) {
  const zylib::Vector4& p = m_current.m_vPosition;
  const float dx = goal.x - p.x, dz = goal.z - p.z;
  const float d = std::sqrt(dx * dx + dz * dz);
  const zylib::Vector4& fwd = m_current.m_mtxRotation.row[2];
  zylib::Vector4 f = {0.0f, 0.0f, 1.0f, 0.0f};
  Flatten(fwd.x, fwd.z, &f);
  zylib::Vector4 g = f;
  if (d > 0.0f) Flatten(dx, dz, &g);
  // Exactly on the goal g stays f and the product is 1, so the walk goes on until the goal has
  // been passed.
  if (d < 5.0f && f.Dot3(g) < 0.0f) return true;
  if (m_fSpeed < m_fTargetSpeed) m_fSpeed = std::min(m_fSpeed + m_fWalkAccel * fDelta, m_fTargetSpeed);
  else if (m_fSpeed > m_fTargetSpeed) m_fSpeed = std::max(m_fSpeed - m_fWalkDecel * fDelta, m_fTargetSpeed);
  m_next.m_vPosition = {p.x + fwd.x * m_fSpeed * fDelta, p.y + fwd.y * m_fSpeed * fDelta,
                        p.z + fwd.z * m_fSpeed * fDelta, 1.0f};
  return false;
}

bool COrv7ObjGunnerGround::BrakeStep(float fDelta) {
  // The target speed is the upper bound: from 8 with target 3, deceleration 40 and a step of 0.1
  // s, the result 4 is cut to 3, and the next step gives exactly 0. The inner max keeps the bounds
  // in order, as std::clamp requires.
  m_fSpeed = std::clamp(m_fSpeed - m_fWalkDecel * fDelta, 0.0f, std::max(m_fTargetSpeed, 0.0f));
  const zylib::Vector4& p = m_current.m_vPosition;
  const zylib::Vector4& fwd = m_current.m_mtxRotation.row[2];
  m_next.m_vPosition = {p.x + fwd.x * m_fSpeed * fDelta, p.y + fwd.y * m_fSpeed * fDelta,
                        p.z + fwd.z * m_fSpeed * fDelta, 1.0f};
  return m_fSpeed == 0.0f;
}

void COrv7ObjGunnerGround::TurnStep(float fDelta, const zylib::Vector4& goal, bool bInstant) {
  const zylib::Vector4& p = m_current.m_vPosition;
  const zylib::Vector4& fwd = m_current.m_mtxRotation.row[2];
  zylib::Vector4 f = {0.0f, 0.0f, 1.0f, 0.0f};
  Flatten(fwd.x, fwd.z, &f);
  zylib::Vector4 g = f;
  Flatten(goal.x - p.x, goal.z - p.z, &g);
  if (bInstant) {
    // Keeps only the heading; the gradual turn below carries pitch and roll along.
    m_next.m_mtxRotation = YawRows(HeadingOf(g));
    return;
  }
  // Rounding can push the product just past 1, where acos gives NaN.
  float fAngle = std::acos(std::clamp(f.Dot3(g), -1.0f, 1.0f));
  fAngle = std::min(fAngle, m_fWalkTurnRate * kDegree * fDelta);
  // Facing +z with the goal at +x gives 1, a positive turn.
  if (f.z * g.x - f.x * g.z < 0.0f) fAngle = -fAngle;
  zylib::Matrix34 turned;
  turned.Multiply(m_current.m_mtxRotation, YawRows(fAngle));
  m_next.m_mtxRotation = turned;
}

}  // namespace ORV
