// The effect tests game objects ask before they start an effect.
#pragma once
#include <cstdint>

namespace ORV {
class COrv7ObjBase;
}

// False only for the player's own weapon effects of kinds other than 3, 4, 5, 12, 15, 17 and 24
// (the missile and bomb effect factories ask it).
bool IsArmsEffectAllowed(const ORV::COrv7ObjBase* pObj, int32_t nWeaponKind);
