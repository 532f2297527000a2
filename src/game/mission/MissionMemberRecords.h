// The records the mission data gives a unit member: its member record, route and attachment.
#pragma once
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

}  // namespace ORV
