// The auto-move part: curve planning, the curve and track-following phases, the aim of a player
// owner and the path checks along the planned curve.
#include "game/flight/ObjAutoMove.h"

#include <algorithm>
#include <cmath>

#include "core/math/Locator.h"
#include "core/math/Matrix.h"
#include "core/math/Rotation.h"
#include "game/flight/DfmRecorder.h"
#include "game/flight/DfmTuning.h"
#include "game/flight/ObjDfm.h"
#include "game/flight/ObjDfmAttackCounter.h"
#include "game/mission/MissionManager.h"
#include "game/object/core/IntersectManager.h"
#include "game/object/core/ObjBase.h"
#include "game/flight/path/BezierLength.h"
#include "game/camera/CameraMath.h"
#include "game/object/core/ObjWorld.h"

namespace ORV {

using zylib::Vector4;

namespace {

constexpr float kTiny = zylib::kTinyThreshold;
// Marks a missing record and is compared for equality, so it must be passed on unchanged; other
// negative ages have a meaning of their own.
constexpr float kNoAge = -9999.0f;
constexpr uint32_t kDeadBits = 0x80007Fu;
constexpr uint32_t kTargetInWorld = COrv7ObjBase::kActivated;
constexpr uint32_t kTargetDfmBlocked = 0x61u;
constexpr int32_t kLengthChords = 16;
// 40 degrees in radians.
constexpr float kRollFadeLimit = 0.69813168f;
constexpr float kRollFadeMinTime = 1.5f;
constexpr float kRollFadeMinRatio = 0.2f;
constexpr float kRollFadeLatestStart = 0.39999998f;

bool IsTiny3(const Vector4& v) {
  return std::fabs(v.x) < kTiny && std::fabs(v.y) < kTiny && std::fabs(v.z) < kTiny;
}
Vector4 Sub3(const Vector4& a, const Vector4& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, 0.0f}; }
// A tiny vector gives exact zeros, which AimStep relies on to detect that there is no direction.
Vector4 Unit3(const Vector4& v) {
  if (IsTiny3(v)) return {0.0f, 0.0f, 0.0f, 0.0f};
  const float l = v.Length3();
  return {v.x / l, v.y / l, v.z / l, 0.0f};
}
float Distance3(const Vector4& a, const Vector4& b) {
  const Vector4 d = Sub3(a, b);
  return IsTiny3(d) ? 0.0f : d.Length3();
}
Vector4 AnglesOf(const zylib::EulerAngles& e) { return {e.pitch, e.yaw, e.roll, 0.0f}; }
zylib::EulerAngles EulerOf(const Vector4& v) { return {v.x, v.y, v.z}; }

// The curve of four control points at u (w = 0).
Vector4 CurveAt(const Vector4* p, float u) {
  Vector4 out;
  CubicBezierPoint(&out, p[0], p[1], p[2], p[3], u);
  out.w = 0.0f;
  return out;
}

COrv7DFM_Recorder* Recorder() { return COrv7DFM_Recorder::GetInstance(); }
float RecordAge(COrv7ObjBase* pTarget, float x) {
  COrv7DFM_Recorder* r = Recorder();
  return r ? r->GetRecordAge(pTarget, x) : kNoAge;
}
bool StateAgo(COrv7DFM_Recorder::SData* pOut, COrv7ObjBase* pTarget, float fLag) {
  COrv7DFM_Recorder* r = Recorder();
  return r && r->GetStateAgo(pOut, pTarget, fLag);
}

// Curve duration from the planned points and the follow duration that closes the rest of the gap
// to the aim distance; the follow duration is fNoFollow without a target, duration or length.
void CurveTimes(const COrv7Obj_AutoMove::SLimits& limits, const Vector4* p, COrv7ObjBase* pOwner,
                COrv7ObjBase* pTarget, float fAimDistance, float fNoFollow, float* pfCurve, float* pfFollow) {
  const float fLength = BezierArcLength(p[0], p[1], p[2], p[3], kLengthChords);
  const float fSpeed = pOwner ? pOwner->GetMoveSpeed() : 0.0f;
  float fCurve = 0.0f;
  // A length of 1000 at speed 200 and scale 1 gives 5 seconds. An owner that stands still would
  // divide by 0 and gets the longest allowed duration instead.
  if (fLength > 0.0f) fCurve = fSpeed > 0.0f ? limits.fCurveScale * fLength / fSpeed : limits.fMaxCurve;
  fCurve = std::clamp(fCurve, 0.0f, limits.fMaxCurve);
  float fFollow = fNoFollow;
  if (pTarget && fCurve > 0.0f && fLength > 0.0f) {
    const Vector4& tp = pTarget->m_next.m_vPosition;
    const Vector4& tv = pTarget->m_vVelocity;
    // Where the target will be when the curve ends if it flies straight on.
    const Vector4 ahead = {tp.x + tv.x * fCurve, tp.y + tv.y * fCurve, tp.z + tv.z * fCurve, 1.0f};
    const float e = Distance3(ahead, p[3]);
    // The remaining gap is closed at the curve's average speed. With a gap of 900, an aim distance
    // of 500 and an average of 200, following takes 2 seconds, capped at fMaxFollow; a gap already
    // within the aim distance needs none.
    fFollow = e > fAimDistance ? std::clamp((e - fAimDistance) / (fLength / fCurve), 0.0f, limits.fMaxFollow) : 0.0f;
  }
  *pfCurve = fCurve;
  *pfFollow = fFollow;
}

}  // namespace

// ---- Free operations.

bool PredictTargetState(Vector4* pPosition, Vector4* pRotation, Vector4* pVector, COrv7ObjBase* pTarget,
                        float fDistance) {
  // Looks up the state the target had when it was about fDistance further back on its track, so a
  // pursuer can head for a place the target has really flown through. The outputs stay untouched
  // when it returns false.
  if (!pTarget) return false;
  const float age = RecordAge(pTarget, fDistance);
  if (age == kNoAge) return false;
  float fLag = age;
  if (age < 0.0f) {
    // A negative age cannot serve as a lag. With an age of -5 and a mission time of 4 the lag
    // becomes 4; with a mission time of 60, distance 600 and speed 200 it becomes 3.
    const float m = g_pMissionManager ? g_pMissionManager->GetMissionTime() : 0.0f;
    const float v = pTarget->GetMoveSpeed();
    fLag = m <= std::fabs(age) ? m : (v > 0.0f ? fDistance / v : 0.0f);
  }
  COrv7DFM_Recorder::SData s;
  if (StateAgo(&s, pTarget, fLag)) {
    *pPosition = s.vPos;
    *pRotation = s.vRot;
    *pVector = s.vVel;
    return true;
  }
  // Without a recorded state the place is taken straight behind the target along its velocity. The
  // vector then has the length fDistance rather than the speed, which is enough for
  // PlanAutoMoveCurve, as it uses just the direction.
  const Vector4 d = Unit3(pTarget->m_vVelocity);
  const Vector4& p = pTarget->m_next.m_vPosition;
  *pPosition = {p.x - d.x * fDistance, p.y - d.y * fDistance, p.z - d.z * fDistance, 1.0f};
  *pRotation = DfmAnglesOfRows(pTarget->m_current.m_mtxRotation.row);
  *pVector = {d.x * fDistance, d.y * fDistance, d.z * fDistance, 0.0f};
  return true;
}

// Builds a cubic curve from the owner's next position to the predicted place behind the target.
// The outputs are written only on success.
bool PlanAutoMoveCurve(float fDistance, COrv7ObjBase* pOwner, COrv7ObjBase* pTarget, Vector4* pCurvePoint,
                       Vector4* p) {
  if (!pOwner || !pTarget) return false;
  Vector4 t, rot, v;
  if (!PredictTargetState(&t, &rot, &v, pTarget, fDistance)) return false;
  const Vector4 o = pOwner->m_next.m_vPosition;
  const float d = Distance3(t, o);
  const Vector4 a = Unit3(pOwner->m_vVelocity);
  const Vector4 b = Unit3(v);
  p[0] = {o.x, o.y, o.z, 1.0f};
  // The inner points set the directions at both ends: the curve leaves along the owner's velocity
  // and arrives along the target's. For a distance of 900 they lie 90 ahead of the owner and 300
  // before the end point, so the start direction has less pull than the final one.
  p[1] = {o.x + a.x * 0.1f * d, o.y + a.y * 0.1f * d, o.z + a.z * 0.1f * d, 1.0f};
  p[2] = {t.x - b.x * d / 3.0f, t.y - b.y * d / 3.0f, t.z - b.z * d / 3.0f, 1.0f};
  p[3] = {t.x, t.y, t.z, 1.0f};
  *pCurvePoint = p[0];
  return true;
}

// A negative result means no estimate: planning failed, or the curve time was 0 and the follow
// time kept its -1.
float EstimateAutoMoveTime(float fDistance, COrv7ObjBase* pOwner, COrv7ObjBase* pTarget) {
  Vector4 point, p[4];
  if (!PlanAutoMoveCurve(fDistance, pOwner, pTarget, &point, p)) return -1.0f;
  float fCurve = 0.0f, fFollow = -1.0f;
  // Without a target, duration or length the follow time keeps its -1 start.
  CurveTimes(COrv7Obj_AutoMove::GetLimits(pOwner), p, pOwner, pTarget, fDistance, -1.0f, &fCurve, &fFollow);
  return fCurve + fFollow;
}

void FoldAndClampRoll(Vector4* pRotation, const COrv7ObjBase* pObject) {
  constexpr float kHalfPi = 1.5707964f;
  float r = pRotation->z;
  if (r > kHalfPi) r = kHalfPi - r;
  else if (r < -kHalfPi) r = -kHalfPi - r;
  // The bank limit is in degrees and must not be negative, because std::clamp needs its lower
  // bound at or below the upper one. Without an object the limit is a quarter turn.
  const float fLimit = pObject ? pObject->m_fBankLimit * 0.017453292f : kHalfPi;
  pRotation->z = std::clamp(r, -fLimit, fLimit);
}

// ---- The part.

COrv7Obj_AutoMove::COrv7Obj_AutoMove() {
  // Reset writes just x, y and z of the curve points, so their w of 1 has to come from here.
  m_vPosition = m_vCurvePoint = {0.0f, 0.0f, 0.0f, 1.0f};
  for (Vector4& v : m_aPoint) v = {0.0f, 0.0f, 0.0f, 1.0f};
  m_vRotation = m_vAimOffset = m_vAimNormal = {0.0f, 0.0f, 0.0f, 0.0f};
  Reset();
}

// Two sets of three values follow each other in the table; a null owner reads the second one.
COrv7Obj_AutoMove::SLimits COrv7Obj_AutoMove::GetLimits(const COrv7ObjBase* pOwner) {
  const float* f = GetDfmTuningTable().afTiming;
  const int32_t n = pOwner && pOwner->IsPlayerOrBot() ? 0 : 3;
  return {f[n], f[n + 1], f[n + 2]};
}

// Leaves the state at kDone, so Update does nothing until Start. Path checks still waiting are
// forgotten, and CollectPathCheckResults will not fetch them.
void COrv7Obj_AutoMove::Reset() {
  CopyOwnerPose(0.0f);
  for (Vector4* v : {&m_vCurvePoint, &m_aPoint[0], &m_aPoint[1], &m_aPoint[2], &m_aPoint[3], &m_vAimOffset})
    v->x = v->y = v->z = 0.0f;
  m_hTarget = COrv7ObjHandle();
  m_fLagStart = m_fCurrentLag = 0.5f;
  m_nState = kDone;
  m_uFlags = 0;
  m_fCurveDuration = m_fFollowDuration = m_fAimAccumulator = m_fElapsed = 0.0f;
  m_fAimDistance = 0.0f;
  m_vAimNormal = {0.0f, 0.0f, 1.0f, 0.0f};
  m_nPathBlocked = m_nPathCheckPending = 0;
  m_apPathCheck[0] = m_apPathCheck[1] = nullptr;
  m_fRollFadeStart = 0.0f;
}

void COrv7Obj_AutoMove::CopyOwnerPose(float fDelta) {
  FollowOwner(fDelta);
  m_fSpeed = m_pOwner ? m_pOwner->GetMoveSpeed() : 0.0f;
}

// Moves the owner's position ahead by its velocity over fDelta and takes its present rotation.
// With an owner m_fSpeed is left alone, which is what CopyOwnerPose adds.
void COrv7Obj_AutoMove::FollowOwner(float fDelta) {
  if (!m_pOwner) {
    m_vPosition = m_vRotation = {0.0f, 0.0f, 0.0f, 0.0f};
    m_fSpeed = 0.0f;
    return;
  }
  const Vector4& p = m_pOwner->GetPosition();
  const Vector4& v = m_pOwner->m_vVelocity;
  m_vPosition = {p.x + v.x * fDelta, p.y + v.y * fDelta, p.z + v.z * fDelta, 1.0f};
  m_vRotation = DfmAnglesOfRows(m_pOwner->m_current.m_mtxRotation.row);
}

void COrv7Obj_AutoMove::GiveUp(float fDelta) {
  FollowOwner(fDelta);
  m_nState = kGivenUp;
}

// Plans the curve and its durations for the owner's present target. Without a target or a plan the
// part gives up and its pose simply follows the owner.
void COrv7Obj_AutoMove::Start(float fDelta, float fAimDistance, const Vector4* pAimOffset, int32_t nSkipCurve) {
  COrv7ObjBase* pTarget = m_pOwner ? m_pOwner->GetTarget() : nullptr;
  if (!pTarget) {
    GiveUp(fDelta);
    return;
  }
  m_hTarget.Set(pTarget);
  m_vPosition = m_pOwner->m_next.m_vPosition;
  m_vRotation = DfmAnglesOfRows(m_pOwner->m_next.m_mtxRotation.row);
  m_nState = kRunning;
  m_uFlags = 0;
  if (!PlanAutoMoveCurve(fAimDistance, m_pOwner, pTarget, &m_vCurvePoint, m_aPoint)) {
    GiveUp(fDelta);
    return;
  }
  m_fLagStart = 0.5f;
  m_fAimDistance = fAimDistance;
  // Reads the target handle, the curve points and the aim distance, so it must come after all
  // three are set.
  ComputeTimes(nSkipCurve);
  m_vAimOffset = pAimOffset ? *pAimOffset : Vector4{0.0f, 0.0f, 0.0f, 0.0f};
  m_fCurrentLag = 0.5f;
  m_fAimAccumulator = m_fElapsed = 0.0f;
  // With nSkipCurve both durations are 0 and the part is finished before its first Update.
  if (m_fCurveDuration == 0.0f && m_fFollowDuration == 0.0f) m_nState = kDone;
  ComputeAimNormal();
}

void COrv7Obj_AutoMove::ComputeTimes(int32_t nSkipCurve) {
  if (nSkipCurve) {
    m_fCurveDuration = m_fFollowDuration = 0.0f;
    return;
  }
  CurveTimes(GetLimits(m_pOwner), m_aPoint, m_pOwner, m_hTarget.Get(), m_fAimDistance, 0.0f, &m_fCurveDuration,
             &m_fFollowDuration);
}

void COrv7Obj_AutoMove::ComputeAimNormal() {
  const Vector4& o = m_vAimOffset;
  // The aim direction points from the offset place to a spot straight ahead at the aim distance.
  // With a distance of 500 and an offset of (300, 0) the root is 400, giving (-0.6, 0, 0.8).
  const float r = m_fAimDistance * m_fAimDistance - o.x * o.x - o.y * o.y;
  // An offset longer than the aim distance aims along the offset itself.
  const Vector4 n = {-o.x, -o.y, r > 0.0f ? std::sqrt(r) : 0.0f, 0.0f};
  m_vAimNormal = IsTiny3(n) ? Vector4{0.0f, 0.0f, 1.0f, 0.0f} : Unit3(n);
}

bool COrv7Obj_AutoMove::TargetStillValid(COrv7ObjBase* pTarget) const {
  // The owner's present target must still be the one held since Start, so switching targets makes
  // Update give up.
  if (!pTarget || !m_hTarget.RefersTo(pTarget) || m_hTarget.Get() != pTarget) return false;
  if ((pTarget->m_life.m_uFlags & kDeadBits) != 0) return false;
  if ((pTarget->m_uState & kTargetInWorld) == 0) return false;
  const COrv7Obj_Dfm* pDfm = pTarget->GetDfm();
  return pDfm && (pDfm->m_uFlags & kTargetDfmBlocked) == 0;
}

// Flies the curve first, then trails the target along its recorded track, and does nothing unless
// the state is kRunning.
void COrv7Obj_AutoMove::Update(float fDelta) {
  if (m_nState != kRunning || !m_pOwner) return;
  COrv7ObjBase* pTarget = m_pOwner->GetTarget();
  if (!TargetStillValid(pTarget)) {
    GiveUp(fDelta);
    return;
  }
  if (m_fCurveDuration == 0.0f && m_fFollowDuration == 0.0f) {
    FollowOwner(fDelta);
    m_nState = kDone;
    return;
  }
  m_fElapsed += fDelta;
  if (m_fElapsed <= m_fCurveDuration) {
    CurveStep();
  } else {
    // The starting lag is taken once, from the real distance when the curve ends; without a record
    // it becomes 0.
    if (!(m_uFlags & kLagStarted)) {
      const float d = Distance3(pTarget->GetPosition(), m_pOwner->GetPosition());
      m_fLagStart = std::max(0.0f, RecordAge(pTarget, d));
      m_fCurrentLag = m_fLagStart;
      m_uFlags |= kLagStarted;
    }
    FollowStep(fDelta);
  }
  const float d = Distance3(m_vPosition, m_pOwner->GetPosition());
  // The speed needed to reach the new place within this step: 5 units in 0.025 seconds give 200.
  // No movement or no elapsed time falls back to the owner's own speed.
  m_fSpeed = d == 0.0f || fDelta <= 0.0f ? m_pOwner->GetMoveSpeed() : d / fDelta;
  // FollowStep may have given up meanwhile, and that state must not be overwritten by kDone.
  if (m_nState == kRunning && m_fElapsed >= m_fCurveDuration + m_fFollowDuration) m_nState = kDone;
  m_fCurrentLag = std::max(0.0f, m_fCurrentLag);
}

void COrv7Obj_AutoMove::CurveStep() {
  // u is the share of time, not of length, so the speed along the curve can vary.
  const float u = m_fCurveDuration > 0.0f ? std::clamp(m_fElapsed / m_fCurveDuration, 0.0f, 1.0f) : 1.0f;
  m_vPosition = m_vCurvePoint = CurveAt(m_aPoint, u);
  if (m_pOwner->IsPlayer()) {
    AimStep();
    return;
  }
  Vector4 to = {0.0f, 0.0f, 0.0f, 0.0f};
  if (COrv7ObjBase* pTarget = m_hTarget.Get()) pTarget->GetRotationAngles(&to);
  zylib::EulerAngles e;
  // The blend starts from the owner's present rotation at each step, not from the one at Start.
  zylib::InterpolateEuler(&e, EulerOf(DfmAnglesOfRows(m_pOwner->m_current.m_mtxRotation.row)), EulerOf(to), u);
  m_vRotation = AnglesOf(e);
}

void COrv7Obj_AutoMove::FollowStep(float fDelta) {
  COrv7ObjBase* pTarget = m_hTarget.Get();
  // Testing the duration here also guards the division by it further down.
  const float age = m_fFollowDuration != 0.0f ? RecordAge(pTarget, m_fAimDistance) : kNoAge;
  if (age == kNoAge || age < 0.0f) {
    CopyOwnerPose(fDelta);
    return;
  }
  const float c = std::clamp((m_fElapsed - m_fCurveDuration) / m_fFollowDuration, 0.0f, 1.0f);
  // Halfway through, a starting lag of 4 and an age of 2 give a lag of 3. The minimum on the next
  // line keeps the lag from growing again when the target's age rises.
  const float wanted = m_fLagStart + (age - m_fLagStart) * c;
  m_fCurrentLag = std::min(m_fCurrentLag, wanted);
  COrv7DFM_Recorder::SData s;
  if (!StateAgo(&s, pTarget, m_fCurrentLag)) {
    GiveUp(fDelta);
    return;
  }
  m_vPosition = s.vPos;
  if (m_pOwner->IsPlayer()) AimStep();
  else m_vRotation = s.vRot;
}

// Turns the owner so that its aim direction, not simply its nose, comes to point at the target, by
// a share that grows to 1 at the end of the move. Without a direction to the target the last
// rotation stays.
void COrv7Obj_AutoMove::AimStep() {
  COrv7ObjBase* pPlayer = ObjWorld().IsPlayerClass(m_pOwner) ? m_pOwner : nullptr;
  COrv7ObjBase* pTarget = m_hTarget.Get();
  if (!pPlayer || !pTarget) return;
  const float fTotal = m_fCurveDuration + m_fFollowDuration;
  const float r = fTotal > 0.0f ? std::clamp(m_fElapsed / fTotal, 0.0f, 1.0f) : 1.0f;
  const zylib::Matrix34& q = m_pOwner->m_current.m_mtxRotation;
  const Vector4 w = q.RotateVector(m_vAimNormal);
  const Vector4 d = Unit3(Sub3(pTarget->GetPosition(), m_vPosition));
  if (IsTiny3(d)) return;
  zylib::Matrix34 turn, result;
  zylib::MatrixRotateTowards(&turn, w, d, r);
  result.Multiply(turn, q);
  zylib::EulerAngles e;
  zylib::MatrixToEulerAngles(&e, result);
  const bool bFade = std::fabs(e.roll) < kRollFadeLimit && fTotal > kRollFadeMinTime && r > kRollFadeMinRatio &&
                     ObjWorld().GetPlayerAssistMode(pPlayer);
  if (!bFade) {
    // The fade can begin while the share is above 0.2 and at most 0.4. If its conditions fail it
    // is dropped, and it may begin again only within that span.
    m_uFlags &= ~kRollFade;
  } else if (!(m_uFlags & kRollFade) && r <= kRollFadeLatestStart) {
    m_uFlags |= kRollFade;
    m_fRollFadeStart = r;
  }
  // Levels the wings by the end. With a start at 0.25 and a share of 0.625 half the roll is left,
  // and at 1 none. The start is at most 0.4, so the divisor stays at 0.6 or more.
  if (m_uFlags & kRollFade) e.roll = e.roll * (1.0f - r) / (1.0f - m_fRollFadeStart);
  m_vRotation = AnglesOf(e);
}

// Adds to the position, so it belongs after Update has written a new one, and a second call would
// shift it again.
void COrv7Obj_AutoMove::ApplyAimOffset(float fDelta) {
  if (!m_pOwner || !m_pOwner->IsPlayer()) return;
  const float fTotal = m_fCurveDuration + m_fFollowDuration;
  if (fTotal <= 0.0f) return;
  COrv7ObjBase* pTarget = m_hTarget.Get();
  // The offset grows with time and shrinks again while the target is on a path entry. With a total
  // of 4 seconds and 1 second gathered, a quarter of it is applied.
  if (pTarget && pTarget->IsOnPathEntry()) m_fAimAccumulator = std::max(0.0f, m_fAimAccumulator - fDelta);
  else m_fAimAccumulator += fDelta;
  const float b = std::clamp(m_fAimAccumulator / fTotal, 0.0f, 1.0f);
  zylib::Matrix34 m;
  zylib::MatrixRotationYXZ(&m, EulerOf(m_vRotation));
  const Vector4 o = m.RotateVector({m_vAimOffset.x * b, m_vAimOffset.y * b, m_vAimOffset.z * b, 0.0f});
  m_vPosition.x += o.x;
  m_vPosition.y += o.y;
  m_vPosition.z += o.z;
}

// Overwrites the points that CurveStep flies along but not the durations, so a path check during a
// run also changes the curve being flown.
bool COrv7Obj_AutoMove::Replan(float fDistance) {
  return PlanAutoMoveCurve(fDistance, m_pOwner, m_pOwner ? m_pOwner->GetTarget() : nullptr, &m_vCurvePoint,
                           m_aPoint);
}

void COrv7Obj_AutoMove::RequestPathCheck(float fDistance) {
  const COrv7Obj_Dfm* pDfm = m_pOwner ? m_pOwner->GetDfm() : nullptr;
  if (!pDfm || !(pDfm->m_uFlags & COrv7Obj_Dfm::kChase) || !Replan(fDistance)) return;
  COrv7IntersectManager* pManager = COrv7IntersectManager::GetInstance();
  if (!pManager) return;
  for (int32_t b = 0; b < kPathSegments; ++b) {
    // The curve is cut into eighths of u and the first kPathSegments of them are tested as
    // straight lines; the second runs from 0.125 to 0.25.
    const Vector4 a = CurveAt(m_aPoint, b / 8.0f);
    const Vector4 e = CurveAt(m_aPoint, (b + 1) / 8.0f);
    m_apPathCheck[b] = pManager->RequestSegment(a, e, 1.0f, 2, m_pOwner->m_nSerial, true);
  }
  m_nPathCheckPending = 1;
}

// Gives its answer at once, unlike RequestPathCheck. False can also mean that there was no manager
// or no plan, so it does not prove that the way is free.
bool COrv7Obj_AutoMove::CheckPathNow(float fDistance) {
  COrv7IntersectManager* pManager = COrv7IntersectManager::GetInstance();
  if (!pManager || !Replan(fDistance)) return false;
  for (int32_t b = 0; b < kPathSegments; ++b) {
    const Vector4 a = CurveAt(m_aPoint, b / 8.0f);
    const Vector4 e = CurveAt(m_aPoint, (b + 1) / 8.0f);
    COrv7IntersectRequest result;
    if (pManager->IntersectSegmentNow(a, e, 1.0f, 2, m_pOwner->m_nSerial, &result)) return true;
  }
  return false;
}

void COrv7Obj_AutoMove::CollectPathCheckResults() {
  // The result holds until the next call: without a new request the path counts as not blocked.
  m_nPathBlocked = 0;
  if (m_nPathCheckPending) {
    COrv7IntersectManager* pManager = COrv7IntersectManager::GetInstance();
    for (int32_t b = 0; pManager && b < kPathSegments; ++b) {
      if (!m_apPathCheck[b]) continue;
      pManager->FetchResult(m_apPathCheck[b]);
      if (m_apPathCheck[b]->HasHit()) {
        m_nPathBlocked = 1;
        break;
      }
    }
  }
  m_nPathCheckPending = 0;
}

}  // namespace ORV
