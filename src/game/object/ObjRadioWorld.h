// The radio's view of the world over the current object manager: objects by slot, the player
// and the member slots, the units, the HUD's display flags.
#pragma once
#include "game/mission/radio/RadioWorld.h"

namespace ORV {

class COrv7ObjRadioWorld : public COrv7RadioWorld {
public:
  // Installs the one radio world of the object layer (false uninstalls).
  static void Install(bool bOn);

  int32_t ObjSlotCount() const override;
  bool GetObj(int32_t nId, SRadioObj* pOut) const override;
  int32_t PlayerId() const override;
  int32_t MemberSlotObj(int32_t nSlot) const override;
  // Units of the unit manager: appeared ones are active; side, members and position.
  int32_t UnitCount() const override;
  bool UnitExists(int32_t nUnit) const override;
  bool UnitActive(int32_t nUnit) const override;
  uint32_t UnitTeam(int32_t nUnit) const override;
  int32_t UnitMemberCount(int32_t nUnit) const override;
  int32_t UnitMember(int32_t nUnit, int32_t i) const override;
  bool UnitPosition(int32_t nUnit, float* pXyz) const override;
  // The HUD's display flags (0 without a HUD).
  uint32_t HudDisplayFlags() const override;
  bool HasTrackedWeaponType(uint32_t uType) const override;
  // The flight-path database's ASM course: -1 without the database or the course.
  int32_t AsmPathAllFlagged(uint32_t uPath) const override;
  // The HUD keeps the subtitle for its frame.
  void ShowSubtitle(uint32_t uSpeakerText, uint32_t uArgb, uint32_t uLineText) override;
};

}  // namespace ORV
