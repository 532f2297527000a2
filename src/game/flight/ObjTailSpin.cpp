/*
 * Blends the owner's pose towards a played-back flight path and lets go of it as the player works
 * the stick. Begin picks the path and starts the trace, and each Update then runs Follow until the
 * blend or the trace ends. EndPath switches to waiting, where CheckLevel watches pitch and roll,
 * and Finish sets the controls back and raises the mission event. Reset must come before a
 * repeated Begin, because Begin does not zero the elapsed time.
 */
#include "game/flight/ObjTailSpin.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/math/Locator.h"
#include "core/math/Rotation.h"
#include "game/flight/path/FlightPathDataBase.h"
#include "game/input/StickAxes.h"
#include "game/mission/MissionEventSink.h"
#include "game/object/core/ObjBase.h"
#include "game/flight/ObjMayaManeuver.h"
#include "game/object/core/ObjWorld.h"
#include "game/object/core/PlayerPlaneReadings.h"
#include "save/SettingParamList.h"

namespace ORV {

COrv7Obj_TailSpin::~COrv7Obj_TailSpin() = default;

void COrv7Obj_TailSpin::Hold(int32_t nOn) {
  if (COrv7ObjBase* pPlayer = PlayerByKind(m_pOwner)) ObjWorld().GetPlayerPlaneReadings().SetStandardControl(pPlayer, nOn != 0);
}

void COrv7Obj_TailSpin::SetSpinLock(bool bOn) {
  COrv7ObjBase* pPlayer = PlayerByKind(m_pOwner);
  if (!pPlayer) return;
  const IOrv7PlayerPlaneReadings& r = ObjWorld().GetPlayerPlaneReadings();
  const uint32_t uLock = r.GetInputLock(pPlayer);
  // Only this one bit changes, so locks held under other bits survive.
  r.SetInputLock(pPlayer, bOn ? uLock | kOwnerSpinFlag : uLock & ~kOwnerSpinFlag);
  r.SetLevelForced(pPlayer, bOn);
}

void COrv7Obj_TailSpin::Reset() {
  m_vPosition = {0.0f, 0.0f, 0.0f, 1.0f};
  m_vAngles = {0.0f, 0.0f, 0.0f, 0.0f};
  m_pPath = nullptr;
  m_trace.Reset();
  m_fElapsed = 0.0f;
  m_fDuration = 0.0f;
  m_nState = kIdle;
}

// Without an owner the old pose stays. The fourth angle component is carried over in either case.
void COrv7Obj_TailSpin::ReadOwnerPose() {
  if (!m_pOwner) return;
  zylib::Vector4 v;
  m_pOwner->GetNextPosition(&v);
  m_vPosition = v;
  const zylib::EulerAngles e = COrv7Obj_MayaManeuver::AnglesOfRows(m_pOwner->m_next.m_mtxRotation);
  m_vAngles = {e.pitch, e.yaw, e.roll, m_vAngles.w};
  m_fOwnerSpeed = m_pOwner->GetMoveSpeed();
}

void COrv7Obj_TailSpin::Begin(const char* pszGroup, const char* pszPath, float fDuration) {
  const COrv7FlightPathDataBase* pDb = COrv7FlightPathDataBase::GetInstance();
  // The mission's path of those names plays back; a path a holder stored under them is held.
  const COrv7FlightPathBase* pKeyed = nullptr;
  const void* pPath = nullptr;
  if (pDb && pszGroup && pszPath) {
    const int32_t nGroup = static_cast<int32_t>(std::strlen(pszGroup));
    const int32_t nPath = static_cast<int32_t>(std::strlen(pszPath));
    pKeyed = pDb->FindPathByName(pszGroup, nGroup, pszPath, nPath);
    pPath = pKeyed ? static_cast<const void*>(pKeyed) : pDb->FindPath(pszGroup, nGroup, pszPath, nPath);
  }
  // A missing path ends the sequence at once, so the mission event is still raised.
  if (!pPath) {
    Finish();
    return;
  }
  m_pPath = pPath;
  if (pKeyed)
    m_trace.Start(pKeyed);
  else
    m_trace.Start(pPath);
  m_vPosition = m_trace.m_position;
  m_vAngles = m_trace.m_angles;
  Hold(0);
  if (m_pOwner) m_fOwnerSpeed = m_pOwner->GetMoveSpeed();
  m_fDuration = fDuration;
  m_nState = kFollowing;
}

void COrv7Obj_TailSpin::Finish() {
  ReadOwnerPose();
  const int32_t nSetting = GetCurrentSettingParamList().GetValue(110);
  // A stored non-zero setting turns standard control off; zero or an absent entry turns it on.
  Hold(nSetting != 0 && nSetting != COrv7SettingParamList::kAbsent ? 0 : 1);
  SetSpinLock(false);
  m_nState = kFinished;
  RaiseMissionEvent(52);
}

void COrv7Obj_TailSpin::EndPath() {
  m_pPath = nullptr;
  ReadOwnerPose();
  // The increment gives kWaitingLevel only from kFollowing, the state in which Follow calls this.
  ++m_nState;
  SetSpinLock(true);
}

void COrv7Obj_TailSpin::CheckLevel() {
  ReadOwnerPose();
  // Pitch and roll must both lie within about half a degree; yaw does not matter.
  if (std::fabs(m_vAngles.z) <= kLevelThreshold && std::fabs(m_vAngles.x) <= kLevelThreshold) Finish();
}

float COrv7Obj_TailSpin::GetRemainingFraction() const {
  if (m_fDuration < 0.0f) return 0.0f;
  // A zero duration is over at once.
  if (!(m_fDuration > 0.0f)) return 0.0f;
  const float b = m_fElapsed / m_fDuration;
  if (b < 0.0f) return 1.0f;
  return 1.0f - std::min(b, 1.0f);
}

void COrv7Obj_TailSpin::Update(float fDelta) {
  if (m_nState == kFinished) return;
  Hold(0);
  if (m_nState == kFollowing) Follow(fDelta);
  else if (m_nState == kWaitingLevel) CheckLevel();
}

void COrv7Obj_TailSpin::Follow(float fDelta) {
  // Time counts only while an axis is at least half deflected. With a duration of 4 and 1 second
  // counted, b is 0.25 and h is 0.75: the trace runs at three quarters of its speed, and the pose
  // lies three quarters of the way from the owner to the trace.
  if (std::fabs(StickAxes.fHorizontal) >= 0.5f || std::fabs(StickAxes.fVertical) >= 0.5f) m_fElapsed += fDelta;
  float b = 1.0f;
  if (m_fDuration >= 0.0f) b = m_fDuration > 0.0f ? std::clamp(m_fElapsed / m_fDuration, 0.0f, 1.0f) : 1.0f;
  const float h = 1.0f - b;
  m_trace.Update(h * fDelta);
  // The owner's pose must be read again before the blend, or the last blended pose would be its
  // starting point.
  ReadOwnerPose();
  const zylib::Vector4 o = m_vPosition;
  const zylib::Vector4& t = m_trace.m_position;
  m_vPosition = {o.x + (t.x - o.x) * h, o.y + (t.y - o.y) * h, o.z + (t.z - o.z) * h, 1.0f};
  zylib::EulerAngles e;
  zylib::InterpolateEuler(&e, {m_vAngles.x, m_vAngles.y, m_vAngles.z},
                          {m_trace.m_angles.x, m_trace.m_angles.y, m_trace.m_angles.z}, h);
  m_vAngles = {e.pitch, e.yaw, e.roll, m_vAngles.w};
  if (m_pOwner) m_fOwnerSpeed = m_pOwner->GetMoveSpeed();
  // A zero or negative duration gives h = 0 and ends the path on the first step.
  if (m_fElapsed >= m_fDuration || !m_trace.IsRunning()) EndPath();
}

}  // namespace ORV
