/*
 * Wraps the system's critical sections, threads and semaphores, and builds a biased lock, a
 * waitable value pair and a guarded id map on top. The objects need their Init, Create or Start
 * call before use, and their closing calls expect that no other thread is still using them. The
 * biased lock is the delicate part: its slow path here works together with the owner's fast path
 * through the bias and the inside word.
 */
#include "engine/draw/EngineSync.h"

#include <condition_variable>
#include <mutex>

namespace QX {

void EngineLock::Init() {
  if (m_bInitialised) return;
  InitializeCriticalSection(&m_cs);
  m_bInitialised = 1;
}

void EngineLock::Delete() {
  if (!m_bInitialised) return;
  DeleteCriticalSection(&m_cs);
  m_bInitialised = 0;
}

void EngineLock::Enter() {
  if (!TryEnterCriticalSection(&m_cs)) EnterCriticalSection(&m_cs);
}

void EngineLock::Leave() { LeaveCriticalSection(&m_cs); }

void EngineBiasedLock::Init() {
  // A second Init leaves the first caller as the owner.
  if (m_lock.IsInitialised()) return;
  m_lock.Init();
  m_nOwnerInside.store(0, std::memory_order_relaxed);
  m_pOwner.store(Self(), std::memory_order_relaxed);
  m_pBias.store(Self(), std::memory_order_release);
}

void EngineBiasedLock::Delete() {
  m_pBias.store(nullptr, std::memory_order_relaxed);
  m_pOwner.store(nullptr, std::memory_order_relaxed);
  m_lock.Delete();
}

void EngineBiasedLock::EnterLocked() {
  m_lock.Enter();
  // The owner gets here only after finding its bias gone and has nothing to revoke; for other
  // threads, a bias already cleared needs no second barrier.
  if (IsOwner() || m_pBias.load(std::memory_order_relaxed) == nullptr) return;
#if defined(__SANITIZE_THREAD__)
  m_pBias.store(nullptr, std::memory_order_seq_cst);
#else
  m_pBias.store(nullptr, std::memory_order_relaxed);
#endif
  // The barrier must stand between clearing the bias and reading the inside word. Waiting with the
  // inner lock held does not block the owner, which leaves its unlocked section, nested entries
  // included, without that lock.
  FlushProcessWriteBuffers();
  std::atomic_thread_fence(std::memory_order_seq_cst);  // this side's half of the pairing, spelled out
  while (m_nOwnerInside.load(std::memory_order_acquire) != 0) SwitchToThread();
}

// The owner holds the lock either way: unlocked (the bias is there already) or through the inner
// lock, which keeps every other thread out while the bias comes back.
void EngineBiasedLock::Rebias() {
  if (IsOwner()) m_pBias.store(Self(), std::memory_order_release);
}

// The pair's mutex and its wake-up. A store wakes all waiters at once rather than passing one
// auto-reset wake-up from waiter to waiter: the same waiters return, without a lone waiter
// spinning on a wake-up it hands to itself.
struct MutexEventState::Sync {
  std::mutex mutex;
  std::condition_variable changed;
};

void MutexEventState::Create() {
  if (m_bCreated) return;
  m_pSync = new Sync();
  m_bCreated = 1;
}

void MutexEventState::Destroy() {
  delete m_pSync;
  m_pSync = nullptr;
  m_bCreated = 0;
}

void MutexEventState::Set(int32_t a, int32_t b) {
  {
    // The pair changes under the mutex so that a waiter cannot miss it between its test and its
    // sleep.
    std::lock_guard<std::mutex> lock(m_pSync->mutex);
    m_anValue[0] = a;
    m_anValue[1] = b;
  }
  m_pSync->changed.notify_all();
}

void MutexEventState::WaitFor(int32_t a, int32_t b) {
  std::unique_lock<std::mutex> lock(m_pSync->mutex);
  // Returns at once if the pair already matches; a match overwritten before the waiter wakes goes
  // unseen.
  m_pSync->changed.wait(lock, [&] { return m_anValue[0] == a && m_anValue[1] == b; });
}

DWORD EngineThread::StartRoutine(LPVOID pSelf) {
  auto* self = static_cast<EngineThread*>(pSelf);
  SetThreadPriority(GetCurrentThread(), self->m_nPriority);
  if (self->m_pszName) {
    char16_t szName[64];
    size_t n = 0;
    // Widens byte by byte and cuts after 63 units; the unsigned cast keeps bytes from 128 up from
    // being sign-extended.
    for (; n + 1 < 64 && self->m_pszName[n]; ++n) szName[n] = static_cast<unsigned char>(self->m_pszName[n]);
    szName[n] = 0;
    SetThreadDescription(GetCurrentThread(), szName);
  }
  return self->m_pfn(self->m_pArg);
}

bool EngineThread::Start(EngineThreadProc pfn, void* pArg, int32_t nPriorityCode, uint32_t nStackSize, uint32_t,
                         const char* pszName) {
  // Code 1 gives -2 and code 5 gives 2. Code 0 is resolved here, as the new thread could not read
  // its creator's priority.
  m_nPriority = nPriorityCode != 0 ? nPriorityCode - 3 : GetThreadPriority(GetCurrentThread());
  m_pfn = pfn;
  m_pArg = pArg;
  m_nStackSize = nStackSize;
  m_pszName = pszName;
  DWORD dwId = 0;
  // StartRoutine reads the fields through this, so they are filled first and the object must
  // outlive the thread's start.
  m_hThread = CreateThread(nullptr, nStackSize, StartRoutine, this, CREATE_SUSPENDED, &dwId);
  if (!m_hThread) return false;
  m_nId = dwId;
  ResumeThread(m_hThread);
  return true;
}

uint32_t EngineThread::Join() {
  if (!m_hThread) return 0;
  WaitForSingleObject(m_hThread, INFINITE);
  DWORD dwCode = 0;
  GetExitCodeThread(m_hThread, &dwCode);
  CloseHandle(m_hThread);
  // IsRunning turns false here, not when the thread function returns.
  m_hThread = nullptr;
  return dwCode;
}

void EngineSemaphore::Create(int32_t nInitial, int32_t nMaximum) {
  m_hHandle = CreateSemaphoreA(nullptr, nInitial, nMaximum, nullptr);
  m_bCreated = m_hHandle ? 1 : 0;
}

void EngineSemaphore::Wait() { WaitForSingleObject(m_hHandle, INFINITE); }
void EngineSemaphore::Release() { ReleaseSemaphore(m_hHandle, 1, nullptr); }

void EngineSemaphore::Close() {
  if (m_bCreated) CloseHandle(m_hHandle);
  m_hHandle = nullptr;
  m_bCreated = 0;
}

void GuardedIdRegistry::Init(void* pStorage, uint32_t nCapacity) {
  m_lock.Init();
  m_map.Init(nCapacity, pStorage);
  m_nCapacity = nCapacity;
}

void GuardedIdRegistry::Destroy() {
  m_map.Init(0, nullptr);
  m_nCapacity = 0;
  m_lock.Delete();
}

void GuardedIdRegistry::Clear() {
  EngineLockGuard g(m_lock);
  m_map.Reset();
}

// The lock covers the lookup alone, not the later use of the returned pointer.
void* GuardedIdRegistry::Find(uint32_t nId) {
  EngineLockGuard g(m_lock);
  return m_map.FindValue(nId);
}

int32_t GuardedIdRegistry::Insert(uint32_t nId, void* pValue) {
  EngineLockGuard g(m_lock);
  return m_map.Insert(nId, pValue);
}

void GuardedIdRegistry::Remove(uint32_t nId) {
  EngineLockGuard g(m_lock);
  m_map.Remove(nId);
}

}  // namespace QX

#include <cstdarg>
#include <cstdio>

#include "win32/misc.h"

namespace QX {
void EngineDebugPrint(const char* pszFormat, ...) {
  char buf[2048];
  va_list ap;
  va_start(ap, pszFormat);
  std::vsnprintf(buf, sizeof(buf), pszFormat, ap);
  va_end(ap);
  buf[sizeof(buf) - 1] = 0;
  OutputDebugStringA(buf);
}
}  // namespace QX
