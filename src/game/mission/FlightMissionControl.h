// The flight mission control as the mission script reaches it: its mission flags and the unit
// roaming table's radii. Least form: the mission state does not create it yet (tests install
// one with SetCurrent); flags are a plain list of (name hash, value).
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/NameHash.h"
#include "game/mission/BomberControl.h"

class COrv7FlightMissionControl {
public:
  struct Flag {
    NameHash uName;
    int32_t nValue;
  };
  struct UnitRoaming {
    NameHash uUnit;
    float fSize;
  };
  static constexpr size_t kMaxFlags = 1024;

  static COrv7FlightMissionControl* GetCurrent();
  // The caller keeps ownership; null clears it.
  static void SetCurrent(COrv7FlightMissionControl* pControl);

  // A new name beyond 1024 flags is not kept.
  void SetMissionFlag(NameHash uName, int32_t nValue);
  // 0 for a flag never set.
  int32_t GetMissionFlag(NameHash uName) const;
  void SetRoamingAreaSize(float fSize) { m_fDefaultRoaming = fSize; }
  // The radius of the first unit of that name; nothing for a unit the table does not hold.
  void SetUnitRoamingAreaSize(NameHash uUnit, float fSize);

  std::vector<Flag> m_flags;
  float m_fDefaultRoaming = 0.0f;
  std::vector<UnitRoaming> m_units;
  COrv7BomberControl* GetBomberControl() { return &m_bomber; }
  COrv7BomberControl m_bomber;
};
