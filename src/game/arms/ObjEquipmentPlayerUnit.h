// The local player's equipment set: the slots of the aircraft's loadout, the switch between the
// selectable ones and the mission's ammunition. The older named-slot view the HUD and the plane
// still read (COrv7ObjEquipmentSlot, trigger counts) is kept beside it until they read the slots.
#pragma once
#include <cstdint>

#include "core/math/Matrix.h"

class COrv7ObjEquipment;
class COrv7ArmsGenerator;

namespace ORV {

class COrv7ObjBase;
class COrv7Arms;

class COrv7ObjEquipmentSlot {
public:
  int32_t GetRemainingAmmo() const { return m_nAmmo; }
  void SetRemainingAmmo(int32_t n) { m_nAmmo = n; }
  int32_t GetWeaponType() const { return m_nWeaponType; }
  // The launcher's world matrix; no launchers are modelled: false.
  bool GetLauncherMatrix(int32_t /*nLauncher*/, zylib::Matrix44* /*pOut*/) const { return false; }
  int32_t GetLauncherCount() const { return m_nLauncherCount; }
  int32_t GetCurrentLauncher() const { return m_nCurrentLauncher; }
  // Seconds between two gun shots; no weapon data gives one yet: 0 (a shot each frame).
  float GetFireInterval() const { return m_fFireInterval; }

  // Reload ratio (0..1) of launcher n; 0 outside the launchers.
  float GetReloadRatio(int32_t n) const { return n >= 0 && n < kMaxLaunchers ? m_afReload[n] : 0.0f; }
  // False while the ammunition word is -1 (not counted).
  bool CountsAmmo() const { return m_nAmmoWord != -1; }

  static constexpr int32_t kMaxLaunchers = 12;
  int32_t m_nWeaponType = -1;
  int32_t m_nAmmo = 0;
  int32_t m_nLauncherCount = 1;
  int32_t m_nCurrentLauncher = 0;
  float m_fFireInterval = 0.0f;
  uint8_t m_bHeld = 0;
  uint8_t m_bBlocked = 0;
  // What the HUD reads besides the launcher count; nothing fills them yet: ammunition not
  // counted, not ready.
  float m_afReload[kMaxLaunchers] = {};
  int32_t m_nAmmoWord = -1;
  uint8_t m_bReady = 0;
  int32_t m_nStateWord = 0;  // countermeasure slot: non-zero while busy
};

class COrv7ObjEquipmentPlayerUnit {
public:
  // Named slots: 0 gun, 1 special weapon, 2 and 3 the third and fourth.
  static constexpr int32_t kNamedSlots = 4;
  static constexpr int32_t kAllSlots = 4;
  static constexpr int32_t kSelectable = 3;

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
  void DispatchShot(COrv7ArmsGenerator* pGenerator, COrv7Arms* pWeapon);
  // Releases and deletes every slot.
  void ReleaseSlots();
  ::COrv7ObjEquipment* GetSelectedSlot() const;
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

  // The older view.
  void Bind(COrv7ObjBase* pOwner) { m_pOwner = pOwner; }
  // Null for a missing slot or an index outside 0 to 3.
  COrv7ObjEquipmentSlot* GetNamedSlot(int32_t n) const {
    return n >= 0 && n < kNamedSlots ? m_apSlots[n] : nullptr;
  }

  // Trigger kinds counted by Pull.
  enum : int32_t { kGunTrigger, kGunHeld, kCurrentTrigger, kCurrentHeld, kSpecialTrigger, kTriggerKinds };
  void SelectSlot(int32_t n) { m_nCurrentSlot = n; }
  int32_t GetCurrentSlotIndex() const { return m_nCurrentSlot; }
  void Pull(int32_t nKind) {
    if (nKind >= 0 && nKind < kTriggerKinds) ++m_anPulls[nKind];
  }

  COrv7ObjBase* m_pOwner = nullptr;
  COrv7ObjEquipmentSlot* m_apSlots[kNamedSlots] = {};
  // The countermeasure (flare) slot; null when the aircraft carries none (nothing sets it yet).
  COrv7ObjEquipmentSlot* m_pCountermeasure = nullptr;
  int32_t m_nCurrentSlot = 0;
  int32_t m_anPulls[kTriggerKinds] = {};

private:
  void Switch(int32_t nIndex, bool bResetSeekers, bool bSilent, bool bForce);
};

}  // namespace ORV
