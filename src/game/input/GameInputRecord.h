// The frame's game input as the cameras read it, handed by address to every camera's
// HandleInput (null: no input this frame). Axis values come from the input layer; read them
// through GameInputAxis, which takes a value that is not finite as centred.
#pragma once
#include <cmath>
#include <cstdint>

struct GameInputRecord {
  uint32_t uPressed = 0;  // bit 0x400 skip, bit 0x4000 view change
  uint32_t uHeld = 0;     // bit 7 weapon camera
  float fLookY = 0.0f;    // look stick, [-1, 1]
  float fLookX = 0.0f;
  float fViewTurnLeft = 0.0f;  // the two view-turn controls, taken as a difference
  float fViewTurnRight = 0.0f;
  float fLookB = 0.0f;  // the second look stick's two axes, [-1, 1]
  float fLookC = 0.0f;
  float fFreeLookX = 0.0f;  // free-look stick pair
  float fFreeLookY = 0.0f;
  float afStick[2] = {0.0f, 0.0f};  // the hangar's orbit stick, [-1, 1]
};

// The controller input of the frame as the hangar cameras read it. The input layer does not fill
// it yet: it stays centred.
inline GameInputRecord& ControllerInputRecord() {
  static GameInputRecord s_record;
  return s_record;
}

inline float GameInputAxis(float f) { return std::isfinite(f) ? f : 0.0f; }
