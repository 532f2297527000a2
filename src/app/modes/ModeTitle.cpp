/*
 * Drives two modes from UI results: the title sequence and the aircraft selection. In both, a load
 * state requests packages, starts the group load and polls it each tick before handing UI data to
 * the UI manager and opening a screen. Later states store a finish index and change to LastState,
 * which clears menu results, drops the packages, finalizes the UI and passes the index to Finish.
 * Interrupt requests are tested ahead of screen results, so an interrupt wins when both arrive in
 * the same tick. Save and profile work is requested on entry and polled until the save-load
 * manager is idle.
 */
#include "app/modes/ModeTitle.h"

#include <initializer_list>

#include "app/ModeManager.h"
#include "app/ModeTable.h"
#include "app/info/InfoTables.h"
#include "app/modes/UiPackages.h"
#include "engine/frontend/QxFrontEnd.h"
#include "file/resource/ResourceDpl.h"
#include "file/resource/ResourceManager.h"
#include "game/input/ControllerManager.h"
#include "game/mission/SuspensionManager.h"
#include "net/KelvNetwork2.h"
#include "online/NetGame.h"
#include "save/ProfileManager.h"
#include "save/Property.h"
#include "save/SaveLoadManager.h"
#include "save/platform/Presence.h"
#include "sound/SoundDirector.h"
#include "ui/UICtrlLoading.h"
#include "ui/UICtrlACSelect.h"
#include "ui/UICtrlMenuBG.h"
#include "ui/UIManager.h"

using ORV::COrv7ResourceManager;
using namespace uipack;

uint8_t g_bInterruptModeRan = 0;

namespace {
// The network library holds a lobby to join (a "+connect_lobby" start or an accepted invitation).
bool PendingLobbyJoin() {
  CKelvNetwork2* p = COrv7NetGame::GetNetwork();
  return p != nullptr && p->HasJoinTarget();
}
}  // namespace

namespace {

constexpr int32_t kMenuResultKind = 5;
// Screen kinds of the title's movies.
constexpr int32_t kScreenPressStart = 2;
constexpr int32_t kScreenTopMenu = 3;

}  // namespace

// ---- title ----

int32_t CModeMainMenu::StateLoad(int32_t nEvent) {
  COrv7UIManager& ui = COrv7UIManager::GetInstance();
  CProfileManagerSteam& profile = GetProfileManager();
  if (nEvent == kFsmEnter) {
    QxSystemSetFrontEndMode(1);
    COrv7SuspensionManager::GetInstance().Clear();
    if (m_nArgument == 0) profile.SetFlag(7);
    for (int32_t nBit : {2, 3, 4, 5}) profile.ClearFlag(nBit);
    GetModeManager().SetInTitle(true);
    GetPresenceHolder().SetPresence(2);
    ui.Initialize(1);
    // Argument 2 requests no packages and plays no press-start screen; its first tick goes on to
    // StateProfile as soon as the group reports done.
    if (m_nArgument == 0 || m_nArgument == 1) {
      Request(kDplTitle);
      // When the flag is set these two are left out. The tick below copes with that, because
      // SubPackage gives null for a package that is not loaded and its UI data is then skipped.
      if (!g_bInterruptModeRan) {
        Request(kDplMenuShared[0]);
        Request(kDplMenuShared[1]);
      }
      StartUiGroup();
      if (COrv7UICtrlLoading* pLoading = ui.GetLoadingCtrl()) pLoading->Start(2, 0);
    }
    // LastState stores the finish index in this property. A return to the menu (argument 1) keeps
    // that earlier choice; the other arguments start again from 0.
    if (m_nArgument != 1) COrv7Property::GetInstance().m_nTitleChoice = 0;
    COrv7SoundDirector& music = COrv7SoundDirector::GetInstance();
    if (m_nArgument == 1) {
      if (music.GetCurrentMusic() != -2) music.ResumeMusic();
    } else if (m_nArgument == 0) {
      music.PlayMusic("Title", 0, 1);
    }
  } else if (nEvent == kFsmTick) {
    if (StepUiGroup() != ORV::kLoadDone) return 0;
    if (COrv7UICtrlLoading* pLoading = ui.GetLoadingCtrl()) pLoading->Finish();
    if (m_nArgument == 0 || m_nArgument == 1) {
      if (CDplPackage* p = SubPackage(kDplTitle, 0)) ui.LoadUIData(p, 0);
      if (CDplPackage* p = SubPackage(kDplMenuShared[0], 0)) ui.LoadUIData(p, 5);
      // This package is read at index 1, while the two above are read at index 0. It needs at
      // least two items, otherwise SubPackage answers null.
      if (CDplPackage* p = SubPackage(kDplMenuShared[1], 1)) ui.LoadUIData(p, 5);
    }
    ClearMenuResults();
    ui.CreateCtrl(8);
    // The menus' background: the cut-scene behind them, its movie left to the menus.
    if (auto* p = static_cast<COrv7UICtrlMenuBG*>(ui.CreateCtrl(10))) {
      p->m_nMode = 2;
      p->m_nStartParameter = 0;
    }
    ui.CreateCtrl(11);
    // Argument 0 walks through press start, profile and save load. Argument 1 joins at the save
    // load, since it skips the profile request, and argument 2 joins at the profile step, where
    // the invited user can be selected.
    if (m_nArgument == 0) {
      ChangeState(&CModeMainMenu::StatePressStart);
    } else if (m_nArgument == 1) {
      ChangeState(&CModeMainMenu::StateLoadSave);
    } else {
      ChangeState(&CModeMainMenu::StateProfile);
    }
  }
  return 0;
}

int32_t CModeMainMenu::StatePressStart(int32_t nEvent) {
  COrv7UIManager& ui = COrv7UIManager::GetInstance();
  if (nEvent == kFsmEnter) {
    m_uMovieHandle = ui.LoadMovie(ui.GetMovieId(kScreenPressStart), 0, nullptr, 1);
    ReportRefusedScreen(*this, m_uMovieHandle, ui.GetMovieId(kScreenPressStart));
    CControllerManagerX360::GetInstance().ResetDeviceOrder();
    m_bDeviceSeen = 0;
  } else if (nEvent == kFsmTick) {
    // The flag latches on the first 0 from the device test, so m_bStarted is set once per entry
    // and the test is not called again until the state is entered anew.
    if (!m_bDeviceSeen && QxSystemTestDevice() == 0) {
      GetProfileManager().m_bStarted = 1;
      m_bDeviceSeen = 1;
    }
    if (IsInterruptRequested()) {
      m_nFinishIndex = 0;
      ChangeState(&CModeMainMenu::LastState);
      return 0;
    }
    COrv7UIMovie* pMovie = ui.FindMovie(m_uMovieHandle);
    if (!pMovie || !pMovie->bResultReported) return 0;
    // The result is copied before the unload, so nothing reads through pMovie once the movie is
    // gone.
    const int32_t nResult = pMovie->nResult;
    ui.UnloadMovie(m_uMovieHandle);
    m_uMovieHandle = 0;
    // A nonzero result continues to the profile step. Zero leaves the mode with index 0 and stops
    // the sound. Both branches then run on into the binding load below, because neither returns
    // after ChangeState.
    if (nResult != 0) {
      if (COrv7UICtrl* p = ui.FindCtrl(10)) p->Mark();
      ChangeState(&CModeMainMenu::StateProfile);
    } else {
      m_nFinishIndex = 0;
      COrv7SoundDirector::GetInstance().StopAll();
      ChangeState(&CModeMainMenu::LastState);
    }
    // The bindings of the user signed in now: their own file, else the shared one.
    CControllerManagerX360& controllers = CControllerManagerX360::GetInstance();
    COrv7Profile* pProfile = CProfileManagerSteam::GetCurrentProfile();
    if (pProfile && pProfile->IsSignedIn()) {
      // The 64-bit id is passed as two halves, low half first: 0x0000000500000007 gives 7 and then
      // 5.
      const uint64_t uId = pProfile->GetUserId();
      controllers.LoadUserBindings(static_cast<uint32_t>(uId), static_cast<uint32_t>(uId >> 32));
    } else {
      controllers.LoadBindings();
    }
  }
  return 0;
}

int32_t CModeMainMenu::StateProfile(int32_t nEvent) {
  CProfileManagerSteam& profile = GetProfileManager();
  if (nEvent == kFsmEnter) {
    // Flags 2 and 4 stay raised across the change to StateLoadSave, whose exit clears them. They
    // therefore span both the profile request and the save-data request on the normal path.
    profile.SetFlag(2);
    profile.SetFlag(4);
    GetModeManager().SetInTitle(false);
    // Invitation: user 0; otherwise the user of the controller that pressed start (the
    // only local user on this platform).
    if (m_nArgument == 2 && profile.HasPendingInvite(0)) {
      profile.SelectInvitedUser();
    } else {
      profile.SetSelectedIndex(profile.GetUserIndex());
    }
    GetSaveLoadManager().Request(1);
    COrv7SoundDirector::GetInstance().FadeMusic();
  } else if (nEvent == kFsmTick) {
    // Request only starts the work. Leaving before the manager is idle would let StateLoadSave
    // place its own request while this one still runs.
    if (!GetSaveLoadManager().IsIdle()) return 0;
    if (IsInterruptRequested()) {
      m_nFinishIndex = 0;
      ChangeState(&CModeMainMenu::LastState);
    } else {
      ChangeState(&CModeMainMenu::StateLoadSave);
    }
  }
  return 0;
}

int32_t CModeMainMenu::StateLoadSave(int32_t nEvent) {
  CProfileManagerSteam& profile = GetProfileManager();
  if (nEvent == kFsmEnter) {
    // Repeated from StateProfile because argument 1 comes here straight from StateLoad, which has
    // just set the title flag to true.
    GetModeManager().SetInTitle(false);
    COrv7SoundDirector::GetInstance().FadeMusic();
    GetSaveLoadManager().Request(7);
  } else if (nEvent == kFsmTick) {
    if (!GetSaveLoadManager().IsIdle()) return 0;
    // The order decides the outcome: an interrupt gives index 0 even with an invitation waiting,
    // an invitation or lobby to join gives index 2 without showing the menu, and the top menu
    // opens when neither applies.
    if (IsInterruptRequested()) {
      m_nFinishIndex = 0;
      ChangeState(&CModeMainMenu::LastState);
    } else if (m_nArgument == 2 || profile.HasPendingInvite(profile.GetUserIndex()) || PendingLobbyJoin()) {
      m_nFinishIndex = 2;
      ChangeState(&CModeMainMenu::LastState);
    } else {
      COrv7UIManager& ui = COrv7UIManager::GetInstance();
      m_uMovieHandle = ui.LoadMovie(ui.GetMovieId(kScreenTopMenu), 0, nullptr, 1);
      ReportRefusedScreen(*this, m_uMovieHandle, ui.GetMovieId(kScreenTopMenu));
      ChangeState(&CModeMainMenu::StateMenu);
    }
  } else if (nEvent == kFsmExit) {
    // Cleared on exit rather than in the branches above, so the three ways out of the tick share
    // one place.
    profile.ClearFlag(2);
    profile.ClearFlag(4);
  }
  return 0;
}

int32_t CModeMainMenu::StateMenu(int32_t nEvent) {
  COrv7UIManager& ui = COrv7UIManager::GetInstance();
  COrv7SavePropertyUnlockList& unlocks = COrv7SavePropertyUnlockList::GetInstance();
  if (nEvent == kFsmEnter) {
    if (COrv7UICtrl* p = ui.FindCtrl(10)) p->Mark();
    unlocks.Update();
    // One call yields two linked values: the key is returned and its message id is written through
    // the pointer. They must be refreshed together, since the dialog is asked by message and the
    // answer is recorded by key.
    m_nUnlockKey = unlocks.FindAnnouncement(&m_nUnlockMessage);
    m_nNewUnlocks = unlocks.CountNew(nullptr);
  } else if (nEvent == kFsmTick) {
    if (IsInterruptRequested()) {
      m_nFinishIndex = 0;
      ChangeState(&CModeMainMenu::LastState);
      return 0;
    }
    // Results are one higher than finish indices: result 1 finishes with 0 and result 3 with 2.
    // Zero or a negative value means there is no choice yet and the menu stays.
    const int32_t b = TakeMenuResult(kMenuResultKind, -1);
    if (b > 0) {
      m_nFinishIndex = b - 1;
      ChangeState(&CModeMainMenu::LastState);
      return 0;
    }
    // Each new unlock is announced by its message; only the answer marks its key seen (state 2). Once
    // none remains the save-data is saved.
    if (m_nNewUnlocks > 0 && ui.HasDlgCtrl()) {
      COrv7UICtrlDlg* pDlg = ui.GetDlgCtrl();
      // One step per tick: open the message if it is not queued, otherwise look for its answer.
      // With two new unlocks, the first answer raises its key and fetches the next pair, so a
      // later tick opens the second message. The second answer brings the count to 0 and triggers
      // the save request once.
      if (!pDlg->IsDlgQueued(m_nUnlockMessage)) {
        pDlg->OpenDlg(m_nUnlockMessage, 0, 4, 0);
      } else if (pDlg->GetDlgResult(m_nUnlockMessage) > 0) {
        unlocks.Raise(m_nUnlockKey, 2);
        m_nUnlockKey = unlocks.FindAnnouncement(&m_nUnlockMessage);
        m_nNewUnlocks = unlocks.CountNew(nullptr);
        if (m_nNewUnlocks == 0) GetSaveLoadManager().Request(2);
      }
    }
  }
  return 0;
}

int32_t CModeMainMenu::LastState(int32_t nEvent) {
  COrv7UIManager& ui = COrv7UIManager::GetInstance();
  if (nEvent == kFsmEnter) {
    // A screen's results go with it: a repeat's second result never reaches the next screen.
    ClearMenuResults();
    GetModeManager().SetInTitle(false);
    ui.DetachRenderEvents();
    if (IsInterruptRequested()) {
      GetSaveLoadManager().SetPendingSlot(-1);
      GetSaveLoadManager().SetSaveName(u"");
    }
  } else if (nEvent == kFsmTick) {
    // Retried each tick until the group accepts the cancel. Dropping packages comes after that, so
    // no load of theirs is still under way when they are unloaded.
    if (!CancelUiGroup()) return 0;
    Drop(kDplTitle);
    Drop(kDplMenuShared[0]);
    Drop(kDplMenuShared[1]);
    ui.Finalize();
    COrv7Property::GetInstance().m_nTitleChoice = m_nFinishIndex;
    Finish(m_nFinishIndex);
  } else if (nEvent == kFsmExit) {
    // Counterpart of the call with 1 on entering StateLoad; it runs when LastState is left, after
    // the UI has been finalized.
    QxSystemSetFrontEndMode(0);
  }
  return 0;
}

// ---- aircraft selection ----

bool CModeACSelect::ShouldSkip() const {
  // Sequence mode 2 shows the screen whatever the argument. Otherwise argument 0 skips when an
  // aircraft is already chosen, or when the mission lacks flag 3 and m_bSelectAircraft is unset.
  // Argument 1 skips on a chosen aircraft alone, and arguments 2 and 3 do not skip. For example,
  // argument 0 with no aircraft chosen but mission flag 3 set shows the screen.
  const COrv7Property& property = COrv7Property::GetInstance();
  if (property.m_nSequenceMode == 2) return false;
  if (m_nArgument == 0) {
    if (property.m_bAircraftChosen) return true;
    const int32_t nMission = const_cast<COrv7Property&>(property).GetCurrentPlay().nMissionId;
    return !ORV::COrv7MissionInformation::GetInstance().IsFlag(nMission, 3) && !property.m_bSelectAircraft;
  }
  if (m_nArgument == 1) return property.m_bAircraftChosen != 0;
  return false;
}

int32_t CModeACSelect::StateLoad(int32_t nEvent) {
  COrv7UIManager& ui = COrv7UIManager::GetInstance();
  if (nEvent == kFsmEnter) {
    // Tested before anything is created or requested, so a skipped screen has nothing to undo. It
    // finishes with 1, the same index a menu result of 2 would give.
    if (ShouldSkip()) {
      m_bSkipped = 1;
      Finish(1);
      return 0;
    }
    ui.Initialize(1);
    m_pCtrl = static_cast<COrv7UICtrlACSelect*>(ui.CreateCtrl(4));
    if (m_pCtrl) {
      if (m_nArgument == 3) {
        m_pCtrl->m_selectMode = 2;
      } else {
        COrv7Property& property = COrv7Property::GetInstance();
        const int32_t nMission = property.GetCurrentPlay().nMissionId;
        ORV::COrv7MissionInformation& missions = ORV::COrv7MissionInformation::GetInstance();
        const bool bLinked = missions.GetLinkedMission(nMission) != 0;
        // In sequence mode 2 a linked mission also needs flag 0; in other modes the link alone is
        // enough. A linked mission without that flag thus gets select mode 0 in sequence mode 2
        // and 1 elsewhere.
        const bool bKeyFlag = property.m_nSequenceMode != 2 || missions.IsFlag(nMission, 0);
        m_pCtrl->m_selectMode = bLinked && bKeyFlag ? 1 : 0;
      }
      // Called after m_selectMode is set in either branch, so the control applies the mode chosen
      // here.
      m_pCtrl->Apply();
    }
    Request(kDplACSelect);
    Request(kDplMenuShared[0]);
    StartUiGroup();
    ClearMenuResults();
    if (COrv7UICtrlLoading* pLoading = ui.GetLoadingCtrl()) pLoading->Start(1, 0);
  } else if (nEvent == kFsmTick) {
    // A tick can still follow the Finish above. Without this test it would go on to open the
    // selection movie.
    if (m_bSkipped) return 0;
    if (StepUiGroup() != ORV::kLoadDone) return 0;
    // Two independent waits: the package load and the control's own readiness. The loading display
    // is finished when both are over; a null control does not hold up the screen.
    if (m_pCtrl && !m_pCtrl->IsReady()) return 0;
    if (COrv7UICtrlLoading* pLoading = ui.GetLoadingCtrl()) pLoading->Finish();
    if (CDplPackage* p = SubPackage(kDplACSelect, 0)) ui.LoadUIData(p, 0);
    if (CDplPackage* p = SubPackage(kDplMenuShared[0], 0)) ui.LoadUIData(p, 5);
    const int32_t nScreen = m_nArgument == 2 ? 7000 : 3000;
    ReportRefusedScreen(*this, ui.LoadMovie(nScreen, 0, nullptr, 1), nScreen);
    ChangeState(&CModeACSelect::StateSelect);
  }
  return 0;
}

int32_t CModeACSelect::StateSelect(int32_t nEvent) {
  if (nEvent != kFsmTick) return 0;
  if (IsInterruptRequested()) {
    m_nFinishIndex = 0;
    ChangeState(&CModeACSelect::LastState);
    return 0;
  }
  const int32_t b = TakeMenuResult(kMenuResultKind, -1);
  // The viewer has only its way back; a choice there (result 2) has nowhere to go.
  if (b > 0 && !(m_nArgument == 3 && b != 1)) {
    // Result 1 finishes with 0 and result 2 with 1. With argument 3, result 2 is taken but
    // ignored, and the screen stays open.
    m_nFinishIndex = b - 1;
    ChangeState(&CModeACSelect::LastState);
  }
  return 0;
}

int32_t CModeACSelect::LastState(int32_t nEvent) {
  COrv7UIManager& ui = COrv7UIManager::GetInstance();
  if (nEvent == kFsmEnter) {
    ClearMenuResults();
    ui.DetachRenderEvents();
  } else if (nEvent == kFsmTick) {
    // The screen's hangar winds down (over the following frames) before the screen goes.
    if (m_pCtrl && ui.ReleaseCtrl(4) == 0) return 0;
    // Reached when the control has been released or never existed. Clearing the pointer keeps
    // later code from using a released control.
    m_pCtrl = nullptr;
    Drop(kDplACSelect);
    Drop(kDplMenuShared[0]);
    ui.Finalize();
    Finish(m_nFinishIndex);
  }
  return 0;
}

COrv7Mode* CreateModeMainMenu(void** ppSlot) { return CreateModeObject<CModeMainMenu>(ppSlot); }
void DestroyModeMainMenu(void* pMode) { DestroyModeObject<CModeMainMenu>(pMode); }
COrv7Mode* CreateModeACSelect(void** ppSlot) { return CreateModeObject<CModeACSelect>(ppSlot); }
void DestroyModeACSelect(void* pMode) { DestroyModeObject<CModeACSelect>(pMode); }
