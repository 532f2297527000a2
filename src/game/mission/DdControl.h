// The DD control embedded in the mission state: walks the mission's in-mission cut-scenes. No DD
// cinema is built yet: no DD ever loads or starts, so a demo state finds its DD finished at
// once and play resumes with the fade-in.
#pragma once
#include <cstdint>

class COrv7DdControl {
public:
  virtual ~COrv7DdControl() = default;
  // Keeps the position in the DD list with bKeepPosition (a retry from the checkpoint).
  void Reset(bool bKeepPosition) {
    if (!bKeepPosition) m_nIndex = 0;
    ++m_nResets;
  }
  bool HasLoadPending() const { return false; }
  // Services a pending load (and starts the next DD with bStart); true when a DD started.
  bool ServiceLoad(bool /*bStart*/) { return false; }
  bool StartNext() { return false; }
  bool IsPhaseZeroDd() const { return false; }
  // A DD cinema and its scene exist.
  bool HasCinema() const { return false; }
  float GetCinemaFrameTime() const { return 0.0f; }
  bool IsSceneIdle() const { return false; }
  void Step(float /*fDelta*/) {}
  bool IsDone() const { return true; }
  void Advance() { ++m_nIndex; }
  bool IsFadeIn() const { return true; }
  bool IsContinue() const { return false; }
  void SendSeamlessEvent() { ++m_nSeamlessEvents; }
  void Stop() {}

  int32_t m_nIndex = 0;
  int32_t m_nResets = 0;
  int32_t m_nSeamlessEvents = 0;
};

// The replay control embedded in the mission state: the replay mode.
class COrv7ReplayControl {
public:
  virtual ~COrv7ReplayControl() = default;
  int32_t m_nMode = 1;
};
