// The mission's weapon events as the weapon manager raises them. No mission script, replay or
// online sender listens yet: each is counted and dropped.
#pragma once
#include <cstdint>

#include "game/mission/ObjHandle.h"

class COrv7ArmsSpawnInfo;
class COrv7ArmsLaunchInfo;
struct SArmsHitEvent;

namespace ORV {

class COrv7Arms;

class COrv7MissionArmsEvent {
public:
  static void OnArmsRemoved(const COrv7Arms* /*pWeapon*/) { ++s_nArmsRemoved; }
  static void OnGeneratorDestroyed(const COrv7ObjHandle& /*owner*/, int32_t /*nShotSerial*/) { ++s_nGeneratorsDestroyed; }
  static void OnArmsSpawned(const COrv7Arms* /*pWeapon*/, const ::COrv7ArmsSpawnInfo& /*spawn*/) { ++s_nArmsSpawned; }
  static void OnGeneratorCreated(const ::COrv7ArmsLaunchInfo& /*shot*/) { ++s_nGeneratorsCreated; }
  static void OnArmsHit(const ::SArmsHitEvent& /*hit*/) { ++s_nArmsHits; }
  // The bomber control's MUGB result: 0 all targets marked, 1 one of them flagged.
  static void OnMugbResult(int32_t nFlagged) {
    ++s_nMugbResults;
    s_nLastMugbResult = nFlagged;
  }

  static inline int32_t s_nArmsRemoved = 0;
  static inline int32_t s_nGeneratorsDestroyed = 0;
  static inline int32_t s_nArmsSpawned = 0;
  static inline int32_t s_nGeneratorsCreated = 0;
  static inline int32_t s_nArmsHits = 0;
  static inline int32_t s_nMugbResults = 0;
  static inline int32_t s_nLastMugbResult = -1;
};

}  // namespace ORV
