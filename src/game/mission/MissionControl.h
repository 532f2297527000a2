// The base of the mission rule controls: the mission timers, the frame counter, the phase flags
// through which the rules tell the mission state that a phase was cleared or the mission failed,
// the result, the objective number, the score and the clear and failed directors. The mission
// manager creates the control for the play mode (tests may install their own). The mission's
// game script is run by the game framework, not through the control.
#pragma once
#include <cstdint>
#include <vector>

#include "game/mission/MissionDirectors.h"
#include "game/mission/MissionScore.h"
#include "game/mission/TutorialControl.h"
#include "save/SuspensionRecord.h"

namespace ORV {
class COrv7ObjBase;
}

// The ASM target area of a flight mission: four corners (x, z) and the area height.
struct COrv7MissionTargetArea {
  float afCorner[4][2] = {};
  float fHeight = 0.0f;
  int32_t bSet = 0;
};

class COrv7MissionControl {
public:
  // Kinds of the rule classes; a plain control (tests) has none.
  enum : int32_t { kKindNone = -1, kKindFlight = 0, kKindGunner = 1 };
  // Results (the state word).
  enum : int32_t { kUndecided = 0, kCleared = 1, kFailed = 2 };
  // Control flags.
  enum : uint32_t { kNoMoreScore = 0x2, kPlayerHold = 0x4, kPhaseNotify = 0x8, kCompletionSeen = 0x10, kSkipRequested = 0x20 };
  // Phase flags.
  enum : uint32_t {
    kPlayPhase = 0x1,
    kDdFollows = 0x2,
    kPhaseCleared = 0x4,
    kMissionFailed = 0x8,
    kElapsedDisplay = 0x80,
    kPhaseClearedByRule = 0x100,
  };
  static constexpr int32_t kTimers = 6;

  struct EventArea {
    float fCentreX, fCentreZ, fWidth, fDepth, fAngle;
  };
  struct AreaObject {
    ORV::COrv7ObjBase* pObject;  // not owned; null when it is gone
    int32_t nArea;
    int32_t bTracking;
  };

  virtual ~COrv7MissionControl() = default;

  // The result: 0 while undecided (running), 1 cleared, 2 failed.
  int32_t m_nState = 0;
  uint32_t m_uControlFlags = 0;
  uint32_t m_uPhaseFlags = 0;
  // The time-limit timer's remaining time when the mission has a limit, else its elapsed time
  // (GetTimeLimitDisplay after the timers' step of each update); the HUD's mission timer shows it.
  float m_fDisplayTime = 0.0f;
  MissionTimer m_aTimers[8];
  COrv7TutorialControl m_tutorial;
  COrv7MissionTargetArea m_targetArea;
  // The objective number the objectives notice shows.
  int32_t m_nObjective = 0;
  std::vector<EventArea> m_eventAreas;
  std::vector<AreaObject> m_areaObjects;

  // Frames stepped since the last reset.
  int32_t m_nFrameCounter = 0;
  // The mission clock's value when the mission was completed.
  float m_fClearTime = 0.0f;
  // The reason and failure code of the game over (0 before it).
  int32_t m_nGameOverReason = 0;
  int32_t m_nFailureCode = 0;

  COrv7MissionScore m_score;
  COrv7MissionClearDirector m_clearDirector;
  COrv7MissionFailedDirector m_failedDirector;
  // CallScriptInit runs (the flag of the last one).
  int32_t m_nScriptInits = 0;
  int32_t m_nLastScriptInitFlag = -1;

  virtual int32_t GetKind() const { return kKindNone; }
  virtual int32_t GetPhase() const { return 0; }
  virtual bool IsInPlay() const;
  virtual int32_t GetPhaseCutId() const { return 0; }
  virtual int32_t GetBaseCount() const { return 0; }
  virtual int32_t GetBaseInfo(int32_t, int32_t, int32_t) const { return 0; }
  virtual bool IsAllPhasesDone() const { return false; }
  virtual bool IsFinalPhase() const { return false; }
  virtual int32_t GetGameOverMessage() const { return 0; }
  // The mission begins (once, after construction).
  virtual void Start() { m_uControlFlags = 0; }
  virtual void End() {}
  // The mission script's initial chunk is the framework's; the control counts the request.
  virtual void CallScriptInit(int32_t nFlag) {
    ++m_nScriptInits;
    m_nLastScriptInitFlag = nFlag;
  }
  virtual void OnUnitAppear(const void* /*pRecord*/) {}
  virtual void OnObjRemoved(int32_t /*n*/) {}
  virtual void OnObjUpdate(int32_t /*n*/) {}
  // The impact record's attacker and victim, resolved by the game.
  virtual void OnObjDestroyed(const SOrv7ScoreObject* pAttacker, const SOrv7ScoreObject* pVictim,
                              const void* pImpact);
  virtual void SetBattleResult(int32_t /*n*/) {}
  // A capture request (host) and a capture (every machine) of point index nIndex whose key is
  // nKey, for the team word.
  virtual void OnBaseRequest(int32_t /*nIndex*/, int32_t /*nKey*/, uint32_t /*uTeam*/) {}
  virtual void ApplyBaseState(int32_t /*nIndex*/, int32_t /*nKey*/, uint32_t /*uTeam*/) {}
  virtual void EnablePhaseNotify() {}
  // The block at offset 44 of the "Susp" record: clock, objective number, the derived rules'
  // two words and the statistics value; the derived rules add their entries.
  virtual void SaveCheckpoint(ORV::SuspensionEntryBlock* pRecord);
  virtual void RestoreCheckpoint(const ORV::SuspensionEntryBlock* pRecord);
  // The highest objective number a restored checkpoint may hold: a phase list has at most 255
  // phases, so objectives run to 254.
  static constexpr int32_t kLastObjective = 254;
  virtual int32_t GetLastObjective() const { return kLastObjective; }
  // A stored objective number within -1 and the last objective.
  int32_t BoundedObjective(int32_t nObjective) const;
  // Before every start and retry: flags, result and frame counter to 0, objective -1, every timer
  // reset and stopped, then the mission clock and the phase clock run from 0.
  virtual void Reset();
  // Entering the phase list and moving on from the current phase: the rule classes' own.
  virtual void BeginPhase() {}
  virtual void NextPhase() {}
  virtual void RequestSkip() {}
  // One frame in play: every timer steps, the frame counter grows, a finished player hold ends.
  virtual void Update(float fDelta);

  // The mission fails: false, changing nothing, when it already has; else the result becomes 2,
  // the reason maps to its failure code and the time-limit timers 2 and 3 stop.
  bool GameOver(int32_t nReason, int32_t nExplicitCode);
  // GameOver and, when it took effect, one failed-director step at once.
  bool GameOverNow(int32_t nReason, int32_t nExplicitCode, float fDelta);
  // Timers 0, 1 and 2 restart from their reset values, running, and step by the seconds.
  void SyncClocks(float fSeconds);
  // Timer 2 (3): elapsed (start value less the value) with phase flag 7, else the value.
  float GetTimeLimitDisplay() const;
  float GetTimer3Display() const;
  void SkipClearWait() { m_clearDirector.SkipEndDelay(); }
  void SkipFailedWait() { m_failedDirector.SkipLongWait(); }
  // The failure code of a game-over reason (reason 0 takes the explicit code).
  static int32_t FailureCode(int32_t nReason, int32_t nExplicitCode);
  // Timer 4 counts down |seconds| (running only for seconds >= 0) and the player hold flag is set.
  void StartPlayerHold(float fSeconds);
  void StopPlayerHold();
  bool IsPlayerHeld() const { return (m_uControlFlags & kPlayerHold) != 0; }

  float GetDisplayTime() const { return m_fDisplayTime; }
  const MissionTimer& GetTimer(int32_t n) const { return m_aTimers[n & 7]; }
};
