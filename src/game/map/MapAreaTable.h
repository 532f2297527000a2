// The map-area table (the map's area models placed on the 1024-unit cells of the terrain
// blocks) and the surface mask under a world position.
#pragma once
#include <cstdint>

class CDplPackage;
class COrv7CollisionModel;
struct SMapSurfaceMaskItems;

class MapAreaTable {
public:
  static constexpr uint32_t kTableSize = 16384;
  static constexpr uint32_t kMaxRecords = 255;  // 0xFF reads as none
  static constexpr uint8_t kNone = 0xFF;

  MapAreaTable() = default;
  MapAreaTable(const MapAreaTable&) = delete;
  MapAreaTable& operator=(const MapAreaTable&) = delete;

  // Fills the table from the grid item (uGridSize bytes) for blocks of fBlockSize units and
  // binds the model package's items. Offsets, counts and cells beyond the item skip their
  // block or cell; records beyond kMaxRecords are dropped.
  void Build(const uint8_t* pGrid, uint32_t uGridSize, float fBlockSize, float fTileSize,
             const CDplPackage* pModels);
  // Area record index at a world position, or -1.
  int32_t CellOfPosition(float x, float y, float z) const;
  // The record's 4 x 4 matrix (16 floats, translation in the last row), null out of range.
  const float* GetArea(int32_t nIndex) const;
  COrv7CollisionModel* GetAreaModel(int32_t nIndex) const;
  int32_t GetRecordCount() const { return m_nRecords; }
  int32_t GetGridKind() const { return m_nGridKind; }
  void Reset();

  int32_t m_nGridKind = 0;
  float* m_pRecords = nullptr;
  int32_t m_nRecords = 0;
  uint8_t m_abCell[kTableSize] = {};
  uint8_t m_abModel[kTableSize] = {};
  COrv7CollisionModel** m_ppModels = nullptr;
  int32_t m_nModels = 0;
};

// Creates the table once (cleared, model table all none); nothing when it exists.
void CreateMapAreaTable();
void DestroyMapAreaTable();
MapAreaTable* GetMapAreaTable();

class MapSurfaceMask {
public:
  // 1 marked, 0 unmarked, -1 where the map has no mask data (no map, no "MCD" bitmaps, or a
  // block or bitmap number beyond its table).
  static int32_t IsMarkedAt(float x, float z);
  // The same over given items, extent, mask cell size and sub-cell size.
  static int32_t IsMarkedIn(const SMapSurfaceMaskItems& mask, float fExtent, float fCellSize, float fSubCell, float x,
                            float z);
};
