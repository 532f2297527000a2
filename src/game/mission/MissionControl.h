// The current mission control as the HUD reads it. Least form: no mission script fills it; the
// mission state holds a caller's control (null when none), whose values are plain fields.
#pragma once
#include <cstdint>
#include <vector>

namespace ORV {
class COrv7ObjBase;
}

// One mission timer: its value, its limit and its flags (bit 0 running).
struct MissionTimer {
  float fValue = 0.0f;
  float fLimit = 0.0f;
  uint32_t uFlags = 0;
  bool IsRunning() const { return (uFlags & 1u) != 0; }
};

// The tutorial control embedded in the mission control: its step and state numbers (-1 and 0
// outside tutorials).
struct COrv7TutorialControl {
  // Switch bits.
  enum : uint32_t {
    kTimeStretch = 0x1,
    kDfmEvents = 0x4,
    kObjDestroyedEvents = 0x8,
    kImpactCameraEvents = 0x10,
    kPopupOpenPending = 0x20,
    kPopupClosePending = 0x40,
  };
  // One of the three step machines of tutorial mission 08: a start bit, its state and the
  // event flag it was given.
  struct StepMachine {
    static constexpr int32_t kFlagNameSize = 128;
    bool bStarted = false;
    int32_t nState = 0;
    char szFlag[kFlagNameSize] = {};
    int32_t nFlagValue = 0;
  };
  int32_t nStep = -1;
  int32_t nState = 0;
  uint32_t uSwitches = 0;
  int32_t nShownPopup = -1;
  int32_t nPendingPopup = -1;
  float fOpenDelay = 0.0f;
  float fCloseDelay = 0.0f;
  int32_t nLastWaitEndType = 0;
  int32_t nHeliAvoidingCount = 0;
  int32_t nHeliSnapCount = 0;
  StepMachine aMachines[3];
  // What the running tutorial wait watches (-1 none).
  int32_t nWatchedEvent = -1;
  int32_t nWatchedSecondEvent = -1;
  int32_t nWatchedInput = -1;
  float fTimeStretchScale = 1.0f;
  float fTimeStretchRemaining = 0.0f;
  // The ASM display's heading diamond lies within the aim tolerance.
  int32_t bAsmOnTarget = 0;
};

// The ASM target area of a flight mission: four corners (x, z) and the area height.
struct COrv7MissionTargetArea {
  float afCorner[4][2] = {};
  float fHeight = 0.0f;
  int32_t bSet = 0;
};

class COrv7MissionControl {
public:
  struct EventArea {
    float fCentreX, fCentreZ, fWidth, fDepth, fAngle;
  };
  struct AreaObject {
    ORV::COrv7ObjBase* pObject;  // not owned; null when it is gone
    int32_t nArea;
    int32_t bTracking;
  };

  // 0 while running.
  int32_t m_nState = 0;
  // The time-limit timer's remaining time when the mission has a limit, else its elapsed time.
  float m_fDisplayTime = 0.0f;
  MissionTimer m_aTimers[8];
  COrv7TutorialControl m_tutorial;
  COrv7MissionTargetArea m_targetArea;
  // The objective number the objectives notice shows.
  int32_t m_nObjective = 0;
  std::vector<EventArea> m_eventAreas;
  std::vector<AreaObject> m_areaObjects;

  // Frames stepped since the last reset.
  int32_t m_nFrameCounter = 0;

  // One frame of the control (only its frame counter so far).
  void Update(float /*fDelta*/) { ++m_nFrameCounter; }
  void Reset() { m_nFrameCounter = 0; }
  float GetDisplayTime() const { return m_fDisplayTime; }
  const MissionTimer& GetTimer(int32_t n) const { return m_aTimers[n & 7]; }
};
