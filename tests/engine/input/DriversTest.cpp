/*
 * Checks the pad driver, the button repeater, the axis reader and the keyboard driver against
 * simulated XInput and Win32 state. A pad test writes a gamepad into the simulator, polls the
 * driver and reads back the PadState record; the driver carries its held word, motor speeds and
 * status from one poll to the next, so the order of polls within a test matters. The keyboard
 * tests do the same with simulated key states. The repeater and axis tests need no device, as time
 * and state are passed in as arguments.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "engine/input/Drivers.h"
#include "engine/input/InputFixture.h"

using namespace QX::Input;
using inputtest::Pad;

namespace {

class PadTest : public inputtest::InputTest {
protected:
  void SetUp() override {
    // The base set-up resets the pad simulator, so pad 0 is connected only after it.
    InputTest::SetUp();
    xinputsim::Connect(0);
    m_pad.Init(0);
  }
  // Needs pad 0 connected and no error queued, since a status other than kStatusOk fails the test.
  // The check is an EXPECT because a gtest ASSERT cannot be used in a function that returns a
  // value.
  PadState PollWith(const XINPUT_GAMEPAD& g) {
    xinputsim::SetGamepad(0, g);
    EXPECT_EQ(m_pad.Poll(0), kStatusOk);
    PadState s;
    m_pad.GetState(&s);
    return s;
  }
  DriverController m_pad;
};

TEST_F(PadTest, SticksSplitIntoPartsWithDirectionBitsBeyond16000) {
  struct Case {
    SHORT ly;
    int16_t up, down;
    bool upBit, downBit;
  };
  // The negative part is -(v + 1), so -32768 still fits int16_t as 32767 and -16001 gives 16000.
  // The direction bits follow the raw axis: both start 16001 from the centre, although the down
  // part then reads only 16000.
  const Case cases[] = {
      {-32768, 0, 32767, false, true}, {32767, 32767, 0, true, false}, {16000, 16000, 0, false, false},
      {16001, 16001, 0, true, false},  {-16000, 0, 15999, false, false}, {-16001, 0, 16000, false, true},
      {0, 0, 0, false, false},
  };
  for (const Case& c : cases) {
    PadState s = PollWith(Pad(0, 0, c.ly));
    EXPECT_EQ(s.asAnalog[0], c.up) << c.ly;
    EXPECT_EQ(s.asAnalog[1], c.down) << c.ly;
    EXPECT_EQ(s.asAnalog[11], c.ly);
    EXPECT_EQ((s.uHeld & kPadLeftUpBit) != 0, c.upBit) << c.ly;
    EXPECT_EQ((s.uHeld & kPadLeftDownBit) != 0, c.downBit) << c.ly;
  }
  // The other three axes use their own bits and parts.
  PadState s = PollWith(Pad(0, -32768, 0, 16001, -16001));
  EXPECT_EQ(s.asAnalog[2], 32767);
  // Comparing the whole word also proves that the centred left y axis and the other directions add
  // no bits.
  EXPECT_EQ(s.uHeld, kPadLeftLeftBit | kPadRightRightBit | kPadRightDownBit);
  EXPECT_EQ(s.asAnalog[7], 16001);
  EXPECT_EQ(s.asAnalog[5], 16000);
}

TEST_F(PadTest, TriggersScaleAndSetTheirBitAbove30) {
  struct Case {
    BYTE t;
    int16_t value;
    bool bit;
  };
  // The scale is t * 32767 / 255, truncated: 30 gives 3854.9, stored as 3854, and 31 gives 3983.
  // The bit comes on between these two.
  const Case cases[] = {{0, 0, false}, {30, 3854, false}, {31, 3983, true}, {255, 32767, true}};
  for (const Case& c : cases) {
    PadState s = PollWith(Pad(0, 0, 0, 0, 0, c.t, c.t));
    EXPECT_EQ(s.asAnalog[8], c.value) << int(c.t);
    EXPECT_EQ(s.asAnalog[9], c.value) << int(c.t);
    EXPECT_EQ((s.uHeld & kPadLeftTriggerBit) != 0, c.bit) << int(c.t);
    EXPECT_EQ((s.uHeld & kPadRightTriggerBit) != 0, c.bit) << int(c.t);
  }
}

TEST_F(PadTest, ButtonEdgesAndUnpluggedPadClearsTheRecord) {
  PadState s = PollWith(Pad(XINPUT_GAMEPAD_A));
  EXPECT_EQ(s.uPressed, XINPUT_GAMEPAD_A);
  // Swapping A for B in a single poll must report both edges at once: B pressed and A released.
  s = PollWith(Pad(XINPUT_GAMEPAD_B));
  EXPECT_EQ(s.uPressed, XINPUT_GAMEPAD_B);
  EXPECT_EQ(s.uReleased, XINPUT_GAMEPAD_A);
  EXPECT_EQ(s.uNotHeld, ~uint32_t{XINPUT_GAMEPAD_B});
  xinputsim::Disconnect(0);
  // A failed poll must not leave old buttons held, so the record reads as nothing held and every
  // bit not held.
  EXPECT_EQ(m_pad.Poll(0), kStatusNotConnected);
  m_pad.GetState(&s);
  EXPECT_EQ(s.uHeld, 0u);
  EXPECT_EQ(s.uNotHeld, 0xFFFFFFFFu);
  // Found again by the connect path; the held word starts afresh.
  xinputsim::Connect(0, XINPUT_DEVSUBTYPE_FLIGHT_STICK);
  // B was already down before the unplugging, yet it counts as a new press because the earlier
  // held word is gone.
  s = PollWith(Pad(XINPUT_GAMEPAD_B));
  EXPECT_EQ(s.uPressed, XINPUT_GAMEPAD_B);
  EXPECT_EQ(s.nSubtype, 3);
}

TEST_F(PadTest, CapabilityErrorsGiveNotConnectedOrFailed) {
  xinputsim::QueueCapabilitiesError(0, ERROR_DEVICE_NOT_CONNECTED);
  EXPECT_EQ(m_pad.Poll(0), kStatusNotConnected);
  xinputsim::QueueCapabilitiesError(0, 5);
  EXPECT_EQ(m_pad.Poll(0), kStatusFailed);
  // Neither error sticks: once the queue is empty the next poll succeeds, and the poll after that
  // meets a failing state read instead.
  EXPECT_EQ(m_pad.Poll(0), kStatusOk);
  xinputsim::QueueGetStateError(0, 5);
  EXPECT_EQ(m_pad.Poll(0), kStatusFailed);
}

TEST(PadSubtypeTest, MapsXInputSubtypes) {
  // Indexed by the XInput subtype. Subtypes 7 and 9 have no mapping of their own and give 0, as
  // subtype 0 does.
  const int32_t expected[10] = {0, 1, 4, 2, 3, 5, 6, 0, 7, 0};
  for (int s = 0; s < 10; ++s) EXPECT_EQ(MapPadSubtype(static_cast<uint8_t>(s)), expected[s]) << s;
}

TEST_F(PadTest, SetVibrationClampsAndStores) {
  struct Case {
    int32_t motor;
    float strength;
    int32_t result;
    uint16_t left, right;
  };
  // The rows run in order on one driver, so a speed set by an earlier row stays until its motor is
  // set again. A clamped strength is stored but returns 0; 0.5 is in range, returns 1 and stores
  // 32767 (32767.5 truncated). Motor 2 is refused and changes neither speed.
  const Case cases[] = {
      {0, 1.5f, 0, 65535, 0}, {0, 0.5f, 1, 32767, 0}, {1, 2.0f, 0, 32767, 65535},
      {1, -1.0f, 0, 32767, 0}, {2, 1.0f, 0, 32767, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(m_pad.SetVibration(c.motor, c.strength), c.result) << c.motor << " " << c.strength;
    EXPECT_EQ(m_pad.m_wLeftMotorSpeed, c.left);
    EXPECT_EQ(m_pad.m_wRightMotorSpeed, c.right);
  }
}

TEST_F(PadTest, VibrationReachesThePadOnTheReadPathAndBusyResends) {
  EXPECT_EQ(m_pad.SetVibration(0, 1.5f), 0);
  EXPECT_EQ(m_pad.Poll(0), kStatusOk);  // connect path: nothing sent yet
  EXPECT_TRUE(xinputsim::SetStateCalls(0).empty());
  xinputsim::QueueSetStateResult(0, ERROR_BUSY);
  EXPECT_EQ(m_pad.Poll(0), kStatusBusy);
  // The busy send leaves the speeds marked as unsent, which is what makes the next poll try again.
  EXPECT_EQ(m_pad.m_bVibrationDirty, 1);
  EXPECT_EQ(m_pad.Poll(0), kStatusOk);  // the busy status takes the read path and sends again
  const auto calls = xinputsim::SetStateCalls(0);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].wLeftMotorSpeed, 65535);
  EXPECT_EQ(xinputsim::Motors(0).wLeftMotorSpeed, 65535);
  EXPECT_EQ(m_pad.Poll(0), kStatusOk);
  // Still two calls: once a send has succeeded, a poll with unchanged speeds sends nothing.
  EXPECT_EQ(xinputsim::SetStateCalls(0).size(), 2u);
}

// A send every frame for ever keeps the pad's record flat: the last sends are kept.
TEST_F(PadTest, VibrationSendsKeepABoundedRecord) {
  // These calls go straight to XInputSetState, so the bound tested is the simulator's own. Of the
  // speeds 0 to 2999 the last 256 remain, 2744 to 2999.
  for (int i = 0; i < 3000; ++i) {
    XINPUT_VIBRATION v{static_cast<WORD>(i), 0};
    XInputSetState(0, &v);
  }
  const auto calls = xinputsim::SetStateCalls(0);
  ASSERT_EQ(calls.size(), 256u);
  EXPECT_EQ(calls.front().wLeftMotorSpeed, 3000 - 256);
  EXPECT_EQ(calls.back().wLeftMotorSpeed, 2999);
}

TEST(ButtonRepeatTest, WholeWordPulsesAtOnceThenAfterTheDelayThenEveryInterval) {
  ButtonRepeat<uint32_t> r;
  r.SetTimes(480, 96);
  std::vector<uint32_t> pulses;
  // The delay of 480 is 30 polls and the interval of 96 is 6, so each pulse falls exactly on a
  // poll. The last poll is at 992, before the next due time of 1056.
  for (uint32_t t = 0; t <= 1000; t += 16)
    if (r.Update(1000000 + t, 0x1000)) pulses.push_back(t);
  // Polls fall on multiples of 16: the first at or after each due time.
  EXPECT_EQ(pulses, (std::vector<uint32_t>{0, 480, 576, 672, 768, 864, 960}));
}

TEST(ButtonRepeatTest, ExactTimesAndRestartForACombinedWord) {
  ButtonRepeat<uint32_t> r;
  r.SetTimes(480, 96);
  struct Step {
    uint32_t now, input, out;
  };
  // The tick counter wraps between the first press and its repeat.
  const uint32_t t0 = 0xFFFFFF00u;
  // Going from 1 to 3 at 600 pulses at once with the whole new word and restarts the delay, so
  // 1079 is silent and 1080 pulses. Letting go at 1100 ends the repeat, and the press at 1101
  // pulses immediately.
  const Step steps[] = {
      {t0, 1, 1},          {t0 + 479, 1, 0},     {t0 + 480, 1, 1},     {t0 + 575, 1, 0},
      {t0 + 576, 1, 1},    {t0 + 600, 3, 3},     {t0 + 1079, 3, 0},    {t0 + 1080, 3, 3},
      {t0 + 1100, 0, 0},   {t0 + 1101, 3, 3},
  };
  for (const Step& s : steps) EXPECT_EQ(r.Update(s.now, s.input), s.out) << s.now - t0;
}

TEST(ButtonRepeatTest, PerBitModeAndZeroTimes) {
  ButtonRepeat<uint32_t> r;
  EXPECT_EQ(r.Update(0, 1), 0u);  // no times: nothing
  EXPECT_EQ(r.SetMode(2), 0);
  EXPECT_EQ(r.SetMode(1), 1);
  r.SetTimes(100, 10);
  EXPECT_EQ(r.Update(0, 1u), 1u);
  // Bit 0 is not yet due and keeps its own timer, so the new bit does not restart its delay.
  EXPECT_EQ(r.Update(50, 1u | 0x80000000u), 0x80000000u);  // bit 31 starts on its own
  EXPECT_EQ(r.Update(100, 1u | 0x80000000u), 1u);
  // Bit 31 reaches its delay at 50 + 100. Bit 0 has been due since 110 and gives one pulse,
  // however many intervals have passed.
  EXPECT_EQ(r.Update(150, 1u | 0x80000000u), 0x80000001u);
}

TEST(PadAxisTest, DeadZones) {
  PadState s{};
  s.nKind = kPad;
  struct Case {
    int32_t index;
    int16_t v;
    float expected;
  };
  // Beyond the dead zone the value is rescaled from 0, so 7850 gives 1/24918 rather than a jump.
  // The left stick's zone is 7849, the right's 8689 and the trigger's 3854, which is the scaled
  // trigger value 30. The negative side of a whole axis divides by a range ending at 32768, so
  // -32768 gives exactly -1.
  const Case cases[] = {
      {10, -7849, 0.0f}, {10, -32768, -1.0f}, {10, 32767, 1.0f}, {10, 7850, 1.0f / (32767.0f - 7849.0f)},
      {0, 7849, 0.0f},   {4, 8689, 0.0f},     {4, 32767, 1.0f},  {8, 3854, 0.0f},
      {8, 32767, 1.0f},  {13, -8690, -1.0f / (32768.0f - 8689.0f)},
  };
  for (const Case& c : cases) {
    s.asAnalog[c.index] = c.v;
    EXPECT_FLOAT_EQ(GetPadAxisValue(s, c.index), c.expected) << c.index << " " << c.v;
    EXPECT_FLOAT_EQ(QxInputGetPadAxis(&s, c.index), c.expected);
  }
  EXPECT_EQ(GetPadAxisValue(s, 14), 0.0f);
  KeyboardState k{};
  k.nKind = kKeyboard;
  EXPECT_EQ(QxInputGetPadAxis(&k, 10), 0.0f);
}

// ---- Keyboard

class KeyboardTest : public inputtest::InputTest {
protected:
  void SetUp() override {
    InputTest::SetUp();
    m_kb.Init(0);
  }
  // Replaces the whole set of held keys instead of adding to it; the driver sees the change at its
  // next poll.
  void Keys(std::initializer_list<int> down) {
    win32sim::ClearKeyboard();
    for (int vk : down) win32sim::SetKeyDown(vk, true);
  }
  DriverKeyboard m_kb;
};

TEST_F(KeyboardTest, ReadModeOneDropsAltGrsLeftCtrlAndAltEnter) {
  // Windows reports AltGr as left Ctrl plus right Alt. The test has not set a read mode yet, so
  // this also shows that mode 1 is the one in force after Init.
  Keys({VK_CONTROL, VK_LCONTROL, VK_MENU, VK_RMENU});  // AltGr
  EXPECT_EQ(m_kb.Poll(0), kStatusOk);
  KeyboardState s;
  m_kb.GetState(&s);
  EXPECT_EQ(s.asKeys[VK_RMENU], 0x80);
  EXPECT_EQ(s.asKeys[VK_LCONTROL], 0);
  EXPECT_EQ(s.asKeysCopy[VK_LCONTROL], 0);
  Keys({VK_MENU, VK_LMENU, VK_RETURN});
  m_kb.Poll(0);
  m_kb.GetState(&s);
  EXPECT_EQ(s.asKeys[VK_LMENU], 0);
  EXPECT_EQ(s.asKeys[VK_RETURN], 0);
  // Only the left Alt and Enter entries are dropped; the generic Alt entry stays down.
  EXPECT_EQ(s.asKeys[VK_MENU], 0x80);
  // Read mode 0 takes every key.
  EXPECT_EQ(m_kb.SetReadMode(2), 0);
  EXPECT_EQ(m_kb.SetReadMode(0), 1);
  Keys({VK_LCONTROL, VK_RMENU});
  m_kb.Poll(0);
  m_kb.GetState(&s);
  EXPECT_EQ(s.asKeys[VK_LCONTROL], 0x80);
}

TEST_F(KeyboardTest, PressedKeyCodes) {
  struct Case {
    std::vector<int> down;
    int16_t code;
  };
  // -2 means no usable key and -1 means Escape; otherwise the result is the virtual key code. A
  // left or right code wins over its generic one. Generic Shift alone still counts, while generic
  // Ctrl alone does not.
  const Case cases[] = {
      {{}, -2},
      {{VK_ESCAPE}, -1},
      {{VK_SPACE}, VK_SPACE},
      {{1, 2, 12, VK_LWIN}, -2},
      {{VK_SHIFT, VK_RSHIFT}, VK_RSHIFT},
      {{VK_SHIFT}, VK_SHIFT},
      {{VK_CONTROL, VK_LCONTROL, VK_MENU, VK_RMENU}, VK_RMENU},  // AltGr
      {{VK_CONTROL, VK_LCONTROL}, VK_LCONTROL},
      {{VK_CONTROL}, -2},
      {{VK_MENU, VK_LMENU}, VK_LMENU},
      {{VK_F12}, VK_F12},
  };
  for (const Case& c : cases) {
    win32sim::ClearKeyboard();
    for (int vk : c.down) win32sim::SetKeyDown(vk, true);
    // No Poll comes first, so GetPressedKey has to fetch the key state itself.
    EXPECT_EQ(m_kb.GetPressedKey(), c.code) << c.down.size();
  }
}

TEST_F(KeyboardTest, ToggledKeysKeepTheirToggleBit) {
  win32sim::SetKeyDown(VK_CAPITAL, true);
  win32sim::SetKeyToggled(VK_CAPITAL, true);
  m_kb.Poll(0);
  KeyboardState s;
  m_kb.GetState(&s);
  // 0x80 is the down bit and 0x01 the toggle bit, as in the Win32 keyboard state array.
  EXPECT_EQ(s.asKeys[VK_CAPITAL], 0x81);
}

}  // namespace
