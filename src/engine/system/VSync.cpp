/*
 * Counts ticks since the last present on its own thread and hands them to an optional callback.
 * Start makes the locks, the event and the thread; Tick merely sets the event, and ThreadProc then
 * counts, publishes the count in the tick cell and calls out. OnPresent zeroes the same count
 * under the counter lock.
 */
#include "engine/system/VSync.h"

#include "engine/system/RenderContext.h"
#include "win32/sync.h"

namespace QX::System {

VSync& GetVSync() {
  static VSync s_vsync;
  return s_vsync;
}

bool VSync::Start() {
  if (m_thread.IsRunning()) return true;
  m_nFrameCounter.store(0);
  m_nTicksSincePresent = 0;
  m_nSwapInterval = 0;
  m_nSwapWord = 0;
  m_fRefreshRate = 0.0f;
  m_bQuit.store(0);
  m_pfnCallback = nullptr;
  m_nCallbackValue = 0;
  m_counterLock.Init();
  m_callbackLock.Init();
  m_hTick = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  m_bTickCreated = m_hTick ? 1 : 0;
  m_tickCell.Create();
  if (m_bTickCreated && m_thread.Start(&VSync::ThreadProc, this, 5, 4096, 0, "QX::System::VSync")) return true;
  EngineDebugPrint("QX::System::VSync: the thread could not be started\n");
  // Stop also undoes a partial start, since it tests what was made before freeing it.
  Stop();
  return false;
}

void VSync::Stop() {
  m_bQuit.store(1);
  // The quit flag is already set, so this wake ends the thread without counting a tick.
  if (m_bTickCreated) SetEvent(m_hTick);
  // The thread uses the cell, the event and both locks, so it must end before they go.
  m_thread.Join();
  if (m_tickCell.IsCreated()) m_tickCell.Destroy();
  if (m_bTickCreated) CloseHandle(m_hTick);
  m_hTick = nullptr;
  m_bTickCreated = 0;
  if (m_callbackLock.IsInitialised()) m_callbackLock.Delete();
  if (m_counterLock.IsInitialised()) m_counterLock.Delete();
  m_fRefreshRate = 0.0f;
}

void VSync::Tick() {
  // The event resets itself on a wake; ticks set before the thread waits again merge into one.
  if (m_bTickCreated) SetEvent(m_hTick);
}

void VSync::SetCallback(Callback pfn, uint32_t nValue) {
  if (!m_callbackLock.IsInitialised()) return;
  EngineLockGuard g(m_callbackLock);
  m_pfnCallback = pfn;
  m_nCallbackValue = nValue;
}

void VSync::OnPresent() {
  if (!m_counterLock.IsInitialised()) {
    m_nFrameCounter.fetch_add(1, std::memory_order_relaxed);
    return;
  }
  {
    EngineLockGuard g(m_counterLock);
    m_nFrameCounter.fetch_add(1, std::memory_order_relaxed);
    m_nTicksSincePresent = 0;
  }
  m_tickCell.Set(0, 0);
}

uint64_t VSync::GetTicksSincePresent() {
  if (!m_counterLock.IsInitialised()) return 0;
  EngineLockGuard g(m_counterLock);
  return m_nTicksSincePresent;
}

uint32_t VSync::ThreadProc(void* pSelf) {
  VSync& v = *static_cast<VSync*>(pSelf);
  for (;;) {
    WaitForSingleObject(v.m_hTick, INFINITE);
    if (v.m_bQuit.load()) return 0;
    uint64_t n;
    {
      EngineLockGuard g(v.m_counterLock);
      n = ++v.m_nTicksSincePresent;
    }
    // Low half first: a count of 0x100000002 is published as 2 and 1.
    v.m_tickCell.Set(static_cast<int32_t>(n & 0xFFFFFFFFu), static_cast<int32_t>(n >> 32));
    // Held during the call, so a SetCallback from another thread waits until the running callback
    // returns.
    EngineLockGuard g(v.m_callbackLock);
    if (v.m_pfnCallback) v.m_pfnCallback(v.m_nCallbackValue);
  }
}


}  // namespace QX::System
