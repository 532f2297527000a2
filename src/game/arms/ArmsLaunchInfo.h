// The shot record a firing object hands to COrv7ArmsManager::CreateGenerator, and the spawn
// record of one projectile that a launcher hands to COrv7ArmsManager::SpawnArms.
#pragma once
#include <cstdint>

#include "core/math/Locator.h"
#include "game/mission/ObjHandle.h"

namespace ORV {
class COrv7ObjBase;
}
struct SOnlineArmsSpawnPacket;

class COrv7ArmsLaunchInfo {
public:
  static constexpr int32_t kMaxTargets = 12;

  // A shot of the weapon type from the shooter at the target (null: none); the shooter's shot
  // counter steps by 64.
  void Init(int32_t nWeaponType, ORV::COrv7ObjBase* pShooter, ORV::COrv7ObjBase* pTarget);
  // The target count kept within 0..12.
  int32_t GetTargetCount() const;

  zylib::Vector4 vVelocity = {0.0f, 0.0f, 0.0f, 0.0f};
  zylib::CZyLocator locator;
  int32_t nLauncherKind = -1;
  int32_t nWeaponType = -1;
  int32_t nSalvoBase = 0;
  int32_t nSerialBase = 0;
  uint8_t uLockKind = 0;
  uint8_t bHasTarget = 0;
  uint8_t bFinishingShot = 0;
  ORV::COrv7ObjHandle owner;
  ORV::COrv7ObjHandle aTargets[kMaxTargets];
  float fLauncherValue = 0.0f;
  int32_t nTargetCount = 1;
  int32_t nPacketValue = 0;
  uint8_t uSpawnFlag = 0;
  uint8_t bLocalShot = 0;
  // The launch mode every projectile starts with unless its launcher picks its own (0 none).
  uint8_t uLaunchMode = 0;
  // Online play: the request aims at a player's or bot's helicopter.
  uint8_t bPlayerTarget = 0;
};

class COrv7ArmsSpawnInfo {
public:
  void InitDefault();
  // One projectile from the shooter itself; the shooter's shot counter steps by 1.
  void InitFromObject(int32_t nWeaponType, ORV::COrv7ObjBase* pShooter, ORV::COrv7ObjBase* pTarget);
  // Projectile n of the shot with the launcher's flag byte.
  void InitFromShot(const COrv7ArmsLaunchInfo& shot, int32_t n, uint8_t uFlag);
  // Every field from a received spawn packet's values (the caller checks them first).
  void InitFromPacket(const SOnlineArmsSpawnPacket& packet);

  ORV::COrv7ObjBase* ResolveOwner() const;
  ORV::COrv7ObjBase* ResolveTarget() const;

  zylib::Vector4 vVelocity = {0.0f, 0.0f, 0.0f, 0.0f};
  zylib::CZyLocator locator;
  int32_t nWeaponType = -1;
  int32_t nSalvoIndex = 0;
  int32_t nSerial = 0;
  int32_t nOwnerId = -1;
  int32_t nOwnerGeneration = 0;
  int32_t nTargetId = -1;
  int32_t nTargetGeneration = 0;
  uint8_t uFlag = 0;
  uint8_t uLockKind = 0;
  uint8_t bFinishingShot = 0;
  uint8_t uSpawnFlag = 0;
  // The shot's damage factor and the launcher (muzzle) that fired it.
  float fScale = 1.0f;
  uint8_t uMuzzle = 0;
};
