// The values of the received weapon packets as online play hands them to the weapon manager,
// with the session member that sent them. The packets' byte layouts belong to the packet
// classes, which are not built.
#pragma once
#include <cstdint>

// One projectile of a peer's launcher.
struct SOnlineArmsSpawnPacket {
  int32_t nSender = -1;
  int32_t nWeaponType = -1;
  int32_t nSerial = 0;
  int32_t nSalvoIndex = 0;
  uint8_t uLockKind = 0;
  uint8_t uFlags = 0;  // bit 1: the target is marked for a finishing shot
  int32_t nOwnerId = -1;
  int32_t nOwnerGeneration = 0;
  int32_t nTargetId = -1;
  int32_t nTargetGeneration = 0;
  float afPosition[3] = {};
  float aafRotation[3][3] = {};
  float afVelocity[3] = {};
};

// A peer's launcher.
struct SOnlineGeneratorPacket {
  int32_t nSender = -1;
  int32_t nLauncherKind = -1;
  int32_t nWeaponType = -1;
  int32_t nSerialBase = 0;
  int32_t nSalvoBase = 0;
  uint8_t uLockKind = 0;
  int16_t nOwnerId = -1;
  uint8_t uOwnerGeneration = 0;
  int32_t nTargetCount = 0;
  int16_t anTargetId[12] = {};
  uint8_t auTargetGeneration[12] = {};
  int32_t nPacketValue = 0;
  float afPosition[3] = {};
  float aafRotation[3][3] = {};
  float afVelocity[3] = {};
};
