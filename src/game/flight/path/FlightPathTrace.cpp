/*
 * Steps a clock along a path's keys and blends the two keys around the current time into a pose.
 * Start takes the pose of key 0, Update advances it, and passing the last key ends playback.
 */
#include "game/flight/path/FlightPathTrace.h"

namespace ORV {

void COrv7FlightPathTrace::Reset() {
  m_position.x = m_position.y = m_position.z = 0.0f;
  m_angles.x = m_angles.y = m_angles.z = 0.0f;
  m_velocity = {0.0f, 0.0f, 1.0f, 0.0f};
  m_pPath = nullptr;
  m_pKeyed = nullptr;
  m_fTime = 0.0f;
  m_nIndex = 0;
}

void COrv7FlightPathTrace::Start(const COrv7FlightPathBase* pPath) {
  m_pPath = pPath;
  m_pKeyed = pPath;
  if (!pPath) return;
  m_fTime = 0.0f;
  m_nIndex = 0;
  SFlightPathKey k;
  if (pPath->CopyKeyAnchored(0, &k)) {
    m_position = k.vPosition;
    m_angles = k.vRotation;
    m_velocity = k.vVelocity;
  }
}

void COrv7FlightPathTrace::Update(float dt) {
  // Also stops when m_pPath was changed without a matching keyed path.
  if (!m_pKeyed || m_pPath != m_pKeyed) return;
  const COrv7FlightPathBase& path = *m_pKeyed;
  const int32_t n = path.GetKeyCount();
  if (n <= 0) return;  // nothing to copy: the pose stays
  m_fTime += dt;
  if (m_fTime > path.GetKeyTime(n - 1)) {
    // The pose is reset in the same call that ends playback, so check IsRunning before using it.
    m_position = {0.0f, 0.0f, 0.0f, m_position.w};
    m_angles = {0.0f, 0.0f, 0.0f, m_angles.w};
    m_velocity = {0.0f, 0.0f, 1.0f, m_velocity.w};
    m_pPath = nullptr;
    m_pKeyed = nullptr;
    m_fTime = 0.0f;
    m_nIndex = 0;
    return;
  }
  while (m_nIndex < n - 2 && !(path.GetKeyTime(m_nIndex + 1) > m_fTime)) ++m_nIndex;
  SFlightPathKey a, b;
  if (!path.CopyKeyAnchored(m_nIndex, &a)) return;
  // With a single key, both ends are that key.
  if (!path.CopyKeyAnchored(m_nIndex + 1 < n ? m_nIndex + 1 : m_nIndex, &b)) return;
  InterpolateFlightPathKeys(a, b, a.fTime, b.fTime, m_fTime, &m_position, &m_angles);
  m_position.w = 1.0f;
  m_velocity = LerpInRange(a.vVelocity, b.vVelocity, a.fTime, b.fTime, m_fTime);
}

}  // namespace ORV
