/*
 * Checks the cinema's parts without a package to load: frame arithmetic, state requests, a failed
 * load, movie cues, the finish and the heap. The state tests follow the game's frame cycle:
 * RequestState or SetCinemaId records a wanted state, BeginFrame makes it current, and Update runs
 * it and returns 0 once the cinema has ended. The movie tests call CinemaMovie::Prepare first,
 * since the manager that FindInstance gives exists from there until the finish closes it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/ProgramHeap.h"
#include "game/cinema/Cinema.h"
#include "game/cinema/CinemaHeap.h"
#include "game/cinema/CinemaManager.h"
#include "movie/MovieFixture.h"
#include "movie/MovieManager.h"

namespace {

// Elapsed frames are the frame time times 30 plus the carried remainder. A 60th of a second gives
// 0.5, so nothing is stepped and 0.5 is carried; the next one makes 1.0 and steps once. Time cut
// off by the cap or by the cut's end is dropped, not carried.
TEST(GameCinemaStep, ThirtyFramesASecondAtMostFifteenAndNotPastTheCut) {
  const struct {
    const char* pszCase;
    float fFrameTime, fRemainder;
    // -1 sets no limit, while 0 still yields one frame.
    int32_t nRemaining;
    int32_t nFrames;
    float fRemainderAfter, fSubFrame;
  } cases[] = {
      {"a 1-s frame", 1.0f, 0.0f, -1, 15, 0.0f, 0.0f},
      {"2 left with 5 elapsed", 5.0f / 30.0f, 0.0f, 2, 2, 0.0f, 0.0f},
      {"less than one frame", 1.0f / 60.0f, 0.0f, 100, 0, 0.5f, -0.5f},
      {"the carried half completes a frame", 1.0f / 60.0f, 0.5f, 100, 1, 0.0f, 0.0f},
      {"no frame left in the cut", 1.0f / 60.0f, 0.0f, 0, 1, 0.5f, 0.5f},
  };
  for (const auto& c : cases) {
    float fRemainder = c.fRemainder;
    const COrv7Cinema::SStep s = COrv7Cinema::ComputeStep(c.fFrameTime, &fRemainder, c.nRemaining);
    EXPECT_EQ(s.nFrames, c.nFrames) << c.pszCase;
    EXPECT_NEAR(fRemainder, c.fRemainderAfter, 1e-5f) << c.pszCase;
    EXPECT_NEAR(s.fSubFrame, c.fSubFrame, 1e-5f) << c.pszCase;
  }
  // The 60 Hz game: 30 sequencer frames in 60 game frames.
  float fRemainder = 0.0f;
  int32_t nTotal = 0;
  for (int i = 0; i < 60; ++i) nTotal += COrv7Cinema::ComputeStep(1.0f / 60.0f, &fRemainder, -1).nFrames;
  EXPECT_EQ(nTotal, 30);
}

TEST(GameCinemaStates, RegisteredStatesOnlyAndTheWhiteFade) {
  COrv7Cinema c;
  EXPECT_EQ(c.GetState(), COrv7Cinema::kStateNone);
  EXPECT_EQ(c.GetRequestedState(), COrv7Cinema::kStateCreated);
  EXPECT_EQ(c.m_uRegistered, 0x7FFu);
  // 0x7FF registers bits 0 to 10, so 11 is the first state refused.
  c.RequestState(11);
  c.RequestState(-1);
  c.RequestState(40);
  EXPECT_EQ(c.GetRequestedState(), COrv7Cinema::kStateCreated);
  c.BeginFrame();
  EXPECT_EQ(c.GetState(), COrv7Cinema::kStateCreated);
  EXPECT_EQ(c.Update(), 1);  // waits for its cinema id
  c.SetCinemaId(COrv7Cinema::kWhiteFadeCinema);
  EXPECT_EQ(c.GetRequestedState(), COrv7Cinema::kStatePrepare);
  EXPECT_EQ(c.m_afFade[0], 1.0f);
  EXPECT_EQ(c.m_afFade[3], 1.0f);
  COrv7Cutscene cut;
  EXPECT_EQ(cut.GetCinemaManager()->GetKind(), COrv7CinemaManager::kKindCutscene);
  EXPECT_EQ(c.GetCinemaManager()->GetKind(), COrv7CinemaManager::kKindDd);
}

TEST(GameCinemaStates, AFailedLoadEndsTheCinemaInsteadOfWaiting) {
  COrv7Cutscene c;
  c.SetCinemaId(0x12345678);  // no group holds its package
  std::vector<int32_t> states;
  int32_t nResult = 1;
  for (int i = 0; i < 10 && nResult; ++i) {
    c.BeginFrame();
    states.push_back(c.GetState());
    nResult = c.Update();
    c.EndFrame();
  }
  // State 3 goes straight to 10 when the package isn't found, without the states 5, 6 and 7 of a
  // cinema that plays.
  EXPECT_EQ(states, (std::vector<int32_t>{2, 3, 10}));
  EXPECT_EQ(nResult, 0);
  EXPECT_EQ(c.GetRequestedState(), COrv7Cinema::kStatePrepare);
}

class GameCinemaMovieTest : public movietest::MovieFixture {};

TEST_F(GameCinemaMovieTest, TheMovieCuesOfCd10) {
  ASSERT_EQ(CinemaMovie::Prepare("cd_10", COrv7Cinema::kMovieTexture, 1), 1);
  COrv7MovieManager* m = COrv7MovieManager::FindInstance();
  m->SelectStream(0);
  // The rows stand on both sides of the cues at 5255, 5385 and 6623; between the last two the
  // movie is in state 5 and is no longer kept drawing.
  const struct {
    int32_t f;
    int32_t nState;
    int32_t nKeepDrawing;
  } steps[] = {{1, 3, 1}, {5254, 3, 1}, {5255, 4, 1}, {5300, 4, 1}, {5385, 5, 0},
               {6000, 5, 0}, {6622, 5, 0}, {6623, 4, 1}, {7000, 4, 1}};
  for (const auto& s : steps) {
    GameFrame(m);
    COrv7Cinema::ApplyMovieCues("CD_10", s.f);
    EXPECT_EQ(m->GetState(), s.nState) << s.f;
    EXPECT_EQ(m->m_nKeepDrawing, s.nKeepDrawing) << s.f;
  }
  // Other cinemas only step the manager.
  const int32_t nUploads = m->m_aFrames[0].m_nUploads;
  GameFrame(m);
  COrv7Cinema::ApplyMovieCues("CD_06", 5385);
  // Frame 5385 puts CD_10 in state 5; under this name the state stays 4.
  EXPECT_EQ(m->GetState(), 4);
  EXPECT_GT(m->m_aFrames[0].m_nUploads, nUploads);
}

TEST_F(GameCinemaMovieTest, FinishingClosesTheMovieRestoresAndReturnsZero) {
  COrv7Cutscene c;
  c.SetCinemaId(0x12345678);
  c.GetCinemaManager()->SetName("cd_08", 5);
  ASSERT_EQ(CinemaMovie::Prepare("cd_08", COrv7Cinema::kMovieTexture, 1), 1);
  CinemaMovie::Play(0);
  // Set by hand, as this cinema goes to its finish without having played. The count is static, so
  // it is shared with the other tests.
  COrv7Cinema::s_nCinemaActive = 1;
  c.GetCinemaManager()->m_nSkipPromptShown = 1;
  c.RequestState(COrv7Cinema::kStateFinish);
  c.BeginFrame();
  EXPECT_EQ(c.Update(), 0);
  EXPECT_EQ(COrv7MovieManager::FindInstance(), nullptr);
  EXPECT_FALSE(m_pPass->IsEventEnabled(15));
  EXPECT_EQ(COrv7Cinema::s_nCinemaActive, 0);
  EXPECT_EQ(c.GetCinemaManager()->m_nSkipPromptShown, 0);
  EXPECT_EQ(c.GetCinemaManager()->m_bSkipped, 1);
  EXPECT_EQ(c.GetRequestedState(), COrv7Cinema::kStatePrepare);
  EXPECT_EQ(moviekitsim::Get().nPlayers, 0);
}

}  // namespace

// The cinema heap shares the process heap and takes none of HeapTable's four places (a hangar
// cinema made before the script machine would otherwise leave the script heap no place).
TEST(CinemaHeap, TakesNoPlaceInTheHeapTable) {
  void* p = CinemaHeapAlloc(64);
  ASSERT_NE(p, nullptr);
  for (uint32_t i = 0; i < HeapTable.m_nCount; ++i) EXPECT_NE(HeapTable.m_apHeap[i], &GetCinemaHeap());
  CinemaHeapFree(p);
}
