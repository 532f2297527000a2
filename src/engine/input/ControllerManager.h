// The engine's input layer front end and the controller manager, as the process shell
// calls them. No input drivers exist yet: no pad is ever ready and the cooperative level
// reaches no device.
#pragma once
#include <cstdint>

struct HWND__;

void QxInputInitialize();
void QxInputFinalize();
// Button-repeat timing of the four controller drivers, in milliseconds.
void QxInputSetRepeat(int32_t nDelay, int32_t nInterval);
// 5 exclusive foreground, 6 non-exclusive foreground. The result is the driver's (0 with
// no mouse device to apply it to).
int32_t QxInputSetCooperativeLevel(HWND__* hWnd, int32_t nLevel);

class CControllerManagerX360 {
public:
  static CControllerManagerX360& GetInstance();

  // Enumerate the attached controllers again at the input layer's next poll.
  void RequestEnumerate();
  // Off also stops both motors of the four controllers and updates the input layer once.
  void SetInputEnabled(bool bOn);
  // Stops both motors of the four controllers once and sets the vibration-stopped mark.
  void StopVibrationOnce();
  // Clears the vibration-stopped mark (the per-frame update when nothing interrupts).
  void ClearVibrationStopped();
  void Update();

  uint8_t m_bStarted = 0;
  uint8_t m_abPadReady[4] = {};
  uint8_t m_bInputActive = 0;
  uint8_t m_bInputEnabled = 1;
  uint8_t m_bVibrationStopped = 0;
  uint8_t m_bEnumerateRequested = 0;
};
