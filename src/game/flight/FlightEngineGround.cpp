// The player flight engine on the ground: landing approach and roll, rollout, take-off run, the
// gear, ground height and wheel contact, flare and rotation pitch, ground alignment, the
// ground-contact crash and the collision response.
#include <cmath>

#include "game/effect/Effect.h"
#include "engine/model/Actor.h"
#include "game/object/core/ArmsImpactData.h"
#include "game/camera/CameraDdDirector.h"
#include "game/flight/FlightEnginePlayer.h"
#include "game/mission/MissionManager.h"
#include "game/object/core/ObjManager.h"
#include "game/object/core/ObjWorld.h"
#include "game/object/core/PlayerPlaneReadings.h"
#include "physics/CollisionWorld.h"
#include "sound/Sound.h"

namespace ORV {

namespace {

using zylib::Vector4;

constexpr float kPi = 3.14159265f;
constexpr float kTiny = zylib::kTinyThreshold;

float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
float Length3(const Vector4& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
bool IsZero3(const Vector4& v) { return std::fabs(v.x) < kTiny && std::fabs(v.y) < kTiny && std::fabs(v.z) < kTiny; }
bool IsFinite3(const Vector4& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// A vector too short to give a direction is returned unchanged, so callers must not count on unit
// length.
Vector4 Normalised(const Vector4& v) {
  const float n = Length3(v);
  if (n < kTiny) return v;
  return {v.x / n, v.y / n, v.z / n, 0.0f};
}

// Rounding can push the product of two unit vectors just past 1, where acos would give NaN; hence
// the clamp.
float AngleBetween(const Vector4& a, const Vector4& b) {
  const Vector4 na = Normalised(a);
  const Vector4 nb = Normalised(b);
  return std::acos(Clamp(na.x * nb.x + na.y * nb.y + na.z * nb.z, -1.0f, 1.0f));
}

// The object when it is a player plane (kinds 3, 5 and 6), else null.
COrv7ObjBase* AsPlane(COrv7ObjBase* pObj) { return PlayerPlaneByKind(pObj); }
const IOrv7PlayerPlaneReadings& Plane() { return ObjWorld().GetPlayerPlaneReadings(); }

COrv7ObjBase* PlayerObject() {
  COrv7ObjManager* pManager = CurrentObjManager();
  return pManager ? pManager->GetPlayerObj() : nullptr;
}

// A ground height that counts: finite and above the collision world's no-terrain value.
bool IsGroundHeight(float h) { return std::isfinite(h) && h > COrv7CollisionWorld::kNoHit; }

// The transpose: the inverse of a rotation.
zylib::Matrix34 Transposed(const zylib::Matrix34& m) {
  zylib::Matrix34 t;
  t.row[0] = {m.row[0].x, m.row[1].x, m.row[2].x, 0.0f};
  t.row[1] = {m.row[0].y, m.row[1].y, m.row[2].y, 0.0f};
  t.row[2] = {m.row[0].z, m.row[1].z, m.row[2].z, 0.0f};
  return t;
}

// Row-vector convention: x, y and z scale rows 0, 1 and 2, so row 2 is the model's forward axis in
// world space. The translation plays no part.
Vector4 Rotated(const zylib::Matrix34& m, const Vector4& v) {
  return {v.x * m.row[0].x + v.y * m.row[1].x + v.z * m.row[2].x,
          v.x * m.row[0].y + v.y * m.row[1].y + v.z * m.row[2].y,
          v.x * m.row[0].z + v.y * m.row[1].z + v.z * m.row[2].z, 0.0f};
}

// A model-space attachment point of the object's actor; the origin when it is missing.
Vector4 AttachPoint(const COrv7ObjBase* pObj, int32_t nSlot, int32_t nKey) {
  // A non-finite point also becomes the origin, so the wheel code sees a zero offset instead of
  // NaN.
  const COrv7Actor* pActor = pObj ? pObj->GetActor() : nullptr;
  zylib::Matrix44* pMatrix = nullptr;
  if (!pActor || pActor->GetAttachPointMatrix(nSlot, &pMatrix, nKey, -1, 0) != 1 || !pMatrix) {
    return {0.0f, 0.0f, 0.0f, 0.0f};
  }
  const Vector4 p = {pMatrix->row[3].x, pMatrix->row[3].y, pMatrix->row[3].z, 0.0f};
  return IsFinite3(p) ? p : Vector4{0.0f, 0.0f, 0.0f, 0.0f};
}

// The previous offset times the inverse of a rotation just applied, so that the next step starts
// from the pose before it.
void UndoInto(zylib::Matrix34& offset, const zylib::Matrix34& applied) {
  const zylib::Matrix34 inverse = Transposed(applied);
  const zylib::Matrix34 old = offset;
  offset.Multiply(inverse, old);
}

}  // namespace

// Sets the intent only. The aircraft stays airborne until CheckGroundContact finds a wheel on the
// ground and adds kOnGround.
void COrv6FlightEnginePlayer::StartLandingApproach() {
  m_flags |= kGearDown | kLandingApproach;
  m_gearDownRequest = 1;
  m_rollDistance = m_groundTimeTotal = 0.0f;
}

// Starts already on the ground and at rest, so no wheel contact is needed. The zeroed ground time
// also starts the camera hand-over weight in TakeoffRunStep at 0.
void COrv6FlightEnginePlayer::StartTakeoff(float fClimbOutAltitude) {
  m_flags |= kGearDown | kOnGround | kTakeoffRun;
  m_gearDownRequest = 1;
  SetSpeed(0.0f);
  m_throttleSmooth = m_brakeSmooth = 0.0f;
  m_climbOutAltitude = fClimbOutAltitude;
  m_rollDistance = m_groundTimeTotal = 0.0f;
  m_crashPrevention.m_flags |= COrv7FlightAssistAirCrashPrevention::kLowAltitudeMode;
}

bool COrv6FlightEnginePlayer::IsStoppedOnGround() const { return (m_flags & kOnGround) && m_speed < 2.7777777f; }

// Compares the world altitude, not the height above ground, with the value given to StartTakeoff.
bool COrv6FlightEnginePlayer::HasClimbedOut() const {
  if (m_flags & kOnGround) return false;
  return m_owner && m_owner->m_next.m_vPosition.y > m_climbOutAltitude;
}

// Records a request and keeps the up and down requests exclusive; the flight flags are not touched
// here.
void COrv6FlightEnginePlayer::SetGearLever(bool bDown, bool bInstant) {
  m_gearDownRequest = bDown ? 1 : 0;
  m_gearUpRequest = bDown ? 0 : 1;
  m_gearInstant = bInstant ? 1 : 0;
}

// While the flag is set, GroundCrashCheck returns at once and ground contact costs no damage.
void COrv6FlightEnginePlayer::SetInLandingZone(bool bIn) {
  if (bIn) {
    m_flags |= kInLandingZone;
  } else {
    m_flags &= ~kInLandingZone;
  }
}

void COrv6FlightEnginePlayer::UpdateHeightAboveGround() {
  if (!m_owner) {
    m_heightAboveGround = 0.0f;
    return;
  }
  const Vector4& pos = m_owner->m_next.m_vPosition;
  float h = COrv7CollisionWorld::kNoHit;
  const COrv7ObjBase* pPlane = AsPlane(m_owner);
  const float cached = pPlane ? Plane().GetCachedGroundHeight(pPlane) : COrv7CollisionWorld::kNoHit;
  // The plane's cached height is preferred when plausible. A NaN fails both comparisons and so
  // leads to the collision query.
  if (cached >= -10.0f && cached <= 9999.0f) {
    h = cached;
  } else if (IsFinite3(pos)) {
    h = COrv7CollisionWorld::QueryGroundHeight(pos);
  }
  // A missing or non-finite height is no ground.
  if (!IsGroundHeight(h) || !std::isfinite(pos.y)) {
    // Height 0 here means unknown, not touching, so readers must test kNoGroundHeight first.
    m_flags |= kNoGroundHeight;
    m_heightAboveGround = 0.0f;
    return;
  }
  m_flags &= ~kNoGroundHeight;
  // At altitude 120 over ground at 95 the height is 25.
  m_heightAboveGround = pos.y - h;
}

// Gives the wheel's offset from the aircraft's origin, turned into world axes but not moved to the
// world position. Index 0 is the front wheel, 1 and 2 the rear ones; a bad index or no owner gives
// zero.
void COrv6FlightEnginePlayer::GetWheelPoint(Vector4* pOut, int32_t nIndex) const {
  if (!pOut) return;
  *pOut = {0.0f, 0.0f, 0.0f, 0.0f};
  if (!m_owner || nIndex < 0 || nIndex > 2) return;
  *pOut = Rotated(m_owner->m_next.m_mtxRotation, AttachPoint(m_owner, 5, 73 + nIndex));
}

bool COrv6FlightEnginePlayer::HasWheelContact() const {
  if ((m_flags & kNoGroundHeight) || !m_owner) return false;
  for (int32_t i = 0; i < 3; ++i) {
    Vector4 w;
    GetWheelPoint(&w, i);
    // A wheel 2 below the origin touches once the origin is 2 or less above the ground: -2 + 1.9
    // is below 0.
    if (w.y + m_heightAboveGround <= 0.0f) return true;
  }
  return false;
}

// Moves the ground phases on, one change per call: approach to touchdown, then to rollout once
// slow, or to the take-off run when on the ground in neither phase. With the gear flag clear
// nothing changes.
void COrv6FlightEnginePlayer::CheckGroundContact(float /*dt*/) {
  if (!(m_flags & kGearDown)) return;
  if ((m_flags & (kLandingApproach | kOnGround)) == (kLandingApproach | kOnGround) && m_speed < 2.7777777f) {
    // kRollout replaces kLandingApproach while kOnGround stays, so the last line of this method
    // does not take a stopped aircraft for one taking off.
    m_flags = (m_flags & ~kLandingApproach) | kRollout;
    return;
  }
  if (!(m_flags & kOnGround)) {
    // Outside a landing approach or an air-strike run the gear goes up; an approach keeps it.
    if (!(m_flags & kLandingApproach) && !IsPlayerInAsmRun()) {
      m_flags &= ~(kGearDown | kLandingApproach);
      return;
    }
    const COrv7ObjBase* pPlane = AsPlane(m_owner);
    if (!HasWheelContact() || (pPlane && Plane().IsTouchdownDisabled(pPlane))) return;
    m_flags |= kOnGround;
    // Airborne shake and disturbance end at touchdown, so they do not carry on into the ground
    // roll.
    m_shakeX = m_shakeY = m_shakePhaseX = m_shakePhaseY = 0.0f;
    m_disturbance = nullptr;
    return;
  }
  if (!(m_flags & (kLandingApproach | kRollout))) m_flags |= kTakeoffRun;
}

// Compares the plane's own gear reading with the flight flags and acts only when they disagree. An
// airborne approach is left alone, since its gear is meant to be down.
void COrv6FlightEnginePlayer::SyncGear() {
  COrv7ObjBase* pPlane = AsPlane(m_owner);
  if (!pPlane) return;
  const bool bDown = Plane().IsGearDown(pPlane);
  if (m_flags & kOnGround) {
    if (!bDown) Plane().SetGearSequence(pPlane, false, true);
  } else if (!(m_flags & kLandingApproach) && bDown) {
    m_flags &= ~kGearDown;
    Plane().SetGearSequence(pPlane, false, false);
  }
}

// Rebuilds the pose from heading and terrain slope and drops any roll. It also updates
// m_heightAboveGround, even when the pose passed in is a copy.
void COrv6FlightEnginePlayer::AlignToGround(zylib::CZyLocator& pose) {
  if ((m_flags & (kGearDown | kOnGround)) != (kGearDown | kOnGround) || (m_flags & kNoGroundHeight)) return;
  if (m_heightAboveGround == 0.0f || !std::isfinite(m_heightAboveGround)) return;
  const float ground = pose.m_vPosition.y - m_heightAboveGround;
  zylib::Matrix34& m = pose.m_mtxRotation;
  // With the nose straight up or down there is no horizontal direction to take a heading from, so
  // 0 is used.
  const float heading = std::fabs(m.row[2].x) < kTiny && std::fabs(m.row[2].z) < kTiny
                            ? 0.0f
                            : std::atan2(m.row[2].x, m.row[2].z);
  Vector4 local[3];
  for (int32_t i = 0; i < 3; ++i) local[i] = AttachPoint(m_owner, 5, 73 + i);
  // The terrain under the front wheel and under the mid-point of the rear wheels.
  const Vector4 front = Rotated(m, local[0]);
  const Vector4 rear = Rotated(m, {(local[1].x + local[2].x) * 0.5f, (local[1].y + local[2].y) * 0.5f,
                                   (local[1].z + local[2].z) * 0.5f, 0.0f});
  const float dx = front.x - rear.x;
  const float dz = front.z - rear.z;
  const float span = std::sqrt(dx * dx + dz * dz);
  float pitch = std::asin(Clamp(m.row[2].y, -1.0f, 1.0f));
  // Missing wheel points (all at the origin): no span, so the pose keeps its pitch.
  if (span >= kTiny) {
    // Samples the terrain below a wheel; where it finds none, the height under the aircraft stands
    // in, which counts as flat.
    auto groundAt = [&](const Vector4& offset) {
      const Vector4 p = {pose.m_vPosition.x + offset.x, ground, pose.m_vPosition.z + offset.z, 1.0f};
      const float h = COrv7CollisionWorld::QueryGroundHeight(p);
      return IsGroundHeight(h) ? h : ground;
    };
    // Front ground at 10.5 and rear at 10 over a span of 5 give atan(0.1), a climb of about 5.7
    // degrees.
    pitch = std::atan((groundAt(front) - groundAt(rear)) / span);
  }
  m.SetIdentity();
  pose.RotateY(heading);
  // A negative turn about X raises the nose, hence the minus sign for an uphill pitch.
  pose.RotateX(-pitch);
  // m refers to the pose's rotation, so the wheel offsets are measured in the new attitude.
  // Starting at 0 keeps the origin from going below the ground; a lowest wheel at -2 puts it 2
  // above.
  float lowest = 0.0f;
  for (int32_t i = 0; i < 3; ++i) lowest = std::fmin(lowest, Rotated(m, local[i]).y);
  pose.m_vPosition.y = ground - lowest;
  m_heightAboveGround = -lowest;
}

void COrv6FlightEnginePlayer::StartSurfaceEffect(const Vector4& position) const {
  // Surface kind 1 selects effect 60, kinds 2 and 6 effect 61, and the rest, including the 0 used
  // without a plane, effect 59.
  const int32_t nEffect = m_surfaceKind == 1 ? 60 : (m_surfaceKind == 2 || m_surfaceKind == 6 ? 61 : 59);
  COrv7Obj anchor;
  anchor.m_current.m_mtxRotation.SetIdentity();
  anchor.m_current.m_vPosition = {position.x, position.y, position.z, 1.0f};
  anchor.m_next.Assign(anchor.m_current);
  CEffect::StartEffect(nEffect, &anchor);
}

// Contact outside the landing zone costs 10 damage for each quarter second gathered in
// m_groundTime. The timer returns to 0 after a hit, so damage comes in pulses, not on each step.
void COrv6FlightEnginePlayer::GroundCrashCheck(float dt) {
  if (m_flags & kInLandingZone) return;
  m_groundTime += dt;
  if (m_groundTime < 0.25f || !m_owner) return;
  SArmsImpactData impact;
  impact.Clear();
  impact.uKind = 1003;
  impact.fDamage = 10.0f;
  m_owner->OnDamage(&impact, 0);
  ObjWorld().PlayFlightContactVibration();
  m_groundTime = 0.0f;
  const COrv7ObjBase* pPlane = AsPlane(m_owner);
  m_surfaceKind = pPlane ? Plane().GetSurfaceKind(pPlane) : 0;
  // The move pose is preferred because this step may already have advanced it; the height is then
  // taken off to put the mark on the ground.
  const zylib::CZyLocator* pPose = MovePose();
  const Vector4 pos = pPose ? pPose->m_vPosition : m_owner->m_next.m_vPosition;
  m_crashPos = {pos.x, pos.y - m_heightAboveGround, pos.z, 1.0f};
  if (COrv7Sound* pSound = GetSoundManager()) pSound->PlayOneShot(2, 98, 100);
  StartSurfaceEffect(m_crashPos);
}

// Slows the aircraft, moves it horizontally and lets AlignToGround set the altitude. The order
// matters: the distance and direction come from the speed just reduced.
void COrv6FlightEnginePlayer::LandingApproachGroundStep(float dt) {
  zylib::CZyLocator* pPose = MovePose();
  const FlightParameters& p = m_params;
  const float r = p.gndDrag0 != 0.0f ? p.gndDrag0 : 0.25f;
  const float d = Clamp(1.0f - m_thrustLevel, 0.0f, 1.0f);
  float s = m_speed;
  // Drag in proportion to speed would never quite stop the aircraft, so below 15.28 m/s a constant
  // deceleration takes over, scaled down by thrust. At 80 with drag 0.25 and dt 0.1 the loss is 2.
  s -= s < 15.277778f ? 4.1666665f * d * dt : s * r * dt;
  m_speed = Clamp(s, 0.0f, p.gndSpeedTakeoffHigh);
  if (pPose) {
    const Vector4 fwd = pPose->m_mtxRotation.row[2];
    const Vector4 move = {fwd.x * m_speed * dt, 0.0f, fwd.z * m_speed * dt, 0.0f};
    pPose->m_vPosition.x += move.x;
    pPose->m_vPosition.z += move.z;
    AlignToGround(*pPose);
    const float dist = Length3(move);
    m_rollDistance += dist;
    SpinByDistance(dist, dt);
    m_travelDir = dist >= kTiny ? Normalised(move) : Vector4{fwd.x, fwd.y, fwd.z, 0.0f};
  }
  m_bodyPitchRate = m_bodyYawRate = m_bodyRollRate = 0.0f;
  // A negative ground pitch is nose-up; it is lowered at 5 degrees per second and stops exactly at
  // 0.
  if (m_groundPitch < 0.0f) m_groundPitch = std::fmin(m_groundPitch + 0.08726647f * dt, 0.0f);
  m_localVelocity = {0.0f, 0.0f, m_speed, 0.0f};
  GroundCrashCheck(dt);
  m_groundTimeTotal += dt;
}

// Holds the aircraft still but keeps it on the terrain; the crash check continues, so standing
// outside the landing zone still does damage.
void COrv6FlightEnginePlayer::RolloutStep(float dt) {
  m_speed = 0.0f;
  m_localVelocity = {0.0f, 0.0f, 0.0f, 0.0f};
  if (zylib::CZyLocator* pPose = MovePose()) AlignToGround(*pPose);
  GroundCrashCheck(dt);
}

// Accelerates along the runway, blends from the camera pose while the mission hands over, then
// raises the nose and decides on lift-off. The position must advance before the blend, which takes
// the moved pose as its end point.
void COrv6FlightEnginePlayer::TakeoffRunStep(float dt) {
  zylib::CZyLocator* pPose = MovePose();
  const FlightParameters& p = m_params;
  const float r = p.gndDrag1 != 0.0f ? p.gndDrag1 : 0.15f;
  const float d = Clamp(1.0f - m_thrustLevel, 0.0f, 1.0f);
  float s = m_speed + (m_mass != 0.0f ? m_force.z / m_mass * dt : 0.0f);
  if (s < 15.277778f) {
    s -= 4.1666665f * d * dt;
  } else {
    // A negative command adds drag: -1 gives a factor of 1.5, while 0 and above give 1.
    const float f = m_command[0] < 0.0f ? 1.0f - 0.5f * m_command[0] : 1.0f;
    s -= s * r * f * dt;
  }
  // Clamp lets a NaN through, so a non-finite speed is set to 0 first.
  m_speed = Clamp(std::isfinite(s) ? s : 0.0f, 0.0f, p.gndSpeedTakeoffHigh);
  if (pPose) {
    zylib::CZyLocator& pose = *pPose;
    const Vector4 fwd = pose.m_mtxRotation.row[2];
    const Vector4 move = {fwd.x * m_speed * dt, fwd.y * m_speed * dt, fwd.z * m_speed * dt, 0.0f};
    pose.m_vPosition.x += move.x;
    pose.m_vPosition.z += move.z;
    // The hand-over source: the moved pose, or the Dd director's camera while the mission hands over.
    zylib::CZyLocator source;
    source.Assign(pose);
    // Weight of the ground-aligned pose: 1 uses it alone, 0 uses only the hand-over source.
    float w = 1.0f;
    if (g_pMissionManager && g_pMissionManager->m_nTakeoffHandover != 0) {
      if (const COrv7CameraDdDirector* pDirector = COrv7CameraDdDirector::GetHeld()) {
        source.Assign(pDirector->m_camera.m_locator);
        source.m_vPosition.x += pDirector->m_vOffset.x;
        source.m_vPosition.y += pDirector->m_vOffset.y;
        source.m_vPosition.z += pDirector->m_vOffset.z;
        // The hand-over lasts the first second of ground time; at 0.3 s the pose is 70 percent
        // camera and 30 percent aircraft.
        w = m_groundTimeTotal < 1.0f ? m_groundTimeTotal : 1.0f;
        bool bFinite = IsFinite3(source.m_vPosition);
        for (const Vector4& row : source.m_mtxRotation.row) bFinite = bFinite && IsFinite3(row);
        // One bad camera value would spread into the aircraft's pose through the blend, so the
        // camera is then dropped altogether.
        if (!bFinite) {
          source.Assign(pose);
          w = 1.0f;
        }
      }
      if (g_pMissionManager->m_nSecondStart != 0) w = 1.0f;
    }
    // Alignment works on a copy, because the blend and the altitude comparison below still need
    // the moved pose.
    zylib::CZyLocator aligned;
    aligned.Assign(pose);
    AlignToGround(aligned);
    const float movedAltitude = pose.m_vPosition.y;
    auto blend = [w](const Vector4& a, const Vector4& b) {
      return Vector4{a.x * (1.0f - w) + b.x * w, a.y * (1.0f - w) + b.y * w, a.z * (1.0f - w) + b.z * w, b.w};
    };
    for (int32_t i = 0; i < 3; ++i) {
      pose.m_mtxRotation.row[i] = blend(source.m_mtxRotation.row[i], aligned.m_mtxRotation.row[i]);
    }
    pose.m_vPosition = blend(source.m_vPosition, aligned.m_vPosition);
    // Any altitude change beyond 0.001 sets kLiftedOff, which makes ResolveCollision ignore hits
    // on that pose.
    if (std::fabs(pose.m_vPosition.y - movedAltitude) > 0.001f) {
      m_flags |= kLiftedOff;
    } else {
      m_flags &= ~kLiftedOff;
    }
    // The nose comes up on a nose-down slope as the speed rises.
    const float R = p.gndSpeedTakeoff;
    const float M = p.gndSpeedTakeoffMid;
    const float pitch = std::asin(Clamp(pose.m_mtxRotation.row[2].y, -1.0f, 1.0f));
    // With R 70 and M 80 the correction starts above 60. At 65 half of the nose-down pitch is
    // taken out, at 70 the whole of it. M must exceed R, or the division below would fail.
    if (pitch < 0.0f && m_speed > 2.0f * R - M && M - R > 0.0f) {
      const float angle = (m_speed - (2.0f * R - M)) / (M - R) * pitch;
      pose.RotateX(angle);
      m_takeoffPitch = angle;
    }
    const float dist = Length3(move);
    m_rollDistance += dist;
    SpinByDistance(dist, dt);
    m_travelDir = dist >= kTiny ? Normalised(move) : Vector4{fwd.x, fwd.y, fwd.z, 0.0f};
  }
  const float u = m_pitchInput;
  // With the same speeds, 75 needs a pitch input above 0.4 to lift off, whereas at 85 a neutral
  // stick is enough. Clearing kOnGround lets CheckGroundContact retract the gear later.
  if ((m_speed > p.gndSpeedTakeoff && u > 0.4f) || (m_speed > p.gndSpeedTakeoffMid && u > -0.4f)) {
    m_flags &= ~kOnGround;
    m_hitLift = 0.1f * Clamp(1.0f - u, 0.0f, 1.0f);
    m_bodyPitchRate = 0.0f;
  }
  m_localVelocity.z = m_speed;
  GroundCrashCheck(dt);
  m_groundTimeTotal += dt;
}

void COrv6FlightEnginePlayer::ApplyGroundPitch(float fScale, zylib::CZyLocator& next, const Vector4* pWheelOffset) {
  // Upper limit for nose-up pitch, from the wheel offset or 20 degrees without one. m_takeoffPitch
  // is zero or negative, so pitch already spent on the slope lowers the limit.
  const float b = pWheelOffset ? std::atan2(pWheelOffset->y + 2.5f, -pWheelOffset->z) - 0.043633234f + m_takeoffPitch
                               : 0.34906587f;
  if ((m_flags & kLandingApproach) && !(m_flags & kOnGround)) {
    // The flare grows as height falls below 200 and speed below 102.78, and the smaller share
    // decides. Height 50 gives 0.75 and speed 88.89 gives 0.5, so the nose rises by half of 8
    // degrees. Outside either range the earlier pitch is kept.
    const float c = 1.0f - m_heightAboveGround / 200.0f;
    const float v = 1.0f - (m_speed - 75.0f) / (102.77778f - 75.0f);
    if (c >= 0.0f && v >= 0.0f) m_groundPitch = std::fmax(-std::fmin(c, v) * 0.13962634f, -b);
  } else if ((m_flags & (kTakeoffRun | kOnGround)) == (kTakeoffRun | kOnGround)) {
    const float R = m_params.gndSpeedTakeoff;
    const float S = m_params.gndSpeedTakeoffHigh;
    // Rises from 0 at the take-off speed to the full 8 degrees at the high speed. If the two do
    // not leave a positive range, -1 skips the update.
    const float v = S - R > 0.0f ? (m_speed - R) / (S - R) : -1.0f;
    if (v >= 0.0f) m_groundPitch = std::fmax(-v * 0.13962634f, -b);
  }
  // A non-finite angle would spoil both the pose and the offset, and m_groundPitch carries over to
  // later steps.
  if (!std::isfinite(m_groundPitch)) m_groundPitch = 0.0f;
  zylib::CZyLocator rot;
  rot.m_mtxRotation.SetIdentity();
  rot.RotateX(m_groundPitch * fScale);
  next.m_mtxRotation.Multiply(next.m_mtxRotation, rot.m_mtxRotation);
  UndoInto(m_offset, rot.m_mtxRotation);
}

void COrv6FlightEnginePlayer::GroundRecovery(zylib::CZyLocator& pose, float dt) {
  if (m_flags & kLandingApproach) return;
  if (m_groundPitch < 0.0f) {
    // Works off at most 4 degrees per second and never more than is left, so m_groundPitch ends at
    // exactly 0. The pose takes over the same angle.
    const float a = std::fmin(0.06981317f * dt, -m_groundPitch);
    pose.RotateX(-a);
    m_groundPitch += a;
  }
}

// Leaves the impulse axis and angle and the speed cap of the last hit as they are.
void COrv6FlightEnginePlayer::ClearHitState() {
  const Vector4 zero = {0.0f, 0.0f, 0.0f, 0.0f};
  m_crashPos = m_hitVelocity = m_hitOffset = m_pushVelocity = zero;
  m_hitLift = m_hitAltitude = m_hitTimer = 0.0f;
  m_groundPitch = m_takeoffPitch = 0.0f;
  m_flags &= ~(kCollisionPush | kHitTimer);
}

// Records the push and impulse of a hit and returns the damage without applying it. Crash
// prevention is evaluated first, so it runs on steps without a hit too, but not without a known
// ground height.
float COrv6FlightEnginePlayer::ResolveCollision(float dt, const Vector4& v, const FlightCollisionHit* pHit) {
  m_flags &= ~kCollisionPush;
  if (m_flags & kNoGroundHeight) return 0.0f;
  m_crashPrevention.Evaluate(dt, m_heightAboveGround, PlayerObject(), IsPlayerInAsmRun(), (m_flags & kLevelForced) != 0);
  if (!pHit || pHit->uFlags == 0) return 0.0f;
  // A hit with a non-finite point or normal, or a non-finite velocity, counts as no hit.
  if (!IsFinite3(pHit->point) || !IsFinite3(pHit->normal) || !IsFinite3(pHit->second) || !IsFinite3(v) ||
      !std::isfinite(dt)) {
    return 0.0f;
  }
  m_hitAltitude = 0.0f;
  const bool bLenient = IsFlightAssistOn() || m_timeSinceDfm < 2.0f;
  const COrv7ObjBase* pHitObj = pHit->object.Get();
  const COrv7Actor* pHitActor = pHitObj ? pHitObj->GetActor() : nullptr;
  const bool bFatalAllowed = !(pHitActor && pHitActor->GetDisplayMode() == 2);
  if (m_flags & kLiftedOff) return 0.0f;
  if (pHitActor && pHitActor->m_nCollisionKind == 1 && (pHit->uFlags & FlightCollisionHit::kMarkedPart)) return 0.0f;
  // Set before the zero-vector test below, so a hit without a usable direction still pushes but
  // returns no damage.
  m_flags |= kCollisionPush;
  m_hitSpeedCap = Length3(m_localVelocity);
  // Reverses the vertical speed: a descent of 20 gives a lift of 20.
  m_hitLift = -v.y;
  // Adds the depth below ground to a base of 1: at height -3 the result is 4, at or above the
  // ground it is 1.
  m_hitAltitude = 1.0f - std::fmin(m_heightAboveGround, 0.0f);
  const Vector4& n = pHit->normal;
  if (IsZero3(v) || IsZero3(n)) return 0.0f;
  m_crashPos = pHit->point;
  m_hitOffset = {pHit->second.x - pHit->point.x, pHit->second.y - pHit->point.y, pHit->second.z - pHit->point.z, 0.0f};
  // The clamp bounds the push: after the factor 0.033 its strength lies between 1.65 and 33 for a
  // unit normal, however small dt is. Only a dt of 0 gives no push.
  const float o = dt == 0.0f ? 0.0f : Clamp(-(v.x * n.x + v.y * n.y + v.z * n.z) / dt, 50.0f, 1000.0f);
  m_hitVelocity = {n.x * o * 0.033f, n.y * o * 0.033f, n.z * o * 0.033f, 0.0f};
  // Angle off a head-on hit: 0 flies straight into the surface, a right angle grazes it or moves
  // away. The impulse angle is therefore largest head-on and 0 when grazing.
  const float w = Clamp(kPi - AngleBetween(v, n), 0.0f, kPi * 0.5f);
  m_impulseAngle = 0.7f * (kPi * 0.5f - w) * 2.0f;
  Vector4 axis = {0.0f, 0.0f, 0.0f, 0.0f};
  axis.Cross(v, n);
  // A head-on hit makes the cross product vanish; the previous axis is then kept.
  if (!IsZero3(axis)) m_impulseAxis = Normalised(axis);
  // F is the speed share, 0 at 50 and 1 at 500; G is the directness, 1 head-on and 0 grazing.
  const float F = Clamp((Length3(v) - 50.0f) / 450.0f, 0.0f, 1.0f);
  const float G = Clamp(1.0f - w * 0.63661975f, 0.0f, 1.0f);
  const bool bChasing = IsPlayerChasing();
  float damage;
  if (bLenient) {
    // Ranges from 25 for a slow graze to 90 for a fast head-on hit; chasing cuts it to about a
    // third.
    damage = (G + F) * 0.5f * 65.0f + 25.0f;
    if (bChasing) damage *= 0.33f;
  } else if (bFatalAllowed && !bChasing && 0.5235988f + 0.7853982f * F > w) {
    // The fatal cone widens with speed, from 30 degrees off head-on to 75. At speed 275, F is 0.5
    // and the limit 52.5 degrees.
    damage = 999.0f;
  } else {
    const float hp = m_owner ? m_owner->m_life.m_fHitPoints : 0.0f;
    // A glancing hit leaves 2 hit points: 100 gives a damage of 98. With 2 or fewer left, the
    // damage is 2.
    damage = hp > 2.0f ? hp - 2.0f : 2.0f;
  }
  // While the timer of an earlier hit is running, a new contact still pushes and shows its effect
  // but costs nothing, so one scrape is not charged on each step.
  if (m_hitTimer > 0.0f) {
    m_flags |= kHitTimer;
    damage = 0.0f;
  } else {
    m_hitTimer = 1.0f;
  }
  m_surfaceKind = pHit->nSurfaceKind;
  StartSurfaceEffect(pHit->point);
  return damage;
}

}  // namespace ORV
