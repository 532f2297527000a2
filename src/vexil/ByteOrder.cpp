#include "vexil/ByteOrder.h"

#include <cstring>

#include "vexil/MovieFormat.h"

namespace vexil {

namespace {

void Swap32(uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  v = __builtin_bswap32(v);
  std::memcpy(p, &v, 4);
}
void Swap16(uint8_t* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  v = __builtin_bswap16(v);
  std::memcpy(p, &v, 2);
}

// Offsets lists end with 0 (no payload field lies at 0).
struct FixedLayout {
  uint32_t nTag;
  uint8_t words[20];
  uint8_t halves[6];
};
constexpr FixedLayout kFixed[] = {
    {1, {8, 12}, {}},
    {4, {8, 12, 16, 20, 36, 40, 44, 48, 52}, {24, 26, 28, 30, 32}},
    {5, {8}, {12}},
    {7, {8, 12, 16, 20, 28, 32}, {26}},
    {11, {8, 12, 16, 20, 24}, {}},
    {12, {8}, {}},
    {15, {8, 12, 20, 24, 28}, {16}},
    {37, {8, 12, 16, 20, 24, 28, 32, 36, 52, 56, 60, 64, 68}, {42}},
    {39, {8, 12, 16, 20, 24, 28}, {32}},
    {43, {8, 12}, {16}},
    {66, {}, {8, 10}},
    {78, {8, 12}, {}},
    {0xF00B, {8}, {}},
    {0xF00C, {8, 12, 16, 20, 24, 28, 36, 40, 44, 48, 52}, {32}},
    {0xF00D, {8, 12, 16, 20, 24, 28, 32, 36}, {}},
    {0xF00E, {8, 12, 16, 20, 24, 28}, {}},
    {0xF014, {8}, {12, 14}},
    {0xF015, {8}, {12, 14}},
    {0xF018, {8, 12, 16, 20}, {24, 26, 28}},
    {0xF019, {8}, {12, 14}},
    {0xF022, {8, 12, 16, 20, 24}, {}},
    {0xF023, {8, 12, 16, 20, 24, 28, 32, 36, 40, 44, 48, 52, 56, 60, 64, 68, 72}, {}},
    {0xF104, {8, 12, 16}, {20}},
    {0xF105, {8, 12}, {}},
};

// Tables of fixed records: the count at 8, then per record the word and half offsets.
struct TableLayout {
  uint32_t nTag;
  uint32_t nRecord;
  uint8_t words[6];
  uint8_t nWords;
  uint8_t halves[4];
  uint8_t nHalves;
};
constexpr TableLayout kTables[] = {
    {10, 20, {0, 4, 8, 12}, 4, {}, 0},
    {0xF002, 8, {}, 0, {0, 2, 4, 6}, 4},
    {0xF003, 24, {0, 4, 8, 12, 16, 20}, 6, {}, 0},
    {0xF004, 16, {0, 4, 8, 12}, 4, {}, 0},
    {0xF007, 16, {0, 4, 8, 12}, 4, {}, 0},
    {0xF008, 8, {0, 4}, 2, {}, 0},
    {0xF009, 20, {0, 4, 8, 12, 16}, 5, {}, 0},
    {0xF00A, 20, {0, 4, 8}, 3, {}, 0},
    {0xF103, 8, {0, 4}, 2, {}, 0},
};

bool SwapFixed(uint8_t* pChunk, uint64_t nSize, const FixedLayout& f) {
  uint64_t nNeed = 8;
  for (uint8_t o : f.words)
    if (o && o + 4u > nNeed) nNeed = o + 4u;
  for (uint8_t o : f.halves)
    if (o && o + 2u > nNeed) nNeed = o + 2u;
  if (nNeed > nSize) return false;
  for (uint8_t o : f.words)
    if (o) Swap32(pChunk + o);
  for (uint8_t o : f.halves)
    if (o) Swap16(pChunk + o);
  return true;
}

bool SwapTable(uint8_t* pChunk, uint64_t nSize, const TableLayout& t) {
  if (nSize < 12) return false;
  const uint32_t n = __builtin_bswap32(ReadU32(pChunk, 8));
  if (uint64_t(n) * t.nRecord > nSize - 12) return false;
  Swap32(pChunk + 8);
  for (uint32_t i = 0; i < n; ++i) {
    uint8_t* pRecord = pChunk + 12 + size_t(i) * t.nRecord;
    for (int k = 0; k < t.nWords; ++k) Swap32(pRecord + t.words[k]);
    for (int k = 0; k < t.nHalves; ++k) Swap16(pRecord + t.halves[k]);
  }
  return true;
}

// String and action tables: each entry's length word, the bytes left as they are.
bool SwapRuns(uint8_t* pChunk, uint64_t nSize, bool bStrings) {
  if (nSize < 12) return false;
  Swap32(pChunk + 8);
  const uint32_t n = ReadU32(pChunk, 8);
  uint64_t nOffset = 12;
  for (uint32_t i = 0; i < n; ++i) {
    if (nSize - nOffset < 4) return false;
    Swap32(pChunk + nOffset);
    const uint64_t nLength = ReadU32(pChunk, size_t(nOffset));
    const uint64_t nStep = 4 + (bStrings ? (nLength + 4) & ~uint64_t(3) : (nLength + 3) & ~uint64_t(3));
    if (nStep > nSize - nOffset) return false;
    nOffset += nStep;
  }
  return true;
}

bool SwapMesh(uint8_t* pChunk, uint64_t nSize) {
  if (nSize < 20) return false;
  const uint32_t nVertices = __builtin_bswap16(ReadU16(pChunk, 14));
  const uint32_t nIndices = __builtin_bswap32(ReadU32(pChunk, 16));
  if (20 + 16ull * nVertices + 2ull * nIndices > nSize) return false;
  Swap32(pChunk + 8);
  Swap32(pChunk + 16);
  Swap16(pChunk + 12);
  Swap16(pChunk + 14);
  for (uint32_t i = 0; i < 4 * nVertices; ++i) Swap32(pChunk + 20 + size_t(i) * 4);
  uint8_t* pIndices = pChunk + 20 + size_t(nVertices) * 16;
  for (uint32_t i = 0; i < nIndices; ++i) Swap16(pIndices + size_t(i) * 2);
  return true;
}

bool SwapPayload(uint8_t* pChunk, uint64_t nSize, uint32_t nTag) {
  for (const FixedLayout& f : kFixed)
    if (f.nTag == nTag) return SwapFixed(pChunk, nSize, f);
  for (const TableLayout& t : kTables)
    if (t.nTag == nTag) return SwapTable(pChunk, nSize, t);
  switch (nTag) {
    case 0xF001: return SwapRuns(pChunk, nSize, true);
    case 0xF005: return SwapRuns(pChunk, nSize, false);
    case 0xF024: return SwapMesh(pChunk, nSize);
    default: return false;
  }
}

}  // namespace

int PrepareMovieImage(ChunkIterator& it) {
  it.bSwapped = false;
  if (!it.pImage || it.nImageSize < kMovieHeaderSize) return kHeaderTooShort;
  uint8_t* p = it.pImage;
  if (std::memcmp(p, "VXB", 4) != 0) return kHeaderBadMagic;
  if (ReadU32(p, 8) < kByteOrderBit) {
    it.bSwapped = true;
    for (size_t o = 4; o <= 28; o += 4) Swap32(p + o);
  }
  const uint32_t nVersion = ReadU32(p, 8) & ~kByteOrderBit;
  if (nVersion < kMovieVersion) return kHeaderTooOld;
  if (nVersion > kMovieVersion) return kHeaderTooNew;
  const uint32_t nFlags = ReadU32(p, 16);
  if ((nFlags & 0xF) != 2) return kHeaderBadFlagsLow;
  if ((nFlags & 0xFF00) != 0) return kHeaderBadFlagsMid;
  return kHeaderValid;
}

uint32_t SwapNextChunk(ChunkIterator& it) {
  constexpr uint32_t kEnd = uint32_t(ChunkTag::End);
  if (it.nTag == kEnd) return kEnd;
  const uint64_t nNext = uint64_t(it.nOffset) + it.nSize;
  if (nNext > it.nImageSize || it.nImageSize - nNext < kChunkHeaderSize) {
    it.nTag = kEnd;
    return kEnd;
  }
  it.nOffset = size_t(nNext);
  uint8_t* pChunk = it.pImage + it.nOffset;
  Swap32(pChunk);
  Swap32(pChunk + 4);
  it.nTag = ReadU32(pChunk, 0);
  it.nSize = ChunkBytes(ReadU32(pChunk, 4));
  if (it.nTag == kEnd) return kEnd;
  if (it.nSize > it.nImageSize - it.nOffset || !SwapPayload(pChunk, it.nSize, it.nTag)) {
    it.nTag = kEnd;
    return kEnd;
  }
  return it.nTag;
}

void SwapMovieChunks(ChunkIterator& it) {
  it.nOffset = kMovieHeaderSize;
  it.nSize = 0;
  it.nTag = 0;
  while (SwapNextChunk(it) != uint32_t(ChunkTag::End)) {
  }
}

}  // namespace vexil
