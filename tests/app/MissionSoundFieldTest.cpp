// The mission sound's kind and bank come from the current mission's sound field in the mission
// table, through the hook the game installs.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "app/EngineHooks.h"
#include "app/info/InfoTables.h"
#include "game/hud/Hud.h"
#include "game/mission/MissionManager.h"
#include "game/mission/MissionSound.h"
#include "game/mission/PlayMode.h"
#include "tests/game/resource/MissionTableFixture.h"

namespace {

TEST(MissionSoundFieldTest, TheCurrentMissionsSoundFieldChoosesTheKindAndTheBank) {
  const SMissionSoundHooks saved = COrv7MissionSound::GetHooks();
  InstallMissionSoundHooks();
  std::vector<uint8_t> table =
      fixture::BuildMissionTable({{.nId = 4}, {.nId = 5}, {.nId = 6}, {.nId = 7}, {.nId = 8}});
  const int32_t anField[] = {2, 3, 4, 0, 9};
  for (size_t i = 0; i < 5; ++i)
    fixture::Put(table, ORV::COrv7MissionInformation::kHeaderSize + i * ORV::COrv7MissionInformation::kRecordSize +
                            ORV::COrv7MissionInformation::kSoundFieldOffset,
                 static_cast<uint32_t>(anField[i]));
  ORV::COrv7MissionInformation& info = ORV::COrv7MissionInformation::GetInstance();
  ASSERT_EQ(info.SetTable(table.data(), table.size()), 0);
  const int32_t nSavedMission = COrv7PlayMode::GetCurrentMissionId();
  COrv7MissionSound sound;
  // Mission id, the kind, the bank; a mission the table does not hold is normal.
  const int32_t aCases[][3] = {{4, 1, 31}, {5, 2, 24}, {6, 3, 38}, {7, 0, 19}, {8, 0, 19}, {99, 0, 19}};
  for (const auto& c : aCases) {
    COrv7PlayMode::SetCurrentMissionId(c[0]);
    EXPECT_EQ(sound.SelectMissionSoundKind(), c[2]) << c[0];
    EXPECT_EQ(sound.m_nSoundKind, c[1]) << c[0];
  }
  COrv7PlayMode::SetCurrentMissionId(nSavedMission);
  info.ReleaseTable();
  COrv7MissionSound::SetHooks(saved);
}

}  // namespace

namespace {

// The online and held hooks read the play mode and the mission manager's restart bit.
TEST(MissionSoundFieldTest, TheOnlineAndHeldHooksReadThePlayModeAndTheManager) {
  const SMissionSoundHooks saved = COrv7MissionSound::GetHooks();
  InstallMissionSoundHooks();
  const SMissionSoundHooks& h = COrv7MissionSound::GetHooks();
  ASSERT_NE(h.pfnIsOnlinePlay, nullptr);
  ASSERT_NE(h.pfnIsManagerHeld, nullptr);
  EXPECT_EQ(h.pfnIsOnlinePlay(), COrv7PlayMode::IsOnline());
  COrv7MissionManager* pSaved = g_pMissionManager;
  g_pMissionManager = nullptr;
  EXPECT_FALSE(h.pfnIsManagerHeld());
  COrv7MissionManager manager;
  g_pMissionManager = &manager;
  EXPECT_FALSE(h.pfnIsManagerHeld());
  manager.RequestRestart();
  EXPECT_TRUE(h.pfnIsManagerHeld());
  g_pMissionManager = pSaved;
  COrv7MissionSound::SetHooks(saved);
}

}  // namespace

namespace {

// The warning hook reads the HUD display: warning 5 (the mission-area message) and warning 4 (the
// player-flags message) hold while the display shows them, and nothing holds without a HUD.
TEST(MissionSoundFieldTest, TheWarningHookReadsTheMessagesTheHudShows) {
  const SMissionSoundHooks saved = COrv7MissionSound::GetHooks();
  InstallMissionSoundHooks();
  const SMissionSoundHooks& h = COrv7MissionSound::GetHooks();
  ASSERT_NE(h.pfnIsWarningShown, nullptr);
  COrv7Hud* pSavedHud = COrv7Hud::GetInstance();
  COrv7Hud::SetInstance(nullptr);
  EXPECT_FALSE(h.pfnIsWarningShown(5));
  {
    COrv7Hud hud;
    COrv7Hud::SetInstance(&hud);
    hud.Start();
    COrv7HudDisplay& d = hud.GetDisplay();
    EXPECT_FALSE(h.pfnIsWarningShown(5));
    EXPECT_FALSE(h.pfnIsWarningShown(4));
    d.RequestMessage(5, 0.0f);
    EXPECT_TRUE(h.pfnIsWarningShown(5));
    EXPECT_FALSE(h.pfnIsWarningShown(4));
    d.Update(1.0f);  // past its 0.1 s
    EXPECT_FALSE(h.pfnIsWarningShown(5));
    d.RequestMessage(4, 0.0f);
    EXPECT_TRUE(h.pfnIsWarningShown(4));
    COrv7Hud::SetInstance(nullptr);
  }
  COrv7Hud::SetInstance(pSavedHud);
  COrv7MissionSound::SetHooks(saved);
}

}  // namespace
