/*
 * Three separate little simulations, each stepped by its own Update and read through its public
 * angles, rotation or push. The hover wobble is random acceleration against a spring, the hit
 * reaction swings one rotation back and forth in shrinking overshoots, and the blast adds a fading
 * push to a stronger wobble. Starting a hit or a blast resets that part first, so a new one
 * replaces the old instead of adding to it.
 */
#include "game/object/ObjHeliMotion.h"

#include <cmath>

#include "core/math/Random.h"
#include "game/camera/CameraViewMath.h"

namespace ORV {
namespace {

float Draw() { return static_cast<float>(RandomInt()) / 32767.0f * 2.0f - 1.0f; }

float Clamp(float v, float lim) { return v < -lim ? -lim : v > lim ? lim : v; }

}  // namespace

void COrv7ObjHeli_Hovering::Reset() {
  for (int i = 0; i < 3; ++i) m_afAngle[i] = m_afSpeed[i] = 0.0f;
}

void COrv7ObjHeli_Hovering::Update(float dt) {
  float r[3];
  for (float& f : r) f = Draw();
  for (int i = 0; i < 3; ++i) {
    // The angle term is a spring toward 0. The angle below is stepped with the new speed, and both
    // are clamped.
    m_afSpeed[i] = Clamp(m_afSpeed[i] + kNoise * r[i] * dt - m_afAngle[i] * dt, kSpeedLimit);
    m_afAngle[i] = Clamp(m_afAngle[i] + m_afSpeed[i] * dt, kLimits[i]);
  }
}

void COrv7ObjHeli_Damage::Reset() {
  m_rotation.SetIdentity();
  m_axis = {0.0f, 0.0f, 0.0f, 0.0f};
  m_fAngle = m_fSpeed = m_fTarget = 0.0f;
}

void COrv7ObjHeli_Damage::Start(const zylib::Vector4& h, float fStrength) {
  Reset();
  const float len = h.Length3();
  if (!(len > 0.0f) || fStrength == 0.0f) return;
  const zylib::Vector4 a = {h.x / len * fStrength, h.y / len * fStrength, h.z / len * fStrength, 0.0f};
  // (0, 1, 0) x a
  const zylib::Vector4 c = {a.z, 0.0f, -a.x, 0.0f};
  const float cl = c.Length3();
  // A purely vertical hit leaves no horizontal axis to rock about, so the part stays at rest.
  if (!(cl > 0.0f)) return;
  m_axis = {c.x / cl, c.y / cl, c.z / cl, 0.0f};
  m_fAngle = 0.0f;
  m_fTarget = cl * kAnglePerHit;
}

void COrv7ObjHeli_Damage::Update(float dt) {
  const float d = m_fTarget > m_fAngle ? 1.0f : -1.0f;
  // Eases the motion near the target: the factor is 1 from 5 degrees away and falls to 0.5 at the
  // target.
  float e = std::fabs(m_fTarget - m_fAngle) * 5.729578f + 0.5f;
  e = e < 0.5f ? 0.5f : e > 1.0f ? 1.0f : e;
  m_fSpeed = (m_fSpeed + kAccel * d * dt) * e;
  if (m_fSpeed * d > kSpeedLimit) m_fSpeed = kSpeedLimit * d;
  m_fAngle += m_fSpeed * dt;
  // Multiplying by d lets one test serve both directions. Each pass sets a target a fifth as far
  // on the other side: 0.1, then -0.02, then 0, as 0.004 is below kRest.
  if (m_fAngle * d > m_fTarget * d) {
    m_fAngle = m_fTarget;
    const float next = m_fTarget * kOvershoot;
    m_fTarget = std::fabs(next) < kRest ? 0.0f : next;
  }
  if (m_axis.IsZero3() || m_fAngle == 0.0f) {
    m_rotation.SetIdentity();
  } else {
    zylib::AxisAngleToRows(&m_rotation, {m_axis.x, m_axis.y, m_axis.z, m_fAngle});
  }
}

void COrv7ObjHeli_Halcyne::Reset() {
  m_push = {0.0f, 0.0f, 0.0f, 0.0f};
  m_direction = {0.0f, 0.0f, 0.0f, 0.0f};
  m_fStrength = 0.0f;
  for (int i = 0; i < 3; ++i) m_afAngle[i] = m_afSpeed[i] = 0.0f;
  m_fTime = 0.0f;
  m_fAmplitude = 0.0f;
}

void COrv7ObjHeli_Halcyne::Start(const zylib::Vector4& v) {
  Reset();
  const float len = v.Length3();
  // Full strength up to 100 units, none from 1000: at 550, k is 0.5 and the strength 150.
  float k = (len - 100.0f) * 0.0011111111f;
  k = k < 0.0f ? 0.0f : k > 1.0f ? 1.0f : k;
  m_fStrength = (1.0f - k) * 300.0f;
  if (len > 0.0f) m_direction = {v.x / len, v.y / len, v.z / len, 0.0f};
  const float amp = m_fStrength * 0.02f;
  m_fAmplitude = amp > 1.0f ? 1.0f : amp;
}

void COrv7ObjHeli_Halcyne::Update(float dt) {
  m_push = {m_direction.x * m_fStrength * dt, m_direction.y * m_fStrength * dt, m_direction.z * m_fStrength * dt,
            0.0f};
  m_fStrength -= m_fStrength * dt;
  if (m_fStrength < 0.0f) m_fStrength = 0.0f;
  float r[3];
  for (float& f : r) f = Draw();
  for (int i = 0; i < 3; ++i) {
    m_afSpeed[i] = Clamp(m_afSpeed[i] + kNoise * r[i] * dt - m_afAngle[i] * kSpring * dt, kSpeedLimit);
    m_afAngle[i] = Clamp(m_afAngle[i] + m_afSpeed[i] * dt, kLimits[i]);
  }
  const float fade = GetFade();
  for (float& a : m_afAngle) a *= fade;
  if (m_fTime < kDuration) m_fTime += dt;
}

float COrv7ObjHeli_Halcyne::GetFade() const {
  const float x = 1.0f - m_fTime * 0.1f;
  return EaseInOut(-10.0f, x > 0.0f ? x : 0.0f, 0.5f, 0.5f) * m_fAmplitude;
}

}  // namespace ORV
