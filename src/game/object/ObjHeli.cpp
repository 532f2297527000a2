#include "game/object/ObjHeli.h"

#include <cmath>
#include <initializer_list>

#include "core/math/Random.h"

namespace ORV {
namespace {

using zylib::Vector4;

constexpr float kPi = 3.14159265f;

float WrapPi(float a) {
  while (a > kPi) a -= 2.0f * kPi;
  while (a <= -kPi) a += 2.0f * kPi;
  return a;
}

float StepToward(float from, float to, float step) {
  const float d = to - from;
  if (d > step) return from + step;
  if (d < -step) return from - step;
  return to;
}

float TurnToward(float from, float to, float step) {
  const float d = WrapPi(to - from);
  return WrapPi(from + (d > step ? step : d < -step ? -step : d));
}

float Clamp(float v, float lo, float hi) { return v < lo ? lo : v > hi ? hi : v; }

float HeadingOf(const Vector4& v) {
  return std::fabs(v.x) < zylib::kTinyThreshold && std::fabs(v.z) < zylib::kTinyThreshold ? 0.0f : std::atan2(v.x, v.z);
}

// The normalised velocity, or the forward axis when the velocity is zero.
Vector4 Direction(const COrv7ObjBase& o) {
  const float len = o.m_vVelocity.Length3();
  if (len > 0.0f) return {o.m_vVelocity.x / len, o.m_vVelocity.y / len, o.m_vVelocity.z / len, 0.0f};
  return o.m_current.m_mtxRotation.row[2];
}

}  // namespace

COrv7ObjHeli::COrv7ObjHeli() {
  m_nKind = 10;
  m_nCategory = kObjCategoryHeli;
  m_body.m_vPosition.y = -1.0f;
  m_path.SetOwner(this);
}

COrv7ObjHeli::~COrv7ObjHeli() = default;

bool COrv7ObjHeli::Destroy(uint32_t uCause, float fEffectScale) {
  if (!COrv7ObjBase::Destroy(uCause, fEffectScale)) return false;
  if ((m_life.m_uFlags & 0x6u) != 0) return false;
  m_effect.StartShotDownEffect();
  return true;
}

void COrv7ObjHeli::Reset() {
  COrv7ObjBase::Reset();
  m_fSpeed = m_fTargetSpeed = m_fSteerHeading = m_fTargetAltitude = 0.0f;
  m_fGunYaw = m_fGunPitch = 0.0f;
  m_fCircleAltitude = m_fCircleTimer = 0.0f;
  m_nCircleSide = 0;
  m_nPathFlag = m_nLastPathId = 0;
  m_path.Reset();
  m_path.SetOwner(this);
  m_hovering.Reset();
  m_body.m_vPosition.y = -1.0f;
}

int32_t COrv7ObjHeli::SteerTo(const Vector4& point, float fBase, float fHeading, const Vector4* pLead) {
  const Vector4& pos = m_current.m_vPosition;
  const float dx = point.x - pos.x, dz = point.z - pos.z;
  const float d = std::sqrt(dx * dx + dz * dz);
  m_fTargetAltitude = point.y;
  if (d < 1.5f) {
    m_fTargetSpeed = fBase;
    m_fSteerHeading = fHeading;
    return 1;
  }
  const Vector4 dir = Direction(*this);
  if (dx * dir.x + dz * dir.z < 0.0f) {
    m_fTargetSpeed = fBase * 0.1f;
    if (d >= 30.0f) m_fSteerHeading = std::atan2(dx, dz);
  } else {
    if (pLead && fBase != 0.0f) {
      m_fSteerHeading = std::atan2(point.x + pLead->x * 50.0f - pos.x, point.z + pLead->z * 50.0f - pos.z);
    } else {
      m_fSteerHeading = std::atan2(dx, dz);
    }
    const float fAccel = m_pParams ? m_pParams->fAccel : 0.0f;
    const float fMax = m_pParams ? m_pParams->fMaxSpeed * kKmh : 0.0f;
    const float s = std::sqrt(fAccel * 0.6666667f * d) + fBase;
    m_fTargetSpeed = s < fMax ? s : fMax;
  }
  return 0;
}

void COrv7ObjHeli::UpdateAttitude(float dt) {
  const zylib::Matrix34& m = m_body.m_mtxRotation;
  float yaw = HeadingOf(m.row[2]);
  float pitch = -std::asin(Clamp(m.row[2].y, -1.0f, 1.0f));
  float roll = std::fabs(m.row[0].y) < zylib::kTinyThreshold && std::fabs(m.row[1].y) < zylib::kTinyThreshold
                   ? 0.0f
                   : std::atan2(m.row[0].y, m.row[1].y);
  const float c = std::cos(yaw), s = std::sin(yaw);
  const float fwd = m_vVelocity.x * s + m_vVelocity.z * c;
  const float side = m_vVelocity.x * c - m_vVelocity.z * s;
  const float tp = Clamp(fwd * kTiltPerSpeed, -kMaxBodyPitch, kMaxBodyPitch);
  const float tr = Clamp(-side * kTiltPerSpeed, -kMaxBodyRoll, kMaxBodyRoll);
  pitch = StepToward(pitch, tp, kTiltRate * dt);
  roll = StepToward(roll, tr, kTiltRate * dt);
  yaw = TurnToward(yaw, m_fTargetHeading, (m_pParams ? m_pParams->fTurnRate : 0.0f) * dt);
  zylib::MatrixRotationYXZ(&m_next.m_mtxRotation, {pitch, yaw, roll});
}

float COrv7ObjHeli::AltitudeFloor() const {
  const Vector4& pos = m_current.m_vPosition;
  const Vector4& f = m_current.m_mtxRotation.row[2];
  const float g0 = GetGroundHeight({pos.x, 9999.0f, pos.z, 1.0f});
  const float g1 = GetGroundHeight({pos.x + f.x * m_fSpeed, 9999.0f, pos.z + f.z * m_fSpeed, 1.0f});
  float floor = m_fTargetAltitude;
  if (g0 > floor) floor = g0;
  if (g1 > floor) floor = g1;
  return floor;
}

void COrv7ObjHeli::StepFlightPath(float dt) {
  m_path.Update(dt);
  SetNextPosition(m_path.m_position);
  m_vVelocity = m_path.m_velocity;
}

void COrv7ObjHeli::UpdateAttack(float dt) {
  if (m_target.m_uUnitId == 0xFFFFu || m_target.m_uMemberIndex == 0xFFFFu) return;
  COrv7ObjBase* pTarget = GetTarget();
  if (!pTarget || pTarget->m_life.IsDead() || (pTarget->m_uState & kActive) == 0) {
    SetTargetByUnit(0xFFFF, 0xFFFF);
    return;
  }
  const Vector4& tp = pTarget->m_current.m_vPosition;
  const Vector4& pos = m_current.m_vPosition;
  if (!m_pFlight || (m_pFlight->m_uFlags & 0x20u) == 0) {
    // Circling: side 0 lasts 3 to 7 s, side 1 2 to 4 s.
    static const float kMin[2] = {3.0f, 2.0f}, kMax[2] = {7.0f, 4.0f}, kAngle[2] = {2.0943952f, 0.17453292f};
    m_fCircleTimer += dt;
    if (m_fCircleTimer > kMax[m_nCircleSide]) {
      m_nCircleSide ^= 1;
      m_fCircleAltitude = (RandomUnit() - 0.5f) * 50.0f;
      m_fCircleTimer = RandomUnit() * (kMax[m_nCircleSide] - kMin[m_nCircleSide]);
    }
    const float th = HeadingOf(pTarget->m_current.m_mtxRotation.row[2]);
    Vector4 best = tp;
    float bestD = -1.0f;
    for (float sgn : {1.0f, -1.0f}) {
      const float a = th + sgn * kAngle[m_nCircleSide];
      const Vector4 p = {tp.x + 200.0f * std::sin(a), tp.y, tp.z + 200.0f * std::cos(a), 1.0f};
      const float dd = (p.x - pos.x) * (p.x - pos.x) + (p.z - pos.z) * (p.z - pos.z);
      if (bestD < 0.0f || dd < bestD) {
        bestD = dd;
        best = p;
      }
    }
    const float lo = GetGroundHeight(best) + 20.0f;
    best.y = Clamp(tp.y + m_fCircleAltitude, lo, 9999.0f > lo ? 9999.0f : lo);
    if (SteerTo(best, 10.0f, m_fSteerHeading, nullptr) == 1) m_fTargetSpeed = 0.0f;
  }
  const float dx = tp.x - pos.x, dy = tp.y - pos.y, dz = tp.z - pos.z;
  if (m_pParams && m_pParams->fMinSpeed == 0.0f && dx * dx + dy * dy + dz * dz <= 640000.0f) m_fTargetSpeed = 0.0f;
  m_fTargetHeading = std::atan2(dx, dz);

  // Gun aim in the fire locator's frame.
  if (!m_pParams) return;
  zylib::CZyLocator fire;
  GetFireLocator(&fire, -1);
  const zylib::Matrix34& r = fire.m_mtxRotation;
  const Vector4 d = {tp.x - fire.m_vPosition.x, tp.y - fire.m_vPosition.y, tp.z - fire.m_vPosition.z, 0.0f};
  const float lx = d.Dot3(r.row[0]), ly = d.Dot3(r.row[1]), lz = d.Dot3(r.row[2]);
  const float len = std::sqrt(lx * lx + ly * ly + lz * lz);
  const float step = m_pParams->fGunTurnRate * dt;
  const float yawErr = Clamp(std::atan2(lx, lz), -step, step);
  const float pitchErr = Clamp(len > 0.0f ? std::asin(Clamp(ly / len, -1.0f, 1.0f)) : 0.0f, -step, step);
  m_fGunYaw += yawErr;
  m_fGunPitch += pitchErr;
  if (m_pParams->fGunYawMax != 0.0f || m_pParams->fGunYawMin != 0.0f)
    m_fGunYaw = Clamp(m_fGunYaw, m_pParams->fGunYawMin, m_pParams->fGunYawMax);
  if (m_pParams->fGunPitchMax != 0.0f || m_pParams->fGunPitchMin != 0.0f)
    m_fGunPitch = Clamp(m_fGunPitch, m_pParams->fGunPitchMin, m_pParams->fGunPitchMax);
}

zylib::CZyLocator* COrv7ObjHeli::GetFireLocator(zylib::CZyLocator* pOut, int32_t /*nLauncher*/) {
  if (!pOut) return pOut;
  pOut->Assign(m_current);
  pOut->RotateY(m_fGunYaw);
  pOut->RotateX(-m_fGunPitch);
  return pOut;
}

void COrv7ObjHeli::UpdateLogic(float dt, int32_t /*nWord*/) {
  // 1.
  if (m_body.m_vPosition.y < 0.0f) m_body.Assign(m_current);
  // 3.
  if (HasAttackOrder()) UpdateAttack(dt);
  // 4.
  if ((m_uState & kAttached) != 0 || !m_pParams) {
    m_next.RotateX(std::asin(Clamp(m_next.m_mtxRotation.row[2].y, -1.0f, 1.0f)));
  } else if (m_path.m_nState != COrv7ObjHeli_FlightPath::kIdle) {
    // 6. The flight path.
    if ((m_nPathFlag & 1) && m_path.m_nState != COrv7ObjHeli_FlightPath::kApproach) {
      zylib::MatrixRotationYXZ(&m_next.m_mtxRotation, {m_path.m_angles.x, m_path.m_angles.y, m_path.m_angles.z});
    } else {
      if (m_nPathFlag & 1) m_fTargetHeading = m_path.m_angles.y;
      UpdateAttitude(dt);
    }
    StepFlightPath(dt);
  } else {
    // 5, 7. Free flight.
    const float floor = AltitudeFloor();
    float alt = m_body.m_vPosition.y;
    if (alt < floor) {
      alt = alt + kClimbRate * dt < floor ? alt + kClimbRate * dt : floor;
    } else if (alt > floor + kDescentMargin) {
      alt = alt - kClimbRate * dt > floor ? alt - kClimbRate * dt : floor;
    }
    m_fSpeed = StepToward(m_fSpeed, m_fTargetSpeed, m_pParams->fAccel * dt);
    const float fMax = m_pParams->fMaxSpeed * kKmh, fMin = m_pParams->fMinSpeed * kKmh;
    if (m_fSpeed > fMax) m_fSpeed = fMax;
    if (m_fTargetSpeed != 0.0f && m_fSpeed < fMin) m_fSpeed = fMin;
    if (!GetTarget()) m_fTargetHeading = m_fSteerHeading;
    const float h = TurnToward(HeadingOf(Direction(*this)), m_fTargetHeading, m_pParams->fTurnRate * dt);
    m_vVelocity = {std::sin(h) * m_fSpeed, 0.0f, std::cos(h) * m_fSpeed, 0.0f};
    m_next.m_vPosition = {m_body.m_vPosition.x + m_vVelocity.x * dt, alt, m_body.m_vPosition.z + m_vVelocity.z * dt, 1.0f};
    UpdateAttitude(dt);
  }
  // 8. The hover wobble, fading out with speed.
  m_body.m_mtxRotation = m_next.m_mtxRotation;
  m_body.m_vPosition = m_next.m_vPosition;
  float scale = 1.0f - m_fSpeed * 0.01f;
  if (scale < 0.0f) scale = 0.0f;
  m_hovering.Update(dt);
  zylib::CZyLocator& n = m_next;
  n.RotateX(m_hovering.m_afAngle[0] * scale);
  n.RotateY(m_hovering.m_afAngle[1] * scale);
  n.RotateZ(m_hovering.m_afAngle[2] * scale);
}

}  // namespace ORV
