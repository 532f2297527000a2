// Turns a map's four tree blocks into per-tile instance buffers: the placement and free blocks
// are copied, the type map is expanded by the type table and a seeded generator, so a map always
// yields the same trees. The blocks stay owned by the map package.
#pragma once
#include <cstddef>
#include <cstdint>

// One {data, count} pair of an instance buffer's header, per kind.
struct STreeInstanceList {
  uint8_t* pData;
  uint32_t uCount;
};

// An instance buffer: 16 pairs, then the elements kind by kind.
struct STreeInstanceBuffer {
  STreeInstanceList aList[16];
  uint8_t* Elements() { return reinterpret_cast<uint8_t*>(this + 1); }
};

// A distinct tile of the type map.
struct STreeTile {
  int32_t nIndex;
  uint32_t uKey;  // tile offset in the block
  int32_t nNonZero;
  int32_t anCount[16];
  uint8_t auType[16384];  // 128 x 128, row-major, 0..15
  STreeInstanceBuffer* pBuffer;
};

// A distinct cell record of a placement or free block.
struct STreeListItem {
  int32_t nIndex;
  uint32_t uKey;  // record offset in the block
  uint32_t auCount[16];
  const uint8_t* pRecord;
  const uint8_t* apData[16];  // null for a count of 0
  STreeInstanceBuffer* pBuffer;
};

class COrv7TreeGenerator {
public:
  static constexpr int32_t kCells = 256;
  static constexpr int32_t kKinds = 16;
  static constexpr int32_t kTypeSide = 128;
  static constexpr uint32_t kTileBytes = 8192;
  static constexpr uint32_t kHeaderBytes = 32;
  static constexpr uint32_t kSeed = 88;
  // A tile whose type values would place more trees than this places none.
  static constexpr int64_t kMaxTileTrees = 1 << 20;
  // The type-map trees of all tiles together: a tile that would pass it places none.
  static constexpr int64_t kMaxTrees = 1 << 22;
  // Work and memory stay in proportion to the blocks: the distinct tiles of a type map hold at
  // most its size in type bytes, and the lists of a block's distinct records at most its size in
  // elements; a cell whose new tile or record would pass that is not loaded (-1), as records
  // that overlap others are the only way to reach it.
  enum EBlock { kTile = 0, kBlockA = 1, kBlockB = 2, kFree = 3 };

  COrv7TreeGenerator();
  virtual ~COrv7TreeGenerator();
  COrv7TreeGenerator(const COrv7TreeGenerator&) = delete;
  COrv7TreeGenerator& operator=(const COrv7TreeGenerator&) = delete;

  // Stores the blocks with their sizes (null: no block), clears the type table and copies the
  // working tree record of the map set (83 words; null leaves the parameters as they were).
  void SetBlocks(const uint8_t* pTypeMap, uint32_t uTypeSize, const uint8_t* pBlockA, uint32_t uASize,
                 const uint8_t* pBlockB, uint32_t uBSize, const uint8_t* pFree, uint32_t uFreeSize,
                 const uint32_t* pTreeRecord);
  // 1 (type map) + 2 (block A) + 3 (block B) + 4 (free block) for the blocks read; 0: none.
  int32_t Generate();
  void ReleaseTiles();
  void ReleaseLists();
  void ReleaseFreeLists();

  // Item of a cell (0..255) in a block, or null.
  const STreeTile* GetTileOfCell(int32_t nCell) const;
  const STreeListItem* GetListOfCell(int32_t nBlock, int32_t nCell) const;
  int32_t GetItemIndex(int32_t nBlock, int32_t nCell) const;
  uint32_t GetItemCount(int32_t nBlock) const { return m_auItems[nBlock]; }
  const STreeTile* GetTile(uint32_t u) const { return u < m_auItems[kTile] ? m_apTile[u] : nullptr; }
  const STreeListItem* GetList(int32_t nBlock, uint32_t u) const;
  // Cells and tiles the last Generate refused past its bounds (the distinct tiles and records,
  // the trees of a tile and of all tiles); reported once per load on the debugger output.
  uint32_t GetRefusedCount() const { return m_uRefused; }
  // Per-kind count of an item (tiles: by type-table kind; lists: by list).
  static uint32_t KindCount(const STreeTile* p, int32_t k) { return static_cast<uint32_t>(p->anCount[k]); }
  static uint32_t KindCount(const STreeListItem* p, int32_t k) { return p->auCount[k]; }

  // True when W and H lie in (0, 8192] and give a cell spacing of at least 1.
  bool HasValidExtent() const;
  const uint8_t* GetBlock(int32_t nBlock) const { return m_apBlock[nBlock]; }
  const uint8_t* GetHeader(int32_t n) const { return m_aauHeader[n]; }

  float m_fWidth = 0, m_fHeight = 0, m_fHalfWidth = 0, m_fHalfHeight = 0;
  int32_t m_bFreePresent = 0;
  // The draw parameters, saved and restored as one 80-byte run.
  struct SDrawParameters {
    float fSpriteDistance;
    float fWord1;
    float fSizeVariation;  // parameter word 2 minus 1
    float afModelDistance[16];
    float fSpriteShader;
  } m_draw = {};
  int32_t m_aanTypeTable[16][3][2] = {};  // {kind, count}
  float m_afTreeHeight[16];   // a tenth of the height parameter
  float m_afModelScale[16];
  int32_t m_bRandomPlacement = 0;
  int32_t m_bTreesEnabled = 1;
  int32_t m_bNearModels = 0;
  float m_afColourScale[3] = {};
  uint32_t m_uRandom = 1;

private:
  bool ReadTypeMap();
  bool ReadPlacement(int32_t nBlock);
  bool ReadFree();
  // Cell records of a list block: table at uTable, record header of 64 or 128 bytes.
  void ReadListCells(int32_t nBlock, uint32_t uTable, bool bWide);
  void CountAndAllocate();
  void CopyLists(int32_t nBlock, uint32_t uElement);
  void PlaceTile(STreeTile* pTile);
  int32_t Random();
  void ReleaseBlock(int32_t nBlock);

  uint8_t m_aauHeader[3][kHeaderBytes] = {};
  const uint8_t* m_apBlock[4] = {};
  uint32_t m_auSize[4] = {};
  uint32_t m_auItems[4] = {};
  int32_t m_aanCell[4][kCells];
  STreeTile* m_apTile[kCells] = {};
  STreeListItem* m_aapList[3][kCells] = {};
  uint32_t m_uRefused = 0;
};

static_assert(sizeof(COrv7TreeGenerator::SDrawParameters) == 80, "draw parameters are 80 bytes");
