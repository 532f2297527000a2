// The player flight engine's outputs and helpers around the step: level-off, the assists in the
// frame, the drift check, the effect values and spin phase, the DFM terms, the disturbance and
// buffet shake, and the poses captured for display.
#include <cmath>

#include "engine/model/Actor.h"
#include "game/flight/DfmTuning.h"
#include "game/flight/FlightEnginePlayer.h"
#include "game/flight/ObjDfm.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjManager.h"

namespace ORV {

namespace {

using zylib::Vector4;

constexpr float kPi = 3.14159265f;
constexpr float kTiny = zylib::kTinyThreshold;

// {amplitude X, period X, amplitude Y, period Y}.
constexpr float kDisturbance[2][4] = {{0.06108652f, 4.0f, 0.008726646f, 1.3f},
                                      {0.04363323f, 2.0f, 0.04363323f, 1.6f}};

float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
float Sign(float v) { return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f); }
float Length3(const Vector4& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
float Atan2OrZero(float y, float x) {
  return std::fabs(y) < kTiny && std::fabs(x) < kTiny ? 0.0f : std::atan2(y, x);
}

// Moves v toward target by at most step.
float Toward(float v, float target, float step) {
  // Returning the target itself inside one step prevents overshooting and jittering around it.
  if (std::fabs(target - v) <= step) return target;
  return v < target ? v + step : v - step;
}

// Unsigned, from 0 to pi; a vector of almost no length gives 0.
float AngleBetween(const Vector4& a, const Vector4& b) {
  const float la = Length3(a);
  const float lb = Length3(b);
  if (la < kTiny || lb < kTiny) return 0.0f;
  return std::acos(Clamp((a.x * b.x + a.y * b.y + a.z * b.z) / (la * lb), -1.0f, 1.0f));
}

COrv7ObjBase* PlayerObject() {
  COrv7ObjManager* pManager = CurrentObjManager();
  return pManager ? pManager->GetPlayerObj() : nullptr;
}

// For a pure rotation the transpose is the inverse, which ApplyShake relies on to record how to
// undo a shake.
zylib::Matrix34 Transposed(const zylib::Matrix34& m) {
  zylib::Matrix34 t;
  t.row[0] = {m.row[0].x, m.row[1].x, m.row[2].x, 0.0f};
  t.row[1] = {m.row[0].y, m.row[1].y, m.row[2].y, 0.0f};
  t.row[2] = {m.row[0].z, m.row[1].z, m.row[2].z, 0.0f};
  return t;
}

void SetIdentityPose(zylib::CZyLocator& pose) {
  pose.m_mtxRotation.SetIdentity();
  pose.m_vPosition = {0.0f, 0.0f, 0.0f, 1.0f};
}

// The pose with its rotation multiplied by an offset.
void WithOffset(zylib::CZyLocator& out, const zylib::CZyLocator& pose, const zylib::Matrix34& offset) {
  out.Assign(pose);
  out.m_mtxRotation.Multiply(pose.m_mtxRotation, offset);
}

}  // namespace

// Kind 1 rises steeply at first and flattens out: 0.25 gives about 0.69, 0.5 about 0.91 and 1
// exactly 1. Other kinds are linear.
float COrv6FlightEnginePlayer::InputCurve(float x, int32_t nKind) {
  x = Clamp(x, 0.0f, 1.0f);
  constexpr float k = 0.01f;
  if (nKind == 1 && k != 1.0f) return (std::pow(k, x) - 1.0f) / (k - 1.0f);
  return x;
}

// Flies the player back to level by overwriting the stick inputs, and returns true once both roll
// and pitch have settled. A forced pull of the crash prevention goes first, since levelling would
// cancel its pitch.
bool COrv6FlightEnginePlayer::LevelOff(float dt) {
  if (m_crashPrevention.m_flags & COrv7FlightAssistAirCrashPrevention::kForcedPull) return false;
  if (!(m_flags & (kLevelHeld | kLevelForced))) return false;
  COrv7ObjBase* pPlayer = PlayerObject();
  if (!pPlayer) return false;
  const zylib::Matrix34& m = pPlayer->m_next.m_mtxRotation;
  const float b = Atan2OrZero(m.row[0].y, m.row[1].y);
  const float p = std::asin(Clamp(m.row[2].y, -1.0f, 1.0f));
  bool bRollLevel = false;
  // Under standard control or the level hold, roll is left alone and bRollLevel stays false, so
  // the method does not report completion in those cases.
  if (!m_standardControl && !IsPlayerAsmLevelHold()) {
    // Level means within 0.05 degrees and slower than 4 degrees a second. Testing the rate too
    // keeps a fast roll from counting as level while it merely passes through.
    if (std::fabs(b) < 0.0008726647f && std::fabs(m_bodyRollRate) < 0.06981317f) {
      m_rollInput = 0.0f;
      m_bodyRollRate = 0.0f;
      bRollLevel = true;
    } else {
      // Full input from about 54 degrees of bank on; 30 degrees gives 0.5 + 0.1 = 0.6. The
      // constant 0.1 keeps the correction from fading out close to level.
      m_rollInput = Clamp(b / 1.0471976f + 0.1f * Sign(b), -1.0f, 1.0f);
      // Inside 15 degrees the rate is also damped, more strongly the nearer to level, to limit
      // overshoot. At 7.5 degrees and dt 1/60 one step removes about 8.7 percent.
      if (std::fabs(b) < 0.2617994f) {
        m_bodyRollRate -= m_bodyRollRate * dt * 10.471976f * (1.0f - std::fabs(b) / 0.2617994f);
      }
    }
  }
  bool bPitchLevel = false;
  if (std::fabs(p) < 0.0008726647f && std::fabs(m_bodyPitchRate) < 0.034906585f) {
    m_pitchInput = 0.0f;
    m_bodyPitchRate = 0.0f;
    bPitchLevel = true;
  } else {
    // The same scheme with a 10 degree scale and the opposite sign: a nose 5 degrees up gives
    // -0.6.
    m_pitchInput = Clamp(-p / 0.17453292f + 0.1f * Sign(-p), -1.0f, 1.0f);
    if (std::fabs(p) < 0.06981317f) {
      m_bodyPitchRate -= m_bodyPitchRate * dt * 10.471976f * (1.0f - std::fabs(p) / 0.06981317f);
    }
  }
  m_yawInput = 0.0f;
  return bRollLevel && bPitchLevel;
}

void COrv6FlightEnginePlayer::ApplyCrashPrevention(float /*dt*/, bool bForced) {
  m_crashPrevention.ApplyPitch(m_command[0], bForced);
  m_crashPrevention.ApplyThrottle(m_netThrottle, m_buffet, m_stall, bForced);
}

void COrv6FlightEnginePlayer::ApplyStallPrevention(float /*dt*/) { m_stallPrevention.Apply(m_netThrottle, m_brakeInput); }

void COrv6FlightEnginePlayer::ApplyLandingAssist(float /*dt*/) { m_landingAssist.Apply(m_netThrottle, m_speed); }

void COrv6FlightEnginePlayer::CheckDrift(float dt) {
  const zylib::CZyLocator* pPose = MovePose();
  m_slipAngle = pPose ? AngleBetween(pPose->m_mtxRotation.row[2], m_travelDir) : 0.0f;
  const float sp = PitchSensitivity(GetStickSensitivityLevel(), m_standardControl);
  const float sr = RollSensitivity(GetStickSensitivityLevel(), m_standardControl);
  DriftInput in;
  in.speed = m_speed;
  in.slip = m_slipAngle;
  // Dividing by the sensitivity takes the player's setting back out, so the drift check sees the
  // plain stick: 0.6 at sensitivity 1.2 reads as 0.5. A zero sensitivity skips the division.
  in.pitch = sp != 0.0f ? m_pitchInput / sp : m_pitchInput;
  in.roll = sr != 0.0f ? m_rollInput / sr : m_rollInput;
  in.yaw = m_yawInput;
  in.throttle = m_throttleInput;
  in.brake = m_brakeInput;
  // The flag is rewritten on each call, so it holds the latest verdict only.
  if (m_drift.Update(dt, in, (m_flags & kBuffet) != 0, (m_flags & kStalled) != 0, m_standardControl)) {
    m_flags |= kDrifting;
  } else {
    m_flags &= ~kDrifting;
  }
}

void COrv6FlightEnginePlayer::UpdateEffectValues(float dt) {
  const FlightParameters& p = m_params;
  const float n = m_netThrottle;
  // The product is below -0.1 only when throttle and lag have clearly opposite signs, as with -1
  // against 0.5. The follow rate then applies until the lag has dropped to 0.1, and the thrust
  // rate takes over.
  const float lagRate = n * m_netThrottleLag < -0.1f ? p.throttleFollowR : p.dfmInputThrustRate;
  m_netThrottleLag = Clamp(Toward(m_netThrottleLag, n, lagRate * dt), -1.0f, 1.0f);
  m_netThrottleLag2 = Clamp(Toward(m_netThrottleLag2, n, p.dfmInputThrustRate * dt), -1.0f, 1.0f);
  float o = m_netThrottleLag;
  // Added to the spool velocity once per call and not scaled by dt; a full afterburner spools ten
  // times as briskly.
  float k = 0.005f;
  const bool bFull = m_hasAfterburner && n > 0.0f && m_afterburner > 0.99999f;
  if (m_hasAfterburner && n > 0.0f) {
    o = m_afterburner;
    if (m_afterburner > 0.99999f) {
      k = 0.05f;
    } else {
      // A partly lit afterburner aims the spool at no more than about 0.4; only a full one aims it
      // at 1.
      o *= 0.4f;
    }
  }
  if (o > m_spool) {
    m_spoolVelocity += k;
  } else if (o < m_spool) {
    m_spoolVelocity -= k;
  }
  const float cap = n > 0.0f && m_afterburner > 0.99999f ? 0.1f : 0.03f;
  m_spoolVelocity = Clamp(m_spoolVelocity, -cap, cap);
  const float B = bFull ? 0.3f : 0.2f;
  // Slows the spool near its goal: at velocity 0.03, a gap of 0.1 against a width of 0.2 halves
  // the step to 0.015.
  m_spool = Clamp(m_spool + Clamp(std::fabs(o - m_spool) / B, 0.0f, 1.0f) * m_spoolVelocity, -1.0f, 1.0f);
  m_powerLevel = PowerLevel(m_thrustLevel, m_powerLevel);
  m_powerSigned = SignedPower(m_thrustLevel);
}

// The pieces meet at their borders: -1 gives 0, 0 gives 0.1, 0.5 gives 0.9 and 1 gives 1. Below -1
// the previous value is kept, which is why the caller passes it in.
float COrv6FlightEnginePlayer::PowerLevel(float L, float fPrevious) {
  if (L > 0.5f) return 0.8f + 0.2f * L;
  if (L > 0.0f) return 0.5f + 1.6f * (L - 0.25f);
  if (L >= -1.0f) return 0.1f * (L + 1.0f);
  return fPrevious;
}

// Runs from -1 at full reverse through -0.6 at 0 to 0 at 0.5, then climbs steeply and reaches 1 at
// about 0.6.
float COrv6FlightEnginePlayer::SignedPower(float L) {
  if (L < 0.0f) return 0.39999998f * (L + 1.0f) - 1.0f;
  if (L < 0.5f) return 1.2f * L - 0.6f;
  return std::fmin(10.2f * (L - 0.5f), 1.0f);
}

// Lets the spin coast: the stored speed loses 40 percent of itself per second. SpinByDistance is
// the counterpart that sets that speed from real travel.
void COrv6FlightEnginePlayer::UpdateSpinPhase(float dt) {
  m_spinSpeed *= 1.0f - 0.4f * dt;
  // The phase counts turns, one for each 1.257 units of distance, and is limited to 4 turns a
  // second, which a speed of about 5 reaches.
  const float step = Clamp(m_spinSpeed * dt * 2.0f / (2.0f * 0.4f * kPi), -4.0f * dt, 4.0f * dt);
  m_spinPhase += step;
  // Drops whole turns and keeps the signed fraction, so -1.25 becomes -0.25.
  m_spinPhase -= std::trunc(m_spinPhase);
}

void COrv6FlightEnginePlayer::SpinByDistance(float fDistance, float dt) {
  // Kept so that UpdateSpinPhase can carry on from this speed. A dt of 0 gives speed 0 and,
  // through the clamp, no phase step.
  m_spinSpeed = dt > 0.0f ? fDistance / dt : 0.0f;
  const float step = Clamp(fDistance * 2.0f / (2.0f * 0.4f * kPi), -4.0f * dt, 4.0f * dt);
  m_spinPhase += step;
  m_spinPhase -= std::trunc(m_spinPhase);
}

// Stage positions of the level record: pitch damping 12 (standard) and 14 (expert), yaw damping
// 16 and 18, yaw tracking 20, roll tracking 22; each a first and second index.
int32_t COrv6FlightEnginePlayer::DfmStage(int32_t nPosition) const {
  const COrv7ObjBase* pPlayer = PlayerObject();
  COrv7ObjBase* pTarget = pPlayer ? const_cast<COrv7ObjBase*>(pPlayer)->GetTarget() : nullptr;
  const SDfmLevelRecord& record = GetDfmTuning(pTarget);
  const int32_t first = record.GetInt(nPosition);
  const int32_t second = record.GetInt(nPosition + 1);
  const float x = Clamp(0.5f - 0.5f * m_netThrottleLag, 0.0f, 1.0f);
  // The extra 0.99999 gives each stage an equal share of the range when the indices ascend. With 2
  // and 5, a lag of 0 gives trunc(3.99999 x 0.5) = 1, so stage 3, and a lag of -1 gives stage 5.
  const float s = static_cast<float>(first) + std::trunc((static_cast<float>(second - first) + 0.99999f) * x);
  return static_cast<int32_t>(Clamp(s, 0.0f, 6.0f));
}

// The unit direction to the player's target in the player's reference rotation.
bool COrv6FlightEnginePlayer::DfmTargetDirection(Vector4* pOut) const {
  COrv7ObjBase* pPlayer = PlayerObject();
  COrv7ObjBase* pTarget = pPlayer ? pPlayer->GetTarget() : nullptr;
  if (!pTarget) return false;
  const zylib::Matrix34& r = m_standardControl ? m_pose.m_mtxRotation : pPlayer->m_current.m_mtxRotation;
  const Vector4& a = pPlayer->m_current.m_vPosition;
  const Vector4& b = pTarget->m_current.m_vPosition;
  Vector4 d = {b.x - a.x, b.y - a.y, b.z - a.z, 0.0f};
  const float len = Length3(d);
  // Objects at the same spot, or a distance that is not finite, have no usable direction.
  if (len < kTiny || !std::isfinite(len)) return false;
  d = {d.x / len, d.y / len, d.z / len, 0.0f};
  *pOut = {d.Dot3(r.row[0]), d.Dot3(r.row[1]), d.Dot3(r.row[2]), 0.0f};
  return true;
}

// Returns 1, meaning no change, when there is no chase, no rate or no target. Axis 0 is pitch; any
// other value is treated as yaw.
float COrv6FlightEnginePlayer::DfmDampingFactor(int32_t nAxis, float fRate) const {
  if (!IsPlayerChasing() || std::fabs(fRate) < kTiny) return 1.0f;
  Vector4 m;
  if (!DfmTargetDirection(&m)) return 1.0f;
  const int32_t nPosition = nAxis == 0 ? (m_standardControl ? 12 : 14) : (m_standardControl ? 16 : 18);
  const SDfmTuningTable& t = GetDfmTuningTable();
  const SDfmTuningTable::Damping& e = (nAxis == 0 ? t.pitchDamping : t.yawDamping)[DfmStage(nPosition)];
  if (std::fabs(m.z) < 1e-5f) return e.fZ;
  // The absolute forward part folds a target behind the player onto the front, keeping the angle
  // within 90 degrees either way.
  const float a = nAxis == 0 ? std::atan2(m.y, std::fabs(m.z)) : std::atan2(m.x, std::fabs(m.z));
  const float span = e.fAngle * kPi / 180.0f;
  if (!(span > 0.0f)) return 1.0f;
  float f = 1.0f;
  // The factor moves from 1 toward fZ when angle and rate share a sign, and toward fY when they
  // differ, arriving at fAngle. With fAngle 30, fZ 1.5 and fY 0.5, a target 15 degrees off gives
  // 1.25 or 0.75.
  if (a * fRate > 0.0f) {
    f = std::fabs(a) * (e.fZ - 1.0f) / span + 1.0f;
  } else if (a * fRate < 0.0f) {
    f = std::fabs(a) * (e.fY - 1.0f) / span + 1.0f;
  }
  return std::fmin(std::fmax(f, e.fY), e.fZ);
}

// Adds a turn toward the target's side while the player pitches toward it: the term is non-zero
// only if the pitch rate and the target's up part share a sign.
float COrv6FlightEnginePlayer::DfmTrackingTerm(int32_t nAxis) const {
  if (m_standardControl || !IsPlayerChasing() || std::fabs(m_bodyPitchRate) < kTiny) return 0.0f;
  Vector4 m;
  if (!DfmTargetDirection(&m) || std::fabs(m.y) < 1e-5f) return 0.0f;
  const SDfmTuningTable& t = GetDfmTuningTable();
  const SDfmTuningTable::Tracking& e = (nAxis == 0 ? t.yawTracking : t.rollTracking)[DfmStage(nAxis == 0 ? 20 : 22)];
  const float a = std::atan2(m.x, m.y);
  // The absolute value is needed because a negative base with a fractional exponent makes pow
  // return NaN.
  const float P = std::pow(std::fabs(m_bodyPitchRate), e.fExponent);
  if (m_bodyPitchRate > 0.0f && m.y > 0.0f) return P * Clamp(a, -kPi / 4.0f, kPi / 4.0f) * e.fGain;
  if (m_bodyPitchRate < 0.0f && m.y < 0.0f) {
    // For a target below, the angle is measured from the down axis instead: a = 170 degrees gives
    // 10, and -170 gives -10. Both cases are capped at 45 degrees.
    return P * Clamp((a > 0.0f ? kPi : -kPi) - a, -kPi / 4.0f, kPi / 4.0f) * e.fGain;
  }
  return 0.0f;
}

void COrv6FlightEnginePlayer::SetDisturbance(int32_t nIndex, bool bOn) {
  // Switching off when nothing is on must return early; otherwise it would restart the phases of a
  // running buffet.
  if (!bOn && !m_disturbance) return;
  m_shakeX = m_shakeY = m_shakePhaseX = m_shakePhaseY = 0.0f;
  m_disturbance = nullptr;
  // An index outside the table leaves no disturbance active, even with bOn set. The pointer refers
  // to constant data and is not owned.
  if (bOn && nIndex >= 0 && nIndex <= 1) m_disturbance = kDisturbance[nIndex];
}

void COrv6FlightEnginePlayer::ApplyShake(zylib::CZyLocator& pose, float dt) {
  float ax, px, ay, py, intensity;
  // A disturbance takes precedence over the buffet and runs at full strength; the buffet scales
  // with its own level.
  if (m_disturbance) {
    ax = m_disturbance[0];
    px = m_disturbance[1];
    ay = m_disturbance[2];
    py = m_disturbance[3];
    intensity = 1.0f;
  } else if (m_buffet > 0.0f) {
    ax = m_params.buffetRotX;
    px = m_params.buffetRotXFreq;
    ay = m_params.buffetRotY;
    py = m_params.buffetRotYFreq;
    intensity = m_buffet;
  } else {
    m_shakeX = m_shakeY = m_shakePhaseX = m_shakePhaseY = 0.0f;
    return;
  }
  m_shakePhaseX += dt;
  m_shakePhaseY += dt;
  // px is used as a period: with 4, the peak comes at phase 1. A period of 0 switches the axis off
  // and avoids the division.
  m_shakeX = px > 0.0f ? std::sin(2.0f * kPi * m_shakePhaseX / px) * ax * intensity : 0.0f;
  m_shakeY = py > 0.0f ? std::sin(2.0f * kPi * m_shakePhaseY / py) * ay * (m_disturbance ? 1.0f : intensity) : 0.0f;
  zylib::CZyLocator r;
  r.m_mtxRotation.SetIdentity();
  r.RotateX(m_shakeX);
  r.RotateY(m_shakeY);
  pose.m_mtxRotation.Multiply(pose.m_mtxRotation, r.m_mtxRotation);
  const zylib::Matrix34 old = m_offset;
  // Collects the inverse of the shake in reverse order, so that multiplying a shaken pose by
  // m_offset gives the steady one again, even after several shakes in a frame.
  m_offset.Multiply(Transposed(r.m_mtxRotation), old);
  // Removes whole periods after the sine is taken, so the phase stays small and precise: 4.5 with
  // period 4 becomes 0.5.
  if (px > 0.0f && m_shakePhaseX > px) m_shakePhaseX -= std::floor(m_shakePhaseX / px) * px;
  if (py > 0.0f && m_shakePhaseY > py) m_shakePhaseY -= std::floor(m_shakePhaseY / py) * py;
}

// Replays the angles of the latest ApplyShake, so call it after that. The reticle and gun biases
// apply to the buffet only.
void COrv6FlightEnginePlayer::ShakeLocator(zylib::CZyLocator& locator, bool bReticle) const {
  const float s =
      m_disturbance ? 1.0f : (bReticle ? m_params.buffetRotBiasForReticle : m_params.buffetRotBiasForGun);
  locator.RotateX(m_shakeX * s);
  locator.RotateY(m_shakeY * s);
}

// Not a plain getter: while levelling it stores the shown deflection in m_levelPitchTrim, and
// afterwards adds that trim to the command so the surface does not jump.
float COrv6FlightEnginePlayer::GetElevator() {
  if (m_standardControl) return m_elevatorVisual;
  float a = m_command2[0];
  if (m_flags & (kLevelHeld | kLevelForced)) {
    // A pitch rate of pi/2 radians a second counts as full deflection; the larger of rate and
    // command is shown.
    const float r = m_bodyPitchRate * 0.6366198f;
    if (std::fabs(r) > std::fabs(a)) a = r;
    m_levelPitchTrim = a;
  } else if (m_levelPitchTrim != 0.0f) {
    a = m_levelPitchTrim + a;
  }
  return 0.7f * Clamp(a, -1.0f, 1.0f);
}

float COrv6FlightEnginePlayer::GetAileron() {
  if (m_standardControl) return m_aileronVisual;
  float a = m_command2[2];
  if (m_flags & (kLevelHeld | kLevelForced)) {
    // Here full deflection stands for pi radians a second, twice the rate used for the elevator.
    const float r = m_bodyRollRate * 0.3183099f;
    if (std::fabs(r) > std::fabs(a)) a = r;
    m_levelRollTrim = a;
  } else if (m_levelRollTrim != 0.0f) {
    a = m_levelRollTrim + a;
  }
  return 0.7f * Clamp(a, -1.0f, 1.0f);
}

void COrv6FlightEnginePlayer::GetAnimState(AircraftAnimState* pOut) {
  if (!pOut) return;
  pOut->elevator = GetElevator();
  pOut->rudder = m_command2[1] * 0.8f;
  pOut->aileron = GetAileron();
  pOut->afterburner = m_afterburner;
  pOut->airbrake = m_airbrakeDeploy;
  pOut->netThrottle = m_netThrottle;
  pOut->speed = m_speed;
  pOut->gearExtension = 0.0f;
  pOut->wheelPhase = m_spinPhase;
  pOut->powerSigned = m_powerSigned;
}

void COrv6FlightEnginePlayer::GetControlSurfaceState(ControlSurfaceState* pOut) {
  if (!pOut) return;
  pOut->netThrottle = m_netThrottle;
  pOut->elevator = GetElevator();
  pOut->aileron = GetAileron();
  pOut->rudder = m_command2[1] * 0.8f;
}

// Hands this frame's undo rotation to the next one and starts a fresh one. Code that needs
// m_offset, such as CaptureOffsetPose, must run before this.
void COrv6FlightEnginePlayer::ClearFrameOffsets(bool bKeepOffset) {
  if (bKeepOffset) {
    m_prevOffset = m_offset;
  } else {
    m_prevOffset.SetIdentity();
  }
  m_offset.SetIdentity();
  SetIdentityPose(m_poseCurrent);
  SetIdentityPose(m_poseDisplay);
}

// Uses the offset saved by ClearFrameOffsets, so it takes out the shake of the frame before, not
// the current one.
void COrv6FlightEnginePlayer::CapturePoses(const zylib::CZyLocator& current, const zylib::CZyLocator& display) {
  WithOffset(m_poseCurrent, current, m_prevOffset);
  WithOffset(m_poseDisplay, display, m_prevOffset);
}

// The copy is made first, so pOut keeps the artificial roll that standard control then removes
// from next.
void COrv6FlightEnginePlayer::CopyPose(zylib::CZyLocator& next, zylib::CZyLocator* pOut) const {
  if (pOut) pOut->Assign(next);
  if (m_standardControl) next.RotateZ(-GetArtificialRoll());
}

void COrv6FlightEnginePlayer::CaptureOffsetPose(const zylib::CZyLocator& pose) { WithOffset(m_poseOffset, pose, m_offset); }

void COrv6FlightEnginePlayer::CaptureRearPose(const zylib::CZyLocator& next) {
  m_poseRear.m_mtxRotation = next.m_mtxRotation;
  m_poseRear.RotateY(kPi);
  const COrv7Actor* pActor = m_owner ? m_owner->GetActor() : nullptr;
  zylib::Matrix44* pMatrix = nullptr;
  // If the attach point cannot be read or is not finite, the rear pose keeps its earlier position
  // and only its rotation is new.
  if (pActor && pActor->GetAttachPointRenderMatrix(0, &pMatrix, 377, -1, 0) == 1 && pMatrix) {
    const Vector4& p = pMatrix->row[3];
    if (std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) m_poseRear.m_vPosition = {p.x, p.y, p.z, 1.0f};
  }
}

void COrv6FlightEnginePlayer::ApplyMaxHp() {
  if (!m_owner) return;
  // The new maximum is set before the life is reset, so the reset runs with it in place.
  m_owner->m_life.SetMaxHp(m_params.maxHp);
  m_owner->m_life.Reset();
}

}  // namespace ORV
