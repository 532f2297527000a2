/*
 * Both accessors return pointers into one static array, so writes through the mutable one show at
 * once through the const one.
 */
#include "engine/frontend/QxInput.h"

namespace QX {
namespace {
QxInputSlotState g_slots[kQxInputSlotCount]{};
}  // namespace

const QxInputSlotState* QxInputGetSlotState(uint32_t slot) {
  return slot < kQxInputSlotCount ? &g_slots[slot] : nullptr;
}

QxInputSlotState* QxInputGetVirtualController(uint32_t slot) {
  return slot < kQxInputSlotCount ? &g_slots[slot] : nullptr;
}

}  // namespace QX
