#include "game/object/ObjPlayerEffect.h"

#include <algorithm>

#include "game/object/ObjBase.h"
#include "game/object/ObjComponents.h"
#include "game/object/ObjEffectBridge.h"

namespace ORV {

namespace {
IOrv7ObjEffectBridge& Bridge() { return GetObjEffectBridge(); }
constexpr uint32_t kDestroyState = 0x300000;
}  // namespace

void COrv7Obj_PlayerEffect::Reset() {
  m_nBursts = 0;
  std::fill(m_anHandle, m_anHandle + kSlots, -1);
  std::fill(m_anDamage, m_anDamage + 10, -1);
  std::fill(m_afHold, m_afHold + kSlots, 0.0f);
  std::fill(m_afLevel, m_afLevel + kSlots, 0.0f);
  m_nMode = 1;
  m_nCurrent = -1;
  m_uFlightMode = 0;
  m_fLevelA = m_fLevelB = m_fLevelC = m_fInput1 = m_fSpray = m_fCombined = m_fLastD = 0.0f;
  m_nSeenDamage = 0;
  m_nDamageEffect = -1;
}

void COrv7Obj_PlayerEffect::Stop(int32_t* pHandle) {
  if (*pHandle != -1 && Bridge().Exists()) Bridge().StopEffect(*pHandle);
  *pHandle = -1;
}

void COrv7Obj_PlayerEffect::StartEvasionEffect(bool bFlag) {
  if (Bridge().Exists()) Bridge().StartAircraftEffect(bFlag ? 53 : 54, m_pOwner, 1.0f, false);
}

void COrv7Obj_PlayerEffect::StopAll() {
  for (int32_t i = 0; i < 18; ++i) Stop(&m_anHandle[i]);
  for (int32_t i = 0; i < 5; ++i) Stop(&m_anDamage[i]);
}

void COrv7Obj_PlayerEffect::ClearLevels() {
  for (int32_t i = 0; i < 18; ++i) Stop(&m_anHandle[i]);
  std::fill(m_afHold, m_afHold + kSlots, 0.0f);
  std::fill(m_afLevel, m_afLevel + kSlots, 0.0f);
}

void COrv7Obj_PlayerEffect::StopDamageBursts() {
  for (int32_t i = 5; i < 10; ++i) Stop(&m_anDamage[i]);
}

void COrv7Obj_PlayerEffect::UpdateLevelEffect(int32_t i, int32_t n, float v, float t, float dt) {
  m_nCurrent = i;
  if (v > t) {
    if (m_afLevel[i] <= 0.0f && m_afHold[i] <= 0.0f && Bridge().Exists())
      m_anHandle[i] = Bridge().StartAircraftEffect(n, m_pOwner, 1.0f, false);
    m_afHold[i] = kHold;
    m_afLevel[i] = std::min(1.0f, m_afLevel[i] + dt * 0.5f);
  } else {
    if (m_afHold[i] > 0.0f) m_afHold[i] -= dt;
    m_afLevel[i] = std::max(0.0f, m_afLevel[i] - dt * 0.5f);
    if (m_afLevel[i] == 0.0f) Stop(&m_anHandle[i]);
  }
}

void COrv7Obj_PlayerEffect::HoldEffect(int32_t s, int32_t n, bool bOn, float dt) {
  if (bOn) {
    if (n >= 0 && m_anHandle[s] == -1 && m_afHold[s] <= 0.0f && Bridge().Exists())
      m_anHandle[s] = Bridge().StartAircraftEffect(n, m_pOwner, 1.0f, false);
    m_afHold[s] = kHold;
  } else {
    if (m_afHold[s] > 0.0f) m_afHold[s] -= dt;
    Stop(&m_anHandle[s]);
  }
}

void COrv7Obj_PlayerEffect::Update(float dt, float b, float c, float d, float e, float f, float g, float h,
                                   int32_t l) {
  ++m_nUpdates;
  UpdateLevelEffect(15, 37, l == 1 ? 1.0f : 0.0f, 0.5f, dt);
  m_uFlightMode = static_cast<uint8_t>(l);
  if (const SPlayerEffectParams* p = m_pParams) {
    auto ramp = [dt](float* pLevel, float fRamp, bool bUp) {
      if (fRamp == 0.0f) return;
      *pLevel = std::clamp(*pLevel + (bUp ? dt : -dt) / fRamp, 0.0f, 1.0f);
    };
    ramp(&m_fLevelA, p->fRampA, b > 0.001f);
    ramp(&m_fLevelB, p->fRampB, d > 0.5f && d >= m_fLastD);
    m_fLastD = d;
    ramp(&m_fLevelC, p->fRampC, m_fLevelB == 1.0f);
  }
  m_fInput1 = std::clamp((b + 1.2f) * 0.5f, 0.0f, 1.0f);
  HoldEffect(1, 23, m_fLevelC > 0.01f, dt);
  UpdateLevelEffect(2, 22, b, 0.8f, dt);
  if (m_pParams) {
    HoldEffect(3, -1, e > m_pParams->afSpeedThreshold[0], dt);
    HoldEffect(4, 25, e > m_pParams->afSpeedThreshold[1], dt);
  }
  UpdateLevelEffect(5, 26, c, 0.8f, dt);
  if (e < 200.0f) f = g = h = 0.0f;
  const float afSigned[6] = {f, -f, g, -g, h, -h};
  for (int32_t i = 0; i < 6; ++i) UpdateLevelEffect(7 + i, 27 + i, afSigned[i], 0.8f, dt);
  m_fCombined = std::clamp(m_fLevelA + m_fLevelB + m_fLevelC + m_fInput1, 0.0f, 1.0f);
}

void COrv7Obj_PlayerEffect::Update(float dt, float fThrottle, float fBrake, float fThrust, float /*fAfterburner*/,
                                   float fSpeed2, float fPitch, float fRoll, float fYaw, int32_t nDrift) {
  Update(dt, fThrottle, fBrake, fThrust, fSpeed2, fPitch, fRoll, fYaw, nDrift);
}

void COrv7Obj_PlayerEffect::UpdateDamageEffects() {
  if (!m_pOwner) return;
  const COrv7Obj_Life& life = m_pOwner->m_life;
  const int32_t d = std::max(0, life.m_nDamageLevel);
  if (d == m_nSeenDamage) return;
  for (int32_t& hnd : m_anDamage) Stop(&hnd);
  if ((life.m_uFlags & kDestroyState) == 0 && Bridge().Exists()) {
    if (d >= 1 && d <= 4) Bridge().StartEffectAt(54 + d, m_pOwner->GetPosition().x, m_pOwner->GetPosition().y,
                                                 m_pOwner->GetPosition().z, 0.0f);
    if (!life.IsDead())
      for (int32_t lv = m_nSeenDamage + 1; lv <= std::min(d, 4); ++lv)
        if (lv >= 1) m_anDamage[lv - 1] = Bridge().StartAircraftEffect(43 + lv, m_pOwner, 1.0f, false);
  }
  m_nSeenDamage = d;
}

void COrv7Obj_PlayerEffect::Step() {
  if (!m_pOwner) return;
  if (m_pOwner->m_life.m_nDamageLevel < 3) Stop(&m_nDamageEffect);
  if (m_nBursts > 0) {
    if (Bridge().Exists()) Bridge().StartAircraftEffect(19, m_pOwner, 1.0f, false);
    --m_nBursts;
  }
  UpdateDamageEffects();
}

}  // namespace ORV
