// 32-bit handles of prepared motion sets, for code that hands a set on through a 32-bit value
// (an object's one-shot operation). The code that registers a set owns it and keeps it alive
// while the handle is registered. Game thread only.
#pragma once
#include <cstdint>

namespace ORV {

class MotionSet;

class MotionSetHandles {
public:
  static constexpr uint32_t kCapacity = 64;
  static constexpr uint32_t kNone = 0;

  // A handle that is never 0; kNone when the set is null or the table is full.
  static uint32_t Register(MotionSet* pSet);
  static void Unregister(uint32_t uHandle);
  // Null for kNone, an unknown or a released handle.
  static MotionSet* Resolve(uint32_t uHandle);
  static uint32_t GetCount();
  static void Clear();
};

}  // namespace ORV
