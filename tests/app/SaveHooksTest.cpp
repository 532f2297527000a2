/*
 * Checks that the routines put in place by InstallSaveHooks link the save properties to the
 * display, the controller manager and the achievement service. The fixture installs the hooks
 * before each test; each test then drives a save-property call and looks at the effect on the
 * other side. Live settings and the device kind are shared state, so the test that changes them
 * puts them back.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "app/SaveHooks.h"
#include "engine/vgpu/VirtualGPU.h"
#include "game/input/ControllerManager.h"
#include "save/SaveProperty.h"
#include "save/platform/DlcInfoManager.h"
#include "save/StatsManager.h"

namespace {
struct SaveHooksTest : ::testing::Test {
  void SetUp() override { InstallSaveHooks(); }
  // The hooks are set through static functions and outlive the fixture, so they are taken out
  // here; otherwise later tests in the same program would run with them.
  void TearDown() override {
    COrv7SavePropertySetting::SetDisplayGammaRoutine(nullptr);
    COrv7SavePropertySetting::SetDeviceKindSource(nullptr);
    COrv7SaveProperty::SetAchievementUnlockRoutine(nullptr);
    COrv7SavePropertyCampaign::SetMissionDefaultsRoutine(nullptr);
    InstallAircraftTableRoutines(false);
    COrv7Property::SetTextLanguageAvailability(nullptr);
    COrv7DlcInfoManager::SetReload({});
    ResetUnlockedAchievements();
  }
};
}  // namespace

TEST_F(SaveHooksTest, GammaOptionReachesTheDisplayRamp) {
  VirtualGPU::SetGamma(1.2f);
  D3DGAMMARAMP expected;
  // Copies the ramp, because the next SetGamma changes the one the reference leads to.
  std::memcpy(&expected, &VirtualGPU::GetGammaRamp(), sizeof(expected));
  // Moves the ramp away from the expected one, so that the comparison can pass only if ApplyOption
  // sets it.
  VirtualGPU::SetGamma(1.0f);
  COrv7SavePropertySetting::ApplyOption(300, 0);
  EXPECT_EQ(std::memcmp(&expected, &VirtualGPU::GetGammaRamp(), sizeof(expected)), 0);
}

// The sensitivities follow the controller manager's device kind: the pad keys (one below the
// value they give) for kinds 1 to 3, the stored keys otherwise.
TEST_F(SaveHooksTest, SensitivitiesFollowTheControllerManagersDeviceKind) {
  COrv7SettingParamList& live = GetCurrentSettingParamList();
  const COrv7SettingParamList kept = live;
  // Each key gets a value of its own, so a getter reading the wrong key shows up. For kind 1 the
  // aircraft getter must read key 141, which holds 20, and give 21.
  for (const auto& kv : {std::pair{115, 10}, {141, 20}, {142, 30}, {123, 11}, {151, 21}, {152, 31}, {132, 12},
                         {161, 22}, {162, 32}})
    live.SetValue(kv.first, kv.second);
  int32_t& nKind = CControllerManagerX360::GetInstance().m_nDeviceKind;
  const int32_t nKeptKind = nKind;
  const struct {
    int32_t nKind, nAircraft, nHeli, nGunner;
  } cases[] = {{0, 10, 11, 12}, {1, 21, 22, 23}, {2, 31, 32, 33}, {3, 21, 22, 23}, {4, 10, 11, 12}};
  for (const auto& c : cases) {
    nKind = c.nKind;
    EXPECT_EQ(COrv7SavePropertySetting::GetAircraftSensitivity(), c.nAircraft) << c.nKind;
    EXPECT_EQ(COrv7SavePropertySetting::GetHelicopterSensitivity(), c.nHeli) << c.nKind;
    EXPECT_EQ(COrv7SavePropertySetting::GetGunnerSensitivity(), c.nGunner) << c.nKind;
  }
  nKind = nKeptKind;
  kept.CopyTo(live);
}

TEST_F(SaveHooksTest, AchievementBlockUnlocksThroughTheAchievementService) {
  ResetUnlockedAchievements();
  auto pRecord = std::make_unique<COrv7SaveProperty>();
  std::vector<uint8_t> written(COrv7SaveProperty::kRecordSize);
  uint32_t uOffset = 0;
  pRecord->Write(written.data(), &uOffset);  // the trailer flag is now 1
  // Read as a count of 2 and the pairs (3, 1) and (5, 0), this fits the checks below: 3 with flag
  // 1 unlocks achievement 2, and 5 with flag 0 leaves 4 locked.
  const int32_t entries[5] = {2, 3, 1, 5, 0};
  // compress takes uLength as the room available and returns the real size in it, so the length
  // word is filled in only afterwards.
  uLongf uLength = compressBound(sizeof(entries));
  std::vector<uint8_t> block(4 + uLength);
  ASSERT_EQ(compress(block.data() + 4, &uLength, reinterpret_cast<const Bytef*>(entries), sizeof(entries)), Z_OK);
  const uint32_t uStored = static_cast<uint32_t>(uLength);
  std::memcpy(block.data(), &uStored, 4);
  block.resize(4 + uLength + 4);
  uOffset = 0;
  EXPECT_TRUE(pRecord->ReadAchievementBlock(block.data(), &uOffset, static_cast<uint32_t>(block.size())));
  EXPECT_TRUE(IsAchievementUnlocked(2));
  EXPECT_FALSE(IsAchievementUnlocked(4));
  EXPECT_FALSE(IsAchievementUnlocked(3));
}
