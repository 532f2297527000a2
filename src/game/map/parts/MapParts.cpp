/*
 * Loads the map's parts from packages, fills their GPU buffers and runs the clip tasks over their
 * instances. Load turns the three data layouts into one record per part, then creates the buffers,
 * fills them and deals the instances out to the clip inputs; that order matters, since each stage
 * uses offsets or arrays made by the one before. KickClipTasks then submits the tasks and
 * WaitClipTasks joins them. The state object holds everything shared, and the clip streams point
 * straight into it, so whatever frees or rewrites its arrays must wait for the tasks first.
 */
#include "game/map/parts/MapParts.h"

#include <algorithm>
#include <cstring>

#include "core/FrameParity.h"
#include "core/JobManager.h"
#include "engine/frontend/QxFrontEnd.h"
#include "engine/frontend/QxTexture.h"
#include "engine/vgpu/ShaderTable.h"
#include "engine/vgpu/VirtualGPU.h"
#include "file/dpl/DplPackage.h"
#include "file/resource/ResourceManager.h"
#include "game/map/MPR.h"
#include "game/map/MapSet.h"
#include "game/map/parts/MapPartsState.h"
#include "physics/collision/CollisionModel.h"

using namespace MapPartData;

namespace {

// Progress of the geometry: 0 nothing usable, 1 buffers created, 2 filled and clip inputs ready.
// KickClipTasks does nothing unless it is 2. One value serves all COrv7MapParts objects.
int32_t g_nGeometryState = 0;

// A null result comes with size 0, so callers can divide or compare the size without a separate
// test. In layout 2 a missing header item thus gives zero parts.
const uint8_t* ItemOf(CDplPackage* p, uint32_t i, uint32_t* puSize) {
  *puSize = 0;
  if (!p) return nullptr;
  const uint8_t* d = static_cast<const uint8_t*>(p->GetItemData(i));
  if (d) *puSize = p->GetItemSize(i);
  return d;
}

uint32_t RoundUp4(uint32_t n) { return (n + 3u) & ~3u; }

// Element descriptions of the eight declarations: {stream, kind, divisor, per-vertex, size, 0}.
void BuildDeclarationDesc(int32_t nVariant, int32_t* pDesc) {
  // These variant bits are numbered differently from the header flags: extra is 2 here but 0x4
  // there, and no-colours is 4 here but 0x10 there.
  const bool bFirstPass = (nVariant & 1) != 0, bExtra = (nVariant & 2) != 0, bNoColours = (nVariant & 4) != 0;
  int32_t n = 0;
  auto add = [&](int32_t nStream, int32_t nKind, int32_t nDivisor, int32_t nPerVertex, int32_t nSize) {
    const int32_t a[6] = {nStream, nKind, nDivisor, nPerVertex, nSize, 0};
    std::memcpy(pDesc + 6 * n++, a, sizeof a);
  };
  add(1, 0, 4, 0, 16);
  if (!bFirstPass) add(2, 0, 4, 0, 16);
  add(bFirstPass ? 2 : 0, 0, 4, 1, 32);
  add(bFirstPass ? 0 : 3, 0, 4, 1, 32);
  // Optional streams take the next free number, so the extra stream moves down when colours are
  // absent: in variant 2 colours use 4 and extra 5, in variant 6 extra uses 4.
  int32_t nNext = bFirstPass ? 3 : 4;
  if (!bNoColours) add(nNext++, 1, 0, 1, 4);
  if (bExtra) add(nNext, 0, 0, 1, 8);
  // The terminator follows the last element. At most six elements are written, so it lands at
  // index 36 at the latest, inside the caller's 48 integers.
  pDesc[6 * n] = -1;
}

// Ends by resetting the whole struct, so no pointer to a destroyed buffer remains and the same
// struct can be filled again.
void DestroyGpu(MapPartsGpu* g) {
  using namespace VirtualGPU;
  DestroyVertexBuffer(g->pVertices);
  DestroyVertexBuffer(g->pInstanceSource);
  DestroyVertexBuffer(g->pColours);
  DestroyVertexBuffer(g->pExtra);
  for (int32_t f = 0; f < 2; ++f) {
    DestroyVertexBuffer(g->apInstanceRing[f]);
    DestroyVertexBuffer(g->apFadeRing[f]);
    DestroyVertexBuffer(g->apAllFadeRing[f]);
  }
  DestroyIndexBuffer(g->pIdentity);
  for (CDeclaration*& d : g->apDeclaration) {
    DestroyVertexDeclaration(d);
    d = nullptr;
  }
  *g = MapPartsGpu{};
}

// Owns the struct passed as pUser and deletes it. The device argument is ignored, which is why
// Release can also call this directly with null.
void ReleaseGpuCallback(IDirect3DDevice9*, void* pUser) {
  MapPartsGpu* g = static_cast<MapPartsGpu*>(pUser);
  DestroyGpu(g);
  delete g;
}

// Writes bytes at an offset of a buffer through a lock of that range.
void WriteBuffer(VirtualGPU::CVertexBuffer* pBuffer, uint64_t uOffset, const void* pData, uint64_t uSize) {
  if (!pBuffer || !pData || uSize == 0) return;
  // The narrowing to 32 bits keeps the value because Load refuses a map whose buffer totals go
  // past that range.
  void* p = pBuffer->Lock(0, static_cast<uint32_t>(uOffset), static_cast<uint32_t>(uSize));
  if (!p) return;
  std::memcpy(p, pData, uSize);
  pBuffer->Unlock();
}

}  // namespace

int32_t GetMapPartsGeometryState() { return g_nGeometryState; }
void SetMapPartsGeometryState(int32_t nState) { g_nGeometryState = nState; }

COrv7MapParts::COrv7MapParts() : m_pState(new MapPartsState()) {}

COrv7MapParts::~COrv7MapParts() {
  // The tasks work on arrays that FreeLoad is about to delete, so they have to finish first.
  WaitClipTasks();
  FreeLoad();
  DestroyGpu(&m_pState->gpu);
  delete m_pState;
}

int32_t COrv7MapParts::GetPartCount() const { return m_pState->nPartCount; }
int32_t COrv7MapParts::GetLayout() const { return m_pState->nLayout; }
// The pointer goes stale at the next Load or Release, which clear the record array.
const MapPartRecord* COrv7MapParts::GetRecord(int32_t n) const {
  return n >= 0 && n < m_pState->nPartCount ? &m_pState->aRecords[static_cast<size_t>(n)] : nullptr;
}

// Drops what a load made on the CPU side; GPU buffers, the parts key and the clip streams are not
// touched. Callers wait for the clip tasks beforehand.
void COrv7MapParts::FreeLoad() {
  MapPartsState& s = *m_pState;
  // The sphere arrays are owned through raw pointers, so they go before the records do. Item and
  // prebuilt pointers are borrowed from the packages and are merely forgotten.
  for (MapPartRecord& r : s.aRecords) delete[] r.pSpheres;
  s.aRecords.clear();
  s.apItems.clear();
  s.auItemSizes.clear();
  s.nPartCount = 0;
  s.aCandidates.clear();
  s.auCandidateWords.clear();
  s.abLeafMarks.clear();
  for (auto& c : s.aanCategory) c.clear();
  for (MapPartsFrameLists& f : s.aFrame) f = MapPartsFrameLists{};
  s.aOutput.clear();
  s.abInstanceSource.clear();
  s.pInstanceSource = nullptr;
  s.aMatrices.clear();
  s.aBatches.clear();
  s.aCounts.clear();
  for (auto& p : s.apPrebuilt) p = nullptr;
  for (auto& u : s.auPrebuiltSize) u = 0;
}

// Returns false for an empty part list or oversized totals, leaving the geometry state at 0. The
// package data must outlive the load: item pointers are kept for a later refill, and layout 2
// reads its instances directly from the package.
bool COrv7MapParts::Load(CDplPackage* pPartList, CDplPackage* pTextureList, const void* pMpr, uint32_t uMprSize,
                         CDplPackage* pFirstItem, uint32_t uPartsKey) {
  MapPartsState& s = *m_pState;
  WaitClipTasks();
  FreeLoad();
  // The clip streams may still point into the arrays just freed; state 0 keeps KickClipTasks away
  // from them until the rebuild is complete.
  g_nGeometryState = 0;
  s.uVertexSum = s.uInstanceSum = s.uRingSum = s.uColourSum = s.uExtraSum = 0;
  s.uInstanceCount = 0;
  // Stored before the early returns, so Release unloads the resource even after a failed load.
  s.uPartsKey = uPartsKey;
  ORV::CMPR& mpr = ORV::GetMapMpr();
  mpr.Reset();
  if (pMpr) mpr.SetData(pMpr, uMprSize);

  if (pTextureList) {
    const uint32_t n = pTextureList->GetItemCount();
    for (uint32_t i = 0; i < n; ++i) {
      CDplPackage* pSub = pTextureList->GetSubPackage(i);
      uint32_t uPack = 0, uData = 0;
      uint8_t* pPack = const_cast<uint8_t*>(ItemOf(pSub, 0, &uPack));
      uint8_t* pData = const_cast<uint8_t*>(ItemOf(pSub, 1, &uData));
      if (!pPack || !pData) continue;
      // The pack must be relocated before textures are made from it; a result other than 1 skips
      // this pack and the loop goes on.
      if (QxTextureRelocatePack(pPack, uPack, pData, uData) == 1) {
        QxTextureCreateFromPack(pPack, uPack, 0, 0, kTextureGroup, pData, uData);
        s.bTexturesMade = true;
      }
    }
  }

  const uint32_t uListItems = pPartList ? pPartList->GetItemCount() : 0;
  uint32_t uItem1Size = 0;
  const uint8_t* pItem1 = ItemOf(pPartList, 1, &uItem1Size);
  const int32_t nFirstCount = pFirstItem ? static_cast<int32_t>(pFirstItem->GetItemCount()) : -1;
  s.nLayout = ChooseLayout(nFirstCount, uListItems, pItem1, uItem1Size);
  if (uListItems == 0) return false;

  int32_t nParts = 0;
  if (s.nLayout == 0) {
    // Items come in pairs, the model at 2k and its geometry at 2k + 1. An odd last item is
    // ignored: 7 items give 3 parts.
    nParts = static_cast<int32_t>(uListItems / 2);
  } else if (s.nLayout == 1) {
    nParts = static_cast<int32_t>(uListItems);
  } else {
    for (uint32_t i = 0; i < 5; ++i) s.apPrebuilt[i] = ItemOf(pFirstItem, i, &s.auPrebuiltSize[i]);
    // One header per part, so 1480 bytes give 10 parts; a partial header at the end is dropped.
    nParts = static_cast<int32_t>(s.auPrebuiltSize[0] / kHeaderBytes);
  }
  s.nPartCount = nParts;
  s.aRecords.assign(static_cast<size_t>(nParts), MapPartRecord{});
  s.apItems.assign(static_cast<size_t>(nParts), nullptr);
  s.auItemSizes.assign(static_cast<size_t>(nParts), 0);

  // Layout 2's running offsets into its ready-made sub-items.
  uint64_t uAt1 = 0, uAt2 = 0, uAt3 = 0, uAt4 = 0;
  s.aCandidates.assign(static_cast<size_t>(nParts), MapPartCandidateBits{});
  uint64_t uWords = 0;
  for (int32_t k = 0; k < nParts; ++k) {
    MapPartRecord& r = s.aRecords[static_cast<size_t>(k)];
    const uint32_t uModelItem = s.nLayout == 0 ? 2u * static_cast<uint32_t>(k) : static_cast<uint32_t>(k);
    uint32_t uModelSize = 0;
    uint8_t* pModel = const_cast<uint8_t*>(ItemOf(pPartList, uModelItem, &uModelSize));
    r.pModel = pModel ? COrv7CollisionModel::Bind(pModel, uModelSize) : nullptr;

    const uint8_t* pHeader = nullptr;
    bool bFits = false;
    if (s.nLayout == 2) {
      pHeader = s.apPrebuilt[0] + kHeaderBytes * static_cast<size_t>(k);
      const ItemLayout l = LayoutFromHeader(pHeader);
      const uint64_t v = l.uVertices, i = l.uInstances;
      // The offsets are running sums over the parts so far. Once the instance or vertex sum passes
      // its sub-item's size, the parts after it fail the test as well.
      uAt1 += 16 * i;
      uAt2 += 32 * v;
      if (l.bColours) uAt3 += ArrayBytes(4, v, i);
      if (l.bExtra) uAt4 += ArrayBytes(8, v, i);
      bFits = uAt1 <= s.auPrebuiltSize[1] && uAt2 <= s.auPrebuiltSize[2] && (!l.bColours || uAt3 <= s.auPrebuiltSize[3]) &&
              (!l.bExtra || uAt4 <= s.auPrebuiltSize[4]) && (i == 0 || s.apPrebuilt[1]) &&
              (v == 0 || s.apPrebuilt[2]);
    } else {
      uint32_t uSize = 0;
      const uint8_t* pItem = s.nLayout == 0 ? ItemOf(pPartList, 2u * static_cast<uint32_t>(k) + 1, &uSize)
                                             : ItemOf(pFirstItem, static_cast<uint32_t>(k), &uSize);
      ItemLayout l;
      if (MeasureItem(pItem, uSize, &l)) {
        pHeader = pItem;
        bFits = true;
        s.apItems[static_cast<size_t>(k)] = pItem;
        s.auItemSizes[static_cast<size_t>(k)] = uSize;
      } else if (pItem && uSize >= kHeaderBytes) {
        // The header is whole although the arrays are not, so its flags and category are still
        // copied; the counts are zeroed below.
        pHeader = pItem;
      }
    }
    if (pHeader) std::memcpy(r.abHeader, pHeader, kHeaderBytes);
    if (!bFits) {
      // Data that does not fit its item: the part stays, empty, so part indices keep their places.
      r.bSkipped = 1;
      WriteU32(r.abHeader + kOffVertices, 0);
      WriteU32(r.abHeader + kOffInstances, 0);
      s.apItems[static_cast<size_t>(k)] = nullptr;
    }
    // Read from the copy, after the counts of a skipped part were zeroed, so such a part adds
    // nothing to the sums and is classed as single.
    r.uFlags = ReadU32(r.abHeader + kOffFlags);
    r.uVertices = ReadU32(r.abHeader + kOffVertices);
    r.uInstances = ReadU32(r.abHeader + kOffInstances);
    r.nRoundedVertices = static_cast<int32_t>(RoundUp4(r.uVertices));
    r.nDrawKind = ChooseDrawKind(r.uFlags, r.uInstances);
    r.nDrawBatchCount = 1;
    r.nDrawBatchSize = r.nDrawKind == kKindInstanced ? static_cast<int32_t>(r.uInstances) : 1;
    const uint64_t v = r.uVertices, i = r.uInstances;
    s.uInstanceSum += 16 * i;
    if (r.nDrawKind == kKindInstanced) s.uRingSum += 16 * i;
    // Plain products are enough here: the counts were either checked against the data size or set
    // to zero.
    if (!(r.uFlags & kFlagNoColours)) s.uColourSum += 4 * v * i;
    if (r.uFlags & kFlagExtra) s.uExtraSum += 8 * v * i;
    s.uVertexSum += 32 * v;
    s.uInstanceCount += r.uInstances;
    int32_t nFlag = 0;
    VirtualGPU::FindMapShader(r.uFlags, &r.nShader, &nFlag);
    r.nBit22 = (r.uFlags & kFlagBit22) ? 1 : 0;
    MapPartCandidateBits& c = s.aCandidates[static_cast<size_t>(k)];
    // One bit per instance, rounded up to whole words: 33 instances take 2 words.
    c.nWords = static_cast<int32_t>((i + 31) / 32);
    c.nInstances = static_cast<int32_t>(i);
    c.pModel = r.pModel;
    uWords += static_cast<uint64_t>(c.nWords);
    const uint32_t uCategory = r.abHeader[kOffCategory];
    // A part with a category of 8 or more keeps its record but appears in no category list.
    if (uCategory < 8) s.aanCategory[uCategory].push_back(k);
  }
  // Buffers are addressed by 32-bit offsets.
  if (s.uVertexSum > 0xFFFFFFFFu || s.uColourSum > 0xFFFFFFFFu || s.uExtraSum > 0xFFFFFFFFu ||
      s.uInstanceSum > 0x7FFFFFFFu) {
    // The instance limit of 0x7FFFFFFF bytes, at 16 bytes each, also holds the count to 134217727,
    // so instance indices fit the int32_t fields they are stored in.
    FreeLoad();
    return false;
  }

  s.abLeafMarks.assign(mpr.GetLeafCount(), 0);
  s.auCandidateWords.assign(static_cast<size_t>(uWords), 0);
  uint64_t uWord = 0;
  for (MapPartCandidateBits& c : s.aCandidates) {
    // The pointers lead into one shared array, so it is given its full size first; growing it
    // afterwards could move it.
    c.pWords = s.auCandidateWords.data() + uWord;
    uWord += static_cast<uint64_t>(c.nWords);
  }

  uint64_t uRounded = 0;
  // Must use the same rounding as nInstanceBase in FillGpuBuffers. Parts of 5 and 3 instances take
  // 8 + 4 = 12 output entries, starting at 0 and 8.
  for (const MapPartRecord& r : s.aRecords) uRounded += RoundUp4(r.uInstances);
  for (MapPartsFrameLists& f : s.aFrame) {
    for (int32_t c = 0; c < 8; ++c) f.aanCategory[c] = s.aanCategory[c];
    f.anOpaque.assign(static_cast<size_t>(nParts), 0);
    f.anSecond.assign(static_cast<size_t>(nParts), 0);
    f.anFirstStart.assign(static_cast<size_t>(nParts), 0);
    f.anSecondStart.assign(static_cast<size_t>(nParts), 0);
    // Sized for the case where all instances land in one list, so the lists need not grow during a
    // frame.
    f.anFirstList.assign(s.uInstanceCount, 0);
    f.anSecondList.assign(s.uInstanceCount, 0);
    f.anFirstParts.assign(s.aanCategory[0].size(), -1);
  }
  s.aOutput.assign(static_cast<size_t>(uRounded), MapPartVisibleEntry{});
  if (s.nLayout == 2) {
    s.pInstanceSource = s.apPrebuilt[1];
  } else {
    // Zeroed for now; FillGpuBuffers copies the instances in from the items.
    s.abInstanceSource.assign(static_cast<size_t>(s.uInstanceSum), 0);
    s.pInstanceSource = s.abInstanceSource.data();
  }
  s.aMatrices.assign(static_cast<size_t>(s.uInstanceCount), zylib::Matrix44{});

  CreateGpuBuffers();
  FillGpuBuffers();
  // Comes after the fill, which sets the sphere arrays, instance offsets and output bases that the
  // clip streams take their addresses from.
  PrepareClipTasks();
  g_nGeometryState = 2;
  return true;
}

void COrv7MapParts::CreateGpuBuffers() {
  using namespace VirtualGPU;
  MapPartsState& s = *m_pState;
  MapPartsGpu& g = s.gpu;
  // The identity buffer is made in every layout, so it serves as the sign that an earlier set
  // exists and has to be destroyed first.
  if (g.pIdentity) DestroyGpu(&g);
  if (s.nLayout == 2) {
    g.pVertices = CreateVertexBufferFromData(s.apPrebuilt[2], s.auPrebuiltSize[2]);
    if (s.uColourSum >= 1) g.pColours = CreateVertexBufferFromData(s.apPrebuilt[3], s.auPrebuiltSize[3]);
    if (s.uExtraSum >= 1) g.pExtra = CreateVertexBufferFromData(s.apPrebuilt[4], s.auPrebuiltSize[4]);
  } else {
    g.pVertices = CreateVertexBuffer(static_cast<uint32_t>(s.uVertexSum), 0);
    if (s.uColourSum >= 1) g.pColours = CreateVertexBuffer(static_cast<uint32_t>(s.uColourSum), 0);
    if (s.uExtraSum >= 1) g.pExtra = CreateVertexBuffer(static_cast<uint32_t>(s.uExtraSum), 0);
  }
  g.pInstanceSource = CreateVertexBuffer(static_cast<uint32_t>(s.uInstanceSum), 0);
  for (int32_t f = 0; f < 2; ++f) {
    // Room for the instanced parts, while the all-fade buffers below have room for the instances
    // of every part.
    g.apInstanceRing[f] = CreateVertexBuffer(static_cast<uint32_t>(s.uRingSum), 1);
    g.apFadeRing[f] = CreateVertexBuffer(static_cast<uint32_t>(s.uRingSum), 1);
    g.apAllFadeRing[f] = CreateVertexBuffer(static_cast<uint32_t>(s.uInstanceSum), 1);
  }
  g.pIdentity = CreateIndexBuffer(0, 131070);
  if (g.pIdentity) {
    if (uint16_t* p = static_cast<uint16_t*>(g.pIdentity->Lock())) {
      // Index k names vertex k, for 0 to 65534; 65535 indices of 2 bytes make the 131070 bytes
      // requested above.
      for (uint32_t k = 0; k < 65535; ++k) p[k] = static_cast<uint16_t>(k);
      g.pIdentity->Unlock();
    }
  }
  for (int32_t v = 0; v < 8; ++v) {
    int32_t anDesc[6 * 8] = {};
    BuildDeclarationDesc(v, anDesc);
    g.apDeclaration[v] = CreateVertexDeclaration(anDesc);
  }
  g_nGeometryState = 1;
}

// Walks the parts once, advancing a running offset per buffer. It can run again to refill
// recreated buffers, as long as the package items are still in memory. It waits for the clip tasks
// because it rewrites spheres and instances they read.
void COrv7MapParts::FillGpuBuffers() {
  MapPartsState& s = *m_pState;
  WaitClipTasks();
  MapPartsGpu& g = s.gpu;
  const bool bPrebuilt = s.nLayout == 2;
  uint8_t* pVertices = nullptr;
  // One lock covers the vertices of all parts. If it fails, the vertex writes are skipped but
  // offsets, matrices and spheres are still set.
  if (!bPrebuilt && g.pVertices && s.uVertexSum > 0)
    pVertices = static_cast<uint8_t*>(g.pVertices->Lock(0, 0, static_cast<uint32_t>(s.uVertexSum)));
  uint64_t uVertexAt = 0, uInstanceAt = 0, uColourAt = 0, uExtraAt = 0;
  uint32_t uGlobal = 0;
  int32_t nInstanceBase = 0;
  for (int32_t k = 0; k < s.nPartCount; ++k) {
    MapPartRecord& r = s.aRecords[static_cast<size_t>(k)];
    const uint64_t v = r.uVertices, n = r.uInstances;
    const uint8_t* pItem = s.apItems[static_cast<size_t>(k)];
    // Taken before the header fix-ups, which change the cull field alone, so these offsets stay
    // right for the item. For prebuilt data just its two flags are used.
    ItemLayout l = LayoutFromHeader(r.abHeader);
    r.uVertexOffset = static_cast<uint32_t>(uVertexAt);
    if (!bPrebuilt && pItem) {
      ApplyHeaderFixups(r.abHeader);
      if (pVertices) {
        uint8_t* pOut = pVertices + uVertexAt;
        for (uint64_t i = 0; i < v; ++i)
          PackVertex(pItem + l.uPositionsAt + 12 * i, pItem + l.uAttribAAt + 8 * i, pItem + l.uAttribBAt + 12 * i,
                     pOut + 32 * i);
        // Has to follow the packing, since it adjusts heights already in the output.
        ApplyVertexFixups(r.abHeader, pOut, r.uVertices);
      }
    }
    // Offsets are in bytes, first instances in instances. After a first part of 5 instances, the
    // second has byte offset 80 and first instance 5.
    r.auInstanceOffset[0] = static_cast<uint32_t>(uInstanceAt);
    r.auFirstInstance[0] = uGlobal;
    if (n > 0) {
      if (!bPrebuilt && pItem) std::memcpy(s.abInstanceSource.data() + uInstanceAt, pItem + l.uInstancesAt, 16 * n);
      // Uploads through pInstanceSource, which is the package data in layout 2 and the copy just
      // written in the others.
      WriteBuffer(g.pInstanceSource, uInstanceAt, s.pInstanceSource + uInstanceAt, 16 * n);
    }
    r.auColourOffset[0] = l.bColours ? static_cast<uint32_t>(uColourAt) : 0;
    r.auExtraOffset[0] = l.bExtra ? static_cast<uint32_t>(uExtraAt) : 0;
    if (!bPrebuilt && pItem) {
      if (l.bColours) WriteBuffer(g.pColours, uColourAt, pItem + l.uColoursAt, 4 * v * n);
      if (l.bExtra) WriteBuffer(g.pExtra, uExtraAt, pItem + l.uExtraAt, 8 * v * n);
    }
    if (l.bColours) uColourAt += 4 * v * n;
    if (l.bExtra) uExtraAt += 8 * v * n;
    r.nMatrixBase = static_cast<int32_t>(uGlobal);
    const uint8_t* pInst = s.pInstanceSource + uInstanceAt;
    // Kept across a refill: the clip streams point at them.
    if (!r.pSpheres && n > 0) r.pSpheres = new float[4 * n];
    for (uint64_t i = 0; i < n; ++i) {
      BuildMatrix(pInst + 16 * i, &s.aMatrices[uGlobal + i].row[0].x);
      BuildSphere(r.abHeader, pInst + 16 * i, r.pSpheres + 4 * i);
    }
    // A skipped part is forced to -1, because its header byte could still map to a class; code 0,
    // for one, gives 2.
    r.nDistanceClass = r.bSkipped ? -1 : DistanceClassFromCode(r.abHeader[kOffDistance]);
    r.nInstanceBase = nInstanceBase;
    nInstanceBase += static_cast<int32_t>(RoundUp4(r.uInstances));
    uGlobal += r.uInstances;
    uInstanceAt += 16 * n;
    uVertexAt += 32 * v;
  }
  if (pVertices) g.pVertices->Unlock();
}

// Destroys the buffers immediately on the calling thread. Records and item pointers stay, so
// CreateGpuBuffers and FillGpuBuffers can build the set again.
void COrv7MapParts::ReleaseGpuBuffers() { DestroyGpu(&m_pState->gpu); }

void COrv7MapParts::Release() {
  MapPartsState& s = *m_pState;
  WaitClipTasks();
  if (s.uPartsKey != 0) {
    // The borrowed pointers into this resource are not read again: FreeLoad below just clears
    // them.
    if (ORV::COrv7ResourceManager* pGroup = ORV::COrv7ResourceManager::GetMissionResourceGroup())
      pGroup->UnloadResource(s.uPartsKey, false);
    s.uPartsKey = 0;
  }
  g_nGeometryState = 0;
  if (s.bTexturesMade) QxTextureReleaseGroup(kTextureGroup);
  s.bTexturesMade = false;
  FreeLoad();
  // The render thread may still draw from the buffers: they go on its queue.
  MapPartsGpu* pGpu = new MapPartsGpu(s.gpu);
  // Ownership has passed to the heap copy. Without this reset, the destructor or the next
  // CreateGpuBuffers would destroy the same buffers a second time.
  s.gpu = MapPartsGpu{};
  // When the queue does not accept the entry, the buffers are destroyed here instead.
  if (!QxDrawQueueRelease(ReleaseGpuCallback, pGpu)) ReleaseGpuCallback(nullptr, pGpu);
  ORV::GetMapMpr().Reset();
}

// --- clip tasks ---

void COrv7MapParts::PrepareClipTasks() {
  MapPartsState& s = *m_pState;
  for (MapPartsClipInput& in : s.aClipInput) {
    for (ProcessHeapArray& a : in.aStream) a.Reserve(kMapPartClipBatchSize);
    in.nInstanceTotal = 0;
  }
  size_t uBatches = 0;
  // Must match the count computed per part below. The extra one takes the remainder, so an empty
  // part has one empty batch, and an exact multiple of the batch size ends with an empty one.
  for (const MapPartRecord& r : s.aRecords) uBatches += r.uInstances / kMapPartClipBatchSize + 1;
  // Both arrays get their final size before AddClipBatch, which hands addresses of their elements
  // to the streams.
  s.aBatches.assign(uBatches, MapPartClipBatch{});
  s.aCounts.assign(uBatches, MapPartClipCount{});
  s.nClipCursor = 0;
  s.nDroppedBatches = 0;
  int32_t nBatch = 0;
  for (int32_t k = 0; k < s.nPartCount; ++k) {
    MapPartRecord& r = s.aRecords[static_cast<size_t>(k)];
    const int32_t nCount = static_cast<int32_t>(r.uInstances / kMapPartClipBatchSize + 1);
    r.nClipBatchBase = nBatch;
    r.nClipBatchCount = nCount;
    for (int32_t b = 0; b < nCount; ++b, ++nBatch) {
      MapPartClipBatch& batch = s.aBatches[static_cast<size_t>(nBatch)];
      batch.nFirst = b * kMapPartClipBatchSize;
      batch.nDrawBatchCount = r.nDrawBatchCount;
      batch.nDrawBatchSize = 0;
      batch.nLastDrawBatchSize = r.nDrawBatchSize;
      AddClipBatch(nBatch, k);
    }
  }
}

// Gives one batch to a clip input, searching from the cursor so that consecutive batches spread
// over the tasks. The first input under the instance limit with a free element takes it.
void COrv7MapParts::AddClipBatch(int32_t nBatch, int32_t nPart) {
  MapPartsState& s = *m_pState;
  MapPartRecord& r = s.aRecords[static_cast<size_t>(nPart)];
  MapPartClipBatch& batch = s.aBatches[static_cast<size_t>(nBatch)];
  // The last batch of a part holds what is left, possibly 0 instances.
  const int32_t nInBatch = std::min<int32_t>(kMapPartClipBatchSize, static_cast<int32_t>(r.uInstances) - batch.nFirst);
  auto fits = [&](const MapPartsClipInput& in) {
    return in.nInstanceTotal + nInBatch < kMapPartClipBlockLimit &&
           in.aStream[0].GetCount() < in.aStream[0].GetCapacity();
  };
  int32_t nTake = -1;
  for (int32_t t = 0; t < COrv7MapParts::kClipTasks; ++t) {
    const int32_t i = (s.nClipCursor + t) % COrv7MapParts::kClipTasks;
    if (fits(s.aClipInput[i])) {
      nTake = i;
      break;
    }
  }
  if (nTake < 0) {
    // No block has room under the limit: the least-loaded one with a free element takes it.
    for (int32_t i = 0; i < COrv7MapParts::kClipTasks; ++i) {
      const MapPartsClipInput& in = s.aClipInput[i];
      // The instance limit is waived here, but the element capacity is not.
      if (in.aStream[0].GetCount() >= in.aStream[0].GetCapacity()) continue;
      if (nTake < 0 || in.nInstanceTotal < s.aClipInput[nTake].nInstanceTotal) nTake = i;
    }
    if (nTake < 0) {
      // With no free element anywhere the batch is counted as dropped and its instances are not
      // clipped.
      ++s.nDroppedBatches;
      return;
    }
  } else {
    s.nClipCursor = (nTake + 1) % COrv7MapParts::kClipTasks;
  }
  MapPartsClipInput& in = s.aClipInput[nTake];
  in.nInstanceTotal += nInBatch;
  const uint32_t uBytes = static_cast<uint32_t>(nInBatch) * 16;
  const size_t uFirst = static_cast<size_t>(batch.nFirst);
  const uint8_t* pInst = s.pInstanceSource + r.auInstanceOffset[0] + 16 * uFirst;
  // The six streams grow together, so element i of each belongs to the same batch and the count of
  // stream 0 stands for them all. A sphere is four floats, hence 16 bytes like an instance.
  in.aStream[0].Append(uBytes, r.pSpheres ? r.pSpheres + 4 * uFirst : nullptr);
  in.aStream[1].Append(uBytes, const_cast<uint8_t*>(pInst));
  in.aStream[2].Append(16, &r);
  in.aStream[3].Append(16, &batch);
  in.aStream[4].Append(uBytes, s.aOutput.data() + r.nInstanceBase + uFirst);
  in.aStream[5].Append(16, &s.aCounts[static_cast<size_t>(nBatch)]);
}

void COrv7MapParts::KickClipTasks() {
  MapPartsState& s = *m_pState;
  if (g_nGeometryState != 2) return;
  MapPartsClipContext& c = s.clipContext;
  const COrv7MapSet* pSet = COrv7MapSet::GetInstance();
  // Without a map set or block, the distances and width are 0, so the bands are empty and bAnyBand
  // stays 0.
  const float* o = pSet ? const_cast<COrv7MapSet*>(pSet)->GetOceanBlock(1) : nullptr;
  const float fWidth = o ? o[9] : 0.0f;
  c.bAnyBand = 0;
  for (int32_t k = 0; k < 8; ++k) {
    const float d = o ? o[k] : 0.0f;
    // A distance of 50 with a width of 10 gives the band 40 to 50. A band starting at or below 0
    // does not set bAnyBand.
    c.afLower[k] = d - fWidth;
    c.afUpper[k] = d;
    if (c.afLower[k] > 0.0f) c.bAnyBand = 1;
  }
  // Has to precede the reset of nSubmitted, which tells WaitClipTasks how many tasks to wait for.
  WaitClipTasks();
  s.nSubmitted = 0;
  for (int32_t i = 0; i < kClipTasks; ++i) {
    // Inputs without elements get no task. Tasks are taken in sequence, so the submitted ones are
    // exactly the first nSubmitted.
    if (s.aClipInput[i].aStream[0].GetCount() == 0) continue;
    COrv7MapPartsClipNarrowPhaseTask& t = s.aClipTask[s.nSubmitted];
    t.m_pContext = &c;
    t.m_pInput = &s.aClipInput[i];
    if (s.bRunInPlace) {
      // The same steps on the calling thread; Signal marks the task finished so that a later Wait
      // can return.
      t.Reset();
      t.Run();
      t.Signal();
    } else {
      // Successive tasks go to 0, 1, 2, 3 and then 0 again.
      JobManager::GetInstance()->GetTaskThreads().Submit(s.nSubmitted % 4, &t);
    }
    ++s.nSubmitted;
  }
}

void COrv7MapParts::WaitClipTasks() {
  MapPartsState& s = *m_pState;
  // nSubmitted is left as it is, so a repeated call waits on the same tasks again.
  for (int32_t i = 0; i < s.nSubmitted; ++i) s.aClipTask[i].Wait();
}

void COrv7MapPartsClipNarrowPhaseTask::Run() {
  if (!m_pInput) return;
  const int32_t n = m_pInput->aStream[0].GetCount();
  for (int32_t i = 0; i < n; ++i) RunElement(i);
}

// Turns an instance index within a part into a draw batch and an index inside it. With 3 batches
// of 10, index 25 gives batch 2 and 5.
void COrv7MapPartsClipNarrowPhaseTask::SplitInstanceIndex(int32_t nIndex, const MapPartClipBatch& b, int32_t* pBatch,
                                                          int32_t* pWithin) {
  const int32_t n = b.nDrawBatchCount, sz = b.nDrawBatchSize;
  // A size of 0, which PrepareClipTasks sets, ends here with batch 0 and the index unchanged, and
  // never reaches the division.
  if (n <= 1 || nIndex < sz || sz <= 0) {
    *pBatch = 0;
    *pWithin = nIndex;
    return;
  }
  // Indices past the regular batches stay in the last one, which may be larger: with 3 batches of
  // 10, index 37 gives batch 2 and 17.
  const int32_t k = std::min(nIndex / sz, n - 1);
  *pBatch = k;
  *pWithin = nIndex - k * sz;
}
