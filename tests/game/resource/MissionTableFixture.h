// Mission tables for the game resource tests: records of the fields the loader reads, laid out
// as the information-table package stores them (relocated by COrv7MissionInformation).
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

#include "app/info/InfoTables.h"

namespace fixture {

// Fields a test does not set stay 0. Designated initializers must keep the order of declaration.
struct Mission {
  int32_t nId = 0;
  int32_t nCategory = 0;
  uint32_t uDpl = 0;
  uint32_t uMap1 = 0;
  uint32_t uMap2 = 0;
  int32_t nPhaseBound = 0;
  int32_t nHangarKind = 0;
  int32_t nMapId = 0;
  std::vector<int32_t> columns;  // the per-mission table (phase DPL ids)
};

// Copies four bytes in the machine's byte order at any alignment. There is no bounds check, so the
// buffer must already have its full size.
inline void Put(std::vector<uint8_t>& b, size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); }

// Lays out the header, then the records, then the columns of all missions one after another. Bytes
// that are not written stay 0.
inline std::vector<uint8_t> BuildMissionTable(const std::vector<Mission>& missions) {
  using ORV::COrv7MissionInformation;
  const size_t nRecords = COrv7MissionInformation::kHeaderSize + missions.size() * COrv7MissionInformation::kRecordSize;
  size_t nSize = nRecords;
  for (const Mission& m : missions) nSize += m.columns.size() * 4;
  std::vector<uint8_t> b(nSize, 0);
  Put(b, 8, static_cast<uint32_t>(missions.size()));
  // Offset of the next free column, counted from the start of the table. If the first mission has
  // 4 columns, the second one's start 16 bytes after the records.
  size_t nColumns = nRecords;
  for (size_t i = 0; i < missions.size(); ++i) {
    const Mission& m = missions[i];
    const size_t r = COrv7MissionInformation::kHeaderSize + i * COrv7MissionInformation::kRecordSize;
    Put(b, r + 0x20, static_cast<uint32_t>(m.nId));
    Put(b, r + 0x28, static_cast<uint32_t>(m.nCategory));
    Put(b, r + 0x2C, m.uDpl);
    Put(b, r + 0x30, m.uMap1);
    Put(b, r + 0x34, static_cast<uint32_t>(m.nPhaseBound));
    // 0 marks a mission without columns; otherwise this is an offset, not a pointer.
    Put(b, r + 0x38, static_cast<uint32_t>(m.columns.empty() ? 0 : nColumns));
    Put(b, r + 0x60, static_cast<uint32_t>(m.nMapId));
    Put(b, r + 0x6C, static_cast<uint32_t>(m.nHangarKind));
    Put(b, r + 0x78, m.uMap2);
    for (size_t c = 0; c < m.columns.size(); ++c) Put(b, nColumns + c * 4, static_cast<uint32_t>(m.columns[c]));
    nColumns += m.columns.size() * 4;
  }
  return b;
}

}  // namespace fixture
