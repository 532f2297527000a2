// Mission tables for the mode tests: records of the fields the check-point and cut-scene modes
// read, laid out as the information-table package stores them.
#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "app/info/InfoTables.h"
#include "core/RelOffset.h"

namespace modetest {

// BuildTable turns a list of these values into one byte vector: a header with the record count at
// byte 8, fixed-size records, then the aircraft lists in mission order. Offsets count from the
// start of the vector, the form a mission table has before SetTable relocates it.
struct Mission {
  int32_t nId = 0;
  uint32_t uFlags = 0;
  int32_t nCategory = 1;
  int32_t nPlayType = 0;
  int32_t nDefaultAircraft = 0;
  int32_t nMap = 0;
  int32_t nNext = 0;
  int32_t nLinked = 0;
  std::vector<std::pair<int32_t, int32_t>> aircraft = {};  // aircraft number, weapon
  uint32_t auCutscene[3] = {};                            // the three cut-scene ids
};

// A mission table of those fields.
inline std::vector<uint8_t> BuildTable(const std::vector<Mission>& missions) {
  using ORV::COrv7MissionInformation;
  const size_t nRecords = COrv7MissionInformation::kHeaderSize + missions.size() * COrv7MissionInformation::kRecordSize;
  size_t nSize = nRecords;
  // The full size is summed first, so the vector never grows while it is being written.
  for (const Mission& m : missions) nSize += m.aircraft.size() * COrv7MissionInformation::kAircraftEntrySize;
  std::vector<uint8_t> b(nSize, 0);
  auto put = [&](size_t at, int32_t v) { ORV::RelWriteU32(&b[at], static_cast<uint32_t>(v)); };
  put(8, static_cast<int32_t>(missions.size()));
  // Runs on across all missions, so each list starts where the previous one ended.
  size_t nList = nRecords;
  for (size_t i = 0; i < missions.size(); ++i) {
    const Mission& m = missions[i];
    const size_t r = COrv7MissionInformation::kHeaderSize + i * COrv7MissionInformation::kRecordSize;
    put(r + 0x20, m.nId);
    put(r + 0x24, static_cast<int32_t>(m.uFlags));
    put(r + 0x28, m.nCategory);
    put(r + 0x3C, m.nPlayType);
    put(r + 0x4C, m.nDefaultAircraft);
    put(r + 0x60, m.nMap);
    put(r + 0x64, m.nNext);
    put(r + 0x68, m.nLinked);
    put(r + 0x70, static_cast<int32_t>(m.auCutscene[0]));
    put(r + 0x74, static_cast<int32_t>(m.auCutscene[1]));
    // The third cut-scene id is stored apart from the first two.
    put(r + 0x88, static_cast<int32_t>(m.auCutscene[2]));
    put(r + 0x50, static_cast<int32_t>(m.aircraft.size()));
    // A mission without aircraft keeps count 0 and offset 0.
    if (!m.aircraft.empty()) put(r + 0x54, static_cast<int32_t>(nList));
    for (auto [nNumber, nWeapon] : m.aircraft) {
      put(nList, nNumber);
      put(nList + 8, nWeapon);
      nList += ORV::COrv7MissionInformation::kAircraftEntrySize;
    }
  }
  return b;
}

}  // namespace modetest
