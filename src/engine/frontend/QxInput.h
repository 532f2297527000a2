// The engine's input slots: what the input front end last read for each of its 14 slots.
#pragma once

#include <cstdint>

namespace QX {

inline constexpr uint32_t kQxInputSlotCount = 14;

struct QxInputSlotState {
  uint32_t uHeld;     // held physical buttons, bit per button
  float fAxis[32];    // physical axes, -1 to 1
};

// Slot state by index (0 to 13), null for any other index. No input driver fills these yet:
// every slot reads as nothing held and all axes 0.
const QxInputSlotState* QxInputGetSlotState(uint32_t slot);

}  // namespace QX
