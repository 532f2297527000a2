/*
 * Loads a map's terrain from its main package, turns it into GPU resources, and per step advances
 * the ocean scroll and registers the area models for collision. Loading keeps pointers into the
 * package for heights, tiles and masks, so the package must stay in memory as long as they are
 * used. The grid mode comes from the atlas width and must be known before patch, strips and
 * instances are built, since their sizes depend on it. The engine-call table, the height textures
 * and their format belong to the process and outlive a single map.
 */
#include "game/map/MapMesh.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

#include "engine/draw/DeviceLostAware.h"
#include "engine/frontend/QxDrawFlags.h"
#include "engine/frontend/QxFrontEnd.h"
#include "engine/frontend/QxModel.h"
#include "engine/frontend/QxShader.h"
#include "engine/frontend/QxTexture.h"
#include "game/map/parts/MapParts.h"
#include "engine/frontend/Qxd20Records.h"
#include "engine/system/QtxrPack.h"
#include "engine/vgpu/CommandBuffer.h"
#include "engine/vgpu/VirtualGPU.h"
#include "file/dpl/DplPackage.h"
#include "game/map/Map.h"
#include "game/map/MapAreaTable.h"
#include "game/map/MapSet.h"
#include "game/map/MapWorld.h"
#include "game/object/core/ObjManager.h"
#include "online/OnlineNetworkUpdate.h"

namespace {

void EngineCreatePack(void* pPack, uint32_t uPackSize, void* pData, uint32_t uDataSize, bool bRelocate) {
  if (bRelocate) QxTextureRelocatePack(pPack, uPackSize, pData, uDataSize);
  QxTextureCreateFromPack(pPack, uPackSize, 0, 0, COrv7MapMesh::kTextureGroup, pData, uDataSize);
}
int32_t EngineCanRender(uint32_t uFormat) { return QxSystemCanRenderToFormat(uFormat); }
void EngineCreateTexture(uint32_t uId, uint32_t uWidth, uint32_t uHeight, uint32_t uFormat) {
  QxTextureCreateFromData(nullptr, uId, uWidth, uHeight, uFormat, 1, COrv7MapMesh::kHeightTextureGroup);
}
void* EngineLock(uint32_t uId, uint32_t* puPitch) {
  void* p = nullptr;
  uint32_t uPitch = 0, uSize = 0;
  // The null return leaves *puPitch unwritten; LockHeightTexture has already zeroed it by then.
  if (QxTextureLock(uId, 0, 0, &p, &uPitch, &uSize) != 1 && !p) return nullptr;
  *puPitch = uPitch;
  return p;
}
void EngineUnlock(uint32_t uId) { QxTextureUnlock(uId, 0, 0); }
// The const is cast away because, once creation succeeds, two flag bits are set in the mesh
// records reached through the caller's own block.
void EngineCreateModel(const void* pData, uint32_t uSize, uint32_t uId) {
  if (QxModelCreate(pData, uSize, uId, 5) != 1) return;
  void* pBlock = const_cast<void*>(pData);
  const uint32_t n = QxModelGetMeshCount(pBlock);
  for (uint32_t i = 0; i < n; ++i)
    if (QX::Model::Qxd20Material* m = QxModelGetMesh(pBlock, i)) m->nFlags |= 0x18;
}
void EngineReleaseModel(uint32_t uId) { QxModelRelease(uId); }
void EngineReleaseGroup(uint32_t uGroup) { QxTextureReleaseGroup(uGroup); }
// The flag override is reset after the draw, so the forced flags do not carry over to whatever is
// drawn next.
void EngineDrawDetailModel(uint32_t uId, const float* pPosition, uint32_t uForcedFlags) {
  QxShaderSetConstantByName("ORV_vWORLDPOS", pPosition, 0);
  QxDrawSetForcedFlags(uForcedFlags);
  QxModelDraw(uId, nullptr);
  QxDrawResetFlagOverride();
}

const SMapMeshOps kEngineOps{&EngineCreatePack,   &EngineCanRender,    &EngineCreateTexture,
                             &EngineLock,         &EngineUnlock,       &EngineCreateModel,
                             &EngineReleaseModel, &EngineReleaseGroup, &EngineDrawDetailModel};
SMapMeshOps g_ops = kEngineOps;
MapFrameModelBodyFn g_pfnFrameModelBody = nullptr;

// Set at the first successful package load and not cleared when a map is released, so later maps
// reuse the same height textures; only ForgetHeightTextures clears it.
bool g_bHeightTextures = false;
uint32_t g_uHeightFormat = 0;

// A device reset makes the textures again: their texels are filled anew on the next Draw.
class CHeightTexelsListener final : public QX::System::DeviceLostAware {
public:
  void OnDeviceLost() override { COrv7MapMesh::ForgetHeightTexels(); }
  void OnDeviceReset() override { COrv7MapMesh::ForgetHeightTexels(); }
};
// The listener is built on the first call and lives until the process ends, so repeated calls add
// no second one.
void ListenForDeviceLoss() {
  static CHeightTexelsListener s_listener;
  (void)s_listener;
}

constexpr float kScrollRate = 29.999998f;  // bits 0x41EFFFFF
constexpr float kDegToRad = 0.017453292f;

// Copies the bytes because package data may sit at an odd address.
uint16_t ReadU16(const uint8_t* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

// The size is zeroed first, so a missing package or item cannot leave the previous item's size in
// a variable the loader reuses.
const uint8_t* Item(const CDplPackage* p, uint32_t uIndex, uint32_t* puSize) {
  *puSize = 0;
  if (!p) return nullptr;
  const uint8_t* d = static_cast<const uint8_t*>(p->GetItemData(uIndex));
  if (d) *puSize = p->GetItemSize(uIndex);
  return d;
}

}  // namespace

// The table is copied, so the caller's struct need not outlive the call.
void SetMapMeshOps(const SMapMeshOps* pOps) { g_ops = pOps ? *pOps : kEngineOps; }
const SMapMeshOps& GetMapMeshOps() { return g_ops; }

void* COrv7MapMesh::LockHeightTexture(uint32_t uId, uint32_t* puPitch) {
  *puPitch = 0;
  return g_ops.pfnLockTexture ? g_ops.pfnLockTexture(uId, puPitch) : nullptr;
}
void COrv7MapMesh::UnlockHeightTexture(uint32_t uId) {
  if (g_ops.pfnUnlockTexture) g_ops.pfnUnlockTexture(uId);
}
// Before a format is chosen the stored value is 0, which also gives 1.
uint32_t COrv7MapMesh::HeightTexelFloats() {
  return g_uHeightFormat == D3DFMT_A32B32G32R32F ? 4 : g_uHeightFormat == D3DFMT_G32R32F ? 2 : 1;
}
void COrv7MapMesh::ForgetHeightTextures() {
  g_bHeightTextures = false;
  g_uHeightFormat = 0;
  ForgetHeightTexels();
}
void SetMapFrameModelBodyHook(MapFrameModelBodyFn pfn) { g_pfnFrameModelBody = pfn; }

int32_t COrv7MapMesh::GetGeometryState() { return GetMapPartsGeometryState(); }
void COrv7MapMesh::SetGeometryState(int32_t nState) { SetMapPartsGeometryState(nState); }
uint32_t COrv7MapMesh::GetHeightTextureFormat() { return g_uHeightFormat; }

// Frees the GPU buffers only; textures, detail models and the map-area table are let go by
// Release.
COrv7MapMesh::~COrv7MapMesh() { ReleaseGpuData(); }

// These values belong together and must change as a set. In mode 2 a block is 8 tiles of 1024 =
// 8192 units, 64 height samples of 128 also make 8192, and 16 blocks span 131072, twice the
// extent. A 1024-unit tile split into 8 patch cells gives 128, so a patch cell covers one height
// sample at the finest level; mode 1 gets 64 the same way from 16 cells. Buffers already built
// keep the old sizes until BuildGpuData runs again.
void COrv7MapMesh::SetGridMode(int32_t nMode) {
  m_nGridMode = nMode == 1 ? 1 : 2;
  const bool b1 = m_nGridMode == 1;
  m_fAtlasTileSize = b1 ? 1024.0f : 512.0f;
  m_fBlockSize = b1 ? 4096.0f : 8192.0f;
  m_fSampleSpacing = b1 ? 64.0f : 128.0f;
  m_fExtent = b1 ? 32768.0f : 65536.0f;
  m_uTilesPerRow = b1 ? 3 : 7;
  m_fMaskCellSize = b1 ? 256.0f : 512.0f;
  m_fTileSize = 1024.0f;
  m_uTilesPerSide = b1 ? 4 : 8;
  m_uPatchCells = b1 ? 16 : 8;
  m_fSubCellSize = b1 ? 4.0f : 8.0f;
}

// Drops pointers borrowed from the package and frees nothing. The grid mode, the GPU buffers and
// the detail model count are left as they are, so Release deals with the last two itself.
void COrv7MapMesh::Reset() {
  ForgetHeightTexels();  // the next map's heights may sit where this one's were
  m_mask = SMapSurfaceMaskItems();
  m_uPackCount = 0;
  std::memset(m_apPack, 0, sizeof(m_apPack));
  std::memset(m_auPackFirstId, 0, sizeof(m_auPackFirstId));
  m_uAtlasWidth = m_uAtlasHeight = m_uAtlasRows = 0;
  m_pExtraPack = m_pExtraData = nullptr;
  m_uExtraFirstId = 0;
  m_pHeightIndex = nullptr;
  m_pHeights = nullptr;
  m_pHeightBytes = nullptr;
  m_uBlockCount = 0;
  m_fHighest = m_fBlockRadius = 0.0f;
  m_pTileBlockIndex = nullptr;
  m_pTileWords = nullptr;
  m_uTileBlocks = 0;
  m_pAreaGrid = nullptr;
  m_uAreaGridSize = 0;
  m_uVisible = 0;
  std::memset(m_aGroup, 0, sizeof(m_aGroup));
}

// Returns 0 when the walk cannot begin, the pack has no entry, or its first entry carries no id.
uint32_t COrv7MapMesh::FirstTextureId(const uint8_t* pPack, uint32_t uSize, const uint8_t* pData, uint32_t uDataSize) {
  QX::Texture::QtxrWalker w;
  QX::Texture::QtxrEntry e;
  // The walk checks the entry's image against the blocks it is given: the pack's own image block too.
  if (w.Begin(pPack, uSize, pData, uDataSize) != 0 || w.Next(&e) != 1 || !e.bHasId) return 0;
  return e.nId;
}

// For 8 cells this gives 4, one level for each step 1, 2, 4 and 8; 16 cells give 5.
uint32_t COrv7MapMesh::LevelCount(uint32_t n) {
  uint32_t l = 0;
  while (n) {
    ++l;
    n >>= 1;
  }
  return l;
}

// Must agree with what BuildLevelStrip writes, because the index buffer is sized from it. With n =
// 8 and k = 0 there are 8 rows of 18 indices: 8 * 19 + 7 * 3 = 173. With k = 3 one row of 4 plus
// its repeat gives 5. A step wider than the patch gives 0.
uint32_t COrv7MapMesh::LevelStripCount(uint32_t n, uint32_t k) {
  const uint32_t s = 1u << k;
  if (s > n) return 0;
  const uint32_t uRows = (n + s - 1) / s;
  const uint32_t uPerRow = 2 * (n / s + 1);
  // Each row's last index is repeated; between rows the next first index twice and, with the
  // parity bit set, once more.
  uint32_t uParityExtra = 0;
  if (uPerRow > 3 && (uPerRow - 3) % 2 == 1) uParityExtra = 1;
  return uRows * (uPerRow + 1) + (uRows - 1) * (2 + uParityExtra);
}

// Walks each row left to right, alternating a vertex of its near edge with the one below it. For n
// = 8 and k = 3 the output is 0, 72, 8, 80, 80. The step has to divide n, as it does for 8 and 16,
// or the last column would not be reached.
uint32_t COrv7MapMesh::BuildLevelStrip(uint32_t n, uint32_t k, uint16_t* pOut, uint32_t uCapacity) {
  const uint32_t s = 1u << k;
  if (s > n || !pOut) return 0;
  uint32_t w = 0;
  // Counts past the capacity but stores nothing there, so a short buffer gets a cut strip rather
  // than an overrun.
  auto put = [&](uint32_t v) {
    if (w < uCapacity) pOut[w] = static_cast<uint16_t>(v);
    ++w;
  };
  for (uint32_t r = 0; r < n; r += s) {
    bool bParity = false;
    uint32_t uInRow = 0, uLast = 0;
    for (uint32_t c = 0; c <= n; c += s) {
      for (uint32_t v : {r * (n + 1) + c, (r + s) * (n + 1) + c}) {
        put(v);
        uLast = v;
        if (++uInRow > 3) bParity = !bParity;
      }
    }
    // Repeated indices make triangles without area, which lets one strip jump from the end of a
    // row to the start of the next without drawing anything in between.
    put(uLast);
    if (r + s < n) {
      const uint32_t uNext = (r + s) * (n + 1);
      put(uNext);
      put(uNext);
      // Keeps the next row's first index at an even position, so its triangles keep their winding.
      // A row of 18 with its repeat and two copies makes 21; this third copy makes 22.
      if (bParity) put(uNext);
    }
  }
  return w <= uCapacity ? w : uCapacity;
}

// Only a missing main package makes this fail. Other absent or undersized items leave their
// pointers null and their counts 0, and the load still returns true.
bool COrv7MapMesh::LoadFromPackage(const CDplPackage* pMapPackage) {
  Reset();
  const CDplPackage* pMain = pMapPackage ? pMapPackage->GetSubPackage(0) : nullptr;
  if (!pMain) return false;
  uint32_t uSize = 0;

  // 1, 2. Texture packs and the atlas of the last one.
  if (const CDplPackage* pPacks = pMain->GetSubPackage(16)) {
    // The run ends at the first missing or empty pack, so pack numbers have no gaps; the high byte
    // of a tile word uses the same numbers.
    for (uint32_t i = 0; i < kMaxPacks; ++i) {
      const CDplPackage* pPack = pPacks->GetSubPackage(i);
      if (!pPack) break;
      uint32_t uPackSize = 0, uDataSize = 0;
      const uint8_t* pItem = Item(pPack, 0, &uPackSize);
      if (!pItem || uPackSize == 0) break;
      const uint8_t* pData = Item(pPack, 1, &uDataSize);
      if (g_ops.pfnCreatePack)
        g_ops.pfnCreatePack(const_cast<uint8_t*>(pItem), uPackSize, const_cast<uint8_t*>(pData), uDataSize, true);
      m_apPack[i] = pItem;
      m_auPackFirstId[i] = FirstTextureId(pItem, uPackSize, pData, uDataSize);
      m_uPackCount = i + 1;
      // 40 bytes is the least that holds both 16-bit fields, at 36 and 38.
      if (uPackSize >= 40) {
        m_uAtlasWidth = ReadU16(pItem + 36);
        m_uAtlasHeight = ReadU16(pItem + 38);
      } else {
        m_uAtlasWidth = m_uAtlasHeight = 0;
      }
      // Stepped after every pack, so the online session is still served during a long load.
      OnlineNetworkUpdate();
      OnlineSessionStep();
    }
  }
  // 3. The extra pack.
  const CDplPackage* pExtra = pMain->GetSubPackage(20);
  uint32_t uExtraSize = 0, uExtraDataSize = 0;
  const uint8_t* pExtraPack = Item(pExtra, 0, &uExtraSize);
  const uint8_t* pExtraData = Item(pExtra, 1, &uExtraDataSize);
  if (pExtraPack && uExtraSize > 0) {
    if (g_ops.pfnCreatePack)
      g_ops.pfnCreatePack(const_cast<uint8_t*>(pExtraPack), uExtraSize, const_cast<uint8_t*>(pExtraData),
                          uExtraDataSize, true);
    m_uExtraFirstId = FirstTextureId(pExtraPack, uExtraSize, pExtraData, uExtraDataSize);
  }
  // 4. Grid mode by the atlas width, then the atlas rows.
  SetGridMode(m_uAtlasWidth == 3120 ? 1 : 2);
  // A height of 2080 in mode 1 gives 2080 / 1040 = 2 rows; a partial row is dropped.
  m_uAtlasRows = m_uAtlasHeight / (static_cast<uint32_t>(m_fAtlasTileSize) + 16);

  // 5. Height data, tile data, surface mask, map-area grid.
  const uint8_t* pIndex = Item(pMain, 4, &uSize);
  if (pIndex && uSize >= kGridSide * kGridSide) m_pHeightIndex = pIndex;
  const uint8_t* pHeights = Item(pMain, 5, &uSize);
  // Heights are taken only with a valid index and room for one block plus the float that follows
  // the last block. An item of 33804 bytes holds 2 blocks, and the highest height is read at byte
  // 33800.
  if (m_pHeightIndex && pHeights && uSize >= 4 + kHeightBlockBytes) {
    m_uBlockCount = (uSize - 4) / kHeightBlockBytes;
    m_pHeightBytes = pHeights;
    m_pHeights = reinterpret_cast<const float*>(pHeights);
    std::memcpy(&m_fHighest, pHeights + static_cast<size_t>(m_uBlockCount) * kHeightBlockBytes, 4);
    // Half the diagonal of the square block. Combined with the highest height it gives a radius
    // reaching from the block's centre at height 0 to a corner at that height.
    const float h = m_fBlockSize * 0.5f * 1.4142135f;
    m_fBlockRadius = std::sqrt(h * h + m_fHighest * m_fHighest);
  }
  const uint8_t* pTileIndex = Item(pMain, 8, &uSize);
  if (pTileIndex && uSize >= kGridSide * kGridSide) m_pTileBlockIndex = pTileIndex;
  const uint8_t* pTiles = Item(pMain, 9, &uSize);
  const uint32_t uTilesPerBlock = m_uTilesPerSide * m_uTilesPerSide;
  if (m_pTileBlockIndex && pTiles && uSize >= uTilesPerBlock * 2) {
    m_uTileBlocks = uSize / (uTilesPerBlock * 2);
    // The group table has a fixed number of rows, so further blocks are ignored. In mode 2 a block
    // takes 128 bytes, so 10240 bytes would be 80 blocks and are cut to 40.
    if (m_uTileBlocks > kMaxTileBlocks) m_uTileBlocks = kMaxTileBlocks;
    m_pTileWords = pTiles;
  }
  auto item = [&](uint32_t n, const uint8_t** pp, uint32_t* pu) { *pp = Item(pMain, n, pu); };
  item(1, &m_mask.pBlocks, &m_mask.uBlockSize);
  item(3, &m_mask.pCells, &m_mask.uCellSize);
  item(2, &m_mask.pBitmaps, &m_mask.uBitmapSize);
  // Four bytes are compared, the closing zero included; the size test comes first so that a
  // shorter item is not read past its end.
  if (m_mask.pBitmaps && (m_mask.uBitmapSize < 4 || std::memcmp(m_mask.pBitmaps, "MCD", 4) != 0)) {
    m_mask.pBitmaps = nullptr;
    m_mask.uBitmapSize = 0;
  }
  const uint8_t* pGrid = Item(pMain, 18, &uSize);
  if (pGrid && uSize != 0) {
    m_pAreaGrid = pGrid;
    m_uAreaGridSize = uSize;
  }

  // 6. Detail models, item by item until one has no size.
  m_uDetailModels = 0;
  if (const CDplPackage* pModels = pMain->GetSubPackage(19)) {
    for (uint32_t i = 0; i < kMaxDetailModels; ++i) {
      const uint8_t* pModel = Item(pModels, i, &uSize);
      if (!pModel || uSize == 0) break;
      if (g_ops.pfnCreateModel) g_ops.pfnCreateModel(pModel, uSize, kDetailModelBase + i);
      // Ids run without gaps from the base, which lets Release free the models by count alone.
      m_uDetailModels = i + 1;
    }
  }

  // 7. The extra pack once more, without a second relocation.
  if (pExtraPack && uExtraSize > 0) {
    m_pExtraPack = pExtraPack;
    m_pExtraData = pExtraData;
    if (g_ops.pfnCreatePack)
      g_ops.pfnCreatePack(const_cast<uint8_t*>(pExtraPack), uExtraSize, const_cast<uint8_t*>(pExtraData),
                          uExtraDataSize, false);
  }

  // 8. Height textures once per process, then the patch, strips, declaration and instances.
  if (!g_bHeightTextures) {
    g_bHeightTextures = true;
    ListenForDeviceLoss();
    ForgetHeightTexels();
    const auto can = [](uint32_t f) { return g_ops.pfnCanRenderToFormat && g_ops.pfnCanRenderToFormat(f) != 0; };
    // The single-channel format is preferred. The four-channel one is the last resort and is taken
    // without being tested, also when no query function is installed.
    g_uHeightFormat = can(D3DFMT_R32F) ? D3DFMT_R32F : can(D3DFMT_G32R32F) ? D3DFMT_G32R32F : D3DFMT_A32B32G32R32F;
    // Two full sets are made because Draw alternates between them.
    for (uint32_t set = 0; set < 2; ++set) {
      for (uint32_t l = 0; l < kLevels; ++l) {
        // The sides are 65, 33, 17 and 9: halving the 64 intervals and adding one keeps the
        // samples on both edges at every level.
        const uint32_t uSide = ((kHeightSide - 1) >> l) + 1;
        for (uint32_t i = 0; i < kPoolSize[l]; ++i)
          if (g_ops.pfnCreateTexture) g_ops.pfnCreateTexture(kPoolFirst[set][l] + i, uSide, uSide, g_uHeightFormat);
      }
    }
  }
  BuildGpuData();
  BuildInstances();
  return true;
}

// Starts by releasing the old buffers, so it can run again for a new grid mode. A buffer that
// cannot be created or locked is skipped and the rest is still built.
void COrv7MapMesh::BuildGpuData() {
  ReleaseGpuData();
  const uint32_t n = m_uPatchCells;
  m_uPatchVertexCount = (n + 1) * (n + 1);
  m_pPatchVertices = VirtualGPU::CreateVertexBuffer(m_uPatchVertexCount * 4, 0);
  if (m_pPatchVertices) {
    if (auto* p = static_cast<uint8_t*>(m_pPatchVertices->Lock(0, 0, m_uPatchVertexCount * 4))) {
      for (uint32_t i = 0; i <= n; ++i) {
        for (uint32_t j = 0; j <= n; ++j) {
          // Row-major order with n + 1 vertices a row, the same numbering BuildLevelStrip uses for
          // its indices.
          uint8_t* v = p + 4 * (i * (n + 1) + j);
          v[0] = static_cast<uint8_t>(j);
          v[1] = static_cast<uint8_t>(i);
          // Scales the cell position to 0..32 whatever the patch size: steps of 4 with 8 cells,
          // steps of 2 with 16. Both divide evenly, so nothing is lost in the byte.
          v[2] = static_cast<uint8_t>(32 * j / n);
          v[3] = static_cast<uint8_t>(32 * i / n);
        }
      }
      m_pPatchVertices->Unlock();
    }
  }
  m_uLevelCount = LevelCount(n);
  // Five is the length of the level arrays, and a 16-cell patch fills them exactly.
  for (uint32_t k = 0; k < m_uLevelCount && k < 5; ++k) {
    const uint32_t uCount = LevelStripCount(n, k);
    m_auLevelIndexCount[k] = uCount;
    m_apLevelIndices[k] = VirtualGPU::CreateIndexBuffer(0, uCount * 2);
    if (!m_apLevelIndices[k]) continue;
    if (auto* p = static_cast<uint16_t*>(m_apLevelIndices[k]->Lock())) {
      BuildLevelStrip(n, k, p, uCount);
      m_apLevelIndices[k]->Unlock();
    }
  }
  if (IDirect3DDevice9* pDevice = QxSystemGetDevice()) {
    // Two elements in separate streams, each of the four-unsigned-byte type, the layout in which
    // both the patch vertices and the instances are written.
    const D3DVERTEXELEMENT9 aElements[] = {{0, 0, 5, 0, 0, 0}, {1, 0, 5, 0, 5, 0}, D3DDECL_END()};
    if (pDevice->CreateVertexDeclaration(aElements, &m_pDeclaration) != D3D_OK) m_pDeclaration = nullptr;
    if (m_pDeclaration)
      for (uint32_t uId : kShaderIds) QxShaderSetVertexDeclaration(uId, m_pDeclaration);
  }
  for (auto& row : m_apCommands)
    for (auto*& p : row) VirtualGPU::CreateCommandBuffer(0x20000, &p, "MapMesh");
}

// Sorts every block's tiles by texture pack, so that the tiles of one block and pack lie together
// and can be described by a count and an offset.
void COrv7MapMesh::BuildInstances() {
  // Cleared before the early return, so a map without tiles does not keep the previous map's
  // groups.
  std::memset(m_aGroup, 0, sizeof(m_aGroup));
  const uint32_t t2 = m_uTilesPerSide * m_uTilesPerSide;
  if (!m_pTileWords || m_uTileBlocks == 0) return;
  m_uInstanceBytes = m_uTileBlocks * t2 * kMaxPacks * 4;
  m_pInstances = VirtualGPU::CreateVertexBuffer(m_uInstanceBytes, 0);
  uint8_t* p = m_pInstances ? static_cast<uint8_t*>(m_pInstances->Lock(0, 0, m_uInstanceBytes)) : nullptr;
  const uint32_t uPacks = m_uPackCount;
  for (uint32_t b = 0; b < m_uTileBlocks; ++b) {
    for (uint32_t j = 0; j < m_uTilesPerSide; ++j) {
      for (uint32_t k = 0; k < m_uTilesPerSide; ++k) {
        // The low byte is the tile's number in the atlas, the high byte its pack.
        const uint32_t w = ReadU16(m_pTileWords + 2 * (b * t2 + j * m_uTilesPerSide + k));
        const uint32_t g = w >> 8;
        // A pack the map does not have gives no instance.
        if (g >= kMaxPacks || g >= uPacks) continue;
        SMapInstanceGroup& grp = m_aGroup[b][g];
        // Each pair of block and pack owns room for a full block of tiles, so a group cannot run
        // into the next. With 64 tiles a block, the third tile of block 1 in pack 2 gets slot 128
        // + 1024 + 2 = 1154, and its group starts at byte 1152 * 4 = 4608.
        const uint32_t uSlot = g * t2 + kMaxPacks * b * t2 + grp.uCount;
        if (grp.uCount == 0) grp.uOffset = uSlot * 4;
        ++grp.uCount;
        // Groups are counted even when the buffer could not be locked; only the instance bytes are
        // skipped.
        if (p) {
          const uint32_t uTile = w & 0xFF;
          uint8_t* v = p + 4 * uSlot;
          v[0] = static_cast<uint8_t>(k);
          v[1] = static_cast<uint8_t>(j);
          // Column and row in the atlas: tile 9 with 7 tiles a row lands in column 2, row 1.
          v[2] = static_cast<uint8_t>(uTile % m_uTilesPerRow);
          v[3] = static_cast<uint8_t>(uTile / m_uTilesPerRow);
        }
      }
    }
  }
  if (p) m_pInstances->Unlock();
}

// Every pointer is nulled after it is destroyed, so a second call, as from the destructor after
// Release, finds nothing left to free.
void COrv7MapMesh::ReleaseGpuData() {
  VirtualGPU::DestroyVertexBuffer(m_pPatchVertices);
  m_pPatchVertices = nullptr;
  for (auto*& p : m_apLevelIndices) {
    VirtualGPU::DestroyIndexBuffer(p);
    p = nullptr;
  }
  std::memset(m_auLevelIndexCount, 0, sizeof(m_auLevelIndexCount));
  m_uLevelCount = 0;
  VirtualGPU::DestroyVertexBuffer(m_pInstances);
  m_pInstances = nullptr;
  m_uInstanceBytes = 0;
  if (m_pDeclaration) {
    // Shaders that still use this declaration are detached before it is released; one that has
    // since been given another declaration keeps it.
    for (uint32_t uId : kShaderIds)
      if (QxShaderGetVertexDeclaration(uId) == m_pDeclaration) QxShaderSetVertexDeclaration(uId, nullptr);
    m_pDeclaration->Release();
    m_pDeclaration = nullptr;
  }
  // A recorded buffer may still be queued for replay: wait for the render thread first.
  bool bAny = false;
  for (auto& row : m_apCommands)
    for (auto* p : row) bAny = bAny || p;
  if (bAny) QxDrawWaitIdle();
  for (auto& row : m_apCommands)
    for (auto*& p : row) {
      VirtualGPU::DestroyCommandBuffer(p);
      p = nullptr;
    }
}

// Reset comes last because the pack count it clears decides whether the texture group is released.
void COrv7MapMesh::Release() {
  ReleaseGpuData();
  if (g_ops.pfnReleaseGroup && m_uPackCount > 0) g_ops.pfnReleaseGroup(kTextureGroup);
  for (uint32_t i = 0; i < m_uDetailModels; ++i)
    if (g_ops.pfnReleaseModel) g_ops.pfnReleaseModel(kDetailModelBase + i);
  m_uDetailModels = 0;
  DestroyMapAreaTable();
  Reset();
}

const float* COrv7MapMesh::GetHeightBlockByNumber(uint32_t uNumber) const {
  // The bound also rejects numbers from the index bytes, so a grid cell naming a block the item
  // does not hold yields null.
  if (!m_pHeightBytes || uNumber >= m_uBlockCount) return nullptr;
  return reinterpret_cast<const float*>(m_pHeightBytes + static_cast<size_t>(uNumber) * kHeightBlockBytes);
}

const float* COrv7MapMesh::GetHeightBlock(uint32_t uGridIndex) const {
  if (!m_pHeightIndex || uGridIndex >= kGridSide * kGridSide) return nullptr;
  return GetHeightBlockByNumber(m_pHeightIndex[uGridIndex]);
}

int32_t COrv7MapMesh::GetTileRow(uint32_t uGridIndex) const {
  if (!m_pTileBlockIndex || uGridIndex >= kGridSide * kGridSide) return -1;
  const uint32_t r = m_pTileBlockIndex[uGridIndex];
  // A byte at or past the block count marks a cell without tiles: 255 gives -1, since at most 40
  // rows exist.
  return r < m_uTileBlocks ? static_cast<int32_t>(r) : -1;
}

// A valid pair without tiles still returns a group, with a count of 0; null means only that an
// argument is out of range.
const SMapInstanceGroup* COrv7MapMesh::GetGroup(uint32_t uTileRow, uint32_t uPack) const {
  if (uTileRow >= m_uTileBlocks || uPack >= kMaxPacks) return nullptr;
  return &m_aGroup[uTileRow][uPack];
}

void COrv7MapMesh::Update(float fStep, float fFirstSpeed, float fSecondSpeed) {
  COrv7MapSet* pSet = COrv7MapSet::GetInstance();
  if (pSet) {
    const ORV::COrv7ObjManager* pObjects = ORV::CurrentObjManager();
    const float* pAltitude = pObjects ? MapWorld().pfnPlaneAltitude(pObjects->GetPlayerObj()) : nullptr;
    if (pAltitude) pSet->BlendByAltitude(*pAltitude);
  }
  // A step of 1/30 makes this about 1, so the speeds are distances per such step.
  const float k = fStep * kScrollRate;
  // The heading is read in degrees after the altitude blend has run on the same set. Without a set
  // it is 0 and only the first offset of each pair moves.
  const float th = pSet ? pSet->GetOceanBlock(1)[13] * kDegToRad : 0.0f;
  const float c = std::cos(th), s = std::sin(th);
  // The remainder keeps the sign of its input, so the offsets stay between -512 and 512 and can be
  // negative.
  m_afOceanScroll[0] = std::fmod(m_afOceanScroll[0] + c * fFirstSpeed * k, 512.0f);
  m_afOceanScroll[1] = std::fmod(m_afOceanScroll[1] + s * fFirstSpeed * k, 512.0f);
  m_afOceanScroll[2] = std::fmod(m_afOceanScroll[2] + c * fSecondSpeed * k, 512.0f);
  m_afOceanScroll[3] = std::fmod(m_afOceanScroll[3] + s * fSecondSpeed * k, 512.0f);
  MapAreaTable* pTable = GetMapAreaTable();
  if (!pTable || pTable->GetRecordCount() <= 0) return;
  for (int32_t n = 0; n < pTable->GetRecordCount(); ++n) {
    COrv7CollisionModel* pModel = pTable->GetAreaModel(n);
    // The first area without a model ends the pass; areas after it are not registered in this
    // step.
    if (!pModel) break;
    // Registered with the one-frame flag set, so the bodies have to be handed over again on every
    // Update.
    if (g_pfnFrameModelBody) g_pfnFrameModelBody(pModel, pTable->GetArea(n), 0, 4, 1, 1, 1);
  }
}
