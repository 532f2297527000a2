// How the weapons tell the objects that carry them: the player kinds by their kind number or by
// their class. What the weapons read of those kinds and of their DFM components goes through the
// object core's world (game/object/core/ObjWorld.h), the kinds being above the weapons.
#pragma once

#include "game/mission/ObjHandle.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjWorld.h"

namespace ORV {

// The object when its kind is a player kind (2 to 6: the player, plane, helicopter and gunner
// seats), else null.
inline COrv7ObjBase* ArmsPlayerByKind(const COrv7ObjBase* p) {
  if (!p) return nullptr;
  const int32_t n = p->GetKind();
  return n >= kObjKindPlayer && n <= kObjKindGunshipGunner ? const_cast<COrv7ObjBase*>(p) : nullptr;
}

// The object when it is of the player class, else null.
inline COrv7ObjBase* ArmsPlayerByClass(const COrv7ObjBase* p) {
  return p && ObjWorld().IsPlayerClass(p) ? const_cast<COrv7ObjBase*>(p) : nullptr;
}

// The DFM component's flag word (0 without one).
inline uint32_t ArmsDfmFlags(const COrv7Obj_Dfm* pDfm) { return pDfm ? ObjWorld().GetDfmFlags(pDfm) : 0u; }

// The DFM component's target sits inside its lock circle (false without a component or circle).
inline bool ArmsDfmAllowsGuidance(const COrv7Obj_Dfm* pDfm) { return pDfm && ObjWorld().IsDfmTargetInCircle(pDfm); }

}  // namespace ORV
