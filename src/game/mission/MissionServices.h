// What the mission state machine, the mission controls and the checkpoint store use of the
// subsystems above the mission library: the game input, the HUD, the in-game menu and dialogs,
// the online layer and its respawn control, the controllers' motors, the statistics, the game
// cameras, the player aircraft, the units and objects, the replay playback and the save data.
// The higher layers install one over their own services; without one the default below is used:
// every request is counted by kind, queries answer "nothing there" (no input, the menu closed,
// no network problem, an online synchronisation that has not answered, a replay playback whose
// start failed), so the machine only moves where the mission library itself decides.
#pragma once
#include <cstdint>

class COrv7MissionServices {
public:
  // Counted request kinds of the default.
  enum ECount : int32_t {
    kHudFlagSet,
    kHudFlagCleared,
    kOnlineStartInfo,
    kGameOverMessage,
    kCoopHudValue,
    kMenuOpened,
    kMenuClosed,
    kWaitingDialogOpened,
    kWaitingDialogClosed,
    kSyncStarted,
    kSyncEnded,
    kOnlineStartFinished,
    kOnlineEvent,
    kRespawnReset,
    kRespawnStepped,
    kJoiningPrepared,
    kRespawnCountdownStarted,
    kRespawnCountdownEnded,
    kRespawnSent,
    kPadMotorsStopped,
    kCameraEvent,
    kCameraModifierCleared,
    kFailureCamera,
    kPlayerSelfDestruct,
    kPlayerReleased,
    kPlaybackStarted,
    kPlaybackStopped,
    kStatisticsImpact,
    kCampaignSaveRequested,
    kPlayerCheckpointSaved,
    kPlayerCheckpointRestored,
    kUnitElapsedSet,
    kObjectDestroyedAgain,
    kCounts
  };
  // Online events the states send (the online layer's own numbering is not fixed here).
  enum EOnlineEvent : int32_t {
    kOnlineRespawnBegin = 1,
    kOnlineRespawnEnd = 2,
    kOnlinePlayerDownEnd = 3,
    kOnlineStartDone = 4,
  };
  // Bits of the game input's triggered-action word.
  static constexpr uint32_t kConfirmBit = 1u << 24;
  static constexpr uint32_t kMenuBit = 1u << 16;
  // B on the menu map: the game over's way back to the menus.
  static constexpr uint32_t kBackBit = 1u << 26;

  virtual ~COrv7MissionServices() = default;
  // The installed services, else the default (never null).
  static COrv7MissionServices& Get();
  static void SetInstance(COrv7MissionServices* pServices);

  // Game input: the pause request bit and the triggered-action word.
  virtual bool IsPauseRequested() { return false; }
  virtual uint32_t GetTriggeredActions() { return 0; }

  // HUD.
  virtual void SetHudFlag(uint32_t /*uFlag*/) { Count(kHudFlagSet); }
  virtual void ClearHudFlag(uint32_t /*uFlag*/) { Count(kHudFlagCleared); }
  virtual void ShowOnlineStartInfo(bool /*bCoop*/) { Count(kOnlineStartInfo); }
  virtual void ShowGameOverMessage(int32_t /*nMessage*/) { Count(kGameOverMessage); }
  virtual void SetCoopHudValue(int32_t /*nValue*/) { Count(kCoopHudValue); }

  // In-game menu: kinds 1 pause, 2 online pause, 3 respawn, 4 replay.
  virtual void OpenMenu(int32_t nKind) {
    Count(kMenuOpened);
    m_nLastMenu = nKind;
  }
  virtual void CloseMenu() { Count(kMenuClosed); }
  virtual bool IsMenuOpen() { return false; }
  virtual bool HasWaitingDialog() { return false; }
  virtual void OpenWaitingDialog() { Count(kWaitingDialogOpened); }
  virtual void CloseWaitingDialog() { Count(kWaitingDialogClosed); }
  virtual bool IsWaitingDialogOpen() { return false; }

  // Online layer: a network problem, the online-play manager's phase, the profile manager's
  // pending change, the synchronisation request (0 waiting, 1 done, 2 failed).
  virtual bool HasNetworkProblem() { return false; }
  virtual int32_t GetOnlinePhase() { return 0; }
  virtual void SetOnlinePhase(int32_t nPhase) { m_nOnlinePhase = nPhase; }
  virtual bool IsProfileChangePending() { return false; }
  virtual int32_t GetLocalMemberGameState() { return 0; }
  virtual void StartSync(int32_t nKind) {
    Count(kSyncStarted);
    m_nLastSync = nKind;
  }
  virtual int32_t StepSync() { return 0; }
  virtual void EndSync() { Count(kSyncEnded); }
  virtual void FinishOnlineStart() { Count(kOnlineStartFinished); }
  virtual float GetHostElapsedPlayTime() { return 0.0f; }
  virtual int32_t GetOnlineGameRule() { return 0; }
  // The room's time limit of a versus battle in minutes (0 none: the phase's own limit holds).
  virtual int32_t GetOnlineTimeLimit() { return 0; }
  virtual void SendOnlineEvent(int32_t nEvent, int32_t /*nArg*/) {
    Count(kOnlineEvent);
    m_nLastOnlineEvent = nEvent;
  }

  // Respawn control of online battles.
  virtual void ResetRespawnTimers() { Count(kRespawnReset); }
  virtual void StepRespawn(float /*fDelta*/) { Count(kRespawnStepped); }
  virtual void PrepareJoiningPlayer() { Count(kJoiningPrepared); }
  virtual void StartLocalRespawn() { Count(kRespawnCountdownStarted); }
  virtual void EndLocalRespawn() { Count(kRespawnCountdownEnded); }
  virtual bool CanSelfDestruct() { return false; }
  // Whether the local player may come back now (a joiner not yet playing, a wait still running or
  // an aircraft change not yet confirmed by all keep it out); the respawn waits until it may.
  virtual bool MayRespawn() { return true; }
  // Sends the chosen respawn point's record (the point is the respawn control's).
  virtual void SendRespawn() { Count(kRespawnSent); }

  // Every used pad slot gets both motor values 0 and its stop state.
  virtual void StopPadMotors() { Count(kPadMotorsStopped); }

  // Game cameras: camera events, the director's modifier request, its current camera, the
  // mission hub's failure-camera call.
  virtual void RaiseCameraEvent(int32_t /*nEvent*/) { Count(kCameraEvent); }
  virtual void ClearCameraModifierRequest() { Count(kCameraModifierCleared); }
  virtual int32_t GetCurrentCamera() { return 0; }
  virtual void StartFailureCamera(int32_t /*nKind*/) { Count(kFailureCamera); }

  // Player aircraft.
  virtual bool HasPlayer() { return false; }
  virtual bool IsPlayerDestroyed() { return false; }
  virtual int32_t GetPlayerTypeValue() { return 0; }
  virtual void AddPlayerAttributeStatus(uint32_t /*uBits*/) {}
  virtual int32_t PlayerSelfDestruct() {
    Count(kPlayerSelfDestruct);
    return 0;
  }
  // Clears bit 0 of its control flags and stops its four weapon slots.
  virtual void ReleasePlayer() { Count(kPlayerReleased); }
  // The player's 16-byte checkpoint.
  virtual bool SavePlayerCheckpoint(uint8_t* /*pOut16*/) {
    Count(kPlayerCheckpointSaved);
    return false;
  }
  virtual void RestorePlayerCheckpoint(const uint8_t* /*p16*/) { Count(kPlayerCheckpointRestored); }

  // Units and objects of the checkpoint store: each member of type 2 of the unit gets its
  // elapsed-since-appearing time; the object in the slot, when it exists, is destroyed again.
  virtual void SetUnitElapsed(int32_t /*nUnit*/, float /*fSeconds*/) { Count(kUnitElapsedSet); }
  virtual void DestroyObjectAgain(int32_t /*nSlot*/, float /*fEffectTime*/) { Count(kObjectDestroyedAgain); }

  // Replay playback by the replay manager. Without one the start fails, which reads as finished.
  virtual void StartPlayback(int32_t nMode);
  virtual bool IsPlaybackFinished();
  virtual void StopPlayback();

  // Statistics manager's running mission value (both words on restore) and its impact record.
  virtual int32_t GetStatisticsValue() { return m_nStatistics; }
  virtual void SetStatisticsValue(int32_t nValue) { m_nStatistics = nValue; }
  virtual void RecordImpact(const void* /*pImpact*/) { Count(kStatisticsImpact); }

  // The save manager's save of the campaign data.
  virtual void RequestCampaignSave() { Count(kCampaignSaveRequested); }

  int32_t GetCount(ECount e) const { return e >= 0 && e < kCounts ? m_anCounts[e] : 0; }
  void ResetCounts() {
    for (int32_t& n : m_anCounts) n = 0;
  }

  int32_t m_anCounts[kCounts] = {};
  int32_t m_nLastMenu = 0;
  int32_t m_nLastSync = 0;
  int32_t m_nLastOnlineEvent = 0;
  int32_t m_nOnlinePhase = 0;
  int32_t m_nStatistics = 0;

protected:
  void Count(ECount e) { ++m_anCounts[e]; }
};
