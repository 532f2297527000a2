/*
 * Drives the controller manager with simulated pads, joysticks and keyboard layouts and checks the
 * state it keeps. A test changes a simulated device, calls Update to poll it, and reads the
 * manager's flags or the virtual controllers the poll filled. Motor strengths go the other way,
 * from a virtual controller to the simulated pad. The virtual controllers, the settings and the
 * profile manager are shared by the whole process, so the fixture resets them around each test.
 */
#include <string>

#include "engine/frontend/QxInput.h"
#include "game/input/ControllerManager.h"
#include "game/mission/MissionManager.h"
#include "save/ProfileManager.h"
#include "save/SettingParamList.h"
#include "engine/input/InputFixture.h"

using namespace QX::Input;
using inputtest::Pad;

namespace {

class ManagerTest : public inputtest::InputTest {
protected:
  // The member m is built with the fixture, before SetUp runs, so whatever its constructor reads
  // comes from the state before these resets.
  void SetUp() override {
    InputTest::SetUp();
    QxInputInitialize();
    GetCurrentSettingParamList().Clear();
    GetProfileManager().m_anPendingEvent[0] = GetProfileManager().m_anPendingEvent[1] = 0;
    for (uint32_t i = 0; i < 14; ++i) *QX::QxInputGetVirtualController(i) = QX::QxInputSlotState{};
  }
  void TearDown() override {
    GetProfileManager().m_anPendingEvent[0] = 0;
    // MenuInputFlag points this global at its own mission object; clearing it puts the next test
    // outside a mission again.
    g_pMissionManager = nullptr;
    InputTest::TearDown();
  }
  QX::QxInputSlotState& VC(uint32_t i) { return *QX::QxInputGetVirtualController(i); }
  CControllerManagerX360 m;
};

TEST_F(ManagerTest, Construction) {
  EXPECT_EQ(m.m_nMainDevice, 13);
  // The numbers start again at 0 within the list, so an entry's position and its value differ:
  // position 9 holds 4. SelectMainDevice depends on that difference.
  const int32_t order[14] = {0, 1, 2, 3, 0, 0, 1, 2, 3, 4, 5, 6, 7, 0};
  for (int i = 0; i < 14; ++i) EXPECT_EQ(m.m_anDeviceOrder[i], order[i]);
  // The sum is 4 when all four flags are 1.
  EXPECT_EQ(m.m_bMainPadFound + m.m_bKeyboardPresent + m.m_bMousePresent + m.m_bMainJoystickFound, 4);
  EXPECT_EQ(m.m_nActiveDeviceClass, -1);
  EXPECT_EQ(m.m_bPollingOn, 1);
  EXPECT_EQ(m.m_bAzerty, 0);  // the stand-in's layout is 0409
}

// The rows fit a test of the last four characters against 040C and 080C: "12340C" ends in 340C and
// "40C" is too short.
TEST_F(ManagerTest, KeyboardLayoutTest) {
  struct Case {
    const char* text;
    bool azerty;
  };
  const Case cases[] = {{"0000040C", true}, {"0000080C", true}, {"40C", false},
                        {"00000409", false}, {"040C0409", false}, {"12340C", false}};
  for (const Case& c : cases) {
    CControllerManagerX360 k;
    // The constructor has already run this test on the thread's layout, so its result is wiped
    // first.
    k.m_bAzerty = 0;
    testing::internal::CaptureStderr();
    k.TestKeyboardLayout(c.text);
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_EQ(k.m_bAzerty, c.azerty ? 1 : 0) << c.text;
    EXPECT_EQ(out.find("AZERTY keyboard") != std::string::npos, c.azerty) << c.text;
  }
}

// The constructor tests the input locale of the calling thread, formatted with "%X".
TEST_F(ManagerTest, ConstructionTestsTheThreadsKeyboardLayout) {
  struct Case {
    uintptr_t uLayout;
    bool azerty;
  };
  // "%X" drops leading zeros: 0x040C040C becomes "40C040C", which still ends in 040C, but
  // 0x0000040C becomes "40C" and does not match.
  const Case cases[] = {{0x040C040Cu, true}, {0x080C080Cu, true}, {0xF0A8040Cu, true},
                        {0x04090409u, false}, {0x040C0409u, false}, {0x0000040Cu, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.uLayout);
    win32sim::SetKeyboardLayout(c.uLayout);
    // Capturing starts before the manager is built, because the message comes from its
    // constructor.
    testing::internal::CaptureStderr();
    CControllerManagerX360 k;
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_EQ(k.m_bAzerty, c.azerty ? 1 : 0);
    EXPECT_EQ(out.find("AZERTY keyboard") != std::string::npos, c.azerty);
  }
  // The layout outlives this test, and Construction expects one that is not AZERTY.
  win32sim::SetKeyboardLayout(0x04090409u);
}

TEST_F(ManagerTest, StickMovesAbove1000CountAsActivity) {
  xinputsim::Connect(0);
  xinputsim::SetGamepad(0, Pad());
  // Two polls settle the connection and the centred sticks as the state that later moves are
  // measured against.
  m.Update();
  m.Update();
  struct Case {
    SHORT lx, ry;
    bool active;
  };
  // Each row is measured from the row before, so their order matters. From 1000 to 2001 is a move
  // of 1001 and counts; from 0 to -1000 is exactly 1000 and does not; from -1000 to 1 is 1001
  // again.
  const Case cases[] = {{1000, 0, false}, {2001, 0, true}, {2001, -1000, false}, {2001, 1, true}};
  for (const Case& c : cases) {
    xinputsim::SetGamepad(0, Pad(0, c.lx, 0, 0, c.ry));
    m.Update();
    EXPECT_EQ(m.m_bPadActivity, c.active ? 1 : 0) << c.lx << " " << c.ry;
  }
  EXPECT_EQ(m.m_nActiveDeviceClass, 0);
  xinputsim::SetGamepad(0, Pad(XINPUT_GAMEPAD_A, 2001, 0, 0, 1));
  m.Update();
  EXPECT_EQ(m.m_bPadActivity, 1);  // a button change
}

TEST_F(ManagerTest, MainPadFallsBackToTheFirstConnectedPad) {
  xinputsim::Connect(1);
  xinputsim::Connect(3);
  // Pad 0 is not connected, so the main device moves to pad 1, the lower of the two that are.
  m.m_nMainDevice = 0;
  m.Update();
  EXPECT_EQ(m.m_nMainDevice, 1);
  EXPECT_EQ(m.m_anDeviceOrder[0], 1);
  EXPECT_EQ(m.m_bMainPadFound, 1);
  EXPECT_TRUE(m.IsAnyDevicePresent());
}

TEST_F(ManagerTest, NoPadKeepsTheMainDevice) {
  m.m_nMainDevice = 2;
  m.Update();
  EXPECT_EQ(m.m_nMainDevice, 2);
  EXPECT_EQ(m.m_bMainPadFound, 0);
}

// Setting 100 switches vibration. Either change of it zeroes the strengths and puts the state at
// 3, so a strength must be set again after switching on. A strength of 0.5 is sent as 32767, since
// 0.5 * 65535 is cut to a whole number, and 1.5 is limited to 65535.
TEST_F(ManagerTest, VibrationFollowsTheSetting) {
  xinputsim::Connect(0);
  m.Update();
  VC(0).afMotor[0] = 0.5f;
  VC(0).afMotor[1] = 1.5f;
  VC(0).nVibrationState = 0;
  m.Update();  // setting absent: off, zeros sent
  m.Update();
  EXPECT_EQ(xinputsim::Motors(0).wLeftMotorSpeed, 0);
  GetCurrentSettingParamList().SetValue(100, 1);
  m.Update();  // turned on: strengths reset, state stopped
  EXPECT_EQ(VC(0).bVibrationEnabled, 1);
  EXPECT_EQ(VC(0).nVibrationState, 3);
  EXPECT_EQ(VC(0).afMotor[0], 0.0f);
  VC(0).afMotor[0] = 0.5f;
  VC(0).afMotor[1] = 1.5f;
  VC(0).nVibrationState = 0;
  m.Update();
  m.Update();  // sent at the poll after being set
  EXPECT_EQ(xinputsim::Motors(0).wLeftMotorSpeed, 32767);
  EXPECT_EQ(xinputsim::Motors(0).wRightMotorSpeed, 65535);
  GetCurrentSettingParamList().SetValue(100, 0);
  m.Update();
  EXPECT_EQ(VC(0).nVibrationState, 3);
  EXPECT_EQ(VC(0).afMotor[1], 0.0f);
  m.Update();
  EXPECT_EQ(xinputsim::Motors(0).wRightMotorSpeed, 0);
}

TEST_F(ManagerTest, ProfileBlockingZeroesTheControllersAndStopsThePadsOnce) {
  xinputsim::Connect(0);
  GetCurrentSettingParamList().SetValue(100, 1);
  m.Update();
  VC(0).afMotor[0] = 1.0f;
  VC(0).nVibrationState = 0;
  m.Update();
  m.Update();
  // The motor must be running here, or the zeros checked below would prove nothing.
  ASSERT_EQ(xinputsim::Motors(0).wLeftMotorSpeed, 65535);
  const size_t nBefore = xinputsim::SetStateCalls(0).size();
  // The main loop's frame while the state word is 1.
  GetProfileManager().m_anPendingEvent[0] = 1;
  for (int frame = 0; frame < 3; ++frame) {
    // Dirtied before each frame, so the zeroing has to happen in all three frames and not just the
    // first.
    VC(3).uHeld = 0xFFFF;
    VC(3).fAxis[7] = 1.0f;
    m.Update();
    m.StopVibrationOnce();
    for (uint32_t i = 0; i < 14; ++i) {
      EXPECT_EQ(VC(i).uHeld, 0u) << i;
      EXPECT_EQ(VC(i).fAxis[7], 0.0f) << i;
    }
  }
  EXPECT_EQ(m.m_bInputDisabled, 1);
  EXPECT_EQ(xinputsim::Motors(0).wLeftMotorSpeed, 0);
  // Only the first blocked frame stopped the motors: one send of zeros.
  const auto sends = xinputsim::SetStateCalls(0);
  // Also makes sure that the list is not empty before back() is read.
  ASSERT_GT(sends.size(), nBefore);
  size_t nZeros = 0;
  for (size_t i = nBefore; i < sends.size(); ++i)
    if (sends[i].wLeftMotorSpeed == 0 && sends[i].wRightMotorSpeed == 0) ++nZeros;
  EXPECT_EQ(nZeros, 1u);
  EXPECT_EQ(sends.back().wLeftMotorSpeed, 0);
  GetProfileManager().m_anPendingEvent[0] = 0;
  // No Update runs between this call and the check, so the call itself clears the flag.
  m.ClearVibrationStopped();
  EXPECT_EQ(m.m_bInputDisabled, 0);
}

TEST_F(ManagerTest, MenuInputFlag) {
  m.ComputeMenuInput();
  EXPECT_EQ(m.m_bMenuInput, 0);
  GetProfileManager().m_anPendingEvent[1] = 3;
  m.ComputeMenuInput();
  EXPECT_EQ(m.m_bMenuInput, 1);
  // Left at 3, this word alone could turn the menu flag on and hide what the mission state does.
  GetProfileManager().m_anPendingEvent[1] = 0;
  // Static, because the global still points at it after the test body ends, until TearDown clears
  // it.
  static COrv7MissionManager mission;
  g_pMissionManager = &mission;
  struct Case {
    int32_t phase;
    uint32_t flags;
    uint8_t menu;
  };
  // Phase 5 or flag bit 1 or 4 turns menu input on; flag bit 2 does not.
  const Case cases[] = {{2, 0, 0}, {5, 0, 1}, {2, 1, 1}, {2, 4, 1}, {2, 2, 0}};
  for (const Case& c : cases) {
    mission.m_state.m_nPhase = c.phase;
    mission.m_state.m_uFlags = c.flags;
    m.ComputeMenuInput();
    EXPECT_EQ(m.m_bMenuInput, c.menu) << c.phase << " " << c.flags;
  }
}

// The device number is a position in the order list, and the entry there becomes the main device.
// Position 7 holds 2, so device 7 gives the same result as device 2. The chosen number moves to
// the front of the first four entries, the others keep their sequence, and later entries stay as
// they were.
TEST_F(ManagerTest, SelectMainDevice) {
  struct Case {
    uint32_t device;
    int32_t main;
    int32_t order[13];
  };
  const Case cases[] = {
      {2, 2, {2, 0, 1, 3, 0, 0, 1, 2, 3, 4, 5, 6, 7}},
      {4, 0, {0, 1, 2, 3, 0, 0, 1, 2, 3, 4, 5, 6, 7}},
      {3, 3, {3, 0, 1, 2, 0, 0, 1, 2, 3, 4, 5, 6, 7}},
      {7, 2, {2, 0, 1, 3, 0, 0, 1, 2, 3, 4, 5, 6, 7}},
      {13, 0, {0, 1, 2, 3, 0, 0, 1, 2, 3, 4, 5, 6, 7}},
  };
  for (const Case& c : cases) {
    // The previous selection may have reordered the list, and these rows count on the starting
    // order.
    m.ResetDeviceOrder();
    m.m_bSelectionWait = 1;
    m.m_nSelectionMask = 0x10420;
    m.SelectMainDevice(c.device);
    EXPECT_EQ(m.m_nMainDevice, c.main) << c.device;
    for (int i = 0; i < 13; ++i) EXPECT_EQ(m.m_anDeviceOrder[i], c.order[i]) << c.device << " entry " << i;
    EXPECT_EQ(m.m_bSelectionWait, 0);
    EXPECT_EQ(m.m_nSelectionMask, 0);
  }
}

TEST_F(ManagerTest, DeviceSelectionByMask) {
  m.ResetDeviceOrder();
  m.m_bSelectionWait = 1;
  m.m_nSelectionMask = 0x10420;
  VC(0).uHeld = 0x1;  // not in the mask
  // 0x10000 is part of mask 0x10420, so controller 4 is selected; position 4 of the order holds 0,
  // which becomes the main device.
  VC(4).uHeld = 0x10000;
  m.PollDeviceSelection();
  EXPECT_EQ(m.m_nMainDevice, 0);
  EXPECT_EQ(m.m_bSelectionWait, 0);
  EXPECT_EQ(VC(0).uHeld, 0u);  // cleared by the selection
  // Mask 0: any button; the mouse is never tested.
  m.m_bSelectionWait = 1;
  m.m_nSelectionMask = 0;
  // Controller 5 is the one passed over, so the wait goes on until controller 9 reports a button;
  // position 9 holds 4.
  VC(5).uHeld = 1;
  m.PollDeviceSelection();
  EXPECT_EQ(m.m_bSelectionWait, 1);
  VC(9).uHeld = 1;
  m.PollDeviceSelection();
  EXPECT_EQ(m.m_nMainDevice, 4);
}

TEST_F(ManagerTest, JoystickActivityCopiesTheProductName) {
  dinputsim::JoystickDesc d;
  d.name = "Desk Stick";
  d.uVidPid = 0x00021234u;
  int j = dinputsim::AttachJoystick(d);
  QxInputInitialize();
  m.Update();
  m.Update();
  EXPECT_EQ(m.m_bJoystickActivity, 0);
  DIJOYSTATE s = inputtest::CentredJoystick();
  s.lY = 32768;  // one unit
  dinputsim::SetJoystickState(j, s);
  m.Update();
  EXPECT_EQ(m.m_bJoystickActivity, 1);
  EXPECT_STREQ(m.m_szLastJoystickName, "Desk Stick");
  EXPECT_EQ(m.m_nActiveDeviceClass, 2);
  // Class 2 returns the setting plus 1, and an absent setting reads as 0x7FFFFFFF.
  EXPECT_EQ(m.GetPlaneControlType(), static_cast<int32_t>(0x80000000u));  // absent key + 1 wraps
  EXPECT_EQ(m.GetHeliControlType(), static_cast<int32_t>(0x80000000u));
  GetCurrentSettingParamList().SetValue(162, 1);
  EXPECT_EQ(m.GetGunnerControlType(), 2);
}

// Classes -1 and 0 return the setting as it is, so an absent one shows as 0x7FFFFFFF. Class 3 adds
// 1, which turns the 2 under key 141 into 3.
TEST_F(ManagerTest, ControlTypesByActiveClass) {
  GetCurrentSettingParamList().SetValue(115, 7);
  GetCurrentSettingParamList().SetValue(141, 2);
  m.m_nActiveDeviceClass = -1;
  EXPECT_EQ(m.GetPlaneControlType(), 7);
  m.m_nActiveDeviceClass = 3;
  EXPECT_EQ(m.GetPlaneControlType(), 3);
  m.m_nActiveDeviceClass = 0;
  EXPECT_EQ(m.GetGunnerControlType(), 0x7FFFFFFF);
}

TEST_F(ManagerTest, SuspendInputStopsPollingAndSendsZeros) {
  xinputsim::Connect(2);
  m.Update();
  QxInputSetVibration(2, 0, 1.0f);
  QxInputUpdate();
  ASSERT_EQ(xinputsim::Motors(2).wLeftMotorSpeed, 65535);
  // The zeros have to go out within this call, because with polling off the next Update no longer
  // reads the pads.
  m.SetInputEnabled(false);
  EXPECT_EQ(m.m_bPollingOn, 0);
  EXPECT_EQ(xinputsim::Motors(2).wLeftMotorSpeed, 0);
  const unsigned n = xinputsim::GetStateCalls(2);
  m.Update();  // polling off: the pads are only marked absent
  EXPECT_EQ(xinputsim::GetStateCalls(2), n);
  EXPECT_EQ(Context().m_anSlotStatus[2], kStatusNotConnected);
  m.SetInputEnabled(true);
  m.Update();
  EXPECT_GT(xinputsim::GetStateCalls(2), n);
}

TEST_F(ManagerTest, RescanThroughTheManager) {
  QxInputUpdate();
  const int n = dinputsim::EnumDevicesCalls();
  // The request is carried out by the next Update, which makes exactly one more device scan.
  m.RequestEnumerate();
  m.Update();
  EXPECT_EQ(dinputsim::EnumDevicesCalls(), n + 1);
}

}  // namespace
