/*
 * Shows a cut-scene, an aircraft selection, or the one followed by the other, as a chain of
 * states. StateStart loads the cut-scene and its music, StatePlay steps the framework,
 * StateLoadSelect and StateSelect bring up the selection where it is wanted, and StateLeave takes
 * the screen down and reports m_nFinishIndex. An interrupt sets that index to 0 and goes through
 * StateRelease while loading or StateSkip while playing, so that loads are cancelled before the
 * mode leaves. The skip stage and leave counter are globals and outlive the mode object, so their
 * states reset them on entry.
 */
#include "app/modes/ModeCutscene.h"

#include "app/ModeTable.h"
#include "app/framework/CutsceneFramework.h"
#include "app/info/InfoTables.h"
#include "app/modes/UiPackages.h"
#include "core/Clock.h"
#include "engine/frontend/QxFrontEnd.h"
#include "game/resource/GameResource.h"
#include "game/resource/GameResourceLoader.h"
#include "game/resource/GameResourceReleaser.h"
#include "file/resource/Resource.h"
#include "game/hud/Hud.h"
#include "game/input/ControllerManager.h"
#include "game/resource/CinemaInfoManager.h"
#include "game/resource/CutsceneResourceManager.h"
#include "movie/MovieManager.h"
#include "render/RenderPass.h"
#include "save/ProfileManager.h"
#include "save/Property.h"
#include "sound/Sound.h"
#include "sound/SoundDirector.h"
#include "ui/UICtrlLoading.h"
#include "ui/UICtrlDemo.h"
#include "ui/UIManager.h"

int32_t g_nEnding2Prepared = 0;
int32_t g_nCutsceneLeaveTicks = 0;
int32_t g_nCutsceneSkipStage = 0;

namespace {

constexpr uint32_t kSelectionPackage = 0xB3CA07F1u;
constexpr int32_t kMenuResultKind = 5;
constexpr int32_t kDemoPrepareSelect = 12;
constexpr int32_t kCtrlACSelect = 4;
constexpr int32_t kCtrlDemo = 9;
constexpr uint32_t kRenderPassGameSlot = 69;
constexpr uint32_t kSoundPauseReason = 0;

COrv7CutsceneResourceManager& Resources() { return COrv7CutsceneResourceManager::GetInstance(); }
COrv7CinemaInfoManager& Cinemas() { return COrv7CinemaInfoManager::GetInstance(); }
int32_t CurrentMission() { return GetCurrentMissionKey(COrv7Property::GetInstance()); }
float FrameDelta() { return ORV::CGlobalTimer::GetInstance().GetFrameDelta(); }

void PauseSound() {
  if (COrv7Sound* p = GetSoundManager()) p->Pause(kSoundPauseReason);
}
void ResumeSound() {
  if (COrv7Sound* p = GetSoundManager()) p->Resume(kSoundPauseReason);
}

// Polled once per tick until it turns true; a missing loader has nothing to cancel and counts as
// done.
bool LoaderCancelled() {
  ORV::COrv7GameResourceLoader* p = GetGameResource().GetLoader();
  return !p || p->CancelAll(false) == 1;
}

// Unlike the cancel test above, a missing loader means no here: both requests must really have
// been loaded.
bool InGameResourcesLoaded() {
  ORV::COrv7GameResourceLoader* p = GetGameResource().GetLoader();
  return p && p->GetRequestState(0) == 1 && p->GetRequestState(7) == 1;
}

}  // namespace

// Covers a mode destroyed before StateLeave's exit. After that exit the pointer is null and the
// delete does nothing.
COrv7ModeCutscene::~COrv7ModeCutscene() { delete m_pFramework; }

uint32_t COrv7ModeCutscene::GetCutsceneId() const {
  ORV::COrv7MissionInformation& missions = ORV::COrv7MissionInformation::GetInstance();
  const int32_t nMission = CurrentMission();
  // The first three cut-scenes depend on the current mission, the two endings do not. Arguments 6
  // and 7 give 0, which is how the selection-only uses skip loading and playing.
  switch (m_nArgument) {
    case 1: return missions.GetCutscene1Id(nMission);
    case 2: return missions.GetCutscene2Id(nMission);
    case 3: return missions.GetCutscene3Id(nMission);
    case 4: return kCutsceneEnding1;
    case 5: return kCutsceneEnding2;
    default: return 0;
  }
}

bool COrv7ModeCutscene::WantsAircraftSelect() const {
  switch (m_nArgument) {
    case 7: return true;
    // The check point's campaign entry raises this flag, so argument 6 may turn out to have
    // nothing to show.
    case 6: return COrv7Property::GetInstance().m_bSelectAircraft != 0;
    case 1: return ORV::COrv7MissionInformation::GetInstance().IsFlag3(CurrentMission());
    default: return false;
  }
}

int32_t COrv7ModeCutscene::StateStart(int32_t nEvent) {
  COrv7UIManager& ui = COrv7UIManager::GetInstance();
  const uint32_t uId = GetCutsceneId();
  if (nEvent == kFsmEnter) {
    // With neither a cut-scene nor a selection the mode finishes before the UI is initialized, so
    // nothing has to be taken down, and reports the index it was constructed with, 1.
    if (!HasCutscene() && !WantsAircraftSelect()) {
      Finish(m_nFinishIndex);
      return 0;
    }
    ui.Initialize(1);
    // The result is thrown away: an answer left by an earlier screen would otherwise be taken as
    // the player's answer to this one.
    TakeMenuResult(kMenuResultKind, 0);
    if (!HasCutscene()) {
      ChangeState(&COrv7ModeCutscene::StateLoadSelect);
    } else if (g_nEnding2Prepared == 1 && uId == kCutsceneEnding2) {
      // The end credits set the flag when the player skipped them. The second ending is then not
      // played: its resources, possibly queued already, are released, and the mode leaves with
      // index 1.
      ChangeState(&COrv7ModeCutscene::StateRelease);
    } else {
      COrv7CutsceneResourceManager& resources = Resources();
      // The first ending queues the second's resources when it leaves, so they may already be held
      // under this id and need no second request.
      if (resources.GetHeldId() == uId) {
        resources.Reuse();
      } else {
        resources.Request(uId);
      }
      COrv7SoundDirector::GetInstance().PrepareMusic(Cinemas().FindInfo(uId), 0, 1);
      COrv7UICtrlLoading* pLoading = ui.GetLoadingCtrl();
      // Resources that are not in the loading state need no loading screen.
      if (pLoading && resources.m_nState == COrv7CutsceneResourceManager::kStateLoading) {
        const bool bEnding = uId == kCutsceneEnding1 || uId == kCutsceneEnding2;
        pLoading->Start(bEnding ? 1 : 4, bEnding ? 0 : 0x10000);
      }
    }
  } else if (nEvent == kFsmTick && HasCutscene()) {
    if (IsInterruptRequested()) {
      m_nFinishIndex = 0;
      ChangeState(&COrv7ModeCutscene::StateRelease);
    } else if (Resources().m_nState == COrv7CutsceneResourceManager::kStateLoaded &&
               COrv7SoundDirector::GetInstance().IsAllPrepared()) {
      // The overlay's scene caption of the mission's cut-scene.
      if (auto* pDemo = dynamic_cast<COrv7UICtrlDemo*>(ui.CreateCtrl(kCtrlDemo))) pDemo->SelectSceneText(CurrentMission(), 1);
      if (COrv7UICtrlLoading* pLoading = ui.GetLoadingCtrl()) pLoading->Finish();
      ChangeState(&COrv7ModeCutscene::StatePlay);
    }
  }
  return 0;
}

int32_t COrv7ModeCutscene::StatePlay(int32_t nEvent) {
  if (nEvent == kFsmEnter) {
    QxSystemSetFrontEndMode(1);
    // A framework from an earlier pass is deleted first. The cinema id has to be set before Build,
    // which gets it from nowhere else in this call.
    delete m_pFramework;
    m_pFramework = new COrv7CutsceneFramework();
    m_pFramework->m_uCinemaArgument = GetCutsceneId();
    m_pFramework->Build();
    Resources().ClearCutIndex();
  } else if (nEvent == kFsmTick) {
    UpdateDemoCreditList();
    COrv7CinemaInfoManager& cinemas = Cinemas();
    // While the delay runs the tick stops here, ahead of the interrupt test, so an interrupt
    // raised meanwhile is handled on the first tick after it.
    if (!cinemas.IsDelayOver()) return 0;
    cinemas.ClearDelay();
    if (IsInterruptRequested()) {
      m_nFinishIndex = 0;
      // Skip does not end the framework at once; StateSkip goes on stepping it until it says it
      // has finished.
      m_pFramework->Skip();
      ChangeState(&COrv7ModeCutscene::StateSkip);
      return 0;
    }
    if (GetProfileManager().IsInterrupting() || !CControllerManagerX360::GetInstance().IsAnyDevicePresent()) {
      // Held, not stopped: it goes on where it stopped.
      if (!m_bHeld) {
        PauseSound();
        m_bHeld = 1;
      }
      // The sound is paused once per hold, guarded by m_bHeld, while the movie pause is repeated
      // on each held tick. The movie manager still gets its update, but the framework's step
      // further down is not reached.
      PauseMovie(1);
      if (COrv7MovieManager* pMovies = COrv7MovieManager::FindInstance()) pMovies->Update();
      return 0;
    }
    if (m_bHeld) {
      m_bHeld = 0;
      ResumeSound();
      PauseMovie(0);
    }
    if (WantsAircraftSelect()) {
      const int32_t r = TakeMenuResult(kMenuResultKind, 0);
      // Results start at 1 and finish indices at 0, so a result of 2 reports index 1; 0 means no
      // answer yet. An answer given during the cut-scene also cuts it short, and the steps below
      // carry it to its end.
      if (r > 0) {
        m_nFinishIndex = r - 1;
        m_pFramework->Skip();
      }
    }
    m_pFramework->Step(FrameDelta());
    if (!m_pFramework->IsFinished()) return 0;
    cinemas.StartDelay(GetCutsceneId());
    // A selection control that already exists was opened during the cut-scene, so the package is
    // not loaded a second time.
    if (WantsAircraftSelect() && !COrv7UIManager::GetInstance().FindCtrl(kCtrlACSelect)) {
      ChangeState(&COrv7ModeCutscene::StateLoadSelect);
    } else {
      ChangeState(&COrv7ModeCutscene::StateLeave);
    }
  } else if (nEvent == kFsmExit) {
    // Removes the slot's render event on any way out of play, while the framework still exists; it
    // is deleted later, when StateLeave exits.
    if (COrv7RenderPass* pPass = COrv7RenderPass::GetInstance()) pPass->ResetEvent(kRenderPassGameSlot);
    QxSystemSetFrontEndMode(0);
  }
  return 0;
}

int32_t COrv7ModeCutscene::StateLoadSelect(int32_t nEvent) {
  COrv7UIManager& ui = COrv7UIManager::GetInstance();
  if (nEvent == kFsmEnter) {
    uipack::Request(kSelectionPackage);
    uipack::StartUiGroup();
    if (COrv7UICtrlLoading* pLoading = ui.GetLoadingCtrl()) pLoading->Start(2, 0);
  } else if (nEvent == kFsmTick) {
    if (IsInterruptRequested()) {
      m_nFinishIndex = 0;
      // The package may still be loading here. StateLeave waits for the group to be cancelled
      // before it drops the package.
      ChangeState(&COrv7ModeCutscene::StateLeave);
      return 0;
    }
    if (uipack::StepUiGroup() != ORV::kLoadDone) return 0;
    if (COrv7UICtrlLoading* pLoading = ui.GetLoadingCtrl()) pLoading->Finish();
    // A missing sub-package is passed over, and the selection state is entered all the same.
    if (CDplPackage* p = uipack::SubPackage(kSelectionPackage, 0)) ui.LoadUIData(p, 0);
    ChangeState(&COrv7ModeCutscene::StateSelect);
  }
  return 0;
}

int32_t COrv7ModeCutscene::StateSelect(int32_t nEvent) {
  if (nEvent == kFsmEnter) {
    COrv7UIManager::GetInstance().RequestDemoUi(kDemoPrepareSelect);
  } else if (nEvent == kFsmTick) {
    if (IsInterruptRequested()) {
      m_nFinishIndex = 0;
    } else {
      const int32_t r = TakeMenuResult(kMenuResultKind, 0);
      if (r < 1) return 0;
      // A result of 1 gives index 0 and leaves the aircraft unchosen; 2 gives index 1 and marks it
      // as chosen.
      m_nFinishIndex = r - 1;
      // An aircraft confirmed here is the one flown: the campaign's selection screen after the
      // cut-scene is not shown again.
      if (r >= 2) COrv7Property::GetInstance().m_bAircraftChosen = 1;
    }
    ChangeState(&COrv7ModeCutscene::StateLeave);
  }
  return 0;
}

int32_t COrv7ModeCutscene::StateRelease(int32_t nEvent) {
  if (nEvent == kFsmEnter) {
    // The movie is stopped at once, but the resources go only after the loader reports its
    // requests cancelled, so none is released with its load still running.
    StopMovie();
  } else if (nEvent == kFsmTick && LoaderCancelled()) {
    Resources().Release();
    ChangeState(&COrv7ModeCutscene::StateLeave);
  }
  return 0;
}

int32_t COrv7ModeCutscene::StateSkip(int32_t nEvent) {
  if (nEvent == kFsmEnter) {
    PauseSound();
    // The last skip left this at 3, a stage that does nothing; without the reset a second skip
    // would never get to StateLeave.
    g_nCutsceneSkipStage = 0;
    return 0;
  }
  if (nEvent != kFsmTick) return 0;
  const bool bNeedsGame = Cinemas().NeedsGameResource(GetCutsceneId());
  ORV::COrv7GameResourceReleaser* pReleaser = GetGameResource().GetReleaser();
  switch (g_nCutsceneSkipStage) {
    case 0:
      // The skipped framework needs further steps to wind down. The sound is paused again after
      // each of them, in case the step started any.
      m_pFramework->Step(FrameDelta());
      PauseSound();
      if (m_pFramework->IsFinished()) g_nCutsceneSkipStage = 1;
      break;
    case 1:
      if (!LoaderCancelled()) break;
      // Game resources are released only for a cut-scene that uses them, and only after the cancel
      // is through. The next stage waits for both releases; with no releaser it goes straight on.
      if (bNeedsGame && pReleaser) {
        pReleaser->RequestRelease(1, false);
        pReleaser->RequestRelease(5, false);
      }
      g_nCutsceneSkipStage = 2;
      break;
    case 2:
      if (bNeedsGame && pReleaser && (!pReleaser->IsReleaseDone(1) || !pReleaser->IsReleaseDone(5))) break;
      StopMovie();
      g_nCutsceneSkipStage = 3;
      ChangeState(&COrv7ModeCutscene::StateLeave);
      break;
    default:
      break;
  }
  return 0;
}

int32_t COrv7ModeCutscene::StateLeave(int32_t nEvent) {
  COrv7UIManager& ui = COrv7UIManager::GetInstance();
  if (nEvent == kFsmEnter) {
    ui.DetachRenderEvents();
    Resources().ClearCutIndex();
    g_nEnding2Prepared = 0;
    g_nCutsceneLeaveTicks = 0;
  } else if (nEvent == kFsmTick) {
    // The counter is compared before it goes up: six ticks see 0 to 5 and fail, the seventh sees 6
    // and is the first to ask for the cancel. If the group is not cancelled yet, later ticks ask
    // again.
    if (g_nCutsceneLeaveTicks++ > 5 && uipack::CancelUiGroup()) {
      uipack::Drop(kSelectionPackage);
      ui.Finalize();
      // Read before Finish hands control on: the flag goes up when this cut-scene needs the game's
      // resources and both of their requests are loaded.
      if (Cinemas().NeedsGameResource(GetCutsceneId()) && InGameResourcesLoaded()) Cinemas().m_bResourcesKept = 1;
      Finish(m_nFinishIndex);
    }
  } else if (nEvent == kFsmExit && m_pFramework) {
    // Freed on exit, so the framework lives through all the leaving ticks, and nulled so the
    // destructor does not free it again. Being inside this branch, the queueing below happens only
    // if a cut-scene was really played.
    delete m_pFramework;
    m_pFramework = nullptr;
    // The first ending queues the second's resources ahead of time.
    if (!IsInterruptRequested() && GetCutsceneId() == kCutsceneEnding1) Resources().Request(kCutsceneEnding2);
  }
  return 0;
}

COrv7Mode* CreateModeCutscene(void** ppSlot) { return CreateModeObject<COrv7ModeCutscene>(ppSlot); }
void DestroyModeCutscene(void* pMode) { DestroyModeObject<COrv7ModeCutscene>(pMode); }
