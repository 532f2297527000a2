#include "game/map/MapMesh.h"

#include <cstring>

#include "file/dpl/DplPackage.h"

void COrv7MapMesh::SetGridMode(int32_t nMode) {
  m_nGridMode = nMode == 1 ? 1 : 2;
  const bool b1 = m_nGridMode == 1;
  m_fBlockSize = b1 ? 4096.0f : 8192.0f;
  m_fExtent = b1 ? 32768.0f : 65536.0f;
  m_fMaskCellSize = b1 ? 256.0f : 512.0f;
  m_fSubCellSize = b1 ? 4.0f : 8.0f;
}

void COrv7MapMesh::Reset() { m_mask = SMapSurfaceMaskItems(); }

bool COrv7MapMesh::LoadFromPackage(const CDplPackage* pMapPackage) {
  Reset();
  const CDplPackage* pMain = pMapPackage ? pMapPackage->GetSubPackage(0) : nullptr;
  if (!pMain) return false;
  auto item = [&](uint32_t n, const uint8_t** pp, uint32_t* pu) {
    *pp = static_cast<const uint8_t*>(pMain->GetItemData(n));
    *pu = *pp ? pMain->GetItemSize(n) : 0;
  };
  item(1, &m_mask.pBlocks, &m_mask.uBlockSize);
  item(3, &m_mask.pCells, &m_mask.uCellSize);
  item(2, &m_mask.pBitmaps, &m_mask.uBitmapSize);
  if (m_mask.pBitmaps && (m_mask.uBitmapSize < 4 || std::memcmp(m_mask.pBitmaps, "MCD", 4) != 0)) {
    m_mask.pBitmaps = nullptr;
    m_mask.uBitmapSize = 0;
  }
  // No terrain mesh, textures or height data are read yet.
  return false;
}

void COrv7MapMesh::Release() { Reset(); }
