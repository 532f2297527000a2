/*
 * Steers the player's plane by producing a position, angles and a velocity from one of three
 * sources: the plane's own flight, a blend, or a traced flight path. Start picks the blend when
 * the chase target is an aircraft with a flight path, else own flight. Update runs the current
 * state, which moves from blend to path and, when the trace ends, back to own flight. The results
 * stay in the members for the owner to read, and keep their last values while the state is off.
 */
#include "game/object/ObjAutoControl.h"

#include <algorithm>
#include <cmath>

#include "game/object/ObjAircraftNpc.h"
#include "game/flight/ObjDfm.h"
#include "game/flight/ObjMayaManeuver.h"
#include "game/object/ObjPlayerPlane.h"

namespace ORV {

namespace {
constexpr float kPi = 3.14159265f;

// The difference b - a brought into -pi..pi.
float AngleDelta(float a, float b) {
  // std::fmod keeps the sign and leaves up to a full turn either way, so one correction is enough.
  // From 3.0 to -3.0 the difference is -6.0, which becomes about 0.283, the short way round.
  float d = std::fmod(b - a, 2.0f * kPi);
  if (d > kPi) d -= 2.0f * kPi;
  if (d < -kPi) d += 2.0f * kPi;
  return d;
}

zylib::Vector4 AnglesOf(const zylib::Matrix34& m) {
  const zylib::EulerAngles e = COrv7Obj_MayaManeuver::AnglesOfRows(m);
  return {e.pitch, e.yaw, e.roll, 0.0f};
}
}  // namespace

COrv7Obj_AutoControl::~COrv7Obj_AutoControl() = default;

zylib::Vector4 COrv7Obj_AutoControl::Lerp(const zylib::Vector4& a, const zylib::Vector4& b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return {a.x * (1.0f - t) + b.x * t, a.y * (1.0f - t) + b.y * t, a.z * (1.0f - t) + b.z * t, 1.0f};
}

void COrv7Obj_AutoControl::Reset() {
  m_nState = kOff;
  m_fBlendTime = m_fBlendDuration = 0.0f;
  m_vStartPosition = {0.0f, 0.0f, 0.0f, 1.0f};
  m_vStartAngles = {0.0f, 0.0f, 0.0f, 0.0f};
  m_vPosition = {0.0f, 0.0f, 0.0f, 1.0f};
  m_vAngles = m_vVelocity = {0.0f, 0.0f, 0.0f, 0.0f};
  m_trace.Reset();
}

void COrv7Obj_AutoControl::Start() {
  // Own flight is set first, so each early return below leaves a working state and only a usable
  // target path replaces it.
  m_nState = kOwnFlight;
  m_fBlendTime = 0.0f;
  if (!m_pPlane) return;
  m_pPlane->SetLevelForced(true);
  COrv7Obj_Dfm* d = m_pPlane->GetDfm();
  if (!d || !(d->m_uFlags & 0x2u)) return;
  COrv7ObjBase* t = d->m_hChaseTarget.Get();
  const COrv7ObjAircraftNpc* npc = COrv7ObjAircraftNpc::CastConst(t);
  if (!npc || npc->GetCategory() != kObjCategoryAircraft || !npc->GetFlightPathData()) return;
  m_trace.Start(npc->GetFlightPathData());
  // On the path where the aircraft is.
  m_trace.m_position = npc->GetPosition();
  m_trace.m_position.w = 1.0f;
  m_trace.m_angles = AnglesOf(npc->m_current.GetMatrix());
  // This velocity also sets the length of the blend, through its mean with the plane's speed. The
  // trace is not advanced while blending, so the blend heads for the fixed pose taken here.
  m_trace.m_velocity = npc->m_vVelocity;
  m_nState = kBlending;
}

void COrv7Obj_AutoControl::Stop() {
  m_nState = kOff;
  // The levelling that Start forces lasts until this call; reaching the end of the path does not
  // release it.
  if (m_pPlane) m_pPlane->SetLevelForced(false);
}

void COrv7Obj_AutoControl::Update(float fDelta) {
  if (!m_pPlane) return;
  switch (m_nState) {
    case kOwnFlight: FollowOwnFlight(fDelta); break;
    case kBlending: BlendToPath(fDelta); break;
    case kOnPath: FollowPath(fDelta); break;
    default: break;
  }
}

// The plane's flight step has run its engine this frame: its next pose is the output.
void COrv7Obj_AutoControl::FollowOwnFlight(float /*fDelta*/) {
  m_vPosition = m_pPlane->m_next.GetPosition();
  m_vPosition.w = 1.0f;
  m_vAngles = AnglesOf(m_pPlane->m_next.GetMatrix());
  m_vVelocity = m_pPlane->m_vVelocity;
}

void COrv7Obj_AutoControl::BlendToPath(float fDelta) {
  // A blend time of 0 marks the first step, so Start must clear it for the start pose and duration
  // to be taken anew.
  if (m_fBlendTime == 0.0f) {
    m_vStartPosition = m_pPlane->GetPosition();
    m_vStartAngles = AnglesOf(m_pPlane->m_current.GetMatrix());
    const zylib::Vector4& v = m_trace.m_velocity;
    // The mean of both speeds: 200 and 300 over a distance of 500 give a blend of 2 seconds.
    const float speed = (m_pPlane->GetMoveSpeed() + std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z)) * 0.5f;
    const zylib::Vector4& a = m_vStartPosition;
    const zylib::Vector4& b = m_trace.m_position;
    const float dist = std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) + (b.z - a.z) * (b.z - a.z));
    // Without speed the blend ends at once.
    m_fBlendDuration = speed > 0.0f ? dist / speed : 0.0f;
  }
  m_fBlendTime += fDelta;
  // The second test also keeps a zero duration away from the division below.
  if (m_fBlendTime > m_fBlendDuration || !(m_fBlendDuration > 0.0f)) {
    m_nState = kOnPath;
    // The time left over goes to the path, so none is lost at the change: 2.03 s into a 2 s blend
    // advances the trace by 0.03 s.
    FollowPath(std::max(m_fBlendTime - m_fBlendDuration, 0.0f));
    return;
  }
  const float r = std::clamp(m_fBlendTime / m_fBlendDuration, 0.0f, 1.0f);
  m_vPosition = Lerp(m_vStartPosition, m_trace.m_position, r);
  const zylib::Vector4& s = m_vStartAngles;
  const zylib::Vector4& e = m_trace.m_angles;
  // Pitch and yaw turn the short way toward the path, while roll just fades to level: 0.8 is 0.6
  // at r = 0.25. FollowPath also gives zero roll, so the change of state causes no jump.
  m_vAngles = {s.x + AngleDelta(s.x, e.x) * r, s.y + AngleDelta(s.y, e.y) * r, s.z * (1.0f - r), 0.0f};
  const zylib::Vector4& here = m_pPlane->GetPosition();
  m_vVelocity = {m_vPosition.x - here.x, m_vPosition.y - here.y, m_vPosition.z - here.z, 0.0f};
}

void COrv7Obj_AutoControl::FollowPath(float fDelta) {
  m_trace.Update(fDelta);
  // Tested after the update, so in the step where the trace ends the output already comes from the
  // plane's own flight and not from a finished path.
  if (!m_trace.IsRunning()) {
    m_nState = kOwnFlight;
    FollowOwnFlight(fDelta);
    return;
  }
  m_vPosition = m_trace.m_position;
  m_vPosition.w = 1.0f;
  m_vAngles = {m_trace.m_angles.x, m_trace.m_angles.y, 0.0f, 0.0f};
  m_vVelocity = m_trace.m_velocity;
}

}  // namespace ORV
