/*
 * Holds the current object manager without owning it: replacing it deletes nothing.
 */
#include "game/object/ObjManager.h"

uint8_t g_bPlayerAnalogInput = 0;

namespace {
COrv7ObjManager* g_pCurrent = nullptr;
}

COrv7ObjManager* CurrentObjManager() { return g_pCurrent; }
void SetCurrentObjManager(COrv7ObjManager* pManager) { g_pCurrent = pManager; }
