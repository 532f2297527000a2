// The colour-ramp row allocator of the effect lookup texture: rows are handed out in turn over
// 2600 rows, starting again at row 0 after every definition load pass.
#pragma once
#include <cstdint>

#include "effector/EffectCurves.h"

namespace Effector {

class ColourRamps {
public:
  static constexpr int32_t kRows = 2600;
  static ColourRamps& Get();

  void Reset() { m_nNext = 0; }
  // The next row for the curve pair.
  int32_t Add(const SKeyCurve& first, const SKeyCurve& second);
  int32_t GetNext() const { return m_nNext; }

private:
  int32_t m_nNext = 0;
};

}  // namespace Effector
