// Readings of the player helicopter that its views take and the helicopter object does not offer
// yet: all zero (no target request, lock mode 0, no pull-back, no swap, snap part idle) until then;
// and the online-play test the views and the HUD share.
#pragma once
#include <cstdint>

#include "core/math/Vector.h"

namespace ORV {
class COrv7ObjBase;

struct HeliCameraReadings {
  float afControl[5] = {};  // c0 to c4, [-1, 1]
  float fVertical = 0.0f;   // vertical value with its upward and downward limits
  float fUpLimit = 0.0f;
  float fDownLimit = 0.0f;
  uint8_t bTargetRequest = 0;
  int32_t nLockMode = 0;
  uint8_t bPullBack = 0;
  uint8_t bSwap = 0;
  // The object the helicopter is evading (the avoidance view follows it); null when none.
  COrv7ObjBase* pAvoidanceSubject = nullptr;
  zylib::Vector4 vSnapTarget = {0.0f, 0.0f, 1.0f, 0.0f};  // GetSnapTargetPos
  int32_t nSnapState = 0;
  zylib::Vector4 vSnapStored = {0.0f, 0.0f, 0.0f, 1.0f};
  int32_t nPendingState = -1;
  int32_t nPendingCategory = 0;
  // Stick, collective and the aiming unit: its mode, target point, aim yaw u and pitch v, the
  // pitch references low < mid < high and the yaw range.
  float fStickX = 0.0f;
  float fStickY = 0.0f;
  float fCollective = 0.0f;
  int32_t nAimMode = 0;
  uint8_t bAimTarget = 0;
  zylib::Vector4 vAimTarget = {0.0f, 0.0f, 0.0f, 1.0f};
  int32_t nAimTargetCategory = 0;
  float fAimYaw = 0.0f;
  float fAimPitch = 0.0f;
  float afPitchReference[3] = {};
  float fYawRange = 0.0f;
};

inline void GetHeliCameraReadings(const COrv7ObjBase* /*pHeli*/, HeliCameraReadings* pOut) {
  if (pOut) *pOut = HeliCameraReadings{};
}
// Online play (game/unit/UnitManager.h): nonzero while this machine hosts or joined a session.
int32_t IsOnlinePlay();

}  // namespace ORV
