// The VSync object: the tick counter since the last present and the thread
// "QX::System::VSync", which counts ticks and calls an optional callback on each. The thread
// wakes only on Tick and on Stop.
#pragma once
#include <atomic>
#include <cstdint>

#include "engine/draw/EngineSync.h"

namespace QX::System {

class VSync {
public:
  using Callback = void (*)(uint32_t nValue);
  // False when the thread could not be started.
  bool Start();
  // Ends the thread (no tick needed) and frees what Start made.
  void Stop();
  void Tick();
  void SetCallback(Callback pfn, uint32_t nValue);
  // The present step: ticks since present := 0.
  void OnPresent();
  uint64_t GetTicksSincePresent();
  // The display's refresh rate and the swap interval minus one (the system state keeps both).
  float GetRefreshRate() const;
  int32_t GetSwapInterval() const;
  bool IsRunning() const { return m_thread.IsRunning(); }

private:
  static uint32_t ThreadProc(void* pSelf);
  uint64_t m_nTicksSincePresent = 0;
  std::atomic<int32_t> m_bQuit{0};
  Callback m_pfnCallback = nullptr;
  uint32_t m_nCallbackValue = 0;
  EngineLock m_counterLock;
  EngineLock m_callbackLock;
  MutexEventState m_tickCell;
  HANDLE m_hTick = nullptr;
  int32_t m_bTickCreated = 0;
  EngineThread m_thread;
};

VSync& GetVSync();

}  // namespace QX::System
