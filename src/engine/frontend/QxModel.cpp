/*
 * Runs the model module (its heap, its model table and draws by id) and turns a model block
 * between its file form and its relocated form in place. A block is checked as a whole before a
 * single word changes; relocating then makes its offsets self-relative and binds its textures, and
 * unrelocating by the last holder undoes this. A draw by id looks the model up and runs under the
 * manager's lock with the thread's draw layer. The cursor functions share one current model: set
 * it, prepare its materials, then step through its groups and items. Stepping uses the relocated
 * tables, so a block must be relocated first.
 */
#include "engine/frontend/QxModel.h"

#include <cstring>
#include <new>
#include <vector>

#include "core/RelOffset.h"
#include "engine/draw/EngineMemory.h"
#include "engine/draw/EngineSync.h"
#include "engine/frontend/ModelBinding.h"
#include "engine/frontend/QxDrawFlags.h"
#include "engine/frontend/QxShader.h"
#include "engine/frontend/QxTexture.h"
#include "engine/frontend/ModelInfoManager.h"
#include "engine/frontend/Qxd20Records.h"
#include "engine/system/TextureContext.h"
#include "engine/system/TextureStore.h"

using namespace QX::Model;
using QX::Texture::ITextureContext;

namespace {

// --- module ---
ModelInfoManager g_manager;
QX::EngineBlockHeap g_heap;
void* g_pHeapBlock = nullptr;
void* g_pStorage = nullptr;
bool g_bInitialized = false;
// Each thread draws with its own layer, 0 to 3, and starts at 0.
thread_local uint32_t t_nDrawLayer = 0;

// --- window-thread globals ---
Qxd20ModelHeader* g_pCurrent = nullptr;
uint32_t g_nDrawFlags = 0;
QxModelFlagMaskState g_mask{nullptr, 0};
QxModelMaterialCallback g_pfnMaterial = nullptr;
void* g_pMaterialUser = nullptr;
QxModelMeshCallback g_pfnMesh = nullptr;
uint32_t g_nMeshUser = 0;
QxModelOrderCallback g_pfnOrder = nullptr;

// Snapshot tables the models were prepared with, named by handle (index + 1).
struct SnapshotTable {
  // The caller's memory: only the pointer is kept, so the buffer must live as long as a model
  // prepared with it is drawn.
  uint8_t* pBuffer;
  uint32_t nBytes;
};
constexpr uint32_t kSnapshotTables = 16;
SnapshotTable g_aTables[kSnapshotTables] = {};
uint32_t g_nTable = 0;  // the table set last (handle), 0 none
// The slot the next new table takes; it goes round from 15 to 0.
uint32_t g_nNextTable = 0;
int32_t g_bTableEnabled = 0;
// Bit 31 of a slot's nApply marks a place in a snapshot table: bits 16 to 30 hold the table index,
// the low 16 bits the mesh index. Table handle 3 and mesh 5 give 0x80020005.
constexpr uint32_t kSnapshotTag = 0x80000000u;

constexpr size_t kHeaderSize = sizeof(Qxd20ModelHeader);
constexpr uint32_t kSnapshotSize = static_cast<uint32_t>(kQxShaderSnapshotSize);

// Both ends are exclusive: 0x20000000 itself is not in the range.
bool InPackRange(uint32_t nId) { return nId > 0x20000000u && nId < 0x30000000u; }

// Follows a self-relative word to its target, with nNeed as the bytes wanted there. A block that
// is not relocated gives null, because its words still hold block offsets and nBlockBytes is not
// set.
uint8_t* Resolve(Qxd20ModelHeader* h, const uint32_t* pWord, size_t nNeed) {
  if (!h || !h->nRelocated) return nullptr;
  const ORV::RelBlock b{reinterpret_cast<const uint8_t*>(h), h->nBlockBytes};
  return const_cast<uint8_t*>(ORV::RelTarget(b, pWord, ORV::RelReadS32(pWord), nNeed));
}

Qxd20MeshSlot* MeshTable(Qxd20ModelHeader* h) {
  return reinterpret_cast<Qxd20MeshSlot*>(Resolve(h, &h->nMeshTable, size_t{h->nMeshCount} * sizeof(Qxd20MeshSlot)));
}
Qxd20Item* ItemTable(Qxd20ModelHeader* h) {
  return reinterpret_cast<Qxd20Item*>(Resolve(h, &h->nItemTable, size_t{h->nItemCount} * sizeof(Qxd20Item)));
}
Qxd20Group* GroupTable(Qxd20ModelHeader* h) {
  return reinterpret_cast<Qxd20Group*>(Resolve(h, &h->nGroupTable, size_t{h->nGroupCount} * sizeof(Qxd20Group)));
}
Qxd20Material* SlotMaterial(Qxd20ModelHeader* h, Qxd20MeshSlot* s) {
  return reinterpret_cast<Qxd20Material*>(Resolve(h, &s->nMaterial, kQxd20MaterialHeaderSize));
}
// Bytes from p to the end of the block, the limit the parameter walkers take. p must lie inside
// the block, or the subtraction wraps.
size_t BytesFrom(Qxd20ModelHeader* h, const void* p) {
  return h->nBlockBytes - static_cast<size_t>(static_cast<const uint8_t*>(p) - reinterpret_cast<uint8_t*>(h));
}

// --- the block check ---

struct ParamRecord {
  size_t nAt;
  size_t nName;  // block offset of the name, 0 none
};
struct MaterialInfo {
  size_t nAt;
  std::vector<ParamRecord> params;
};
struct BlockLayout {
  size_t nMeshTable = 0, nItemTable = 0, nGroupTable = 0;
  std::vector<MaterialInfo> materials;  // distinct, in mesh order
};

// Checks a block in either form without writing to it and collects the offsets the relocation
// needs. Every header, table, material and parameter record claims its bytes in m_mark, so records
// that overlap are refused. The marks stay after a run, so one object serves one Run.
class BlockCheck {
public:
  BlockCheck(uint8_t* p, size_t n, bool bRelocated) : m_p(p), m_n(n), m_bRelocated(bRelocated), m_mark(n, 0) {}

  bool Run(BlockLayout* pOut) {
    auto* h = reinterpret_cast<Qxd20ModelHeader*>(m_p);
    // Claiming the header first keeps the tables and materials from lying over it.
    if (!Mark(0, kHeaderSize)) return false;
    if (!Table(&h->nMeshTable, h->nMeshCount, sizeof(Qxd20MeshSlot), &pOut->nMeshTable) ||
        !Table(&h->nItemTable, h->nItemCount, sizeof(Qxd20Item), &pOut->nItemTable) ||
        !Table(&h->nGroupTable, h->nGroupCount, sizeof(Qxd20Group), &pOut->nGroupTable))
      return false;
    auto* items = reinterpret_cast<Qxd20Item*>(m_p + pOut->nItemTable);
    // The cursor takes its mesh index from the items, so an item must name an existing mesh.
    for (uint32_t i = 0; i < h->nItemCount; ++i)
      if (items[i].nMesh >= h->nMeshCount) return false;
    auto* groups = reinterpret_cast<Qxd20Group*>(m_p + pOut->nGroupTable);
    // A group needs a valid first item, so a block with groups but no items is refused.
    for (uint32_t i = 0; i < h->nGroupCount; ++i)
      if (groups[i].nFirstItem >= h->nItemCount) return false;
    auto* slots = reinterpret_cast<Qxd20MeshSlot*>(m_p + pOut->nMeshTable);
    std::vector<size_t> seen;
    for (uint32_t i = 0; i < h->nMeshCount; ++i) {
      size_t m = 0;
      if (!Target(&slots[i].nMaterial, &m)) return false;
      bool bSeen = false;
      // Several slots may name one material. It is checked and listed once: claiming its bytes a
      // second time would fail, and relocation must bind its textures only once.
      for (size_t s : seen) bSeen = bSeen || s == m;
      if (bSeen) continue;
      seen.push_back(m);
      MaterialInfo info{m, {}};
      if (!Material(m, &info)) return false;
      pOut->materials.push_back(std::move(info));
    }
    return true;
  }

private:
  bool Mark(size_t nAt, size_t nLen) {
    // Comparing with the space left avoids an overflowing sum: in a block of 100 bytes, offset 96
    // with length 8 fails because 8 is more than 4. An empty range at the very end passes.
    if (nAt > m_n || nLen > m_n - nAt) return false;
    for (size_t i = nAt; i < nAt + nLen; ++i) {
      if (m_mark[i]) return false;
      m_mark[i] = 1;
    }
    return true;
  }
  // The block offset the word names (file form: block-relative; relocated: from the word).
  bool Target(const uint32_t* pWord, size_t* pOut) const {
    const size_t nWord = static_cast<size_t>(reinterpret_cast<const uint8_t*>(pWord) - m_p);
    // A word at offset 8 that names offset 64 holds 64 in file form and 56 once relocated.
    const int64_t t = m_bRelocated ? static_cast<int64_t>(nWord) + ORV::RelReadS32(pWord)
                                   : static_cast<int64_t>(ORV::RelReadU32(pWord));
    // The target must be a multiple of 4. The end of the block itself is allowed here, for an
    // empty table; Mark or the size tests refuse it for anything longer.
    if (t < 0 || static_cast<uint64_t>(t) > m_n || (t & 3) != 0) return false;
    *pOut = static_cast<size_t>(t);
    return true;
  }
  bool Table(const uint32_t* pWord, uint32_t nCount, size_t nRecord, size_t* pOut) {
    if (!Target(pWord, pOut)) return false;
    return Mark(*pOut, nCount * nRecord);
  }
  bool Material(size_t m, MaterialInfo* pInfo) {
    if (m > m_n || m_n - m < kQxd20MaterialHeaderSize) return false;
    const auto* pMaterial = reinterpret_cast<const Qxd20Material*>(m_p + m);
    const size_t nHead = kQxd20MaterialHeaderSize + size_t{pMaterial->nTextureCount} * sizeof(Qxd20TextureReference);
    if (!Mark(m, nHead)) return false;
    // The first parameter record follows the texture references directly, without an offset of its
    // own.
    size_t r = m + nHead;
    if (r == m_n) return true;  // no parameter chain
    for (;;) {
      // The record header must fit before its count, name and next fields are read.
      if (r > m_n || m_n - r < kQxd20ParameterHeaderSize) return false;
      const auto* rec = reinterpret_cast<const QxShaderMaterialParameter*>(m_p + r);
      // A count of 16 takes 64 bytes of values; any other count takes 16.
      const size_t nValues = rec->nCount == 16 ? 64 : 16;
      if (!Mark(r, kQxd20ParameterHeaderSize + nValues)) return false;
      ParamRecord pr{r, 0};
      if (rec->nName != 0) {
        // For a record at 200 with its name at 260, the file holds 260 and the relocated block 60,
        // counted from the record and not from the word.
        const uint64_t nName = m_bRelocated ? uint64_t{r} + rec->nName : uint64_t{rec->nName};
        // The name must come after its record's start: the relocated distance is unsigned, and 0
        // already means no name.
        if (nName <= r || nName >= m_n) return false;
        // The terminator must lie inside the block. Name bytes are not claimed, so records may
        // share a name.
        if (!std::memchr(m_p + nName, 0, m_n - static_cast<size_t>(nName))) return false;
        pr.nName = static_cast<size_t>(nName);
      }
      pInfo->params.push_back(pr);
      if (rec->nNext == 0) return true;
      // nNext counts from the start of this record. A step of at least the header size means the
      // walk moves forward and ends; a step that lands in this record's values is caught by Mark.
      if (rec->nNext < kQxd20ParameterHeaderSize) return false;
      r += rec->nNext;
    }
  }

  uint8_t* m_p;
  size_t m_n;
  bool m_bRelocated;
  std::vector<uint8_t> m_mark;
};

// The null, alignment and size tests come before the header is read. The upper limit keeps block
// offsets within a signed 32-bit word.
bool HeaderFits(const void* pBlock, size_t nSize) {
  return pBlock && (reinterpret_cast<uintptr_t>(pBlock) & 3) == 0 && nSize >= kHeaderSize && nSize <= 0x7FFFFFFFu &&
         IsQxd20Header(pBlock, nSize);
}

Qxd20TextureReference* Refs(uint8_t* p, const MaterialInfo& m) {
  return reinterpret_cast<Qxd20Material*>(p + m.nAt)->References();
}

IModelInfo* FindModel(uint32_t nId) {
  IModelInfo* p = nullptr;
  return g_manager.Find(nId, &p) == 0 ? p : nullptr;
}

// Runs f between Enter and Leave of the manager's lock. A return inside f leaves only f, so Leave
// still follows; f must not throw, because nothing else would release the lock.
template <class F>
void UnderLock(F&& f) {
  g_manager.Lock().Enter();
  f();
  g_manager.Lock().Leave();
}

// The same buffer with the same size keeps its handle. A new pair overwrites the next slot in
// turn, so at most 16 tables can be in use at once: the seventeenth takes handle 1 again.
uint32_t FindTable(uint8_t* pBuffer, uint32_t nBytes) {
  for (uint32_t i = 0; i < kSnapshotTables; ++i)
    if (g_aTables[i].pBuffer == pBuffer && g_aTables[i].nBytes == nBytes) return i + 1;
  const uint32_t n = g_nNextTable;
  g_nNextTable = (g_nNextTable + 1) % kSnapshotTables;
  g_aTables[n] = SnapshotTable{pBuffer, nBytes};
  return n + 1;
}

}  // namespace

// --- module and models ---

int32_t QxModelInitialize(uint32_t nHeapSize, uint32_t nCapacity) {
  // A second call shuts the module down first, so the old heap and storage are freed before new
  // ones are taken.
  if (g_bInitialized) QxModelFinalizeModule();
  auto& mem = QX::EngineMemory::Get();
  g_heap.Init(64);
  // With a size of 0 the heap gets no memory, and QxModelGetHeapInfo then reports zeros.
  if (nHeapSize) {
    g_pHeapBlock = mem.Allocate(nHeapSize, 64);
    if (!g_pHeapBlock) return 0;
    g_heap.Attach(g_pHeapBlock, nHeapSize);
  }
  const size_t nStorage = ModelInfoManager::RequiredSize(nCapacity);
  g_pStorage = mem.Allocate(nStorage, 16);
  if (!g_pStorage) {
    // Undoes the first allocation. The heap is detached before its block is freed, and
    // g_bInitialized stays false.
    g_heap.Attach(nullptr, 0);
    if (g_pHeapBlock) mem.Free(g_pHeapBlock);
    g_pHeapBlock = nullptr;
    return 0;
  }
  g_manager.Setup(g_pStorage, nCapacity);
  g_bInitialized = true;
  return 1;
}

void QxModelFinalize() { g_manager.Finalize(); }

int32_t QxModelFinalizeModule() {
  if (!g_bInitialized) return 1;
  // The models go first and the manager next, while the heap and the storage still exist; only
  // then are the two blocks freed.
  QxModelFinalize();
  g_manager.Teardown();
  auto& mem = QX::EngineMemory::Get();
  g_heap.Attach(nullptr, 0);
  if (g_pHeapBlock) mem.Free(g_pHeapBlock);
  if (g_pStorage) mem.Free(g_pStorage);
  g_pHeapBlock = g_pStorage = nullptr;
  g_bInitialized = false;
  return 1;
}

int32_t QxModelCreate(const void* pData, size_t nSize, uint32_t nId, uint32_t nOption) {
  // The result is 1 on S_OK, -3 on E_FAIL, -1 on E_OUTOFMEMORY and 0 for any other code.
  const HRESULT hr = g_manager.Create(pData, nSize, nId, nOption, nullptr);
  if (hr == 0) return 1;
  if (hr == E_FAIL) return -3;
  if (hr == E_OUTOFMEMORY) return -1;
  return 0;
}

int32_t QxModelRelease(uint32_t nId) {
  IModelInfo* p = FindModel(nId);
  if (!p) return 0;
  // Returns what Release returns; 0 also stands for an unknown id.
  int32_t n = 0;
  UnderLock([&] { n = p->Release(); });
  return n;
}

ModelInfoManager* QxModelGetModule() { return &g_manager; }
QX::EngineBlockHeap* QxModelGetHeap() { return &g_heap; }

int32_t QxModelGetHeapInfo(uint32_t* pRecord) {
  // The record must have room for three words.
  if (!pRecord) return 0;
  uint32_t f = 0, l = 0;
  if (g_pHeapBlock) g_heap.Statistics(&f, &l);
  pRecord[0] = f;
  pRecord[1] = l;
  pRecord[2] = g_pHeapBlock ? g_heap.GetUsableSize() : 0;
  return 1;
}

void QxModelSetThreadDrawLayer(uint32_t nLayer) {
  // A layer of 4 or more is ignored and the thread keeps the one it had.
  if (nLayer < 4) t_nDrawLayer = nLayer;
}
uint32_t QxModelGetThreadDrawLayer() { return t_nDrawLayer; }

// --- drawing ---

void QxModelDraw(uint32_t nId, const void* pNodeData) {
  IModelInfo* p = FindModel(nId);
  if (!p) return;
  ModelDrawKey k{0, 0, 0};
  UnderLock([&] { p->DrawPalette(pNodeData, t_nDrawLayer, &k); });
}

void QxModelDrawReturnKey(uint32_t nId, const void* pNodeData, uint64_t* pRecord) {
  IModelInfo* p = FindModel(nId);
  if (!p) return;
  // The 1 in the first word sets this call apart from a plain draw, which passes 0. The key is
  // read back from k after the draw; pRecord may be null, and the model is drawn all the same.
  ModelDrawKey k{1, 0, 0};
  UnderLock([&] { p->DrawPalette(pNodeData, t_nDrawLayer, &k); });
  if (pRecord) *pRecord = uint64_t{k.nLow} | (uint64_t{k.nHigh} << 32);
}

void QxModelDrawSorted(uint32_t nId, const void* pNodeData, const uint64_t* pRecord) {
  if (!pRecord) return;
  IModelInfo* p = FindModel(nId);
  if (!p) return;
  // Bit 0 of the low half is cleared and bit 1 set, so a record from QxModelDrawReturnKey is not
  // taken as another request for a key. A low half of 0x11 becomes 0x12; the high half passes
  // unchanged.
  ModelDrawKey k{(static_cast<uint32_t>(*pRecord) & ~1u) | 2u, static_cast<uint32_t>(*pRecord >> 32), 0};
  UnderLock([&] { p->DrawPalette(pNodeData, t_nDrawLayer, &k); });
}

void QxModelDrawLayer(uint32_t nId) {
  IModelInfo* p = FindModel(nId);
  if (!p) return;
  UnderLock([&] { p->Draw(t_nDrawLayer); });
}

namespace {
uint32_t FindModels(const uint32_t* pIds, uint32_t nCount, IModelInfo** apOut) {
  uint32_t n = 0;
  // Takes at most 8 ids, the size of the callers' arrays. Unknown ids are skipped and the rest
  // closed up: of three ids with the second unknown, two models come out in slots 0 and 1.
  for (uint32_t i = 0; pIds && i < nCount && i < 8; ++i)
    if (IModelInfo* p = FindModel(pIds[i])) apOut[n++] = p;
  return n;
}
}  // namespace

void QxModelDrawWithModels(uint32_t nId, const uint32_t* pIds, uint32_t nValue, uint32_t nCount) {
  IModelInfo* p = FindModel(nId);
  if (!p) return;
  IModelInfo* a[8] = {};
  const uint32_t n = FindModels(pIds, nCount, a);
  UnderLock([&] { p->DrawInstances(a, n, nValue, t_nDrawLayer); });
}

void QxModelDrawWithModelsEx(uint32_t nId, uint32_t nFirst, const uint32_t* pIds, uint32_t nSecond, uint32_t nCount) {
  IModelInfo* p = FindModel(nId);
  if (!p) return;
  IModelInfo* a[8] = {};
  const uint32_t n = FindModels(pIds, nCount, a);
  UnderLock([&] { p->DrawPaletteMorph(nFirst, a, n, nSecond, t_nDrawLayer); });
}

// --- relocation ---

int32_t QxModelRelocate(void* pBlock, size_t nSize, int32_t bBind) {
  if (!HeaderFits(pBlock, nSize)) return 0;
  auto* p = static_cast<uint8_t*>(pBlock);
  auto* h = static_cast<Qxd20ModelHeader*>(pBlock);
  if (h->nRelocationCount != 0) {
    // Already relocated: only a whole, checked block takes another holder.
    if (h->nRelocationCount == 0xFFFF || !h->nRelocated || h->nBlockBytes != nSize) return 0;
    BlockLayout layout;
    // The block may have changed since it was relocated, so it is checked again, now in relocated
    // form. A further holder only raises the count: nothing is bound again and bBind is not looked
    // at.
    if (!BlockCheck(p, nSize, true).Run(&layout)) return 0;
    ++h->nRelocationCount;
    return 1;
  }
  // A relocated flag without a holder contradicts itself, so the block is refused.
  if (h->nRelocated) return 0;
  BlockLayout layout;
  if (!BlockCheck(p, nSize, false).Run(&layout)) return 0;

  // Up to here nothing was written, so a refused block keeps its file form. From here on, places
  // come from the layout, because the words themselves change form.
  const ORV::RelBlock b{p, nSize};
  ORV::RelRelocate(b, &h->nMeshTable);
  ORV::RelRelocate(b, &h->nItemTable);
  ORV::RelRelocate(b, &h->nGroupTable);
  auto* slots = reinterpret_cast<Qxd20MeshSlot*>(p + layout.nMeshTable);
  for (uint32_t i = 0; i < h->nMeshCount; ++i) {
    // Each slot has its own word to convert, even where slots share a material.
    ORV::RelRelocate(b, &slots[i].nMaterial);
    slots[i].nKey = slots[i].nApply = 0;
  }
  h->nRelocated = 1;
  // Resolve needs both this size and the flag above.
  h->nBlockBytes = static_cast<uint32_t>(nSize);
  h->nSnapshotTable = 0;
  bool bFailed = false;
  for (const MaterialInfo& m : layout.materials) {
    Qxd20Material* pMaterial = reinterpret_cast<Qxd20Material*>(p + m.nAt);
    // Handles and bound bits are the engine's: whatever the loaded data holds there is dropped.
    pMaterial->nShader = 0;
    pMaterial->nFlags &= static_cast<uint16_t>(~kQxd20Bound);
    Qxd20TextureReference* r = Refs(p, m);
    for (uint32_t i = 0; i < pMaterial->nTextureCount; ++i) {
      r[i].nContext = 0;
      r[i].nFlags &= static_cast<uint16_t>(~kQxd20Bound);
    }
    for (const ParamRecord& pr : m.params) reinterpret_cast<QxShaderMaterialParameter*>(p + pr.nAt)->nParameter = 0;
    for (uint32_t i = 0; i < pMaterial->nTextureCount; ++i) {
      // Both branches release the reference that binding leaves, so the model does not keep its
      // textures alive. The exception is a lost-aware texture with bBind set, which is registered
      // before it is bound and keeps its reference until QxModelUnrelocate. Only without bBind
      // does a texture that cannot be bound count as a failure.
      if (bBind) {
        const bool bLost = r[i].nId == kLostAwareTextureId;
        if (bLost) RegisterLostAwareTexture(&r[i]);
        BindTextureReference(&r[i]);
        // The model holds no reference of its own except for the render texture.
        if (!bLost)
          if (ITextureContext* c = BoundTexture(&r[i])) c->Release();
      } else {
        ITextureContext* c = BindTextureReference(&r[i]);
        if (!c) bFailed = true;
        if (ITextureContext* pBound = BoundTexture(&r[i])) pBound->Release();
      }
    }
    for (const ParamRecord& pr : m.params)
      if (pr.nName) reinterpret_cast<QxShaderMaterialParameter*>(p + pr.nAt)->nName = static_cast<uint32_t>(pr.nName - pr.nAt);
  }
  h->nSnapshotBytes = uint32_t{h->nMeshCount} * kSnapshotSize;
  h->nRelocationCount = 1;
  // After a failed bind the result is 0, yet the block is relocated and has one holder, unlike the
  // earlier returns of 0, which leave it as it was.
  return bFailed ? 0 : 1;
}

int32_t QxModelUnrelocate(void* pBlock, size_t nSize) {
  if (!HeaderFits(pBlock, nSize)) return 0;
  auto* p = static_cast<uint8_t*>(pBlock);
  auto* h = static_cast<Qxd20ModelHeader*>(pBlock);
  if (h->nRelocationCount == 0 || !h->nRelocated || h->nBlockBytes != nSize) return 0;
  // Only the last holder converts the block back; the others just lower the count.
  if (h->nRelocationCount > 1) {
    --h->nRelocationCount;
    return 1;
  }
  BlockLayout layout;
  // The layout is taken while the words are still self-relative; the steps below work from its
  // offsets.
  if (!BlockCheck(p, nSize, true).Run(&layout)) return 0;
  const uint32_t nBase = QxTextureGetIdBase();
  for (const MaterialInfo& m : layout.materials) {
    Qxd20Material* pMaterial = reinterpret_cast<Qxd20Material*>(p + m.nAt);
    Qxd20TextureReference* r = Refs(p, m);
    for (uint32_t i = 0; i < pMaterial->nTextureCount; ++i) {
      // Unregistering comes before the bound test, so that the registry drops an unbound reference
      // too. Its result tells whether the model still holds a texture reference to give back.
      const bool bTracked = r[i].nId == kLostAwareTextureId && UnregisterLostAwareTexture(&r[i]);
      if (!(r[i].nFlags & kQxd20Bound)) continue;
      if (bTracked)
        if (ITextureContext* c = BoundTexture(&r[i])) c->Release();
      r[i].nFlags &= static_cast<uint16_t>(~kQxd20Bound);
      r[i].nContext = 0;
      // Only bound references get here, so the base is never taken off an id that was not bound.
      if (InPackRange(r[i].nId)) r[i].nId -= nBase;
    }
    for (const ParamRecord& pr : m.params)
      if (pr.nName) reinterpret_cast<QxShaderMaterialParameter*>(p + pr.nAt)->nName = static_cast<uint32_t>(pr.nName);
  }
  const ORV::RelBlock b{p, nSize};
  auto* slots = reinterpret_cast<Qxd20MeshSlot*>(p + layout.nMeshTable);
  for (uint32_t i = 0; i < h->nMeshCount; ++i) ORV::RelUnrelocate(b, &slots[i].nMaterial);
  ORV::RelUnrelocate(b, &h->nMeshTable);
  ORV::RelUnrelocate(b, &h->nItemTable);
  ORV::RelUnrelocate(b, &h->nGroupTable);
  // The cursor must not stay on a block whose tables no longer resolve.
  if (g_pCurrent == h) g_pCurrent = nullptr;
  h->nRelocationCount = 0;
  h->nRelocated = 0;
  h->nBlockBytes = 0;
  return 1;
}

void QxModelReplaceTexture(void* pBlock, uint32_t nOldId, uint32_t nNewId) {
  auto* h = static_cast<Qxd20ModelHeader*>(pBlock);
  if (!h || !h->nRelocated) return;
  ITextureContext* pNew = nullptr;
  // An unknown new id leaves the model unchanged.
  if (QxTextureLookup(nNewId, &pNew) != 0 || !pNew) return;
  const uint32_t nHandle = QX::Texture::TextureContextManager::Get().HandleOf(pNew);
  Qxd20MeshSlot* slots = MeshTable(h);
  if (!slots) return;
  // A material shared by several slots is visited more than once; later visits find the old id
  // already replaced.
  for (uint32_t i = 0; i < h->nMeshCount; ++i) {
    Qxd20Material* m = SlotMaterial(h, &slots[i]);
    if (!m) continue;
    const size_t nBytes = BytesFrom(h, m);
    // A material whose references would run past the end of the block is skipped.
    if (nBytes - kQxd20MaterialHeaderSize < size_t{m->nTextureCount} * sizeof(Qxd20TextureReference)) continue;
    Qxd20TextureReference* r = m->References();
    for (uint32_t k = 0; k < m->nTextureCount; ++k) {
      if (r[k].nId != nOldId) continue;
      r[k].nId = nNewId;
      r[k].nContext = nHandle;
      r[k].nFlags |= kQxd20Bound;
    }
  }
}

uint32_t QxModelComputeSnapshotSize(void* pBlock) {
  auto* h = static_cast<Qxd20ModelHeader*>(pBlock);
  if (!h) return 0;
  // The size is also stored in the header, where QxModelPrepareMaterials reads it.
  h->nSnapshotBytes = uint32_t{h->nMeshCount} * kSnapshotSize;
  return h->nSnapshotBytes;
}

uint32_t QxModelGetMeshCount(const void* pBlock) {
  return pBlock ? static_cast<const Qxd20ModelHeader*>(pBlock)->nMeshCount : 0;
}

Qxd20Material* QxModelGetMesh(void* pBlock, uint32_t nIndex) {
  auto* h = static_cast<Qxd20ModelHeader*>(pBlock);
  if (!h || nIndex >= h->nMeshCount) return nullptr;
  Qxd20MeshSlot* slots = MeshTable(h);
  return slots ? SlotMaterial(h, &slots[nIndex]) : nullptr;
}

uint32_t QxModelGetTextureCount(const Qxd20Material* m) { return m ? m->nTextureCount : 0; }
Qxd20TextureReference* QxModelGetFirstTexture(Qxd20Material* m) { return m ? m->References() : nullptr; }
Qxd20TextureReference* QxModelGetTexture(Qxd20Material* m, uint32_t nIndex) {
  return m && nIndex < m->nTextureCount ? m->References() + nIndex : nullptr;
}

QxShaderMaterialParameter* QxModelGetFirstMaterialParam(Qxd20Material* m, size_t nBytes) {
  return FirstMaterialParameter(m, nBytes);
}
QxShaderMaterialParameter* QxModelGetNextMaterialParam(QxShaderMaterialParameter* r, size_t nBytes) {
  return NextMaterialParameter(r, nBytes);
}
QxShaderMaterialParameter* QxModelGetMaterialParam(Qxd20Material* m, size_t nBytes, uint32_t n) {
  QxShaderMaterialParameter* r = FirstMaterialParameter(m, nBytes);
  // nBytes counts from the material, so the part before the first record is taken off. Each step
  // then takes off nNext, which keeps the limit at the same end of the block. An index past the
  // last record gives null.
  size_t nLeft = r ? nBytes - static_cast<size_t>(reinterpret_cast<uint8_t*>(r) - reinterpret_cast<uint8_t*>(m)) : 0;
  for (uint32_t i = 0; r && i < n; ++i) {
    QxShaderMaterialParameter* pNext = NextMaterialParameter(r, nLeft);
    if (pNext) nLeft -= r->nNext;
    r = pNext;
  }
  return r;
}

// --- cursor and preparation ---

void QxModelSetCurrent(void* pBlock) { g_pCurrent = static_cast<Qxd20ModelHeader*>(pBlock); }
void* QxModelGetCurrent() { return g_pCurrent; }

Qxd20MeshSlot* QxModelGetCurrentMesh() {
  Qxd20ModelHeader* h = g_pCurrent;
  // The index can be out of range, for instance 0 in a model without meshes.
  if (!h || h->nCurrentMesh >= h->nMeshCount) return nullptr;
  Qxd20MeshSlot* slots = MeshTable(h);
  if (!slots) return nullptr;
  Qxd20MeshSlot* s = &slots[h->nCurrentMesh];
  return SlotMaterial(h, s) ? s : nullptr;
}

Qxd20Material* QxModelGetItemMesh(uint32_t nItem) {
  Qxd20ModelHeader* h = g_pCurrent;
  if (!h || nItem >= h->nItemCount) return nullptr;
  Qxd20Item* items = ItemTable(h);
  return items ? QxModelGetMesh(h, items[nItem].nMesh) : nullptr;
}

void QxModelPrepareMaterials() {
  Qxd20ModelHeader* h = g_pCurrent;
  if (!h) return;
  h->nCurrentMesh = h->nCurrentItem = h->nCurrentGroup = 0;
  Qxd20MeshSlot* slots = MeshTable(h);
  if (!slots) return;
  for (uint32_t i = 0; i < h->nMeshCount; ++i) {
    Qxd20MeshSlot& s = slots[i];
    Qxd20Material* m = SlotMaterial(h, &s);
    // Each slot picks its own mask, which must be selected before the key is masked below.
    QxModelSelectFlagMask(s.nMaskSelector);
    // Render flags set for the whole draw win over the material's shader id; only that id goes
    // through the flag override.
    uint32_t nKey = QxDrawHasRenderFlags() ? static_cast<uint32_t>(QxDrawGetCurrentRenderFlags())
                                           : QxDrawApplyFlagOverride(m ? m->nShaderId : 0);
    nKey &= QxModelGetFlagMask();
    QxShaderApplyRecord* a = QxShaderFindApply(nKey);
    if (!a) {
      // The slot stores the key of the record really used, so a missing record shows as the
      // fallback key.
      nKey = kQxShaderNoRecordKey;
      a = QxShaderFindApply(kQxShaderNoRecordKey);
    }
    s.nKey = nKey;
    s.nApply = QxShaderApplyHandle(a);
  }
  if (g_bTableEnabled) {
    // A model keeps the table of its first preparation, even if another is set later, until
    // QxModelClearMaterialTable.
    if (!h->nSnapshotTable) {
      if (!QxModelGetMaterialTable(h->nSnapshotBytes)) {
        // Without a large enough table the preparation is given up, and the caller can tell by the
        // current model being null.
        g_pCurrent = nullptr;
        QxModelSelectFlagMask(0);
        return;
      }
      h->nSnapshotTable = g_nTable;
    }
    const SnapshotTable* t = h->nSnapshotTable <= kSnapshotTables ? &g_aTables[h->nSnapshotTable - 1] : nullptr;
    for (uint32_t i = 0; t && i < h->nMeshCount; ++i) {
      // Meshes beyond the end of the buffer keep the record found in the first pass.
      if (size_t{i + 1} * kSnapshotSize > t->nBytes) break;
      Qxd20MeshSlot& s = slots[i];
      if (Qxd20Material* m = SlotMaterial(h, &s)) {
        if (QxShaderMaterialParameter* c = FirstMaterialParameter(m, BytesFrom(h, m)))
          QxShaderApplyMaterialConstants(c, BytesFrom(h, c));
      }
      uint8_t* d = t->pBuffer + size_t{i} * kSnapshotSize;
      // The source is looked up through s.nApply, so the snapshot must be made before the next
      // line points nApply at the table.
      QxShaderSnapshotApply(d, QxModelGetMeshApply(&s));
      s.nApply = kSnapshotTag | ((h->nSnapshotTable - 1) << 16) | i;
      if (h->nMeshCount == 1) reinterpret_cast<QxShaderApplyRecord*>(d)->nFlags |= 4;
    }
  }
  // The selection is shared state and goes back to entry 0, as on the early return above.
  QxModelSelectFlagMask(0);
}

QxShaderApplyRecord* QxModelGetMeshApply(const Qxd20MeshSlot* s) {
  if (!s) return nullptr;
  if (!(s->nApply & kSnapshotTag)) return QxShaderApplyFromHandle(s->nApply);
  // Undoes the packing of QxModelPrepareMaterials: 0x80020005 gives table index 2 and mesh 5. Both
  // are tested against the table as it is now, so a place it does not cover gives null.
  const uint32_t nTable = (s->nApply >> 16) & 0x7FFF, nMesh = s->nApply & 0xFFFF;
  if (nTable >= kSnapshotTables) return nullptr;
  const SnapshotTable& t = g_aTables[nTable];
  if (!t.pBuffer || size_t{nMesh + 1} * kSnapshotSize > t.nBytes) return nullptr;
  return reinterpret_cast<QxShaderApplyRecord*>(t.pBuffer + size_t{nMesh} * kSnapshotSize);
}

void QxModelNextGroup() {
  Qxd20ModelHeader* h = g_pCurrent;
  // On the last group the cursor stays where it is.
  if (!h || h->nCurrentGroup + 1 >= h->nGroupCount) return;
  Qxd20Group* g = GroupTable(h);
  Qxd20Item* items = ItemTable(h);
  if (!g || !items) return;
  ++h->nCurrentGroup;
  h->nCurrentItem = g[h->nCurrentGroup].nFirstItem;
  if (h->nCurrentItem < h->nItemCount) h->nCurrentMesh = items[h->nCurrentItem].nMesh;
}

void QxModelNextMaterial() {
  Qxd20ModelHeader* h = g_pCurrent;
  // Steps over all items of the model in order; the group index does not follow when a group's
  // items end.
  if (!h || h->nCurrentItem + 1 >= h->nItemCount) return;
  Qxd20Item* items = ItemTable(h);
  if (!items) return;
  ++h->nCurrentItem;
  h->nCurrentMesh = items[h->nCurrentItem].nMesh;
}

void QxModelClearMaterialTable() {
  if (g_pCurrent) g_pCurrent->nSnapshotTable = 0;
}

void QxModelSetMaterialTable(void* pBuffer, uint32_t nBytes) {
  // A null buffer leaves no table set. Models already prepared keep their own handle.
  g_nTable = pBuffer ? FindTable(static_cast<uint8_t*>(pBuffer), nBytes) : 0;
}

void QxModelEnableMaterialTable(int32_t bEnable) { g_bTableEnabled = bEnable; }

void* QxModelGetMaterialTable(uint32_t nBytesNeeded) {
  if (!g_nTable) return nullptr;
  const SnapshotTable& t = g_aTables[g_nTable - 1];
  // The buffer must be larger than the need: with 4096 bytes, a need of 4095 succeeds and 4096
  // gives null.
  return nBytesNeeded < t.nBytes ? t.pBuffer : nullptr;
}

void QxModelSetFlagMaskTable(const uint32_t* pMasks) {
  // Only the pointer is kept. The table must outlive its use and have an entry for each mask
  // selector in the mesh slots, as the index is not tested.
  g_mask.pMasks = pMasks;
  g_mask.nSelected = 0;
}
void QxModelSelectFlagMask(uint32_t nIndex) { g_mask.nSelected = nIndex; }
// Without a table all bits are set, so masking leaves a key unchanged.
uint32_t QxModelGetFlagMask() { return g_mask.pMasks ? g_mask.pMasks[g_mask.nSelected] : 0xFFFFFFFFu; }
QxModelFlagMaskState* QxModelGetFlagMaskState() { return &g_mask; }
void QxModelSetDrawFlags(uint32_t nFlags) { g_nDrawFlags = nFlags; }
uint32_t QxModelGetDrawFlags() { return g_nDrawFlags; }

int32_t QxModelTestMesh(const void* pMesh) {
  if (!pMesh) return 0;
  const uint32_t nMesh = ORV::RelReadU32(pMesh);
  // The tests go in the order 0x2, 0x1, 0x8, 0x4 and the first bit set decides alone. With 0x2, a
  // mesh word of 5 passes because it is odd; with 0x8, a word of 3 fails because its low two bits
  // are not 1, and with 0x4 it passes. With none of the four, every mesh passes.
  const uint32_t f = g_nDrawFlags & 0xFF;
  if (f & 0x2) return (nMesh & 1) ? 1 : 0;
  if (f & 0x1) return (nMesh & 1) ? 0 : 1;
  if (f & 0x8) return (nMesh & 3) == 1 ? 1 : 0;
  if (f & 0x4) return (nMesh & 3) == 1 ? 0 : 1;
  return 1;
}

void QxModelSetMaterialCallback(QxModelMaterialCallback pfn, void* pUser) {
  g_pfnMaterial = pfn;
  g_pMaterialUser = pUser;
}
void QxModelGetMaterialCallback(QxModelMaterialCallback* ppfn, void** ppUser) {
  // Either output may be null if the caller wants only the other.
  if (ppfn) *ppfn = g_pfnMaterial;
  if (ppUser) *ppUser = g_pMaterialUser;
}
void QxModelSetQxd10MeshCallback(QxModelMeshCallback pfn, uint32_t nUser) {
  g_pfnMesh = pfn;
  g_nMeshUser = nUser;
}
void QxModelGetQxd10MeshCallback(QxModelMeshCallback* ppfn, uint32_t* pUser) {
  if (ppfn) *ppfn = g_pfnMesh;
  if (pUser) *pUser = g_nMeshUser;
}
void QxModelSetOrderCallback(QxModelOrderCallback pfn) { g_pfnOrder = pfn; }
QxModelOrderCallback QxModelGetOrderCallback() { return g_pfnOrder; }
