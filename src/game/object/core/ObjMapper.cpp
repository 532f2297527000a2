/*
 * Files objects into grid cells with a counting sort, so each cell is a run of pointers in one
 * shared array, and walks the runs of a rectangle of cells. Rebuild has to run again after objects
 * move, appear or go, because the cells hold plain pointers sorted by the positions it read. A
 * walk starts with BeginArea or BeginNeighbourhood, then alternates Get and Next until IsDone. The
 * iterator takes its total at the start and reads the grid live, so a walk must not span a
 * Rebuild.
 */
#include "game/object/core/ObjMapper.h"

#include <algorithm>
#include <iterator>
#include <cstring>

#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjIterator.h"

namespace ORV {

COrv7ObjMapper::COrv7ObjMapper() {
  std::fill(std::begin(m_apObjects), std::end(m_apObjects), nullptr);
  for (Cell& c : m_aCells) c = {m_apObjects, 0};
}

int32_t COrv7ObjMapper::GetCellCoord(float fCoord) {
  const float f = (fCoord + 64000.0f) * 0.0000078125f * 25.0f;
  // Clamp before the conversion so far-away and non-finite positions stay in range.
  if (!(f >= 0.0f)) return 0;
  if (f >= static_cast<float>(kCells - 1)) return kCells - 1;
  return static_cast<int32_t>(f);
}

int32_t COrv7ObjMapper::GetCellIndex(float fX, float fZ) { return GetCellCoord(fX) + kCells * GetCellCoord(fZ); }

void COrv7ObjMapper::Rebuild(const COrv7ObjIterator& snapshot) {
  int32_t anCount[kCellCount];
  std::memset(anCount, 0, sizeof(anCount));
  m_fLargestRadius = 0.0f;
  const int32_t n = std::min(snapshot.m_nCount, COrv7ObjIterator::kCapacity);
  for (int32_t i = 0; i < n; ++i) {
    const COrv7ObjBase* pObj = snapshot.m_apList[i];
    if (!pObj) continue;
    const zylib::Vector4& p = pObj->m_current.m_vPosition;
    ++anCount[GetCellIndex(p.x, p.z)];
    m_fLargestRadius = std::max(m_fLargestRadius, pObj->m_model.m_fRadius);
  }
  // A running sum of the counts gives the starts: counts 2, 0, 3 start at 0, 2, 2. Each cell's
  // count restarts at 0 because the next pass uses it as the write position.
  int32_t nFirst = 0;
  for (int32_t c = 0; c < kCellCount; ++c) {
    m_aCells[c] = {m_apObjects + nFirst, 0};
    nFirst += anCount[c];
  }
  // Must skip and file exactly as the counting pass did, or a run would spill into the next
  // cell's.
  for (int32_t i = 0; i < n; ++i) {
    COrv7ObjBase* pObj = snapshot.m_apList[i];
    if (!pObj) continue;
    const zylib::Vector4& p = pObj->m_current.m_vPosition;
    Cell& c = m_aCells[GetCellIndex(p.x, p.z)];
    c.ppFirst[c.nCount++] = pObj;
  }
  std::fill(m_apObjects + nFirst, std::end(m_apObjects), nullptr);
}

void COrv7ObjMapperIterator::BeginCells(const COrv7ObjMapper* pGrid, int32_t nFirstX, int32_t nLastX,
                                        int32_t nFirstZ, int32_t nLastZ) {
  m_pGrid = pGrid;
  m_nFirstX = nFirstX;
  m_nLastX = nLastX;
  m_nFirstZ = nFirstZ;
  m_nLastZ = nLastZ;
  m_nCellX = nFirstX;
  m_nCellZ = nFirstZ;
  m_nPosition = 0;
  m_nBefore = 0;
  m_nAreaCount = 0;
  for (int32_t z = nFirstZ; z <= nLastZ; ++z)
    for (int32_t x = nFirstX; x <= nLastX; ++x) m_nAreaCount += pGrid->m_aCells[x + COrv7ObjMapper::kCells * z].nCount;
  SeekIndex(0);
}

// Takes in whole cells, so objects beyond the half-width come too; a caller that needs the exact
// range has to test it.
void COrv7ObjMapperIterator::BeginArea(const COrv7ObjMapper* pGrid, const zylib::Vector4& position,
                                       float fHalfWidth) {
  BeginCells(pGrid, COrv7ObjMapper::GetCellCoord(position.x - fHalfWidth),
             COrv7ObjMapper::GetCellCoord(position.x + fHalfWidth),
             COrv7ObjMapper::GetCellCoord(position.z - fHalfWidth),
             COrv7ObjMapper::GetCellCoord(position.z + fHalfWidth));
}

void COrv7ObjMapperIterator::BeginNeighbourhood(const COrv7ObjMapper* pGrid, const zylib::Vector4& position) {
  const int32_t x = COrv7ObjMapper::GetCellCoord(position.x);
  const int32_t z = COrv7ObjMapper::GetCellCoord(position.z);
  constexpr int32_t kLast = COrv7ObjMapper::kCells - 1;
  BeginCells(pGrid, std::max(x - 1, 0), std::min(x + 1, kLast), std::max(z - 1, 0), std::min(z + 1, kLast));
}

// Finds the cell holding the n-th object of the area. With counts 2, 0, 3, n = 2 passes the first
// two cells and stops at the third with m_nBefore = 2, its entry 0. An index out of range changes
// nothing, which leaves Next's position at the total, where IsDone holds.
void COrv7ObjMapperIterator::SeekIndex(int32_t n) {
  if (!m_pGrid || n < 0 || n >= m_nAreaCount) return;
  int32_t nTotal = 0;
  for (int32_t z = m_nFirstZ; z <= m_nLastZ; ++z) {
    for (int32_t x = m_nFirstX; x <= m_nLastX; ++x) {
      const int32_t nCount = m_pGrid->m_aCells[x + COrv7ObjMapper::kCells * z].nCount;
      if (n < nTotal + nCount) {
        m_nCellX = x;
        m_nCellZ = z;
        m_nPosition = n;
        m_nBefore = nTotal;
        return;
      }
      nTotal += nCount;
    }
  }
}

COrv7ObjBase* COrv7ObjMapperIterator::Get() const {
  if (!m_pGrid || IsDone()) return nullptr;
  const COrv7ObjMapper::Cell& c = m_pGrid->m_aCells[m_nCellX + COrv7ObjMapper::kCells * m_nCellZ];
  const int32_t i = m_nPosition - m_nBefore;
  return i >= 0 && i < c.nCount ? c.ppFirst[i] : nullptr;
}

void COrv7ObjMapperIterator::Next() {
  if (!m_pGrid) return;
  ++m_nPosition;
  const COrv7ObjMapper::Cell& c = m_pGrid->m_aCells[m_nCellX + COrv7ObjMapper::kCells * m_nCellZ];
  if (m_nPosition - m_nBefore >= c.nCount) SeekIndex(m_nPosition);
}

}  // namespace ORV
