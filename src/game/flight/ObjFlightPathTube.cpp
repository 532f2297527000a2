/*
 * Steers an aircraft along a path by computing a corrected pose once per Update, which stays in
 * this object's own members and is not written to the aircraft. Advance projects the current
 * position onto the path, Evaluate grades how close the next position is to the walls, and Update
 * blends the attitude towards the path's rotation by that grade. SetAircraft must come before
 * Begin, since Begin reads the aircraft's pose and speed. An end or failure clears the run, path
 * included, and leaves a result code that makes further updates do nothing until the next Begin or
 * Reset.
 */
#include "game/flight/ObjFlightPathTube.h"

#include <cmath>

#include "core/math/Locator.h"
#include "core/math/Rotation.h"
#include "game/flight/path/FlightPathGroup.h"
#include "game/flight/ObjDfmPlayer.h"
#include "game/mission/MissionEventSink.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjWorld.h"
#include "game/object/core/PlayerPlaneReadings.h"

namespace ORV {

namespace {

constexpr float kTiny = 1.0f / 65536.0f;
constexpr float kDegree = 0.017453292f;
constexpr float kCruise = 166.66667f;
constexpr float kDefaultMargin = 90.0f;
constexpr float kCeilingMargin = 60.0f;
constexpr float kFloorClearance = 60.0f;
constexpr float kGroundLookAhead = 1.0f;
// Beyond this angle the run fails. Between kHeadingLimit and here it goes on without correction,
// because the heading factor is already 0.
constexpr float kMaxHeading = 135.0f * kDegree;
constexpr float kHeadingLimit = 90.0f * kDegree;
// About the sine of 80 degrees, so a view within 10 degrees of straight up or down counts as
// steep.
constexpr float kSteepView = 0.9848f;
constexpr float kLevelRate = 30.0f * kDegree;
constexpr float kAltitudeRate = 30.0f;
constexpr uint32_t kTubeOverrideControl = 0x200;

float Dot(const zylib::Vector4& a, const zylib::Vector4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
zylib::Vector4 Sub(const zylib::Vector4& a, const zylib::Vector4& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, 0.0f}; }
float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
float Length(const zylib::Vector4& v) { return std::sqrt(Dot(v, v)); }

// Pitch, yaw, roll of a rotation's rows (an atan2 of two tiny values is 0).
zylib::Vector4 AnglesOf(const zylib::Matrix34& m) {
  const auto at = [](float y, float x) {
    return std::fabs(y) < kTiny && std::fabs(x) < kTiny ? 0.0f : std::atan2(y, x);
  };
  const zylib::Vector4* r = m.row;
  // Clamping keeps asin from returning NaN when rounding takes the component past 1. A raised nose
  // gives a negative pitch.
  return {-std::asin(Clamp(r[2].y, -1.0f, 1.0f)), at(r[2].x, r[2].z), at(r[0].y, r[1].y), 0.0f};
}

// Folds a roll into +-90 degrees.
float FoldRoll(float r) {
  // Half-turn steps keep the tilt of the wing line: 170 degrees becomes -10, while exactly 90
  // stays.
  const float h = 90.0f * kDegree;
  while (r > h) r -= 2.0f * h;
  while (r < -h) r += 2.0f * h;
  return r;
}

// Crossing the centre also counts: from 50 to -10 shrinks. A previous offset of 0 never does, so
// the first step after a reset is corrected.
bool Shrinks(float fNew, float fOld) { return fOld > 0.0f ? fNew < fOld : (fOld < 0.0f ? fNew > fOld : false); }

}  // namespace

COrv7Obj_FlightPathTube::COrv7Obj_FlightPathTube() {
  Reset();
  m_vPosition.w = 1.0f;
  m_fWidthOverride = 100.0f;
}

void COrv7Obj_FlightPathTube::Reset() {
  m_vPosition = {0.0f, 0.0f, 0.0f, m_vPosition.w};
  m_vRotation = {0.0f, 0.0f, 0.0f, m_vRotation.w};
  m_fLastSide = m_fLastVertical = 0.0f;
  m_afSpare[0] = m_afSpare[1] = 0.0f;
  m_vVelocity = {0.0f, 0.0f, kCruise, m_vVelocity.w};
  m_fSpeed = kCruise;
  // The size override outlives a reset, but kLevel does not. Since Begin resets as well, kLevel
  // has to be set after it.
  m_uFlags &= kSizeOverride;
  m_pPath = nullptr;
  m_fParam = 0.0f;
  m_nSegment = 0;
  m_fHeading = 0.0f;
  m_fHold = 0.0f;
  // No key has been reported yet; -1 keeps key 0 from looking like a repeat.
  m_nLastEventKey = -1;
  m_nResult = 0;
  m_nPathProperty = 0;
  m_fLateral = m_fVertical = m_fHeadingDeviation = 0.0f;
  m_last = SCorrection();
  m_fBlend = 0.0f;
}

void COrv7Obj_FlightPathTube::ResetKeepingProperty() {
  const int32_t n = m_nPathProperty;
  Reset();
  m_nPathProperty = n;
}

void COrv7Obj_FlightPathTube::Finish(int32_t nCode) {
  ResetKeepingProperty();
  // Must follow the reset, which would put the result back to 0, meaning running.
  m_nResult = nCode;
}

bool COrv7Obj_FlightPathTube::SetSize(float fWidth, float fMargin) {
  if (!std::isfinite(fWidth) || !std::isfinite(fMargin) || fWidth <= 0.0f || fMargin <= 0.0f) return false;
  m_uFlags |= kSizeOverride;
  m_fWidthOverride = fWidth;
  m_fMarginOverride = fMargin;
  return true;
}

const ::COrv7AsmPath* COrv7Obj_FlightPathTube::GetPathData() const { return m_pPath ? m_pPath->GetPathData() : nullptr; }

static bool OverrideInForce(uint32_t uFlags, const COrv7ObjBase* pAircraft) {
  // A stored size counts only while the aircraft's own control bit is set too; otherwise the
  // path's width and the default margin apply.
  return (uFlags & COrv7Obj_FlightPathTube::kSizeOverride) && pAircraft &&
         (pAircraft->m_attribute.m_uControl & kTubeOverrideControl) != 0;
}

float COrv7Obj_FlightPathTube::GetWidth() const {
  if (OverrideInForce(m_uFlags, m_pAircraft)) return m_fWidthOverride;
  return m_pPath ? m_pPath->m_fWidth : 0.0f;
}

float COrv7Obj_FlightPathTube::GetMargin() const {
  return OverrideInForce(m_uFlags, m_pAircraft) ? m_fMarginOverride : kDefaultMargin;
}

// Positive input weakens the correction and negative input strengthens it: 1 gives 0.5, 0 gives 1
// and -1 gives 1.5.
float COrv7Obj_FlightPathTube::SpeedFactor(float x) { return x > 0.0f ? 1.0f - 0.5f * x : 1.0f + 0.5f * std::fabs(x); }

void COrv7Obj_FlightPathTube::CheckKeyEvent(int32_t nSegment) {
  if (!m_pPath) return;
  const int32_t k = m_pPath->GetSegmentKey(nSegment);
  if (k == m_nLastEventKey) return;
  // Remembered even when the key has no event, so a run of segments sharing one key is looked up
  // once.
  m_nLastEventKey = k;
  if (m_pPath->HasKeyEvent(k)) COrv7MissionEventSink::Get().OnPathKey(m_pAircraft, k);
}

void COrv7Obj_FlightPathTube::Begin(const COrv7FlightPathGroup* pPath, bool bFromFirstKey, bool bCopyKeyPose) {
  Reset();
  m_pPath = pPath;
  m_fParam = 0.0f;
  m_nSegment = 0;
  // Starting at the first key without bCopyKeyPose leaves the zero pose from Reset. A missing path
  // falls through to the aircraft's own pose.
  if (bFromFirstKey && pPath) {
    zylib::Vector4 p, r;
    if (pPath->GetKey(0, &p, &r, nullptr) && bCopyKeyPose) {
      m_vPosition = {p.x, p.y, p.z, 1.0f};
      m_vRotation = r;
    }
    // Segment 0 is reported only in this mode, as Advance reports just the segments it moves into.
    CheckKeyEvent(0);
  } else if (m_pAircraft) {
    m_vPosition = m_pAircraft->GetPosition();
    m_vRotation = AnglesOf(m_pAircraft->m_current.m_mtxRotation);
    m_vVelocity = m_pAircraft->m_vVelocity;
  }
  m_nPathProperty = pPath ? pPath->m_nProperty : 0;
  m_fSpeed = m_pAircraft ? m_pAircraft->GetMoveSpeed() : kCruise;
  m_fHold = 0.0f;
  m_nResult = 0;
}

int32_t COrv7Obj_FlightPathTube::Advance(zylib::Vector4* pPoint, zylib::Vector4* pRotation, zylib::Vector4* pDirection) {
  if (!m_pPath || !m_pAircraft) return kFailed;
  const zylib::Vector4& X = m_pAircraft->GetPosition();
  const int32_t n = m_pPath->GetKeyCount();
  zylib::Vector4 p0, r0, d0, p1, r1, d1;
  for (;;) {
    // Four keys make segments 0 to 2, so passing key 3 ends the run. A path with fewer than two
    // keys ends at once.
    if (m_nSegment >= n - 1) return kEndReached;
    if (!m_pPath->GetKey(m_nSegment, &p0, &r0, &d0) || !m_pPath->GetKey(m_nSegment + 1, &p1, &r1, &d1)) {
      return kFailed;
    }
    // Inside the segment until the aircraft passes key i + 1's plane.
    if (Dot(Sub(X, p1), d1) < 0.0f) break;
    // One call can pass several keys, and each is checked for an event. The index never steps
    // back, so an aircraft flying backwards stays on its segment with t held at 0.
    ++m_nSegment;
    CheckKeyEvent(m_nSegment);
  }
  const zylib::Vector4 seg = Sub(p1, p0);
  const float denom = Dot(seg, d0);
  // Measured along the first key's direction, not along the segment: 30 ahead on a 100-long
  // segment in that direction gives 0.3. A segment square to that direction would divide by about
  // 0, so its start is used.
  float t = std::fabs(denom) < kTiny ? 0.0f : Dot(Sub(X, p0), d0) / denom;
  *pRotation = r0;
  *pDirection = d0;
  if (t <= 0.0f) {
    t = 0.0f;
  } else if (t >= 1.0f) {
    t = 1.0f;
    *pRotation = r1;
    *pDirection = d1;
  }
  *pPoint = {p0.x + seg.x * t, p0.y + seg.y * t, p0.z + seg.z * t, 1.0f};
  const float len = Length(seg);
  const float k0 = m_pPath->GetKeyParam(m_nSegment), k1 = m_pPath->GetKeyParam(m_nSegment + 1);
  // With key parameters 2 and 4 and a point a quarter of the way along, the result is 2.5. Keys at
  // the same place would divide by 0, so the first parameter is taken.
  m_fParam = len < kTiny ? k0 : k0 + (k1 - k0) * Length(Sub(*pPoint, p0)) / len;
  return kRunning;
}

int32_t COrv7Obj_FlightPathTube::Evaluate(float dt, const zylib::Vector4& P, const zylib::Vector4& R, SCorrection* c) {
  *c = SCorrection();
  zylib::Matrix34 m;
  zylib::MatrixRotationYXZ(&m, {R.x, R.y, R.z});
  // Measures where the step will take the aircraft, while P was projected from its current
  // position.
  const zylib::Vector4 o = Sub(m_pAircraft->m_next.m_vPosition, P);
  const float side = Dot(o, m.row[0]), vertical = Dot(o, m.row[1]);

  const zylib::Vector4& cur = m_pAircraft->m_current.m_vPosition;
  const zylib::Vector4& next = m_pAircraft->m_next.m_vPosition;
  zylib::Vector4 v = Sub(next, cur);
  if (dt > 0.0f) v = {v.x / dt, v.y / dt, v.z / dt, 0.0f};
  // Looks one second ahead, so a descent is noticed early: at height 70 and sinking 20 per second,
  // the tested height is 50, which is near ground at height 0.
  const zylib::Vector4 ahead = {next.x + v.x * kGroundLookAhead, next.y + v.y * kGroundLookAhead,
                                next.z + v.z * kGroundLookAhead, 1.0f};
  const float g = COrv7ObjBase::GetGroundHeight(ahead);

  const float h = GetWidth() * 0.5f, margin = GetMargin();
  const float upper = m_pPath->m_fUpper, lower = m_pPath->m_fLower;
  // Touching a wall already counts as leaving. Past this test the offsets are inside the limits,
  // which keeps the side strength below 0.2.
  if (std::fabs(side) >= h || vertical >= upper || vertical <= -lower) return kFailed;

  bool bGround = ahead.y <= g + kFloorClearance;
  bool bSide = std::fabs(side) >= h - margin;
  bool bVertical = vertical >= upper - kCeilingMargin || vertical <= -(lower - kCeilingMargin) || bGround;
  float sideStrength = 0.0f, vertStrength = 0.0f;
  // Grows from 0.1 at the inner edge of the margin towards 0.2 at the wall. With width 400 and
  // margin 90, an offset of 155 gives 0.1 + 45 / 90 * 0.1 = 0.15.
  if (bSide) sideStrength = 0.1f + (std::fabs(side) - (h - margin)) / margin * 0.1f;
  if (bVertical) {
    // Ground takes precedence over the tube's floor and ceiling. The clamp holds the strength at
    // 0.2 when the point ahead is below the terrain.
    if (bGround) {
      vertStrength = 0.1f + 0.1f * Clamp(1.0f - (ahead.y - g) / kFloorClearance, 0.0f, 1.0f);
    } else if (vertical > 0.0f) {
      vertStrength = 0.1f + 0.1f * (std::fabs(vertical) - (upper - kCeilingMargin)) / kCeilingMargin;
    } else {
      vertStrength = 0.1f + 0.1f * (std::fabs(vertical) - (lower - kCeilingMargin)) / kCeilingMargin;
    }
  }
  if (!OverrideInForce(m_uFlags, m_pAircraft)) {
    // An aircraft already drifting back to the centre is left alone; with the size override in
    // force the correction stays on.
    if (bSide && Shrinks(side, m_fLastSide)) {
      bSide = false;
      sideStrength = 0.0f;
    }
    if (bVertical && bGround) {
      if (m_fHold > 0.0f) {
        bVertical = bGround = false;
        vertStrength = 0.0f;
      }
    } else if (bVertical && Shrinks(vertical, m_fLastVertical)) {
      bVertical = false;
      vertStrength = 0.0f;
    }
  }
  // Stored only after the comparisons above, which need the offsets of the previous step.
  m_fLastSide = side;
  m_fLastVertical = vertical;
  m_fLateral = side;
  m_fVertical = vertical;
  c->fStrength = Clamp(sideStrength > vertStrength ? sideStrength : vertStrength, 0.0f, 1.0f);
  c->uFlags = (bSide ? kNearSide : 0u) | (bVertical ? kNearVertical : 0u) | (bGround ? kNearGround : 0u);
  c->fGroundHeight = g;
  return kRunning;
}

void COrv7Obj_FlightPathTube::Update(float dt) {
  if (m_nResult != kRunning || !m_pAircraft) return;
  zylib::Vector4 P, R, T;
  int32_t r = Advance(&P, &R, &T);
  COrv7ObjBase* pPlane = PlayerPlaneByKind(m_pAircraft);
  const IOrv7PlayerPlaneReadings& plane = ObjWorld().GetPlayerPlaneReadings();
  if (r == kRunning) {
    m_fHeading = zylib::CalcVectorAngle(m_pAircraft->m_current.m_mtxRotation.row[2], T);
    m_fHeadingDeviation = m_fHeading / kDegree;
    if (m_fHeading > kMaxHeading) {
      r = kFailed;
    } else if (pPlane && (plane.GetDfmPlayer(pPlane)->m_asm.m_uFlags & 0x60u) == 0) {
      // Only the player's plane is tested for a steep view, and not while either of the 0x60 flags
      // is set.
      zylib::Vector4 view = plane.GetEngineLocatorC(pPlane)->m_mtxRotation.row[2];
      const float l = Length(view);
      if (l > kTiny && std::fabs(view.y / l) > kSteepView) {
        Finish(kFailed);
        return;
      }
    }
  }
  if (r != kRunning) {
    // The path property survives, so it can still be read after the run has ended.
    ResetKeepingProperty();
    m_nResult = r;
    return;
  }
  SCorrection c;
  const int32_t e = Evaluate(dt, P, R, &c);
  if (e != 0) {
    Finish(e);
    return;
  }
  const float input = pPlane ? plane.GetFrameInput(pPlane, 3) - plane.GetFrameInput(pPlane, 4) : 0.0f;
  c.fSpeedFactor = SpeedFactor(input);
  c.fHeadingFactor = m_fHeading >= kHeadingLimit ? 0.0f : 1.0f - m_fHeading / kHeadingLimit;
  // Strength 0.15, no throttle input and a heading 18 degrees off give 0.15 * 1 * 0.8 = 0.12, so
  // the attitude moves 12 percent of the way in this call.
  const float blend = Clamp(c.fStrength * c.fSpeedFactor * c.fHeadingFactor, 0.0f, 1.0f);
  m_last = c;
  m_fBlend = blend;

  // Where the aircraft's own flight took it this step (its next position): the tube corrects its
  // attitude and height, so a pose from before the step would hold the aircraft in place.
  m_vPosition = m_pAircraft->m_next.m_vPosition;
  const zylib::Vector4 own = AnglesOf(m_pAircraft->m_current.m_mtxRotation);
  m_vRotation = own;
  m_vVelocity = m_pAircraft->m_vVelocity;
  m_fSpeed = m_pAircraft->GetMoveSpeed();
  if (blend > 0.0f) {
    zylib::EulerAngles e2;
    zylib::InterpolateEuler(&e2, {own.x, own.y, own.z}, {R.x, R.y, R.z}, blend);
    // Each angle is corrected only for its own cause: pitch for floor, ceiling or ground, yaw for
    // the side walls. The others keep the aircraft's own value.
    m_vRotation.x = (c.uFlags & kNearVertical) ? e2.pitch : own.x;
    m_vRotation.y = (c.uFlags & kNearSide) ? e2.yaw : own.y;
    m_vRotation.z = pPlane && plane.IsStandardControl(pPlane) ? FoldRoll(e2.roll) : own.z;
  }
  if (m_uFlags & kLevel) {
    const float step = kLevelRate * dt;
    // Levels at 30 degrees per second, half a degree at dt = 1/60. Snapping to 0 within one step
    // stops the roll from swinging around level.
    m_vRotation.z = std::fabs(m_vRotation.z) <= step ? 0.0f : m_vRotation.z - (m_vRotation.z > 0.0f ? step : -step);
    const float dy = P.y - m_vPosition.y, lim = kAltitudeRate * dt;
    // Height closes on the path by at most 30 per second, starting from the next position set
    // above.
    m_vPosition.y += Clamp(dy, -lim, lim);
  }
  m_fHold = 0.0f;
}

}  // namespace ORV
