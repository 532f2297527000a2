// A flight-parameter blob of any size and content, as an aircraft package item: the rejection
// test, the layout's loader and the two-source load.
#include <cstdint>
#include <vector>

#include "FlightRecordCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  if (nSize > 4096) return 0;
  const std::vector<uint8_t> blob(pData, pData + nSize);  // exact size: reads past it are caught
  const void* p = blob.empty() ? nullptr : blob.data();
  ORV::FlightParameters record;
  const ORV::FlightParameters before = record;
  (void)ORV::FlightParameters::IsRejectedBlob(p, nSize);
#if ORV_FUZZ_LAYOUT == 90
  const bool bLoaded = record.LoadBlobV90(p, nSize);
#else
  const bool bLoaded = record.LoadBlobV71(p, nSize);
#endif
  flightfuzz::Check(bLoaded, before, record);
  ORV::FlightParameters second;
  const ORV::FlightParameters secondBefore = second;
  const bool bSources = ORV::LoadFlightParameterSources(second, {p, nSize}, {p, nSize});
  flightfuzz::Check(bSources, secondBefore, second);
  return 0;
}
