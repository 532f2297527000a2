// The game's input mapping over the six virtual controllers.
#pragma once

class COrv7Input {
public:
  static void Init();
  // Per-frame step of the six virtual controllers, dt in seconds.
  static void StepControllers(float fDelta);
};
