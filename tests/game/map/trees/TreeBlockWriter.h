// Writes tree blocks for the tests: a type map, "wpdc" placement blocks (either layout, with or
// without a header) and "wfdc" free blocks, and a tree parameter record.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace treetest {

inline void PutU32(std::vector<uint8_t>& v, size_t at, uint32_t u) {
  if (v.size() < at + 4) v.resize(at + 4);
  for (int i = 0; i < 4; ++i) v[at + i] = static_cast<uint8_t>(u >> (8 * i));
}
inline void PutU16(std::vector<uint8_t>& v, size_t at, uint16_t u) {
  if (v.size() < at + 2) v.resize(at + 2);
  v[at] = static_cast<uint8_t>(u);
  v[at + 1] = static_cast<uint8_t>(u >> 8);
}
inline void PutF32(std::vector<uint8_t>& v, size_t at, float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  PutU32(v, at, u);
}
inline uint32_t Bits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}

// A type map whose cells all name tile 0, filled with one value; cell tile offsets can be
// changed afterwards with PutU32(v, 4 * cell, offset).
inline std::vector<uint8_t> TypeMap(uint8_t uValue, uint32_t uTiles = 1) {
  std::vector<uint8_t> v(1024 + 8192 * uTiles, 0);
  for (uint32_t c = 0; c < 256; ++c) PutU32(v, 4 * c, 1024);
  for (uint32_t i = 0; i < 8192 * uTiles; ++i) v[1024 + i] = static_cast<uint8_t>(uValue << 4 | uValue);
  return v;
}

// One cell record of a list block: per kind, the elements (4 or 16 bytes each, raw).
struct Record {
  std::vector<uint8_t> aData[16];
  uint32_t auCount[16] = {};
  // Offset of list k's data overrides (record-relative, after the record header); ~0u: packed.
  uint32_t auOffset[16] = {~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u};
};

inline void AddXZ(Record& r, int k, int16_t x, int16_t z) {
  r.aData[k].push_back(static_cast<uint8_t>(x));
  r.aData[k].push_back(static_cast<uint8_t>(static_cast<uint16_t>(x) >> 8));
  r.aData[k].push_back(static_cast<uint8_t>(z));
  r.aData[k].push_back(static_cast<uint8_t>(static_cast<uint16_t>(z) >> 8));
  ++r.auCount[k];
}
inline void AddXYZ(Record& r, int k, float x, float y, float z) {
  std::vector<uint8_t> e;
  PutF32(e, 0, x);
  PutF32(e, 4, y);
  PutF32(e, 8, z);
  PutF32(e, 12, 0.0f);
  r.aData[k].insert(r.aData[k].end(), e.begin(), e.end());
  ++r.auCount[k];
}

// A list block. magic: "wpdc1100", "wpdc1000", "wfdc1000" or "" (headerless, 1000 layout).
// cellRecord[c] is the index into records of cell c.
inline std::vector<uint8_t> ListBlock(const std::string& magic, float w, float h, const std::vector<Record>& records,
                                      const std::vector<int>& cellRecord) {
  const bool bHeader = !magic.empty();
  const bool bWide = magic == "wpdc1100" || magic == "wfdc1000";
  const size_t uTable = bHeader ? 32 : 0;
  const size_t uRecordHeader = bWide ? 128 : 64;
  std::vector<uint8_t> v(uTable + 1024, 0);
  if (bHeader) {
    std::memcpy(v.data(), magic.data(), 8);
    PutF32(v, 20, w);
    PutF32(v, 24, h);
  }
  std::vector<uint32_t> offsets;
  for (const Record& r : records) {
    const size_t at = v.size();
    offsets.push_back(static_cast<uint32_t>(at));
    v.resize(at + uRecordHeader, 0);
    uint32_t uUsed = 0;
    for (int k = 0; k < 16; ++k) {
      const uint32_t off = r.auOffset[k] != ~0u ? r.auOffset[k] : uUsed;
      if (bWide) {
        PutU32(v, at + 8 * k, off);
        PutU32(v, at + 8 * k + 4, r.auCount[k]);
      } else {
        PutU16(v, at + 4 * k, static_cast<uint16_t>(off));
        PutU16(v, at + 4 * k + 2, static_cast<uint16_t>(r.auCount[k]));
      }
      if (r.auOffset[k] == ~0u) {
        v.insert(v.end(), r.aData[k].begin(), r.aData[k].end());
        uUsed += static_cast<uint32_t>(r.aData[k].size());
      }
    }
  }
  for (size_t c = 0; c < 256; ++c) {
    const int n = c < cellRecord.size() ? cellRecord[c] : 0;
    PutU32(v, uTable + 4 * c, n >= 0 && n < static_cast<int>(offsets.size()) ? offsets[n] : 0xFFFFFFF0u);
  }
  return v;
}

// A tree parameter record of 83 words: sprite distance 3000, type entry 1 = (kind, count),
// random placement on.
inline std::vector<uint32_t> TreeRecord(int kind = 1, int count = 1) {
  std::vector<uint32_t> w(83, 0);
  w[0] = Bits(3000.0f);
  w[2] = Bits(1.0f);
  w[3] = Bits(static_cast<float>(kind));
  w[4] = Bits(static_cast<float>(count));
  for (int k = 0; k < 8; ++k) {
    w[51 + k] = Bits(100.0f);
    w[59 + k] = Bits(1.0f);
  }
  w[68] = 1;
  w[69] = 1;
  return w;
}

}  // namespace treetest
