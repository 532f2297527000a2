// The controller manager's update maps the pads and the keyboard onto their virtual
// controllers; outside missions through the menu rules.
#include "engine/frontend/QxInput.h"
#include "engine/input/InputFixture.h"
#include "game/input/ControllerManager.h"
#include "save/ProfileManager.h"
#include "save/SettingParamList.h"

namespace {

// Starts each test from empty virtual controllers, so a bit found there was put there by the
// test's own updates.
class UpdateMappingTest : public inputtest::InputTest {
protected:
  void SetUp() override {
    InputTest::SetUp();
    QxInputInitialize();
    GetCurrentSettingParamList().Clear();
    GetProfileManager().m_anPendingEvent[0] = GetProfileManager().m_anPendingEvent[1] = 0;
    for (uint32_t i = 0; i < 14; ++i) *QX::QxInputGetVirtualController(i) = QX::QxInputSlotState{};
  }
  QX::QxInputSlotState& VC(uint32_t i) { return *QX::QxInputGetVirtualController(i); }
  CControllerManagerX360 m;
};

TEST_F(UpdateMappingTest, PadAndKeyboardThroughTheMenuRules) {
  xinputsim::Connect(0);
  xinputsim::SetGamepad(0, inputtest::Pad(XINPUT_GAMEPAD_A));
  // Binds Enter to action 0x10000, the bit later expected in controller 4. The pad's A button
  // arrives in controller 0 as 0x20.
  m.m_defaultMenuKeys[0x10000] = VK_RETURN;
  win32sim::SetKeyDown(VK_RETURN, true);
  m.Update();
  m.Update();
  EXPECT_EQ(VC(0).uHeld, 0x20u);
  // The mapping kind tells the two sources apart: 0 for the pad, 1 for the keyboard.
  EXPECT_EQ(VC(0).nMappingKind, 0);
  EXPECT_EQ(VC(4).uHeld & 0x10000u, 0x10000u);
  EXPECT_EQ(VC(4).nMappingKind, 1);
  // Releasing both inputs must clear the held words at the next update, with nothing left over
  // from the earlier frames.
  win32sim::SetKeyDown(VK_RETURN, false);
  xinputsim::SetGamepad(0, inputtest::Pad());
  m.Update();
  EXPECT_EQ(VC(0).uHeld, 0u);
  EXPECT_EQ(VC(4).uHeld, 0u);
}

}  // namespace
