// The map's trees: the generator, the four tree models with their textures, the GPU copies of
// the instance lists, the terrain height textures for the sprite shader, the tree lighting and
// the near-tree batches. The map holds one for the life of the program and loads it per map.
#pragma once
#include <cstdint>

#include "game/map/trees/TreeGenerator.h"
#include "game/map/trees/TreeParameters.h"
#include "game/map/trees/TreeRenderNonSpriteTreesJob.h"

class CDplPackage;
class COrv7MapMesh;
class IDirect3DVertexDeclaration9;
struct SMapVisibleBlock;

namespace VirtualGPU {
class CVertexTexture;
class CD3DCommandBuffer;
struct SVertexCell;
struct SIndexCell;
}  // namespace VirtualGPU

// Engine calls of the tree manager. Tests install their own; null members do nothing.
struct STreeManagerOps {
  // Relocates a texture pack and creates its textures under group 0x41.
  void (*pfnCreateTextures)(void* pPack, uint32_t uPackSize, void* pData, uint32_t uDataSize) = nullptr;
  // Registers a model under an id with flags; non-zero when it was registered.
  int32_t (*pfnCreateModel)(const void* pData, uint32_t uSize, uint32_t uId, uint32_t uFlags) = nullptr;
  void (*pfnReleaseModel)(uint32_t uId) = nullptr;
  void (*pfnReleaseGroup)(uint32_t uGroup) = nullptr;
  // Draws a model with a world matrix (16 floats, row-major, translation in the last row).
  void (*pfnDrawModel)(uint32_t uId, const float* pWorld) = nullptr;
  // Draws a model into the sprite bake with the current matrices.
  void (*pfnDrawBakeModel)(uint32_t uId) = nullptr;
};
// Null restores the engine's.
void SetTreeManagerOps(const STreeManagerOps* pOps);
const STreeManagerOps& GetTreeManagerOps();

// The input and output of one near-tree batch.
struct STreeBatchInput {
  float fCentreX, fCentreZ;
  uint32_t uCell;
  const uint8_t* apData[4];  // element areas of the cell's items: tile, A, B, free
  const float* pHeights;     // 65 x 65, row-major by z; may be unaligned
  int32_t nSource;           // 0 type map, 1 block A, 2 block B, 3 free block
  float fLod;
  float fSpacing;
  int32_t nCount;
  // The view: camera 0's position and frustum 1 as six planes (a, b, c, d), inside when
  // a x + b y + c z + d >= -r.
  float afCamera[3];
  float aafFrustum[6][4];
};
struct STreeBatchOutput {
  float afOrigin[4];
  float aafInstance[512][4];
  int32_t anKind[512];
  uint32_t uCount;
};

class COrv7TreeManager {
public:
  static constexpr uint32_t kModelBase = 0x30000000;
  static constexpr uint32_t kTextureGroup = 0x41;
  static constexpr uint32_t kSpriteShader = 0x11000;
  static constexpr uint32_t kFreeSpriteShader = 0x11001;
  static constexpr int32_t kModels = 4;
  static constexpr uint32_t kMaxHeightTextures = 256;
  static constexpr uint32_t kBatches = 64;
  static constexpr uint32_t kBatchTrees = 511;
  static constexpr uint32_t kBakeTarget = 0x4010009;
  static constexpr uint32_t kSpriteTextureBase = 0x4010101;
  static constexpr uint32_t kMipShader = 0x9000100;

  COrv7TreeManager();
  virtual ~COrv7TreeManager();
  COrv7TreeManager(const COrv7TreeManager&) = delete;
  COrv7TreeManager& operator=(const COrv7TreeManager&) = delete;

  // The terrain whose heights the trees read (null: the current map's).
  void SetTerrain(const COrv7MapMesh* pTerrain) { m_pTerrain = pTerrain; }
  // True when at least one tree model was registered. The map number is not used.
  bool Load(const CDplPackage* pMapPackage, int32_t nMapNumber);
  void Generate();
  // The environment record of uSize bytes: lighting values, light block and the map set's
  // working tree record. A short record changes nothing.
  void ApplyEnvironment(const uint8_t* pRecord, uint32_t uSize);
  void SaveDrawParameters();
  void RestoreDrawParameters();
  void Release();

  // Per frame: the sprite bake (render slot 21) and the tree draw (slot 30); the draw argument
  // points to the render-texture id the recordings begin with (null: none).
  void BakeSprites();
  void Render(void* pArgument);
  // The LOD factor from the camera manager's current camera (nothing without a manager).
  void UpdateLodFromCamera();
  // The LOD factor from the current camera: number, whether the target query succeeded, the
  // query's second value and the camera kind's reference value.
  void UpdateLod(int32_t nCamera, bool bQuery, float fValue, float fReference);
  // The visible terrain blocks inside frustum 1 of the camera set, as indices into the list.
  void CullBlocks(const SMapVisibleBlock* pBlocks, uint32_t uCount);
  void DrawNearTrees(const SMapVisibleBlock* pBlocks);
  void DrawNearTree(int32_t nKind, const float* pInstance, const float* pOrigin) const;
  // The placement pass (type map, A, B) and the free pass, recorded into the half's buffer.
  void DrawSprites(const SMapVisibleBlock* pBlocks, bool bFree, void* pArgument);

  // Near trees: one batch per (block, source) from the visible blocks; the batch bodies.
  void AddBatch(int32_t nSource, const SMapVisibleBlock& block, const float* pCamera,
                const float (*pFrustum)[4]);
  static void RunBatch(const STreeBatchInput& in, STreeBatchOutput* pOut, const COrv7TreeGenerator& g);
  // Height at a position relative to the block centre; 0 without a grid.
  static float HeightAt(const float* pGrid, float fSpacing, const float* pPosition, const COrv7TreeGenerator& g);
  // Trees of a cell for a source over the kinds with a model distance.
  int32_t GetCellCount(int32_t nSource, int32_t nCell) const;
  // The drawable count of an item (sum of kinds 0..3 that the sprite passes draw).
  uint32_t GetDrawable(int32_t nBlock, uint32_t uItem) const;
  VirtualGPU::SVertexCell* GetItemBuffer(int32_t nBlock, uint32_t uItem) const;
  uint32_t GetItemBufferSize(int32_t nBlock, uint32_t uItem) const;
  // Whether the 5.0 sprite constant applies (W of 4096 or less at the last Generate).
  bool UsesSmallTileConstant() const { return m_bSmallTile != 0; }

  COrv7TreeGenerator m_generator;
  STreeLightBlock m_light = {};
  const uint8_t* m_apBlock[4] = {};  // A, B, type map, free
  uint32_t m_uHeightTextures = 0;
  VirtualGPU::CVertexTexture* m_apHeightTexture[kMaxHeightTextures] = {};
  COrv7TreeGenerator::SDrawParameters m_backup = {};
  uint8_t m_abModel[kModels] = {};
  const uint8_t* m_apModel[kModels] = {};
  const uint8_t* m_apTexturePack[kModels] = {};
  float m_aafBounds[kModels][4] = {};
  float m_afModelSize[kModels] = {};
  uint32_t m_uSpriteShader = kSpriteShader;
  float m_fLod = 1.0f;
  float m_aafSpriteOffset[kModels][4] = {};
  int32_t m_bSpriteBaked = 0;
  STreeModelLight m_modelLight;
  VirtualGPU::CD3DCommandBuffer* m_apTree[2] = {};
  VirtualGPU::CD3DCommandBuffer* m_apFree[2] = {};
  IDirect3DVertexDeclaration9* m_pPlacementDecl = nullptr;
  IDirect3DVertexDeclaration9* m_pFreeDecl = nullptr;
  VirtualGPU::SVertexCell* m_pQuadVertices = nullptr;
  VirtualGPU::SIndexCell* m_pQuadIndices = nullptr;
  // Two full-screen triangles (stride 8) the sprite mip levels are drawn with.
  VirtualGPU::SVertexCell* m_pMipTriangles = nullptr;
  int32_t m_aanCellCount[4][COrv7TreeGenerator::kCells] = {};
  uint32_t m_uBakedKinds = 0;  // kinds drawn by the last bake
  uint32_t m_auTreeVisible[256] = {};
  uint32_t m_uTreeVisible = 0;
  int32_t m_anHalf[2] = {};  // "Tree", "Tree FreeVertex"
  uint32_t m_auSpriteDraws[2] = {};  // instanced draws of the last passes
  uint32_t m_uBatches = 0;
  STreeBatchInput m_aBatchIn[kBatches] = {};
  STreeBatchOutput m_aBatchOut[kBatches] = {};
  COrv7TreeRenderNonSpriteTreesJob m_aBatchJob[kBatches];

  // A mip-level draw: the texture it reads and the manager whose triangles it draws. Set at
  // construction and never changed, so the render thread may read them at any time.
  struct SMipDraw {
    uint32_t uSource;
    const COrv7TreeManager* pOwner;
  };

private:
  struct SItemBuffer {
    uint32_t uDrawable;
    VirtualGPU::SVertexCell* pCell;
    uint32_t uSize;
  };
  const COrv7MapMesh* Terrain() const;
  void BuildHeightTextures();
  void LoadModels(const CDplPackage* pModels, const CDplPackage* pTextures);

  const COrv7MapMesh* m_pTerrain = nullptr;
  SItemBuffer m_aaItem[4][COrv7TreeGenerator::kCells] = {};
  SMipDraw m_aaMipDraw[kModels][2] = {};  // level 0 from the bake target, later levels from the sprite
  int32_t m_bSmallTile = 0;
};
