// Thin bridges of the utility library to the C library's random sequence. Each forwards its
// arguments and result unchanged. The text bridges are in engine/system/TextBridge.h, the
// graphics bridges in engine/frontend/GraphicsBridge.h.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zylib {

// The 32-bit Windows C library's rand sequence (ORV::CrtRand), 0 to 32767.
int32_t RandInt();
void RandSeed(uint32_t seed);

}  // namespace zylib
