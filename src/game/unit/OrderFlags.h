// The filter every unit order passes its 32-bit order flag word through before using it.
#pragma once
#include <cstdint>

namespace ORV {

// Bits orders may carry: 0 to 4 and 6 to 19. Bit 5 and bits 20 to 31 are cleared.
inline constexpr uint32_t kOrderFlagMask = 0x000FFFDFu;

uint32_t FilterOrderFlags(uint32_t uFlags);

}  // namespace ORV
