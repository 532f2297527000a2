/*
 * Runs geometry requests on one worker thread, in the order they were submitted. A producer takes
 * a slot, builds a request in it and submits it; the worker executes it, destroys it and frees the
 * slot, so a slot goes from free to lent to queued and back. The lock guards the queues, slot
 * states and counters, while a 64-bit completed mark tells waiting threads how far the work has
 * come. Start must come before any of this, and Stop ends it.
 */
#include "engine/draw/GeometryRequestManager.h"

#include "engine/draw/RequestManager.h"
#include "engine/draw/RequestWaitGeometryRequest.h"
#include "win32/misc.h"
#include "win32/sync.h"

namespace QX::Draw::Geometry {

namespace {
RequestManager g_worker;

// The high word leads, so a plain comparison orders marks: (low 0, high 1) is above (low
// 0xFFFFFFFF, high 0).
constexpr uint64_t Mark(uint32_t nLow, uint32_t nHigh) { return (static_cast<uint64_t>(nHigh) << 32) | nLow; }
}  // namespace

RequestManager& RequestManager::Get() { return g_worker; }

void RequestUpdate::Execute() {
  // The worker calls this without holding the lock. With one worker and a first-in, first-out
  // queue, requests submitted earlier have finished by the time the mark is stored.
  RequestManager& m = RequestManager::Get();
  EngineLockGuard g(m.m_lock);
  m.m_nCompletedMark.store(Mark(m_nMarkLow, m_nMarkHigh), std::memory_order_release);
}

int32_t RequestManager::Start() {
  if (IsRunning()) return 1;
  m_lock.Init();
  {
    EngineLockGuard g(m_lock);
    m_bQuit = 0;
    m_nBusy = 0;
    m_nSlotWaiters = 0;
    m_nCompletedMark.store(0, std::memory_order_release);
    // Nothing runs before the worker does: every slot is free again, in storage order.
    m_pending = Fifo<RequestContext*>{};
    m_free = Fifo<unsigned char*>{};
    for (uint32_t i = 0; i < kSlotCount; ++i) {
      m_free.Push(m_aSlots[i]);
      m_aState[i] = kSlotFree;
    }
  }
  m_work.Create(0, 0x7FFFFFFF);
  m_hProgress = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  m_hIdle = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  m_hSlotFreed = CreateSemaphoreA(nullptr, 0, 0x7FFFFFFF, nullptr);
  // Set once the semaphores and events exist, since other methods take it as leave to use them.
  m_bCreated.store(1);
  if (!m_thread.Start(&RequestManager::WorkerMain, this, 1, 8192, 0, "QX::Draw::Geometry::RequestManager")) {
    EngineDebugPrint("QX::Draw::Geometry::RequestManager: the thread could not be started\n");
    EngineLockGuard g(m_lock);
    m_bQuit = 1;  // no slot is lent while nothing would execute it
  }
  return 1;
}

void RequestManager::Stop() {
  if (!m_bCreated) return;
  WaitForMark(0, 0);
  {
    EngineLockGuard g(m_lock);
    m_bQuit = 1;
    m_work.Release();
    // Producers waiting for a slot give up.
    if (m_nSlotWaiters) ReleaseSemaphore(m_hSlotFreed, m_nSlotWaiters, nullptr);
    m_nSlotWaiters = 0;
  }
  // The worker uses the lock and the events until it returns, so they are closed only after the
  // join.
  m_thread.Join();
  // A released producer still needs the lock and the semaphore to leave TakeSlot.
  for (;;) {
    m_lock.Enter();
    const int32_t n = m_nSleepers;
    m_lock.Leave();
    if (n == 0) break;
    Sleep(0);
  }
  m_bCreated.store(0);
  CloseHandle(m_hProgress);
  m_work.Close();
  CloseHandle(m_hIdle);
  CloseHandle(m_hSlotFreed);
  m_hProgress = m_hIdle = m_hSlotFreed = nullptr;
  m_lock.Delete();
}

int32_t RequestManager::SlotIndex(const void* p) const {
  const unsigned char* q = static_cast<const unsigned char*>(p);
  const unsigned char* pBase = m_aSlots[0];
  if (q < pBase || q >= pBase + sizeof(m_aSlots)) return -1;
  const size_t nOffset = static_cast<size_t>(q - pBase);
  // An address inside a slot but not at its start gives -1 too, which lets Submit reject it.
  return nOffset % kSlotSize ? -1 : static_cast<int32_t>(nOffset / kSlotSize);
}

void* RequestManager::TakeSlot() {
  if (!m_bCreated) return nullptr;
  EngineLockGuard g(m_lock);
  for (;;) {
    if (m_bQuit) return nullptr;
    if (!m_free.Empty()) {
      unsigned char* p = m_free.Pop();
      m_aState[SlotIndex(p)] = kSlotLent;
      return p;
    }
    // Every slot is lent or pending: the worker hands one back once it has executed its item.
    ++m_nSlotWaiters;
    // Both counts rise before the lock is dropped, so a slot freed in between still releases the
    // semaphore. The releasing side lowers m_nSlotWaiters, the sleeper itself lowers m_nSleepers.
    // Another producer may take the slot first, hence the loop.
    ++m_nSleepers;
    m_lock.Leave();
    WaitForSingleObject(m_hSlotFreed, INFINITE);
    m_lock.Enter();
    --m_nSleepers;
  }
}

int32_t RequestManager::Submit(RequestContext* pContext) {
  const int32_t nSlot = SlotIndex(pContext);
  if (nSlot < 0) return E_INVALIDARG;
  EngineLockGuard g(m_lock);
  if (m_aState[nSlot] != kSlotLent) {
    // Queued twice it would run twice and come back to the free list twice.
    EngineDebugPrint("QX::Draw::Geometry::RequestManager: slot %d submitted while not lent\n", nSlot);
    return E_FAIL;
  }
  m_aState[nSlot] = kSlotQueued;
  m_pending.Push(pContext);
  m_work.Release();
  return 0;
}

uint32_t RequestManager::WorkerMain(void* pSelf) {
  RequestManager& m = *static_cast<RequestManager*>(pSelf);
  for (;;) {
    m.m_work.Wait();
    m.m_lock.Enter();
    // Raised under the same lock that covers the pop, so FrameSync cannot see an empty queue and
    // an idle worker while a request runs. One wake drains the queue; later wakes for those items
    // find it empty.
    ++m.m_nBusy;
    for (;;) {
      if (m.m_bQuit) {
        SetEvent(m.m_hIdle);
        m.m_lock.Leave();
        return 0;
      }
      if (m.m_pending.Empty()) break;
      RequestContext* pContext = m.m_pending.Pop();
      // Released during Execute so that producers can go on and RequestUpdate can take the lock.
      m.m_lock.Leave();
      pContext->Execute();
      m.m_lock.Enter();
      pContext->~RequestContext();
      const int32_t nSlot = m.SlotIndex(pContext);
      m.m_aState[nSlot] = kSlotFree;
      m.m_free.Push(m.m_aSlots[nSlot]);
      if (m.m_nSlotWaiters) {
        --m.m_nSlotWaiters;
        ReleaseSemaphore(m.m_hSlotFreed, 1, nullptr);
      }
    }
    // Woken threads need the lock to test their condition, so they see m_nBusy already lowered.
    SetEvent(m.m_hProgress);
    SetEvent(m.m_hIdle);
    --m.m_nBusy;
    m.m_lock.Leave();
  }
}

void RequestManager::WaitForMark(uint32_t nMarkLow, uint32_t nMarkHigh) {
  const uint64_t nMark = Mark(nMarkLow, nMarkHigh);
  if (GetCompletedMark() >= nMark || !m_bCreated) return;
  m_lock.Enter();
  // The event says only that a batch has ended, so the mark is tested again: a wait for 7 sleeps
  // on at 5 and ends at 7 or above.
  while (GetCompletedMark() < nMark && !m_bQuit) {
    m_lock.Leave();
    WaitForSingleObject(m_hProgress, INFINITE);
    m_lock.Enter();
  }
  m_lock.Leave();
}

void RequestManager::FrameSync(uint32_t nFrameLow, uint32_t nFrameHigh) {
  if (!IsRunning()) return;
  bool bMarked = false;
  {
    // With nothing queued or running, the mark is stored here: the worker would only be woken
    // to store it, and this thread would sleep until it had.
    EngineLockGuard g(m_lock);
    if (m_pending.Empty() && m_nBusy == 0 && !m_bQuit) {
      m_nCompletedMark.store(Mark(nFrameLow, nFrameHigh), std::memory_order_release);
      SetEvent(m_hProgress);
      bMarked = true;
    }
  }
  // Queued behind the earlier requests, so its mark also stands for them.
  if (!bMarked && !Post<RequestUpdate>(nFrameLow, nFrameHigh)) return;
  Draw::RequestManager& rm = Draw::RequestManager::Get();
  if (rm.HasArena()) {
    void* p = nullptr;
    if (QxDrawAllocRequest(sizeof(RequestWaitGeometryRequest), &p) != 0) rm.SetOverflow();
    rm.Append(new (p) RequestWaitGeometryRequest(nFrameLow, nFrameHigh));
  }
  EngineLockGuard g(m_lock);
  // Waits for the whole queue, including what other threads submit in the meantime, not just for
  // this frame's mark.
  while (!m_pending.Empty() || m_nBusy != 0) {
    m_lock.Leave();
    WaitForSingleObject(m_hIdle, INFINITE);
    m_lock.Enter();
  }
}

// A snapshot: the count may change as soon as the lock is released.
uint32_t RequestManager::GetFreeSlotCount() {
  if (!m_bCreated) return 0;
  EngineLockGuard g(m_lock);
  return m_free.nCount;
}

}  // namespace QX::Draw::Geometry
