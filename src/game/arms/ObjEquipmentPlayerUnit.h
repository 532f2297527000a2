// The player's weapon set as the player object reads it. Least form: named slots with a weapon
// type and remaining ammunition; no launcher, firing or lock-on link yet.
#pragma once
#include <cstdint>

namespace ORV {

class COrv7ObjBase;

class COrv7ObjEquipmentSlot {
public:
  int32_t GetRemainingAmmo() const { return m_nAmmo; }
  void SetRemainingAmmo(int32_t n) { m_nAmmo = n; }
  int32_t GetWeaponType() const { return m_nWeaponType; }

  int32_t m_nWeaponType = -1;
  int32_t m_nAmmo = 0;
};

class COrv7ObjEquipmentPlayerUnit {
public:
  // Named slots: 0 gun, 1 special weapon, 2 and 3 the third and fourth.
  static constexpr int32_t kNamedSlots = 4;

  void Bind(COrv7ObjBase* pOwner) { m_pOwner = pOwner; }
  void Reset() {}
  void Step(float /*fDelta*/) {}
  // Null for a missing slot or an index outside 0 to 3.
  COrv7ObjEquipmentSlot* GetNamedSlot(int32_t n) const {
    return n >= 0 && n < kNamedSlots ? m_apSlots[n] : nullptr;
  }

  COrv7ObjBase* m_pOwner = nullptr;
  COrv7ObjEquipmentSlot* m_apSlots[kNamedSlots] = {};
};

}  // namespace ORV
