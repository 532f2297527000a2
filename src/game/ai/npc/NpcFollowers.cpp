// The Bezier follower's curve, progress law and wobble, and the relative path follower's starts.
#include "game/ai/npc/NpcFollowers.h"

#include <cmath>

#include "core/math/Rotation.h"
#include "game/object/core/NpcFlightSpec.h"
#include "game/ai/ObjAircraftNpc2.h"
#include "game/ai/npc/NpcMath.h"
#include "game/flight/FlightEngineNpc.h"
#include "game/flight/ObjDfm.h"
#include "game/flight/path/FlightPath.h"
#include "game/mission/MissionEventSink.h"
#include "game/object/ObjHeliFlightPath.h"

namespace ORV {

using namespace npc;

// One set of factors shared by both followers below and read again on each frame, so a change
// takes effect in the middle of a flight. A follower fits a cubic curve from the aircraft to its
// goal, advances a progress from 0 to 1 along it, and writes position, angles and speed into
// m_pose. The light pilot's pose is added as a wobble that is faded in and, where needed, out. The
// relative follower goes on from its approach curve to riding the path's keys.
SNpcFollowerTuning& NpcFollowerTuning() {
  static SNpcFollowerTuning s_tuning;
  return s_tuning;
}

namespace {

// Stretches the last 0.7 of the progress over half a sine wave, for WobbleWeight.
constexpr float kFadeScale = 1.4285715f * kPi;  // pi / 0.7

zylib::Vector4 Scale3(const zylib::Vector4& v, float s) { return {v.x * s, v.y * s, v.z * s, 0.0f}; }
zylib::Vector4 Add3(const zylib::Vector4& a, const zylib::Vector4& b) { return {a.x + b.x, a.y + b.y, a.z + b.z, 0.0f}; }
zylib::Vector4 Point(const zylib::Vector4& v) { return {v.x, v.y, v.z, 1.0f}; }

// The point on the cubic: p[0] at u = 0 and p[3] at u = 1, the two middle points only pulling. The
// result has w = 0, so callers pass it through Point before using it as a position.
zylib::Vector4 Bernstein(const zylib::Vector4* p, float u) {
  const float s = 1.0f - u;
  const float b0 = s * s * s, b1 = 3.0f * u * s * s, b2 = 3.0f * u * u * s, b3 = u * u * u;
  return {p[0].x * b0 + p[1].x * b1 + p[2].x * b2 + p[3].x * b3, p[0].y * b0 + p[1].y * b1 + p[2].y * b2 + p[3].y * b3,
          p[0].z * b0 + p[1].z * b1 + p[2].z * b2 + p[3].z * b3, 0.0f};
}

// The derivative, not a unit vector: its length is the distance covered per unit of u, which
// ParamAt needs. Callers wanting a direction normalise it.
zylib::Vector4 Tangent(const zylib::Vector4* p, float u) {
  const float s = 1.0f - u;
  const float a = 3.0f * s * s, b = 6.0f * u * s, c = 3.0f * u * u;
  zylib::Vector4 t;
  t.x = a * (p[1].x - p[0].x) + b * (p[2].x - p[1].x) + c * (p[3].x - p[2].x);
  t.y = a * (p[1].y - p[0].y) + b * (p[2].y - p[1].y) + c * (p[3].y - p[2].y);
  t.z = a * (p[1].z - p[0].z) + b * (p[2].z - p[1].z) + c * (p[3].z - p[2].z);
  t.w = 0.0f;
  return t;
}

zylib::EulerAngles RowsToEuler(const zylib::Matrix34& m) { return {PitchOf(m), HeadingOf(m), BankOf(m)}; }

// Expects a unit vector. Pitch is negated because nose down is positive; the clamp keeps asin
// defined when rounding pushes y slightly past 1. Yaw is measured from +z toward +x, and a
// direction carries no bank.
zylib::EulerAngles DirectionAngles(const zylib::Vector4& d) {
  return {-std::asin(Clamp(d.y, -1.0f, 1.0f)), Atan2Tiny(d.x, d.z), 0.0f};
}

// The rotation of base x extra, as Euler angles.
zylib::EulerAngles Compose(const zylib::EulerAngles& base, const zylib::EulerAngles& extra) {
  // The operand order matters, since rotations do not commute: the wobble has to turn the aircraft
  // relative to its path attitude.
  zylib::Matrix34 a, b, out;
  zylib::MatrixRotationYXZ(&a, base);
  zylib::MatrixRotationYXZ(&b, extra);
  out.Multiply(b, a);
  return RowsToEuler(out);
}

bool HasDfmFlag4(COrv7ObjAircraftNpc2& npc) {
  const COrv7Obj_Dfm* p = npc.GetDfm();
  return p && (p->m_uFlags & 0x4u) != 0;
}

// The progress law of both followers: brake while the progress still needed to slow back to the
// starting rate exceeds what is left, else accelerate up to the maximum; then advance. True once
// the curve is complete.
bool AdvanceProgress(float* pRate, float* pU, float rs, float fAcc, float fDec, float fMax, float dt) {
  // Example: at rate 0.3, with a starting rate of 0.1 and a deceleration of 0.1, slowing takes 2 s
  // and covers 0.6 - 0.2 = 0.4, so braking begins once the progress passes 0.6. A rate below the
  // starting rate gives a negative distance and never brakes.
  bool bBrake = false;
  // Without a deceleration there is no braking and no division by zero.
  if (fDec != 0.0f) {
    const float tb = (*pRate - rs) / fDec;
    bBrake = *pRate * tb - fDec * 0.5f * tb * tb > 1.0f - *pU;
  }
  if (bBrake) *pRate -= fDec * dt;
  else if (fMax > *pRate) *pRate = std::fmin(*pRate + fAcc * dt, fMax);
  *pU += *pRate * dt;
  return *pU >= 1.0f;
}

constexpr float kRideFadeEnd = 0.8f;
constexpr float kRideFadeScale = 1.25f * kPi;
// Path time can begin slightly below zero, see FindStartKey. Below this floor no fade is applied
// and the wobble stays whole.
constexpr float kRideFadeFloor = -1.0f / 67108864.0f;  // -2^-26

// A vector turned about the vertical by h (x' = x cos h + z sin h, z' = -x sin h + z cos h).
zylib::Vector4 TurnXZ(const zylib::Vector4& v, float h) {
  // Calling it with -h undoes a call with h, which the approach curve depends on. With h at 90
  // degrees, (0, 0, 100) becomes (100, 0, 0).
  const float c = std::cos(h), sn = std::sin(h);
  return {v.x * c + v.z * sn, v.y, -v.x * sn + v.z * c, v.w};
}

float Length(const zylib::Vector4& v) { return Length3(v); }

// The light pilot's wobble for a curve direction: its sideways and vertical offset turned onto
// the direction, and its rotation.
void Wobble(const COrv7ObjAircraftNpc2& npc, float fPitch, float fHeading, zylib::Vector4* pOffset,
            zylib::EulerAngles* pRotation) {
  // Only the sideways and vertical parts of the light pilot's position are used. Its forward part
  // is dropped, so the wobble cannot push the aircraft ahead of or behind its progress.
  const zylib::CZyLocator& w = npc.m_virtualNpc.GetPose();
  zylib::Matrix34 turn;
  zylib::MatrixRotationYXZ(&turn, {fPitch, fHeading, 0.0f});
  const float x = w.m_vPosition.x, y = w.m_vPosition.y;
  *pOffset = {x * turn.row[0].x + y * turn.row[1].x, x * turn.row[0].y + y * turn.row[1].y,
              x * turn.row[0].z + y * turn.row[1].z, 0.0f};
  *pRotation = RowsToEuler(w.m_mtxRotation);
}

zylib::EulerAngles Faded(const zylib::EulerAngles& e, float w) {
  zylib::EulerAngles out;
  // Weight 0 gives no rotation and weight 1 the whole of it.
  zylib::InterpolateEuler(&out, {0.0f, 0.0f, 0.0f}, e, w);
  return out;
}

// Path keys store their rotation as pitch, yaw and bank in x, y and z.
zylib::EulerAngles AsEuler(const zylib::Vector4& v) { return {v.x, v.y, v.z}; }

// The curve's direction at u (normalised) and the light pilot's wobble turned onto it.
zylib::Vector4 CurveWobble(const COrv7ObjAircraftNpc2& npc, const zylib::Vector4* p, float u, zylib::Vector4* pOffset,
                           zylib::EulerAngles* pRotation) {
  const zylib::Vector4 T = NormalizeGuarded(Tangent(p, u));
  zylib::EulerAngles dir;
  zylib::DirectionToEuler(&dir, T);
  Wobble(npc, dir.pitch, dir.yaw, pOffset, pRotation);
  return T;
}

// The member's place in its unit's formation (x right, y up, z forward) turned onto a path's
// heading and pitch: each member rides its own line beside the path, so a unit that rides one
// path keeps its formation.
zylib::Vector4 FormationOnPath(const COrv7ObjAircraftNpc2& npc, float fPitch, float fHeading) {
  // With no offset the place is the path itself, and the matrix work is saved.
  const zylib::Vector4 f = npc.GetFormationOffset();
  if (f.x == 0.0f && f.y == 0.0f && f.z == 0.0f) return {0.0f, 0.0f, 0.0f, 0.0f};
  zylib::Matrix34 turn;
  zylib::MatrixRotationYXZ(&turn, {fPitch, fHeading, 0.0f});
  return {f.x * turn.row[0].x + f.y * turn.row[1].x + f.z * turn.row[2].x,
          f.x * turn.row[0].y + f.y * turn.row[1].y + f.z * turn.row[2].y,
          f.x * turn.row[0].z + f.y * turn.row[1].z + f.z * turn.row[2].z, 0.0f};
}

// Flies on straight by the velocity.
void CarryOn(zylib::Vector4* pPosition, const zylib::Vector4& v, float dt) {
  *pPosition = {pPosition->x + v.x * dt, pPosition->y + v.y * dt, pPosition->z + v.z * dt, 1.0f};
}

}  // namespace

// ---- arc table

void CNpcArcTable::Build(const zylib::Vector4* p) {
  // Keeps its own copy of the points, as ParamAt evaluates the curve again. Entry i is the length
  // up to u = i / kSegments, summed from straight chords, so the entries never decrease. The table
  // must be rebuilt when the points change.
  for (int32_t i = 0; i < 4; ++i) m_aPoint[i] = p[i];
  m_afLength[0] = 0.0f;
  zylib::Vector4 prev = Bernstein(p, 0.0f);
  for (int32_t i = 1; i <= kSegments; ++i) {
    const zylib::Vector4 at = Bernstein(p, static_cast<float>(i) / static_cast<float>(kSegments));
    m_afLength[i] = m_afLength[i - 1] + Length3(Sub3(at, prev));
    prev = at;
  }
}

// Turns a fraction of the length into the curve parameter. Equal steps of u cover unequal
// distances, so using the progress directly would make the aircraft speed up and slow down along
// the curve.
float CNpcArcTable::ParamAt(float f) const {
  const float fTotal = m_afLength[kSegments];
  // Also takes a curve without length: the answer is then the start until the fraction reaches 1.
  if (!(fTotal > 0.0f) || !(f > 0.0f)) return f >= 1.0f ? 1.0f : 0.0f;
  if (f >= 1.0f) return 1.0f;
  const float d = f * fTotal;
  int32_t lo = 0, hi = kSegments;
  // The entry at lo stays at or below d and the one at hi above it, until the two are neighbours.
  while (hi - lo > 1) {
    const int32_t mid = (lo + hi) / 2;
    if (m_afLength[mid] <= d) lo = mid;
    else hi = mid;
  }
  const float fSpan = m_afLength[hi] - m_afLength[lo];
  // With entries 10 and 14 around d = 11, t is 0.25. Repeated points give an empty span and t = 0.
  const float t = fSpan > 0.0f ? (d - m_afLength[lo]) / fSpan : 0.0f;
  const float fLo = static_cast<float>(lo) / static_cast<float>(kSegments);
  const float fHi = static_cast<float>(hi) / static_cast<float>(kSegments);
  float u = fLo + t * (fHi - fLo);
  // One Newton step on the distance from the segment's start: the parameter does not run evenly
  // inside a segment either.
  const float fSpeed = Length3(Tangent(m_aPoint, u));
  if (fSpeed > kTiny) {
    const float s = m_afLength[lo] + Length3(Sub3(Bernstein(m_aPoint, u), Bernstein(m_aPoint, fLo)));
    // The clamp holds the correction inside the segment found, so a slow stretch of curve cannot
    // throw u far away.
    u = Clamp(u + (d - s) / fSpeed, fLo, fHi);
  }
  return u;
}

// ---- Bezier follower

COrv7Obj_MoveOnBezier::COrv7Obj_MoveOnBezier() {
  for (zylib::Vector4& p : m_aPoint) p = {0.0f, 0.0f, 0.0f, 1.0f};
  Reset();
}

void COrv7Obj_MoveOnBezier::SetOwner(COrv7ObjAircraftNpc2* pOwner) {
  m_pNpc = pOwner;
  m_pOwner = pOwner;
}

// The owner, the control points and the arc table are left alone, so GetControlPoints still gives
// the last curve afterwards.
void COrv7Obj_MoveOnBezier::Reset() {
  m_pose = {};
  m_pose.vPosition = {0.0f, 0.0f, 0.0f, 1.0f};
  m_pose.fSpeed = kResetSpeed;
  m_startRotation = {0.0f, 0.0f, 0.0f};
  m_vStartVelocity = {0.0f, 0.0f, 0.0f, 0.0f};
  m_nState = kIdle;
  m_fLength = m_fU = m_fRate = m_fMaxRate = m_fAcceleration = m_fDeceleration = 0.0f;
  m_bActive = false;
}

void COrv7Obj_MoveOnBezier::GetControlPoints(zylib::Vector4* p0, zylib::Vector4* p1, zylib::Vector4* p2,
                                             zylib::Vector4* p3) const {
  if (p0) *p0 = m_aPoint[0];
  if (p1) *p1 = m_aPoint[1];
  if (p2) *p2 = m_aPoint[2];
  if (p3) *p3 = m_aPoint[3];
}

// Rises from 0 to 1 over the first tenth, stays at 1 up to 0.3, then eases back to 0 at the end.
// At 0.05 and at 0.65 it is 0.5. The pieces meet without a step, and both ends of the curve are
// free of wobble.
float COrv7Obj_MoveOnBezier::WobbleWeight(float u) {
  if (u <= 0.1f) return 10.0f * u;
  if (u >= 0.3f && u < 1.0f) return (std::sin((1.0f - u) * kFadeScale - kPi / 2.0f) + 1.0f) * 0.5f;
  return u >= 1.0f ? 0.0f : 1.0f;
}

void COrv7Obj_MoveOnBezier::Start(const zylib::EulerAngles& start, const zylib::Vector4& target, float fAcceleration,
                                  float fDeceleration, float fMaxSpeed) {
  if (!m_pNpc) return;
  const zylib::Vector4 v = m_pNpc->m_vVelocity;
  m_vStartVelocity = {v.x, v.y, v.z, 0.0f};
  m_startRotation = start;
  // The engine's pose is preferred as the start; the object's position serves when there is no
  // engine.
  const zylib::Vector4 p0 = m_pNpc->m_pFlightEngine ? m_pNpc->m_pFlightEngine->m_pose.m_vPosition : m_pNpc->GetPosition();
  const zylib::Vector4 p3 = target;
  const float fSpan = Length3(Sub3(p3, p0));
  const float d = fSpan * 0.5f;
  m_aPoint[0] = Point(p0);
  // The curve leaves along the present velocity, so the aircraft does not kink at the start. Both
  // arms are half the straight distance: 400 m for a goal 800 m away.
  m_aPoint[1] = Point(Add3(p0, Scale3(NormalizeGuarded(v), d)));
  // Backing off along the straight line puts this point halfway between start and goal, so the
  // curve arrives in the direction from one to the other.
  m_aPoint[2] = Point(Sub3(p3, Scale3(NormalizeGuarded(Sub3(p3, p0)), d)));
  m_aPoint[3] = Point(p3);
  m_fLength = BezierArcLength(m_aPoint[0], m_aPoint[1], m_aPoint[2], m_aPoint[3], 50);
  m_arc.Build(m_aPoint);
  m_fU = 0.0f;
  m_pNpc->m_virtualNpc.Restart();
  COrv7MissionEventSink::Get().OnPathStart(m_pNpc, 0);
  // Written as negated comparisons so that a NaN length is caught too. The divisions by the length
  // below depend on this exit.
  if (!(fSpan > kTiny) || !(m_fLength > kTiny)) {
    // Nothing to fly: the curve is complete at once.
    m_fRate = m_fMaxRate = m_fAcceleration = m_fDeceleration = 0.0f;
    m_fU = 1.0f;
    m_nState = kArrived;
    return;
  }
  m_nState = kMoving;
  // All rates are fractions of the curve per second: 200 m/s on a 4000 m curve is 0.05.
  m_fRate = Length3(v) / m_fLength;
  m_fMaxRate = fMaxSpeed / m_fLength;
  m_fAcceleration = fAcceleration / m_fLength;
  m_fDeceleration = fDeceleration / m_fLength;
}

bool COrv7Obj_MoveOnBezier::Update(float fDelta) {
  ++m_nSteps;
  if (m_nState == kMoving) return Move(fDelta);
  // Reset puts the state back to idle, so arrival is set again after it. The result is false
  // because no new pose was made.
  if (m_nState == kArrived) {
    Reset();
    m_nState = kArrived;
  }
  return false;
}

bool COrv7Obj_MoveOnBezier::Move(float dt) {
  // Used unchecked: kMoving is set only in Start, after its test for an owner.
  COrv7ObjAircraftNpc2& npc = *m_pNpc;
  // 1.
  float fAcc = m_fAcceleration, fDec = m_fDeceleration, fMax = m_fMaxRate;
  // The tuning factors apply only on a scripted path, and a flat turn keeps the plain maximum
  // rate.
  if (npc.IsOnScriptedPath()) {
    const SNpcFollowerTuning& t = NpcFollowerTuning();
    fAcc *= HasDfmFlag4(npc) ? t.fAccelerationFactorDfm4 : t.fAccelerationFactor;
    fDec *= t.fDecelerationFactor;
    if (!npc.IsFlatTurning()) fMax *= t.fMaxRateFactor;
  }
  // 2, 3.
  if (AdvanceProgress(&m_fRate, &m_fU, Length3(m_vStartVelocity) / m_fLength, fAcc, fDec, fMax, dt)) {
    // On the arrival frame the position moves on by the velocity and the curve is not sampled past
    // its end. Angles and speed keep their values from the frame before.
    CarryOn(&m_pose.vPosition, npc.m_vVelocity, dt);
    m_nState = kArrived;
    return true;
  }
  // The progress is the fraction of the length flown; the curve is sampled where that lies.
  const float u = m_fU;
  const float fCurve = m_arc.ParamAt(u);
  // 4, 5.
  zylib::Vector4 offset;
  zylib::EulerAngles E;
  const zylib::Vector4 T = CurveWobble(npc, m_aPoint, fCurve, &offset, &E);
  // 6, 7.
  const float fWeight = WobbleWeight(u);
  offset = Scale3(offset, fWeight);
  m_pose.vPosition = Point(Add3(Bernstein(m_aPoint, fCurve), offset));
  // 8, 9.
  const zylib::EulerAngles base = DirectionAngles(T);
  // The rotation needs no fade earlier: it is whole between 0.1 and 0.3, and before that the blend
  // from the start rotation brings it in.
  if (u >= 0.3f) E = Faded(E, fWeight);
  zylib::EulerAngles r = Compose(base, E);
  // 10.
  if (u <= 0.1f) {
    zylib::EulerAngles blended;
    // Starting from the attitude handed to Start avoids a jump on the first frames. At u = 0.04
    // the result is 40 percent of the way to the curve's attitude.
    zylib::InterpolateEuler(&blended, m_startRotation, r, 10.0f * u);
    r = blended;
  }
  m_pose.angles = r;
  // 11.
  m_pose.fSpeed = m_fLength * m_fRate;
  return true;
}

// ---- relative path follower


COrv7Obj_RelativeFlightPath::COrv7Obj_RelativeFlightPath() {
  for (zylib::Vector4& p : m_aPoint) p = {0.0f, 0.0f, 0.0f, 1.0f};
  Reset();
}

void COrv7Obj_RelativeFlightPath::SetOwner(COrv7ObjAircraftNpc2* pOwner) {
  m_pNpc = pOwner;
  m_pOwner = pOwner;
}

// A kept reference survives restarts on another path. The path pointers are cleared either way, so
// callers set m_pPath after this call.
void COrv7Obj_RelativeFlightPath::Reset(bool bKeepReference) {
  m_fU = m_fLength = m_fPathTime = 0.0f;
  m_fRate = m_fMaxRate = m_fAcceleration = m_fDeceleration = 0.0f;
  m_nKey = 0;
  SetState(kIdle);
  m_pPath = m_pPreviousPath = nullptr;
  m_pose = {};
  m_pose.fSpeed = kResetSpeed;
  if (!bKeepReference) m_hReference.Set(nullptr);
}

// Progress is dropped even when the same path is given again. The follower stays idle until an
// approach or a ride is started.
const COrv7FlightPathBase* COrv7Obj_RelativeFlightPath::SetPath(const COrv7FlightPathBase* pPath) {
  Reset(true);
  m_pPath = pPath;
  return pPath;
}

void COrv7Obj_RelativeFlightPath::ResetKeepPrevious(bool bKeepPrevious) {
  // Must be read before Reset, which clears both path pointers.
  const COrv7FlightPathBase* pHad = m_pPath;
  Reset(true);
  if (bKeepPrevious) m_pPreviousPath = pHad;
}

void COrv7Obj_RelativeFlightPath::StartOnPath(const COrv7FlightPathBase* pPath) {
  // Also puts key and path time at zero, so the ride begins at the first key. With a null path the
  // follower is left idle.
  Reset(true);
  m_pPath = pPath;
  if (!pPath) return;
  COrv7MissionEventSink::Get().OnPathStart(m_pOwner, m_pPath ? m_pPath->GetPathId() : 0);
  SetState(kOnPath);
  if (m_pNpc) m_pNpc->m_virtualNpc.Restart();
}

// The stored points of an anchored path are laid out around its centre. This turns them by the
// anchor's heading and moves them to the anchor as it is now, so the curve travels with a moving
// anchor. Heights are stored as they are and are not shifted.
void COrv7Obj_RelativeFlightPath::GetApproachCurve(zylib::Vector4* pOut) const {
  for (int32_t i = 0; i < 4; ++i) pOut[i] = m_aPoint[i];
  if (!m_pPath || !m_pPath->IsAnchored()) return;
  zylib::Vector4 anchor, centre;
  float h = 0.0f;
  m_pPath->GetAnchor(&anchor, &h);
  m_pPath->GetCentre(&centre);
  for (int32_t i = 0; i < 4; ++i) {
    const zylib::Vector4 t = TurnXZ({m_aPoint[i].x - centre.x, 0.0f, m_aPoint[i].z - centre.z, 0.0f}, h);
    pOut[i] = {t.x + anchor.x, m_aPoint[i].y, t.z + anchor.z, 1.0f};
  }
}

void COrv7Obj_RelativeFlightPath::StartApproach(const zylib::EulerAngles& start, float fAcceleration,
                                                float fDeceleration, float fMaxSpeed) {
  SFlightPathKey k0;
  // SetPath has to come first. Without an owner, a path or a readable first key the call changes
  // nothing.
  if (!m_pNpc || !m_pPath || m_pPath->GetKeyCount() <= 0 || !m_pPath->CopyKeyAnchored(0, &k0)) return;
  // 1, 2.
  const zylib::Vector4 v = m_pNpc->m_vVelocity;
  m_vOwnerStartVelocity = {v.x, v.y, v.z, 0.0f};
  m_startRotation = start;
  const zylib::Vector4 p0 = m_pNpc->GetPosition();
  // The approach ends at the member's own place beside the first key.
  const zylib::Vector4 p3 = Add3(k0.vPosition, FormationOnPath(*m_pNpc, k0.vRotation.x, k0.vRotation.y));
  const float fSpan = Length(Sub3(p3, p0));
  const float d = fSpan * 0.5f;
  m_aPoint[0] = Point(p0);
  m_aPoint[1] = Point(Add3(p0, Scale3(NormalizeGuarded(v), d)));
  // Backs off along the first key's velocity, so the approach meets the path already flying in its
  // direction.
  m_aPoint[2] = Point(Sub3(p3, Scale3(NormalizeGuarded(k0.vVelocity), d)));
  m_aPoint[3] = Point(p3);
  if (m_pPath->IsAnchored()) {
    zylib::Vector4 anchor, centre;
    float h = 0.0f;
    m_pPath->GetAnchor(&anchor, &h);
    m_pPath->GetCentre(&centre);
    // The exact inverse of GetApproachCurve: out of the anchor's frame and into the path's own. A
    // change to one must be made in the other.
    for (zylib::Vector4& p : m_aPoint) {
      const zylib::Vector4 t = TurnXZ({p.x - anchor.x, 0.0f, p.z - anchor.z, 0.0f}, -h);
      p = {t.x + centre.x, p.y, t.z + centre.z, 1.0f};
    }
  }
  // 3, 4.
  m_fLength = 1.5f * BezierArcLength(m_aPoint[0], m_aPoint[1], m_aPoint[2], m_aPoint[3], 50);
  m_arc.Build(m_aPoint);
  // Only the length of this velocity is used: it is the speed that the approach brakes toward
  // before joining.
  const SFlightPathKey* pStored = m_pPath->GetKey(0);
  m_vPathStartVelocity = pStored ? pStored->vVelocity : k0.vVelocity;
  m_fU = 0.0f;
  if (!(fSpan > kTiny) || !(m_fLength > kTiny)) {
    // Already on the first key: the ride starts at once.
    const COrv7FlightPathBase* pPath = m_pPath;
    // StartOnPath restarts the light pilot and announces the path itself, so returning here keeps
    // both from happening twice.
    StartOnPath(pPath);
    return;
  }
  SetState(kApproach);
  m_fRate = Length(v) / m_fLength;
  m_fMaxRate = fMaxSpeed / m_fLength;
  m_fAcceleration = fAcceleration / m_fLength;
  m_fDeceleration = fDeceleration / m_fLength;
  // 5.
  m_pNpc->m_virtualNpc.Restart();
  COrv7MissionEventSink::Get().OnPathStart(m_pOwner, m_pPath ? m_pPath->GetPathId() : 0);
}

bool COrv7Obj_RelativeFlightPath::Update(float fDelta) {
  ++m_nSteps;
  if (!m_pPath) return m_bActive;  // a pose a caller activated
  switch (m_nPhase) {
    case kApproach: return m_pNpc && Approach(fDelta);
    case kOnPath: return m_pNpc && FollowPath(fDelta);
    // Runs on the update after the ride's end. Reset sets the state to idle and drops the path, so
    // the finished state has to be set after it.
    case kEnded: {
      Reset(true);
      SetState(kFinished);
      return false;
    }
    default: return false;
  }
}

bool COrv7Obj_RelativeFlightPath::Approach(float dt) {
  COrv7ObjAircraftNpc2& npc = *m_pNpc;
  // When the ride will fly without wobble, the approach must have lost it by the join; otherwise
  // it stays whole after the first tenth and carries on into the ride.
  const bool bFlag4 = (m_pPath->m_uFlags & kNoRideWobble) != 0;
  // 1.
  const SNpcFollowerTuning& t = NpcFollowerTuning();
  const float fAcc = m_fAcceleration * (HasDfmFlag4(npc) ? t.fAccelerationFactorDfm4 : t.fAccelerationFactor);
  const float fDec = m_fDeceleration * t.fDecelerationFactor;
  const float fMax = npc.IsFlatTurning() ? m_fMaxRate : m_fMaxRate * t.fMaxRateFactor;
  // 2, 3.
  if (AdvanceProgress(&m_fRate, &m_fU, Length(m_vPathStartVelocity) / m_fLength, fAcc, fDec, fMax, dt)) {
    CarryOn(&m_pose.vPosition, npc.m_vVelocity, dt);
    SFlightPathKey k0;
    zylib::Vector4 beside = {0.0f, 0.0f, 0.0f, 0.0f};
    if (m_pPath->CopyKeyAnchored(0, &k0)) beside = FormationOnPath(npc, k0.vRotation.x, k0.vRotation.y);
    // The member's formation place is taken off first, so the search compares a point on the
    // path's own line. It allows for the distance flown past the first key on this frame.
    FindStartKey(Point(Sub3(m_pose.vPosition, beside)));
    SetState(kOnPath);
    return true;
  }
  // The progress is the fraction of the approach flown; the curve is sampled where that lies.
  const float u = m_fU;
  const float fCurve = m_arc.ParamAt(u);
  // 4, 5.
  zylib::Vector4 offset;
  zylib::EulerAngles K;
  const zylib::Vector4 T = CurveWobble(npc, m_aPoint, fCurve, &offset, &K);
  float w = 1.0f;
  if (u <= 0.1f) w = 10.0f * u;
  else if (bFlag4) w = COrv7Obj_MoveOnBezier::WobbleWeight(u);
  offset = Scale3(offset, w);
  // 6.
  zylib::Vector4 world[4];
  // Fetched on each frame because the anchor may have moved since the last one.
  GetApproachCurve(world);
  m_vPlainPosition = Point(Bernstein(world, fCurve));
  m_pose.vPosition = Point(Add3(m_vPlainPosition, offset));
  // 7.
  zylib::Vector4 d = T;
  // T belongs to the stored curve, which is not turned with the anchor. The real step from the
  // present position shows where the aircraft is going; a step too small to have a direction
  // leaves T in use.
  if (m_pPath->IsAnchored()) {
    const zylib::Vector4 r = Sub3(m_pose.vPosition, npc.GetPosition());
    if (std::fabs(r.x) >= kTiny || std::fabs(r.y) >= kTiny || std::fabs(r.z) >= kTiny) d = NormalizeGuarded(r);
  }
  const zylib::EulerAngles base = DirectionAngles(d);
  m_plainRotation = base;
  // 8.
  if (bFlag4 && u >= 0.3f) K = Faded(K, w);
  zylib::EulerAngles r = Compose(base, K);
  // 9.
  if (u <= 0.1f) {
    zylib::EulerAngles b;
    zylib::InterpolateEuler(&b, m_startRotation, r, 10.0f * u);
    r = b;
  } else if (u >= 0.9f && bFlag4) {
    SFlightPathKey k0;
    if (m_pPath->CopyKeyAnchored(0, &k0)) {
      zylib::EulerAngles b;
      zylib::InterpolateEuler(&b, AsEuler(k0.vRotation), r,
                              (std::sin((1.0f - u) * 10.0f * kPi - kPi / 2.0f) + 1.0f) * 0.5f);
      r = b;
    }
  }
  m_pose.angles = r;
  // 10.
  zylib::Vector4 carrier = {0.0f, 0.0f, 0.0f, 0.0f};
  m_pPath->GetCarrierVelocity(&carrier);
  // The speed flown along the curve: its length is two thirds of the approach length.
  m_pose.fSpeed = m_fRate * m_fLength * (1.0f / 1.5f) + Length(carrier);
  return true;
}

// Steps back from 0.1 s in thousandths to the latest path point that X has already reached,
// measured along the line from the first key to X. On a straight path flown at 200 m/s, an X 6 m
// past the key gives about 0.03 s.
void COrv7Obj_RelativeFlightPath::FindStartKey(const zylib::Vector4& X) {
  const int32_t n = m_pPath->GetKeyCount();
  SFlightPathKey k0;
  m_nKey = 0;
  m_fPathTime = 0.0f;
  if (n <= 0 || !m_pPath->CopyKeyAnchored(0, &k0)) return;
  const zylib::Vector4 D = Sub3(X, k0.vPosition);
  int32_t c = 0;
  float s = 0.1f;
  bool bFound = false;
  while (s >= 0.0f) {
    c = 0;
    if (n >= 3)
      while (c < n - 2 && m_pPath->GetKeyTime(c + 1) <= s) ++c;
    zylib::Vector4 P = k0.vPosition;
    SFlightPathKey a, b;
    if (n >= 2 && m_pPath->CopyKeyAnchored(c, &a) && m_pPath->CopyKeyAnchored(c + 1, &b)) {
      zylib::Vector4 rot;
      InterpolateFlightPathKeys(a, b, a.fTime, b.fTime, s, &P, &rot);
    }
    if (Dot3(Sub3(X, P), D) >= 0.0f) {
      bFound = true;
      break;
    }
    s -= 0.001f;
  }
  m_nKey = c;
  // With nothing found the time starts just below zero, and FollowPath adds its frame step before
  // using it.
  m_fPathTime = bFound ? s : -0.001f;
}

bool COrv7Obj_RelativeFlightPath::FollowPath(float dt) {
  COrv7ObjAircraftNpc2& npc = *m_pNpc;
  const int32_t n = m_pPath->GetKeyCount();
  const float T = n > 0 ? m_pPath->GetKeyTime(n - 1) : 0.0f;
  // 1.
  m_fPathTime += dt;
  // The end is announced once, since the next Update takes the kEnded branch. The pose keeps its
  // last values and false reports that none was made.
  if (n <= 0 || m_fPathTime > T) {
    m_nKey = -1;
    m_fPathTime = 0.0f;
    SetState(kEnded);
    COrv7MissionEventSink::Get().OnPathEnd(m_pOwner);
    return false;
  }
  // 2.
  const float N = T > 0.0f ? m_fPathTime / T : 1.0f;
  // The key only moves forward during a ride and stops at n - 2, leaving a following key for the
  // span.
  if (m_nKey < 0) m_nKey = 0;
  while (m_nKey < n - 2 && m_pPath->GetKeyTime(m_nKey + 1) <= m_fPathTime) ++m_nKey;
  // 3.
  const int32_t k = m_nKey;
  SFlightPathKey a, b, before, after;
  if (!m_pPath->CopyKeyAnchored(k, &a)) return false;
  // Missing neighbours are replaced by the nearest key of the span. A path with one key thus holds
  // still on it, and the outer spans take their direction from their own two keys.
  if (k + 1 >= n || !m_pPath->CopyKeyAnchored(k + 1, &b)) b = a;
  if (k <= 0 || !m_pPath->CopyKeyAnchored(k - 1, &before)) before = a;
  if (k + 2 >= n || !m_pPath->CopyKeyAnchored(k + 2, &after)) after = b;
  const float fSpan = b.fTime - a.fTime;
  // Keys that share a time give f = 0, and a path time still below zero is clamped to the span's
  // start.
  const float f = fSpan > 0.0f ? Clamp((m_fPathTime - a.fTime) / fSpan, 0.0f, 1.0f) : 0.0f;
  const float fChord = Length(Sub3(b.vPosition, a.vPosition)) / 3.0f;
  // The direction at a key runs between its two neighbours, so the spans on both sides share it
  // and the path has no corner there. The arms are a third of the chord: 100 m for keys 300 m
  // apart.
  const zylib::Vector4 p[4] = {a.vPosition, Add3(a.vPosition, Scale3(NormalizeGuarded(Sub3(b.vPosition, before.vPosition)), fChord)),
                               Sub3(b.vPosition, Scale3(NormalizeGuarded(Sub3(after.vPosition, a.vPosition)), fChord)),
                               b.vPosition};
  const zylib::Vector4 position = Point(Bernstein(p, f));
  zylib::EulerAngles rotation;
  zylib::InterpolateEuler(&rotation, AsEuler(a.vRotation), AsEuler(b.vRotation), f);
  // 4.
  if (m_pPath->IsAnchored()) {
    const zylib::Vector4 r = Sub3(position, npc.GetPosition());
    // The keys' yaw does not include the motion of the anchor, so heading comes from the actual
    // step over the ground. Pitch and bank remain those of the keys.
    if (std::fabs(r.x) >= kTiny || std::fabs(r.z) >= kTiny) rotation.yaw = Atan2Tiny(r.x, r.z);
  }
  // 5.
  zylib::Vector4 offset = {0.0f, 0.0f, 0.0f, 0.0f};
  zylib::EulerAngles K = {0.0f, 0.0f, 0.0f};
  if ((m_pPath->m_uFlags & kNoRideWobble) == 0) {
    Wobble(npc, rotation.pitch, rotation.yaw, &offset, &K);
    // With the fade flag the wobble is whole at the start, half at 40 percent of the path time and
    // gone from 80 percent on.
    if ((m_pPath->m_uFlags & kFadeBy80) != 0 && N >= kRideFadeFloor) {
      const float w = N < kRideFadeEnd ? (std::sin((kRideFadeEnd - N) * kRideFadeScale - kPi / 2.0f) + 1.0f) * 0.5f : 0.0f;
      offset = Scale3(offset, w);
      K = Faded(K, w);
    }
  }
  // 6. The member rides its place in the formation beside the path.
  m_vPlainPosition = Point(Add3(position, FormationOnPath(npc, rotation.pitch, rotation.yaw)));
  m_pose.vPosition = Point(Add3(m_vPlainPosition, offset));
  // The wobble's rotation goes on top of the path's, and stays zero when the path rides without
  // it.
  m_pose.angles = Compose(rotation, K);
  m_plainRotation = m_pose.angles;
  // 7.
  zylib::Vector4 v = {a.vVelocity.x + (b.vVelocity.x - a.vVelocity.x) * f, a.vVelocity.y + (b.vVelocity.y - a.vVelocity.y) * f,
                      a.vVelocity.z + (b.vVelocity.z - a.vVelocity.z) * f, 0.0f};
  zylib::Vector4 carrier = {0.0f, 0.0f, 0.0f, 0.0f};
  m_pPath->GetCarrierVelocity(&carrier);
  // Added as vectors before the length is taken: a carrier moving at 10 m/s raises a path speed of
  // 200 to 210 when going the same way and lowers it to 190 when going against it.
  m_pose.fSpeed = Length(Add3(v, carrier));
  return true;
}

}  // namespace ORV
