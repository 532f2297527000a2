/*
 * Steps a helicopter's flight: Update turns the stick, yaw and collective inputs into velocity and
 * attitude and writes the outcome to the owner's next transform. Each step reads the pose back
 * into angles, moves pitch and roll along the speed curves, and builds the rotation anew from the
 * angles. m_velocity is held without the speed scale; the position step, the reported speed and
 * the scaled getters multiply m_speedScale back in. ApplyPitchOffset and ApplyLimits edit the same
 * next transform, so they belong after Update in a step. The limits also change m_velocity, which
 * carries ground and area contact into the following step.
 */
#include "game/flight/FlightEngineHeli.h"

#include <cmath>
#include <initializer_list>
#include <cstring>

#include "app/info/InfoTables.h"
#include "game/camera/CameraDirector.h"
#include "game/camera/CameraManager.h"
#include "game/object/core/HudRequests.h"
#include "game/mission/FlightMissionControl.h"
#include "game/mission/MissionData.h"
#include "game/mission/PlayMode.h"
#include "game/object/core/ObjBase.h"
#include "save/progression/SkillManager.h"

namespace ORV {
namespace {

using zylib::kTinyThreshold;
using zylib::Vector4;

constexpr float kPi = 3.14159265f;
constexpr float kDeg = 0.017453292f;
constexpr float A = COrv7FlightEnginePlayerHeli::kMaxBank;
constexpr float B = COrv7FlightEnginePlayerHeli::kMaxPitch;
constexpr float C = COrv7FlightEnginePlayerHeli::kRollCounterSwing;
constexpr float D = COrv7FlightEnginePlayerHeli::kPitchCounterSwing;

// Each point is a value followed by its key, and a negative key ends the row. Unfilled points are
// zero and would read as valid keys, so the explicit end point is needed. In the attitude rows the
// value is a turning speed in radians per second and the key is an angle travelled. Rows must stay
// in the order of the curve indexes.
const HeliCurvePoint kCurves[COrv7FlightEnginePlayerHeli::kCurveCount][6] = {
    {{0.0f, 0.0f}, {0.7f, 1.0f}, {1.0f, 2.0f}, {0.0f, -1.0f}},
    {{10 * kDeg, 0.0f}, {20 * kDeg, B * 0.5f}, {15 * kDeg, B}, {5 * kDeg, B + D * 0.7f}, {1 * kDeg, B + D}, {0, -1}},
    {{1 * kDeg, 0.0f}, {5 * kDeg, D * 0.2f}, {5 * kDeg, D * 0.5f}, {3 * kDeg, D * 0.7f}, {0.0f, D}, {0, -1}},
    {{1 * kDeg, 0.0f}, {9 * kDeg, C * 0.1f}, {10 * kDeg, C * 0.5f}, {9 * kDeg, C * 0.7f}, {0.0f, C}, {0, -1}},
    {{15 * kDeg, 0.0f}, {30 * kDeg, A * 0.5f}, {25 * kDeg, A + C * 0.5f}, {5 * kDeg, A + C * 0.8f}, {1 * kDeg, A + C},
     {0, -1}},
};

float Sign(float v) { return v < 0.0f ? -1.0f : 1.0f; }

// The result lies in (-pi, pi], so -pi itself comes back as pi. Infinite and NaN angles are
// returned unchanged, since stepping could never bring them into range.
float WrapPi(float a) {
  if (!std::isfinite(a)) return a;
  // A far angle is brought near first: stepping by 2 pi would not end where the step is below
  // the angle's precision.
  if (std::fabs(a) > 8.0f * kPi) a = std::remainder(a, 2.0f * kPi);
  while (a > kPi) a -= 2.0f * kPi;
  while (a <= -kPi) a += 2.0f * kPi;
  return a;
}

float Clamp(float v, float lo, float hi) { return v < lo ? lo : v > hi ? hi : v; }

// Moves v by -step (sign taken with v) and stops at 0.
float TowardZero(float v, float step) {
  // The step must carry the sign of v: v = -0.3 with step = -0.5 gives 0.2, which has crossed
  // zero, so 0 is returned.
  const float r = v - step;
  return (v >= 0.0f && r < 0.0f) || (v <= 0.0f && r > 0.0f) ? 0.0f : r;
}

// Positive pitch is nose down, because the sine is negated, and heading 0 looks along +z. The
// clamp keeps rounding just past 1 from making asin return NaN. With the nose straight up or down,
// heading and roll have no usable direction and read as 0.
void AnglesFromRows(const zylib::Matrix34& m, float* pPitch, float* pHeading, float* pRoll) {
  const Vector4& right = m.row[0];
  const Vector4& up = m.row[1];
  const Vector4& fwd = m.row[2];
  *pPitch = -std::asin(Clamp(fwd.y, -1.0f, 1.0f));
  *pHeading = std::fabs(fwd.x) < kTinyThreshold && std::fabs(fwd.z) < kTinyThreshold ? 0.0f : std::atan2(fwd.x, fwd.z);
  *pRoll = std::fabs(right.y) < kTinyThreshold && std::fabs(up.y) < kTinyThreshold ? 0.0f : std::atan2(right.y, up.y);
}

// Rebuilds a rotation from the angles AnglesFromRows reads out. The order of heading, pitch, roll
// matters: another order would give a different attitude for the same three angles.
void BuildRotation(zylib::CZyLocator* pLoc, float h, float p, float r) {
  pLoc->m_mtxRotation.SetIdentity();
  pLoc->RotateY(h);
  pLoc->RotateX(p);
  pLoc->RotateZ(r);
}

// Flattens an axis to the ground plane, turns it round and makes it unit length. A vertical axis
// has no horizontal part and yields the zero vector, so thrust along it adds nothing.
Vector4 HorizontalNegated(const Vector4& v) {
  Vector4 o = {-v.x, 0.0f, -v.z, 0.0f};
  const float len = std::sqrt(o.x * o.x + o.z * o.z);
  if (len > 0.0f) {
    o.x /= len;
    o.z /= len;
  }
  return o;
}

// The value is asked for without naming an effect, so it has to be read directly after the check
// for the same effect.
float SkillValue(int32_t nEffect, float fDefault) {
  COrv7SkillManager& s = COrv7SkillManager::Get();
  return s.CheckEffect(nEffect) ? s.GetEffectValue() : fDefault;
}

int32_t CurrentCameraNumber() {
  COrv7CameraManager* pManager = COrv7CameraManager::GetInstance();
  if (!pManager) return -1;
  const COrv7CameraDirector* pDirector = pManager->GetCurrentDirector();
  return pDirector ? pDirector->GetCameraNumber() : -1;
}

// Inside the rectangle's rotated frame within half its width and depth.
bool InRect(const COrv7FlightMissionControl::AreaRect& r, float x, float z) {
  // The offset is turned by the rectangle's angle so that the test can use plain half sizes;
  // points on the edge count as inside.
  const float c = std::cos(r.fAngle), s = std::sin(r.fAngle);
  const float dx = x - r.fX, dz = z - r.fZ;
  const float ox = dx * c - dz * s, oz = dx * s + dz * c;
  return std::fabs(ox) <= r.fWidth * 0.5f && std::fabs(oz) <= r.fDepth * 0.5f;
}

}  // namespace

// Interpolates with a cubic through the points, with slopes taken from the neighbouring values. On
// the steady-gain row, key 0.5 has y0 = 0, y1 = 0.7, m0 = 0.35, m1 = 0.5 and u = 0.5, giving about
// 0.331. Keys outside the row hold the end values.
float EvalHeliCurve(const HeliCurvePoint* t, float key) {
  int32_t n = 0;
  while (t[n].key >= 0.0f) ++n;
  if (n == 0) return 0.0f;
  // Written as a negated comparison so that a NaN key also takes the first value instead of
  // reaching the search.
  if (!(key > t[0].key)) return t[0].value;
  if (key >= t[n - 1].key) return t[n - 1].value;
  int32_t i = 1;
  while (i < n - 1 && key >= t[i].key) ++i;
  const float y0 = t[i - 1].value, y1 = t[i].value;
  // At either end of the row the missing neighbour is replaced by the segment's own end point,
  // which halves the slope there.
  const float yPrev = i >= 2 ? t[i - 2].value : y0;
  const float yNext = i + 1 < n ? t[i + 1].value : y1;
  const float m0 = (y1 - yPrev) * 0.5f;
  const float m1 = (yNext - y0) * 0.5f;
  const float u = (key - t[i - 1].key) / (t[i].key - t[i - 1].key);
  return y0 + u * m0 + u * u * (3.0f * (y1 - y0) - 2.0f * m0 - m1) + u * u * u * (2.0f * (y0 - y1) + m0 + m1);
}

const HeliCurvePoint* COrv7FlightEnginePlayerHeli::GetCurve(int32_t n) {
  return n >= 0 && n < kCurveCount ? kCurves[n] : nullptr;
}

COrv7FlightEnginePlayerHeli::COrv7FlightEnginePlayerHeli()
    : m_velocity{0, 0, 0, 0},
      m_direction{0, 0, 0, 0},
      m_acceleration{0, 0, 0, 0},
      m_stickRoll(0.0f),
      m_stickPitch(0.0f) {
  // Reset does not touch the parameters, so they are zeroed here. Reset also sets the speed scale
  // to 1, which the setters divide by.
  std::memset(&m_params, 0, sizeof(m_params));
  Reset();
}

COrv7FlightEnginePlayerHeli::~COrv7FlightEnginePlayerHeli() = default;

void COrv7FlightEnginePlayerHeli::SetSpeed(float fSpeed) {
  // Dividing by the scale makes the world speed come out as asked: speed 30 at scale 0.5 stores a
  // velocity of length 60, and Update moves by 60 * 0.5.
  m_velocity = {m_direction.x * fSpeed / m_speedScale, m_direction.y * fSpeed / m_speedScale,
                m_direction.z * fSpeed / m_speedScale, 0.0f};
  m_speed = fSpeed;
}

void COrv7FlightEnginePlayerHeli::ResetState() {
  if (m_owner) {
    const Vector4& f = m_owner->m_current.m_mtxRotation.row[2];
    m_direction = {f.x, f.y, f.z, 0.0f};
  } else {
    m_direction = {0.0f, 0.0f, 1.0f, 0.0f};
  }
  m_speed = 0.0f;
  m_velocity = {0, 0, 0, 0};
}

void COrv7FlightEnginePlayerHeli::Reset() {
  ResetState();
  m_acceleration = {0, 0, 0, 0};
  m_steadyTime = 0.0f;
  m_rollReturn = m_pitchReturn = 0.0f;
  m_pitchOffset = 0.0f;
  m_speedScale = 1.0f;
  m_yawScale = 1.0f;
  m_backwards = false;
  m_bodyLean = 0.0f;
  m_verticalAccel = 0.0f;
}

void COrv7FlightEnginePlayerHeli::SetDirection(const Vector4& v) {
  // Keeps the present speed, provided v has unit length. m_direction is left as it was until the
  // next Update derives it from the velocity.
  m_velocity = {v.x * m_speed / m_speedScale, v.y * m_speed / m_speedScale, v.z * m_speed / m_speedScale, 0.0f};
}

Vector4 COrv7FlightEnginePlayerHeli::GetScaledVelocity() const {
  return {m_velocity.x * m_speedScale, m_velocity.y * m_speedScale, m_velocity.z * m_speedScale, 0.0f};
}

void COrv7FlightEnginePlayerHeli::SetVelocity(const Vector4& v) {
  m_velocity = {v.x / m_speedScale, v.y / m_speedScale, v.z / m_speedScale, 0.0f};
}

Vector4 COrv7FlightEnginePlayerHeli::GetScaledAcceleration() const {
  return {m_acceleration.x * m_speedScale, m_acceleration.y * m_speedScale, m_acceleration.z * m_speedScale, 0.0f};
}

// Returns the next pitch from one of three modes: levelling out, swinging through level after a
// release, or following a held stick. wp only slows the swing; the other two modes ignore it.
float COrv7FlightEnginePlayerHeli::StepPitch(float p, float wp, bool bCentred, float dt) {
  const float P = m_pitchInput;
  // The tilt aimed for grows with the stick, up to 10 degrees at full input before the camera
  // factor.
  float O = std::fabs(P) * 10.0f * kDeg;
  if (CurrentCameraNumber() == 66) O *= m_params.cameraTiltFactor;
  const float G = EvalHeliCurve(kCurves[kSteadyGain], m_steadyTime) * 0.87266463f;
  if (bCentred && m_pitchReturn == 0.0f) {
    // The curve is keyed by the distance already covered from D towards level, so the turn starts
    // gently, speeds up and eases out. A step that would pass level ends exactly on 0.
    const float s = Sign(p);
    const float step = EvalHeliCurve(kCurves[kPitchLevel], D - s * p) * dt;
    return s * p <= step ? 0.0f : p - step * s;
  }
  if (bCentred) {
    // The nose passes through level to the counter angle that Update set at release. Clearing the
    // target on arrival hands the following steps to the levelling mode above.
    const float s = Sign(m_pitchReturn);
    p += EvalHeliCurve(kCurves[kPitchApproach], s * p + B) * wp * dt * s;
    if (s * p >= s * m_pitchReturn - kReachTolerance) {
      p = m_pitchReturn;
      m_pitchReturn = 0.0f;
    }
    return p;
  }
  if (O != 0.0f) {
    // The target has the opposite sign to the input, and the rate shrinks as it nears. With P =
    // -1, O at 10 degrees, p = 0 and the stick steady for 1 s, G and f are about 0.61, so pitch
    // grows by 0.61 rad/s; at 5 degrees the rate is half that.
    const float f = (O - (P >= 0.0f ? -p : p)) * G / O;
    if (f >= 0.0f) return p - P * f * dt;
  }
  // Reached when pitch is already past the target on its own side, or when only roll is held and O
  // is 0. Pitch then falls back to O without undershooting it.
  const float s = Sign(p);
  const float step = EvalHeliCurve(kCurves[kPitchApproach], B - s * p) * dt;
  return step >= s * p - O ? s * O : p - s * step;
}

// Works like StepPitch with the roll limits and curves: a target of 20 degrees at full stick,
// opposite in sign to the input, and no camera factor. The pending swing must be finished before
// levelling may start.
float COrv7FlightEnginePlayerHeli::StepRoll(float r, float wr, bool bCentred, float dt) {
  const float R = m_rollInput;
  const float O = std::fabs(R) * 0.34906584f;
  const float G = EvalHeliCurve(kCurves[kSteadyGain], m_steadyTime) * 0.87266463f;
  if (bCentred && m_rollReturn != 0.0f) {
    const float s = Sign(m_rollReturn);
    r += EvalHeliCurve(kCurves[kRollApproach], s * r + A) * wr * dt * s;
    if (s * r >= s * m_rollReturn - kReachTolerance) {
      r = m_rollReturn;
      m_rollReturn = 0.0f;
    }
    return r;
  }
  if (bCentred) {
    const float s = Sign(r);
    const float step = EvalHeliCurve(kCurves[kRollLevel], C - s * r) * dt;
    return s * r <= step ? 0.0f : r - step * s;
  }
  if (O != 0.0f) {
    const float f = (O - (R >= 0.0f ? -r : r)) * G / O;
    if (f >= 0.0f) return r - R * f * dt;
  }
  const float s = Sign(r);
  const float step = EvalHeliCurve(kCurves[kRollApproach], A - s * r) * dt;
  return s * r - O <= step ? s * O : r - s * step;
}

void COrv7FlightEnginePlayerHeli::Update(float fRawDt) {
  // 1. Time step: the median of this engine's recent raw times. A time that is not finite or
  // negative is refused (0). Until the filter holds all its samples it holds back: the step is
  // at most the median with the missing samples counted as 60 Hz frames, so a long first frame
  // is filtered like a later one.
  m_timeFilter.Push(std::isfinite(fRawDt) && fRawDt > 0.0f ? fRawDt : 0.0f);
  float dt = m_timeFilter.GetMedian();
  if (m_timeFilter.GetFilled() < kTimeSamples) {
    // The missing samples are added to a copy, so the nominal steps never enter the real history.
    COrv7SampleFilter full = m_timeFilter;
    while (full.GetFilled() < kTimeSamples) full.Push(kNominalStep);
    dt = std::fmin(dt, full.GetMedian());
  }
  m_fStepTime = dt;
  // Inputs that are not finite are refused: they read as at rest.
  for (float* p : {&m_pitchInput, &m_rollInput, &m_yawInput, &m_throttleInput, &m_brakeInput})
    if (!std::isfinite(*p)) *p = 0.0f;

  // 2. Pose.
  zylib::Matrix34 pose;
  // Without a pose from the helicopter owner the step runs from identity, that is level and
  // heading along +z.
  pose.SetIdentity();
  if (m_owner && (m_owner->IsPlayer() || m_owner->IsBot()) && m_pHeliOwner) {
    if (const zylib::CZyLocator* pPose = m_pHeliOwner->GetHeliFlightPose()) pose = pPose->m_mtxRotation;
  }
  float pitch, heading, roll;
  AnglesFromRows(pose, &pitch, &heading, &roll);
  m_attitude.x = pitch;
  m_attitude.y = heading;
  m_attitude.z = roll;
  // ApplyPitchOffset adds the offset to the finished transform, so it is taken out again before
  // the dynamics; otherwise it would pile up step after step.
  float p = pitch - m_pitchOffset;
  float r = roll;
  const float h = heading;

  // 3. Frames.
  const Vector4 fwd = HorizontalNegated(pose.row[2]);
  // Both frame vectors point backwards along their axes, which is why forward thrust needs a
  // negative pitch input and sideways thrust negates its factor.
  const Vector4 side = HorizontalNegated(pose.row[0]);
  // Kept from before any change, because both accelerations below are differences against it.
  const Vector4 prev = m_velocity;
  const float speed0 = m_velocity.Length3();

  // 4. Stick.
  float rn = 0.0f, pn = 0.0f;
  if (std::fabs(m_rollInput) >= kTinyThreshold || std::fabs(m_pitchInput) >= kTinyThreshold) {
    const float len = std::sqrt(m_rollInput * m_rollInput + m_pitchInput * m_pitchInput);
    rn = m_rollInput / len;
    pn = m_pitchInput / len;
  }
  // The stick counts as steady while its direction turns no faster than one full turn per second,
  // or 6 degrees in a 1/60 s step. A centred stick has a zero direction, which gives a dot product
  // of 0 and an angle of 90 degrees, so at ordinary step times it restarts the clock.
  if (std::acos(Clamp(rn * m_stickRoll + m_stickPitch * pn, -1.0f, 1.0f)) <= dt * 2.0f * kPi) {
    m_steadyTime = m_steadyTime + dt > 2.0f ? 2.0f : m_steadyTime + dt;
  } else {
    m_steadyTime = 0.0f;
  }
  const bool bCentred = rn == 0.0f && pn == 0.0f;
  // True only in the step where the stick is let go, as m_stickRoll and m_stickPitch still hold
  // the previous direction; they must be updated after this test. The swing scales with the tilt
  // at release: a roll of A / 2 gives a return target of -C / 2.
  if ((m_stickRoll != 0.0f || m_stickPitch != 0.0f) && bCentred) {
    m_rollReturn = -(r / A) * C;
    m_pitchReturn = -(p / B) * D;
  }
  m_stickRoll = rn;
  m_stickPitch = pn;

  // 5. Yaw rate.
  if (m_yawTurnGain == 0.0f) {
    const float before = m_yawRate;
    // Drag grows with the square of the rate, so a held input settles where drag equals
    // acceleration: yawAccel 2 with yawDrag 0.5 levels off at a rate of 2. Drag that would reverse
    // the turn within one step stops it instead.
    m_yawRate -= std::fmax(m_params.yawDrag, 0.0f) * Sign(before) * before * before * dt;
    if ((before > 0.0f && m_yawRate < 0.0f) || (before < 0.0f && m_yawRate > 0.0f)) m_yawRate = 0.0f;
    if (m_yawInput == 0.0f) {
      m_yawRate = TowardZero(m_yawRate, m_params.yawBraking * Sign(m_yawRate) * dt);
    } else {
      m_yawRate += m_params.yawAccel * m_yawInput * dt;
    }
  } else {
    TurnYawToward(dt);
  }

  // 6. Heading frame (x sideways, z forward).
  float hn = 0.0f;
  if (m_owner) {
    const Vector4& nf = m_owner->m_next.m_mtxRotation.row[2];
    if (std::fabs(nf.x) >= kTinyThreshold || std::fabs(nf.z) >= kTinyThreshold) hn = std::atan2(nf.x, nf.z);
  }
  const float ch = std::cos(hn), sh = std::sin(hn);
  // Turns world velocity into the heading frame. Facing +x, with heading at 90 degrees, a velocity
  // of (10, 0, 0) becomes x = 0, z = 10.
  Vector4 v = {m_velocity.x * ch - m_velocity.z * sh, m_velocity.y, m_velocity.x * sh + m_velocity.z * ch, 0.0f};
  Vector4 n = {0, 0, 0, 0};
  if (!v.IsZero3()) {
    n = v;
    n.Normalize3();
  }
  // A part that is a negligible share of the motion is dropped, so rounding left by the rotation
  // does not linger as drift.
  if (std::fabs(n.x) < kTinyThreshold) v.x = 0.0f;
  if (std::fabs(n.z) < kTinyThreshold) v.z = 0.0f;

  // 7. Drag: it slows each part at most to rest, and a coefficient below zero drags nothing
  // (a large step would swing the speed ever wider, a negative one grow it without bound).
  const float sq = speed0 * speed0 * dt;
  v.x = TowardZero(v.x, std::fmax(m_params.sideDrag, 0.0f) * n.x * sq);
  v.y = TowardZero(v.y, std::fmax(m_params.verticalDrag, 0.0f) * n.y * sq);
  v.z = TowardZero(v.z, std::fmax(m_params.forwardDrag, 0.0f) * n.z * sq);

  // 8. Braking.
  if (m_pitchInput == 0.0f) v.z = TowardZero(v.z, m_params.forwardBraking * n.z * dt);
  // Braking acts on an axis only while its own input is at rest, and n gives it the sign
  // TowardZero needs.
  if (m_rollInput == 0.0f) v.x = TowardZero(v.x, m_params.sideBraking * n.x * dt);
  if (m_throttleInput == 0.0f && m_brakeInput == 0.0f) v.y = TowardZero(v.y, m_params.verticalBraking * n.y * dt);

  // 9. Return weights, then back to the world frame.
  float wp = 0.0f, wr = 0.0f;
  // The weights split the release swing between pitch and roll by the direction of travel: v.x = 3
  // and v.z = 9 give wp = 0.75 and wr = 0.25. At rest the present tilt decides instead, and if
  // that is zero too both stay 0, which avoids dividing by zero.
  const float sumV = std::fabs(v.x) + std::fabs(v.z);
  if (sumV > 0.0f) {
    wp = std::fabs(v.z) / sumV;
    wr = std::fabs(v.x) / sumV;
  } else if (std::fabs(r) + std::fabs(p) > 0.0f) {
    wp = std::fabs(p) / (std::fabs(r) + std::fabs(p));
    wr = std::fabs(r) / (std::fabs(r) + std::fabs(p));
  }
  // The inverse of the turn in step 6, using the same sine and cosine.
  m_velocity = {v.x * ch + v.z * sh, v.y, -v.x * sh + v.z * ch, 0.0f};

  // 10. Cyclic thrust.
  const float g = SkillValue(34, 1.0f);
  const float P = m_pitchInput;
  if (P != 0.0f) {
    const float k = (P < 0.0f ? m_params.forwardAccel : m_params.backwardAccel) * g * P * dt;
    m_velocity.x += fwd.x * k;
    m_velocity.z += fwd.z * k;
  }

  // 11. Pitch attitude.
  if (m_pitchTurnGain == 0.0f) {
    p = StepPitch(p, wp, bCentred, dt);
  } else {
    TurnPitchToward(dt);
    p = WrapPi(p + m_pitchRate * dt);
  }

  // 12. Roll.
  if (m_rollInput != 0.0f) {
    // The minus sign cancels the one in side, so a positive roll input pushes along the pose's row
    // 0.
    const float k = -(m_params.sideAccel * g * m_rollInput * dt);
    m_velocity.x += side.x * k;
    m_velocity.z += side.z * k;
  }
  r = StepRoll(r, wr, bCentred, dt);

  // 13. Collective.
  if (m_throttleInput != 0.0f) {
    m_velocity.y += m_params.climbAccel * m_throttleInput * dt;
  } else if (m_brakeInput != 0.0f) {
    m_velocity.y -= m_params.descentAccel * m_brakeInput * dt;
  }
  // A smoothed change of vertical speed per step, not per second; each step closes half of the gap
  // to the newest change.
  m_verticalAccel += ((m_velocity.y - prev.y) - m_verticalAccel) * 0.5f;

  // 14. Speed scale.
  const float target = SkillValue(33, 1.0f);
  const bool bSnap = m_pHeliOwner && m_pHeliOwner->IsHeliSnapActive();
  if (m_params.speedScaleRampTime > 0.0f) {
    // The ramp time is the time for the full way between the two scales: from 0.4 to 1.0 in 2 s
    // with dt = 0.1 moves the scale by 0.03 a step.
    const float ramp = (target - m_params.slowSpeedScale) / m_params.speedScaleRampTime * dt;
    if (bSnap) {
      const float s = m_speedScale - ramp;
      m_speedScale = s > m_params.slowSpeedScale ? s : m_params.slowSpeedScale;
    } else {
      const float s = m_speedScale + ramp;
      m_speedScale = s < target ? s : target;
    }
  } else {
    m_speedScale = bSnap ? m_params.slowSpeedScale : target;
  }
  // The scale stays between its two ends: a record whose slow scale is above the full one, or
  // whose ramp time is all but zero, would otherwise ramp it away without bound.
  m_speedScale =
      Clamp(m_speedScale, std::fmin(m_params.slowSpeedScale, target), std::fmax(m_params.slowSpeedScale, target));

  // 15. Report.
  if (m_owner) {
    const zylib::Matrix34& cur = m_owner->m_current.m_mtxRotation;
    // Speed is measured in the plane of the owner's right and forward axes, so motion along its up
    // axis does not count.
    const float lx = m_velocity.Dot3(cur.row[0]);
    const float lz = m_velocity.Dot3(cur.row[2]);
    m_speed = std::sqrt(lx * lx + lz * lz) * m_speedScale;
    m_backwards = lz < 0.0f;
  }
  const float len = m_velocity.Length3();
  // At rest the last direction is kept, so SetSpeed still has one to work along.
  if (len > 0.0f) m_direction = {m_velocity.x / len, m_velocity.y / len, m_velocity.z / len, 0.0f};
  if (dt > 0.0f) {
    m_acceleration = {(m_velocity.x - prev.x) / dt, (m_velocity.y - prev.y) / dt, (m_velocity.z - prev.z) / dt, 0.0f};
  } else {
    m_acceleration = {0, 0, 0, 0};
  }

  // 16. Move the owner's next transform.
  if (m_owner) {
    // The move is added to whatever position m_next already holds, so that must be the starting
    // position when Update is called.
    Vector4& pos = m_owner->m_next.m_vPosition;
    pos.x += m_velocity.x * m_speedScale * dt;
    pos.y += m_velocity.y * m_speedScale * dt;
    pos.z += m_velocity.z * m_speedScale * dt;
    pos.w = 1.0f;
    BuildRotation(&m_owner->m_next, WrapPi(h + m_yawRate * dt * m_yawScale), p, r);
  }

  // 17, 18.
  UpdateBodyLean(dt);
  // Comes last because the body lean still reads the pitch input.
  ClearFrameInputs();
}

void COrv7FlightEnginePlayerHeli::UpdateBodyLean(float dt) {
  const float a = m_pitchInput;
  // The lean aimed for is -1 with the stick at rest, 0 at full positive input, and rises to 1 at
  // full negative input; -0.5 gives 0. The lean moves towards it at 0.5 per second, so the way
  // from -1 to 1 takes 4 s.
  const float b = a >= 0.0f ? a - 1.0f : -1.0f - 2.0f * a;
  m_bodyLean = Clamp(m_bodyLean + 0.5f * dt * (b > m_bodyLean ? 1.0f : -1.0f), -1.0f, 1.0f);
}

void COrv7FlightEnginePlayerHeli::ApplyPitchOffset(float x) {
  // Stored even without an owner, because Update subtracts it from the pose it reads.
  m_pitchOffset = x;
  if (!m_owner) return;
  float p, h, r;
  AnglesFromRows(m_owner->m_next.m_mtxRotation, &p, &h, &r);
  BuildRotation(&m_owner->m_next, h, p + x, r);
}

void COrv7FlightEnginePlayerHeli::ApplyLimits(float dt) {
  if (!m_owner) return;
  // Whichever height limit runs last wins where they conflict: the ground under mission rules, the
  // ceiling otherwise. The area check changes only horizontal position and velocity, so it can
  // follow either.
  if (COrv7PlayMode::IsMissionRules()) {
    ApplyCeiling();
    ApplyGroundClearance(dt);
  } else {
    ApplyGroundClearance(dt);
    ApplyCeiling();
  }
  ApplyMissionArea();
}

void COrv7FlightEnginePlayerHeli::ApplyCeiling() {
  float limit = 10000.0f;
  if (const COrv7MissionData* pData = COrv7MissionData::GetInstance()) {
    // A ceiling of zero or less counts as not set and leaves the default of 10000.
    if (pData->GetCeiling() > 0.0f) limit = pData->GetCeiling();
  }
  COrv7SkillManager& skills = COrv7SkillManager::Get();
  if (skills.CheckEffect(45)) limit += skills.GetEffectValue();
  float& y = m_owner->m_next.m_vPosition.y;
  if (y > limit) y = limit;
}

void COrv7FlightEnginePlayerHeli::ApplyGroundClearance(float dt) {
  float& y = m_owner->m_next.m_vPosition.y;
  const float y0 = y;
  const float ground = COrv7ObjBase::GetGroundHeight(m_owner->m_next.m_vPosition);
  const bool bPlayer = m_owner->IsPlayer() && m_pHeliOwner;
  // The bands below measure from the cached height where there is a helicopter owner, while the
  // final floor measures from the ground height just looked up; the two can differ.
  const float ref = m_pHeliOwner ? m_pHeliOwner->GetHeliCachedGroundHeight() : ground;
  const float m = bPlayer ? m_pHeliOwner->GetHeliMinGroundClearance() : 3.0f;
  const bool bExempt = bPlayer && m_pHeliOwner->IsHeliBandExempt();
  if (y - ref < m) {
    // Takes the higher of a climb at 10 units per second and the minimum itself. With ref = 100, m
    // = 3, y = 101 and dt = 0.1 the climb reaches only 102, so y becomes 103.
    const float up = y + 10.0f * dt;
    y = up > ref + m ? up : ref + m;
    m_velocity.y = 0.0f;
  } else if (y - ref < 7.0f && !bExempt) {
    // Here the lower of the two is taken, so the lift is gradual and stops at 7 above ref: y = 104
    // with dt = 0.1 becomes 105.
    const float up = y + 10.0f * dt;
    y = up < ref + 7.0f ? up : ref + 7.0f;
    m_velocity.y = 0.0f;
  } else if (y - ref < 20.0f && m_velocity.y < 0.0f) {
    // Softens a descent near the ground. The cut is 10 percent per call, whatever the step time.
    m_velocity.y *= 0.9f;
  }
  float floor = 7.0f;
  if (COrv7PlayMode::IsOnline()) {
    const int32_t nMission = COrv7PlayMode::GetCurrentMissionId();
    if (nMission >= 0 && COrv7MissionInformation::GetInstance().GetPlayType(nMission) == 1) floor = 18.0f;
  }
  // Tests the height on entry, so a lift made by the bands above does not prevent it, and the
  // result replaces theirs.
  if (y0 - ground < floor) {
    y = ground + floor;
    m_velocity.y = 0.0f;
  }
}

void COrv7FlightEnginePlayerHeli::ApplyMissionArea() {
  const COrv7FlightMissionControl* pControl = COrv7FlightMissionControl::GetCurrent();
  if (!pControl) return;
  Vector4& next = m_owner->m_next.m_vPosition;
  const Vector4& cur = m_owner->m_current.m_vPosition;
  if (!pControl->IsInsideArea(next.x, next.z)) {
    COrv7FlightMissionControl::AreaRect box;
    const COrv7FlightMissionControl::AreaRect* pRect = nullptr;
    if (pControl->GetAreaRectCount() > 0) {
      for (int32_t i = 0; i < pControl->GetAreaRectCount() && !pRect; ++i) {
        const COrv7FlightMissionControl::AreaRect* pTry = pControl->GetAreaRect(i);
        // The first rectangle holding the current position is used, so the craft is held at the
        // edge of the one it is in rather than moved to another.
        if (InRect(*pTry, cur.x, cur.z)) pRect = pTry;
      }
      if (!pRect) {
        // With the current position in no rectangle there is no edge to slide along, so the
        // horizontal move is cancelled and the slowing below is skipped too.
        next.x = cur.x;
        next.z = cur.z;
        return;
      }
    } else {
      const float* b = pControl->m_afAreaBounds;
      // The bounds are low x, low z, high x, high z: -100, -50, 100, 150 gives centre (0, 50) and
      // a 200 by 200 box with no rotation.
      box = {(b[0] + b[2]) * 0.5f, (b[1] + b[3]) * 0.5f, b[2] - b[0], b[3] - b[1], 0.0f};
      pRect = &box;
    }
    const float c = std::cos(pRect->fAngle), s = std::sin(pRect->fAngle);
    const float dx = next.x - pRect->fX, dz = next.z - pRect->fZ;
    // The half sizes are 0.005 short of the edge, so that rounding in the turn back to world axes
    // does not put the point outside again.
    const float hw = (pRect->fWidth - 0.01f) * 0.5f, hd = (pRect->fDepth - 0.01f) * 0.5f;
    // Clamping in the rectangle's own frame stops only the part of the move that crosses the edge;
    // motion along the edge goes on.
    const float ox = Clamp(dx * c - dz * s, -hw, hw);
    const float oz = Clamp(dx * s + dz * c, -hd, hd);
    next.x = pRect->fX + ox * c + oz * s;
    next.z = pRect->fZ - ox * s + oz * c;
    const float mx = next.x - cur.x, mz = next.z - cur.z;
    m_speed = std::sqrt(mx * mx + mz * mz);
  }
  // Looks one second ahead at the present velocity and slows the craft by a tenth per call before
  // it reaches the edge. Bots are slowed as well, but only the player gets the message.
  if (!pControl->IsInsideArea(cur.x + m_velocity.x * m_speedScale, cur.z + m_velocity.z * m_speedScale)) {
    m_velocity.x *= 0.9f;
    m_velocity.z *= 0.9f;
    if (m_owner->IsPlayer()) {
      RequestHudMessage(5);
    }
  }
}

}  // namespace ORV
