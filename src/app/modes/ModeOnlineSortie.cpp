/*
 * Carries an online battle from the room to its start, and afterwards through the result upload
 * and result screen back to the room menu, from which the next round begins. Argument 2 enters at
 * the result upload, other arguments at the room entry. States advance by step counters on ticks
 * and reach the session, the room and the game resources largely through the g_calls table. A step
 * that fails usually pushes a code to COrv7NetworkError and stays put, and a later call of
 * Checks() or CheckPhase() ends the state. m_nFinishIndex and m_bNetworkError decide how
 * StateLeave ends the mode and whether it frees the game resources.
 */
#include "app/modes/ModeOnlineSortie.h"

#include <cstdio>
#include <cstring>

#include "app/ModeTable.h"
#include "app/info/InfoTables.h"
#include "app/modes/ModeOfflineResult.h"
#include "app/modes/ModeOnlineMenu.h"
#include "app/modes/UiPackages.h"
#include "engine/frontend/QxFrontEnd.h"
#include "file/dpl/DplList.h"
#include "file/dpl/DplPackage.h"
#include "file/resource/Resource.h"
#include "game/resource/GameResource.h"
#include "game/resource/GameResourceLoader.h"
#include "game/resource/GameResourceReleaser.h"
#include "net/KelvNetwork2.h"
#include "net/KelvRoomParam.h"
#include "online/NetGame.h"
#include "online/NetworkError.h"
#include "save/platform/Ranking.h"
#include "save/platform/StatsUploader.h"
#include "online/netgame/MemberParams.h"
#include "online/netgame/RoomSettings.h"
#include "game/object/info/AircraftInformation.h"
#include "save/SavePropertySelectAircraft.h"
#include "save/CommitPlayStatistics.h"
#include "save/ProfileManager.h"
#include "save/Property.h"
#include "save/SaveLoadManager.h"
#include "sound/SoundDirector.h"
#include "ui/MessageWindow.h"
#include "ui/UICtrl.h"
#include "ui/UICtrlACSelect.h"
#include "ui/online/UICtrlOnline.h"
#include "ui/UICtrlLoading.h"
#include "ui/UICtrlMenuBG.h"
#include "ui/UIManager.h"
#include "win32/misc.h"

namespace {

constexpr int32_t kCtrlACSelect = 4;  // the aircraft screen, whose hangar plays from the hangar group
// Two menu results that are polled separately. kLeaveKind holds the finish index plus one.
// kRoomActionKind holds an action number whose meaning depends on the state: the room screen waits
// for 3 or more, the briefing for 4 or for 5 and above, the result screen for 1 or more, the room
// menu for 2 or more.
constexpr int32_t kLeaveKind = 5;
constexpr int32_t kRoomActionKind = 6;
constexpr int32_t kMsgStatsFailed = 742;
constexpr int32_t kMsgRankingFailed = 743;
constexpr int32_t kMsgConnecting = 811;
constexpr int32_t kMsgRankingUpload = 816;
constexpr int32_t kSaveKind = 2;  // the save-load manager's save of the record
constexpr int32_t kMsgStatsUpload = 817;
constexpr int32_t kMsgWaitHost = 830;

COrv7MessageWindow& Messages() { return COrv7MessageWindow::GetInstance(); }
void PushError(int32_t nCode) { COrv7NetworkError::Create()->Push(nCode); }
COrv7NetGame::State& Net() { return COrv7NetGame::GetState(); }

ORV::COrv7GameResourceLoader* Loader() { return GetGameResource().GetLoader(); }
ORV::COrv7GameResourceReleaser* Releaser() { return GetGameResource().GetReleaser(); }

bool DefaultIsHost() { return Net().bHost != 0; }
const uint8_t* DefaultRoomParam() { return COrv7NetGame::GetRoomGameParam(); }
// Gives -1 while the host has no user parameters; step 0 of StateRoom treats that like any other
// state that is not 1.
int32_t DefaultHostMemberState() {
  return COrv7NetGame::GetMemberUserParam(COrv7NetGame::GetHostPlayerNo()) != nullptr
             ? COrv7NetGame::GetMemberGameState(COrv7NetGame::GetHostPlayerNo())
             : -1;
}
// The room entry: the session's room state, made once the room was created or joined.
void DefaultBeginRoomEntry() {
  if (CKelvNetwork2* p = COrv7NetGame::GetNetwork()) p->CreateRoomState();
}
bool DefaultIsRoomReady() {
  CKelvNetwork2* p = COrv7NetGame::GetNetwork();
  return p != nullptr && p->IsInRoom();
}
// The member parameter exchange: the host takes its own part, a member sends its parameters.
int32_t DefaultStepMemberSync() {
  UpdateMemberParams();
  return COrv7NetGame::GetParamExchangeResult();
}
// The room's pending request (started by publishing the room state): one step, then its result.
int32_t DefaultRoomRequest() {
  CKelvNetwork2* p = COrv7NetGame::GetNetwork();
  // 2 is the failed result, so a missing network ends the wait with an error and does not leave it
  // pending. The launch request and the time sync do the same.
  if (p == nullptr) return 2;
  p->UpdateRoomRequest();
  return p->GetRoomRequestResult();
}
// The launch request: the facade's load synchronisation the members' sessions started.
int32_t DefaultLaunchRequest() {
  CKelvNetwork2* p = COrv7NetGame::GetNetwork();
  if (p == nullptr) return 2;
  p->UpdateLoadSync();
  return p->GetLoadSyncResult();
}
// The time sync: the facade's synchronisation round.
bool DefaultBeginTimeSync() {
  CKelvNetwork2* p = COrv7NetGame::GetNetwork();
  return p != nullptr && p->StartSyncRound();
}
int32_t DefaultStepTimeSync() {
  CKelvNetwork2* p = COrv7NetGame::GetNetwork();
  if (p == nullptr) return 2;
  p->UpdateSyncRound();
  return p->GetSyncRoundResult();
}
void DefaultEndTimeSync() {
  if (CKelvNetwork2* p = COrv7NetGame::GetNetwork()) p->EndSyncRound();
}
void DefaultNothing() {}
bool DefaultTrue() { return true; }
int32_t DefaultDone() { return 1; }
int32_t DefaultZero() { return 0; }
// As the default for pfnSendResultReport this makes step 9 of StateResultUpload skip the result
// exchange and go on to step 11.
bool DefaultFalse() { return false; }
bool DefaultPublish(bool b) { return COrv7NetGame::PublishRoomState(b); }
// 3 is the finished value that step 27 of ResultTail waits for, so with this default the closing
// ends in its first tick.
int32_t DefaultClosing() { return 3; }
void DefaultRequest(int32_t nKind) {
  if (ORV::COrv7GameResourceLoader* p = Loader()) p->Request(nKind);
}
int32_t DefaultResourceState(int32_t nKind) {
  ORV::COrv7GameResourceLoader* p = Loader();
  // Without a loader a request counts as failed, which StateLoadGame turns into a content load
  // error.
  return p != nullptr ? p->GetRequestState(nKind) : 2;
}
bool DefaultCancelResources() {
  ORV::COrv7GameResourceLoader* p = Loader();
  // Without a loader there is nothing to cancel, so this counts as done, as DefaultReleaseDone
  // does without a releaser. Otherwise ReleaseGameResources would wait for good.
  return p == nullptr || p->CancelAll(true) != 0;
}
void DefaultRelease(int32_t nSlot) {
  if (ORV::COrv7GameResourceReleaser* p = Releaser()) p->RequestRelease(nSlot, false);
}
bool DefaultReleaseDone(int32_t nSlot) {
  ORV::COrv7GameResourceReleaser* p = Releaser();
  return p == nullptr || p->IsReleaseDone(nSlot);
}

SOrv7SortieCalls Defaults() {
  SOrv7SortieCalls c;
  c.pfnIsHost = DefaultIsHost;
  c.pfnRoomGameParam = DefaultRoomParam;
  c.pfnHostMemberState = DefaultHostMemberState;
  c.pfnBeginRoomEntry = DefaultBeginRoomEntry;
  c.pfnIsRoomReady = DefaultIsRoomReady;
  c.pfnIsHostReady = DefaultTrue;
  c.pfnPublishRoomState = DefaultPublish;
  c.pfnUpdateRoomRequest = DefaultRoomRequest;
  c.pfnAssignTeams = DefaultNothing;
  c.pfnStepMemberSync = DefaultStepMemberSync;
  c.pfnApplyRoomParameters = DefaultNothing;
  c.pfnPrepareLaunch = COrv7NetGame::PrepareLaunch;
  c.pfnIsLaunchReady = COrv7NetGame::IsLaunchReady;
  c.pfnStepLaunchRequest = DefaultLaunchRequest;
  c.pfnOwnMemberLaunchable = DefaultDone;
  c.pfnConfirmMembers = DefaultDone;
  c.pfnBeginTimeSync = DefaultBeginTimeSync;
  c.pfnStepTimeSync = DefaultStepTimeSync;
  c.pfnEndTimeSync = DefaultEndTimeSync;
  c.pfnRoomReadiness = DefaultZero;
  c.pfnSendResultReport = DefaultFalse;
  c.pfnStepResultExchange = DefaultDone;
  c.pfnStepClosing = DefaultClosing;
  c.pfnRequestResource = DefaultRequest;
  c.pfnResourceState = DefaultResourceState;
  c.pfnCancelResources = DefaultCancelResources;
  c.pfnRequestRelease = DefaultRelease;
  c.pfnIsReleaseDone = DefaultReleaseDone;
  return c;
}

SOrv7SortieCalls g_calls = Defaults();
const SOrv7SortieCalls& C() { return g_calls; }

// Reads the 32-bit word at byte offset 4 * nIndex; word 11, for example, is bytes 44 to 47. The
// copy makes it independent of the block's alignment. The caller must pass a non-null block and
// keep nIndex inside it.
int32_t Word(const uint8_t* p, int32_t nIndex) {
  int32_t n;
  std::memcpy(&n, p + 4 * nIndex, 4);
  return n;
}

// The joined members of the active room that the launch's load synchronisation marked loaded.
int32_t LoadedMembers() {
  int32_t nLoaded = 0;
  for (int32_t i = 0; i < COrv7NetGame::kMembers; ++i) {
    const KELV::CKelvRoomMember* m = COrv7NetGame::GetJoinedMember(i);
    if (m != nullptr && m->m_nPhase == 3) ++nLoaded;
  }
  return nLoaded;
}

// A room of the session that exists.
bool RoomExists() {
  CKelvNetwork2* p = COrv7NetGame::GetNetwork();
  const KELV::CKelvRoomParam* pRoom = p != nullptr ? p->GetRoom() : nullptr;
  return pRoom != nullptr && pRoom->Exists();
}

}  // namespace

// Null entries fall back to the defaults, so the states call through C() without null checks. An
// entry added to SOrv7SortieCalls needs a line in Defaults() and one in this list.
void SetSortieCalls(const SOrv7SortieCalls& calls) {
  const SOrv7SortieCalls d = Defaults();
  g_calls = calls;
#define ORV_DEFAULT(f) \
  if (g_calls.f == nullptr) g_calls.f = d.f
  ORV_DEFAULT(pfnIsHost);
  ORV_DEFAULT(pfnRoomGameParam);
  ORV_DEFAULT(pfnHostMemberState);
  ORV_DEFAULT(pfnBeginRoomEntry);
  ORV_DEFAULT(pfnIsRoomReady);
  ORV_DEFAULT(pfnIsHostReady);
  ORV_DEFAULT(pfnPublishRoomState);
  ORV_DEFAULT(pfnUpdateRoomRequest);
  ORV_DEFAULT(pfnAssignTeams);
  ORV_DEFAULT(pfnStepMemberSync);
  ORV_DEFAULT(pfnApplyRoomParameters);
  ORV_DEFAULT(pfnPrepareLaunch);
  ORV_DEFAULT(pfnIsLaunchReady);
  ORV_DEFAULT(pfnStepLaunchRequest);
  ORV_DEFAULT(pfnOwnMemberLaunchable);
  ORV_DEFAULT(pfnConfirmMembers);
  ORV_DEFAULT(pfnBeginTimeSync);
  ORV_DEFAULT(pfnStepTimeSync);
  ORV_DEFAULT(pfnEndTimeSync);
  ORV_DEFAULT(pfnRoomReadiness);
  ORV_DEFAULT(pfnSendResultReport);
  ORV_DEFAULT(pfnStepResultExchange);
  ORV_DEFAULT(pfnStepClosing);
  ORV_DEFAULT(pfnRequestResource);
  ORV_DEFAULT(pfnResourceState);
  ORV_DEFAULT(pfnCancelResources);
  ORV_DEFAULT(pfnRequestRelease);
  ORV_DEFAULT(pfnIsReleaseDone);
#undef ORV_DEFAULT
}
const SOrv7SortieCalls& GetSortieCalls() { return g_calls; }

COrv7ModeOnlineSortie::~COrv7ModeOnlineSortie() { DeleteUploader(); }

// Clearing the pointer makes repeated calls harmless: the retry path of the statistics upload, its
// end and the destructor all come through here.
void COrv7ModeOnlineSortie::DeleteUploader() {
  delete m_pUploader;
  m_pUploader = nullptr;
}

void COrv7ModeOnlineSortie::LeaveWith(int32_t nFinishIndex) {
  m_nFinishIndex = nFinishIndex;
  ChangeState(&COrv7ModeOnlineSortie::StateLeave);
}

// Tells whether a pending error has to end what is going on. Actions 4 and 6 count only when
// bLeavingAllowed is set. As a side effect an error that counts moves phase 0 on, to 4 for action
// 2 and to 6 for the others; a phase other than 0 is kept.
bool COrv7ModeOnlineSortie::CheckNetworkError(bool bLeavingAllowed) {
  if (!COrv7ModeOfflineResult::IsNetworkErrorPending()) return false;
  const COrv7NetworkError::Current* p = COrv7NetworkError::GetInstance()->GetCurrent();
  // No null check is needed: IsNetworkErrorPending has just confirmed a current error with an
  // action of 2 to 7.
  const int32_t nAction = p->nAction;
  if ((nAction == 4 || nAction == 6) && !bLeavingAllowed) return false;
  if (Net().nPhase == 0) COrv7NetGame::SetPhase(nAction == 2 ? 4 : 6);
  return true;
}

// True means that a change to StateLeave has been requested, so the caller must return at once and
// not request a state of its own. An interrupt is tested first and leaves with index 0 without
// setting the error flag. StateBriefing and StateResultScreen pass false because they weigh
// network errors themselves; StateAircraftSetup passes false and leaves them to the briefing.
bool COrv7ModeOnlineSortie::Checks(bool bNetworkToo) {
  if (IsInterruptRequested()) {
    LeaveWith(0);
    return true;
  }
  if (bNetworkToo && CheckNetworkError()) {
    m_bNetworkError = 1;
    ChangeState(&COrv7ModeOnlineSortie::StateLeave);
    return true;
  }
  return false;
}

// True while the battle may go on: phase 0 or 1 and a room readiness other than 2. Otherwise it
// closes the messages and requests StateReleaseResources, and the caller must stop. The value of
// m_bBattleStarted at that moment later picks between the result upload and the skip.
bool COrv7ModeOnlineSortie::CheckPhase() {
  const int32_t nPhase = Net().nPhase;
  if ((nPhase == 0 || nPhase == 1) && C().pfnRoomReadiness() != 2) return true;
  Messages().Close(-1, 1);
  // A room lost in phase 0 is marked with phase 6, which makes ResultTail run its closing steps.
  if (!COrv7NetGame::IsRoomActive() && nPhase == 0) COrv7NetGame::SetPhase(6);
  ChangeState(&COrv7ModeOnlineSortie::StateReleaseResources);
  return false;
}

// Called every tick until it returns true. Step 0 repeats until the loader accepts the cancel, and
// only then are slots 1 and 5 released; step 1 waits for both. The calling states reset
// m_nReleaseStep on entry, because a step left at 2 by an earlier release returns true without
// releasing anything.
bool COrv7ModeOnlineSortie::ReleaseGameResources() {
  switch (m_nReleaseStep) {
    case 0:
      if (!C().pfnCancelResources()) return false;
      C().pfnRequestRelease(1);
      C().pfnRequestRelease(5);
      m_nReleaseStep = 1;
      return false;
    case 1:
      if (C().pfnIsReleaseDone(1) && C().pfnIsReleaseDone(5)) m_nReleaseStep = 2;
      return m_nReleaseStep == 2;
    default: return true;
  }
}

// Asks the aircraft screen to close on each call and tells whether its hangar is gone. A missing
// control, or one of another type, makes the cast null and counts as ended.
bool COrv7ModeOnlineSortie::HangarEnded() {
  auto* p = dynamic_cast<COrv7UICtrlACSelect*>(COrv7UIManager::GetInstance().FindCtrl(kCtrlACSelect));
  if (p == nullptr) return true;
  p->RequestClose();
  // Only a hangar whose scene runs reads the group's blocks; one still waiting for its
  // resources holds none (and may wait behind requests that only the release clears).
  return p->m_hangarObjects == nullptr;
}

int32_t COrv7ModeOnlineSortie::StateStart(int32_t nEvent) {
  COrv7UIManager& ui = COrv7UIManager::GetInstance();
  if (nEvent == kFsmEnter) {
    QxSystemSetFrontEndMode(1);
    ui.Initialize(1);
    TakeMenuResult(kLeaveKind, 0);
    m_pLobby = static_cast<COrv7UICtrlOnline*>(ui.CreateCtrl(7));
    m_pSelect = ui.CreateCtrl(kCtrlACSelect);
    if (m_pSelect != nullptr) m_pSelect->m_anWord[4] = 7;
    // The online menus' background: the movie only, started by the lobby's messages.
    if (auto* p = static_cast<COrv7UICtrlMenuBG*>(ui.CreateCtrl(10))) {
      p->m_nStartParameter = 2;
      p->m_nMode = 3;
    }
    COrv7SoundDirector::GetInstance().PlayMenuMusic();
    onlinemode::RequestMenuPackages();
    m_nScreenVariant = 0;
  } else if (nEvent == kFsmTick) {
    if (uipack::StepUiGroup() != ORV::kLoadDone) return 0;
    if (COrv7UICtrlLoading* p = ui.GetLoadingCtrl()) p->Finish();
    // Comes after the wait for the UI group, because the data lies in the packages requested on
    // entry.
    onlinemode::LoadMenuUiData();
    if (m_nArgument == 2)
      ChangeState(&COrv7ModeOnlineSortie::StateResultUpload);
    else
      ChangeState(&COrv7ModeOnlineSortie::StateRoom);
  }
  return 0;
}

// The host goes through steps 0, 1, 2, 7, 8 and 9; a member also passes 3, and 4 if it has to wait
// for the host. Step 10 does nothing: it holds the state until Checks() sees the pushed error or a
// leave already requested takes effect.
int32_t COrv7ModeOnlineSortie::StateRoom(int32_t nEvent) {
  if (nEvent == kFsmEnter) {
    m_nRoomStep = 0;
    return 0;
  }
  if (nEvent != kFsmTick || Checks()) return 0;
  const bool bHost = C().pfnIsHost();
  switch (m_nRoomStep) {
    case 0: {
      if (bHost) {
        m_nRoomStep = 1;
        break;
      }
      // A member needs the room's parameters. With rule 3 in word 0 it goes on only when the
      // host's member state is 1; with other rules the host's state is not looked at.
      const uint8_t* p = C().pfnRoomGameParam();
      if (p == nullptr) {
        PushError(31);
      } else if (Word(p, 0) != 3 || C().pfnHostMemberState() == 1) {
        m_nRoomStep = 1;
      } else {
        PushError(41);
      }
      break;
    }
    case 1:
      C().pfnBeginRoomEntry();
      m_nRoomStep = 2;
      break;
    case 2:
      if (C().pfnIsRoomReady()) m_nRoomStep = bHost ? 7 : 3;
      break;
    case 3:
      if (C().pfnIsHostReady()) {
        m_nRoomStep = 7;
      } else {
        Messages().ShowStyle4(kMsgWaitHost, false);
        m_nRoomStep = 4;
      }
      break;
    case 4:
      if (C().pfnIsHostReady()) {
        Messages().Close(kMsgWaitHost, 1);
        m_nRoomStep = 7;
      } else if (Messages().GetResult(kMsgWaitHost) > 0) {
        // Leaving the room is the lobby's: without its dialog the mode leaves.
        m_nRoomStep = 10;
        LeaveWith(0);
      }
      break;
    case 7: {
      // The host publishes true only when word 11 is 0, a member publishes true, and without
      // parameters the flag stays false. A successful true is remembered in m_bPublished, which
      // StateRoomReady reads to decide whether to publish again.
      bool bFlag = false;
      if (const uint8_t* p = C().pfnRoomGameParam()) bFlag = bHost ? Word(p, 11) == 0 : true;
      if (C().pfnPublishRoomState(bFlag)) {
        if (bFlag) m_bPublished = 1;
        m_nRoomStep = 8;
      } else {
        PushError(5);
        m_nRoomStep = 10;
      }
      break;
    }
    case 8: {
      // A result other than 1 or 2 keeps the step, so the request is advanced once per tick until
      // it ends.
      const int32_t n = C().pfnUpdateRoomRequest();
      if (n == 1) {
        m_nRoomStep = 9;
      } else if (n == 2) {
        PushError(5);
        m_nRoomStep = 10;
      }
      break;
    }
    case 9:
      // The host skips the room screen: it assigns the teams and goes straight to the member
      // exchange, while a member waits on the screen for an action.
      if (bHost) {
        C().pfnAssignTeams();
        ChangeState(&COrv7ModeOnlineSortie::StateMemberSync);
      } else {
        m_nScreenVariant = 2;
        ChangeState(&COrv7ModeOnlineSortie::StateRoomScreen);
      }
      break;
    default: break;
  }
  return 0;
}

int32_t COrv7ModeOnlineSortie::StateRoomScreen(int32_t nEvent) {
  if (nEvent == kFsmEnter) {
    TakeMenuResult(kRoomActionKind, 0);
    const uint8_t* p = C().pfnRoomGameParam();
    // Without parameters there is no rule to show, so the screen is skipped. StateRoomReady then
    // finds no parameters either and passes on to StateMemberSync.
    if (p == nullptr) {
      ChangeState(&COrv7ModeOnlineSortie::StateRoomReady);
      return 0;
    }
    COrv7Property::GetInstance().m_nOnlineRule = onlinemode::OnlineRuleOf(Word(p, 0));
    COrv7UIManager& ui = COrv7UIManager::GetInstance();
    ui.LoadMovie(ui.GetMovieId(12), 0, nullptr, 1);
  } else if (nEvent == kFsmTick) {
    if (Checks()) return 0;
    if (TakeMenuResult(kRoomActionKind, -1) >= 3) ChangeState(&COrv7ModeOnlineSortie::StateRoomReady);
  }
  return 0;
}

// Publishes the room state a second time only for rule 3 and only when it was published as true
// before; in other cases it passes straight to StateMemberSync. m_nSyncState 1 waits for the
// request, and 2 parks the state until Checks() leaves.
int32_t COrv7ModeOnlineSortie::StateRoomReady(int32_t nEvent) {
  if (nEvent == kFsmEnter) {
    const uint8_t* p = C().pfnRoomGameParam();
    if (p != nullptr && Word(p, 0) == 3 && m_bPublished) {
      if (C().pfnPublishRoomState(true)) {
        m_nSyncState = 1;
      } else {
        PushError(5);
        m_nSyncState = 2;
      }
    } else {
      ChangeState(&COrv7ModeOnlineSortie::StateMemberSync);
    }
  } else if (nEvent == kFsmTick) {
    if (Checks() || m_nSyncState != 1) return 0;
    const int32_t n = C().pfnUpdateRoomRequest();
    if (n == 1) {
      ChangeState(&COrv7ModeOnlineSortie::StateMemberSync);
    } else if (n == 2) {
      PushError(5);
      m_nSyncState = 2;
    }
  }
  return 0;
}

int32_t COrv7ModeOnlineSortie::StateMemberSync(int32_t nEvent) {
  // The battle's set-up starts afresh (lobby step 1, no set-up received).
  if (nEvent == kFsmEnter) COrv7NetGame::ResetBattleState();
  if (nEvent != kFsmTick || Checks()) return 0;
  const int32_t n = C().pfnStepMemberSync();
  // A failed exchange stays in this state with error 8; the next call of Checks() decides whether
  // the mode leaves. Missing parameters after a successful exchange are treated the same way.
  if (n == 2) {
    PushError(8);
    return 0;
  }
  if (n != 1) return 0;
  const uint8_t* p = C().pfnRoomGameParam();
  if (p == nullptr) {
    PushError(8);
    return 0;
  }
  C().pfnApplyRoomParameters();
  ChangeState(&COrv7ModeOnlineSortie::StateAircraftSetup);
  return 0;
}

// Fills the current play from the room's parameters and the player's own member block, then starts
// loading. A missing parameter block or member block leaves the matching values as they were.
int32_t COrv7ModeOnlineSortie::StateAircraftSetup(int32_t nEvent) {
  COrv7UIManager& ui = COrv7UIManager::GetInstance();
  if (nEvent == kFsmEnter) {
    TakeMenuResult(kLeaveKind, 0);
    m_nFinishIndex = 0;
    if (COrv7UICtrlLoading* p = ui.GetLoadingCtrl()) p->Finish();
    SOrv7PlayRecord& play = COrv7Property::GetInstance().GetCurrentPlay();
    if (const uint8_t* p = C().pfnRoomGameParam()) {
      const ORV::COrv7MissionInformation& info = ORV::COrv7MissionInformation::GetInstance();
      play.nMissionId = info.FindMissionInGroup(Word(p, 0), Word(p, 2));
      // FindMissionInGroup gives 0 when no mission fits, and 0 must not be looked up, so the map
      // number becomes 0 too.
      play.nMapNumber = play.nMissionId != 0 ? info.GetMapId(play.nMissionId) : 0;
      // The online play's record names the room's mission too (the battle's rewards and result
      // record are those of its mission).
      COrv7Property::GetInstance().GetPlayRecord().m_nMissionId = play.nMissionId;
      play.nLevel = Word(p, 0) == 3 ? 2 : 1;
      if (const SOrv7UserBlock* b = GetUserBlock(COrv7NetGame::GetOwnPlayerNo())) {
        COrv7SavePropertySelectAircraft& select = play.aSelect[0];
        select.m_nAircraftId = static_cast<int32_t>(ORV::COrv7AircraftInformation::MakeAircraftId(
            static_cast<uint32_t>(b->nAircraftBase), b->nVariant));
        select.m_nArmsId = b->nSpecialWeapon;
        // The customisation is set up for the aircraft chosen just above, so it has to follow the
        // line that sets m_nAircraftId. Team 3 under rule 3 is left out and keeps its
        // customisation bytes.
        if (!(Word(p, 0) == 3 && b->nTeam == 3)) InitAircraftSelection(select.m_abCustomize, select.m_nAircraftId);
        // The loads and the mission read the selection from the current set-up.
        COrv7Property::GetInstance().ApplyPlaySelections();
      }
    }
    if (m_pLobby != nullptr) m_pLobby->m_nResultMode = 0;
    // Requested already here so that it can load during the briefing. StateLoadGame adds request 2
    // and waits for both.
    C().pfnRequestResource(1);
  } else if (nEvent == kFsmTick) {
    if (Checks(false)) return 0;
    // The condition covers both tests: screen 10 after a result has been shown or with argument 2,
    // screen 9 before the first battle.
    const int32_t nKind = ui.GetMovieId(m_bResultShown || m_nArgument == 2 ? 10 : 9);
    ui.LoadMovie(nKind, 0, nullptr, 1);
    ChangeState(&COrv7ModeOnlineSortie::StateBriefing);
  }
  return 0;
}

int32_t COrv7ModeOnlineSortie::StateBriefing(int32_t nEvent) {
  if (nEvent == kFsmEnter) {
    m_nJoinStep = 0;
    TakeMenuResult(kLeaveKind, 0);
    TakeMenuResult(kRoomActionKind, 0);
  } else if (nEvent == kFsmTick) {
    if (Checks(false)) return 0;
    UpdateMemberDisplay();
    // Called for its effect on the phase, so the result is not used. An error does not end the
    // briefing by itself; the mode leaves when the screen reports a leave result.
    CheckNetworkError();
    const int32_t nLeave = TakeMenuResult(kLeaveKind, -1);
    if (nLeave >= 1) {
      // A leave result of 1 gives finish index 0. The error flag is added only for actions 3, 5
      // and 7; with other actions the index alone decides the exit.
      m_nFinishIndex = nLeave - 1;
      const COrv7NetworkError* pError = COrv7NetworkError::GetInstance();
      const COrv7NetworkError::Current* pCur = pError != nullptr ? pError->GetCurrent() : nullptr;
      if (pCur != nullptr && (pCur->nAction == 3 || pCur->nAction == 5 || pCur->nAction == 7)) m_bNetworkError = 1;
      ChangeState(&COrv7ModeOnlineSortie::StateLeave);
      return 0;
    }
    const int32_t nAction = TakeMenuResult(kRoomActionKind, -1);
    if (nAction >= 5) {
      // No battle has been played, so StateReleaseResources must go on to StateResultSkip and not
      // to the upload.
      m_bBattleStarted = 0;
      Messages().Close(-1, 1);
      ChangeState(&COrv7ModeOnlineSortie::StateReleaseResources);
    } else if (nAction == 4) {
      // Has to run before the state changes, because the first step of StateLoadGame asks whether
      // the launch is ready.
      C().pfnPrepareLaunch();
      Messages().Close(-1, 1);
      ChangeState(&COrv7ModeOnlineSortie::StateLoadGame);
    }
  }
  return 0;
}

// Steps 0 and 1 check the launch, 2 waits for the launch request, 3 and 4 publish the room as
// false under rule 3 only, and 5 waits for the battle's packages. Step 7 is the stop after a
// failure: from there Checks() or CheckPhase() ends the state.
int32_t COrv7ModeOnlineSortie::StateLoadGame(int32_t nEvent) {
  if (nEvent == kFsmEnter) {
    C().pfnRequestResource(2);
    if (COrv7UICtrlLoading* p = COrv7UIManager::GetInstance().GetLoadingCtrl())
      p->Start(3, COrv7Property::GetInstance().m_nOnlineRule == 3 ? 0x10000 : 0x20000);
    m_bBattleStarted = 0;
    m_nLoadStep = 0;
    return 0;
  }
  if (nEvent != kFsmTick || Checks() || !CheckPhase()) return 0;
  const auto fail = [&] {
    PushError(5);
    m_nLoadStep = 7;
  };
  switch (m_nLoadStep) {
    case 0:
    case 1:
      // Asked once and not polled: a false in this tick is already a failure with error 5.
      if (C().pfnIsLaunchReady())
        m_nLoadStep = 2;
      else
        fail();
      break;
    case 2: {
      const int32_t n = C().pfnStepLaunchRequest();
      if (n == 1) {
        // Long enough for any count: 21 characters before the number, at most 11 for it, 7 after
        // it and the terminator make 40.
        char sz[64];
        std::snprintf(sz, sizeof sz, "launch request done, %d loaded", LoadedMembers());
        lobbyevents::Line(sz);
      }
      if (n == 1)
        m_nLoadStep = COrv7Property::GetInstance().m_nOnlineRule == 3 ? 3 : 5;
      else if (n == 2)
        fail();
      break;
    }
    case 3:
      if (C().pfnPublishRoomState(false))
        m_nLoadStep = 4;
      else
        fail();
      break;
    case 4: {
      const int32_t n = C().pfnUpdateRoomRequest();
      if (n == 1)
        m_nLoadStep = 5;
      else if (n == 2)
        fail();
      break;
    }
    case 5: {
      // Both requests must have reached 1. One failed request is enough to give up, even while the
      // other is still loading.
      const int32_t a = C().pfnResourceState(1), b = C().pfnResourceState(2);
      if (a == 1 && b == 1) {
        // Told once, so a start that stays on the loading screen shows which wait holds it.
        OutputDebugStringA("online: the battle's packages are loaded\n");
        // Set here because the entry of StateStartGame resets only m_nJoinStep, not the stage.
        m_nStartStage = 4;
        ChangeState(&COrv7ModeOnlineSortie::StateStartGame);
      } else if (a == 2 || b == 2) {
        // A battle package that failed is a content load error: the profile manager tells the
        // player and hands the interrupt on, which ends this mode towards the online menu.
        OutputDebugStringA("online: a battle package failed to load\n");
        GetProfileManager().RecordInterrupt(COrv7ProfileManager::kContentLoadError);
        m_nLoadStep = 7;
      }
      break;
    }
    default: break;
  }
  return 0;
}

// Does nothing until the start readiness is 1. Only a member's own state 1 is raised to 3; state 2
// is left alone because JoinSteps waits for it to change.
void COrv7ModeOnlineSortie::UpdateMemberDisplay() {
  if (COrv7NetGame::GetStartReadiness() != 1) return;
  // A member the host's set-up reached takes part in the battle (its start synchronisation is a
  // start, not a join).
  const int32_t nOwn = COrv7NetGame::GetOwnPlayerNo();
  if (!C().pfnIsHost() && COrv7NetGame::GetMemberGameState(nOwn) == 1) COrv7NetGame::SetMemberGameState(nOwn, 3);
  if (m_pLobby != nullptr) m_pLobby->NotifySessionEvent(0);
}

// Moves m_nJoinStep from 0 to 4, at most one step per call. Step 0 waits while the own state is 2,
// and steps 1 to 3 each need one confirmation. When every confirmation answers 1 at once, this
// takes four ticks. A confirmation that fails pushes error 8 and keeps the step.
void COrv7ModeOnlineSortie::JoinSteps() {
  // Without an active room or parameters the member states cannot be judged, so the step stays
  // where it is.
  if (!COrv7NetGame::IsRoomActive() && C().pfnRoomGameParam() == nullptr) return;
  switch (m_nJoinStep) {
    case 0:
      // A member that came to the running battle (state 2) waits until the host takes it in
      // (state 4) and sends it the battle's set-up; it plays the mission as a join in progress.
      if (COrv7NetGame::GetMemberGameState(COrv7NetGame::GetOwnPlayerNo()) != 2) m_nJoinStep = 1;
      break;
    case 1:
    case 2:
    case 3: {
      const int32_t n = C().pfnConfirmMembers();
      if (n == 1)
        ++m_nJoinStep;
      else if (n == 2)
        PushError(8);
      break;
    }
    default: break;
  }
}

// Carries on from the 4 that JoinSteps ends with, so m_nJoinStep must not be reset in between.
// Step 5 begins the sync, 6 waits, 7 is success and 8 failure.
void COrv7ModeOnlineSortie::SyncSteps() {
  switch (m_nJoinStep) {
    case 4: m_nJoinStep = 5; break;
    case 5: m_nJoinStep = C().pfnBeginTimeSync() ? 6 : 8; break;
    case 6: {
      const int32_t n = C().pfnStepTimeSync();
      if (n == 1) m_nJoinStep = 7;
      else if (n == 2) m_nJoinStep = 8;
      break;
    }
    default: return;
  }
  // Reached only in the tick that arrives at 7 or 8, since later calls return from the default
  // branch. The sync is therefore ended once and error 54 pushed once, also when the round could
  // not be started.
  if (m_nJoinStep == 7 || m_nJoinStep == 8) C().pfnEndTimeSync();
  if (m_nJoinStep == 7) lobbyevents::Line("time sync done");
  if (m_nJoinStep == 8) PushError(54);
}

// Stage 4 runs the join steps, 5 passes on, 6 waits for the own member, 7 runs the time sync and 8
// hands over to the battle. Stage 9 follows a failed sync and waits for Checks() or CheckPhase()
// to end the state.
int32_t COrv7ModeOnlineSortie::StateStartGame(int32_t nEvent) {
  if (nEvent == kFsmEnter) {
    m_nJoinStep = 0;
    return 0;
  }
  if (nEvent != kFsmTick || Checks()) return 0;
  switch (m_nStartStage) {
    case 4:
      // Cleared before CheckPhase, which may move to StateReleaseResources, where this flag
      // chooses the way on.
      m_bBattleStarted = 0;
      if (!CheckPhase()) return 0;
      JoinSteps();
      if (m_nJoinStep == 4) m_nStartStage = 5;
      break;
    case 5: m_nStartStage = 6; break;
    case 6:
      m_bBattleStarted = 0;
      if (CheckPhase() && C().pfnOwnMemberLaunchable() == 1) m_nStartStage = 7;
      break;
    case 7:
      SyncSteps();
      if (m_nJoinStep == 7) m_nStartStage = 8;
      else if (m_nJoinStep == 8) m_nStartStage = 9;
      break;
    case 8:
      // Set before CheckPhase, so a phase that ends in this very stage already counts as a started
      // battle and goes to StateResultUpload.
      m_bBattleStarted = 1;
      if (CheckPhase()) {
        COrv7NetGame::SetPhase(1);
        if (COrv7UICtrlLoading* p = COrv7UIManager::GetInstance().GetLoadingCtrl()) p->Finish();
        // Index 1 lets StateLeave keep the loaded game resources for the battle, as long as no
        // network error is flagged.
        LeaveWith(1);
      }
      break;
    default: CheckPhase(); break;
  }
  return 0;
}

int32_t COrv7ModeOnlineSortie::StateReleaseResources(int32_t nEvent) {
  if (nEvent == kFsmEnter) {
    m_nReleaseStep = 0;
  } else if (nEvent == kFsmTick) {
    if (!ReleaseGameResources()) return 0;
    // Tested after the release has finished, so an interrupt does not cut a running release short.
    if (IsInterruptRequested()) {
      LeaveWith(0);
    } else if (m_bBattleStarted) {
      m_nResultStep = 0;
      // With both at 0, step 0 of StateResultUpload goes to 9 and step 12 goes to 20, which passes
      // over the ranking and statistics steps.
      m_bRankingWanted = m_bStatsAllowed = 0;
      ChangeState(&COrv7ModeOnlineSortie::StateResultUpload);
    } else {
      ChangeState(&COrv7ModeOnlineSortie::StateResultSkip);
    }
  } else if (nEvent == kFsmExit) {
    // Done on exit, so the loading screen ends whichever state follows.
    if (COrv7UICtrlLoading* p = COrv7UIManager::GetInstance().GetLoadingCtrl()) p->Finish();
  }
  return 0;
}

// Gives up both uploads when the reported error has code 3 or 4; other errors leave the flags
// alone. It is called before the ranking part and again before the statistics part, as an error
// can arrive in between.
void COrv7ModeOnlineSortie::DropUploads() {
  if (!COrv7NetGame::ErrorReported()) return;
  const COrv7NetworkError* p = COrv7NetworkError::GetInstance();
  const COrv7NetworkError::Current* pCur = p != nullptr ? p->GetCurrent() : nullptr;
  if (pCur != nullptr && (pCur->nCode == 3 || pCur->nCode == 4)) m_bRankingWanted = m_bStatsAllowed = 0;
}

// The closing steps shared by StateResultUpload, which reaches them through its default branch,
// and StateResultSkip, which starts at 25. Step 28 resets the counter to 0 for the next result.
// bSetPhase is false for the skip state because that one sets phase 9 on its exit.
void COrv7ModeOnlineSortie::ResultTail(bool bSetPhase) {
  switch (m_nResultStep) {
    case 25: {
      const int32_t nPhase = Net().nPhase;
      // Any one of the four conditions asks for the closing in 26 and 27. Phase 1 without an error
      // and without m_bCloseNeeded, for example, goes straight to 28.
      m_nResultStep = m_bCloseNeeded || nPhase == 6 || nPhase == 7 || COrv7NetGame::ErrorReported() ? 26 : 28;
      break;
    }
    case 26:
      Messages().ShowIconOnly();
      m_nResultStep = 27;
      break;
    case 27:
      if (C().pfnStepClosing() == 3) {
        Messages().Close(-1, 1);
        m_nResultStep = 28;
      }
      break;
    case 28:
      m_nResultStep = 0;
      if (bSetPhase) COrv7NetGame::SetPhase(9);
      Messages().Close(-1, 1);
      ChangeState(&COrv7ModeOnlineSortie::StateResultScreen);
      break;
    default: break;
  }
}

// Runs one step per tick: 0 to 8 upload the ranking, 9 to 11 exchange the result report, 12 to 24
// upload the statistics, and from 25 on ResultTail takes over. Each part ends by waiting or moving
// on even after a failure, so a failed upload does not keep the player from the result screen.
int32_t COrv7ModeOnlineSortie::StateResultUpload(int32_t nEvent) {
  if (nEvent == kFsmEnter) {
    COrv7SoundDirector::GetInstance().PlayMenuMusic();
    return 0;
  }
  if (nEvent != kFsmTick || Checks()) return 0;
  COrv7Ranking* pRanking = COrv7Ranking::Find();
  switch (m_nResultStep) {
    case 0:
      // Waits for a message that is still open, so that it is not replaced by the upload messages.
      if (Messages().IsOpen(-1) == 1) break;
      DropUploads();
      m_nResultStep = m_bRankingWanted && RoomExists() ? 1 : 9;
      break;
    case 1: m_nResultStep = COrv7Ranking::Create() == 0 ? 2 : 4; break;
    case 2:
      // A missing ranking object and a refused request, which is a non-zero return, both lead to
      // the retry message in step 4.
      if (const int32_t nMode = 1; pRanking == nullptr || pRanking->RequestUpload(&nMode) != 0) {
        m_nResultStep = 4;
      } else {
        Messages().ShowWithIconClosable(kMsgRankingUpload);
        m_nResultStep = 3;
      }
      break;
    case 3: {
      // The object is looked up again each tick. If it is gone, step 2 finds it missing as well
      // and moves on to the retry message.
      if (pRanking == nullptr) {
        m_nResultStep = 2;
        break;
      }
      const int32_t n = pRanking->UpdateUpload();
      if (n == 0) {
        m_nResultStep = 6;
      } else if (n != 1) {
        // Errors 1, 2, 3 and 10 push a network error of their own and end the attempt at step 6.
        // Other errors go to step 4, where the player can try again.
        const int32_t e = pRanking->GetLastError();
        if (e == 1 || e == 3) PushError(82), m_nResultStep = 6;
        else if (e == 2) PushError(83), m_nResultStep = 6;
        else if (e == 10) PushError(20), m_nResultStep = 6;
        else m_nResultStep = 4;
      }
      break;
    }
    case 4:
      Messages().ShowStyle1or2(kMsgRankingFailed, false);
      m_nResultStep = 5;
      break;
    case 5: {
      // 1 tries again with the same ranking object, since it is released only from step 6 on; 2 or
      // -1 gives up; other values keep waiting.
      const int32_t n = Messages().GetResult(kMsgRankingFailed);
      if (n == 1) m_nResultStep = 2;
      else if (n == 2 || n == -1) m_nResultStep = 6;
      break;
    }
    case 6:
      if (pRanking != nullptr) pRanking->Cancel();
      m_nResultStep = 7;
      break;
    case 7:
      // 1 means the ranking is still shutting down, so the step is repeated until it is gone.
      if (COrv7Ranking::Release() != 1) m_nResultStep = 8;
      break;
    case 8: m_nResultStep = 9; break;
    case 9:
      // Tested from left to right, so the report is sent only for a started battle in a room that
      // still exists.
      if (m_bBattleStarted && RoomExists() && C().pfnSendResultReport()) {
        m_nResultStep = 10;
      } else {
        m_nResultStep = 11;
        // Closes the window only while it still shows the ranking upload, so another message is
        // left open.
        if (Messages().GetMessageId() == kMsgRankingUpload) Messages().RequestClose();
      }
      break;
    case 10: {
      const int32_t n = C().pfnStepResultExchange();
      if (n == 1 || n == 2) {
        if (Messages().GetMessageId() == kMsgRankingUpload) Messages().RequestClose();
        if (n == 2) {
          // A failed exchange does not stop the sequence: the statistics part still runs, and
          // m_bCloseNeeded makes ResultTail close the session afterwards.
          PushError(6);
          m_bCloseNeeded = 1;
        }
        m_nResultStep = 11;
      }
      break;
    }
    case 11:
      // The statistics part has messages of its own, so the window must be fully closed first.
      if (Messages().GetFlags() == 0) m_nResultStep = 12;
      break;
    case 12:
      DropUploads();
      if (COrv7ModeOfflineResult::SkipStatsUpload() != 0) m_bStatsAllowed = 0;
      m_nResultStep = m_bStatsAllowed ? 13 : 20;
      break;
    case 13:
      if (ORV::GetDplList().ContainsDpl(kStatsSwitchPackage)) {
        uipack::Request(kStatsSwitchPackage);
        uipack::StartUiGroup();
        m_nResultStep = 14;
      } else {
        // A switch package that is not in the list does not block the upload.
        m_nResultStep = 16;
      }
      break;
    case 14:
      if (uipack::StepUiGroup() == ORV::kLoadDone) m_nResultStep = 15;
      break;
    case 15: {
      const CDplPackage* p = uipack::LoadedPackage(kStatsSwitchPackage);
      // A missing package or one without items gives 0 and allows the upload. A first character of
      // '0' gives 1 and allows it too, '1' gives 2 and pushes error 84, '2' gives 3 and pushes
      // error 85; the last two skip the upload by way of step 22.
      const int32_t n = p != nullptr && p->GetItemCount() > 0
                            ? COrv7ModeOfflineResult::ParseOptionDigit(p->GetItemData(0), p->GetItemSize(0))
                            : 0;
      if (n == 2) PushError(84), m_nResultStep = 22;
      else if (n == 3) PushError(85), m_nResultStep = 22;
      else m_bStatsAllowed = 1, m_nResultStep = 16;
      break;
    }
    case 16:
      if (!m_bStatsAllowed) {
        m_nResultStep = 20;
        break;
      }
      // A retry comes back here after steps 23 and 24 have deleted the previous uploader, so
      // overwriting the pointer loses nothing.
      m_pUploader = new COrv7StatsUploader(0);
      if (m_pUploader->BeginConnect()) {
        Messages().ShowWithIconClosable(kMsgStatsUpload);
        m_nResultStep = 17;
      } else {
        m_nResultStep = 23;
      }
      break;
    case 17: {
      // A missing uploader reads as -1 and takes the same path as a failed connection.
      const int32_t n = m_pUploader != nullptr ? m_pUploader->GetConnectState() : -1;
      if (n == -1) m_nResultStep = 23;
      else if (n == 1) m_nResultStep = 18;
      break;
    }
    case 18: m_nResultStep = m_pUploader != nullptr && m_pUploader->BuildAndSend() ? 19 : 23; break;
    case 19: {
      const int32_t n = m_pUploader != nullptr ? m_pUploader->PollSend() : -1;
      if (n == -1) m_nResultStep = 23;
      else if (n == 1) m_nResultStep = 20;
      break;
    }
    case 20:
      // Every way out of the statistics part passes here, so the mode of 1 set by step 23 is put
      // back to 2 and the uploader is gone before the tail begins.
      COrv7NetworkError::Create()->SetMode(2);
      DeleteUploader();
      m_nResultStep = 21;
      if (Messages().GetMessageId() == kMsgStatsUpload) Messages().RequestClose();
      break;
    case 21:
      if (Messages().GetFlags() == 0) m_nResultStep = 25;
      break;
    case 22: m_nResultStep = 20; break;
    case 23:
      DeleteUploader();
      Messages().ShowStyle1or2(kMsgStatsFailed, false);
      COrv7NetworkError::Create()->SetMode(1);
      m_nResultStep = 24;
      break;
    case 24: {
      // 1 starts over with a new uploader at step 16; 2 or -1 gives up and goes on to the common
      // end at 20.
      const int32_t n = Messages().GetResult(kMsgStatsFailed);
      if (n == 1) DeleteUploader(), COrv7NetworkError::Create()->SetMode(2), m_nResultStep = 16;
      else if (n == 2 || n == -1) m_nResultStep = 20;
      break;
    }
    default: ResultTail(true); break;
  }
  return 0;
}

int32_t COrv7ModeOnlineSortie::StateResultSkip(int32_t nEvent) {
  if (nEvent == kFsmEnter) {
    COrv7SoundDirector::GetInstance().PlayMenuMusic();
    m_nResultStep = 25;
  } else if (nEvent == kFsmTick) {
    ResultTail(false);
  } else if (nEvent == kFsmExit) {
    // Set on exit, so the phase becomes 9 also when the state is left by another way than step 28.
    COrv7NetGame::SetPhase(9);
  }
  return 0;
}

int32_t COrv7ModeOnlineSortie::StateResultScreen(int32_t nEvent) {
  COrv7UIManager& ui = COrv7UIManager::GetInstance();
  if (nEvent == kFsmEnter) {
    m_bResultMode = 1;
    m_bResultShown = 1;
    // Mode 1 lasts while the result is on screen; the exit puts it back to 2.
    COrv7NetworkError::Create()->SetMode(1);
    // Runs before the save is requested, so the unlocks are up to date when the record is written.
    COrv7SavePropertyUnlockList::GetInstance().Update();
    // The battle's progression goes into the save record.
    GetSaveLoadManager().Request(kSaveKind);
    if (m_pLobby != nullptr) m_pLobby->m_nResultMode = 1;
    ui.LoadMovie(ui.GetMovieId(11), 0, nullptr, 1);
    TakeMenuResult(kLeaveKind, 0);
    TakeMenuResult(kRoomActionKind, 0);
    lobbyevents::Line("result shown");
  } else if (nEvent == kFsmTick) {
    if (Checks(false)) return 0;
    // Broader than Checks(): errors with action 4 or 6 count here, and so does a severe error that
    // is not pending. It is evaluated only once the player has chosen to leave or go on, so an
    // error does not take the result screen away.
    const auto networkTest = [&] {
      const COrv7NetworkError* p = COrv7NetworkError::GetInstance();
      return CheckNetworkError(true) || (p != nullptr && p->IsSevere());
    };
    const int32_t nLeave = TakeMenuResult(kLeaveKind, -1);
    if (nLeave >= 1) {
      m_nFinishIndex = nLeave - 1;
      if (networkTest()) m_bNetworkError = 1;
      ChangeState(&COrv7ModeOnlineSortie::StateLeave);
      return 0;
    }
    if (TakeMenuResult(kRoomActionKind, -1) >= 1) {
      if (networkTest()) {
        m_bNetworkError = 1;
        ChangeState(&COrv7ModeOnlineSortie::StateLeave);
      } else {
        ChangeState(&COrv7ModeOnlineSortie::StateRoomMenu);
      }
    }
  } else if (nEvent == kFsmExit) {
    COrv7NetworkError::Create()->SetMode(2);
    // Belongs to the exit, so the statistics are committed whether the player leaves or returns to
    // the room.
    CommitPlayStatistics();
  }
  return 0;
}

int32_t COrv7ModeOnlineSortie::StateRoomMenu(int32_t nEvent) {
  if (nEvent == kFsmEnter) {
    TakeMenuResult(kRoomActionKind, 0);
    lobbyevents::Line("room menu");
  } else if (nEvent == kFsmTick) {
    const int32_t nLeave = TakeMenuResult(kLeaveKind, -1);
    if (nLeave > 0) {
      LeaveWith(nLeave - 1);
      return 0;
    }
    // Values of 0 and 1 are ignored. From 2 on the teams are assigned anew; the host goes on to
    // StateRoomReady, while a member first waits in StateRoomUpdate for the room request.
    if (TakeMenuResult(kRoomActionKind, -1) > 1) {
      C().pfnAssignTeams();
      if (C().pfnIsHost()) {
        ChangeState(&COrv7ModeOnlineSortie::StateRoomReady);
      } else {
        m_nScreenVariant = 1;
        ChangeState(&COrv7ModeOnlineSortie::StateRoomUpdate);
      }
    }
  } else if (nEvent == kFsmExit) {
    // The result left the phase at 9, and CheckPhase accepts only 0 or 1. Without this reset the
    // next battle would be broken off while it loads.
    COrv7NetGame::SetPhase(0);
  }
  return 0;
}

int32_t COrv7ModeOnlineSortie::StateRoomUpdate(int32_t nEvent) {
  if (nEvent == kFsmEnter) {
    Messages().ShowWithIconClosable(kMsgConnecting);
  } else if (nEvent == kFsmTick) {
    const int32_t n = C().pfnUpdateRoomRequest();
    if (n == 1) {
      // Closed only if the window still shows the connecting message; another message stays up
      // while the room screen is loaded.
      if (Messages().GetMessageId() == kMsgConnecting) Messages().Close(kMsgConnecting, 1);
      ChangeState(&COrv7ModeOnlineSortie::StateRoomScreen);
    } else if (n == 2) {
      PushError(5);
    }
  }
  return 0;
}

// Finish index 0 or a network error frees the game resources before the mode ends. Another index
// without an error keeps them, as the start of a battle needs what StateLoadGame loaded. The
// hangar is tested first, so the release does not begin while its scene still runs.
int32_t COrv7ModeOnlineSortie::StateLeave(int32_t nEvent) {
  if (nEvent == kFsmEnter) {
    onlinemode::BeginLeave();
    if (COrv7NetworkError* p = COrv7NetworkError::GetInstance()) p->SetMode(2);
    // Needed because StateReleaseResources may have left the step at 2, which would make the
    // release here end at once.
    m_nReleaseStep = 0;
  } else if (nEvent == kFsmTick) {
    // The release empties every resource group, the hangar's too: the aircraft screen's hangar,
    // still playing its scene from that group, ends first.
    if ((m_nFinishIndex == 0 || m_bNetworkError) && (!HangarEnded() || !ReleaseGameResources())) return 0;
    // Keeps being called on later ticks until it ends the mode; the release check ahead of it then
    // passes at once.
    onlinemode::EndLeave(*this, m_bNetworkError != 0, m_nFinishIndex);
  }
  return 0;
}

COrv7Mode* CreateModeOnlineSortie(void** ppSlot) { return CreateModeObject<COrv7ModeOnlineSortie>(ppSlot); }
void DestroyModeOnlineSortie(void* pMode) { DestroyModeObject<COrv7ModeOnlineSortie>(pMode); }
