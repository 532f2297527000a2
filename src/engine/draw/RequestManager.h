// The frame's request list, its double-buffered arena, the draw orders of a scene and the
// render thread "QX::Draw::RequestManager" that executes one list per frame between the
// device's BeginScene and EndScene. Scenes, the hand-off, dropped frames and the arena's set-up
// run on the window thread (the thread that started the draw system); requests may be built and
// queued on any thread: the manager's lock guards the arena, the list and the scene state
// against other threads, the window thread builds without it while no other thread builds, and
// each draw order has its own lock besides.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "engine/draw/EngineSync.h"
#include "engine/draw/Request.h"

class IDirect3DDevice9;

namespace QX::Draw {

// Where the render thread gets its device: BeginRenderList takes the device lock and returns
// the device (or null), EndRenderList unbinds and leaves the lock. Installed by the render
// context.
class IRenderListTarget {
public:
  virtual IDirect3DDevice9* BeginRenderList() = 0;
  virtual void EndRenderList() = 0;

protected:
  ~IRenderListTarget() = default;
};

// Chain order: opened with a no-op head, filled by linking, closed with a no-op tail.
class DrawOrderBase {
public:
  class RequestOrderDraw final : public RequestBase {
  public:
    explicit RequestOrderDraw(IRequestBase* pHead) : m_pHead(pHead) {}
    int32_t Execute() override;
    IRequestBase* m_pHead;
  };
  virtual ~DrawOrderBase() = default;
  virtual IRequestBase* CreateHead() = 0;
  virtual IRequestBase* CreateTail() = 0;
  void Init() { m_lock.Init(); }
  void Delete() { m_lock.Delete(); }
  bool IsOpen() const { return m_pOrderDraw != nullptr; }
  IRequestBase* m_pTail = nullptr;
  RequestOrderDraw* m_pOrderDraw = nullptr;
  EngineLock m_lock;
};

class OrderNoSort : public DrawOrderBase {
public:
  IRequestBase* CreateHead() override;
  IRequestBase* CreateTail() override;
};
class OrderOpaque final : public OrderNoSort {};
class OrderNoSortFar final : public OrderNoSort {};
class OrderNoSortNear final : public OrderNoSort {};

// Sorted order: up to 4,095 (request, key) entries a scene in an arena array with a terminator,
// merge-sorted by ascending key at close (ties keep submission order).
class DrawOrderSort {
public:
  static constexpr uint32_t kEntries = 4096;
  static constexpr uint32_t kMaxFiled = kEntries - 1;
  static constexpr uint32_t kScratch = 2048;
  // 8 bytes as the arena layout expects: the request as a 32-bit arena handle, then the key.
  struct Entry {
    uint32_t nRequest;
    float fKey;
  };
  static_assert(sizeof(Entry) == 8, "sort entries are 8 bytes");
  class RequestOrderDraw final : public RequestBase {
  public:
    explicit RequestOrderDraw(Entry* pEntries) : m_pEntries(pEntries) {}
    int32_t Execute() override;
    Entry* m_pEntries;
  };
  // Sorts entries 0..count-1 with the scratch area (count at most kMaxFiled).
  static void MergeSort(Entry* pEntries, uint32_t nCount, Entry* pScratch);

  int32_t m_bCreated = 0;
  uint32_t m_nCount = 0;
  Entry* m_pEntries = nullptr;
  Entry* m_pWrite = nullptr;
  RequestOrderDraw* m_pOrderDraw = nullptr;
  uint32_t m_nDropped = 0;  // pushes refused this scene (order full)
  EngineLock m_lock;
  Entry m_aScratch[kScratch] = {};
};

class RequestManager {
public:
  static RequestManager& Get();

  // The render thread; its start result (false when the system refused the thread).
  bool Start();
  uint32_t Stop();
  int32_t InitArena(uint32_t nSize);
  void FreeArena();
  // Links a request at the tail of the list being built (nothing while the arena has overflowed).
  // The window thread links with no lock while it holds the bias: other threads then never touch
  // the list, they leave their requests to it (see AppendLocked).
  void Append(IRequestBase* pRequest) {
    if (!m_lock.IsBiasedToCaller()) return AppendLocked(pRequest);
    if (!m_bOverflow.load(std::memory_order_relaxed) && pRequest && m_pTail) {
      m_pTail->SetNext(pRequest);
      m_pTail = pRequest;
    }
  }
  // Under the lock. Another thread's request joins the list at once when the window thread has
  // taken the lock since the bias went; before that, the window thread may still be linking a
  // request of its own, so the request waits in the others' chain, in the order it came, and
  // the window thread links that chain before anything else it does under the lock (its next
  // request, a scene's start or end, the hand-off).
  void AppendLocked(IRequestBase* pRequest);
  // QxDrawAllocRequestLocked's work, under the lock.
  int32_t AllocLocked(uint32_t nSize, void** ppOut);
  constexpr EngineBiasedLock& BuildLock() { return m_lock; }
  // The lock of the arena, the list and the scene state (recursive; see RequestBuildScope).
  // False, with nothing taken, while the draw system is stopped.
  // Lock gives how it was taken, Unlock takes that back.
  using LockEntry = int32_t;
  LockEntry Lock() { return m_lock.IsInitialised() ? m_lock.Enter() : -1; }
  void Unlock(LockEntry e) {
    if (e >= 0) m_lock.Leave(static_cast<EngineBiasedLock::Entry>(e));
  }
  void BeginList();
  HRESULT HandOff();
  void Kick();
  void WaitIdle();
  void DropFrame();
  void BeginScene(const ViewRecord& view);
  void EndScene();
  void PushOpaque(IRequestBase* p);
  void PushSorted(IRequestBase* p, float fKey);
  void PushFar(IRequestBase* p);
  void PushNear(IRequestBase* p);
  // Queues by order kind: 1 list, 2 opaque, 4 sorted (with the key), 8 far, 16 near.
  void Queue(IRequestBase* p, uint32_t nKind, float fKey);
  void GetArenaUsage(uint32_t* pLeft, uint32_t* pHalfSize);
  void SetOverflow() { m_bOverflow.store(1); }
  // Called on the window thread at every hand-off, after the arena switched halves, with the
  // half now being built (the render thread is idle then).
  using HandOffHook = void (*)(int32_t nNewHalf);
  static void SetHandOffHook(HandOffHook pfnHook);
  // Called on the window thread at every successful hand-off, after the hand-off hook, in the
  // order they were added (the render thread is idle then, and the list handed off has not run
  // yet). At most kHandOffCallbacks; false when the table is full or the pair is already in it.
  // A callback may not add or remove callbacks.
  static constexpr int32_t kHandOffCallbacks = 8;
  using HandOffCallback = void (*)(void* pUser);
  static bool AddHandOffCallback(HandOffCallback pfn, void* pUser);
  static void RemoveHandOffCallback(HandOffCallback pfn, void* pUser);
  bool HasOverflow() const { return m_bOverflow.load() != 0; }
  bool HasArena() const { return m_arena.pBlock != nullptr; }
  bool IsSceneOpen() const { return m_bSceneOpen; }
  // True while the render thread runs (between Start and Stop).
  bool IsRunning() const { return m_thread.IsRunning(); }
  // True on the render thread while it executes a list.
  static bool OnRenderThread();
  // A release queued with the frame being built: it runs on the render thread after that frame's
  // list (with the list's device, or null), so the list may still draw from what it frees. A
  // dropped frame's releases run after the next list that runs; those left at Stop run on the
  // stopping thread. False, with nothing queued, while no render thread runs: release at once.
  using ReleaseCallback = void (*)(IDirect3DDevice9* pDevice, void* pUser);
  bool QueueRelease(ReleaseCallback pfnRelease, void* pUser);
  // Releases queued and not yet run.
  size_t PendingReleases() const;
  void SetTarget(IRenderListTarget* pTarget) { m_pTarget = pTarget; }
  constexpr RequestArena& Arena() { return m_arena; }
  const IRequestBase* Head() const { return m_pHead; }
  const IRequestBase* Pending() const { return m_pPending.load(std::memory_order_acquire); }
  // Lists the render thread has executed.
  uint64_t ExecutedLists() const;

  // Draw-system start and stop (the orders, the manager, the render thread).
  static void DrawSystemStart();
  static void DrawSystemStop();
  bool IsCreated() const { return m_bCreated != 0; }

private:
  static uint32_t RenderThreadMain(void* pArg);
  // Runs the releases handed off with lists up to nList (all of them for UINT64_MAX).
  static void RunReleases(uint64_t nList, IDirect3DDevice9* pDevice);
  void OpenNoSort(DrawOrderBase& order);
  void RequestOrderDrawOf(DrawOrderBase& order, IRequestBase* pHead);
  void PushNoSort(DrawOrderBase& order, IRequestBase* p);
  void CloseNoSort(DrawOrderBase& order);
  void OpenSorted();
  void CloseSorted();
  // Under the lock: links the others' chain at the tail of the list (drops it while the arena
  // has overflowed). On the window thread once the bias went, it also records that the window
  // thread builds under the lock from now on.
  void TakeOthers();
  void DropOthers() { m_pOthersHead = m_pOthersTail = nullptr; }

  int32_t m_bCreated = 0;
  std::atomic<int32_t> m_bOverflow{0};
  RequestArena m_arena;
  IRequestBase* m_pHead = nullptr;
  std::atomic<IRequestBase*> m_pPending{nullptr};  // read by the render thread without the lock
  IRequestBase* m_pTail = nullptr;
  // Requests of other threads waiting for the window thread, and whether the window thread has
  // taken the lock since its bias went (then it builds under the lock until the next Rebias,
  // and no section of its own without the lock can still be running). Under the lock.
  IRequestBase* m_pOthersHead = nullptr;
  IRequestBase* m_pOthersTail = nullptr;
  bool m_bOwnerLocked = false;
  // Biased to the thread that started the draw system (the window thread): its requests are
  // built without an atomic operation while no other thread builds; see EngineBiasedLock.
  EngineBiasedLock m_lock;
  EngineThread m_thread;
  MutexEventState m_state;
  IRenderListTarget* m_pTarget = nullptr;
  std::atomic<bool> m_bSceneOpen{false};
  OrderOpaque m_opaque;
  OrderNoSortFar m_far;
  OrderNoSortNear m_near;
  DrawOrderSort m_sorted;
};

// The one request manager (RequestManager::Get).
extern RequestManager g_requestManager;
inline RequestManager& RequestManager::Get() { return g_requestManager; }

// Held by a thread around building a request and queueing it (allocation, construction, append
// or push): the frame's hand-off, which switches arena halves and starts a new list, then comes
// before or after the whole step, never between its allocation and its queueing.
class RequestBuildScope {
public:
  RequestBuildScope() : m_entry(RequestManager::Get().Lock()) {}
  ~RequestBuildScope() { RequestManager::Get().Unlock(m_entry); }
  RequestBuildScope(const RequestBuildScope&) = delete;
  RequestBuildScope& operator=(const RequestBuildScope&) = delete;

private:
  const RequestManager::LockEntry m_entry;
};

}  // namespace QX::Draw
