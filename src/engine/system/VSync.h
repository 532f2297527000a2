// The VSync object: the frame counter that present advances, the tick counter since the last
// present, the swap interval and refresh rate of the device, and the thread "QX::System::VSync",
// which counts ticks and calls an optional callback on each. The thread wakes only on Tick and
// on Stop.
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
  // Ends the thread (no tick needed) and frees what Start made; the refresh rate is 0 again.
  void Stop();
  void Tick();
  void SetCallback(Callback pfn, uint32_t nValue);
  // The present step: frame counter + 1, ticks since present := 0.
  void OnPresent();
  uint64_t GetTicksSincePresent();
  // Frames presented while the device was not lost; read without a lock.
  uint64_t GetFrameCounter() const { return m_nFrameCounter.load(std::memory_order_relaxed); }
  // Swap count - 1; setting it clears the swap word.
  int32_t GetSwapInterval() const { return m_nSwapInterval; }
  void SetSwapInterval(int32_t nSwapCountMinusOne) {
    m_nSwapInterval = nSwapCountMinusOne;
    m_nSwapWord = 0;
  }
  int32_t GetSwapWord() const { return m_nSwapWord; }
  void SetSwapWord(int32_t nWord) { m_nSwapWord = nWord; }
  // 60.0 once the device exists, 0 before and after the engine's finalisation.
  float GetRefreshRate() const { return m_fRefreshRate; }
  void SetRefreshRate(float fRate) { m_fRefreshRate = fRate; }
  bool IsRunning() const { return m_thread.IsRunning(); }

private:
  static uint32_t ThreadProc(void* pSelf);
  std::atomic<uint64_t> m_nFrameCounter{0};
  uint64_t m_nTicksSincePresent = 0;
  int32_t m_nSwapInterval = 0;
  int32_t m_nSwapWord = 0;
  float m_fRefreshRate = 0.0f;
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
