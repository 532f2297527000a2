// The player cameras' parameter record (144 bytes in the player-camera table) and the table the
// camera manager registers from the game resource.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/math/Vector.h"

struct PlayerCameraParameters {
  zylib::Vector4 avOffset[4] = {{0, 3, -15, 0}, {0, 3, -15, 0}, {0, 3, -15, 0}, {0, 3, -15, 0}};
  float afPitchDownLimit[4] = {1.5707964f, 1.5707964f, 1.5707964f, 1.5707964f};
  float fPitchUpLimit = 1.5707964f;
  float fYawLimit = 3.1415927f;
  float fLookRate = 6.5f;
  float fPullBack = 2.0f;
  float fValue96 = 0.1f;
  float fSwayAmplitude = 0.1f;
  float fFieldOfView = 0.8028514f;
  float fFullSpeedFieldOfView = 0.8028514f;
  float afValue112[2] = {0.1745329f, 0.1745329f};
  float afValue120[2] = {0.1f, 0.1f};
  float fValue128 = 3.0f;
  int32_t anWord132[2] = {};
  uint8_t bByte140 = 0;
  uint8_t bLinearPitchDown = 0;  // 1: the cockpit pitch-down limit is linear
  uint8_t abByte142[2] = {};
};
static_assert(sizeof(PlayerCameraParameters) == 144);
static_assert(offsetof(PlayerCameraParameters, fFieldOfView) == 104);
static_assert(offsetof(PlayerCameraParameters, bLinearPitchDown) == 141);

// Whole 144-byte records of a table item, copied when registered.
class PlayerCameraTable {
public:
  static constexpr size_t kRecordSize = 144;

  // A null item or one shorter than a record leaves no table; trailing bytes are ignored.
  static void Register(const void* pItem, size_t uSize);
  static int32_t GetCount();
  // Copies record nIndex (record 0 when the index is outside the table) into *pOut; false and
  // nothing written without a table.
  static bool CopyRecord(int32_t nIndex, PlayerCameraParameters* pOut);
};
