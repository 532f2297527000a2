// Pool of small reader-writer locks that borrow a wait slot (a semaphore for
// readers, an auto-reset event for writers) from the pool only while threads
// wait on them. Codes as the rest of the lock-free library.
#pragma once
#include <atomic>
#include <cstdint>

#include "core/lockfree/LfQueue.h"

struct LfLockPool;

enum : int32_t {
  LF_E_LOCK_BAD_MODE = static_cast<int32_t>(0x80310003u),
  LF_E_LOCK_NOT_HELD = static_cast<int32_t>(0x80310004u),
  LF_E_LOCK_UPGRADE_PENDING = static_cast<int32_t>(0x80310005u),
  LF_E_LOCK_UPGRADE_REFUSED = static_cast<int32_t>(0x80310006u),
  LF_E_LOCK_REENTRY = static_cast<int32_t>(0x80310007u),
};

enum : uint32_t {
  LF_LOCK_OWNERS = 0x1,        // owner tracking without re-entry
  LF_LOCK_RECURSIVE = 0x2,     // owner tracking with re-entry (wins over 0x1)
  LF_LOCK_CAN_WAIT = 0x4,      // without it every acquisition only tries
  LF_LOCK_SPIN = 0x10,
  LF_LOCK_ALERTABLE = 0x20,
};

enum : int32_t {
  LF_LOCK_SHARED = 0,
  LF_LOCK_EXCLUSIVE = 1,
  LF_LOCK_DOWNGRADE = 2,  // exclusive to shared
  LF_LOCK_UPGRADE = 3,    // shared to exclusive, waiting for the other readers
  LF_LOCK_UPGRADE_NOW = 4,  // shared to exclusive only when the caller is the only reader
  LF_LOCK_TRY = 8,
};

struct LfLockPoolParams {
  uint32_t uFlags;
  int32_t nBlockSize;  // lock records allocated at a time; clamped to 16..256
  void* pWaitContext;
  int32_t nTimeout;  // ms; -1 infinite
  LfWaitCallback pfnWait;
  uint32_t uSize;  // must be sizeof(LfLockPoolParams) (24 bytes in the original 32-bit layout)
};
constexpr uint32_t kLfLockPoolParamsSize = sizeof(LfLockPoolParams);

// Lock record. The state word (bits 0-14 readers, 15 upgrade pending, 16 writer,
// 17-31 waiting writers) and the wait word (0-14 waiting readers, 15 spin,
// 17-31 borrowed slot + 1) are one 64-bit word, changed by one compare-and-swap.
struct alignas(16) LfLock {
  std::atomic<uint64_t> uWords{0};
  std::atomic<uint32_t> uOwner{0};      // owning thread id with owner tracking; free-list link while pooled
  std::atomic<uint32_t> uRecursion{0};
};

int32_t LfLockPoolCreate(LfLockPoolParams* pParams, LfLockPool** ppPool);
int32_t LfLockPoolDestroy(LfLockPool* pPool);
int32_t LfLockPoolAllocLock(LfLockPool* pPool, LfLock** ppLock);
int32_t LfLockPoolFreeLock(LfLockPool* pPool, LfLock* pLock);
int32_t LfLockInit(LfLockPool* pPool, LfLock* pLock);
int32_t LfLockAcquire(LfLockPool* pPool, int32_t nMode, LfLock* pLock);
int32_t LfLockRelease(LfLockPool* pPool, int32_t nMode, LfLock* pLock);
int32_t LfLockPoolReserveSlots(LfLockPool* pPool, int32_t nCount);
int32_t LfLockPoolReserveLocks(LfLockPool* pPool, int32_t nCount);
int32_t LfLockPoolGetSlotCount(LfLockPool* pPool, int32_t* pCount);
int32_t LfLockPoolGetMemoryUsage(LfLockPool* pPool, int64_t* pBytes);
int32_t LfLockPoolGetLockCount(LfLockPool* pPool, int32_t* pCount);
