// The flight mission control as the mission script reaches it: its mission flags and the unit
// roaming table's radii. Least form: the mission state does not create it yet (tests install
// one with SetCurrent); flags are a plain list of (name hash, value).
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/NameHash.h"
#include "core/math/Locator.h"
#include "game/mission/BomberControl.h"
#include "game/object/ObjHandle.h"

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
  int32_t nValue = 0;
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
  // How many NPC aircraft may chase one player at a time.
  int32_t m_nNpcAttackerLimit = 255;
  // Where a soldier boards in a phase: its pose and how long it waits.
  struct Boarding {
    ORV::COrv7ObjHandle object;
    int32_t nPhase;
    zylib::CZyLocator locator;
    float fTime;
  };
  std::vector<Boarding> m_boarding;
  const Boarding* FindBoarding(const ORV::COrv7ObjBase* pObj, int32_t nPhase) const {
    for (const Boarding& b : m_boarding)
      if (b.nPhase == nPhase && b.object.IsObject(pObj)) return &b;
    return nullptr;
  }
  // The route network: objects registered with it (no nodes are loaded yet).
  std::vector<ORV::COrv7ObjHandle> m_routeObjects;
  void RegisterRouteObject(const ORV::COrv7ObjBase* pObj) {
    m_routeObjects.emplace_back();
    m_routeObjects.back().Set(pObj);
  }
  // The node nearest to a point for a unit: -1, none is loaded.
  int32_t FindNearestRouteNode(const zylib::Vector4& /*point*/, int32_t /*nUnit*/) const { return -1; }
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
  // Inside the mission area: inside one of the rectangles when there are any, else inside the
  // bounds.
  bool IsInsideArea(float fX, float fZ) const;
  // The scripted event areas (none until the mission sets them).
  std::vector<SOrv7EventArea> m_eventAreas;
  // Mission-area bounds: min x, min z, max x, max z.
  float m_afAreaBounds[4] = {-25000.0f, -25000.0f, 25000.0f, 25000.0f};
  // What the mission script hands the control: the lists keep at most the counts below, a flag
  // index is the place of the flag in m_flags (-1 for a name never set).
  static constexpr size_t kMaxFailedConditions = 8;
  static constexpr size_t kMaxObjectivesUpdates = 40;
  static constexpr size_t kMaxAreaRects = 8;
  static constexpr size_t kMaxEventAreas = 4;
  static constexpr size_t kMaxAttackObjects = 12;
  struct FlagEntry {
    int32_t nFlag;
    int32_t nFirst;
    int32_t nSecond;
    int32_t nDone;
  };
  struct AttackObject {
    ORV::COrv7ObjHandle object;
    int32_t nValue;
  };
  struct Labeling {
    ORV::COrv7ObjHandle first;
    ORV::COrv7ObjHandle second;
    float fValue;
    int32_t nLast;
  };
  int32_t FindFlagIndex(NameHash uName) const {
    for (size_t i = 0; i < m_flags.size(); ++i)
      if (m_flags[i].uName == uName) return static_cast<int32_t>(i);
    return -1;
  }
  std::vector<FlagEntry> m_failedConditions;
  std::vector<FlagEntry> m_objectivesUpdates;
  std::vector<AttackObject> m_attackObjects;
  std::vector<Labeling> m_labeling;
  FlagEntry m_overheatCancel = {-1, 0, 0, 0};
  float m_afRunway[9] = {};
  float m_afTakeoff[4] = {};
  int32_t m_nTakeoffState = 0;

  COrv7BomberControl* GetBomberControl() { return &m_bomber; }
  COrv7BomberControl m_bomber;
};
