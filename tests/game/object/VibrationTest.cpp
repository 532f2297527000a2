// Vibration: the pattern blob reader, the channels' curves, the mix and the event operations.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "engine/frontend/QxInput.h"
#include "game/input/Orv7Input.h"
#include "game/object/Vibration.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjManager.h"

using namespace ORV;

namespace {

// Feeds hand-built word blobs to the vibration manager and reads its channels, table and
// controller directly. A blob becomes a table of curve sets, patterns and distance ranges; playing
// a pattern occupies a channel, and Update steps the playing channels and mixes them into the
// controller's two motors. The fixture loads the same small table into a fresh manager before each
// of its tests, so channel 0 is the first one taken. The last test leaves the manager out and
// checks how the input map passes motor values on to the virtual controllers.
std::vector<int32_t> Words(std::initializer_list<int32_t> w) { return std::vector<int32_t>(w); }

// Curve set 0: 20 units, A (0, 10) (10, 0); 1: one unit, B (0, 8); 2: one unit, B (0, 9);
// 3: 20 units, A (5, 10). Patterns 5: set 0 once, 60: set 1 looping, 7: set 1 twice,
// 8: set 2 once, 9: set 3 once, 23, 81, 94: set 1 looping; 71: set 1 once.
// Pattern 13 attenuates over 100..1000.
std::vector<int32_t> TestBlob() {
  // Three counted sections follow one another: curve sets, patterns, distance ranges. A curve set
  // is its length, then a counted list of frame and value pairs for A and another for B, so 20, 2,
  // 0, 10, 10, 0, 0 has two A keys and no B keys. A pattern's last two words here are its curve
  // set and its repeat count. Counts must match the data, since each record begins where the one
  // before it ends.
  return Words({4,
                20, 2, 0, 10, 10, 0, 0,
                1, 0, 1, 0, 8,
                1, 0, 1, 0, 9,
                20, 1, 5, 10, 0,
                9,
                5, 0, 1, 0, 1,
                60, 0, 1, 1, 0,
                7, 0, 1, 1, 2,
                8, 0, 1, 2, 1,
                9, 0, 1, 3, 1,
                23, 0, 1, 1, 0,
                81, 0, 1, 1, 0,
                94, 0, 1, 1, 0,
                71, 0, 1, 1, 1,
                1,
                13, 100, 1000});
}

class VibrationTest : public ::testing::Test {
protected:
  void SetUp() override {
    const std::vector<int32_t> blob = TestBlob();
    // The size is passed in bytes, four per word. A failed load must end the test here, because
    // the tests go on to read through m_pTable.
    ASSERT_TRUE(v.LoadPatterns(blob.data(), blob.size() * 4));
  }
  void TearDown() override { SetCurrentObjManager(nullptr); }
  // Counts channels rather than answering yes or no, so a pattern started twice shows up as 2. The
  // playing flag is tested too because a channel's pattern number alone does not show that it
  // still runs.
  int32_t Playing(int32_t nPattern) const {
    int32_t n = 0;
    for (int32_t i = 0; i < COrv7VibrationManager::kChannelCount; ++i)
      n += v.m_pChannels[i].m_bPlaying && v.m_anChannelPattern[i] == nPattern;
    return n;
  }
  int32_t Busy() const {
    int32_t n = 0;
    for (int32_t i = 0; i < COrv7VibrationManager::kChannelCount; ++i) n += v.m_pChannels[i].m_bPlaying;
    return n;
  }
  COrv7VibrationManager v;
};

// Lengths and key frames are both tripled, 20 to 60 and 10 to 30, while key values stay as
// written.
TEST_F(VibrationTest, LoadMultipliesFramesByThree) {
  ASSERT_EQ(v.m_pTable->curveSets.size(), 4u);
  const SVibrationCurveSet& g = v.m_pTable->curveSets[0];
  EXPECT_EQ(g.nLength, 60);
  ASSERT_EQ(g.keysA.size(), 2u);
  EXPECT_EQ(g.keysA[1].nFrame, 30);
  EXPECT_EQ(g.keysA[0].nValue, 10);
  EXPECT_EQ(v.m_bLoaded, 1);
}

TEST_F(VibrationTest, CurveRampsDownAtEachScale) {
  for (float s : {1.0f, 0.5f}) {
    v.StopAll();
    v.PlayPattern(5, s);
    // StopAll has freed the channels, so the new pattern lands in channel 0 on both passes. The
    // first key's value is there before any Update.
    const COrv7VibrationChannel& c = v.m_pChannels[0];
    EXPECT_FLOAT_EQ(c.m_fMotorA, 10.0f * s);
    for (int step = 1; step <= 30; ++step) {
      v.Update(1.0f / 60.0f);
      // At scale 1 the value falls by 10 / 30 per update, so step 15 gives 5 and the left motor
      // 0.5. At scale 0.5 the start and the slope both halve, and zero is still reached at step
      // 30.
      const float expected = 10.0f * s - step * (10.0f * s / 30.0f);
      EXPECT_NEAR(c.m_fMotorA, expected, 1e-4f) << s << " " << step;
      EXPECT_NEAR(v.m_pController->m_fLeft, c.m_fMotorA * 0.1f, 1e-5f);
    }
    for (int step = 31; step <= 60; ++step) v.Update(1.0f / 60.0f);
    EXPECT_NEAR(c.m_fMotorA, 0.0f, 1e-4f);
    EXPECT_EQ(c.m_bPlaying, 1);
    v.Update(1.0f / 60.0f);  // frame 60 ends the only repeat
    EXPECT_EQ(c.m_bPlaying, 0);
  }
}

// The only A key lies at unit 5, which is frame 15. Until then the curve climbs from 0 by 10 / 15
// per update. The updates pass a delta of 0, so curves advance by calls and not by elapsed time.
TEST_F(VibrationTest, RampUpToALateFirstKey) {
  v.PlayPattern(9, 1.0f);
  const COrv7VibrationChannel& c = v.m_pChannels[0];
  for (int step = 1; step <= 15; ++step) {
    v.Update(0.0f);
    EXPECT_NEAR(c.m_fMotorA, step * (10.0f / 15.0f), 1e-4f) << step;
  }
}

TEST_F(VibrationTest, SecondMotorBelowNineTenthsSendsNothing) {
  struct Case {
    uint32_t pattern;
    float right;
  };
  // At scale 0.1, pattern 7's B value 8 becomes 0.8 and is dropped, though a tenth of it would be
  // 0.08. Pattern 8's 9 becomes 0.9, just enough, and arrives as 0.09.
  for (const Case& c : {Case{7, 0.0f}, Case{8, 0.09f}}) {
    v.StopAll();
    v.PlayPattern(c.pattern, 0.1f);
    v.Update(0.0f);
    EXPECT_NEAR(v.m_pController->m_fRight, c.right, 1e-6f) << c.pattern;
  }
}

TEST_F(VibrationTest, RepeatCounts) {
  v.PlayPattern(60, 1.0f);  // repeat 0: loops
  v.PlayPattern(7, 1.0f);  // repeat 2: frames 0..2 twice, the seventh update ends it
  for (int i = 0; i < 6; ++i) v.Update(0.0f);
  EXPECT_EQ(Playing(7), 1);
  v.Update(0.0f);
  EXPECT_EQ(Playing(7), 0);
  // A hundred updates take the three-frame loop round more than thirty times.
  for (int i = 0; i < 100; ++i) v.Update(0.0f);
  EXPECT_EQ(Playing(60), 1);
}

TEST_F(VibrationTest, IdleVariantKeepsOneChannel) {
  v.PlayPatternIfIdle(60, 1.0f);
  v.PlayPatternIfIdle(60, 1.0f);
  EXPECT_EQ(Busy(), 1);
  v.PlayPattern(60, 1.0f);
  EXPECT_EQ(Busy(), 2);
  v.PlayPattern(120, 1.0f);
  v.PlayPattern(40, 1.0f);  // an empty slot starts nothing
  EXPECT_EQ(Busy(), 2);
  // Far more starts than the free channels can take: the surplus must leave the channels full and
  // do no harm.
  for (int i = 0; i < 20; ++i) v.PlayPattern(60, 1.0f);
  EXPECT_EQ(Busy(), COrv7VibrationManager::kChannelCount);
}

TEST_F(VibrationTest, PauseZeroesAtOnceAndResumeContinues) {
  v.PlayPattern(5, 1.0f);
  for (int i = 0; i < 3; ++i) v.Update(0.0f);
  const float fBefore = v.m_pChannels[0].m_fMotorA;
  // No Update comes between the pause and the checks, so PauseAll itself has to zero the
  // controller.
  v.PauseAll();
  EXPECT_EQ(v.m_pController->m_fLeft, 0.0f);
  EXPECT_EQ(v.m_pController->m_fRight, 0.0f);
  for (int i = 0; i < 5; ++i) v.Update(0.0f);
  EXPECT_EQ(v.m_pController->m_fLeft, 0.0f);
  v.ResumeAll();
  v.Update(0.0f);
  // Three updates brought the value to 9. The five paused ones must not count, so one more step
  // after resuming gives about 8.67.
  EXPECT_NEAR(v.m_pChannels[0].m_fMotorA, fBefore - 10.0f / 30.0f, 1e-4f);
}

// Differs from a plain object just in its IsPlayer answer, which decides whether weapon 1 starts
// the countdown.
class PlayerObj : public COrv7ObjBase {
public:
  bool IsPlayer() const override { return true; }
};

TEST_F(VibrationTest, GunShotKeepsPattern23ForItsCountdown) {
  PlayerObj shooter;
  v.OnPlayerFire(1, &shooter);
  EXPECT_FLOAT_EQ(v.m_fFireCountdown, 0.2f);
  // Unlike the curves, the countdown uses the delta: 0.2 falls to 0.12, 0.04 and then below zero.
  // The pattern survives the update that crosses zero and stops on the next. Pattern 23 loops, so
  // it would not end by itself.
  for (int i = 0; i < 3; ++i) {
    v.Update(0.08f);
    EXPECT_EQ(Playing(23), 1) << i;
  }
  v.Update(0.08f);
  EXPECT_EQ(Playing(23), 0);
  COrv7ObjBase other;
  v.ResetEventState();
  v.OnPlayerFire(1, &other);
  EXPECT_EQ(v.m_fFireCountdown, 0.0f);
  // Number 48 plays its pattern even though the shooter is not the player.
  v.OnPlayerFire(48, &other);
  EXPECT_EQ(Playing(71), 1);
}

TEST_F(VibrationTest, MotorsClamp) {
  v.m_pController->SetMotors(1.5f, -0.2f);
  EXPECT_EQ(v.m_pController->m_fLeft, 1.0f);
  EXPECT_EQ(v.m_pController->m_fRight, 0.0f);
}

TEST_F(VibrationTest, GameEvents) {
  // Numbers without a pattern of their own, including one far out of range, must start nothing.
  for (uint32_t e : {4u, 16u, 17u, 1000u}) v.PlayGameEvent(e);
  EXPECT_EQ(Busy(), 0);
  v.PlayGameEvent(7);
  EXPECT_EQ(Playing(81), 1);
  v.PlayGameEvent(8);
  EXPECT_EQ(Playing(81), 0);
  EXPECT_EQ(Playing(94), 1);
  EXPECT_EQ(v.m_anChannelPattern[0], 94);  // 81's channel was free again for 94
  v.PlayGameEvent(12);
  EXPECT_EQ(v.m_bEvent12, 1);
}

TEST_F(VibrationTest, Attenuation) {
  struct Case {
    uint32_t pattern;
    float d, expected;
  };
  // Between the two distances the factor falls linearly: at 550 it is (1000 - 550) / 900 = 0.5.
  // Outside them it is held at 1 or 0. A pattern with no range record, such as 14, or a number
  // beyond the table, such as 500, is not attenuated.
  for (const Case& c : {Case{13, 100.0f, 1.0f}, Case{13, 550.0f, 0.5f}, Case{13, 1000.0f, 0.0f},
                        Case{13, 50.0f, 1.0f}, Case{13, 5000.0f, 0.0f}, Case{14, 5000.0f, 1.0f},
                        Case{500, 5000.0f, 1.0f}})
    EXPECT_FLOAT_EQ(v.GetAttenuation(c.pattern, c.d), c.expected) << c.pattern << " " << c.d;
}

TEST_F(VibrationTest, RefusedBlobKeepsThePreviousTable) {
  const std::vector<std::vector<int32_t>> bad = {
      Words({}),                                    // no count
      Words({1}),                                   // curve set missing
      Words({0x7FFFFFFF, 0, 0, 0}),                 // count past the end
      Words({1, 20, 2, 0, 10}),                     // key track cut short
      Words({1, 20, 0, 0, 1}),                      // pattern count missing
      Words({1, 20, 0, 0, 1, 5, 0, 2, 0, 1}),       // second entry missing
      Words({1, 20, 0, 0, 0, 1, 13, 100}),          // attenuation record cut short
      Words({1, 0x40000000, 0, 0, 0, 0}),           // length too large to triple
  };
  // Comparing the pointer shows that a refused load does not even swap in an equal table. The
  // looping pattern started next shows that the channels are left running as well.
  const SVibrationTable* pOld = v.m_pTable;
  v.PlayPattern(60, 1.0f);
  for (const std::vector<int32_t>& b : bad) {
    EXPECT_FALSE(v.LoadPatterns(b.data(), b.size() * 4)) << b.size();
    EXPECT_EQ(v.m_pTable, pOld);
  }
  EXPECT_FALSE(v.LoadPatterns(nullptr, 16));
  EXPECT_EQ(Playing(60), 1);
  EXPECT_EQ(v.m_pTable->patterns[5].entries.size(), 1u);
}

TEST_F(VibrationTest, OutOfRangeNumbersAreSkipped) {
  // Patterns 120 and -1 and the entry naming curve set 1 of one are left out; the key
  // pair (0, 10) (0, 0) has no frames between them, so its slope is 0.
  const std::vector<int32_t> blob = Words({1, 20, 2, 0, 10, 0, 0, 0,
                                           4, 120, 0, 1, 0, 1, -1, 0, 1, 0, 1, 3, 0, 2, 1, 1, 0, 1, 4, 0, 1, 0, 1,
                                           2, 200, 1, 2, 4, 100, 1000});
  v.PlayPattern(60, 1.0f);
  ASSERT_TRUE(v.LoadPatterns(blob.data(), blob.size() * 4));
  EXPECT_EQ(Busy(), 0);  // the channels stop before the old table goes
  EXPECT_EQ(v.m_pTable->patterns[3].entries.size(), 1u);
  EXPECT_EQ(v.m_pTable->patterns[3].entries[0].nCurveSet, 0);
  EXPECT_EQ(v.m_pTable->ranges[4].bSet, 1);
  v.PlayPattern(4, 1.0f);
  EXPECT_EQ(v.m_pChannels[0].m_fSlopeA, 0.0f);
  for (int i = 0; i < 10; ++i) v.Update(0.0f);
  // Dividing by the zero frame gap between the two keys would have left an infinity or NaN here.
  EXPECT_TRUE(std::isfinite(v.m_pChannels[0].m_fMotorA));
}

TEST(VibrationSetVibration, ReachesActiveSlotsWithVibrationOn) {
  ORV::COrv7Input input;
  zylib::CZyUserInput& map = input.m_aMap[ORV::COrv7Input::kFlight];
  map.m_aSlot[0].bEnabled = true;
  map.m_aSlot[1].bEnabled = true;
  map.m_aSlot[6].bEnabled = true;
  QX::QxInputSlotState* p0 = QX::QxInputGetVirtualController(0);
  QX::QxInputSlotState* p1 = QX::QxInputGetVirtualController(1);
  QX::QxInputSlotState* j6 = QX::QxInputGetVirtualController(6);
  QX::QxInputSlotState* j7 = QX::QxInputGetVirtualController(7);
  p0->bVibrationEnabled = 1;
  p1->bVibrationEnabled = 1;
  j6->bVibrationEnabled = 0;
  j7->bVibrationEnabled = 1;
  // A nonzero start value makes the later zero proof that the call wrote to this slot.
  j6->afMotor[0] = 0.7f;
  map.SetVibration(0.5f, 0.25f, 0);
  EXPECT_EQ(p0->afMotor[0], 0.5f);
  EXPECT_EQ(p0->afMotor[1], 0.25f);
  EXPECT_EQ(p0->nVibrationState, 0);
  EXPECT_EQ(p1->afMotor[0], 0.0f);  // controller 0 only among the pads
  EXPECT_EQ(j6->afMotor[0], 0.0f);  // vibration off there: stopped
  EXPECT_EQ(j6->nVibrationState, 3);
  EXPECT_EQ(j7->afMotor[0], 0.0f);  // slot 7 is not active in the map
  // With -1 the call is no longer limited to one pad, so controller 1 is reached too.
  map.SetVibration(0.3f, 0.3f, -1);
  EXPECT_EQ(p1->afMotor[0], 0.3f);
  // The virtual controllers outlive the test, so they are put back to their default state for
  // whatever runs next.
  for (uint32_t s : {0u, 1u, 6u, 7u}) *QX::QxInputGetVirtualController(s) = QX::QxInputSlotState{};
}

}  // namespace
