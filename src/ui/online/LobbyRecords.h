// The aircraft change's records: the 36-byte request the lobby screen posts (aircraft id,
// special weapon id, six values, one more value) and the 28-byte aircraft record made of it
// (base number, weapon byte, variant, the six values, the last value's low byte). Both are
// written byte by byte in little-endian order.
#pragma once
#include <cstdint>

namespace lobbyrecords {
constexpr uint32_t kChangeRequestSize = 36;
constexpr uint32_t kAircraftRecordSize = 28;
void WriteChangeRequest(uint8_t* pOut36, int32_t nAircraftId, int32_t nWeaponId, const int32_t* anValue6, int32_t nLast);
void WriteAircraftRecord(uint8_t* pOut28, const uint8_t* pRequest36);
}  // namespace lobbyrecords
