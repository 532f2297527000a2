#include "core/ServiceThread.h"

#include "win32/sync.h"

CServiceThread::CServiceThread()
    : m_pfnProc(nullptr), m_pArg(nullptr), m_hThread(nullptr), m_hStart(nullptr), m_hIdle(nullptr), m_hQuit(nullptr) {}

CServiceThread::~CServiceThread() = default;

void CServiceThread::Create(uint32_t uStackSize, const char*, int32_t) {
  m_pfnProc = nullptr;
  m_pArg = nullptr;
  m_hStart = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  m_hIdle = CreateEventA(nullptr, TRUE, TRUE, nullptr);
  m_hQuit = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  m_hThread = CreateThread(nullptr, uStackSize ? uStackSize : 0x10000, ThreadMain, this, CREATE_SUSPENDED, nullptr);
  if (m_hThread) ResumeThread(m_hThread);
}

bool CServiceThread::Post(ServiceProc pfnProc, void* pArg) {
  if (WaitForSingleObject(m_hIdle, 0) != WAIT_OBJECT_0) return false;
  m_pfnProc = pfnProc;
  m_pArg = pArg;
  ResetEvent(m_hIdle);
  SetEvent(m_hStart);  // orders the hand-over: the worker reads the fields after this
  return true;
}

bool CServiceThread::WaitIdle(DWORD dwMilliseconds) {
  return WaitForSingleObject(m_hIdle, dwMilliseconds) != WAIT_TIMEOUT;
}

void CServiceThread::WaitIdleForever() { WaitForSingleObject(m_hIdle, INFINITE); }

void CServiceThread::Stop() {
  SetEvent(m_hQuit);
  WaitForSingleObject(m_hThread, INFINITE);
  CloseHandle(m_hThread);
  m_hThread = nullptr;
}

void CServiceThread::Close() {
  if (m_hThread) Stop();
  // The thread closes its own events when it ends; only what is still held
  // here is closed.
  HANDLE* events[] = {&m_hStart, &m_hIdle, &m_hQuit};
  for (HANDLE* h : events) {
    if (*h) {
      CloseHandle(*h);
      *h = nullptr;
    }
  }
}

DWORD CServiceThread::ThreadMain(void* pParam) {
  auto* self = static_cast<CServiceThread*>(pParam);
  int32_t nResult = 0;
  for (;;) {
    HANDLE wait[2] = {self->m_hStart, self->m_hQuit};
    DWORD r = WaitForMultipleObjects(2, wait, FALSE, INFINITE);
    if (r != WAIT_OBJECT_0) break;  // the quit event (or a failed wait)
    ServiceProc pfn = self->m_pfnProc;
    void* arg = self->m_pArg;
    do {
      nResult = pfn(arg);
    } while (nResult == 1);
    SetEvent(self->m_hIdle);
  }
  CloseHandle(self->m_hStart);
  CloseHandle(self->m_hIdle);
  CloseHandle(self->m_hQuit);
  self->m_hStart = nullptr;
  self->m_hIdle = nullptr;
  self->m_hQuit = nullptr;
  return static_cast<DWORD>(nResult);
}

void EventHolder::Reset() {
  if (m_hEvent) ResetEvent(m_hEvent);
}

EventFlags::EventFlags(uint32_t uLow, uint32_t uHigh)
    : m_auFlags{uLow, uHigh}, m_hEvent(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}

EventFlags::~EventFlags() {
  if (m_hEvent) CloseHandle(m_hEvent);
}

bool EventFlags::Test(uint32_t* pOut, uint32_t uLowMask, uint32_t uHighMask, bool bAll) const {
  uint32_t lo = m_auFlags[0] & uLowMask, hi = m_auFlags[1] & uHighMask;
  bool ok = bAll ? (lo == uLowMask && hi == uHighMask) : (lo != 0 || hi != 0);
  if (ok && pOut) {
    pOut[0] = m_auFlags[0];
    pOut[1] = m_auFlags[1];
  }
  return ok;
}

bool EventFlags::Wait(uint32_t* pOut, uint32_t uLowMask, uint32_t uHighMask, bool bAll) {
  if (Test(pOut, uLowMask, uHighMask, bAll)) return true;
  do {
    if (WaitForSingleObject(m_hEvent, INFINITE) == WAIT_FAILED) return false;
  } while (!Test(pOut, uLowMask, uHighMask, bAll));
  ResetEvent(m_hEvent);
  return true;
}
