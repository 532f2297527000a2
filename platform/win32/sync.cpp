// Threads and synchronisation over the C++ standard library and pthreads.
// All object state is guarded by one process-wide lock; every waiting thread has
// its own condition variable, registered on the objects it waits for, so a wait
// on several objects (any or all) and SignalObjectAndWait are atomic tests.
#include "win32/sync.h"

#include <linux/membarrier.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <unordered_map>
#include <vector>

#include "win32/sim_sync.h"

Win32Object::~Win32Object() = default;

namespace {

struct Waiter {
  std::condition_variable cv;
  DWORD nObjects = 1;
  bool bNotified = false;  // woken and not yet run; a count is on its way to it
};

// Memory of the C heap, for lists that waiting threads grow: a wait must not
// move the program heap's count from a thread its owner does not control.
template <class T>
struct CHeapAllocator {
  using value_type = T;
  CHeapAllocator() = default;
  template <class U>
  CHeapAllocator(const CHeapAllocator<U>&) {}
  T* allocate(size_t n) {
    if (void* p = std::malloc(n * sizeof(T))) return static_cast<T*>(p);
    throw std::bad_alloc();
  }
  void deallocate(T* p, size_t) { std::free(p); }
  template <class U>
  bool operator==(const CHeapAllocator<U>&) const { return true; }
};

class Waitable : public Win32Object {
public:
  std::vector<Waiter*, CHeapAllocator<Waiter*>> m_waiters;
  virtual bool IsSignalled() const = 0;
  virtual void Acquire() {}  // consume what a satisfied wait takes
  void NotifyAll() {
    for (Waiter* w : m_waiters) {
      w->bNotified = true;
      w->cv.notify_one();
    }
  }
  // Wakes n waiters that are not already on their way. Only for waiters that
  // wait on this object alone: they take a count whenever one is left, so no
  // release is lost. Anyone else in the list gets the plain wake-all.
  void NotifySome(LONG n) {
    for (Waiter* w : m_waiters) {
      if (w->nObjects != 1) {
        NotifyAll();
        return;
      }
    }
    for (Waiter* w : m_waiters) {
      if (n <= 0) break;
      if (w->bNotified) continue;
      w->bNotified = true;
      w->cv.notify_one();
      --n;
    }
  }
};

class Event final : public Waitable {
public:
  Event(bool bManual, bool bSet) : m_bManual(bManual), m_bSet(bSet) {}
  bool IsSignalled() const override { return m_bSet; }
  void Acquire() override {
    if (!m_bManual) m_bSet = false;
  }
  bool m_bManual;
  bool m_bSet;
};

class Semaphore final : public Waitable {
public:
  Semaphore(LONG nCount, LONG nMax) : m_nCount(nCount), m_nMax(nMax) {}
  bool IsSignalled() const override { return m_nCount > 0; }
  void Acquire() override { --m_nCount; }
  LONG m_nCount;
  LONG m_nMax;
};

class Thread final : public Waitable {
public:
  bool IsSignalled() const override { return m_bFinished; }
  LPTHREAD_START_ROUTINE m_pfnStart = nullptr;
  LPVOID m_pParam = nullptr;
  DWORD m_dwId = 0;
  size_t m_nRequestedStack = 0;
  bool m_bResumed = false;
  bool m_bFinished = false;
  DWORD m_dwExitCode = STILL_ACTIVE;
  int m_nPriority = THREAD_PRIORITY_NORMAL;
  DWORD_PTR m_uAffinity = 0;
  std::condition_variable m_gate;
};

struct State {
  State() {
    // The lock is held only for short table and count updates; an adaptive mutex spins briefly
    // before it sleeps, so threads that meet on it rarely need the kernel.
    pthread_mutexattr_t a;
    pthread_mutexattr_init(&a);
    pthread_mutexattr_settype(&a, PTHREAD_MUTEX_ADAPTIVE_NP);
    pthread_mutex_init(lock.native_handle(), &a);
    pthread_mutexattr_destroy(&a);
  }
  std::mutex lock;
  std::unordered_map<uintptr_t, std::shared_ptr<Win32Object>> handles;
  uintptr_t uNextHandle = 0x1000;
  std::vector<bool> tlsUsed = std::vector<bool>(1088, false);
  DWORD_PTR uSimProcessMask = 0;
};

// Never destroyed: threads may still wait while static destructors run.
State& S() {
  static State* p = new State;
  return *p;
}

std::atomic<DWORD> g_dwNextThreadId{1000};
thread_local DWORD t_dwThreadId = 0;
thread_local std::shared_ptr<Thread> t_pSelf;
thread_local int t_nPriority = THREAD_PRIORITY_NORMAL;  // threads not made here
thread_local DWORD_PTR t_uAffinity = 0;
constexpr size_t kTlsSlots = 1088;
thread_local LPVOID t_apTls[kTlsSlots];

HANDLE const kCurrentThread = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-2));

std::shared_ptr<Win32Object> Find(HANDLE h) {  // lock held
  auto it = S().handles.find(reinterpret_cast<uintptr_t>(h));
  return it == S().handles.end() ? nullptr : it->second;
}

template <class T>
std::shared_ptr<T> FindAs(HANDLE h) {
  return std::dynamic_pointer_cast<T>(Find(h));
}

HANDLE Register(std::shared_ptr<Win32Object> p) {  // lock held
  uintptr_t v = S().uNextHandle;
  S().uNextHandle += 4;
  S().handles.emplace(v, std::move(p));
  return reinterpret_cast<HANDLE>(v);
}

DWORD_PTR ProcessMask() {  // lock held
  if (S().uSimProcessMask) return S().uSimProcessMask;
  cpu_set_t set;
  CPU_ZERO(&set);
  DWORD_PTR mask = 0;
  if (sched_getaffinity(0, sizeof(set), &set) == 0) {
    for (int i = 0; i < 64; ++i)
      if (CPU_ISSET(i, &set)) mask |= DWORD_PTR(1) << i;
  }
  return mask ? mask : 1;
}

bool SignalLocked(Win32Object* p) {
  if (auto* e = dynamic_cast<Event*>(p)) {
    e->m_bSet = true;
    e->NotifyAll();
    return true;
  }
  if (auto* s = dynamic_cast<Semaphore*>(p)) {
    if (s->m_nCount >= s->m_nMax) return false;
    ++s->m_nCount;
    s->NotifySome(1);
    return true;
  }
  return false;
}

DWORD WaitImpl(DWORD nCount, const HANDLE* pHandles, bool bAll, DWORD dwMs, HANDLE hSignal) {
  if (nCount == 0 || nCount > MAXIMUM_WAIT_OBJECTS || !pHandles) return WAIT_FAILED;
  std::unique_lock<std::mutex> lk(S().lock);
  std::shared_ptr<Waitable> objs[MAXIMUM_WAIT_OBJECTS];
  for (DWORD i = 0; i < nCount; ++i) {
    HANDLE h = pHandles[i];
    objs[i] = h == kCurrentThread ? t_pSelf : FindAs<Waitable>(h);
    if (!objs[i]) return WAIT_FAILED;
  }
  if (hSignal) {
    auto p = Find(hSignal);
    if (!p || !SignalLocked(p.get())) return WAIT_FAILED;
  }
  // Takes what the wait is satisfied by, if it is; returns the wait result.
  auto tryTake = [&]() -> DWORD {
    if (bAll) {
      for (DWORD i = 0; i < nCount; ++i)
        if (!objs[i]->IsSignalled()) return WAIT_TIMEOUT;
      for (DWORD i = 0; i < nCount; ++i) objs[i]->Acquire();
      return WAIT_OBJECT_0;
    }
    for (DWORD i = 0; i < nCount; ++i) {
      if (objs[i]->IsSignalled()) {
        objs[i]->Acquire();
        return WAIT_OBJECT_0 + i;
      }
    }
    return WAIT_TIMEOUT;
  };
  DWORD result = tryTake();
  if (result != WAIT_TIMEOUT || dwMs == 0) return result;  // polls never register
  Waiter w;
  w.nObjects = nCount;
  for (DWORD i = 0; i < nCount; ++i) objs[i]->m_waiters.push_back(&w);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(dwMs == INFINITE ? 0 : dwMs);
  for (;;) {
    if (dwMs == INFINITE) {
      w.cv.wait(lk);
    } else if (w.cv.wait_until(lk, deadline) == std::cv_status::timeout) {
      result = tryTake();
      break;
    }
    w.bNotified = false;
    if ((result = tryTake()) != WAIT_TIMEOUT) break;
  }
  for (DWORD i = 0; i < nCount; ++i) {
    auto& v = objs[i]->m_waiters;
    v.erase(std::find(v.begin(), v.end(), &w));
  }
  return result;
}

// The start argument: a reference to the thread record, in memory of the C
// heap, so that a thread's start frees nothing the program counts.
using ThreadRef = std::shared_ptr<Thread>;

void* ThreadEntry(void* pArg) {
  auto* pRef = static_cast<ThreadRef*>(pArg);
  std::shared_ptr<Thread> self(std::move(*pRef));
  pRef->~ThreadRef();
  std::free(pRef);
  {
    std::unique_lock<std::mutex> lk(S().lock);
    self->m_gate.wait(lk, [&] { return self->m_bResumed; });
  }
  t_dwThreadId = self->m_dwId;
  t_pSelf = self;
  DWORD code = self->m_pfnStart(self->m_pParam);
  {
    std::lock_guard<std::mutex> lk(S().lock);
    self->m_dwExitCode = code;
    self->m_bFinished = true;
    self->NotifyAll();
    // The thread's own references go before a waiter can see it finished: the
    // record is then freed by whoever closes the last handle, not later by a
    // thread that has already reported its end.
    t_pSelf.reset();
    self.reset();
  }
  return nullptr;
}

std::shared_ptr<Thread> ThreadOf(HANDLE h) {  // lock held
  if (h == kCurrentThread) return t_pSelf;
  return FindAs<Thread>(h);
}

}  // namespace

HANDLE Win32RegisterObject(Win32Object* pObject) {
  std::lock_guard<std::mutex> lk(S().lock);
  return Register(std::shared_ptr<Win32Object>(pObject));
}

BOOL CloseHandle(HANDLE hObject) {
  if (hObject == kCurrentThread) return TRUE;
  std::shared_ptr<Win32Object> p;
  {
    std::lock_guard<std::mutex> lk(S().lock);
    auto it = S().handles.find(reinterpret_cast<uintptr_t>(hObject));
    if (it == S().handles.end()) return FALSE;
    p = std::move(it->second);
    S().handles.erase(it);
  }
  p->OnClose();
  return TRUE;
}

HANDLE CreateEventA(LPSECURITY_ATTRIBUTES, BOOL bManualReset, BOOL bInitialState, LPCSTR) {
  std::lock_guard<std::mutex> lk(S().lock);
  return Register(std::make_shared<Event>(bManualReset != 0, bInitialState != 0));
}

BOOL SetEvent(HANDLE hEvent) {
  std::lock_guard<std::mutex> lk(S().lock);
  auto e = FindAs<Event>(hEvent);
  if (!e) return FALSE;
  e->m_bSet = true;
  e->NotifyAll();
  return TRUE;
}

BOOL ResetEvent(HANDLE hEvent) {
  std::lock_guard<std::mutex> lk(S().lock);
  auto e = FindAs<Event>(hEvent);
  if (!e) return FALSE;
  e->m_bSet = false;
  return TRUE;
}

HANDLE CreateSemaphoreA(LPSECURITY_ATTRIBUTES, LONG nInitialCount, LONG nMaximumCount, LPCSTR) {
  if (nMaximumCount <= 0 || nInitialCount < 0 || nInitialCount > nMaximumCount) return nullptr;
  std::lock_guard<std::mutex> lk(S().lock);
  return Register(std::make_shared<Semaphore>(nInitialCount, nMaximumCount));
}

BOOL ReleaseSemaphore(HANDLE hSemaphore, LONG nReleaseCount, LONG* pnPreviousCount) {
  std::lock_guard<std::mutex> lk(S().lock);
  auto s = FindAs<Semaphore>(hSemaphore);
  if (!s || nReleaseCount <= 0 || nReleaseCount > s->m_nMax - s->m_nCount) return FALSE;
  if (pnPreviousCount) *pnPreviousCount = s->m_nCount;
  s->m_nCount += nReleaseCount;
  s->NotifySome(nReleaseCount);
  return TRUE;
}

DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds) {
  return WaitImpl(1, &hHandle, false, dwMilliseconds, nullptr);
}

// There are no asynchronous procedure calls here, so alertable waits are plain.
DWORD WaitForSingleObjectEx(HANDLE hHandle, DWORD dwMilliseconds, BOOL) {
  return WaitImpl(1, &hHandle, false, dwMilliseconds, nullptr);
}

DWORD WaitForMultipleObjects(DWORD nCount, const HANDLE* pHandles, BOOL bWaitAll, DWORD dwMilliseconds) {
  return WaitImpl(nCount, pHandles, bWaitAll != 0, dwMilliseconds, nullptr);
}

DWORD WaitForMultipleObjectsEx(DWORD nCount, const HANDLE* pHandles, BOOL bWaitAll, DWORD dwMilliseconds, BOOL) {
  return WaitImpl(nCount, pHandles, bWaitAll != 0, dwMilliseconds, nullptr);
}

DWORD SignalObjectAndWait(HANDLE hObjectToSignal, HANDLE hObjectToWaitOn, DWORD dwMilliseconds, BOOL) {
  if (!hObjectToSignal) return WAIT_FAILED;
  return WaitImpl(1, &hObjectToWaitOn, false, dwMilliseconds, hObjectToSignal);
}

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, size_t nStackSize, LPTHREAD_START_ROUTINE pfnStart, LPVOID pParam,
                    DWORD dwFlags, LPDWORD pdwThreadId) {
  if (!pfnStart) return nullptr;
  auto t = std::make_shared<Thread>();
  t->m_pfnStart = pfnStart;
  t->m_pParam = pParam;
  t->m_dwId = g_dwNextThreadId.fetch_add(1);
  t->m_nRequestedStack = nStackSize;
  t->m_bResumed = (dwFlags & CREATE_SUSPENDED) == 0;
  HANDLE h;
  {
    std::lock_guard<std::mutex> lk(S().lock);
    t->m_uAffinity = ProcessMask();
    h = Register(t);
  }
  // Win32 reserves at least 1 MiB of stack; the requested size is what is
  // committed. Sanitizers need the room too.
  size_t real = std::max<size_t>(nStackSize, 1u << 20);
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, real);
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  pthread_t tid;
  void* pMem = std::malloc(sizeof(ThreadRef));
  auto* arg = pMem ? new (pMem) ThreadRef(t) : nullptr;
  int rc = arg ? pthread_create(&tid, &attr, ThreadEntry, arg) : -1;
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    if (arg) {
      arg->~ThreadRef();
      std::free(arg);
    }
    CloseHandle(h);
    return nullptr;
  }
  if (pdwThreadId) *pdwThreadId = t->m_dwId;
  return h;
}

DWORD ResumeThread(HANDLE hThread) {
  std::lock_guard<std::mutex> lk(S().lock);
  auto t = ThreadOf(hThread);
  if (!t) return static_cast<DWORD>(-1);
  DWORD prev = t->m_bResumed ? 0 : 1;
  t->m_bResumed = true;
  t->m_gate.notify_all();
  return prev;
}

BOOL GetExitCodeThread(HANDLE hThread, LPDWORD pdwExitCode) {
  std::lock_guard<std::mutex> lk(S().lock);
  auto t = ThreadOf(hThread);
  if (!t || !pdwExitCode) return FALSE;
  *pdwExitCode = t->m_dwExitCode;
  return TRUE;
}

HANDLE GetCurrentThread() { return kCurrentThread; }

DWORD GetCurrentThreadId() {
  if (t_dwThreadId == 0) t_dwThreadId = g_dwNextThreadId.fetch_add(1);
  return t_dwThreadId;
}

HRESULT SetThreadDescription(HANDLE hThread, LPCWSTR pszDescription) {
  if (!pszDescription) return E_INVALIDARG;
  if (hThread != kCurrentThread) return E_NOTIMPL;
  char name[16];
  size_t n = 0;
  for (; n + 1 < sizeof(name) && pszDescription[n]; ++n)
    name[n] = pszDescription[n] < 0x80 ? static_cast<char>(pszDescription[n]) : '?';
  name[n] = 0;
  return pthread_setname_np(pthread_self(), name) == 0 ? S_OK : E_FAIL;
}

// Priorities and affinities are recorded, not applied: the headless machines
// should not be bent by game thread settings.
BOOL SetThreadPriority(HANDLE hThread, int nPriority) {
  std::lock_guard<std::mutex> lk(S().lock);
  auto t = ThreadOf(hThread);
  if (t) {
    t->m_nPriority = nPriority;
    return TRUE;
  }
  if (hThread == kCurrentThread) {
    t_nPriority = nPriority;
    return TRUE;
  }
  return FALSE;
}

int GetThreadPriority(HANDLE hThread) {
  std::lock_guard<std::mutex> lk(S().lock);
  auto t = ThreadOf(hThread);
  if (t) return t->m_nPriority;
  if (hThread == kCurrentThread) return t_nPriority;
  return THREAD_PRIORITY_ERROR_RETURN;
}

DWORD_PTR SetThreadAffinityMask(HANDLE hThread, DWORD_PTR uMask) {
  std::lock_guard<std::mutex> lk(S().lock);
  DWORD_PTR proc = ProcessMask();
  if ((uMask & proc) == 0 || (uMask & ~proc) != 0) return 0;
  auto t = ThreadOf(hThread);
  if (t) {
    DWORD_PTR prev = t->m_uAffinity;
    t->m_uAffinity = uMask;
    return prev;
  }
  if (hThread != kCurrentThread) return 0;
  DWORD_PTR prev = t_uAffinity ? t_uAffinity : proc;
  t_uAffinity = uMask;
  return prev;
}

BOOL GetProcessAffinityMask(HANDLE, PDWORD_PTR puProcessMask, PDWORD_PTR puSystemMask) {
  if (!puProcessMask || !puSystemMask) return FALSE;
  std::lock_guard<std::mutex> lk(S().lock);
  *puProcessMask = ProcessMask();
  *puSystemMask = *puProcessMask;
  return TRUE;
}

void SwitchToThread() { sched_yield(); }

void GetSystemInfo(SYSTEM_INFO* pInfo) {
  if (!pInfo) return;
  *pInfo = SYSTEM_INFO{};
  long n = sysconf(_SC_NPROCESSORS_ONLN);
  pInfo->dwNumberOfProcessors = n > 0 ? static_cast<DWORD>(n) : 1;
  pInfo->dwPageSize = 4096;
  pInfo->dwAllocationGranularity = 65536;
  std::lock_guard<std::mutex> lk(S().lock);
  pInfo->dwActiveProcessorMask = ProcessMask();
}

// The kernel's private expedited barrier (registered on first use); where it is missing, a
// permission change of a touched page, whose TLB shoot-down interrupts every processor that runs
// the process.
void FlushProcessWriteBuffers() {
  static const bool s_bExpedited =
      syscall(__NR_membarrier, MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED, 0, 0) == 0;
  if (s_bExpedited && syscall(__NR_membarrier, MEMBARRIER_CMD_PRIVATE_EXPEDITED, 0, 0) == 0) return;
  static std::mutex s_lock;
  static void* s_pPage = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  std::atomic_thread_fence(std::memory_order_seq_cst);
  if (s_pPage == MAP_FAILED) return;
  std::lock_guard<std::mutex> g(s_lock);
  mprotect(s_pPage, 4096, PROT_READ | PROT_WRITE);
  static_cast<std::atomic<int>*>(s_pPage)->fetch_add(1);
  mprotect(s_pPage, 4096, PROT_NONE);
}

void InitializeCriticalSection(LPCRITICAL_SECTION pcs) { new (&pcs->lock) win32detail::RecursiveLock(); }

BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION pcs, DWORD) {
  InitializeCriticalSection(pcs);
  return TRUE;
}

void EnterCriticalSection(LPCRITICAL_SECTION pcs) { pcs->lock.lock(); }
BOOL TryEnterCriticalSection(LPCRITICAL_SECTION pcs) { return pcs->lock.try_lock() ? TRUE : FALSE; }
void LeaveCriticalSection(LPCRITICAL_SECTION pcs) { pcs->lock.unlock(); }
void DeleteCriticalSection(LPCRITICAL_SECTION pcs) { pcs->lock.~RecursiveLock(); }

DWORD TlsAlloc() {
  std::lock_guard<std::mutex> lk(S().lock);
  for (size_t i = 0; i < kTlsSlots; ++i) {
    if (!S().tlsUsed[i]) {
      S().tlsUsed[i] = true;
      return static_cast<DWORD>(i);
    }
  }
  return TLS_OUT_OF_INDEXES;
}

BOOL TlsFree(DWORD dwIndex) {
  std::lock_guard<std::mutex> lk(S().lock);
  if (dwIndex >= kTlsSlots || !S().tlsUsed[dwIndex]) return FALSE;
  S().tlsUsed[dwIndex] = false;
  return TRUE;
}

LPVOID TlsGetValue(DWORD dwIndex) { return dwIndex < kTlsSlots ? t_apTls[dwIndex] : nullptr; }

BOOL TlsSetValue(DWORD dwIndex, LPVOID pValue) {
  if (dwIndex >= kTlsSlots) return FALSE;
  t_apTls[dwIndex] = pValue;
  return TRUE;
}

size_t SimThreadRequestedStackSize(HANDLE hThread) {
  std::lock_guard<std::mutex> lk(S().lock);
  auto t = ThreadOf(hThread);
  return t ? t->m_nRequestedStack : 0;
}

int SimThreadPriority(HANDLE hThread) { return GetThreadPriority(hThread); }

DWORD_PTR SimThreadAffinity(HANDLE hThread) {
  std::lock_guard<std::mutex> lk(S().lock);
  auto t = ThreadOf(hThread);
  return t ? t->m_uAffinity : 0;
}

void SimSetProcessAffinityMask(DWORD_PTR uMask) {
  std::lock_guard<std::mutex> lk(S().lock);
  S().uSimProcessMask = uMask;
}

size_t SimOpenHandleCount() {
  std::lock_guard<std::mutex> lk(S().lock);
  return S().handles.size();
}
