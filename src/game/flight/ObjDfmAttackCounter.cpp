/*
 * Computes a position and rotation for an owner during an attack, leaving it to the caller to
 * apply them. A Begin call snapshots the owner's pose and velocity and the target's motion; Update
 * then moves the result along that stored velocity and steps the phase. The locked path goes
 * kLocked, kTurnBack, kDone and steers the rotation, while the free path goes kFree, kFreeEnding,
 * kDone and keeps the rotation from Begin. Lock moves a counter from the free path to the locked
 * one.
 */
#include "game/flight/ObjDfmAttackCounter.h"

#include <algorithm>
#include <cmath>

#include "core/math/Rotation.h"
#include "game/flight/ObjAutoMove.h"
#include "game/camera/CameraGameDirector.h"
#include "game/flight/DfmTuning.h"
#include "game/flight/ObjDfm.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjWorld.h"
#include "game/object/core/PlayerPlaneReadings.h"

namespace ORV {

using zylib::Vector4;

namespace {

bool Tiny(float f) { return std::fabs(f) < zylib::kTinyThreshold; }
float Atan2OrZero(float y, float x) { return Tiny(y) && Tiny(x) ? 0.0f : std::atan2(y, x); }
float General(int32_t nPosition) { return GetDfmTuningTable().afGeneral[nPosition]; }

// v in the axes of the rotation rows (their transpose applied).
Vector4 ToLocal(const zylib::Matrix34& m, const Vector4& v) {
  const auto dot = [&](const Vector4& r) { return v.x * r.x + v.y * r.y + v.z * r.z; };
  return {dot(m.row[0]), dot(m.row[1]), dot(m.row[2]), 0.0f};
}

}  // namespace

Vector4 DfmAnglesOfRows(const Vector4* r) {
  // The clamp matters because rounding can push a unit row slightly past 1, where asin gives NaN.
  // For a nose straight up, forward (0, 1, 0), pitch is -90 degrees, and yaw and roll are both 0.
  return {-std::asin(std::clamp(r[2].y, -1.0f, 1.0f)), Atan2OrZero(r[2].x, r[2].z), Atan2OrZero(r[0].y, r[1].y),
          0.0f};
}

COrv7Obj_DfmAttackCounter::COrv7Obj_DfmAttackCounter() { Reset(); }

void COrv7Obj_DfmAttackCounter::Reset() {
  // Only x, y and z are cleared, so m_vPosition keeps its w of 1.
  for (Vector4* v : {&m_vPosition, &m_vRotation, &m_vAttackDir, &m_vLockedRotation, &m_vTurnStart})
    v->x = v->y = v->z = 0.0f;
  m_nPhase = kNone;
  m_phaseTimer.StartCountUp(0);
  m_freeTimer.StartCountUp(0);
  m_bTurned = 0;
  m_hTargetOverride = COrv7ObjHandle();
  m_bNoStop = 0;
  m_fLastDt = 0.0f;
  m_vTargetPos = {0.0f, 0.0f, 0.0f, 0.0f};
  m_vTargetVel = {0.0f, 0.0f, 0.0f, 0.0f};
}

COrv7ObjBase* COrv7Obj_DfmAttackCounter::GetTarget(COrv7ObjBase* pOwner) const {
  if (COrv7ObjBase* p = m_hTargetOverride.Get()) return p;
  return pOwner ? pOwner->GetTarget() : nullptr;
}

void COrv7Obj_DfmAttackCounter::Begin(const float* pfDelta, COrv7ObjBase* pOwner) {
  if (!pOwner) return;
  m_vPosition = pOwner->m_next.m_vPosition;
  m_vPosition.w = 1.0f;
  m_vRotation = DfmAnglesOfRows(pOwner->m_next.m_mtxRotation.row);
  m_vLockedRotation = m_vRotation;
  // Kept at full length, not normalised: Advance multiplies it by time, so the entry speed carries
  // through the attack.
  m_vAttackDir = pOwner->m_vVelocity;
  m_vTurnStart = {0.0f, 0.0f, 0.0f, 0.0f};
  m_phaseTimer.StartCountUp(1);
  m_freeTimer.StartCountUp(1);
  m_bTurned = 0;
  const float fDelta = pfDelta ? *pfDelta : 0.0f;
  // LockedStep divides by this on its first run, so a missing or near-zero delta is replaced by
  // about one thirtieth of a second.
  m_fLastDt = Tiny(fDelta) ? 0.0333f : fDelta;
  const COrv7ObjBase* pTarget = GetTarget(pOwner);
  if (!pTarget) pTarget = pOwner;
  m_vTargetPos = pTarget->m_next.m_vPosition;
  m_vTargetPos.w = 1.0f;
  m_vTargetVel = pTarget->m_vVelocity;
}

void COrv7Obj_DfmAttackCounter::BeginLocked(const float* pfDelta, COrv7ObjBase* pOwner) {
  Begin(pfDelta, pOwner);
  m_nPhase = kLocked;
}

void COrv7Obj_DfmAttackCounter::BeginFree(const float* pfDelta, COrv7ObjBase* pOwner) {
  Begin(pfDelta, pOwner);
  m_nPhase = kFree;
}

void COrv7Obj_DfmAttackCounter::Advance(float fDelta, COrv7ObjBase* pOwner) {
  const Vector4& p = pOwner->m_next.m_vPosition;
  const float k = fDelta * General(4);
  // Starts from the owner's m_next position, not the previous m_vPosition. A velocity of 200 with
  // General(4) at 1.5 and a 0.02 s step puts the result 6 units ahead.
  m_vPosition = {p.x + m_vAttackDir.x * k, p.y + m_vAttackDir.y * k, p.z + m_vAttackDir.z * k, 1.0f};
}

bool COrv7Obj_DfmAttackCounter::ShouldStop(COrv7ObjBase* pOwner) const {
  // Overrides every condition below, including a dead or absent target.
  if (m_bNoStop) return false;
  if (m_phaseTimer.GetTime() >= General(8)) return true;
  COrv7ObjBase* pTarget = pOwner ? pOwner->GetTarget() : nullptr;
  if (!pTarget || pTarget->m_life.IsDead()) return true;
  const COrv7Obj_Dfm* pDfm = pTarget->GetDfm();
  if (!pDfm || (pDfm->m_uFlags & COrv7Obj_Dfm::kManeuver) == 0) return true;
  const Vector4& a = pOwner->m_next.m_vPosition;
  const Vector4& b = pTarget->m_next.m_vPosition;
  const Vector4 toTarget = {b.x - a.x, b.y - a.y, b.z - a.z, 0.0f};
  // Measured against the fixed entry direction, not the current nose, so steering toward the
  // target does not reduce this angle. The constant turns degrees into radians.
  return zylib::CalcVectorAngle(toTarget, m_vAttackDir) >= General(7) * 0.017453292f;
}

void COrv7Obj_DfmAttackCounter::LockedStep(float fDelta, COrv7ObjBase* pOwner) {
  const zylib::Matrix34& current = pOwner->m_next.m_mtxRotation;
  COrv7ObjBase* pTarget = GetTarget(pOwner);
  if (!pTarget) {
    m_vRotation = DfmAnglesOfRows(current.row);
    return;
  }
  const Vector4& t = pTarget->m_next.m_vPosition;
  // Aims at where the target will be after this step, seen from m_vPosition, so Advance has to run
  // first.
  const Vector4 world = {m_vTargetVel.x * fDelta + t.x - m_vPosition.x, m_vTargetVel.y * fDelta + t.y - m_vPosition.y,
                         m_vTargetVel.z * fDelta + t.z - m_vPosition.z, 0.0f};
  const Vector4 rel = ToLocal(current, world);
  if (!Tiny(m_fLastDt)) {
    // Must come after the prediction and before m_vTargetPos is overwritten. A target that went
    // from x 100 to 103 over a last step of 0.05 s gets an x velocity of 60.
    m_vTargetVel = {(t.x - m_vTargetPos.x) / m_fLastDt, (t.y - m_vTargetPos.y) / m_fLastDt,
                    (t.z - m_vTargetPos.z) / m_fLastDt, 0.0f};
  }
  m_vTargetPos = {t.x, t.y, t.z, 1.0f};
  m_fLastDt = fDelta;
  zylib::EulerAngles turn;
  zylib::DirectionToEuler(&turn, rel);
  // The limits are degrees per second: a rate of 60 over 0.05 s allows 3 degrees, about 0.052
  // radians. The product must not be negative, since std::clamp needs its lower bound no higher
  // than its upper.
  const float fYaw = General(6) * fDelta * 0.017453292f;
  const float fPitch = General(5) * fDelta * 0.017453292f;
  turn.yaw = std::clamp(turn.yaw, -fYaw, fYaw);
  turn.pitch = std::clamp(turn.pitch, -fPitch, fPitch);
  zylib::Matrix34 turnRows, rows;
  zylib::MatrixRotationYXZ(&turnRows, turn);
  // The turn was measured in the owner's own axes, so it is combined with the current rotation and
  // not used alone.
  rows.Multiply(current, turnRows);
  m_vRotation = DfmAnglesOfRows(rows.row);
  if (PlayerPlaneByKind(pOwner) && ObjWorld().GetPlayerPlaneReadings().IsStandardControl(pOwner))
    FoldAndClampRoll(&m_vRotation, pOwner);
}

void COrv7Obj_DfmAttackCounter::Update(float fDelta, COrv7ObjBase* pOwner) {
  if (!pOwner || m_nPhase == kNone) return;
  switch (m_nPhase) {
    case kFree:
      m_freeTimer.Update(fDelta);
      Advance(fDelta, pOwner);
      if (ShouldStop(pOwner)) m_nPhase = kFreeEnding;
      break;
    case kLocked:
      m_phaseTimer.Update(fDelta);
      Advance(fDelta, pOwner);
      LockedStep(fDelta, pOwner);
      if (ShouldStop(pOwner)) {
        // The way back lasts as long as the locked timer ran, up to half a second: 0.2 s locked
        // gives 0.2 s, 3 s gives 0.5 s.
        m_phaseTimer.Start(std::min(m_phaseTimer.GetTime(), 0.5f), 1);
        m_vTurnStart = m_vRotation;
        m_nPhase = kTurnBack;
        m_bTurned = 1;
        if (COrv7CameraGameDirector* pDirector = COrv7CameraGameDirector::GetInstance()) pDirector->RaiseEvent(7);
      }
      break;
    case kTurnBack: {
      m_phaseTimer.Update(fDelta);
      Advance(fDelta, pOwner);
      const float d = m_phaseTimer.GetStartTime();
      if (d != 0.0f) {
        // Runs from 0 at the turn's start to 1 at the stored rotation; with d at 0.5 and 0.2 left,
        // k is 0.6.
        const float k = std::clamp(1.0f - m_phaseTimer.GetTime() / d, 0.0f, 1.0f);
        zylib::EulerAngles a = {m_vTurnStart.x, m_vTurnStart.y, m_vTurnStart.z};
        zylib::EulerAngles b = {m_vLockedRotation.x, m_vLockedRotation.y, m_vLockedRotation.z};
        zylib::EulerAngles out;
        zylib::InterpolateEuler(&out, a, b, k);
        m_vRotation = {out.pitch, out.yaw, out.roll, 0.0f};
      } else {
        m_vRotation = m_vLockedRotation;
      }
      if (m_phaseTimer.IsStopped()) m_nPhase = kDone;
      break;
    }
    case kFreeEnding: {
      m_freeTimer.Update(fDelta);
      Advance(fDelta, pOwner);
      const COrv7ObjBase* pTarget = pOwner->GetTarget();
      // m_freeTimer is not restarted on entering this phase, so the limit includes the time
      // already spent in kFree.
      if (m_freeTimer.GetTime() > 1.465f || (pTarget && pTarget->IsOtherPlayer())) m_nPhase = kDone;
      break;
    }
    default:
      Advance(fDelta, pOwner);
      break;
  }
}

}  // namespace ORV
