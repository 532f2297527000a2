// The helicopter data record of any size and content: a taken record is finite throughout and
// only whole records are taken; a refused one leaves the data zero.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "game/flight/HeliData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ORV::SOrv7HeliData d;
  std::memset(&d, 0, sizeof(d));
  const bool bTaken = ORV::ReadHeliDataRecord(data, size, &d);
  if (bTaken && size < sizeof(d)) std::abort();
  float af[sizeof(d) / sizeof(float)];
  std::memcpy(af, &d, sizeof(af));
  for (float f : af) {
    if (bTaken && !std::isfinite(f)) std::abort();
    if (!bTaken && f != 0.0f) std::abort();
  }
  if (bTaken && std::memcmp(&d, data, sizeof(d)) != 0) std::abort();
  return 0;
}
