/*
 * Drives the movie manager over the kit, mostly through CinemaMovie and in places on a manager
 * made locally. Prepare creates the manager and loads a movie into stream 0, Play starts it and
 * enables its drawing in the render pass, Update polls the kit and uploads due frames, Draw shows
 * the last complete buffer, and Close removes it all. Time comes from the kit's manual clock, so
 * frame counts are exact. GetState reads 3 when loaded, 4 playing, 5 paused and 6 at the end.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "movie/MovieManager.h"
#include "moviekit/sim.h"
#include "movie/MovieFixture.h"

namespace {
using movietest::MovieFixture;
constexpr uint32_t kTexture = 0x87000001;

class MovieManagerTest : public MovieFixture {};

TEST_F(MovieManagerTest, PrepareLoadsTheTableContentOnlyWithTheFlag) {
  EXPECT_EQ(CinemaMovie::Prepare("cd_06", kTexture, 0), 0);
  EXPECT_EQ(COrv7MovieManager::FindInstance(), nullptr);
  EXPECT_EQ(moviekitsim::Get().nPlayers, 0);

  // The upper-case spelling finds the same entry. The return value alone would not show that,
  // since a name without an entry also gives 1; the checks on the instance and its player do.
  ASSERT_EQ(CinemaMovie::Prepare("CD_06", kTexture, 1), 1);
  COrv7MovieManager* m = COrv7MovieManager::FindInstance();
  ASSERT_NE(m, nullptr);
  const MovieStream& s = m->m_aStreams[0];
  ASSERT_NE(s.pPlayer, nullptr);
  EXPECT_EQ(s.nStatus, moviekit::kStatusReady);
  // Content 1 of the pack is the 1000 x 600 movie.
  EXPECT_EQ(s.movieInfo.uWidth, 1000u);
  EXPECT_EQ(s.afSize[0], 1000.0f);
  EXPECT_EQ(s.afSize[1], 600.0f);
  EXPECT_EQ(m->m_aStreams[1].pPlayer, nullptr);
  // Track 2 and 3 seconds of buffering are the same values the direct Load calls below pass.
  EXPECT_EQ(moviekitsim::Get().nLastTrack, 2);
  EXPECT_EQ(moviekitsim::Get().fLastBuffering, 3.0f);
  EXPECT_EQ(moviekitsim::Get().nLastMetaFlag, 3);
  EXPECT_EQ(m->m_aFrames[0].m_uRenderTexture, kTexture);
  EXPECT_TRUE(moviekit::IsInitialized());
  EXPECT_TRUE(CinemaMovie::AllReady());

  // Names without an entry prepare nothing and report success.
  EXPECT_EQ(CinemaMovie::Prepare("cd_99", kTexture, 1), 1);
  EXPECT_EQ(CinemaMovie::Prepare(nullptr, kTexture, 1), 1);
  EXPECT_EQ(CinemaMovie::GetPreloadFlag("cd_06"), 0);
  EXPECT_EQ(CinemaMovie::GetPreloadFlag("Credits"), 1);
  EXPECT_EQ(CinemaMovie::GetPreloadFlag(nullptr), 0);
  CinemaMovie::Close();
  EXPECT_EQ(COrv7MovieManager::FindInstance(), nullptr);
  EXPECT_FALSE(moviekit::IsInitialized());
  EXPECT_EQ(moviekitsim::Get().nPlayers, 0);
  EXPECT_EQ(moviekitsim::Get().nBinders, 0);
}

TEST(MovieManagerPath, MapPathDropsTheDeviceAndTurnsSlashes) {
  COrv7MovieManagerImpl m;
  char sz[256];
  const struct {
    const char* pszIn;
    const char* pszOut;
  } cases[] = {{"disk:target/DATA20.PAC", "target\\DATA20.PAC"},
               {"sim:movie/a.pac", "game:\\movie\\a.pac"},
               {"plain/x/y", "plain\\x\\y"}};
  for (const auto& c : cases) {
    ASSERT_TRUE(m.MapPath(sz, c.pszIn)) << c.pszIn;
    EXPECT_STREQ(sz, c.pszOut);
  }
  // 300 characters do not fit the 256-byte buffer; the result is an empty string, not a cut-off
  // path.
  const std::string longPath(300, 'a');
  EXPECT_FALSE(m.MapPath(sz, longPath.c_str()));
  EXPECT_STREQ(sz, "");
}

TEST_F(MovieManagerTest, SetPauseOutsideZeroAndOneIsStoredAndRefused) {
  ASSERT_EQ(CinemaMovie::Prepare("cd_04", kTexture, 1), 1);
  COrv7MovieManager* m = COrv7MovieManager::FindInstance();
  EXPECT_EQ(m->SetPause(2), 0);
  // IsPaused returns the stored number, so it can be something other than 0 or 1 even after a
  // refused call.
  EXPECT_EQ(m->m_nPause, 2);
  EXPECT_EQ(m->IsPaused(), 2);
}

TEST_F(MovieManagerTest, WaitsEndAtTheBoundOrOnError) {
  const struct {
    const char* pszCase;
    int32_t nFailingContent;
    bool bStallPrepare;
    bool bBindFails;
  } cases[] = {{"status 7 while preparing", 0, false, false},
               {"never ready", -1, true, false},
               {"pack bind fails", -1, false, true}};
  for (const auto& c : cases) {
    // Reset clears the previous case's script. The clock stands still here, so the waits are
    // bounded by the fixture's 40 polls, not by time.
    moviekitsim::Reset();
    moviekitsim::SetClock(0);
    moviekitsim::SetFailingContent(c.nFailingContent);
    moviekitsim::SetStallPrepare(c.bStallPrepare);
    moviekitsim::SetBindFails(c.bBindFails);
    COrv7MovieManagerImpl m;
    m.m_nPackFlag = 1;
    ASSERT_EQ(m.Initialize(kTexture), !c.bBindFails) << c.pszCase;
    // INT_MAX is the "no stream" result, also when Initialize has already failed.
    EXPECT_EQ(m.Load(0, 2, 3.0f, nullptr, nullptr), INT_MAX) << c.pszCase;
    EXPECT_EQ(m.m_aStreams[0].pPlayer, nullptr) << c.pszCase;
    m.Finalize();
    EXPECT_EQ(moviekitsim::Get().nPlayers, 0) << c.pszCase;
    EXPECT_EQ(CinemaMovie::Prepare("cd_04", kTexture, 1), 0) << c.pszCase;
    EXPECT_EQ(COrv7MovieManager::FindInstance(), nullptr) << c.pszCase;
  }
  // A stop that never ends is bounded too.
  moviekitsim::Reset();
  moviekitsim::SetClock(0);
  ASSERT_EQ(CinemaMovie::Prepare("cd_04", kTexture, 1), 1);
  // The movie must be playing so that Close has a stop to wait for; the player is destroyed even
  // though that stop never finishes.
  CinemaMovie::Play(0);
  moviekitsim::SetStallStop(true);
  CinemaMovie::Close();
  EXPECT_EQ(moviekitsim::Get().nPlayers, 0);
}

TEST_F(MovieManagerTest, StateWithNoStreamSelectedDependsOnAFreeStream) {
  COrv7MovieManagerImpl m;
  m.m_nPackFlag = 1;
  ASSERT_TRUE(m.Initialize(kTexture));
  EXPECT_EQ(m.GetState(), 1);
  // Contents 2, 3 and 2 fill the three streams, so one content may be loaded twice. With nothing
  // selected, the state is 1 while a stream is free and 0 once all are taken.
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(m.Load(2 + (i % 2), 2, 3.0f, nullptr, nullptr), i);
  EXPECT_EQ(m.GetState(), 0);
  EXPECT_EQ(m.Load(2, 2, 3.0f, nullptr, nullptr), INT_MAX);
  EXPECT_FALSE(m.SelectStream(3));
  ASSERT_TRUE(m.SelectStream(1));
  EXPECT_EQ(m.GetState(), 3);
  m.Finalize();
  EXPECT_EQ(m.m_nSelected, INT_MAX);
}

TEST_F(MovieManagerTest, MovieFramePitchesFollowTheAlignment) {
  COrv7MovieFrameImpl f;
  EXPECT_EQ(f.GetPitchAlignment(), 256);
  EXPECT_EQ(f.GetBufferAlignment(), 4096);
  const struct {
    uint32_t w, h, uPitchY, uHalf, uPitchUV;
  } cases[] = {{1280, 720, 1280, 640, 768}, {1000, 600, 1024, 500, 512}};
  // Pitches round up to a multiple of 256: 1280 already is one, its half 640 becomes 768, 1000
  // becomes 1024 and 500 becomes 512.
  for (const auto& c : cases) {
    ASSERT_TRUE(f.CreateTextures(c.w, c.h, 1));
    for (uint32_t n = 0; n < 2; ++n) {
      EXPECT_EQ(f.m_aPlanes[COrv7MovieFrame::kY0 + n].uPitch, c.uPitchY);
      EXPECT_EQ(f.m_aPlanes[COrv7MovieFrame::kY0 + n].uWidth, c.w);
      EXPECT_EQ(f.m_aPlanes[COrv7MovieFrame::kU0 + n].uWidth, c.uHalf);
      EXPECT_EQ(f.m_aPlanes[COrv7MovieFrame::kU0 + n].uPitch, c.uPitchUV);
      EXPECT_EQ(f.m_aPlanes[COrv7MovieFrame::kV0 + n].uHeight, c.h / 2);
      EXPECT_EQ(f.m_aPlanes[COrv7MovieFrame::kV0 + n].uPitch, c.uPitchUV);
    }
    // Stream 1: the second pair of ids of each plane.
    EXPECT_EQ(f.m_aPlanes[COrv7MovieFrame::kY1].uTexture, 61u);
    EXPECT_EQ(f.m_aPlanes[COrv7MovieFrame::kU0].uTexture, 69u);
    EXPECT_EQ(f.m_aPlanes[COrv7MovieFrame::kV1].uTexture, 79u);
    // Three planes with two buffers each make 6. The count is still 6 after the second size, so
    // making textures again replaces the old ones.
    EXPECT_EQ(QxTextureGetGroupCount(209), 6u);
  }
  f.ReleaseTextures();
  EXPECT_EQ(f.m_nReady, 0);
  EXPECT_EQ(QxTextureGetGroupCount(209), 0u);
}

TEST_F(MovieManagerTest, BufferOneIsDrawnBeforeTheFirstUploadThenTheLastComplete) {
  ASSERT_EQ(CinemaMovie::Prepare("cd_04", kTexture, 1), 1);
  COrv7MovieManager* m = COrv7MovieManager::FindInstance();
  COrv7MovieFrame& f = m->m_aFrames[0];
  EXPECT_EQ(f.m_nCurrentBuffer, 0);
  m->SelectStream(0);
  m->Draw();
  // m_nCurrentBuffer is the buffer the next upload fills, and Draw takes the other one. Current 0
  // draws 1; after the first upload current is 1 and Draw takes 0.
  EXPECT_EQ(f.m_nLastDrawnBuffer, 1);
  const std::vector<SDrawListRecord>& before = f.m_drawList.GetRecords(f.m_drawList.m_uBuffer ^ 1);
  ASSERT_FALSE(before.empty());
  CinemaMovie::Play(0);
  EXPECT_EQ(m->GetState(), 3);  // the kit's status is read by the next poll
  m->Update();                  // frame 0 is due at once
  EXPECT_EQ(m->GetState(), 4);
  EXPECT_EQ(f.m_nUploads, 1);
  EXPECT_EQ(f.m_nCurrentBuffer, 1);
  EXPECT_EQ(ReadByte(COrv7MovieFrame::TextureY(0, 0), 7, 3), moviekit::PatternY(0, 7, 3));
  EXPECT_EQ(ReadByte(COrv7MovieFrame::TextureU(0, 0), 5, 2), moviekit::PatternU(0, 5, 2));
  EXPECT_EQ(ReadByte(COrv7MovieFrame::TextureV(0, 0), 5, 2), moviekit::PatternV(0, 5, 2));
  m->Draw();
  EXPECT_EQ(f.m_nLastDrawnBuffer, 0);
  // No new frame due: nothing is written, the same picture is drawn again.
  m->Update();
  EXPECT_EQ(f.m_nUploads, 1);
  // One game frame puts the clock at 16667 microseconds, before frame 1 is due at 33333.3. The
  // second puts it at 33334; rounded down to 33333 it would just miss the frame.
  GameFrame(m);
  GameFrame(m);  // 2/60 s: frame 1
  EXPECT_EQ(f.m_nUploads, 2);
  EXPECT_EQ(ReadByte(COrv7MovieFrame::TextureY(0, 1), 7, 3), moviekit::PatternY(1, 7, 3));
  m->Draw();
  EXPECT_EQ(f.m_nLastDrawnBuffer, 1);
  // Paused: no uploads.
  CinemaMovie::SetPause(1);
  EXPECT_EQ(m->GetState(), 5);
  // Ten game frames cover five movie frames, so without the pause the count would go from 2 to 7.
  for (int i = 0; i < 10; ++i) GameFrame(m);
  EXPECT_EQ(f.m_nUploads, 2);
  CinemaMovie::SetPause(0);
  EXPECT_EQ(m->GetState(), 4);
}

TEST_F(MovieManagerTest, PlayPutsTheDrawingInSlotFifteenAndCloseTakesItOut) {
  ASSERT_EQ(CinemaMovie::Prepare("cd_08", kTexture, 1), 1);
  ASSERT_TRUE(CinemaMovie::AllReady());
  EXPECT_FALSE(m_pPass->IsEventEnabled(15));
  CinemaMovie::Play(0);
  COrv7MovieManager* m = COrv7MovieManager::FindInstance();
  EXPECT_TRUE(m_pPass->IsEventEnabled(15));
  // The count is compared with its value before the event, so earlier submits do not matter.
  const int32_t nDraws = m->m_aFrames[0].m_drawList.m_nSubmits;
  m_pPass->ExecuteEvent(15, 0);
  EXPECT_EQ(m->m_aFrames[0].m_drawList.m_nSubmits, nDraws + 1);
  CinemaMovie::Close();
  // Close also destroys the manager, so an event left in the slot would outlive what it draws.
  EXPECT_FALSE(m_pPass->IsEventEnabled(15));
  EXPECT_FALSE(m_pPass->PeekEvent(15)->IsActive());
}

TEST_F(MovieManagerTest, AMoviePlaysForItsFrameCountByVirtualTimeAndEnds) {
  ASSERT_EQ(CinemaMovie::Prepare("cd_04", kTexture, 1), 1);
  COrv7MovieManager* m = COrv7MovieManager::FindInstance();
  CinemaMovie::Play(0);
  m->Update();
  int nFrames = 0;
  // The clock reaches exactly 1000000 microseconds on the 60th step, when the state leaves 4.
  // Frame 0 was uploaded by the Update before the loop and frames 1 to 29 on every second step, 30
  // in all. The limit of 200 stops the loop if the movie never ends.
  for (; nFrames < 200 && m->GetState() == 4; ++nFrames) GameFrame(m);
  // 30 frames of 1/30 s at 60 game frames a second.
  EXPECT_EQ(nFrames, 60);
  EXPECT_EQ(m->m_aFrames[0].m_nUploads, 30);
  EXPECT_EQ(m->GetState(), 6);
  // State 6 lasts for one poll; the next Update brings back 1.
  m->Update();
  EXPECT_EQ(m->GetState(), 1);
}

TEST_F(MovieManagerTest, RewindGoesBackToTheStartPaused) {
  ASSERT_EQ(CinemaMovie::Prepare("cd_10", kTexture, 1), 1);
  COrv7MovieManager* m = COrv7MovieManager::FindInstance();
  CinemaMovie::Play(0);
  for (int i = 0; i < 30; ++i) GameFrame(m);
  // Milliseconds: 30 game frames of 1/60 s.
  EXPECT_EQ(m->GetTime(), 500);
  EXPECT_EQ(m->Rewind(), 1);
  EXPECT_EQ(m->GetTime(), 0);
  EXPECT_EQ(m->GetState(), 5);
  // Rewind also takes the drawing out of the render pass, so a rewound movie is paused and not
  // shown.
  EXPECT_FALSE(m_pPass->IsEventEnabled(15));
}

TEST_F(MovieManagerTest, ModeNamesReachTheManager) {
  // This is true with no manager at all, so it does not prove that a movie is loaded.
  EXPECT_TRUE(MoviePrepared());
  EXPECT_EQ(GetMovieEntryFlag("cd_10"), 1);
  OpenMovie("cd_10", kTexture);
  ASSERT_NE(COrv7MovieManager::FindInstance(), nullptr);
  EXPECT_TRUE(MoviePrepared());
  PlayMovie(0);
  COrv7MovieManager::FindInstance()->Update();
  EXPECT_EQ(COrv7MovieManager::FindInstance()->GetState(), 4);
  PauseMovie(1);
  EXPECT_EQ(COrv7MovieManager::FindInstance()->GetState(), 5);
  StopMovie();
  EXPECT_EQ(COrv7MovieManager::FindInstance(), nullptr);
}

}  // namespace
