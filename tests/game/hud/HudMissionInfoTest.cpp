// The mission-information banner and the button prompt.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "HudTestEnv.h"
#include "app/info/InfoTables.h"
#include "game/hud/HudButtonInput.h"
#include "ui/HudTextIds.h"

namespace {

using hudtest::HudTest;

// Steps the banner in 0.25 s frames and returns the seconds each notice kind stayed on.
std::vector<float> ShowTimes(COrv7HudMissionInfo& banner, float fDelta, int32_t nFrames) {
  // One entry per shown notice. A notice is told apart from the next by its kind alone, so two in
  // a row of the same kind would run together into one entry.
  std::vector<float> times;
  int32_t nKind = 0;
  for (int32_t i = 0; i < nFrames; ++i) {
    banner.Update(fDelta);
    // State 0 counts as kind 0, nothing on screen; otherwise entry 0 of the queue is the notice
    // being shown.
    const int32_t nNow = banner.GetState() == 0 ? 0 : banner.GetNotice(0).nKind;
    if (nNow != 0 && nNow != nKind) times.push_back(0.0f);
    // back() has an entry here, because the first non-zero kind differs from the starting 0 and
    // has just pushed one.
    if (nNow != 0) times.back() += fDelta;
    nKind = nNow;
  }
  return times;
}

TEST_F(HudTest, FiveNoticesShowFourOneAfterAnother) {
  COrv7HudMissionInfo& banner = Display().GetMissionInfo();
  // The queue holds four, so 105 is dropped and 104 stays last, at index 3.
  for (int32_t n = 101; n <= 105; ++n) hud->AddMissionInfo(n);
  ASSERT_EQ(banner.GetCount(), 4);
  EXPECT_EQ(banner.GetNotice(3).nKind, 104);
  // 200 frames of 0.25 s make 50 s, well past the 4 * 6 = 24 s the four notices need, so the queue
  // drains within the loop.
  const std::vector<float> times = ShowTimes(banner, 0.25f, 200);
  ASSERT_EQ(times.size(), 4u);
  // Each notice: 0.5 s in, 5 s held, 0.5 s out.
  for (float t : times) EXPECT_FLOAT_EQ(t, 6.0f);
  EXPECT_EQ(banner.GetCount(), 0);
  // One cue for each notice shown; the dropped fifth has none.
  EXPECT_EQ(sound.cues.size(), 4u);
}

TEST_F(HudTest, NoticeNumbersPickTheirColourSelector) {
  const struct {
    int32_t n;
    uint32_t uSelector;
  } cases[] = {{104, 2}, {126, 3}, {113, 0}, {103, 3}, {112, 2}};
  for (const auto& c : cases) {
    // Start empties the banner. Without it the earlier notices would still be queued and entry 0
    // would not be the one just added.
    hud->Start();
    hud->AddMissionInfo(c.n);
    const COrv7HudMissionInfo::Notice& n = Display().GetMissionInfo().GetNotice(0);
    EXPECT_EQ(n.uColour, c.uSelector) << c.n;
    EXPECT_EQ(n.uText, HudObjectiveTextId(c.n));
    EXPECT_EQ(n.bActive, 1);
  }
}

TEST_F(HudTest, TheSlideInPlaysTheCueOfItsSelector) {
  const struct {
    int32_t n;
    int32_t nCue;
  } cases[] = {{104, 0}, {126, 35}, {113, 35}};
  for (const auto& c : cases) {
    hud->Start();
    sound.cues.clear();
    hud->AddMissionInfo(c.n);
    // One short frame is enough, since the cue belongs to the beginning of the slide-in. Comparing
    // the whole list also shows that it plays once.
    Display().GetMissionInfo().Update(0.016f);
    EXPECT_EQ(sound.cues, std::vector<int32_t>{c.nCue}) << c.n;
  }
}

TEST_F(HudTest, AnObjectivesUpdateDropsTheWaitingNotices) {
  // Two records: update 7 (text 12, kind 2, flag 1) and update 8 (text 3, kind 3, flag 0).
  std::vector<uint8_t> blob(12 + 2 * 32, 0);
  // Writes four bytes at a byte offset. The header takes 12 bytes and a record 32, so the second
  // record begins at 12 + 32 = 44.
  auto put = [&](size_t at, int32_t v) { std::memcpy(&blob[at], &v, 4); };
  // The record count sits at offset 8 of the header.
  put(8, 2);
  put(12 + 4, 7);
  put(12 + 8, 12);
  put(12 + 16, 2);
  put(12 + 20, 1);
  put(44 + 4, 8);
  put(44 + 8, 3);
  put(44 + 16, 3);
  ORV::COrv7ObjectivesUpdateInformation::GetInstance().SetTable(blob.data(), blob.size());
  COrv7HudMissionInfo& banner = Display().GetMissionInfo();
  hud->AddMissionInfo(101);
  hud->AddMissionInfo(102);
  hud->AddMissionInfo(103);
  // 101 is at the front and stays; 102 and 103 are waiting and go. With the new notice the count
  // is 1 + 1 = 2.
  hud->AddObjectiveInfo(7);
  ASSERT_EQ(banner.GetCount(), 2);
  EXPECT_EQ(banner.GetNotice(0).nKind, 101);
  // The notice's own kind is 3 for an objectives update. The record's kind, 2, comes out as the
  // colour selector below, and its flag as bActive.
  EXPECT_EQ(banner.GetNotice(1).nKind, 3);
  EXPECT_EQ(banner.GetNotice(1).uText, HudObjectiveTextId(12));
  EXPECT_EQ(banner.GetNotice(1).uColour, 2u);
  EXPECT_EQ(banner.GetNotice(1).bActive, 1);
  // An update id without a record drops the waiting ones and adds nothing.
  hud->AddObjectiveInfo(99);
  EXPECT_EQ(banner.GetCount(), 1);
  hud->Start();
  hud->AddObjectiveInfo(8);
  ASSERT_EQ(banner.GetCount(), 1);
  // Record kind 3 gives selector 0, where kind 2 gave 2.
  EXPECT_EQ(banner.GetNotice(0).uColour, 0u);
  EXPECT_EQ(banner.GetNotice(0).bActive, 0);
  banner.Update(0.016f);
  EXPECT_TRUE(sound.cues.empty()) << "an inactive notice slides in silently";
  // The table is a singleton that outlives the test, while blob ends with it, so the table is
  // emptied here.
  ORV::COrv7ObjectivesUpdateInformation::GetInstance().SetTable(nullptr, 0);
}

TEST(HudMissionInfo, ASelectorOutsideTheFourPairsDrawsWithPairZero) {
  uint32_t b = 0, t = 0;
  COrv7HudMissionInfo::GetColourPair(COrv7HudMissionInfo::kObjectiveColourWord, &b, &t);
  EXPECT_EQ(b, 0xCC44EB84u);
  EXPECT_EQ(t, 0xFF6AE395u);
  COrv7HudMissionInfo::GetColourPair(3, &b, &t);
  EXPECT_EQ(b, 0xFF00FFFFu);
}

TEST(HudMissionInfo, OfflineResultNoticesUseLabelZero) {
  // There is no HudTest fixture here, so the test sets the global play mode itself instead of
  // relying on what ran before.
  COrv7PlayMode::Set(true, true, false);
  COrv7HudMissionInfo banner;
  banner.AddResultNotice();
  ASSERT_EQ(banner.GetCount(), 1);
  EXPECT_EQ(banner.GetNotice(0).nKind, 1);
  EXPECT_EQ(banner.GetNotice(0).uText, HudObjectiveTextId(0));
  // No Update has run yet, so this is the offset from which the slide-in starts.
  EXPECT_FLOAT_EQ(banner.GetOffset(), -324.0f);
}

TEST(HudButtonInput, AHoldTimeOfZeroFillsOnTheFirstUpdate) {
  COrv7HudButtonInput b;
  b.Init(5, 3, 0.0f);
  // A zero hold time becomes 0.0001 s, which keeps the ratio's division defined; the 0.016 s frame
  // then overshoots it and the ratio stops at 1.
  EXPECT_FLOAT_EQ(b.GetHoldTime(), 0.0001f);
  b.Start();
  b.Update(0.016f);
  EXPECT_FLOAT_EQ(b.GetRatio(), 1.0f);
  EXPECT_EQ(b.GetState(), COrv7HudButtonInput::kCompleted);
  EXPECT_EQ(b.IsVisible(), 1);
  // The completed state lasts until the next update, which hides the prompt and zeroes the gauge.
  b.Update(0.016f);
  EXPECT_EQ(b.GetState(), COrv7HudButtonInput::kIdle);
  EXPECT_EQ(b.IsVisible(), 0);
  EXPECT_FLOAT_EQ(b.GetRatio(), 0.0f);
}

TEST(HudButtonInput, TheGaugeFillsOverTheHoldTime) {
  COrv7HudButtonInput b;
  EXPECT_EQ(b.GetButton(), 10);
  b.SetRatioTime(0.0f);
  EXPECT_FLOAT_EQ(b.GetRatio(), 0.0f) << "no division by a zero hold time";
  b.Init(5, 3, 2.0f);
  b.Start();
  b.Update(0.5f);
  EXPECT_FLOAT_EQ(b.GetRatio(), 0.25f);
  EXPECT_EQ(b.GetState(), COrv7HudButtonInput::kHolding);
  // 9 s is cut to the hold time of 2 s, and reaching it completes the hold just as Update would.
  b.SetElapsed(9.0f);
  EXPECT_FLOAT_EQ(b.GetElapsed(), 2.0f);
  EXPECT_EQ(b.GetState(), COrv7HudButtonInput::kCompleted);
  // Even a step of 0 s leaves the completed state, so the 1 s step after it runs while idle.
  b.Update(0.0f);
  b.Update(1.0f);
  EXPECT_FLOAT_EQ(b.GetElapsed(), 0.0f) << "idle keeps the elapsed time at 0";
}

}  // namespace
