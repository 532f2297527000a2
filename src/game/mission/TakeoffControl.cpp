/*
 * Drives the player plane through landing and take-off as a state machine that moves on by at most
 * one state per Step. StartLanding and StartTakeoff choose the entry state; each Step then reads
 * the plane from the installed world, updates the over-runway flag and acts on the current state
 * by setting control locks, playing vibrations and raising mission events. SetRunway and
 * SetTakeoff supply the geometry and have to be called before the states that use it. Each state
 * change zeroes the elapsed time, so it counts from entry into the state.
 */
#include "game/mission/TakeoffControl.h"

#include <cmath>

#include "game/mission/event/MissionEvent.h"
#include "game/mission/event/MissionEventServices.h"
#include "save/Property.h"

namespace {
COrv7TakeoffControl::World g_emptyWorld;
COrv7TakeoffControl::World* g_pWorld = nullptr;

constexpr uint32_t kTouchDownRaised = 0x1;
constexpr uint32_t kFlightLocks =
    COrv7TakeoffControl::World::kLock1 | COrv7TakeoffControl::World::kLock2 | COrv7TakeoffControl::World::kLock9;
constexpr uint32_t kAllLocks = kFlightLocks | COrv7TakeoffControl::World::kLock0;

void Raise(uint32_t uEvent) {
  if (COrv7MissionEvent* p = COrv7MissionEvent::GetInstance()) p->Raise(uEvent);
}
}  // namespace

COrv7TakeoffControl::World& COrv7TakeoffControl::GetWorld() { return g_pWorld ? *g_pWorld : g_emptyWorld; }
void COrv7TakeoffControl::SetWorld(World* pWorld) { g_pWorld = pWorld; }

void COrv7TakeoffControl::Clear() {
  m_nState = kIdle;
  m_uFlags = 0;
  m_fElapsed = 0.0f;
}

void COrv7TakeoffControl::SetRunway(const float afCorners[8], float fHeight) {
  // A NaN corner would make the tests of the edges touching it pass for every point in IsOnRunway,
  // since comparisons with NaN are false.
  for (int i = 0; i < 8; ++i) m_afRunway[i] = std::isfinite(afCorners[i]) ? afCorners[i] : 0.0f;
  m_fRunwayHeight = std::isfinite(fHeight) ? fHeight : 0.0f;
}

void COrv7TakeoffControl::SetTakeoff(float fX, float fZ, float fHeading, float fHeightParameter) {
  auto finite = [](float f) { return std::isfinite(f) ? f : 0.0f; };
  m_fTakeoffX = finite(fX);
  m_fTakeoffZ = finite(fZ);
  m_fTakeoffHeading = finite(fHeading);
  m_fTakeoffHeight = finite(fHeightParameter);
}

int32_t COrv7TakeoffControl::LandingCameraValue(int32_t nMissionId, int32_t nObjective) {
  if (nMissionId == 6) return nObjective != 0 ? 201 : 200;
  if (nMissionId == 10) return 212;
  return 228;
}

void COrv7TakeoffControl::StartLanding(int32_t nMissionId, int32_t nObjective) {
  SetState(kLandingBegin);
  GetWorld().SetLandingCameraValue(LandingCameraValue(nMissionId, nObjective));
  COrv7MissionEventServices::Get().RaiseCameraEvent(57);
}

// The shoelace sum is twice the signed area, and its sign makes the test work for corners in
// either turning order. Each edge is then a half-plane test, which suits a convex quad. For
// corners (0,0), (10,0), (10,20), (0,20) the sum is 400, and the point (12,5) lies at -2 from the
// second edge: inside with tolerance 3, outside with tolerance 1.
bool COrv7TakeoffControl::IsOnRunway(float fX, float fZ, float fTolerance) const {
  const float* c = m_afRunway;
  float fArea = 0.0f;
  for (int i = 0; i < 4; ++i) {
    const int j = (i + 1) & 3;
    fArea += c[2 * i] * c[2 * j + 1] - c[2 * j] * c[2 * i + 1];
  }
  if (fArea == 0.0f) return false;
  const float fSign = fArea > 0.0f ? 1.0f : -1.0f;
  const float fMargin = fTolerance > 0.0f ? fTolerance : 0.0f;
  for (int i = 0; i < 4; ++i) {
    const int j = (i + 1) & 3;
    const float ex = c[2 * j] - c[2 * i], ez = c[2 * j + 1] - c[2 * i + 1];
    const float fLength = std::sqrt(ex * ex + ez * ez);
    // Two equal corners give an edge without length; skipping it avoids a division by zero and
    // leaves the other edges to bound the area.
    if (fLength == 0.0f) continue;
    // Signed distance of the point to the edge, positive inside.
    const float fDist = fSign * (ex * (fZ - c[2 * i + 1]) - ez * (fX - c[2 * i])) / fLength;
    if (fDist < -fMargin) return false;
  }
  return true;
}

void COrv7TakeoffControl::Step(float fDelta) {
  World& w = GetWorld();
  World::Plane plane;
  if (!w.GetPlane(&plane)) return;
  w.SetOverRunway(IsOnRunway(plane.fX, plane.fZ, -1.0f));
  COrv7MissionEventServices& s = COrv7MissionEventServices::Get();
  switch (m_nState) {
    case kLandingBegin:
      w.EnterLanding();
      w.SetGroundMode(World::kGroundLanding);
      s.PlayVibration(69);
      w.SetControlLocks(kFlightLocks, true);
      SetState(kLandingAssist);
      break;
    case kLandingAssist:
      // Losing the assist before ground contact breaks the landing off: the locks are released and
      // no landing event is raised.
      if (!plane.bLandingAssist) {
        w.SetControlLocks(kAllLocks, false);
        w.ResetLandingView();
        s.RaiseCameraEvent(59);
        SetState(kIdle);
      } else if (plane.bOnGround) {
        w.SetControlLocks(World::kLock0, true);
        s.StopVibrationPattern(85);
        s.PlayVibration(66);
        s.PlayVibration(67);
        SetState(kTouchDown);
      }
      break;
    case kTouchDown:
      m_fElapsed += fDelta;
      // The state lasts many frames, so the bit keeps the event to one. Clear resets it and has to
      // run before a later landing can raise the event again.
      if (!(m_uFlags & kTouchDownRaised)) {
        m_uFlags |= kTouchDownRaised;
        Raise(COrv7MissionEvent::kTouchDown);
      }
      // Stopping counts only on the runway; a plane at rest beside it stays in this state.
      if (IsOnRunway(plane.fX, plane.fZ, -1.0f)) {
        if (plane.bStopped) {
          SetState(kRollOut);
        } else if (plane.fSpeed < 10.0f) {
          s.StopVibrationPattern(67);
        }
      }
      break;
    case kRollOut:
      m_fElapsed += fDelta;
      if (m_fElapsed >= 1.0f) {
        Raise(COrv7MissionEvent::kLandingComplete);
        SetState(kIdle);
      }
      break;
    case kTakeoffWait:
      if (!w.IsMapLoaded()) break;
    {
      // Mission levels 2 and 3 of the current play keep the plane's hit points.
      const int32_t nLevel = COrv7Property::GetInstance().GetMissionLevel();
      w.StartTakeoffRoll(m_fTakeoffHeight, m_fTakeoffX, m_fRunwayHeight, m_fTakeoffZ, m_fTakeoffHeading,
                         nLevel == 2 || nLevel == 3);
    }
      w.SetGroundMode(World::kGroundTakeoff);
      // Everything is locked for the roll, then released in two steps: lock 0 at lift-off and the
      // rest once the plane is above the take-off height.
      w.SetControlLocks(kAllLocks, true);
      Raise(COrv7MissionEvent::kTakeoffRoll);
      SetState(kTakeoffRoll);
      break;
    case kTakeoffRoll:
      m_fElapsed += fDelta;
      if (!plane.bOnGround) {
        w.SetControlLocks(World::kLock0, false);
        SetState(kClimb);
      }
      break;
    case kClimb:
      if (w.IsAboveTakeoffHeight(m_fTakeoffHeight)) {
        Raise(COrv7MissionEvent::kTakeoffComplete);
        w.SetControlLocks(kFlightLocks, false);
        SetState(kIdle);
      }
      break;
    default: break;
  }
}
