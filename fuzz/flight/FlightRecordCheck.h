// Shared checks of the flight-parameter fuzz targets: a refused source leaves the record's
// bytes as they were, an accepted one leaves only finite values; every byte of the record is
// read.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "game/flight/FlightParameters.h"

namespace flightfuzz {

inline volatile uint32_t g_sink;

inline void Check(bool bLoaded, const ORV::FlightParameters& before, const ORV::FlightParameters& after) {
  if (!bLoaded && std::memcmp(&before, &after, sizeof(after)) != 0) std::abort();
  if (bLoaded && !after.IsFinite()) std::abort();
  const auto* p = reinterpret_cast<const uint8_t*>(&after);
  uint32_t sum = 0;
  for (size_t i = 0; i < sizeof(after); ++i) sum += p[i];
  g_sink = sum;
}

}  // namespace flightfuzz
