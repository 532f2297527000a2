/*
 * Holds one global table of world callbacks, replaced whole by the setter.
 */
#include "effector/GeneratorWorldHooks.h"

namespace Effector {

namespace {
SGeneratorWorldHooks g_worldHooks;
}

void SetGeneratorWorldHooks(const SGeneratorWorldHooks& hooks) { g_worldHooks = hooks; }
const SGeneratorWorldHooks& GetGeneratorWorldHooks() { return g_worldHooks; }

}  // namespace Effector
