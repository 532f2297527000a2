// The camera's target focus as the player plane asks it. Least form: the focus is never active,
// its mode is 0, refresh requests are counted and the hold time is a plain setting.
#pragma once
#include <cstdint>

class CameraFocus {
public:
  static bool IsActive() { return State().bActive; }
  static int32_t GetFocusMode() { return State().nMode; }
  static void RequestRefresh() { ++State().nRefreshes; }
  // The camera parameters' focus hold time, seconds.
  static float GetHoldTime() { return State().fHoldTime; }

  struct Values {
    bool bActive = false;
    int32_t nMode = 0;
    int32_t nRefreshes = 0;
    float fHoldTime = 0.5f;
  };
  static Values& State() {
    static Values s;
    return s;
  }
};
