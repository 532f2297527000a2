// The map's terrain: 16 x 16 height blocks of 65 x 65 heights around the camera, drawn with
// instancing. Each block's tiles are instances of one shared patch mesh, grouped per texture
// pack; heights go through float vertex textures at four levels of detail.
#pragma once
#include <cstdint>

class CDplPackage;
class COrv7CollisionModel;
class IDirect3DDevice9;
class IDirect3DVertexDeclaration9;

namespace VirtualGPU {
class CVertexBuffer;
class CIndexBuffer;
class CD3DCommandBuffer;
}  // namespace VirtualGPU

// The surface-mask items of the map's main package with their sizes.
struct SMapSurfaceMaskItems {
  const uint8_t* pBlocks = nullptr;
  uint32_t uBlockSize = 0;
  const uint8_t* pCells = nullptr;
  uint32_t uCellSize = 0;
  const uint8_t* pBitmaps = nullptr;  // null unless it begins with "MCD"
  uint32_t uBitmapSize = 0;
};

// Engine calls of the terrain. Tests install their own; null members do nothing.
struct SMapMeshOps {
  // Relocates a pack (when bRelocate) and creates its textures under the ids stored in it.
  void (*pfnCreatePack)(void* pPack, uint32_t uPackSize, void* pData, uint32_t uDataSize, bool bRelocate) = nullptr;
  int32_t (*pfnCanRenderToFormat)(uint32_t uFormat) = nullptr;
  void (*pfnCreateTexture)(uint32_t uId, uint32_t uWidth, uint32_t uHeight, uint32_t uFormat) = nullptr;
  // The texel memory of a height texture (null when it cannot be locked) and its row pitch.
  void* (*pfnLockTexture)(uint32_t uId, uint32_t* puPitch) = nullptr;
  void (*pfnUnlockTexture)(uint32_t uId) = nullptr;
  void (*pfnCreateModel)(const void* pData, uint32_t uSize, uint32_t uId) = nullptr;
  void (*pfnReleaseModel)(uint32_t uId) = nullptr;
  void (*pfnReleaseGroup)(uint32_t uGroup) = nullptr;
  // Draws a detail model at a position (x, y, z, 1) with forced render flags.
  void (*pfnDrawDetailModel)(uint32_t uId, const float* pPosition, uint32_t uForcedFlags) = nullptr;
};
// Null restores the engine's.
void SetMapMeshOps(const SMapMeshOps* pOps);
const SMapMeshOps& GetMapMeshOps();

// Registers an area model with the collision world for one frame: the model, its 4 x 4
// matrix, owner, category, mask, one-frame flag and the last filter value.
using MapFrameModelBodyFn = void (*)(COrv7CollisionModel* pModel, const float* pMatrix, uint32_t uOwner,
                                     uint32_t uCategory, uint32_t uMask, uint32_t bOneFrame, uint32_t uValue);
// Null: registers nothing (the default).
void SetMapFrameModelBodyHook(MapFrameModelBodyFn pfn);

// One visible block of a view.
struct SMapVisibleBlock {
  float fCentreX;
  float fCentreZ;
  float fDistance;
  uint32_t uShaderId;   // 0: keep the previous block's
  uint32_t uTextureId;  // the height texture
  uint32_t uBlockWord;  // bits 0-7 grid index, bit 8 far, bits 9-11 level
};

struct SMapInstanceGroup {
  uint32_t uCount;
  uint32_t uOffset;  // bytes into the instance buffer
};

class COrv7MapMesh {
public:
  static constexpr uint32_t kGridSide = 16;
  static constexpr uint32_t kHeightSide = 65;
  static constexpr uint32_t kHeightBlockBytes = kHeightSide * kHeightSide * 4;  // 16900
  static constexpr uint32_t kMaxTileBlocks = 40;
  static constexpr uint32_t kMaxPacks = 16;
  static constexpr uint32_t kMaxDetailModels = 256;
  static constexpr uint32_t kMaxVisible = 81;
  static constexpr uint32_t kLevels = 4;
  static constexpr uint32_t kHeightTextureGroup = 48;
  static constexpr uint32_t kTextureGroup = 64;
  static constexpr uint32_t kDetailModelBase = 0x90001000;
  static constexpr uint32_t kPoolSize[kLevels] = {9, 9, 13, 64};
  static constexpr uint32_t kPoolFirst[2][kLevels] = {{85, 94, 103, 116}, {181, 190, 199, 212}};
  static constexpr uint32_t kShaderIds[6] = {0x2F000000, 0x2F400000, 0x2F800000, 0x2F000001, 0x2F400001, 0x2F800001};

  COrv7MapMesh() { SetGridMode(2); }
  ~COrv7MapMesh();
  COrv7MapMesh(const COrv7MapMesh&) = delete;
  COrv7MapMesh& operator=(const COrv7MapMesh&) = delete;

  // 1: 4096-unit blocks over -32768..32768, 16-cell patches; otherwise 8192-unit blocks over
  // -65536..65536, 8-cell patches.
  void SetGridMode(int32_t nMode);
  // Clears the data pointers before a load.
  void Reset();
  // Reads the terrain items of the map package and builds the GPU data; false without a main
  // package.
  bool LoadFromPackage(const CDplPackage* pMapPackage);
  // Releases every buffer, the textures of group 64, the detail models and the map-area table.
  void Release();
  // Altitude blend, ocean scroll and the area models' collision bodies for this step.
  void Update(float fStep, float fFirstSpeed, float fSecondSpeed);
  void SetupConstants(void* pTarget);
  void Draw(void* pTarget);

  // Heights of a block by grid index (x + 16 z) or by number; null when it has none.
  const float* GetHeightBlock(uint32_t uGridIndex) const;
  const float* GetHeightBlockByNumber(uint32_t uNumber) const;
  // Row of the block in the tile and group tables, or -1.
  int32_t GetTileRow(uint32_t uGridIndex) const;
  const SMapInstanceGroup* GetGroup(uint32_t uTileRow, uint32_t uPack) const;

  // The visible blocks of the last Draw, nearest first (the trees read them).
  const SMapVisibleBlock* GetVisibleBlocks() const { return m_aVisible; }
  uint32_t GetVisibleCount() const { return m_uVisible; }

  // The map parts' geometry state (1 or 2: their buffers and declarations exist, 2: filled).
  static int32_t GetGeometryState();
  static void SetGeometryState(int32_t nState);
  // The height-texture format chosen once per process (0 before).
  static uint32_t GetHeightTextureFormat();

  int32_t m_nGridMode = 2;
  float m_fAtlasTileSize = 512.0f;
  float m_fBlockSize = 8192.0f;
  float m_fSampleSpacing = 128.0f;
  float m_fExtent = 65536.0f;
  uint32_t m_uTilesPerRow = 7;
  float m_fMaskCellSize = 512.0f;
  float m_fTileSize = 1024.0f;
  uint32_t m_uTilesPerSide = 8;
  uint32_t m_uPatchCells = 8;
  float m_fSubCellSize = 8.0f;
  uint32_t m_uFrameCounter = 0;
  int32_t m_nBufferIndex = 0;
  SMapSurfaceMaskItems m_mask;

  // Texture packs.
  uint32_t m_uPackCount = 0;
  const uint8_t* m_apPack[kMaxPacks] = {};
  uint32_t m_auPackFirstId[kMaxPacks] = {};
  uint32_t m_uAtlasWidth = 0;
  uint32_t m_uAtlasHeight = 0;
  uint32_t m_uAtlasRows = 0;
  const uint8_t* m_pExtraPack = nullptr;
  const uint8_t* m_pExtraData = nullptr;
  uint32_t m_uExtraFirstId = 0;

  // Height data.
  const uint8_t* m_pHeightIndex = nullptr;  // 256 bytes
  const float* m_pHeights = nullptr;        // unaligned data is copied out by the readers
  const uint8_t* m_pHeightBytes = nullptr;
  uint32_t m_uBlockCount = 0;
  float m_fHighest = 0.0f;
  float m_fBlockRadius = 0.0f;
  const uint8_t* m_pTileBlockIndex = nullptr;  // 256 bytes
  const uint8_t* m_pTileWords = nullptr;
  uint32_t m_uTileBlocks = 0;
  const uint8_t* m_pAreaGrid = nullptr;
  uint32_t m_uAreaGridSize = 0;
  uint32_t m_uDetailModels = 0;

  // GPU data.
  VirtualGPU::CVertexBuffer* m_pPatchVertices = nullptr;
  VirtualGPU::CIndexBuffer* m_apLevelIndices[5] = {};
  uint32_t m_auLevelIndexCount[5] = {};
  uint32_t m_uLevelCount = 0;
  uint32_t m_uPatchVertexCount = 0;
  VirtualGPU::CVertexBuffer* m_pInstances = nullptr;
  uint32_t m_uInstanceBytes = 0;
  SMapInstanceGroup m_aGroup[kMaxTileBlocks][kMaxPacks] = {};
  IDirect3DVertexDeclaration9* m_pDeclaration = nullptr;
  // Per (frame index, view).
  VirtualGPU::CD3DCommandBuffer* m_apCommands[2][2] = {};
  uint32_t m_auReplayShader[2][2] = {};

  // Per-view draw state.
  SMapVisibleBlock m_aVisible[kMaxVisible] = {};
  uint32_t m_uVisible = 0;
  uint32_t m_uHeightSet = 0;  // alternates on every Draw
  // The four ocean scroll offsets.
  float m_afOceanScroll[4] = {};
  // Per frame index, what the render-thread callbacks read: the mip bias and the map constants.
  float m_afMipBias[2] = {};
  float m_aafFrameConstants[2][8][4] = {};
  // Detail models and instanced draws of the last Draw.
  uint32_t m_uDetailDraws = 0;
  uint32_t m_uRecordedDraws = 0;

  // The strip of a level (n cells a side, step 2^k) as 16-bit indices; the count written.
  static uint32_t BuildLevelStrip(uint32_t n, uint32_t k, uint16_t* pOut, uint32_t uCapacity);
  // Index count of that strip.
  static uint32_t LevelStripCount(uint32_t n, uint32_t k);
  // Height-texture access through the engine calls.
  static void* LockHeightTexture(uint32_t uId, uint32_t* puPitch);
  static void UnlockHeightTexture(uint32_t uId);
  // Floats per texel of the chosen format (1, 2 or 4).
  static uint32_t HeightTexelFloats();
  // Forgets that the height textures were made (tests).
  static void ForgetHeightTextures();
  // Forgets what each height texture was last filled with, so the next Draw fills them again.
  static void ForgetHeightTexels();

  // Levels of an n-cell patch: the number of bits of n.
  static uint32_t LevelCount(uint32_t n);
  // Copies a block's heights at step 2^level into a texture (uTexelFloats floats a texel, uPitch
  // floats a row) and blends the seams that face away from the camera block (dx, dz).
  static void CopyHeights(const uint8_t* pBlock, uint32_t uLevel, float* pTexels, uint32_t uTexelFloats,
                          uint32_t uPitchFloats, bool bSeams, int32_t dx, int32_t dz);

private:
  void DrawDetailModels(bool bShadows);
  void BuildGpuData();
  void BuildInstances();
  void ReleaseGpuData();
  // The texture of the first entry of a pack.
  static uint32_t FirstTextureId(const uint8_t* pPack, uint32_t uSize, const uint8_t* pData = nullptr,
                                 uint32_t uDataSize = 0);
};
