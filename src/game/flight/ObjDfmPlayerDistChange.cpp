/*
 * Keeps a time lag that says how far back along the target's recorded track the chase point lies.
 * Each Step eases a base distance, adjusts the working lag m_fLagNow from aim, stick and throttle
 * or, for a target on a scripted path, towards a set distance, and then averages recent values
 * into m_fLag. Start or Reset must come before the first Step of a chase, since they mark the
 * history as empty and the base distance as unset.
 */
#include "game/flight/ObjDfmPlayerDistChange.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "core/math/Rotation.h"
#include "game/flight/DfmRecorder.h"
#include "game/flight/ObjDfm.h"
#include "game/object/core/ObjBase.h"

namespace ORV {

namespace {

using zylib::Vector4;

constexpr float kTiny = 1.0f / 65536.0f;
// Shared by all instances and kept until the next SetStickInput call.
float g_afStick[2] = {0.0f, 0.0f};

Vector4 Sub(const Vector4& a, const Vector4& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, 0.0f}; }
float LengthSq(const Vector4& v) { return v.x * v.x + v.y * v.y + v.z * v.z; }

}  // namespace

void COrv7Obj_DfmPlayerDistChange::SetStickInput(float fPitch, float fRoll) {
  g_afStick[0] = fPitch;
  g_afStick[1] = fRoll;
}

bool COrv7Obj_DfmPlayerDistChange::HasStickInput() {
  return std::fabs(g_afStick[0]) > kTiny || std::fabs(g_afStick[1]) > kTiny;
}

COrv7Obj_DfmPlayerDistChange::COrv7Obj_DfmPlayerDistChange() { Reset(); }

void COrv7Obj_DfmPlayerDistChange::Reset() {
  m_uFlags = 0;
  m_fLag = 0.0f;
  m_idleTimer.StartCountUp(0);
  m_idleTimer.Stop();
  m_fBaseGoal = m_fBase = m_fTargetThrottle = m_fLagNow = 0.0f;
  std::fill(std::begin(m_fHistory), std::end(m_fHistory), 0.0f);
  m_nHistoryIndex = -1;
}

void COrv7Obj_DfmPlayerDistChange::Start(float fLag) {
  m_fLag = fLag;
  m_fBase = 0.0f;
  m_fLagNow = fLag;
  std::fill(std::begin(m_fHistory), std::end(m_fHistory), fLag);
  m_nHistoryIndex = -1;
}

COrv7ObjBase* COrv7Obj_DfmPlayerDistChange::GetTarget() const {
  if (!m_pOwner) return nullptr;
  COrv7Obj_Dfm* pDfm = m_pOwner->GetDfm();
  return pDfm ? pDfm->m_hChaseTarget.Get() : nullptr;
}

// Measures from where the target was m_fLagNow ago to where it is now, not from the owner. Without
// a target, recorder or record it returns false, so callers leave the lag uncorrected.
bool COrv7Obj_DfmPlayerDistChange::IsCloserThan(float fDistance) const {
  const COrv7ObjBase* pTarget = GetTarget();
  const COrv7DFM_Recorder* pRecorder = COrv7DFM_Recorder::GetInstance();
  if (!pTarget || !pRecorder) return false;
  COrv7DFM_Recorder::SData s;
  if (!pRecorder->GetStateAgo(&s, pTarget, m_fLagNow)) return false;
  return LengthSq(Sub(s.vPos, pTarget->GetPosition())) < fDistance * fDistance;
}

// Assumes straight flight at the present speed: 100 units at speed 200 gives a lag of 0.5. A
// target that isn't moving keeps the current lag, which avoids dividing by zero.
float COrv7Obj_DfmPlayerDistChange::LagForDistance(float fDistance) const {
  const COrv7ObjBase* pTarget = GetTarget();
  const float fSpeed = pTarget ? pTarget->GetSpeed() : 0.0f;
  return fSpeed > 0.0f ? fDistance / fSpeed : m_fLagNow;
}

float COrv7Obj_DfmPlayerDistChange::GetThrottleInput() const {
  const float f = m_pOwner ? m_pOwner->GetThrottle() : 0.0f;
  return std::fabs(f) < kTiny ? 0.0f : f;
}

void COrv7Obj_DfmPlayerDistChange::Step(float fDelta) {
  COrv7ObjBase* pTarget = GetTarget();
  if (!pTarget) return;
  m_fBaseGoal = m_tuning.fBaseDistance;
  const bool bScripted = pTarget->IsOnScriptedPath();
  if (bScripted) m_fBaseGoal = std::max(m_fBaseGoal, m_tuning.fScriptedBaseFloor);
  // Zero means unset, so the first step takes the goal at once. Later steps move 5 units per
  // second without overshooting: from 100 towards 110, a 0.1 s frame gives 100.5.
  if (m_fBase == 0.0f) {
    m_fBase = m_fBaseGoal;
  } else {
    const float fStep = 5.0f * fDelta;
    m_fBase = m_fBase < m_fBaseGoal ? std::min(m_fBase + fStep, m_fBaseGoal) : std::max(m_fBase - fStep, m_fBaseGoal);
  }
  if (bScripted) {
    m_uFlags |= kScriptedPath;
    StepScripted(fDelta);
  } else {
    m_uFlags &= ~kScriptedPath;
    StepFree(fDelta);
  }
  // The first step fills every slot, so old values can't drag the mean.
  if (m_nHistoryIndex < 0) {
    std::fill(std::begin(m_fHistory), std::end(m_fHistory), m_fLagNow);
    m_nHistoryIndex = 0;
  } else {
    m_fHistory[m_nHistoryIndex] = m_fLagNow;
    m_nHistoryIndex = (m_nHistoryIndex + 1) % kHistory;
  }
  float fSum = 0.0f;
  for (float f : m_fHistory) fSum += f;
  // StepThrottle can push m_fLagNow below zero, so the mean is floored here.
  m_fLag = std::max(fSum * 0.1f, 0.0f);
}

void COrv7Obj_DfmPlayerDistChange::StepFree(float fDelta) {
  m_fLagNow += m_tuning.fConstantGrowth * fDelta;
  StepAngle(fDelta);
  if (HasStickInput() || GetThrottleInput() != 0.0f) {
    m_idleTimer.StartCountUp(0);
  } else if (!m_idleTimer.IsRunning()) {
    m_idleTimer.StartCountUp(1);
  }
  m_idleTimer.Update(fDelta);
  if (m_idleTimer.IsRunning() && m_idleTimer.GetTime() >= m_tuning.fIdleTime)
    m_fLagNow += m_tuning.fIdleGrowth * fDelta;
  StepThrottle(fDelta, m_fBase);
  // Runs after the aim and throttle steps so that it tests the lag they leave.
  if (IsCloserThan(m_fBase)) m_fLagNow += m_tuning.fTooCloseGrowth * fDelta;
}

// Relies on Step having found a target, which also proves m_pOwner is set. Aiming inside the cone
// shortens the lag, faster the nearer the nose is to the target; aiming outside lengthens it.
void COrv7Obj_DfmPlayerDistChange::StepAngle(float fDelta) {
  const COrv7ObjBase* pTarget = GetTarget();
  const Vector4 v = Sub(pTarget->GetPosition(), m_pOwner->GetPosition());
  const float fDistance = std::sqrt(LengthSq(v));
  const STuning::Row& row = fDistance <= m_tuning.fNearLimit     ? m_tuning.rows[0]
                            : fDistance <= m_tuning.fMiddleLimit ? m_tuning.rows[1]
                                                                 : m_tuning.rows[2];
  const float a = zylib::CalcVectorAngle(m_pOwner->m_current.m_mtxRotation.row[2], v);
  const float c = row.fConeAngle * 0.017453292f;
  float t = std::fabs(c - a);
  if (a <= c) {
    m_fLagNow = std::max(m_fLagNow - t * row.fCatchUp * fDelta, 0.0f);
    if (IsCloserThan(m_fBase)) m_fLagNow = LagForDistance(m_fBase);
  } else {
    // Caps the penalty at twice the cone: with a 10 degree cone, an error of 50 degrees counts as
    // 20, not 40.
    t = std::clamp(t, 0.0f, 2.0f * c);
    m_fLagNow += row.fFallBack * t * fDelta;
  }
}

void COrv7Obj_DfmPlayerDistChange::StepThrottle(float fDelta, float fBase) {
  COrv7ObjBase* pTarget = GetTarget();
  if (pTarget && pTarget->IsOtherPlayer() && pTarget->GetDfm()) {
    const float v = pTarget->GetDfm()->GetSyncValueB();
    const float s = v >= 0.0f ? m_tuning.fRemoteThrottlePositive : m_tuning.fRemoteThrottleNegative;
    const float f = v * s;
    // A non-finite synced value is dropped and the previous throttle stays in use.
    if (std::isfinite(f)) m_fTargetThrottle = std::clamp(f, -1.0f, 1.0f);
  }
  const float d = GetThrottleInput() - m_fTargetThrottle;
  if (d > 0.0f) {
    m_fLagNow -= m_tuning.fThrottleCatchUp * d * fDelta;
    if (IsCloserThan(fBase)) m_fLagNow = LagForDistance(fBase);
  } else if (d < 0.0f) {
    // Here d is negative, so the subtraction lengthens the lag: own throttle 0.2 against 0.5 gives
    // d = -0.3.
    m_fLagNow -= m_tuning.fThrottleFallBack * d * fDelta;
  }
}

void COrv7Obj_DfmPlayerDistChange::StepScripted(float fDelta) {
  const float fRate = m_tuning.fScriptedLagRate * fDelta;
  const float fThrottle = GetThrottleInput();
  if (fThrottle != 0.0f) StepThrottle(fDelta, m_fBase);
  COrv7ObjBase* pTarget = GetTarget();
  const COrv7DFM_Recorder* pRecorder = COrv7DFM_Recorder::GetInstance();
  COrv7DFM_Recorder::SData s;
  if (pRecorder && pRecorder->GetStateAgo(&s, pTarget, m_fLagNow)) {
    const float g = LengthSq(Sub(s.vPos, pTarget->GetPosition()));
    const float m = m_tuning.fScriptedMatchDistance;
    // The pull to the match distance is skipped while the player holds throttle to stay closer
    // than it, or brakes to stay farther away; otherwise it would cancel that input.
    if (!((g < m * m && fThrottle > 0.0f) || (g > m * m && fThrottle < 0.0f))) {
      const float fAge = pRecorder->GetRecordAge(pTarget, m);
      // -9999 marks that no age was found. The clamp limits the change to fRate per step, so the
      // lag doesn't jump.
      if (fAge != -9999.0f) m_fLagNow += std::clamp(fAge - m_fLagNow, -fRate, fRate);
    }
  }
  if (IsCloserThan(m_tuning.fScriptedMinDistance)) m_fLagNow += fRate;
}

}  // namespace ORV
