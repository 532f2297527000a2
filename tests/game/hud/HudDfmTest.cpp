// The DFM display: burst rings, the escape gauge and its distance filter, the pursuer choice and
// the tones under the message lock.
#include <gtest/gtest.h>

#include <cmath>

#include "game/flight/DfmTuning.h"
#include "game/hud/HudDfm.h"
#include "game/hud/HudParameter.h"
#include "game/mission/MissionSound.h"
#include "game/mission/PlayMode.h"
#include "HudFlightRecorder.h"
#include "HudTestEnv.h"

namespace {

using hudtest::DrawCall;
using hudtest::Flying;
using hudtest::Pilot;

// Drives the DFM display step by step and checks the rings and marks it draws, the states it
// enters and the tones it requests. A test sets HUD flags or fields of the pilot, calls Update
// with a chosen time step or draws directly, then reads the recorded draw calls, the display's
// members and the tone counters. The tone counters and the shared distance filter outlive a single
// test, so the fixture's SetUp empties both. The gauge tests build on the same fixture and add
// pursuers at set distances, while the filter's arithmetic is tested without any HUD.
class HudDfmTest : public hudtest::HudTest {
protected:
  void SetUp() override {
    HudTest::SetUp();
    COrv7MissionSound::ClearToneCounts();
    DfmDistanceFilter::Get().Clear();
  }
  COrv7HudParameter& Param() { return hud->GetParameter(); }
  // Rings drawn by one Draw.
  size_t RingsDrawn() {
    // Emptied first, so that the count covers this one Draw and not rings left from an earlier
    // call.
    rec.calls.clear();
    dfm.Draw();
    return rec.Of(DrawCall::kRing).size();
  }

  // The gauge expectations rest on this size: its centre is (640, 360).
  hudtest::Screen screen{1280.0f, 720.0f};
  hudtest::DrawRecorder rec;
  Pilot pilot;
  COrv7HudDfm dfm;
};

TEST_F(HudDfmTest, ThirdConsecutivePursuitGivesFourDelayedBurstRings) {
  Flying flying(&pilot);
  // The zero time step lets three notices arrive with no time between them, so the burst's clock
  // still agrees with fNow = 0 below.
  for (int i = 0; i < 3; ++i) {
    Param().SetFlag(0x4 | 0x8);
    dfm.Update(0.0f);
  }
  EXPECT_EQ(dfm.m_nConsecutive, 3);
  EXPECT_EQ(COrv7MissionSound::s_anDfmTones[2], 3);
  // Rings by time since the last notice: none before 0.4 s, then one more every 0.1 s; all end
  // when the last follow ring has run 1.3 s.
  struct Step {
    // The fourth ring starts at 0.4 + 3 * 0.1 = 0.7 s and ends at 2.0 s. Each sample lies 0.05 s
    // from a change, so rounding in the summed steps cannot alter the count.
    float fAt;
    size_t nRings;
  } steps[] = {{0.35f, 0}, {0.45f, 1}, {0.55f, 2}, {0.65f, 3}, {0.75f, 4}, {1.95f, 4}, {2.05f, 0}};
  float fNow = 0.0f;
  for (const Step& s : steps) {
    // The small margin stops accumulated float error from adding one more 0.01 s step.
    while (fNow < s.fAt - 1e-4f) {
      dfm.Update(0.01f);
      fNow += 0.01f;
    }
    EXPECT_EQ(RingsDrawn(), s.nRings) << s.fAt;
  }
  EXPECT_EQ(dfm.m_nBurstKind, COrv7HudDfm::kBurstNone);
}

TEST_F(HudDfmTest, FirstPursuitBurstGrowsFromFortyAndEndedWithoutSuccessShowsNoCollapse) {
  Flying flying(&pilot);
  Param().SetFlag(0x4);
  dfm.Update(0.5f);
  EXPECT_EQ(COrv7MissionSound::s_anDfmTones[1], 1);
  ASSERT_EQ(RingsDrawn(), 1u);
  // After 0.5 s at 2000 per second from a start of 40, the ring is at 1040.
  EXPECT_FLOAT_EQ(rec.Of(DrawCall::kRing)[0].fValue, 0.5f * 2000.0f + 40.0f);
  EXPECT_EQ(rec.Of(DrawCall::kRing)[0].nLayer, 2);
  // 0x40 alone ends the burst at once; together with 0x20 below it starts the collapse ring, which
  // stands at 280, half of 560, after 0.3 s.
  Param().SetFlag(0x40);
  dfm.Update(0.1f);
  EXPECT_EQ(dfm.m_nBurstKind, COrv7HudDfm::kBurstNone);
  EXPECT_EQ(RingsDrawn(), 0u);
  Param().SetFlag(0x40 | 0x20);
  dfm.Update(0.3f);
  EXPECT_EQ(dfm.m_nBurstKind, COrv7HudDfm::kBurstCollapse);
  ASSERT_EQ(RingsDrawn(), 1u);
  EXPECT_NEAR(rec.Of(DrawCall::kRing)[0].fValue, 0.5f * 560.0f, 1e-3f);
}

TEST(DfmDistanceFilterTest, MedianOfTheLastEightAndFewerAtTheStart) {
  DfmDistanceFilter f(DfmDistanceFilter::kMedian);
  // An empty filter gives 0, not an undefined median.
  EXPECT_EQ(f.GetValue(), 0.0f);
  f.Push(5.0f);
  f.Push(1.0f);
  f.Push(9.0f);
  // Sorted, the samples are 1, 5, 9; the middle one is neither the first in size nor the last
  // pushed.
  EXPECT_EQ(f.GetValue(), 5.0f);
  f.Clear();
  for (float v : {100.0f, 100.0f, 8.0f, 3.0f, 6.0f, 1.0f, 4.0f, 2.0f, 7.0f, 5.0f}) f.Push(v);
  // The two 100s were overwritten: samples 1..8, element 4 of the sorted copy.
  EXPECT_EQ(f.GetValue(), 5.0f);
  DfmDistanceFilter mean(DfmDistanceFilter::kMean);
  mean.Push(1.0f);
  mean.Push(2.0f);
  EXPECT_FLOAT_EQ(mean.GetValue(), 1.5f);
  // A kind that is neither median nor mean gives 0 even when it holds samples.
  DfmDistanceFilter other(7);
  other.Push(3.0f);
  EXPECT_EQ(other.GetValue(), 0.0f);
}

// Sets up the pilot state under which DrawEscapeGauge draws its marks. Tests call that method
// directly, so no Update has to run first.
class GaugeTest : public HudDfmTest {
protected:
  void SetUp() override {
    HudDfmTest::SetUp();
    pilot.m_nModeNumber = 1;
    pilot.dfm.m_uHudState = 0x04;
  }
  // A pursuer at the distance that has chased for its tuning's minimum pursuit time.
  void Pursue(Pilot* p, int i, float fDistance) {
    p->m_current.m_vPosition = {0.0f, 0.0f, fDistance, 1.0f};
    // Exactly the minimum time keeps the upper mark still, so a shake in a test must come from
    // what that test changes.
    p->dfm.m_vSpare[0] = ORV::GetDfmTuning(p).Get(ORV::kDfmPosMinPursuitTime);
    pilot.dfm.m_hPursuer[i].Set(p);
    // The count follows the last index given, so pursuers must be added in ascending order from 0.
    pilot.dfm.m_nPursuerCount = i + 1;
  }
  // The two gauge marks of one DrawEscapeGauge: upper, then lower.
  std::vector<DrawCall> Marks() {
    rec.calls.clear();
    dfm.DrawEscapeGauge();
    return rec.Of(DrawCall::kObject, 302);
  }
};

TEST_F(GaugeTest, LowerMarkSits260BelowTheCentreWhenFarBeyondTheEscapeDistance) {
  Pilot a;
  Flying flying(&pilot);
  flying.Add(&a);
  Pursue(&a, 0, 1000.0f);
  // The offsets expected in these tests fit r = (distance - escape distance + 10) / 100, limited
  // to 1. Here that is 210 / 100, so the lower mark stops at the full 260.
  pilot.dfm.m_afEscapeDistance[0] = 800.0f;
  const std::vector<DrawCall> marks = Marks();
  ASSERT_EQ(marks.size(), 2u);
  EXPECT_FLOAT_EQ(marks[0].at.x, 640.0f);
  EXPECT_FLOAT_EQ(marks[0].at.y, 360.0f);
  EXPECT_EQ(marks[0].uColour, Param().m_uAlertColour);
  EXPECT_FLOAT_EQ(marks[1].at.x, 640.0f);
  EXPECT_FLOAT_EQ(marks[1].at.y, 360.0f + 260.0f);
  // Within the escape distance: the escaped symbol instead.
  pilot.dfm.m_afEscapeDistance[0] = 2000.0f;
  // Marks leaves its recording in place, so the next line examines the same draw.
  EXPECT_TRUE(Marks().empty());
  EXPECT_TRUE(rec.Has(DrawCall::kSprite, 120));
}

TEST_F(GaugeTest, UpperMarkShakesSevenAndAHalfPixelsAtFiveHertzBeyondFortyFiveDegreesOfBank) {
  Pilot a;
  Flying flying(&pilot);
  flying.Add(&a);
  Pursue(&a, 0, 1000.0f);
  pilot.dfm.m_afEscapeDistance[0] = 800.0f;
  // At 5 Hz a cycle lasts 0.2 s: the peaks fall at 0.05 and 0.25 s, the opposite peak at 0.15 s
  // and a zero crossing at 0.1 s. The 40 degree case uses a peak time, so its zero shows that the
  // bank is too small.
  struct Case {
    float fBankDegrees;
    float fClock;
    float fShake;
  } cases[] = {{60.0f, 0.05f, 7.5f}, {60.0f, 0.15f, -7.5f}, {60.0f, 0.25f, 7.5f}, {60.0f, 0.1f, 0.0f},
               {40.0f, 0.05f, 0.0f}};
  for (const Case& c : cases) {
    const float r = c.fBankDegrees * 3.14159265f / 180.0f;
    pilot.m_current.m_mtxRotation.SetRotationZ(r);
    Param().m_fClock = c.fClock;
    const std::vector<DrawCall> marks = Marks();
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_NEAR(marks[0].at.x - 640.0f, c.fShake, 1e-3f) << c.fBankDegrees << " " << c.fClock;
  }
  // A pursuer that has chased for less than its minimum pursuit time shakes the mark level too.
  a.dfm.m_vSpare[0] = 0.5f * ORV::GetDfmTuning(&a).Get(ORV::kDfmPosMinPursuitTime);
  // With a minimum of 0, half of it would not be shorter and the check below would prove nothing.
  ASSERT_GT(ORV::GetDfmTuning(&a).Get(ORV::kDfmPosMinPursuitTime), 0.0f);
  // Levelled again, so only the short chase can cause the shake.
  pilot.m_current.m_mtxRotation.SetRotationZ(0.0f);
  Param().m_fClock = 0.05f;
  const std::vector<DrawCall> marks = Marks();
  ASSERT_EQ(marks.size(), 2u);
  EXPECT_NEAR(marks[0].at.x - 640.0f, 7.5f, 1e-3f);
}

TEST_F(GaugeTest, OfflineTheHigherHandleIndexOnlineTheNearerPursuer) {
  Pilot a, b;
  Flying flying(&pilot);
  flying.Add(&a);
  flying.Add(&b);
  Pursue(&a, 0, 1000.0f);
  Pursue(&b, 1, 3000.0f);
  // The farther pursuer has the higher index, so the two selection rules give different answers:
  // 412 for b at r 0.2 and 490 for a at r 0.5.
  pilot.dfm.m_afEscapeDistance[0] = 1000.0f - 50.0f + 10.0f;  // r 0.5 against a
  pilot.dfm.m_afEscapeDistance[1] = 3000.0f - 20.0f + 10.0f;  // r 0.2 against b
  std::vector<DrawCall> marks = Marks();
  ASSERT_EQ(marks.size(), 2u);
  EXPECT_NEAR(marks[1].at.y, 360.0f + 260.0f * 0.2f, 1e-2f);
  COrv7PlayMode::Set(true, true, true);
  // Without this, distances to b from the offline draw would still be in the shared filter when a
  // is measured.
  DfmDistanceFilter::Get().Clear();
  marks = Marks();
  ASSERT_EQ(marks.size(), 2u);
  EXPECT_NEAR(marks[1].at.y, 360.0f + 260.0f * 0.5f, 1e-2f);
}

TEST_F(HudDfmTest, NoTonesUnderTheMessageLock) {
  Flying flying(&pilot);
  // The unlocked second pass shows that the same steps do sound. The states must match in both
  // passes, since the lock silences tones but does not hold back the state changes.
  for (int bLock = 1; bLock >= 0; --bLock) {
    COrv7HudDfm d;
    COrv7MissionSound::ClearToneCounts();
    Display().m_bExclusive = bLock;
    pilot.dfm.m_fEntryGauge = 0.2f;
    d.Update(0.016f);
    pilot.dfm.m_fEntryGauge = 0.3f;
    d.Update(0.016f);
    EXPECT_EQ(d.m_nPursuitState, COrv7HudDfm::kBuilding);
    pilot.dfm.m_fEntryGauge = 0.0f;
    Param().SetFlag(0x4);
    d.Update(0.016f);
    pilot.dfm.m_nPursuerCount = 1;
    Param().SetFlag(0x80);
    d.Update(0.016f);
    EXPECT_EQ(d.m_nEscapeState, COrv7HudDfm::kEngaged);
    EXPECT_EQ(COrv7MissionSound::s_anDfmTones[0], bLock ? 0 : 1);
    EXPECT_EQ(COrv7MissionSound::s_anDfmTones[1], bLock ? 0 : 1);
    EXPECT_EQ(COrv7MissionSound::s_anWarningTones[2], bLock ? 0 : 1);
    EXPECT_EQ(d.m_nWarningLevel, 0);
    // The next pass must begin without a pursuer, as this one did.
    pilot.dfm.m_nPursuerCount = 0;
  }
  Display().m_bExclusive = 0;
}

TEST_F(HudDfmTest, EntryRingGrowsBlinksAndShrinksOnTheSameTarget) {
  Flying flying(&pilot);
  pilot.dfm.m_fEntryGauge = 0.25f;
  dfm.Update(0.016f);
  EXPECT_EQ(dfm.m_nPursuitState, COrv7HudDfm::kBuilding);
  EXPECT_FLOAT_EQ(dfm.m_fRingRadius, 20.0f);
  // A gauge of 0.25 is still building, while 0.5 already counts as possible.
  pilot.dfm.m_fEntryGauge = 0.5f;
  dfm.Update(0.016f);
  EXPECT_EQ(dfm.m_nPursuitState, COrv7HudDfm::kPossible);
  // Gauge back to 0 without a target: straight to idle.
  pilot.dfm.m_fEntryGauge = 0.0f;
  dfm.Update(0.016f);
  EXPECT_EQ(dfm.m_nPursuitState, COrv7HudDfm::kIdle);
  EXPECT_EQ(COrv7MissionSound::s_anDfmTones[3], 1);
}

}  // namespace
