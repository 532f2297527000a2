/*
 * Sets up and steps a camera shot whose constants come from a three-row table indexed by
 * GetPassKind. Reset picks the path, the eye and the bank rate, and has to run to its end before
 * Update does any work, because that is where kCannotRun is cleared. Update advances three timers,
 * looks for a missile launch, moves the eye and look point, then sets the pose and focal length.
 * From phase 2 on, StepMissile owns the look point and focal length. Timer 0 gates the end of
 * phase 1, timer 1 paces phase 2 and timer 2 paces phase 3.
 */
#include "game/camera/CameraReplayPass.h"

#include <algorithm>
#include <cmath>

#include "core/math/Matrix.h"
#include "game/camera/CameraReplayWorld.h"
#include "game/mission/ReplayManager.h"
#include "game/object/core/ObjBase.h"

using zylib::Matrix34;
using zylib::Vector4;

namespace {
constexpr float kDeg = 0.017453292f;

struct KindBlock {
  float fBase, fRange, fMissileDelay;
  // Control values of the focal length added by distance. The curve parameter is (distance - 1000)
  // / 3000, so an eye 2500 units from the aircraft reads it at 0.5.
  float afZoom[4];
  float fLookLead;  // phase 2's l
  float afFollowPath[4];  // z of the follow path's eye points
  // Lengths in seconds of three consecutive stretches of phase 3. They start once timer 2 has
  // passed the impact delay plus 0.2.
  float fApproach, fHold, fFadeTime;
  float fFollowFocal, fImpactFocal;
};
const KindBlock kKinds[3] = {
    {30.0f, 20.0f, 3.0f, {0.0f, 4000.0f, 4000.0f, 1000.0f}, 0.1f, {0, 0, 0, 0}, 1.5f, 0.5f, 1.0f, 1000.0f, 2000.0f},
    {500.0f, 200.0f, 0.5f, {0.0f, 4000.0f, 3500.0f, 4000.0f}, 0.3f, {0, 50, 100, 150}, 2.0f, 3.0f, 6.0f, 100.0f, 300.0f},
    {500.0f, 100.0f, 0.5f, {0.0f, 4000.0f, 3500.0f, 4000.0f}, 0.3f, {0, 0, 0, 0}, 1.5f, 3.0f, 0.1f, 500.0f, 800.0f},
};
constexpr float kDuration = 6.0f;
constexpr float kPushOut = 40.0f;
constexpr float kClearance = 80.0f;
constexpr FollowLag kLookLag = {1250.0f, 7500.0f, 0.9f, 0.08f};

// Add yields a point (w = 1) while Sub and Scale yield directions (w = 0), so a sum of two scaled
// points comes out as a point again.
Vector4 Add(const Vector4& a, const Vector4& b) { return {a.x + b.x, a.y + b.y, a.z + b.z, 1.0f}; }
Vector4 Sub(const Vector4& a, const Vector4& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, 0.0f}; }
Vector4 Scale(const Vector4& a, float s) { return {a.x * s, a.y * s, a.z * s, 0.0f}; }
float Len(const Vector4& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
// A vector shorter than 1/65536 becomes zero instead of being divided by a vanishing length.
Vector4 Norm(const Vector4& v) {
  const float l = Len(v);
  return l < 1.0f / 65536.0f ? Vector4{0.0f, 0.0f, 0.0f, 0.0f} : Scale(v, 1.0f / l);
}
Vector4 Rotated(const Matrix34& r, const Vector4& v) {
  Vector4 o = r.RotateVector({v.x, v.y, v.z, 0.0f});
  o.w = 0.0f;
  return o;
}
// Rejects times that are not finite or lie before the first record. A NaN would otherwise fail the
// end-of-window comparison and count as inside the window.
bool Usable(const ReplayRecord& r, float fFirst) { return std::isfinite(r.fTime) && r.fTime >= fFirst; }
}  // namespace

bool IsFlyByMissileClass(int32_t n) { return n == 6 || n == 8 || n == 9 || n == 12 || n == 13 || n == 25; }

void COrv7CameraPass::Reset() {
  const int32_t nKind = std::clamp(GetPassKind(), 0, 2);
  const KindBlock& k = kKinds[nKind];
  SelectPath(11 + nKind);
  COrv7CameraReplay::Reset();
  // Set before the early return below, so a Reset that finds no replay, aircraft or future pose
  // leaves Update answering 2.
  m_uPassFlags = kCannotRun;
  m_nPhase = m_nSubStep = 0;
  ReplayCameraWorld* pWorld = GetReplayCameraWorld();
  m_fFieldOfView = pWorld->GetAircraftReplayFov();
  m_fFocal = m_fPreviousFocal = m_fStartFocal = CubicBezier(0.0f, m_pPath->afFocal);
  m_fRoll = 0.0f;
  m_bHasMissile = false;

  const COrv7ReplayManager* pReplay = pWorld->GetReplay();
  const ORV::COrv7ObjBase* pA = GetFollowedAircraft();
  zylib::CZyLocator fut;
  if (!pReplay || !pA || !GetPoseAt(&fut, pA, 1.5f)) return;
  const float fDistance = k.fBase + RandUnit() * k.fRange;
  zylib::EulerAngles angles;
  zylib::MatrixToEulerAngles(&angles, fut.m_mtxRotation);
  m_vOffset = OrientOffset({fDistance, 0.0f, 0.0f, 0.0f}, angles, false);
  // Kind 0 keeps the direction of the offset but draws its length anew. Update later adds the same
  // offset again, scaled from 0 to 1.
  if (nKind == 0) m_vOffset = Scale(Norm(m_vOffset), RandUnit() * fDistance);
  Vector4 eye = Add(fut.m_vPosition, m_vOffset);
  ResolveObstacles(&eye, eye, 1, kClearance);
  m_vEyeStart = eye;
  const Vector4& pos = pA->m_current.m_vPosition;
  m_vLook = pos;

  zylib::CZyLocator ahead;
  // Velocity comes from the displacement over the next second of the replay. The world's current
  // velocity stands in when that pose is not available, with the same scale applied.
  if (GetPoseAt(&ahead, pA, 1.0f)) m_vVelocity = Scale(Sub(ahead.m_vPosition, pos), 2.34375f);
  else m_vVelocity = Scale(pWorld->GetVelocity(pA), 2.34375f);

  zylib::CZyLocator p35, p5;
  GetPoseAt(&p35, pA, 3.5f);
  GetPoseAt(&p5, pA, 5.0f);
  const bool bFollow = nKind == 2;
  // Kind 2 is judged from an eye carried along by the velocity, so the two sight lines are
  // compared from where that eye would be at 3.5 and 5 seconds.
  const Vector4 e35 = bFollow ? Add(eye, Scale(m_vVelocity, 3.5f)) : eye;
  const Vector4 e5 = bFollow ? Add(eye, Scale(m_vVelocity, 5.0f)) : eye;
  const Vector4 d1 = Norm(Sub(p35.m_vPosition, e35)), d2 = Norm(Sub(p5.m_vPosition, e5));
  // The pass counts as straight when the sight lines at 3.5 and 5 seconds differ by less than 10
  // degrees. A zero-length line gives a dot product of 0 and so counts as not straight.
  const bool bStraight = d1.Dot3(d2) > std::cos(10.0f * kDeg);
  const float fFirst = bStraight ? 7.0f : 20.0f, fSecond = bStraight ? 18.0f : 24.0f;
  // The first draw sets the size of the bank rate and the second its sign. On a straight pass a
  // draw of 0.5 gives 9 degrees per second.
  const float s = RandUnit() * fSecond * kDeg;
  m_fBankRate = (RandUnit() - 0.5f) * fFirst > 0.0f ? -s : s;

  m_bMissileInWindow = false;
  const int32_t nUnit = pWorld->GetUnitOf(pA);
  const int32_t nFirst = pReplay->GetFirstRecord();
  if (const ReplayRecord* pF = pReplay->GetRecord(nFirst); pF && std::isfinite(pF->fTime)) {
    for (int32_t i = nFirst; i < pReplay->GetRecordCount(); ++i) {
      const ReplayRecord& r = *pReplay->GetRecord(i);
      if (!Usable(r, pF->fTime)) continue;
      // Stopping here relies on the records being in time order.
      if (r.fTime > pF->fTime + kDuration) break;
      if (r.nKind == 12 && IsFlyByMissileClass(r.nWeaponClass) && r.nUnit == nUnit) m_bMissileInWindow = true;
    }
  }
  for (int32_t i = 0; i < 3; ++i) m_afTimer[i] = 0.0f, m_abTimerRunning[i] = m_abTimerCountDown[i] = 0;
  // Turns on every flag except kCannotRun, which enables kDistanceZoom. kHitRecorded is on too,
  // but it is decided afresh when phase 2 ends, before phase 3 reads it.
  m_uPassFlags = ~kCannotRun;
  m_fImpactDelay = m_fFade = 0.0f;
  m_bMissileFollow = 1;
  m_fYaw = 0.0f;
}

// Looks for a kind 17 record with the followed missile's unit and arms id, up to 10 seconds after
// the first record. That is longer than the 6 second launch window, so a late launch still has
// time to hit.
bool COrv7CameraPass::FindHitRecord() const {
  const COrv7ReplayManager* pReplay = GetReplayCameraWorld()->GetReplay();
  if (!pReplay) return false;
  const int32_t nFirst = pReplay->GetFirstRecord();
  const ReplayRecord* pF = pReplay->GetRecord(nFirst);
  if (!pF || !std::isfinite(pF->fTime)) return false;
  for (int32_t i = nFirst; i < pReplay->GetRecordCount(); ++i) {
    const ReplayRecord& r = *pReplay->GetRecord(i);
    if (!Usable(r, pF->fTime)) continue;
    if (r.fTime > pF->fTime + 10.0f) break;
    if (r.nKind == 17 && r.nUnit == m_nMissileUnit && r.nArmsId == m_nMissileArms) return true;
  }
  return false;
}

void COrv7CameraPass::StepMissile(float fDelta, const Vector4& lagged) {
  const KindBlock& k = kKinds[std::clamp(GetPassKind(), 0, 2)];
  ReplayCameraWorld* pWorld = GetReplayCameraWorld();
  // Timer 0 is started at 0, so this test passes in the same Update that enters phase 1, and the
  // phase 2 block below runs straight away.
  if (m_nPhase == 1 && m_afTimer[0] <= 0.0f) {
    m_abTimerRunning[1] = 1;
    m_abTimerCountDown[1] = 0;
    m_afTimer[1] = 0.0f;
    m_vSmoothed = lagged;
    m_nPhase = 2;
  }
  if (m_nPhase == 2) {
    Vector4 pos, move;
    bool bHoming = false;
    const bool bExists = pWorld->GetArms(m_nMissileUnit, m_nMissileArms, &pos, &move, &bHoming);
    // When the weapon is gone, the last position and movement are kept, and phase 3 coasts on from
    // them.
    if (bExists) {
      m_vRemembered = pos;
      m_vMissileMove = move;
    }
    const float l = k.fLookLead;
    // The look point stays on the lagged aircraft point for l seconds, then crosses to the missile
    // over another l. With l = 0.3, a is 0 until 0.3 s, 0.5 at 0.45 s and 1 from 0.6 s.
    const float a = std::clamp((m_afTimer[1] - l) / l, 0.0f, 1.0f);
    const float e = EaseCurve(a).x;
    m_vSmoothed = Add(m_vSmoothed, Scale(Sub(m_vRemembered, m_vSmoothed), e));
    m_vLook = Add(Scale(m_vSmoothed, a), Scale(lagged, 1.0f - a));
    m_fFocal += (k.fFollowFocal - m_fFocal) * 2.0f * fDelta;
    // Phase 2 has no time limit. It ends when the weapon no longer exists or no longer homes, and
    // the replay then tells whether it hit.
    if (!bExists || !bHoming) {
      if (FindHitRecord()) m_uPassFlags |= kHitRecorded;
      else m_uPassFlags &= ~kHitRecorded;
      m_abTimerRunning[2] = 1;
      m_abTimerCountDown[2] = 0;
      m_afTimer[2] = 0.0f;
      m_nSubStep = 0;
      m_fImpactDelay = RandUnit() * 0.25f;
      m_nPhase = 3;
    }
    return;
  }
  // Timer 2 picks the sub-step. For kind 0 with a delay of 0.1, coasting lasts to 0.1 s, the pull
  // towards the impact point to 0.3 s, the approach to 1.8 s, the hold to 2.3 s, and the last zoom
  // starts there.
  if (m_nPhase == 3) {
    const float t = m_afTimer[2], d = m_fImpactDelay;
    const bool bHit = (m_uPassFlags & kHitRecorded) != 0;
    if (t < d) {
      m_nSubStep = 0;
      m_vSmoothed = Add(m_vSmoothed, Scale(m_vMissileMove, 1.2f));
    } else if (t < d + 0.2f) {
      m_nSubStep = 1;
      m_vSmoothed = Add(m_vSmoothed, Scale(Sub(m_vImpact, m_vSmoothed), 2.34375f * fDelta));
      m_vRemembered = m_vSmoothed;
      m_fBlend = 0.5f;
    } else {
      const float t2 = t - d - 0.2f;
      if (t2 < k.fApproach) {
        m_nSubStep = 2;
        m_fImpactProgress = t2 / k.fApproach;
        if (bHit) m_fFocal += (k.fFollowFocal - m_fFocal) * EaseCurve(m_fImpactProgress).z;
      } else if (t2 < k.fApproach + k.fHold) {
        m_nSubStep = 3;
        if (bHit) m_fFocal = k.fFollowFocal;
      } else if (t2 < k.fApproach + k.fHold + k.fFadeTime) {
        m_nSubStep = 4;
        const float u = (t2 - k.fApproach - k.fHold) / k.fFadeTime;
        if (bHit) m_fFocal = k.fFollowFocal + (k.fImpactFocal - k.fFollowFocal) * EaseCurve(u).y;
      } else {
        m_nSubStep = 5;
        if (bHit) m_fFocal = k.fImpactFocal;
      }
      // m_fBlend runs down from the 0.5 set in sub-step 1, so w climbs from 0 to 1 in half a
      // second and carries the point from its remembered place to the impact.
      m_fBlend -= fDelta;
      const float w = 1.0f - std::clamp(2.0f * m_fBlend, 0.0f, 1.0f);
      m_vSmoothed = Add(Scale(m_vRemembered, 1.0f - w), Scale(m_vImpact, w));
    }
    // The look point chases the smoothed point instead of jumping to it. A 1/60 s step closes a
    // sixth of the gap.
    m_vLook = Add(m_vLook, Scale(Sub(m_vSmoothed, m_vLook), 10.0f * fDelta));
  }
}

// Returns 2 when the shot cannot run, 1 when it has finished and 0 while it goes on.
int32_t COrv7CameraPass::Update(float fDelta) {
  const ORV::COrv7ObjBase* pA = GetFollowedAircraft();
  if ((m_uPassFlags & kCannotRun) || !pA) return 2;
  const int32_t nKind = std::clamp(GetPassKind(), 0, 2);
  const KindBlock& k = kKinds[nKind];
  ReplayCameraWorld* pWorld = GetReplayCameraWorld();
  Advance(fDelta);
  for (int32_t i = 0; i < 3; ++i) {
    if (!m_abTimerRunning[i]) continue;
    if (m_abTimerCountDown[i]) {
      // A count-down timer stops itself at 0. Count-up timers keep running until Reset, so timer 1
      // still advances during phase 3.
      m_afTimer[i] = std::max(0.0f, m_afTimer[i] - fDelta);
      if (m_afTimer[i] <= 0.0f) m_abTimerRunning[i] = 0;
    } else {
      m_afTimer[i] += fDelta;
    }
  }

  if (m_nPhase == 0 && m_bMissileFollow && !m_bHasMissile) {
    const COrv7ReplayManager* pReplay = pWorld->GetReplay();
    const int32_t nUnit = pWorld->GetUnitOf(pA);
    const int32_t nFirst = pReplay ? pReplay->GetFirstRecord() : -1;
    const ReplayRecord* pF = pReplay ? pReplay->GetRecord(nFirst) : nullptr;
    if (pF && std::isfinite(pF->fTime) && pWorld->IsMissileTemplateAvailable()) {
      for (int32_t i = nFirst + 1; i < pReplay->GetRecordCount(); ++i) {
        const ReplayRecord& r = *pReplay->GetRecord(i);
        if (!Usable(r, pF->fTime)) continue;
        if (r.fTime > pF->fTime + kDuration) break;
        if (r.nKind != 12 || r.nUnit != nUnit || !pWorld->ObjectExists(r.nTargetId)) continue;
        m_bHasMissile = true;
        m_nMissileUnit = r.nUnit;
        m_nMissileArms = r.nArmsId;
        // The first matching launch settles the matter for the whole shot. For kind 1, a match at
        // 0.6 s starts phase 1, but one at 0.4 s, inside the 0.5 s delay, switches following off.
        if (m_fElapsed > k.fMissileDelay) {
          Vector4 move;
          bool bHoming;
          pWorld->GetArms(m_nMissileUnit, m_nMissileArms, &m_vRemembered, &move, &bHoming);
          pWorld->GetObjectPosition(r.nTargetId, &m_vImpact);
          m_afTimer[0] = 0.0f;
          m_abTimerRunning[0] = 1;
          m_abTimerCountDown[0] = 1;
          m_nPhase = 1;
        } else {
          m_bMissileFollow = 0;
        }
        break;
      }
    }
  }

  Vector4 eye = m_vEyeStart;
  if (nKind == 0) {
    const float t = m_fElapsed;
    // The factor 0.5263158 is 1 / 1.9, which maps 0.1..2.0 s onto 0..1. At 1.05 s the ease curve
    // is read at 0.5.
    const float u = t < 0.1f ? 0.0f : (t < 2.0f ? EaseCurve((t - 0.1f) * 0.5263158f).y : 1.0f);
    eye = Add(m_vEyeStart, Scale(m_vOffset, u));
  } else if (nKind == 2) {
    eye = Add(m_vEyeStart, Scale(m_vVelocity, fDelta));
  }
  const Vector4& pos = pA->m_current.m_vPosition;
  // The lag follower stops at phase 2, otherwise it would pull the look point back to the aircraft
  // against StepMissile.
  if (m_nPhase < 2) FollowWithLag(&m_vLook, pos, eye, kLookLag);
  // A copy, so that writes to m_vLook inside StepMissile do not change its lagged input.
  const Vector4 lagged = m_vLook;
  if (m_nPhase >= 1) StepMissile(fDelta, lagged);

  const ReplayShotPath& row = *m_pPath;
  const float u = row.fDuration > 0.0f ? m_fElapsed / row.fDuration : 0.0f;
  const Matrix34& ra = pA->m_current.m_mtxRotation;
  Vector4 eyeOffset, lookOffset;
  BezierPoint(&eyeOffset, u, row.avEye);
  BezierPoint(&lookOffset, u, row.avLook);
  eyeOffset = Rotated(ra, eyeOffset);
  lookOffset = Rotated(ra, lookOffset);
  ApplyWobble(&eyeOffset, &lookOffset, row.eyeWobble, row.lookWobble, fDelta);
  // Extra eye movement along the z axis of the eye-to-look frame. The follow part has non-zero
  // points for kind 1 alone; the impact part applies to all kinds in phase 3.
  if (m_nPhase >= 2) {
    Matrix34 d;
    DirectionRotation(eye, m_vLook, &d);
    Vector4 follow;
    const Vector4 fp[4] = {{0, 0, k.afFollowPath[0], 0}, {0, 0, k.afFollowPath[1], 0}, {0, 0, k.afFollowPath[2], 0},
                           {0, 0, k.afFollowPath[3], 0}};
    BezierPoint(&follow, m_afTimer[1] / 1.5f, fp);
    eyeOffset = Add(eyeOffset, Rotated(d, follow));
    if (m_nPhase == 3) {
      const Vector4 ip[4] = {{0, 0, 0, 0}, {0, 0, 50, 0}, {0, 0, 100, 0}, {0, 0, 150, 0}};
      Vector4 impact;
      BezierPoint(&impact, m_afTimer[2] / 2.0f, ip);
      eyeOffset = Add(eyeOffset, Rotated(d, impact));
    }
  }
  eye = Add(eye, eyeOffset);
  Vector4 look = Add(m_vLook, lookOffset);
  ResolveObstacles(&eye, look, 1, kClearance);
  if (m_nPhase <= 1) PushOutFrom(&eye, pos, kPushOut);

  Vector4 a;
  DirectionAngles(&a, eye, look);
  float fRoll = 0.0f;
  // Roll builds up while the view is turning. The weight is the square of the yaw rate over 10
  // degrees per second, capped at 1, so 5 degrees per second gives 0.25. A zero time step keeps
  // the old roll and avoids the division.
  if (nKind != 0 && fDelta > 0.0f) {
    const float w = std::min(1.0f, std::pow((a.y - m_fYaw) / (10.0f * kDeg * fDelta), 2.0f));
    fRoll = std::clamp(m_fRoll + m_fBankRate * fDelta * (std::isfinite(w) ? w : 1.0f), -20.0f * kDeg, 20.0f * kDeg);
  } else if (nKind != 0) {
    fRoll = m_fRoll;
  }
  m_fRoll = fRoll;
  // Stored after the roll is computed, which needs the previous yaw.
  m_fYaw = a.y;
  Matrix34 r;
  zylib::MatrixRotationYXZ(&r, {a.x, a.y, fRoll});
  ApplyViewerLook(&r);
  SetShotPose(eye, r);
  m_vTarget = look;

  // Before phase 2 the focal length is rebuilt from the path each time. Later it must be left
  // alone, because StepMissile eases it from its previous value.
  if (m_nPhase <= 1) {
    float f = CubicBezier(u, row.afFocal);
    if (m_uPassFlags & kDistanceZoom) f += CubicBezier((Len(Sub(eye, pos)) - 1000.0f) / 3000.0f, k.afZoom);
    m_fFocal = f;
  }
  m_fPreviousFocal = m_fFocal;
  SetFocalLength(m_fFocal);

  if (m_nPhase <= 1) return m_fElapsed >= kDuration ? 1 : 0;
  // A miss ends the shot in the same Update that enters phase 3. A recorded hit is shown until
  // timer 2 reaches 3 seconds.
  if (m_nPhase == 3 && (!(m_uPassFlags & kHitRecorded) || m_afTimer[2] >= 3.0f)) return 1;
  return 0;
}
