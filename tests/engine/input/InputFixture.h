// Shared set-up of the input tests: fresh stand-ins, the game window (the joysticks' and the
// mouse's cooperative levels need it) and a started input layer.
#pragma once
#include <gtest/gtest.h>

#include <cstring>

#include "com/sim_instance.h"
#include "dinput/sim.h"
#include "engine/input/DriverContext.h"
#include "engine/input/QxInput.h"
#include "win32/keyboard.h"
#include "win32/sim.h"
#include "win32/window.h"
#include "wmi/sim.h"
#include "xinput/sim.h"

namespace inputtest {

inline LRESULT TestWndProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcA(h, m, w, l); }

// May be called before each test: the lookup by class and title finds the window made by the first
// call, so the class is registered and the window created once.
inline void EnsureGameWindow() {
  if (FindWindowA("ORV7ClassName", "Skarn: Quorin Velt")) return;
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = TestWndProc;
  wc.lpszClassName = "ORV7ClassName";
  RegisterClassExA(&wc);
  CreateWindowExA(0, "ORV7ClassName", "Skarn: Quorin Velt", WS_CAPTION, 0, 0, 640, 480, nullptr, nullptr, nullptr,
                  nullptr);
}

inline void ResetStandIns() {
  xinputsim::Reset();
  dinputsim::Reset();
  wmisim::Reset();
  comsim::ResetInstanceRecords();
  win32sim::ClearKeyboard();
}

class InputTest : public ::testing::Test {
protected:
  void SetUp() override {
    // An input layer left open by an earlier test is closed before the simulators it was using are
    // reset.
    QxInputFinalize();
    ResetStandIns();
    EnsureGameWindow();
  }
  void TearDown() override { QxInputFinalize(); }
  QX::Input::DriverContext& Context() { return QX::Input::GetInputSystem().m_context; }
};

// With no arguments this is an idle pad. The order is buttons, left stick, right stick, then
// triggers.
inline XINPUT_GAMEPAD Pad(WORD buttons = 0, SHORT lx = 0, SHORT ly = 0, SHORT rx = 0, SHORT ry = 0, BYTE lt = 0,
                          BYTE rt = 0) {
  XINPUT_GAMEPAD g{};
  g.wButtons = buttons;
  g.sThumbLX = lx;
  g.sThumbLY = ly;
  g.sThumbRX = rx;
  g.sThumbRY = ry;
  g.bLeftTrigger = lt;
  g.bRightTrigger = rt;
  return g;
}

// A zeroed joystick state would not be at rest: the axes rest at 32767, the middle of 0 to 65535.
inline DIJOYSTATE CentredJoystick() {
  DIJOYSTATE s{};
  s.lX = s.lY = s.lZ = s.lRx = s.lRy = s.lRz = 32767;
  s.rglSlider[0] = s.rglSlider[1] = 32767;
  // In DirectInput a hat reading of 0 means pushed up, and all ones means centred.
  for (DWORD& p : s.rgdwPOV) p = 0xFFFFFFFFu;
  return s;
}

}  // namespace inputtest
