// The map's terrain as far as it exists: the grid mode's sizes, the surface-mask items and the
// geometry state the engine hooks ask. Terrain meshes are not loaded yet, so a load reports
// "not loaded" after taking the mask items.
#pragma once
#include <cstdint>

class CDplPackage;

// The surface-mask items of the map's main package with their sizes.
struct SMapSurfaceMaskItems {
  const uint8_t* pBlocks = nullptr;
  uint32_t uBlockSize = 0;
  const uint8_t* pCells = nullptr;
  uint32_t uCellSize = 0;
  const uint8_t* pBitmaps = nullptr;  // null unless it begins with "MCD"
  uint32_t uBitmapSize = 0;
};

class COrv7MapMesh {
public:
  COrv7MapMesh() { SetGridMode(2); }
  // 1: 4096-unit blocks over -32768..32768; otherwise 8192-unit blocks over -65536..65536.
  void SetGridMode(int32_t nMode);
  // Clears the data pointers before a load.
  void Reset();
  // Takes the surface-mask items (main items 1, 3 and 2); false: no terrain mesh is loaded.
  bool LoadFromPackage(const CDplPackage* pMapPackage);
  // Releases the terrain's data (the mask items).
  void Release();

  int32_t m_nGridMode = 2;
  float m_fBlockSize = 8192.0f;
  float m_fExtent = 65536.0f;
  float m_fMaskCellSize = 512.0f;
  float m_fSubCellSize = 8.0f;
  uint32_t m_uFrameCounter = 0;
  int32_t m_nBufferIndex = 0;
  SMapSurfaceMaskItems m_mask;

  // 1 or 2: the map's vertex buffers, index buffer and declarations exist (2: filled).
  static int32_t GetGeometryState();
  static void SetGeometryState(int32_t nState);
};
