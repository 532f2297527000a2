/*
 * Keeps shader contexts by id and files pack registrations under groups. ShaderImplement allocates
 * one block for its group table and the manager's store; registering an entry finds or makes its
 * context with a reference, and releasing the group gives that reference back. A context builds
 * its device shaders and parameter lists in Create, writes parameter values to a buffer and later
 * uploads them in the same order. When the last reference drops, it frees its resources and
 * returns its block through the manager. Initialize comes before registration, and Finalize
 * releases the filed entries before tearing the store down.
 */
#include "engine/shader/ShaderContext.h"

#include <cstring>
#include <new>

#include "d3d9/d3d9.h"
#include "engine/draw/EngineMemory.h"
#include "engine/shader/ShaderParameter.h"
#include "engine/shader/QsxrPack.h"
#include "engine/shader/VertexFormat.h"
#include "engine/system/RenderContext.h"

namespace QX::Shader {

namespace {

static_assert(sizeof(ShaderContextXenon) <= kShaderBlockSize && sizeof(ShaderContextConcrete) <= kShaderBlockSize,
              "every context fits a block");
// The slot array is 16-byte aligned and its slots lie one block size apart, so the size must stay
// a multiple of 16 (112 is 7 times 16).
static_assert(kShaderBlockSize % 16 == 0, "blocks stay 16-byte aligned");

// Null matches nothing, not even another null, and names count as equal when their first 256
// characters agree.
bool SameName(const char* a, const char* b) { return a && b && std::strncmp(a, b, 256) == 0; }

IShaderParameter* FindIn(IShaderParameter* p, const char* pszName) {
  for (; p; p = p->GetNext())
    if (SameName(p->GetName(), pszName)) return p;
  return nullptr;
}
IShaderParameter* FindKeyIn(IShaderParameter* p, const char* pszKey) {
  for (; p; p = p->GetNext())
    if (SameName(p->GetKey(), pszKey)) return p;
  return nullptr;
}

// Rounds up to a multiple of 64: 1 gives 64, 64 stays 64, 65 gives 128.
size_t Round64(size_t n) { return (n + 63) & ~static_cast<size_t>(63); }

}  // namespace

// --- ShaderContext ---

int32_t ShaderContext::Release() {
  ShaderContextManager& m = ShaderContextManager::Get();
  const int32_t n = m.DropReference(this, m_nId);
  if (n == 0) {
    // Resources go before the block does, because the destructor of ShaderContextXenon drops only
    // the declaration. By now the id has left the map, so a look-up cannot hand out a context that
    // is being emptied.
    ReleaseResources();
    m.ReturnContext(this);  // this may be gone now
  }
  return n;
}
HRESULT ShaderContext::GetId(uint32_t* pId) {
  if (pId) *pId = m_nId;
  return 0;
}
HRESULT ShaderContext::SetVertexParameter(const char* pszName, const void* pValue) {
  IShaderParameter* p = FindIn(m_pVertexParameters, pszName);
  if (!p) return E_FAIL;
  p->SetValue(pValue);
  return 0;
}
HRESULT ShaderContext::SetPixelParameter(const char* pszName, const void* pValue) {
  IShaderParameter* p = FindIn(m_pPixelParameters, pszName);
  if (!p) return E_FAIL;
  p->SetValue(pValue);
  return 0;
}
HRESULT ShaderContext::SetPixelSampler(const char* pszName, uint32_t nTextureId, uint32_t nState, uint32_t nSecond,
                                       float fBias) {
  IShaderParameter* p = FindIn(m_pPixelParameters, pszName);
  if (!p) return E_FAIL;
  p->SetValues4(nTextureId, nState, nSecond, fBias);
  return 0;
}
// Vertex values go first, then pixel values, in list order. No names or counts are written, so
// UploadParameterValues can read the buffer back only with the same lists in the same order.
HRESULT ShaderContext::WriteParameterValues(uint8_t** ppCursor) {
  for (IShaderParameter* p = m_pVertexParameters; p; p = p->GetNext()) p->WriteValue(ppCursor);
  for (IShaderParameter* p = m_pPixelParameters; p; p = p->GetNext()) p->WriteValue(ppCursor);
  return 0;
}
HRESULT ShaderContext::UploadParameterValues(const uint8_t* pBuffer) {
  const uint8_t* c = pBuffer;
  for (IShaderParameter* p = m_pVertexParameters; p; p = p->GetNext()) p->UploadValue(&c);
  for (IShaderParameter* p = m_pPixelParameters; p; p = p->GetNext()) p->UploadValue(&c);
  return 0;
}
// Also works on a buffer from WriteParameterValues, since the vertex values lie at its start.
HRESULT ShaderContext::UploadVertexParameterValues(const uint8_t* pBuffer) {
  const uint8_t* c = pBuffer;
  for (IShaderParameter* p = m_pVertexParameters; p; p = p->GetNext()) p->UploadValue(&c);
  return 0;
}
HRESULT ShaderContext::ComputeParameterSize() {
  uint32_t nTotal = 0;
  for (IShaderParameter* p = m_pVertexParameters; p; p = p->GetNext()) {
    // Starts at 0 for each parameter, so one that reports no size adds nothing.
    uint32_t n = 0;
    p->GetValueSize(&n);
    nTotal += n;
  }
  for (IShaderParameter* p = m_pPixelParameters; p; p = p->GetNext()) {
    uint32_t n = 0;
    p->GetValueSize(&n);
    nTotal += n;
  }
  m_nParameterSize = nTotal;
  return 0;
}
HRESULT ShaderContext::GetParameterSize(uint32_t* pSize) {
  if (pSize) *pSize = m_nParameterSize;
  return 0;
}
// A name present in both lists gives the vertex parameter. On a miss the output is set to null as
// well.
HRESULT ShaderContext::FindParameter(const char* pszName, IShaderParameter** ppOut) {
  IShaderParameter* p = FindIn(m_pVertexParameters, pszName);
  if (!p) p = FindIn(m_pPixelParameters, pszName);
  if (ppOut) *ppOut = p;
  return p ? 0 : E_FAIL;
}
HRESULT ShaderContext::FindVertexParameter(const char* pszName, IShaderParameter** ppOut) {
  IShaderParameter* p = FindIn(m_pVertexParameters, pszName);
  if (ppOut) *ppOut = p;
  return p ? 0 : E_FAIL;
}
HRESULT ShaderContext::FindPixelParameter(const char* pszName, IShaderParameter** ppOut) {
  IShaderParameter* p = FindIn(m_pPixelParameters, pszName);
  if (ppOut) *ppOut = p;
  return p ? 0 : E_FAIL;
}
// Returns 0 even when no parameter has the key, unlike the look-ups by name; the caller has to
// test the pointer.
HRESULT ShaderContext::FindVertexParameterByKey(const char* pszKey, IShaderParameter** ppOut) {
  if (ppOut) *ppOut = FindKeyIn(m_pVertexParameters, pszKey);
  return 0;
}
HRESULT ShaderContext::FindPixelParameterByKey(const char* pszKey, IShaderParameter** ppOut) {
  if (ppOut) *ppOut = FindKeyIn(m_pPixelParameters, pszKey);
  return 0;
}

// --- ShaderContextXenon ---

ShaderContextXenon::~ShaderContextXenon() { SetDeclaration(nullptr); }

// Meant for a fresh or emptied context, as the new shaders and lists simply overwrite the members.
// An entry without code for a stage leaves that shader null, which is not a failure.
HRESULT ShaderContextXenon::Create(const QsxrEntry* pEntry, uint32_t) {
  if (!pEntry) return E_FAIL;
  IDirect3DDevice9* d = QX::System::DeviceState::Get().GetDevice();
  if (!d) return E_FAIL;
  if (pEntry->pVertexCode && FAILED(d->CreateVertexShader(pEntry->pVertexCode, &m_pVertexShader))) {
    m_pVertexShader = nullptr;
    return E_FAIL;
  }
  if (pEntry->pPixelCode && FAILED(d->CreatePixelShader(pEntry->pPixelCode, &m_pPixelShader))) {
    m_pPixelShader = nullptr;
    // The vertex shader may exist already and must not outlive the failure. The pixel pointer is
    // cleared first so that the refused shader is not released.
    ReleaseResources();
    return E_FAIL;
  }
  m_pParameterBlock = BuildShaderParameters(pEntry->VertexParameters(), pEntry->PixelParameters(),
                                            &m_pVertexParameters, &m_pPixelParameters);
  // Must follow the building of the lists, because GetParameterSize only returns the stored sum.
  ComputeParameterSize();
  return 0;
}

// Clearing each pointer makes a second call do nothing. The declaration is kept here and goes with
// the destructor.
HRESULT ShaderContextXenon::ReleaseResources() {
  if (m_pVertexShader) m_pVertexShader->Release();
  if (m_pPixelShader) m_pPixelShader->Release();
  m_pVertexShader = nullptr;
  m_pPixelShader = nullptr;
  if (m_pParameterBlock) FreeShaderParameters(m_pParameterBlock);
  m_pParameterBlock = nullptr;
  m_pVertexParameters = m_pPixelParameters = nullptr;
  m_nParameterSize = 0;
  return 0;
}

HRESULT ShaderContextXenon::UploadParameterValues(const uint8_t* pBuffer) {
  return ShaderContext::UploadParameterValues(pBuffer);
}

// Prefers the render device and falls back to the main one; with neither it does nothing and still
// returns 0. A null shader is set too, which in Direct3D 9 turns that stage back to fixed
// function, while a null declaration leaves the device's current one in place.
HRESULT ShaderContextXenon::Apply() {
  IDirect3DDevice9* d = QX::Draw::GetRenderDevice();
  if (!d) d = QX::System::DeviceState::Get().GetDevice();
  if (!d) return 0;
  d->SetVertexShader(m_pVertexShader);
  d->SetPixelShader(m_pPixelShader);
  if (m_pDeclaration) d->SetVertexDeclaration(m_pDeclaration);
  return 0;
}

void ShaderContextXenon::SetDeclaration(IDirect3DVertexDeclaration9* pDeclaration) {
  // The new reference is taken before the old one is dropped: if both are the same declaration and
  // this holds its last reference, the other order would destroy it.
  if (pDeclaration) pDeclaration->AddRef();
  if (m_pDeclaration) m_pDeclaration->Release();
  m_pDeclaration = pDeclaration;
}

void ShaderContextXenon::SetShaders(IDirect3DDevice9* d) {
  d->SetVertexShader(m_pVertexShader);
  d->SetPixelShader(m_pPixelShader);
}
// Unlike Apply, this form and the ones below ignore m_pDeclaration and leave the declaration and
// streams to the format table. They also need the device passed in, and do nothing when it is
// null.
void ShaderContextXenon::ApplyWithStreams(IDirect3DDevice9* d, uint32_t nCode, IDirect3DVertexBuffer9* pBuffer,
                                          uint32_t nOffset) {
  if (!d) return;
  SetShaders(d);
  VertexFormatTable::Get().SetFixed(nCode, d, pBuffer, nOffset);
}
void ShaderContextXenon::ApplyWithStreamsComposite(IDirect3DDevice9* d, uint32_t a, uint32_t b,
                                                   IDirect3DVertexBuffer9* pBuffer, uint32_t nOffset) {
  if (!d) return;
  SetShaders(d);
  VertexFormatTable::Get().SetComposite(a, b, d, pBuffer, nOffset);
}
void ShaderContextXenon::ApplyWithStreams2(IDirect3DDevice9* d, uint32_t a, uint32_t b, IDirect3DVertexBuffer9* p0,
                                           uint32_t o0, IDirect3DVertexBuffer9* p1, uint32_t o1) {
  if (!d) return;
  SetShaders(d);
  VertexFormatTable::Get().SetCompositeTwoStreams(a, b, d, p0, o0, p1, o1);
}
void ShaderContextXenon::ApplyWithStreams2Split(IDirect3DDevice9* d, uint32_t nCode, IDirect3DVertexBuffer9* p0,
                                                IDirect3DVertexBuffer9* p1, uint32_t nOffset) {
  if (!d) return;
  SetShaders(d);
  VertexFormatTable::Get().SetFixedTwoStreams(nCode, d, p0, p1, nOffset);
}
void ShaderContextXenon::ApplyWithStreams3(IDirect3DDevice9* d, uint32_t a, uint32_t b, IDirect3DVertexBuffer9* p0,
                                           uint32_t o0, IDirect3DVertexBuffer9* p1, uint32_t o1,
                                           IDirect3DVertexBuffer9* p2, uint32_t o2) {
  if (!d) return;
  SetShaders(d);
  VertexFormatTable::Get().SetCompositeThreeStreams(a, b, d, p0, o0, p1, o1, p2, o2);
}
void ShaderContextXenon::ApplyWithStreams2Extended(IDirect3DDevice9* d, uint32_t a, uint32_t b,
                                                   IDirect3DVertexBuffer9* p0, uint32_t o0,
                                                   IDirect3DVertexBuffer9* p1, uint32_t o1) {
  if (!d) return;
  SetShaders(d);
  VertexFormatTable::Get().SetCompositeTwoStreamsSkin(a, b, d, p0, o0, p1, o1);
}

// --- the store ---

ShaderContextManager& ShaderContextManager::Get() {
  static ShaderContextManager s_manager;
  return s_manager;
}

namespace {
// The store deals in void pointers made from IShaderContext pointers, as BuildContext returns
// them. The way back must go through IShaderContext too, before casting to a derived class.
std::atomic<int32_t>& CountOfContext(void* p) {
  return static_cast<ShaderContext*>(static_cast<IShaderContext*>(p))->RefCount();
}
struct BuildArgs {
  uint32_t nId;
  int32_t nRef;
};
// Builds the context inside a store block with its starting count, so a caller that wants a
// reference needs no separate AddRef.
void* BuildContext(void* pBlock, void* pArg) {
  const auto& a = *static_cast<const BuildArgs*>(pArg);
  return static_cast<IShaderContext*>(new (pBlock) ShaderContextXenon(a.nId, a.nRef));
}
ShaderContextXenon* AsXenon(void* p) {
  return p ? static_cast<ShaderContextXenon*>(static_cast<IShaderContext*>(p)) : nullptr;
}
}  // namespace

// The slots are raw bytes until this loop builds an object in each. These objects all report the
// default id 0xFFFFFFFF, whichever slot they lie in.
ShaderContextManager::ShaderContextManager() : m_store(kShaderBlockSize, &CountOfContext) {
  for (uint32_t i = 0; i < 16; ++i) new (Slot(i)) ShaderContextConcrete();
}

// Goes by address, since the id inside a slot does not tell which slot it is.
bool ShaderContextManager::IsBuiltIn(const void* p) const {
  const auto* b = static_cast<const unsigned char*>(p);
  return b >= m_aSlots && b < m_aSlots + sizeof(m_aSlots);
}

void ShaderContextManager::Setup(void* pBlocks, void* pNodes, uint32_t nCapacity) {
  m_store.Setup(pBlocks, pNodes, nCapacity);
}

void ShaderContextManager::Teardown() { m_store.Teardown(); }

int32_t ShaderContextManager::Lookup(uint32_t nId, IShaderContext** ppOut) {
  // The low four bits pick the built-in slot: 0xFFFFFFF3 gives slot 3. Other ids depend on the
  // store, and their context can go away once its last reference drops, so the caller needs
  // something that keeps it alive.
  IShaderContext* p = nId >= kShaderBuiltInFirst
                          ? static_cast<ShaderContext*>(static_cast<ShaderContextConcrete*>(Slot(nId & 0xF)))
                          : static_cast<IShaderContext*>(m_store.Find(nId));
  if (ppOut) *ppOut = p;
  return p ? 0 : 1;
}

int32_t ShaderContextManager::LookupReferenced(uint32_t nId, IShaderContext** ppOut) {
  IShaderContext* p = nullptr;
  if (nId >= kShaderBuiltInFirst) {
    p = static_cast<ShaderContext*>(static_cast<ShaderContextConcrete*>(Slot(nId & 0xF)));
    // A slot is not given back when its count reaches 0, so a separate AddRef is enough here. A
    // pooled context needs the store's combined step.
    p->AddRef();
  } else {
    p = static_cast<IShaderContext*>(m_store.FindReferenced(nId));
  }
  if (ppOut) *ppOut = p;
  return p ? 0 : 1;
}

ShaderContextXenon* ShaderContextManager::CreateContext(uint32_t nId) {
  if (nId >= kShaderBuiltInFirst) {
    auto* pOld = static_cast<ShaderContext*>(static_cast<ShaderContextConcrete*>(Slot(nId & 0xF)));
    // The destructor is virtual, so a ShaderContextXenon placed here earlier drops its declaration
    // as well. Pointers to the slot now reach the new object, whose count starts again at 0.
    pOld->~ShaderContext();
    return new (Slot(nId & 0xF)) ShaderContextXenon(nId);
  }
  BuildArgs a{nId, 0};
  return AsXenon(m_store.Create(nId, &BuildContext, &a));
}

HRESULT ShaderContextManager::CreateContextReferenced(uint32_t nId, ShaderContextXenon** ppOut) {
  ShaderContextXenon* p = nullptr;
  if (nId >= kShaderBuiltInFirst) {
    p = CreateContext(nId);
    p->AddRef();
  } else {
    BuildArgs a{nId, 1};
    p = AsXenon(m_store.Create(nId, &BuildContext, &a));
  }
  if (ppOut) *ppOut = p;
  return p ? 0 : E_FAIL;
}

// Built-in ids give null. When *pbCreated comes back true, the context has no shaders yet and the
// caller must run Create on it.
ShaderContextXenon* ShaderContextManager::FindOrCreateReferenced(uint32_t nId, bool* pbCreated) {
  if (pbCreated) *pbCreated = false;
  if (nId >= kShaderBuiltInFirst) return nullptr;
  BuildArgs a{nId, 1};
  return AsXenon(m_store.FindOrCreate(nId, &BuildContext, &a, pbCreated));
}

int32_t ShaderContextManager::DropReference(IShaderContext* pContext, uint32_t nId) {
  return m_store.DropReference(pContext, nId);
}

void ShaderContextManager::ReturnContext(IShaderContext* pContext) {
  if (!pContext) return;
  auto* pBase = static_cast<ShaderContext*>(pContext);
  // Built-in contexts live in the manager's own array and must not reach the pool.
  if (IsBuiltIn(pBase)) return;
  uint32_t nId = 0;
  // The id has to be read while the object is alive; after the destructor only the raw block is
  // left to give back.
  pContext->GetId(&nId);
  m_store.Forget(pContext, nId);
  // This cast holds because BuildContext puts no other type into the pool.
  auto* pXenon = static_cast<ShaderContextXenon*>(pBase);
  pXenon->~ShaderContextXenon();
  m_store.GiveBack(pXenon);
}

// A built-in slot gives its index with the top bit set, so slot 5 is 0x80000005. A pooled context
// gives its block index plus 1, which keeps 0 for null: one lying 224 bytes into the blocks is
// index 2, handle 3. A pointer from neither place gives 0.
uint32_t ShaderContextManager::HandleOf(const IShaderContext* p) const {
  if (!p) return 0;
  const auto* b = reinterpret_cast<const unsigned char*>(static_cast<const ShaderContext*>(p));
  if (IsBuiltIn(b)) return 0x80000000u | static_cast<uint32_t>((b - m_aSlots) / kShaderBlockSize);
  if (!m_store.OwnsBlock(b)) return 0;
  return static_cast<uint32_t>((b - m_store.GetBlocks()) / kShaderBlockSize) + 1;
}

IShaderContext* ShaderContextManager::FromHandle(uint32_t h) {
  if (h == 0) return nullptr;
  if (h & 0x80000000u) {
    const uint32_t n = h & 0x7FFFFFFFu;
    return n < 16 ? static_cast<ShaderContext*>(static_cast<ShaderContextConcrete*>(Slot(n))) : nullptr;
  }
  uint8_t* pBlocks = m_store.GetBlocks();
  // Handles count from 1, so one equal to the capacity names the last block. Only the range is
  // checked, not whether the block is in use: a handle is good only while its context lives.
  if (!pBlocks || h > m_store.GetCapacity()) return nullptr;
  return static_cast<ShaderContext*>(
      reinterpret_cast<ShaderContextXenon*>(pBlocks + static_cast<size_t>(h - 1) * kShaderBlockSize));
}

// --- the module ---

ShaderImplement& ShaderImplement::Get() {
  static ShaderImplement s_module;
  return s_module;
}

int32_t ShaderImplement::Initialize(uint32_t nHeapSize, uint32_t nCapacity) {
  // A second call keeps the first block and ignores the new sizes.
  if (m_pBlock) return 1;
  if (nCapacity == 0 || nCapacity > 0x10000) return 0;
  if (!SetupShaderParameterHeap(nHeapSize, 64)) return 0;
  // One allocation holds the group table, then the context blocks, then the id map's nodes.
  // Rounding the table's size starts the blocks on a 64-byte boundary; with a capacity of 100 they
  // take 11200 bytes and the nodes follow directly.
  const size_t nGroups = Round64(static_cast<size_t>(nCapacity) * QX::Texture::GroupTable::kEntrySize);
  const size_t nStore = Round64(static_cast<size_t>(nCapacity) * (QX::Texture::IdMap::kNodeSize + kShaderBlockSize));
  auto* p = static_cast<uint8_t*>(QX::EngineMemory::Get().Allocate(nGroups + nStore, 64));
  if (!p) {
    FinalizeShaderParameterHeap();
    return 0;
  }
  m_pBlock = p;
  m_nCapacity = nCapacity;
  m_nRegistered = 0;
  m_groups.Init(p, nCapacity);
  ShaderContextManager::Get().Setup(p + nGroups, p + nGroups + static_cast<size_t>(nCapacity) * kShaderBlockSize,
                                    nCapacity);
  return 1;
}

int32_t ShaderImplement::Finalize() {
  if (!m_pBlock) return 0;
  // Runs first because releasing a context still needs the store, the group table and the
  // parameter heap. References held outside the groups must be gone by now, since the block under
  // their contexts is freed below.
  ReleaseAll();
  ShaderContextManager::Get().Teardown();
  m_groups.Teardown();
  QX::EngineMemory::Get().Free(m_pBlock);
  m_pBlock = nullptr;
  m_nCapacity = 0;
  FinalizeShaderParameterHeap();
  return 1;
}

HRESULT ShaderImplement::RegisterShaderEntry(uint32_t nGroup, uint32_t nId, const QsxrEntry& entry, uint32_t nOption) {
  ShaderContextManager& m = ShaderContextManager::Get();
  IShaderContext* pFound = nullptr;
  // A built-in id is not filed under the group, so ReleaseGroup will not give this reference back.
  if (nId >= kShaderBuiltInFirst) {
    // A built-in id is always found: it only gains a reference.
    m.LookupReferenced(nId, &pFound);
  } else {
    // Found or made with its reference in one step, so another thread's last release cannot
    // take it away in between.
    bool bCreated = false;
    ShaderContextXenon* p = m.FindOrCreateReferenced(nId, &bCreated);
    if (!p) return E_FAIL;
    // Only a new context is built from the entry. An id already present keeps its shaders, and the
    // code in this entry is not used.
    if (bCreated) {
      const HRESULT hr = p->Create(&entry, nOption);
      if (hr != 0) {
        // Gives back the reference taken at creation, which returns the block to the pool if
        // nobody else holds one.
        p->Release();
        return hr;
      }
    }
    pFound = p;
  }
  if (nId < kShaderBuiltInFirst) {
    // Counted before the entry is filed, so releasing the entry cannot lower a count that was not
    // yet raised.
    ++m_nRegistered;
    if (!m_groups.Add(nGroup, const_cast<uint8_t*>(entry.pEntry), nId, 0)) {
      // No entry to release it later: the reference goes now.
      --m_nRegistered;
      pFound->Release();
      return E_OUTOFMEMORY;
    }
  }
  return 0;
}

void ShaderImplement::ReleaseEntry(const QX::Texture::GroupEntry* pEntry) {
  const uint32_t nId = pEntry->nId;
  IShaderContext* p = nullptr;
  // Lookup adds no reference, so this Release gives back exactly the one taken at registration.
  if (ShaderContextManager::Get().Lookup(nId, &p) == 0) p->Release();
  --m_nRegistered;
  // Removal comes last, after the id has been read from the entry.
  m_groups.Remove(pEntry);
}

void ShaderImplement::ReleaseGroup(uint32_t nGroup) {
  if (!m_pBlock) return;
  const uint32_t n = m_groups.GroupCount(nGroup);
  for (uint32_t i = 0; i < n; ++i) {
    // Index 0 is asked for each time because ReleaseEntry removes the entry just handled. The
    // count read beforehand bounds the loop, and a null entry ends it early.
    const QX::Texture::GroupEntry* e = m_groups.EntryAt(nGroup, 0);
    if (!e) break;
    ReleaseEntry(e);
  }
}

void ShaderImplement::ReleaseAll() {
  if (!m_pBlock) return;
  const int32_t n = m_nRegistered.load();
  for (int32_t i = 0; i < n; ++i) {
    const QX::Texture::GroupEntry* e = m_groups.First();
    if (!e) break;
    ReleaseEntry(e);
  }
  m_nRegistered = 0;
}

uint32_t ShaderImplement::GetGroupCount(uint32_t nGroup) { return m_pBlock ? m_groups.GroupCount(nGroup) : 0; }
uint32_t ShaderImplement::GetGroupId(uint32_t nGroup, uint32_t n) {
  const QX::Texture::GroupEntry* e = m_pBlock ? m_groups.EntryAt(nGroup, n) : nullptr;
  // 0xFFFFFFFF stands for no entry. It is also a built-in id, but those are not filed in groups,
  // so the two cannot be confused.
  return e ? e->nId : 0xFFFFFFFFu;
}

int32_t RequestShaderApply::Execute() {
  IShaderContext* p = nullptr;
  // The id is resolved only now, so a context released since the request was made is skipped
  // without an error. The value buffer must stay valid until this runs and follow the order of
  // WriteParameterValues.
  if (m_pValues && ShaderContextManager::Get().Lookup(m_nId, &p) == 0) p->UploadParameterValues(m_pValues);
  return 0;
}

}  // namespace QX::Shader

int32_t QxShaderLookup(uint32_t nId, QX::Shader::IShaderContext** ppContext) {
  return QX::Shader::ShaderContextManager::Get().Lookup(nId, ppContext);
}
