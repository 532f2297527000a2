// A 25 x 25 grid over the play area's horizontal plane holding the snapshot's objects by cell.
#pragma once
#include <cstdint>

#include "game/mission/ObjHandle.h"

namespace zylib {
struct Vector4;
}

namespace ORV {

class COrv7ObjIterator;

class COrv7ObjMapper {
public:
  static constexpr int32_t kCells = 25;
  static constexpr int32_t kCellCount = kCells * kCells;
  static constexpr int32_t kCapacity = 2048;

  struct Cell {
    COrv7ObjBase** ppFirst;
    int32_t nCount;
  };

  COrv7ObjMapper();
  virtual ~COrv7ObjMapper() = default;

  // Cell coordinate (0..24) of one world coordinate.
  static int32_t GetCellCoord(float fCoord);
  static int32_t GetCellIndex(float fX, float fZ);
  // Sorts the snapshot's objects by cell (a counting sort over their current positions).
  void Rebuild(const COrv7ObjIterator& snapshot);

  COrv7ObjBase* m_apObjects[kCapacity];
  Cell m_aCells[kCellCount];
  float m_fLargestRadius = 0.0f;
};

class COrv7ObjMapperIterator {
public:
  COrv7ObjMapperIterator() = default;
  virtual ~COrv7ObjMapperIterator() = default;

  void BeginArea(const COrv7ObjMapper* pGrid, const zylib::Vector4& position, float fHalfWidth);
  void BeginNeighbourhood(const COrv7ObjMapper* pGrid, const zylib::Vector4& position);
  void SeekIndex(int32_t n);
  COrv7ObjBase* Get() const;
  void Next();
  bool IsDone() const { return m_nPosition >= m_nAreaCount; }

  const COrv7ObjMapper* m_pGrid = nullptr;
  int32_t m_nPosition = 0;
  int32_t m_nAreaCount = 0;
  int32_t m_nFirstX = 0, m_nLastX = 0, m_nFirstZ = 0, m_nLastZ = 0;
  int32_t m_nCellX = 0, m_nCellZ = 0;
  int32_t m_nBefore = 0;

private:
  void BeginCells(const COrv7ObjMapper* pGrid, int32_t nFirstX, int32_t nLastX, int32_t nFirstZ, int32_t nLastZ);
};

}  // namespace ORV
