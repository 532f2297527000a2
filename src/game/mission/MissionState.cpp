/*
 * Runs a mission's flow as a hierarchical state machine, from start wait through demo and play to
 * game over or restart. Update stores the frame time and dispatches a tick to the current handler,
 * which moves on with Tran or returns its parent state so that one acts too. StateRespawn,
 * StateCoopDown and StateOnlinePause sit inside StatePlay, so the mission keeps running beneath
 * them; the other states hang from the top. Handlers share m_uFlags, m_returnState and
 * m_stateTimer, and mostly undo on exit what entry set. Start has to run before Update, because it
 * clears that shared data and enters StateInit.
 */
#include <cmath>

#include "game/mission/MissionControl.h"
#include "game/mission/event/MissionEvent.h"
#include "game/mission/MissionManager.h"
#include "game/mission/MissionServices.h"
#include "game/mission/PlayMode.h"
#include "game/mission/PostProcessTimer.h"
#include "game/mission/SuspensionManager.h"
#include "save/Property.h"
#include "app/info/InfoTables.h"

int32_t COrv7MissionState::s_nStartFrames = 0;
bool COrv7MissionState::s_bDdFrameToggle = false;

namespace {
using S = COrv7MissionState;
constexpr int32_t kEntry = S::EVENT_ENTRY, kTick = S::EVENT_TICK, kExit = S::EVENT_EXIT;
constexpr uint32_t kHudGameOverFlag = 0x400000;
constexpr uint32_t kWhite = 0xFFFFFF00u;

COrv7MissionServices& Services() { return COrv7MissionServices::Get(); }
// Without a mission event instance the notification is dropped, so states may send it at any time.
void StateEvent(int32_t n) {
  if (COrv7MissionEvent* p = COrv7MissionEvent::GetInstance()) p->m_state.Dispatch(n);
}
void MissionEvent(int32_t n) {
  if (COrv7MissionEvent* p = COrv7MissionEvent::GetInstance()) p->Raise(static_cast<uint32_t>(n));
}
void SetScaleLock(bool b) { ORV::CGlobalTimer::GetInstance().m_bScaleLock = b; }
// Both fade colours cleared at once.
void ClearBothFades() {
  StartScreenFade(0, 0.0f, 0.0f, 0.0f);
  StartSecondScreenFade(0, 0.0f, 0.0f, 0.0f);
}
}  // namespace

// Compares the new state number with what MaskNumber makes of the change. An unmasked number steps
// the subsystems. Numbers 2 (play) and 7 (online result) still step when masked to 4, and 2 also
// when masked to 7.
bool COrv7MissionState::StepsSubsystems(int32_t nBefore, int32_t nAfter) {
  const int32_t nMask = MaskNumber(nBefore, nAfter);
  return nAfter == nMask || (nMask == 7 && nAfter == 2) || (nMask == 4 && (nAfter == 2 || nAfter == 7));
}

// Works out how many extra fixed steps a cinema needs to keep up when frames are long. The counter
// carries the remainder between calls, so the caller must keep passing the same one.
int32_t COrv7MissionState::PaceDdFrames(int32_t* pnCounter, bool* pbToggle, float fCinemaDelta, bool bSceneIdle) {
  // A set toggle or an idle scene drops the stored debt and uses up the toggle, so pacing starts
  // from zero on the next call.
  if (*pbToggle || bSceneIdle) {
    *pnCounter = 0;
    *pbToggle = false;
    return 0;
  }
  // A 1/30 s frame gives floor(2.13) - 2 = 0, so nothing is added. A 1/20 s frame gives floor(3.2)
  // - 2 = 1, so every second such frame earns a step. A 1/60 s frame gives -1 and builds credit.
  // Frames longer than 1/12 s leave the counter alone, so a hitch adds no debt.
  if (fCinemaDelta > 0.0f && fCinemaDelta <= 1.0f / 12.0f)
    *pnCounter += static_cast<int32_t>(std::floor(fCinemaDelta * 64.0f)) - 2;
  int32_t nSteps = 0;
  // Each step costs 2 and one call pays for two at most. A counter of 5 yields two steps and
  // leaves 1 for later.
  while (*pnCounter > 1 && nSteps < 2) {
    ++nSteps;
    *pnCounter -= 2;
  }
  return nSteps;
}

// Kinds 0, 2, 3 and 4 count as flight and kind 1 belongs to GetGunnerMissionControl, so at most
// one of the two getters returns the control. Callers must handle null.
COrv7MissionControl* COrv7MissionState::GetFlightMissionControl() const {
  COrv7MissionControl* p = m_pMissionControl;
  if (!p) return nullptr;
  const int32_t k = p->GetKind();
  return (k == 0 || k == 2 || k == 3 || k == 4) ? p : nullptr;
}

COrv7MissionControl* COrv7MissionState::GetGunnerMissionControl() const {
  COrv7MissionControl* p = m_pMissionControl;
  return p && p->GetKind() == 1 ? p : nullptr;
}

// Kind 1 asks the control to skip and kind 2 asks the suspension store for a restore; other kinds
// start plainly.
void COrv7MissionState::Start(int32_t nKind) {
  m_fFrameTime = 0.0f;
  COrv7SuspensionManager& store = COrv7SuspensionManager::GetInstance();
  COrv7MissionControl* pControl = m_pMissionControl;
  if (pControl) {
    // Reset comes before the skip request so that the request is made on the control's fresh
    // state.
    pControl->Reset();
    if (nKind == 1) pControl->RequestSkip();
  }
  // The request has to be marked before the store is asked whether it is active and restores
  // below.
  if ((!pControl || nKind != 1) && nKind == 2) store.MarkRestoreRequested();
  if (store.IsActive()) {
    store.Restore(0);
    store.Save(0);
  }
  Services().ResetRespawnTimers();
  m_dd.Reset(nKind == 2);
  m_fTutorialPauseWait = 1.0f;
  m_fGameOverElapsed = 0.0f;
  m_nPendingTutorialPause = 0;
  m_stateTimer.StartCountUp(0);
  m_fCoopIdle = 0.0f;
  // A null return state makes the pause states fall back to StatePlay.
  m_returnState = State();
  m_uFlags = 0;
  m_bInPlay = m_bTimedHold = m_bStartWait = 0;
  Init(&COrv7MissionState::StateInit);
}

// Handlers receive only an event and an argument, so the frame time reaches them through
// m_fFrameTime, which has to be set before the dispatch.
void COrv7MissionState::Update(float fDelta) {
  // Cleared ahead of the dispatch because StateOnlinePause sets it again in its own tick, where
  // StatePlay reads it moments later.
  m_uFlags &= ~kOnlinePauseThisFrame;
  m_fFrameTime = fDelta;
  COrv7MissionServices& services = Services();
  // An online phase other than 0 or a pending profile change forces the network-lost state from
  // wherever the mission is. The listed states are exempt; without the StateNetworkLost test the
  // state would be entered again every frame.
  if (COrv7PlayMode::IsOnline() && (services.GetOnlinePhase() != 0 || services.IsProfileChangePending()) &&
      !IsIn(&COrv7MissionState::StateInit) && !IsIn(&COrv7MissionState::StateStartWait) &&
      !IsIn(&COrv7MissionState::StateNetworkLost) && !IsIn(&COrv7MissionState::StateRestart) &&
      m_current != TopState()) {
    TranOutside(&COrv7MissionState::StateNetworkLost, 0);
  }
  Dispatch(kTick, 0);
}

// Picks the first real state from the phase flags, so BeginPhase has to be called on the control
// beforehand. A missing control or a phase without the play flag leads to the demo state.
void COrv7MissionState::StartPlay() {
  if (m_pMissionControl && (m_pMissionControl->m_uPhaseFlags & COrv7MissionControl::kPlayPhase)) {
    // A player joining a running mission enters through the respawn state, which holds it until
    // respawning is allowed.
    if (COrv7PlayMode::IsJoinInProgress()) {
      Services().PrepareJoiningPlayer();
      Tran(&COrv7MissionState::StateRespawn, 0);
    } else {
      Tran(&COrv7MissionState::StatePlay, 0);
    }
    ORV::CGlobalTimer& clock = ORV::CGlobalTimer::GetInstance();
    clock.m_dMarkTime = clock.GetTime();
    return;
  }
  Tran(&COrv7MissionState::StateDemo, 0);
}

// Moves the control to its next phase and changes state to match. Returns 1 only when this call
// entered play; a play phase that follows another one keeps the current state and returns 0.
int32_t COrv7MissionState::AdvancePhase() {
  // Sampled before NextPhase, so the test below compares the new phase with where the machine
  // stood at the call. It also holds in the states nested in play.
  const bool bWasInPlay = IsIn(&COrv7MissionState::StatePlay);
  COrv7MissionControl* p = m_pMissionControl;
  if (!p) return 0;
  p->NextPhase();
  if ((p->m_uPhaseFlags & COrv7MissionControl::kPlayPhase) && !bWasInPlay && !p->IsAllPhasesDone()) {
    Tran(&COrv7MissionState::StatePlay, 0);
    return 1;
  }
  if (p->m_uPhaseFlags & COrv7MissionControl::kDdFollows) Tran(&COrv7MissionState::StateDemo, 0);
  return 0;
}

// Opens menu 2 for a co-op client that has waited more than 60 seconds or pressed the menu button.
// The host and other modes return at once.
void COrv7MissionState::UpdateCoopIdle() {
  if (!COrv7PlayMode::IsOnlineCoop() || COrv7PlayMode::HasAuthority()) return;
  COrv7MissionServices& services = Services();
  // An open menu or a handled game over restarts the count, so after the menu closes another full
  // 60 seconds must pass.
  if (services.IsMenuOpen() || (m_uFlags & kGameOverHandled)) {
    m_fCoopIdle = 0.0f;
    return;
  }
  m_fCoopIdle += m_fFrameTime;
  if (m_fCoopIdle > 60.0f || (services.GetTriggeredActions() & COrv7MissionServices::kMenuBit)) services.OpenMenu(2);
}

S::State COrv7MissionState::StateInit(int32_t nEvent, int32_t) {
  switch (nEvent) {
    case kEntry:
      SetNumber(1);
      return State();
    case kTick:
      Tran(&COrv7MissionState::StateStartWait, 0);
      return State();
    case kExit:
      SetNumber(0);
      return State();
    default:
      return TopState();
  }
}

S::State COrv7MissionState::StateStartWait(int32_t nEvent, int32_t) {
  switch (nEvent) {
    case kEntry:
      m_returnState = State();
      SetNumber(1);
      m_fFrameTime = 0.0f;
      // The counter is static and outlives a single mission, so each entry has to clear it.
      s_nStartFrames = 0;
      m_bStartWait = 1;
      return State();
    case kTick:
      // Three ticks pass idle and the fourth moves on.
      if (++s_nStartFrames <= 3) return State();
      if (COrv7PlayMode::IsReplay()) {
        Tran(&COrv7MissionState::StateReplay, 3);
        return State();
      }
      if (!COrv7PlayMode::IsOnline()) {
        // BeginPhase sets up the phase flags that StartPlay reads, so the order matters.
        if (m_pMissionControl) m_pMissionControl->BeginPhase();
        StartPlay();
      } else {
        Tran(&COrv7MissionState::StateOnlineStart, 0);
      }
      return State();
    case kExit:
      m_bStartWait = 0;
      if (!COrv7PlayMode::IsOnline()) {
        CancelScreenFades();
        StartSecondScreenFade(0, 0.0f, 0.0f, 0.0f);
        // A replay keeps the main fade out of this reset; only the second one is cleared for it.
        if (!COrv7PlayMode::IsReplay()) StartScreenFade(0, 0.0f, 0.0f, 0.0f);
      }
      SetNumber(0);
      return State();
    default:
      return TopState();
  }
}

S::State COrv7MissionState::StateOnlineStart(int32_t nEvent, int32_t) {
  COrv7MissionServices& services = Services();
  switch (nEvent) {
    case kEntry: {
      SetNumber(6);
      StateEvent(17);
      services.ShowOnlineStartInfo(COrv7PlayMode::IsOnlineCoop());
      StartSecondScreenFade(0, 0.0f, 0.0f, 0.0f);
      StartScreenFade(0, 1.0f, 1.0f, 0.0f);
      const int32_t nMember = services.GetLocalMemberGameState();
      // Local member states 3 and 6 use sync kind 1, all others kind 2.
      services.StartSync(nMember == 3 || nMember == 6 ? 1 : 2);
      return State();
    }
    case kTick: {
      // Result 1 means the sync is complete and 2 ends the mission through event 4. Other results
      // keep waiting.
      const int32_t nResult = services.StepSync();
      if (nResult == 1) {
        if (m_pMissionControl) {
          m_pMissionControl->BeginPhase();
          // A joiner takes over the host's elapsed play time after the phase has begun and before
          // play starts, so its clocks do not count from its own arrival.
          if (COrv7PlayMode::IsJoinInProgress()) m_pMissionControl->SyncClocks(services.GetHostElapsedPlayTime());
        }
        StartPlay();
      } else if (nResult == 2) {
        MissionEvent(4);
      }
      return State();
    }
    case kExit:
      SetNumber(0);
      StateEvent(18);
      services.SendOnlineEvent(COrv7MissionServices::kOnlineStartDone, 0);
      CancelScreenFades();
      ClearBothFades();
      services.EndSync();
      services.FinishOnlineStart();
      return State();
    default:
      return TopState();
  }
}

S::State COrv7MissionState::StatePlay(int32_t nEvent, int32_t) {
  COrv7MissionServices& services = Services();
  COrv7MissionControl* p = m_pMissionControl;
  switch (nEvent) {
    case kEntry:
      SetNumber(2);
      StateEvent(1);
      return State();
    case kTick: {
      if (p) p->Update(m_fFrameTime);
      // The control's update may have ended play already. Going on would start a second transition
      // from a state that is no longer active.
      if (m_nPhase == 8 || !IsIn(&COrv7MissionState::StatePlay)) return State();
      if (m_nPendingTutorialPause != 0) {
        const int32_t nMessage = m_nPendingTutorialPause;
        // Consumed before the checks, so a message is raised once and is dropped if the mission
        // has already failed.
        m_nPendingTutorialPause = 0;
        if (!p || p->m_nState != COrv7MissionControl::kFailed) {
          // Stores the current state rather than StatePlay, because this tick also runs beneath
          // nested states such as StateRespawn, which must be resumed afterwards.
          m_returnState = m_current;
          if (p) p->m_tutorial.nPendingPopup = nMessage;
          Tran(&COrv7MissionState::StateTutorialPause, 0);
          return State();
        }
      }
      if (!COrv7PlayMode::IsMissionRules()) services.StepRespawn(m_fFrameTime);
      if (!p) return State();
      // Failure is tested before the cleared flag, so it wins when both are set in one frame.
      if (p->m_uPhaseFlags & COrv7MissionControl::kMissionFailed) {
        Tran(&COrv7MissionState::StateGameOver, 0);
        return State();
      }
      if (p->m_uPhaseFlags & COrv7MissionControl::kPhaseCleared) {
        AdvancePhase();
        return State();
      }
      // The per-frame flag stops an online pause from being requested again while its menu is up,
      // and kRespawnRuns blocks pausing while the player is down.
      if (services.IsPauseRequested() && p->IsInPlay() && !(m_uFlags & (kOnlinePauseThisFrame | kRespawnRuns)) &&
          !IsTutorialPause()) {
        // Offline the pause replaces play and needs a return state; online it nests inside play,
        // so the mission goes on.
        if (!COrv7PlayMode::IsOnline()) {
          m_returnState = m_current;
          Tran(&COrv7MissionState::StatePause, 0);
          return State();
        }
        if (!IsIn(&COrv7MissionState::StateOnlinePause)) {
          Tran(&COrv7MissionState::StateOnlinePause, 0);
          return State();
        }
      }
      // Counts 4 seconds after the player's destruction before leaving for a down state. Both down
      // states set kRespawnRuns, which keeps this block from running again beneath them.
      if (COrv7PlayMode::IsOnline() && services.HasPlayer() && services.IsPlayerDestroyed() &&
          !(m_uFlags & kRespawnRuns) && p->m_nState == COrv7MissionControl::kUndecided) {
        if (!m_stateTimer.IsRunning()) m_stateTimer.Resume();
        m_stateTimer.Update(m_fFrameTime);
        if (m_stateTimer.GetTime() >= 4.0f) {
          Tran(COrv7PlayMode::IsOnlineCoop() ? State(&COrv7MissionState::StateCoopDown)
                                             : State(&COrv7MissionState::StateRespawn),
               0);
          return State();
        }
      }
      if (COrv7PlayMode::IsOnlineCoop() && p->m_nState == COrv7MissionControl::kFailed &&
          !IsIn(&COrv7MissionState::StateOnlinePause))
        UpdateCoopIdle();
      return State();
    }
    case kExit:
      StateEvent(0);
      SetNumber(1);
      return State();
    default:
      return TopState();
  }
}

// Nested in StatePlay: while the respawn menu is open or the player may not return yet, the tick
// falls through to play and the mission advances.
S::State COrv7MissionState::StateRespawn(int32_t nEvent, int32_t) {
  COrv7MissionServices& services = Services();
  switch (nEvent) {
    case kEntry:
      // Restarts the timer that counted the 4 seconds, so a later destruction waits its full time
      // again.
      m_stateTimer.StartCountUp(0);
      m_uFlags |= kRespawnRuns;
      services.StartLocalRespawn();
      services.OpenMenu(3);
      StateEvent(15);
      services.SendOnlineEvent(COrv7MissionServices::kOnlineRespawnBegin, 0);
      return State();
    case kTick:
      // The menu's close is the player's choice; the respawn itself waits until the respawn
      // control lets the player back (a joiner comes into play only once it is playing).
      if (!services.IsMenuOpen() && m_pMissionControl && m_pMissionControl->m_nState == COrv7MissionControl::kUndecided &&
          services.MayRespawn()) {
        services.SendRespawn();
        Tran(&COrv7MissionState::StatePlay, 0);
        // Reporting the tick as handled keeps play's tick from also running after the transition.
        return State();
      }
      // The play state's own tick runs beneath.
      return &COrv7MissionState::StatePlay;
    case kExit:
      services.EndLocalRespawn();
      m_uFlags &= ~(0x2u | kRespawnRuns);
      // The end notices go out only if a player exists on leaving, which need not be so when the
      // state is left early.
      if (services.HasPlayer()) {
        StateEvent(16);
        services.SendOnlineEvent(COrv7MissionServices::kOnlineRespawnEnd, 0);
      }
      return State();
    default:
      return &COrv7MissionState::StatePlay;
  }
}

// Co-op counterpart of StateRespawn, also nested in StatePlay. The player stays down until the
// confirm button is pressed, and that is refused once the mission has failed.
S::State COrv7MissionState::StateCoopDown(int32_t nEvent, int32_t) {
  COrv7MissionServices& services = Services();
  switch (nEvent) {
    case kEntry:
      m_stateTimer.StartCountUp(0);
      m_uFlags |= kRespawnRuns;
      StateEvent(15);
      services.SendOnlineEvent(COrv7MissionServices::kOnlineRespawnBegin, 0);
      services.SetHudFlag(kHudGameOverFlag);
      services.ShowGameOverMessage(m_pMissionControl ? m_pMissionControl->GetGameOverMessage() : 0);
      return State();
    case kTick:
      if ((services.GetTriggeredActions() & COrv7MissionServices::kConfirmBit) && m_pMissionControl &&
          m_pMissionControl->m_nState != COrv7MissionControl::kFailed) {
        Tran(&COrv7MissionState::StatePlay, 0);
        return State();
      }
      return &COrv7MissionState::StatePlay;
    case kExit:
      m_uFlags &= ~kRespawnRuns;
      // Sent ahead of the respawn end, with -1 as the objective when there is no control.
      services.SendOnlineEvent(COrv7MissionServices::kOnlinePlayerDownEnd,
                               m_pMissionControl ? m_pMissionControl->m_nObjective : -1);
      StateEvent(16);
      services.SendOnlineEvent(COrv7MissionServices::kOnlineRespawnEnd, 0);
      services.ClearHudFlag(kHudGameOverFlag);
      return State();
    default:
      return &COrv7MissionState::StatePlay;
  }
}

S::State COrv7MissionState::StateOnlinePause(int32_t nEvent, int32_t) {
  COrv7MissionServices& services = Services();
  switch (nEvent) {
    case kEntry:
      StateEvent(4);
      services.OpenMenu(2);
      return State();
    case kTick: {
      // Has to be set before StatePlay is returned, since its tick would otherwise see the pause
      // request again.
      m_uFlags |= kOnlinePauseThisFrame;
      const bool bResult = m_pMissionControl && m_pMissionControl->m_nState != COrv7MissionControl::kUndecided;
      // Takes the menu away when the player is destroyed or, outside mission rules, when a result
      // is known. The next test then looks at the menu again, so closing it and leaving share one
      // path.
      if (services.IsMenuOpen() &&
          ((services.HasPlayer() && services.IsPlayerDestroyed()) || (!COrv7PlayMode::IsMissionRules() && bResult)))
        services.CloseMenu();
      if (!services.IsMenuOpen()) {
        Tran(&COrv7MissionState::StatePlay, 0);
        return State();
      }
      return &COrv7MissionState::StatePlay;
    }
    case kExit:
      StateEvent(5);
      // Play's tick beneath can also leave this state, for instance to game over, so the menu is
      // closed here as well.
      services.CloseMenu();
      return State();
    default:
      return &COrv7MissionState::StatePlay;
  }
}

// Offline pause. It hangs from the top state, so StatePlay's tick and the control's update do not
// run while the menu is open. The scale lock is held from entry to exit.
S::State COrv7MissionState::StatePause(int32_t nEvent, int32_t) {
  COrv7MissionServices& services = Services();
  switch (nEvent) {
    case kEntry:
      SetNumber(5);
      StateEvent(2);
      SetScaleLock(true);
      services.OpenMenu(1);
      return State();
    case kTick:
      if (!services.IsMenuOpen() || (services.HasPlayer() && services.IsPlayerDestroyed())) {
        // Copied before the member is cleared, so the transition gets the old value and no stale
        // return state remains for the next pause.
        const State back = m_returnState.IsNull() ? State(&COrv7MissionState::StatePlay) : m_returnState;
        m_returnState = State();
        Tran(back, 0);
      }
      return State();
    case kExit:
      StateEvent(3);
      SetScaleLock(false);
      SetNumber(0);
      return State();
    default:
      return TopState();
  }
}

S::State COrv7MissionState::StateTutorialPause(int32_t nEvent, int32_t) {
  switch (nEvent) {
    case kEntry:
      SetNumber(5);
      m_bTimedHold = 1;
      StateEvent(11);
      SetScaleLock(true);
      return State();
    case kTick: {
      // The popup is held for at least one second of frame time, about 30 ticks at 1/30 s, even if
      // its message is gone sooner.
      m_fTutorialPauseWait -= m_fFrameTime;
      if (m_fTutorialPauseWait < 0.0f) m_fTutorialPauseWait = 0.0f;
      COrv7MissionControl* p = m_pMissionControl;
      const bool bFailed = p && p->m_nState == COrv7MissionControl::kFailed;
      // The tutorial's message counts as done once no popup is shown.
      const bool bMessageDone = !p || p->m_tutorial.nShownPopup < 0;
      // A failed mission ends the hold at once, so play can resume and handle the failure.
      if ((m_fTutorialPauseWait <= 0.0f && bMessageDone) || bFailed) {
        if (p) p->m_tutorial.nPendingPopup = -1;
        const State back = m_returnState.IsNull() ? State(&COrv7MissionState::StatePlay) : m_returnState;
        m_returnState = State();
        Tran(back, 0);
      }
      return State();
    }
    case kExit:
      m_bTimedHold = 0;
      SetScaleLock(false);
      StateEvent(12);
      // Rearmed on exit because entry does not set it; Start provides the value for the first
      // pause.
      m_fTutorialPauseWait = 1.0f;
      SetNumber(0);
      return State();
    default:
      return TopState();
  }
}

// Takes input only after one second, so a button held or pressed at the moment of failure does not
// skip the screen. kGameOverHandled lets a single choice through.
S::State COrv7MissionState::StateGameOver(int32_t nEvent, int32_t) {
  COrv7MissionServices& services = Services();
  const bool bCoopClient = COrv7PlayMode::IsOnlineCoop() && !COrv7PlayMode::HasAuthority();
  switch (nEvent) {
    case kEntry:
      SetNumber(5);
      m_bInPlay = 1;
      StateEvent(13);
      StartSecondScreenFade(0, 0.0f, 0.0f, 0.0f);
      if (bCoopClient) {
        services.SetCoopHudValue(2);
        if (services.HasWaitingDialog()) services.OpenWaitingDialog();
      }
      services.SetHudFlag(kHudGameOverFlag);
      m_uFlags &= ~kGameOverHandled;
      m_fGameOverElapsed = 0.0f;
      // The lock is taken offline only, and exit releases it under the same test.
      if (!COrv7PlayMode::IsOnline()) SetScaleLock(true);
      return State();
    case kTick:
      m_fGameOverElapsed += m_fFrameTime;
      if (m_fGameOverElapsed >= 1.0f && (services.GetTriggeredActions() & COrv7MissionServices::kConfirmBit) &&
          COrv7PlayMode::HasAuthority() && !(m_uFlags & kGameOverHandled)) {
        m_uFlags |= kGameOverHandled;
        // Same events as RaiseMissionEnd kind 2: 3 online, 1 offline. Confirm is tested first, so
        // it wins over the back button.
        MissionEvent(COrv7PlayMode::IsOnline() ? 3 : 1);
      } else if (m_fGameOverElapsed >= 1.0f && !COrv7PlayMode::IsOnline() && !(m_uFlags & kGameOverHandled) &&
                 (services.GetTriggeredActions() & COrv7MissionServices::kBackBit)) {
        // Offline, B quits the failed mission to the menus, as the in-game menu's quit does.
        m_uFlags |= kGameOverHandled;
        MissionEvent(4);
      } else {
        // Acts for co-op clients only, which cannot confirm and would otherwise have no way to
        // bring up a menu here.
        UpdateCoopIdle();
      }
      return State();
    case kExit:
      m_bInPlay = 0;
      StateEvent(14);
      services.ClearHudFlag(kHudGameOverFlag);
      if (bCoopClient && services.IsWaitingDialogOpen()) services.CloseWaitingDialog();
      services.CloseMenu();
      m_uFlags &= ~kGameOverHandled;
      if (!COrv7PlayMode::IsOnline()) SetScaleLock(false);
      SetNumber(0);
      return State();
    default:
      return TopState();
  }
}

S::State COrv7MissionState::StateNetworkLost(int32_t nEvent, int32_t) {
  COrv7MissionServices& services = Services();
  switch (nEvent) {
    case kEntry:
      SetNumber(5);
      StateEvent(2);
      return State();
    case kTick:
      // Waits for a pending profile change to finish first. Then phase 2 becomes 6 and phase 4
      // stays 4, each with mission event 4; other phases keep waiting.
      if (!services.IsProfileChangePending()) {
        const int32_t nPhase = services.GetOnlinePhase();
        if (nPhase == 2 || nPhase == 4) {
          services.SetOnlinePhase(nPhase == 2 ? 6 : 4);
          MissionEvent(4);
        }
      }
      return State();
    case kExit:
      StateEvent(3);
      SetNumber(0);
      return State();
    default:
      return TopState();
  }
}

S::State COrv7MissionState::StateDemo(int32_t nEvent, int32_t) {
  COrv7MissionControl* p = m_pMissionControl;
  switch (nEvent) {
    case kEntry: {
      StateEvent(6);
      // A load already under way is continued rather than starting the next one. If neither is
      // ready, the state number stays unset and the tick takes over.
      const bool bStarted = m_dd.HasLoadPending() ? m_dd.ServiceLoad(true) : m_dd.StartNext();
      if (bStarted) {
        if (!m_dd.IsPhaseZeroDd()) m_dd.Step(m_fFrameTime);
        SetNumber(4);
      }
      // Makes the first PaceDdFrames call zero the counter and return 0, so debt from an earlier
      // run is not paid here.
      s_bDdFrameToggle = true;
      return State();
    }
    case kTick: {
      if (m_dd.HasLoadPending()) {
        if (m_dd.ServiceLoad(true)) SetNumber(4);
        return State();
      }
      m_dd.Step(m_fFrameTime);
      if (m_dd.HasCinema()) {
        const int32_t nExtra = PaceDdFrames(&m_nDdStepCounter, &s_bDdFrameToggle, m_dd.GetCinemaFrameTime(),
                                            m_dd.IsSceneIdle());
        // The extra steps use a fixed 1/30 s and come on top of the normal step above.
        for (int32_t i = 0; i < nExtra; ++i) m_dd.Step(0.033333f);
      }
      if (!m_dd.IsDone()) return State();
      StateEvent(7);
      m_dd.Advance();
      if (m_dd.IsFadeIn()) {
        if (p) p->EnablePhaseNotify();
        COrv7Property& property = COrv7Property::GetInstance();
        const uint32_t uColour = property.m_nSequenceMode == 2 ? 0u : kWhite;
        const int32_t nType =
            ORV::COrv7MissionInformation::GetInstance().GetPlayType(property.GetCurrentPlay().nMissionId);
        // Play type 5 fades over 1 second, every other type over 0.51.
        const float fSeconds = nType == 5 ? 1.0f : 0.51f;
        StartScreenFade(uColour, 1.0f, 0.0f, fSeconds);
        StartSecondScreenFade(uColour, 1.0f, 0.0f, fSeconds);
      } else {
        ClearBothFades();
        if (m_dd.IsContinue() && p) p->EnablePhaseNotify();
      }
      // Co-op members meet in a sync between phases, and StateOnlineResult advances the phase
      // afterwards. The final phase has nothing to wait for and advances directly.
      if (COrv7PlayMode::IsOnlineCoop() && p && !p->IsFinalPhase()) {
        Tran(&COrv7MissionState::StateOnlineResult, 0);
      } else {
        AdvancePhase();
      }
      m_dd.SendSeamlessEvent();
      return State();
    }
    case kExit:
      m_dd.Stop();
      SetNumber(0);
      return State();
    default:
      return TopState();
  }
}

// The argument given to Tran arrives here on entry as the playback mode; StateStartWait passes 3.
S::State COrv7MissionState::StateReplay(int32_t nEvent, int32_t nArg) {
  COrv7MissionServices& services = Services();
  switch (nEvent) {
    case kEntry:
      SetNumber(3);
      StateEvent(8);
      services.OpenMenu(4);
      m_replay.m_nMode = nArg;
      services.StartPlayback(nArg);
      return State();
    case kTick:
      if (services.IsPlaybackFinished()) MissionEvent(4);
      return State();
    case kExit:
      StateEvent(9);
      services.CloseMenu();
      services.StopPlayback();
      SetNumber(0);
      return State();
    default:
      return TopState();
  }
}

// Runs sync kind 3 and advances the phase on result 1. Result 2 ends the mission with event 4
// instead.
S::State COrv7MissionState::StateOnlineResult(int32_t nEvent, int32_t) {
  COrv7MissionServices& services = Services();
  switch (nEvent) {
    case kEntry:
      SetNumber(7);
      services.StartSync(3);
      return State();
    case kTick: {
      const int32_t nResult = services.StepSync();
      if (nResult == 1) {
        AdvancePhase();
      } else if (nResult == 2) {
        MissionEvent(4);
      }
      return State();
    }
    case kExit:
      services.EndSync();
      SetNumber(0);
      return State();
    default:
      return TopState();
  }
}

// The tick does nothing, so the state lasts until something outside its handler moves the machine
// on.
S::State COrv7MissionState::StateRestart(int32_t nEvent, int32_t) {
  switch (nEvent) {
    case kEntry:
      SetNumber(8);
      Services().StopPadMotors();
      return State();
    case kTick:
      return State();
    case kExit:
      SetNumber(0);
      return State();
    default:
      return TopState();
  }
}

// Turns a menu choice into a mission event. Kinds other than 5 return nKind - 1, even when no
// event was raised: kind 1 raises 2 online or 0 offline and returns 0 in both cases.
int32_t COrv7MissionState::RaiseMissionEnd(int32_t nKind) {
  const bool bOnline = COrv7PlayMode::IsOnline();
  switch (nKind) {
    case 1:
      MissionEvent(bOnline ? 2 : 0);
      break;
    case 2:
      MissionEvent(bOnline ? 3 : 1);
      break;
    case 3:
      if (bOnline) {
        // Outside mission rules a decided result suppresses the quit event and the phase change,
        // yet the call still returns 2.
        if (!COrv7PlayMode::IsMissionRules() && m_pMissionControl &&
            m_pMissionControl->m_nState != COrv7MissionControl::kUndecided)
          break;
        Services().SetOnlinePhase(6);
      }
      MissionEvent(4);
      break;
    case 4:
      MissionEvent(5);
      break;
    case 5:
      // Kind 5 raises no mission event; it returns 0 when refused, else the self-destruct's own
      // result.
      if (!Services().CanSelfDestruct()) return 0;
      Services().RaiseCameraEvent(51);
      return Services().PlayerSelfDestruct();
    default:
      break;
  }
  return nKind - 1;
}

void COrv7MissionState::CloseResultScreen() {
  if (!COrv7PlayMode::IsOnlineCoop() || COrv7PlayMode::HasAuthority()) return;
  if (IsGameOver() || (m_pMissionControl && m_pMissionControl->m_nState == COrv7MissionControl::kFailed)) {
    Services().CloseMenu();
    // Stops UpdateCoopIdle from counting, so the menu just closed is not opened again after 60
    // seconds.
    m_uFlags |= kGameOverHandled;
  }
}
