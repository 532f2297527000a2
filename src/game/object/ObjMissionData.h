// The mission-data part of an object's flight component: the records the mission data gives the
// object (member record, route, attachment and placement) and its three timed weapon entries.
#pragma once
#include <cstdint>

#include "core/NameHash.h"
#include "core/math/Locator.h"

namespace ORV {

class COrv7ObjBase;

// One of the three timed weapon entries: fires while the target is in range and inside the cone,
// after the delay (fAimTime), every interval (fShotInterval), for the duration (fWindow), then
// rests (fReloadTime).
struct SFlightWeaponEntry {
  int32_t nWeaponClass = 0;  // the weapon kind: 6 and 10 projectile guns, 7 a weapon with an aim time
  int32_t nEquipKind = 0;
  float fRange = 0.0f;  // metres
  float fConeAngle = 0.0f;  // half-angle, radians; 0 no cone
  float fAimTime = 0.0f;
  float fReloadTime = 0.0f;
  float fShotInterval = 0.0f;
  float fWindow = 0.0f;
  float fProjectileSpeed = 0.0f;  // km/h
  uint8_t uKind = 0;  // 1 a salvo weapon
  uint8_t uLauncherCount = 0;
  bool bPresent = false;
};

// The member record of a unit member, as the mission data tree gives it.
struct SOrv7MemberRecord {
  uint8_t uUnitKind = 0;
  uint8_t uRadarClass = 0;  // 0, 1, 2; 3 not on radar
  uint32_t uFlags = 0;      // 0x1, 0x8 (may not fire), 0x100 (hold value)
  uint8_t uFlagByte = 0;    // 0x4, 0x40
  uint8_t uScore = 0;
  float fAttributeRate = 0.0f;
  uint16_t uValue16 = 0;
  uint8_t uDestroyMode = 0;  // 1 effect scale, 2 largest scale
  float fDestroyScale = 0.0f;
  float afExtra[2] = {0.0f, 0.0f};
  uint8_t uExtraByte = 0;
  float fHitPoints = 0.0f;
  uint8_t uModelMode = 0;  // 0, 1 (radius), 2
  float fRadius = 0.0f;
  int32_t nHoldValue = 0;
  float fRange = 0.0f;  // the range of the range override
  const char* pszPathName = nullptr;
  int32_t nPathValue = 0;
};

struct SOrv7RoutePoint {
  zylib::Vector4 vPosition = {0.0f, 0.0f, 0.0f, 1.0f};
  uint32_t uFlags = 0;
};

// A member's route: its points and the optional speed, height, flag and fourth values.
struct SOrv7RouteRecord {
  const SOrv7RoutePoint* pPoints = nullptr;
  int32_t nPoints = 0;
  bool abHas[4] = {false, false, false, false};
  float fSpeed = 0.0f;
  float fHeight = 0.0f;
  uint32_t uFlags = 0;
  float fFourth = 0.0f;
};

// Where a member is attached: the parent's node (-1 none), flags and name key; the placement
// offset and angles relative to the unit.
struct SOrv7AttachRecord {
  int32_t nNode = -1;
  uint32_t uFlags = 0;  // 0x1, 0x8, 0x10, 0x20, 0x40, 0x80000000
  NameHash uNameKey = 0;
  zylib::Vector4 vOffset = {0.0f, 0.0f, 0.0f, 0.0f};
  zylib::Vector4 vAngles = {0.0f, 0.0f, 0.0f, 0.0f};
  float fHeightOffset = 0.0f;
};

class COrv7Obj_MissionData {
public:
  virtual ~COrv7Obj_MissionData() = default;
  void Clear();
  void SetRoute(const SOrv7RouteRecord* pRoute);
  // Entry i (0 .. 2); null for another index or an entry the unit data did not give.
  const SFlightWeaponEntry* GetWeaponEntry(int32_t i) const {
    return i >= 0 && i < 3 && m_aWeaponEntries[i].bPresent ? &m_aWeaponEntries[i] : nullptr;
  }
  bool HasGroundWeapon() const;
  float GetGroundWeaponSpeed() const;
  void Apply(COrv7ObjBase* pObj);
  void PlaceAtParentNode(COrv7ObjBase* pObj);

  const SOrv7RouteRecord* m_pRoute = nullptr;
  const SOrv7MemberRecord* m_pMember = nullptr;
  const SOrv7AttachRecord* m_pAttach = nullptr;
  const SOrv7RoutePoint* m_pFirstPoint = nullptr;
  float m_fRouteSpeed = 0.0f;
  float m_fRouteHeight = 0.0f;
  uint32_t m_uRouteFlags = 0;
  SFlightWeaponEntry m_aWeaponEntries[3];
};

}  // namespace ORV
