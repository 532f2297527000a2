/*
 * Runs the result screen after a mission, with ranking and statistics uploads as optional states
 * before it. StateStart applies unlocks, loads the UI packages and picks the next state:
 * StateResult when IsUserOnline is false, otherwise StateRanking for sequence mode 2 or
 * StateStats. StateResult turns the player's choice into the finish index, StateDisconnect closes
 * the session, and StateLeave drops the packages and finishes the mode. The upload states share
 * CloseSession and SignIn, which keep their place in m_nCloseStep and m_nSignInStep, so these
 * counters must be set to 0 before a new run.
 */
#include "app/modes/ModeOfflineResult.h"

#include "app/ModeTable.h"
#include "app/modes/UiPackages.h"
#include "core/Task.h"
#include "engine/frontend/QxFrontEnd.h"
#include "file/dpl/DplList.h"
#include "file/dpl/DplPackage.h"
#include "file/resource/Resource.h"
#include "net/KelvNetwork2.h"
#include "online/NetGame.h"
#include "online/NetworkError.h"
#include "save/platform/Ranking.h"
#include "save/platform/StatsUploader.h"
#include "save/CommitPlayStatistics.h"
#include "save/ProfileManager.h"
#include "save/Property.h"
#include "save/StatsManager.h"
#include "sound/SoundDirector.h"
#include "ui/UICtrlLoading.h"
#include "ui/MessageWindow.h"
#include "ui/UICtrlMenuBG.h"
#include "ui/UIManager.h"

namespace {

constexpr uint32_t kResultPackage = 0xA0D1E0E4u;
constexpr uint32_t kMenuPackage = 0xB3CA07F1u;
constexpr uint32_t kStatsSwitchPackage = 0x7A6D040Fu;
constexpr int32_t kMenuResultKind = 5;
constexpr int32_t kResultMovie = 7200;
constexpr int32_t kResultCtrl = 10;
constexpr int32_t kMsgStatsFailed = 742;
constexpr int32_t kMsgRankingFailed = 743;
constexpr int32_t kMsgSignInRanking = 770;
constexpr int32_t kMsgSignInStats = 771;
constexpr int32_t kMsgConnecting = 811;
constexpr int32_t kMsgRankingUpload = 816;
constexpr int32_t kMsgStatsUpload = 817;

COrv7MessageWindow& Messages() { return COrv7MessageWindow::GetInstance(); }

void PushError(int32_t nCode) { COrv7NetworkError::Create()->Push(nCode); }

// The active user is signed in with online privileges. No sign-in record is kept yet.
bool IsUserOnline() { return false; }
// The active user's sign-in state (2: signed in to the online service); -1 without a record.
int32_t SignInState() { return CProfileManagerSteam::GetCurrentProfile() ? 0 : -1; }

}  // namespace

// While the value is nonzero, StateStats enters at its clean-up step 14 and sends nothing. It
// starts at 1 and is returned by reference, so a caller can change it for later visits.
int32_t& COrv7ModeOfflineResult::SkipStatsUpload() {
  static int32_t s_nSkip = 1;
  return s_nSkip;
}

// Needs both the reported flag and a current error with an action from 2 to 7. With the flag set
// and action 1 the result is still false, as it is when no error object exists.
bool COrv7ModeOfflineResult::IsNetworkErrorPending() {
  if (!COrv7NetGame::ErrorReported()) return false;
  const COrv7NetworkError* pError = COrv7NetworkError::GetInstance();
  const COrv7NetworkError::Current* pCurrent = pError ? pError->GetCurrent() : nullptr;
  return pCurrent && pCurrent->nAction >= 2 && pCurrent->nAction <= 7;
}

COrv7ModeOfflineResult::~COrv7ModeOfflineResult() { DeleteUploader(); }

// Clearing the pointer lets the destructor, the clean-up step and a retry all call this in turn
// without deleting twice; deleting null does nothing.
void COrv7ModeOfflineResult::DeleteUploader() {
  delete m_pUploader;
  m_pUploader = nullptr;
}

int32_t COrv7ModeOfflineResult::StateStart(int32_t nEvent) {
  COrv7UIManager& ui = COrv7UIManager::GetInstance();
  if (nEvent == kFsmEnter) {
    QxSystemSetFrontEndMode(1);
    // Argument 1 shows the screen only when m_bFirstClear is set. Otherwise the mode finishes with
    // index 0 before any package is requested.
    if (m_nArgument == 1 && COrv7Property::GetInstance().m_bFirstClear == 0) {
      Finish(0);
      return 0;
    }
    // What the mission reached is unlocked, then the unlock keys follow.
    COrv7UnlockDataBase& unlocks = COrv7StatsManager::GetInstance().GetUnlockDataBase();
    unlocks.CollectNewUnlocks();
    unlocks.ApplyNewUnlocks();
    COrv7SavePropertyUnlockList::GetInstance().Update();
    COrv7SoundDirector::GetInstance().PlayMusic("Menu", 0, 1);
    uipack::Request(kResultPackage);
    uipack::Request(kMenuPackage);
    uipack::StartUiGroup();
    if (COrv7UICtrlLoading* pLoading = ui.GetLoadingCtrl()) pLoading->Start(2, 0);
  } else if (nEvent == kFsmTick && !m_bFinished) {
    // The package load may still be running here; StateLeave cancels it before it drops the
    // packages.
    if (IsInterruptRequested()) {
      m_nFinishIndex = 0;
      ChangeState(&COrv7ModeOfflineResult::StateLeave);
      return 0;
    }
    // Loading takes several ticks, and the UI data below comes out of these packages, so nothing
    // further runs until the group is done.
    if (uipack::StepUiGroup() != ORV::kLoadDone) return 0;
    if (COrv7UICtrlLoading* pLoading = ui.GetLoadingCtrl()) pLoading->Finish();
    ui.Initialize(1);
    if (CDplPackage* p = uipack::SubPackage(kResultPackage, 0)) ui.LoadUIData(p, 0);
    if (CDplPackage* p = uipack::SubPackage(kMenuPackage, 0)) ui.LoadUIData(p, 0);
    // The value is ignored here. StateResult polls the same kind and would take any value of 1 or
    // more as the player's choice.
    TakeMenuResult(kMenuResultKind, 0);
    if (!IsUserOnline()) {
      ChangeState(&COrv7ModeOfflineResult::StateResult);
    } else if (COrv7Property::GetInstance().m_nSequenceMode == 2) {
      ChangeState(&COrv7ModeOfflineResult::StateRanking);
    } else {
      ChangeState(&COrv7ModeOfflineResult::StateStats);
    }
  }
  return 0;
}

int32_t COrv7ModeOfflineResult::StateResult(int32_t nEvent) {
  COrv7UIManager& ui = COrv7UIManager::GetInstance();
  if (nEvent == kFsmEnter) {
    COrv7Property::GetInstance().m_nResultKind = m_nArgument == 2 ? 5 : 6;
    ui.LoadMovie(kResultMovie, 0, nullptr, 1);
    // The background of the result screen: the cut-scene, and its movie started here.
    if (auto* p = static_cast<COrv7UICtrlMenuBG*>(ui.CreateCtrl(kResultCtrl))) {
      p->m_nStartParameter = 0;
      p->m_nMode = 2;
      p->m_bAutoStart = 1;
    }
    m_bResultActive = 1;
    m_nUploadKind = 0;
  } else if (nEvent == kFsmTick) {
    if (IsInterruptRequested()) {
      m_nFinishIndex = 0;
      ChangeState(&COrv7ModeOfflineResult::StateLeave);
      return 0;
    }
    const int32_t nResult = TakeMenuResult(kMenuResultKind, 0);
    // Values below 1 mean no choice yet. Choices count from 1 and finish indices from 0, so a
    // result of 3 finishes with index 2.
    if (nResult < 1) return 0;
    m_nFinishIndex = nResult - 1;
    ChangeState(&COrv7ModeOfflineResult::StateDisconnect);
  } else if (nEvent == kFsmExit) {
    m_bResultActive = 0;
  }
  return 0;
}

// Closes the session on the way out. A failed close does not hold the player up: steps 3 and 4
// both lead through 5 to StateLeave. A pending network error goes there at once, and in either
// case the finish index set by StateResult is kept.
int32_t COrv7ModeOfflineResult::StateDisconnect(int32_t nEvent) {
  if (nEvent == kFsmEnter) {
    m_nCloseStep = 0;
  } else if (nEvent == kFsmTick) {
    if (IsNetworkErrorPending()) {
      ChangeState(&COrv7ModeOfflineResult::StateLeave);
      return 0;
    }
    switch (m_nCloseStep) {
      case 0: m_nCloseStep = 1; break;
      case 1:
        COrv7NetGame::ResetSession();
        m_nCloseStep = 2;
        break;
      case 2: {
        if (CKelvNetwork2* pNetwork = COrv7NetGame::GetNetwork()) pNetwork->CloseSession();
        const int32_t nClosed = COrv7NetGame::PollSessionClosed();
        if (nClosed == 1) m_nCloseStep = 3;
        else if (nClosed != 0) m_nCloseStep = 4;
        break;
      }
      case 3:
      case 4: m_nCloseStep = 5; break;
      default: ChangeState(&COrv7ModeOfflineResult::StateLeave); break;
    }
  }
  return 0;
}

// Moves the close on by one step per call and returns 0 while busy, 1 once closed and -1 on
// failure. The caller sets m_nCloseStep to 0 first: a leftover 3 would report success at once with
// nothing closed. A poll result of 1 leads to step 3 and any other nonzero value to step 4, so the
// outcome is returned one call after the poll.
int32_t COrv7ModeOfflineResult::CloseSession() {
  if (IsNetworkErrorPending()) {
    ChangeState(&COrv7ModeOfflineResult::StateLeave);
    return -1;
  }
  switch (m_nCloseStep) {
    case 0: m_nCloseStep = 1; return 0;
    case 1:
      COrv7NetGame::ResetSession();
      m_nCloseStep = 2;
      return 0;
    case 2: {
      if (CKelvNetwork2* pNetwork = COrv7NetGame::GetNetwork()) pNetwork->CloseSession();
      const int32_t nClosed = COrv7NetGame::PollSessionClosed();
      if (nClosed == 1) m_nCloseStep = 3;
      else if (nClosed != 0) m_nCloseStep = 4;
      return 0;
    }
    case 3: return 1;
    default: return -1;
  }
}

// Returns 0 while connecting, 1 when connected, -1 when the connection failed and -2 when the user
// has a record but the sign-in state is not 2. The state is tested before the connect result, so a
// result of 1 with state 0 still gives -2. Without a record (state -1) the connect result alone
// decides.
int32_t COrv7ModeOfflineResult::CheckConnection() {
  COrv7NetGame::StepConnect();
  const int32_t nResult = COrv7NetGame::GetConnectResult();
  if (nResult != 0) {
    const int32_t nState = SignInState();
    if (nState >= 0 && nState != 2) {
      COrv7ProfileManager& profiles = GetProfileManager();
      const int32_t nUser = profiles.GetUserIndex();
      // The invite is cleared before -2 is returned, so it does not stay pending for a user who is
      // not signed in online.
      if (profiles.HasPendingInvite(nUser)) profiles.SetPendingInvite(nUser, 0);
      return -2;
    }
  }
  if (nResult == 1) return 1;
  if (nResult == 2) {
    m_bConnectFailed = 1;
    return -1;
  }
  return 0;
}

// Returns 1 when connected, 0 while busy, and -1 or -2 when it gives up; StepCloseAndSignIn
// answers both with the results screen. The step numbers do not run in order: a successful
// connection goes 10, 12, 11, 13, 14. Step 15 has no case of its own and reaches the default,
// which returns -1.
int32_t COrv7ModeOfflineResult::SignIn() {
  if (IsNetworkErrorPending()) {
    ChangeState(&COrv7ModeOfflineResult::StateResult);
    return -1;
  }
  COrv7MessageWindow& msg = Messages();
  switch (m_nSignInStep) {
    case 0:
      (void)COrv7NetGame::HasNetwork();
      m_nSignInStep = 1;
      break;
    case 1:
      COrv7NetworkError::Create();
      m_nSignInStep = 2;
      break;
    case 2: {
      // No record gives up through step 15, and state 2 connects at once from step 9. Other states
      // ask the player first, with the message for the upload kind: step 3 for the ranking, step 5
      // for the statistics. Any other kind returns -2.
      const int32_t nState = SignInState();
      if (nState < 0) m_nSignInStep = 15;
      else if (nState == 2) m_nSignInStep = 9;
      else if (m_nUploadKind == 1) m_nSignInStep = 3;
      else if (m_nUploadKind == 2) m_nSignInStep = 5;
      else return -2;
      break;
    }
    case 3:
    case 5:
      msg.ShowStyle1or2(m_nSignInStep == 3 ? kMsgSignInRanking : kMsgSignInStats, false);
      ++m_nSignInStep;
      break;
    case 4:
    case 6: {
      // The id must match the one shown a step earlier, so it is worked out from the step again.
      // Answer 1 goes on, 2 or -1 gives up, and other values keep waiting.
      const int32_t nResult = msg.GetResult(m_nSignInStep == 4 ? kMsgSignInRanking : kMsgSignInStats);
      if (nResult == 1) m_nSignInStep = 7;
      else if (nResult == 2 || nResult == -1) return -2;
      break;
    }
    case 7:
      // Restarts the close steps so that the session is really closed before step 9 connects.
      m_nCloseStep = 0;
      m_nSignInStep = 8;
      break;
    case 8: {
      const int32_t nClosed = CloseSession();
      if (nClosed == 1) m_nSignInStep = 9;
      else if (nClosed == -1) ChangeState(&COrv7ModeOfflineResult::StateResult);
      break;
    }
    case 9:
      msg.ShowWithIcon(kMsgConnecting, COrv7MessageWindow::kCloseOnRequest);
      COrv7NetGame::BeginConnect();
      m_nSignInStep = 10;
      break;
    case 10:
      switch (CheckConnection()) {
        case 1: m_nSignInStep = 12; break;
        case -1:
          PushError(14);
          m_nSignInStep = 15;
          break;
        // The sign-in state was not the online one, so the prompt for this upload kind opens
        // again: kind 2 goes back to step 5, where the player can try again or decline.
        case -2: m_nSignInStep = m_nUploadKind == 1 ? 3 : m_nUploadKind == 2 ? 5 : 15; break;
        case -3: m_nSignInStep = 15; break;
        default: break;
      }
      break;
    case 12:
      msg.RequestClose();
      m_nSignInStep = 11;
      break;
    case 11: m_nSignInStep = 13; break;
    case 13:
      // Success is reported only after the connecting window has gone, since the caller may open
      // its upload message next.
      if (msg.IsOpen(-1) != 1) m_nSignInStep = 14;
      break;
    case 14: return 1;
    default: return -1;
  }
  return 0;
}

// Steps 1-4 of the ranking and statistics states: close the session, then sign in; step 7 once
// signed in, the results screen when either fails.
void COrv7ModeOfflineResult::StepCloseAndSignIn(int32_t* pStep) {
  // The entry step decides how much is run: 1 closes the session first, 3 goes straight to signing
  // in. Success jumps from 4 to 7, the first step that the calling state handles itself.
  switch (*pStep) {
    case 1:
      m_nCloseStep = 0;
      *pStep = 2;
      break;
    case 2: {
      const int32_t n = CloseSession();
      if (n == 1) *pStep = 3;
      else if (n == -1) ChangeState(&COrv7ModeOfflineResult::StateResult);
      break;
    }
    case 3:
      m_nSignInStep = 0;
      *pStep = 4;
      break;
    case 4: {
      const int32_t n = SignIn();
      if (n == 1) *pStep = 7;
      else if (n == -1 || n == -2) ChangeState(&COrv7ModeOfflineResult::StateResult);
      break;
    }
    default:
      break;
  }
}

int32_t COrv7ModeOfflineResult::StateRanking(int32_t nEvent) {
  if (nEvent == kFsmEnter) {
    m_nUploadKind = 1;
    // The first try skips the close. A retry from step 11 starts at 1 instead, so it drops the
    // session and signs in afresh.
    m_nRankingStep = 3;
    return 0;
  }
  if (nEvent == kFsmExit) {
    m_nRankingStep = 0;
    return 0;
  }
  if (nEvent != kFsmTick) return 0;
  if (IsInterruptRequested()) {
    m_nFinishIndex = 0;
    ChangeState(&COrv7ModeOfflineResult::StateLeave);
    return 0;
  }
  COrv7MessageWindow& msg = Messages();
  COrv7Ranking* pRanking = COrv7Ranking::GetInstance();
  switch (m_nRankingStep) {
    case 1:
    case 2:
    case 3:
    case 4:
      StepCloseAndSignIn(&m_nRankingStep);
      break;
    case 7: m_nRankingStep = pRanking ? 8 : 14; break;
    case 8:
      if (!pRanking) {
        m_nRankingStep = 14;
      } else if (const int32_t nMode = 2; pRanking->RequestUpload(&nMode) == 0) {
        m_nRankingStep = 9;
        msg.ShowWithIcon(kMsgRankingUpload, COrv7MessageWindow::kCloseOnRequest);
      } else {
        // The request did not start, so there is nothing to poll and no upload window; go straight
        // to the clean-up.
        m_nRankingStep = 12;
      }
      break;
    case 9: {
      if (!pRanking) {
        m_nRankingStep = 14;
        break;
      }
      // 0 ends the upload and 1 keeps polling. Other values are failures sorted by the last error:
      // 1, 2, 3 and 10 are pushed as network errors and go to the clean-up, while the rest open
      // the retry message at step 10.
      const int32_t n = pRanking->UpdateUpload();
      if (n == 0) {
        m_nRankingStep = 12;
      } else if (n != 1) {
        switch (pRanking->GetLastError()) {
          case 1:
          case 3: PushError(82); m_nRankingStep = 12; break;
          case 2: PushError(83); m_nRankingStep = 12; break;
          case 10: PushError(20); m_nRankingStep = 12; break;
          default: m_nRankingStep = 10; break;
        }
      }
      break;
    }
    case 10:
      msg.ShowStyle1or2(kMsgRankingFailed, false);
      m_nRankingStep = 11;
      break;
    case 11: {
      const int32_t n = msg.GetResult(kMsgRankingFailed);
      if (n == 1) m_nRankingStep = 1;
      else if (n == 2 || n == -1) m_nRankingStep = 12;
      break;
    }
    case 12:
      if (pRanking) pRanking->Cancel();
      // Closes the window only if it still shows the upload message, so that a different message
      // is left alone.
      if (msg.GetMessageId() == kMsgRankingUpload) msg.RequestClose();
      m_nRankingStep = 13;
      break;
    case 13:
      // A return of 1 means the release is not finished, so it is tried again on the next tick.
      if (COrv7Ranking::Release() != 1) m_nRankingStep = 14;
      break;
    case 14:
      // StateStats uses the same message window, so this one must be closed before the change of
      // state.
      if (msg.IsOpen(-1) != 1) {
        m_nRankingStep = 0;
        ChangeState(&COrv7ModeOfflineResult::StateStats);
      }
      break;
    default: m_nRankingStep = 14; break;
  }
  return 0;
}

// Digits 2 and 3 block the upload: they push error 84 or 85 and send StateStats to step 16 to wait
// for the dialog. Any other parse result allows the upload and goes on to step 10.
void COrv7ModeOfflineResult::ReadStatsSwitch(const void* pData, uint32_t uSize) {
  const int32_t nDigit = ParseOptionDigit(pData, uSize);
  if (nDigit == 2 || nDigit == 3) {
    PushError(nDigit == 2 ? 84 : 85);
    m_nStatsStep = 16;
  } else {
    m_bUploadAllowed = 1;
    m_nStatsStep = 10;
  }
}

// The common way out when connecting, building or sending fails. Step 17 then waits for the
// answer: 1 tries again from step 1, 2 or -1 goes to the clean-up.
void COrv7ModeOfflineResult::StatsFailed() {
  Messages().ShowStyle1or2(kMsgStatsFailed, false);
  m_nStatsStep = 17;
}

int32_t COrv7ModeOfflineResult::StateStats(int32_t nEvent) {
  if (nEvent == kFsmEnter) {
    m_nUploadKind = 2;
    // Skipping enters at 14 instead of changing state here, so both cases share one way out:
    // delete the uploader, wait for the window, then go to StateResult.
    m_nStatsStep = SkipStatsUpload() != 0 ? 14 : 3;
    return 0;
  }
  if (nEvent == kFsmExit) {
    m_nStatsStep = 0;
    return 0;
  }
  if (nEvent != kFsmTick) return 0;
  if (IsInterruptRequested()) {
    m_nFinishIndex = 0;
    ChangeState(&COrv7ModeOfflineResult::StateLeave);
    return 0;
  }
  COrv7MessageWindow& msg = Messages();
  switch (m_nStatsStep) {
    case 1:
    case 2:
    case 3:
    case 4:
      StepCloseAndSignIn(&m_nStatsStep);
      break;
    case 7:
      // The package is optional. Without it, step 10 goes by m_bUploadAllowed as it stands.
      if (ORV::GetDplList().ContainsDpl(kStatsSwitchPackage)) {
        uipack::Request(kStatsSwitchPackage);
        uipack::StartUiGroup();
        m_nStatsStep = 8;
      } else {
        m_nStatsStep = 10;
      }
      break;
    case 8:
      if (uipack::StepUiGroup() == ORV::kLoadDone) m_nStatsStep = 9;
      break;
    case 9: {
      // A missing or empty package is also passed on, as no data, because ReadStatsSwitch is what
      // moves the step on from 9.
      const CDplPackage* p = uipack::LoadedPackage(kStatsSwitchPackage);
      if (p && p->GetItemCount() > 0) ReadStatsSwitch(p->GetItemData(0), p->GetItemSize(0));
      else ReadStatsSwitch(nullptr, 0);
      break;
    }
    case 10:
      if (!m_bUploadAllowed) {
        m_nStatsStep = 14;
        break;
      }
      // Frees any uploader still held, which the assignment below would otherwise leak.
      DeleteUploader();
      m_pUploader = new COrv7StatsUploader(COrv7Property::GetInstance().m_nSequenceMode == 2 ? 1 : 2);
      if (m_pUploader->BeginConnect()) {
        msg.ShowWithIcon(kMsgStatsUpload, COrv7MessageWindow::kCloseOnRequest);
        m_nStatsStep = 11;
      } else {
        StatsFailed();
      }
      break;
    case 11: {
      // A missing uploader counts as a failure. Values other than -1 and 1 mean the connection is
      // still being made.
      const int32_t n = m_pUploader ? m_pUploader->GetConnectState() : -1;
      if (n == -1) StatsFailed();
      else if (n == 1) m_nStatsStep = 12;
      break;
    }
    case 12:
      if (m_pUploader && m_pUploader->BuildAndSend()) m_nStatsStep = 13;
      else StatsFailed();
      break;
    case 13: {
      const int32_t n = m_pUploader ? m_pUploader->PollSend() : -1;
      if (n == -1) StatsFailed();
      else if (n == 1) m_nStatsStep = 14;
      break;
    }
    case 14:
      DeleteUploader();
      m_nStatsStep = 15;
      if (msg.GetMessageId() == kMsgStatsUpload) msg.RequestClose();
      break;
    case 15:
      if (msg.IsOpen(-1) != 1) {
        m_nStatsStep = 0;
        ChangeState(&COrv7ModeOfflineResult::StateResult);
      }
      break;
    case 16: {
      const COrv7NetworkError* pError = COrv7NetworkError::GetInstance();
      // Waits until the player has closed the error dialog; without an error object there is
      // nothing to wait for.
      if (!pError || !pError->IsShowingDialog()) m_nStatsStep = 14;
      break;
    }
    case 17: {
      const int32_t n = msg.GetResult(kMsgStatsFailed);
      if (n == 1) {
        // The uploader belongs to the failed try, so it goes before step 1 closes the session and
        // step 3 signs in again.
        DeleteUploader();
        m_nStatsStep = 1;
      } else if (n == 2 || n == -1) {
        m_nStatsStep = 14;
      }
      break;
    }
    // A step without a case, such as 5 or 6, ends in the clean-up, so the state cannot stall.
    default: m_nStatsStep = 14; break;
  }
  return 0;
}

// Leaves in three parts: entering cancels the ranking work and detaches rendering, the ticks wait
// for running work to end, and the exit commits the play statistics.
int32_t COrv7ModeOfflineResult::StateLeave(int32_t nEvent) {
  COrv7UIManager& ui = COrv7UIManager::GetInstance();
  if (nEvent == kFsmEnter) {
    ui.DetachRenderEvents();
    if (COrv7Ranking* pRanking = COrv7Ranking::Find()) pRanking->Cancel();
    COrv7NetworkError::Destroy();
    QxSystemSetFrontEndMode(0);
  } else if (nEvent == kFsmTick) {
    // Both waits come before the drops: the load must have stopped before its packages go, and the
    // ranking must be released before the mode finishes. Each early return tries again on the next
    // tick.
    if (!uipack::CancelUiGroup()) return 0;
    if (COrv7Ranking::Release() == 1) return 0;
    uipack::Drop(kResultPackage);
    uipack::Drop(kMenuPackage);
    ui.Finalize();
    // The index is the player's choice from StateResult, or 0 after an interrupt.
    Finish(m_nFinishIndex);
  } else if (nEvent == kFsmExit) {
    CommitPlayStatistics();
  }
  return 0;
}

COrv7Mode* CreateModeOfflineResult(void** ppSlot) { return CreateModeObject<COrv7ModeOfflineResult>(ppSlot); }
void DestroyModeOfflineResult(void* pMode) { DestroyModeObject<COrv7ModeOfflineResult>(pMode); }
