// The mission-data part of an object's flight component: the records the mission data gives the
// object (member record, route, attachment and placement) and its three timed weapon entries.
#pragma once
#include <cstdint>

#include "core/math/Locator.h"
#include "game/mission/MissionMemberRecords.h"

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
  // The first and second value the online co-op adjustments write.
  float m_fCoopValue = 0.0f;
  float m_fCoopSecondValue = 0.0f;
};

}  // namespace ORV
