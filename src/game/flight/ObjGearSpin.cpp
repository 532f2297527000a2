/*
 * Runs a scripted spin as a small state machine: Enable and then Arm take it from idle to waiting,
 * and Update moves it on once the aircraft's permission flag is set. For the first 0.1 s it copies
 * the aircraft's own pose each frame, then it starts manoeuvre kind 9 and turns that track's
 * output into position, angles and speed. The spinning state lasts until Reset, which also clears
 * the camera change time, so that time has to be set afterwards.
 */
#include "game/flight/ObjGearSpin.h"

#include <algorithm>
#include <cmath>

#include "game/mission/MissionEventSink.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjWorld.h"
#include "game/object/core/PlayerPlaneReadings.h"

namespace ORV {

namespace {
bool Tiny(float a, float b) { return std::fabs(a) < zylib::kTinyThreshold && std::fabs(b) < zylib::kTinyThreshold; }
}  // namespace

COrv7Obj_GearSpin::~COrv7Obj_GearSpin() = default;

void COrv7Obj_GearSpin::Bind(COrv7ObjBase* pAircraft) {
  m_pAircraft = pAircraft;
  m_maneuver.SetOwner(pAircraft);
}

void COrv7Obj_GearSpin::Reset() {
  m_nState = kIdle;
  m_vPosition = {0.0f, 0.0f, 0.0f, 1.0f};
  m_vAttitude = {0.0f, 0.0f, 0.0f, 0.0f};
  m_fSpeed = 0.0f;
  m_fReferenceHeight = 0.0f;
  m_fStartClock = 0.0f;
  m_uFlags = 0;
  m_fCameraChangeTime = 0.0f;
  m_fSpinClock = 0.0f;
}

void COrv7Obj_GearSpin::Arm() {
  if (m_nState == kArmed) m_nState = kWaiting;
}

bool COrv7Obj_GearSpin::IsAllowed() const {
  return (ObjWorld().GetPlayerPlaneReadings().GetPlaneClassPlayerFlags(m_pAircraft) & 0x200u) != 0;
}

void COrv7Obj_GearSpin::TakeStartPose() {
  if (!m_pAircraft) return;
  zylib::Vector4 v;
  m_pAircraft->GetNextPosition(&v);
  m_vPosition = {v.x, v.y, v.z, 1.0f};
  m_fReferenceHeight = v.y;
  const zylib::Vector4& f = m_pAircraft->m_next.m_mtxRotation.row[2];
  // The start pose is level: only the heading is taken, and a nose pointing straight up or down
  // gives 0.
  m_vAttitude = {0.0f, Tiny(f.x, f.z) ? 0.0f : std::atan2(f.x, f.z), 0.0f, 0.0f};
  m_fSpeed = m_pAircraft->GetMoveSpeed();
}

void COrv7Obj_GearSpin::UpdatePose(float fDelta) {
  const zylib::Vector4& p = m_maneuver.m_vPosition;
  if (fDelta > 0.0f) {
    const float dx = p.x - m_vPosition.x, dz = p.z - m_vPosition.z;
    // Horizontal only, since the height is pinned below: 3 in x and 4 in z over 0.1 s give 50. A
    // zero step keeps the last speed.
    m_fSpeed = std::sqrt(dx * dx + dz * dz) / fDelta;
  }
  m_vPosition = {p.x, m_fReferenceHeight, p.z, 1.0f};
  const zylib::Vector4* r = m_maneuver.m_mtxRotation.row;
  m_vAttitude.x = -std::asin(std::clamp(r[2].y, -1.0f, 1.0f));
  m_vAttitude.y = Tiny(r[2].x, r[2].z) ? 0.0f : std::atan2(r[2].x, r[2].z);
  m_vAttitude.z = Tiny(r[0].y, r[1].y) ? 0.0f : std::atan2(r[0].y, r[1].y);
  m_vAttitude.w = 0.0f;
}

void COrv7Obj_GearSpin::Update(float fDelta) {
  switch (m_nState) {
    case kWaiting:
      if (!m_pAircraft || !IsAllowed()) {
        if (m_pAircraft) m_fSpeed = m_pAircraft->GetMoveSpeed();
        return;
      }
      COrv7MissionEventSink::Get().OnGearSpinStart(m_pAircraft);
      TakeStartPose();
      m_nState = kStarting;
      return;
    case kStarting:
      m_fStartClock += fDelta;
      if (m_fStartClock < 0.1f) {
        TakeStartPose();
        return;
      }
      m_maneuver.Start(9, nullptr);
      // A zero step lets the track lay out its pose at time 0 before UpdatePose reads it. The
      // speed found there is a jump between two poses, so the aircraft's own speed replaces it.
      m_maneuver.Update(0.0f);
      UpdatePose(fDelta);
      if (m_pAircraft) m_fSpeed = m_pAircraft->GetMoveSpeed();
      m_nState = kSpinning;
      return;
    case kSpinning:
      if (m_maneuver.IsPlaying()) m_maneuver.Update(fDelta);
      m_fSpinClock += fDelta;
      if ((m_uFlags & kCameraChangeSent) == 0 && m_fSpinClock >= m_fCameraChangeTime) {
        COrv7MissionEventSink::Get().OnGearSpinCameraChange(m_pAircraft);
        m_uFlags |= kCameraChangeSent;
      }
      UpdatePose(fDelta);
      return;
    default:
      return;
  }
}

}  // namespace ORV
