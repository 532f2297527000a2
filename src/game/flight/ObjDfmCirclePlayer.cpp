/*
 * Places the player's circle and aim marker on the screen, then runs the shared lock logic around
 * that centre. Update picks the aim mode from the selected weapon, moves the centre, refreshes the
 * radius and the lock, and finally copies the results into the fields the HUD reads. In the
 * alternative mode CSnap turns the angle between nose and target into a smaller or equal offset
 * while snapping, and UpdateCentre projects the blended direction. When that projection is not
 * possible, the nose line is used.
 */
#include "game/flight/ObjDfmCirclePlayer.h"

#include <cmath>

#include "game/arms/ObjEquipment.h"
#include "core/math/Rotation.h"
#include "core/math/ScreenSize.h"
#include "game/arms/ObjEquipmentPlayerUnit.h"
#include "ui/HudScreenSpace.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjWorld.h"
#include "game/object/core/PlayerPlaneReadings.h"

namespace ORV {

namespace {

constexpr float kTiny = 1.0f / 65536.0f;
constexpr float kLineLength = 10000.0f;
constexpr int32_t kAltAimEquipKind = 7;
constexpr int32_t kAltAimWeight = 9;

float Length(const zylib::Vector4& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

zylib::Vector4 Unit(const zylib::Vector4& v) {
  // A near-zero vector is returned as it is, since dividing by its length would blow up.
  if (std::fabs(v.x) < kTiny && std::fabs(v.y) < kTiny && std::fabs(v.z) < kTiny) return {v.x, v.y, v.z, 0.0f};
  const float l = Length(v);
  return {v.x / l, v.y / l, v.z / l, 0.0f};
}

float AngleBetween(const zylib::Vector4& a, const zylib::Vector4& b) {
  const float la = Length(a), lb = Length(b);
  if (la <= 0.0f || lb <= 0.0f) return 0.0f;
  float c = (a.x * b.x + a.y * b.y + a.z * b.z) / (la * lb);
  // Rounding can take the cosine just past 1, where acos returns NaN.
  c = c < -1.0f ? -1.0f : (c > 1.0f ? 1.0f : c);
  return std::acos(c);
}

float Sign(float v) { return v < 0.0f ? -1.0f : 1.0f; }

}  // namespace

bool ScreenPointOnPlane(zylib::Vector2* pOut, COrv7ObjBase* pObj, const zylib::Vector4& direction,
                        const zylib::Vector4& point) {
  if (!pObj) return false;
  const zylib::Vector4& a = pObj->m_next.m_vPosition;
  const zylib::Vector4 d = Unit(direction);
  const zylib::Vector4 n = Unit(pObj->m_next.m_mtxRotation.row[2]);
  const float denom = d.x * n.x + d.y * n.y + d.z * n.z;
  // The line runs parallel to the plane and never meets it. This return and the range test below
  // leave *pOut untouched, and UpdateCentre depends on that to keep its previous points.
  if (std::fabs(denom) < kTiny) return false;
  // As d has unit length, t is the distance along the line. With d along the nose and a target 800
  // ahead and 100 to the side, denom is 1 and the hit lies 800 ahead on the nose line.
  const float t = ((point.x - a.x) * n.x + (point.y - a.y) * n.y + (point.z - a.z) * n.z) / denom;
  if (!(t >= 0.0f && t <= kLineLength)) return false;
  const zylib::Vector4 hit = {a.x + d.x * t, a.y + d.y * t, a.z + d.z * t, 1.0f};
  const Hud::SScreenProjection p = Hud::ProjectToScreen(hit);
  if (!p.bInFront) {
    *pOut = {0.0f, 0.0f};
    return false;
  }
  *pOut = {p.position.x, p.position.y};
  return true;
}

// ---- Snap.

void COrv7Obj_DfmCirclePlayer::CSnap::SetPlayerTuning() {
  m_fSnapAccel = 0.8f;
  m_fReleaseAccel = 0.05f;
  // The angles are 5 degrees to snap and 10 to release; the gap stops the state flickering when
  // the target hovers near one threshold.
  m_fSnapAngle = 0.0872665f;
  m_fReleaseAngle = 0.1745329f;
  m_fHoldTime = 0.3f;
}

void COrv7Obj_DfmCirclePlayer::CSnap::Clear() {
  m_nState = 0;
  m_fValue = m_fSpeed = m_fTime = 0.0f;
}

float COrv7Obj_DfmCirclePlayer::CSnap::Step(float dt, float fAngle) {
  const float a = std::fabs(fAngle);
  switch (m_nState) {
    case 0:
      m_fSpeed = 0.0f;
      m_fValue = fAngle;
      if (a < m_fSnapAngle) {
        m_nState = 1;
        m_fTime = 0.0f;
      }
      return m_fValue;
    case 1:
      // m_fSpeed is an angle per call, signed to drive the value toward 0. With acceleration 0.8
      // and steps of 0.02 s, an offset of 0.08 goes to 0.064, 0.032 and then 0, as the next speed
      // of 0.048 exceeds what is left.
      m_fSpeed = (std::fabs(m_fSpeed) + m_fSnapAccel * dt) * (m_fValue > 0.0f ? -1.0f : 1.0f);
      if (std::fabs(m_fValue) < std::fabs(m_fSpeed)) {
        m_nState = 2;
        m_fValue = 0.0f;
      } else {
        m_fValue += m_fSpeed;
      }
      return m_fValue;
    case 2:
      m_fTime += dt;
      m_fSpeed = 0.0f;
      // Release needs both a wide angle and the hold time, which counts from the moment the snap
      // completed because state 1 does not advance m_fTime.
      if (a > m_fReleaseAngle && m_fTime > m_fHoldTime) {
        m_nState = 3;
        return m_fValue;
      }
      m_fValue = 0.0f;
      return 0.0f;
    case 3:
      m_fTime += dt;
      m_fSpeed = (std::fabs(m_fSpeed) + m_fReleaseAccel * dt) * Sign(fAngle);
      // Chases the live angle, not a fixed end, and goes back to free once the remaining gap is
      // smaller than one step.
      if (std::fabs(m_fValue - fAngle) < std::fabs(m_fSpeed)) {
        m_nState = 0;
        m_fValue = fAngle;
        m_fTime = 0.0f;
      } else {
        m_fValue += m_fSpeed;
      }
      return m_fValue;
    default:
      return m_fValue;
  }
}

// ---- Circle.

float COrv7Obj_DfmCirclePlayer::GetViewMetric() {
  COrv7ObjBase* pTarget = m_pOwner ? m_pOwner->GetTarget() : nullptr;
  if (!pTarget) return 0.0f;
  const Hud::SScreenProjection p = Hud::ProjectToScreen(pTarget->GetPosition());
  if (!p.bInFront) return 0.0f;
  const float dx = p.position.x - m_vCentre.x, dy = p.position.y - m_vCentre.y;
  if (std::fabs(dx) < kTiny && std::fabs(dy) < kTiny) return 0.0f;
  return dx * dx + dy * dy;
}

bool COrv7Obj_DfmCirclePlayer::GetAimPoint(zylib::Vector2* pOut) {
  if (pOut) *pOut = m_vAimPoint;
  return m_bAimPointValid != 0;
}

float COrv7Obj_DfmCirclePlayer::GetWeight() {
  return (m_uFlags & kAltAim) ? GetTuningBlock()[kAltAimWeight] : 1.0f;
}

void COrv7Obj_DfmCirclePlayer::Bind(COrv7ObjBase* pOwner) {
  COrv7Obj_DfmCircle::Bind(pOwner);
  m_pPlayer = pOwner;
  m_snap.SetPlayerTuning();
  m_snap.Clear();
}

void COrv7Obj_DfmCirclePlayer::Reset() {
  COrv7Obj_DfmCircle::Reset();
  m_snap.Clear();
  // Keeps the marker off the screen until a projection succeeds.
  m_vAimPoint = {-1000.0f, -1000.0f};
  m_bAimPointValid = 0;
  m_vDrawn = m_vAimPoint;
  m_bValid = 0;
}

void COrv7Obj_DfmCirclePlayer::UpdateAimMode() {
  bool bAlt = false;
  if (COrv7ObjBase* pPlane = PlayerPlaneByKind(m_pPlayer)) {
    const COrv7ObjEquipmentPlayerUnit& w = *ObjWorld().GetPlayerWeapons(pPlane);
    const ::COrv7ObjEquipment* s = w.GetSelectedSlot();
    bAlt = s && s->m_nWeaponType == kAltAimEquipKind;
  }
  // Compared before the flag is rewritten, so progress gained in one aim mode is not carried into
  // the other.
  if (bAlt != ((m_uFlags & kAltAim) != 0)) ResetProgress();
  m_uFlags = bAlt ? (m_uFlags | kAltAim) : (m_uFlags & ~kAltAim);
}

void COrv7Obj_DfmCirclePlayer::Update(float dt) {
  if (!m_pOwner || !m_pPlayer) return;
  UpdateAimMode();
  UpdateCentre(dt);
  UpdateRadius();
  UpdateLock(dt);
  m_vDrawn = m_vAimPoint;
  m_bValid = m_bAimPointValid ? 1 : 0;
  m_fLockValue = GetProgressRatio();
  m_bRunning = 1;
}

bool COrv7Obj_DfmCirclePlayer::ProjectBoresight(zylib::Vector2* pOut) {
  COrv7ObjBase* pTarget = m_pOwner ? m_pOwner->GetTarget() : nullptr;
  if (!pTarget) return false;
  // The direction is also the plane's normal, so the hit lies at the target's depth along the
  // nose; a target behind the owner gives a negative depth and false.
  return ScreenPointOnPlane(pOut, m_pOwner, m_pOwner->m_next.m_mtxRotation.row[2], pTarget->GetPosition());
}

void COrv7Obj_DfmCirclePlayer::UpdateCentre(float dt) {
  COrv7ObjBase* pTarget = m_pOwner ? m_pOwner->GetTarget() : nullptr;
  if (m_uFlags & kAltAim) {
    if (!pTarget) {
      // This also clears kAltAim and the snap; UpdateAimMode sets the flag again on the next
      // Update if the weapon still calls for it.
      Reset();
      return;
    }
    const zylib::Vector4* pFrom = m_pOwner->GetAimPosition();
    const zylib::Vector4* pTo = pTarget->GetAimPosition();
    const zylib::Vector4 from = pFrom ? *pFrom : m_pOwner->GetPosition();
    const zylib::Vector4 to = pTo ? *pTo : pTarget->GetPosition();
    const zylib::Vector4 f = Unit({to.x - from.x, to.y - from.y, to.z - from.z, 0.0f});
    const zylib::Vector4 l = Unit(m_pOwner->m_next.m_mtxRotation.row[2]);
    const float B = AngleBetween(l, f);
    const float C = m_snap.Step(dt, B);
    // Guards the division by B. When nose and target line coincide, the nose projection below
    // serves instead.
    if (std::fabs(B) >= kTiny) {
      const float k = C / B;
      // k = 1 gives the nose direction and k = 0 the line to the target. With B at 0.08 and C at
      // 0.02, k is 0.25, so the blend is three quarters target line. ScreenPointOnPlane normalises
      // the result.
      const zylib::Vector4 d = {(1.0f - k) * f.x + k * l.x, (1.0f - k) * f.y + k * l.y, (1.0f - k) * f.z + k * l.z,
                                0.0f};
      zylib::Vector2 aim = m_vAimPoint, centre = m_vCentre;
      const bool bAim = ScreenPointOnPlane(&aim, m_pOwner, d, to);
      const bool bCentre = ScreenPointOnPlane(&centre, m_pOwner, d, to);
      m_vAimPoint = aim;
      m_bAimPointValid = bAim ? 1 : 0;
      m_vCentre = centre;
      if (bAim && bCentre) return;
    }
  }
  zylib::Vector2 centre = m_vCentre, aim = m_vAimPoint;
  // The result can be ignored because centre was preloaded with the old value, which stays when
  // there is no target or no meeting point.
  ProjectBoresight(&centre);
  m_vCentre = centre;
  m_bAimPointValid = ProjectBoresight(&aim) ? 1 : 0;
  m_vAimPoint = aim;
}

}  // namespace ORV
