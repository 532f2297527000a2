/*
 * Brings a helicopter from wherever it is onto a flight path. A cubic Bezier leads from the
 * owner's position and velocity to the trace's first point and velocity, and after it the trace
 * itself plays. Start needs an owner and a path; Update then steps either the curve or the trace
 * and leaves the pose and velocity in m_position, m_angles and m_velocity for the caller. The
 * state runs kApproach, kPath, kIdle, and the mission event sink is told when the approach begins
 * and when the path ends.
 */
#include "game/object/ObjHeliFlightPath.h"

#include <cmath>

#include "game/mission/MissionEventSink.h"
#include "game/object/core/ObjBase.h"

namespace ORV {
using zylib::Vector4;

COrv7ObjHeli_Bezier::COrv7ObjHeli_Bezier() : m_fTime(0.0f), m_fDuration(0.0f), m_fSpeed(0.0f) {
  for (Vector4& v : m_aPoint) v = {0.0f, 0.0f, 0.0f, 1.0f};
}

void COrv7ObjHeli_Bezier::Start(float fSpeed) {
  m_fTime = 0.0f;
  m_fSpeed = fSpeed;
  // Length over speed is the flight time in seconds, so the four points have to be set first and
  // fSpeed must not be 0: 300 units at 30 take 10 s.
  m_fDuration = BezierArcLength(m_aPoint[0], m_aPoint[1], m_aPoint[2], m_aPoint[3], 5) / fSpeed;
}

void COrv7ObjHeli_Bezier::Advance(float dt) {
  if (m_fTime < m_fDuration) m_fTime += dt;
}

void COrv7ObjHeli_Bezier::Clear() {
  for (Vector4& v : m_aPoint) v = {0.0f, 0.0f, 0.0f, 0.0f};
  m_fTime = m_fDuration = 0.0f;
}

void COrv7ObjHeli_Bezier::SetPoint(int32_t i, const Vector4& v) {
  if (i >= 0 && i < 4) m_aPoint[i] = v;
}

float COrv7ObjHeli_Bezier::GetU() const {
  // A cleared curve has duration 0 and counts as finished, which also avoids dividing by zero.
  if (!(m_fDuration > 0.0f)) return 1.0f;
  const float u = m_fTime / m_fDuration;
  return u > 1.0f ? 1.0f : u;
}

float COrv7ObjHeli_Bezier::GetUAhead() const {
  if (!(m_fDuration > 0.0f)) return 1.0f;
  const float u = (m_fTime + 1.0f) / m_fDuration;
  return u > 1.0f ? 1.0f : u;
}

Vector4 COrv7ObjHeli_Bezier::GetPoint(float u) const { return BezierPoint(m_aPoint, u); }

Vector4 COrv7ObjHeli_Bezier::GetTangent(float u) const {
  const Vector4* p = m_aPoint;
  // Derivatives of the cubic Bernstein weights, so the sum is per unit of u, not per second. At u
  // = 0 they are -3, 3, 0, 0, which gives 3 * (p1 - p0).
  const float a = -3 * (1 - u) * (1 - u), b = 3 * (1 - u) * (1 - 3 * u), c = 3 * u * (2 - 3 * u), d = 3 * u * u;
  return {a * p[0].x + b * p[1].x + c * p[2].x + d * p[3].x, a * p[0].y + b * p[1].y + c * p[2].y + d * p[3].y,
          a * p[0].z + b * p[1].z + c * p[2].z + d * p[3].z, 0.0f};
}

void COrv7ObjHeli_FlightPath::Reset() {
  m_trace.Reset();
  m_approach.Clear();
  // The owner goes too, so SetOwner must follow a Reset, or Start does nothing.
  m_pOwner = nullptr;
  m_nState = kIdle;
  m_position = m_angles = m_velocity = {0.0f, 0.0f, 0.0f, 0.0f};
}

void COrv7ObjHeli_FlightPath::Start(const COrv7FlightPathBase* pPath) {
  if (!m_pOwner || !pPath) return;
  m_trace.Start(pPath);
  BeginApproach();
}

void COrv7ObjHeli_FlightPath::Start(const void* pPath) {
  if (!m_pOwner || !pPath) return;
  m_trace.Start(pPath);
  BeginApproach();
}

void COrv7ObjHeli_FlightPath::BeginApproach() {
  const Vector4 va = m_pOwner->m_vVelocity;
  const Vector4 vb = m_trace.m_velocity;
  const float fAverage = (m_pOwner->GetMoveSpeed() + vb.Length3()) * 0.5f;
  const Vector4& p0 = m_pOwner->m_current.m_vPosition;
  const Vector4& p3 = m_trace.m_position;
  const Vector4 d = {p3.x - p0.x, p3.y - p0.y, p3.z - p0.z, 0.0f};
  // One hundredth of the distance scales both velocities into curve handles: 500 units apart gives
  // k = 5, so a velocity of 40 makes a handle 200 long. The vertical part counts half.
  const float k = d.Length3() * 0.01f;
  m_approach.SetPoint(0, p0);
  m_approach.SetPoint(1, {p0.x + k * va.x, p0.y + k * 0.5f * va.y, p0.z + k * va.z, 1.0f});
  m_approach.SetPoint(2, {p3.x - k * vb.x, p3.y - k * 0.5f * vb.y, p3.z - k * vb.z, 1.0f});
  m_approach.SetPoint(3, p3);
  m_approach.Start(fAverage > kMinApproachSpeed ? fAverage : kMinApproachSpeed);
  m_nState = kApproach;
  COrv7MissionEventSink::Get().OnPathStart(m_pOwner, m_trace.m_pKeyed ? m_trace.m_pKeyed->GetPathId() : 0);
}

void COrv7ObjHeli_FlightPath::Update(float dt) {
  if (m_nState == kApproach) {
    m_approach.Advance(dt);
    const float u = m_approach.GetU();
    m_position = m_approach.GetPoint(u);
    const Vector4 ahead = m_approach.GetTangent(m_approach.GetUAhead());
    m_angles = {0.0f, std::atan2(ahead.x, ahead.z), 0.0f, 0.0f};
    const Vector4 t = m_approach.GetTangent(u);
    const float s = m_approach.m_fSpeed;
    m_velocity = {t.x * s, t.y * s, t.z * s, 0.0f};
    // The approach's last frame sits on the curve's end, since u is clamped to 1; the trace first
    // moves in the next call.
    if (m_approach.IsFinished()) m_nState = kPath;
  } else if (m_nState == kPath) {
    m_trace.Update(dt);
    if (m_trace.m_pPath) {
      m_position = m_trace.m_position;
      m_angles = m_trace.m_angles;
      m_velocity = m_trace.m_velocity;
    } else {
      COrv7MissionEventSink::Get().OnPathEnd(m_pOwner);
      m_nState = kIdle;
    }
  }
}

}  // namespace ORV
