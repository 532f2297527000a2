// The sand layers' blocks from the area record, their drift against the camera's motion and the
// group weights by the camera's height in the band around the object cloud height.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "effector/SandSystem.h"
#include "effector/cloud/CloudManager.h"

namespace {

using Effector::CSandSystem;
using Effector::SSandView;

SSandView g_view;

struct SandFixture : ::testing::Test {
  SandFixture() {
    g_view = SSandView{};
    g_view.bPlayer = true;
    g_view.fFrameTime = 1.0f / 60.0f;
    Effector::SetSandViewSource([](SSandView* v) { *v = g_view; });
  }
  ~SandFixture() override { Effector::SetSandViewSource(nullptr); }
  static std::vector<uint8_t> Area(float fDrift1, float fDrift0) {
    std::vector<uint8_t> a(CSandSystem::kAreaBytes, 0);
    for (int k = 0; k < 6; ++k) {
      const size_t at = 510 + 40 * static_cast<size_t>(k);
      const float c[3] = {255.0f, 0.0f, 51.0f};  // blue, green, red
      std::memcpy(a.data() + at, c, 12);
      const int32_t n = k;
      std::memcpy(a.data() + at + 12, &n, 4);
      std::memcpy(a.data() + at + 20, &fDrift1, 4);
      std::memcpy(a.data() + at + 28, &fDrift0, 4);
    }
    return a;
  }
};

TEST_F(SandFixture, AreaBlocksSwapTheirColoursAndAShortRecordChangesNothing) {
  CSandSystem sand;
  const std::vector<uint8_t> a = Area(1.0f, 1.0f);
  EXPECT_FALSE(sand.SetMapArea(a.data(), a.size() - 1));
  EXPECT_EQ(sand.GetLayer(0, 0).afBlock[0], 0.0f);
  ASSERT_TRUE(sand.SetMapArea(a.data(), a.size()));
  EXPECT_FLOAT_EQ(sand.GetLayer(0, 0).afBlock[0], 0.2f);  // red
  EXPECT_FLOAT_EQ(sand.GetLayer(0, 0).afBlock[2], 1.0f);  // blue
  int32_t n;
  std::memcpy(&n, &sand.GetLayer(2, 1).afBlock[3], 4);
  EXPECT_EQ(n, 5);  // group 1 layer 2 is the sixth block
}

TEST_F(SandFixture, DriftPastTheLimitRestartsAtZero) {
  CSandSystem sand;
  const std::vector<uint8_t> a = Area(1.0f, 1.0f);
  ASSERT_TRUE(sand.SetMapArea(a.data(), a.size()));
  const uint8_t definition[352] = {6};
  sand.SetLayerDefinition(0, 0, definition);
  sand.Update(1.0f / 60.0f);
  // The camera moves 150000 a frame in x: drift -150000, then -300000 passes sqrt(3) x 128000.
  for (int i = 1; i <= 2; ++i) {
    g_view.afEye[0] = 150000.0f * static_cast<float>(i);
    sand.Update(1.0f / 60.0f);
    if (i == 1) EXPECT_NEAR(sand.GetLayer(0, 0).afDrift[0], -150000.0f, 1.0f);
  }
  EXPECT_EQ(sand.GetLayer(0, 0).afDrift[0], 0.0f);
  EXPECT_EQ(sand.GetLayer(1, 0).afDrift[0], 0.0f);  // no definition: no drift
  sand.Clear();
  EXPECT_EQ(sand.GetLayer(0, 0).pDefinition, nullptr);
}

TEST_F(SandFixture, GroupWeightsFollowTheCameraThroughTheBand) {
  CSandSystem sand;
  const float band[5] = {0.0f, 0.0f, 0.0f, 400.0f, 0.0f};
  sand.SetBandRecord(band);
  const float h = Effector::CCloudManager::Get().GetParameters()[14];
  sand.UpdateGroupWeights(h - 1000.0f);
  EXPECT_FLOAT_EQ(sand.GetGroupWeight(0), 0.0f);
  EXPECT_FLOAT_EQ(sand.GetGroupWeight(1), 1.0f);
  sand.UpdateGroupWeights(h + 1000.0f);
  EXPECT_FLOAT_EQ(sand.GetGroupWeight(0), 1.0f);
  EXPECT_FLOAT_EQ(sand.GetGroupWeight(1), 0.0f);
  sand.UpdateGroupWeights(h + 100.0f);
  EXPECT_FLOAT_EQ(sand.GetGroupWeight(0), 0.75f);
  sand.SetBandRecord(nullptr);  // no band: both 0
  sand.UpdateGroupWeights(h);
  EXPECT_EQ(sand.GetGroupWeight(0) + sand.GetGroupWeight(1), 0.0f);
}

}  // namespace
