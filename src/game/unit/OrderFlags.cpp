/*
 * Keeps only the masked bits: 0x00100021 comes out as 0x00000001.
 */
#include "game/unit/OrderFlags.h"

namespace ORV {

uint32_t FilterOrderFlags(uint32_t uFlags) { return uFlags & kOrderFlagMask; }

}  // namespace ORV
