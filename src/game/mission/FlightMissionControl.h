// The flight mission control as the mission script reaches it: its mission flags and the unit
// roaming table's radii. Least form: the mission state does not create it yet (tests install
// one with SetCurrent); flags are a plain list of (name hash, value).
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/NameHash.h"
#include "game/mission/BomberControl.h"

// A respawn point of online play: id, team (a side code), a kind value, position, the flying and
// helicopter heights and the yaw.
struct SOrv7SpawnPoint {
  int32_t nId = -1;
  int32_t nTeam = 0;
  int32_t nKind = 3;
  float fX = 0.0f;
  float fZ = 0.0f;
  float fHeight = 0.0f;
  float fHeliHeight = 0.0f;
  float fYaw = 0.0f;
};

// A scripted event area: centre, width, depth, angle (radians) and kind (0, 1 or 2).
struct SOrv7EventArea {
  float fX = 0.0f;
  float fZ = 0.0f;
  float fWidth = 0.0f;
  float fDepth = 0.0f;
  float fAngle = 0.0f;
  int32_t nKind = 0;
};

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
  // The mission's spawn points (none until the mission sets them).
  std::vector<SOrv7SpawnPoint> m_spawnPoints;
  // A mission-area rectangle: centre, width, depth and angle (radians).
  struct AreaRect {
    float fX, fZ, fWidth, fDepth, fAngle;
  };
  int32_t GetAreaRectCount() const { return static_cast<int32_t>(m_areaRects.size()); }
  // Null outside 0 .. count - 1.
  const AreaRect* GetAreaRect(int32_t n) const {
    return n >= 0 && n < GetAreaRectCount() ? &m_areaRects[static_cast<size_t>(n)] : nullptr;
  }
  std::vector<AreaRect> m_areaRects;
  // The scripted event areas (none until the mission sets them).
  std::vector<SOrv7EventArea> m_eventAreas;
  // Mission-area bounds: min x, min z, max x, max z.
  float m_afAreaBounds[4] = {-25000.0f, -25000.0f, 25000.0f, 25000.0f};
  COrv7BomberControl* GetBomberControl() { return &m_bomber; }
  COrv7BomberControl m_bomber;
};
