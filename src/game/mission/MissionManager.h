// The mission manager: the one object through which the game reaches the running mission, with
// its mission state machine, which owns the current mission control. The state machine decides
// every frame in which state the mission is (start, play, pause, cut-scene, replay, game over,
// online synchronisation, restart); each state publishes a state number whose update and draw
// masks tell the game framework what to step and draw.
//
// Two ways of driving it: the state machine (Start, Update, RequestRestart), and the earlier
// least form the headless game still runs until the flight rules' phases are built (Reset enters
// play at once, Step moves only to a phase set with SetNextPhase, one flag word per phase).
#pragma once
#include <cstdint>

#include "core/Clock.h"
#include "core/Hsm.h"
#include "game/mission/DdControl.h"
#include "save/SuspensionRecord.h"

namespace ORV {
struct MissionRootView;
}
class COrv7OnlineBattleControl;
class COrv7CapitalBattleControl;
class COrv7DominationControl;
class COrv7MissionControl;
class COrv7MissionScore;
class COrv7TutorialControl;
struct MissionTimer;
struct SOrv7ScoreObject;

class COrv7MissionState : public ORV::Util::CHsm<COrv7MissionState, 8> {
public:
  // Flags.
  enum : uint32_t { kOnlinePauseThisFrame = 0x1, kRespawnRuns = 0x4, kGameOverHandled = 0x8 };
  static constexpr int32_t kStateNumbers = 9;
  static constexpr uint32_t kUpdateMasks[kStateNumbers] = {0,      0,       0x1C1DF, 0x141DE, 0xC09E,
                                                           0x4090, 0x10080, 0x1C09F, 0};
  static constexpr uint32_t kDrawMasks[kStateNumbers] = {0,          0,          0x4000003F, 0x4000001F, 0x4000001F,
                                                         0x4000009F, 0x40000090, 0x4000003F, 0};
  static uint32_t GetUpdateMask(int32_t nNumber) {
    return nNumber >= 0 && nNumber < kStateNumbers ? kUpdateMasks[nNumber] : 0;
  }
  static uint32_t GetDrawMask(int32_t nNumber) {
    return nNumber >= 0 && nNumber < kStateNumbers ? kDrawMasks[nNumber] : 0;
  }
  // The framework's step rule: the state number whose update mask a frame uses (a change from 2
  // to 4 counts as 4), and whether the subsystems step with it (unchanged, or 7 to 2, or 4 to 2
  // or 7).
  static int32_t MaskNumber(int32_t nBefore, int32_t nAfter) { return nBefore == 2 && nAfter == 4 ? 4 : nBefore; }
  static bool StepsSubsystems(int32_t nBefore, int32_t nAfter);
  // DD frame pacing: with the toggle set or an idle scene the counter and toggle go to 0; else a
  // cinema frame time 0 < d <= 1/12 adds floor(d x 64) - 2, and while the counter exceeds 1 (at
  // most twice) one extra step is due and the counter loses 2. Returns the extra steps.
  static int32_t PaceDdFrames(int32_t* pnCounter, bool* pbToggle, float fCinemaDelta, bool bSceneIdle);

  COrv7MissionState() = default;
  ~COrv7MissionState() override = default;

  // The state number: 0 between states, else that of the active state (in the least form, the
  // phase the framework's Reset and SetNextPhase put it in).
  int32_t m_nPhase = 0;
  uint32_t m_uFlags = 0;
  uint8_t m_bInPlay = 0;
  uint8_t m_bTimedHold = 0;

  bool IsInPlay() const { return m_bInPlay != 0; }
  // The other play state: the tutorial pause, whose entry raises state event 11 (the HUD's radar
  // keeps its view and its toggle in it).
  bool IsInOtherPlay() const { return IsInTimedHold(); }
  bool IsInTimedHold() const { return m_bTimedHold != 0; }
  // Null outside online battles.
  COrv7OnlineBattleControl* GetOnlineBattleControl() { return m_pOnlineBattle; }
  COrv7OnlineBattleControl* m_pOnlineBattle = nullptr;
  // Null outside capital battles (CreateMissionControl makes one for online rule 1).
  COrv7CapitalBattleControl* GetCapitalBattleControl() const { return m_pCapitalBattle; }
  COrv7CapitalBattleControl* m_pCapitalBattle = nullptr;
  // Null outside domination battles (CreateMissionControl makes one for online rule 4).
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

  // Start kinds 0 first start, 1 retry from the beginning, 2 retry from the checkpoint, 3 resume.
  void Start(int32_t nKind);
  void Update(float fDelta);
  void RequestRestart() { TranOutside(&COrv7MissionState::StateRestart, 0); }
  // The in-game menus' end choices 1 to 5; returns the answer (kind - 1, or the player's answer
  // to a self-destruct).
  int32_t RaiseMissionEnd(int32_t nKind);
  void CloseResultScreen();
  bool IsTutorialPause() const { return m_current == State(&COrv7MissionState::StateTutorialPause); }
  bool IsGameOver() const { return m_current == State(&COrv7MissionState::StateGameOver); }
  bool IsInState(State s) const { return IsIn(s); }
  COrv7MissionControl* GetFlightMissionControl() const;
  COrv7MissionControl* GetGunnerMissionControl() const;

  // The states.
  State StateInit(int32_t nEvent, int32_t nArg);
  State StateStartWait(int32_t nEvent, int32_t nArg);
  State StateOnlineStart(int32_t nEvent, int32_t nArg);
  State StatePlay(int32_t nEvent, int32_t nArg);
  State StateRespawn(int32_t nEvent, int32_t nArg);
  State StateCoopDown(int32_t nEvent, int32_t nArg);
  State StateOnlinePause(int32_t nEvent, int32_t nArg);
  State StatePause(int32_t nEvent, int32_t nArg);
  State StateTutorialPause(int32_t nEvent, int32_t nArg);
  State StateGameOver(int32_t nEvent, int32_t nArg);
  State StateNetworkLost(int32_t nEvent, int32_t nArg);
  State StateDemo(int32_t nEvent, int32_t nArg);
  State StateReplay(int32_t nEvent, int32_t nArg);
  State StateOnlineResult(int32_t nEvent, int32_t nArg);
  State StateRestart(int32_t nEvent, int32_t nArg);

  float m_fFrameTime = 0.0f;
  COrv7DdControl m_dd;
  COrv7ReplayControl m_replay;
  float m_fGameOverElapsed = 0.0f;
  ORV::Util::CTimer m_stateTimer;
  float m_fCoopIdle = 0.0f;
  State m_returnState;
  // The start wait's frame counter and the DD frame toggle and step counter.
  static int32_t s_nStartFrames;
  static bool s_bDdFrameToggle;
  int32_t m_nDdStepCounter = 0;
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

private:
  void StartPlay();
  // Returns 1 when it started play again.
  int32_t AdvancePhase();
  void UpdateCoopIdle();
  void SetNumber(int32_t n) { m_nPhase = n; }
  // True after a transition was taken in the running handler.
  bool Left(State self) const { return m_current != self && !IsIn(self); }
};

class COrv7MissionManager {
public:
  static constexpr int32_t kPhases = 9;
  static constexpr int32_t kPhaseEnded = 8;
  enum : uint32_t { kRestartRequested = 0x1 };

  // Allocates the manager when none exists (a second call keeps the one there) and returns it.
  static COrv7MissionManager* Create();
  // Destroys the manager and clears the global pointer.
  static void Destroy();
  // The state machine drives the framework's mission step (off: the least form the headless
  // game runs).
  static void SetStateMachineDriven(bool bOn);
  static bool IsStateMachineDriven();

  // Starts the state machine with the start kind (the restart-requested bit is cleared).
  void Start(int32_t nKind);
  void CallScriptInit(int32_t nFlag);
  // The state machine steps; the online part is the framework's, stepped outside states 1, 6, 8.
  void Update(float fDelta);
  void RequestRestart();
  bool IsRestartRequested() const { return (m_uFlags & kRestartRequested) != 0; }
  // Only in state 2 the control hears of a destruction.
  void OnObjDestroyed(const SOrv7ScoreObject* pAttacker, const SOrv7ScoreObject* pVictim, const void* pImpact);
  void SaveCheckpoint(ORV::SuspensionEntryBlock* pRecord);
  void RestoreCheckpoint(const ORV::SuspensionEntryBlock* pRecord);
  COrv7MissionScore* GetMissionScore();
  void SetRenderingOn() {}
  void SetRenderingOff() {}

  uint32_t m_uFlags = 0;
  // The state machine was started (Start); the mission time is then the control's clock.
  bool m_bStarted = false;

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
  // The framework's end of the mission: the state machine's restart request once it was
  // started, else the least form's phase 8.
  void NotifyEnded() {
    if (m_bStarted) {
      RequestRestart();
    } else {
      m_state.m_nPhase = kPhaseEnded;
    }
  }
  void OnPause() { ++m_nPauses; }
  void EnableRendering(bool bOn) { m_bRendering = bOn ? 1 : 0; }

  // The phase the next Step moves to (-1 stays).
  void SetNextPhase(int32_t nPhase) { m_nNextPhase = nPhase; }

  // The mission clock in seconds: the control's first timer once the state machine started;
  // before that (the least form) the value set here.
  float GetMissionTime() const;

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
  // Setup was given no mission data: the least-form Reset then begins no phase.
  bool m_bWithoutMissionData = false;
  int32_t m_nResets = 0;
  int32_t m_nSteps = 0;
  int32_t m_nPauses = 0;
  uint8_t m_bRendering = 0;
  // The current mission's type value (4 and 201 are tested by the object layer).
  int32_t m_nTypeValue = 0;
  // Debris pieces near the listener this frame by size (below 0.1, below 1, below 5, larger):
  // the debris sounds count them, the mission sound clears them every frame.
  int32_t m_anDebrisCounters[4] = {};
  void CountDebrisPiece(int32_t n) {
    if (n >= 0 && n < 4) ++m_anDebrisCounters[n];
  }
  void ClearDebrisCounters() {
    for (int32_t& n : m_anDebrisCounters) n = 0;
  }
};

// Null outside missions.
extern COrv7MissionManager* g_pMissionManager;

// Creates the manager (with its mission state) when none exists.
inline COrv7MissionManager* CreateMissionManager() { return COrv7MissionManager::Create(); }
inline void DeleteMissionManager() { COrv7MissionManager::Destroy(); }

// The global mission flag word; bit 0x2000000 restricts the options screen's input capture.
extern uint32_t g_uMissionFlags;
