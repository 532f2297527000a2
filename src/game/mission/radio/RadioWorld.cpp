/*
 * Hands out a shared default world until a caller-owned one is installed; null restores the
 * default.
 */
#include "game/mission/radio/RadioWorld.h"

namespace {
COrv7RadioWorld g_emptyWorld;
COrv7RadioWorld* g_pWorld = nullptr;
}  // namespace

COrv7RadioWorld& COrv7RadioWorld::Get() { return g_pWorld ? *g_pWorld : g_emptyWorld; }
void COrv7RadioWorld::SetInstance(COrv7RadioWorld* pWorld) { g_pWorld = pWorld; }
