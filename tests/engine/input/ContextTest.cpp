/*
 * Drives the input front end against simulated pads, keyboard, mouse and DirectInput, and checks
 * slot numbers, status codes and settings. A test initialises the front end, changes the simulated
 * hardware, lets an update or poll carry the change into the slots, and then reads the state back.
 * The context behind the calls is shared and outlives a finalise, DirectInput interface included,
 * so some tests look into it directly.
 */
#include "engine/input/InputFixture.h"

using namespace QX::Input;
using inputtest::Pad;

namespace {

class ContextTest : public inputtest::InputTest {};

TEST_F(ContextTest, SlotsByKind) {
  QxInputInitialize();
  struct Case {
    int32_t kind, index, slot;
  };
  // Pads take slots 0 to 3, the keyboard 4, the mouse 5 and joysticks 6 to 13, so joystick 7 is 6
  // + 7 = 13. An index outside its kind's range, or an unknown kind, gives -1.
  const Case cases[] = {{kPad, 3, 3},      {kPad, 4, -1},     {kKeyboard, 0, 4}, {kKeyboard, 1, -1},
                        {kMouse, 0, 5},    {kJoystick, 0, 6}, {kJoystick, 7, 13}, {kJoystick, 8, -1},
                        {kJoystick, -1, -1}, {3, 0, -1}};
  for (const Case& c : cases) EXPECT_EQ(QxInputGetSlot(c.kind, c.index), c.slot) << c.kind << " " << c.index;
  // Initialising again with pads alone replaces the enabled kinds: the keyboard loses its slot
  // while pad 0 keeps its number.
  QxInputInitializeKinds(kPad);
  EXPECT_EQ(QxInputGetSlot(kKeyboard, 0), -1);
  EXPECT_EQ(QxInputGetSlot(kPad, 0), 0);
  EXPECT_EQ(QxInputSetKeyboardMode(0, 1), 0);
  EXPECT_EQ(QxInputPoll(kKeyboard), kStatusFailed);  // a kind that is not enabled
}

TEST_F(ContextTest, StateOfASlotWithoutDriverWritesOnlyTheHeader) {
  QxInputInitialize();
  uint8_t buf[kMaxStateSize];
  // The fill pattern shows which bytes the call wrote: the first one after the header must still
  // be 0x5A. A caller therefore has to look at the status before it reads past the header.
  std::memset(buf, 0x5A, sizeof(buf));
  EXPECT_EQ(QxInputGetState(14, buf), 0);
  const auto* h = reinterpret_cast<const InputStateHeader*>(buf);
  EXPECT_EQ(h->nIndex, -1);
  EXPECT_EQ(h->nStatus, kStatusFailed);
  EXPECT_EQ(h->nKind, -1);
  EXPECT_EQ(h->nSubtype, 0);
  EXPECT_EQ(buf[sizeof(InputStateHeader)], 0x5A);
  EXPECT_EQ(QxInputGetBufferedState(-1, buf), 0);
}

TEST_F(ContextTest, PadCountsFindConnectedPadAndReset) {
  QxInputInitialize();
  EXPECT_EQ(QxInputUpdate(), 0);
  EXPECT_EQ(QxInputGetPadCount(), 0);
  for (int preferred = -1; preferred <= 13; ++preferred) EXPECT_EQ(QxInputFindConnectedPad(preferred), -1);
  xinputsim::Connect(1);
  xinputsim::Connect(3);
  // A plugged pad counts from the next update on.
  QxInputUpdate();
  EXPECT_EQ(QxInputGetPadCount(), 2);
  // A connected preferred pad is returned as it is. For one that is absent or out of range the
  // lowest connected pad is taken, here 1 rather than 3.
  EXPECT_EQ(QxInputFindConnectedPad(3), 3);
  EXPECT_EQ(QxInputFindConnectedPad(0), 1);
  EXPECT_EQ(QxInputFindConnectedPad(13), 1);
  PadState s;
  EXPECT_EQ(QxInputGetState(1, &s), 1);
  EXPECT_EQ(QxInputGetState(0, &s), 0);  // unplugged: status -1, all up
  EXPECT_EQ(s.nStatus, kStatusNotConnected);
  EXPECT_EQ(s.uNotHeld, 0xFFFFFFFFu);
  QxInputResetPads();
  // The reset forgets the connections, so pad 1 is not found until the next update sees it again,
  // although it is still plugged in.
  EXPECT_EQ(QxInputFindConnectedPad(1), -1);
  xinputsim::Disconnect(3);
  QxInputUpdate();
  EXPECT_EQ(QxInputGetPadCount(), 1);
}

TEST_F(ContextTest, PollReportsTheLastCodeBelowMinusOne) {
  QxInputInitialize();
  xinputsim::Connect(0);
  QxInputUpdate();
  QxInputSetVibration(0, 0, 1.0f);
  xinputsim::QueueSetStateResult(0, ERROR_BUSY);
  // The three unplugged pads report -1, which does not count as an error here. The refused motor
  // values are sent again by the next update.
  EXPECT_EQ(QxInputUpdate(), kStatusBusy);
  EXPECT_EQ(QxInputUpdate(), 0);
  EXPECT_EQ(xinputsim::Motors(0).wLeftMotorSpeed, 65535);
}

TEST_F(ContextTest, FrontEndVibrationRepeatAndSettings) {
  QxInputInitialize();
  EXPECT_EQ(QxInputSetVibration(0, 0, 2.0f), 0);
  // The strength 2.0 is capped to full speed. The call returns 0 here and also when pads are
  // disabled, so the motor word is what shows the effect.
  EXPECT_EQ(Context().m_aPads[0].m_wLeftMotorSpeed, 65535);
  EXPECT_EQ(QxInputSetPadRepeat(480, 96), 1);
  EXPECT_EQ(Context().m_aPads[3].m_repeat.m_uFirstDelay, 480u);
  EXPECT_EQ(QxInputSetPadRepeatMode(1), 1);
  EXPECT_EQ(QxInputSetPadRepeatMode(5), 0);
  EXPECT_EQ(QxInputSetMouseDoubleClickTime(0, 300), 1);
  EXPECT_EQ(QxInputSetKeyboardMode(0, 0), 1);
  QxInputFinalize();
  EXPECT_EQ(QxInputSetVibration(0, 0, 1.0f), 0);  // pads not enabled
  EXPECT_EQ(QxInputSetPadRepeat(480, 96), 0);
}

TEST_F(ContextTest, DirectInputIsCreatedOnceAndKeptAcrossRestarts) {
  QxInputInitialize();
  const int n = dinputsim::CreateInterfaceCalls();
  // The count is 0 if the context already held an interface and 1 if it had to create one.
  EXPECT_LE(n, 1);
  EXPECT_NE(Context().m_pDirectInput, nullptr);
  QxInputFinalize();
  QxInputInitialize();
  EXPECT_EQ(dinputsim::CreateInterfaceCalls(), n);
  EXPECT_NE(dinputsim::MouseDevice(), nullptr);
}

TEST_F(ContextTest, FailedDirectInputCreationIsRetriedOnce) {
  // The old interface is set aside with its reference, which the test must release at the end
  // because the context then holds a new one.
  IDirectInput8A* pKept = Context().m_pDirectInput;
  Context().m_pDirectInput = nullptr;  // a context that never had one
  dinputsim::QueueCreateInterfaceError(E_FAIL);
  QxInputInitialize();
  EXPECT_EQ(dinputsim::CreateInterfaceCalls(), 2);
  EXPECT_NE(Context().m_pDirectInput, nullptr);
  // The mouse was set up before the retry: it has no slot this time.
  EXPECT_EQ(Context().m_apSlots[5], nullptr);
  if (pKept) pKept->Release();
}

TEST_F(ContextTest, KeyboardThroughTheFrontEnd) {
  QxInputInitialize();
  win32sim::SetKeyDown(VK_ESCAPE, true);
  // The pressed key is read without an update before it, and Escape gives -1 instead of a key
  // code.
  EXPECT_EQ(QxInputGetPressedKey(1), -1);
  win32sim::ClearKeyboard();
  win32sim::SetKeyDown('A', true);
  QxInputUpdate();
  KeyboardState k;
  EXPECT_EQ(QxInputGetState(4, &k), 1);
  EXPECT_EQ(k.asKeys['A'], 0x80);
  EXPECT_EQ(k.uModifiers, 0u);
}

}  // namespace
