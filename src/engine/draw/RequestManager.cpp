#include "engine/draw/RequestManager.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "core/math/QxMath.h"
#include "core/math/QxViewState.h"
#include "d3d9/d3d9.h"
#include "engine/draw/CoreRequests.h"
#include "engine/draw/DynamicVertexBuffer.h"
#include "engine/draw/EngineMemory.h"
#include "engine/draw/GeometryRequestManager.h"

namespace QX::Draw {

namespace {

constexpr uint32_t kSceneRoom = 0x8400;  // what opening a scene takes of the arena
// What another thread's block takes besides itself below the window thread's limit, while the
// window thread may still bump without the lock: one barrier serves that many bytes of blocks.
constexpr uint64_t kOthersRoom = 16 << 10;
std::atomic<IDirect3DDevice9*> g_pRenderDevice{nullptr};
std::atomic<uint64_t> g_nExecutedLists{0};
thread_local bool t_bExecutingList = false;

// Queued releases: those of the frame being built, and those handed off with a list (stamped
// with its hand-off number). Heap-held, so a dropped frame loses none.
struct SRelease {
  RequestManager::ReleaseCallback pfn;
  void* pUser;
  uint64_t nList;
};
std::mutex g_releaseLock;
std::vector<SRelease> g_building;
std::vector<SRelease> g_handed;
bool g_bAcceptReleases = false;
uint64_t g_nHandOffs = 0;   // lists handed off (the stamp of the last)
uint64_t g_nPendingList = 0;  // the stamp of m_pPending

template <class T, class... A>
T* Build(uint32_t nSize, A&&... args) {
  void* p = nullptr;
  if (QxDrawAllocRequest(nSize, &p) != 0) RequestManager::Get().SetOverflow();
  return new (p) T(static_cast<A&&>(args)...);
}

}  // namespace

IDirect3DDevice9* GetRenderDevice() { return g_pRenderDevice.load(std::memory_order_acquire); }

bool RequestManager::OnRenderThread() { return t_bExecutingList; }

bool RequestManager::QueueRelease(ReleaseCallback pfnRelease, void* pUser) {
  if (!pfnRelease) return false;
  std::lock_guard<std::mutex> g(g_releaseLock);
  if (!g_bAcceptReleases) return false;
  g_building.push_back({pfnRelease, pUser, 0});
  return true;
}

size_t RequestManager::PendingReleases() const {
  std::lock_guard<std::mutex> g(g_releaseLock);
  return g_building.size() + g_handed.size();
}

void RequestManager::RunReleases(uint64_t nList, IDirect3DDevice9* pDevice) {
  std::vector<SRelease> run;
  {
    std::lock_guard<std::mutex> g(g_releaseLock);
    if (nList == UINT64_MAX) {
      g_handed.insert(g_handed.end(), g_building.begin(), g_building.end());
      g_building.clear();
    }
    auto it = g_handed.begin();
    while (it != g_handed.end() && (nList == UINT64_MAX || it->nList <= nList)) ++it;
    run.assign(g_handed.begin(), it);
    g_handed.erase(g_handed.begin(), it);
  }
  for (const SRelease& r : run) r.pfn(pDevice, r.pUser);
}

bool RequestArena::Init(uint32_t nSize) {
  nSize &= ~255u;
  void* p = nSize ? EngineMemory::Get().Allocate(nSize, 128) : nullptr;
  if (!p) return false;
  pBlock = static_cast<uint8_t*>(p);
  nHalfSize = nSize / 2;
  apHalfBase[0] = pBlock;
  apHalfBase[1] = pBlock + nHalfSize;
  nCurrent = 0;
  pCursor = apHalfBase[0];
  pLimit = pTop = pCursor + nHalfSize;
  return true;
}

void RequestArena::Flip() {
  nCurrent = 1 - nCurrent;
  Rewind();
}

void RequestArena::Rewind() {
  pCursor = apHalfBase[nCurrent];
  pLimit = pTop = pCursor + nHalfSize;
}

uint32_t RequestArena::Handle(const void* p) const {
  const uint8_t* q = static_cast<const uint8_t*>(p);
  if (!q || q < pBlock || q >= pBlock + 2ull * nHalfSize) return 0;
  return static_cast<uint32_t>(q - pBlock) + 1;
}

int32_t DrawOrderBase::RequestOrderDraw::Execute() {
  for (IRequestBase* p = m_pHead; p; p = p->GetNext()) p->Execute();
  return 0;
}

IRequestBase* OrderNoSort::CreateHead() { return Build<RequestNop>(16); }
IRequestBase* OrderNoSort::CreateTail() { return Build<RequestNop>(16); }

int32_t DrawOrderSort::RequestOrderDraw::Execute() {
  const RequestArena& a = RequestManager::Get().Arena();
  for (const Entry* e = m_pEntries; e->nRequest; ++e) static_cast<IRequestBase*>(a.FromHandle(e->nRequest))->Execute();
  return 0;
}

namespace {

using SortEntry = DrawOrderSort::Entry;

// Top-down over [lo, hi]: copy the left half to the scratch area and merge it back with the
// right half, taking the right entry only when its key is less (NaN on either side takes it too).
void SortTopDown(SortEntry* p, int32_t lo, int32_t hi, SortEntry* s) {
  if (lo >= hi) return;
  const int32_t mid = (lo + hi) / 2;
  SortTopDown(p, lo, mid, s);
  SortTopDown(p, mid + 1, hi, s);
  const int32_t nLeft = mid - lo + 1;
  for (int32_t i = 0; i < nLeft; ++i) s[i] = p[lo + i];
  int32_t i = 0, j = mid + 1, k = lo;
  while (i < nLeft && j <= hi) {
    const float l = s[i].fKey, r = p[j].fKey;
    if (r < l || l != l || r != r) p[k++] = p[j++];
    else p[k++] = s[i++];
  }
  while (i < nLeft) p[k++] = s[i++];
}

// Merges the sorted runs [lo, mid) and [mid, hi) through the scratch area (which holds the left
// run), ties to the left.
void MergeRuns(SortEntry* p, uint32_t lo, uint32_t mid, uint32_t hi, SortEntry* s) {
  if (!(p[mid].fKey < p[mid - 1].fKey)) return;  // already in order
  const uint32_t nLeft = mid - lo;
  std::memcpy(s, p + lo, nLeft * sizeof(SortEntry));
  const SortEntry* a = s;
  const SortEntry* const aEnd = s + nLeft;
  const SortEntry* b = p + mid;
  const SortEntry* const bEnd = p + hi;
  SortEntry* out = p + lo;
  // The output never passes the right run's read position before the left run is used up.
  while (a < aEnd && b < bEnd) {
    if (b->fKey < a->fKey) *out++ = *b++;
    else *out++ = *a++;
  }
  std::memcpy(out, a, static_cast<size_t>(aEnd - a) * sizeof(SortEntry));
}

void InsertionSort(SortEntry* p, uint32_t n) {
  for (uint32_t i = 1; i < n; ++i) {
    const SortEntry e = p[i];
    uint32_t j = i;
    for (; j > 0 && e.fKey < p[j - 1].fKey; --j) p[j] = p[j - 1];
    p[j] = e;
  }
}

// An unsigned key in the order of the (non-NaN) float key; both zeros give the same key.
inline uint32_t RadixKey(float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  if (u == 0x80000000u) u = 0;
  return (u & 0x80000000u) ? ~u : (u | 0x80000000u);
}

// Stable radix sort, a byte at a time from the lowest, of n entries with the scratch area
// (n entries) as the second buffer; bytes that every key shares take no pass.
void RadixSort(SortEntry* p, uint32_t n, SortEntry* s) {
  uint32_t aCount[4][256] = {};
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t k = RadixKey(p[i].fKey);
    ++aCount[0][k & 0xFF];
    ++aCount[1][(k >> 8) & 0xFF];
    ++aCount[2][(k >> 16) & 0xFF];
    ++aCount[3][k >> 24];
  }
  const uint32_t k0 = RadixKey(p[0].fKey);
  SortEntry* pFrom = p;
  SortEntry* pTo = s;
  for (uint32_t nPass = 0; nPass < 4; ++nPass) {
    const uint32_t nShift = nPass * 8;
    uint32_t* pCount = aCount[nPass];
    if (pCount[(k0 >> nShift) & 0xFF] == n) continue;
    uint32_t nSum = 0;
    for (uint32_t d = 0; d < 256; ++d) {
      const uint32_t c = pCount[d];
      pCount[d] = nSum;
      nSum += c;
    }
    for (uint32_t i = 0; i < n; ++i) {
      const SortEntry e = pFrom[i];
      pTo[pCount[(RadixKey(e.fKey) >> nShift) & 0xFF]++] = e;
    }
    SortEntry* t = pFrom;
    pFrom = pTo;
    pTo = t;
  }
  if (pFrom != p) std::memcpy(p, pFrom, n * sizeof(SortEntry));
}

}  // namespace

void DrawOrderSort::MergeSort(Entry* p, uint32_t nCount, Entry* pScratch) {
  if (nCount < 2) return;
  bool bNaN = false;
  for (uint32_t i = 0; i < nCount; ++i) bNaN |= p[i].fKey != p[i].fKey;
  if (bNaN) {
    // Where NaN takes the right-hand entry, the order depends on how the halves were split.
    SortTopDown(p, 0, static_cast<int32_t>(nCount) - 1, pScratch);
    return;
  }
  // Without NaN the keys are totally ordered, so every stable sort gives the one ascending,
  // submission-ordered result of the top-down merge sort. Runs of up to the scratch size are
  // radix-sorted through the scratch area, then merged.
  constexpr uint32_t kSmall = 32;
  if (nCount <= kSmall) {
    InsertionSort(p, nCount);
    return;
  }
  const uint32_t nLeft = nCount <= kScratch ? nCount : kScratch;
  RadixSort(p, nLeft, pScratch);
  if (nLeft == nCount) return;
  const uint32_t nRight = nCount - nLeft;
  if (nRight <= kSmall) InsertionSort(p + nLeft, nRight);
  else RadixSort(p + nLeft, nRight, pScratch);
  MergeRuns(p, 0, nLeft, nCount, pScratch);
}

// Constant-initialised, so the arena pointer below is fixed before any code runs.
constinit RequestManager g_requestManager;

constinit RequestArena* const g_pRequestArena = &g_requestManager.Arena();

constinit EngineBiasedLock* const g_pRequestLock = &g_requestManager.BuildLock();

int32_t QxDrawAllocRequestLocked(uint32_t nSize, void** ppOut) {
  RequestBuildScope g;
  return g_requestManager.AllocLocked(nSize, ppOut);
}

int32_t RequestManager::AllocLocked(uint32_t nSize, void** ppOut) {
  RequestArena& a = m_arena;
  std::atomic_ref<uint8_t*> cursor(a.pCursor);
  std::atomic_ref<uint8_t*> limit(a.pLimit);
  const uint64_t nRounded = (static_cast<uint64_t>(nSize) + 127) & ~127ull;
  if (m_lock.IsOwner()) {
    // Every other thread is out, and after TakeOthers no bump of this thread's is left running
    // without the lock: the other threads' room may be taken too.
    TakeOthers();
    uint8_t* const pStart = cursor.load(std::memory_order_relaxed);
    if (nRounded <= static_cast<uint64_t>(a.pTop - pStart)) {
      uint8_t* const pEnd = pStart + nRounded;
      cursor.store(pEnd, std::memory_order_relaxed);
      if (pEnd > limit.load(std::memory_order_relaxed)) limit.store(pEnd, std::memory_order_relaxed);
      *ppOut = pStart;
      return 0;
    }
    cursor.store(a.apHalfBase[a.nCurrent], std::memory_order_relaxed);
    *ppOut = a.apHalfBase[a.nCurrent];
    return 1;
  }
  // Another thread: from the top, out of the room when it has the block.
  uint8_t* const pTop = a.pTop;
  uint8_t* const pLimit = limit.load(std::memory_order_relaxed);
  if (nRounded <= static_cast<uint64_t>(pTop - pLimit)) {
    a.pTop = pTop - nRounded;
    *ppOut = a.pTop;
    return 0;
  }
  uint8_t* pCursor = cursor.load(std::memory_order_relaxed);
  if (nRounded <= static_cast<uint64_t>(pTop - pCursor)) {
    uint8_t* const pStart = pTop - nRounded;
    if (m_bOwnerLocked) {
      limit.store(pStart, std::memory_order_relaxed);
      a.pTop = pStart;
      *ppOut = pStart;
      return 0;
    }
    // The window thread may be in a bump it began before the bias went: move the limit down
    // (with room for the next blocks, so that they need no barrier), and after the barrier
    // either its cursor is seen here or it sees the new limit (and gives its block back).
    const uint64_t nRoom = std::min<uint64_t>(kOthersRoom, static_cast<uint64_t>(pStart - pCursor));
    uint8_t* const pNewLimit = pStart - nRoom;
    limit.store(pNewLimit, std::memory_order_relaxed);
    FlushProcessWriteBuffers();
    std::atomic_thread_fence(std::memory_order_seq_cst);  // this side's half of the pairing, spelled out
    pCursor = cursor.load(std::memory_order_relaxed);
    if (pCursor <= pStart) {
      // Seen: that bump was the last without the lock, and ends at or below the block. A room
      // it has reached is given up (a bump still to see the lower limit gives its block back).
      if (pCursor > pNewLimit) limit.store(pStart, std::memory_order_relaxed);
      a.pTop = pStart;
      *ppOut = pStart;
      return 0;
    }
    // The window thread's block came first.
    limit.store(pLimit, std::memory_order_relaxed);
  }
  *ppOut = a.apHalfBase[a.nCurrent];
  return 1;
}

void RequestManager::TakeOthers() {
  if (m_lock.IsOwner()) {
    if (m_lock.IsRevoked()) m_bOwnerLocked = true;
  } else if (!m_bOwnerLocked) {
    return;  // the window thread may be linking a request of its own
  }
  if (!m_pOthersHead) return;
  if (!m_bOverflow.load() && m_pTail) {
    m_pTail->SetNext(m_pOthersHead);
    m_pTail = m_pOthersTail;
  }
  DropOthers();
}

void RequestManager::AppendLocked(IRequestBase* pRequest) {
  RequestBuildScope g;
  if (m_lock.IsOwner() || m_bOwnerLocked) {
    TakeOthers();
    if (m_bOverflow.load() || !pRequest || !m_pTail) return;
    m_pTail->SetNext(pRequest);
    m_pTail = pRequest;
    return;
  }
  // The tail is the window thread's now; the head, which only a new list changes, says whether
  // there is a list.
  if (m_bOverflow.load() || !pRequest || !m_pHead) return;
  pRequest->SetNext(nullptr);
  if (m_pOthersTail) m_pOthersTail->SetNext(pRequest);
  else m_pOthersHead = pRequest;
  m_pOthersTail = pRequest;
}

uint64_t RequestManager::ExecutedLists() const { return g_nExecutedLists.load(); }

uint32_t RequestManager::RenderThreadMain(void* pArg) {
  auto* self = static_cast<RequestManager*>(pArg);
  alignas(16) static QxMatrix s_aStack[32];
  QxMatrixStackSet(s_aStack, 32);
  for (;;) {
    self->m_state.WaitFor(1, 0);
    IRequestBase* pList;
    uint64_t nList;
    {
      // Not under the build lock: taking it here would revoke the window thread's bias every
      // frame. The list was published before the kick that woke this thread.
      pList = self->m_pPending.load(std::memory_order_acquire);
      std::lock_guard<std::mutex> r(g_releaseLock);
      nList = g_nPendingList;
    }
    if (!pList) return 0;
    IDirect3DDevice9* pDevice = self->m_pTarget ? self->m_pTarget->BeginRenderList() : nullptr;
    g_pRenderDevice.store(pDevice, std::memory_order_release);
    t_bExecutingList = true;
    if (pDevice) {
      pDevice->BeginScene();
      for (IRequestBase* p = pList; p; p = p->GetNext()) p->Execute();
      pDevice->EndScene();
    }
    RunReleases(nList, pDevice);
    t_bExecutingList = false;
    g_pRenderDevice.store(nullptr, std::memory_order_release);
    if (self->m_pTarget) self->m_pTarget->EndRenderList();
    g_nExecutedLists.fetch_add(1);
    self->m_state.Set(0, 0);
  }
}

bool RequestManager::Start() {
  m_bOverflow = 0;
  m_bOwnerLocked = false;
  DropOthers();
  m_lock.Init();
  m_state.Create();
  m_state.Set(0, 0);
  const bool bStarted = m_thread.Start(RenderThreadMain, this, 0, 0, 0, "QX::Draw::RequestManager");
  std::lock_guard<std::mutex> g(g_releaseLock);
  g_bAcceptReleases = bStarted;
  return bStarted;
}

uint32_t RequestManager::Stop() {
  if (!m_thread.IsRunning()) return 0;
  {
    std::lock_guard<std::mutex> g(g_releaseLock);
    g_bAcceptReleases = false;
  }
  WaitIdle();
  {
    EngineBiasedLock::Guard g(m_lock);
    m_pHead = m_pTail = nullptr;
    DropOthers();
    m_pPending.store(nullptr, std::memory_order_release);
  }
  m_state.Set(1, 0);
  const uint32_t nResult = m_thread.Join();
  // Nothing draws any more: what no list took goes now.
  RunReleases(UINT64_MAX, nullptr);
  return nResult;
}

int32_t RequestManager::InitArena(uint32_t nSize) {
  RequestBuildScope g;
  FreeArena();
  if (!m_arena.Init(nSize)) return 0;
  BeginList();
  return 1;
}

void RequestManager::FreeArena() {
  RequestBuildScope g;
  if (m_arena.pBlock) EngineMemory::Get().Free(m_arena.pBlock);
  m_arena = RequestArena{};
  m_pHead = m_pTail = nullptr;
  DropOthers();
  m_pPending.store(nullptr, std::memory_order_release);
}

void RequestManager::BeginList() {
  if (!m_arena.pBlock) return;
  EngineBiasedLock::Guard g(m_lock);
  RequestInitialState* p = Build<RequestInitialState>(16);
  m_pHead = m_pTail = p;
}

namespace {
std::atomic<RequestManager::HandOffHook> s_pfnHandOffHook{nullptr};
struct SHandOffCallback {
  RequestManager::HandOffCallback pfn;
  void* pUser;
};
std::mutex g_handOffLock;
SHandOffCallback g_aHandOff[RequestManager::kHandOffCallbacks] = {};
}  // namespace

void RequestManager::SetHandOffHook(HandOffHook pfnHook) { s_pfnHandOffHook = pfnHook; }

bool RequestManager::AddHandOffCallback(HandOffCallback pfn, void* pUser) {
  if (!pfn) return false;
  std::lock_guard<std::mutex> g(g_handOffLock);
  for (const SHandOffCallback& c : g_aHandOff)
    if (c.pfn == pfn && c.pUser == pUser) return false;
  for (SHandOffCallback& c : g_aHandOff) {
    if (!c.pfn) {
      c = {pfn, pUser};
      return true;
    }
  }
  return false;
}

void RequestManager::RemoveHandOffCallback(HandOffCallback pfn, void* pUser) {
  std::lock_guard<std::mutex> g(g_handOffLock);
  int32_t n = 0;
  for (const SHandOffCallback& c : g_aHandOff)
    if (c.pfn && !(c.pfn == pfn && c.pUser == pUser)) g_aHandOff[n++] = c;
  for (; n < kHandOffCallbacks; ++n) g_aHandOff[n] = {};
}

HRESULT RequestManager::HandOff() {
  {
    // Threads building requests wait here: the list is published, the halves switch and the new
    // list starts in one step.
    RequestBuildScope g;
    if (m_bOverflow.load() || !m_arena.pBlock) return E_FAIL;
    TakeOthers();
    // A scene's orders live in the half being handed off: it is closed into this frame's list,
    // so nothing is filed into them while the render thread runs it.
    if (m_bSceneOpen) {
      EngineDebugPrint("QX::Draw::RequestManager: scene still open at present, closed\n");
      EndScene();
      if (m_bOverflow.load()) return E_FAIL;
    }
    if (m_sorted.m_nDropped && !m_bSceneOpen) {
      EngineDebugPrint("QX::Draw::RequestManager: %u sorted requests dropped outside a scene\n", m_sorted.m_nDropped);
      m_sorted.m_nDropped = 0;
    }
    m_pPending.store(m_pHead, std::memory_order_release);
    {
      std::lock_guard<std::mutex> r(g_releaseLock);
      g_nPendingList = ++g_nHandOffs;
      for (SRelease& rel : g_building) rel.nList = g_nPendingList;
      g_handed.insert(g_handed.end(), g_building.begin(), g_building.end());
      g_building.clear();
    }
    m_arena.Flip();
    BeginList();
    // A frame boundary: the window thread builds unlocked again until another thread builds.
    m_bOwnerLocked = false;
    m_lock.Rebias();
  }
  if (HandOffHook pfn = s_pfnHandOffHook.load()) pfn(m_arena.nCurrent);
  {
    std::lock_guard<std::mutex> h(g_handOffLock);
    for (const SHandOffCallback& c : g_aHandOff)
      if (c.pfn) c.pfn(c.pUser);
  }
  if (DynamicVertexBuffer* pBuffer = DynamicVertexBuffer::GetInstance()) pBuffer->UploadAndSwitch();
  return 0;
}

void RequestManager::Kick() { m_state.Set(1, 0); }

void RequestManager::WaitIdle() {
  if (m_state.IsCreated()) m_state.WaitFor(0, 0);
}

void RequestManager::DropFrame() {
  RequestBuildScope g;
  if (m_bSceneOpen) EngineDebugPrint("QX::Draw::RequestManager: scene still open at present, dropped\n");
  m_bOverflow = 0;
  m_bSceneOpen = false;
  m_opaque.m_pOrderDraw = m_far.m_pOrderDraw = m_near.m_pOrderDraw = nullptr;
  m_sorted.m_pOrderDraw = nullptr;
  m_arena.Rewind();
  DropOthers();
  if (DynamicVertexBuffer* pBuffer = DynamicVertexBuffer::GetInstance()) pBuffer->Rewind();
  BeginList();
  m_bOwnerLocked = false;
  m_lock.Rebias();
}

void RequestManager::OpenNoSort(DrawOrderBase& order) {
  IRequestBase* pHead = order.CreateHead();
  RequestOrderDrawOf(order, pHead);
}

void RequestManager::RequestOrderDrawOf(DrawOrderBase& order, IRequestBase* pHead) {
  auto* pDraw = Build<DrawOrderBase::RequestOrderDraw>(16, pHead);
  EngineLockGuard g(order.m_lock);
  order.m_pTail = pHead;
  order.m_pOrderDraw = pDraw;
}

void RequestManager::CloseNoSort(DrawOrderBase& order) {
  IRequestBase* pTail = order.CreateTail();
  DrawOrderBase::RequestOrderDraw* pDraw;
  {
    EngineLockGuard g(order.m_lock);
    order.m_pTail->SetNext(pTail);
    order.m_pTail = pTail;
    pDraw = order.m_pOrderDraw;
    order.m_pOrderDraw = nullptr;
  }
  if (pDraw) Append(pDraw);
}

void RequestManager::OpenSorted() {
  void* p = nullptr;
  if (QxDrawAllocRequest(DrawOrderSort::kEntries * sizeof(DrawOrderSort::Entry), &p) != 0) SetOverflow();
  {
    EngineLockGuard g(m_sorted.m_lock);
    m_sorted.m_pEntries = static_cast<DrawOrderSort::Entry*>(p);
    m_sorted.m_pEntries[0] = DrawOrderSort::Entry{0, 0.0f};
    m_sorted.m_pWrite = m_sorted.m_pEntries;
    m_sorted.m_nCount = 0;
    m_sorted.m_nDropped = 0;
  }
  m_sorted.m_pOrderDraw = Build<DrawOrderSort::RequestOrderDraw>(16, m_sorted.m_pEntries);
}

void RequestManager::CloseSorted() {
  uint32_t nDropped;
  {
    EngineLockGuard g(m_sorted.m_lock);
    DrawOrderSort::MergeSort(m_sorted.m_pEntries, m_sorted.m_nCount, m_sorted.m_aScratch);
    m_sorted.m_pEntries[m_sorted.m_nCount] = DrawOrderSort::Entry{0, 0.0f};
    nDropped = m_sorted.m_nDropped;
    m_sorted.m_nDropped = 0;
  }
  if (nDropped)
    EngineDebugPrint("QX::Draw::DrawOrderSort: order full, %u of %u requests dropped\n", nDropped,
                     nDropped + m_sorted.m_nCount);
  if (m_sorted.m_pOrderDraw) Append(m_sorted.m_pOrderDraw);
  m_sorted.m_pOrderDraw = nullptr;
}

void RequestManager::BeginScene(const ViewRecord& view) {
  RequestBuildScope g;
  TakeOthers();
  if (m_bOverflow || !m_arena.pBlock || m_bSceneOpen || m_arena.BytesLeft() < kSceneRoom) return;
  Append(Build<RequestViewport>(64, view));
  OpenNoSort(m_opaque);
  OpenNoSort(m_far);
  OpenSorted();
  OpenNoSort(m_near);
  m_bSceneOpen = !m_bOverflow;
}

void RequestManager::EndScene() {
  RequestBuildScope g;
  TakeOthers();
  if (m_bOverflow || !m_bSceneOpen) return;
  CloseNoSort(m_opaque);
  CloseNoSort(m_far);
  CloseSorted();
  CloseNoSort(m_near);
  m_bSceneOpen = false;
}

// Pushes outside an open scene are refused: the orders' chains and arrays then belong to a
// closed scene.
void RequestManager::PushNoSort(DrawOrderBase& order, IRequestBase* p) {
  RequestBuildScope s;
  if (m_bOverflow.load() || !m_bSceneOpen || !p) return;
  EngineLockGuard g(order.m_lock);
  if (!order.m_pOrderDraw) return;
  order.m_pTail->SetNext(p);
  order.m_pTail = p;
}
void RequestManager::PushOpaque(IRequestBase* p) { PushNoSort(m_opaque, p); }
void RequestManager::PushFar(IRequestBase* p) { PushNoSort(m_far, p); }
void RequestManager::PushNear(IRequestBase* p) { PushNoSort(m_near, p); }
void RequestManager::PushSorted(IRequestBase* p, float fKey) {
  RequestBuildScope s;
  if (m_bOverflow.load() || !p) return;
  EngineLockGuard g(m_sorted.m_lock);
  const uint32_t h = m_arena.Handle(p);
  if (!m_bSceneOpen || m_sorted.m_nCount >= DrawOrderSort::kMaxFiled || h == 0) {
    ++m_sorted.m_nDropped;
    return;
  }
  *m_sorted.m_pWrite++ = DrawOrderSort::Entry{h, fKey};
  ++m_sorted.m_nCount;
}

void RequestManager::Queue(IRequestBase* p, uint32_t nKind, float fKey) {
  switch (nKind) {
    case 1: Append(p); break;
    case 2: PushOpaque(p); break;
    case 4: PushSorted(p, fKey); break;
    case 8: PushFar(p); break;
    case 16: PushNear(p); break;
    default: break;
  }
}

void RequestManager::GetArenaUsage(uint32_t* pLeft, uint32_t* pHalfSize) {
  RequestBuildScope g;
  if (pLeft) *pLeft = m_arena.pBlock ? m_arena.BytesLeft() : 0;
  if (pHalfSize) *pHalfSize = m_arena.nHalfSize;
}

void RequestManager::DrawSystemStart() {
  RequestManager& m = Get();
  if (m.m_bCreated) return;
  m.m_arena = RequestArena{};
  m.m_pHead = m.m_pTail = nullptr;
  m.m_pPending.store(nullptr, std::memory_order_relaxed);
  m.m_bCreated = 1;
  Geometry::RequestManager::Get().Start();
  m.Start();
  m.m_opaque.Init();
  m.m_far.Init();
  m.m_sorted.m_lock.Init();
  m.m_sorted.m_bCreated = 1;
  m.m_near.Init();
  QxLockInit();
}

void RequestManager::DrawSystemStop() {
  RequestManager& m = Get();
  if (!m.m_bCreated) return;
  m.Stop();
  // After the render thread: a wait request it runs needs the worker.
  Geometry::RequestManager::Get().Stop();
  m.FreeArena();
  m.m_lock.Delete();
  m.m_bCreated = 0;
  m.m_state.Destroy();
  m.m_opaque.Delete();
  m.m_far.Delete();
  m.m_sorted.m_lock.Delete();
  m.m_sorted.m_bCreated = 0;
  m.m_near.Delete();
  m.m_bSceneOpen = false;
  m.m_bOverflow = 0;
  QxLockDelete();
}

}  // namespace QX::Draw
