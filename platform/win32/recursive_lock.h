// The stand-ins' recursive lock: taking it free is one compare-and-swap, a re-entry by its
// holder only counts, and a thread that finds it held sleeps on the state word until the holder
// lets it go. Meets the standard's Lockable requirements (std::lock_guard, std::unique_lock).
#pragma once
#include <atomic>
#include <cstdint>

namespace win32detail {

class RecursiveLock {
public:
  RecursiveLock() = default;
  RecursiveLock(const RecursiveLock&) = delete;
  RecursiveLock& operator=(const RecursiveLock&) = delete;

  void lock() {
    const void* pSelf = Self();
    if (m_pOwner.load(std::memory_order_relaxed) == pSelf) {
      ++m_nDepth;
      return;
    }
    uint32_t c = kFree;
    if (!m_nState.compare_exchange_strong(c, kHeld, std::memory_order_acquire, std::memory_order_relaxed)) Wait(c);
    m_pOwner.store(pSelf, std::memory_order_relaxed);
    m_nDepth = 1;
  }
  bool try_lock() {
    const void* pSelf = Self();
    if (m_pOwner.load(std::memory_order_relaxed) == pSelf) {
      ++m_nDepth;
      return true;
    }
    uint32_t c = kFree;
    if (!m_nState.compare_exchange_strong(c, kHeld, std::memory_order_acquire, std::memory_order_relaxed))
      return false;
    m_pOwner.store(pSelf, std::memory_order_relaxed);
    m_nDepth = 1;
    return true;
  }
  // By the holder only, once for each lock or successful try_lock.
  void unlock() {
    if (--m_nDepth != 0) return;
    m_pOwner.store(nullptr, std::memory_order_relaxed);
    if (m_nState.exchange(kFree, std::memory_order_release) == kSleepers) m_nState.notify_one();
  }

private:
  enum : uint32_t { kFree = 0, kHeld = 1, kSleepers = 2 };
  // A word of each thread's own: its address tells the threads apart.
  static const void* Self() {
    static thread_local char t_cTag;
    return &t_cTag;
  }
  // c: the state seen held. A woken thread takes the lock marked as having sleepers, since
  // others may still wait.
  void Wait(uint32_t c) {
    if (c != kSleepers) c = m_nState.exchange(kSleepers, std::memory_order_acquire);
    while (c != kFree) {
      m_nState.wait(kSleepers, std::memory_order_relaxed);
      c = m_nState.exchange(kSleepers, std::memory_order_acquire);
    }
  }

  std::atomic<uint32_t> m_nState{kFree};
  std::atomic<const void*> m_pOwner{nullptr};
  uint32_t m_nDepth = 0;  // the holder's count
};

}  // namespace win32detail
