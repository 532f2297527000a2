/*
 * Keeps the analog-input byte and one hook set, whose pointers stay null until installed.
 */
#include "game/input/InputPlayer.h"

namespace ORV {

uint8_t g_bPlayerAnalogInput = 0;

namespace {
SInputPlayerHooks g_hooks;
}  // namespace

void SetInputPlayerHooks(const SInputPlayerHooks& hooks) { g_hooks = hooks; }
const SInputPlayerHooks& GetInputPlayerHooks() { return g_hooks; }

}  // namespace ORV
