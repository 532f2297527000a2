// The HUD display: message ageing, the mission timer and its beeps, the event-area warning and
// the tips.
#include <gtest/gtest.h>

#include "HudTestEnv.h"
#include "game/object/core/ObjBase.h"

namespace {

using hudtest::HudTest;

TEST_F(HudTest, AShortMessageVanishesOnTheSecondUpdateWithoutARepeat) {
  Display().RequestMessage(0, 0.0f);
  Display().Update(0.05f);
  EXPECT_EQ(Display().GetMessage(0), 0);
  Display().Update(0.05f);
  EXPECT_EQ(Display().GetMessage(0), COrv7HudDisplay::kNone);
  Display().RequestMessage(2, 3.0f);
  EXPECT_FLOAT_EQ(Display().GetMessageTime(1), 3.0f) << "a given time replaces the default";
}

TEST_F(HudTest, TheCountdownBeepsEachWholeSecondOfTheLastMinute) {
  const struct {
    float fFrom, fTo;
    int32_t nCue;  // -1: none
  } cases[] = {{5.3f, 4.2f, 43}, {15.3f, 14.2f, 44}, {65.5f, 64.5f, -1}, {5.3f, 5.1f, -1}, {9.5f, 7.5f, -1}};
  for (const auto& c : cases) {
    hud->Start();
    sound.cues.clear();
    control.m_fDisplayTime = c.fFrom;
    Display().Update(0.016f);
    EXPECT_TRUE(sound.cues.empty()) << c.fFrom;
    control.m_fDisplayTime = c.fTo;
    Display().Update(0.016f);
    if (c.nCue < 0) {
      EXPECT_TRUE(sound.cues.empty()) << c.fFrom << " -> " << c.fTo;
    } else {
      EXPECT_EQ(sound.cues, std::vector<int32_t>{c.nCue}) << c.fFrom << " -> " << c.fTo;
    }
    EXPECT_EQ(Display().m_nTimerState, 1);
    EXPECT_FLOAT_EQ(Display().m_fTimerValue, c.fTo);
  }
}

TEST_F(HudTest, TheTimerShowsOnlyTheLastTenMinutesAndPrefersARunningFourthTimer) {
  control.m_fDisplayTime = 700.0f;
  Display().Update(0.016f);
  EXPECT_EQ(Display().m_nTimerState, 0);
  control.m_fDisplayTime = 300.0f;
  control.m_aTimers[3] = MissionTimer{120.0f, 0.0f, 1u};
  Display().Update(0.016f);
  EXPECT_EQ(Display().m_nTimerState, 2);
  EXPECT_FLOAT_EQ(Display().m_fTimerValue, 120.0f);
  control.m_aTimers[3].fValue = 0.0f;
  Display().Update(0.016f);
  EXPECT_EQ(Display().m_nTimerState, 3) << "the fourth timer ran out";
  // Outside mission rules nothing is shown.
  hud->Start();
  COrv7PlayMode::Set(false, true, false);
  control.m_fDisplayTime = 30.0f;
  Display().Update(0.016f);
  EXPECT_EQ(Display().m_nTimerState, 0);
}

// The mission timer shows what the control's update leaves of its time limit: the time left, or
// the time run when the phase counts elapsed time.
TEST_F(HudTest, TheTimerShowsTheControlsTimeLimitAfterEachUpdate) {
  control.Reset();
  control.m_aTimers[2].StartCountdown(300.0f);
  control.Update(0.5f);
  Display().Update(0.016f);
  EXPECT_EQ(Display().m_nTimerState, 1);
  EXPECT_FLOAT_EQ(Display().m_fTimerValue, 299.5f);
  control.m_uPhaseFlags |= COrv7MissionControl::kElapsedDisplay;
  control.Update(0.5f);
  Display().Update(0.016f);
  EXPECT_FLOAT_EQ(Display().m_fTimerValue, 1.0f);
}

TEST_F(HudTest, AnAreaObjectWithinEightyUnitsOfItsEdgeWarns) {
  ORV::COrv7ObjBase object;
  control.m_eventAreas.push_back({0.0f, 0.0f, 1000.0f, 1000.0f, 0.0f});
  control.m_areaObjects.push_back({&object, 0, 1});
  const struct {
    float fDistance;
    int32_t bWarns;
  } cases[] = {{79.0f, 1}, {80.0f, 0}, {300.0f, 0}};
  for (const auto& c : cases) {
    hud->Start();
    object.m_current.m_vPosition = {500.0f - c.fDistance, 0.0f, 0.0f, 1.0f};
    Display().UpdateAreaDistance();
    EXPECT_NEAR(Display().m_fAreaDistance, c.fDistance, 1e-3f);
    EXPECT_EQ(Display().m_bAreaWarning, c.bWarns) << c.fDistance;
    EXPECT_EQ(Display().m_nAreaIndex, 0);
  }
  // A rotated area: its corners turn with the angle.
  hud->Start();
  control.m_eventAreas[0] = {100.0f, 0.0f, 1000.0f, 200.0f, 1.5707964f};
  object.m_current.m_vPosition = {100.0f + 50.0f, 0.0f, 0.0f, 1.0f};
  Display().UpdateAreaDistance();
  EXPECT_NEAR(Display().m_fAreaDistance, 50.0f, 1e-2f);
  // An object that does not track its area, or none at all, gives no distance.
  hud->Start();
  control.m_areaObjects[0].bTracking = 0;
  Display().UpdateAreaDistance();
  EXPECT_EQ(Display().m_fAreaDistance, COrv7HudDisplay::kNoDistance);
}

TEST_F(HudTest, ATipOpensForOneSecondThenStaysShown) {
  Display().RequestMessage(12, 0.0f);
  ASSERT_EQ(Display().IsMessageLocked(), 1);
  Display().ShowTip(0);  // no tips table: entry value 1
  EXPECT_EQ(Display().IsMessageLocked(), 0);
  EXPECT_EQ(Display().m_bClassTwoHold, 1);
  EXPECT_EQ(hud->GetParameter().TestFlag(0x10000000u), 1);
  for (int i = 0; i < 5; ++i) Display().Update(0.25f);
  EXPECT_EQ(hud->GetParameter().TestFlag(0x10000000u), 0);
  EXPECT_EQ(hud->GetParameter().TestFlag(0x20000000u), 1);
  // The next class-2 request ends the hold and owns the message area again.
  Display().RequestMessage(13, 0.0f);
  EXPECT_EQ(Display().m_bClassTwoHold, 0);
  EXPECT_EQ(Display().GetMessage(2), 13);
  EXPECT_EQ(Display().IsMessageLocked(), 1);
}

TEST_F(HudTest, TheTipsScreenCountsWhileTheEventSequenceRuns) {
  hud->GetParameter().SetFlag(0x400000u);
  Display().Update(0.5f);
  EXPECT_EQ(Display().IsTipShownLongEnough(), 0);
  Display().Update(0.5f);
  EXPECT_EQ(Display().IsTipShownLongEnough(), 1);
  hud->GetParameter().ClearFlag(0x400000u);
  Display().Update(0.5f);
  EXPECT_EQ(Display().IsTipShownLongEnough(), 0);
  Display().SetTipText(12004);
  EXPECT_NE(Display().m_uTipsText, 0u);
}

}  // namespace
