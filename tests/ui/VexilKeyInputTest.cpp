/*
 * Drives the key input with a hand-filled input state and checks which key events, firing groups
 * and button prompts come out. A test adds bindings, sets bits in the state and calls Poll, which
 * compares the bindings with the state and the effective input level. Results are then read from
 * the key input or, for prompts, from the shared text manager. The level globals and that manager
 * are process-wide, so the fixture saves and restores the first and clears the second around each
 * test.
 */
#include <gtest/gtest.h>

#include "core/NameHash.h"
#include "ui/UiInputLevel.h"
#include "ui/VexilKeyInput.h"
#include "ui/VexilTextManager.h"

namespace {

class VexilKeyInputTest : public ::testing::Test {
protected:
  void SetUp() override {
    saved = GetUiInputLevelGlobals();
    savedBusy = g_nLobbyBusy;
    GetUiInputLevelGlobals() = UiInputLevelGlobals{};
    g_nLobbyBusy = 0;
    // The key input is given the address of state once, so tests change that object in place, even
    // when they reset it by assignment.
    keys.SetInputState(&state);
    COrv7VexilTextManager::GetInstance().ClearButtonMessages();
  }
  void TearDown() override {
    GetUiInputLevelGlobals() = saved;
    g_nLobbyBusy = savedBusy;
    COrv7VexilTextManager::GetInstance().ClearButtonMessages();
  }
  static uint32_t Bit(int32_t nInput) { return 1u << nInput; }

  UiInputLevelGlobals saved;
  int32_t savedBusy = 0;
  MenuInputState state;
  COrv7VexilKeyInput keys;
};

TEST_F(VexilKeyInputTest, PackedKeysAddLowestPairFirstAndSkipUnknownCodes) {
  // The number is read as two-digit key codes from the right: 8750 gives 50, then 87.
  EXPECT_EQ(keys.AddKeys(8750, 0, 0, 0, 0, 1, 5), 2);
  ASSERT_EQ(keys.GetBindingCount(), 2);
  EXPECT_EQ(keys.GetBinding(0).nKeyCode, 50);
  EXPECT_EQ(keys.GetBinding(0).nInput, 8);
  EXPECT_EQ(keys.GetBinding(1).nKeyCode, 87);
  EXPECT_EQ(keys.GetBinding(1).nInput, 9);
  // 00, 99 and 40 (down is not in the key table) add nothing.
  EXPECT_EQ(keys.AddKeys(409900, 0, 0, 0, 0, 1, 5), 0);
  EXPECT_FALSE(keys.AddKey(40, "x", 1, 5));
  EXPECT_EQ(keys.GetBindingCount(), 2);
}

TEST_F(VexilKeyInputTest, SixtyFifthBindingIsRefused) {
  // The same key is bound again and again, so repeats take up a place each instead of being
  // merged.
  for (int32_t i = 0; i < COrv7VexilKeyInput::kMaxBindings; ++i) ASSERT_TRUE(keys.AddKey(83, nullptr, 1, 5));
  EXPECT_FALSE(keys.AddKey(83, nullptr, 1, 5));
  // A full table gives -1 here, unlike the 0 returned when the codes are merely unknown.
  EXPECT_EQ(keys.AddKeys(8750, 0, 0, 0, 0, 1, 5), -1);
  EXPECT_EQ(keys.AddDirections(7, 3, nullptr, 1, 5), -1);
  EXPECT_EQ(keys.GetBindingCount(), COrv7VexilKeyInput::kMaxBindings);
  keys.ClearBindings();
  EXPECT_TRUE(keys.AddKey(83, nullptr, 1, 5));
}

TEST_F(VexilKeyInputTest, DirectionsComeLeftUpRightDownWithTheLabelOnTheFirst) {
  // The second argument picks the axes: 1 is up and down, 2 is left and right, 3 is both. The
  // first picks the inputs: 1 gives 8 to 11, and 5 adds 12 to 15, so four directions with two
  // inputs each make 8 bindings. Code 40 is accepted here although AddKey refuses it.
  EXPECT_EQ(keys.AddDirections(5, 3, "move", 0, 5), 8);
  struct Expect {
    int32_t nKey, nInput, nGroup;
  };
  const Expect expect[] = {{37, 10, 3}, {37, 14, 3}, {38, 8, 1}, {38, 12, 1},
                           {39, 11, 4}, {39, 15, 4}, {40, 9, 2}, {40, 13, 2}};
  for (int32_t i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(keys.GetBinding(i).nKeyCode, expect[i].nKey);
    EXPECT_EQ(keys.GetBinding(i).nInput, expect[i].nInput);
    EXPECT_EQ(keys.GetBinding(i).nGroup, expect[i].nGroup);
    EXPECT_EQ(keys.GetBinding(i).uTrigger, 1u);  // 0 becomes 1
    EXPECT_EQ(keys.GetBinding(i).uNameId, i == 0 ? CalcCrc32N("move", 64) : 0u);
  }
}

TEST_F(VexilKeyInputTest, LevelFiveBindingIsDeadWhileADialogIsOpen) {
  GetUiInputLevelGlobals().nMenuLevel = 5;
  ASSERT_TRUE(keys.AddKey(83, nullptr, 1, 5));
  state.uTrigger = Bit(0);
  keys.Poll();
  EXPECT_TRUE(keys.KeyWentDown());
  EXPECT_TRUE(keys.IsKeyDown(83));
  EXPECT_FALSE(keys.IsKeyDown(88));
  // The trigger bit stays set throughout, so only the level changes: the dialog lifts it from 5 to
  // 8, above the binding's 5.
  GetUiInputLevelGlobals().bDialogOpen = 1;
  EXPECT_EQ(GetEffectiveInputLevel(), 8);
  keys.Poll();
  EXPECT_FALSE(keys.KeyWentDown());
  GetUiInputLevelGlobals().bDialogOpen = 0;
  keys.Poll();
  EXPECT_TRUE(keys.KeyWentDown());
}

// The conditions are switched on from weakest to strongest and stay on, so each step shows the new
// one overriding those before it: 3, 7, 8, 9.
TEST_F(VexilKeyInputTest, EffectiveLevelTakesActiveThenDialogThenLobbyThenMenu) {
  UiInputLevelGlobals& g = GetUiInputLevelGlobals();
  g.nMenuLevel = 3;
  EXPECT_EQ(GetEffectiveInputLevel(), 3);
  g_nLobbyBusy = 1;
  EXPECT_EQ(GetEffectiveInputLevel(), 7);
  g.bDialogOpen = 1;
  EXPECT_EQ(GetEffectiveInputLevel(), 8);
  g.bUiActive = 1;
  EXPECT_EQ(GetEffectiveInputLevel(), 9);
}

TEST_F(VexilKeyInputTest, OnePollReportsOnlyTheFirstKeyAndReleasesCount) {
  ASSERT_TRUE(keys.AddKey(83, nullptr, 1, 5));
  ASSERT_TRUE(keys.AddKey(88, nullptr, 1, 5));
  // Keys 83 and 88 read inputs 0 and 1. Both fire, and the binding added first wins.
  state.uTrigger = Bit(0) | Bit(1);
  state.afValue[0] = 0.75f;
  keys.Poll();
  EXPECT_EQ(keys.GetLastKeyCode(), 83);
  EXPECT_FLOAT_EQ(keys.GetKeyValue(83), 0.75f);
  state = MenuInputState{};
  // Only input 1 is released, so the up event carries 88, and the value of 83 drops back to 0 with
  // the cleared state.
  state.uReleased = Bit(1);
  keys.Poll();
  EXPECT_FALSE(keys.KeyWentDown());
  EXPECT_TRUE(keys.KeyWentUp());
  EXPECT_EQ(keys.GetLastKeyCode(), 88);
  EXPECT_EQ(keys.GetKeyValue(83), 0.0f);
}

TEST_F(VexilKeyInputTest, TriggerFlagsSelectTheHeldAndPressedMasks) {
  // Flag 2 fires on the held mask. Flag 1 ignores it and fires on the pressed mask, as it does on
  // uTrigger in the other tests.
  ASSERT_TRUE(keys.AddKey(83, nullptr, 2, 5));
  ASSERT_TRUE(keys.AddKey(88, nullptr, 1, 5));
  state.uHeld = Bit(1);
  keys.Poll();
  EXPECT_FALSE(keys.KeyWentDown());  // 'X' wants the pressed mask
  state.uHeld = Bit(0);
  keys.Poll();
  EXPECT_EQ(keys.GetLastKeyCode(), 83);
  state = MenuInputState{};
  state.uPressed = Bit(1);
  keys.Poll();
  EXPECT_EQ(keys.GetLastKeyCode(), 88);
}

TEST_F(VexilKeyInputTest, UpAndDownBlockEachOtherInFiringGroups) {
  ASSERT_EQ(keys.AddDirections(1, 1, nullptr, 1, 5), 2);  // up (8), down (9)
  ASSERT_EQ(keys.AddDirections(1, 2, nullptr, 1, 5), 2);  // left (10), right (11)
  ASSERT_TRUE(keys.AddKey(50, nullptr, 1, 5));            // group 0, input 8
  state.uTrigger = Bit(8) | Bit(9) | Bit(10);
  // Up is group 1 and left is group 3, so the result is binary 1010. Down's input is on too, but
  // up blocks it, and the group 0 binding on input 8 adds no bit. No Poll is needed for this
  // query.
  EXPECT_EQ(keys.GetFiringGroups(), (1u << 1) | (1u << 3));
  EXPECT_EQ(keys.GetBindingCount(), 5);
  EXPECT_FALSE(keys.KeyWentDown());  // the key state is untouched
}

TEST_F(VexilKeyInputTest, PromptsRegisterNamedBindingsOfTheLevelNotBlockedLastPoll) {
  COrv7VexilTextManager& text = COrv7VexilTextManager::GetInstance();
  GetUiInputLevelGlobals().nMenuLevel = 5;
  ASSERT_TRUE(keys.AddKey(87, "ok", 1, 5));       // order 5
  ASSERT_TRUE(keys.AddKey(83, "back", 1, 5));     // order 8
  ASSERT_TRUE(keys.AddKey(50, "low", 1, 4));      // below the level
  ASSERT_EQ(keys.AddDirections(1, 1, "pick", 1, 5), 2);  // up carries the label
  state.uTrigger = Bit(8);                        // up fires, group 1 blocks 1 and 2
  keys.Poll();
  // Three prompts come from five bindings: "low" is under the level and down has no label. They
  // are sorted by order, not by when they were added, so "pick" (1) precedes "ok" (5) and "back"
  // (8).
  ASSERT_EQ(text.GetPromptCount(), 3);
  EXPECT_EQ(text.GetPrompt(0).nOrder, 1);
  EXPECT_EQ(text.GetPrompt(0).nKeyCode, 38);
  EXPECT_EQ(text.GetPrompt(1).uLabelId, CalcCrc32N("ok", 64));
  EXPECT_EQ(text.GetPrompt(2).nOrder, 8);
  // Cleared first so that the count below covers the second poll alone.
  text.ClearButtonMessages();
  keys.Poll();  // the up group was used last poll: its prompt is left out
  EXPECT_EQ(text.GetPromptCount(), 2);
}

}  // namespace
