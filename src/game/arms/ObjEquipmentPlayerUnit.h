// The local player's equipment set: the slots of the aircraft's loadout, the switch between the
// selectable ones and the mission's ammunition. Launchers report each weapon to the slot that
// requested it.
#pragma once
#include <cstdint>

class COrv7ObjEquipment;
class COrv7ArmsGenerator;

namespace ORV {

class COrv7ObjBase;
class COrv7Arms;
class COrv7Actor;

class COrv7ObjEquipmentPlayerUnit {
public:
  static constexpr int32_t kAllSlots = 4;
  static constexpr int32_t kSelectable = 3;
  static constexpr int32_t kWeaponModels = 5;

  COrv7ObjEquipmentPlayerUnit() = default;
  COrv7ObjEquipmentPlayerUnit(const COrv7ObjEquipmentPlayerUnit&) = delete;
  COrv7ObjEquipmentPlayerUnit& operator=(const COrv7ObjEquipmentPlayerUnit&) = delete;
  virtual ~COrv7ObjEquipmentPlayerUnit();

  // The slots of the player's aircraft; earlier slots are released first.
  void BuildLoadout(COrv7ObjBase* pPlayer);
  // Mission ammunition, back to selectable slot 0 without the switch cue, launchers reset.
  void Restart();
  void ApplyMissionAmmo();
  // The count with the mission's difficulty factor and the player's skill; within 0..999, a
  // positive count never scales to 0.
  int32_t ScaleAmmo(int32_t n, int32_t nWeaponType) const;
  // Switches to selectable slot nIndex; an empty slot is refused with a HUD message except on
  // bombers and gunships. The lock-on always learns the selected slot's weapon.
  void SelectSlot(int32_t nIndex, bool bResetSeekers, bool bSilent);
  void UpdateAll(float fDelta);
  void ClearFireFlags();
  void ResetAll();
  void StopAll();
  // Releases and deletes every slot and the weapon models.
  void ReleaseSlots();
  ::COrv7ObjEquipment* GetSelectedSlot() const;
  // The model a slot draws with (its weaponModel index), null outside 0..4 or when not built.
  COrv7Actor* GetWeaponModel(const ::COrv7ObjEquipment* pSlot) const;
  // Deletes the weapon models and builds the five again.
  void BuildWeaponModels();
  void ReleaseWeaponModels();
  int32_t GetCategory() const { return m_nCategory; }

  ::COrv7ObjEquipment* m_pGun = nullptr;
  ::COrv7ObjEquipment* m_pFlare = nullptr;
  ::COrv7ObjEquipment* m_pMissile = nullptr;
  ::COrv7ObjEquipment* m_pSpecial = nullptr;
  ::COrv7ObjEquipment* m_apAll[kAllSlots] = {};
  ::COrv7ObjEquipment* m_apSelectable[kSelectable] = {};
  int32_t m_nSelected = 0;
  int32_t m_nCategory = 0;
  uint32_t m_uAircraftId = 0;
  // Owned: model 0 the main slot's, v + 1 the slot of loadout variant v.
  COrv7Actor* m_apWeaponModels[kWeaponModels] = {};

  void Bind(COrv7ObjBase* pOwner) { m_pOwner = pOwner; }
  // The selected index; without selectable slots (seats that switch on their own) the index is
  // only kept.
  void SelectSlot(int32_t n) {
    if (m_apSelectable[0]) SelectSlot(n, false, false);
    else m_nSelected = n;
  }
  int32_t GetCurrentSlotIndex() const { return m_nSelected; }

  COrv7ObjBase* m_pOwner = nullptr;

private:
  void Switch(int32_t nIndex, bool bResetSeekers, bool bSilent, bool bForce);
};

}  // namespace ORV
