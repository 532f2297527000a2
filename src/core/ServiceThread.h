// A single named worker thread that runs one posted function at a time, and
// two small event helpers.
#pragma once
#include <cstdint>

#include "win32/types.h"

// Worker function: returns 1 to be called again, anything else when done.
using ServiceProc = int32_t (*)(void* pArg);

class CServiceThread {
public:
  CServiceThread();
  ~CServiceThread();
  CServiceThread(const CServiceThread&) = delete;
  CServiceThread& operator=(const CServiceThread&) = delete;

  // Stack size 0 means 0x10000. Name and processor hint are not used.
  void Create(uint32_t uStackSize, const char* pszName, int32_t nProcessor);
  // False (and nothing changed) while a posted function is still running.
  // Only the owning thread posts.
  bool Post(ServiceProc pfnProc, void* pArg);
  // True unless the wait timed out.
  bool WaitIdle(DWORD dwMilliseconds);
  void WaitIdleForever();
  // Asks the thread to quit, waits for it to end and closes its handle. The
  // request is seen only between posted functions.
  void Stop();
  // Stop when a thread is held, then closes whichever events are still open.
  void Close();

  HANDLE GetThread() const { return m_hThread; }
  HANDLE GetIdleEvent() const { return m_hIdle; }

private:
  static DWORD ThreadMain(void* pParam);

  ServiceProc m_pfnProc;
  void* m_pArg;
  HANDLE m_hThread;
  HANDLE m_hStart;  // auto-reset, created clear
  HANDLE m_hIdle;   // manual-reset, created set: no work posted or running
  HANDLE m_hQuit;   // manual-reset, created clear
};

// One-word event holder.
struct EventHolder {
  HANDLE m_hEvent = nullptr;
  void Reset();
};

// 64 flags in two words and a manual-reset event created clear. Nothing in the
// system sets flags; a setter must set the event after changing the words.
class EventFlags {
public:
  EventFlags(uint32_t uLow, uint32_t uHigh);
  ~EventFlags();
  EventFlags(const EventFlags&) = delete;
  EventFlags& operator=(const EventFlags&) = delete;

  // All masked bits set (bAll) or any masked bit set (!bAll); on success both
  // words are copied to pOut (two words) when it is given.
  bool Test(uint32_t* pOut, uint32_t uLowMask, uint32_t uHighMask, bool bAll) const;
  // Returns when Test holds, waiting on the event in between; resets the event.
  bool Wait(uint32_t* pOut, uint32_t uLowMask, uint32_t uHighMask, bool bAll);

private:
  uint32_t m_auFlags[2];
  HANDLE m_hEvent;
};
