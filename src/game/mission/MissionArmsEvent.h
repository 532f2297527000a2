// The mission's weapon events as the weapon manager raises them. No mission script listens yet:
// both are counted and dropped.
#pragma once
#include <cstdint>

#include "game/object/ObjHandle.h"

namespace ORV {

class COrv7Arms;

class COrv7MissionArmsEvent {
public:
  static void OnArmsRemoved(const COrv7Arms* /*pWeapon*/) { ++s_nArmsRemoved; }
  static void OnGeneratorDestroyed(const COrv7ObjHandle& /*owner*/, int32_t /*nShotSerial*/) { ++s_nGeneratorsDestroyed; }

  static inline int32_t s_nArmsRemoved = 0;
  static inline int32_t s_nGeneratorsDestroyed = 0;
};

}  // namespace ORV
