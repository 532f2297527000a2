/*
 * Checks joysticks, force feedback, the filter that keeps XInput pads out of the joystick list,
 * and the mouse, all on simulated DirectInput and WMI. Devices are attached before the front end
 * is initialised, because they are found by a scan at start or at a requested rescan. Device
 * states are then set in the simulation and read back through polls, while the recorded calls show
 * what was sent to the device and in which order.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "engine/input/InputFixture.h"

using namespace QX::Input;
using inputtest::CentredJoystick;

namespace {

constexpr uint32_t kPlainVidPid = 0x00021234u;  // product 0x0002, vendor 0x1234

class JoystickTest : public inputtest::InputTest {
protected:
  // Plugs in a simulated joystick and returns its index in the simulation. The front end does not
  // know the device until QxInputInitialize or a rescan finds it, so tests call this first.
  int Attach(const char* name, bool ff = false, uint32_t actuators = 0, uint32_t vidpid = kPlainVidPid) {
    dinputsim::JoystickDesc d;
    d.name = name;
    d.uVidPid = vidpid;
    d.bForceFeedback = ff;
    d.nActuators = actuators;
    return dinputsim::AttachJoystick(d);
  }
  // Sets the raw state, polls the joysticks and reads slot 6 + j. The simulation's index can stand
  // for the front end's as long as the sticks attached before it were taken too. The result of
  // QxInputGetState is dropped; callers look at nStatus, which also tells of a lost device.
  JoystickState PollState(int j, const DIJOYSTATE& s) {
    dinputsim::SetJoystickState(j, s);
    QxInputPoll(kJoystick);
    JoystickState out;
    QxInputGetState(6 + j, &out);
    return out;
  }
};

TEST_F(JoystickTest, HatAnglesGiveComponents) {
  Attach("Stick");
  QxInputInitialize();
  struct Case {
    DWORD angle;
    int32_t vertical, horizontal;
  };
  // Angles are hundredths of a degree, clockwise from up. Up is negative on the vertical axis and
  // right is positive on the horizontal one; the diagonals 4500 and 31500 move neither, and
  // 0xFFFFFFFF is the centred hat.
  const Case cases[] = {{0, -32767, 0},      {4500, 0, 0},     {9000, 0, 32767}, {18000, 32767, 0},
                        {27000, 0, -32767},  {31500, 0, 0},    {0xFFFFFFFFu, 0, 0}};
  for (const Case& c : cases) {
    DIJOYSTATE s = CentredJoystick();
    s.rgdwPOV[0] = c.angle;
    JoystickState st = PollState(0, s);
    EXPECT_EQ(st.nStatus, kStatusOk);
    EXPECT_EQ(st.anAxisCodes[6], c.vertical) << c.angle;
    EXPECT_EQ(st.anAxisCodes[7], c.horizontal) << c.angle;
    EXPECT_EQ(st.uHatAngle, c.angle);
  }
}

TEST_F(JoystickTest, AxesAndButtons) {
  Attach("Stick");
  QxInputInitialize();
  DIJOYSTATE s = CentredJoystick();
  s.lX = 0;
  s.lY = 65535;
  // The raw centre is 32767 and is subtracted from each axis: 0 becomes -32767 and 65535 becomes
  // 32768, one more on the positive side. An Rz offset of 2047 still counts as centred.
  s.lRz = 32767 + 2047;  // inside the Rz snap
  s.lZ = 40000;
  s.rgbButtons[0] = 0x80;
  s.rgbButtons[15] = 0x80;
  s.rgbButtons[16] = 0x80;
  s.rgbButtons[31] = 0x80;
  JoystickState st = PollState(0, s);
  EXPECT_EQ(st.anAxes[0], -32767);
  EXPECT_EQ(st.anAxisCodes[1], 32768);
  EXPECT_EQ(st.anAxisCodes[2], 0);
  EXPECT_EQ(st.anAxisCodes[4], 40000 - 32767);
  // Buttons 0..15 set bits 1..16; 16 and up set nothing.
  EXPECT_EQ(st.uHeld, (1u << 1) | (1u << 16));
  // Nothing was held before the first poll, so the held buttons are also the newly pressed ones.
  EXPECT_EQ(st.uPressed, st.uHeld);
  s.rgbButtons[0] = 0;
  st = PollState(0, s);
  EXPECT_EQ(st.uReleased, 1u << 1);
  // Button 0 is up now but was down in the poll before, so its bit 1 stays in this word beside bit
  // 16.
  EXPECT_EQ(st.uHeldOrLast, (1u << 1) | (1u << 16));
}

TEST_F(JoystickTest, PressedCodesIncludingTheButtonsPastTheHeldWord) {
  Attach("Stick");
  QxInputInitialize();
  struct Case {
    int button;  // -1 none
    LONG x;
    DWORD hat;
    int32_t code;
  };
  // A button gives 1 shifted left by its number plus one, also for buttons 16 and up, which the
  // held word leaves out. Without a button, X near its ends gives 400 or 410, and otherwise the
  // hat gives its code; -2 means nothing pressed. The hat need not be exact: 35500 and 500 both
  // read as up (416), while 4500 lies between two directions. An X of 32500 is too close to the
  // centre to hide the hat.
  const Case cases[] = {
      {16, 32767, 0xFFFFFFFFu, 1 << 17},
      {30, 32767, 0xFFFFFFFFu, static_cast<int32_t>(0x80000000u)},
      {31, 32767, 0xFFFFFFFFu, 1},  // the shift of 32 wraps to 0
      {0, 32767, 0xFFFFFFFFu, 2},
      {-1, 65535, 0xFFFFFFFFu, 400},
      {-1, 0, 0xFFFFFFFFu, -2},  // exactly 0 snaps to the centre
      {-1, 1, 0xFFFFFFFFu, 410},
      {-1, 32500, 9000, 407},
      {-1, 32767, 18500, 406},
      {-1, 32767, 27000, 417},
      {-1, 32767, 35500, 416},
      {-1, 32767, 500, 416},
      {-1, 32767, 4500, -2},
  };
  for (const Case& c : cases) {
    DIJOYSTATE s = CentredJoystick();
    if (c.button >= 0) s.rgbButtons[c.button] = 0x80;
    s.lX = c.x;
    s.rgdwPOV[0] = c.hat;
    dinputsim::SetJoystickState(0, s);
    // No poll comes between setting the state and this call, so it must read the device itself.
    EXPECT_EQ(QxInputGetJoystickPressed(0), c.code) << c.button << " " << c.x << " " << c.hat;
  }
  EXPECT_EQ(QxInputGetJoystickPressed(3), -2);  // no device
}

TEST_F(JoystickTest, NotAcquiredReacquiresAndLostDeviceIsDropped) {
  int j = Attach("Stick");
  QxInputInitialize();
  // The error is queued once: the poll has to acquire the device and read again to end with a good
  // status in the same call.
  dinputsim::QueueJoystickStateError(j, DIERR_NOTACQUIRED);
  DIJOYSTATE s = CentredJoystick();
  EXPECT_EQ(PollState(j, s).nStatus, kStatusOk);
  EXPECT_EQ(QxInputGetJoystickCount(), 1);
  dinputsim::DetachJoystick(j);
  // The poll that finds the device gone drops it, so the count falls and the device is released
  // without a rescan.
  EXPECT_EQ(PollState(j, s).nStatus, kStatusNotConnected);
  EXPECT_EQ(QxInputGetJoystickCount(), 0);
  EXPECT_EQ(dinputsim::JoystickDevice(j), nullptr);  // released
}

TEST_F(JoystickTest, ForceFeedbackEffectAndForces) {
  int j = Attach("Wheel", true, 3);
  QxInputInitialize();
  IDirectInputDevice8A* pDevice = dinputsim::JoystickDevice(j);
  ASSERT_NE(pDevice, nullptr);
  const auto calls = dinputsim::Calls(pDevice);
  EXPECT_NE(std::find(calls.begin(), calls.end(), "SetProperty 9 0"), calls.end());  // auto-centre off
  // DirectInput plays force feedback only on a device held exclusively.
  EXPECT_EQ(dinputsim::CooperativeLevel(pDevice), DISCL_EXCLUSIVE | DISCL_FOREGROUND);
  auto effects = dinputsim::Effects(j);
  ASSERT_EQ(effects.size(), 1u);
  EXPECT_EQ(effects[0].call, "Create");
  EXPECT_EQ(effects[0].cAxes, 2u);  // three actuators count as two
  // With object offsets the axes are named by their place in the joystick structure, which is why
  // DIJOFS_Y is expected below.
  EXPECT_EQ(effects[0].dwFlags, DIEFF_CARTESIAN | DIEFF_OBJECTOFFSETS);
  // The effect runs until it is stopped, so a new force only changes its parameters and needs no
  // new effect.
  EXPECT_EQ(effects[0].dwDuration, INFINITE);
  EXPECT_EQ(effects[0].dwGain, 10000u);
  EXPECT_EQ(effects[0].adwAxes[1], DIJOFS_Y);

  QxInputSetJoystickForce(j, 3000, 4000);
  QxInputSetJoystickForce(j, 3000, 4000);  // unchanged: nothing sent
  dinputsim::QueueSetParametersResult(j, DI_DOWNLOADSKIPPED);
  // The length of this vector is about 3.04e9, above the largest signed 32-bit value, so
  // 2147483647 is sent.
  QxInputSetJoystickForce(j, 2147483647, 2147483647);  // magnitude beyond 32 bits is capped
  effects = dinputsim::Effects(j);
  std::vector<std::string> seq;
  for (const auto& e : effects) seq.push_back(e.call);
  // The first force gives SetParameters and Start, and the repeated one adds nothing. The third is
  // told that the download was skipped, so it downloads the effect itself before it starts it.
  EXPECT_EQ(seq, (std::vector<std::string>{"Create", "SetParameters", "Start", "SetParameters", "Download", "Start"}));
  // 3000 and 4000 give the square root of 9000000 + 16000000, which is 5000; the direction keeps
  // the two components.
  EXPECT_EQ(effects[1].lMagnitude, 5000);
  EXPECT_EQ(effects[1].alDirection[0], 3000);
  EXPECT_EQ(effects[1].alDirection[1], 4000);
  EXPECT_EQ(effects[1].dwFlags, DIEP_DIRECTION | DIEP_TYPESPECIFICPARAMS | DIEP_START);
  EXPECT_EQ(effects[3].lMagnitude, 2147483647);

  QxInputFinalize();
  effects = dinputsim::Effects(j);
  EXPECT_EQ(effects.back().call, "Release");
  // The effect must be stopped before its release, so the last two records are checked in that
  // order.
  EXPECT_EQ(effects[effects.size() - 2].call, "Stop");
}

TEST_F(JoystickTest, OneActuatorUsesXAsTheMagnitudeAndNoFeedbackSendsNothing) {
  int ff = Attach("One axis", true, 1);
  int plain = Attach("Plain");
  QxInputInitialize();
  QxInputSetJoystickForce(ff, -2500, 7000);
  auto effects = dinputsim::Effects(ff);
  ASSERT_EQ(effects.size(), 3u);
  // With a single axis the sign carries the direction, so -2500 is passed on as it is and the Y
  // value is ignored. The three records are Create, SetParameters and Start.
  EXPECT_EQ(effects[1].lMagnitude, -2500);
  QxInputSetJoystickForce(plain, 100, 100);
  EXPECT_TRUE(dinputsim::Effects(plain).empty());
}

TEST_F(JoystickTest, DeviceInfoNamesAndCount) {
  Attach("First");
  Attach(std::string(300, 'N').c_str());  // cut to 259 characters and a NUL
  QxInputInitialize();
  EXPECT_EQ(QxInputGetJoystickCount(), 2);
  DIDEVICEINSTANCEA info;
  QxInputGetDeviceInfo(&info, 0);
  EXPECT_EQ(info.dwSize, 580u);
  EXPECT_STREQ(info.tszProductName, "First");
  QxInputGetDeviceInfo(&info, 1);
  EXPECT_EQ(std::string(info.tszProductName).size(), 259u);
  for (int j = 2; j < 8; ++j) {
    // The pattern proves that a place without a joystick leaves the caller's structure as it was,
    // size field included.
    std::memset(&info, 0xAB, sizeof(info));
    QxInputGetDeviceInfo(&info, j);
    EXPECT_EQ(info.dwSize, 0xABABABABu) << j;
  }
}

TEST_F(JoystickTest, XInputDevicesAreNotTakenAsJoysticksAndRescansDoNotDuplicate) {
  // Both ids match an attached device, but the second alone carries the "IG_" that marks an XInput
  // device. Its numbers, product 0C2D and vendor 5A1B, make up the identifier 0x0C2D5A1B.
  wmisim::SetDeviceIdsAscii({"USB\\VID_1234&PID_0002\\7&1", "HID\\VID_5A1B&PID_0C2D&IG_00\\8&2"});
  Attach("Plain", false, 0, 0x00021234u);  // the same ids but no "IG_": a joystick
  Attach("Pad as joystick", false, 0, 0x0C2D5A1Bu);
  QxInputInitialize();
  EXPECT_EQ(QxInputGetJoystickCount(), 1);
  EXPECT_EQ(dinputsim::JoystickDevice(1), nullptr);
  EXPECT_EQ(wmisim::LastNamespace(), "\\\\.\\root\\cimv2");
  EXPECT_EQ(wmisim::LastClass(), "Win32_PNPEntity");
  EXPECT_EQ(wmisim::LastProperty(), "DeviceID");
  const auto blankets = comsim::ProxyBlankets();
  ASSERT_FALSE(blankets.empty());
  EXPECT_EQ(blankets[0].dwAuthnSvc, RPC_C_AUTHN_WINNT);
  EXPECT_EQ(blankets[0].dwAuthnLevel, RPC_C_AUTHN_LEVEL_CALL);
  EXPECT_EQ(blankets[0].dwImpLevel, RPC_C_IMP_LEVEL_IMPERSONATE);
  for (int i = 0; i < 3; ++i) {
    QxInputRequestRescan();
    QxInputUpdate();
  }
  EXPECT_EQ(QxInputGetJoystickCount(), 1);
  // One scan at the start and one for each of the three rescans. The stick found first is
  // recognised again and not added twice.
  EXPECT_EQ(dinputsim::EnumDevicesCalls(), 4);
  EXPECT_EQ(wmisim::LiveObjects(), 0);
  EXPECT_EQ(wmisim::LiveStrings(), 0);
  // A joystick plugged in later takes the next place at the next rescan.
  Attach("Later");
  QxInputRequestRescan();
  QxInputUpdate();
  EXPECT_EQ(QxInputGetJoystickCount(), 2);
}

TEST_F(JoystickTest, DeviceIdsAreReadOnlyUpToTheirNulAndBadScansGiveZero) {
  // The product identifier's first word is (product << 16) | vendor.
  struct Case {
    // The id is kept as a counted string because one case has a NUL inside. That literal needs its
    // length of 28, as it would otherwise end at the NUL and the text behind it would not be there
    // to be ignored.
    std::u16string id;
    uint32_t vidpid;
    bool xinput;
  };
  const Case cases[] = {
      {u"HID\\VID_5A1B&PID_0C2D&IG_00", 0x0C2D5A1Bu, true},
      {u"HID\\VID_FFFF&PID_FFFF&IG_00", 0xFFFFFFFFu, true},  // the top bit shifts in unsigned
      {std::u16string(u"HID\\VID_5A1B&PID_0C2D\0&IG_00", 28), 0x0C2D5A1Bu, false},  // "IG_" after the NUL
      {u"HID\\VID_ZZZZ&PID_0C2D&IG_00", 0x0C2D0000u, true},  // the vendor does not scan: 0
      {u"HID\\IG_00&VID_5A1B", 0x00005A1Bu, true},           // no "PID_": 0
      {u"HID\\VID_5A1B&PID_0C2D&IG_00", 0x0C2D5A1Cu, false},
  };
  for (const Case& c : cases) {
    // One id is listed at a time, so the answer depends on this case alone. A device counts when
    // the id has "IG_" and both numbers match: 0x0C2D5A1C differs by one in the vendor and fails.
    wmisim::SetDeviceIds({c.id});
    GUID product{c.vidpid, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
    EXPECT_EQ(IsXInputDevice(product), c.xinput) << std::hex << c.vidpid;
  }
  EXPECT_EQ(wmisim::LiveObjects(), 0);
  EXPECT_EQ(wmisim::LiveStrings(), 0);
  const char16_t text[] = u"VID_12";
  EXPECT_EQ(ScanDeviceIdHex(text, 6, "VID_"), 0x12u);
  EXPECT_EQ(ScanDeviceIdHex(text, 5, "VID_"), 0x1u);  // bounded by the given length
  // The length ends right after the prefix, so no digit is left and the result is 0, as for a
  // missing prefix.
  EXPECT_EQ(ScanDeviceIdHex(text, 4, "VID_"), 0u);
}

TEST_F(JoystickTest, WmiFailuresCountAsNotXInput) {
  wmisim::SetDeviceIdsAscii({"HID\\VID_5A1B&PID_0C2D&IG_00"});
  GUID product{0x0C2D5A1Bu, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
  // Each step makes another stage of the WMI query fail. The answer is then a plain false, and the
  // counts at the end show that the failed paths released what they had taken.
  for (int step = 1; step <= 4; ++step) {
    wmisim::SetFailingStep(step);
    EXPECT_FALSE(IsXInputDevice(product)) << step;
  }
  wmisim::SetFailingStep(0);
  wmisim::SetNonStringFrom(0);
  EXPECT_FALSE(IsXInputDevice(product));
  wmisim::SetNonStringFrom(-1);
  // With the faults switched off the same id matches, so the false answers above came from the
  // faults.
  EXPECT_TRUE(IsXInputDevice(product));
  EXPECT_EQ(wmisim::LiveObjects(), 0);
  EXPECT_EQ(wmisim::LiveStrings(), 0);
}

TEST_F(JoystickTest, ManyInstancesAreFetchedInBatches) {
  std::vector<std::string> ids(45, "ACPI\\PNP0A03\\0");
  // The matching id stands last, behind 45 others, so the search has to go on past the first batch
  // to find it.
  ids.push_back("HID\\VID_5A1B&PID_0C2D&IG_00");
  wmisim::SetDeviceIdsAscii(ids);
  EXPECT_TRUE(IsXInputDevice(GUID{0x0C2D5A1Bu, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}}));
  EXPECT_EQ(wmisim::LiveObjects(), 0);
}

// ---- Mouse

TEST_F(JoystickTest, MouseMovementWheelAndCodes) {
  QxInputInitialize();
  IDirectInputDevice8A* pMouse = dinputsim::MouseDevice();
  ASSERT_NE(pMouse, nullptr);
  EXPECT_EQ(dinputsim::CooperativeLevel(pMouse), DISCL_NONEXCLUSIVE | DISCL_FOREGROUND);
  EXPECT_TRUE(dinputsim::IsAcquired(pMouse));
  DIMOUSESTATE2 m{};
  m.lX = 60;
  m.lY = -5;
  m.lZ = -120;
  dinputsim::SetMouseState(m);
  QxInputPoll(kMouse);
  MouseState s;
  EXPECT_EQ(QxInputGetState(5, &s), 1);
  // Movement is split by sign: a positive X goes to the Pos field, a negative Y and a negative
  // wheel to the Neg ones. These hold the last poll's movement, whereas nSumX adds up over the
  // polls.
  EXPECT_EQ(s.nDeltaXPos, 60);
  EXPECT_EQ(s.nDeltaYNeg, -5);
  EXPECT_EQ(s.nWheelNeg, -120);
  EXPECT_EQ(s.nSumX, 60);
  EXPECT_EQ(QxInputGetPressedKey(1), 304);
  // With the argument 0 the same mouse state gives no code.
  EXPECT_EQ(QxInputGetPressedKey(0), -2);
  m.lX = 0;
  m.lY = 0;
  m.lZ = 120;
  m.rgbButtons[3] = 0x80;
  dinputsim::SetMouseState(m);
  QxInputPoll(kMouse);
  QxInputGetState(5, &s);
  EXPECT_EQ(s.nWheelPos, 120);
  EXPECT_EQ(s.nWheelNeg, 0);
  EXPECT_EQ(s.uHeld, 1u << 3);
  EXPECT_EQ(QxInputGetPressedKey(1), 358);
  // An input loss clears everything and re-acquires for the next poll.
  dinputsim::QueueMouseStateError(DIERR_INPUTLOST);
  QxInputPoll(kMouse);
  EXPECT_EQ(QxInputGetState(5, &s), 0);
  EXPECT_EQ(s.nStatus, kStatusNotConnected);
  EXPECT_EQ(s.nSumX, 0);
  EXPECT_TRUE(dinputsim::IsAcquired(pMouse));
  // The poll that lost the input reports the loss, and the one after it reads normally again.
  QxInputPoll(kMouse);
  EXPECT_EQ(QxInputGetState(5, &s), 1);
}

TEST_F(JoystickTest, MouseSumsWrapInsteadOfOverflowing) {
  QxInputInitialize();
  DIMOUSESTATE2 m{};
  m.lX = 2147483647;
  for (int i = 0; i < 2; ++i) {
    dinputsim::SetMouseState(m);
    QxInputPoll(kMouse);
  }
  MouseState s;
  QxInputGetState(5, &s);
  // 2 * 2147483647 is 4294967294, which is -2 as a signed 32-bit value.
  EXPECT_EQ(s.nSumX, -2);
}

// A poll a frame for ever keeps the mouse's record flat: the last calls are kept, the counts go on.
TEST_F(JoystickTest, MousePollsKeepABoundedRecord) {
  QxInputInitialize();
  IDirectInputDevice8A* pMouse = dinputsim::MouseDevice();
  const uint64_t n = dinputsim::CallCount(pMouse, "GetDeviceState");
  for (int i = 0; i < 5000; ++i) QxInputPoll(kMouse);
  // A poll makes one GetDeviceState call, so the count grows by exactly 5000 while the list stays
  // at its last 256 entries.
  EXPECT_EQ(dinputsim::CallCount(pMouse, "GetDeviceState"), n + 5000);
  const auto calls = dinputsim::Calls(pMouse);
  EXPECT_EQ(calls.size(), 256u);
  EXPECT_EQ(calls.back(), "GetDeviceState");
}

TEST_F(JoystickTest, MouseLevelActsOnlyOnAChange) {
  QxInputInitialize();
  IDirectInputDevice8A* pMouse = dinputsim::MouseDevice();
  const size_t n = dinputsim::Calls(pMouse).size();
  // 6 is nonexclusive plus foreground, the level set at the start, so no call reaches the device.
  // The result 0 equals DI_OK, which is why the number of calls is compared.
  EXPECT_EQ(QxInputSetMouseLevel(nullptr, 6), 0);
  EXPECT_EQ(dinputsim::Calls(pMouse).size(), n);
  EXPECT_EQ(QxInputSetMouseLevel(nullptr, 5), DI_OK);
  EXPECT_EQ(dinputsim::CooperativeLevel(pMouse), 5u);
  const auto calls = dinputsim::Calls(pMouse);
  // DirectInput refuses a new cooperative level while the device is acquired, so the change is
  // wrapped in Unacquire and Acquire.
  ASSERT_EQ(calls.size(), n + 3);
  EXPECT_EQ(calls[n], "Unacquire");
  EXPECT_EQ(calls[n + 2], "Acquire");
}

}  // namespace
