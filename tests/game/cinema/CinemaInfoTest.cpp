// The cinema-information table: its checks, its queries and the end delays.
#include <gtest/gtest.h>

#include "CinemaTestData.h"
#include "game/resource/CinemaInfoManager.h"
#include "render/RenderPass.h"

namespace {

using cinematest::CinemaId;
using cinematest::InfoTable;

// Checks the cinema-information table and the end delays against a clock the tests set by hand.
// The fixture's table and delay live in one shared manager, so they are reset both before and
// after a test. Table tests build their bytes, load them and query by cinema id; delay tests start
// a delay and then move the clock or change the render pass to see what reacts.
double g_dNow = 0.0;
double FakeClock() { return g_dNow; }

class CinemaInfoTest : public ::testing::Test {
protected:
  void SetUp() override {
    info.ResetTable();
    info.ClearDelay();
    COrv7CinemaInfoManager::SetClockSource(&FakeClock);
    g_dNow = 100.0;
  }
  void TearDown() override {
    info.ResetTable();
    info.ClearDelay();
    COrv7CinemaInfoManager::SetClockSource(nullptr);
    // Done here so the pass also goes when a failed assertion leaves the test early.
    COrv7RenderPass::Destroy();
  }
  COrv7CinemaInfoManager& info = COrv7CinemaInfoManager::GetInstance();
};

TEST_F(CinemaInfoTest, QueriesOfKnownAndUnknownCinemas) {
  const std::vector<uint8_t> table =
      InfoTable({{"cd_01", 1, 1, 3, 0}, {"cd_menu_a", 0, 0, 2, 0}, {"dd_ms02", 0, 0, 0, 1207}});
  ASSERT_TRUE(info.LoadInfoTable(table.data(), table.size()));
  EXPECT_EQ(info.GetInfoCount(), 3);
  EXPECT_EQ(info.GetInfoByIndex(3), nullptr);
  EXPECT_EQ(info.GetSkipWord(CinemaId("cd_01")), 1);
  EXPECT_TRUE(info.NeedsGameResource(CinemaId("cd_01")));
  EXPECT_EQ(info.GetRestoreWord(CinemaId("cd_01")), 3);
  EXPECT_TRUE(info.IsMenuOrHangarCinema(CinemaId("cd_menu_a")));
  EXPECT_FALSE(info.IsMenuOrHangarCinema(CinemaId("cd_01")));
  // The row's 1207 comes back as 7, so the query does not return the stored number as it is.
  EXPECT_EQ(info.GetTriggerMission(CinemaId("dd_ms02")), 7);
  EXPECT_FALSE(info.IsNotMissionBound(CinemaId("dd_ms02")));
  // An unknown cinema.
  EXPECT_EQ(info.FindInfo(0x1234u), nullptr);
  // Unknown ids answer -1 here but 0 for the skip word.
  EXPECT_EQ(info.GetRestoreWord(0x1234u), -1);
  EXPECT_TRUE(info.IsNotMissionBound(0x1234u));
  EXPECT_EQ(info.GetSkipWord(0x1234u), 0);
}

TEST_F(CinemaInfoTest, ATableThatDoesNotFitItsItemIsRefused) {
  std::vector<uint8_t> table = InfoTable({{"cd_01"}, {"cd_02"}});
  EXPECT_FALSE(info.LoadInfoTable(table.data(), table.size() - 1));
  // The count sits at bytes 8 to 11, so 11 bytes end inside it.
  EXPECT_FALSE(info.LoadInfoTable(table.data(), 11));
  // 0x0E38E38F * 36 is 8589934620, which leaves 28 in 32 bits, less than the two entries present.
  cinematest::PutU32(table, 8, 0x0E38E38Fu);  // count * 36 wraps to a small size in 32 bits
  EXPECT_FALSE(info.LoadInfoTable(table.data(), table.size()));
  table = InfoTable({{"cd_01"}});
  std::memset(table.data() + 12, 'x', 16);  // no NUL in the name field
  EXPECT_FALSE(info.LoadInfoTable(table.data(), table.size()));
  EXPECT_EQ(info.GetInfoCount(), 0);
}

TEST_F(CinemaInfoTest, TheDelayOfACinemaRunsOnTheGlobalClock) {
  info.StartDelay(0x8C315DFCu);
  EXPECT_TRUE(info.IsDelayRunning());
  // Started at 100, this cinema's delay ends between 2.9 and 2.94 seconds later.
  g_dNow = 100.0 + 2.9;
  EXPECT_FALSE(info.IsDelayOver());
  g_dNow = 100.0 + 2.94;
  EXPECT_TRUE(info.IsDelayOver());
  info.ClearDelay();
  EXPECT_FALSE(info.IsDelayRunning());
  // A cinema without a delay starts nothing.
  info.StartDelay(0x12345678u);
  EXPECT_FALSE(info.IsDelayRunning());
  // With no delay running the delay counts as over, so both queries must be read together.
  EXPECT_TRUE(info.IsDelayOver());
}

TEST_F(CinemaInfoTest, ASecondStartDuringADelayChangesNothing) {
  COrv7RenderPass* pPass = COrv7RenderPass::Create();
  ASSERT_NE(pPass, nullptr);
  info.StartDelay(0x55A76880u);  // white clear colour
  EXPECT_FLOAT_EQ(pPass->m_afClearColour[0], 1.0f);
  const float fEnd = info.GetDelayEnd();
  // Grey is a marker: a second start that took effect would overwrite it.
  pPass->SetClearColor(0.5f, 0.5f, 0.5f, 0.5f);
  // Moves the clock so that a restarted delay would get a different end.
  g_dNow += 0.1;
  info.StartDelay(0xB93DC698u);
  EXPECT_FLOAT_EQ(info.GetDelayEnd(), fEnd);
  EXPECT_FLOAT_EQ(pPass->m_afClearColour[0], 0.5f);
  EXPECT_FALSE(pPass->IsBlankRequested());
  info.ClearDelay();
  info.StartDelay(0xB93DC698u);
  EXPECT_TRUE(pPass->IsBlankRequested());
  EXPECT_FLOAT_EQ(pPass->m_afClearColour[3], 1.0f);
  info.ClearDelay();
  info.StartDelay(0xF0FFE035u);
  EXPECT_FLOAT_EQ(pPass->m_afClearColour[0], 0.0f);  // cleared to black
}

}  // namespace
