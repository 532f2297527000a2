/*
 * Checks the movie kit on its own, below the movie manager. The pack checks work on bytes in
 * memory; the other tests bind the pack file that the fixture writes and drive players from it.
 * Nothing advances by itself: binds settle in ExecuteFileSystem, a player's status moves in
 * ExecuteMain, and time passes when a test moves the kit's clock. A player needs a finished bind,
 * then its content, Prepare and Start, in that order.
 */
#include <gtest/gtest.h>

#include "moviekit/moviekit.h"
#include "moviekit/packwriter.h"
#include "moviekit/sim.h"
#include "movie/MovieFixture.h"

namespace {
using movietest::MovieFixture;

// Writes v least significant byte first, so a count of 3 at offset 8 becomes 03 00 00 00. There is
// no bounds check: four bytes must exist from at onwards.
void Poke(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

TEST(MovieKitPack, EveryCountOffsetAndSizeIsCheckedAgainstThePack) {
  const std::vector<uint8_t> good = moviekit::BuildPack({{7, 64, 32, 10, 1, 30}});
  ASSERT_TRUE(moviekit::CheckPack(good.data(), good.size(), nullptr));
  moviekit::MovieInfo info;
  ASSERT_TRUE(moviekit::FindMovie(good.data(), good.size(), 7, &info));
  EXPECT_EQ(info.uWidth, 64u);
  EXPECT_EQ(info.uFrames, 10u);
  EXPECT_FALSE(moviekit::FindMovie(good.data(), good.size(), 8, &info));

  // One movie gives a 16-byte header, a 16-byte directory entry and a 24-byte movie record, 56
  // bytes in all. The cases probe those limits: size 25 runs one byte past the end, and offset
  // 0xFFFFFFF0 plus 24 wraps to 8 in 32 bits, which would look in range if the sum were not
  // widened.
  const size_t kEntry = 16, kMovie = 32;
  const struct {
    const char* pszCase;
    size_t nAt;  // SIZE_MAX: truncate to nValue bytes
    uint32_t uValue;
  } cases[] = {
      {"header truncated", SIZE_MAX, 12},  {"directory truncated", SIZE_MAX, 20},
      {"movie truncated", SIZE_MAX, 50},   {"magic", 0, 0x21212121},
      {"version", 4, 2},                   {"count past the file", 8, 3},
      {"count huge", 8, 0xFFFFFFFF},       {"offset past the file", kEntry + 4, 1000},
      {"offset wraps", kEntry + 4, 0xFFFFFFF0}, {"size past the file", kEntry + 8, 25},
      {"size too small", kEntry + 8, 20},  {"size huge", kEntry + 8, 0xFFFFFFFF},
      {"odd width", kMovie + 4, 63},       {"zero height", kMovie + 8, 0},
      {"width too large", kMovie + 4, 8192}, {"no frames", kMovie + 12, 0},
      {"frames huge", kMovie + 12, 0xFFFFFFFF}, {"zero time count", kMovie + 16, 0},
      {"zero time unit", kMovie + 20, 0},
  };
  for (const auto& c : cases) {
    // Each case damages a new copy, so a refusal has a single cause.
    std::vector<uint8_t> b = good;
    if (c.nAt == SIZE_MAX) b.resize(c.uValue);
    else Poke(b, c.nAt, c.uValue);
    const char* pszReason = nullptr;
    EXPECT_FALSE(moviekit::CheckPack(b.data(), b.size(), &pszReason)) << c.pszCase;
    EXPECT_NE(pszReason, nullptr) << c.pszCase;
    EXPECT_FALSE(moviekit::FindMovie(b.data(), b.size(), 7, nullptr)) << c.pszCase;
  }
}

class MovieKitTest : public MovieFixture {};

TEST_F(MovieKitTest, BindCompletesWithStatusTwoOrFailsWithSix) {
  moviekit::Binder* pBinder = moviekit::CreateBinder();
  // With three polls the bind stays unfinished through two ExecuteFileSystem calls and settles on
  // the third.
  moviekitsim::SetBindPolls(3);
  const moviekit::BindId good = moviekit::BindPack(pBinder, "target\\DATA20.PAC");
  const moviekit::BindId missing = moviekit::BindPack(pBinder, "target\\NONE.PAC");
  for (int i = 0; i < 2; ++i) {
    moviekit::ExecuteFileSystem();
    EXPECT_EQ(moviekit::GetBindStatus(good), moviekit::kBindBinding);
  }
  moviekit::ExecuteFileSystem();
  EXPECT_EQ(moviekit::GetBindStatus(good), moviekit::kBindComplete);
  EXPECT_EQ(moviekit::GetBindStatus(missing), moviekit::kBindError);
  moviekitsim::SetBindFails(true);
  moviekitsim::SetBindPolls(1);
  const moviekit::BindId failed = moviekit::BindPack(pBinder, "target\\DATA20.PAC");
  moviekit::ExecuteFileSystem();
  EXPECT_EQ(moviekit::GetBindStatus(failed), moviekit::kBindError);
  // A pack that is no pack fails too.
  WritePack({'O', 'M', 'V', 'P', 1, 0, 0, 0, 9, 0, 0, 0});
  // With the scripted failure off, the error has to come from the file itself: 12 bytes, less than
  // the 16-byte header.
  moviekitsim::SetBindFails(false);
  const moviekit::BindId bad = moviekit::BindPack(pBinder, "target/DATA20.PAC");
  moviekit::ExecuteFileSystem();
  EXPECT_EQ(moviekit::GetBindStatus(bad), moviekit::kBindError);
  EXPECT_EQ(moviekit::BindPack(nullptr, "x"), moviekit::kNoBind);
  // No bind is released one by one; destroying the binder brings the bind count to 0.
  moviekit::DestroyBinder(pBinder);
  EXPECT_EQ(moviekitsim::Get().nBinds, 0);
  EXPECT_EQ(moviekitsim::Get().nBinders, 0);
}

TEST_F(MovieKitTest, PlayerPreparesPlaysItsFramesByVirtualTimeAndEnds) {
  moviekit::Binder* pBinder = moviekit::CreateBinder();
  const moviekit::BindId id = moviekit::BindPack(pBinder, "target\\DATA20.PAC");
  moviekit::ExecuteFileSystem();
  ASSERT_EQ(moviekit::GetBindStatus(id), moviekit::kBindComplete);
  moviekit::Player* p = moviekit::CreatePlayer();
  moviekit::SetContent(p, pBinder, 2);
  moviekit::Prepare(p);
  // The first status is read before any ExecuteMain: Prepare alone gives 1, and each pass then
  // moves one step.
  std::vector<int32_t> statuses{moviekit::GetStatus(p)};
  for (int i = 0; i < 3; ++i) {
    moviekit::ExecuteMain(p);
    statuses.push_back(moviekit::GetStatus(p));
  }
  EXPECT_EQ(statuses, (std::vector<int32_t>{1, 2, 3, 4}));
  moviekit::FrameInfo frame;
  EXPECT_FALSE(moviekit::GetFrame(p, &frame));
  moviekit::Start(p);
  EXPECT_EQ(moviekit::GetStatus(p), moviekit::kStatusPlaying);
  ASSERT_TRUE(moviekit::GetFrame(p, &frame));
  EXPECT_EQ(frame.nFrame, 0);
  // U and V have half the width and half the height of Y, so 64 x 32 needs 32 x 16 bytes for each.
  std::vector<uint8_t> y(64 * 32), u(32 * 16), v(32 * 16);
  const moviekit::Planes planes{y.data(), 64, u.data(), 32, v.data(), 32};
  EXPECT_TRUE(moviekit::CopyFrame(p, frame, planes));
  moviekit::ReleaseFrame(p, frame);
  EXPECT_EQ(y[5 * 64 + 3], moviekit::PatternY(0, 3, 5));
  EXPECT_FALSE(moviekit::GetFrame(p, &frame));  // frame 0 was released, frame 1 is not due
  moviekitsim::AdvanceClock(100000);             // 0.1 s: frame 3
  // Frames 1 and 2 are passed over, not queued: GetFrame gives the frame due now.
  ASSERT_TRUE(moviekit::GetFrame(p, &frame));
  EXPECT_EQ(frame.nFrame, 3);
  EXPECT_TRUE(moviekit::IsFrameOnTime(p, frame));
  moviekit::ReleaseFrame(p, frame);
  // Paused time does not count.
  moviekit::Pause(p, true);
  // Five seconds is longer than this one-second movie, so if they counted, the next ExecuteMain
  // would end playback.
  moviekitsim::AdvanceClock(5000000);
  moviekit::ExecuteMain(p);
  EXPECT_EQ(moviekit::GetStatus(p), moviekit::kStatusPlaying);
  moviekit::Pause(p, false);
  uint64_t uCount = 0, uUnit = 0;
  moviekit::GetTime(p, &uCount, &uUnit);
  // Multiplying before dividing keeps the part of a second that integer division would drop.
  EXPECT_EQ(uCount * 1000 / uUnit, 100u);
  moviekitsim::AdvanceClock(900000);  // 1 s: the 30 frames are shown
  moviekit::ExecuteMain(p);
  EXPECT_EQ(moviekit::GetStatus(p), moviekit::kStatusPlayEnd);
  moviekit::Stop(p);
  EXPECT_EQ(moviekit::GetStatus(p), moviekit::kStatusStop);
  moviekit::DestroyPlayer(p);
  moviekit::DestroyBinder(pBinder);
}

TEST_F(MovieKitTest, UnknownOrScriptedContentEndsInError) {
  moviekit::Binder* pBinder = moviekit::CreateBinder();
  moviekit::BindPack(pBinder, "target\\DATA20.PAC");
  moviekit::ExecuteFileSystem();
  // Content 1 is in the pack but scripted to fail, while 99 and -1 are not in it; all three show
  // the same error status after one ExecuteMain.
  moviekitsim::SetFailingContent(1);
  for (int32_t nContent : {99, -1, 1}) {
    moviekit::Player* p = moviekit::CreatePlayer();
    moviekit::SetContent(p, pBinder, nContent);
    moviekit::Prepare(p);
    moviekit::ExecuteMain(p);
    EXPECT_EQ(moviekit::GetStatus(p), moviekit::kStatusError) << nContent;
    moviekit::DestroyPlayer(p);
  }
  // No binder: nothing to play.
  moviekit::Player* p = moviekit::CreatePlayer();
  moviekit::SetContent(p, nullptr, 0);
  moviekit::Prepare(p);
  moviekit::ExecuteMain(p);
  EXPECT_EQ(moviekit::GetStatus(p), moviekit::kStatusError);
  moviekit::DestroyPlayer(p);
  moviekit::DestroyBinder(pBinder);
  EXPECT_EQ(moviekitsim::Get().nPlayers, 0);
}

}  // namespace
