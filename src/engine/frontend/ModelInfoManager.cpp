/*
 * Builds model objects in a caller-supplied block and finds them again by id, so that a repeated
 * request shares the first object. Create has the pool recognise the image and construct the
 * matching class, loads it, then enters it in the id table and in the linked list that Walk uses
 * for bulk commands. Unregister undoes those entries. Setup has to come first, because Create,
 * Find and the walks give up early until the locks exist; Finalize empties the manager and
 * Teardown then drops the locks.
 */
#include "engine/frontend/ModelInfoManager.h"

#include <cstring>
#include <new>

#include "engine/frontend/QxFrontEnd.h"
#include "engine/frontend/QxMemory.h"
#include "engine/frontend/ModelInfoUser.h"
#include "engine/frontend/Qxd20Image.h"

namespace QX::Model {

// Each command wraps one virtual call, so the loop and its locking are written once, in Walk.
class ModelInfoManager::CUnlinkData final : public CList {
public:
  using CList::CList;
  void Apply(IModelInfo* p) override { p->UnloadData(); }
};
class ModelInfoManager::CLinkTexture final : public CList {
public:
  using CList::CList;
  void Apply(IModelInfo* p) override { p->LinkTexture(); }
};
class ModelInfoManager::CUnlinkTexture final : public CList {
public:
  using CList::CList;
  void Apply(IModelInfo* p) override { p->UnlinkTexture(); }
};
class ModelInfoManager::CLinkShader final : public CList {
public:
  using CList::CList;
  void Apply(IModelInfo* p) override { p->LinkShader(); }
};
class ModelInfoManager::CUnlinkShader final : public CList {
public:
  using CList::CList;
  void Apply(IModelInfo* p) override { p->UnlinkShader(); }
};
class ModelInfoManager::CEnableUpdateFrame final : public CList {
public:
  using CList::CList;
  void Apply(IModelInfo* p) override { p->EnableUpdateFrame(); }
};
class ModelInfoManager::CDisableUpdateFrame final : public CList {
public:
  using CList::CList;
  void Apply(IModelInfo* p) override { p->DisableUpdateFrame(); }
};

namespace {
size_t TableBytes(uint32_t nCount) { return (size_t{nCount} + 1) * QX::Texture::IdMap::kNodeSize; }
}  // namespace

// --- pool ---

void ModelInfoManager::Pool::Init(void* pMemory, uint32_t nCount) {
  if (!m_lock.IsInitialised()) m_lock.Init();
  EngineLockGuard g(m_lock);
  m_pMemory = static_cast<uint8_t*>(pMemory);
  m_nCapacity = pMemory ? nCount : 0;
  m_nLive = 0;
  m_pFree = nullptr;
  const size_t n = ModelInfoElementSize();
  // Threads the elements from last to first: with nCount 3 the pushes are 2, 1, 0, so Take hands
  // out element 0 first. The link overwrites the first bytes of a free element, so no live object
  // may remain in the block.
  for (uint32_t i = m_nCapacity; i-- > 0;) {
    void* e = m_pMemory + i * n;
    *static_cast<void**>(e) = m_pFree;
    m_pFree = e;
  }
}

void* ModelInfoManager::Pool::Take() {
  EngineLockGuard g(m_lock);
  if (!m_pFree) return nullptr;
  void* e = m_pFree;
  m_pFree = *static_cast<void**>(e);
  ++m_nLive;
  return e;
}

// The caller runs the destructor first, because the free-list link overwrites the start of the
// element.
void ModelInfoManager::Pool::Give(void* e) {
  if (!e) return;
  EngineLockGuard g(m_lock);
  *static_cast<void**>(e) = m_pFree;
  m_pFree = e;
  if (m_nLive) --m_nLive;
}

void ModelInfoManager::Pool::Reset() { Init(m_pMemory, m_nCapacity); }

void ModelInfoManager::Pool::Clear() {
  if (!m_lock.IsInitialised()) return;
  {
    EngineLockGuard g(m_lock);
    m_pMemory = nullptr;
    m_pFree = nullptr;
    m_nCapacity = m_nLive = 0;
  }
  m_lock.Delete();
}

bool ModelInfoManager::Pool::Owns(const void* p) const {
  const auto* q = static_cast<const uint8_t*>(p);
  const size_t n = ModelInfoElementSize();
  // Accepts a pointer inside the block and on an element boundary. Unregister uses this to tell
  // pool objects from adopted ones, which it must not destroy.
  return m_pMemory && q >= m_pMemory && q < m_pMemory + size_t{m_nCapacity} * n &&
         static_cast<size_t>(q - m_pMemory) % n == 0;
}

uint32_t ModelInfoManager::Pool::GetLiveCount() {
  if (!m_lock.IsInitialised()) return 0;
  EngineLockGuard g(m_lock);
  return m_nLive;
}

ModelInfo* ModelInfoManager::Pool::Create(const void** ppImage, size_t* pnBytes, uint32_t nId, uint32_t nFlags,
                                          ModelInfoManager* pManager, HRESULT* pFail) {
  const uint32_t nVersion = ProbeModelVersion(*ppImage, *pnBytes);
  if (nVersion != 1 && nVersion != 2 && nVersion != kQxd20Version) {
    *pFail = E_FAIL;
    return nullptr;
  }
  // With bit 0 clear the image has a prefix that can supply the id in place of the caller's. The
  // prefix is skipped whether or not an id is read from it, and the moved pointer and size go back
  // to the caller, whose Load call needs them.
  if (nVersion == kQxd20Version && !(nFlags & 1)) {
    if (*pnBytes < kGidxSize) {
      *pFail = E_FAIL;
      return nullptr;
    }
    if (ReadGidxId(*ppImage, *pnBytes, &nId)) nFlags |= 1;
    *ppImage = static_cast<const uint8_t*>(*ppImage) + kGidxSize;
    *pnBytes -= kGidxSize;
  }
  void* e = Take();
  if (!e) {
    *pFail = E_OUTOFMEMORY;
    return nullptr;
  }
  if (nVersion != kQxd20Version) return new (e) ModelInfo10(nId, pManager);
  if (nFlags & 4) return new (e) ModelInfo20NoCopy(nId, pManager);
  return new (e) ModelInfo20Copy(nId, pManager);
}

// --- manager ---

size_t ModelInfoManager::RequiredSize(uint32_t nCount) {
  // Must match the order and sizes in which Setup carves the block. For nCount 4 that is 4
  // elements, 5 table nodes and 4 list nodes.
  return size_t{nCount} * ModelInfoElementSize() + TableBytes(nCount) + size_t{nCount} * sizeof(Node);
}

void ModelInfoManager::InitLocks() {
  if (m_bLocks) return;
  m_tableLock.Init();
  m_lockA.Init();
  m_lockB.Init();
  m_bLocks = true;
}

void ModelInfoManager::Setup(void* pMemory, uint32_t nCount) {
  InitLocks();
  auto* p = static_cast<uint8_t*>(pMemory);
  if (!p) nCount = 0;
  m_pool.Init(p, nCount);
  p += size_t{nCount} * ModelInfoElementSize();
  {
    EngineLockGuard g(m_tableLock);
    m_table.Init(nCount ? nCount + 1 : 0, nCount ? p : nullptr);
  }
  p += TableBytes(nCount);
  EngineLockGuard g(m_lockB);
  // An empty list is the sentinel linked to itself, so Append and Unregister can relink neighbours
  // without testing for null ends.
  m_head.pPrev = m_head.pNext = &m_head;
  m_pFreeNodes = nullptr;
  auto* nodes = reinterpret_cast<Node*>(p);
  for (uint32_t i = nCount; i-- > 0;) {
    nodes[i].pNext = m_pFreeNodes;
    m_pFreeNodes = &nodes[i];
  }
}

void ModelInfoManager::Append(IModelInfo* pModel) {
  EngineLockGuard g(m_lockB);
  Node* n = m_pFreeNodes;
  if (!n) return;
  m_pFreeNodes = n->pNext;
  n->pModel = pModel;
  n->pPrev = m_head.pPrev;
  n->pNext = &m_head;
  m_head.pPrev->pNext = n;
  m_head.pPrev = n;
}

HRESULT ModelInfoManager::Create(const void* pImage, size_t nBytes, uint32_t nId, uint32_t nFlags,
                                 IModelInfo** ppOut) {
  if (ppOut) *ppOut = nullptr;
  if (!m_bLocks) return E_FAIL;
  IModelInfo* pFound = nullptr;
  // Looks up the id as the caller passed it. On a hit the image is not examined, and the shared
  // object gains a reference for the caller.
  if (Find(nId, &pFound) == 0) {
    pFound->AddRef();
    if (ppOut) *ppOut = pFound;
    return 0;
  }
  HRESULT hr = E_FAIL;
  ModelInfo* p = nullptr;
  {
    EngineLockGuard g(m_lockA);
    p = m_pool.Create(&pImage, &nBytes, nId, nFlags, this, &hr);
  }
  if (!p) return hr;
  hr = p->Load(pImage, nBytes);
  if (FAILED(hr)) {
    p->~ModelInfo();
    m_pool.Give(p);
    return hr;
  }
  bool bInserted = false;
  {
    EngineLockGuard g(m_tableLock);
    // Uses p->Id() because a prefix may have changed the id: a call with id 5 whose image carries
    // 9 misses in Find(5), then is refused here if 9 is taken. Test and insert share one lock
    // hold, so two threads cannot both claim an id.
    bInserted = m_table.GetCapacity() && !m_table.Contains(p->Id()) && m_table.Insert(p->Id(), p);
  }
  if (!bInserted) {
    p->Unload();
    p->~ModelInfo();
    m_pool.Give(p);
    return E_FAIL;
  }
  p->AddRef();
  Append(p);
  if (!IsUpdateFrameEnabled()) p->DisableUpdateFrame();
  return 0;
}

int32_t ModelInfoManager::Find(uint32_t nId, IModelInfo** ppOut) {
  IModelInfo* p = nullptr;
  if (m_bLocks) {
    EngineLockGuard g(m_tableLock);
    if (m_table.GetCapacity()) p = static_cast<IModelInfo*>(m_table.FindValue(nId));
  }
  if (ppOut) *ppOut = p;
  return p ? 0 : 1;
}

void ModelInfoManager::Unregister(IModelInfo* pModel) {
  if (!pModel || !m_bLocks) return;
  uint32_t nId = 0;
  pModel->GetId(&nId);
  {
    EngineLockGuard g(m_tableLock);
    // The entry goes only if it names this very object, so another object registered under the
    // same id keeps its entry.
    if (m_table.GetCapacity() && m_table.FindValue(nId) == pModel) m_table.Remove(nId);
  }
  {
    EngineLockGuard g(m_lockB);
    for (Node* n = m_head.pNext; n && n != &m_head; n = n->pNext) {
      if (n->pModel != pModel) continue;
      n->pPrev->pNext = n->pNext;
      n->pNext->pPrev = n->pPrev;
      n->pNext = m_pFreeNodes;
      m_pFreeNodes = n;
      // The loop has to stop here: n->pNext now leads into the free list, no longer along the
      // model list.
      break;
    }
  }
  // Comes last, as GetId needs a live object. Adopted objects are merely unlinked and stay with
  // their owner.
  if (m_pool.Owns(pModel)) {
    pModel->~IModelInfo();
    m_pool.Give(pModel);
  }
}

HRESULT ModelInfoManager::Adopt(IModelInfo* pModel) {
  uint32_t nId = 0;
  if (!pModel || !m_bLocks || pModel->GetId(&nId) != 0) return E_FAIL;
  {
    EngineLockGuard g(m_tableLock);
    if (!m_table.GetCapacity() || m_table.Contains(nId) || !m_table.Insert(nId, pModel)) return E_FAIL;
  }
  pModel->AddRef();
  Append(pModel);
  return 0;
}

uint32_t ModelInfoManager::IsUpdateFrameEnabled() {
  if (!m_bLocks) return m_bUpdateFrame;
  EngineLockGuard g(m_lockB);
  return m_bUpdateFrame;
}

void ModelInfoManager::SetUpdateFrame(uint32_t bEnabled) {
  if (!m_bLocks) return;
  {
    EngineLockGuard g(m_lockB);
    m_bUpdateFrame = bEnabled;
  }
  if (bEnabled) EnableUpdateFrameAll();
  else DisableUpdateFrameAll();
}

void ModelInfoManager::Walk(CList& command) {
  if (!m_bLocks) return;
  EngineLockGuard g(m_lockA);
  // Apply runs with m_lockA held, and n->pNext is read after it returns, so a command must leave
  // the current node linked.
  for (Node* n = m_head.pNext; n && n != &m_head; n = n->pNext) command.Apply(n->pModel);
}

void ModelInfoManager::UnloadDataAll() {
  CUnlinkData c(this);
  Walk(c);
}
void ModelInfoManager::LinkTextureAll() {
  CLinkTexture c(this);
  Walk(c);
}
void ModelInfoManager::UnlinkTextureAll() {
  CUnlinkTexture c(this);
  Walk(c);
}
void ModelInfoManager::LinkShaderAll() {
  CLinkShader c(this);
  Walk(c);
}
void ModelInfoManager::UnlinkShaderAll() {
  CUnlinkShader c(this);
  Walk(c);
}
void ModelInfoManager::EnableUpdateFrameAll() {
  CEnableUpdateFrame c(this);
  Walk(c);
}
void ModelInfoManager::DisableUpdateFrameAll() {
  CDisableUpdateFrame c(this);
  Walk(c);
}

void ModelInfoManager::Finalize() {
  if (!m_bLocks) return;
  // Lists handed to the render thread may still name the buffers about to go.
  WaitForRenderThread();
  // Has to precede the pool reset, which writes free-list links over the objects whose methods
  // this calls.
  UnloadDataAll();
  m_pool.Reset();
  {
    EngineLockGuard g(m_tableLock);
    m_table.Reset();
  }
  EngineLockGuard g(m_lockB);
  while (m_head.pNext && m_head.pNext != &m_head) {
    Node* n = m_head.pNext;
    m_head.pNext = n->pNext;
    n->pNext = m_pFreeNodes;
    m_pFreeNodes = n;
  }
  m_head.pPrev = m_head.pNext = &m_head;
}

// Deletes the locks, so no other thread may still be inside the manager. It unloads nothing
// itself; Finalize does that and needs the locks, so it has to run before this. Clearing m_bLocks
// turns later calls away until a new Setup.
void ModelInfoManager::Teardown() {
  if (!m_bLocks) return;
  m_lockB.Delete();
  m_lockA.Delete();
  m_head.pPrev = m_head.pNext = &m_head;
  m_pFreeNodes = nullptr;
  m_table.Init(0, nullptr);
  m_tableLock.Delete();
  m_pool.Clear();
  m_bLocks = false;
}

uint32_t ModelInfoManager::GetCount() {
  if (!m_bLocks) return 0;
  EngineLockGuard g(m_tableLock);
  return m_table.GetCount();
}

int32_t ModelInfoManager::CreateUser(uint32_t nId, IModelInfoUser** ppOut) {
  IModelInfo* p = nullptr;
  if (!ppOut || Find(nId, &p) != 0) return 1;
  auto* pModel = dynamic_cast<ModelInfo20*>(p);
  if (!pModel) return 1;
  const auto* h = static_cast<const uint8_t*>(pModel->GetHeader());
  if (!h || std::memcmp(h, "QDXR", 4) != 0 || h[8] == 0x20) return 1;
  void* pMemory = QxMemAlloc(0, 8, sizeof(ModelInfoUser20));
  if (!pMemory) return 1;
  auto* pUser = new (pMemory) ModelInfoUser20();
  // The view keeps the bare header pointer and no reference is taken, so the model has to stay
  // loaded for as long as the view is used.
  pUser->SetModel(h);
  *ppOut = pUser;
  return 0;
}

}  // namespace QX::Model
