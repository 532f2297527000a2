// A parameter text of any size and content through the flight-parameter text reader.
#include <cstdint>
#include <vector>

#include "FlightRecordCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  if (nSize > 1 << 16) return 0;
  const std::vector<char> text(pData, pData + nSize);  // exact size: reads past it are caught
  ORV::FlightParameters record;
  const ORV::FlightParameters before = record;
  const bool bLoaded = record.LoadText(text.empty() ? nullptr : text.data(), nSize);
  flightfuzz::Check(bLoaded, before, record);
  return 0;
}
