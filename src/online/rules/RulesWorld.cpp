/*
 * Holds one shared copy of the installed callback table and guards the slot lookups made through
 * it.
 */
#include "online/rules/RulesWorld.h"

namespace {
SOrv7RulesWorld g_world;
}  // namespace

const SOrv7RulesWorld& GetRulesWorld() { return g_world; }
void SetRulesWorld(const SOrv7RulesWorld& world) { g_world = world; }

bool GetRulesSlotObject(int32_t nSlot, SOrv7RulesObject* pOut) {
  if (nSlot < 0 || nSlot >= 16 || !g_world.pfnSlotObject || !pOut) return false;
  *pOut = SOrv7RulesObject{};
  if (!g_world.pfnSlotObject(nSlot, pOut)) return false;
  // Set after the reader has run, so the slot asked for replaces whatever the reader wrote there.
  pOut->nSlot = nSlot;
  return true;
}
