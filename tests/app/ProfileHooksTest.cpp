// What the profile manager reaches through the app's hooks: the mode manager's pending request
// and the interrupts stop the running save job, over the real save-load manager and UI.
#include <gtest/gtest.h>

#include <iterator>
#include <vector>

#include "app/EngineHooks.h"
#include "app/ModeManager.h"
#include "app/SaveHooks.h"
#include "save/ProfileManager.h"
#include "save/Property.h"
#include "save/SaveProperty.h"
#include "save/SaveLoadManager.h"
#include "save/platform/DlcInfoManager.h"
#include "ui/UIManager.h"

namespace {
// The process's mode manager with its pending request cleared again.
struct ModeRequestAccess : CModeManager {
  static void Clear() { static_cast<ModeRequestAccess&>(GetModeManager()).m_nPendingRequest = 0; }
};

class ProfileHooksTest : public ::testing::Test {
protected:
  void SetUp() override {
    InstallSaveHooks();
    InstallProfileHooks();
    GetSaveLoadManager().Reset();
    COrv7Property::GetInstance().m_console.m_bSaveEnabled = 1;
    ModeRequestAccess::Clear();
  }
  void TearDown() override {
    ModeRequestAccess::Clear();
    CProfileManagerSteam& profile = GetProfileManager();
    profile.m_anPendingEvent[1] = 0;
    profile.ForwardInterrupt();
    profile.m_uFlags = m_uFlags;
    SetProfileManagerHooks(SProfileManagerHooks());
    // The content refresh's reload reaches the process's packages: none after this test.
    COrv7DlcInfoManager::SetReload({});
    GetSaveLoadManager().Reset();
    COrv7Property::GetInstance().m_console = m_console;
    if (COrv7UIManager::GetInstance().IsInitialized()) COrv7UIManager::GetInstance().Finalize();
  }
  uint32_t m_uFlags = GetProfileManager().m_uFlags;
  COrv7PropertyConsole m_console = COrv7Property::GetInstance().m_console;
};
}  // namespace

// A termination, another user's invitation or a sign-in change pending at the mode manager ends
// the running save at the profile manager's next frame, unwritten; any other request lets it run
// (it waits here, the UI not being up).
TEST_F(ProfileHooksTest, APendingModeRequestOfKindOneFiveOrSevenCancelsTheSave) {
  const struct {
    int32_t nRequest;
    bool bCancels;
  } cases[] = {{1, true}, {3, true}, {7, true}, {6, false}, {0, false}};
  for (const auto& c : cases) {
    COrv7SaveLoadManager& saveLoad = GetSaveLoadManager();
    saveLoad.Reset();
    ModeRequestAccess::Clear();
    if (c.bCancels) COrv7UIManager::GetInstance().Initialize(1);
    if (c.nRequest != 0) GetModeManager().Request(c.nRequest);
    ASSERT_EQ(saveLoad.Request(COrv7SaveLoadManager::kJobSave), 1);
    GetProfileManager().Update();
    EXPECT_EQ(saveLoad.IsCancelled() != 0, c.bCancels) << c.nRequest;
    EXPECT_EQ(saveLoad.IsIdle() != 0, c.bCancels) << c.nRequest;
    if (c.bCancels) EXPECT_EQ(saveLoad.m_nResult, -1) << c.nRequest;
    if (c.bCancels) COrv7UIManager::GetInstance().Finalize();
  }
}

// An interrupt the profile manager takes cancels the running save at once.
TEST_F(ProfileHooksTest, AnInterruptTakenCancelsTheRunningSave) {
  CProfileManagerSteam& profile = GetProfileManager();
  profile.ClearFlag(2);
  COrv7SaveLoadManager& saveLoad = GetSaveLoadManager();
  ASSERT_EQ(saveLoad.Request(COrv7SaveLoadManager::kJobSave), 1);
  profile.RecordInterrupt(2);
  EXPECT_EQ(saveLoad.IsCancelled(), 1);
  COrv7UIManager::GetInstance().Initialize(1);
  saveLoad.Update();
  EXPECT_EQ(saveLoad.IsIdle(), 1);
  EXPECT_EQ(saveLoad.m_nResult, -1);
}

// A profile's settings, once its user data is ready, start from its defaults: vibration on, the
// camera control and the turrets' up/down at their first choice, the campaign at level 1.
TEST_F(ProfileHooksTest, ASettingsApplyGivesTheProfilesDefaults) {
  COrv7SaveProperty& save = GetSaveRecord();
  const COrv7SettingParamList kept = save.GetSetting().GetCurrent();
  const int32_t nKeptLevel = save.GetCampaign().m_mission.m_nLevel;
  COrv7SettingParamList& live = save.GetSetting().GetCurrent();
  for (int32_t nKey : {100, 112, 121, 130}) live.SetValue(nKey, nKey == 100 ? 0 : 1);
  save.GetCampaign().m_mission.m_nLevel = 3;
  CProfileManagerSteam& profile = GetProfileManager();
  ASSERT_EQ(profile.GetKelvProfileManager(), nullptr) << "no user data to wait for in this program";
  ASSERT_EQ(profile.RequestSettingsApply(), 1);
  EXPECT_EQ(profile.IsSettingsApplyDone(), 1);
  const int32_t anValues[] = {live.GetValue(100), live.GetValue(112), live.GetValue(121), live.GetValue(130)};
  const int32_t nLevel = save.GetCampaign().m_mission.m_nLevel;
  kept.CopyTo(live);
  save.GetCampaign().m_mission.m_nLevel = nKeptLevel;
  EXPECT_EQ(std::vector<int32_t>(std::begin(anValues), std::end(anValues)), (std::vector<int32_t>{1, 0, 0, 0}));
  EXPECT_EQ(nLevel, 1);
}
