// The end-credits controller: the layout of the credits record, the scroll, hold and fade, the
// visible window and bad records.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/Clock.h"
#include "ui/UICtrlEndCredits.h"
#include "ui/UIManager.h"
#include "ui/UiTestPackages.h"
#include "ui/UiTestTexts.h"

namespace {

using uitest::Bytes;

// Each test builds a credits record from such lines, loads it in a package, starts the credits
// with message 2600 and steps Update, checking the controller's fields directly. A line names a
// run of the id table, nCount entries from index nFirst, and not the texts themselves.
struct Line {
  int32_t nFirst, nCount;
  uint8_t uFlag;  // the flag byte of column 0
};
// Scroll, hold, fade and resume are in seconds. Tests fill this by position, so Timing{-40}
// changes only the line height and the order of the fields matters.
struct Timing {
  int32_t nMinHeight = 40, nScroll = 2, nHold = 1, nFade = 1, nResume = 1, nSlow = 4, nFast = 16;
};

// The header takes 40 bytes: the tag, then nine 32-bit values with the id count at byte 4 and the
// line count at byte 8. Twelve bytes per line and four per id follow, so one line with one id
// makes 56 bytes. The bad-record test patches these offsets.
Bytes Record(const std::vector<Line>& lines, const std::vector<int32_t>& ids, const Timing& t = {}) {
  Bytes b = {'C', 'P', 'M', 0};
  for (int32_t v : {int32_t(ids.size()), int32_t(lines.size()), t.nMinHeight, t.nScroll, t.nHold, t.nFade, t.nResume,
                    t.nSlow, t.nFast})
    uitest::Put32(b, uint32_t(v));
  for (const Line& l : lines) {
    uitest::Put32(b, uint32_t(l.nFirst));
    uitest::Put32(b, uint32_t(l.nCount));
    for (uint8_t f : {l.uFlag, uint8_t(1), uint8_t(1), uint8_t(1)}) b.push_back(f);
  }
  for (int32_t id : ids) uitest::Put32(b, uint32_t(id));
  return b;
}

class UICtrlEndCreditsTest : public ::testing::Test {
protected:
  // The frame delta lives in a global timer, so it is saved here and restored in TearDown. Fixing
  // it at 1/60 is what lets the tests count frames as time.
  void SetUp() override {
    m_fSavedDelta = ORV::CGlobalTimer::GetInstance().m_fFrameDelta;
    ORV::CGlobalTimer::GetInstance().m_fFrameDelta = 1.0f / 60.0f;
    ui.Initialize(1);
  }
  void TearDown() override {
    // The manager is finalized before the package it loaded its data from is released.
    ui.Finalize();
    m_pkg.reset();
    ORV::CGlobalTimer::GetInstance().m_fFrameDelta = m_fSavedDelta;
    UiScrollInputs[0] = UiScrollInputs[1] = 0.0f;
  }
  // Loads the credits package and creates the controller.
  void Load(const Bytes& record) {
    std::vector<uitest::TextEntry> entries;
    // Eight texts exist, so ids 0 to 7 are valid and the 9 used below lies past the table.
    for (int i = 0; i < 8; ++i) entries.push_back({"CR" + std::to_string(i), {u"Name"}});
    const Bytes table = uitest::TextTable(0, {"JP"}, entries);
    m_pkg = std::make_unique<uitest::LoadedPackage>(
        uitest::Package({uitest::Package({uitest::Item(record), uitest::Item({1}), uitest::Item(table)})}));
    ASSERT_TRUE(m_pkg->ok);
    ASSERT_EQ(ui.LoadUIData(&m_pkg->node, 0), 1);
    ASSERT_NE(ui.GetDataManager().GetEndCreditsData(), nullptr);
    ctrl = static_cast<COrv7UICtrlEndCredits*>(ui.CreateCtrl(11));
    ASSERT_NE(ctrl, nullptr);
    // The test loads this movie itself, to have a sender for the messages.
    m_uMovie = ui.LoadMovie(ui.GetMovieId(11), 0, nullptr, 0);
  }
  int32_t Send(int32_t nMessage) {
    // The preset -7 comes back when a message writes no answer.
    SUIMovieValue answer{-7};
    ui.DispatchMovieMessage(m_uMovie, nMessage, &answer, 0, nullptr);
    return answer.nValue;
  }
  // 2600, then the frames until the credits run.
  void Start() {
    // The message alone does not start the credits; two Updates lead to kRunning. A failed ASSERT
    // here leaves only this helper, and the calling test goes on.
    Send(2600);
    ctrl->Update();
    ctrl->Update();
    ASSERT_EQ(ctrl->m_nState, COrv7UICtrlEndCredits::kRunning);
  }
  // Positions come in pairs per text id: the offset, then the height.
  float Offset(int32_t nId) const { return ctrl->m_pfPositions[nId * 2]; }
  COrv7UIManager ui;
  COrv7UICtrlEndCredits* ctrl = nullptr;
  std::unique_ptr<uitest::LoadedPackage> m_pkg;
  uint32_t m_uMovie = 0;
  float m_fSavedDelta = 0.0f;
};

TEST_F(UICtrlEndCreditsTest, LinesWithoutTheirFlagTakeNoSpace) {
  // Line 1 is off in column 0; line 3 has no texts and still takes the minimum height; id 9
  // lies past the table and is not placed.
  Load(Record({{0, 1, 1}, {1, 1, 0}, {2, 2, 1}, {4, 0, 1}, {4, 1, 1}}, {0, 1, 2, 9, 3}));
  Start();
  const float H = 720.0f;
  EXPECT_EQ(Offset(0), H);
  EXPECT_EQ(Offset(1), 0.0f);
  EXPECT_EQ(Offset(2), H + 40.0f);
  EXPECT_EQ(Offset(3), H + 120.0f);
  EXPECT_EQ(ctrl->m_fEndPosition, H * 0.5f + 160.0f);
  EXPECT_EQ(ctrl->m_fSpeed, ctrl->m_fEndPosition / 2.0f);
}

TEST_F(UICtrlEndCreditsTest, ScrollHoldAndFadeAt60Hz) {
  Load(Record({{0, 1, 1}, {1, 1, 1}}, {0, 1}));
  Start();
  EXPECT_EQ(Send(2601), 0);
  int32_t nFrames = 0;
  // The frame limit turns a phase that never ends into a failed check and not a hang.
  while (ctrl->m_nPhase == COrv7UICtrlEndCredits::kAuto && nFrames < 1000) {
    ctrl->Update();
    ++nFrames;
  }
  // Two seconds of scrolling, then one held at the end.
  EXPECT_NEAR(nFrames, 180, 2);
  EXPECT_EQ(ctrl->m_fScroll, ctrl->m_fEndPosition);
  EXPECT_EQ(ctrl->m_nPhase, COrv7UICtrlEndCredits::kFadingOut);
  // Half of the 60 fade frames, so alpha is near 0.5. The loop below allows 40 frames for the 30
  // that remain.
  for (int i = 0; i < 30; ++i) ctrl->Update();
  EXPECT_NEAR(ctrl->m_fAlpha, 0.5f, 0.02f);
  for (int i = 0; i < 40 && ctrl->m_nState == COrv7UICtrlEndCredits::kRunning; ++i) ctrl->Update();
  EXPECT_EQ(ctrl->m_nState, COrv7UICtrlEndCredits::kFinished);
  EXPECT_EQ(ctrl->m_fAlpha, 0.0f);
  EXPECT_EQ(Send(2601), 1);
}

TEST_F(UICtrlEndCreditsTest, OnlyTextsWithinTheMarginOfTheWindowAreDrawn) {
  Load(Record({{0, 1, 1}, {1, 1, 1}}, {0, 1}));
  Start();
  // Text 0 lies 200 below the window's bottom edge with a height of 10; text 1 above the top.
  ctrl->m_pfPositions[0] = 920.0f, ctrl->m_pfPositions[1] = 10.0f;
  ctrl->m_pfPositions[2] = -200.0f, ctrl->m_pfPositions[3] = 10.0f;
  // A text is placed at its offset minus the scroll. Text 0 at 920 - 100 = 820 is just within the
  // margin of 100 below 720, and at 821 it is out. Text 1 at -200 + 100 = -100 is just in, and at
  // -101 it is out.
  const struct {
    float fScroll;
    int32_t nDrawn;
  } cases[] = {{99.0f, 0}, {100.0f, 1}, {-100.0f, 1}, {-99.0f, 0}, {-101.0f, 1}};
  for (const auto& c : cases) {
    ctrl->m_fScroll = c.fScroll;
    // For positive scrolls text 1 is moved far away, so only text 0 can count. For negative ones
    // text 0 is itself beyond the bottom margin.
    ctrl->m_pfPositions[2] = c.fScroll < 0.0f ? -200.0f : -10000.0f;
    ctrl->Draw(nullptr);
    EXPECT_EQ(ctrl->m_nDrawnTexts, c.nDrawn) << c.fScroll;
  }
  COrv7UIDrawContext context;
  ctrl->m_fScroll = 100.0f;
  ctrl->Draw(&context);
  EXPECT_EQ(ctrl->m_nDrawnTexts, 1);
  // Nothing is drawn once the credits are finished.
  Send(2603);
  ctrl->Draw(nullptr);
  EXPECT_EQ(ctrl->m_nDrawnTexts, 0);
}

TEST_F(UICtrlEndCreditsTest, SkipEndsAtOnceAndZeroTimesEndTheirPhase) {
  Load(Record({{0, 1, 1}}, {0}, Timing{40, 0, 0, 0, 1, 4, 16}));
  Start();
  ctrl->Update();  // scroll time 0: at the end at once, hold 0: fading
  EXPECT_EQ(ctrl->m_fScroll, ctrl->m_fEndPosition);
  EXPECT_EQ(ctrl->m_nPhase, COrv7UICtrlEndCredits::kFadingOut);
  ctrl->Update();  // fade time 0: finished, nothing divided by it
  EXPECT_EQ(ctrl->m_nState, COrv7UICtrlEndCredits::kFinished);
  EXPECT_EQ(ctrl->m_fAlpha, 0.0f);
  Start();
  // Skipping writes no answer, so the preset -7 returns. The Start before it shows that finished
  // credits can run again.
  EXPECT_EQ(Send(2603), -7);
  EXPECT_EQ(ctrl->m_nState, COrv7UICtrlEndCredits::kFinished);
  // With the flag cleared, 2603 leaves the credits running. The flag keeps its value through
  // Start.
  ctrl->m_bSkipAllowed = 0;
  Start();
  Send(2603);
  EXPECT_EQ(ctrl->m_nState, COrv7UICtrlEndCredits::kRunning);
}

TEST_F(UICtrlEndCreditsTest, ManualScrollPushesBackAndResumes) {
  Load(Record({{0, 1, 1}, {1, 1, 1}}, {0, 1}));
  Start();
  for (int i = 0; i < 60; ++i) ctrl->Update();
  const float fScroll = ctrl->m_fScroll;
  // The inputs add up to 1.25 and are capped at 1, which gives the fast speed of 16.
  UiScrollInputs[0] = 0.5f, UiScrollInputs[1] = 0.75f;  // at most 1: the fast speed
  ctrl->m_fScrollInput = 1.0f;
  ctrl->Update();
  EXPECT_EQ(ctrl->m_nPhase, COrv7UICtrlEndCredits::kManual);
  ctrl->m_fScrollInput = 2.0f;
  ctrl->Update();
  // The first Update still made its automatic step while switching to kManual, and its input moved
  // nothing. The second moved back by 2 * 16 = 32 and used up the input.
  EXPECT_NEAR(ctrl->m_fScroll, fScroll + ctrl->m_fSpeed / 60.0f - 32.0f, 0.01f);
  EXPECT_EQ(ctrl->m_fScrollInput, 0.0f);
  int32_t nFrames = 0;
  while (ctrl->m_nPhase == COrv7UICtrlEndCredits::kManual && nFrames < 200) {
    ctrl->Update();
    ++nFrames;
  }
  // One second without input, 60 frames, returns the scroll to automatic.
  EXPECT_NEAR(nFrames, 60, 1);
  // Negative input scrolls forward. It is given twice because the first Update only switches back
  // to kManual and the second does the push.
  ctrl->m_fScrollInput = -100000.0f;  // pushed past the end: held there
  ctrl->Update();
  ctrl->m_fScrollInput = -100000.0f;
  ctrl->Update();
  EXPECT_EQ(ctrl->m_fScroll, ctrl->m_fEndPosition);
}

TEST_F(UICtrlEndCreditsTest, BadRecordsFailTheLayoutAndLeaveNothing) {
  Bytes shortHeader = Record({}, {});
  // One byte short of the 40-byte header.
  shortHeader.resize(39);
  Bytes linesPastEnd = Record({{0, 1, 1}}, {0});
  // Cuts the last byte of the only id, so the tables no longer fit in the record.
  linesPastEnd.resize(linesPastEnd.size() - 1);
  Bytes negativeLines = Record({}, {});
  // Makes the line count -1.
  negativeLines[8] = 0xFF, negativeLines[9] = 0xFF, negativeLines[10] = 0xFF, negativeLines[11] = 0xFF;
  Bytes hugeIds = Record({}, {});
  // Makes the id count 0x7FFFFFFF, whose size in bytes does not fit in 32 bits.
  hugeIds[4] = 0xFF, hugeIds[5] = 0xFF, hugeIds[6] = 0xFF, hugeIds[7] = 0x7F;
  const Bytes cases[] = {shortHeader,
                         linesPastEnd,
                         negativeLines,
                         hugeIds,
                         Record({{0, 2, 1}}, {0}),             // a line's texts past the id table
                         Record({{-1, 1, 1}}, {0}),            // negative first index
                         Record({{0, 1, 1}, {0, -1, 1}}, {0}),  // negative count
                         Record({{0x7FFFFFFF, 2, 1}}, {0}),     // first + count overflows
                         Record({{0, 1, 1}}, {0}, Timing{-40})};  // negative line height
  for (const Bytes& b : cases) {
    // A fresh manager for each record, so no controller or layout carries over from the case
    // before.
    ui.Finalize();
    ui.Initialize(1);
    Load(b);
    Send(2600);
    ctrl->Update();
    EXPECT_EQ(ctrl->m_nState, COrv7UICtrlEndCredits::kIdle);
    // A failed layout answers 1, the same as finished credits.
    EXPECT_EQ(Send(2601), 1);
    EXPECT_EQ(ctrl->m_pfPositions, nullptr);
    EXPECT_EQ(ctrl->m_bLayoutDone, 0);
    EXPECT_EQ(ctrl->Layout(1), -1);
    // Draw must cope with the missing positions array and count no texts.
    ctrl->Draw(nullptr);
    EXPECT_EQ(ctrl->m_nDrawnTexts, 0);
  }
}

TEST_F(UICtrlEndCreditsTest, NoDataMeansIdle) {
  ctrl = static_cast<COrv7UICtrlEndCredits*>(ui.CreateCtrl(11));
  ASSERT_NE(ctrl, nullptr);
  // Nothing was loaded and there is no movie to send 2600 from, so the start state is set by hand.
  ctrl->m_nState = COrv7UICtrlEndCredits::kStart;
  ctrl->Update();
  EXPECT_EQ(ctrl->m_nState, COrv7UICtrlEndCredits::kIdle);
  EXPECT_EQ(ctrl->Layout(1), -1);
}

}  // namespace
