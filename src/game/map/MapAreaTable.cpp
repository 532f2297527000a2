/*
 * Turns a grid item and a model package into a lookup from world position to area record, and
 * tests single bits of the terrain's surface mask. Build fills the cell table, the record matrices
 * and the model list; CellOfPosition then gives a record index that GetArea and GetAreaModel
 * accept. Both sides must compute the same slot number, so a change to one needs the same change
 * in the other. A single table lives in MapHeap between CreateMapAreaTable and
 * DestroyMapAreaTable. The mask test keeps no state and reads the current map's terrain.
 */
#include "game/map/MapAreaTable.h"

#include <cmath>
#include <cstring>
#include <new>

#include "file/dpl/DplPackage.h"
#include "game/map/Map.h"
#include "game/map/MapHeap.h"
#include "physics/collision/CollisionModel.h"

namespace {

constexpr uint32_t kGridHeader = 32;
constexpr uint32_t kBlocks = 256;
constexpr uint32_t kRecordFloats = 16;

MapAreaTable* g_pAreaTable = nullptr;

uint32_t ReadU32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
uint16_t ReadU16(const uint8_t* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

// floor(v / d) as an integer, kept within +-2^40 so that no conversion overflows.
int64_t FloorDiv(float v, float d) {
  double q = std::floor(static_cast<double>(v) / static_cast<double>(d));
  if (!(q > -1099511627776.0)) q = -1099511627776.0;  // also NaN
  if (q > 1099511627776.0) q = 1099511627776.0;
  return static_cast<int64_t>(q);
}

// Entries of a block that lie inside the grid item, or 0 (skipped).
uint32_t BlockEntries(const uint8_t* pGrid, uint32_t uSize, uint32_t uBlock, uint32_t* puFirst) {
  // The sum is 64-bit, so an offset near the 32-bit limit cannot wrap past the size test below.
  const uint64_t uOffset = ReadU32(pGrid + kGridHeader + 4 * uBlock);
  if (uOffset + 4 > uSize) return 0;
  const uint64_t uCount = ReadU32(pGrid + uOffset);
  // Dividing the remaining bytes by the 4-byte entry size avoids multiplying a count that comes
  // from the data.
  if (uCount > (uSize - uOffset - 4) / 4) return 0;
  *puFirst = static_cast<uint32_t>(uOffset + 4);
  return static_cast<uint32_t>(uCount);
}

}  // namespace

void MapAreaTable::Reset() {
  MapHeap::Free(m_pRecords);
  MapHeap::Free(m_ppModels);
  m_pRecords = nullptr;
  m_ppModels = nullptr;
  m_nRecords = 0;
  m_nModels = 0;
  std::memset(m_abCell, kNone, sizeof(m_abCell));
  std::memset(m_abModel, kNone, sizeof(m_abModel));
}

void MapAreaTable::Build(const uint8_t* pGrid, uint32_t uGridSize, float fBlockSize, float fTileSize,
                         const CDplPackage* pModels) {
  // Frees the arrays of an earlier Build, so the table can be built again without leaking them.
  Reset();
  if (pGrid && uGridSize >= kGridHeader + 4 * kBlocks) {
    const uint32_t c = ReadU32(pGrid + 8);
    m_nGridKind = static_cast<int32_t>(c);
    uint64_t uTotal = 0;
    // First pass only counts entries, so the matrices can go into one allocation.
    for (uint32_t b = 0; b < kBlocks; ++b) {
      uint32_t uFirst = 0;
      uTotal += BlockEntries(pGrid, uGridSize, b, &uFirst);
    }
    // The cap keeps the highest record index at 254, so an index stored in a byte never equals
    // kNone.
    if (uTotal > kMaxRecords) uTotal = kMaxRecords;
    if (c != 0 && uTotal != 0) {
      m_pRecords = static_cast<float*>(MapHeap::Alloc(uTotal * kRecordFloats * sizeof(float)));
    }
    if (m_pRecords) {
      m_nRecords = static_cast<int32_t>(uTotal);
      const int32_t nSize = static_cast<int32_t>(fBlockSize);
      const int32_t nTile = static_cast<int32_t>(fTileSize);
      const uint64_t uCellsPerBlock = static_cast<uint64_t>(c) * c;
      int32_t k = 0;
      for (uint32_t i = 0; i < 16 && k < m_nRecords; ++i) {
        for (uint32_t j = 0; j < 16 && k < m_nRecords; ++j) {
          uint32_t uFirst = 0;
          const uint32_t n = BlockEntries(pGrid, uGridSize, i * 16 + j, &uFirst);
          const int32_t x0 = (static_cast<int32_t>(j) - 8) * nSize + nSize / 2;
          const int32_t z0 = (static_cast<int32_t>(i) - 8) * nSize + nSize / 2;
          for (uint32_t e = 0; e < n && k < m_nRecords; ++e, ++k) {
            const uint32_t w = ReadU16(pGrid + uFirst + 4 * e);
            const uint32_t m = ReadU16(pGrid + uFirst + 4 * e + 2);
            float* r = m_pRecords + static_cast<size_t>(k) * kRecordFloats;
            std::memset(r, 0, kRecordFloats * sizeof(float));
            r[0] = r[5] = r[10] = r[15] = 1.0f;
            // Places the record at the centre of its tile. With 1024-unit tiles, 8192-unit blocks,
            // c = 8, i = j = 8 and w = 10, column 2 gives x = 2560 and row 1 gives z = 1536.
            r[12] = static_cast<float>(nTile * static_cast<int32_t>(w % c) + nTile / 2 + x0 - nSize / 2);
            r[14] = static_cast<float>(nTile * static_cast<int32_t>(w / c) + nTile / 2 + z0 - nSize / 2);
            // Slots run block by block, c * c to a block: w = 10 in block 136 with c = 8 gives 10
            // + 136 * 64 = 8714. When two entries name the same slot, the later one wins.
            const uint64_t uSlot = w + (16ull * i + j) * uCellsPerBlock;
            if (uSlot < kTableSize) m_abCell[uSlot] = static_cast<uint8_t>(k);
            m_abModel[k] = m < kNone ? static_cast<uint8_t>(m) : kNone;
          }
        }
      }
    }
  }
  if (!pModels) return;
  const uint32_t uItems = pModels->GetItemCount();
  // Only the leading run of items with data counts: if items 0 and 1 have data and item 2 has
  // none, two models are bound and later items are ignored.
  uint32_t uBound = 0;
  while (uBound < uItems && pModels->GetItemData(uBound)) ++uBound;
  if (uBound == 0) return;
  m_ppModels = static_cast<COrv7CollisionModel**>(MapHeap::Alloc(uBound * sizeof(COrv7CollisionModel*)));
  if (!m_ppModels) return;
  m_nModels = static_cast<int32_t>(uBound);
  for (uint32_t i = 0; i < uBound; ++i) {
    COrv7CollisionModel* pModel = COrv7CollisionModel::Bind(pModels->GetItemData(i), pModels->GetItemSize(i));
    m_ppModels[i] = pModel;
    // A failed bind keeps its null slot, so the model numbers in the grid still match the
    // package's item order.
    if (!pModel) continue;
    for (uint32_t n = 0; n < pModel->GetPartCount(); ++n) pModel->ClearPartFlag(static_cast<int32_t>(n));
  }
}

int32_t MapAreaTable::CellOfPosition(float x, float y, float z) const {
  if (m_nRecords == 0) return -1;
  int64_t nSlot;
  if (m_nGridKind == 8 || m_nGridKind == 4) {
    const bool b8 = m_nGridKind == 8;
    const float fExtent = b8 ? 65536.0f : 32768.0f;
    const int32_t nShift = b8 ? 3 : 2;
    const int64_t nMask = b8 ? 7 : 3;
    const int64_t fx = FloorDiv(x + fExtent, 1024.0f), fz = FloorDiv(z + fExtent, 1024.0f);
    // Masking to 0..255 keeps the slot inside the table: for kind 8 the largest is 7 + 8 * (7 + 8
    // * 255) = 16383. Position (2560, 1536) gives fx = 66 and fz = 65, so block 136 and slot 8714,
    // as in Build.
    const int64_t nBlock = (((fz >> nShift) << 4) | (fx >> nShift)) & 0xFF;
    const int64_t nSide = nMask + 1;
    nSlot = (fx & nMask) + nSide * ((fz & nMask) + nSide * nBlock);
  } else {
    nSlot = FloorDiv(y, 1.0f);
  }
  if (nSlot < 0 || nSlot >= static_cast<int64_t>(kTableSize)) return -1;
  const uint8_t b = m_abCell[nSlot];
  return b == kNone || b >= m_nRecords ? -1 : b;
}

// The pointer refers to the table's own array and is valid only until the next Reset or Build.
const float* MapAreaTable::GetArea(int32_t nIndex) const {
  if (nIndex < 0 || nIndex >= m_nRecords) return nullptr;
  return m_pRecords + static_cast<size_t>(nIndex) * kRecordFloats;
}

COrv7CollisionModel* MapAreaTable::GetAreaModel(int32_t nIndex) const {
  if (nIndex < 0 || nIndex >= static_cast<int32_t>(kTableSize) || !m_ppModels) return nullptr;
  const uint8_t m = m_abModel[nIndex];
  if (m == kNone || m >= m_nModels) return nullptr;
  return m_ppModels[m];
}

void CreateMapAreaTable() {
  if (g_pAreaTable) return;
  void* p = MapHeap::Alloc(sizeof(MapAreaTable));
  if (!p) return;
  g_pAreaTable = new (p) MapAreaTable();
  // The member initialisers leave both index arrays at 0, which is a usable index; Reset fills
  // them with kNone.
  g_pAreaTable->Reset();
}

void DestroyMapAreaTable() {
  if (!g_pAreaTable) return;
  // Releases the record and model arrays, which the class has no destructor of its own to free.
  g_pAreaTable->Reset();
  g_pAreaTable->~MapAreaTable();
  MapHeap::Free(g_pAreaTable);
  g_pAreaTable = nullptr;
}

MapAreaTable* GetMapAreaTable() { return g_pAreaTable; }

int32_t MapSurfaceMask::IsMarkedIn(const SMapSurfaceMaskItems& mask, float fExtent, float fCellSize, float fSubCell,
                                   float x, float z) {
  if (!mask.pBitmaps || mask.uBitmapSize < 16 || !mask.pBlocks || !mask.pCells) return -1;
  if (mask.uBlockSize < 16 + 256 || mask.uCellSize < 16) return -1;
  // Cell numbers wrap at 256, so a position outside the extent reads the cell of the opposite
  // side.
  const int64_t cx = FloorDiv(fExtent + x, fCellSize) & 0xFF;
  const int64_t cz = FloorDiv(fExtent + z, fCellSize) & 0xFF;
  const uint32_t uBlock = mask.pBlocks[16 + (cz / 16) * 16 + cx / 16];
  if (uBlock >= ReadU16(mask.pCells + 8)) return -1;
  // Counted in 16-bit words after a 16-byte header, 256 to a block: block 2 with cx = 5 and cz = 3
  // gives 8 + 512 + 48 + 5 = 573, at byte 1146.
  const uint64_t uWord = 8ull + uBlock * 256ull + static_cast<uint64_t>((cz % 16) * 16 + cx % 16);
  if (2 * uWord + 2 > mask.uCellSize) return -1;
  const uint32_t uBitmap = ReadU16(mask.pCells + 2 * uWord);
  if (uBitmap >= ReadU16(mask.pBitmaps + 8)) return -1;
  const uint64_t uAt = 16ull + uBitmap * 512ull;
  if (uAt + 512 > mask.uBitmapSize) return -1;
  // A bitmap is 64 x 64 bits in 512 bytes, highest bit first. Sub-cell x 10, z 1 gives a = 74,
  // which is byte 9, shifted right by 5.
  const int64_t a = ((FloorDiv(fExtent + z, fSubCell) & 63) << 6) | (FloorDiv(fExtent + x, fSubCell) & 63);
  return (mask.pBitmaps[uAt + a / 8] >> (7 - a % 8)) & 1;
}

int32_t MapSurfaceMask::IsMarkedAt(float x, float z) {
  if (!COrv7Map::Exists()) return -1;
  const COrv7MapMesh& t = g_pMap->m_terrain;
  return IsMarkedIn(t.m_mask, t.m_fExtent, t.m_fMaskCellSize, t.m_fSubCellSize, x, z);
}
