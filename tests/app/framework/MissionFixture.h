// A one-mission table for the framework and game-mode tests.
#pragma once
#include <cstdint>
#include <vector>

#include "app/info/InfoTables.h"
#include "core/RelOffset.h"

namespace fwtest {

// Mission id, flags, mission DPL id and stage id of the record; table column 0 is 0 and the
// aircraft list is empty.
inline std::vector<uint8_t> OneMissionBlob(int32_t nId, uint32_t uFlags, uint32_t uDplId = 0, int32_t nStage = 0) {
  using ORV::COrv7MissionInformation;
  const size_t r = COrv7MissionInformation::kHeaderSize;
  const size_t nTable = r + COrv7MissionInformation::kRecordSize;
  std::vector<uint8_t> b(nTable + 16 + 56, 0);
  auto put = [&](size_t at, uint32_t v) { ORV::RelWriteU32(&b[at], v); };
  put(8, 1);
  put(r + 0x20, static_cast<uint32_t>(nId));
  put(r + 0x24, uFlags);
  put(r + 0x28, 1);
  put(r + 0x2C, uDplId);
  put(r + 0x38, static_cast<uint32_t>(nTable));
  put(r + 0x54, static_cast<uint32_t>(nTable + 16));
  put(r + 0x84, static_cast<uint32_t>(nStage));
  return b;
}

}  // namespace fwtest
