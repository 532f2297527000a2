/*
 * Keeps textures by id in one memory block, counts references to them and registers them in groups
 * that can be released together. TextureImplement owns the block and splits it into group entries,
 * context blocks and id-map nodes; TextureContextManager builds contexts in the blocks and finds
 * them again through the map. Loading a pack makes or shares a context per entry with levels, and
 * the group entry then holds one reference that ReleaseEntry gives back. The last Release frees
 * the device texture and returns the block. The top sixteen ids bypass the map and live in fixed
 * slots inside the manager. Initialize must come before any load, and Finalize undoes it in
 * reverse order.
 */
#include "engine/system/TextureStore.h"

#include <algorithm>
#include <new>

#include "core/math/QxMath.h"
#include "engine/draw/EngineMemory.h"
#include "engine/system/QtxrPack.h"
#include "engine/system/TextureContextXenon.h"

namespace QX::Texture {

namespace {

// Ids from here to 0xFFFFFFFF are built in; their low four bits pick the slot, so 0xFFFFFFF3 is
// slot 3.
constexpr uint32_t kBuiltInFirst = 0xFFFFFFF0u;
// Bit in a group entry's packed word that says the entry owns a reference. ReleaseEntry drops a
// reference only when it is set.
constexpr uint32_t kHoldsReference = 0x100;
// Bytes one texture takes: a group entry, a context block and a map node. Initialize allocates
// this times the capacity and GetMemoryStatistics reports in the same unit, so all three parts
// must stay in the sum.
constexpr uint32_t kPerTexture = GroupTable::kEntrySize + kContextBlockSize + IdMap::kNodeSize;
static_assert(kPerTexture == 368, "one texture costs 368 bytes of the store");
static_assert(sizeof(TextureContextXenon) <= kContextBlockSize && sizeof(TextureContextMipMapXenon) <= kContextBlockSize &&
                  sizeof(TextureContextCubeMapXenon) <= kContextBlockSize &&
                  sizeof(TextureContextMipMapCubeMapXenon) <= kContextBlockSize &&
                  sizeof(TextureContextConcrete) <= kContextBlockSize,
              "every context fits a block");
static_assert(kContextBlockSize % 16 == 0, "blocks stay 16-byte aligned");

// Added by CreateFromPack to ids taken from a pack that lie in the relocatable range below.
std::atomic<uint32_t> g_nIdBase{0};
std::atomic<uint32_t> g_nRelocLow{0x10000000u};
std::atomic<uint32_t> g_nRelocHigh{0x80000000u};

// The variant for levels and cube flag, built in place.
TextureContextCommonXenon* Construct(void* p, uint32_t nLevels, uint32_t bCube, uint32_t nId, uint32_t nFormat,
                                     uint32_t w, uint32_t h, int32_t nRef) {
  // Only a level count of exactly 1 gives a single-level variant; any other value picks a mip-map
  // one. nRef becomes the starting reference count.
  if (!bCube && nLevels == 1) return new (p) TextureContextXenon(nId, nFormat, w, h, nRef);
  if (!bCube) return new (p) TextureContextMipMapXenon(nId, nFormat, w, h, nRef);
  if (nLevels == 1) return new (p) TextureContextCubeMapXenon(nId, nFormat, w, h, nRef);
  return new (p) TextureContextMipMapCubeMapXenon(nId, nFormat, w, h, nRef);
}

}  // namespace

uint32_t SetIdBase(uint32_t nBase) {
  g_nIdBase = nBase;
  return nBase;
}
uint32_t GetIdBase() { return g_nIdBase; }
void SetRelocatableIdRange(uint32_t nLow, uint32_t nHigh) {
  g_nRelocLow = nLow;
  g_nRelocHigh = nHigh;
}
// Both bounds are excluded: with the default range 0x10000001 is relocatable, 0x10000000 and
// 0x80000000 are not.
bool IsRelocatableId(uint32_t nId) { return nId > g_nRelocLow && nId < g_nRelocHigh; }

// --- contexts ---

int32_t TextureContext::Release() {
  // The count is dropped through the manager, which hands the store the id as well. At zero the
  // device texture goes first, while the object is still whole, and then the block is returned.
  // Callers may use the returned count but not the pointer once it is 0.
  TextureContextManager& m = TextureContextManager::Get();
  const int32_t n = m.DropReference(this, m_nId);
  if (n == 0) {
    ReleaseResources();
    m.ReturnContext(this);  // this is gone now
  }
  return n;
}
HRESULT TextureContext::GetId(uint32_t* pId) {
  if (pId) *pId = m_nId;
  return 0;
}
HRESULT TextureContext::GetSize(uint32_t* pWidth, uint32_t* pHeight) {
  if (pWidth) *pWidth = m_nWidth;
  if (pHeight) *pHeight = m_nHeight;
  return 0;
}
HRESULT TextureContext::GetFormat(uint32_t* pFormat) {
  if (pFormat) *pFormat = m_nFormat;
  return 0;
}
HRESULT TextureContext::Create(uint32_t nKind, const QtxrEntry* pEntry, int32_t bFileImage, uint32_t nExtra) {
  // The raw-image flag is set before the virtual call, so the variant's create method already sees
  // the right value.
  if (bFileImage) {
    m_bRawImage = 0;
    return CreateFromFileImage(nKind, pEntry, nExtra);
  }
  m_bRawImage = 1;
  return CreateFromRawImage(nKind, pEntry, nExtra);
}
HRESULT TextureContext::CreateFromPixels(const void* pData, uint32_t, uint32_t nExtra) {
  m_bRawImage = 1;
  return BuildFromPixels(pData, nExtra);
}

// --- the store ---

TextureContextManager& TextureContextManager::Get() {
  static TextureContextManager s_manager;
  return s_manager;
}

namespace {
// The store knows its blocks only as void pointers and reaches the reference counter inside a
// context through this function. The pointer has to be an ITextureContext pointer, as BuildContext
// returns.
std::atomic<int32_t>& CountOfContext(void* p) { return static_cast<TextureContext*>(static_cast<ITextureContext*>(p))->RefCount(); }

// Constructor arguments carried through the store's untyped callback argument; they live on the
// caller's stack for the length of that call.
struct BuildArgs {
  uint32_t nLevels, bCube, nId, nFormat, nWidth, nHeight;
  int32_t nRef;
};
// Called by the store with the block to build in. The result is converted to ITextureContext
// before it becomes a void pointer, because CountOfContext, AsNative and the lookups cast back
// from exactly that type.
void* BuildContext(void* pBlock, void* pArg) {
  const auto& a = *static_cast<const BuildArgs*>(pArg);
  return static_cast<ITextureContext*>(
      Construct(pBlock, a.nLevels, a.bCube, a.nId, a.nFormat, a.nWidth, a.nHeight, a.nRef));
}
TextureContextCommonXenon* AsNative(void* p) {
  return p ? static_cast<TextureContextCommonXenon*>(static_cast<ITextureContext*>(p)) : nullptr;
}
}  // namespace

// The slots hold a live placeholder from the start, so a built-in id can be looked up even before
// Setup.
TextureContextManager::TextureContextManager() : m_store(kContextBlockSize, &CountOfContext) {
  for (uint32_t i = 0; i < 16; ++i) new (Slot(i)) TextureContextConcrete();
}

bool TextureContextManager::IsBuiltIn(const void* p) const {
  const auto* b = static_cast<const unsigned char*>(p);
  return b >= m_aSlots && b < m_aSlots + sizeof(m_aSlots);
}

// Destroys the occupant through its virtual destructor and puts a placeholder back, so a slot is
// never left without an object. Device resources have to be released by the caller beforehand.
void TextureContextManager::ResetSlot(uint32_t n) {
  auto* p = static_cast<ITextureContext*>(static_cast<TextureContext*>(static_cast<void*>(Slot(n))));
  p->~ITextureContext();
  new (Slot(n)) TextureContextConcrete();
}

// The manager only borrows this memory; TextureImplement frees it after Teardown.
void TextureContextManager::Setup(void* pBlocks, void* pNodes, uint32_t nCapacity) {
  m_store.Setup(pBlocks, pNodes, nCapacity);
  m_bActive = 1;
}

void TextureContextManager::Teardown() {
  for (uint32_t i = 0; i < 16; ++i) {
    reinterpret_cast<TextureContext*>(Slot(i))->ReleaseResources();
    ResetSlot(i);
  }
  // The device-loss list is linked through the contexts themselves, so any still in the blocks
  // must leave it before the memory goes. This has to precede the store's Teardown, as the block
  // address and capacity are read from the store.
  if (uint8_t* pBlocks = m_store.GetBlocks())
    ForgetDeviceTextures(pBlocks, pBlocks + static_cast<size_t>(m_store.GetCapacity()) * kContextBlockSize);
  m_store.Teardown();
  m_bActive = 0;
}

// Turns a context into a 32-bit handle. Zero means null or a pointer that is neither in a slot nor
// in the store; the top bit marks a slot; otherwise it is the block index plus one, so block 2
// gives 3 and slot 2 gives 0x80000002.
uint32_t TextureContextManager::HandleOf(const ITextureContext* p) const {
  if (!p) return 0;
  const auto* b = reinterpret_cast<const unsigned char*>(static_cast<const TextureContext*>(p));
  if (IsBuiltIn(b)) return 0x80000000u | static_cast<uint32_t>((b - m_aSlots) / kContextBlockSize);
  if (!m_store.OwnsBlock(b)) return 0;
  return static_cast<uint32_t>((b - m_store.GetBlocks()) / kContextBlockSize) + 1;
}

// Reverses HandleOf: 3 becomes block 2, and a handle equal to the capacity is the last block. The
// range is what gets checked, so the caller must know that the context behind the handle is still
// alive.
ITextureContext* TextureContextManager::FromHandle(uint32_t h) {
  if (h == 0) return nullptr;
  if (h & 0x80000000u) {
    const uint32_t n = h & 0x7FFFFFFFu;
    return n < 16 ? reinterpret_cast<TextureContext*>(Slot(n)) : nullptr;
  }
  uint8_t* pBlocks = m_store.GetBlocks();
  if (!pBlocks || h > m_store.GetCapacity()) return nullptr;
  return reinterpret_cast<TextureContext*>(pBlocks + static_cast<size_t>(h - 1) * kContextBlockSize);
}

// Returns 0 when found and 1 when not, and takes no reference: the pointer is good only while
// somebody else holds one. A built-in id is always found.
int32_t TextureContextManager::Lookup(uint32_t nId, ITextureContext** ppOut) {
  ITextureContext* p = nId >= kBuiltInFirst ? reinterpret_cast<TextureContext*>(Slot(nId & 0xF))
                                            : static_cast<ITextureContext*>(m_store.Find(nId));
  if (ppOut) *ppOut = p;
  return p ? 0 : 1;
}

// As Lookup, but the caller owes a Release on success. For store ids, finding and counting are one
// store call, so the context cannot vanish between the two.
int32_t TextureContextManager::LookupReferenced(uint32_t nId, ITextureContext** ppOut) {
  ITextureContext* p = nullptr;
  if (nId >= kBuiltInFirst) {
    p = reinterpret_cast<TextureContext*>(Slot(nId & 0xF));
    p->AddRef();
  } else {
    p = static_cast<ITextureContext*>(m_store.FindReferenced(nId));
  }
  if (ppOut) *ppOut = p;
  return p ? 0 : 1;
}

// Store contexts are held for the draw, while built-in ones are handed out uncounted. pbHeld tells
// the caller whether a Release is due; it is false after a failed lookup too.
int32_t TextureContextManager::LookupForDraw(uint32_t nId, ITextureContext** ppOut, bool* pbHeld) {
  *pbHeld = nId < kBuiltInFirst;
  const int32_t r = *pbHeld ? LookupReferenced(nId, ppOut) : Lookup(nId, ppOut);
  if (r != 0) *pbHeld = false;
  return r;
}

TextureContextCommonXenon* TextureContextManager::CreateContext(uint32_t nId, uint32_t nFormat, uint32_t w, uint32_t h,
                                                                uint32_t nLevels, uint32_t bCube) {
  // A built-in id replaces the slot's occupant at the same address, whatever its reference count,
  // and becomes a single-level 2D context: nLevels and bCube have no effect here.
  if (nId >= kBuiltInFirst) {
    const uint32_t n = nId & 0xF;
    auto* pOld = reinterpret_cast<TextureContext*>(Slot(n));
    pOld->ReleaseResources();
    pOld->~TextureContext();
    return new (Slot(n)) TextureContextXenon(nId, nFormat, w, h);
  }
  // The new context starts with a count of 0; CreateContextReferenced passes 1 instead, so its
  // caller already owns a reference.
  BuildArgs a{nLevels, bCube, nId, nFormat, w, h, 0};
  return AsNative(m_store.Create(nId, &BuildContext, &a));
}

TextureContextCommonXenon* TextureContextManager::CreateContextReferenced(uint32_t nId, uint32_t nFormat, uint32_t w,
                                                                          uint32_t h, uint32_t nLevels, uint32_t bCube) {
  if (nId >= kBuiltInFirst) {
    TextureContextCommonXenon* p = CreateContext(nId, nFormat, w, h, nLevels, bCube);
    p->AddRef();
    return p;
  }
  BuildArgs a{nLevels, bCube, nId, nFormat, w, h, 1};
  return AsNative(m_store.Create(nId, &BuildContext, &a));
}

TextureContextCommonXenon* TextureContextManager::FindOrCreateReferenced(uint32_t nId, uint32_t nFormat, uint32_t w,
                                                                         uint32_t h, uint32_t nLevels, uint32_t bCube,
                                                                         bool* pbCreated) {
  if (pbCreated) *pbCreated = false;
  // Built-in ids are refused, since they do not live in the store; CreateEntryInGroup handles them
  // before it gets here.
  if (nId >= kBuiltInFirst) return nullptr;
  // The arguments matter only if the id is new. An existing context keeps its own format and size,
  // and pbCreated tells the caller whether an image still has to be loaded.
  BuildArgs a{nLevels, bCube, nId, nFormat, w, h, 1};
  return AsNative(m_store.FindOrCreate(nId, &BuildContext, &a, pbCreated));
}

// Swaps a context for a new one in the same block, possibly of another variant, so pointers other
// holders keep still point at it. The caller must hold a reference throughout.
TextureContextCommonXenon* TextureContextManager::RecreateInPlace(ITextureContext* pOld, uint32_t nId, uint32_t nFormat,
                                                          uint32_t w, uint32_t h, uint32_t nLevels, uint32_t bCube) {
  auto* pNative = static_cast<TextureContextCommonXenon*>(pOld);
  // Read before the destructor runs and given to the new object: with three holders the count is 3
  // before and after, and each Release still balances.
  const int32_t nRef = pNative->GetRefCount();
  pOld->ReleaseResources();
  void* pMemory = pNative;
  pNative->~TextureContextCommonXenon();
  TextureContextCommonXenon* p = Construct(pMemory, nLevels, bCube, nId, nFormat, w, h, nRef);
  // The map is given the interface pointer of the new object, the same type BuildContext returns.
  m_store.Reenter(nId, static_cast<ITextureContext*>(p));
  return p;
}

TextureContextCommonXenon* TextureContextManager::RecreateContext(uint32_t nId, uint32_t nFormat, uint32_t w,
                                                                  uint32_t h, uint32_t nLevels, uint32_t bCube) {
  if (nId >= kBuiltInFirst) return CreateContext(nId, nFormat, w, h, nLevels, bCube);
  // The reference taken here keeps the old context alive during the swap and carries over to the
  // new one, so the caller has to release it.
  auto* pOld = static_cast<ITextureContext*>(m_store.FindReferenced(nId));
  if (!pOld) return nullptr;
  return RecreateInPlace(pOld, nId, nFormat, w, h, nLevels, bCube);
}

int32_t TextureContextManager::DropReference(ITextureContext* pContext, uint32_t nId) {
  return m_store.DropReference(pContext, nId);
}

// Ends a context whose count reached zero. A slot gets its placeholder back; a store context
// leaves the id map, is destroyed and then gives up its block.
void TextureContextManager::ReturnContext(ITextureContext* pContext) {
  if (!pContext) return;
  auto* pBase = static_cast<TextureContext*>(pContext);
  if (IsBuiltIn(pBase)) {
    ResetSlot(static_cast<uint32_t>((reinterpret_cast<unsigned char*>(pBase) - m_aSlots) / kContextBlockSize));
    return;
  }
  // The id is read while the object still exists. The block goes back last, because from then on
  // the store may build another context in it.
  uint32_t nId = 0;
  pContext->GetId(&nId);
  m_store.Forget(pContext, nId);
  void* pBlock = static_cast<TextureContextCommonXenon*>(pContext);
  static_cast<TextureContextCommonXenon*>(pContext)->~TextureContextCommonXenon();
  m_store.GiveBack(pBlock);
}

// --- information objects ---

namespace {
// Gives null for a null pointer or a context that is not one of the Direct3D variants, so the
// result must be checked.
TextureContextCommonXenon* Native(ITextureContext* p) { return dynamic_cast<TextureContextCommonXenon*>(p); }
}  // namespace

int32_t TextureInfoUser::GetFormat() {
  uint32_t f = 0;
  if (!m_pContext || FAILED(m_pContext->GetFormat(&f))) return -1;
  return static_cast<int32_t>(f);
}
int32_t TextureInfoUser::GetWidth() {
  uint32_t w = 0;
  if (!m_pContext || FAILED(m_pContext->GetSize(&w, nullptr))) return -1;
  return static_cast<int32_t>(w);
}
int32_t TextureInfoUser::GetHeight() {
  uint32_t h = 0;
  if (!m_pContext || FAILED(m_pContext->GetSize(nullptr, &h))) return -1;
  return static_cast<int32_t>(h);
}
// Returns -1 without a context, 0 when the context has no device texture, and otherwise the count
// Direct3D reports.
int32_t TextureInfoUser::GetLevelCount() {
  if (!m_pContext) return -1;
  TextureContextCommonXenon* p = Native(m_pContext);
  IDirect3DBaseTexture9* t = p ? p->GetNativeTexture() : nullptr;
  return t ? static_cast<int32_t>(t->GetLevelCount()) : 0;
}
// The Direct3D contexts answer GetLevelAddress with E_NOTIMPL, so for them this gives -1 and a
// null address.
int32_t TextureInfoUser::GetLevelAddress(void** ppAddress) {
  if (!m_pContext) return -1;
  void* p = nullptr;
  if (SUCCEEDED(m_pContext->GetLevelAddress(0, 0, &p))) {
    if (ppAddress) *ppAddress = p;
    return 0;
  }
  if (ppAddress) *ppAddress = nullptr;
  return -1;
}
int32_t TextureInfoUser::GetMemoryKind() {
  void* p = nullptr;
  if (!m_pContext || FAILED(m_pContext->GetLevelAddress(0, 0, &p)) || !p) return -1;
  return QX::EngineMemory::Get().Owns(p) ? 0 : -1;  // nothing is physical on this platform
}

// --- the module ---

TextureImplement& TextureImplement::Get() {
  static TextureImplement s_module;
  return s_module;
}

HRESULT TextureImplement::GetMemorySize(uint32_t nBase, uint32_t nCapacity, uint32_t* pSize) {
  // Keeps the low 28 bits of nBase and adds the store's size: base 0x10001000 with capacity 10
  // gives 4096 + 3680 = 7776.
  if (pSize) *pSize = (nBase & 0x0FFFFFFFu) + nCapacity * kPerTexture;
  return 0;
}

HRESULT TextureImplement::Initialize(uint32_t, uint32_t nCapacity) {
  // A second call succeeds without doing anything; the first capacity stays until Finalize.
  if (m_pBlock) return 0;
  if (nCapacity == 0 || nCapacity > 0x10000) return E_INVALIDARG;
  auto* p = static_cast<uint8_t*>(QX::EngineMemory::Get().Allocate(static_cast<uint64_t>(nCapacity) * kPerTexture, 16));
  if (!p) return E_OUTOFMEMORY;
  m_pBlock = p;
  m_nMode = 0;
  m_nCapacity = nCapacity;
  m_nRegistered = 0;
  // The block is laid out as all group entries, then all context blocks, then all map nodes. For
  // 100 textures that is 36800 bytes, and the offsets below must follow the sum in kPerTexture.
  m_groups.Init(p, nCapacity);
  TextureContextManager::Get().Setup(p + static_cast<size_t>(nCapacity) * GroupTable::kEntrySize,
                                     p + static_cast<size_t>(nCapacity) * (GroupTable::kEntrySize + kContextBlockSize),
                                     nCapacity);
  return 0;
}

HRESULT TextureImplement::Finalize() {
  if (!m_pBlock) return 0;
  // Entries are released while table and store still work, since each release looks its context
  // up. Only after both are torn down can their shared block be freed.
  ReleaseAll();
  TextureContextManager::Get().Teardown();
  m_groups.Teardown();
  QX::EngineMemory::Get().Free(m_pBlock);
  m_pBlock = nullptr;
  m_nCapacity = 0;
  return 0;
}

HRESULT TextureImplement::SetThreadTextureIdOffset(uint32_t nOffset) {
  QX::QxThreadSetTextureIdOffset(nOffset);
  return 0;
}
HRESULT TextureImplement::SetThreadTextureGroup(uint32_t nGroup) {
  QX::QxThreadSetTextureGroup(nGroup);
  return 0;
}

// Returns the number of entries handled, or -1 if one could not be created, -2 if the pack cannot
// be opened, the store is not initialized or the operation is not implemented, and -3 for a bad
// entry or a missing id. Entries finished before a failure stay registered in the group.
int32_t TextureImplement::CreateFromPack(const void* pPack, size_t nPackSize, uint32_t nFirstId, uint32_t nFlags,
                                         uint32_t nGroup, const void* pData, size_t nDataSize) {
  QtxrWalker w;
  if (w.Begin(pPack, nPackSize, pData, nDataSize) != 0) return -2;
  if (w.GetCount() == 0) return 0;
  if (!m_pBlock) return -2;
  {
    // Every entry is checked before anything is created.
    QtxrWalker check = w;
    QtxrEntry e;
    int32_t r;
    // Walks a copy, so w still stands at the first entry for the second loop. A result of 1 means
    // another entry, and a negative one a malformed entry.
    while ((r = check.Next(&e)) == 1) {
    }
    if (r < 0) return -3;
  }
  const int32_t bFileImage = w.GetLayout() == 0 ? 1 : 0;
  int32_t nDone = 0;
  uint32_t nNext = nFirstId;
  QtxrEntry e;
  while (w.Next(&e) == 1) {
    uint32_t nId;
    // With flag bit 0 set, ids count up from nFirstId (500, 501, 502) and those in the pack are
    // ignored. Otherwise the entry must bring its own, and only such ids are relocated.
    if (nFlags & 1) {
      nId = nNext++;
    } else {
      if (!e.bHasId) return -3;
      nId = e.nId;
      if (IsRelocatableId(nId)) nId += GetIdBase();
    }
    const uint32_t nExtra = w.GetLayout() == 0 ? GetImageOption(nFlags) : 1;
    // Applies to numbered and packed ids alike, after relocation. With an offset of 0x1000, id 5
    // becomes 0x1005, while 0x10000005 stays as it is.
    if (nId < 0x10000000u) nId += QX::QxThreadTextureIdOffset();
    const HRESULT hr = CreateEntryInGroup(nGroup, nId, w.GetKind(), e, bFileImage, nExtra);
    if (hr == E_NOTIMPL) return -2;
    if (hr == E_FAIL || hr == E_OUTOFMEMORY) return -1;
    ++nDone;
  }
  return nDone;
}

int32_t TextureImplement::CreateFromPackInThreadGroup(const void* pPack, size_t nPackSize, uint32_t nFirstId,
                                                      uint32_t nFlags, const void* pData, size_t nDataSize) {
  return CreateFromPack(pPack, nPackSize, nFirstId, nFlags, QX::QxThreadTextureGroup(), pData, nDataSize);
}

// Finds or makes the context for one pack entry and registers it in the group. After success the
// group entry owns exactly one reference; each failure path gives back the one taken. An id that
// already has a usable context is shared and its image is not loaded again.
HRESULT TextureImplement::CreateEntryInGroup(uint32_t nGroup, uint32_t nId, uint32_t nKind, const QtxrEntry& e,
                                             int32_t bFileImage, uint32_t nExtra) {
  TextureContextManager& m = TextureContextManager::Get();
  bool bReference = false;
  // An entry without levels gets no context and no reference, only a place in the group.
  if (e.nLevels != 0) {
    D3DFORMAT f = 0;
    const bool bFormat = PackFormatToD3D(e.nFormat, &f);
    TextureContextCommonXenon* pNew = nullptr;
    ITextureContext* pFound = nullptr;
    if (nId >= 0xFFFFFFF0u) {
      // A built-in id is always found: it only gains a reference.
      m.LookupReferenced(nId, &pFound);
    } else if (bFormat) {
      // Found or made with its reference in one step, so another thread's last release cannot
      // take it away in between.
      bool bCreated = false;
      TextureContextCommonXenon* p = m.FindOrCreateReferenced(nId, f, e.nWidth, e.nHeight, e.nLevels, e.bCube ? 1 : 0,
                                                              &bCreated);
      if (!p) return E_FAIL;
      if (bCreated) pNew = p;
      else pFound = p;
    } else if (m.LookupReferenced(nId, &pFound) != 0) {
      return E_FAIL;
    }
    uint32_t nFound = 0;
    if (pFound && nId < 0xFFFFFFF0u && SUCCEEDED(pFound->GetFormat(&nFound)) && nFound == 0xFFFFFFFFu) {
      // A context without a format is made again in place; the reference just taken stays.
      if (!bFormat) {
        pFound->Release();
        return E_FAIL;
      }
      pNew = m.RecreateInPlace(pFound, nId, f, e.nWidth, e.nHeight, e.nLevels, e.bCube ? 1 : 0);
    }
    // Only a context built here gets an image. If that fails, Release drops our reference, which
    // frees a newly created context as its count goes from 1 to 0.
    if (pNew) {
      const HRESULT hr = pNew->Create(nKind, &e, bFileImage, nExtra);
      if (FAILED(hr)) {
        pNew->Release();
        return hr;
      }
    }
    bReference = true;
  }
  // Counted before the entry appears in the table, because ReleaseAll uses this number as its loop
  // bound; a failed Add takes it back.
  ++m_nRegistered;
  if (!m_groups.Add(nGroup, const_cast<uint8_t*>(e.pEntry), nId, bReference ? kHoldsReference : 0)) {
    // No entry to release it later: the reference goes now.
    --m_nRegistered;
    ITextureContext* p = nullptr;
    if (bReference && m.Lookup(nId, &p) == 0) p->Release();
    return E_OUTOFMEMORY;
  }
  return 0;
}

int32_t TextureImplement::CreateFromPixels(const void* pData, uint32_t nId, uint32_t w, uint32_t h, uint32_t nFormat,
                                           uint32_t nLevels, uint32_t nGroup) {
  if (!m_pBlock) return -2;
  HRESULT hr = E_FAIL;
  // Makes a single-level 2D context; nLevels only travels on as the extra argument of
  // BuildFromPixels. The reference it comes with passes to the group entry, or is released if a
  // later step fails.
  if (TextureContextCommonXenon* p = TextureContextManager::Get().CreateContextReferenced(nId, nFormat, w, h, 1, 0)) {
    hr = p->CreateFromPixels(pData, 1, nLevels);
    if (FAILED(hr)) {
      p->Release();
    } else {
      ++m_nRegistered;
      if (!m_groups.Add(nGroup, nullptr, nId, kHoldsReference)) {
        --m_nRegistered;
        p->Release();
        hr = E_FAIL;
      } else {
        hr = 0;
      }
    }
  }
  if (hr == E_NOTIMPL) return -2;
  // Success is 1, the number of textures made, in line with CreateFromPack.
  return FAILED(hr) ? -1 : 1;
}

void TextureImplement::ReleaseEntry(const GroupEntry* pEntry) {
  const GroupEntry e = *pEntry;
  ITextureContext* p = nullptr;
  // Drops the entry's reference, which frees the context if it was the last one. Entries without
  // the flag never took one and are just removed.
  if ((e.nPacked & kHoldsReference) && TextureContextManager::Get().Lookup(e.nId, &p) == 0) p->Release();
  --m_nRegistered;
  m_groups.Remove(pEntry);
}

HRESULT TextureImplement::ReleaseGroup(uint32_t nGroup) {
  if (!m_pBlock) return E_INVALIDARG;
  const uint32_t n = m_groups.GroupCount(nGroup);
  if (n == 0) return E_INVALIDARG;
  // Index 0 is used each time because removing an entry moves the next one to the front: a group
  // of three is emptied by taking the first three times. The count read beforehand bounds the
  // loop.
  for (uint32_t i = 0; i < n; ++i) {
    const GroupEntry* e = m_groups.EntryAt(nGroup, 0);
    if (!e) break;
    ReleaseEntry(e);
  }
  return 0;
}

void TextureImplement::ReleaseAll() {
  if (!m_pBlock) return;
  const int32_t n = m_nRegistered.load();
  for (int32_t i = 0; i < n; ++i) {
    const GroupEntry* e = m_groups.First();
    if (!e) break;
    ReleaseEntry(e);
  }
  m_nRegistered = 0;
}

uint32_t TextureImplement::GetGroupCount(uint32_t nGroup) { return m_pBlock ? m_groups.GroupCount(nGroup) : 0; }

uint32_t TextureImplement::GetGroupId(uint32_t nGroup, uint32_t n) {
  const GroupEntry* e = m_pBlock ? m_groups.EntryAt(nGroup, n) : nullptr;
  // 0xFFFFFFFF stands for no such entry, but it is also the id of built-in slot 15; compare n with
  // GetGroupCount to tell them apart.
  return e ? e->nId : 0xFFFFFFFFu;
}

void TextureImplement::GetMemoryStatistics(uint32_t* pValues) {
  if (!pValues) return;
  const uint32_t nTaken = TextureContextManager::Get().GetTakenCount();
  // Adds to the caller's values, which must be set beforehand. With capacity 100 and 40 taken, 60
  // * 368 = 22080 free bytes go to the first and 36800 in total to the third. The min keeps the
  // unsigned subtraction from wrapping.
  pValues[0] += (m_nCapacity - std::min(m_nCapacity, nTaken)) * kPerTexture;
  pValues[2] += m_nCapacity * kPerTexture;
}

}  // namespace QX::Texture

// Takes no reference, as with the manager's Lookup: 0 when found, 1 when not.
int32_t QxTextureLookup(uint32_t nId, QX::Texture::ITextureContext** ppContext) {
  return QX::Texture::TextureContextManager::Get().Lookup(nId, ppContext);
}
