/*
 * Moves an AI aircraft by keeping the object's next pose, its owned flight engine and its DFM
 * component in step. Each logic tick holds the engine's speed, steps fire control and DFM, then
 * takes the pose from the DFM component or from the engine. The pose setters here copy their
 * result into the engine, so an outside placement moves both. The engine may be null, and the
 * methods check for that.
 */
#include "game/ai/ObjAircraftNpc2.h"

#include "game/ai/NpcFlightSpec.h"
#include "game/flight/FlightEngineNpc.h"
#include "game/flight/ObjDfmNpc.h"

namespace ORV {

namespace {
COrv7ObjAircraftNpc2::FlightEngineMaker g_pfnEngineMaker = nullptr;
constexpr float kKmh = 0.2777778f;
}  // namespace

void COrv7ObjAircraftNpc2::SetFlightEngineMaker(FlightEngineMaker pfnMaker) { g_pfnEngineMaker = pfnMaker; }
COrv7ObjAircraftNpc2::FlightEngineMaker COrv7ObjAircraftNpc2::GetFlightEngineMaker() { return g_pfnEngineMaker; }

COrv7ObjAircraftNpc2::COrv7ObjAircraftNpc2() {
  m_nKind = kObjKindAircraftNpc2;
  // The maker is read once, here, so it must be installed before the aircraft is constructed.
  if (g_pfnEngineMaker) AdoptFlightEngine(g_pfnEngineMaker());
  m_aoa.SetOwner(this);
  m_pDfm = std::make_unique<COrv7Obj_DfmNpc>();
  m_pDfm->SetOwner(this);
  m_fireControl.SetOwner(this);
}

COrv7ObjAircraftNpc2::~COrv7ObjAircraftNpc2() { delete m_pFlightEngine; }

COrv7Obj_Dfm* COrv7ObjAircraftNpc2::GetDfm() { return m_pDfm.get(); }

void COrv7ObjAircraftNpc2::AdoptFlightEngine(COrv7FlightEngineNpc* pEngine) {
  // Adopting the engine already held must do nothing, or it would be deleted and then kept as a
  // dangling pointer.
  if (pEngine == m_pFlightEngine) return;
  delete m_pFlightEngine;
  m_pFlightEngine = pEngine;
  if (m_pFlightEngine) m_pFlightEngine->SetOwner(this);
  // The new engine has its own pose, so the next engine-driven tick must copy the aircraft's pose
  // into it first.
  m_bEngineSeeded = false;
}

void COrv7ObjAircraftNpc2::BindComponents() {
  COrv7ObjAircraft::BindComponents();
  // The flight component's aircraft data carry no performance record yet: the engine flies on
  // the aircraft's own record or the default one.
  if (m_pFlight && m_pFlightEngine) m_pFlightEngine->SetSpec(m_pSpec ? m_pSpec : &DefaultNpcFlightSpec());
}

float COrv7ObjAircraftNpc2::GetCruiseSpeed() const {
  const NpcFlightSpec* pSpec = m_pFlightEngine ? m_pFlightEngine->m_pSpec : nullptr;
  // The record holds km/h and the result is m/s: 900 gives 250.
  return pSpec ? pSpec->fCruiseSpeed * kKmh : kDefaultCruise;
}

bool COrv7ObjAircraftNpc2::IsFlatTurning() const {
  const NpcFlightSpec* pSpec = m_pFlightEngine ? m_pFlightEngine->m_pSpec : nullptr;
  return pSpec && (pSpec->uFlags & NpcFlightSpec::kFlatYaw) != 0;
}

void COrv7ObjAircraftNpc2::Reset() {
  COrv7ObjAircraft::Reset();
  if (m_pFlightEngine) {
    m_pFlightEngine->Reset();
    m_pFlightEngine->SetSpeed(GetCruiseSpeed());
  }
  m_bEngineSeeded = false;
  m_aoa.Reset();
  if (m_pDfm) m_pDfm->Reset();
  m_fireControl.Reset();
  const void* pPath = nullptr;
  int32_t nEntry = -1;
  m_pFlightPath = GetUnitFlightPath(&pPath, &nEntry) ? pPath : nullptr;
}

void COrv7ObjAircraftNpc2::UpdateLogic(float fDelta, int32_t /*nWord*/) {
  // No pilot state holds a speed of its own: the cruise speed is held at full strength.
  if (m_pFlightEngine) m_pFlightEngine->HoldSpeed(1.0f, GetCruiseSpeed());
  m_fireControl.UpdateTimers(fDelta);
  m_fireControl.UpdateFiring(fDelta);
  if (m_pDfm) m_pDfm->Step(fDelta);
  if ((m_attribute.m_uControl & kControlHoldMovement) == 0) {
    if (m_pDfm && (m_pDfm->m_uFlags & COrv7Obj_DfmNpc::kPose) != 0) {
      // The component flies the aircraft: the engine follows its pose.
      COrv7ObjAircraftNpc2::SetNextPosition(m_pDfm->m_vPosition);
      COrv7ObjAircraftNpc2::Rotate(m_pDfm->m_vRotation, true);
      // The overrides above have already put the engine on this pose, so when the component lets
      // go the engine carries on from it without a fresh seed.
      m_bEngineSeeded = true;
    } else {
      UpdateFlightMotion(fDelta);
    }
    m_aoa.UpdateFromMotion(fDelta);
  }
  // Runs after the movement step, and also while movement is held.
  m_fireControl.FirePending();
}

void COrv7ObjAircraftNpc2::UpdateFlightMotion(float fDelta) {
  COrv7FlightEngineNpc* e = m_pFlightEngine;
  if (!e) return;
  // Seeding happens once after a reset or engine change; repeating it each tick would throw away
  // the engine's own integration.
  if (!m_bEngineSeeded) {
    e->m_pose.m_mtxRotation = m_current.m_mtxRotation;
    e->m_pose.m_vPosition = m_current.m_vPosition;
    m_bEngineSeeded = true;
  }
  const bool bInPlay = (m_life.m_uFlags & COrv7Obj_Life::kDeadMask) == 0;
  // A shot-down aircraft is moved by its crash motion, not by the engine.
  if (!bInPlay) return;
  e->Update(fDelta);
  // The base setters are named explicitly because the pose comes from the engine, so the
  // overrides' copy back into it is not needed.
  COrv7ObjAircraft::SetNextPosition(e->m_pose.m_vPosition);
  COrv7ObjAircraft::SetNextMatrix(e->m_pose.m_mtxRotation);
}

float COrv7ObjAircraftNpc2::GetMoveSpeed() { return m_pFlightEngine ? m_pFlightEngine->m_speed : 0.0f; }

void COrv7ObjAircraftNpc2::SetMoveSpeed(float fValue) {
  if (m_pFlightEngine) m_pFlightEngine->SetSpeed(fValue);
}

void COrv7ObjAircraftNpc2::SetNextPosition(const zylib::Vector4& v) {
  COrv7ObjAircraft::SetNextPosition(v);
  // Copies the stored result, not the argument, so the engine matches what the base class actually
  // kept.
  if (m_pFlightEngine) m_pFlightEngine->m_pose.m_vPosition = m_next.m_vPosition;
}

void COrv7ObjAircraftNpc2::Rotate(const zylib::Vector4& angles, bool bReset) {
  COrv7ObjAircraft::Rotate(angles, bReset);
  if (m_pFlightEngine) m_pFlightEngine->m_pose.m_mtxRotation = m_next.m_mtxRotation;
}

void COrv7ObjAircraftNpc2::SetNextMatrix(const zylib::Matrix34& m) {
  COrv7ObjAircraft::SetNextMatrix(m);
  if (m_pFlightEngine) m_pFlightEngine->m_pose.m_mtxRotation = m_next.m_mtxRotation;
}

void COrv7ObjAircraftNpc2::ForwardToFlightA(float fValue) {
  if (m_pFlightEngine) m_pFlightEngine->Update(fValue);
}
void COrv7ObjAircraftNpc2::ForwardToFlightB(float fValue) {
  if (m_pFlightEngine) m_pFlightEngine->SetBrakeInput(fValue);
}
void COrv7ObjAircraftNpc2::ForwardToFlightC(float fValue) {
  if (m_pFlightEngine) m_pFlightEngine->SetRollInput(fValue);
}

}  // namespace ORV
