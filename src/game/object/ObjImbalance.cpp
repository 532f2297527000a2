/*
 * Lets a loss-of-balance level chase a target that decays once reached, and derives wobble angles,
 * a balance angle and a speed from it. Update moves the level and the wobble clocks, and does
 * nothing until a tuning record is bound. GetWobbleA and GetWobbleB also change state: each wraps
 * its own clock and then draws new random values.
 */
#include "game/object/ObjImbalance.h"

#include <algorithm>
#include <cmath>

#include "core/math/Random.h"
#include "game/object/core/ObjBase.h"

namespace ORV {

namespace {
constexpr float kPi = 3.14159265f;
constexpr float kDeg = kPi / 180.0f;
float Amplitude() { return 0.1f + 0.9f * RandomUnit(); }
}  // namespace

void COrv7Obj_Imbalance::Reset() {
  m_fLevel = m_fTarget = 0.0f;
  m_fTimeA = m_fTimeB = 0.0f;
  m_fCooldown = 0.0f;
  m_fAmplitudeA = Amplitude();
  m_fAmplitudeB = Amplitude();
  m_fPhase = (RandomUnit() + 1.0f) * 0.5f;
}

void COrv7Obj_Imbalance::Update(float dt) {
  if (!m_pTuning) return;
  const SImbalanceTuning& t = *m_pTuning;
  if (m_fTarget > m_fLevel) {
    m_fLevel = std::clamp(m_fLevel + t.fRiseRate * dt, 0.0f, m_fTarget);
  } else {
    // The inner max keeps the clamp's upper bound from falling below its lower one if the target
    // was set negative.
    m_fLevel = std::clamp(m_fLevel - t.fFallRate * dt, 0.0f, std::max(m_fTarget, 0.0f));
    m_fTarget = std::clamp(m_fTarget - t.fTargetFallRate * dt, 0.0f, kPi);
  }
  if (m_fLevel == 0.0f) {
    m_fTimeA = m_fTimeB = 0.0f;
    m_fOnsetSpeed = 0.0f;
  } else {
    // Both clocks at zero mark the onset; the owner's speed is taken here and held until the level
    // is back at zero.
    if (m_fTimeA == 0.0f && m_fTimeB == 0.0f) {
      m_fPhase = (RandomUnit() + 1.0f) * 0.5f;
      m_fOnsetSpeed = m_pOwner ? m_pOwner->GetMoveSpeed() : 0.0f;
    }
    if (m_fTimeA == 0.0f) {
      m_fAmplitudeA = Amplitude();
      m_fSignA = RandomSigned();
    }
    m_fTimeA += dt;
    if (m_fTimeB == 0.0f) {
      m_fAmplitudeB = Amplitude();
      m_fSignB = RandomSigned();
    }
    m_fTimeB += dt;
  }
  // The cooldown runs only below the threshold, so a second trigger needs the level to drop first
  // and stay low for 1.0 in total.
  if (m_fLevel < t.fThreshold) m_fCooldown = std::max(0.0f, m_fCooldown - dt);
}

bool COrv7Obj_Imbalance::TryTrigger() {
  if (!m_pTuning || !(m_fLevel > m_pTuning->fThreshold) || m_fCooldown != 0.0f) return false;
  m_fCooldown = 1.0f;
  return true;
}

float COrv7Obj_Imbalance::Envelope() const {
  // A triangle that peaks at half the threshold: with 0.8, levels 0.2, 0.4, 0.6 and 0.8 give 0.5,
  // 1, 0.5 and 0.
  const float h = m_pTuning ? m_pTuning->fThreshold * 0.5f : 0.0f;
  if (!(h > 0.0f)) return 0.0f;  // no threshold: no wobble
  float f;
  if (m_fLevel <= h)
    f = m_fLevel / h;
  else if (m_fLevel <= 2.0f * h)
    f = 2.0f - m_fLevel / h;
  else
    f = 0.0f;
  return std::clamp(f, 0.0f, 1.0f);
}

float COrv7Obj_Imbalance::GetWobbleA() {
  if (!m_pTuning) return 0.0f;
  const float fq = m_pTuning->fWobbleAFrequency;
  if (fq > 0.0f && m_fTimeA * fq > 1.0f) {
    // Taking off one whole period keeps the sine's phase: at frequency 2, time 0.6 becomes 0.1.
    m_fTimeA -= 1.0f / fq;
    m_fAmplitudeA = Amplitude();
    m_fSignA = RandomSigned();
  }
  return std::sin(2.0f * kPi * fq * m_fTimeA) * m_fAmplitudeA * m_pTuning->fWobbleAAmplitude * kDeg * Envelope() *
         m_fSignA;
}

float COrv7Obj_Imbalance::GetWobbleB() {
  if (!m_pTuning) return 0.0f;
  const float fq = m_pTuning->fWobbleBFrequency;
  if (fq > 0.0f && m_fTimeB * fq > 1.0f) {
    m_fTimeB -= 1.0f / fq;
    m_fAmplitudeB = Amplitude();
    m_fSignB = RandomSigned();
  }
  return std::sin(2.0f * kPi * fq * m_fAmplitudeB * m_fTimeB) * Envelope() *
         -(m_pTuning->fWobbleBAmplitude * kDeg) * m_fSignB;
}

float COrv7Obj_Imbalance::Balance() const {
  float b;
  if (m_fLevel < 0.526f)
    b = std::exp((m_fLevel - 0.75f) * 10.0f);
  else if (m_fLevel > 0.526f && m_fLevel <= 1.0f)
    b = 1.0f - std::exp((m_fLevel - 0.5f) * -5.0f);
  else
    b = 0.0f;
  return std::clamp(b, 0.0f, 1.0f);
}

float COrv7Obj_Imbalance::GetBalanceAngle() const {
  return m_pTuning ? m_pTuning->fBalanceAngle * kDeg * Balance() : 0.0f;
}

float COrv7Obj_Imbalance::GetBalanceRatio() const { return std::clamp(1.0f - Balance(), 0.0f, 1.0f); }

float COrv7Obj_Imbalance::GetSpeedFactor() const {
  // Level 0.4 at an onset speed of 10 gives 0.9 x 10 = 9; once Update has brought the level to 0,
  // the onset speed is cleared and the result is 0.
  return m_fOnsetSpeed * std::min(1.0f, 0.75f + 0.25f * (1.0f - m_fLevel));
}

float COrv7Obj_Imbalance::Progress(float fValue, float fRate, float dt) {
  return std::clamp(fValue + fRate * dt, 0.0f, 1.0f);
}

}  // namespace ORV
