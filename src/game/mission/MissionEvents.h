// The mission events bound to the running game framework. No mission script runs yet: of the
// events only 4 (the player asked to end the mission) has an effect, it ends the mission with
// end code 2 (quit); every raised event is counted by its number.
#pragma once
#include <cstdint>

class IOrv7GameFramework {
public:
  virtual ~IOrv7GameFramework() = default;
  virtual void RequestRestart() = 0;
  virtual void RequestCheckpointRestart() = 0;
  virtual void ResetSubsystems() = 0;
  virtual void SetEndCode(int32_t nCode) = 0;

  // Bit 0 end requested, 1 paused, 2 phase changed this frame, 3 restart requested, 4 restart
  // from checkpoint.
  uint32_t m_uFlags = 0;
  // 0 running, 1 mission ended normally, 2 quit, 3 retry.
  int32_t m_nEndCode = 0;
};

class COrv7MissionEvents {
public:
  static constexpr int32_t kEventEndRequested = 4;
  // Numbers the mission rules raise.
  enum : int32_t {
    kEventAllPhasesDone = 6,
    kEventStartMessage1 = 7,
    kEventStartMessage2 = 8,
    kEventMissionCleared = 9,
    kEventOutOfArea = 19,
    kEventAltitudeLimit = 20,
    kEventAltitudeWarning = 21,
    kEventConeRadar = 24,
  };
  static constexpr int32_t kEvents = 64;

  // Null while no mission runs.
  static COrv7MissionEvents* GetInstance();
  static COrv7MissionEvents* Create(IOrv7GameFramework* pFramework);
  static void Delete();

  void Raise(int32_t nEvent);
  // Raises on the hub when there is one.
  static void RaiseIfAny(int32_t nEvent) {
    if (COrv7MissionEvents* p = GetInstance()) p->Raise(nEvent);
  }
  // How often an event was raised (0 outside 0..63).
  int32_t GetCount(int32_t nEvent) const { return nEvent >= 0 && nEvent < kEvents ? m_anCounts[nEvent] : 0; }
  IOrv7GameFramework* GetFramework() const { return m_pFramework; }

  // State events of the mission state machine (0 to 31), counted by number.
  static constexpr int32_t kStateEvents = 32;
  void RaiseState(int32_t nEvent) {
    if (nEvent >= 0 && nEvent < kStateEvents) ++m_anStateCounts[nEvent];
    m_nLastStateEvent = nEvent;
  }
  static void RaiseStateIfAny(int32_t nEvent) {
    if (COrv7MissionEvents* p = GetInstance()) p->RaiseState(nEvent);
  }
  int32_t GetStateCount(int32_t nEvent) const {
    return nEvent >= 0 && nEvent < kStateEvents ? m_anStateCounts[nEvent] : 0;
  }
  // The mission control's game over (reason and failure code), the clear director's fade and
  // the host's clear notice: kept, with no further effect yet.
  static void GameOverIfAny(int32_t nReason, int32_t nCode) {
    if (COrv7MissionEvents* p = GetInstance()) {
      ++p->m_nGameOvers;
      p->m_nGameOverReason = nReason;
      p->m_nGameOverCode = nCode;
    }
  }
  static void ClearFadeIfAny(float fDuration, bool bBlack) {
    if (COrv7MissionEvents* p = GetInstance()) {
      ++p->m_nClearFades;
      p->m_fClearFadeDuration = fDuration;
      p->m_bClearFadeBlack = bBlack;
    }
  }
  static void ClearNoticeIfAny() {
    if (COrv7MissionEvents* p = GetInstance()) ++p->m_nClearNotices;
  }

  IOrv7GameFramework* m_pFramework = nullptr;
  int32_t m_nRaised = 0;
  int32_t m_anCounts[kEvents] = {};
  int32_t m_anStateCounts[kStateEvents] = {};
  int32_t m_nLastStateEvent = -1;
  int32_t m_nGameOvers = 0;
  int32_t m_nGameOverReason = 0;
  int32_t m_nGameOverCode = 0;
  int32_t m_nClearFades = 0;
  float m_fClearFadeDuration = 0.0f;
  bool m_bClearFadeBlack = false;
  int32_t m_nClearNotices = 0;
};
