// The circle sample another player's aircraft sends while it chases the local player: where its
// aim marker sits relative to the local player's aircraft on its screen, its ring and its lock.
#pragma once
#include <cstddef>
#include <cstdint>

#include "game/mission/ObjHandle.h"

namespace ORV {

struct SDfmCircleData {
  enum : uint8_t { kKindNone = 255 };
  static constexpr uint32_t kWireSize = 36;
  static constexpr float kMaxRadius = 400.0f;
  static constexpr float kMaxChaseDelay = 10.0f;

  COrv7ObjHandle hSender;
  uint8_t nKind = kKindNone;
  uint8_t auPad[3] = {0, 0, 0};
  float fAngle = 0.0f;        // from the target's up direction on the sender's screen
  float fAngleAssist = 0.0f;  // from the screen's vertical
  float fDistance = 0.0f;     // aim marker to the target's screen point, pixels
  float fRadius = 0.0f;
  float fProgress = 0.0f;
  float fChaseDelay = 0.0f;   // seconds
  int32_t nFlag = 0;
};
static_assert(sizeof(SDfmCircleData) == 36);
static_assert(offsetof(SDfmCircleData, nKind) == 4 && offsetof(SDfmCircleData, fAngle) == 8 &&
              offsetof(SDfmCircleData, fProgress) == 24 && offsetof(SDfmCircleData, nFlag) == 32);

// Checks a sample from a peer: false for a non-finite field or a kind other than 6 to 10 and none;
// the radius is clamped to 0..400, the chase delay to 0..10 s and the padding zeroed.
bool CheckDfmCircleData(SDfmCircleData* pData);
// Reads the 36 little-endian wire bytes and checks them; false when short or refused.
bool ReadDfmCircleData(const uint8_t* pBytes, size_t nSize, SDfmCircleData* pOut);

}  // namespace ORV
