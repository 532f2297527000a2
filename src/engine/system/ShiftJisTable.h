// The UTF-16 to Shift-JIS code table behind the Shift-JIS text conversions.
#pragma once
#include <cstddef>
#include <cstdint>

namespace QX::System {

struct ShiftJisPair {
  uint16_t uUtf16;
  uint16_t uShiftJis;  // below 256: one byte (half-width katakana); else lead byte in the high half
};
static_assert(sizeof(ShiftJisPair) == 4);

// Sorted by uUtf16 but not strictly: a UTF-16 code with several Shift-JIS codes occupies
// adjacent pairs, and lookups take the first. The last pair is U+FFE5, which lookups take
// directly; the binary search covers the pairs before it.
inline constexpr size_t kShiftJisPairCount = 7794;
extern const ShiftJisPair g_aShiftJisTable[kShiftJisPairCount];

}  // namespace QX::System
