// The tutorial control every mission control holds: which of the waited tutorial events happened,
// how long inputs are held, tutorial popups with their delays, the optional script events, the
// time stretch, the input that ends a tutorial pause and the three step machines of tutorial
// mission 08. The base mission control resets and steps it. What it reads of the input and the
// player goes through its world, which the game installs; without it no input holds and there is
// no player.
#pragma once
#include <cstdint>

#include "core/NameHash.h"

// One timer as the mission control keeps them: value, start value and flags (bit 0 running, bit
// 1 counting up, bit 2 paused).
struct MissionTimer {
  enum : uint32_t { kRunning = 0x1, kCountUp = 0x2, kPaused = 0x4 };
  float fValue = 0.0f;
  float fLimit = 0.0f;
  uint32_t uFlags = 0;
  bool IsRunning() const { return (uFlags & kRunning) != 0; }
  // Counting up adds the step; counting down subtracts it and stops at 0. Nothing unless running
  // and not paused.
  void Step(float fDelta);
  // The value to 0 when counting up, else to the start value; the pause is cleared.
  void Reset();
  void Start() { uFlags |= kRunning; }
  void Stop() { uFlags &= ~kRunning; }
  // Counting down from a start value (cleared of count-up and pause), running.
  void StartCountdown(float fFrom);
  // From 0, counting up, running.
  void StartCountUp();
};

class COrv7TutorialControl;

// One of the step machines of tutorial mission 08: a state called with -3 on entry, -2 each
// tick and -1 on exit.
class COrv7Tutorial_ms08 {
public:
  enum : int32_t { kEnter = -3, kTick = -2, kExit = -1 };
  enum : uint32_t { kEnabled = 0x1, kAttackModeSeen = 0x2, kLockMessageGiven = 0x4 };
  virtual ~COrv7Tutorial_ms08() = default;
  // Switches and timers 0, the initial state.
  void Reset();
  void Tick(COrv7TutorialControl& owner, float fDelta);
  int32_t GetState() const { return m_nState; }
  bool IsEnabled() const { return (m_uSwitches & kEnabled) != 0; }
  void Enable(bool bOn) { m_uSwitches = bOn ? (m_uSwitches | kEnabled) : (m_uSwitches & ~kEnabled); }

  int32_t m_nState = 0;
  uint32_t m_uSwitches = 0;
  float m_fFrameTime = 0.0f;
  float m_fTimerA = 0.0f;
  float m_fTimerB = 0.0f;
  float m_fTimerC = 0.0f;

protected:
  void ChangeState(COrv7TutorialControl& owner, int32_t nState);
  virtual void Call(COrv7TutorialControl& owner, int32_t nState, int32_t nEvent) = 0;
};

class COrv7Tutorial_ms08_3 : public COrv7Tutorial_ms08 {
protected:
  void Call(COrv7TutorialControl& owner, int32_t nState, int32_t nEvent) override;
};

class COrv7Tutorial_ms08_04_01 : public COrv7Tutorial_ms08 {
public:
  static constexpr int32_t kFlagNameSize = 128;
  void SetFlag(const char* pszName, int32_t nValue);
  char m_szFlag[kFlagNameSize] = {};
  int32_t m_nFlagValue = 0;

protected:
  void Call(COrv7TutorialControl& owner, int32_t nState, int32_t nEvent) override;
};

class COrv7Tutorial_ms08_04_02 : public COrv7Tutorial_ms08 {
protected:
  void Call(COrv7TutorialControl& owner, int32_t nState, int32_t nEvent) override;
};

class COrv7TutorialControl {
public:
  // Switch bits.
  enum : uint32_t {
    kTimeStretch = 0x1,
    kCounting = 0x2,
    kDfmEvents = 0x4,
    kObjDestroyedEvents = 0x8,
    kImpactCameraEvents = 0x10,
    kPopupOpenPending = 0x20,
    kPopupClosePending = 0x40,
    kTouchDownSeen = 0x80,
  };
  static constexpr int32_t kEvents = 64;
  static constexpr int32_t kCounters = 22;

  // The input words and axes, and the player's readings the tutorial tests.
  class World {
  public:
    struct Input {
      float afAxes[4] = {};
      uint32_t uFirstWord = 0;
      uint32_t uSecondWord = 0;
      uint32_t uGlobalWord = 0;
      bool bPause = false;
    };
    struct Target {
      bool bPlayer = false;
      bool bTarget = false;  // the player's current target exists
      int32_t nTargetType = 0;
      float fDistanceSq = 0.0f;
      // Angle between the player's forward axis and the direction to the target (radians).
      float fAngle = 0.0f;
      bool bInDfm = false;
      bool bDfm = false;  // the player has a DFM component
      bool bCircleReady = false;
      bool bCircleFirm = false;
      uint32_t uDfmState = 0;
    };
    virtual ~World() = default;
    virtual void GetInput(Input* /*pOut*/) const {}
    virtual void GetTarget(Target* /*pOut*/) const {}
    // The event bits of the player's state the tutorial detects itself (bits 0, 4, 5, 8, 10,
    // 23, 38, 41 when they hold).
    virtual uint64_t GetStateEvents() const { return 0; }
    virtual bool IsHoverAssist() const { return false; }
    // The player's aircraft category.
    virtual int32_t GetAircraftCategory() const { return 0; }
    // Done wait inputs: the DFM tutorial locks 1 to 3 released, the plane's input-release bits.
    virtual void ReleaseDfmLock(int32_t /*nLock*/) {}
    virtual void SetInputReleaseBit(int32_t /*nBit*/) {}
  };
  static World& GetWorld();
  // The caller keeps ownership; null restores the empty world.
  static void SetWorld(World* pWorld);
  // The current mission's play type (1 plane, 3 helicopter, 4 and 5 the gunner kinds).
  static int32_t PlayType();

  COrv7TutorialControl();
  virtual ~COrv7TutorialControl() = default;
  void Reset();
  void Update(float fDelta);

  // Waits: events 0 to 63 (others are ignored, never happened).
  void Wait(int32_t nEvent);
  void Unwait(int32_t nEvent);
  bool HasHappened(int32_t nEvent) const;
  // The event happened: remembered only while it is waited for.
  void Signal(int32_t nEvent);
  void StartCounter(int32_t nIndex);
  void StopCounter(int32_t nIndex);
  bool CounterReached(int32_t nIndex, float fSeconds) const;
  float GetCounter(int32_t nIndex) const { return nIndex >= 0 && nIndex < kCounters ? m_afCounters[nIndex] : -1.0f; }

  void OpenPopup(int32_t nId, float fDelay);
  void ClosePopup(float fDelay);
  void SetSwitch(uint32_t uBit, bool bOn) { uSwitches = bOn ? (uSwitches | uBit) : (uSwitches & ~uBit); }
  // Offline only: the clock runs at the scale for scale x seconds.
  void TimeStretch(float fScale, float fSeconds);

  // The tutorial pause's input of the wait-input kind is given.
  bool IsWaitInputDone() const;
  void EndWaitInput(bool bDone);

  // Hooks of the mission event hub and the HUD.
  void OnTargetChange(bool bPlayer, bool bNewTarget, int32_t nNewTargetType, bool bPreviousTarget);
  void OnImpactCamera(void* pObj);
  // The helicopter's target snap (0, bit 27) and avoidance (1, bit 28): each counts in its own word.
  enum : int32_t { kCountedHeliSnap = 0, kCountedHeliAvoidance = 1 };
  void OnCountedEvent(int32_t nWhich);
  void OnPlayerFire(int32_t nWeaponId, int32_t nCount, const int32_t anSlotIds[3]);
  void OnPlayerState(int32_t nGunnerState);
  void OnDfm(bool bStart);
  void OnPlayerMode(int32_t nMode);
  void OnObjDestroyed(void* pObj, void* pOther);
  void OnAttackModeEvent() { m_ms08_3.m_uSwitches |= COrv7Tutorial_ms08::kAttackModeSeen; }
  void OnLandingTouchDown();
  void OnLandingMarker(bool bCrossed);
  void OnLandingQuit();

  // The mission flag the 08-4-1 machine watches has its value.
  bool IsFlagReached() const;

  // The checkpoint's two words: the helicopter avoiding count, then the snap count.
  void SaveCheckpoint(uint32_t* pOut2) const;
  void RestoreCheckpoint(const uint32_t* p2);

  uint32_t uSwitches = 0;
  uint64_t uWaitedEvents = 0;
  uint64_t uHappenedEvents = 0;
  float m_afCounters[kCounters];
  float fTimeStretchScale = 1.0f;
  MissionTimer m_timer;
  int32_t nWaitInputKind = 0;
  int32_t nWaitInputWord = 0;
  COrv7Tutorial_ms08_3 m_ms08_3;
  COrv7Tutorial_ms08_04_01 m_ms08_4_1;
  COrv7Tutorial_ms08_04_02 m_ms08_4_2;
  int32_t nMachineWord = 0;
  int32_t nShownPopup = -1;
  int32_t nPendingPopup = -1;
  float fCloseDelay = 0.0f;
  float fOpenDelay = 0.0f;
  int32_t nHeliAvoidingCount = 0;
  int32_t nHeliSnapCount = 0;
  // The tutorial texts' step and state (-1 and 0 outside tutorials), the end type of the last
  // tutorial wait, and whether the ASM display's heading diamond lies within the aim tolerance.
  int32_t nStep = -1;
  int32_t nState = 0;
  int32_t nLastWaitEndType = 0;
  int32_t bAsmOnTarget = 0;

private:
  void SetHappened(int32_t nEvent);
  void CountInputs(float fDelta);
};
