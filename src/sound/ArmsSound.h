// The sound object of a weapon in flight. No weapon sound plays yet: a weapon gets a sound object
// only from a creator installed in its place (tests install one); without one it has none.
#pragma once
#include <cstdint>

#include "sound/SoundObject.h"

namespace ORV {
class COrv7Arms;
}

class COrv7ArmsSoundBase : public COrv7SoundObjectBase {};

using ArmsSoundCreator = COrv7ArmsSoundBase* (*)(ORV::COrv7Arms* pWeapon);

inline ArmsSoundCreator& ArmsSoundCreatorSlot() {
  static ArmsSoundCreator s_pCreator = nullptr;
  return s_pCreator;
}
// Installs the creator (null removes it).
inline void SetArmsSoundCreator(ArmsSoundCreator pCreator) { ArmsSoundCreatorSlot() = pCreator; }
// The weapon's sound object by its sound kind, or null when none is made.
inline COrv7ArmsSoundBase* CreateArmsSound(ORV::COrv7Arms* pWeapon) {
  return ArmsSoundCreatorSlot() ? ArmsSoundCreatorSlot()(pWeapon) : nullptr;
}
