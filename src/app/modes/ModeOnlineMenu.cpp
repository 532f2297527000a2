/*
 * Runs the online menu as a state machine that moves on with ticks: connect the session, check the
 * link, load the menu packages, then show the lobby when already in a room or the menu otherwise,
 * and leave through StateLeave. StateConnect and StateLinkCheck share one step counter, so the
 * second state carries on where the first stopped. Connecting, joining, link checks and room
 * queries go through the g_calls table, which can be replaced. A network error sets
 * m_bNetworkError, and that flag outranks the finish index when the mode ends.
 */
#include "app/modes/ModeOnlineMenu.h"

#include <cstring>

#include "app/ModeTable.h"
#include "app/modes/ModeOfflineResult.h"
#include "app/modes/UiPackages.h"
#include "engine/frontend/QxFrontEnd.h"
#include "file/resource/Resource.h"
#include "net/KelvNetwork2.h"
#include "online/NetGame.h"
#include "online/NetworkError.h"
#include "save/platform/Ranking.h"
#include "save/ProfileManager.h"
#include "save/platform/Presence.h"
#include "save/Property.h"
#include "sound/SoundDirector.h"
#include "ui/MessageWindow.h"
#include "ui/UICtrl.h"
#include "ui/online/UICtrlOnline.h"
#include "ui/UICtrlLoading.h"
#include "ui/UIManager.h"

namespace {

constexpr int32_t kLobbyCtrl = 7;
constexpr int32_t kMenuCtrl = 10;
constexpr int32_t kMenuResultKind = 5;
// Posted to the lobby control when StateLobby is entered. The answer is polled under
// kLobbyOutcome: 0 is no answer yet, a negative value goes back to the menu, a positive one leaves
// with index 1.
constexpr int32_t kLobbyOpen = 18;
constexpr int32_t kLobbyOutcome = 20;
constexpr int32_t kErrorConnectFailed = 14;
constexpr int32_t kErrorNotSignedIn = 18;

COrv7MessageWindow& Messages() { return COrv7MessageWindow::GetInstance(); }
void PushError(int32_t nCode) { COrv7NetworkError::Create()->Push(nCode); }

void DefaultBeginConnect() { COrv7NetGame::BeginConnect(); }
void DefaultStepConnect() { COrv7NetGame::StepConnect(); }
int32_t DefaultConnectResult() { return COrv7NetGame::GetConnectResult(); }
// The active user's record of the networking library's profile manager: 2 signed in.
int32_t DefaultSignInState() {
  // A missing profile gives -1, which CheckConnection does not take as signed out: it reacts to a
  // state of 0 or more other than 2, so of the values returned here only 0 leads to error 18.
  if (CProfileManagerSteam::GetCurrentProfile() == nullptr) return -1;
  return GetProfileManager().IsNotSignedIn() == 0 ? 2 : 0;
}
bool DefaultHasPrivilege() { return GetProfileManager().HasOnlinePrivilege(); }
uint64_t DefaultTakeInvite() { return GetProfileManager().TakeInviteLobby(); }
void DefaultJoinLobby(const KELV::SLobbyJoinRecord& r) {
  if (CKelvNetwork2* p = COrv7NetGame::GetNetwork()) p->JoinLobbyById(&r);
}
bool DefaultLinkKnown() {
  CKelvNetwork2* p = COrv7NetGame::GetNetwork();
  if (p == nullptr) return false;
  // Zeroed first, so that a call which fills in nothing reads as an unknown link.
  uint64_t an[3] = {};
  p->GetLinkInfo(an);
  return an[2] != 0;
}
// The session has no link measurement: it finishes at once.
void DefaultNoLinkTest() {}
// StateLinkCheck takes 1 or 2 as finished. With this default an unknown link goes from step 6 to 7
// in one tick and through 7 and 8 to 9 in the next.
int32_t DefaultLinkTestState() { return 2; }
bool DefaultIsInRoom() {
  CKelvNetwork2* p = COrv7NetGame::GetNetwork();
  return p != nullptr && p->IsInRoom();
}
const uint8_t* DefaultRoomGameParam() { return COrv7NetGame::GetRoomGameParam(); }

SOrv7OnlineModeCalls Defaults() {
  SOrv7OnlineModeCalls c;
  c.pfnBeginConnect = DefaultBeginConnect;
  c.pfnStepConnect = DefaultStepConnect;
  c.pfnConnectResult = DefaultConnectResult;
  c.pfnSignInState = DefaultSignInState;
  c.pfnHasOnlinePrivilege = DefaultHasPrivilege;
  c.pfnTakeInviteLobby = DefaultTakeInvite;
  c.pfnJoinLobby = DefaultJoinLobby;
  c.pfnLinkKnown = DefaultLinkKnown;
  c.pfnStartLinkTest = DefaultNoLinkTest;
  c.pfnStepLinkTest = DefaultNoLinkTest;
  c.pfnAbortLinkTest = DefaultNoLinkTest;
  c.pfnLinkTestState = DefaultLinkTestState;
  c.pfnIsInRoom = DefaultIsInRoom;
  c.pfnRoomGameParam = DefaultRoomGameParam;
  return c;
}

SOrv7OnlineModeCalls g_calls = Defaults();

const SOrv7OnlineModeCalls& C() { return g_calls; }

bool ErrorPending() { return COrv7ModeOfflineResult::IsNetworkErrorPending(); }

}  // namespace

// Copies the caller's table, then fills the null entries, so calls through C() need no null check.
// Passing a default-constructed table brings back all defaults. A new entry in
// SOrv7OnlineModeCalls needs a line in Defaults() and one here, otherwise it can stay null.
void SetOnlineModeCalls(const SOrv7OnlineModeCalls& calls) {
  const SOrv7OnlineModeCalls d = Defaults();
  g_calls = calls;
#define ORV_DEFAULT(f) \
  if (g_calls.f == nullptr) g_calls.f = d.f
  ORV_DEFAULT(pfnBeginConnect);
  ORV_DEFAULT(pfnStepConnect);
  ORV_DEFAULT(pfnConnectResult);
  ORV_DEFAULT(pfnSignInState);
  ORV_DEFAULT(pfnHasOnlinePrivilege);
  ORV_DEFAULT(pfnTakeInviteLobby);
  ORV_DEFAULT(pfnJoinLobby);
  ORV_DEFAULT(pfnLinkKnown);
  ORV_DEFAULT(pfnStartLinkTest);
  ORV_DEFAULT(pfnStepLinkTest);
  ORV_DEFAULT(pfnAbortLinkTest);
  ORV_DEFAULT(pfnLinkTestState);
  ORV_DEFAULT(pfnIsInRoom);
  ORV_DEFAULT(pfnRoomGameParam);
#undef ORV_DEFAULT
}
const SOrv7OnlineModeCalls& GetOnlineModeCalls() { return g_calls; }

void JoinInvitedLobby() {
  const uint64_t nLobby = C().pfnTakeInviteLobby();
  if (nLobby == 0) return;
  // The record lives on this stack frame, so the join call must not keep the reference after it
  // returns.
  KELV::SLobbyJoinRecord r;
  r.nFlag = 1;
  r.nLobbyId = nLobby;
  C().pfnJoinLobby(r);
}

namespace onlinemode {

// The result stays within 0..3 whatever the room sends: a rule of 9, for example, gives 0, just as
// rule 1 does.
int32_t OnlineRuleOf(int32_t nRule) {
  switch (nRule) {
    case 2: return 2;
    case 3: return 3;
    case 4: return 1;
    default: return 0;
  }
}

void RequestMenuPackages() {
  uipack::Request(COrv7ModeOnlineMenu::kMenuPackage);
  uipack::Request(COrv7ModeOnlineMenu::kMenuPackage2);
  uipack::StartUiGroup();
  // The loading control is optional; without one the packages load with no loading screen.
  if (COrv7UICtrlLoading* p = COrv7UIManager::GetInstance().GetLoadingCtrl()) p->Start(2, 0);
}

void LoadMenuUiData() {
  COrv7UIManager& ui = COrv7UIManager::GetInstance();
  if (CDplPackage* p = uipack::SubPackage(COrv7ModeOnlineMenu::kMenuPackage, 0)) ui.LoadUIData(p, 0);
  if (CDplPackage* p = uipack::SubPackage(COrv7ModeOnlineMenu::kMenuPackage2, 0)) ui.LoadUIData(p, 0);
}

void BeginLeave() {
  QxSystemSetFrontEndMode(0);
  COrv7UIManager::GetInstance().DetachRenderEvents();
  // Cancelled on entry, ahead of the ticks in which EndLeave polls COrv7Ranking::Release.
  if (COrv7Ranking* p = COrv7Ranking::Find()) p->Cancel();
}

// Called every tick until it returns true. Both waits come before the first drop, so a tick that
// has to wait leaves the packages and the UI in place. When the second wait fails, the next tick
// asks CancelUiGroup again, so that call has to bear being repeated.
bool EndLeave(COrv7Mode& mode, bool bNetworkError, int32_t nFinishIndex) {
  if (!uipack::CancelUiGroup()) return false;
  if (COrv7Ranking::Release() == 1) return false;
  uipack::Drop(COrv7ModeOnlineMenu::kMenuPackage);
  uipack::Drop(COrv7ModeOnlineMenu::kMenuPackage2);
  COrv7UIManager::GetInstance().Finalize();
  if (bNetworkError)
    mode.FinishTo("NetworkError");
  else
    mode.Finish(nFinishIndex);
  return true;
}

}  // namespace onlinemode

// The index is stored before the state change because StateLeave reads it. m_bNetworkError is left
// as it is, so an error noted earlier still decides where the mode goes.
void COrv7ModeOnlineMenu::LeaveWith(int32_t nFinishIndex) {
  m_nFinishIndex = nFinishIndex;
  ChangeState(&COrv7ModeOnlineMenu::StateLeave);
}

void COrv7ModeOnlineMenu::LeaveOnInterrupt() {
  if (!IsInterruptRequested()) return;
  Messages().Close(kMsgConnecting, 1);
  LeaveWith(0);
}

// Needs the menu packages loaded. StateLoadMenu calls it once the UI group is done; StateLobby
// calls it when the lobby sends the player back, because the in-room path skipped it.
void COrv7ModeOnlineMenu::LoadMenuScreens() {
  onlinemode::LoadMenuUiData();
  const uint32_t uHandle = COrv7UIManager::GetInstance().LoadMovie(kMenuMovie, 0, nullptr, 1);
  uipack::ReportRefusedScreen(*this, uHandle, kMenuMovie);
}

int32_t COrv7ModeOnlineMenu::StateStart(int32_t nEvent) {
  COrv7UIManager& ui = COrv7UIManager::GetInstance();
  if (nEvent == kFsmEnter) {
    QxSystemSetFrontEndMode(1);
    COrv7Property::GetInstance().m_nSequenceMode = 3;
    COrv7SoundDirector::GetInstance().PlayMenuMusic();
  } else if (nEvent == kFsmTick) {
    ui.Initialize(1);
    m_pLobby = static_cast<COrv7UICtrlOnline*>(ui.CreateCtrl(kLobbyCtrl));
    // Held at 0 until the session is connected; step 4 of StateConnect sets it to 1.
    if (m_pLobby != nullptr) m_pLobby->m_nInLobby = 0;
    ChangeState(&COrv7ModeOnlineMenu::StateConnect);
  }
  return 0;
}

// Steps the connection and turns its result into the code StateConnect acts on. While the result
// is 0 nothing else is looked at. Once it is settled, being signed out outranks it: results 1 and
// 2 both give -2 when the sign-in state is 0.
int32_t COrv7ModeOnlineMenu::CheckConnection() {
  const bool bReported = m_bNotSignedInReported != 0;
  C().pfnStepConnect();
  const int32_t nResult = C().pfnConnectResult();
  if (nResult != 0) {
    const int32_t nState = C().pfnSignInState();
    if (nState >= 0 && nState != 2) {
      if (!bReported) PushError(kErrorNotSignedIn);
      m_bNotSignedInReported = 1;
      GetProfileManager().SetPendingInvite(GetProfileManager().GetUserIndex(), 0);
      return -2;
    }
  }
  if (nResult == 2) {
    m_bNetworkError = 1;
    return -1;
  }
  if (nResult != 1) return 0;
  COrv7ProfileManager& profiles = GetProfileManager();
  const int32_t nUser = profiles.GetUserIndex();
  if (profiles.HasPendingInvite(nUser)) {
    if (C().pfnHasOnlinePrivilege())
      JoinInvitedLobby();
    else
      ChangeState(&COrv7ModeOnlineMenu::StateNoPrivilege);
    // Cleared after the join has been started and also when the privilege is missing, so one
    // invitation is acted on once.
    profiles.SetPendingInvite(nUser, 0);
  } else {
    GetPresenceHolder().SetPresence(2);
  }
  return 1;
}

// Runs one step per tick in the order 0, 1, 2, 3, 5, 4; the numbers are not in running order. Step
// 12 is the stop after a failed connection.
int32_t COrv7ModeOnlineMenu::StateConnect(int32_t nEvent) {
  if (nEvent == kFsmEnter) {
    Messages().ShowWithIconClosable(kMsgConnecting);
    m_nConnectStep = 0;
  } else if (nEvent == kFsmTick) {
    // Tested ahead of the switch, so an error pushed in step 3 is acted on in the next tick at the
    // earliest.
    if (ErrorPending()) {
      m_bNetworkError = 1;
      ChangeState(&COrv7ModeOnlineMenu::StateLeave);
      return 0;
    }
    switch (m_nConnectStep) {
      case 0: m_nConnectStep = 1; break;
      case 1:
        COrv7NetworkError::Create();
        m_nConnectStep = 2;
        break;
      case 2:
        C().pfnBeginConnect();
        m_nConnectStep = 3;
        break;
      case 3: {
        const int32_t n = CheckConnection();
        if (n == 1) {
          // CheckConnection may have moved to the no-privilege state.
          if (m_nConnectStep == 3) m_nConnectStep = 5;
        } else if (n == -1) {
          // Only -1 pushes an error here; for -2 CheckConnection has already reported error 18.
          PushError(kErrorConnectFailed);
          m_nConnectStep = 12;
        } else if (n == -2) {
          m_nConnectStep = 12;
        }
        break;
      }
      case 5: m_nConnectStep = 4; break;
      case 4:
        if (m_pLobby != nullptr) m_pLobby->m_nInLobby = 1;
        // StateLinkCheck does not set the step on entry, so it has to be 6 before the state
        // changes.
        m_nConnectStep = 6;
        ChangeState(&COrv7ModeOnlineMenu::StateLinkCheck);
        break;
      // Step 12 waits here until ErrorPending turns true above or an interrupt is requested.
      default: LeaveOnInterrupt(); break;
    }
  }
  return 0;
}

// Step 6 asks whether the link is known, 7 and 8 measure it, 9 asks the message to close, 10 waits
// for that and 11 moves on. An error during the measurement does not leave at once: the test is
// stepped until it reports 1 or 2, and step 9 then leaves.
int32_t COrv7ModeOnlineMenu::StateLinkCheck(int32_t nEvent) {
  if (nEvent == kFsmEnter) {
    Messages().ShowWithIconClosable(kMsgConnecting);
  } else if (nEvent == kFsmTick) {
    const bool bError = ErrorPending();
    if (bError) m_bNetworkError = 1;
    switch (m_nConnectStep) {
      case 6:
        if (bError) {
          m_nConnectStep = 12;
          ChangeState(&COrv7ModeOnlineMenu::StateLeave);
        } else if (C().pfnLinkKnown()) {
          m_nConnectStep = 9;
        } else {
          C().pfnStartLinkTest();
          m_nConnectStep = 7;
        }
        break;
      case 7:
        if (bError) C().pfnAbortLinkTest();
        m_nConnectStep = 8;
        [[fallthrough]];
      case 8: {
        C().pfnStepLinkTest();
        const int32_t n = C().pfnLinkTestState();
        if (n == 1 || n == 2) m_nConnectStep = 9;
        break;
      }
      case 9:
        if (bError) {
          m_nConnectStep = 12;
          ChangeState(&COrv7ModeOnlineMenu::StateLeave);
        } else {
          Messages().RequestClose();
          m_nConnectStep = 10;
        }
        break;
      case 10:
        if (bError) {
          m_nConnectStep = 12;
          ChangeState(&COrv7ModeOnlineMenu::StateLeave);
        } else if (Messages().GetFlags() == 0) {
          m_nConnectStep = 11;
        }
        break;
      case 11: ChangeState(&COrv7ModeOnlineMenu::StateLoadMenu); break;
      default: LeaveOnInterrupt(); break;
    }
  }
  return 0;
}

int32_t COrv7ModeOnlineMenu::StateLoadMenu(int32_t nEvent) {
  COrv7UIManager& ui = COrv7UIManager::GetInstance();
  if (nEvent == kFsmEnter) {
    onlinemode::RequestMenuPackages();
    // Throws away a menu result from before, so that StateMenu waits for a new answer.
    TakeMenuResult(kMenuResultKind, 0);
  } else if (nEvent == kFsmTick) {
    if (IsInterruptRequested()) {
      LeaveWith(0);
      return 0;
    }
    if (uipack::StepUiGroup() != ORV::kLoadDone) return 0;
    if (COrv7UICtrlLoading* p = ui.GetLoadingCtrl()) p->Finish();
    // A player already in a room, for instance through an invitation, goes to the lobby without
    // the menu movie being loaded.
    if (C().pfnIsInRoom()) {
      ChangeState(&COrv7ModeOnlineMenu::StateLobby);
      return 0;
    }
    LoadMenuScreens();
    ChangeState(&COrv7ModeOnlineMenu::StateMenu);
  }
  return 0;
}

int32_t COrv7ModeOnlineMenu::StateMenu(int32_t nEvent) {
  if (nEvent == kFsmEnter) {
    if (COrv7UICtrl* p = COrv7UIManager::GetInstance().CreateCtrl(kMenuCtrl)) {
      p->m_anWord[17] = 2;
      p->m_anWord[4] = 2;
      p->m_anWord[13] = 1;
    }
  } else if (nEvent == kFsmTick) {
    if (IsInterruptRequested()) {
      m_nFinishIndex = 0;
    } else if (ErrorPending()) {
      m_bNetworkError = 1;
    } else {
      const int32_t n = TakeMenuResult(kMenuResultKind, -1);
      if (n < 1) return 0;
      // Menu results start at 1 and finish indexes at 0: result 1 gives index 0, result 2 gives
      // index 1.
      m_nFinishIndex = n - 1;
    }
    ChangeState(&COrv7ModeOnlineMenu::StateLeave);
  }
  return 0;
}

int32_t COrv7ModeOnlineMenu::StateLobby(int32_t nEvent) {
  if (nEvent == kFsmEnter) {
    if (m_pLobby != nullptr) m_pLobby->PostMessage(kLobbyOpen, 0, 0);
  } else if (nEvent == kFsmTick) {
    if (IsInterruptRequested()) {
      LeaveWith(0);
      return 0;
    }
    if (ErrorPending()) {
      m_bNetworkError = 1;
      ChangeState(&COrv7ModeOnlineMenu::StateLeave);
      return 0;
    }
    // Without a lobby control this stays 0, and only an interrupt or a network error ends the
    // state.
    const int32_t n = m_pLobby != nullptr ? m_pLobby->TakeResult(kLobbyOutcome) : 0;
    if (n == 0) return 0;
    if (n < 0) {
      LoadMenuScreens();
      ChangeState(&COrv7ModeOnlineMenu::StateMenu);
      return 0;
    }
    if (const uint8_t* p = C().pfnRoomGameParam()) {
      int32_t nRule;
      // The parameters are a plain byte block, so the rule is copied out; reading through an
      // int32_t pointer would depend on the block's alignment.
      std::memcpy(&nRule, p, 4);
      COrv7Property::GetInstance().m_nOnlineRule = onlinemode::OnlineRuleOf(nRule);
    }
    LeaveWith(1);
  }
  return 0;
}

int32_t COrv7ModeOnlineMenu::StateNoPrivilege(int32_t nEvent) {
  if (nEvent == kFsmEnter) {
    GetProfileManager().SetPendingInvite(GetProfileManager().GetUserIndex(), 0);
    Messages().ShowStyle0(kMsgNoPrivilege);
  } else if (nEvent == kFsmTick) {
    // 0 means the message has not been answered yet; any other result closes it and leaves with
    // index 0.
    if (Messages().GetResult(kMsgNoPrivilege) == 0) return 0;
    Messages().Close(kMsgNoPrivilege, 1);
    LeaveWith(0);
  }
  return 0;
}

// The return value of EndLeave is not needed: while it waits the state stays the same, and the
// next tick calls it again.
int32_t COrv7ModeOnlineMenu::StateLeave(int32_t nEvent) {
  if (nEvent == kFsmEnter)
    onlinemode::BeginLeave();
  else if (nEvent == kFsmTick)
    onlinemode::EndLeave(*this, m_bNetworkError != 0, m_nFinishIndex);
  return 0;
}

COrv7Mode* CreateModeOnlineMenu(void** ppSlot) { return CreateModeObject<COrv7ModeOnlineMenu>(ppSlot); }
void DestroyModeOnlineMenu(void* pMode) { DestroyModeObject<COrv7ModeOnlineMenu>(pMode); }
