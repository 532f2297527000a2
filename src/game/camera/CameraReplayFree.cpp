/*
 * Films the followed aircraft from cameras that set themselves up by rule. Reset picks a setup,
 * often around a future pose so that the camera waits where the aircraft will be. Update then
 * derives eye and look-at from that setup and in most shots hands them to Finish for wobble,
 * obstacles, pose and lens. The nose or tail shot and the mounted views set their pose themselves,
 * because they have to keep the aircraft's roll. Update returns 0 to go on, 1 when the shot is
 * over and 2 when it has nothing to film.
 */
#include "game/camera/CameraReplayFree.h"

#include <algorithm>
#include <cmath>

#include "core/math/Bridge.h"
#include "core/math/Matrix.h"
#include "game/camera/CameraReplayWorld.h"
#include "game/mission/ReplayManager.h"
#include "game/object/core/ObjBase.h"

using zylib::Matrix34;
using zylib::Vector4;

namespace {
constexpr float kDeg = 0.017453292f;
constexpr float kPi = 3.1415927f;
// The ground height that means no ground was found; it has to be tested before the height is
// compared with a position.
constexpr float kNoGround = -65536.0f;

// Add yields a point (w = 1), while Sub and Scale yield directions (w = 0). Code that fills
// m_vLook by other means has to set w itself.
Vector4 Add(const Vector4& a, const Vector4& b) { return {a.x + b.x, a.y + b.y, a.z + b.z, 1.0f}; }
Vector4 Sub(const Vector4& a, const Vector4& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, 0.0f}; }
Vector4 Scale(const Vector4& a, float s) { return {a.x * s, a.y * s, a.z * s, 0.0f}; }
float Len(const Vector4& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
// A vector shorter than 1/65536 gives the zero vector instead of a division by almost zero, so the
// result is not guaranteed to have length 1.
Vector4 Norm(const Vector4& v) {
  const float l = Len(v);
  return l < 1.0f / 65536.0f ? Vector4{0.0f, 0.0f, 0.0f, 0.0f} : Scale(v, 1.0f / l);
}
float Sign() { return (zylib::RandInt() & 1) ? -1.0f : 1.0f; }
Vector4 Rotated(const Matrix34& r, const Vector4& v) {
  Vector4 o = r.RotateVector({v.x, v.y, v.z, 0.0f});
  o.w = 0.0f;
  return o;
}
// An offset of the given length along +Z, turned by pitch and yaw in radians. It is in world axes,
// so it does not follow an aircraft's heading unless the caller rotates it.
Vector4 Orbit(float fPitch, float fYaw, float fDistance) {
  Matrix34 r;
  zylib::MatrixRotationYXZ(&r, {fPitch, fYaw, 0.0f});
  return Rotated(r, {0.0f, 0.0f, fDistance, 0.0f});
}
const Vector4& PositionOf(const ORV::COrv7ObjBase* p) { return p->m_current.m_vPosition; }
// The object's rotation with its roll removed (forward axis row 2).
void LevelFrame(const ORV::COrv7ObjBase* p, Matrix34* pOut) {
  const Vector4& f = p->m_current.m_mtxRotation.row[2];
  DirectionRotation({0.0f, 0.0f, 0.0f, 1.0f}, {-f.x, -f.y, -f.z, 1.0f}, pOut);
}
zylib::EulerAngles AnglesOf(const zylib::CZyLocator& l) {
  zylib::EulerAngles e;
  zylib::MatrixToEulerAngles(&e, l.m_mtxRotation);
  return e;
}
}  // namespace

// Works on copies of m_vEye and m_vLook, so wobble and obstacle shifts do not build up from frame
// to frame in the shot's own path. It reads m_fElapsed without moving it on, which is why the
// callers run Advance first. With uFlags 0 the obstacle step is skipped and fClearance has no
// effect.
int32_t COrv7CameraFreeShot::Finish(float fDelta, const WobblePair& eyePair, const WobblePair& lookPair,
                                    uint32_t uFlags, float fClearance, float fFocal, float fDuration, float fRoll) {
  Vector4 eye = m_vEye, look = m_vLook;
  ApplyWobble(&eye, &look, eyePair, lookPair, fDelta);
  if (uFlags) ResolveObstacles(&eye, look, uFlags, fClearance);
  Matrix34 r;
  LookAt(&r, eye, look, fRoll);
  SetShotPose(eye, r);
  m_vTarget = look;
  SetFocalLength(fFocal);
  return m_fElapsed >= fDuration ? 1 : 0;
}

void COrv7CameraAllDeg::Reset() {
  COrv7CameraReplay::Reset();
  m_fFieldOfView = FilmFocalLengthToFov(40.0f);
  // Pitch lies within 18 degrees of level either way, yaw anywhere on the circle.
  const float fPitch = (RandUnit() * 36.0f - 18.0f) * kDeg;
  const float fYaw = RandUnit() * 360.0f * kDeg;
  m_vOffset = Orbit(fPitch, fYaw, 23.0f);
  if (const ORV::COrv7ObjBase* pA = GetFollowedAircraft()) {
    Vector4 p = Add(PositionOf(pA), m_vOffset);
    // An obstacle on this side flips the offset to the opposite side of the aircraft. The shifted
    // point p is dropped, since Update resolves obstacles again on each frame.
    if (ResolveObstacles(&p, PositionOf(pA), 5, 2.0f)) m_vOffset = Scale(m_vOffset, -1.0f);
  }
}

int32_t COrv7CameraAllDeg::Update(float fDelta) {
  const ORV::COrv7ObjBase* pA = GetFollowedAircraft();
  if (!pA) return 2;
  m_vEye = Add(PositionOf(pA), m_vOffset);
  m_vLook = PositionOf(pA);
  Vector4 c;
  // The bounding centre is in the aircraft's own axes, so it is rotated before it is added;
  // without one the look-at stays on the aircraft's position.
  if (GetReplayCameraWorld()->GetBoundingCentre(pA, &c)) m_vLook = Add(m_vLook, Rotated(pA->m_current.m_mtxRotation, c));
  m_vLook.w = 1.0f;
  Advance(fDelta);
  const int32_t n = Finish(fDelta, {3.0f, 0.0f}, {0.3f, 30.0f}, 1, 2.0f, 40.0f, 6.0f);
  Vector4 eye;
  GetAnchorPosition(&eye);
  const float d = Len(Sub(m_locator.m_vPosition, m_vTarget));
  // Ends early once the final eye is nearer than 16.1 to its target (0.7 of the 23 unit orbit), as
  // happens when an obstacle has pushed the camera in.
  return (n || d < 0.7f * 23.0f) ? 1 : 0;
}

void COrv7CameraLevelMove::Reset() {
  COrv7CameraReplay::Reset();
  m_fFieldOfView = FilmFocalLengthToFov(70.0f);
  // 10.36 to a random side and about 0.36 up, which is a rise of some 2 degrees.
  m_vOffset = {10.36f * Sign(), 10.36f * 0.0349f, 0.0f, 0.0f};
}

int32_t COrv7CameraLevelMove::Update(float fDelta) {
  const ORV::COrv7ObjBase* pA = GetFollowedAircraft();
  if (!pA) return 2;
  Advance(fDelta);
  const float r = GetReplayCameraWorld()->GetCollisionRadius(pA);
  // Slides the reference point from tail to nose in 6 seconds: with radius r it is at -r at 0 s,
  // at 0 after 3 s and at +r at the end. Eye and look-at share this z, so the view stays square to
  // the aircraft's side.
  const Vector4 ref = {0.0f, 0.0f, m_fElapsed / 6.0f * 2.0f * r - r, 0.0f};
  Matrix34 frame;
  LevelFrame(pA, &frame);
  m_vLook = Add(PositionOf(pA), Rotated(frame, ref));
  m_vEye = Add(PositionOf(pA), Rotated(frame, {ref.x + m_vOffset.x, ref.y + m_vOffset.y, ref.z, 0.0f}));
  return Finish(fDelta, {3.0f, 0.0f}, {0.2f, 30.0f}, 1, 20.0f, 70.0f, 6.0f);
}

void COrv7CameraFrontRear::Reset() {
  COrv7CameraReplay::Reset();
  m_fFieldOfView = GetReplayCameraWorld()->GetAircraftReplayFov();
  // Flipped on each reset, so that successive uses alternate between nose and tail.
  m_bRear ^= 1;
  m_vOffset = {2.5f * Sign(), 1.8f * Sign(), m_bRear ? -20.0f : 20.0f, 0.0f};
}

// Does its own version of Finish, without wobble, since the look-at there takes its roll from a
// parameter and not from the aircraft.
int32_t COrv7CameraFrontRear::Update(float fDelta) {
  const ORV::COrv7ObjBase* pA = GetFollowedAircraft();
  if (!pA) return 2;
  Advance(fDelta);
  const Matrix34& ra = pA->m_current.m_mtxRotation;
  const Vector4 local = m_vOffset, localLook = {m_vOffset.x, m_vOffset.y, 0.0f, 1.0f};
  Vector4 eye = Add(PositionOf(pA), Rotated(ra, local));
  // The obstacle test runs toward the point on the aircraft's long axis level with the eye, not
  // toward the aircraft itself.
  const Vector4 toward = Add(PositionOf(pA), Rotated(ra, {0.0f, 0.0f, m_vOffset.z, 0.0f}));
  m_vLook = Add(PositionOf(pA), Rotated(ra, localLook));
  ResolveObstacles(&eye, toward, 5, 10.0f);
  Matrix34 d, r;
  // Eye and look-at share x and y, so the view runs parallel to the aircraft's long axis. The
  // rotation is built in aircraft axes and then multiplied by the aircraft's own.
  DirectionRotation({local.x, local.y, local.z, 1.0f}, localLook, &d);
  r.Multiply(d, ra);  // the view keeps the aircraft's roll
  ApplyViewerLook(&r);
  SetShotPose(eye, r);
  m_vTarget = m_vLook;
  SetFocalLength(50.0f);
  return m_fElapsed >= 6.0f ? 1 : 0;
}

void COrv7CameraSky::Reset() {
  COrv7CameraReplay::Reset();
  const ORV::COrv7ObjBase* pA = GetFollowedAircraft();
  zylib::CZyLocator fut;
  if (!pA || !GetPoseAt(&fut, pA, 4.0f)) return;
  const Vector4& f = fut.m_vPosition;
  Matrix34 turn;
  turn.SetRotationY(RandUnit() * 2.0f * kPi);
  // The eye stands 1500 out in a random direction and 1500 up from the future position, so about
  // 2121 away from it. Update never moves it.
  m_vEye = Add(f, Rotated(turn, {0.0f, 0.0f, -1500.0f, 0.0f}));
  m_vEye.y += 1500.0f;
  m_vEnd = f;
  // The bearing from eye to aircraft, turned 10 to 40 degrees to either side. The look-at starts
  // 1500 from the future position along it and 1050 up, so the shot pans down and across onto the
  // aircraft's path.
  const float a = std::atan2(f.x - m_vEye.x, f.z - m_vEye.z) + (10.0f + RandUnit() * 30.0f) * kDeg * Sign();
  m_vStart = {f.x + std::sin(a) * 1500.0f, f.y + 0.7f * 1500.0f, f.z + std::cos(a) * 1500.0f, 1.0f};
}

int32_t COrv7CameraSky::Update(float fDelta) {
  if (!GetFollowedAircraft()) return 2;
  Advance(fDelta);
  const float u = EaseCurve(m_fElapsed / 6.0f).y;
  m_vLook = Add(m_vStart, Scale(Sub(m_vEnd, m_vStart), u));
  return Finish(fDelta, {3.0f, 10.0f}, {1.0f, 100.0f}, 1, 0.0f, 50.0f, 6.0f);
}

void COrv7CameraGround::Reset() {
  COrv7CameraReplay::Reset();
  // Stays set through every early return below, and is cleared only when a full setup has been
  // found.
  m_bCannotRun = 1;
  const ORV::COrv7ObjBase* pA = GetFollowedAircraft();
  zylib::CZyLocator fut;
  if (!pA || !GetPoseAt(&fut, pA, 2.0f)) return;
  const Vector4 f = fut.m_vPosition;
  const ORV::COrv7ObjBase* pObj = PickObjectNear(f, 2000.0f, true, false);
  const float h = GetLegacyCameraWorld()->GetGroundHeight(f);
  // Needs a ground object near the future position, known ground, and a height of 100 to 1500
  // above it.
  if (!pObj || h == kNoGround || f.y - h < 100.0f || f.y - h > 1500.0f) return;
  // Seven radii back, but at least 200: radius 20 gives 200, radius 40 gives 280.
  const float d = std::max(7.0f * GetReplayCameraWorld()->GetCollisionRadius(pObj), 200.0f);
  const Vector4& o = PositionOf(pObj);
  Vector4 dir = Norm({o.x - f.x, 0.0f, o.z - f.z, 0.0f});
  const Vector4 side = Scale({-dir.z, 0.0f, dir.x, 0.0f}, 0.2545f * d * Sign());
  // The eye goes beyond the object as seen from the aircraft, so the object stands in the
  // foreground. The side shift, about 51 at distance 200, keeps it off the line to the aircraft.
  Vector4 eye = {o.x + dir.x * d + side.x, o.y, o.z + dir.z * d + side.z, 1.0f};
  ResolveObstacles(&eye, {o.x, o.y + 10.0f, o.z, 1.0f}, 1, 50.0f);
  if (IsObjectNear(eye, 1.6f, true, false)) return;
  m_vEye = eye;
  m_vStart = eye;
  m_vEnd = f;
  m_bCannotRun = 0;
}

int32_t COrv7CameraGround::Update(float fDelta) {
  if (m_bCannotRun || !GetFollowedAircraft()) return 2;
  Advance(fDelta);
  const float u = EaseCurve(std::min(m_fElapsed / 3.0f, 1.0f)).y;
  // Starts level with the eye and tilts up to the aircraft's future height within 3 seconds, then
  // holds for the last second. The clamp on the time keeps it from running past that height.
  m_vLook = {m_vEnd.x, m_vStart.y + (m_vEnd.y - m_vStart.y) * u, m_vEnd.z, 1.0f};
  return Finish(fDelta, {0.3f, 10.0f}, {0.3f, 100.0f}, 1, 0.0f, 200.0f, 4.0f);
}

void COrv7CameraGroundObj::Reset() {
  COrv7CameraReplay::Reset();
  m_bCannotRun = 1;
  m_object.Set(nullptr);
  m_fRoll = 7.0f + (2.0f * RandUnit() - 1.0f) * 5.0f;
  ORV::COrv7ObjBase* pA = GetFollowedAircraft();
  zylib::CZyLocator futA;
  if (!pA) return;
  GetPoseAt(&futA, pA, 3.0f);
  ReplayCameraWorld* pWorld = GetReplayCameraWorld();
  // Shared scratch space, refilled on each Reset; no pointer into it is kept afterwards. The count
  // is clamped to the array size before the loop uses it.
  static ReplayCandidate s_all[256];
  const int32_t n = std::clamp(pWorld->GetCandidates(s_all, 256), 0, 256);
  for (int32_t i = 0; i < n; ++i) {
    const ReplayCandidate& c = s_all[i];
    if (!c.pObj || !c.bGroundUnit || c.bPlayer || !(c.uFlags & 2u) || (c.uState & 0x80007Fu)) continue;
    // Cheap test on present positions, made before the future pose of the candidate is looked up.
    if (Len(Sub(PositionOf(c.pObj), PositionOf(pA))) > 4000.0f) continue;
    zylib::CZyLocator futO;
    GetPoseAt(&futO, c.pObj, 3.0f);
    const Vector4 d = Sub(futO.m_vPosition, futA.m_vPosition);
    const float l = Len(d);
    // At the future poses the object must be 100 to 800 away and less than 500 below the aircraft.
    // The first candidate to pass is taken, not the nearest.
    if (-d.y >= 500.0f || l < 100.0f || l > 800.0f) continue;
    const Vector4 away = Norm({d.x, 0.0f, d.z, 0.0f});
    const float k = 10.0f * pWorld->GetCollisionRadius(pA);
    // Behind the object as seen from the aircraft, by ten times the aircraft's radius and at the
    // object's own height.
    m_vEye = {futO.m_vPosition.x + away.x * k, futO.m_vPosition.y, futO.m_vPosition.z + away.z * k, 1.0f};
    ResolveObstacles(&m_vEye, futA.m_vPosition, 1, 5.0f);
    m_vLook = PositionOf(pA);
    m_object.Set(c.pObj);
    m_bCannotRun = 0;
    return;
  }
}

int32_t COrv7CameraGroundObj::Update(float fDelta) {
  const ORV::COrv7ObjBase* pA = GetFollowedAircraft();
  if (m_bCannotRun || !pA || !m_object.Get()) return 2;
  Advance(fDelta);
  FollowWithLag(&m_vLook, PositionOf(pA), m_vEye, {1000.0f, 200.0f, 0.9f, 0.08f});
  // Zooms in over the shot: the curve gives 0 at the start, 250 after 3 seconds and 500 at the
  // end.
  static const float kCurve[4] = {0.0f, 0.0f, 500.0f, 500.0f};
  return Finish(fDelta, {0.0f, 0.0f}, {0.3f, 200.0f}, 5, 1.0f, CubicBezier(m_fElapsed / 6.0f, kCurve), 6.0f, m_fRoll);
}

// Takes the place of a Reset override, because the shot needs a start time from its caller. The
// target is read from the aircraft here and kept, so a later change of the aircraft's target does
// not matter.
void COrv7CameraShootDown::HandOver(float fStartTime) {
  Reset();
  m_bCannotRun = 1;
  m_vOffset = Orbit(RandUnit() * -15.625f * kDeg, RandUnit() * 70.3125f * kDeg, 500.0f);
  ORV::COrv7ObjBase* pA = GetFollowedAircraft();
  ORV::COrv7ObjBase* pT = pA ? pA->GetTarget() : nullptr;
  m_target.Set(pT);
  m_fStartTime = fStartTime;
  if (!pT) return;
  m_vEye = Add(PositionOf(pT), m_vOffset);
  m_vLook = PositionOf(pT);
  m_bCannotRun = 0;
}

int32_t COrv7CameraShootDown::Update(float fDelta) {
  if (m_bCannotRun || !GetFollowedAircraft()) return 2;
  Advance(fDelta);
  const COrv7ReplayManager* pReplay = GetReplayCameraWorld()->GetReplay();
  // With no replay the time equals the start time, so the shot goes straight to the pull-back
  // branch.
  const float fTime = pReplay ? pReplay->m_fMissionTime : m_fStartTime;
  const ORV::COrv7ObjBase* pT = m_target.Get();
  if (fTime < m_fStartTime && pT) {
    m_vEye = Add(PositionOf(pT), m_vOffset);
    m_vLook = PositionOf(pT);
  } else {
    // From the start time on, or once the target is gone, the look-at stays at its last spot while
    // the eye moves outward along its offset. The steps shrink over 2 units of mission time; the
    // clamp covers a target lost early, when the difference is negative.
    const float u = std::clamp((fTime - m_fStartTime) / 2.0f, 0.0f, 1.0f);
    m_vEye = Add(m_vEye, Scale(m_vOffset, EaseCurve(1.0f - u).x / 5.0f));
  }
  return Finish(fDelta, {0.0f, 0.0f}, {0.5f, 50.0f}, 1, 0.5f, 500.0f, 6.0f);
}

void COrv7CameraTarget::Reset() {
  COrv7CameraReplay::Reset();
  m_fFieldOfView = GetReplayCameraWorld()->GetAircraftReplayFov();
  m_vOffset = {0.0f, 2.342f * Sign(), 18.75f, 0.0f};
  m_target.Set(nullptr);
  ORV::COrv7ObjBase* pA = GetFollowedAircraft();
  if (!pA) return;
  const float d = 6.742f - GetReplayCameraWorld()->GetCollisionRadius(pA);
  // Large aircraft push the camera further back by 1.2 times what their radius exceeds 6.742:
  // radius 10 moves z from 18.75 to about 22.66.
  if (d < 0.0f) m_vOffset.z -= 1.2f * d;
  ORV::COrv7ObjBase* pT = pA->GetTarget();
  if (pT && !(pT->m_uState & 0x80007Fu)) m_target.Set(pT);
}

int32_t COrv7CameraTarget::Update(float fDelta) {
  ORV::COrv7ObjBase* pA = GetFollowedAircraft();
  const ORV::COrv7ObjBase* pT = m_target.Get();
  // Also stops when the aircraft has switched to another target, as the shot would otherwise frame
  // a pair that no longer belongs together.
  if (!pA || !pT || pA->GetTarget() != pT) return 2;
  Advance(fDelta);
  Matrix34 r;
  DirectionRotation(PositionOf(pA), PositionOf(pT), &r);
  // In this frame +Z points away from the target, so the eye sits behind the aircraft. The look-at
  // gets the same vertical shift, which keeps the view parallel to the line between the two.
  m_vEye = Add(PositionOf(pA), Rotated(r, m_vOffset));
  m_vLook = Add(PositionOf(pT), Rotated(r, {m_vOffset.x, m_vOffset.y, 0.0f, 0.0f}));
  const int32_t n = Finish(fDelta, {3.0f, 0.0f}, {0.6f, 100.0f}, 5, 2.0f, 24.0f, 6.0f);
  return (n || Len(Sub(PositionOf(pT), PositionOf(pA))) > 2000.0f) ? 1 : 0;
}

void COrv7CameraHeadOn::Reset() {
  COrv7CameraReplay::Reset();
  const ORV::COrv7ObjBase* pA = GetFollowedAircraft();
  zylib::CZyLocator fut;
  if (!pA || !GetPoseAt(&fut, pA, 1.5f)) return;
  const float a = 2.0f * kPi * RandUnit();
  // A random direction across the aircraft's future heading, so the eye ends up 4 to 5 units
  // beside the flight path.
  m_vDirection = Norm(OrientOffset({std::cos(a), std::sin(a), 0.0f, 0.0f}, AnglesOf(fut), true));
  m_vStart = Add(fut.m_vPosition, Scale(m_vDirection, 4.0f + RandUnit()));
  m_vLook = PositionOf(pA);
  ResolveObstacles(&m_vStart, m_vLook, 1, 0.5f);
}

int32_t COrv7CameraHeadOn::Update(float fDelta) {
  const ORV::COrv7ObjBase* pA = GetFollowedAircraft();
  if (!pA) return 2;
  Advance(fDelta);
  const float t = m_fElapsed;
  // Rests for 0.1 s, then eases out by one unit along m_vDirection until 2 s and stays there.
  const float u = t < 0.1f ? 0.0f : (t < 2.0f ? EaseCurve((t - 0.1f) / 1.9f).y : 1.0f);
  m_vEye = Add(m_vStart, Scale(m_vDirection, u));
  FollowWithLag(&m_vLook, PositionOf(pA), m_vEye, {1000.0f, 200.0f, 0.06f, 0.05f});
  // Widens for the close pass and then zooms in after the aircraft: 50 at the start, about 26
  // after 1 s, 44 after 2 s and 300 at 4 s.
  static const float kCurve[4] = {50.0f, 0.0f, 0.0f, 300.0f};
  return Finish(fDelta, {0.0f, 0.0f}, {0.5f, 0.0f}, 1, 0.5f, CubicBezier(t / 4.0f, kCurve), 4.0f);
}

void COrv7CameraHiTurn::Reset() {
  COrv7CameraReplay::Reset();
  m_bCannotRun = 1;
  const ORV::COrv7ObjBase* pA = GetFollowedAircraft();
  zylib::CZyLocator fut;
  if (!pA || !GetPoseAt(&fut, pA, 3.0f)) return;
  const Vector4 off = Rotated(pA->m_current.m_mtxRotation, {100.0f * Sign(), 50.0f * Sign(), 0.0f, 0.0f});
  m_vEye = Add(fut.m_vPosition, off);
  const float h = GetLegacyCameraWorld()->GetGroundHeight(m_vEye);
  // Only an eye below the ground is lifted: with ground at 120, a height of 110 becomes 130, while
  // 121 stays.
  if (h != kNoGround && h > m_vEye.y) m_vEye.y = h + 10.0f;
  m_vLook = PositionOf(pA);
  m_bCannotRun = 0;
}

int32_t COrv7CameraHiTurn::Update(float fDelta) {
  const ORV::COrv7ObjBase* pA = GetFollowedAircraft();
  if (m_bCannotRun || !pA) return 2;
  Advance(fDelta);
  const Vector4& f = pA->m_current.m_mtxRotation.row[2];
  const float s = GetReplayCameraWorld()->GetSpeed(pA) * fDelta;
  // The look-at is carried forward by speed and heading instead of being set to the aircraft's
  // position, so it keeps any distance that builds up in a turn.
  m_vLook = Add(m_vLook, {f.x * s, f.y * s, f.z * s, 0.0f});
  return Finish(fDelta, {0.0f, 0.0f}, {0.2f, 10.0f}, 0, 0.0f, 35.0f, 6.0f);
}

void COrv7CameraHiTurnPass::Reset() {
  COrv7CameraReplay::Reset();
  m_bCannotRun = 1;
  const ORV::COrv7ObjBase* pA = GetFollowedAircraft();
  zylib::CZyLocator fut;
  if (!pA || !GetPoseAt(&fut, pA, 3.0f)) return;
  m_vDirection = Norm(OrientOffset({50.0f, 0.0f, 0.0f, 0.0f}, AnglesOf(fut), false));
  m_vStart = Add(fut.m_vPosition, Scale(m_vDirection, RandUnit() * 50.0f));
  const float h = GetLegacyCameraWorld()->GetGroundHeight(m_vStart);
  if (h != kNoGround && m_vStart.y < h) m_vStart.y = h + 10.0f;
  m_vLook = PositionOf(pA);
  m_bCannotRun = 0;
}

int32_t COrv7CameraHiTurnPass::Update(float fDelta) {
  const ORV::COrv7ObjBase* pA = GetFollowedAircraft();
  if (m_bCannotRun || !pA) return 2;
  Advance(fDelta);
  const float t = m_fElapsed;
  const float u = t < 0.1f ? 0.0f : (t < 2.0f ? EaseCurve((t - 0.1f) * 0.5263158f).y : 1.0f);
  // Rebuilt from m_vStart on every frame, so the two pushes below do not add up. The push away
  // from the aircraft comes last and has the final say over the obstacle result.
  m_vEye = Add(m_vStart, Scale(m_vDirection, u));
  FollowWithLag(&m_vLook, PositionOf(pA), m_vEye, {1200.0f, 400.0f, 0.9f, 0.08f});
  ResolveObstacles(&m_vEye, m_vLook, 1, 30.0f);
  PushOutFrom(&m_vEye, PositionOf(pA), 8.0f);
  return Finish(fDelta, {0.0f, 0.0f}, {0.2f, 500.0f}, 0, 0.0f, 80.0f, 6.0f);
}

namespace {
struct MountedView {
  Vector4 vEye, vLook;
  int32_t nAttach;
  float fFocal;
};
// Eye and look-at are offsets from the attach point in aircraft axes. The order matters: Reset and
// Update treat entries 0 and 4, whose eyes hang lowest, as unfit close to the ground.
const MountedView kViews[5] = {
    {{0.0f, -3.5f, -6.0f, 1.0f}, {0.0f, -1.0f, 0.0f, 1.0f}, 252, 20.0f},
    {{4.0f, 0.8f, -7.0f, 1.0f}, {-0.8f, -1.0f, 6.0f, 1.0f}, 836, 20.0f},
    {{0.0f, 2.7f, 4.0f, 1.0f}, {0.0f, 1.5f, -2.0f, 1.0f}, 841, 25.0f},
    {{0.1f, 0.5f, 5.0f, 1.0f}, {-3.0f, 0.0f, -15.0f, 1.0f}, 85, 30.0f},
    {{-5.0f, -4.0f, -6.0f, 1.0f}, {-3.0f, -2.0f, 2.0f, 1.0f}, 841, 30.0f},
};
}  // namespace

void COrv7CameraOnBoard::Reset() {
  COrv7CameraReplay::Reset();
  m_nView = (zylib::RandInt() >> 4) % 5;
  const ORV::COrv7ObjBase* pA = GetFollowedAircraft();
  if (pA && IsBelowGround(PositionOf(pA), 10.0f)) {
    // Near the ground the low views are swapped for their neighbours, 0 for 1 and 4 for 3.
    if (m_nView == 0) m_nView = 1;
    if (m_nView == 4) m_nView = 3;
  }
}

int32_t COrv7CameraOnBoard::Update(float fDelta) {
  const ORV::COrv7ObjBase* pA = GetFollowedAircraft();
  if (!pA) return 2;
  const MountedView& v = kViews[std::clamp(m_nView, 0, 4)];
  Vector4 point;
  // Checked before Advance, so a model without this attach point gives up without using any shot
  // time.
  if (!GetReplayCameraWorld()->GetAttachPoint(pA, v.nAttach, &point)) return 2;
  Advance(fDelta);
  Vector4 eye = {point.x + v.vEye.x, point.y + v.vEye.y, point.z + v.vEye.z, 1.0f};
  Vector4 look = {point.x + v.vLook.x, point.y + v.vLook.y, point.z + v.vLook.z, 1.0f};
  ApplyWobble(&eye, &look, {0.05f, 0.07f}, {0.1f, 10.0f}, fDelta);
  Matrix34 local, r;
  DirectionRotation(eye, look, &local);
  const Matrix34& ra = pA->m_current.m_mtxRotation;
  // The view is built in aircraft axes and then turned by the aircraft, so the picture rolls with
  // it. An obstacle shift further down moves the eye but does not re-aim the view.
  r.Multiply(local, ra);
  Vector4 worldEye = Add(PositionOf(pA), Rotated(ra, eye));
  m_vTarget = Add(PositionOf(pA), Rotated(ra, look));
  ResolveObstacles(&worldEye, m_vTarget, 1, 0.5f);
  ApplyViewerLook(&r);
  SetShotPose(worldEye, r);
  SetFocalLength(v.fFocal);
  // The low views also end as soon as the aircraft comes near the ground during the shot.
  if ((m_nView == 0 || m_nView == 4) && IsBelowGround(PositionOf(pA), 10.0f)) return 1;
  return m_fElapsed >= 4.0f ? 1 : 0;
}

int32_t COrv7CameraNpcThirdPerson::Update(float) {
  ORV::COrv7ObjBase* pPlayer = GetLegacyCameraWorld()->GetPlayer();
  if (!pPlayer) return 2;
  const ORV::COrv7ObjBase* pT = pPlayer->GetTarget();
  // Without a target the camera keeps its last pose and goes on.
  if (!pT) return 0;
  Matrix34 half, r;
  // The half turn makes the view's -Z axis point along the target's nose. In the turned axes, +30
  // in z is then behind the target and +6 in y above it.
  half.SetRotationY(kPi);
  r.Multiply(pT->m_current.m_mtxRotation, half);
  const Vector4 off = Rotated(r, {0.0f, 6.0f, 30.0f, 0.0f});
  m_locator.m_mtxRotation = r;
  m_locator.m_vPosition = Add(PositionOf(pT), off);
  return 0;
}
