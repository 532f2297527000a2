#include "game/object/ObjManager.h"

namespace {
COrv7ObjManager* g_pCurrent = nullptr;
}

COrv7ObjManager* CurrentObjManager() { return g_pCurrent; }
void SetCurrentObjManager(COrv7ObjManager* pManager) { g_pCurrent = pManager; }
