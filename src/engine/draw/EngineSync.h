// The engine's thread and lock primitives: a try-first recursive lock, a value pair with a
// change wake-up, a named thread with a priority code, a counting semaphore and an id registry
// guarded by the engine lock.
#pragma once
#include <atomic>
#include <cstdint>

#include "engine/texture/IdRegistry.h"
#include "win32/sync.h"

namespace QX {

// A critical section with an initialised flag. Init and Delete are idempotent; Enter tries a
// non-blocking enter first. Recursive for its holder.
class EngineLock {
public:
  void Init();
  void Delete();
  void Enter();
  void Leave();
  bool IsInitialised() const { return m_bInitialised != 0; }

private:
  CRITICAL_SECTION m_cs{};
  int32_t m_bInitialised = 0;
};

// A recursive lock biased to one thread, the one that called Init (the window thread, for the
// request manager): while no other thread has taken it since the owner's last Rebias, the owner
// enters and leaves with plain stores and loads, no atomic read-modify-write. The first other
// thread to enter revokes the bias: it takes the inner lock, clears the bias, runs a barrier on
// every processor of the process (FlushProcessWriteBuffers) and waits for the owner to leave a
// section it entered unlocked. Until the owner calls Rebias while holding the lock, the owner
// takes the inner lock like everyone else.
//
// The owner sets its inside word before it reads the bias; a revoker clears the bias before it
// reads the inside word. Neither side fences: the revoker's barrier orders the owner's store and
// load, so either the revoker sees the owner inside and waits, or the owner sees the bias gone
// and takes the inner lock. The owner is known by the address of a thread-local tag, which no
// other thread ever reads through.
class EngineBiasedLock {
public:
  void Init();
  void Delete();
  // Enter gives how the section was entered; Leave takes it back. A nested entry of the owner's
  // unlocked section takes nothing, so the owner keeps no count.
  enum Entry : uint8_t { kNested, kOwnerUnlocked, kLocked };
  Entry Enter() {
    Entry e;
    if (TryEnterUnlocked(&e)) return e;
    EnterLocked();
    return kLocked;
  }
  // The owner's unlocked entry alone: false, with nothing taken, when the section needs the
  // inner lock (another thread, or the bias revoked); the caller then takes the slow path.
  bool TryEnterUnlocked(Entry* pEntry) {
    const void* pSelf = Self();
    if (m_pOwner.load(std::memory_order_relaxed) != pSelf) return false;
    if (m_nOwnerInside.load(std::memory_order_relaxed) != 0) {
      *pEntry = kNested;
      return true;
    }
    m_nOwnerInside.store(1, std::memory_order_relaxed);
    OwnerFence();
    if (m_pBias.load(std::memory_order_acquire) == pSelf) {
      *pEntry = kOwnerUnlocked;
      return true;
    }
    m_nOwnerInside.store(0, std::memory_order_release);
    return false;
  }
  void Leave(Entry e) {
    if (e == kOwnerUnlocked) m_nOwnerInside.store(0, std::memory_order_release);
    else if (e == kLocked) m_lock.Leave();
  }
  class Guard {
  public:
    explicit Guard(EngineBiasedLock& lock) : m_lock(lock), m_entry(lock.Enter()) {}
    ~Guard() { m_lock.Leave(m_entry); }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

  private:
    EngineBiasedLock& m_lock;
    const Entry m_entry;
  };
  // By the owner, while it holds the lock: its next entries are unlocked again.
  void Rebias();
  bool IsInitialised() const { return m_lock.IsInitialised(); }
  bool IsOwner() const { return m_pOwner.load(std::memory_order_relaxed) == Self(); }
  // True on the owner while the bias stands: no other thread has entered since its last Rebias.
  // A plain load; another thread's revocation may be on its way (see the request arena's use).
  bool IsBiasedToCaller() const { return m_pBias.load(std::memory_order_relaxed) == Self(); }
  // The owner's side of a pairing with FlushProcessWriteBuffers on another thread: keeps the
  // owner's store before its load (the other thread's barrier orders them on the processor).
  static void OwnerFence() {
#if defined(__SANITIZE_THREAD__)
    std::atomic_thread_fence(std::memory_order_seq_cst);  // the sanitizer does not see the barrier
#else
    std::atomic_signal_fence(std::memory_order_seq_cst);
#endif
  }
  // True while another thread has taken the lock since the owner's last Rebias.
  bool IsRevoked() const { return m_pBias.load(std::memory_order_relaxed) == nullptr; }

private:
  static const void* Self() {
    static thread_local char t_cTag;
    return &t_cTag;
  }
  // The inner lock, revoking the bias first when the caller is not the owner.
  void EnterLocked();
  EngineLock m_lock;
  std::atomic<const void*> m_pOwner{nullptr};  // the owner's tag, fixed by Init
  std::atomic<const void*> m_pBias{nullptr};   // the owner's tag while biased, else null
  std::atomic<uint32_t> m_nOwnerInside{0};     // the owner is in a section it entered unlocked
};

// Scoped Enter/Leave.
class EngineLockGuard {
public:
  explicit EngineLockGuard(EngineLock& lock) : m_lock(lock) { m_lock.Enter(); }
  ~EngineLockGuard() { m_lock.Leave(); }
  EngineLockGuard(const EngineLockGuard&) = delete;
  EngineLockGuard& operator=(const EngineLockGuard&) = delete;

private:
  EngineLock& m_lock;
};

// A pair of 32-bit values that threads wait on. Every read and write of the pair is serialised;
// a store wakes every waiter, and each waiter returns once the pair equals the value it waits
// for, so two threads can wait on one object for different values.
class MutexEventState {
public:
  void Create();
  void Destroy();  // must not run while a thread waits
  void Set(int32_t a, int32_t b);
  void WaitFor(int32_t a, int32_t b);
  bool IsCreated() const { return m_bCreated != 0; }

private:
  struct Sync;
  Sync* m_pSync = nullptr;  // the mutex and the wake-up
  int32_t m_bCreated = 0;
  int32_t m_anValue[2] = {0, 0};
};

using EngineThreadProc = uint32_t (*)(void* pArg);

// A named thread. Priority code 0 keeps the creator's priority; 1 to 5 give lowest, below
// normal, normal, above normal and highest (code - 3). The name stays with the object.
class EngineThread {
public:
  // Creates the thread suspended, stores handle and id, resumes it. False when the system
  // refuses the thread.
  bool Start(EngineThreadProc pfn, void* pArg, int32_t nPriorityCode, uint32_t nStackSize, uint32_t nIgnored,
             const char* pszName);
  // Waits for the end, closes the handle and returns the exit code (0 when never started).
  uint32_t Join();
  const char* GetName() const { return m_pszName; }
  int32_t GetPriority() const { return m_nPriority; }
  bool IsRunning() const { return m_hThread != nullptr; }

private:
  static DWORD StartRoutine(LPVOID pSelf);
  HANDLE m_hThread = nullptr;
  uint32_t m_nId = 0;
  uint32_t m_nStackSize = 0;
  int32_t m_nPriority = 0;
  EngineThreadProc m_pfn = nullptr;
  void* m_pArg = nullptr;
  const char* m_pszName = nullptr;
};

class EngineSemaphore {
public:
  void Create(int32_t nInitial, int32_t nMaximum);
  void Wait();
  void Release();
  void Close();

private:
  HANDLE m_hHandle = nullptr;
  int32_t m_bCreated = 0;
};

// Id registry under an engine lock; the node storage belongs to the caller
// (Texture::IdMap::kNodeSize bytes a node: 32 on 64-bit).
class GuardedIdRegistry {
public:
  void Init(void* pStorage, uint32_t nCapacity);
  void Destroy();
  void Clear();
  void* Find(uint32_t nId);
  int32_t Insert(uint32_t nId, void* pValue);
  void Remove(uint32_t nId);
  uint32_t GetCapacity() const { return m_nCapacity; }

private:
  EngineLock m_lock;
  uint32_t m_nCapacity = 0;
  Texture::IdMap m_map;
};

}  // namespace QX

namespace QX {
// A diagnostic line on the debugger output (formatted into 2,048 bytes).
void EngineDebugPrint(const char* pszFormat, ...) __attribute__((format(printf, 1, 2)));
}  // namespace QX
