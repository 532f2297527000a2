// The key-select dialogs over the controller manager's captures and the input layer's own
// keyboard and joystick drivers: what the player holds is the dialog's answer.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/input/InputFixture.h"
#include "game/input/ControllerManager.h"
#include "save/ProfileManager.h"
#include "save/SettingParamList.h"
#include "ui/UICtrlDlg.h"
#include "ui/UIManager.h"

namespace {

double g_dNow = 50.0;
double TestClock() { return g_dNow; }

class KeySelectCaptureTest : public inputtest::InputTest {
protected:
  void SetUp() override {
    InputTest::SetUp();
    COrv7UICtrlDlg::SetClock(TestClock);
    COrv7UICtrlDlg::SetCaptureSources(nullptr, nullptr);
    CControllerManagerX360& m = CControllerManagerX360::GetInstance();
    std::memcpy(m_szSavedDevice, m.m_szCurrentDeviceName, sizeof(m_szSavedDevice));
    m_nSavedMode = m.m_nEditedMode;
    ui.Initialize(1);
    dlg = ui.GetDlgCtrl();
    ASSERT_NE(dlg, nullptr);
  }
  void TearDown() override {
    ui.Finalize();
    COrv7UICtrlDlg::SetClock(nullptr);
    COrv7UICtrlDlg::SetDialogInputFlag(false);
    COrv7UIManager::SetAccumulator(0.0f);
    CControllerManagerX360& m = CControllerManagerX360::GetInstance();
    std::memcpy(m.m_szCurrentDeviceName, m_szSavedDevice, sizeof(m_szSavedDevice));
    m.m_nEditedMode = m_nSavedMode;
    GetProfileManager().m_anPendingEvent[0] = 0;
    GetCurrentSettingParamList().Clear();
    InputTest::TearDown();
    inputtest::ResetStandIns();
  }
  // Opens the dialog and lets its 0.2 s delay run out; the next update polls the capture.
  void OpenAndWait(int32_t nId, int32_t nType) {
    ASSERT_EQ(dlg->OpenDlg(nId, nType, 3, 0), 0);
    dlg->Update();
    g_dNow += 0.25;
    dlg->Update();
  }
  int32_t Answer(int32_t nId) {
    const COrv7UICtrlDlg::Request* r = dlg->Find(nId);
    return r ? r->nAnswer : -100;
  }
  COrv7UIManager ui;
  COrv7UICtrlDlg* dlg = nullptr;
  char m_szSavedDevice[260] = {};
  int32_t m_nSavedMode = 0;
};

TEST_F(KeySelectCaptureTest, TheKeyboardDialogAnswersTheKeyHeld) {
  QxInputInitialize();
  CControllerManagerX360::GetInstance().m_nEditedMode = 0;
  OpenAndWait(930, 12);
  dlg->Update();
  EXPECT_EQ(Answer(930), 0);  // nothing held yet
  win32sim::SetKeyDown(VK_SPACE, true);
  dlg->Update();
  EXPECT_EQ(Answer(930), VK_SPACE + 1);
  win32sim::ClearKeyboard();
  win32sim::SetKeyDown(VK_ESCAPE, true);
  dlg->Update();
  EXPECT_EQ(Answer(930), -1);
  // While the profile manager blocks input a held key is not taken.
  win32sim::ClearKeyboard();
  win32sim::SetKeyDown(VK_F12, true);
  GetProfileManager().m_anPendingEvent[0] = 1;
  OpenAndWait(931, 12);
  dlg->Update();
  EXPECT_EQ(Answer(931), 0);
  GetProfileManager().m_anPendingEvent[0] = 0;
  dlg->Update();
  EXPECT_EQ(Answer(931), VK_F12 + 1);
}

TEST_F(KeySelectCaptureTest, TheControllerDialogAnswersTheButtonOfTheCurrentDevice) {
  dinputsim::JoystickDesc d;
  d.name = "Practice Stick";
  d.uVidPid = 0x00021234u;
  const int j = dinputsim::AttachJoystick(d);
  QxInputInitialize();
  CControllerManagerX360& m = CControllerManagerX360::GetInstance();
  std::strcpy(m.m_szCurrentDeviceName, "Practice Stick");
  DIJOYSTATE s = inputtest::CentredJoystick();
  dinputsim::SetJoystickState(j, s);
  OpenAndWait(940, 10);
  dlg->Update();
  EXPECT_EQ(Answer(940), 0);  // nothing pressed
  s.rgbButtons[2] = 0x80;
  dinputsim::SetJoystickState(j, s);
  dlg->Update();
  EXPECT_EQ(Answer(940), (1 << 3) + 1);
  // Another device's name: the stick's button is not the dialog's.
  std::strcpy(m.m_szCurrentDeviceName, "Other Stick");
  OpenAndWait(941, 10);
  dlg->Update();
  EXPECT_EQ(Answer(941), 0);
  win32sim::SetAsyncKeyDown(VK_ESCAPE, true);
  dlg->Update();
  win32sim::SetAsyncKeyDown(VK_ESCAPE, false);
  EXPECT_EQ(Answer(941), -1);
}

}  // namespace
