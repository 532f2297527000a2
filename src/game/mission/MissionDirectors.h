// The clear and failed directors: the waits, fades and camera calls between a cleared phase or a
// failed mission and the state machine's reaction. Both are embedded in the mission control and
// stepped by its Update.
#pragma once
#include <cstdint>

#include "core/Clock.h"

class COrv7MissionClearDirector {
public:
  // Clear flags.
  enum : uint32_t { kFadeBlack = 0x1, kFadeWhite = 0x2, kEndDelay = 0x4, kNoCoopMinimum = 0x8 };
  enum : int32_t {
    kIdle = 0,
    kClearFade = 1,
    kFadeWait = 2,
    kDone = 3,
    kEndOfMissionDelay = 4,
    kClearNotice = 5,
    kClearWait = 6,
    kResultWait = 7,
    kVersusResultWait = 8,
  };
  // The online battle tuning's minimum clear wait of a co-op game.
  static constexpr float kCoopMinimum = 5.0f;

  virtual ~COrv7MissionClearDirector() = default;
  void Init();
  void StartClear(float fClearTime, float fElapsed, uint32_t uFlags, int32_t nResultKind);
  void Update(float fDelta);
  void SkipEndDelay();
  void ForceFinish(float fDelta);
  float GetRemainingTime(float fClearTime, float fElapsed) const;
  void SetDone();
  bool IsDone() const { return m_nStep == kDone; }

  uint32_t m_uFlags = 0;
  int32_t m_nStep = kIdle;
  float m_fEndDelay = 0.0f;
  float m_fResultWait = 0.0f;
  float m_fClearWait = 0.0f;
  float m_fFadeWait = 1.0f;
  float m_fVersusWait = 7.0f;

private:
  bool HasFade() const { return (m_uFlags & (kFadeBlack | kFadeWhite)) != 0; }
};

class COrv7MissionFailedDirector {
public:
  enum : int32_t { kNoKind = 8 };
  enum : uint32_t { kDoneBit = 0x1, kShortWaitBit = 0x2, kLongWaitBit = 0x4 };
  enum : int32_t { kCameraNone = 0, kCameraGameOver = 1, kCameraFadeBlack = 2 };

  virtual ~COrv7MissionFailedDirector() = default;
  // No kind, step 0, no flags, both timers stopped at 0 counting up, no camera mode.
  void Reset();
  // Only while no kind is set: the kind of the failure code (the tips table's failure entry;
  // 1 without one).
  void SetFailureKind(int32_t nFailureCode);
  void Update(float fDelta);
  void SkipShortWait();
  void SkipLongWait();
  void ReleasePlayer();
  bool IsDone() const { return (m_uFlags & kDoneBit) != 0; }

  // The tips table's failure sub-table: failure code to sequence kind (-1: no entry). The game
  // installs it; without it every code takes kind 1.
  using KindLookup = int32_t (*)(int32_t nFailureCode);
  static void SetKindLookup(KindLookup pfn);

  int32_t m_nKind = kNoKind;
  int32_t m_nStep = 0;
  uint32_t m_uFlags = 0;
  ORV::Util::CTimer m_wait;
  ORV::Util::CTimer m_end;
  int32_t m_nCameraMode = kCameraNone;

private:
  // One wait: started on the first call, true once past the seconds (or skipped).
  bool Wait(float fSeconds, uint32_t uBit);
  // Starts the closing delay on the first call, true once it stopped.
  bool Close(float fSeconds);
  void GameOverCamera();
  void FadeCamera();
};
