// The engine's thread and lock primitives: a try-first recursive lock, a value pair with a
// change wake-up, a named thread with a priority code, a counting semaphore and an id registry
// guarded by the engine lock.
#pragma once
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
