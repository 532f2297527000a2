/*
 * Expands a map's tree blocks into instance buffers. SetBlocks only stores borrowed pointers and
 * unpacks the parameter words; Generate then works in a fixed order: release the old items, read
 * the four blocks, size the buffers, copy the lists and place the type-map trees. Cells that name
 * the same offset share one item, and m_aanCell maps a cell to its item index or -1. The tile
 * extent comes from the headers of the placement and free blocks, so tiles can be placed only
 * after those are read.
 */
#include "game/map/trees/TreeGenerator.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "game/map/MapHeap.h"
#include "win32/misc.h"

namespace {

// The first eight bytes choose a list block's layout: kMagic1100 means 128-byte cell records,
// kMagic1000 64-byte ones, both after a 32-byte header. The arrays have no terminating zero, hence
// memcmp over exactly eight bytes.
constexpr char kMagic1100[8] = {'w', 'p', 'd', 'c', '1', '1', '0', '0'};
constexpr char kMagic1000[8] = {'w', 'p', 'd', 'c', '1', '0', '0', '0'};
constexpr char kMagicFree[8] = {'w', 'f', 'd', 'c', '1', '0', '0', '0'};

uint32_t ReadU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
float ReadF32(const uint8_t* p) {
  const uint32_t u = ReadU32(p);
  float f;
  std::memcpy(&f, &u, 4);
  return f;
}
float WordF(const uint32_t* pRecord, int32_t n) {
  float f;
  std::memcpy(&f, &pRecord[n], 4);
  return f;
}
// Truncation toward zero; values outside the 32-bit range (and NaN) give 0.
int32_t Trunc(float f) {
  // NaN fails every comparison, so the negated test catches it too; casting NaN or an out-of-range
  // float to int32_t is undefined.
  if (!(f > -2147483648.0f && f < 2147483648.0f)) return 0;
  return static_cast<int32_t>(f);
}
// True when [uOffset, uOffset + uBytes) lies inside a block of uSize bytes.
bool Inside(uint64_t uOffset, uint64_t uBytes, uint32_t uSize) { return uOffset + uBytes <= uSize; }

// The zeroed header makes a kind without trees read as a null pointer and count 0. A failed
// allocation returns null, which CopyLists and PlaceTile test for.
STreeInstanceBuffer* AllocBuffer(uint64_t uElementBytes) {
  const size_t n = sizeof(STreeInstanceBuffer) + static_cast<size_t>(uElementBytes);
  void* p = MapHeap::Alloc(n);
  if (!p) return nullptr;
  std::memset(p, 0, n);
  return static_cast<STreeInstanceBuffer*>(p);
}

}  // namespace

COrv7TreeGenerator::COrv7TreeGenerator() {
  for (auto& a : m_aanCell)
    for (int32_t& n : a) n = -1;
  for (int32_t k = 0; k < kKinds; ++k) m_afTreeHeight[k] = m_afModelScale[k] = 1.0f;
}

COrv7TreeGenerator::~COrv7TreeGenerator() {
  for (const uint8_t*& p : m_apBlock) p = nullptr;
  ReleaseTiles();
  ReleaseLists();
  // The free lists go with the manager's release; a generator that dies without one still
  // returns them.
  ReleaseFreeLists();
}

void COrv7TreeGenerator::SetBlocks(const uint8_t* pTypeMap, uint32_t uTypeSize, const uint8_t* pBlockA,
                                   uint32_t uASize, const uint8_t* pBlockB, uint32_t uBSize, const uint8_t* pFree,
                                   uint32_t uFreeSize, const uint32_t* pTreeRecord) {
  m_apBlock[kTile] = pTypeMap;
  m_apBlock[kBlockA] = pBlockA;
  m_apBlock[kBlockB] = pBlockB;
  m_apBlock[kFree] = pFree;
  m_auSize[kTile] = pTypeMap ? uTypeSize : 0;
  m_auSize[kBlockA] = pBlockA ? uASize : 0;
  m_auSize[kBlockB] = pBlockB ? uBSize : 0;
  m_auSize[kFree] = pFree ? uFreeSize : 0;
  // Cleared even when no record follows. The record fills rows 1..8 only, so type values 9..15
  // find zero pairs and place nothing.
  std::memset(m_aanTypeTable, 0, sizeof(m_aanTypeTable));
  if (!pTreeRecord) return;
  m_draw.fSpriteDistance = WordF(pTreeRecord, 0);
  m_draw.fWord1 = WordF(pTreeRecord, 1);
  m_draw.fSizeVariation = WordF(pTreeRecord, 2) - 1.0f;
  for (int32_t v = 1; v <= 8; ++v)
    for (int32_t p = 0; p < 3; ++p) {
      // Words 3..50 hold eight type values with three {kind, count} pairs each, stored as floats.
      // Type value 2, pair 1 is read from words 3 + 6 + 2 = 11 (kind) and 12 (count).
      m_aanTypeTable[v][p][0] = Trunc(WordF(pTreeRecord, 3 + 6 * (v - 1) + 2 * p));
      m_aanTypeTable[v][p][1] = Trunc(WordF(pTreeRecord, 4 + 6 * (v - 1) + 2 * p));
    }
  for (int32_t k = 0; k < 8; ++k) {
    m_afTreeHeight[k] = WordF(pTreeRecord, 51 + k) * 0.1f;
    m_afModelScale[k] = WordF(pTreeRecord, 59 + k);
    m_draw.afModelDistance[k] = WordF(pTreeRecord, 71 + k);
  }
  m_bRandomPlacement = static_cast<int32_t>(pTreeRecord[68]);
  m_bTreesEnabled = static_cast<int32_t>(pTreeRecord[69]);
  m_bNearModels = static_cast<int32_t>(pTreeRecord[70]);
  for (int32_t n = 0; n < 3; ++n) m_afColourScale[n] = WordF(pTreeRecord, 79 + n);
  m_draw.fSpriteShader = WordF(pTreeRecord, 82);
}

bool COrv7TreeGenerator::HasValidExtent() const {
  if (!(m_fWidth > 0.0f && m_fWidth <= 8192.0f && m_fHeight > 0.0f && m_fHeight <= 8192.0f)) return false;
  // 8192 / width, whole, from 1 to 64 (a tiny width's quotient is past any integer).
  const float q = 8192.0f / m_fWidth;
  // PlaceTile truncates this quotient and divides 64 by it. At 64 the spacing is 1; at 65 it would
  // be 0, and the remainder by the spacing would divide by zero. A width of 4096 gives 2.
  return q >= 1.0f && q < 65.0f;
}

// A linear congruential generator whose unsigned state wraps modulo 2^32. The result is bits
// 16..30, so 0..32767: from seed 88 the state becomes 21364155 and the first result is 325.
int32_t COrv7TreeGenerator::Random() {
  m_uRandom = m_uRandom * 214013u + 2531011u;
  return static_cast<int32_t>((m_uRandom >> 16) & 0x7FFF);
}

int32_t COrv7TreeGenerator::Generate() {
  ReleaseTiles();
  ReleaseLists();
  ReleaseFreeLists();
  m_uRandom = kSeed;
  m_uRefused = 0;
  int32_t nResult = 0;
  // The result is a sum, not a bit mask: 3 means type map plus block A, or block B alone. A
  // recognised header overwrites the extent, so the last one read wins, in the order A, B, free.
  if (ReadTypeMap()) nResult += 1;
  if (ReadPlacement(kBlockA)) nResult += 2;
  if (ReadPlacement(kBlockB)) nResult += 3;
  if (ReadFree()) nResult += 4;
  if (nResult != 0) {
    CountAndAllocate();
    CopyLists(kBlockA, 4);
    CopyLists(kBlockB, 4);
    CopyLists(kFree, 16);
    // Tiles share one random sequence, so their order matters: it is the order in which cells
    // first name them.
    for (uint32_t u = 0; u < m_auItems[kTile]; ++u) PlaceTile(m_apTile[u]);
  }
  if (m_uRefused != 0) {
    char sz[160];
    std::snprintf(sz, sizeof(sz), "trees: %u cells and tiles refused past the generator's bounds\n", m_uRefused);
    OutputDebugStringA(sz);
  }
  return nResult;
}

// The block opens with 256 offsets, one per cell, counted from the block's start. A cell whose
// entry or tile does not fit stays at -1 while the others still load, so a present block returns
// true even when it yields no tile.
bool COrv7TreeGenerator::ReadTypeMap() {
  const uint8_t* pBlock = m_apBlock[kTile];
  if (!pBlock) return false;
  const uint32_t uSize = m_auSize[kTile];
  uint64_t uRead = 0;  // type bytes of the distinct tiles
  for (int32_t c = 0; c < kCells; ++c) {
    m_aanCell[kTile][c] = -1;
    if (!Inside(4u * static_cast<uint32_t>(c), 4, uSize)) continue;
    const uint32_t uOffset = ReadU32(pBlock + 4 * c);
    if (!Inside(uOffset, kTileBytes, uSize)) continue;
    for (uint32_t u = 0; u < m_auItems[kTile]; ++u)
      if (m_apTile[u]->uKey == uOffset) {
        m_aanCell[kTile][c] = static_cast<int32_t>(u);
        break;
      }
    if (m_aanCell[kTile][c] >= 0) continue;
    // A 20000-byte block can hold two distinct tiles (16384 bytes); a third would need 24576 and
    // is refused.
    if (uRead + kTileBytes > uSize) {
      ++m_uRefused;
      continue;
    }
    uRead += kTileBytes;
    void* pMemory = MapHeap::Alloc(sizeof(STreeTile));
    if (!pMemory) continue;
    STreeTile* pTile = new (pMemory) STreeTile{};
    pTile->nIndex = static_cast<int32_t>(m_auItems[kTile]);
    pTile->uKey = uOffset;
    const uint8_t* pData = pBlock + uOffset;
    for (uint32_t i = 0; i < kTileBytes; ++i) {
      // The high half of the byte is the earlier column: 0x3A becomes 3, then 10. That turns 8192
      // bytes into 128 x 128 types.
      pTile->auType[2 * i] = static_cast<uint8_t>(pData[i] >> 4);
      pTile->auType[2 * i + 1] = static_cast<uint8_t>(pData[i] & 15);
      pTile->nNonZero += (pData[i] >> 4 ? 1 : 0) + (pData[i] & 15 ? 1 : 0);
    }
    m_apTile[m_auItems[kTile]] = pTile;
    m_aanCell[kTile][c] = pTile->nIndex;
    ++m_auItems[kTile];
  }
  return true;
}

bool COrv7TreeGenerator::ReadPlacement(int32_t nBlock) {
  const uint8_t* pBlock = m_apBlock[nBlock];
  if (!pBlock) return false;
  const uint32_t uSize = m_auSize[nBlock];
  uint8_t* pHeader = m_aauHeader[nBlock - 1];
  std::memset(pHeader, 0, kHeaderBytes);
  std::memcpy(pHeader, pBlock, uSize < kHeaderBytes ? uSize : kHeaderBytes);
  const bool bHeader = uSize >= kHeaderBytes;
  const bool bWide = bHeader && std::memcmp(pBlock, kMagic1100, 8) == 0;
  if (bWide || (bHeader && std::memcmp(pBlock, kMagic1000, 8) == 0)) {
    m_fWidth = ReadF32(pBlock + 20);
    m_fHeight = ReadF32(pBlock + 24);
    m_fHalfWidth = m_fWidth * 0.5f;
    m_fHalfHeight = m_fHeight * 0.5f;
    ReadListCells(nBlock, kHeaderBytes, bWide);
  } else {
    // Without a known header the offset table starts at byte 0, records are 64 bytes and the
    // extent keeps its earlier value.
    ReadListCells(nBlock, 0, false);
  }
  return true;
}

bool COrv7TreeGenerator::ReadFree() {
  const uint8_t* pBlock = m_apBlock[kFree];
  if (!pBlock) {
    m_bFreePresent = 0;
    return false;
  }
  m_bFreePresent = 1;
  const uint32_t uSize = m_auSize[kFree];
  uint8_t* pHeader = m_aauHeader[2];
  std::memset(pHeader, 0, kHeaderBytes);
  std::memcpy(pHeader, pBlock, uSize < kHeaderBytes ? uSize : kHeaderBytes);
  if (uSize < kHeaderBytes || std::memcmp(pBlock, kMagicFree, 8) != 0) {
    // The free block has no headerless form. Dropping it makes GetBlock(kFree) return null, while
    // m_bFreePresent stays 1 for this run.
    m_apBlock[kFree] = nullptr;
    m_auSize[kFree] = 0;
    return false;
  }
  m_fWidth = ReadF32(pBlock + 20);
  m_fHeight = ReadF32(pBlock + 24);
  m_fHalfWidth = m_fWidth * 0.5f;
  m_fHalfHeight = m_fHeight * 0.5f;
  ReadListCells(kFree, kHeaderBytes, true);
  return true;
}

// A cell record is 16 {offset, count} pairs, 32-bit each when wide (128 bytes) and 16-bit
// otherwise (64 bytes). Counts are in elements: 16 bytes in the free block, 4 in the placement
// blocks.
void COrv7TreeGenerator::ReadListCells(int32_t nBlock, uint32_t uTable, bool bWide) {
  const uint8_t* pBlock = m_apBlock[nBlock];
  const uint32_t uSize = m_auSize[nBlock];
  const uint32_t uRecord = bWide ? 128 : 64;
  const uint32_t uElement = nBlock == kFree ? 16 : 4;
  STreeListItem** apList = m_aapList[nBlock - 1];
  uint64_t uListed = 0;  // list bytes of the distinct records
  for (int32_t c = 0; c < kCells; ++c) {
    m_aanCell[nBlock][c] = -1;
    if (!Inside(uTable + 4ull * static_cast<uint32_t>(c), 4, uSize)) continue;
    const uint32_t uOffset = ReadU32(pBlock + uTable + 4 * c);
    if (!Inside(uOffset, uRecord, uSize)) continue;
    for (uint32_t u = 0; u < m_auItems[nBlock]; ++u)
      if (apList[u]->uKey == uOffset) {
        m_aanCell[nBlock][c] = static_cast<int32_t>(u);
        break;
      }
    if (m_aanCell[nBlock][c] >= 0) continue;
    STreeListItem item{};
    item.nIndex = static_cast<int32_t>(m_auItems[nBlock]);
    item.uKey = uOffset;
    item.pRecord = pBlock + uOffset;
    uint64_t uBytes = 0;
    for (int32_t k = 0; k < kKinds; ++k) {
      uint32_t uListOffset, uCount;
      if (bWide) {
        uListOffset = ReadU32(item.pRecord + 8 * k);
        uCount = ReadU32(item.pRecord + 8 * k + 4);
      } else {
        uListOffset = ReadU16(item.pRecord + 4 * k);
        uCount = ReadU16(item.pRecord + 4 * k + 2);
      }
      // List offsets count from the end of the record: a 64-byte record at 1056 with list offset 8
      // has its data at 1128. The 64-bit sum keeps large 32-bit values from wrapping round the
      // range check.
      const uint64_t uStart = static_cast<uint64_t>(uOffset) + uRecord + uListOffset;
      if (uCount == 0 || !Inside(uStart, static_cast<uint64_t>(uCount) * uElement, uSize)) continue;
      item.auCount[k] = uCount;
      item.apData[k] = pBlock + uStart;
      uBytes += static_cast<uint64_t>(uCount) * uElement;
    }
    if (uListed + uBytes > uSize) {
      ++m_uRefused;
      continue;
    }
    uListed += uBytes;
    void* pMemory = MapHeap::Alloc(sizeof(STreeListItem));
    if (!pMemory) continue;
    STreeListItem* pItem = new (pMemory) STreeListItem(item);
    apList[m_auItems[nBlock]] = pItem;
    m_aanCell[nBlock][c] = pItem->nIndex;
    ++m_auItems[nBlock];
  }
}

void COrv7TreeGenerator::CountAndAllocate() {
  const bool bExtent = HasValidExtent();
  int64_t nPlaced = 0;  // type-map trees of the tiles so far
  for (uint32_t u = 0; u < m_auItems[kTile]; ++u) {
    STreeTile* pTile = m_apTile[u];
    int64_t anCount[kKinds] = {};
    int64_t nTotal = 0;
    // Without a usable extent the counts stay 0, which keeps PlaceTile from reaching its divisions
    // by the width and half extents.
    if (bExtent)
      for (int32_t i = 0; i < kTypeSide * kTypeSide && nTotal <= kMaxTileTrees; ++i) {
        const uint8_t v = pTile->auType[i];
        if (v == 0) continue;
        for (const auto& pair : m_aanTypeTable[v]) {
          // Kind values name kinds 1..15; 0, other kinds and counts below 1 place nothing.
          if (pair[0] < 1 || pair[0] >= kKinds || pair[1] <= 0) continue;
          anCount[pair[0]] += pair[1];
          nTotal += pair[1];
        }
      }
    if (nTotal > kMaxTileTrees || nPlaced + nTotal > kMaxTrees) {
      // The tile loses all its trees, not a part, and nPlaced is not raised, so a smaller tile
      // later can still fit. Four tiles of 1048576 trees fill the overall limit.
      ++m_uRefused;
      nTotal = 0;
    }
    nPlaced += nTotal;
    for (int32_t k = 0; k < kKinds; ++k) pTile->anCount[k] = nTotal ? static_cast<int32_t>(anCount[k]) : 0;
    pTile->pBuffer = AllocBuffer(4 * static_cast<uint64_t>(nTotal));
  }
  for (int32_t nBlock = kBlockA; nBlock <= kFree; ++nBlock) {
    const uint64_t uElement = nBlock == kFree ? 16 : 4;
    for (uint32_t u = 0; u < m_auItems[nBlock]; ++u) {
      STreeListItem* pItem = m_aapList[nBlock - 1][u];
      uint64_t uTotal = 0;
      for (uint32_t n : pItem->auCount) uTotal += n;
      if (uTotal != 0) pItem->pBuffer = AllocBuffer(uElement * uTotal);
    }
  }
}

void COrv7TreeGenerator::CopyLists(int32_t nBlock, uint32_t uElement) {
  for (uint32_t u = 0; u < m_auItems[nBlock]; ++u) {
    STreeListItem* pItem = m_aapList[nBlock - 1][u];
    STreeInstanceBuffer* pBuffer = pItem->pBuffer;
    if (!pBuffer) continue;
    uint8_t* pCursor = pBuffer->Elements();
    // List j is filed under header pair j + 1, so list 0 lines up with type-table kind 1. Pair 0
    // stays empty and list 15 has no pair.
    for (int32_t j = 0; j < kKinds - 1; ++j) {
      const uint32_t n = pItem->auCount[j];
      if (n == 0) continue;
      pBuffer->aList[j + 1] = {pCursor, n};
      std::memcpy(pCursor, pItem->apData[j], static_cast<size_t>(n) * uElement);
      pCursor += static_cast<size_t>(n) * uElement;
    }
  }
}

void COrv7TreeGenerator::PlaceTile(STreeTile* pTile) {
  STreeInstanceBuffer* pBuffer = pTile->pBuffer;
  if (!pBuffer) return;
  int16_t* apCursor[kKinds] = {};
  uint8_t* pNext = pBuffer->Elements();
  bool bAny = false;
  // The lists get their places before any tree is written, because the type map mixes kinds; each
  // cursor then advances only in its own list.
  for (int32_t k = 0; k < kKinds; ++k) {
    const uint32_t n = static_cast<uint32_t>(pTile->anCount[k]);
    if (n == 0) continue;
    pBuffer->aList[k] = {pNext, n};
    apCursor[k] = reinterpret_cast<int16_t*>(pNext);
    pNext += 4 * static_cast<size_t>(n);
    bAny = true;
  }
  if (!bAny) return;
  // For a width of 4096, s is 2, d is 32 and xl is -2048, so the 128 columns start at -2048, -2016
  // and so on to 2016. The same d spaces the rows.
  const int32_t s = static_cast<int16_t>(static_cast<int32_t>(8192.0f / m_fWidth));
  const int32_t d = 64 / s;
  const int32_t xl = static_cast<int16_t>(static_cast<int32_t>(-m_fHalfWidth));
  const int32_t zl = static_cast<int16_t>(static_cast<int32_t>(-m_fHalfHeight));
  const float fScaleX = 1.0f / m_fHalfWidth, fScaleZ = 1.0f / m_fHalfHeight;
  for (int32_t r = 0; r < kTypeSide; ++r)
    for (int32_t col = 0; col < kTypeSide; ++col) {
      const uint8_t v = pTile->auType[r * kTypeSide + col];
      if (v == 0) continue;
      for (const auto& pair : m_aanTypeTable[v]) {
        // These must be the same conditions as in CountAndAllocate: the lists were sized from that
        // count, and one extra tree would write past its list.
        if (pair[0] < 1 || pair[0] >= kKinds || pair[1] <= 0) continue;
        for (int32_t t = 0; t < pair[1]; ++t) {
          int16_t x, z;
          if (m_bRandomPlacement) {
            x = static_cast<int16_t>(Random() % d + col * d + xl);
            z = static_cast<int16_t>(Random() % d + r * d + zl);
          } else {
            // Fixed placement uses the centre of the square and draws no random number, so several
            // trees from one square coincide.
            x = static_cast<int16_t>(col * d + xl + d / 2);
            z = static_cast<int16_t>(r * d + zl + d / 2);
          }
          int16_t*& p = apCursor[pair[0]];
          // Stored as a fraction of the half extent in 1/32768 steps: x = 1024 with a half width
          // of 2048 gives 16384. COrv7TreeManager::RunBatch undoes this.
          p[0] = static_cast<int16_t>(Trunc(static_cast<float>(x) * fScaleX * 32768.0f));
          p[1] = static_cast<int16_t>(Trunc(static_cast<float>(z) * fScaleZ * 32768.0f));
          p += 2;
        }
      }
    }
}

void COrv7TreeGenerator::ReleaseBlock(int32_t nBlock) {
  for (uint32_t u = 0; u < m_auItems[nBlock]; ++u) {
    if (nBlock == kTile) {
      MapHeap::Free(m_apTile[u]->pBuffer);
      MapHeap::Free(m_apTile[u]);
      m_apTile[u] = nullptr;
    } else {
      STreeListItem*& p = m_aapList[nBlock - 1][u];
      MapHeap::Free(p->pBuffer);
      MapHeap::Free(p);
      p = nullptr;
    }
  }
  // With the count at 0 and the cells at -1, a repeated release does nothing and lookups return
  // null instead of freed items.
  m_auItems[nBlock] = 0;
  for (int32_t& n : m_aanCell[nBlock]) n = -1;
}

void COrv7TreeGenerator::ReleaseTiles() { ReleaseBlock(kTile); }
void COrv7TreeGenerator::ReleaseLists() {
  ReleaseBlock(kBlockA);
  ReleaseBlock(kBlockB);
}
void COrv7TreeGenerator::ReleaseFreeLists() { ReleaseBlock(kFree); }

int32_t COrv7TreeGenerator::GetItemIndex(int32_t nBlock, int32_t nCell) const {
  if (nBlock < 0 || nBlock > kFree || nCell < 0 || nCell >= kCells) return -1;
  return m_aanCell[nBlock][nCell];
}

const STreeTile* COrv7TreeGenerator::GetTileOfCell(int32_t nCell) const {
  const int32_t n = GetItemIndex(kTile, nCell);
  return n < 0 ? nullptr : m_apTile[n];
}

// Type-map tiles are kept in m_apTile, so kTile is rejected here; the list rows start at block 1,
// hence nBlock - 1.
const STreeListItem* COrv7TreeGenerator::GetList(int32_t nBlock, uint32_t u) const {
  if (nBlock < kBlockA || nBlock > kFree || u >= m_auItems[nBlock]) return nullptr;
  return m_aapList[nBlock - 1][u];
}

const STreeListItem* COrv7TreeGenerator::GetListOfCell(int32_t nBlock, int32_t nCell) const {
  const int32_t n = GetItemIndex(nBlock, nCell);
  return n < 0 ? nullptr : GetList(nBlock, static_cast<uint32_t>(n));
}
