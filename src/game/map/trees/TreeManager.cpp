/*
 * Keeps the drawable side of a map's trees. Load takes the blocks, models and textures out of the
 * map package and hands the blocks to the generator; Generate must follow it, runs the generator,
 * uploads its elements as vertex buffers and counts the trees of each cell. AddBatch uses those
 * counts to pass over empty cells, and RunBatch culls single trees on the CPU from the generator's
 * own buffers. Release undoes both steps, waiting for queued draws before it frees the buffers
 * they may use.
 */
#include "game/map/trees/TreeManager.h"

#include <cmath>
#include <cstring>

#include "d3d9/d3dx9math.h"
#include "engine/frontend/QxFrontEnd.h"
#include "engine/frontend/QxMatrix.h"
#include "engine/frontend/QxModel.h"
#include "engine/frontend/QxTexture.h"
#include "engine/vgpu/CommandBuffer.h"
#include "engine/vgpu/VirtualGPU.h"
#include "file/dpl/DplPackage.h"
#include "game/map/Map.h"
#include "game/map/MapMesh.h"
#include "game/map/MapSet.h"
#include "game/map/trees/TreeCamera.h"
#include "render/RenderTexturePool.h"

namespace {

void EngineCreateTextures(void* pPack, uint32_t uPackSize, void* pData, uint32_t uDataSize) {
  QxTextureRelocatePack(pPack, uPackSize, pData, uDataSize);
  QxTextureCreateFromPack(pPack, uPackSize, 0, 0, COrv7TreeManager::kTextureGroup, pData, uDataSize);
}
int32_t EngineCreateModel(const void* pData, uint32_t uSize, uint32_t uId, uint32_t uFlags) {
  return QxModelCreate(pData, uSize, uId, uFlags) >= 0 ? 1 : 0;
}
void EngineReleaseModel(uint32_t uId) { QxModelRelease(uId); }
void EngineReleaseGroup(uint32_t uGroup) { QxTextureReleaseGroup(uGroup); }
// The world matrix on the matrix stack, camera 0's view, the model with its own node matrices.
void EngineDrawModel(uint32_t uId, const float* pWorld) {
  D3DXMATRIX m;
  std::memcpy(&m, pWorld, sizeof(m));
  const D3DXMATRIX view = treecamera::CameraZero(COrv7CameraSet::GetInstance()).view;
  QxMatrixPush();
  QxMatrixSet(&m);
  QxMatrixSetView(&view);
  QxModelDraw(uId, nullptr);
  QxMatrixPop();
}
// The bake sets the model matrix as the current matrix; the model's own node matrices apply.
void EngineDrawBakeModel(uint32_t uId) { QxModelDraw(uId, nullptr); }

const STreeManagerOps kEngineOps{&EngineCreateTextures, &EngineCreateModel, &EngineReleaseModel,
                                 &EngineReleaseGroup, &EngineDrawModel, &EngineDrawBakeModel};
STreeManagerOps g_ops = kEngineOps;

const uint8_t* Item(const CDplPackage* p, uint32_t uIndex, uint32_t* puSize) {
  *puSize = 0;
  if (!p) return nullptr;
  const uint8_t* d = static_cast<const uint8_t*>(p->GetItemData(uIndex));
  if (d) *puSize = p->GetItemSize(uIndex);
  return d;
}
const CDplPackage* Sub(const CDplPackage* p, uint32_t uIndex) { return p ? p->GetSubPackage(uIndex) : nullptr; }

float HeightOf(const float* pGrid, int32_t i) {
  float f;
  std::memcpy(&f, pGrid + i, 4);
  return f;
}

// Kinds whose counts the sprite passes draw: tiles hold them under kinds 1..4.
uint32_t Drawable(const STreeTile* p) {
  uint32_t n = 0;
  for (int32_t k = 1; k <= 4; ++k) n += static_cast<uint32_t>(p->anCount[k]);
  return n;
}
// Lists are numbered one below tile kinds, hence 0..3. In both layouts the drawable elements come
// first in the buffer (a tile's kind 0 is always empty), so Generate can upload just the first n
// elements.
uint32_t Drawable(const STreeListItem* p) {
  uint32_t n = 0;
  for (int32_t k = 0; k < 4; ++k) n += p->auCount[k];
  return n;
}

VirtualGPU::SVertexCell* MakeVertexBuffer(const void* pData, uint32_t uSize) {
  VirtualGPU::SVertexCell* pCell = nullptr;
  VirtualGPU::CreateD3DVertexBuffer(uSize, 0, &pCell);
  if (pCell) VirtualGPU::FillVertexBuffer(pCell, pData, uSize);
  return pCell;
}

}  // namespace

// The table is copied, so the caller's struct need not outlive the call; null brings the engine's
// functions back.
void SetTreeManagerOps(const STreeManagerOps* pOps) { g_ops = pOps ? *pOps : kEngineOps; }
const STreeManagerOps& GetTreeManagerOps() { return g_ops; }

COrv7TreeManager::COrv7TreeManager() {
  for (int32_t k = 0; k < kModels; ++k) {
    // Each entry keeps this manager's address, so the object has to stay where it was constructed.
    m_aaMipDraw[k][0] = {kBakeTarget, this};
    m_aaMipDraw[k][1] = {kSpriteTextureBase + static_cast<uint32_t>(k), this};
  }
}

COrv7TreeManager::~COrv7TreeManager() { Release(); }

const COrv7MapMesh* COrv7TreeManager::Terrain() const {
  // A terrain set on the manager wins over the global map's. With neither the result is null: no
  // height textures are built and RunBatch puts packed trees at height 0.
  if (m_pTerrain) return m_pTerrain;
  return g_pMap ? &g_pMap->m_terrain : nullptr;
}

bool COrv7TreeManager::Load(const CDplPackage* pPackage, int32_t /*nMapNumber*/) {
  for (int32_t n = 0; n < 2; ++n) {
    if (!m_apTree[n]) VirtualGPU::CreateCommandBuffer(0x10000, &m_apTree[n], "Tree");
    if (!m_apFree[n]) VirtualGPU::CreateCommandBuffer(0x10000, &m_apFree[n], "Tree FreeVertex");
  }
  const CDplPackage* pMain = Sub(pPackage, 0);
  uint32_t uType = 0, uA = 0, uB = 0, uFree = 0;
  // m_apBlock is ordered A, B, type map, free, unlike the generator's EBlock, which starts with
  // the type map. The pointers refer to package memory, so the package must stay loaded until
  // Generate has read it.
  m_apBlock[2] = Item(pMain, 12, &uType);
  m_apBlock[0] = Item(pMain, 11, &uA);
  m_apBlock[1] = Item(pMain, 17, &uB);
  m_apBlock[3] = Item(pMain, 23, &uFree);
  COrv7MapSet* pSet = COrv7MapSet::GetInstance();
  m_generator.SetBlocks(m_apBlock[2], uType, m_apBlock[0], uA, m_apBlock[1], uB, m_apBlock[3], uFree,
                        pSet ? pSet->GetTreeRecord(0) : nullptr);
  BuildHeightTextures();
  LoadModels(Sub(pPackage, 12), Sub(pPackage, 13));
  // One created model is enough for success; missing tree blocks or textures do not change the
  // result.
  for (uint8_t b : m_abModel)
    if (b) return true;
  return false;
}

void COrv7TreeManager::BuildHeightTextures() {
  // A Load without a Release in between replaces the textures.
  for (VirtualGPU::CVertexTexture*& p : m_apHeightTexture) {
    if (p) VirtualGPU::DestroyVertexTexture(p);
    p = nullptr;
  }
  const COrv7MapMesh* pTerrain = Terrain();
  uint32_t uCount = pTerrain ? pTerrain->m_uBlockCount : 0;
  if (uCount > kMaxHeightTextures) uCount = kMaxHeightTextures;
  for (uint32_t g = 0; g < uCount; ++g) {
    const float* h = pTerrain->GetHeightBlockByNumber(g);
    VirtualGPU::CVertexTexture* pTexture = VirtualGPU::CreateVertexTexture(64, 64, 1, 0);
    m_apHeightTexture[g] = pTexture;
    if (!pTexture || !h) continue;
    auto* p = static_cast<float*>(pTexture->Lock(0, 0, 0));
    if (!p) continue;
    for (int32_t r = 0; r < 64; ++r)
      for (int32_t c = 0; c < 64; ++c) {
        // A texel packs the four corner heights of one terrain square, which is how 65 x 65
        // heights fit 64 x 64 texels. Row 1, column 2 is texel 66: floats 264..267 take heights
        // 67, 132, 133 and 68.
        float* t = p + 4 * (r * 64 + c);
        t[0] = HeightOf(h, r * 65 + c);
        t[1] = HeightOf(h, (r + 1) * 65 + c);
        t[2] = HeightOf(h, (r + 1) * 65 + c + 1);
        t[3] = HeightOf(h, r * 65 + c + 1);
      }
    pTexture->Unlock();
  }
  m_uHeightTextures = uCount;
}

void COrv7TreeManager::LoadModels(const CDplPackage* pModels, const CDplPackage* pTextures) {
  if (!pModels || !pTextures) return;
  for (int32_t i = 0; i < kModels; ++i) {
    const uint32_t u = static_cast<uint32_t>(i);
    if (const CDplPackage* pKind = Sub(pTextures, u)) {
      uint32_t uPack = 0, uData = 0;
      const uint8_t* pPack = Item(pKind, 0, &uPack);
      const uint8_t* pData = Item(pKind, 1, &uData);
      if (pPack && pData && (uPack != 0 || uData != 0)) {
        m_apTexturePack[i] = pPack;
        if (g_ops.pfnCreateTextures)
          g_ops.pfnCreateTextures(const_cast<uint8_t*>(pPack), uPack, const_cast<uint8_t*>(pData), uData);
      }
    }
    uint32_t uSize = 0;
    const uint8_t* pModel = Item(pModels, u, &uSize);
    if (!pModel || uSize == 0) continue;
    m_apModel[i] = pModel;
    // A failed creation skips the m_abModel mark, which Release uses to decide what to release.
    // With no create function set, the model counts as loaded.
    if (g_ops.pfnCreateModel && !g_ops.pfnCreateModel(pModel, uSize, kModelBase + u, 5)) continue;
    m_abModel[i] = 1;
    // The bounds are the four values at bytes 32..47, read only if the data reaches that far; the
    // model size is the larger of the second and fourth.
    if (uSize >= 48) std::memcpy(m_aafBounds[i], pModel + 32, 16);
    m_afModelSize[i] = m_aafBounds[i][1] > m_aafBounds[i][3] ? m_aafBounds[i][1] : m_aafBounds[i][3];
  }
}

void COrv7TreeManager::Generate() {
  // A second Generate without a Release replaces the item buffers.
  if (m_apTree[0] || m_apTree[1] || m_apFree[0] || m_apFree[1] || m_pMipTriangles) QxDrawWaitIdle();
  for (auto& row : m_aaItem)
    for (SItemBuffer& item : row) {
      if (item.pCell) VirtualGPU::ReleaseD3DVertexBuffer(item.pCell);
      item = {};
    }
  // The generator renumbers its items on each run, so the old vertex buffers, indexed by item
  // number, are dropped before this call.
  m_generator.Generate();
  m_bSmallTile = m_generator.m_fWidth <= 4096.0f ? 1 : 0;
  for (int32_t b = 0; b < 4; ++b)
    for (uint32_t u = 0; u < m_generator.GetItemCount(b); ++u) {
      SItemBuffer& item = m_aaItem[b][u];
      const STreeInstanceBuffer* pBuffer = nullptr;
      uint32_t n = 0;
      if (b == COrv7TreeGenerator::kTile) {
        const STreeTile* t = m_generator.GetTile(u);
        pBuffer = t->pBuffer;
        n = Drawable(t);
      } else {
        const STreeListItem* p = m_generator.GetList(b, u);
        pBuffer = p->pBuffer;
        n = Drawable(p);
      }
      if (!pBuffer) n = 0;
      item.uDrawable = n;
      if (n == 0) continue;
      const uint8_t* pElements = const_cast<STreeInstanceBuffer*>(pBuffer)->Elements();
      if (b != COrv7TreeGenerator::kFree) {
        item.uSize = 4 * n;
        item.pCell = MakeVertexBuffer(pElements, item.uSize);
      } else {
        item.uSize = 12 * n;
        uint8_t* pPacked = static_cast<uint8_t*>(::operator new(item.uSize));
        // The vertex buffer keeps x, y and z and drops the last 4 bytes of each 16-byte element: 5
        // trees shrink from 80 to 60 bytes, matching the FLOAT3 stream of m_pFreeDecl.
        for (uint32_t e = 0; e < n; ++e) std::memcpy(pPacked + 12 * e, pElements + 16 * e, 12);
        item.pCell = MakeVertexBuffer(pPacked, item.uSize);
        ::operator delete(pPacked);
      }
    }
  static constexpr float kQuad[8] = {1, 1, 1, -1, -1, -1, -1, 1};
  static constexpr uint16_t kQuadIndices[6] = {0, 3, 2, 0, 2, 1};
  // The quad, screen triangles, index buffer and declarations do not depend on the map, so they
  // are created once and kept until Release.
  if (!m_pQuadVertices) m_pQuadVertices = MakeVertexBuffer(kQuad, sizeof(kQuad));
  static constexpr float kScreen[12] = {-1, 1, 1, 1, -1, -1, -1, -1, 1, 1, 1, -1};
  if (!m_pMipTriangles) m_pMipTriangles = MakeVertexBuffer(kScreen, sizeof(kScreen));
  if (!m_pQuadIndices) {
    VirtualGPU::CreateD3DIndexBuffer(sizeof(kQuadIndices), D3DFMT_INDEX16, &m_pQuadIndices);
    if (m_pQuadIndices && m_pQuadIndices->pBuffer) {
      void* p = nullptr;
      if (m_pQuadIndices->pBuffer->Lock(0, 0, &p, 0) == D3D_OK && p) {
        std::memcpy(p, kQuadIndices, sizeof(kQuadIndices));
        m_pQuadIndices->pBuffer->Unlock();
      }
    }
  }
  if (IDirect3DDevice9* pDevice = QxSystemGetDevice()) {
    // Types 1 FLOAT2, 2 FLOAT3, 6 SHORT2; usages 0 POSITION, 5 TEXCOORD.
    const D3DVERTEXELEMENT9 aPlacement[] = {{0, 0, 1, 0, 0, 0}, {1, 0, 6, 0, 5, 0}, D3DDECL_END()};
    // Stream 0 carries the quad corner and stream 1 the tree position. Only the position's type
    // differs between the two declarations: SHORT2 for packed trees, FLOAT3 for free ones.
    const D3DVERTEXELEMENT9 aFree[] = {{0, 0, 1, 0, 0, 0}, {1, 0, 2, 0, 5, 0}, D3DDECL_END()};
    if (!m_pPlacementDecl && pDevice->CreateVertexDeclaration(aPlacement, &m_pPlacementDecl) != D3D_OK)
      m_pPlacementDecl = nullptr;
    if (!m_pFreeDecl && pDevice->CreateVertexDeclaration(aFree, &m_pFreeDecl) != D3D_OK) m_pFreeDecl = nullptr;
  }
  for (int32_t s = 0; s < 4; ++s)
    for (int32_t c = 0; c < COrv7TreeGenerator::kCells; ++c) {
      int32_t n = 0;
      if (s == COrv7TreeGenerator::kTile) {
        if (const STreeTile* t = m_generator.GetTileOfCell(c))
          for (int32_t k = 0; k < COrv7TreeGenerator::kKinds; ++k)
            if (m_generator.m_draw.afModelDistance[k] != 0.0f) n += t->anCount[k];
      } else if (const STreeListItem* p = m_generator.GetListOfCell(s, c)) {
        for (int32_t k = 0; k < COrv7TreeGenerator::kKinds; ++k)
          if (m_generator.m_draw.afModelDistance[k] != 0.0f) n += static_cast<int32_t>(p->auCount[k]);
      }
      // Counted with the model distances in force now; later changes to m_draw do not update it.
      // AddBatch skips a cell whose count is 0.
      m_aanCellCount[s][c] = n;
    }
}

void COrv7TreeManager::ApplyEnvironment(const uint8_t* pRecord, uint32_t uSize) {
  if (!ReadTreeLight(pRecord, uSize, &m_light, &m_modelLight)) return;
  // Writes to the map set's record, not to m_generator; the values reach the generator when Load
  // passes that record to SetBlocks.
  if (COrv7MapSet* pSet = COrv7MapSet::GetInstance()) FillTreeParameterRecord(pRecord, uSize, pSet->GetTreeRecord(0));
}

// Covers SDrawParameters only: heights, scales, colours and the type table are not saved, and each
// save replaces the one before.
void COrv7TreeManager::SaveDrawParameters() { m_backup = m_generator.m_draw; }
void COrv7TreeManager::RestoreDrawParameters() { m_generator.m_draw = m_backup; }

// Pointers and model marks are cleared as they are released, so a second call, such as the
// destructor's, finds no buffer or model left to free.
void COrv7TreeManager::Release() {
  if (g_ops.pfnReleaseGroup) g_ops.pfnReleaseGroup(kTextureGroup);
  for (int32_t i = 0; i < kModels; ++i) {
    if (m_abModel[i] && g_ops.pfnReleaseModel) g_ops.pfnReleaseModel(kModelBase + static_cast<uint32_t>(i));
    m_abModel[i] = 0;
    m_apModel[i] = nullptr;
    m_apTexturePack[i] = nullptr;
  }
  bool bRecorded = false;
  for (int32_t n = 0; n < 2; ++n) bRecorded = bRecorded || m_apTree[n] || m_apFree[n];
  bRecorded = bRecorded || m_pMipTriangles;
  // A recorded buffer or a bake's mip draw may still be queued, and they refer to the buffers below.
  if (bRecorded) QxDrawWaitIdle();
  for (auto& row : m_aaItem)
    for (SItemBuffer& item : row) {
      if (item.pCell) VirtualGPU::ReleaseD3DVertexBuffer(item.pCell);
      item = {};
    }
  if (m_pQuadVertices) VirtualGPU::ReleaseD3DVertexBuffer(m_pQuadVertices);
  m_pQuadVertices = nullptr;
  if (m_pMipTriangles) VirtualGPU::ReleaseD3DVertexBuffer(m_pMipTriangles);
  m_pMipTriangles = nullptr;
  if (m_pQuadIndices) VirtualGPU::ReleaseD3DIndexBuffer(m_pQuadIndices);
  m_pQuadIndices = nullptr;
  if (m_pPlacementDecl) m_pPlacementDecl->Release();
  if (m_pFreeDecl) m_pFreeDecl->Release();
  m_pPlacementDecl = m_pFreeDecl = nullptr;
  for (int32_t n = 0; n < 2; ++n) {
    if (m_apTree[n]) VirtualGPU::DestroyCommandBuffer(m_apTree[n]);
    if (m_apFree[n]) VirtualGPU::DestroyCommandBuffer(m_apFree[n]);
    m_apTree[n] = m_apFree[n] = nullptr;
  }
  for (uint32_t g = 0; g < kMaxHeightTextures; ++g) {
    if (m_apHeightTexture[g]) VirtualGPU::DestroyVertexTexture(m_apHeightTexture[g]);
    m_apHeightTexture[g] = nullptr;
  }
  m_uHeightTextures = 0;
  for (const uint8_t*& p : m_apBlock) p = nullptr;
  m_generator.ReleaseLists();
  m_generator.ReleaseTiles();
  m_generator.ReleaseFreeLists();
  std::memset(m_aanCellCount, 0, sizeof(m_aanCellCount));
  m_uBatches = 0;
  m_bSpriteBaked = 0;
}

int32_t COrv7TreeManager::GetCellCount(int32_t nSource, int32_t nCell) const {
  if (nSource < 0 || nSource > 3 || nCell < 0 || nCell >= COrv7TreeGenerator::kCells) return 0;
  return m_aanCellCount[nSource][nCell];
}

// uItem is an item index from the generator (GetItemIndex), not a cell number; cells that share an
// item share its buffer.
uint32_t COrv7TreeManager::GetDrawable(int32_t nBlock, uint32_t uItem) const {
  return nBlock >= 0 && nBlock < 4 && uItem < COrv7TreeGenerator::kCells ? m_aaItem[nBlock][uItem].uDrawable : 0;
}
VirtualGPU::SVertexCell* COrv7TreeManager::GetItemBuffer(int32_t nBlock, uint32_t uItem) const {
  return nBlock >= 0 && nBlock < 4 && uItem < COrv7TreeGenerator::kCells ? m_aaItem[nBlock][uItem].pCell : nullptr;
}
uint32_t COrv7TreeManager::GetItemBufferSize(int32_t nBlock, uint32_t uItem) const {
  return nBlock >= 0 && nBlock < 4 && uItem < COrv7TreeGenerator::kCells ? m_aaItem[nBlock][uItem].uSize : 0;
}

float COrv7TreeManager::HeightAt(const float* pGrid, float a, const float* pPosition, const COrv7TreeGenerator& g) {
  // The lower limit keeps ia at 1 or more for the remainders below; a NaN spacing is rejected too.
  // Without a grid the height is 0.
  if (!pGrid || !(a >= 1.0f && a <= 128.0f)) return 0.0f;
  // Positions outside the tile (and NaN) are held to its edges.
  const float fLimit = 64.0f * a - 1.0f;
  float u = pPosition[0] + g.m_fHalfWidth;
  float v = pPosition[2] + g.m_fHalfHeight;
  u = u > 0.0f ? (u < fLimit ? u : fLimit) : 0.0f;
  v = v > 0.0f ? (v < fLimit ? v : fLimit) : 0.0f;
  const int32_t ia = static_cast<int32_t>(a);
  int32_t cx = static_cast<int32_t>(u / a), cz = static_cast<int32_t>(v / a);
  // The square's far corners must lie inside the 65 x 65 grid.
  if (cx > 63) cx = 63;
  if (cz > 63) cz = 63;
  const int32_t i = cx + 65 * cz;
  // With a = 32 and u = 100 the column is 3 and fx is 100 % 32 / 32 = 0.125. The remainder works
  // on whole units, so a position's decimals do not change fx or fz.
  const float fx = static_cast<float>(static_cast<int32_t>(u) % ia) / a;
  const float fz = static_cast<float>(static_cast<int32_t>(v) % ia) / a;
  // The test asks whether the point is nearer to corner (0, 0) than to (1, 1), which is the same
  // as fx + fz < 1, so the square is split along the diagonal from i + 1 to i + 65. The weights
  // add up to 1: at (0.25, 0.25) they are 0.5, 0.25 and 0.25.
  if ((1 - fz) * (1 - fz) + (1 - fx) * (1 - fx) > fz * fz + fx * fx)
    return (1 - fx - fz) * HeightOf(pGrid, i) + fx * HeightOf(pGrid, i + 1) + fz * HeightOf(pGrid, i + 65);
  return (fx + fz - 1) * HeightOf(pGrid, i + 66) + (1 - fz) * HeightOf(pGrid, i + 1) +
         (1 - fx) * HeightOf(pGrid, i + 65);
}

void COrv7TreeManager::RunBatch(const STreeBatchInput& in, STreeBatchOutput* pOut, const COrv7TreeGenerator& g) {
  // Filled before any early return, so a rejected batch still has an origin and count 0. Instance
  // positions stay relative to this centre.
  pOut->afOrigin[0] = in.fCentreX;
  pOut->afOrigin[1] = 0.0f;
  pOut->afOrigin[2] = in.fCentreZ;
  pOut->afOrigin[3] = 0.0f;
  pOut->uCount = 0;
  const int32_t s = in.nSource;
  if (s < 0 || s > 3) return;
  // Packed positions need a usable extent; free positions are stored as they are.
  if (s != COrv7TreeGenerator::kFree && !g.HasValidExtent()) return;
  uint32_t auCount[4] = {};
  if (s == COrv7TreeGenerator::kTile) {
    const STreeTile* t = g.GetTileOfCell(static_cast<int32_t>(in.uCell));
    if (!t) return;
    // Model k draws tile kind k + 1 but list k, the same shift CopyLists makes.
    for (int32_t k = 0; k < 4; ++k) auCount[k] = static_cast<uint32_t>(t->anCount[k + 1]);
  } else {
    const STreeListItem* p = g.GetListOfCell(s, static_cast<int32_t>(in.uCell));
    if (!p) return;
    for (int32_t k = 0; k < 4; ++k) auCount[k] = p->auCount[k];
  }
  const uint8_t* pCursor = in.apData[s];
  if (!pCursor) return;
  const uint32_t uElement = s == COrv7TreeGenerator::kFree ? 16 : 4;
  for (int32_t k = 0; k < 4; ++k) {
    const float d = g.m_draw.afModelDistance[k] * in.fLod;
    if (d == 0.0f) {
      // A distance of 0 turns the model off, yet its elements must be stepped over: 10 packed
      // trees move the cursor 40 bytes to the next kind.
      pCursor += static_cast<size_t>(auCount[k]) * uElement;
      continue;
    }
    // m_afTreeHeight is a tenth of the parameter, so hk is the parameter again. A height of 200
    // gives radius 190 around a centre 100 above the foot.
    const float hk = 10.0f * g.m_afTreeHeight[k];
    const float r = 0.95f * hk;
    for (uint32_t e = 0; e < auCount[k]; ++e, pCursor += uElement) {
      float x, y, z;
      if (s == COrv7TreeGenerator::kFree) {
        std::memcpy(&x, pCursor, 4);
        std::memcpy(&y, pCursor + 4, 4);
        std::memcpy(&z, pCursor + 8, 4);
      } else {
        int16_t sx, sz;
        std::memcpy(&sx, pCursor, 2);
        std::memcpy(&sz, pCursor + 2, 2);
        // Reverses PlaceTile's packing: 16384 with a half width of 2048 is 1024. Packed trees
        // store no height, so y comes from the terrain; free trees bring their own.
        x = static_cast<float>(sx) / 32768.0f * g.m_fHalfWidth;
        z = static_cast<float>(sz) / 32768.0f * g.m_fHalfHeight;
        const float p[3] = {x, 0.0f, z};
        y = HeightAt(in.pHeights, in.fSpacing, p, g);
      }
      // Trees past kBatchTrees are dropped; lower kinds come first and so take the slots first.
      if (pOut->uCount >= kBatchTrees) continue;
      const float wx = x + in.fCentreX, wz = z + in.fCentreZ;
      const float sphere[4] = {wx, y + 0.5f * hk, wz};
      // Only a sphere wholly behind one plane is rejected. The zero planes AddBatch leaves without
      // a frustum evaluate to 0, which is not below -r for a positive radius, so they cull
      // nothing.
      bool bInside = true;
      for (const float* pl : in.aafFrustum)
        if (pl[0] * sphere[0] + pl[1] * sphere[1] + pl[2] * sphere[2] + pl[3] < -r) bInside = false;
      if (!bInside) continue;
      const float dx = wx - in.afCamera[0], dy = y - in.afCamera[1], dz = wz - in.afCamera[2];
      // The foot's distance may exceed d by less than r: with d = 1000 and r = 190 a tree is kept
      // below 1190. The negated form also drops NaN distances.
      if (!(std::sqrt(dx * dx + dy * dy + dz * dz) - d < r)) continue;
      float* pInstance = pOut->aafInstance[pOut->uCount];
      pInstance[0] = x;
      pInstance[1] = y;
      pInstance[2] = z;
      pInstance[3] = 0.0f;
      pOut->anKind[pOut->uCount] = k;
      ++pOut->uCount;
    }
  }
}

void COrv7TreeManager::AddBatch(int32_t nSource, const SMapVisibleBlock& block, const float* pCamera,
                                const float (*pFrustum)[4]) {
  const uint32_t uCell = block.uBlockWord & 0xFF;
  const int32_t nCount = GetCellCount(nSource, static_cast<int32_t>(uCell));
  if (nCount <= 0 || m_uBatches >= kBatches) return;
  // Slots are reused, so the clearing below removes the last frustum; a new one is copied in only
  // when the caller gives it.
  STreeBatchInput& in = m_aBatchIn[m_uBatches];
  in = {};
  const COrv7MapMesh* pTerrain = Terrain();
  in.pHeights = pTerrain ? pTerrain->GetHeightBlock(uCell) : nullptr;
  in.fCentreX = block.fCentreX;
  in.fCentreZ = block.fCentreZ;
  in.uCell = uCell;
  in.nSource = nSource;
  in.fLod = m_fLod;
  in.nCount = nCount;
  for (int32_t b = 0; b < 4; ++b) {
    const STreeInstanceBuffer* pBuffer = nullptr;
    if (b == COrv7TreeGenerator::kTile) {
      if (const STreeTile* t = m_generator.GetTileOfCell(static_cast<int32_t>(uCell))) pBuffer = t->pBuffer;
    } else if (const STreeListItem* p = m_generator.GetListOfCell(b, static_cast<int32_t>(uCell))) {
      pBuffer = p->pBuffer;
    }
    in.apData[b] = pBuffer ? const_cast<STreeInstanceBuffer*>(pBuffer)->Elements() : nullptr;
  }
  // Spacing of the height grid: a tile height of 4096 gives 2 steps and 64 units, and 64 squares
  // of 64 span the tile. The range test catches the infinity from a height of 0 and falls back to
  // 128.
  const float fSteps = std::nearbyint(8192.0f / m_generator.m_fHeight);
  in.fSpacing = fSteps >= 1.0f && fSteps < 65536.0f ? 128.0f / fSteps : 128.0f;
  for (int32_t n = 0; n < 3; ++n) in.afCamera[n] = pCamera ? pCamera[n] : 0.0f;
  if (pFrustum) std::memcpy(in.aafFrustum, pFrustum, sizeof(in.aafFrustum));
  // The batch runs here; its job gives a worker the same work with the same result.
  COrv7TreeRenderNonSpriteTreesJob& job = m_aBatchJob[m_uBatches];
  // Input, job and output share one slot number, and m_uBatches rises only after the run, so the
  // outputs below it are complete.
  job.Set(&in, &m_generator, &m_aBatchOut[m_uBatches]);
  job.Run();
  ++m_uBatches;
}
