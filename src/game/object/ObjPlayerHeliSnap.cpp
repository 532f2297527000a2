/*
 * Pulls a helicopter's gun sight toward a target and keeps a small stick offset inside a circle.
 * Start and SetCandidate both hold a target through TakeTarget, and Stop releases it. Update
 * refreshes the candidate, then drops or replaces the held target, and last works out a pitch and
 * yaw correction limited by a rate. The correction is only stored here, for the owner to apply,
 * and is zeroed at the start of each Update.
 */
#include "game/object/ObjPlayerHeliSnap.h"

#include <cmath>

#include "game/mission/MissionEventSink.h"
#include "game/object/core/ObjBase.h"

namespace ORV {
namespace {

zylib::Vector4 Normalised(const zylib::Vector4& v) {
  const float len = v.Length3();
  // A vector of zero length gives zeros instead of a division by zero.
  return len > 0.0f ? zylib::Vector4{v.x / len, v.y / len, v.z / len, 0.0f} : zylib::Vector4{0, 0, 0, 0};
}

float Asin(float v) { return std::asin(v < -1.0f ? -1.0f : v > 1.0f ? 1.0f : v); }

}  // namespace

bool COrv7ObjPlayerHeliSnapPtr::IsValid() const {
  if (!pObj) return false;
  // Both kinds need status bit 0x2, but only a game object must also be alive. The pointer is read
  // directly, so it must still refer to an existing object.
  if (nKind == kObject) return (pObj->m_uState & 0x2u) != 0 && pObj->m_life.IsAlive();
  if (nKind == kBotTarget) return (pObj->m_uState & 0x2u) != 0;
  return false;
}

void COrv7ObjPlayerHeli_Snap::SetData(float fRange, float fRate, float fStickDecay, float fStickRadius) {
  m_fRange = fRange;
  m_fRate = fRate;
  m_fStickDecay = fStickDecay;
  m_fStickRadius = fStickRadius;
}

void COrv7ObjPlayerHeli_Snap::Reset() {
  m_target = {};
  m_candidate = {};
  m_nCandidates = 0;
  m_fTimer = 0.0f;
  m_fPitchCorrection = m_fYawCorrection = 0.0f;
  m_fStickX = m_fStickY = 0.0f;
  m_bActive = m_bReacquired = m_bHasTarget = false;
}

void COrv7ObjPlayerHeli_Snap::TakeTarget(const COrv7ObjPlayerHeliSnapPtr& target) {
  // The comparison has to come before m_target is overwritten, or no target would ever count as
  // new.
  const bool bNew = target != m_target && target.nKind != COrv7ObjPlayerHeliSnapPtr::kNone;
  m_target = target;
  m_bActive = true;
  m_bHasTarget = false;
  // The player helicopter's new target reaches the mission events.
  if (bNew && m_owner.IsPlayerHeli()) COrv7MissionEventSink::Get().OnHeliSnapTarget();
}

void COrv7ObjPlayerHeli_Snap::Start() { TakeTarget(m_candidate); }

void COrv7ObjPlayerHeli_Snap::Stop() {
  m_target = {};
  m_bActive = false;
  m_bHasTarget = false;
}

void COrv7ObjPlayerHeli_Snap::SetCandidate(const COrv7ObjPlayerHeliSnapPtr& target) {
  m_candidate = target;
  // A candidate that differs from the held target is taken at once and activates the snap, without
  // a call to Start.
  if (target != m_target) TakeTarget(target);
}

int32_t COrv7ObjPlayerHeli_Snap::StickToOffset(float x, float y) {
  const float sx = x * m_fStickRadius, sy = y * m_fStickRadius;
  const float len = std::sqrt(sx * sx + sy * sy);
  if (len < m_fStickRadius) {
    m_fStickX = sx;
    m_fStickY = sy;
    return 0;
  }
  // Outside the circle the offset is pulled back to its rim. With radius 0.1 and a stick at (0.8,
  // 0.8) it becomes about (0.071, 0.071) and the result is 1.
  m_fStickX = sx / len * m_fStickRadius;
  m_fStickY = sy / len * m_fStickRadius;
  if (std::fabs(x) > 1.0f) return 0;
  return x < 0.0f ? -1 : 1;
}

void COrv7ObjPlayerHeli_Snap::Update(float dt) {
  m_fPitchCorrection = m_fYawCorrection = 0.0f;
  m_bReacquired = false;
  COrv7HeliSnapOwner* pOwner = m_owner.Get();

  // Candidate.
  m_nCandidates = m_owner.IsPlayerHeli() ? pOwner->CollectSnapTargets(&m_candidate, 1) : 0;
  if (m_nCandidates <= 0) m_candidate = {};

  // Hold or drop the target.
  const zylib::Vector4 eye = pOwner ? pOwner->GetSnapEyePosition() : zylib::Vector4{0, 0, 0, 1};
  if (m_target.nKind != COrv7ObjPlayerHeliSnapPtr::kNone) {
    zylib::Vector4 pos = {0.0f, 0.0f, 0.0f, 1.0f};
    if (m_target.pObj && m_target.nKind == COrv7ObjPlayerHeliSnapPtr::kObject) {
      if (const zylib::Vector4* pAim = m_target.pObj->GetAimPosition()) pos = *pAim;
    } else if (m_target.pObj && m_target.nKind == COrv7ObjPlayerHeliSnapPtr::kBotTarget) {
      pos = m_target.pObj->GetPosition();
    }
    m_targetPosition = pos;
    const float dx = pos.x - eye.x, dy = pos.y - eye.y, dz = pos.z - eye.z;
    // Out of range the target is simply dropped. Only a target still in range that has become
    // invalid is replaced by the current candidate.
    if (dx * dx + dy * dy + dz * dz > m_fRange * m_fRange) {
      m_target = {};
    } else if (!m_target.IsValid()) {
      Start();
      // Keeps the correction running for up to a second even if there was no candidate, toward the
      // last stored target position.
      m_fTimer = 1.0f;
      m_bReacquired = true;
      m_bHasTarget = m_target.nKind != COrv7ObjPlayerHeliSnapPtr::kNone;
    }
  }

  if (pOwner && (m_target.nKind != COrv7ObjPlayerHeliSnapPtr::kNone || m_fTimer > 0.0f)) {
    // Correction toward the target position.
    const zylib::Vector4 a = Normalised(pOwner->GetSnapGunDirection());
    const zylib::Vector4 t = Normalised({m_targetPosition.x - eye.x, m_targetPosition.y - eye.y,
                                         m_targetPosition.z - eye.z, 0.0f});
    float pitch = Asin(t.y) - Asin(a.y);
    const float gun = pOwner->GetSnapGunPitch();
    // At a pitch stop, the part pushing further into the stop is removed before the rate limit, so
    // it does not use up the yaw's share.
    if ((gun >= pOwner->GetSnapGunPitchUpper() && pitch > 0.0f) || (gun <= pOwner->GetSnapGunPitchLower() && pitch < 0.0f))
      pitch = 0.0f;
    const zylib::Vector4 ah = Normalised({a.x, 0.0f, a.z, 0.0f});
    const zylib::Vector4 th = Normalised({t.x, 0.0f, t.z, 0.0f});
    const float angle = zylib::VectorAngleBetween(ah, th);
    // Positive yaw turns toward +x: with the gun along +z and the target along +x the expression
    // is -1, which gives +angle.
    float yaw = t.z * a.x - t.x * a.z < 0.0f ? angle : -angle;
    const float len = std::sqrt(pitch * pitch + yaw * yaw);
    const float cap = m_fRate * dt;
    if (len > cap) {
      // Both parts shrink by one factor, so the sight moves straight at the target. With a cap of
      // 0.02, a pitch of 0.03 and yaw of 0.04 become 0.012 and 0.016.
      const float k = len > 0.0f ? cap / len : 0.0f;
      pitch *= k;
      yaw *= k;
    }
    m_fPitchCorrection = pitch;
    m_fYawCorrection = yaw;
    m_fTimer -= dt;
  }

  // The stick offset shrinks while not snapping.
  if (!m_bActive) {
    const float len = std::sqrt(m_fStickX * m_fStickX + m_fStickY * m_fStickY);
    const float shrunk = len - m_fStickDecay * dt;
    if (len > 0.0f) {
      // Scaling both parts keeps the offset's direction, and the floor of 0 stops it from passing
      // through the centre.
      const float k = (shrunk > 0.0f ? shrunk : 0.0f) / len;
      m_fStickX *= k;
      m_fStickY *= k;
    }
  }
}

}  // namespace ORV
