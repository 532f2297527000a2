/*
 * Holds one process-wide copy of the installed table readers, empty until set.
 */
#include "save/progression/ProgressionWorld.h"

namespace {
SOrv7ProgressionWorld g_world;
}  // namespace

const SOrv7ProgressionWorld& GetProgressionWorld() { return g_world; }
void SetProgressionWorld(const SOrv7ProgressionWorld& world) { g_world = world; }
