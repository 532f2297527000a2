/*
 * A null object counts as not being the player and is allowed, so the kind list restricts the
 * player alone.
 */
#include "game/world/EffectQueries.h"

#include "game/object/core/ObjBase.h"

bool IsArmsEffectAllowed(const ORV::COrv7ObjBase* pObj, int32_t nWeaponKind) {
  if (!pObj || !pObj->IsPlayer()) return true;
  switch (nWeaponKind) {
    case 3:
    case 4:
    case 5:
    case 12:
    case 15:
    case 17:
    case 24:
      return true;
    default:
      return false;
  }
}
