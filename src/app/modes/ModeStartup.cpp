/*
 * Runs the start-up mode as three states that share one movie handle and one invitation flag.
 * Entering the load state requests the user-interface package and passes on the label texts; its
 * ticks wait for the load, then start the worker, load the UI data and open the movie. The next
 * state polls that movie for a result. The leave state waits for the worker, gives up the package
 * and finishes with the invitation flag as the mode's result.
 */
#include "app/modes/ModeStartup.h"

#include <initializer_list>

#include "app/Language.h"
#include "app/ModeInit.h"
#include "app/ModeTable.h"
#include "game/resource/CutsceneResourceManager.h"
#include "file/ProfileRecord.h"
#include "file/resource/ResourceDpl.h"
#include "file/resource/ResourceManager.h"
#include "save/ProfileManager.h"
#include "save/platform/Presence.h"
#include "save/SaveLoadManager.h"
#include "ui/UIManager.h"

using ORV::COrv7ResourceManager;

namespace {
CModeStartup::ProfileSource g_pfnProfileSource = GetActiveProfileRecord;

// The profile record of user 0 exists and is signed in to the online service.
bool IsSignedInOnline() {
  // A missing record or a missing user counts as not signed in, so the invitation flag stays 0 in
  // both cases.
  const SOrv7ProfileRecord* p = g_pfnProfileSource();
  return p && p->pUser && p->pUser->nSignInState == 2;
}
}  // namespace

void CModeStartup::SetProfileSource(ProfileSource pfnSource) {
  g_pfnProfileSource = pfnSource ? pfnSource : GetActiveProfileRecord;
}

int32_t CModeStartup::StateLoad(int32_t nEvent) {
  COrv7UIManager& ui = COrv7UIManager::GetInstance();
  COrv7ResourceManager* pGroup = COrv7ResourceManager::GetUserInterfaceResourceGroup();
  if (nEvent == kFsmEnter) {
    CProfileManagerSteam& profile = GetProfileManager();
    for (int32_t nBit : {7, 2, 3, 4, 5}) profile.SetFlag(nBit);
    ui.Initialize(4);
    // One buffer for every label: a label that is missing leaves the previous text.
    char16_t szText[128] = {};
    COrv7SaveLoadManager& saves = GetSaveLoadManager();
    ui.GetText("SaveFileText_Title", szText, sizeof(szText));
    saves.SetSaveFileTitle(szText, GetTitleSuffix());
    ui.GetText("SaveFileText_SubTitle", szText, sizeof(szText));
    saves.SetSaveFileSubTitle(szText);
    ui.GetText("SaveFileText_Detail", szText, sizeof(szText));
    saves.SetSaveFileDetail(szText);
    ui.GetText("SaveFileText_SubTitle_Replay", szText, sizeof(szText));
    saves.SetSaveFileReplaySubTitle(szText);
    ui.GetText("SaveFileText_Detail_Replay", szText, sizeof(szText));
    saves.SetSaveFileReplayDetail(szText);
    profile.SetSelectedIndex(0x7FFFFFFF);
    if (pGroup) {
      pGroup->RequestDpl(kUserInterfaceDpl);
      pGroup->BeginLoad();
    }
    GetPresenceHolder().SetPresence(1);
  } else if (nEvent == kFsmTick) {
    // Without the group (no "Init" before) there is nothing to wait for.
    if (pGroup && pGroup->UpdateLoad() != ORV::kLoadDone) return 0;
    // Reached after the package load is done and before the state changes, so the worker starts
    // once per pass through this state. StateLeave polls IsInitWorkerDone for it.
    StartInitResourceLoad();
    ui.Initialize(4);
    CDplPackage* pUiData = nullptr;
    if (pGroup) {
      ORV::COrv7Resource* r = pGroup->FindResource(ORV::MakeDplResourceKey(kUserInterfaceDpl), true);
      if (r && r->GetKind() == ORV::kResourceKindDpl) {
        CDplPackage* p = static_cast<ORV::COrv7ResourceDpl*>(r)->GetPackage();
        // The count is tested before sub-package 0 is taken; a package that has not begun or is
        // empty leaves pUiData null, and the movie is still requested, without new UI data.
        if (p->IsBegun() && p->GetItemCount() > 0) pUiData = p->GetSubPackage(0);
      }
    }
    if (pUiData) ui.LoadUIData(pUiData, 0);
    m_uMovieHandle = ui.LoadMovie(ui.GetMovieId(1), 0, nullptr, 1);
    COrv7CutsceneResourceManager::GetInstance().m_nFlag = 1;
    ChangeState(&CModeStartup::StateWaitMovie);
  }
  return 0;
}

int32_t CModeStartup::StateWaitMovie(int32_t nEvent) {
  if (nEvent != kFsmTick) return 0;
  const COrv7UIMovie* pMovie = COrv7UIManager::GetInstance().FindMovie(m_uMovieHandle);
  if (pMovie && pMovie->bResultReported == 1) ChangeState(&CModeStartup::StateLeave);
  return 0;
}

int32_t CModeStartup::StateLeave(int32_t nEvent) {
  COrv7UIManager& ui = COrv7UIManager::GetInstance();
  if (nEvent == kFsmEnter) {
    // Decided once, here: later changes while the worker runs do not count.
    if (GetProfileManager().HasPendingInvite(0) && IsSignedInOnline()) m_bInvited = 1;
    ui.DetachRenderEvents();
  } else if (nEvent == kFsmTick) {
    // The movie may report its result before the worker is done. Until then each tick returns here
    // with the package still held and the UI not finalized.
    if (!IsInitWorkerDone()) return 0;
    if (COrv7ResourceManager* pGroup = COrv7ResourceManager::GetUserInterfaceResourceGroup())
      pGroup->UnloadResource(ORV::MakeDplResourceKey(kUserInterfaceDpl), false);
    ui.Finalize();
    // The finish index is 1 for a signed-in user 0 with a pending invitation and 0 otherwise.
    Finish(static_cast<int32_t>(m_bInvited));
  }
  return 0;
}

COrv7Mode* CreateModeStartup(void** ppSlot) { return CreateModeObject<CModeStartup>(ppSlot); }
void DestroyModeStartup(void* pMode) { DestroyModeObject<CModeStartup>(pMode); }
