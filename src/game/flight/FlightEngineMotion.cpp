// The player flight engine's motion: input shaping, rotation rates and attitude, throttle and
// thrust, speed limits, stall and buffet, force and translation.
#include <cmath>
#include <cstring>

#include "game/camera/CameraGameDirector.h"
#include "game/flight/FlightEnginePlayer.h"
#include "game/flight/ObjDfm.h"
#include "game/input/ThrottleMode.h"
#include "game/object/core/ObjBase.h"
#include "save/progression/SkillManager.h"

namespace ORV {

namespace {

using zylib::Vector4;

constexpr float kPi = 3.14159265f;
constexpr float kTiny = zylib::kTinyThreshold;
constexpr Vector4 kWorldUp = {0.0f, 1.0f, 0.0f, 0.0f};
constexpr Vector4 kWorldDown = {0.0f, -1.0f, 0.0f, 0.0f};

float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
bool IsZero(float v) { return std::fabs(v) < kTiny; }
float Sign(float v) { return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f); }

float Length3(const Vector4& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// Scaled to unit length; a near-zero vector is kept.
Vector4 Normalised(const Vector4& v) {
  const float n = Length3(v);
  if (n < kTiny) return v;
  // The scaled result has w set to 0, while a vector that is returned as it came keeps its w.
  return {v.x / n, v.y / n, v.z / n, 0.0f};
}

// The arc cosine of the clamped dot product of the normalised vectors.
float Angle(const Vector4& a, const Vector4& b) {
  const Vector4 na = Normalised(a);
  const Vector4 nb = Normalised(b);
  // Rounding can push the dot product of two unit vectors slightly past 1, where acos gives NaN,
  // hence the clamp. A zero vector yields a dot product of 0 and so a right angle, not 0.
  return std::acos(Clamp(na.x * nb.x + na.y * nb.y + na.z * nb.z, -1.0f, 1.0f));
}

// With both arguments near zero the direction is rounding noise and atan2 could return anything up
// to half a turn, so the angle is fixed at 0.
float Atan2OrZero(float y, float x) { return IsZero(y) && IsZero(x) ? 0.0f : std::atan2(y, x); }

// Compares the world heights of the right and up axes. Level gives atan2(0, 1) = 0, a right axis
// pointing straight up gives a quarter turn, and inverted flight gives about half a turn. With the
// nose vertical both heights vanish and the bank reads 0.
float Bank(const zylib::Matrix34& m) { return Atan2OrZero(m.row[0].y, m.row[1].y); }
float PitchUp(const zylib::Matrix34& m) { return std::asin(Clamp(m.row[2].y, -1.0f, 1.0f)); }

// Moves v toward 0 by step without crossing it.
float TowardZero(float v, float step) {
  if (std::fabs(v) <= step) return 0.0f;
  return v > 0.0f ? v - step : v + step;
}

// Moves v toward target by at most step.
float Toward(float v, float target, float step) {
  if (std::fabs(target - v) <= step) return target;
  return v < target ? v + step : v - step;
}

// GetEffectValue takes no kind, so it has to be read right after the check for this kind. Without
// the effect the factor is 1, which leaves the caller's product unchanged.
float SkillValue(int32_t nKind) {
  COrv7SkillManager& skills = COrv7SkillManager::Get();
  if (!skills.CheckEffect(nKind)) return 1.0f;
  return skills.GetEffectValue();
}

// The weapon-bay entry for the camera view kind: 2 gun, 3 bomb, 4 special missile, else 0.
int32_t BayOfView() {
  const COrv7CameraGameDirector* pDirector = COrv7CameraGameDirector::GetInstance();
  const int32_t nKind = pDirector ? pDirector->GetViewKind() : 0;
  return nKind >= 2 && nKind <= 4 ? nKind - 1 : 0;
}

// The parameter t is not clamped, so a t outside 0 to 1 extrapolates. The result has w 0.
Vector4 Lerp3(const Vector4& a, const Vector4& b, float t) {
  return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, 0.0f};
}

void FixNaN(float& f, float fDefault) {
  if (std::isnan(f)) f = fDefault;
}

}  // namespace

// An odd curve that is soft near the centre: 0.5 gives 0.5, and full input gives 4/3. The end lies
// beyond 1 on purpose for ShapeChannel's arithmetic: a command chasing 4/3 hits its clamp at 1 in
// finite time instead of creeping up to it.
float COrv6FlightEnginePlayer::InputCurve(float u) {
  if (u > 0.0f) return (u * u + u) * (2.0f / 3.0f);
  if (u < 0.0f) return (u - u * u) * (2.0f / 3.0f);
  return 0.0f;
}

float COrv6FlightEnginePlayer::SoundSpeed(float fAltitude) {
  return (fAltitude - 2357.1428f) * -0.0063636363f * 0.61f + 331.5f;
}

float COrv6FlightEnginePlayer::MachNumber(float fSpeed, float fAltitude) {
  if (fSpeed <= 0.0f) return 0.0f;
  return fSpeed / SoundSpeed(fAltitude);
}

// Under standard control the engine integrates its own pose; otherwise it writes straight into the
// owner's next transform. Without an owner the second case gives null, so callers test the result
// before they use it.
zylib::CZyLocator* COrv6FlightEnginePlayer::MovePose() {
  if (m_standardControl) return &m_pose;
  return m_owner ? &m_owner->m_next : nullptr;
}

// Maps net throttle to speed with cruise at 0, the maximum at 1 and the minimum at -1. The two
// halves have their own slopes. It reads the raw parameters, not the altitude-raised limits from
// UpdateSpeedLimits.
float COrv6FlightEnginePlayer::TargetSpeed(float n) const {
  const FlightParameters& p = m_params;
  return n >= 0.0f ? p.speedCrusing + n * (p.speedMax - p.speedCrusing)
                   : p.speedCrusing + n * (p.speedCrusing - p.speedMin);
}

// Gives 0 up to the lower edge of the altitude band and 1 at the upper edge, and keeps growing
// above it. Translate relies on that, since it stops the climb at 1.98, almost one band width
// above the top; callers that need a fraction must clamp.
float COrv6FlightEnginePlayer::StallBandFraction(float h) const {
  float lo = m_params.altStall0;
  float hi = m_params.altStall1;
  // The override moves the lower edge but keeps the width of the band.
  if (m_stallAltOverride) {
    lo = m_stallAltOverrideValue;
    hi = m_stallAltOverrideValue + (m_params.altStall1 - m_params.altStall0);
  }
  if (h > lo && hi - lo > 1.17549435e-38f) return (h - lo) / (hi - lo);
  return 0.0f;
}

void COrv6FlightEnginePlayer::ThrottleChain(float dt) {
  const FlightParameters& p = m_params;
  m_throttleSmooth = Clamp(m_throttleSmooth + (m_throttleInput - m_throttleSmooth) * p.throttleFollowR * dt, 0.0f, 1.0f);
  m_brakeSmooth = Clamp(m_brakeSmooth + (m_brakeInput - m_brakeSmooth) * p.brakeFollowR * dt, 0.0f, 1.0f);
  m_netThrottle = m_throttleSmooth - m_brakeSmooth;
  // The dead zone applies to the thrust goal alone; m_netThrottle keeps small values for the speed
  // target and the acceleration.
  float c = std::fabs(m_netThrottle) <= 0.15f ? 0.0f : m_netThrottle;
  if (m_flags & (kLandingApproach | kRollout)) {
    if (m_flags & kOnGround) {
      c = 0.0f;
    } else if (c > 0.5f) {
      // Holding the goal just under half keeps the afterburner at 2 * 0.49 = 0.98 once the level
      // has settled, below the 0.99999 that ComputeForce asks for before it applies afterburner
      // power.
      c = 0.49f;
    }
  }
  // A span of 0 or less reaches the goal in one step.
  if (c > m_thrustLevel) {
    // The rise has two stages of half the range each. From 0 to 0.5 takes afterburnerWait seconds,
    // and from 0.5 to 1 takes the rest of thrustMaxWait.
    const float span = m_thrustLevel > 0.5f ? p.thrustMaxWait - p.afterburnerWait : p.afterburnerWait;
    const float rise = span > 0.0f ? 0.5f * dt / span : c - m_thrustLevel;
    m_thrustLevel = std::fmin(m_thrustLevel + rise, c);
  } else if (c < m_thrustLevel) {
    const float fall = p.thrustMinWait > 0.0f ? dt / p.thrustMinWait : m_thrustLevel - c;
    m_thrustLevel = std::fmax(m_thrustLevel - fall, c);
  }
  m_afterburner = m_hasAfterburner ? Clamp(2.0f * m_thrustLevel, 0.0f, 1.0f) : 0.0f;
  // The goal is either 0 or 1, and the step of dt makes a full deployment take one second.
  m_airbrakeDeploy = Toward(m_airbrakeDeploy, m_brakeSmooth > m_airbrakeThreshold ? 1.0f : 0.0f, dt);
  UpdateEffectValues(dt);
}

// Turns the raw inputs into commands within -1 to 1. pCommand points to three floats in the order
// pitch, yaw, roll. Pitch and roll close a share of the gap to their target in a step, yaw runs at
// a constant rate, and a released axis returns to 0 linearly at its dec rate.
void COrv6FlightEnginePlayer::ShapeChannel(float* pCommand, const Vector4& add, const Vector4& dec, float dt) {
  const float u = m_pitchInput;
  if (IsZero(u)) {
    pCommand[0] = TowardZero(pCommand[0], dec.x * dt);
  } else {
    const float s = (InputCurve(u) - pCommand[0]) * add.x * dt * 1.5f;
    // Buffet weakens the response: at full buffet 30 percent of the step is left. The return to
    // centre on release is not weakened.
    pCommand[0] = Clamp(pCommand[0] + s - 0.7f * s * m_buffet, -1.0f, 1.0f);
  }
  const float v = m_yawInput;
  float yawAdd = add.y;
  float yawDec = dec.y;
  // The pointer comparison limits the faster yaw to the main commands; the second channel keeps
  // its own rates.
  if (pCommand == m_command && IsPlayerAsmLevelHold()) {
    yawAdd *= 3.0f;
    yawDec *= 3.0f;
  }
  if (IsZero(v)) {
    pCommand[1] = TowardZero(pCommand[1], yawDec * dt);
  } else {
    // Just the sign of the yaw input counts, so a small deflection that is held also runs the
    // command to its end at 1 or -1.
    pCommand[1] = Clamp(pCommand[1] + (v > 0.0f ? yawAdd : -yawAdd) * dt, -1.0f, 1.0f);
  }
  const float w = m_rollInput;
  if (IsZero(w)) {
    pCommand[2] = TowardZero(pCommand[2], dec.z * dt);
  } else {
    // Under standard control the roll command settles at half the stick, so it stays within 0.5,
    // while the curve lets the other mode reach the full 1.
    const float target = m_standardControl ? 0.5f * w : InputCurve(w);
    const float s = (target - pCommand[2]) * add.z * dt * 1.5f;
    pCommand[2] = Clamp(pCommand[2] + s - 0.7f * s * m_buffet, -1.0f, 1.0f);
  }
}

void COrv6FlightEnginePlayer::ShapeInputStandard(float dt) {
  ThrottleChain(dt);
  if (IsPlayerAsmLevelHold()) {
    // Roll is folded into yaw before the bank request and the shaping read it, so during the hold
    // the request rises as if the stick were released. The members themselves change, so a later
    // ShapeSecondChannel sees the merged inputs too. Clearing roll means a repeated merge adds
    // nothing.
    m_yawInput = Clamp(m_yawInput + m_rollInput, -1.0f, 1.0f);
    m_rollInput = 0.0f;
  }
  // The bank request: held at -0.2 while the stick rolls, rising at 1 per second after release.
  m_autoBank = IsZero(m_rollInput) ? std::fmin(m_autoBank + dt, 1.0f) : -0.2f;
  ShapeChannel(m_command, m_params.inputAddR, m_params.inputDecR, dt);
}

void COrv6FlightEnginePlayer::ShapeInputExpert(float dt) {
  ThrottleChain(dt);
  if (IsPlayerAsmLevelHold()) {
    m_yawInput = Clamp(m_yawInput + m_rollInput, -1.0f, 1.0f);
    m_rollInput = 0.0f;
  }
  ShapeChannel(m_command, m_params.inputAddR, m_params.inputDecR, dt);
}

void COrv6FlightEnginePlayer::ShapeSecondChannel(float dt) {
  ShapeChannel(m_command2, m_params.inputAddR2, m_params.inputDecR2, dt);
}

// Derives the rate caps for the current speed. UpdateRotationRates clamps to them and the stall
// rotations in IntegrateAttitude scale with them, so they must be current before those run.
void COrv6FlightEnginePlayer::UpdateRotationCaps() {
  const FlightParameters& p = m_params;
  const float s = m_speed;
  // A speed inside none of the nine segments keeps index 9. Both ends of the interpolation are
  // then entry 9, so t has no effect.
  int32_t c = 9;
  for (int32_t i = 0; i < 9; ++i) {
    if (p.speedGraph[i] <= s && s < p.speedGraph[i + 1]) {
      c = i;
      break;
    }
  }
  m_speedSegment = c;
  const int32_t upper = c < 9 ? c + 1 : 9;
  const float next = c < 9 ? p.speedGraph[c + 1] : p.speedGraph[9] + 100.0f;
  float span = std::fabs(next - p.speedGraph[c]);
  // The negated test also replaces a NaN span, which a plain comparison with 0 would let through
  // to the division.
  if (!(span > 0.0f)) span = 1.0f;
  const float t = (s - p.speedGraph[c]) / span;
  const Vector4 rot = Lerp3(p.speedRot[c], p.speedRot[upper], t);
  m_pitchCap = rot.x / 6.0f;
  m_yawCap = rot.y / 15.0f;
  m_rollCap = rot.z * 5.0f / 6.0f;
  if (IsPlayerAsmLevelHold()) {
    m_yawCap *= 2.0f;
  } else {
    // The per-bay bias needs standard control and no forced levelling; otherwise entry 0 applies.
    // The ASM run factors multiply on top of the bias and do not replace it.
    const bool bBay = m_standardControl && !(m_flags & kLevelForced);
    const Vector4& bias = p.speedRotBias[bBay ? BayOfView() : 0];
    m_pitchCap *= bias.x;
    m_yawCap *= bias.y;
    m_rollCap *= bias.z;
    if (IsPlayerInAsmRun() && !(m_flags & kLevelForced)) {
      m_pitchCap *= p.speedRotBiasASM.x;
      m_yawCap *= p.speedRotBiasASM.y;
      m_rollCap *= p.speedRotBiasASM.z;
    }
  }
  const Vector4 grav = Lerp3(p.rotGravR[c], p.rotGravR[upper], t);
  m_gravPitchRate = grav.x;
  m_gravYawRate = grav.y;
  m_noseFollow = p.diffNoseVelocityR[c] + (p.diffNoseVelocityR[upper] - p.diffNoseVelocityR[c]) * t;
}

void COrv6FlightEnginePlayer::UpdateRotationRates(float dt) {
  const FlightParameters& p = m_params;
  // The gain grows with the rate already reached, so a turn starts gently. With a base of 0.5,
  // pitch begins at half gain and has full gain from half its cap on. A zero cap counts as a ratio
  // of 0 to avoid the division.
  auto factor = [](float rate, float cap, float base) {
    return Clamp((IsZero(cap) ? 0.0f : std::fabs(rate / cap)) + base, 0.0f, 1.0f);
  };
  const float fp = factor(m_bodyPitchRate, m_pitchCap, 0.5f);
  const float fy = factor(m_bodyYawRate, m_yawCap, 0.8f);
  const float fr = factor(m_bodyRollRate, m_rollCap, 0.4f);
  const bool bChasing = IsPlayerChasing();
  const Vector4& A = bChasing ? (m_standardControl ? p.addRotRStdDFM : p.addRotRClsDFM) : p.addRotR;
  const bool bBay = m_standardControl && !(m_flags & kLevelForced);
  const Vector4& Q = p.addrotRBias[bBay ? BayOfView() : 0];
  float H = m_specBias.m_rotationFactor;
  if (bChasing) {
    // In a chase the lagged net throttle sets the rotation factor: 1 gives dfmRotBiasAccele and -1
    // gives dfmRotBiasDecele. With a decele bias of 1.4, a value of -0.5 gives 1 + 0.4 * 0.5 =
    // 1.2. At exactly 0 the special bias stays in force.
    const float n = m_netThrottleLag;
    if (n > 0.0f) {
      H = 1.0f + (p.dfmRotBiasAccele - 1.0f) * n;
    } else if (n < 0.0f) {
      H = 1.0f - (p.dfmRotBiasDecele - 1.0f) * n;
    }
  }
  const float K = SkillValue(32);
  const Vector4 withInput = m_standardControl ? Vector4{1, 1, 1, 0} : Vector4{1, 1, 2, 0};
  const Vector4 withoutInput = m_standardControl ? Vector4{1, 1, 1, 0} : Vector4{3, 1, 3, 0};
  const zylib::Matrix34* pOwnerRot = m_owner ? &m_owner->m_next.m_mtxRotation : nullptr;

  // Pitch.
  {
    const float target = m_command[0] * m_pitchCap * H * K;
    const float gain = !IsZero(m_command[0]) ? Q.x * A.x * withInput.x * fp : p.decRotR.x * withoutInput.x;
    m_bodyPitchRate += (target - m_bodyPitchRate) * gain * dt;
    if (pOwnerRot) {
      const float pitch = PitchUp(*pOwnerRot);
      // The limit acts on a nose-up rate above the horizon and fades it out between the two
      // angles, so pushing the nose back down keeps its full rate.
      if (pitch > 0.0f && m_bodyPitchRate > 0.0f) {
        const float span = p.pitchLimitMax - p.pitchLimitPre;
        // Equal limits act as a hard limit at that angle.
        const float o = span > 0.0f ? Clamp((pitch - p.pitchLimitPre) / span, 0.0f, 1.0f)
                                    : (pitch >= p.pitchLimitPre ? 1.0f : 0.0f);
        m_bodyPitchRate *= 1.0f - o;
      }
    }
    m_bodyPitchRate = Clamp(m_bodyPitchRate, -std::fabs(m_pitchCap), std::fabs(m_pitchCap));
  }
  // Yaw.
  {
    const float target = m_command[1] * m_yawCap * H * K;
    const float gain = !IsZero(m_command[1]) ? Q.y * A.y * withInput.y * fy : p.decRotR.y * withoutInput.y;
    float step = (target - m_bodyYawRate) * gain * dt;
    if (IsPlayerAsmLevelHold()) step *= 5.0f;
    m_bodyYawRate = Clamp(m_bodyYawRate + step, -std::fabs(m_yawCap), std::fabs(m_yawCap));
  }
  // Roll.
  {
    const float target = m_command[2] * m_rollCap * H * K;
    // Forced or held levelling counts as driven even with a centred command, so the roll rate is
    // then brought to 0 with the driven gain and not the release gain.
    const bool bDriven = !IsZero(m_command[2]) || (m_flags & (kLevelHeld | kLevelForced));
    const float gain = bDriven ? Q.z * A.z * withInput.z * fr : p.decRotR.z * withoutInput.z;
    m_bodyRollRate += (target - m_bodyRollRate) * gain * dt;
    if (!m_standardControl && pOwnerRot) {
      const float b = Bank(*pOwnerRot);
      const float pitch = PitchUp(*pOwnerRot);
      if (std::fabs(pitch) < 1.2217305f) {
        // The value v runs from 0 in level flight to 1 at the vertical and blends both limits
        // toward half a turn, as bank loses its meaning with a steep nose. At 45 degrees of pitch,
        // a rollLimitPre of 1 becomes 0.5 + 1.57 = 2.07. Beyond 70 degrees there is no limit.
        const float v = std::fabs(pitch) * 2.0f / kPi;
        const float lo = (1.0f - v) * p.rollLimitPre + v * kPi;
        const float hi = (1.0f - v) * p.rollLimitMax + v * kPi;
        const float u = hi - lo > 0.0f ? Clamp((std::fabs(b) - lo) / (hi - lo), 0.0f, 1.0f)
                                       : (std::fabs(b) >= lo ? 1.0f : 0.0f);
        // Roll is applied with a negative sign, so a rate and a bank of opposite signs mean that
        // the bank is deepening. A rate that rolls back to level is left alone.
        if (m_bodyRollRate * b < 0.0f) m_bodyRollRate *= 1.0f - u;
      }
    }
    m_bodyRollRate = Clamp(m_bodyRollRate, -std::fabs(m_rollCap), std::fabs(m_rollCap));
  }
}

// Applies the rates to the pose in a fixed order. The rotations build on each other, so moving a
// block changes the result, and the attitude must be read last because the next step's gravity and
// stall terms use it.
void COrv6FlightEnginePlayer::IntegrateAttitude(float dt) {
  zylib::CZyLocator* pPose = MovePose();
  if (!pPose) return;
  zylib::CZyLocator& pose = *pPose;
  const FlightParameters& p = m_params;
  const bool bGround = (m_flags & kOnGround) != 0;
  const bool bDrifting = (m_flags & kDrifting) != 0;
  const float kick = bDrifting ? m_drift.GetStartKick() : 0.0f;
  const float yawDivisor = bDrifting ? m_drift.GetYawDivisor() : 1.0f;
  const float pitchDivisor = bDrifting ? m_drift.GetPitchDivisor() : 1.0f;

  // 1. Yaw, with the DFM damping and tracking.
  const float dy = std::pow(DfmDampingFactor(1, m_bodyYawRate), 30.0f * dt);
  // The exponent 30 * dt makes the damping independent of the frame time: a step of 1/30 second
  // applies the factor once, and two steps of 1/60 apply its square root twice. The test keeps the
  // factor from speeding up the rate.
  if (dy < 1.0f) m_bodyYawRate *= dy;
  if (m_standardControl) {
    const float dr = std::pow(DfmDampingFactor(1, m_bodyRollRate), 30.0f * dt);
    if (dr < 1.0f) m_bodyRollRate *= dr;
  }
  const COrv7Obj_Dfm* pOwnerDfm = m_owner ? m_owner->GetDfm() : nullptr;
  const float yawNormal = pOwnerDfm && (pOwnerDfm->m_uFlags & 0x2u) ? p.standardYawDfm : p.standardYawNormal;
  // Under standard control the stick's roll rate becomes a turn of the heading; the pose's own
  // bank is handled further down by the automatic bank rate.
  const float f = m_standardControl ? (m_bodyRollRate * yawNormal + kick) / yawDivisor : 0.0f;
  const float track = m_standardControl ? 0.0f : DfmTrackingTerm(0);
  const float yawTotal = (m_bodyYawRate + kick + track) / yawDivisor + f;
  if (!bGround) {
    pose.RotateY(yawTotal * dt);
    m_appliedYaw = yawTotal;
  }
  // 2. Pitch.
  const float dp = std::pow(DfmDampingFactor(0, m_bodyPitchRate), 30.0f * dt);
  if (dp < 1.0f) m_bodyPitchRate *= dp;
  float q = (m_bodyPitchRate + kick) / pitchDivisor;
  if (q < 0.0f) q *= p.pitchUpDownR;
  // On the ground the pose pitches just for takeoff: above the takeoff speed and with the nose
  // going up.
  if (!bGround || (m_speed > p.gndSpeedTakeoff && q > 0.0f)) {
    q *= dp;
    pose.RotateX(-q * dt);
    m_appliedPitch = q;
    const float fStep = -q * dt;
    // Copies the float's bit pattern unchanged; memcpy does this without the aliasing trouble of a
    // pointer cast.
    std::memcpy(&m_pitchStepBits, &fStep, 4);
  }
  // 3, 4. Roll.
  if (!m_standardControl) {
    const float rollTotal = m_bodyRollRate + DfmTrackingTerm(1);
    if (!bGround) {
      pose.RotateZ(-rollTotal * dt);
      m_appliedRoll = rollTotal;
    }
  } else {
    const float b = Bank(pose.m_mtxRotation);
    const float pitch = PitchUp(pose.m_mtxRotation);
    float target = 0.0f;
    // This is the value held while the stick rolls. After release the request needs 0.2 seconds to
    // climb from -0.2 past 0, and in between neither branch applies and the target rate stays 0.
    if (m_autoBank <= -0.2f && !IsPlayerEngagedOrAsmEntering()) {
      if (std::fabs(pitch) < 0.55850536f && std::fabs(b) < 2.3561945f) {
        const float o = std::fabs(b) < kPi * 0.5f ? std::sin(-b) : (b > 0.0f ? -1.0f : 1.0f);
        // The rate opposes the bank, so the pose is drawn back toward level. The cosine reaches 0
        // at the 32 degree pitch limit tested above, which lets the pull fade out without a jump.
        target = std::cos(std::fabs(pitch) * 2.8125f) * o * 2.2340214f;
      }
    } else if (m_autoBank > 0.0f && !IsPlayerEngagedOrAsmEntering()) {
      if (std::fabs(b) > 0.0122173f) {
        // The rate is close to minus twice the bank, plus a small constant toward level so that it
        // does not die out near the end. A bank of 1 gives about -2.0, and half a turn gives a
        // full turn per second.
        target = (0.001745329f - 6.283185f) * b / kPi + (b >= 0.0f ? -0.001745329f : 0.001745329f);
        if (!(m_flags & (kLevelHeld | kLevelForced))) target *= std::cos(std::fabs(pitch));
      }
    }
    // Limits the change of the rate, so going from rest to a full turn per second takes half a
    // second.
    m_autoBankRate = bGround ? 0.0f : Toward(m_autoBankRate, target, 12.56637f * dt);
    if (!IsZero(m_autoBankRate)) pose.RotateZ(m_autoBankRate * dt);
    m_appliedRoll = m_autoBankRate;
  }
  zylib::Matrix34& m = pose.m_mtxRotation;
  if (m_flags & kLevelReached) {
    // 5. Level snap: a pure heading rotation.
    const float heading = Atan2OrZero(m.row[2].x, m.row[2].z);
    // The heading must be taken before this, as m refers to the pose's own matrix.
    m.SetIdentity();
    pose.RotateY(heading);
  } else if (!bGround) {
    // 6. Gravity and stall.
    const float k = Angle(m.row[1], kWorldUp) / kPi;
    // This is 0 in a vertical dive, 0.5 in level flight and 1 straight up, while k runs from 0
    // upright to 1 inverted.
    const float e = Angle(m.row[2], kWorldDown) / kPi;
    pose.RotateX(-k * k * m_gravPitchRate * dt);
    pose.RotateY(-std::sin(m_attitude.z) * m_gravYawRate * k * dt);
    float g;
    if (m_flags & kStalled) {
      // UpdateStallState holds m_stall at 1 while stalled, so the bracket comes to 0.5 and its
      // double to 1. That equals the cubic in the other branch at full stall, so the rotation does
      // not jump when the flag is set.
      g = (2.0f * m_stall - 1.5f) * 2.0f * p.rotStallR * m_pitchCap;
      if (m_flags & kGearDown) g *= 1.8f * (1.0f - Clamp(k * 0.15915495f, 0.0f, 1.0f));
    } else {
      g = m_stall * m_stall * m_stall * p.rotStallR * m_pitchCap;
    }
    // The factor e ends the nose drop once the nose points straight down. The two rotations below
    // split the drop by bank, so a banked aircraft falls partly through yaw.
    const float G = std::fmax(g, 0.0f) * e;
    pose.RotateX(std::cos(std::fabs(m_attitude.z)) * G * dt);
    pose.RotateY(-std::sin(m_attitude.z) * G * dt);
  }
  // 7. Drift-stall roll.
  if ((m_flags & (kDrifting | kStalled)) == (kDrifting | kStalled)) {
    if (!m_driftSpinLatched) {
      // The direction is chosen once, from whether the right axis points below the horizon, and
      // kept until the stall ends. Testing it in each step could flip the spin halfway through a
      // roll.
      m_driftSpinLatched = 1;
      m_driftSpinSign = m.row[0].Dot3(kWorldUp) < 0.0f ? 0 : 1;
    }
    const float u = Angle(m.row[0], kWorldUp);
    const float extra = m_drift.m_params ? m_drift.m_params->driftExtra : 1.0f;
    pose.RotateZ(m_rollCap * 0.1f * (m_driftSpinSign ? u : -u) * m_stall * extra * dt);
  }
  if (!(m_flags & kStalled)) m_driftSpinLatched = 0;
  // 8. Impulse rotation.
  if (!(IsZero(m_impulseAxis.x) && IsZero(m_impulseAxis.y) && IsZero(m_impulseAxis.z)) && m_impulseAngle != 0.0f) {
    const Vector4 axis = Normalised(m_impulseAxis);
    // With a collision push the angle is applied whole in this step; otherwise it is a rate per
    // second.
    const float angle = (m_flags & kCollisionPush) ? m_impulseAngle : m_impulseAngle * dt;
    zylib::Matrix34 r;
    zylib::AxisAngleToRows(&r, {axis.x, axis.y, axis.z, angle});
    m.Multiply(m, r);
    if (m_owner) {
      const Vector4& fwd = m_owner->m_next.m_mtxRotation.row[2];
      m_travelDir = {fwd.x, fwd.y, fwd.z, 0.0f};
    }
  }
  // 9. Ground-pitch recovery.
  GroundRecovery(pose, dt);
  // 10. The impulse decays.
  const float decay = std::fabs(m_impulseAngle * dt * 5.0f);
  // The impulse loses a share of 5 * dt per step, about 8 percent at 60 steps a second. A step of
  // 0.2 seconds or more ends it at 0 and does not reverse its sign.
  m_impulseAngle = std::fabs(m_impulseAngle) > decay ? m_impulseAngle - Sign(m_impulseAngle) * decay : 0.0f;
  // 11. Attitude of the pose.
  m_attitude.x = -std::asin(Clamp(m.row[2].y, -1.0f, 1.0f));
  // Heading is the angle of the forward axis in the horizontal plane. The pitch stored above is
  // negative with the nose up, the opposite of PitchUp.
  m_attitude.y = Atan2OrZero(m.row[2].x, m.row[2].z);
  m_attitude.z = Atan2OrZero(m.row[0].y, m.row[1].y);
}

void COrv6FlightEnginePlayer::UpdateStandardVisuals(float dt) {
  const float a0 = Clamp(std::fabs(GetArtificialRoll()) * 0.7161972f, 0.0f, 1.0f);
  // The square shifts effort between the surfaces: near level the roll command shows on the
  // ailerons, and from about 80 degrees of artificial roll it shows wholly on the elevator.
  const float a = a0 * a0;
  const float aileron = m_autoBank > 0.0f ? m_autoBankRate : (1.0f - a) * m_command2[2] * 1.75f;
  m_aileronVisual = Clamp(Toward(m_aileronVisual, aileron, m_params.inputAddR2.x * dt), -1.0f, 1.0f);
  const float elevator =
      (m_flags & (kLevelHeld | kLevelForced)) ? 0.0f : std::fabs(m_command[2]) * a * 1.75f + m_command2[0] * 0.7f;
  m_elevatorVisual = Clamp(Toward(m_elevatorVisual, elevator, m_params.inputAddR2.z * dt), -1.0f, 1.0f);
}

void COrv6FlightEnginePlayer::UpdateAccelScale(float /*dt*/) {
  const float n = m_netThrottle;
  // The factor is never below 0.8 here and is full from a net throttle of 0.2 in either direction.
  float a = Clamp(std::fabs(n) + 0.8f, 0.0f, 1.0f);
  const float T = TargetSpeed(n) * SkillValue(33);
  // In this mode the acceleration drops to 0 once the speed has passed the target in the direction
  // of the throttle.
  if (g_nThrottleMode == 1 && ((n > 0.0f && T < m_speed) || (n < 0.0f && T > m_speed))) a = 0.0f;
  m_accel = (n < 0.0f ? m_params.deceleR * SkillValue(35) : m_params.acceleR * SkillValue(34)) * T * a;
}

void COrv6FlightEnginePlayer::UpdateSpeedLimits(float h) {
  const FlightParameters& p = m_params;
  const bool bHigh = h > 5000.0f;
  const float x = h - 5000.0f;
  // Adds 10 percent per 6000 of altitude above 5000, so 8000 gives a factor of 1.05. The break
  // speed must be set first because it caps the maximum; the stall speed does not change with
  // altitude.
  auto raised = [&](float v) { return bHigh ? v + x * 0.1f * v / 6000.0f : v; };
  m_speedBreak = std::fmin(raised(p.speedBreak), 1.1f * p.speedBreak);
  m_speedMax = std::fmin(raised(p.speedMax), m_speedBreak);
  m_speedMin = raised(p.speedMin);
  m_speedCruise = raised(p.speedCrusing);
  m_speedStall = p.speedStall;
}

void COrv6FlightEnginePlayer::UpdateStallState(float fAltitude) {
  const float s = m_speed;
  // These states rule out stalling, so flags and values are cleared together before the early
  // return.
  if ((m_flags & (kLandingApproach | kOnGround)) || IsPlayerChasing() || IsPlayerEngagedOrAsmEntering()) {
    m_flags &= ~(kStalled | kBuffet);
    m_buffet = 0.0f;
    m_stall = 0.0f;
    return;
  }
  const FlightParameters& p = m_params;
  const float k = SkillValue(36);
  const float f = p.speedStall * k;
  const float e = p.speedBuffet;
  const float r = p.buffetRecoverySpeedRate * e;
  const bool bRecoveryAtStall = std::fabs(r - f) < kTiny;
  const float l = bRecoveryAtStall ? 1.0f : std::fmax((r - s) / (r - f), 0.0f);
  m_buffet = (1.0f - p.buffetOffset) * l * l + p.buffetOffset;
  // Buffet starts at speedBuffet but, once flagged, lasts until the speed passes the recovery
  // speed r. The gap keeps it from flickering around one threshold.
  if ((m_flags & kBuffet) ? s > r : s > e) m_buffet = 0.0f;
  if (m_flags & kStalled) {
    // While stalled, t goes from 0 at the stall speed to 1 at the recovery speed. Halfway the
    // stall is 1 - 0.25 = 0.75, so it lets go late.
    const float t = bRecoveryAtStall ? 1.0f : (s - f) / (r - f);
    m_stall = 1.0f - t * t;
  } else {
    const float g = 1.3f * f * k;
    if (s > g) {
      m_stall = 0.0f;
    } else {
      const float w = std::fabs(g - f) < kTiny ? 1.0f : (g - s) / (g - f);
      // The approach is quadratic. With a skill factor of 1 and a stall speed of 100, g is 130,
      // and a speed of 115 gives w = 0.5 and a stall of 0.25.
      m_stall = std::fabs(g - f) < kTiny ? 1.0f : w * w;
    }
  }
  m_stallPrevention.UpdateApproach(s, r);
  const float u = std::fmin(StallBandFraction(fAltitude), 1.0f);
  // Altitude alone can stall the aircraft: near the top of the band the fraction passes 0.99
  // whatever the speed.
  m_stall = std::fmax(m_stall, u);
  m_buffet = Clamp(m_buffet, 0.0f, 1.0f);
  m_stall = Clamp(m_stall, 0.0f, 1.0f);
  if (!(m_flags & kStalled) && m_buffet > 0.01f) {
    m_flags |= kBuffet;
  } else {
    m_flags &= ~kBuffet;
  }
  if (m_stall > 0.99f) {
    m_flags |= kStalled;
    m_flags &= ~kBuffet;
  }
  if (m_stall < 0.00999999f) m_flags &= ~kStalled;
  // This must follow the clearing test above. Far below the stall speed 1 - t * t falls to 0 as
  // well, which would end the stall, so low speed sets the flag again.
  if (s < f) {
    m_flags |= kStalled;
    m_flags &= ~kBuffet;
  }
  if (!(m_flags & kBuffet)) m_buffet = 0.0f;
  // Leaves flags and values in agreement: a stall reads 1 without buffet until the flag is
  // cleared, even while the recovery formula is already falling.
  if (m_flags & kStalled) {
    m_stall = 1.0f;
    m_buffet = 0.0f;
  }
}

void COrv6FlightEnginePlayer::ComputeForce(float /*dt*/) {
  zylib::CZyLocator* pPose = MovePose();
  if (!pPose) return;
  zylib::Matrix34 m = pPose->m_mtxRotation;
  bool bBadPose = false;
  for (const Vector4& row : m.row) bBadPose = bBadPose || std::isnan(row.x) || std::isnan(row.y) || std::isnan(row.z);
  // Works on a copy, so a NaN pose is replaced for this force alone and the stored pose is left as
  // it is.
  if (bBadPose) m.SetIdentity();
  float s = m_speed;
  FixNaN(s, 0.0f);
  float n = m_netThrottle;
  FixNaN(n, 0.0f);
  float accel = m_accel;
  FixNaN(accel, 0.0f);
  // 1, 2. Dynamic pressure, lift and side axes, attack angle.
  const float v = Clamp(s, 0.0f, m_speedMax);
  float q = v * v * 0.6125f * 2.88f;
  FixNaN(q, 0.0f);
  Vector4 L = Normalised({std::sin(m_liftHeading) * std::cos(m_liftIncidence),
                          std::cos(m_liftHeading) * std::cos(m_liftIncidence), std::sin(m_liftIncidence), 0.0f});
  if (std::isnan(L.x) || std::isnan(L.y) || std::isnan(L.z)) L = kWorldUp;
  const Vector4 P = Normalised({L.x, L.y, 0.0f, 0.0f});
  float alpha = std::asin(Clamp(L.z, -1.0f, 1.0f));
  FixNaN(alpha, 0.0f);
  // 3, 4. Coefficients and aerodynamic force.
  float w = Angle(m.row[1], kWorldUp) / kPi * m_params.gndExtra[2];
  // The lift weight is 0 when upright and grows as the up axis tilts away, so upright flight has
  // no lift and a drag coefficient of 0.07.
  FixNaN(w, 0.0f);
  const float CL = (std::fabs(alpha) < 0.2617994f ? alpha * 57.295776f * 0.1f : 0.92f) * w;
  const float CD = std::fabs(CL) < 1.3f ? 0.01f * CL * CL + 0.07f : 0.013f;
  Vector4 aero = {P.x * CL * q, P.y * CL * q, CD * q, 0.0f};
  // 5, 6. Thrust.
  float H = m_thrustForce;
  if (n < 0.0f) H *= 3.0f;
  if (n > 0.0f && m_afterburner > 0.99999f) H *= m_params.powerAfterBurnerR;
  const float err = TargetSpeed(n) - s;
  const float J = err > 0.0f ? m_speedMax - m_speedCruise : m_speedCruise - m_speedMin;
  if (!IsZero(J)) {
    float N = std::fabs(err / J);
    const float L6 = 0.6f * m_speedMax;
    float Pw = 0.7f;
    if (s > L6 && m_speedMax != L6) {
      // Above 60 percent of the maximum speed the power floor drops. At 80 percent Qs is 0.5, N2
      // is 0.67 and the floor is 0.47; at the maximum it is 0.23.
      const float Qs = (s - L6) / (m_speedMax - L6);
      if (3.0f * Qs > 1.0f) {
        const float N2 = Clamp(1.0f / (3.0f * Qs), 0.0f, 1.0f);
        Pw = Clamp(0.7f * N2, 0.0f, 1.0f);
        N = N2 * N;
      }
    }
    Pw = std::fmax(Pw, std::fmin(N, 1.0f));
    H *= Pw;
  }
  if (n > 0.0f) H *= m_specBias.m_boostFactor;
  FixNaN(H, 0.0f);
  // 7, 8. Climb factor and the force.
  float M = Clamp(Angle(m.row[2], n >= 0.0f ? kWorldUp : kWorldDown) / kPi * 0.7f + 0.3f, 0.3f, 1.0f);
  // M is 0.3 when accelerating straight up, 0.65 in level flight and 1 straight down. When braking
  // the reference is reversed, so a dive brakes weakest.
  FixNaN(M, 0.3f);
  FixNaN(aero.x, 0.0f);
  FixNaN(aero.y, 0.0f);
  FixNaN(aero.z, 0.0f);
  float thrust = accel * n * M * H;
  FixNaN(thrust, 0.0f);
  m_force = {aero.x, aero.y, aero.z + thrust, 0.0f};
}

void COrv6FlightEnginePlayer::Translate(float dt) {
  zylib::CZyLocator* pPose = MovePose();
  // The nose-follow weight below divides by dt, so a zero, negative or NaN step must leave here.
  if (!pPose || !(dt > 0.0f)) return;
  zylib::CZyLocator& pose = *pPose;
  const Vector4 right = pose.m_mtxRotation.row[0];
  const Vector4 up = pose.m_mtxRotation.row[1];
  const Vector4 fwd = pose.m_mtxRotation.row[2];
  const FlightParameters& p = m_params;
  const float s = m_speed;
  Vector4& v = m_localVelocity;
  // 1. Force.
  v.x = m_force.x / m_mass * dt;
  // Side and up velocity are replaced in each step, while the forward part accumulates and carries
  // the speed over.
  v.y = m_force.y / m_mass * dt;
  v.z += m_force.z / m_mass * dt;
  // 2, 3. Overspeed drag and the near-max factor.
  const float b = s > 0.9f * m_speedBreak
                      ? Clamp((s - 0.9f * m_speedBreak) / (0.1f * m_speedBreak), 0.0f, 1.0f) * 30.0f
                      : 0.0f;
  v.z -= b * 30.0f * dt;
  const float m4 =
      s > 0.8f * m_speedMax ? Clamp((s - 0.8f * m_speedMax) / (0.2f * m_speedMax) * 4.0f, 0.0f, 1.0f) : 0.0f;
  // 4. Climb and dive.
  const float c = (Angle(fwd, kWorldDown) / kPi - 0.5f) * 2.0f;
  if (c >= 0.0f) {
    // A level or climbing nose restarts the count, so it measures one unbroken dive.
    m_diveTime = 0.0f;
    v.z -= p.speedUpperR * c * (m4 * 10.0f) * 30.0f * dt;
  } else {
    if (IsZero(b)) m_diveTime += ((m_flags & kGearDown) ? 0.4f : 0.5f) * dt;
    v.z -= p.speedDownerR * m_diveTime * c * -0.5f;
  }
  // 5. Bleed toward cruise.
  if (!(m_flags & kDrifting)) {
    // This is 1 in level flight and 0 at the vertical, so the pull toward cruise fades in steep
    // climbs and dives. It grows with the root of the gap: 100 off cruise counts as 10.
    const float fh = Angle(fwd, fwd.y > 0.0f ? kWorldUp : kWorldDown) * 0.6366198f;
    v.z -= Sign(s - m_speedCruise) * fh * std::sqrt(std::fabs(s - m_speedCruise)) * m_bleedFactor * dt;
  }
  // 6. Slip loss.
  float ms = std::fabs(m_slipAngle) / kPi;
  if (m_flags & kDrifting) {
    ms *= m_drift.GetSpeedLossFactor(s) * (m_standardControl ? 1.0f : 0.5f);
  } else {
    ms *= 4.0f;
  }
  if (m_flags & kStalled) ms *= 0.9f;
  if (s > 0.95f * m_speedBreak) {
    ms *= Clamp((s - 0.95f * m_speedBreak) / (0.05f * m_speedBreak) * 2.0f, 0.0f, 1.0f) * 10.0f;
  }
  v.z -= ms * 30.0f * dt;
  // 7. Speed hold.
  if (IsPlayerAsmLevelHold() || IsPlayerSpecialMissionView()) {
    v.z += (83.33334f - s) * (83.33334f > s ? p.acceleR : p.deceleR) * dt;
  } else if (s > m_speedBreak) {
    // At 60 steps a second this removes half of the excess per step, so the limits act as a firm
    // spring and not a hard stop.
    v.z += (m_speedBreak - s) * 30.0f * dt;
  } else if (s < m_speedMin) {
    v.z += (m_speedMin - s) * 30.0f * dt;
  }
  // 8, 9. World velocity and sink.
  Vector4 W = {v.x * right.x + v.y * up.x + v.z * fwd.x, v.x * right.y + v.y * up.y + v.z * fwd.y,
               v.x * right.z + v.y * up.z + v.z * fwd.z, 0.0f};
  const float k = Angle(up, kWorldUp) / kPi;
  const float w = -std::asin(Clamp(fwd.y, -1.0f, 1.0f)) * 0.6366198f;
  const float S = 9.8f * (10.0f * m_stall * m_stall +
                          (IsPlayerInAsmRun() ? 1.0f : 2.0f * (1.0f - w * w) * k * p.speedRollDownerR));
  W.y -= S * dt;
  // 10. Direction, weighted toward the travel direction.
  const Vector4 D = Normalised(W);
  // A shorter step gives the old direction more weight, which keeps the turning of the path
  // similar at other frame rates. With m_noseFollow at 1, a step of 1/60 weighs it 2 against 1 for
  // the new direction.
  const float I = m_noseFollow / (30.0f * dt) * ((m_flags & kDrifting) ? m_drift.m_followFactor : 1.0f);
  m_travelDir = {m_travelDir.x * I, m_travelDir.y * I, m_travelDir.z * I, 0.0f};
  const Vector4 D2 = Normalised({D.x + m_travelDir.x, D.y + m_travelDir.y, D.z + m_travelDir.z, 0.0f});
  // 11. Final velocity.
  const float speed = Length3(W);
  Vector4 V = {m_pushVelocity.x + speed * D2.x, m_pushVelocity.y + speed * D2.y, m_pushVelocity.z + speed * D2.z, 0.0f};
  V.y -= S * dt;
  const float relax = 10.0f * dt;
  m_pushVelocity = {m_pushVelocity.x - m_pushVelocity.x * relax, m_pushVelocity.y - m_pushVelocity.y * relax,
                    m_pushVelocity.z - m_pushVelocity.z * relax, 0.0f};
  // 12. Hit lift.
  if (m_hitLift > 0.0f) {
    V.y += m_hitLift;
    m_hitLift -= m_hitLift * 15.0f * dt;
    // Proportional decay would never quite end, so a small remainder is dropped.
    if (m_hitLift < 1.0f) m_hitLift = 0.0f;
  }
  Vector4& pos = pose.m_vPosition;
  // 13. Collision push.
  if (m_flags & kCollisionPush) {
    pos.x += m_hitOffset.x;
    pos.y += m_hitOffset.y;
    pos.z += m_hitOffset.z;
    V = {V.x + m_hitVelocity.x, V.y + m_hitVelocity.y, V.z + m_hitVelocity.z, 0.0f};
    // Offset and velocity are cleared once used, so one hit is not applied again in the next step.
    m_hitOffset = {0.0f, 0.0f, 0.0f, 0.0f};
    m_hitVelocity = {0.0f, 0.0f, 0.0f, 0.0f};
    if (!(m_flags & kHitTimer)) {
      v = {v.x * 0.6f, v.y * 0.6f, v.z * 0.6f, v.w};
      V = {V.x * 0.6f, V.y * 0.6f, V.z * 0.6f, 0.0f};
    }
    const float cap = std::fmin(m_hitSpeedCap, 138.88889f);
    const float len = Length3(V);
    if (len > cap) {
      const float scale = cap / len;
      // The local velocity is scaled along with the world velocity; otherwise its carried forward
      // part would bring the old speed back in the next step.
      v = {v.x * scale, v.y * scale, v.z * scale, v.w};
      V = {V.x * scale, V.y * scale, V.z * scale, 0.0f};
    }
    m_force = {0.0f, 0.0f, 0.0f, 0.0f};
  }
  // 14. Altitude push.
  if (m_hitAltitude > 0.0f) {
    pos.y += m_hitAltitude;
    m_hitAltitude = 0.0f;
  }
  // 15. Ceiling.
  if (StallBandFraction(pos.y) > 1.98f && V.y > 0.0f) V.y = 0.0f;
  // 16. Move.
  pos.x += V.x * dt;
  pos.y += V.y * dt;
  pos.z += V.z * dt;
  m_travelDir = Normalised(V);
  // The stored speed is the part along the nose, so sideways slip and sink do not count in full.
  // The caps, stall and force code read this value on their next run.
  m_speed = V.x * fwd.x + V.y * fwd.y + V.z * fwd.z;
}

}  // namespace ORV
