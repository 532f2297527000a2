// Writes a flight-tuning record as a layout-B blob (0x50410090, 806 bytes), the form the
// aircraft package carries: the fields the layout-B reader reads, at its offsets, in km/h and
// degrees where the record holds m/s and radians. Bytes the reader skips stay 0.
#pragma once
#include <cstdint>
#include <vector>

namespace ORV {

struct FlightParameters;

std::vector<uint8_t> WriteFlightParameterBlobV90(const FlightParameters& p);

}  // namespace ORV
