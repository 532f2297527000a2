// The engine's 14 input slots as the virtual controllers that the controller manager fills
// every frame (0-3 pads, 4 keyboard, 5 mouse, 6-13 joysticks): the mapping kind, the button
// word, 32 analog values and the slot's vibration fields. The action maps read them.
#pragma once

#include <cstdint>

namespace QX {

inline constexpr uint32_t kQxInputSlotCount = 14;

struct QxInputSlotState {
  int32_t nMappingKind = 0;   // how the device was mapped (0 standard pad, 1 flight stick, ...)
  uint32_t uHeld = 0;         // button word, one bit per action
  float fAxis[32] = {};       // analog values by bit number
  float afMotor[2] = {0.0f, 0.0f};
  uint8_t bVibrationEnabled = 0;
  int32_t nVibrationState = 3;  // 3 stopped, 0 running
  int32_t anReserved[3] = {0, 0, 0};

  // With vibration enabled the strengths are stored and the state is running; otherwise
  // both strengths are 0 and the state stopped.
  void SetVibration(float fFirst, float fSecond) {
    const bool bOn = bVibrationEnabled != 0;
    afMotor[0] = bOn ? fFirst : 0.0f;
    afMotor[1] = bOn ? fSecond : 0.0f;
    nVibrationState = bOn ? 0 : 3;
  }
  // Button word and analog values to 0 (the per-frame clear; the rest stays).
  void ClearInput() {
    uHeld = 0;
    for (float& f : fAxis) f = 0.0f;
  }
};

// Slot state by index (0 to 13), null for any other index.
const QxInputSlotState* QxInputGetSlotState(uint32_t slot);
// The same for the controller manager, which writes them.
QxInputSlotState* QxInputGetVirtualController(uint32_t slot);

}  // namespace QX
