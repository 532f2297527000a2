// The six action maps of the game input and the helicopter's view of the flight map.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/frontend/QxInput.h"
#include "game/input/InputMaps.h"
#include "game/input/Orv7Input.h"
#include "save/SettingParamList.h"

using Input = ORV::COrv7Input;
using ORV::COrv7InputHeli;

namespace {

// Feeds made-up controller states straight into an action map, so no device or poll is involved.
// The settings are cleared on both sides of a test because building a map reads its options from
// them.
class GameInputTest : public ::testing::Test {
protected:
  void SetUp() override { GetCurrentSettingParamList().Clear(); }
  void TearDown() override { GetCurrentSettingParamList().Clear(); }
  // One frame of map m with the pad (virtual controller 0) in the given state.
  void Step(int32_t m, uint32_t uHeld, std::initializer_list<std::pair<int, float>> axes = {}, float dt = 1.0f / 60) {
    // The slots are new for every frame, so whatever the caller does not pass counts as released
    // or centred.
    QX::QxInputSlotState slots[14];
    slots[0].uHeld = uHeld;
    for (auto [c, v] : axes) slots[0].fAxis[c] = v;
    input.m_aMap[m].UpdateFrom(slots, dt);
  }
  ORV::COrv7Input input;
};

// Actions are bits of a 32-bit word, hence the limit of 32, and a rule without a source could not
// fire. Option rules compare with 0 or 1 only, so an absent option or a value of 2 matches none of
// them.
TEST_F(GameInputTest, TablesNameOnlyActionsAndBitsOfTheirWords) {
  for (const inputmap::Rule& r : inputmap::Rules()) {
    EXPECT_LT(r.uMap, 6);
    EXPECT_LT(r.uAction, 32);
    EXPECT_NE(r.uSources, 0u);
    EXPECT_TRUE(r.nOption == 0 || r.uValue <= 1);
  }
}

TEST_F(GameInputTest, Option113DecidesThePadTriggerRules) {
  const int kActions[] = {2, 3, 4, 5, 15, 17};
  struct Case {
    int32_t value;  // 0x7FFFFFFF: absent
    bool rules;
    uint32_t layout;
  };
  // The same input is rebuilt for every row, so the row with 2 also shows that a build drops the
  // triggers left by the row with 1.
  for (const Case& c : {Case{0x7FFFFFFF, false, 0x1}, Case{0, true, 0x1}, Case{1, true, 0x100}, Case{2, false, 0x1}}) {
    GetCurrentSettingParamList().Clear();
    if (c.value != 0x7FFFFFFF) GetCurrentSettingParamList().SetValue(113, c.value);
    for (bool heli : {false, true}) {
      input.BuildFlightMap(heli);
      for (int a : kActions)
        EXPECT_EQ(input.m_aMap[0].m_aSlot[0].auTrigger[a] != 0, c.rules) << c.value << " " << a << " " << heli;
      EXPECT_EQ(input.m_uTriggerLayout, c.layout);
      // The keyboard rules of those actions do not hang on the option.
      EXPECT_NE(input.m_aMap[0].m_aSlot[4].auTrigger[2], 0u);
    }
  }
}

// Bits 8 and 9 together must give actions 2, 3, 15 and 17; with bit 9 alone, 3 is the one left of
// these four.
TEST_F(GameInputTest, ShouldersTogetherSetBothShoulderActions) {
  GetCurrentSettingParamList().SetValue(113, 0);
  input.BuildFlightMap(false);
  Step(0, (1u << 8) | (1u << 9));
  const uint32_t want = (1u << 2) | (1u << 3) | (1u << 15) | (1u << 17);
  EXPECT_EQ(input.m_aMap[0].m_uCurrent & want, want);
  Step(0, 1u << 9);
  EXPECT_EQ(input.m_aMap[0].m_uCurrent & want, 1u << 3);
}

// The range beyond the dead zone of 0.29 is stretched to the full scale: 0.645 gives (0.645 -
// 0.29) / (1 - 0.29) = 0.5. At exactly 0.29 the axis is still 0 and the action is not held.
TEST_F(GameInputTest, StickDeadZoneAndFullScale) {
  GetCurrentSettingParamList().SetValue(130, 0);
  input.Update();  // gunner action 4 from channel 17, not negated
  struct Case {
    float v, value;
    bool held;
  };
  for (const Case& c : {Case{0.29f, 0.0f, false}, Case{0.2f, 0.0f, false}, Case{1.0f, 1.0f, true},
                        Case{-1.0f, -1.0f, true}, Case{0.645f, 0.5f, true}}) {
    Step(1, 0, {{17, c.v}});
    EXPECT_NEAR(input.m_aMap[1].m_afAxis[4], c.value, 1e-5f) << c.v;
    // Full deflection has to give exactly 1, which the tolerance above would not prove.
    if (c.v == 1.0f) EXPECT_EQ(input.m_aMap[1].m_afAxis[4], 1.0f);
    EXPECT_EQ((input.m_aMap[1].m_uCurrent >> 4) & 1u, c.held ? 1u : 0u) << c.v;
  }
}

// At 60 frames a second the first delay of 0.4 s is 24 frames and the interval of 0.1 s is 6.
// After that the gaps may shrink or stay equal but not grow, and the last must be below 6.
TEST_F(GameInputTest, MenuRepeatAcceleratesToItsCap) {
  zylib::CZyUserInput& menu = input.m_aMap[Input::kMenu];
  menu.m_fRepeatDelay = 0.4f;
  menu.m_fRepeatInterval = 0.1f;
  menu.m_fAccelRate = 0.0625f;
  menu.m_fAccelCap = 6.0f;
  menu.SetAccelerate(true, {0, 1, 2, 3, 8, 9, 10, 11});
  input.SetupMenuMap(1);
  Step(Input::kMenu, 0);  // released: the repeat state takes the new first delay
  std::vector<int> pulses;
  for (int f = 0; f < 120; ++f) {  // d-pad up held for 2 s
    Step(Input::kMenu, 1u << 0);
    if (menu.m_uPulses & 1u) pulses.push_back(f);
  }
  // The checks below index the first three pulses, so the test stops here if there are too few.
  ASSERT_GE(pulses.size(), 4u);
  EXPECT_EQ(pulses[0], 0);                // the press
  EXPECT_NEAR(pulses[1], 24, 1);          // 0.4 s
  EXPECT_NEAR(pulses[2] - pulses[1], 6, 1);  // 0.1 s
  for (size_t i = 3; i < pulses.size(); ++i) EXPECT_LE(pulses[i] - pulses[i - 1], pulses[i - 1] - pulses[i - 2]);
  EXPECT_LT(pulses.back() - pulses[pulses.size() - 2], 6);
  // The accelerating step never exceeds the cap of 6 frame times.
  EXPECT_LE(menu.m_aRepeat[0].fBonus, 6.0f / 60.0f + 1e-6f);
}

TEST_F(GameInputTest, PromptMapTiming) {
  input.SetupPromptMap();
  const zylib::CZyUserInput& m = input.m_aMap[Input::kPrompt];
  EXPECT_FLOAT_EQ(m.m_fRepeatDelay, 0.25f);
  EXPECT_FLOAT_EQ(m.m_fRepeatInterval, 0.125f);
  EXPECT_EQ(m.m_aRepeat[4].uFlags & 2u, 2u);
  EXPECT_EQ(m.m_aRepeat[0].uFlags & 2u, 0u);
  // The flight map keeps its own delay, so the prompt set-up must not touch the other maps.
  EXPECT_EQ(input.m_aMap[Input::kFlight].m_fRepeatDelay, 0.5f);
}

TEST_F(GameInputTest, PressedDelayedLagsFourFrames) {
  GetCurrentSettingParamList().SetValue(120, 1);
  input.BuildFlightMap(true);
  COrv7InputHeli heli;
  heli.Init(nullptr);
  int pressedAt = -1, delayedAt = -1;
  for (int f = 0; f < 12; ++f) {
    Step(0, f >= 3 ? (1u << 7) : 0u);  // B: helicopter action 7 (index 6) with option 120 at 1
    // Asked before this frame is pushed, yet the press has to show at frame 3 already. The delayed
    // query follows at frame 7, and the "< 0" tests keep the first frame of each.
    if (heli.IsPressed(6) && pressedAt < 0) pressedAt = f;
    if (heli.IsPressedDelayed(6) && delayedAt < 0) delayedAt = f;
    heli.PushFrame(&input.m_aMap[0]);
    if (f < 3) EXPECT_FALSE(heli.IsPressed(6));
  }
  ASSERT_EQ(pressedAt, 3);
  EXPECT_EQ(delayedAt, pressedAt + 4);
}

TEST_F(GameInputTest, AxisOfAHeldActionInsideTheDeadZone) {
  GetCurrentSettingParamList().SetValue(120, 0);
  input.BuildFlightMap(true);
  COrv7InputHeli heli;
  heli.Init(nullptr);
  // 0.1 lies inside the dead zone, so the map's axis stays 0, but bit 7 holds the action. For a
  // held action without deflection the helicopter's view reports a full 1.
  Step(0, 1u << 7, {{7, 0.1f}});  // action 20 from channel 7, held through bit 7
  heli.PushFrame(&input.m_aMap[0]);
  EXPECT_EQ(input.m_aMap[0].m_afAxis[20], 0.0f);
  EXPECT_EQ(heli.GetAxis(1), 1.0f);
  // An index out of range gives a neutral answer, 0 or false.
  EXPECT_EQ(heli.GetAxis(99), 0.0f);
  EXPECT_FALSE(heli.IsHeld(-1));
  struct Case {
    int32_t index;
    float value;
  };
  // Both ends are covered: 0 and 6 give 0, while 1, 3 and 5 rise by 0.5 each.
  for (const Case& c : {Case{0, 0.0f}, Case{1, 0.5f}, Case{3, 1.0f}, Case{5, 1.5f}, Case{6, 0.0f}})
    EXPECT_EQ(ORV::GetHeliSensitivity(c.index), c.value);
}

}  // namespace

namespace {

// Each set-up raises the map's top action to the highest action its applied rules name.
TEST_F(GameInputTest, TopActionIsTheHighestActionTheTablesUse) {
  GetCurrentSettingParamList().SetValue(113, 0);
  input.Init();
  for (int32_t m = 0; m < 6; ++m) {
    int32_t nTop = 0;
    for (const inputmap::Rule& r : inputmap::Rules()) {
      // Helicopter rules are left out because the flight map that Init sets up is expected without
      // them.
      if (r.uMap != m || r.eVehicle == inputmap::kHeli) continue;
      // Works out the expected value from the rule table, so a new rule with a higher action moves
      // both sides together.
      if (r.nOption == 0 || GetCurrentSettingParamList().GetValue(r.nOption) == static_cast<int32_t>(r.uValue))
        nTop = std::max<int32_t>(nTop, r.uAction);
    }
    EXPECT_EQ(input.m_aMap[m].m_nTopAction, nTop) << "map " << m;
    EXPECT_GT(nTop, 0);
  }
  EXPECT_EQ(ORV::COrv7Input().m_aMap[0].m_nTopAction, 0) << "nothing before a set-up";
}

}  // namespace
