// Builds pass records and pass tables as they lie in package data.
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

namespace passdata {

struct Key {
  float x, y, z;
  float qx, qy, qz;  // the stored components of (x, y, z, w); w is rebuilt
  float fov;
};

inline void PutU32(std::vector<uint8_t>& b, size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); }
inline void PutF(std::vector<uint8_t>& b, size_t at, float v) { std::memcpy(b.data() + at, &v, 4); }
inline uint32_t GetU32(const std::vector<uint8_t>& b, size_t at) {
  uint32_t v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}

struct Options {
  int32_t nVersion = 3;
  float fInterval = 0.5f;
  bool bLens = false;
  bool bTimeScale = false;
  int32_t nTargetMode = 0;
  uint32_t uKey = 0x1234u;
  int32_t nKind = 0;
};

// Keys i carry position (i, 2i, 3i), identity rotation and field of view 40 + i; lens entry i
// has flags (i, 0) and floats (i, ...); time scale i is 0.1 (i + 1); target i is (10 i, 0, 0).
inline std::vector<uint8_t> MakeRecord(int32_t nKeys, const Options& o) {
  const size_t uKeys = o.nVersion == 3 ? 40 : 32;
  size_t uSize = uKeys + 32 * nKeys;
  if (o.bLens) uSize += 24 * nKeys;
  if (o.bTimeScale && o.nVersion != 1) uSize += 4 * nKeys;
  if (o.nTargetMode > 0 && o.nVersion == 3) uSize += 12 * nKeys;
  std::vector<uint8_t> b(uSize, 0);
  PutU32(b, 0, o.uKey);
  PutU32(b, 4, static_cast<uint32_t>(nKeys));
  PutF(b, 8, o.fInterval);
  b[15] = static_cast<uint8_t>(o.nVersion);
  PutU32(b, 16, static_cast<uint32_t>(o.nKind));
  if (o.nVersion == 1) {
    PutU32(b, 20, o.bLens ? 1u : 0u);
  } else {
    b[12] = o.bLens ? 1 : 0;
    b[13] = o.bTimeScale ? 1 : 0;
    if (o.nVersion == 3) PutU32(b, 20, static_cast<uint32_t>(o.nTargetMode));
  }
  size_t at = uKeys;
  for (int32_t i = 0; i < nKeys; ++i, at += 32) {
    PutF(b, at, static_cast<float>(i));
    PutF(b, at + 4, 2.0f * i);
    PutF(b, at + 8, 3.0f * i);
    PutF(b, at + 24, 40.0f + i);
    PutU32(b, at + 28, 3);
  }
  if (o.bLens) {
    for (int32_t i = 0; i < nKeys; ++i, at += 24) {
      PutU32(b, at, static_cast<uint32_t>(i));
      for (int32_t f = 0; f < 4; ++f) PutF(b, at + 8 + 4 * f, static_cast<float>(i));
    }
  }
  if (o.bTimeScale && o.nVersion != 1) {
    for (int32_t i = 0; i < nKeys; ++i, at += 4) PutF(b, at, 0.1f * (i + 1));
  }
  if (o.nTargetMode > 0 && o.nVersion == 3) {
    for (int32_t i = 0; i < nKeys; ++i, at += 12) PutF(b, at, 10.0f * i);
  }
  return b;
}

// "PCP " "1000" N, two reserved words, the offsets, the records (each padded to 4).
inline std::vector<uint8_t> MakeTable(const std::vector<std::vector<uint8_t>>& records) {
  std::vector<uint8_t> b(20 + 4 * records.size(), 0);
  std::memcpy(b.data(), "PCP 1000", 8);
  PutU32(b, 8, static_cast<uint32_t>(records.size()));
  size_t uOffset = 0;
  for (size_t i = 0; i < records.size(); ++i) {
    PutU32(b, 20 + 4 * i, static_cast<uint32_t>(uOffset));
    b.insert(b.end(), records[i].begin(), records[i].end());
    uOffset += records[i].size();
  }
  return b;
}

}  // namespace passdata
