// The bot helicopter's fixed equipment set: a gun and two special slots, the specials
// selectable; ammunition is fixed at 999.
#pragma once
#include <cstdint>

class COrv7ObjEquipment;
class COrv7ArmsGenerator;

namespace ORV {

class COrv7ObjBase;
class COrv7Arms;

class COrv7ObjEquipmentHeliBotUnit {
public:
  static constexpr int32_t kAllSlots = 3;
  static constexpr int32_t kSelectable = 2;

  COrv7ObjEquipmentHeliBotUnit() = default;
  COrv7ObjEquipmentHeliBotUnit(const COrv7ObjEquipmentHeliBotUnit&) = delete;
  COrv7ObjEquipmentHeliBotUnit& operator=(const COrv7ObjEquipmentHeliBotUnit&) = delete;
  virtual ~COrv7ObjEquipmentHeliBotUnit();

  // Earlier slots are released first.
  void BuildLoadout(COrv7ObjBase* pOwner);
  void ApplyAmmo();
  void SelectSlot(int32_t nIndex);
  void Restart();
  void UpdateAll(float fDelta);
  void ClearFireFlags();
  void ResetAll();
  void ReleaseSlots();

  ::COrv7ObjEquipment* m_pGun = nullptr;
  ::COrv7ObjEquipment* m_pSpecialA = nullptr;
  ::COrv7ObjEquipment* m_pSpecialB = nullptr;
  ::COrv7ObjEquipment* m_apAll[kAllSlots] = {};
  ::COrv7ObjEquipment* m_apSelectable[kSelectable] = {};
  int32_t m_nSelected = 0;
  COrv7ObjBase* m_pOwner = nullptr;
};

}  // namespace ORV
