#include "game/resource/ColorCustomizeLoader.h"

#include <gtest/gtest.h>

#include "game/resource/GameResource.h"
#include "game/resource/GameResourceLoader.h"
#include "file/resource/ResourceManager.h"

using namespace ORV;

namespace {

class ColorCustomizeLoaderTest : public ::testing::Test {
protected:
  void SetUp() override {
    COrv7ResourceManager& root = COrv7ResourceManager::GetRoot();
    for (const char* psz : {"Player01", "ColorCustomizeInit1", "ColorCustomizeInit2", "ColorCustomizeInGame"}) {
      root.MakeGroup(psz);
    }
  }
  void TearDown() override { COrv7ResourceManager::GetRoot().ClearGroup(false); }
  COrv7ColorCustomizeLoader colour{&GetGameResource()};
  const uint8_t abSettings[28] = {1, 2, 3};
};

// Puts a loaded colour package in a scratch group (no package file is mounted: its loader is
// dropped).
void Preload(int32_t nKind, uint32_t uId) {
  COrv7ResourceManager* p = GetGameResource().GetGroup(nKind);
  ASSERT_NE(p, nullptr);
  const ResourceKey uKey = p->RequestDpl(uId);
  COrv7ResourceManager::GetRoot().CancelLoads();
  COrv7Resource* r = p->FindResource(uKey, false);
  ASSERT_NE(r, nullptr);
  r->SetLoaded(true);
}

TEST_F(ColorCustomizeLoaderTest, JobsAlternateTheScratchGroupsAndTheSecondLoadsWhileTheFirstBlends) {
  Preload(22, 0x21);
  Preload(23, 0x22);
  ASSERT_EQ(colour.AddJob(0x11, 0x21, 0, abSettings, 0), 0);
  ASSERT_EQ(colour.AddJob(0x12, 0x22, 0, abSettings, 0), 1);
  colour.Update();  // first: requested
  EXPECT_EQ(colour.GetJob(0).nScratchKind, 22);
  EXPECT_EQ(colour.GetJob(0).nStep, 2);
  EXPECT_EQ(colour.GetJob(1).nStep, 1);
  colour.Update();  // first: loaded -> 3
  colour.Update();  // first: blend started -> 4; second: requested
  EXPECT_EQ(colour.GetJob(0).nStep, 4);
  EXPECT_TRUE(colour.IsBlending());
  EXPECT_EQ(colour.GetJob(1).nScratchKind, 23);
  EXPECT_EQ(colour.GetJobStateByRequester(0), 0);
  for (int i = 0; i < 3; ++i) colour.Update();  // 5, 6, removed
  ASSERT_EQ(colour.GetJobCount(), 1);
  EXPECT_EQ(colour.GetJob(0).nNumber, 1);
  EXPECT_EQ(colour.GetJobStateByNumber(0), 1);
  EXPECT_EQ(colour.GetJobStateByNumber(1), 0);
}

TEST_F(ColorCustomizeLoaderTest, NothingToDoFailsItsRequesterAtOnce) {
  const struct {
    uint32_t uBase, uColour;
    int32_t nState;
  } cases[] = {{0, 0x21, 2}, {0x11, 0, 2}, {0x11, 0x21, 0}};
  for (const auto& c : cases) {
    colour.Clear();
    colour.AddJob(c.uBase, c.uColour, 0, abSettings, 3);
    EXPECT_EQ(colour.GetJobStateByRequester(3), c.nState);
  }
  EXPECT_EQ(colour.GetJobStateByRequester(4), 1);
}

TEST_F(ColorCustomizeLoaderTest, InGameUsesTheInGameGroupAndTheListHolds64) {
  colour.SetInGame(true);
  for (int i = 0; i < COrv7ColorCustomizeLoader::kMaxJobs; ++i) ASSERT_EQ(colour.AddJob(1, 2 + i, 0, abSettings, 0), i);
  EXPECT_EQ(colour.AddJob(1, 99, 0, abSettings, 0), -1);
  colour.Update();
  EXPECT_EQ(colour.GetJob(0).nScratchKind, 24);
  COrv7ResourceManager::GetRoot().CancelLoads();
}

}  // namespace
