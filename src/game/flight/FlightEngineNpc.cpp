/*
 * Steps one AI aircraft per frame: AI states leave stick, throttle and bank requests through the
 * setters and steering helpers, and Update turns them into rates, speed and a new pose. The limit
 * getters feed Update and raise the limits while the aircraft is catching up with the player.
 * Requests last one step, because Update clears the frame inputs and the yaw bias at its end, so
 * callers must set them again before each step. A spec must be set first, or Update only clears.
 */
#include "game/flight/FlightEngineNpc.h"

#include <cmath>

#include "core/math/Matrix.h"
#include "game/object/core/NpcFlightSpec.h"
#include "game/object/core/ObjWorld.h"
#include "game/object/core/PlayerPlaneReadings.h"
#include "game/flight/DfmTuning.h"
#include "game/flight/ObjDfm.h"
#include "game/object/core/ObjManager.h"

namespace ORV {

namespace {

constexpr float kTiny = 1.0f / 65536.0f;
// Kilometres an hour to metres a second: 900 km/h becomes 250 m/s. The spec stores speeds in km/h,
// while m_speed is in m/s.
constexpr float kKmh = 0.2777778f;
// Any one of these life flags is enough to let the brake take the speed down to 0 in Update.
constexpr uint32_t kDeadBits = 0x80007Fu;

// Positions of the screen block of the tuning table.
enum : int32_t {
  kMaxSpeedFactor = 2,
  kThrottleGain = 3,
  kBrakeGain = 4,
  kCatchUpRoll = 5,
  kCatchUpPitch = 6,
  kCatchUpYaw = 7,
  kPathEntryPitchRate = 14,
};

// No range check here, so pass only positions from the enum above.
float Screen(int32_t nPosition) { return GetDfmTuningTable().afScreen[nPosition]; }

// Returns 0 when both parts vanish, as the heading does when the nose points straight up or down
// and has no horizontal part.
float Atan2Tiny(float y, float x) {
  if (std::fabs(y) < kTiny && std::fabs(x) < kTiny) return 0.0f;
  return std::atan2(y, x);
}

float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

void SetIdentityPose(zylib::CZyLocator* p) {
  p->m_mtxRotation.SetIdentity();
  p->m_vPosition = {0.0f, 0.0f, 0.0f, 1.0f};
}

// Ramps a rate by accel x input x dt (sign s) and caps it at |limit x input| with the sign the
// ramp is heading to; zero input decays it by 0.8 each step.
void RampRate(float& rate, float input, float accel, float limit, float dt, float s) {
  if (input == 0.0f) {
    rate *= 0.8f;
    return;
  }
  rate += s * accel * input * dt;
  const float cap = limit * input;
  if (std::fabs(rate) > std::fabs(cap)) rate = s * cap;
}

}  // namespace

COrv7FlightEngineNpc::COrv7FlightEngineNpc() {
  SetIdentityPose(&m_pose);
  SetIdentityPose(&m_prevPose);
}

COrv7FlightEngineNpc::~COrv7FlightEngineNpc() {
  SetIdentityPose(&m_pose);
  SetIdentityPose(&m_prevPose);
}

bool COrv7FlightEngineNpc::IsFlat() const { return m_pSpec && (m_pSpec->uFlags & NpcFlightSpec::kFlatYaw) != 0; }

bool COrv7FlightEngineNpc::IsCatchingUp() const {
  const COrv7ObjBase* p = AircraftNpcByKind(m_owner);
  const IOrv7PlayerPlaneReadings& r = ObjWorld().GetPlayerPlaneReadings();
  return p && r.IsNpcMovingWithObj(p) && r.IsNpcFarFromMoveTarget(p);
}

// Update uses these three as accelerations, not as limits. A spec limit of 0.6 gives 1.2 normally,
// so full input reaches the limit in half a second; a flat-yaw aircraft gets 0.3 and needs two
// seconds. The catch-up factors do not enter here, so a raised limit takes longer to reach.
float COrv7FlightEngineNpc::GetRotRate0() { return m_pSpec ? m_pSpec->fPitchRateLimit * AccelFactor() : 0.0f; }
float COrv7FlightEngineNpc::GetRotRate1() { return m_pSpec ? m_pSpec->fRollRateLimit * AccelFactor() : 0.0f; }
float COrv7FlightEngineNpc::GetRotRate2() { return m_pSpec ? m_pSpec->fYawRateLimit * AccelFactor() : 0.0f; }

// Catching up is tested first and scales the spec's limit. The path-entry value, by contrast,
// replaces the limit outright, and here only while the player's DFM is in chase.
float COrv7FlightEngineNpc::GetPitchRateLimit() {
  if (!m_pSpec) return 0.0f;
  if (IsCatchingUp()) return m_pSpec->fPitchRateLimit * Screen(kCatchUpPitch);
  const COrv7ObjManager* pObjects = CurrentObjManager();
  COrv7ObjBase* pPlayer = pObjects ? pObjects->GetPlayerObj() : nullptr;
  const COrv7Obj_Dfm* pDfm = pPlayer ? pPlayer->GetDfm() : nullptr;
  if (pDfm && (pDfm->m_uFlags & COrv7Obj_Dfm::kChase) && m_owner && m_owner->IsOnPathEntry()) {
    return Screen(kPathEntryPitchRate);
  }
  return m_pSpec->fPitchRateLimit;
}

float COrv7FlightEngineNpc::GetRollRateLimit() {
  if (!m_pSpec) return 0.0f;
  return m_pSpec->fRollRateLimit * (IsCatchingUp() ? Screen(kCatchUpRoll) : 1.0f);
}

float COrv7FlightEngineNpc::GetYawRateLimit() {
  if (!m_pSpec) return 0.0f;
  return m_pSpec->fYawRateLimit * (IsCatchingUp() ? Screen(kCatchUpYaw) : 1.0f);
}

// Starts from the owner's current pose so that the first step continues from where the object
// stands. A null owner leaves the pose as it was.
void COrv7FlightEngineNpc::SetOwner(COrv7ObjBase* pOwner) {
  m_owner = pOwner;
  if (!pOwner) return;
  m_pose.m_mtxRotation = pOwner->m_current.m_mtxRotation;
  m_pose.m_vPosition = pOwner->m_current.m_vPosition;
}

void COrv7FlightEngineNpc::Reset() {
  COrv7FlightEngineBase::Reset();
  m_fPitchAngle = m_fYawAngle = m_fRollAngle = 0.0f;
  m_fYawBias = 0.0f;
  SetIdentityPose(&m_pose);
  SetIdentityPose(&m_prevPose);
}

namespace {
// A stick or throttle value that is not finite is refused: it reads as at rest.
float Finite(float v) { return std::isfinite(v) ? v : 0.0f; }
}  // namespace

// Throttle and brake exclude each other and the last call wins: even a throttle of 0 releases the
// brake.
void COrv7FlightEngineNpc::SetThrottleInput(float v) {
  m_throttleInput = ClampInput(Finite(v), 0.0f, 1.0f);
  m_brakeInput = 0.0f;
}

void COrv7FlightEngineNpc::SetBrakeInput(float v) {
  m_brakeInput = ClampInput(Finite(v), 0.0f, 1.0f);
  m_throttleInput = 0.0f;
}

void COrv7FlightEngineNpc::SetPitchInput(float v) { m_pitchInput = ClampInput(Finite(v), -1.0f, 1.0f); }
// An input of 3 ramps the rate three times as fast, but Update still clamps the result to the roll
// limit.
void COrv7FlightEngineNpc::SetRollInput(float v) { m_rollInput = Finite(v); }  // unclamped
void COrv7FlightEngineNpc::SetYawInput(float v) { m_yawInput = ClampInput(Finite(v), -1.0f, 1.0f); }

void COrv7FlightEngineNpc::RotateLocalPitch(float angle) {
  m_pose.RotateX(angle);
  m_fPitchAngle += angle;
}

void COrv7FlightEngineNpc::RotateLocalYaw(float angle) {
  m_pose.RotateY(angle);
  m_fYawAngle += angle;
}

void COrv7FlightEngineNpc::RotateLocalRoll(float angle) {
  m_pose.RotateZ(angle);
  m_fRollAngle += angle;
}

// Turns the three axes about the world's vertical and leaves the position alone. Unlike the local
// turns, it adds nothing to m_fYawAngle.
void COrv7FlightEngineNpc::RotateWorldYaw(float angle) {
  zylib::Matrix34 r;
  r.SetRotationY(angle);
  zylib::Matrix34& m = m_pose.m_mtxRotation;
  m.Multiply(r, m);  // rows x R
}

void COrv7FlightEngineNpc::Update(float dt) {
  if (!m_pSpec) {
    m_fYawBias = 0.0f;
    ClearFrameInputs();
    return;
  }
  const zylib::Matrix34& rot = m_pose.m_mtxRotation;
  const zylib::Vector4& right = rot.row[0];
  const zylib::Vector4& up = rot.row[1];
  const zylib::Vector4& fwd = rot.row[2];
  // The attitude is read before this step's turns, so it describes the pose at the start of the
  // step. The clamp keeps a forward axis that rounding has pushed past 1 from making asin return
  // NaN.
  m_attitude.x = -std::asin(Clamp(fwd.y, -1.0f, 1.0f));
  m_attitude.y = Atan2Tiny(fwd.x, fwd.z);
  m_attitude.z = Atan2Tiny(right.y, up.y);

  COrv7ObjBase* pNpc = AircraftNpcByKind(m_owner);
  const IOrv7PlayerPlaneReadings& npc = ObjWorld().GetPlayerPlaneReadings();
  const bool bFlat = IsFlat();

  // Roll.
  const float rollLimit = GetRollRateLimit();
  // A non-zero turn gain, such as RollToBank sets, hands the axis to the turn-toward method and
  // bypasses the input ramp. Pitch and yaw choose the same way, and the clamp afterwards bounds
  // both routes.
  if (m_rollTurnGain == 0.0f) {
    RampRate(m_rollRate, m_rollInput, GetRotRate1(), rollLimit, dt, -1.0f);
  } else {
    TurnRollToward(dt);
  }
  m_rollRate = Clamp(m_rollRate, -std::fabs(rollLimit), std::fabs(rollLimit));

  // Pitch.
  float pitchLimit = GetPitchRateLimit();
  // Wider than the test in GetPitchRateLimit: on path entry the table value applies here without a
  // chase, except to flat-yaw aircraft.
  if (m_owner && m_owner->IsOnPathEntry() && !bFlat) pitchLimit = Screen(kPathEntryPitchRate);
  if (m_pitchTurnGain == 0.0f) {
    RampRate(m_pitchRate, m_pitchInput, GetRotRate0(), pitchLimit, dt, -1.0f);
  } else {
    TurnPitchToward(dt);
  }
  m_pitchRate = Clamp(m_pitchRate, -std::fabs(pitchLimit), std::fabs(pitchLimit));

  // Yaw.
  const float yawLimit = GetYawRateLimit();
  if (m_yawTurnGain == 0.0f) {
    RampRate(m_yawRate, m_yawInput, GetRotRate2(), yawLimit, dt, 1.0f);
  } else {
    TurnYawToward(dt);
  }
  m_yawRate = Clamp(m_yawRate, -std::fabs(yawLimit), std::fabs(yawLimit));

  // Runs before m_prevPose is taken, so the previous pose already contains the bias turn.
  if (m_fYawBias != 0.0f) RotateWorldYaw(yawLimit * m_fYawBias * dt);

  const bool bFollowing = pNpc && IsMovingWithObject(pNpc) && !npc.IsNpcDfmOpponentOfAnyPlayer(pNpc);
  // Each branch bounds only its own side: throttle enforces the maximum and the speed cap, brake
  // the minimum. With neither input the speed stays as it is, even above a maximum that has just
  // dropped.
  if (std::fabs(m_throttleInput) >= kTiny) {
    const bool bBusy = pNpc && npc.IsNpcBusy(pNpc);
    const float gain = bFollowing && !bBusy ? Screen(kThrottleGain) : 1.0f;
    m_speed += m_pSpec->fAcceleration * m_throttleInput * dt * gain;
    if (m_speedCapOn != 0.0f && m_speed > m_speedCap) m_speed = m_speedCap;
    const bool bFast = pNpc && (IsAttackingPlayerClosely(pNpc) || bFollowing) && !bBusy;
    // With fMaxSpeed 1800 and a table factor of 1.2, the ceiling rises from 500 to 600 m/s.
    const float maximum = m_pSpec->fMaxSpeed * kKmh * (bFast ? Screen(kMaxSpeedFactor) : 1.0f);
    m_speed = std::fmin(m_speed, maximum);
  }
  if (std::fabs(m_brakeInput) >= kTiny) {
    const float gain = bFollowing ? Screen(kBrakeGain) : 1.0f;
    m_speed -= m_pSpec->fDeceleration * m_brakeInput * dt * gain;
    const bool bDying = m_owner && (m_owner->m_life.m_uFlags & kDeadBits) != 0;
    const float minimum = bDying ? 0.0f : m_pSpec->fMinSpeed * kKmh;
    m_speed = std::fmax(m_speed, minimum);
  }

  // Must come before the turns and the move below, which change m_pose in place.
  m_prevPose.Assign(m_pose);
  RotateLocalRoll(m_rollRate * dt);
  RotateLocalPitch(m_pitchRate * dt);
  // A flat-yaw aircraft turns about the world's vertical, so its bank does not tilt the turn.
  if (bFlat) {
    RotateWorldYaw(m_yawRate * dt);
  } else {
    RotateLocalYaw(m_yawRate * dt);
  }
  // Read after all the turns, so the aircraft advances along its new heading.
  const zylib::Vector4& f = m_pose.m_mtxRotation.row[2];
  m_pose.m_vPosition.x += f.x * m_speed * dt;
  m_pose.m_vPosition.y += f.y * m_speed * dt;
  m_pose.m_vPosition.z += f.z * m_speed * dt;

  m_fYawBias = 0.0f;
  ClearFrameInputs();
}

// ---- Steering helpers of the AI states.

void COrv7FlightEngineNpc::SetHeadingError(float fCommand, float fTargetHeading) {
  constexpr float kPi = 3.1415927f, kTwoPi = 6.2831855f;
  float e = fTargetHeading - m_fHeading;
  if (e > kPi) e -= kTwoPi;
  else if (e < -kPi) e += kTwoPi;
  m_fHeadingCommand = fCommand;
  m_fHeadingError = e;
}

bool COrv7FlightEngineNpc::RollToBank(float fGain, float fBank) {
  constexpr float kPi = 3.1415927f, kTwoPi = 6.2831855f, kTiny = 1.0f / 65536.0f;
  const float ry = m_pose.m_mtxRotation.row[0].y, uy = m_pose.m_mtxRotation.row[1].y;
  const float fCurrent = std::fabs(ry) < kTiny && std::fabs(uy) < kTiny ? 0.0f : std::atan2(ry, uy);
  float d = fBank - fCurrent;
  if (d > kPi) d -= kTwoPi;
  else if (d < -kPi) d += kTwoPi;
  // Stored even when the bank is already reached, so the hold keeps working on the remaining
  // difference.
  m_rollTurnGain = fGain;
  m_rollTurnAngle = d;
  // Tested on the wrapped difference, so a target near +-180 degrees is reached from either side.
  if (std::fabs(d) <= kHeadingTolerance) return true;
  SetRollInput(fGain);
  return false;
}

// Turns by rolling only. The sign of fCommand picks the side, not the sign of the error, so the
// caller must choose it to match.
bool COrv7FlightEngineNpc::SteerToHeading(float fCommand, float fTargetHeading) {
  SetHeadingError(fCommand, fTargetHeading);
  if (std::fabs(m_fHeadingError) <= kHeadingTolerance) return true;
  SetRollInput(fCommand);
  return false;
}

float COrv7FlightEngineNpc::GetRecordSpeed() const {
  return m_pSpeedRecord ? m_pSpeedRecord[3] * 0.2777778f : 166.66667f;
}

// At exactly the target speed nothing is stored, and an earlier target and flag remain.
void COrv7FlightEngineNpc::SetSpeedTarget(float fInput, float fTargetSpeed) {
  if (fTargetSpeed == m_speed) return;
  m_fSpeedTargetFlag = 1.0f;
  m_fSpeedTarget = fTargetSpeed;
  if (m_speed > fTargetSpeed) SetBrakeInput(fInput);
  else SetThrottleInput(fInput);
}

}  // namespace ORV
