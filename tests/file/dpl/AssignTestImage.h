// Assign file images and counting lookups shared by the assign table tests.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "file/dpl/AssignTable.h"

namespace assigntest {

using namespace ORV;

// Lays out images byte by byte and supplies predictable lookups for resolving them. A test fills
// entries, often through Hashed, and Image writes them behind a header in the narrow or wide form.
// The fixture installs kLookups and zeroes the shared counter before each test, then removes the
// lookups afterwards. nResolved starts at 0x5555 so that an untouched entry can be told from one
// resolved to -1.
struct Entry {
  uint32_t uHash = 0;
  uint16_t uSubKind = 0;
  int16_t nResolved = 0x5555;
  uint32_t uKey = 0;   // the key, or value 1 as float bits
  uint8_t uA = 0, uMode = 0, uFlagC = 0, uFlagD = 0;
  float fValue1 = 0, fValue2 = 0, fValue3 = 0;
};

// Copying bytes works at unaligned offsets, but the vector does not grow, so at + 4 must lie
// within it.
inline void Put32(std::vector<uint8_t>& v, size_t at, uint32_t x) { std::memcpy(v.data() + at, &x, 4); }
inline void Put16(std::vector<uint8_t>& v, size_t at, uint16_t x) { std::memcpy(v.data() + at, &x, 2); }
inline void PutF(std::vector<uint8_t>& v, size_t at, float x) { std::memcpy(v.data() + at, &x, 4); }

// An image of the sections in order (section s holds counts[s] entries).
inline std::vector<uint8_t> Image(bool bWide, const std::vector<uint32_t>& counts, const std::vector<Entry>& entries) {
  const size_t uStride = bWide ? 28 : 12;
  // The header is 8 bytes of magic and version, then eight counts and eight starts of 4 bytes
  // each: 8 + 32 + 32 = 72.
  std::vector<uint8_t> v(72 + uStride * entries.size());
  std::memcpy(v.data(), bWide ? "BSN 13" : "BSN 12", 6);
  uint32_t uStart = 0;
  for (size_t s = 0; s < 8; ++s) {
    // Sections without a given count are empty but still get a start: counts {2, 1} give starts 0,
    // 2, 3, 3 and so on.
    const uint32_t n = s < counts.size() ? counts[s] : 0;
    Put32(v, 8 + 4 * s, n);
    Put32(v, 40 + 4 * s, uStart);
    uStart += n;
  }
  for (size_t i = 0; i < entries.size(); ++i) {
    const Entry& e = entries[i];
    const size_t at = 72 + uStride * i;
    Put32(v, at, e.uHash);
    if (bWide) {
      v[at + 4] = e.uA;
      v[at + 5] = e.uMode;
      Put16(v, at + 6, e.uSubKind);
      v[at + 8] = e.uFlagC;
      v[at + 9] = e.uFlagD;
      Put16(v, at + 10, static_cast<uint16_t>(e.nResolved));
      Put32(v, at + 12, e.uKey);
      PutF(v, at + 16, e.fValue1);
      PutF(v, at + 20, e.fValue2);
      PutF(v, at + 24, e.fValue3);
    } else {
      // The narrow form has no place for uA, the mode, the flags or the three floats, so they are
      // dropped.
      Put16(v, at + 4, e.uSubKind);
      Put16(v, at + 6, static_cast<uint16_t>(e.nResolved));
      Put32(v, at + 8, e.uKey);
    }
  }
  return v;
}

inline Entry Hashed(uint32_t uHash, uint16_t uSubKind = 0, uint32_t uKey = 0) {
  Entry e;
  e.uHash = uHash;
  e.uSubKind = uSubKind;
  e.uKey = uKey;
  return e;
}

// Lookups that answer hash + a per-kind offset and count their calls.
inline int g_nCalls = 0;
inline int32_t Bfx(uint32_t h) { return ++g_nCalls, static_cast<int32_t>(h); }
inline int32_t Bcf(uint32_t h) { return ++g_nCalls, static_cast<int32_t>(h) + 10000; }
inline int32_t CamFirst(uint32_t h) { return ++g_nCalls, static_cast<int32_t>(h) + 100; }
inline int32_t CamSecond(uint32_t h) { return ++g_nCalls, static_cast<int32_t>(h) + 200; }
// Hash 99 plays the name that the target does not hold.
inline int32_t Maneuver(uint32_t h) { return ++g_nCalls, h == 99 ? -1 : static_cast<int32_t>(h) + 300; }
inline const AssignLookups kLookups = {Bfx, Bcf, CamFirst, CamSecond, Maneuver};

class AssignTableTest : public ::testing::Test {
protected:
  void SetUp() override {
    SetAssignLookups(&kLookups);
    g_nCalls = 0;
  }
  void TearDown() override { SetAssignLookups(nullptr); }
};

}  // namespace assigntest
