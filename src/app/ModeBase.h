// The base of every game mode: a state machine over the mode class T joined to the
// interface the mode manager drives.
#pragma once
#include <cstddef>
#include <cstdint>
#include <new>

#include "core/Fsm.h"
#include "app/Mode.h"

template <class T>
class COrv7ModeBase : public CFsm<T>, public COrv7Mode {
public:
  COrv7ModeBase() = default;
  ~COrv7ModeBase() override = default;

  // The state Enter starts, and the mode's closing state.
  virtual int32_t FirstState(int32_t nEvent) = 0;
  virtual int32_t LastState(int32_t nEvent) = 0;
  virtual bool IsInterruptRequested() { return m_bInterruptRequested != 0; }

  void Tick() override { this->Call(kFsmTick); }
  void Draw() override { this->Call(kFsmDraw); }
  // Nothing is current yet, so the first state only gets enter.
  void Enter() override { this->SetState(&COrv7ModeBase::FirstState); }
  void Leave() override { this->ChangeState(nullptr); }
  void RequestInterrupt() override { m_bInterruptRequested = 1; }
  bool MayBeInterrupted() override { return m_bMayBeInterrupted != 0; }

  uint8_t m_bInterruptRequested = 0;
  uint8_t m_bMayBeInterrupted = 1;
};

// Blocks of the modes' heap (the program heap, 16-byte aligned).
void* AllocModeObject(size_t nSize);
void FreeModeObject(void* p);

// The create and destroy pair shared by every row of one mode class. A failed allocation
// stores and returns null.
template <class T>
COrv7Mode* CreateModeObject(void** ppSlot) {
  void* p = AllocModeObject(sizeof(T));
  T* pMode = p ? new (p) T() : nullptr;
  *ppSlot = pMode;
  return pMode;
}
template <class T>
void DestroyModeObject(void* pMode) {
  if (!pMode) return;
  static_cast<T*>(pMode)->~T();
  FreeModeObject(pMode);
}
