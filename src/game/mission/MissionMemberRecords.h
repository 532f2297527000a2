// The records the mission data gives a unit member: its member record, route and attachment.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/NameHash.h"
#include "core/math/Locator.h"

namespace ORV {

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

// One of a member's weapons as its movement set-up's leaf 3 gives it (at most three, one for each
// timed weapon entry of its flight component): the entry's fire control and the flight numbers of
// the weapon record of the same slot.
struct SOrv7MemberWeapon {
  uint8_t uWeaponClass = 0;  // 6 and 10 projectile guns, 7 a weapon with an aim time
  uint8_t uEquipKind = 0;    // the equipment kind (its weapon type: GetArmsTypeForEquipKind)
  uint8_t uKind = 0;         // 1 a salvo weapon
  uint8_t uLaunchers = 0;
  float fRange = 0.0f;      // metres
  float fCone = 0.0f;       // half-angle, radians
  float fAimTime = 0.0f;    // seconds
  float fReloadTime = 0.0f;
  float fShotInterval = 0.0f;
  float fWindow = 0.0f;
  float fLaunchSpeed = 0.0f;   // km/h
  float fSpeed = 0.0f;         // km/h
  float fAcceleration = 0.0f;  // km/h per second
  float fTurnValue = 0.0f;
  float fTurnAngle = 0.0f;     // degrees
  float fRadius = 0.0f;        // metres
  float fDuration = 0.0f;      // seconds
  uint8_t uDamage = 0;
};

// A member's pilot data as its movement set-up's leaf 4 gives it: the performance record (rates
// in radians per second, speeds in km/h, accelerations in m/s per second) and the countermeasures.
struct SOrv7MemberPilot {
  float afPerformance[10] = {};  // pitch, roll, yaw rate; cruise, maximum, minimum, further speed;
                                 // acceleration, deceleration; flat-turn yaw angle
  uint32_t uPerformanceFlags = 0;
  int32_t nCountermeasures = 0;
  uint8_t uCountermeasureChance = 100;  // percent
  float fCountermeasureInterval = 0.0f;  // seconds
};

// The byte layouts of the two leaves (little-endian): leaf 3 is a count byte (at most 3), three
// spare bytes, then 64 bytes a weapon: class, equipment kind, kind and launcher bytes at 0 to 3;
// range, cone, aim time, reload time, shot interval, window, launch speed, speed, acceleration,
// turn value, turn angle, radius and duration as floats at 4 to 52; the damage byte at 56. Leaf 4
// is 56 bytes: the ten performance floats at 0 to 36, the performance flags at 40, the
// countermeasure count at 44, the chance byte at 48 and the interval float at 52.
constexpr size_t kMemberWeaponBytes = 64;
constexpr size_t kMemberWeaponsMax = 3;
constexpr size_t kMemberPilotBytes = 56;
// Leaf 5 is the member's place in its unit's formation, 20 bytes: the offset x (right), y (up),
// z (forward) in metres along the unit's axes, the heading offset in radians, the type byte at 16.
constexpr size_t kMemberFormationBytes = 20;

// The ground movement record of the unit data (read only). Speeds km/h, rates rad/s.
struct SGroundMoveParam {
  float fMaxSpeed = 0.0f;
  float fAccel = 0.0f;  // also the braking rate
  float fTurnRate = 0.0f;
  float fTurretRate = 0.0f;
  float fYawMax = 0.0f;
  float fYawMin = 0.0f;
  float fPitchMax = 0.0f;
  float fPitchMin = 0.0f;
  float fLeadAngle = 0.0f;
  uint8_t uFlags = 0;  // bit 0: the turret aims
};

// The helicopter parameter record of the flight component's data.
struct SHeliNpcParams {
  float fTurnRate;   // rad/s
  float fMaxSpeed;   // km/h
  float fMinSpeed;   // km/h; 0: may hover
  float fAccel;      // m/s^2
  float fGunTurnRate;
  float fGunYawMax, fGunYawMin;      // both 0: no limit
  float fGunPitchMax, fGunPitchMin;  // both 0: no limit
};

// The movement set-up's variant (child 0) gives a ground member its movement record (tag 1) and
// a helicopter member its parameter record (tag 2), little-endian. Tag 1, 40 bytes: the nine
// floats of SGroundMoveParam in order (maximum speed km/h, acceleration m/s a second, hull turn
// rate, turret rate, turret yaw maximum and minimum, pitch maximum and minimum and lead angle, in
// radians), the flag byte at 36. Tag 2, 44 bytes: the nine floats of SHeliNpcParams in order,
// then its unit's altitude band (the lowest and highest height, metres) at 36 and 40 (both 0: none).
constexpr size_t kMemberGroundMoveBytes = 40;
constexpr size_t kMemberHeliBytes = 44;

}  // namespace ORV
