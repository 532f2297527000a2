// The online co-op adjustments of the mission data over the running game's units: their members'
// values and hit-sphere radii, and the data records of their main orders' entries.
#pragma once
#include "game/mission/MissionData.h"

namespace ORV {

class COrv7UnitAdjustTarget final : public IOrv7UnitAdjustTarget {
public:
  void SetMembersValueAndRadius(int32_t nUnit, float fValue) override;
  void SetMembersSecondValue(int32_t nUnit, float fValue) override;
  uint8_t* GetOrderEntry(int32_t nUnit, int32_t nList, int32_t nEntry, int32_t nKind, size_t* pnBytes) override;

  // The current mission data's adjustments on the unit manager's units (once the units and
  // their member objects exist); nothing without mission data.
  static void Apply();
};

}  // namespace ORV
