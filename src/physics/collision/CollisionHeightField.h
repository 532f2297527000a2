// The terrain height field on the collision side: 256 x 256 collision blocks of 4 x 4 cells cut
// from the terrain's height blocks, with segment tests and the ground queries.
#pragma once
#include <cstdint>

#include "physics/collision/CollisionTypes.h"

class COrv7CollisionModel;

inline constexpr float kCollisionNoGround = -65536.0f;
inline constexpr float kCollisionNoData = 9990.0f;

struct COrv7CollisionHeightBlock {
  float afHeight[5][5];  // row j (z), column i (x)
  float fMax;
  float fMin;
  float fBlockSize;
  float fCellSize;
  float fHalfWorld;

  void UpdateRange();
  float HeightAt(const zylib::Vector4& p) const;
  void PlaneAt(const zylib::Vector4& p, zylib::Vector4* pPlane) const;
  static int32_t IntersectSegment(const COrv7CollisionHeightBlock* pBlock, int32_t bx, int32_t bz,
                                  const COrv7CollisionSegment& seg, zylib::Vector4* pPoint, zylib::Vector4* pNormal,
                                  float fRadius);
};

struct SCollisionBlockCoord {
  int32_t bx;
  int32_t bz;
};

class COrv7CollisionHeightField {
public:
  static constexpr uint32_t kHeightBlockBytes = 65 * 65 * 4;
  static constexpr uint32_t kTableBytes = 256;

  // The field the game's ground queries use.
  static COrv7CollisionHeightField& GetGlobal();

  COrv7CollisionHeightField() = default;
  ~COrv7CollisionHeightField() { Release(); }
  COrv7CollisionHeightField(const COrv7CollisionHeightField&) = delete;
  COrv7CollisionHeightField& operator=(const COrv7CollisionHeightField&) = delete;

  // Builds from the terrain's block index table (256 bytes) and its height blocks (uHeightBytes
  // bytes). Collision blocks are sized by the highest height-block number the table uses; numbers
  // whose height block lies past the item are dropped (their blocks read as no data). Grid mode 1
  // or 2 sets the sizes; another mode keeps them.
  void Build(const uint8_t* pTable, const float* pHeights, uint32_t uHeightBytes, int32_t nGridMode);
  void Release();

  uint32_t BlockIndex(int32_t bx, int32_t bz) const;
  static uint32_t BlockIndexIn(const uint8_t* pTable, int32_t bx, int32_t bz);
  // Null past the array or for a dropped height-block number.
  const COrv7CollisionHeightBlock* GetBlock(uint32_t uIndex) const;
  const COrv7CollisionHeightBlock* GetBlockAt(const zylib::Vector4& p) const;
  bool CanHit(const COrv7CollisionSegment& seg) const;
  void CollectBlocks(const COrv7CollisionSegment& seg, int32_t nMax, SCollisionBlockCoord* pOut,
                     int32_t* pCount) const;
  void CopyTileTable(uint8_t* pOut) const;
  int32_t GetPlaneAt(const zylib::Vector4& p, zylib::Vector4* pPlane) const;

  bool HasBlocks() const { return m_pBlocks != nullptr; }
  const uint8_t* GetTable() const { return m_pTable; }
  const COrv7CollisionHeightBlock* GetBlocks() const { return m_pBlocks; }
  uint32_t GetBlockCount() const { return m_uBlockCount; }
  float GetMaxHeight() const { return m_fMaxHeight; }
  float GetBlockSize() const { return m_fBlockSize; }
  float GetHalfWorld() const { return m_fHalfWorld; }

private:
  const uint8_t* m_pTable = nullptr;
  const float* m_pHeights = nullptr;
  float m_fMaxHeight = kCollisionNoGround;
  float m_fTerrainBlockSize = 4096.0f;
  float m_fBlockSize = 256.0f;
  float m_fCellSize = 64.0f;
  float m_fHalfWorld = 32768.0f;
  COrv7CollisionHeightBlock* m_pBlocks = nullptr;
  uint32_t m_uBlockCount = 0;
  uint8_t m_abValid[256] = {};
};

// Segment against the global field: the nearest hit of the listed blocks.
int32_t IntersectSegmentHeightField(const COrv7CollisionSegment& seg, zylib::Vector4* pPoint, zylib::Vector4* pNormal);

// The map area under a point, as the map answers it: its placement matrix and collision model.
struct SCollisionGroundArea {
  zylib::Matrix44 matrix;
  const COrv7CollisionModel* pModel;
};
// Returns the area index under (x, y, z) or -1, filling *pOut for an area.
using CollisionAreaLookup = int32_t (*)(float x, float y, float z, SCollisionGroundArea* pOut);
void SetCollisionAreaLookup(CollisionAreaLookup pfn);

// Height under a point: the map area's model first, then the height field; -65536 off the data.
float GetGroundHeightAt(const zylib::Vector4& p);
int32_t QueryGroundPlaneAt(const zylib::Vector4& p, zylib::Vector4* pPlane);
