#include "core/math/Bridge.h"

#include "core/math/Random.h"

namespace zylib {

int32_t RandInt() { return ORV::CrtRand(); }
void RandSeed(uint32_t seed) { ORV::CrtSeed(seed); }

}  // namespace zylib
