/*
 * Turns numbered mission state changes and scripted or remote events into requests to the game's
 * services, plus a few direct calls. Dispatch is the entry for state changes: it counts the event,
 * then issues that event's requests in a fixed order, with helpers for cutscenes and for freezing
 * the world. The special events look objects up by name, check their input and build a placement
 * with the small matrix helpers, which all treat vectors as rows. The world-frozen flag is one
 * file-level value shared by every instance. The last handler checks a remote player's manoeuvre
 * before it is applied.
 */
#include <cmath>

#include "game/mission/FlightMissionControl.h"
#include "game/mission/MissionEvents.h"
#include "game/mission/MissionManager.h"
#include "game/mission/PostProcessTimer.h"
#include "game/mission/RadioManager.h"
#include "game/mission/SuspensionManager.h"
#include "game/mission/event/EventPartHelpers.h"
#include "game/mission/event/MissionEvent.h"
#include "game/mission/event/MissionEventParts.h"

using namespace orv_event;
using ORV::COrv7ObjBase;
using S = COrv7MissionEventServices;

namespace {

// Besides the freeze and unfreeze paths, SetWorldFrozen writes this directly, without sending any
// request.
bool g_bWorldFrozen = false;

constexpr float kTiny = 1.0f / 65536.0f;

// The output must not overlap an input: out[0] is written before a[0] and b[0] are read for the
// other two components.
void Cross(const float* a, const float* b, float* out) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

// Works in place and leaves the vector untouched when it returns false, so callers have to test
// the result before using it as a direction.
bool Normalise(float* v) {
  const float f = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  // Written as a negated comparison so that a NaN length fails too; the finite test catches a
  // length that overflowed to infinity.
  if (!(f > kTiny) || !std::isfinite(f)) return false;
  for (int k = 0; k < 3; ++k) v[k] /= f;
  return true;
}

// Rows of the rotation about Y, then X, then Z (row vectors: v' = v M).
void RotationYXZ(const float* e, float (*m)[3]) {
  // Angles are in radians, indexed by axis: e[0] about X, e[1] about Y, e[2] about Z.
  const float cx = std::cos(e[0]), sx = std::sin(e[0]);
  const float cy = std::cos(e[1]), sy = std::sin(e[1]);
  const float cz = std::cos(e[2]), sz = std::sin(e[2]);
  // With row vectors the third row is where +Z goes: a turn of a about Y sends (0, 0, 1) to (sin
  // a, 0, cos a). This is why BehindPlacement can take its heading from atan2(dx, dz).
  const float ry[3][3] = {{cy, 0, -sy}, {0, 1, 0}, {sy, 0, cy}};
  const float rx[3][3] = {{1, 0, 0}, {0, cx, sx}, {0, -sx, cx}};
  const float rz[3][3] = {{cz, sz, 0}, {-sz, cz, 0}, {0, 0, 1}};
  float t[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) t[i][j] = ry[i][0] * rx[0][j] + ry[i][1] * rx[1][j] + ry[i][2] * rx[2][j];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m[i][j] = t[i][0] * rz[0][j] + t[i][1] * rz[1][j] + t[i][2] * rz[2][j];
}

// With row vectors the product applies a first and b second. The output must be separate storage,
// because rows of a and b are still read while it is written.
void Multiply(const float (*a)[3], const float (*b)[3], float (*out)[3]) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) out[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
}

// Rotates only, with no translation; callers add the position themselves. The output must not be
// the input vector.
void RotateRow(const float* v, const float (*m)[3], float* out) {
  for (int j = 0; j < 3; ++j) out[j] = v[0] * m[0][j] + v[1] * m[1][j] + v[2] * m[2][j];
}

// Tests all four components although the placements use three, so a non-finite fourth value also
// rejects a relocation.
bool Finite(const SMissionRelocation& r) {
  for (int k = 0; k < 4; ++k)
    if (!std::isfinite(r.afOffset[k]) || !std::isfinite(r.afAngles[k])) return false;
  return true;
}

}  // namespace

bool COrv7MissionStateEvent::IsWorldFrozen() { return g_bWorldFrozen; }
void COrv7MissionStateEvent::SetWorldFrozen(bool bFrozen) { g_bWorldFrozen = bFrozen; }

void COrv7MissionStateEvent::Dispatch(int32_t nEvent) {
  // The range test comes before the counter, since the event number indexes m_anCounts.
  if (nEvent < 0 || nEvent >= kEvents) return;
  // Counted before any work, so event 15, which issues nothing, still shows up in the counts and
  // as the last event.
  ++m_anCounts[nEvent];
  m_nLast = nEvent;
  S& s = Services();
  COrv7SuspensionManager& store = COrv7SuspensionManager::GetInstance();
  // May be null. It is passed on as it is by the hold and release requests; event 16 is the one
  // that tests it.
  const COrv7ObjBase* pPlayer = s.GetPlayerObject();
  switch (nEvent) {
    case 0:
      Request(S::kCallReplayMode, nullptr, nullptr, 0);
      s.SetReplayRecordMode(0);
      Request(S::kCallCheckpointSaving, nullptr, nullptr, 0);
      store.SetRecording(0);
      break;
    case 1:
      Request(S::kCallReplayMode, nullptr, nullptr, 1);
      s.SetReplayRecordMode(1);
      // Checkpoint saving and store recording are switched on under mission rules only, whereas
      // event 0 switches them off whatever the rules.
      if (COrv7PlayMode::IsMissionRules()) {
        Request(S::kCallCheckpointSaving, nullptr, nullptr, 1);
        store.SetRecording(1);
      }
      Request(S::kCallCutsceneBlendOut);
      Request(S::kCallMusicRecord);
      break;
    case 2:
      BeginCutscene(0);
      Request(S::kCallPlayerHold, pPlayer, nullptr, 0);
      break;
    case 3:
      EndCutscene(0);
      Request(S::kCallPlayerRelease, pPlayer, nullptr, 0);
      break;
    // Events 4 and 5 are a lighter pair than 2 and 3: they neither pause vibration nor blend, so 5
    // does not send the resume, blend-out or director requests that EndCutscene would.
    case 4:
      Request(S::kCallPlayerHold, pPlayer, nullptr, 1);
      Request(S::kCallSoundCutscene, nullptr, nullptr, 0);
      break;
    case 5:
      Request(S::kCallPlayerRelease, pPlayer, nullptr, 1);
      Request(S::kCallInputMappingUpdate);
      Request(S::kCallSoundCutsceneEnd, nullptr, nullptr, 0);
      break;
    case 6:
      Request(S::kCallFlightPathsReset);
      // Event 7 is the counterpart and must follow, otherwise the frozen flag stays set.
      FreezeWorld();
      Request(S::kCallRadioStop);
      COrv7RadioManager::GetInstance().StopAll();
      Request(S::kCallSoundsStop);
      s.StopVibration();
      break;
    case 7:
      UnfreezeWorld();
      Request(S::kCallSoundsRestart);
      Request(S::kCallVibrationClear);
      break;
    case 8:
      Request(S::kCallSelectDirector, nullptr, nullptr, 1);
      Request(S::kCallArmsReplayFlag);
      Request(S::kCallPadMotorsStop);
      s.StopPadMotors();
      Request(S::kCallSoundResetResume);
      break;
    case 9:
      Request(S::kCallEffectsClear);
      Request(S::kCallSelectDirector, nullptr, nullptr, 0);
      Request(S::kCallPadMotorsStop);
      s.StopPadMotors();
      Request(S::kCallSoundReplayEnd);
      break;
    case 10:
      Request(S::kCallFrameworkReset);
      if (m_pFramework) m_pFramework->ResetSubsystems();
      break;
    case 11:
      Request(S::kCallScreenFade, nullptr, nullptr, 1);
      // Event 12 passes the same values with the second and third swapped, so the two fades mirror
      // each other.
      StartScreenFade(0x000000u, 0.0f, 0.3f, 0.1f);
      BeginCutscene(1);
      break;
    case 12:
      Request(S::kCallScreenFade, nullptr, nullptr, 0);
      StartScreenFade(0x000000u, 0.3f, 0.0f, 0.1f);
      EndCutscene(1);
      break;
    case 13:
      Request(S::kCallVibrationPause);
      Request(S::kCallSoundCutscene, nullptr, nullptr, 2);
      // These are the three requests BeginCutscene(2) would send, and event 14 closes them with
      // EndCutscene(2).
      Request(S::kCallCutsceneBlendIn, nullptr, nullptr, 0);
      if (COrv7PlayMode::IsOnlineCoop()) {
        // The buffer starts zeroed, so whatever PutI32 does not write is sent as zero rather than
        // as stack contents.
        uint8_t ab[16] = {};
        PutI32(ab, 11);
        Send(22, ab, sizeof(ab));
      }
      Request(S::kCallPlayerHold, pPlayer, nullptr, 0);
      break;
    case 14:
      EndCutscene(2);
      Request(S::kCallPlayerRelease, pPlayer, nullptr, 0);
      break;
    case 15: break;
    case 16:
      if (pPlayer) Request(S::kCallSelectDirector, nullptr, nullptr, 0);
      break;
    case 17:
      // The same bit is set by a direct call here and cleared through a request in event 18; the
      // two values have to stay equal.
      s.SetHudDisplayFlag(0x400000u);
      Request(S::kCallMessageIconOnly);
      break;
    case 18:
      Request(S::kCallHudFlagClear, nullptr, nullptr, 0x400000);
      Request(S::kCallMessageClose);
      break;
    default: break;
  }
}

// Kinds 0 to 2 are accepted and others send nothing. The kind selects the sound, and the blend
// argument is 1 for kind 1 and 0 for the rest.
void COrv7MissionStateEvent::BeginCutscene(int32_t nKind) {
  if (nKind < 0 || nKind > 2) return;
  Request(S::kCallVibrationPause);
  Request(S::kCallSoundCutscene, nullptr, nullptr, nKind);
  Request(S::kCallCutsceneBlendIn, nullptr, nullptr, nKind == 1 ? 1 : 0);
}

// Must get the kind given at the start, as it is passed to the sound end request. It also selects
// director 0, whichever kind ends.
void COrv7MissionStateEvent::EndCutscene(int32_t nKind) {
  if (nKind < 0 || nKind > 2) return;
  Request(S::kCallVibrationResume);
  Request(S::kCallInputMappingUpdate);
  Request(S::kCallSoundCutsceneEnd, nullptr, nullptr, nKind);
  Request(S::kCallCutsceneBlendOut);
  Request(S::kCallSelectDirector, nullptr, nullptr, 0);
}

// The objects', units', effects' and weapons' frozen updates belong to the game (one call); the
// mission keeps the flag.
void COrv7MissionStateEvent::FreezeWorld() {
  Request(S::kCallFreezeWorld, Services().GetPlayerObject());
  if (COrv7PlayMode::IsOnlineCoop()) Request(S::kCallOnlineTimer, nullptr, nullptr, -1);
  // Set after the requests, so anything that asks IsWorldFrozen while they are being issued still
  // sees the old state.
  g_bWorldFrozen = true;
}

void COrv7MissionStateEvent::UnfreezeWorld() {
  Request(S::kCallUnfreezeWorld, Services().GetPlayerObject());
  g_bWorldFrozen = false;
}

// Special events.

void COrv7MissionSpecialEvent::OnSpinStart() {
  Services().RaiseCameraEvent(58);
  Request(S::kCallSpinSound);
}

void COrv7MissionSpecialEvent::OnGearSpinBegin() {
  COrv7MissionEvent::CallScript("OnGearSpinBegin");
  Services().PlayEventVibration(S::kVibrationGameEvent, nullptr, 8);
  Request(S::kCallGearSpinSound);
}

void COrv7MissionSpecialEvent::OnTailSpinEnd() { COrv7MissionEvent::CallScript("OnTailSpinEnd"); }

void COrv7MissionSpecialEvent::OnMarkedMissileLaunch() {
  // Without a current flight mission control neither the request nor the flag is made, so the two
  // stay in step.
  if (COrv7FlightMissionControl* f = COrv7FlightMissionControl::GetCurrent()) {
    Request(S::kCallDestructionWatch);
    f->m_missionFlag.SetDestructionWatch();
  }
}

void COrv7MissionSpecialEvent::StartCanopyAttackCounter(const char* pszName, int32_t nValue) {
  S& s = Services();
  const COrv7ObjBase* pPlayer = s.GetPlayerObject();
  if (!pPlayer || !pszName) return;
  // An unknown name drops the call silently; no counter is requested without a target object.
  if (const COrv7ObjBase* pObj = s.FindObjectByName(pszName)) Request(S::kCallCanopyCounter, pPlayer, pObj, nValue);
}

// Single route to the placement service. RelocatePlayerBehind is the caller that passes true for
// bReposition.
void COrv7MissionSpecialEvent::Place(const COrv7ObjBase* pObj, const float (*m)[3], const float* p, bool bReposition) {
  Services().PlaceObject(pObj, m, p, bReposition);
}

void COrv7MissionSpecialEvent::AlignPlayerToVelocity() {
  S& s = Services();
  const COrv7ObjBase* pPlayer = s.GetPlayerObject();
  float v[3], m[3][3], pos[3];
  if (!pPlayer || !s.GetVelocity(pPlayer, v) || !s.GetTransform(pPlayer, m, pos)) return;
  // Too small a velocity has no usable direction, so the player keeps its present attitude. The
  // negated form also rejects a vector made of NaNs.
  if (!(std::fabs(v[0]) >= kTiny || std::fabs(v[1]) >= kTiny || std::fabs(v[2]) >= kTiny)) return;
  float fwd[3] = {v[0], v[1], v[2]};
  if (!Normalise(fwd)) return;
  const float up[3] = {0.0f, 1.0f, 0.0f};
  float side[3], top[3];
  Cross(fwd, up, side);
  // Straight up or down, the forward direction is parallel to the up vector and the cross product
  // is zero; nothing is placed then.
  if (!Normalise(side)) return;
  Cross(side, fwd, top);
  if (!Normalise(top)) return;
  const float out[3][3] = {{side[0], side[1], side[2]}, {top[0], top[1], top[2]}, {fwd[0], fwd[1], fwd[2]}};
  Place(pPlayer, out, pos, false);
}

void COrv7MissionSpecialEvent::RetargetPlayerMissiles(const float* pafTarget) {
  if (!pafTarget) return;
  for (int k = 0; k < 3; ++k)
    if (!std::isfinite(pafTarget[k])) return;
  Request(S::kCallRetargetMissiles, Services().GetPlayerObject());
}

// The placement behind a reference as the camera sees it: the heading of the horizontal
// direction from one point to the other, plus pi; the offset turned by it from the camera, the
// given angles combined with it. False when the two points are one above the other.
static bool BehindPlacement(const float* pafFrom, const float* pafTo, const float* pafCamera, const SMissionRelocation& r,
                            float (*out)[3], float* pafPosition) {
  const float dx = pafTo[0] - pafFrom[0], dz = pafTo[2] - pafFrom[2];
  // Both differences must be tiny to give up; a height difference alone gives no heading.
  if (std::fabs(dx) < kTiny && std::fabs(dz) < kTiny) return false;
  // With the target 10 units along +Z, atan2(0, 10) is 0 and the heading becomes pi, so an offset
  // of (0, 0, 5) is added to the camera as about (0, 0, -5).
  const float e[3] = {0.0f, std::atan2(dx, dz) + 3.14159265f, 0.0f};
  float heading[3][3], given[3][3], off[3];
  RotationYXZ(e, heading);
  RotationYXZ(r.afAngles, given);
  // The given angles act first, in the object's own frame, and the heading then turns the result
  // into the world.
  Multiply(given, heading, out);
  RotateRow(r.afOffset, heading, off);
  for (int k = 0; k < 3; ++k) pafPosition[k] = pafCamera[k] + off[k];
  return true;
}

void COrv7MissionSpecialEvent::RelocateBehindObject(const char* pszName, const char* pszReference,
                                                     const SMissionRelocation& r) {
  S& s = Services();
  if (!pszName || !pszReference || !Finite(r)) return;
  const COrv7ObjBase* pObj = s.FindObjectByName(pszName);
  const COrv7ObjBase* pRef = s.FindObjectByName(pszReference);
  float cam[3], m[3][3], ref[3], out[3][3], pos[3];
  // The reference's rotation is fetched because the call returns both, but just its position is
  // used.
  if (!pObj || !pRef || !s.GetCameraPosition(cam) || !s.GetTransform(pRef, m, ref)) return;
  if (BehindPlacement(cam, ref, cam, r, out, pos)) Place(pObj, out, pos, false);
}

void COrv7MissionSpecialEvent::RelocatePlayerBehind(const char* pszReference, const SMissionRelocation& r) {
  S& s = Services();
  if (!pszReference || !Finite(r)) return;
  const COrv7ObjBase* pPlayer = s.GetPlayerObject();
  const COrv7ObjBase* pRef = s.FindObjectByName(pszReference);
  float cam[3], m[3][3], ref[3], out[3][3], pos[3];
  if (!pPlayer || !pRef || !s.GetCameraPosition(cam) || !s.GetTransform(pRef, m, ref)) return;
  // The end points are in the opposite order to RelocateBehindObject, which turns the heading by
  // half a circle. In the example with the reference at (0, 0, 10) from the camera, the offset (0,
  // 0, 5) now moves towards the reference.
  if (BehindPlacement(ref, cam, cam, r, out, pos)) Place(pPlayer, out, pos, true);
}

// Uses the reference's full orientation and no camera, so the offset is measured along the
// reference's own axes: an unrotated reference at (100, 0, 0) with offset (0, 0, -50) gives (100,
// 0, -50).
void COrv7MissionSpecialEvent::RelocateObjectRelative(const char* pszName, const char* pszReference,
                                                       const SMissionRelocation& r) {
  S& s = Services();
  if (!pszName || !pszReference || !Finite(r)) return;
  const COrv7ObjBase* pObj = s.FindObjectByName(pszName);
  const COrv7ObjBase* pRef = s.FindObjectByName(pszReference);
  float m[3][3], ref[3];
  if (!pObj || !pRef || !s.GetTransform(pRef, m, ref)) return;
  float given[3][3], out[3][3], off[3], pos[3];
  RotationYXZ(r.afAngles, given);
  Multiply(given, m, out);
  RotateRow(r.afOffset, m, off);
  for (int k = 0; k < 3; ++k) pos[k] = ref[k] + off[k];
  Place(pObj, out, pos, false);
}

// Returns true only once the manoeuvre has been applied. The size must match exactly before any
// byte is read.
bool COrv7MissionObjOnlineEvent::OnRemoteManeuver(const uint8_t* pPayload, size_t uSize, int32_t nSender) {
  if (!pPayload || uSize != kManeuverSize || nSender < 0 || nSender >= 16) return false;
  ORV::COrv7ObjHandle h;
  // Copied instead of cast because the payload has no guaranteed alignment.
  std::memcpy(&h, pPayload, sizeof(h));
  COrv7ObjBase* pObj = h.Get();
  SMissionObjectInfo i;
  // A sender may move only an object carrying its own player number, and never the local player.
  if (!Info(pObj, &i) || i.bPlayer || i.nPlayerNumber != nSender) return false;
  for (int k = 0; k < 3; ++k) {
    float f;
    std::memcpy(&f, pPayload + 4 + 4 * k, sizeof(f));
    // One non-finite value rejects the whole packet before anything is applied. The floats lie at
    // bytes 4, 8 and 12, after the handle.
    if (!std::isfinite(f)) return false;
  }
  Services().ApplyRemoteManeuver(pObj, pPayload);
  return true;
}
