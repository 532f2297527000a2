// The camera's slow-motion track and second time-scale switch as the player plane reads them.
// Least form: plain switches and the factor, off until something sets them.
#pragma once

class CameraSlowMotion {
public:
  static bool IsTrackOn() { return State().bTrackOn; }
  static bool IsSecondScaleOn() { return State().bSecondScaleOn; }
  // The camera parameters' slow-motion factor.
  static float GetFactor() { return State().fFactor; }

  struct Values {
    bool bTrackOn = false;
    bool bSecondScaleOn = false;
    float fFactor = 0.25f;
  };
  static Values& State() {
    static Values s;
    return s;
  }
};
