/*
 * Measures how far the motion rotation has turned from the current pose, converts that angle to a
 * rate and eases two loads towards it.
 */
#include "game/object/ObjAOA.h"

#include <algorithm>
#include <cmath>

#include "core/math/Matrix.h"
#include "game/object/ObjAircraftNpc.h"
#include "game/flight/FlightEngineNpc.h"
#include "game/flight/ObjDfm.h"

namespace ORV {

namespace {
// Moves the load towards the rate's target by at most the step; a zero rate limit leaves the
// target at 0.
void Follow(float* pLoad, float fRate, float fLimit) {
  // Half the rate limit already asks for full load: a rate of 0.25 against a limit of 1 targets
  // 0.5, and a load of 0.2 moves to 0.3.
  const float target = fLimit != 0.0f ? fRate / fLimit * 2.0f * COrv7Obj_AOA::kMaxLoad : 0.0f;
  float& f = *pLoad;
  if (std::fabs(target - f) < COrv7Obj_AOA::kStep) {
    f = target;
  } else {
    f += target > f ? COrv7Obj_AOA::kStep : -COrv7Obj_AOA::kStep;
  }
  // Turning the negative way gives a negative target, which ends at 0 here.
  f = std::clamp(f, 0.0f, COrv7Obj_AOA::kMaxLoad);
}
}  // namespace

COrv7Obj_AOA::~COrv7Obj_AOA() = default;

void COrv7Obj_AOA::Update(float fDelta) {
  COrv7ObjAircraftNpc* p = COrv7ObjAircraftNpc::Cast(m_pOwner);
  if (!p || !p->GetFlightEngine() || !(fDelta > 0.0f)) return;
  zylib::Matrix34 inverse = p->m_current.GetMatrix();
  inverse.Invert();
  const zylib::Vector4 u = inverse.RotateVector(p->GetMotionMatrix().row[1]);
  // Leaning of the motion's row 1 along the pose's z axis, per second.
  const float pitch = std::atan2(u.z, std::sqrt(u.x * u.x + u.y * u.y)) / fDelta;
  Follow(&m_fPitchLoad, pitch, p->GetFlightEngine()->GetRotRate0());
  const float turn = std::atan2(u.x, std::sqrt(u.z * u.z + u.y * u.y)) / fDelta;
  Follow(&m_fTurnLoad, turn, p->GetFlightEngine()->GetRotRate1());
}

void COrv7Obj_AOA::UpdateFromMotion(float fDelta) {
  COrv7ObjAircraftNpc* p = COrv7ObjAircraftNpc::Cast(m_pOwner);
  if (!p) return;
  // Copied before the early returns, so the motion rotation stays current even when the loads are
  // held.
  p->GetMotionMatrix() = p->m_next.GetMatrix();
  if (p->m_life.m_uFlags & COrv7Obj_Life::kDeadMask) return;
  if (p->IsFlatTurning()) return;
  if (const COrv7Obj_Dfm* pDfm = p->GetDfm(); pDfm && (pDfm->m_uFlags & 0x40u)) return;
  Update(fDelta);
}

}  // namespace ORV
