// The effect manager: three per-view records and the index of the active one.
#pragma once
#include <cstdint>

namespace Effector {

class CEffectManager {
public:
  // The kind of the active view record. No effect manager exists yet, so 0.
  static int32_t GetActiveViewKind();
};

}  // namespace Effector
