// Holds one of the sound manager's critical sections for a scope.
#pragma once
#include "win32/sync.h"

class CSoundLock {
public:
  explicit CSoundLock(CRITICAL_SECTION* p) : m_p(p) { EnterCriticalSection(m_p); }
  ~CSoundLock() { LeaveCriticalSection(m_p); }
  CSoundLock(const CSoundLock&) = delete;
  CSoundLock& operator=(const CSoundLock&) = delete;

private:
  CRITICAL_SECTION* m_p;
};
