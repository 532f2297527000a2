// What the profile manager and the gamer icons reach above the save library: the network error
// queue, the session leave, the dialogs, the mode manager's pending request, the settings a profile starts with,
// the message window, the engine's textures and the session room's members.
#include <utility>

#include "app/EngineHooks.h"
#include "app/ModeManager.h"
#include "engine/frontend/QxTexture.h"
#include "net/KelvNetwork2.h"
#include "net/KelvRoomParam.h"
#include "online/NetGame.h"
#include "online/NetworkError.h"
#include "save/ProfileManager.h"
#include "save/SaveLoadManager.h"
#include "save/SaveProperty.h"
#include "save/platform/GamerIconManagerSteam.h"
#include "ui/MessageWindow.h"
#include "ui/UICtrlSetting.h"
#include "ui/UIManager.h"

namespace {
void ResetNetworkError(int32_t nMode) {
  if (COrv7NetworkError* p = COrv7NetworkError::GetInstance()) {
    p->SetMode(nMode);
    p->Reset();
  }
}

// The room member's id while the room is running and the member has joined (status 16).
uint64_t RoomMemberId(int32_t nSlot, int32_t) {
  CKelvNetwork2* pNetwork = COrv7NetGame::GetNetwork();
  KELV::CKelvRoomParam* pRoom = pNetwork != nullptr ? pNetwork->GetRoom() : nullptr;
  if (pRoom == nullptr || !pRoom->IsActive()) return 0;
  const KELV::CKelvRoomMember* pMember = pRoom->GetMember(nSlot);
  return pMember != nullptr && pMember->m_nStatus == 16 ? pMember->GetUserId() : 0;
}

// A profile's settings once ready: vibration on, the aircraft camera control and the two turrets'
// up/down at their first choice, the campaign at level 1; an open options screen takes the list
// and counts it as changed.
void ApplyProfileDefaults() {
  COrv7SaveProperty& save = GetSaveRecord();
  COrv7SettingParamList& live = save.GetSetting().GetCurrent();
  for (const auto& kv : {std::pair{100, 1}, {112, 0}, {121, 0}, {130, 0}}) live.SetValue(kv.first, kv.second);
  save.GetCampaign().m_mission.m_nLevel = 1;
  COrv7UIManager& ui = COrv7UIManager::GetInstance();
  if (auto* pOptions = dynamic_cast<COrv7UICtrlSetting*>(ui.FindCtrl(5))) {
    live.CopyTo(pOptions->m_working);
    pOptions->m_nChanged = 1;
  }
}

// The dialogs of the content-load error and the sign-in change go through the save-load
// dialogs' queue (the UI manager's dialog controller), with their priority and answers.
const COrv7SaveLoadManager::SUi& Dialogs() { return COrv7SaveLoadManager::GetUi(); }
constexpr int32_t kDialogPriority = 2;

const SGamerIconTextureCalls kIconTextures{QxTextureCreateFromData, QxTextureLock, QxTextureUnlock,
                                           QxTextureReleaseGroup};
}  // namespace

void InstallProfileHooks() {
  SProfileManagerHooks h;
  h.pfnDialogExists = [] { return Dialogs().pfnHasDlgCtrl && Dialogs().pfnHasDlgCtrl(); };
  h.pfnDialogQueued = [](int32_t n) { return Dialogs().pfnIsDlgQueued && Dialogs().pfnIsDlgQueued(n); };
  h.pfnDialogOpen = [](int32_t n, int32_t nType) {
    if (Dialogs().pfnOpenDlg) Dialogs().pfnOpenDlg(n, nType, kDialogPriority, 0);
  };
  h.pfnDialogAnswer = [](int32_t n) { return Dialogs().pfnGetDlgResult ? Dialogs().pfnGetDlgResult(n) : -1; };
  h.pfnDialogRemove = [](int32_t n) {
    if (Dialogs().pfnRemoveDlg) Dialogs().pfnRemoveDlg(n);
  };
  h.pfnResetNetworkError = ResetNetworkError;
  h.pfnPendingModeRequest = [] { return GetModeManager().GetPendingRequest(); };
  h.pfnApplyProfileDefaults = ApplyProfileDefaults;
  h.pfnRequestLeave = [] { COrv7NetGame::RequestLeave(); };
  h.pfnBeginLeave = COrv7NetGame::BeginLeave;
  h.pfnStepLeave = [] { COrv7NetGame::StepLeave(); };
  h.pfnGetLeaveState = COrv7NetGame::GetLeaveState;
  h.pfnShowMessage = [](int32_t n) { COrv7MessageWindow::GetInstance().ShowPriority(n, false); };
  h.pfnMessageOpen = [](int32_t n) { return COrv7MessageWindow::GetInstance().IsOpen(n) != 0; };
  h.pfnMessageResult = [](int32_t n) { return COrv7MessageWindow::GetInstance().GetResult(n); };
  SetProfileManagerHooks(h);
  CGamerIconManagerSteam::SetTextureCalls(&kIconTextures);
  CGamerIconManagerSteam::SetPlayerIdSource(RoomMemberId);
}
