/*
 * Checks frame timing, the bounded step delta, the seconds clock, the countdown and count-up
 * timer, the elapsed timer and the time text. Most cases build their own timer and drive it by
 * hand, so they share nothing. The step delta and counter cases use the process-wide CGlobalTimer
 * instead; the first of them overwrites its fields and must put them back. Real sleeps appear
 * where a tick or reading has to see time pass.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <limits>
#include <thread>

#include "core/Clock.h"
#include "core/StepDelta.h"
#include "win32/misc.h"

namespace {

using ORV::CGlobalTimer;
using ORV::Util::CTimer;

// A tick that measured a non-zero frame.
void TickAfterSleep(CGlobalTimer& timer) {
  // Without the sleep two ticks could read the same clock value and give a zero delta, and the
  // scale comparisons would then pass for any factor. The ASSERT leaves only this helper; the
  // calling test carries on.
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
  timer.Tick();
  ASSERT_GT(timer.m_fFrameDelta, 0.0f);
}

TEST(GlobalTimer, TimeScaleLastsOneFrameAndIsFloored) {
  CGlobalTimer timer;
  // Zero, a negative and a positive value under the floor all end up as 0.0001.
  for (const float fAsk : {0.0f, -3.0f, 0.00005f}) {
    timer.SetTimeScale(fAsk);
    TickAfterSleep(timer);
    EXPECT_FLOAT_EQ(timer.GetFrameDelta(), timer.m_fFrameDelta * 0.0001f) << fAsk;
    // No new request was made before this tick, so the delta must be back to the unscaled one.
    TickAfterSleep(timer);
    EXPECT_FLOAT_EQ(timer.GetFrameDelta(), timer.m_fFrameDelta) << fAsk;
  }
  timer.SetTimeScale(0.5f);
  TickAfterSleep(timer);
  EXPECT_FLOAT_EQ(timer.GetFrameDelta(), timer.m_fFrameDelta * 0.5f);
  // Three asks with two ticks each, plus the last one: 3 * 2 + 1 = 7.
  EXPECT_EQ(timer.m_nFrameCount, 7u);
}

// The frame time is the clock as the last tick read it: it stands still between ticks while
// the live time runs on.
TEST(GlobalTimer, FrameTimeIsTheClockAtTheLastTick) {
  CGlobalTimer timer;
  TickAfterSleep(timer);
  const double t0 = timer.GetFrameTime();
  EXPECT_GT(t0, 0.0);
  EXPECT_LE(t0, timer.GetTime());
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
  EXPECT_EQ(timer.GetFrameTime(), t0);
  EXPECT_GT(timer.GetTime(), t0);
  TickAfterSleep(timer);
  EXPECT_GT(timer.GetFrameTime(), t0);
  EXPECT_NEAR(timer.GetFrameTime() - t0, timer.m_dFrameDelta, 1e-9);
}

TEST(GlobalTimer, LockDropsNewRequestsButNotOneAlreadyMade) {
  CGlobalTimer timer;
  timer.SetTimeScale(0.25f);
  timer.m_bScaleLock = true;
  // The 0.25 asked for before the lock is still waiting for its tick; this 0.75 must not replace
  // it.
  timer.SetTimeScale(0.75f);
  TickAfterSleep(timer);
  EXPECT_FLOAT_EQ(timer.GetFrameDelta(), timer.m_fFrameDelta * 0.25f);
  // Dropped by the lock, and the 0.25 was used up by the previous tick, so the next frame runs
  // unscaled.
  timer.SetTimeScale(0.5f);
  TickAfterSleep(timer);
  EXPECT_FLOAT_EQ(timer.GetFrameDelta(), timer.m_fFrameDelta);
  timer.ResetTimeScale();
  EXPECT_TRUE(timer.m_bScaleLock);  // not touched by the reset
}

TEST(GlobalTimer, PauseReadsZeroEvenWhenScaledUntilResetTimeScale) {
  CGlobalTimer timer;
  timer.SetTimeScale(0.5f);
  TickAfterSleep(timer);
  timer.Pause();
  EXPECT_EQ(timer.GetFrameDelta(), 0.0f);
  // The tick still measures a real m_fFrameDelta while paused, as the helper asserts; only
  // GetFrameDelta reads zero.
  TickAfterSleep(timer);
  EXPECT_EQ(timer.GetFrameDelta(), 0.0f);
  timer.ResetTimeScale();
  EXPECT_FALSE(timer.m_bPaused);
  EXPECT_FLOAT_EQ(timer.GetFrameDelta(), timer.m_fFrameDelta);
}

TEST(StepDelta, IsBoundedAndKeepsA60HzFrame) {
  const float fNan = std::numeric_limits<float>::quiet_NaN();
  const float fInf = std::numeric_limits<float>::infinity();
  const struct {
    float fIn, fOut;
  } kCases[] = {{1.0f / 60.0f, 1.0f / 60.0f}, {0.05f, 0.05f}, {0.1f, 0.1f}, {0.25f, 0.1f}, {1.0f, 0.1f},
                {5.0f, 0.1f},                {0.0f, 0.0f},   {-1.0f, 0.0f}, {fNan, 0.0f}, {fInf, 0.0f}, {-fInf, 0.0f}};
  // The comparison is exact: values from 0 to 0.1 pass through unchanged. Positive infinity gives
  // 0, not the upper bound.
  for (const auto& c : kCases) EXPECT_EQ(ORV::ClampStepDelta(c.fIn), c.fOut) << c.fIn;
  EXPECT_EQ(ORV::kMaxStepDelta, 0.1f);
  // The global clock's delta, bounded: a stalled frame, and a paused clock.
  CGlobalTimer& clock = CGlobalTimer::GetInstance();
  // A full copy of the shared clock, put back at the end because other tests read the same
  // instance.
  const CGlobalTimer saved = clock;
  clock.m_bPaused = false;
  // With no scale and no pause, GetFrameDelta returns the m_fFrameDelta written below.
  clock.m_abScaled[0] = false;
  clock.m_fFrameDelta = 1.0f;
  EXPECT_EQ(clock.GetFrameDelta(), 1.0f);
  EXPECT_EQ(ORV::GetStepDelta(), ORV::kMaxStepDelta);
  clock.m_fFrameDelta = 1.0f / 60.0f;
  EXPECT_EQ(ORV::GetStepDelta(), 1.0f / 60.0f);
  clock.Pause();
  EXPECT_EQ(ORV::GetStepDelta(), 0.0f);
  clock = saved;
}

TEST(GlobalTimer, TimeAndMarkFollowTheCounter) {
  CGlobalTimer& timer = CGlobalTimer::GetInstance();
  // Each reading lies between the monotonic clock's readings around it (however long the machine
  // took between them): no bound on the time a step takes.
  using Wall = std::chrono::steady_clock;
  const auto w0 = Wall::now();
  const double t0 = timer.GetTime();
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const double t1 = timer.GetTime();
  // The wall interval opens before t0 and closes after t1, so it must be at least as long as t1 -
  // t0, give or take the 1 ms allowed below.
  const double fWall = std::chrono::duration<double>(Wall::now() - w0).count();
  EXPECT_GE(t1 - t0, 0.004);
  EXPECT_LE(t1 - t0, fWall + 0.001);
  const double tBefore = timer.GetTime();
  // Readings of 2.0004 s and 2.0006 s around the call would allow 1999.4 to 2001.6, so 2000 or
  // 2001 ms passes.
  const int32_t nMs = timer.GetTimeMs();
  const double tAfter = timer.GetTime();
  EXPECT_GE(nMs, tBefore * 1000.0 - 1.0);
  EXPECT_LE(nMs, tAfter * 1000.0 + 1.0);
  const auto w1 = Wall::now();
  timer.m_dMarkTime = timer.GetTime();
  const double fSince = timer.GetTimeSinceMark();
  const double fWallSince = std::chrono::duration<double>(Wall::now() - w1).count();
  EXPECT_GE(fSince, 0.0);
  EXPECT_LE(fSince, fWallSince + 0.001);
  EXPECT_EQ(timer.GetFrameRate(), 0.0f);  // no render context in this test
}

TEST(SecondsClock, IsTheTickCountInSeconds) {
  // Between the tick counts read before and after it, however long the machine took between them.
  const double fBefore = GetTickCount() * 0.001;
  const double fSeconds = GetTickSeconds();
  const double fAfter = GetTickCount() * 0.001;
  EXPECT_GE(fSeconds, fBefore);
  EXPECT_LE(fSeconds, fAfter);
}

TEST(Timer, NewTimerCountsUpAndDoesNotRun) {
  CTimer timer;
  EXPECT_EQ(timer.GetFlags(), 2u);
  EXPECT_EQ(timer.GetTime(), 0.0f);
  // Update returns the flag word, and a timer that is not running ignores the step.
  EXPECT_EQ(timer.Update(1.0f), 2u);
  EXPECT_EQ(timer.GetTime(), 0.0f);
}

TEST(Timer, CountdownStopsAtExactlyZero) {
  CTimer timer;
  timer.Start(1.0f, 1);
  EXPECT_TRUE(timer.IsRunning());
  EXPECT_FALSE(timer.IsCountingUp());
  // Steps of 0.4 from 1.0 give 0.6 and 0.2; the third would reach -0.2 and is held at zero.
  const float aExpected[] = {0.6f, 0.2f, 0.0f};
  for (float f : aExpected) {
    timer.Update(0.4f);
    EXPECT_FLOAT_EQ(timer.GetTime(), f);
  }
  EXPECT_EQ(timer.GetTime(), 0.0f);
  EXPECT_TRUE(timer.IsStopped());
  EXPECT_EQ(timer.Update(0.4f), 0u);
  EXPECT_EQ(timer.GetTime(), 0.0f);
  // The start time survives the countdown and is copied along with the flags.
  CTimer copy(timer);
  EXPECT_EQ(copy.GetStartTime(), 1.0f);
  EXPECT_EQ(copy.GetFlags(), timer.GetFlags());
}

TEST(Timer, PausedIgnoresUpdatesAndRestartClearsThePause) {
  CTimer timer;
  timer.StartCountUp(1);
  timer.Update(0.5f);
  timer.Pause();
  timer.Update(0.5f);
  EXPECT_FLOAT_EQ(timer.GetTime(), 0.5f);
  timer.Restart(1);
  EXPECT_FALSE(timer.IsPaused());
  EXPECT_EQ(timer.GetTime(), 0.0f);
  timer.Update(0.25f);
  EXPECT_FLOAT_EQ(timer.GetTime(), 0.25f);

  // A second argument of 0 stores the start time but leaves the timer stopped.
  timer.Start(3.0f, 0);
  EXPECT_TRUE(timer.IsStopped());
  timer.Update(1.0f);
  timer.Resume();
  timer.Update(1.0f);
  timer.Restart(1);  // counting down: back to the start time
  EXPECT_EQ(timer.GetTime(), 3.0f);
  timer.Stop();
  EXPECT_TRUE(timer.IsStopped());
}

TEST(ElapsedTimer, LabelsAreBoundedAndReportsPrintNothing) {
  ORV::Util::COrv7ElapsedTimer timer("\t");
  EXPECT_EQ(timer.m_nFlags, 1u);
  EXPECT_STREQ(timer.m_szLabel, "\t");
  EXPECT_STREQ(timer.m_szLineEnd, "\n");
  // The 32 characters are cut to 15, and strlen also shows that the terminator is in place.
  timer.SetLabel("a label much longer than fifteen");
  EXPECT_EQ(std::strlen(timer.m_szLabel), 15u);
  timer.SetVerbose(true);
  timer.SetEnabled(false);
  // Enabled is bit 1, set by the constructor and now cleared; verbose is bit 2.
  EXPECT_EQ(timer.m_nFlags, 2u);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  timer.Report("Load");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_GE(timer.GetElapsed(), 0.0);
}

TEST(TimeText, MinutesSecondsHundredths) {
  char sz[16];
  const struct {
    float fSeconds;
    const char* pszText;
  } aCases[] = {{125.37f, "02'05'37"}, {0.0f, "00'00'00"}, {59.999f, "00'59'99"}, {600.5f, "10'00'50"}};
  for (const auto& c : aCases) {
    ORV::Util::FormatMinutesSeconds(sz, sizeof(sz), c.fSeconds);
    EXPECT_STREQ(sz, c.pszText) << c.fSeconds;
  }
  int32_t nMin = -1, nSec = -1;
  // A null output pointer skips that part.
  ORV::Util::SplitMinutesSeconds(125.37f, &nMin, &nSec, nullptr);
  EXPECT_EQ(nMin, 2);
  EXPECT_EQ(nSec, 5);
  ORV::Util::ClockRecord record;
  // The non-zero fill shows that ReadClockRecord itself writes the zeros.
  std::memset(&record, 0x55, sizeof(record));
  ORV::Util::ReadClockRecord(&record);
  for (int32_t n : record.m_anField) EXPECT_EQ(n, 0);
}

}  // namespace
