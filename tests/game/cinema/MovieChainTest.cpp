// The movie chain with no fakes: the cut-scene resources prepare the cinema's movie through the
// cinema movie table, the movie manager binds the pack of the movie kit stand-in, the play state's
// per-frame step uploads its due pictures into the movie frame, and the cinema's finish closes it.
#include <gtest/gtest.h>

#include "CinemaTestData.h"
#include "game/cinema/Cinema.h"
#include "game/resource/CinemaInfoManager.h"
#include "game/cinema/CinemaManager.h"
#include "game/resource/CutsceneResourceManager.h"
#include "movie/MovieFixture.h"
#include "movie/MovieManager.h"

namespace {

class MovieChainTest : public movietest::MovieFixture {
protected:
  void SetUp() override {
    movietest::MovieFixture::SetUp();
    table = cinematest::InfoTable({{"cd_04"}, {"cd_06"}});
    ASSERT_TRUE(COrv7CinemaInfoManager::GetInstance().LoadInfoTable(table.data(), table.size()));
    COrv7CutsceneResourceManager::SetMovieCalls(nullptr);
  }
  void TearDown() override {
    COrv7CutsceneResourceManager::GetInstance().Release();
    COrv7CutsceneResourceManager::GetInstance().Clear();
    SetCurrentCutsceneId(0);
    COrv7CinemaInfoManager::GetInstance().ResetTable();
    movietest::MovieFixture::TearDown();
  }
  std::vector<uint8_t> table;
};

TEST_F(MovieChainTest, APreloadedCutsceneMoviePlaysItsFramesAndTheFinishClosesIt) {
  COrv7CutsceneResourceManager& resources = COrv7CutsceneResourceManager::GetInstance();
  resources.Begin(cinematest::CinemaId("cd_04"));
  COrv7MovieManager* m = COrv7MovieManager::FindInstance();
  ASSERT_NE(m, nullptr) << "the cut-scene resources prepare the preloaded movie";
  EXPECT_TRUE(MoviePrepared()) << "what the resources wait for before the cut-scene loads";

  COrv7Cutscene cinema;
  cinema.GetCinemaManager()->SetName("CD_04", 5);
  PlayMovie(0);  // what the start state does for every movie but those of "CD_10" and "CD_12"
  EXPECT_TRUE(m_pPass->IsEventEnabled(15));
  // The play state's movie step, one game frame at 60 Hz each, until the movie has ended.
  int nFrames = 0;
  for (; nFrames < 200; ++nFrames) {
    ++m_nGameFrames;
    moviekitsim::SetClock((m_nGameFrames * 1000000 + 59) / 60);
    COrv7Cinema::ApplyMovieCues(cinema.GetCinemaManager()->GetName(), nFrames + 1);
    m_pPass->ExecuteEvent(15, 0);
    if (m->GetState() == 6) break;
  }
  // Content 0 of the pack: 30 frames of 1/30 s, each uploaded once and drawn.
  EXPECT_EQ(nFrames, 59);
  EXPECT_EQ(m->m_aFrames[0].m_nUploads, 30);
  EXPECT_EQ(moviekitsim::Get().nFramesCopied, 30);
  EXPECT_EQ(m->m_aFrames[0].m_nLastDrawnBuffer, 1);

  cinema.RequestState(COrv7Cinema::kStateFinish);
  cinema.BeginFrame();
  EXPECT_EQ(cinema.Update(), 0);
  EXPECT_EQ(COrv7MovieManager::FindInstance(), nullptr);
  EXPECT_FALSE(m_pPass->IsEventEnabled(15));
  EXPECT_EQ(moviekitsim::Get().nPlayers, 0);
}

TEST_F(MovieChainTest, AMovieTheCinemaPreparesItselfIsNotPreloaded) {
  COrv7CutsceneResourceManager::GetInstance().Begin(cinematest::CinemaId("cd_06"));
  EXPECT_EQ(COrv7MovieManager::FindInstance(), nullptr);
  EXPECT_EQ(CinemaMovie::Prepare("cd_06", COrv7Cinema::kMovieTexture, 1), 1);
  EXPECT_TRUE(CinemaMovie::AllReady());
}

}  // namespace
