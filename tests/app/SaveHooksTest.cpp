#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <memory>
#include <vector>

#include "app/SaveHooks.h"
#include "engine/vgpu/VirtualGPU.h"
#include "save/SaveProperty.h"
#include "save/StatsManager.h"

namespace {
struct SaveHooksTest : ::testing::Test {
  void SetUp() override { InstallSaveHooks(); }
  void TearDown() override {
    COrv7SavePropertySetting::SetDisplayGammaRoutine(nullptr);
    COrv7SaveProperty::SetAchievementUnlockRoutine(nullptr);
    COrv7SavePropertyCampaign::SetMissionDefaultsRoutine(nullptr);
    SetAircraftNameTextRoutine(nullptr);
    COrv7Property::SetTextLanguageAvailability(nullptr);
    ResetUnlockedAchievements();
  }
};
}  // namespace

TEST_F(SaveHooksTest, GammaOptionReachesTheDisplayRamp) {
  VirtualGPU::SetGamma(1.2f);
  D3DGAMMARAMP expected;
  std::memcpy(&expected, &VirtualGPU::GetGammaRamp(), sizeof(expected));
  VirtualGPU::SetGamma(1.0f);
  COrv7SavePropertySetting::ApplyOption(300, 0);
  EXPECT_EQ(std::memcmp(&expected, &VirtualGPU::GetGammaRamp(), sizeof(expected)), 0);
}

TEST_F(SaveHooksTest, AchievementBlockUnlocksThroughTheAchievementService) {
  ResetUnlockedAchievements();
  auto pRecord = std::make_unique<COrv7SaveProperty>();
  std::vector<uint8_t> written(COrv7SaveProperty::kRecordSize);
  uint32_t uOffset = 0;
  pRecord->Write(written.data(), &uOffset);  // the trailer flag is now 1
  const int32_t entries[5] = {2, 3, 1, 5, 0};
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
