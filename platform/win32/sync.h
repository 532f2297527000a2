// Win32 threads and synchronisation over the C++ standard library and pthreads:
// events, semaphores, waits (one, any, all; time-out code 258), threads,
// critical sections, thread-local storage, priorities and affinity (recorded).
//
// Handles of these kernel objects are entries of one process-wide table, so a
// closed or foreign handle makes a call fail (WAIT_FAILED, FALSE) instead of
// touching freed memory. CloseHandle here closes every kind of object created
// through this file; other stand-ins register their own kinds with
// Win32RegisterObject so CloseHandle reaches them too.
#pragma once
#include <pthread.h>

#include "win32/recursive_lock.h"
#include "win32/types.h"

struct SECURITY_ATTRIBUTES;
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;
using DWORD_PTR = uintptr_t;
using PDWORD_PTR = DWORD_PTR*;
using LPDWORD = DWORD*;
using LPTHREAD_START_ROUTINE = DWORD (*)(LPVOID);

#define STILL_ACTIVE 259u
#define WAIT_IO_COMPLETION 0xC0u
#define CREATE_SUSPENDED 0x4u
#define STACK_SIZE_PARAM_IS_A_RESERVATION 0x10000u
#define TLS_OUT_OF_INDEXES 0xFFFFFFFFu
#define MAXIMUM_WAIT_OBJECTS 64u

#define THREAD_PRIORITY_IDLE (-15)
#define THREAD_PRIORITY_LOWEST (-2)
#define THREAD_PRIORITY_BELOW_NORMAL (-1)
#define THREAD_PRIORITY_NORMAL 0
#define THREAD_PRIORITY_ABOVE_NORMAL 1
#define THREAD_PRIORITY_HIGHEST 2
#define THREAD_PRIORITY_TIME_CRITICAL 15
#define THREAD_PRIORITY_ERROR_RETURN 0x7FFFFFFF

// Kernel objects: any class derived from this can be put in the handle table.
class Win32Object {
public:
  virtual ~Win32Object();
  // Called by CloseHandle when the handle is removed from the table.
  virtual void OnClose() {}
};
// Registers an object (the table owns it from now on) and returns its handle.
HANDLE Win32RegisterObject(Win32Object* pObject);

BOOL CloseHandle(HANDLE hObject);

HANDLE CreateEventA(LPSECURITY_ATTRIBUTES pAttr, BOOL bManualReset, BOOL bInitialState, LPCSTR pszName);
BOOL SetEvent(HANDLE hEvent);
BOOL ResetEvent(HANDLE hEvent);

HANDLE CreateSemaphoreA(LPSECURITY_ATTRIBUTES pAttr, LONG nInitialCount, LONG nMaximumCount, LPCSTR pszName);
BOOL ReleaseSemaphore(HANDLE hSemaphore, LONG nReleaseCount, LONG* pnPreviousCount);

DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds);
DWORD WaitForSingleObjectEx(HANDLE hHandle, DWORD dwMilliseconds, BOOL bAlertable);
DWORD WaitForMultipleObjects(DWORD nCount, const HANDLE* pHandles, BOOL bWaitAll, DWORD dwMilliseconds);
DWORD WaitForMultipleObjectsEx(DWORD nCount, const HANDLE* pHandles, BOOL bWaitAll, DWORD dwMilliseconds,
                               BOOL bAlertable);
// Signals one object and starts waiting on another as one atomic step.
DWORD SignalObjectAndWait(HANDLE hObjectToSignal, HANDLE hObjectToWaitOn, DWORD dwMilliseconds, BOOL bAlertable);

HANDLE CreateThread(LPSECURITY_ATTRIBUTES pAttr, size_t nStackSize, LPTHREAD_START_ROUTINE pfnStart, LPVOID pParam,
                    DWORD dwFlags, LPDWORD pdwThreadId);
DWORD ResumeThread(HANDLE hThread);
BOOL GetExitCodeThread(HANDLE hThread, LPDWORD pdwExitCode);
HANDLE GetCurrentThread();  // pseudo handle
DWORD GetCurrentThreadId();
BOOL SetThreadPriority(HANDLE hThread, int nPriority);
int GetThreadPriority(HANDLE hThread);
// Names the thread for debuggers and tools. Here only the calling thread (GetCurrentThread())
// can be named (E_NOTIMPL for other handles); the name becomes its OS thread name, cut to the
// system's 15 bytes, non-ASCII characters as '?'.
HRESULT SetThreadDescription(HANDLE hThread, LPCWSTR pszDescription);
DWORD_PTR SetThreadAffinityMask(HANDLE hThread, DWORD_PTR uMask);
BOOL GetProcessAffinityMask(HANDLE hProcess, PDWORD_PTR puProcessMask, PDWORD_PTR puSystemMask);
void SwitchToThread();

struct SYSTEM_INFO {
  WORD wProcessorArchitecture;
  WORD wReserved;
  DWORD dwPageSize;
  LPVOID lpMinimumApplicationAddress;
  LPVOID lpMaximumApplicationAddress;
  DWORD_PTR dwActiveProcessorMask;
  DWORD dwNumberOfProcessors;
  DWORD dwProcessorType;
  DWORD dwAllocationGranularity;
  WORD wProcessorLevel;
  WORD wProcessorRevision;
};
void GetSystemInfo(SYSTEM_INFO* pInfo);

// A full memory barrier on every processor that runs a thread of this process, before the call
// returns (the slow side of an asymmetric lock whose fast side takes no barrier).
void FlushProcessWriteBuffers();

// Recursive, like its Win32 namesake.
struct CRITICAL_SECTION {
  win32detail::RecursiveLock lock;
};
using LPCRITICAL_SECTION = CRITICAL_SECTION*;
void InitializeCriticalSection(LPCRITICAL_SECTION pcs);
BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION pcs, DWORD dwSpinCount);
void EnterCriticalSection(LPCRITICAL_SECTION pcs);
BOOL TryEnterCriticalSection(LPCRITICAL_SECTION pcs);
void LeaveCriticalSection(LPCRITICAL_SECTION pcs);
void DeleteCriticalSection(LPCRITICAL_SECTION pcs);

DWORD TlsAlloc();
BOOL TlsFree(DWORD dwIndex);
LPVOID TlsGetValue(DWORD dwIndex);
BOOL TlsSetValue(DWORD dwIndex, LPVOID pValue);
