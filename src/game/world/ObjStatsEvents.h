// What the statistics manager hears of the objects: a hit (with the kill it makes) and a
// destruction, read from the objects into the facts the counting takes.
#pragma once
#include <cstdint>

namespace ORV {

class COrv7ObjBase;
struct SArmsImpactData;

class COrv7ObjStatsEvents {
public:
  // A completed impact on the object; a lethal one (the hit that brought it down) is also the kill.
  static void OnDamaged(COrv7ObjBase* pObj, const SArmsImpactData& impact);
  // The object is destroyed with the cause flags.
  static void OnDestroyed(COrv7ObjBase* pObj, uint32_t uCause);
};

}  // namespace ORV
