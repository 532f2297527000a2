/*
 * Holds the small pieces of state that the player flight engine steps to bend the pilot's input: a
 * drift, three assists and a pursuit bias. The drift has to be bound to parameters before Update
 * can start one, and its getters read the timers that Update leaves. Crash prevention is a chain:
 * Probe queues a segment test, Evaluate turns the result into m_danger, and ApplyPitch and
 * ApplyThrottle then alter the input in place. Stall prevention works the same way, with
 * UpdateApproach before Apply. The bias runs on its own timer through chase and escape phases.
 */
#include "game/flight/FlightEngineParts.h"

#include <cmath>

#include "game/mission/PlayMode.h"
#include "game/object/core/IntersectManager.h"
#include "game/object/core/ObjBase.h"
#include "save/SettingParamList.h"
#include "save/progression/SkillManager.h"

namespace ORV {

namespace {

float Length3(const zylib::Vector4& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Tests the components one by one, so a vector counts as zero when x, y and z are each below the
// threshold; w is ignored.
bool IsNonZero3(const zylib::Vector4& v) {
  return std::fabs(v.x) >= zylib::kTinyThreshold || std::fabs(v.y) >= zylib::kTinyThreshold ||
         std::fabs(v.z) >= zylib::kTinyThreshold;
}

bool IsFinite3(const zylib::Vector4& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The arc cosine of the clamped dot product of the normalised vectors.
float AngleBetween(const zylib::Vector4& a, const zylib::Vector4& b) {
  const float la = Length3(a);
  const float lb = Length3(b);
  // A vector without length has no direction. The 0 returned here avoids a division by zero but
  // reads the same as "parallel".
  if (la < zylib::kTinyThreshold || lb < zylib::kTinyThreshold) return 0.0f;
  // Rounding can push the quotient just past 1, for which acos would give NaN.
  return std::acos(Clamp((a.x * b.x + a.y * b.y + a.z * b.z) / (la * lb), -1.0f, 1.0f));
}

}  // namespace

bool IsFlightAssistOn() { return GetCurrentSettingParamList().GetValue(6) == 1; }

void COrv6FlightEngineDrift::Init() { *this = COrv6FlightEngineDrift(); }

// Keeps the pointer, not a copy, so the parameters must outlive the drift and later edits to them
// take effect at once. Init drops the binding, so a Bind has to follow it.
void COrv6FlightEngineDrift::Bind(const FlightDriftParams* pParams) {
  m_params = pParams;
  m_bound = pParams != nullptr;
}

// The start check runs before the end check, so a drift can begin and be cancelled in one step,
// for instance below speedEnd. m_slip is stored between them because EndCheck reads it.
bool COrv6FlightEngineDrift::Update(float dt, const DriftInput& in, bool bBuffeting, bool bStalled,
                                    bool bStandardControl) {
  StartCheck(dt, in, bBuffeting, bStalled, bStandardControl);
  m_slip = in.slip;
  const bool bActive = EndCheck(dt, in, bStandardControl);
  if (m_active) {
    // The follow factor starts at addPitchR and falls by radDecR per second, five times as fast
    // while the slip is above radLimit, until it rests at 1.
    const float rate = m_params ? m_params->radDecR * (m_slip > m_params->radLimit ? 5.0f : 1.0f) : 0.0f;
    m_followFactor -= rate * dt;
  }
  if (!m_active || m_followFactor < 1.0f) m_followFactor = 1.0f;
  // Counted after EndCheck, so the first step of a drift ends with m_elapsed equal to dt, and an
  // ended drift keeps its 0.
  if (m_active) m_elapsed += dt;
  return bActive;
}

void COrv6FlightEngineDrift::StartCheck(float dt, const DriftInput& in, bool bBuffeting, bool bStalled,
                                        bool bStandardControl) {
  if (!m_params || m_active) return;
  const FlightDriftParams& p = *m_params;
  if (bBuffeting || (bStalled && in.speed < p.speedMinStart)) return;
  // A drift needs nearly full brake plus a firm pitch input; under standard control a firm roll
  // does as well.
  const bool bHeld = in.brake > 0.9f && (std::fabs(in.pitch) > m_startThreshold ||
                                         (bStandardControl && std::fabs(in.roll) > m_startThreshold));
  // m_holdTime has two meanings. With the latch open it measures how long the input is held and a
  // release zeroes it; with the latch set it adds up the time spent released.
  if (!bHeld) {
    m_holdTime = m_startLatch ? m_holdTime + dt : 0.0f;
    return;
  }
  if (!m_startLatch) m_holdTime += dt;
  // After a drift the latch is still set, so the input must first have been released for longer
  // than startInputTime. The next hold then only opens the latch, and the hold time starts again
  // from 0. This stops a held stick from chaining drifts.
  if (m_holdTime > p.startInputTime) {
    if (!m_startLatch) {
      m_startLatch = true;
      m_followFactor = p.addPitchR;
      m_active = true;
      m_holdTime = 0.0f;
      m_elapsed = 0.0f;
      m_startSpeed = in.speed;
    } else {
      m_startLatch = false;
      m_holdTime = 0.0f;
    }
  }
}

bool COrv6FlightEngineDrift::EndCheck(float dt, const DriftInput& in, bool bStandardControl) {
  if (!m_params) return false;
  const FlightDriftParams& p = *m_params;
  // Released means below 0.8 while starting needs just over 0.6, so a stick kept at 0.7 can start
  // a drift that then times out after m_releaseTimeLimit.
  bool bReleased = std::fabs(in.pitch) < m_releaseThreshold;
  if (bStandardControl) bReleased = bReleased && std::fabs(in.roll) < m_releaseThreshold;
  bReleased = bReleased || m_slip < p.stopDiffRadian;
  m_releaseTime = bReleased ? m_releaseTime + dt : 0.0f;
  // A release or a small slip must last longer than the limit, whereas low speed ends the drift at
  // once, as does letting go of the brake or adding throttle when isEndReleaseThrottle is set.
  if (m_releaseTime > m_releaseTimeLimit || in.speed < p.speedEnd ||
      (p.isEndReleaseThrottle && (in.brake < 0.9f || in.throttle > 0.1f))) {
    m_active = false;
    m_releaseTime = 0.0f;
    m_startSpeed = 0.0f;
    m_elapsed = 0.0f;
  }
  return m_active;
}

float COrv6FlightEngineDrift::GetStartKick() const {
  return m_params && m_active && m_elapsed < 0.17f ? m_params->addRadStartingPitch : 0.0f;
}

// Looks at the time and the speed lost, not at m_active: without a drift m_elapsed is 0 and
// speedStartDec comes back, so callers need their own check. After 0.1 s the loss goes on until
// speedDecMax has been lost since the start.
float COrv6FlightEngineDrift::GetSpeedLossFactor(float fSpeed) const {
  if (!m_params) return 0.0f;
  if (m_elapsed <= 0.1f) return m_params->speedStartDec;
  return m_startSpeed - fSpeed < m_params->speedDecMax ? m_params->speedDecR : 0.0f;
}

float COrv6FlightEngineDrift::Divisor(float fRate) const {
  if (!m_params) return 1.0f;
  // The rate grows in over 1.5 s: at 0.3 s the product 0.2 is raised to 0.4, at 1.2 s it is 0.8,
  // and from 1.5 s it is 1. An m_elapsed of 0 means no drift and gives 1.
  const float t = m_elapsed <= 0.0f ? 1.0f : Clamp(m_elapsed * 0.6666667f, 0.4f, 1.0f);
  float d = Clamp(fRate * t, 0.1f, 1.0f);
  COrv7SkillManager& skills = COrv7SkillManager::Get();
  // Clamped again after the skill's scaling, so the result stays at 0.1 or more and can be divided
  // by.
  if (skills.CheckEffect(37)) d = Clamp(skills.GetEffectValue() * d, 0.1f, 1.0f);
  return d;
}

void COrv7FlightAssistAirCrashPrevention::Probe(float dt, COrv7ObjBase* pOwner) {
  // A probe left from an earlier frame went back to the pool when that frame's requests were
  // cleared; its record may now hold another caller's request.
  m_probe = nullptr;
  if (!pOwner || dt < zylib::kTinyThreshold) return;
  const zylib::Vector4& a = pOwner->m_current.m_vPosition;
  const zylib::Vector4& b = pOwner->m_next.m_vPosition;
  // The velocity comes from the step between the current and the next pose, so it covers whatever
  // moved the owner, not just the engine's own speed.
  zylib::Vector4 v = {(b.x - a.x) / dt, (b.y - a.y) / dt, (b.z - a.z) / dt, 0.0f};
  if (!IsFinite3(v) || !IsFinite3(a) || !IsNonZero3(v)) return;
  const float len = Length3(v);
  // Caps the look-ahead at 1500 km/h: 500 m/s is scaled by 0.833, which makes the 3 s segment 1250
  // m long. EvaluateHit divides by this capped speed too.
  if (len > 416.6667f) {
    const float k = 416.6667f / len;
    v = {v.x * k, v.y * k, v.z * k, 0.0f};
  }
  m_probeVelocity = v;
  const zylib::Vector4 end = {a.x + v.x * 3.0f, a.y + v.y * 3.0f, a.z + v.z * 3.0f, 1.0f};
  COrv7IntersectManager* pManager = COrv7IntersectManager::GetInstance();
  m_probe = pManager ? pManager->RequestSegment(a, end, 0.1f, 66, pOwner->m_nObjId, false) : nullptr;
}

float COrv7FlightAssistAirCrashPrevention::Evaluate(float dt, float fHeight, COrv7ObjBase* pPlayer, bool bLowFloor,
                                                    bool bForced) {
  m_cooldown = std::fmax(m_cooldown - dt, 0.0f);
  m_flags &= ~(kDanger | 0x100u);
  m_danger = m_timeFactor = m_angleFactor = 0.0f;
  if (!pPlayer) return 0.0f;
  if (m_flags & kLowAltitudeMode) {
    // Low-altitude mode skips the floor test and ends by itself once the height passes 30.
    if (fHeight > 30.0f) m_flags &= ~kLowAltitudeMode;
  } else {
    const float floor = bLowFloor ? 15.0f : 30.0f;
    if (fHeight < floor) {
      m_flags |= kDanger;
      // When forced, height alone decides and the probe is not read: at 10 above a floor of 30 the
      // danger is 0.667. Otherwise being low just raises the flag and the probe still has its say.
      if (bForced) return m_danger = (floor - fHeight) / floor;
    }
  }
  COrv7IntersectManager* pManager = COrv7IntersectManager::GetInstance();
  if (!m_probe || !pManager) return 0.0f;
  pManager->FetchResult(m_probe);
  const COrv7IntersectRequest& hit = *m_probe;
  m_probe = nullptr;  // the record goes back to the pool at the next frame
  return EvaluateHit(hit, pPlayer, bForced);
}

float COrv7FlightAssistAirCrashPrevention::EvaluateHit(const COrv7IntersectRequest& hit, COrv7ObjBase* pPlayer,
                                                       bool bForced) {
  if (!pPlayer || hit.m_uCategory == 0 || !IsFinite3(hit.m_vHitPosition)) return m_danger;
  if (const COrv7ObjBase* pHit = hit.m_hitObject.Get()) {
    const int32_t k = pHit->GetKind();
    // Hits on these object kinds do not count as obstacles, so neither the flag nor the cooldown
    // is set.
    if ((k >= 1 && k <= 5) || k == 15 || k == 16) return m_danger;
  }
  m_flags |= kDanger;
  m_cooldown = 1.5f;
  const float v = Length3(m_probeVelocity);
  if (v > 0.0f) {
    const zylib::Vector4& o = pPlayer->m_current.m_vPosition;
    const zylib::Vector4 d = {hit.m_vHitPosition.x - o.x, hit.m_vHitPosition.y - o.y, hit.m_vHitPosition.z - o.z, 0.0f};
    const float t = Length3(d) / v;
    // A hit 1.5 to 3 s away has already set kDanger and the cooldown but leaves m_danger at 0
    // after Evaluate's reset, so it can warn without touching the controls.
    if (t > 1.5f) return m_danger;
    const float A = bForced ? 3.0f : 1.5f;
    // Rises from 0 at A to 1 at 0.8 s. An impact in 1.15 s gives 0.5 unforced; forced, with A at
    // 3, an impact in 1.5 s already gives 0.68.
    m_timeFactor = Clamp((t - A) / (0.8f - A), 0.0f, 1.0f);
  }
  if (bForced) return m_danger = m_timeFactor;
  const zylib::Vector4& n = hit.m_vHitNormal;
  if (IsNonZero3(n) && IsFinite3(n)) {
    const zylib::Vector4 back = {-m_probeVelocity.x, -m_probeVelocity.y, -m_probeVelocity.z, 0.0f};
    const float a = AngleBetween(back, n);
    // Head-on (angle 0) gives 1, falling to 0.4 at 85 degrees from the surface normal. Flatter
    // paths than that count as passing by and clear the danger.
    m_angleFactor = a * (0.4f - 1.0f) / 1.48353f + 1.0f;
    if (a > 1.48353f) {
      m_angleFactor = m_danger = 0.0f;
      return 0.0f;
    }
    m_upDot = pPlayer->m_current.m_mtxRotation.row[1].y;
  }
  // The mean of both factors: time 0.5 and angle 0.7 give 0.6.
  m_danger = (m_angleFactor * 0.5f + 0.5f * m_timeFactor) / (0.5f + 0.5f);
  return m_danger;
}

// Clears kEngaged before the option test, so turning the assist off leaves no stale flag.
// ApplyThrottle only sets the flag, so it belongs after this call.
bool COrv7FlightAssistAirCrashPrevention::ApplyPitch(float& p, bool bForced) {
  m_flags &= ~kEngaged;
  if (!(bForced && m_cooldown > 0.0f)) m_flags &= ~kForcedPull;
  if (!bForced && !IsFlightAssistOn()) return false;
  // Flips the pitch sense when the aircraft is upside down, so that a positive c is a pull away
  // from the ground in either attitude.
  const float s = m_upDot < 0.0f ? -1.0f : 1.0f;
  const float c = p * s;
  if (m_danger > 0.0f && !bForced && c < 0.0f) {
    // Pushing against the assist builds up per call, not per second, and lets the pilot override
    // it. Otherwise the sum shrinks to 40% each call.
    m_pushAccum = std::fmin(m_pushAccum - c, 1.0f);
  } else {
    m_pushAccum *= 0.4f;
    if (m_pushAccum < 0.01f) m_pushAccum = 0.0f;
  }
  if (!(m_danger > 0.0f)) return false;
  if (m_pushAccum > 0.2f) {
    // Past 0.2 the assist stands back and hands control over gradually: a sum of 0.6 passes half
    // of the pilot's input, 1 passes it whole.
    p *= (m_pushAccum - 0.2f) / 0.8f;
    return false;
  }
  // With danger 0.6 and a pull of 0.2, the forced case sets the pull to 0.6 while the normal case
  // adds up to 0.8. A pilot already pulling at least as hard as the danger is left alone.
  if (m_danger > c) {
    if (bForced) {
      p = m_danger * s;
      m_flags |= kForcedPull;
    } else {
      p += m_danger * s;
    }
  }
  m_flags |= kEngaged;
  return true;
}

bool COrv7FlightAssistAirCrashPrevention::ApplyThrottle(float& n, float fBuffet, float fStall, bool bForced) {
  if (!bForced && !IsFlightAssistOn()) return false;
  // Slowing down would make a buffet or stall worse, so the throttle is left alone then.
  if (!(m_danger > 0.0f) || fBuffet > 0.0f || fStall > 0.0f) return false;
  n = -1.0f;
  m_flags |= kEngaged;
  return true;
}

void COrv7FlightAssistAutoStallPrevention::UpdateApproach(float fSpeed, float r) {
  // 0 at 100 km/h above the recovery speed r, 1 at r or below. Apply takes that share off braking
  // and negative throttle, so halfway through the band both are halved; positive throttle stays as
  // it is.
  m_approach = fSpeed < r + 27.777779f ? Clamp(1.0f - (fSpeed - r) / 27.777779f, 0.0f, 1.0f) : 0.0f;
}

bool COrv7FlightAssistAutoStallPrevention::Apply(float& n, float& brake) {
  if (!IsFlightAssistOn()) return false;
  m_flags &= ~kEngaged;
  if (!(m_approach > 0.0f)) return false;
  bool bChanged = false;
  if (n < 0.0f) {
    n *= 1.0f - m_approach;
    bChanged = true;
  }
  if (brake > 0.0f) {
    brake *= 1.0f - m_approach;
    bChanged = true;
  }
  if (bChanged) m_flags |= kEngaged;
  return bChanged;
}

bool COrv7FlightAssistLanding::Apply(float& n, float fSpeed) {
  if (n > 0.0f) {
    // Thrust fades out between 450 and 550 km/h: at 138.9 m/s half is left.
    if (fSpeed > 125.0f) n *= 1.0f - Clamp((fSpeed - 125.0f) / 27.777771f, 0.0f, 1.0f);
  } else {
    // With no thrust asked for, even at exactly 0, a further 0.2 of slowing is added, down to -1.
    n = std::fmax(n - 0.2f, -1.0f);
  }
  return true;
}

void COrv7FlightEngineSpecBias::Enter(int32_t nState) {
  m_state = nState;
  m_timer = 0.0f;
  m_rotationFactor = 1.0f;
  m_boostTarget = 1.0f;
}

// After a phase ends the rotation factor holds, then ramps back to 1 over 5 s.
void COrv7FlightEngineSpecBias::Ramp(float fHold, float fFactor) {
  if (m_timer < fHold) {
    m_rotationFactor = fFactor;
  } else if (m_timer - fHold > 5.0f) {
    m_state = 0;
    m_timer = 0.0f;
    m_rotationFactor = 1.0f;
    m_boostFactor = 1.0f;
  } else {
    // With a hold of 10 s and a factor of 1.5, the factor is 1.25 at 12.5 s and back to 1 at 15 s,
    // after which the state returns to idle.
    m_rotationFactor = 1.0f + (fFactor - 1.0f) * (1.0f - (m_timer - fHold) / 5.0f);
  }
}

void COrv7FlightEngineSpecBias::Update(float dt, bool bChasing, bool bEscaping, float, COrv7ObjBase* pOwner) {
  // The boost moves by 0.5 per second toward the target set in the previous call, so going from 1
  // to 5 takes 8 s. The target then falls back to 1 unless this call finds a distant target again.
  const float step = 0.5f * dt;
  if (std::fabs(m_boostTarget - m_boostFactor) <= step) {
    m_boostFactor = m_boostTarget;
  } else {
    m_boostFactor += m_boostTarget > m_boostFactor ? step : -step;
  }
  m_boostTarget = 1.0f;
  const bool bMissionRules = COrv7PlayMode::IsMissionRules();
  if (bMissionRules && !bChasing && !bEscaping && pOwner) {
    // A distant target ahead: thrust boost up to 5 at 6000 m.
    if (COrv7ObjBase* pTarget = pOwner->GetTarget()) {
      const zylib::Vector4& a = pOwner->GetPosition();
      const zylib::Vector4& b = pTarget->GetPosition();
      const zylib::Vector4 d = {b.x - a.x, b.y - a.y, b.z - a.z, 0.0f};
      const float len = Length3(d);
      const zylib::Vector4& f = pOwner->m_current.m_mtxRotation.row[2];
      const float flen = Length3(f);
      if (len >= zylib::kTinyThreshold && flen >= zylib::kTinyThreshold) {
        const float c = (d.x * f.x + d.y * f.y + d.z * f.z) / (len * flen);
        const float angle = std::acos(std::fmax(-1.0f, std::fmin(1.0f, c)));
        // Needs the target within 20 degrees of the nose and at least 1500 m away; at 3750 m the
        // boost target is 3.
        if (angle <= 0.34906587f && len >= 1500.0f) {
          m_boostTarget = 1.0f + 4.0f * std::fmax(0.0f, std::fmin(1.0f, (len - 1500.0f) / 4500.0f));
        }
      }
    }
  }
  // Under mission rules just the boost applies: the phase state and its timer stay frozen.
  if (bMissionRules) return;
  m_timer += dt;
  switch (m_state) {
    case 0:
      if (bChasing) {
        Enter(1);
      } else if (bEscaping) {
        Enter(2);
      }
      break;
    case 1:
      // The end of a chase leads to the phase that halves the rotation factor for 7 s; the end of
      // an escape leads to the one that raises it to 1.5 for 10 s.
      if (!bChasing) Enter(4);
      break;
    case 2:
      if (!bEscaping) Enter(3);
      break;
    case 3:
      if (bChasing || bEscaping) Enter(0);
      Ramp(10.0f, 1.5f);
      break;
    case 4:
      if (bChasing || bEscaping) Enter(0);
      Ramp(7.0f, 0.5f);
      break;
    default:
      break;
  }
}

}  // namespace ORV
