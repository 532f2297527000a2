// The mission manager as the input layer and the game framework reach it: the global pointer
// (null outside missions), its mission state's phase code and flag word, and one flag word per
// phase. Setup creates the mission control of the play mode; the state machine is a least form:
// a step moves to the phase set with SetNextPhase (none by default), a reset enters the phase
// list and play at once, and telling it the mission has ended moves it to phase 8.
#pragma once
#include <cstdint>

namespace ORV {
struct MissionRootView;
}
class COrv7OnlineBattleControl;
class COrv7DominationControl;
class COrv7MissionControl;
struct COrv7TutorialControl;
struct MissionTimer;

class COrv7MissionState {
public:
  // 2 while the mission runs; 3, 4, 5, 7 and 8 in the other states.
  int32_t m_nPhase = 0;
  uint32_t m_uFlags = 0;
  uint8_t m_bInPlay = 0;
  uint8_t m_bTimedHold = 0;

  bool IsInPlay() const { return m_bInPlay != 0; }
  // The other play state (the one whose entry raises mission event 11); nothing enters it yet.
  uint8_t m_bOtherPlay = 0;
  bool IsInOtherPlay() const { return m_bOtherPlay != 0; }
  bool IsInTimedHold() const { return m_bTimedHold != 0; }
  // Null outside online battles.
  COrv7OnlineBattleControl* GetOnlineBattleControl() { return m_pOnlineBattle; }
  COrv7OnlineBattleControl* m_pOnlineBattle = nullptr;
  // Null outside domination battles (nothing creates one yet).
  COrv7DominationControl* GetDominationControl() const { return m_pDomination; }
  COrv7DominationControl* m_pDomination = nullptr;
  // The state machine is in its start-wait state (tests set it; nothing enters it yet).
  bool IsInStartWait() const { return m_bStartWait != 0; }
  uint8_t m_bStartWait = 0;
  // Seconds left of the suspend state; at most 0 outside it.
  float m_fSuspendTimer = 0.0f;
  // The current mission control, null when none is set (the one CreateMissionControl made is
  // owned; one a test sets is not).
  COrv7MissionControl* GetMissionControl() const { return m_pMissionControl; }
  COrv7MissionControl* m_pMissionControl = nullptr;
  COrv7MissionControl* m_pOwnedControl = nullptr;
  // The control of the play mode: a gunner mission's, or the flight mission control under
  // mission rules (offline and online co-op); none for versus rules (their rule controls are not
  // built). It is started and becomes the current control of its kind.
  // pData is the loaded mission data (its phase and flag lists outlive the control), or null.
  void CreateMissionControl(const ORV::MissionRootView* pData = nullptr);
  // Ends and destroys the control it made; a control a test set is only let go.
  void ReleaseMissionControl();
  // Only while the state number is 2: the message id and minimum duration of the tutorial pause
  // the play state takes on its next tick (nothing takes it yet).
  void RequestTutorialPause(int32_t nMessage, float fMinimum) {
    if (m_nPhase != 2) return;
    m_nPendingTutorialPause = nMessage;
    m_fTutorialPauseWait = fMinimum;
  }
  int32_t m_nPendingTutorialPause = 0;
  float m_fTutorialPauseWait = 1.0f;
  // Non-zero while the mission is interrupted (nothing sets it yet): scripted motions switch at once.
  uint32_t m_uInterrupt = 0;
};

class COrv7MissionManager {
public:
  static constexpr int32_t kPhases = 9;
  static constexpr int32_t kPhaseEnded = 8;

  COrv7MissionState* GetMissionState() { return &m_state; }
  // The current mission control's fourth timer and tutorial control; null without a control.
  const MissionTimer* GetTimer3() const;
  const COrv7TutorialControl* GetTutorialControl() const;
  COrv7TutorialControl* GetTutorialControl() {
    return const_cast<COrv7TutorialControl*>(static_cast<const COrv7MissionManager*>(this)->GetTutorialControl());
  }
  int32_t GetPhase() const { return m_state.m_nPhase; }
  // The current mission control's frame counter; -1 without a control.
  int32_t GetFrameCount() const;
  // The flag word of a phase; 0 outside 0 to 8.
  uint32_t GetPhaseFlags(int32_t nPhase) const {
    return nPhase >= 0 && nPhase < kPhases ? m_auPhaseFlags[nPhase] : 0;
  }

  // Creates the mission control of the play mode over the loaded mission data (null: none).
  void Setup(const ORV::MissionRootView* pData = nullptr);
  // Ends and destroys the mission control (the destructor does it too).
  void Release() { m_state.ReleaseMissionControl(); }
  ~COrv7MissionManager() { Release(); }
  // A start (0), restart (1, 2) or resume (3) begins in phase 2: the control resets (a restart from
  // the beginning asks it to skip the opening cut phases) and enters its phase list.
  void Reset(int32_t nKind);
  // Returns the map's time step (the frame delta). While the mission is in play the control takes
  // its step first; a phase it reports cleared is left for the next.
  float Step(float fDelta);
  void NotifyEnded() { m_state.m_nPhase = kPhaseEnded; }
  void OnPause() { ++m_nPauses; }
  void EnableRendering(bool bOn) { m_bRendering = bOn ? 1 : 0; }

  // The phase the next Step moves to (-1 stays).
  void SetNextPhase(int32_t nPhase) { m_nNextPhase = nPhase; }

  // The mission clock in seconds. Nothing advances it yet (the mission control's timers are not
  // built); tests set it.
  float GetMissionTime() const { return m_fMissionTime; }

  COrv7MissionState m_state;
  float m_fMissionTime = 0.0f;
  uint32_t m_auPhaseFlags[kPhases] = {};
  // The take-off hand-over word and the second start word the player's take-off run reads; nothing
  // sets them yet.
  int32_t m_nTakeoffHandover = 0;
  int32_t m_nSecondStart = 0;
  int32_t m_nNextPhase = -1;
  int32_t m_nLastResetKind = -1;
  int32_t m_nSetups = 0;
  int32_t m_nResets = 0;
  int32_t m_nSteps = 0;
  int32_t m_nPauses = 0;
  uint8_t m_bRendering = 0;
  // The current mission's type value (4 and 201 are tested by the object layer).
  int32_t m_nTypeValue = 0;
};

// Null outside missions.
extern COrv7MissionManager* g_pMissionManager;

// Creates the manager (with its mission state) when none exists.
COrv7MissionManager* CreateMissionManager();
void DeleteMissionManager();

// The global mission flag word; bit 0x2000000 restricts the options screen's input capture.
extern uint32_t g_uMissionFlags;
