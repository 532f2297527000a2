/*
 * Stores the pose switch on the aircraft as 0 or 1 once the cast succeeds.
 */
#include "game/world/ScriptAircraftCalls.h"

#include "game/ai/ObjAircraftNpc2.h"

namespace ORV {

bool SetAircraftAoaPose(COrv7ObjBase* pObj, bool bOn) {
  COrv7ObjAircraftNpc2* p = COrv7ObjAircraftNpc2::Cast(pObj);
  if (!p) return false;
  p->m_nAoaPoseOn = bOn ? 1 : 0;
  return true;
}

}  // namespace ORV
