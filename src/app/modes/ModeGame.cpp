/*
 * Takes a mission from its loading screen to a finish index, and cleans up after an interrupt. The
 * loading mode requests the resources and waits for them and the music; the game mode checks the
 * aircraft, builds the framework and steps it until it has an end code, which ResultKindOf and
 * FinishIndexOf turn into the index reported. The interrupt mode resets the session's state and
 * leaves the online session one step per tick. The modes share the game's loader and releaser, and
 * the cancel and release calls are polled over several ticks, so a state stays put until they
 * report completion.
 */
#include "app/modes/ModeGame.h"

#include "core/StepDelta.h"
#include "app/ModeTable.h"
#include "app/framework/GameFramework.h"
#include "app/info/InfoTables.h"
#include "game/resource/CutsceneResourceManager.h"
#include "app/modes/ModeTitle.h"
#include "game/resource/GameResource.h"
#include "game/resource/GameResourceLoader.h"
#include "game/resource/GameResourceReleaser.h"
#include "game/input/ControllerManager.h"
#include "game/mission/PlayMode.h"
#include "game/mission/SuspensionManager.h"
#include "game/object/core/ObjManager.h"
#include "game/object/info/AircraftInformation.h"
#include "game/resource/CinemaInfoManager.h"
#include "net/KelvNetwork2.h"
#include "online/NetGame.h"
#include "render/RenderPass.h"
#include "save/ProfileManager.h"
#include "save/Property.h"
#include "save/SaveLoadManager.h"
#include "sound/SoundDirector.h"
#include "ui/UICtrlLoading.h"
#include "ui/UIManager.h"
#include "xinput/script.h"

#include <atomic>

uint8_t g_bAircraftUnavailable = 0;
int32_t g_nLastStageId = 0;

namespace {

constexpr int32_t kSequenceCampaign = 1;
constexpr int32_t kSequenceReplay = 4;
// The result screen's movie and the kind of the result it posts.
constexpr int32_t kResultMovie = 7200;
constexpr int32_t kMenuResultKind = 5;
constexpr int32_t kLoadDone = 1;
constexpr int32_t kLoadFailed = 2;
constexpr uint32_t kRenderPassGameSlot = 69;
constexpr int32_t kInterruptContentLoadError = 6;
constexpr int32_t kDlcUnlockType = 10;

// Game frames of the mission in play, 0 before the first: the clock of the headless pad script,
// so a scripted flight does not depend on how many frames loading took.
std::atomic<uint32_t> g_uMissionFrames{0};
// Relaxed order is enough: the counter is read for its own value and no other data is handed over
// through it.
uint32_t MissionFrames() { return g_uMissionFrames.load(std::memory_order_relaxed); }
// The bool exists for its initializer: the comma expression registers the frame source during
// static initialization, before any mode is created.
const bool g_bPadScriptClock = (xinputscript::SetFrameSource(&MissionFrames), true);

ORV::COrv7GameResourceLoader* Loader() { return GetGameResource().GetLoader(); }
ORV::COrv7GameResourceReleaser* Releaser() { return GetGameResource().GetReleaser(); }

int32_t RequestState(int32_t nRequester) {
  ORV::COrv7GameResourceLoader* p = Loader();
  // Without a loader a request counts as done, so BothLoaded is true, AnyFailed is false and
  // nothing waits forever.
  return p ? p->GetRequestState(nRequester) : kLoadDone;
}
bool BothLoaded() { return RequestState(kRequesterMission) == kLoadDone && RequestState(kRequesterPhase) == kLoadDone; }
bool AnyFailed() { return RequestState(kRequesterMission) == kLoadFailed || RequestState(kRequesterPhase) == kLoadFailed; }

int32_t CurrentMission() { return GetCurrentMissionKey(COrv7Property::GetInstance()); }

void RememberStageId() {
  const int32_t nMission = CurrentMission();
  g_nLastStageId = ORV::COrv7MissionInformation::GetInstance().GetField84(nMission);
}

void ClearPendingSave() {
  COrv7SaveLoadManager& saveLoad = GetSaveLoadManager();
  saveLoad.SetPendingSlot(-1);
  saveLoad.SetSaveName(u"");
}

bool IsOnlinePlay() { return COrv7PlayMode::IsOnline(); }

}  // namespace

// ---- loading ----

int32_t COrv7ModeLoading::StateStart(int32_t nEvent) {
  if (nEvent != kFsmEnter) return 0;
  COrv7CinemaInfoManager& cinemas = COrv7CinemaInfoManager::GetInstance();
  // The skip request works once: it is cleared here, so the next loading mode shows its screen
  // again. The stage id is still remembered, as on the normal way out.
  if (cinemas.m_bSkipLoading) {
    RememberStageId();
    cinemas.m_bSkipLoading = 0;
    Finish(0);
    return 0;
  }
  this->ChangeState(&COrv7ModeLoading::StateWait);
  return 0;
}

int32_t COrv7ModeLoading::StateWait(int32_t nEvent) {
  COrv7UIManager& ui = COrv7UIManager::GetInstance();
  if (nEvent == kFsmEnter) {
    ui.Initialize(0);
    if (COrv7UICtrlLoading* pLoading = ui.GetLoadingCtrl()) pLoading->Start(3, 0x10000);
    if (ORV::COrv7GameResourceLoader* p = Loader()) p->Request(0);
    COrv7SoundDirector& sound = COrv7SoundDirector::GetInstance();
    sound.ResumeMusic();
    // Column 0 of the mission's table names its loading cinema.
    if (const int32_t nMission = CurrentMission(); nMission != 0) {
      const uint32_t uCinema =
          static_cast<uint32_t>(ORV::COrv7MissionInformation::GetInstance().GetTableValue(nMission, 0));
      if (const SOrv7CinemaInfo* pEntry = COrv7CinemaInfoManager::GetInstance().FindInfo(uCinema))
        sound.PrepareMusic(pEntry, 0, 1);
    }
  } else if (nEvent == kFsmTick) {
    if (IsInterruptRequested()) {
      m_nFinishIndex = 0;
      this->ChangeState(&COrv7ModeLoading::StateEnd);
    } else if (AnyFailed() || (BothLoaded() && COrv7SoundDirector::GetInstance().IsAllPrepared())) {
      // A failed load ends the wait just as a complete one does, and the game mode's StateLoad
      // looks for failures itself. Loaded resources alone are not enough: the music has to be
      // prepared as well.
      this->ChangeState(&COrv7ModeLoading::StateEnd);
    }
  }
  return 0;
}

int32_t COrv7ModeLoading::StateEnd(int32_t nEvent) {
  COrv7UIManager& ui = COrv7UIManager::GetInstance();
  if (nEvent == kFsmEnter) {
    if (COrv7UICtrlLoading* pLoading = ui.GetLoadingCtrl()) pLoading->Finish();
    ui.DetachRenderEvents();
    // An interrupted replay also gives up its pending slot and save name, so they do not carry
    // over into a later load.
    if (IsInterruptRequested() && COrv7Property::GetInstance().m_nSequenceMode == kSequenceReplay) ClearPendingSave();
    m_nStep = 0;
  } else if (nEvent == kFsmTick) {
    // An interrupt unwinds in three stages: cancel the loads, request the releases, wait for both.
    // If the cancel is through on the first tick, the releases are requested on that same tick and
    // the second tick is the earliest that can finish. Without an interrupt the block is skipped
    // and the first tick finishes.
    if (IsInterruptRequested()) {
      if (m_nStep == 0) {
        ORV::COrv7GameResourceLoader* p = Loader();
        if (p && p->CancelAll(false) != 1) return 0;
        m_nStep = 1;
      }
      if (m_nStep == 1) {
        if (ORV::COrv7GameResourceReleaser* r = Releaser()) {
          r->RequestRelease(1, false);
          r->RequestRelease(5, false);
        }
        m_nStep = 2;
        return 0;
      }
      ORV::COrv7GameResourceReleaser* r = Releaser();
      if (r && (!r->IsReleaseDone(1) || !r->IsReleaseDone(5))) return 0;
    }
    ui.Finalize();
    // Argument 2 leaves the remembered stage id as it was.
    if (m_nArgument != 2) RememberStageId();
    Finish(m_nFinishIndex);
  }
  return 0;
}

// ---- game ----

COrv7ModeGame::COrv7ModeGame() {
  m_timer.Restart();
  // The online game information is refreshed in a room (states 2 and 3); no room exists yet.
}

// For a mode destroyed before StateEnd's exit, which otherwise deletes the framework and nulls the
// pointer.
COrv7ModeGame::~COrv7ModeGame() { delete m_pFramework; }

bool COrv7ModeGame::IsAircraftUnavailable(int32_t nAircraftId) {
  const ORV::COrv7AircraftInformation* pInfo = ORV::COrv7AircraftInformation::GetInstance();
  const uint32_t uId = static_cast<uint32_t>(nAircraftId);
  // An id that cannot be looked up counts as unavailable, so the mission aborts instead of
  // starting with an unknown aircraft.
  if (!pInfo || !pInfo->Exists(uId)) return true;
  // Ownership matters for unlock type 10 alone; an aircraft of another type passes here without a
  // content check.
  return pInfo->GetUnlockType(uId) == kDlcUnlockType && !COrv7Property::GetInstance().m_dlc.HasContent(1, nAircraftId);
}

int32_t COrv7ModeGame::StateLoad(int32_t nEvent) {
  if (nEvent == kFsmEnter) {
    COrv7PlayMode::Setup();
    if (ORV::COrv7GameResourceLoader* p = Loader()) p->Request(0);
    COrv7UIManager& ui = COrv7UIManager::GetInstance();
    ui.Initialize(0);
    // Resources that are already there, as after the loading mode, need no second loading screen.
    if (!BothLoaded()) {
      if (COrv7UICtrlLoading* pLoading = ui.GetLoadingCtrl()) pLoading->Start(1, 0);
    }
    g_bAircraftUnavailable = 0;
    COrv7Property& property = COrv7Property::GetInstance();
    const int32_t nMission = CurrentMission();
    const int32_t nSequence = property.m_nSequenceMode;
    // Free missions are not checked here. The second aircraft matters on missions with flag 0, and
    // is not looked up once the first has failed.
    if ((nSequence == kSequenceCampaign || nSequence == kSequenceReplay) && nMission != 0) {
      if (IsAircraftUnavailable(COrv7Property::GetPlayerAircraftId())) g_bAircraftUnavailable = 1;
      if (ORV::COrv7MissionInformation::GetInstance().IsFlag0(nMission) && !g_bAircraftUnavailable &&
          IsAircraftUnavailable(COrv7Property::GetSecondAircraftId())) {
        g_bAircraftUnavailable = 1;
      }
    }
  } else if (nEvent == kFsmTick) {
    if (BothLoaded() && !g_bAircraftUnavailable) {
      this->ChangeState(static_cast<State>(&COrv7ModeGame::StateGame));
    } else if (AnyFailed() || g_bAircraftUnavailable) {
      // An unavailable aircraft leads here even with everything loaded, since the test above needs
      // both conditions.
      this->ChangeState(&COrv7ModeGame::StateAbort);
    }
  } else if (nEvent == kFsmExit) {
    if (COrv7UICtrlLoading* pLoading = COrv7UIManager::GetInstance().GetLoadingCtrl()) pLoading->Finish();
  }
  return 0;
}

int32_t COrv7ModeGame::StateGame(int32_t nEvent) {
  if (nEvent == kFsmEnter) {
    m_nPauseCounter = 0;
    m_nResultScreen = 0;
    m_missionLog.StartEffectLog();
    m_pFramework = new COrv7GameFramework();
    m_pFramework->Build();
    // A play record marked suspended resumes its mission from the stored checkpoint.
    m_pFramework->Reset(COrv7Property::GetInstance().GetPlayRecord().m_nSuspended != 0 ? 3 : 0);
    // The logs and the script's frame clock start again with each mission, so scripted input
    // counts from the mission's first frame.
    m_flightLog.Reset();
    m_missionLog.Reset();
    g_uMissionFrames.store(0, std::memory_order_relaxed);
    m_timer.SetOwnerValue(IsOnlinePlay() ? 512000 : 51200);
    m_timer.Restart();
  } else if (nEvent == kFsmTick) {
    CProfileManagerSteam& profile = GetProfileManager();
    const COrv7SaveLoadManager& saveLoad = GetSaveLoadManager();
    const bool bHold = profile.IsInterrupting() || !saveLoad.IsReady();
    const bool bNoController = !CControllerManagerX360::GetInstance().IsAnyDevicePresent();
    if (bHold || bNoController) {
      // The first kPauseFrames held ticks are only counted, and the next one pauses. A single tick
      // without a hold sets the count back to 0, so brief interruptions do not stop the game.
      if (m_nPauseCounter < kPauseFrames) {
        ++m_nPauseCounter;
      } else {
        m_pFramework->Pause();
      }
    } else {
      if (m_pFramework->IsPaused()) m_pFramework->Resume();
      m_nPauseCounter = 0;
    }
    // An interrupt does not leave the state directly: the framework is asked to end, and the mode
    // goes on through the usual end handling below.
    if (IsInterruptRequested()) m_pFramework->RequestEnd();
    const float fDelta = ORV::GetStepDelta();
    m_pFramework->Step(fDelta);
    const ORV::COrv7ObjManager* pObjects = ORV::CurrentObjManager();
    // The flight log is stepped first, because the mission log and the script clock take their
    // frame and time from it.
    m_flightLog.Step(fDelta, pObjects ? pObjects->GetPlayerObj() : nullptr);
    m_missionLog.Step(m_flightLog.m_nFrame, m_flightLog.m_dTime);
    g_uMissionFrames.store(static_cast<uint32_t>(m_flightLog.m_nFrame), std::memory_order_relaxed);
    if (m_pFramework->HasEnded()) {
      ORV::COrv7GameResourceLoader* p = Loader();
      // Online, loads for aircraft changes must be cancelled before the result is handled.
      // Returning keeps the state, so the next tick asks again.
      if (IsOnlinePlay() && p && p->CancelAircraftChangeLoads() != 1) return 0;
      m_nResultKind = ResultKindOf(m_pFramework->m_nEndCode);
      // An end code without a result kind gives 0 and keeps the mode in play. The result screen is
      // asked on each tick until it returns true, and the framework is still stepped behind it.
      if (m_nResultKind != 0 && StepResultScreen()) this->ChangeState(&COrv7ModeGame::StateEnd);
    }
  } else if (nEvent == kFsmExit) {
    if (COrv7RenderPass* pPass = COrv7RenderPass::GetInstance()) pPass->ResetEvent(kRenderPassGameSlot);
  }
  return 0;
}

bool COrv7ModeGame::StepResultScreen() {
  COrv7Property& property = COrv7Property::GetInstance();
  // The screen belongs to campaign missions that ended with code 1. As this is tested on each
  // call, an interrupt also ends a screen that is already up.
  if (property.m_nSequenceMode != kSequenceCampaign || m_pFramework->m_nEndCode != 1 || IsInterruptRequested())
    return true;
  COrv7UIManager& ui = COrv7UIManager::GetInstance();
  switch (m_nResultScreen) {
    case 0:
      // The mission's own result (its rows of the result table, written as it ended), not the
      // campaign's.
      property.m_nResultKind = 5;
      // Clears an old answer before the screen opens, as it would close the screen at once.
      TakeMenuResult(kMenuResultKind, 0);
      {
        const uint32_t uHandle = ui.LoadMovie(kResultMovie, 0, nullptr, 1);
        COrv7UIMovie* pMovie = uHandle ? ui.FindMovie(uHandle) : nullptr;
        // A handle alone is not enough: the screen counts as open when its movie object has a
        // player movie behind it.
        if (pMovie && ui.GetPlayerMovie(pMovie)) {
          m_nResultScreen = 1;
          return false;
        }
      }
      // A screen without its movie's data: nothing could answer it, the mode goes on at once
      // (and a stand-in's answer is not left to the next screen).
      TakeMenuResult(kMenuResultKind, 0);
      m_nResultScreen = 2;
      return true;
    case 1:
      // Any answer of 1 or more closes the screen; which one it was makes no difference.
      if (TakeMenuResult(kMenuResultKind, 0) < 1) return false;
      m_nResultScreen = 2;
      return true;
    default: return true;
  }
}

int32_t COrv7ModeGame::ResultKindOf(int32_t nEndCode) {
  switch (nEndCode) {
    case 0: return 0;
    case 1: {
      COrv7Property& property = COrv7Property::GetInstance();
      // Order decides here: a replay gives 7 even on a mission with flag 1, and the campaign's
      // last mission gives 5 before online play is considered.
      if (property.m_nSequenceMode == kSequenceReplay) return 7;
      if (property.m_nSequenceMode == kSequenceCampaign &&
          ORV::COrv7MissionInformation::GetInstance().IsFlag1(CurrentMission())) {
        return 5;
      }
      return IsOnlinePlay() ? 2 : 1;
    }
    case 2: return 3;
    case 3: return 4;
    default: return 0;
  }
}

// Together with ResultKindOf: end code 2 becomes kind 3 and index 0, or 1 online; end code 3
// becomes kind 4 and index 2; end code 1 gives index 1 whichever kind it becomes. Kind 8, set by
// StateAbort, gives 0.
int32_t COrv7ModeGame::FinishIndexOf(int32_t nResultKind) {
  switch (nResultKind) {
    case 3: return IsOnlinePlay() ? 1 : 0;
    case 4: return 2;
    case 8: return 0;
    default: return 1;
  }
}

int32_t COrv7ModeGame::StateAbort(int32_t nEvent) {
  if (nEvent == kFsmEnter) {
    // The failure is recorded as an interrupt, and the ticks wait until that interrupt is
    // requested and the loads are cancelled.
    GetProfileManager().RecordInterrupt(kInterruptContentLoadError);
  } else if (nEvent == kFsmTick) {
    ORV::COrv7GameResourceLoader* p = Loader();
    const bool bCancelled = !p || p->CancelAll(true) == 1;
    if (bCancelled && IsInterruptRequested()) this->ChangeState(&COrv7ModeGame::StateEnd);
  } else if (nEvent == kFsmExit) {
    // Set on the way out, since an aborted load has no end code for ResultKindOf to work from.
    m_nResultKind = 8;
  }
  return 0;
}

int32_t COrv7ModeGame::StateEnd(int32_t nEvent) {
  COrv7CutsceneResourceManager& cut = COrv7CutsceneResourceManager::GetInstance();
  if (nEvent == kFsmEnter) {
    m_nStep = 0;
    if (ORV::COrv7GameResourceLoader* p = Loader()) p->CancelDdLoads();
    // Without a framework, or with an end code other than 1, the cut-scene resources are put in
    // state 4, and the tick below does not leave until they are out of it again.
    if (!m_pFramework || m_pFramework->m_nEndCode != 1) cut.m_nState = 4;
    if (IsInterruptRequested() && COrv7Property::GetInstance().m_nSequenceMode == kSequenceReplay) ClearPendingSave();
  } else if (nEvent == kFsmTick) {
    ORV::COrv7GameResourceLoader* p = Loader();
    const bool bDdDone = !p || p->CancelDdLoads() == 1;
    // m_nStep is 0 on the first tick and must be above 5, so the seventh tick is the earliest to
    // leave. The pending loads, the cut-scene resources and the save manager can each hold it
    // longer.
    if (m_nStep > 5 && bDdDone && cut.m_nState != 4 && GetSaveLoadManager().IsIdle()) {
      // Changing to no state makes this one exit, and the exit branch deletes the framework and
      // finishes the mode.
      this->ChangeState(nullptr);
      return 0;
    }
    ++m_nStep;
  } else if (nEvent == kFsmExit) {
    delete m_pFramework;
    m_pFramework = nullptr;
    // Works from the stored result kind, so it does not need the framework that has just been
    // deleted.
    FinishByResult();
  }
  return 0;
}

void COrv7ModeGame::FinishByResult() { Finish(FinishIndexOf(m_nResultKind)); }

// ---- interrupt ----

int32_t COrv7ModeInterrupt::StateStart(int32_t nEvent) {
  if (nEvent == kFsmEnter) {
    CProfileManagerSteam& profile = GetProfileManager();
    if (m_nArgument == 3 || m_nArgument == 5) profile.SetSelectedIndex(0x7FFFFFFF);
    // Argument 2 skips this whole reset and goes on to leaving the online session.
    if (m_nArgument != 2) {
      g_bInterruptModeRan = 1;
      // The session the title starts anew rescans the content packs.
      COrv7Property::GetInstance().m_console.m_bContentRefreshNeeded = 1;
      // Argument 4 resets the session without reloading the save data.
      if (m_nArgument != 4) {
        COrv7SaveLoadManager& saveLoad = GetSaveLoadManager();
        saveLoad.SetReloadFlag();
        saveLoad.Reload();
      }
      ClearMenuResults();
      COrv7SuspensionManager::GetInstance().Clear();
      COrv7Property::GetInstance().m_nTitleChoice = 0;
    }
  } else if (nEvent == kFsmTick) {
    this->ChangeState(&COrv7ModeInterrupt::StateLeaveOnline);
  }
  return 0;
}

int32_t COrv7ModeInterrupt::StateLeaveOnline(int32_t nEvent) {
  if (nEvent == kFsmEnter) {
    m_nStep = 0;
  } else if (nEvent == kFsmTick) {
    // StepLeave makes one move per tick, so no network call holds up a frame by waiting for its
    // result.
    if (StepLeave()) this->ChangeState(&COrv7ModeInterrupt::StateEnd);
  }
  return 0;
}

bool COrv7ModeInterrupt::StepLeave() {
  // Without a network the steps run 0, 3, 7, and the third call returns true. With one they run
  // from 0 through 6 to 7, staying at 2 while the leave is under way and at 5 until the session is
  // gone.
  switch (m_nStep) {
    case 0:
      m_nStep = COrv7NetGame::HasNetwork() ? 1 : 3;
      return false;
    case 1:
      COrv7NetGame::BeginLeave();
      m_nStep = 2;
      return false;
    case 2:
      if (COrv7NetGame::StepLeave() == 2) return false;
      COrv7NetGame::EndNetworkSide();
      m_nStep = 3;
      return false;
    case 3:
      // The network is asked for again, because the steps before may have taken it down; without
      // one there is no session to reset.
      m_nStep = COrv7NetGame::HasNetwork() ? 4 : 7;
      return false;
    case 4:
      COrv7NetGame::ResetSession();
      m_nStep = 5;
      return false;
    case 5:
      // The session has to be stepped for its reset to move on, so the test for its end follows
      // the step.
      COrv7NetGame::StepSession();
      if (COrv7NetGame::IsSessionGone()) m_nStep = 6;
      return false;
    case 6:
      m_nStep = 7;
      return false;
    default:
      return true;
  }
}

int32_t COrv7ModeInterrupt::StateEnd(int32_t nEvent) {
  if (nEvent == kFsmTick) Finish(0);
  return 0;
}

// Modes travel as void pointers, so each create function must be paired with the destroy function
// of the same class.
COrv7Mode* CreateModeInterrupt(void** ppSlot) { return CreateModeObject<COrv7ModeInterrupt>(ppSlot); }
void DestroyModeInterrupt(void* pMode) { DestroyModeObject<COrv7ModeInterrupt>(pMode); }
COrv7Mode* CreateModeLoading(void** ppSlot) { return CreateModeObject<COrv7ModeLoading>(ppSlot); }
void DestroyModeLoading(void* pMode) { DestroyModeObject<COrv7ModeLoading>(pMode); }
COrv7Mode* CreateModeGame(void** ppSlot) { return CreateModeObject<COrv7ModeGame>(ppSlot); }
void DestroyModeGame(void* pMode) { DestroyModeObject<COrv7ModeGame>(pMode); }
