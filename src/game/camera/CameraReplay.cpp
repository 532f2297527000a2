/*
 * Supplies the shared tools of the replay shots and builds the crash shot on them. Reset takes the
 * current player as the followed aircraft and clears the viewer state; Advance then adds time and
 * smooths the viewer's zoom and look, which SetFocalLength and ApplyViewerLook use only where the
 * shot's flags allow. Eye and target points go through the lag, wobble and clearance helpers
 * before a rotation is built from them and SetPose stores both in m_locator. ApplyWobble and
 * ApplySway step the same m_sway state, so using both in one update advances it twice.
 */
#include "game/camera/CameraReplay.h"

#include <algorithm>
#include <cmath>

#include "core/math/Matrix.h"
#include "game/camera/CameraViewMath.h"
#include "core/math/Bridge.h"
#include "game/camera/CameraReplayWorld.h"
#include "game/input/ReplayInputWords.h"
#include "game/mission/ReplayManager.h"
#include "game/object/core/ObjBase.h"

using zylib::Matrix34;
using zylib::Vector4;

namespace {
constexpr float kTiny = 0.000015258789f;
constexpr float kNoGround = -65536.0f;
constexpr float kDeg = 0.017453292f;
bool g_bWobble = true;

Vector4 Sub(const Vector4& a, const Vector4& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, 0.0f}; }
float Len(const Vector4& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
bool IsTiny3(const Vector4& v) { return std::fabs(v.x) < kTiny && std::fabs(v.y) < kTiny && std::fabs(v.z) < kTiny; }
Vector4 Norm(const Vector4& v) {
  const float l = Len(v);
  // Too short a vector gives a zero direction instead of a division by zero, so a push along it
  // moves nothing.
  if (l < kTiny) return {0.0f, 0.0f, 0.0f, 0.0f};
  return {v.x / l, v.y / l, v.z / l, 0.0f};
}
// rotation := rotation turned about its own forward axis by the angle.
void TurnAboutForward(Matrix34* pRotation, float fAngle) {
  const Vector4& r2 = pRotation->row[2];
  Matrix34 turn;
  zylib::AxisAngleToRows(&turn, {-r2.x, -r2.y, -r2.z, fAngle});
  zylib::MultiplyRotationMatrix(*pRotation, pRotation, turn);
}
}  // namespace

bool IsReplayWobbleEnabled() { return g_bWobble; }
void SetReplayWobbleEnabled(bool bOn) { g_bWobble = bOn; }

void COrv7CameraReplay::Reset() {
  COrv7CameraLegacy::Reset();
  m_followed.Set(GetLegacyCameraWorld()->GetPlayer());
  m_fElapsed = 0.0f;
  m_afSpare[0] = m_afSpare[1] = 0.0f;
  m_fZoomOffset = m_fLookYaw = m_fLookPitch = m_fFocalLength = 0.0f;
  ResetWobble(&m_targetWobble);
}

ORV::COrv7ObjBase* COrv7CameraReplay::GetFollowedAircraft() const {
  // The result can still be null when there is no player either, so check it before use.
  if (ORV::COrv7ObjBase* p = m_followed.Get()) return p;
  return GetLegacyCameraWorld()->GetPlayer();
}

void COrv7CameraReplay::Advance(float fDelta) {
  m_fElapsed += fDelta;
  UpdateViewerInput(fDelta);
}

void COrv7CameraReplay::UpdateViewerInput(float) {
  ReplayCameraWorld* pWorld = GetReplayCameraWorld();
  const ReplayInputWords& in = pWorld->GetInput();
  const COrv7ReplayManager* pReplay = pWorld->GetReplay();
  float z = in.fZoomAxis;
  // The offset below feeds on its own last value, so one NaN would stay in it until Reset. A
  // viewer pause counts as a centred axis, and the zoom eases back to 0.
  if (!std::isfinite(z) || (pReplay && (pReplay->m_uViewerFlags & COrv7ReplayManager::kViewerPause))) z = 0.0f;
  z = std::clamp(z, -1.0f, 1.0f);
  float goal = 0.0f;
  // A full push aims for 1500 and a full pull for -30. The curve is gentle near the centre: half a
  // push gives (3 x 50 + 3 x 200 + 1500) / 8 = 281.25.
  if (z > 0.0f) goal = CubicBezier(z, 0.0f, 50.0f, 200.0f, 1500.0f);
  else if (z < 0.0f) goal = CubicBezier(z + 1.0f, -30.0f, -30.0f, -10.0f, 0.0f);
  // A fixed tenth of the gap per call, whatever the time step, so the speed follows the call rate.
  m_fZoomOffset += (goal - m_fZoomOffset) * 0.1f;

  const float f = std::clamp(m_fFocalLength, 40.0f, 200.0f);
  const float h = (200.0f - f) / (200.0f - 40.0f);
  // Longer lenses steer more slowly: the rate is 0.3 at focal length 40, 0.29 x 0.25 + 0.01 =
  // 0.0825 at 120, and 0.01 at 200.
  const float rate = std::clamp((0.3f - 0.01f) * h * h + 0.01f, 0.0f, 1.0f);
  const float a0 = std::isfinite(in.afLookAxis[0]) ? in.afLookAxis[0] : 0.0f;
  const float a1 = std::isfinite(in.afLookAxis[1]) ? in.afLookAxis[1] : 0.0f;
  if (std::fabs(a0) < kTiny && std::fabs(a1) < kTiny) {
    m_fLookYaw *= 0.6f;
    m_fLookPitch *= 0.6f;
  } else {
    m_fLookYaw += (a1 - m_fLookYaw) * rate;
    m_fLookPitch += (-a0 - m_fLookPitch) * rate;
  }
  m_fLookYaw = std::clamp(m_fLookYaw, -1.0f, 1.0f);
  m_fLookPitch = std::clamp(m_fLookPitch, -1.0f, 1.0f);
}

void COrv7CameraReplay::SetFocalLength(float fFocal) {
  // Callers must pass the shot's base length and not m_fFocalLength, which already holds the
  // offset and would gather it again on each call.
  if (m_nShotFlags & kFlagZoom) fFocal += m_fZoomOffset;
  m_fFocalLength = fFocal;
  m_fFieldOfView = FilmFocalLengthToFov(fFocal);
}

void COrv7CameraReplay::ApplyWobble(Vector4* pEye, Vector4* pTarget, const WobblePair& eye, const WobblePair& target,
                                    float fDelta) {
  if (!pEye || !pTarget || !IsReplayWobbleEnabled()) return;
  Matrix34 r;
  // The frame is taken before either point moves, so both shakes are turned by the same
  // undisturbed view.
  DirectionRotation(*pEye, *pTarget, &r);
  HandheldShake(&m_sway, eye.fPeriod, eye.fAmplitude, fDelta);
  const Vector4 e = r.RotateVector({m_sway.vOutput.x, m_sway.vOutput.y, m_sway.vOutput.z, 0.0f});
  pEye->x += e.x;
  pEye->y += e.y;
  pEye->z += e.z;
  HandheldShake(&m_targetWobble, target.fPeriod, target.fAmplitude, fDelta);
  const Vector4 t = r.RotateVector({m_targetWobble.vOutput.x, m_targetWobble.vOutput.y, m_targetWobble.vOutput.z, 0.0f});
  pTarget->x += t.x;
  pTarget->y += t.y;
  pTarget->z += t.z;
}

// Works in stages, each starting from the point the last one left. Bit 1 lifts the point off the
// ground, bit 1 or 2 moves it to where the segment to second is blocked, and bit 4 clears objects,
// with the followed aircraft among them only if bit 8 is set. Returns true if a stage moved the
// point.
bool COrv7CameraReplay::ResolveObstacles(Vector4* pPoint, const Vector4& second, uint32_t uFlags, float fClearance) {
  ReplayCameraWorld* pWorld = GetReplayCameraWorld();
  bool bMoved = false;
  if (uFlags & 1u) {
    const float h = GetLegacyCameraWorld()->GetGroundHeight(*pPoint);
    if (h != kNoGround && pPoint->y < h + fClearance) {
      pPoint->y = h + fClearance;
      bMoved = true;
    }
  }
  if (uFlags & 3u) {
    Vector4 hit, normal;
    if (pWorld->IntersectSegmentNow(*pPoint, second, &hit, &normal)) {
      // Half a unit along the normal keeps the point out of the surface; a zero normal leaves it
      // on the hit itself.
      const Vector4 n = IsTiny3(normal) ? normal : Norm(normal);
      *pPoint = {hit.x + 0.5f * n.x, hit.y + 0.5f * n.y, hit.z + 0.5f * n.z, 1.0f};
      bMoved = true;
    }
  }
  if (uFlags & 4u) {
    static ReplayCandidate s_candidates[256];
    const int32_t n = std::clamp(pWorld->GetCandidates(s_candidates, 256), 0, 256);
    const ORV::COrv7ObjBase* pFollowed = GetFollowedAircraft();
    for (int32_t i = 0; i < n; ++i) {
      const ReplayCandidate& c = s_candidates[i];
      if (!c.pObj || !(c.uFlags & 2u)) continue;
      if (c.pObj == pFollowed && !(uFlags & 8u)) continue;
      if (!pWorld->SegmentHitsObject(c.pObj, *pPoint, second)) continue;
      // Each blocking object pushes the point towards second by its own radius. The next object is
      // tested from the new place, so pushes of 10 and 15 can add up to 25.
      const Vector4 d = Norm(Sub(second, *pPoint));
      pPoint->x += d.x * c.fRadius;
      pPoint->y += d.y * c.fRadius;
      pPoint->z += d.z * c.fRadius;
      bMoved = true;
    }
  }
  return bMoved;
}

// Moves the state a fraction of the way to the goal on each call, rising with the square of the
// goal's distance from the reference. With near 0.1, far 0.5, offset 20 and range 100, a distance
// of 70 gives u = 0.5 and a fraction of 0.2.
void COrv7CameraReplay::FollowWithLag(Vector4* pState, const Vector4& goal, const Vector4& reference,
                                      const FollowLag& lag) {
  const float d = Len(Sub(goal, reference)) - lag.fOffset;
  float f = lag.fFar;
  if (d < 0.0f) {
    f = lag.fNear;
  } else if (d < lag.fRange && lag.fRange > 0.0f) {
    const float u = d / lag.fRange;
    f = lag.fNear + (lag.fFar - lag.fNear) * u * u;
  }
  // Near may be the larger of the two, and std::clamp needs its bounds in order.
  f = std::clamp(f, std::min(lag.fNear, lag.fFar), std::max(lag.fNear, lag.fFar));
  pState->x += (goal.x - pState->x) * f;
  pState->y += (goal.y - pState->y) * f;
  pState->z += (goal.z - pState->z) * f;
}

bool COrv7CameraReplay::PushOutFrom(Vector4* pPoint, const Vector4& aircraft, float fRadius) {
  const Vector4 v = Sub(*pPoint, aircraft);
  const float d = Len(v);
  // Written as a negation so that a NaN distance leaves too; a radius of 0 leaves before the
  // division below.
  if (!(d < fRadius) || fRadius <= 0.0f) return false;
  const float u = std::clamp((fRadius - d) / fRadius, 0.0f, 1.0f);
  const float e = EaseCurve(u).x;
  const Vector4 n = Norm(v);
  pPoint->x += n.x * d * e;
  pPoint->y += n.y * d * e;
  pPoint->z += n.z * d * e;
  return true;
}

void COrv7CameraReplay::LookAt(Matrix34* pOut, const Vector4& eye, const Vector4& target, float fRoll) {
  DirectionRotation(eye, target, pOut);
  if (fRoll != 0.0f) TurnAboutForward(pOut, fRoll * kDeg);
  ApplyViewerLook(pOut);
}

void COrv7CameraReplay::ApplyViewerLook(Matrix34* pRotation) const {
  if (!(m_nShotFlags & kFlagLook)) return;
  Matrix34 yaw, pitch, tmp;
  yaw.SetRotationY(m_fLookYaw * 135.0f * kDeg);
  pitch.SetRotationX(m_fLookPitch * 135.0f * kDeg);
  tmp.Multiply(yaw, *pRotation);
  pRotation->Multiply(pitch, tmp);
}

Vector4 COrv7CameraReplay::OrientOffset(const Vector4& offset, const zylib::EulerAngles& angles, bool bKeepRoll) const {
  Matrix34 r;
  zylib::MatrixRotationYXZ(&r, angles);
  if (!bKeepRoll) {
    // Maps a random 0 to -pi and 32767 to pi, so without bKeepRoll the same arguments give a
    // different offset on each call.
    const float a = (static_cast<float>(zylib::RandInt()) * 2.0f / 32767.0f - 1.0f) * 3.1415927f;
    TurnAboutForward(&r, a);
  }
  Vector4 v = r.RotateVector({offset.x, offset.y, offset.z, 0.0f});
  v.w = 0.0f;
  // 0.9659258 is the sine of 75 degrees. An offset steeper than that, up or down, is rebuilt from
  // the aircraft's own direction, which drops both the angles and the random roll; with no
  // aircraft the steep one stays.
  if (std::fabs(Norm(v).y) > 0.9659258f) {
    if (const ORV::COrv7ObjBase* p = GetFollowedAircraft()) {
      const Vector4& f = p->m_current.m_mtxRotation.row[2];
      Matrix34 h;
      const Vector4 zero = {0.0f, 0.0f, 0.0f, 1.0f};
      DirectionRotation(zero, {-f.x, -f.y, -f.z, 1.0f}, &h);
      v = h.RotateVector({offset.x, offset.y, offset.z, 0.0f});
      v.w = 0.0f;
    }
  }
  return v;
}

// False has two meanings: without an aircraft pOut is untouched, while without a replay pose it
// holds the aircraft's current one. True means that the replay manager supplied the pose.
bool COrv7CameraReplay::GetPoseAt(zylib::CZyLocator* pOut, const ORV::COrv7ObjBase* pAircraft, float fAhead) const {
  if (!pAircraft) return false;
  const COrv7ReplayManager* pReplay = GetReplayCameraWorld()->GetReplay();
  if (pReplay && std::isfinite(fAhead) && pReplay->GetPoseAt(pOut, pAircraft, fAhead)) return true;
  pOut->m_mtxRotation = pAircraft->m_current.m_mtxRotation;
  pOut->m_vPosition = pAircraft->m_current.m_vPosition;
  return false;
}

namespace {
bool Matches(const ReplayCandidate& c, const ORV::COrv7ObjBase* pFollowed, int32_t nSide, bool bAirOnly,
             bool bOtherSide) {
  // A candidate with one of these state bits set is passed over; the crash shot tests its aircraft
  // with the same mask.
  if (!c.pObj || c.pObj == pFollowed || !(c.uFlags & 2u) || (c.uState & 0x80007Fu) || !c.bHasActor) return false;
  if (bAirOnly ? (!(c.uFlags & 2u) || c.fHealth <= 0.0f) : !(c.uFlags & 1u)) return false;
  return !(bOtherSide && c.nSide == nSide);
}
}  // namespace

ORV::COrv7ObjBase* COrv7CameraReplay::PickObjectNear(const Vector4& centre, float fRadius, bool bAirOnly,
                                                     bool bOtherSide) const {
  ReplayCameraWorld* pWorld = GetReplayCameraWorld();
  static ReplayCandidate s_all[256];
  ORV::COrv7ObjBase* apList[256];
  const int32_t n = std::clamp(pWorld->GetCandidates(s_all, 256), 0, 256);
  const ORV::COrv7ObjBase* pFollowed = GetFollowedAircraft();
  const int32_t nSide = pFollowed ? pWorld->GetSideOf(pFollowed) : 0;
  int32_t nCount = 0;
  for (int32_t i = 0; i < n && nCount < 256; ++i) {
    const ReplayCandidate& c = s_all[i];
    // Objects without a unit number of at least 1 are left out here, though IsObjectNear counts
    // them.
    if (c.nUnit < 1 || !Matches(c, pFollowed, nSide, bAirOnly, bOtherSide)) continue;
    const Vector4 d = Sub(c.pObj->m_current.m_vPosition, centre);
    if (d.x * d.x + d.y * d.y + d.z * d.z > fRadius * fRadius) continue;
    apList[nCount++] = c.pObj;
  }
  // The empty list must be caught first, as the remainder would divide by zero. With 3 matches, a
  // draw of 7 picks index 1.
  return nCount ? apList[zylib::RandInt() % nCount] : nullptr;
}

bool COrv7CameraReplay::IsObjectNear(const Vector4& centre, float fFactor, bool bAirOnly, bool bOtherSide) const {
  ReplayCameraWorld* pWorld = GetReplayCameraWorld();
  static ReplayCandidate s_all[256];
  const int32_t n = std::clamp(pWorld->GetCandidates(s_all, 256), 0, 256);
  const ORV::COrv7ObjBase* pFollowed = GetFollowedAircraft();
  const int32_t nSide = pFollowed ? pWorld->GetSideOf(pFollowed) : 0;
  for (int32_t i = 0; i < n; ++i) {
    const ReplayCandidate& c = s_all[i];
    if (!Matches(c, pFollowed, nSide, bAirOnly, bOtherSide)) continue;
    // The reach scales with the object's size: radius 12 and factor 3 reach 36 units.
    if (Len(Sub(c.pObj->m_current.m_vPosition, centre)) < c.fRadius * fFactor) return true;
  }
  return false;
}

bool COrv7CameraReplay::IsBelowGround(const Vector4& point, float fMargin) {
  const float h = GetLegacyCameraWorld()->GetGroundHeight(point);
  // Where there is no ground the height is -65536, so ordinary points test as above it without a
  // special case.
  return point.y < h + fMargin;
}

void COrv7CameraReplay::SetShotPose(const Vector4& eye, const Matrix34& r) {
  SetPose({eye.x, eye.y, eye.z, 1.0f}, r.row[0], r.row[1], r.row[2]);
}

void COrv7CameraReplay::ApplySway(Vector4* pEye, Vector4* pTarget, float fPeriod, float fAmplitude, float fDelta) {
  // Both points get the same shift, along the world's axes, so the view slides without turning,
  // unlike in ApplyWobble.
  CameraSwayState::Step(&m_sway, fPeriod, fAmplitude, fDelta);
  for (Vector4* p : {pEye, pTarget}) {
    p->x += m_sway.vOutput.x;
    p->y += m_sway.vOutput.y;
    p->z += m_sway.vOutput.z;
  }
}

void COrv7CameraReplay::KeepClear(Vector4* pEye, uint32_t, float fClearance) {
  const float h = GetLegacyCameraWorld()->GetGroundHeight(*pEye);
  if (h != kNoGround && pEye->y < h + fClearance) pEye->y = h + fClearance;
}

void COrv7CameraReplay::LookRotation(const Vector4& eye, const Vector4& target, Matrix34* pOut) {
  Matrix34 frame;
  frame.SetIdentity();
  LookAtRotationLocal(eye, frame, target, pOut);
}

void COrv7CameraReplay::SetZoom(float fZoom) { m_fFieldOfView = ZoomToFov(fZoom, 36.0f, 24.0f); }

void COrv7CameraReplay::SetPose(const Vector4& position, const Vector4& row0, const Vector4& row1,
                                const Vector4& row2) {
  m_locator.m_vPosition = position;
  m_locator.m_mtxRotation.row[0] = row0;
  m_locator.m_mtxRotation.row[1] = row1;
  m_locator.m_mtxRotation.row[2] = row2;
}

void COrv7CameraCrash::Reset() {
  COrv7CameraReplay::Reset();
  m_fHeld = 0.0f;
}

int32_t COrv7CameraCrash::Update(float fDelta) {
  m_fElapsed += fDelta;
  LegacyCameraWorld* pWorld = GetLegacyCameraWorld();
  const ORV::COrv7ObjBase* pAircraft = GetFollowedAircraft();
  if (!pAircraft || (pWorld->GetStatusWord(pAircraft) & 0x80007Fu) == 0) return 2;
  // Held time is taken off the elapsed time below, so the camera stops backing away while this bit
  // is set.
  if ((pWorld->GetFlagsWord(pAircraft) & 2u) != 0) m_fHeld += fDelta;

  Vector4 p = pAircraft->m_current.m_vPosition;
  const float h = pWorld->GetGroundHeight(p);
  if (h != kNoGround && h > p.y) p.y = h;

  const Vector4 start = {p.x + 10000.0f, p.y + 10000.0f, p.z + 10000.0f, 1.0f};
  Vector4 hit = {0.0f, 0.0f, 0.0f, 1.0f};
  const bool bHit = pWorld->IntersectSegment(start, p, &hit);
  // The distance grows by 50 a second per axis. At 4 s elapsed and 1 s held it is (4 + 2 - 1) x 50
  // = 250 with a hit and (4 + 8 - 1) x 50 = 550 without.
  const float d = ((bHit ? m_fElapsed + 2.0f : m_fElapsed + 8.0f) - m_fHeld) * 50.0f;
  Vector4 offset = {d, d, d, 0.0f};
  if (bHit) {
    Vector4 v = {hit.x - p.x, hit.y + 50.0f - p.y, hit.z - p.z, 0.0f};
    if (!(std::fabs(v.x) < kTiny && std::fabs(v.y) < kTiny && std::fabs(v.z) < kTiny)) {
      const float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
      v = {v.x / l, v.y / l, v.z / l, 0.0f};
    }
    // The diagonal (d, d, d) is sqrt(3) x |d| long, so both branches give the same distance for
    // the same d: 250 gives about 433.
    const float fLength = std::sqrt(3.0f) * std::fabs(d);
    offset = {v.x * fLength, v.y * fLength, v.z * fLength, 0.0f};
  }
  Vector4 s = {p.x + offset.x, p.y + offset.y, p.z + offset.z, 1.0f};

  ApplySway(&s, &p, s_tuning.fCrashSwayPeriod, s_tuning.fCrashSwayAmplitude, fDelta);
  // Clearing comes after the sway, which could otherwise dip the eye too low, and before the
  // rotation, which must aim from the final eye.
  KeepClear(&s, 1, 50.0f);
  Matrix34 rot;
  LookRotation(s, p, &rot);
  SetPose(s, rot.row[0], rot.row[1], rot.row[2]);
  SetZoom(s_tuning.fCrashZoom);
  return 0;
}
