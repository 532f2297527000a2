// The sound object of a weapon in flight. No weapon sound plays yet: a weapon gets a sound object
// only from a creator installed in its place (tests install one); without one it has none.
#pragma once
#include <cstdint>

#include "core/math/Vector.h"
#include "sound/SoundObject.h"

namespace ORV {
class COrv7Arms;
class COrv7ObjBase;
}

class COrv7ArmsSoundBase : public COrv7SoundObjectBase {
public:
  // Weapon sounds run under key 2.
  static constexpr uint16_t kArmsKey = 2;
  COrv7ArmsSoundBase() : COrv7SoundObjectBase(kPriority, kArmsKey) {}
  ~COrv7ArmsSoundBase() override = default;
  // The weapon kinds' own steps are not built: a finished one is released, others stand.
  void Update() override {
    if (GetPhase() == kTaskFinished) Release();
  }
  // The weapon's impact or detonation sound of an event code at a point, on an object or none.
  // No weapon sound plays yet: the last code and the number of events are kept.
  virtual void PlayEvent(int32_t nEvent, const zylib::Vector4& /*position*/, const ORV::COrv7ObjBase* /*pObj*/) {
    m_nLastEvent = nEvent;
    ++m_nEvents;
  }

  int32_t m_nLastEvent = -1;
  int32_t m_nEvents = 0;
};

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

// Plays an event code (none below 0) on a weapon sound that is still valid (null: none).
inline void PlayArmsSoundEvent(COrv7ArmsSoundBase* pSound, int32_t nEvent, const zylib::Vector4& position,
                               const ORV::COrv7ObjBase* pObj) {
  if (pSound && nEvent >= 0) pSound->PlayEvent(nEvent, position, pObj);
}
