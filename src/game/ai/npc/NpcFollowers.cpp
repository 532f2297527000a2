// The Bezier follower's curve, progress law and wobble, and the relative path follower's starts.
#include "game/ai/npc/NpcFollowers.h"

#include <cmath>

#include "core/math/Rotation.h"
#include "game/ai/NpcFlightSpec.h"
#include "game/ai/ObjAircraftNpc2.h"
#include "game/ai/npc/NpcMath.h"
#include "game/flight/FlightEngineNpc.h"
#include "game/flight/ObjDfm.h"
#include "game/mission/MissionEventSink.h"
#include "game/object/ObjHeliFlightPath.h"

namespace ORV {

using namespace npc;

SNpcFollowerTuning& NpcFollowerTuning() {
  static SNpcFollowerTuning s_tuning;
  return s_tuning;
}

namespace {

constexpr float kFadeScale = 1.4285715f * kPi;  // pi / 0.7

zylib::Vector4 Scale3(const zylib::Vector4& v, float s) { return {v.x * s, v.y * s, v.z * s, 0.0f}; }
zylib::Vector4 Add3(const zylib::Vector4& a, const zylib::Vector4& b) { return {a.x + b.x, a.y + b.y, a.z + b.z, 0.0f}; }
zylib::Vector4 Point(const zylib::Vector4& v) { return {v.x, v.y, v.z, 1.0f}; }

zylib::Vector4 Bernstein(const zylib::Vector4* p, float u) {
  const float s = 1.0f - u;
  const float b0 = s * s * s, b1 = 3.0f * u * s * s, b2 = 3.0f * u * u * s, b3 = u * u * u;
  return {p[0].x * b0 + p[1].x * b1 + p[2].x * b2 + p[3].x * b3, p[0].y * b0 + p[1].y * b1 + p[2].y * b2 + p[3].y * b3,
          p[0].z * b0 + p[1].z * b1 + p[2].z * b2 + p[3].z * b3, 0.0f};
}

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

zylib::EulerAngles DirectionAngles(const zylib::Vector4& d) {
  return {-std::asin(Clamp(d.y, -1.0f, 1.0f)), Atan2Tiny(d.x, d.z), 0.0f};
}

// The rotation of base x extra, as Euler angles.
zylib::EulerAngles Compose(const zylib::EulerAngles& base, const zylib::EulerAngles& extra) {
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

}  // namespace

// ---- Bezier follower

COrv7Obj_MoveOnBezier::COrv7Obj_MoveOnBezier() {
  for (zylib::Vector4& p : m_aPoint) p = {0.0f, 0.0f, 0.0f, 1.0f};
  Reset();
}

void COrv7Obj_MoveOnBezier::SetOwner(COrv7ObjAircraftNpc2* pOwner) {
  m_pNpc = pOwner;
  m_pOwner = pOwner;
}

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
  const zylib::Vector4 p0 = m_pNpc->m_pFlightEngine ? m_pNpc->m_pFlightEngine->m_pose.m_vPosition : m_pNpc->GetPosition();
  const zylib::Vector4 p3 = target;
  const float fSpan = Length3(Sub3(p3, p0));
  const float d = fSpan * 0.5f;
  m_aPoint[0] = Point(p0);
  m_aPoint[1] = Point(Add3(p0, Scale3(NormalizeGuarded(v), d)));
  m_aPoint[2] = Point(Sub3(p3, Scale3(NormalizeGuarded(Sub3(p3, p0)), d)));
  m_aPoint[3] = Point(p3);
  m_fLength = BezierArcLength(m_aPoint[0], m_aPoint[1], m_aPoint[2], m_aPoint[3], 50);
  m_fU = 0.0f;
  m_pNpc->m_virtualNpc.Restart();
  COrv7MissionEventSink::Get().OnPathStart(m_pNpc);
  if (!(fSpan > kTiny) || !(m_fLength > kTiny)) {
    // Nothing to fly: the curve is complete at once.
    m_fRate = m_fMaxRate = m_fAcceleration = m_fDeceleration = 0.0f;
    m_fU = 1.0f;
    m_nState = kArrived;
    return;
  }
  m_nState = kMoving;
  m_fRate = Length3(v) / m_fLength;
  m_fMaxRate = fMaxSpeed / m_fLength;
  m_fAcceleration = fAcceleration / m_fLength;
  m_fDeceleration = fDeceleration / m_fLength;
}

bool COrv7Obj_MoveOnBezier::Update(float fDelta) {
  ++m_nSteps;
  if (m_nState == kMoving) return Move(fDelta);
  if (m_nState == kArrived) {
    Reset();
    m_nState = kArrived;
  }
  return false;
}

bool COrv7Obj_MoveOnBezier::Move(float dt) {
  COrv7ObjAircraftNpc2& npc = *m_pNpc;
  // 1.
  float fAcc = m_fAcceleration, fDec = m_fDeceleration, fMax = m_fMaxRate;
  if (npc.IsOnScriptedPath()) {
    const SNpcFollowerTuning& t = NpcFollowerTuning();
    fAcc *= HasDfmFlag4(npc) ? t.fAccelerationFactorDfm4 : t.fAccelerationFactor;
    fDec *= t.fDecelerationFactor;
    if (!npc.IsFlatTurning()) fMax *= t.fMaxRateFactor;
  }
  // 2.
  const float rs = Length3(m_vStartVelocity) / m_fLength;
  bool bBrake = false;
  if (fDec != 0.0f) {
    const float tb = (m_fRate - rs) / fDec;
    bBrake = m_fRate * tb - fDec * 0.5f * tb * tb > 1.0f - m_fU;
  }
  if (bBrake) m_fRate -= fDec * dt;
  else if (fMax > m_fRate) m_fRate = std::fmin(m_fRate + fAcc * dt, fMax);
  // 3.
  m_fU += m_fRate * dt;
  if (m_fU >= 1.0f) {
    const zylib::Vector4& v = npc.m_vVelocity;
    m_pose.vPosition = {m_pose.vPosition.x + v.x * dt, m_pose.vPosition.y + v.y * dt, m_pose.vPosition.z + v.z * dt, 1.0f};
    m_nState = kArrived;
    return true;
  }
  const float u = m_fU;
  // 4, 5.
  const zylib::Vector4 T = NormalizeGuarded(Tangent(m_aPoint, u));
  const zylib::CZyLocator& w = npc.m_virtualNpc.m_pose;
  zylib::EulerAngles E = RowsToEuler(w.m_mtxRotation);
  zylib::EulerAngles dir;
  zylib::DirectionToEuler(&dir, T);
  zylib::Matrix34 turn;
  zylib::MatrixRotationYXZ(&turn, {dir.pitch, dir.yaw, 0.0f});
  const zylib::Vector4 o = {w.m_vPosition.x, w.m_vPosition.y, 0.0f, 0.0f};
  zylib::Vector4 offset = {o.x * turn.row[0].x + o.y * turn.row[1].x, o.x * turn.row[0].y + o.y * turn.row[1].y,
                           o.x * turn.row[0].z + o.y * turn.row[1].z, 0.0f};
  // 6, 7.
  const float fWeight = WobbleWeight(u);
  offset = Scale3(offset, fWeight);
  m_pose.vPosition = Point(Add3(Bernstein(m_aPoint, u), offset));
  // 8, 9.
  const zylib::EulerAngles base = DirectionAngles(T);
  if (u >= 0.3f) {
    zylib::EulerAngles faded;
    zylib::InterpolateEuler(&faded, {0.0f, 0.0f, 0.0f}, E, fWeight);
    E = faded;
  }
  zylib::EulerAngles r = Compose(base, E);
  // 10.
  if (u <= 0.1f) {
    zylib::EulerAngles blended;
    zylib::InterpolateEuler(&blended, m_startRotation, r, 10.0f * u);
    r = blended;
  }
  m_pose.angles = r;
  // 11.
  m_pose.fSpeed = m_fLength * m_fRate;
  return true;
}

// ---- relative path follower

void COrv7Obj_RelativeFlightPath::SetOwner(COrv7ObjAircraftNpc2* pOwner) {
  m_pNpc = pOwner;
  m_pOwner = pOwner;
}

void COrv7Obj_RelativeFlightPath::StartApproach(const zylib::EulerAngles& /*start*/, float /*fAcceleration*/,
                                                float /*fDeceleration*/, float /*fMaxSpeed*/) {
  if (!m_pPath) return;
  m_nPhase = kApproach;
  m_bActive = true;
  if (m_pNpc) m_pNpc->m_virtualNpc.Restart();
  COrv7MissionEventSink::Get().OnPathStart(m_pOwner);
}

void COrv7Obj_RelativeFlightPath::StartOnPath(const COrv7FlightPathBase* pPath) {
  Reset(true);
  m_pPath = pPath;
  if (!pPath) return;
  COrv7MissionEventSink::Get().OnPathStart(m_pOwner);
  m_nPhase = kOnPath;
  m_bActive = true;
  if (m_pNpc) m_pNpc->m_virtualNpc.Restart();
}

bool COrv7Obj_RelativeFlightPath::Step(float /*fDelta*/) {
  ++m_nSteps;
  if (!m_pPath) return m_bActive;  // a pose a caller activated
  if (m_nPhase == kApproach || m_nPhase == kOnPath) {
    // The ride is not built: the path ends here and the aircraft flies on by its engine.
    m_nPhase = kEnded;
    COrv7MissionEventSink::Get().OnPathEnd(m_pOwner);
    return false;
  }
  if (m_nPhase == kEnded) {
    const COrv7FlightPathBase* pPath = m_pPath;
    Reset(true);
    m_pPath = pPath;
    m_nPhase = kFinished;
  }
  return false;
}

}  // namespace ORV
