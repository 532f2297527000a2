// The game cinema over a real package, segment and sequencer: from the cinema id to the finish,
// stepping the sequencer by game time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CinemaPackages.h"
#include "CinemaTestData.h"
#include "MapTestPackages.h"
#include "cinefile/CinemaWriter.h"
#include "engine/cinematics/Sequencer.h"
#include "game/cinema/Cinema.h"
#include "game/cinema/CinemaManager.h"

namespace {

constexpr uint32_t kCutFrames = 40;

cinefile::Cut MakeCut(uint32_t id, uint32_t frames) {
  cinefile::Cut c;
  c.ID = id;
  c.Name = "cut" + std::to_string(id);
  for (uint32_t f = 1; f <= frames; ++f) c.Frames.push_back(f);
  c.Parameters.push_back({2, "length", {static_cast<uint8_t>(frames), 0, 0, 0}});
  return c;
}

class GameCinemaPlayTest : public ::testing::Test {
protected:
  void SetUp() override {
    ORV::COrv7ResourceManager::GetRoot().MakeGroup("CutsceneCommon");
    pGroup = ORV::COrv7ResourceManager::GetCutsceneCommonResourceGroup();
    ASSERT_NE(pGroup, nullptr);
    scene = cinematest::TrackScene({{11}});
    cut = cinefile::WriteCut(MakeCut(11, kCutFrames));
    cinematest::ShipCinema(pGroup, "cd_05", scene);
    ASSERT_TRUE(cinematest::ShipSegmentOneHeader(
        pGroup, "cd_05", {maptest::Data({1, 2, 3}), maptest::Data({'c', 'd'}), maptest::Data(cut)}));
  }
  void TearDown() override { maptest::ClearAll(); }
  // One game frame: begin, update and end; the update's answer.
  static int32_t Frame(COrv7Cinema& c) {
    c.BeginFrame();
    const int32_t n = c.Update();
    c.EndFrame();
    return n;
  }

  ORV::COrv7ResourceManager* pGroup = nullptr;
  std::vector<uint8_t> scene, cut;
};

TEST_F(GameCinemaPlayTest, LoadsStartsStepsByGameTimeAndFinishes) {
  COrv7Cutscene c;
  c.SetResourceGroup(pGroup);
  c.SetCinemaId(cinematest::CinemaId("cd_05"));
  std::vector<int32_t> states;
  for (int i = 0; i < 60 && c.GetState() != COrv7Cinema::kStatePlay; ++i) {
    ASSERT_EQ(Frame(c), 1);
    if (states.empty() || states.back() != c.GetState()) states.push_back(c.GetState());
  }
  ASSERT_EQ(c.GetState(), COrv7Cinema::kStatePlay) << ::testing::PrintToString(states);
  EXPECT_EQ(states, (std::vector<int32_t>{2, 3, 5, 6, 7}));
  EXPECT_EQ(c.m_nFirstLoad, 0);
  EXPECT_STREQ(c.GetCinemaManager()->GetName(), "cd_05");
  EXPECT_EQ(COrv7Cinema::s_nCinemaActive, 1);
  QX::FW::IngameCinematics::Sequencer* p = c.GetCinemaManager()->GetSequencer();
  ASSERT_NE(p, nullptr);

  // A 1-s game frame runs 15 sequencer frames.
  c.m_fFrameTime = 1.0f;
  c.m_fRemainder = 0.0f;
  const int32_t nUpdates = c.m_nSequencerUpdates;
  c.BeginFrame();
  const uint32_t uBefore = p->GetFrame();
  EXPECT_EQ(c.Update(), 1);
  EXPECT_EQ(c.m_nSequencerUpdates - nUpdates, 15);
  EXPECT_EQ(p->GetFrame() - uBefore, 15u);
  EXPECT_EQ(c.m_fRemainder, 0.0f);
  c.EndFrame();

  // At 60 Hz the rest of the cut plays, never past its end, and the scene's end finishes it.
  c.m_fFrameTime = 1.0f / 60.0f;
  int32_t nResult = 1;
  int nFrames = 0;
  for (; nFrames < 400 && nResult; ++nFrames) nResult = Frame(c);
  EXPECT_EQ(nResult, 0);
  EXPECT_GT(nFrames, 2 * int(kCutFrames - 16) - 4);
  EXPECT_LT(nFrames, 2 * int(kCutFrames - 16) + 8);
  EXPECT_EQ(c.GetState(), COrv7Cinema::kStateFinish);
  EXPECT_EQ(COrv7Cinema::s_nCinemaActive, 0);
}

}  // namespace
