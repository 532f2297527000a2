// The geometry worker "QX::Draw::Geometry::RequestManager": CPU vertex work (skinning, morphing)
// built in fixed slots that the worker lends out, executed one at a time in submission order on
// the worker's thread and handed back. Once a frame the present step stamps the queue with the
// frame number; the render thread's wait request at the end of the frame's list returns once the
// worker has published that number.
#pragma once
#include <atomic>
#include <cstdint>
#include <new>

#include "engine/draw/EngineSync.h"

namespace QX::Draw::Geometry {

// A work item. Built in a slot taken from the worker, then submitted; its destructor frees
// nothing.
class RequestContext {
public:
  virtual ~RequestContext() = default;
  virtual void Execute() = 0;
};

// The frame stamp: publishes its 64-bit frame number as the worker's completed mark.
class RequestUpdate final : public RequestContext {
public:
  RequestUpdate(uint32_t nMarkLow, uint32_t nMarkHigh) : m_nMarkLow(nMarkLow), m_nMarkHigh(nMarkHigh) {}
  void Execute() override;
  uint32_t m_nMarkLow;
  uint32_t m_nMarkHigh;
};

class RequestManager {
public:
  static constexpr uint32_t kSlotCount = 512;
  // Eight machine words a slot (32 bytes with 32-bit pointers).
  static constexpr uint32_t kSlotSize = 8 * sizeof(void*);

  static RequestManager& Get();

  // Starts the worker; 1.
  int32_t Start();
  // Ends and joins the worker; items still pending are not executed.
  void Stop();
  // The oldest free slot. With every slot in use it waits until the worker hands one back;
  // null only while the worker is not running.
  void* TakeSlot();
  // Queues a context built in a slot of TakeSlot; 0, E_INVALIDARG (nothing queued) for a
  // pointer that is no slot start, or E_FAIL (nothing queued) for a slot that is not lent: one
  // free, or submitted already and not yet handed back.
  int32_t Submit(RequestContext* pContext);
  // Returns once the completed mark is at or beyond (high << 32 | low).
  void WaitForMark(uint32_t nMarkLow, uint32_t nMarkHigh);
  // The present step: stamps the queue with the frame number, appends the render thread's wait
  // request to the list being built and waits until the worker has drained its queue.
  void FrameSync(uint32_t nFrameLow, uint32_t nFrameHigh);

  uint64_t GetCompletedMark() const { return m_nCompletedMark.load(std::memory_order_acquire); }
  bool IsRunning() const { return m_bCreated.load() != 0 && m_thread.IsRunning(); }
  uint32_t GetFreeSlotCount();

  // Builds a T in a taken slot and submits it; null while the worker is not running.
  template <class T, class... A>
  T* Post(A&&... args) {
    static_assert(sizeof(T) <= kSlotSize && alignof(T) <= 16, "a work item fits its slot");
    void* p = TakeSlot();
    if (!p) return nullptr;
    T* pItem = new (p) T(static_cast<A&&>(args)...);
    Submit(pItem);
    return pItem;
  }

private:
  friend class RequestUpdate;
  template <class T>
  struct Fifo {
    T aItem[kSlotCount];
    uint32_t nHead = 0;
    uint32_t nCount = 0;
    bool Empty() const { return nCount == 0; }
    void Push(T v) {
      aItem[(nHead + nCount) % kSlotCount] = v;
      ++nCount;
    }
    T Pop() {
      T v = aItem[nHead];
      nHead = (nHead + 1) % kSlotCount;
      --nCount;
      return v;
    }
  };
  static uint32_t WorkerMain(void* pSelf);
  int32_t SlotIndex(const void* p) const;

  std::atomic<int32_t> m_bCreated{0};
  int32_t m_bQuit = 0;  // under the lock
  int32_t m_nBusy = 0;
  std::atomic<uint64_t> m_nCompletedMark{0};
  EngineLock m_lock;
  EngineThread m_thread;
  EngineSemaphore m_work;
  HANDLE m_hProgress = nullptr;
  HANDLE m_hIdle = nullptr;
  // Producers waiting for a slot, and the semaphore the worker releases once for each slot it
  // hands back to one of them.
  int32_t m_nSlotWaiters = 0;
  // Producers inside TakeSlot's wait (Stop keeps the lock and semaphore until they are out).
  int32_t m_nSleepers = 0;
  HANDLE m_hSlotFreed = nullptr;
  alignas(16) unsigned char m_aSlots[kSlotCount][kSlotSize] = {};
  // Under the lock: where each slot is.
  enum SlotState : uint8_t { kSlotFree, kSlotLent, kSlotQueued };
  SlotState m_aState[kSlotCount] = {};
  Fifo<RequestContext*> m_pending;
  Fifo<unsigned char*> m_free;
};

}  // namespace QX::Draw::Geometry
