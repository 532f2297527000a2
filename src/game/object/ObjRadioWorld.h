// The radio's view of the world over the current object manager: objects by slot, the player
// and the member slots, the HUD's display flags.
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
  // The HUD's display flags (0 without a HUD).
  uint32_t HudDisplayFlags() const override;
};

}  // namespace ORV
