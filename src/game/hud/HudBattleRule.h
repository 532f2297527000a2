// The HUD states of the online versus rules: the capital battle (each team defends a capital),
// the battle royal (players ranked by points) and domination (teams capture bases).
#pragma once
#include <cstdint>

#include "core/math/Vector.h"
#include "game/hud/HudFieldLocator.h"
#include "sound/SoundPlayer.h"

class COrv7HudStrategyLog;
namespace ORV {
class COrv7ObjBase;
}

// The local player's team word from its record: 0x20000000 for a record of that team or without a
// team, else 0x40000000 (also without a record: 0x20000000).
int32_t LocalTeamWord();

struct SOrv7OnlinePlayerRecord;
// A member's aircraft name (offset (15, 0), on the right edge (-15, 0)) and its category icon
// (offset (0, 17), on the right edge (-14, 17)) beside an edge label's base point (pixels), in
// text style uText; nothing when the aircraft has no name text.
void DrawMemberAircraft(const ORV::COrv7ObjBase& obj, const SOrv7OnlinePlayerRecord& record, const zylib::Vector2& base,
                        bool bRight, uint32_t uText, uint32_t uColour);

class COrv7HudCapitalBattle {
public:
  enum : int32_t { kSideOwn = 1, kSideEnemy = 2, kSideNone = 4 };
  static constexpr float kFlashTime = 0.6f;

  virtual ~COrv7HudCapitalBattle() = default;
  void Reset();
  // Walks the objects for the capital sums, then ApplyRatios.
  void Update(float fDelta);
  // Stores the two capital ratios: critical flags at 0.2, a log entry per fifth lost, the flash
  // of a falling gauge.
  void ApplyRatios(float fOwn, float fEnemy, COrv7HudStrategyLog* pLog);
  // The markers of the units to attack or defend, through the field locator.
  void DrawMarkers();
  void SetLog(COrv7HudStrategyLog* pLog) { m_pLog = pLog; }

  COrv7HudFieldLocator m_locator;
  float m_fOwnUnits = 0.0f, m_fEnemyUnits = 0.0f;
  float m_fOwnRatio = 1.0f, m_fEnemyRatio = 1.0f;
  int32_t m_nSide = kSideNone;
  int32_t m_bOwnCritical = 0, m_bEnemyCritical = 0;
  float m_fOwnFlash = 0.0f, m_fEnemyFlash = 0.0f;
  // Where the capital's damage steps are logged (the online part's log).
  COrv7HudStrategyLog* m_pLog = nullptr;
};

class COrv7HudBattleRoyal {
public:
  static constexpr float kRankChangeTime = 2.0f;
  enum : int32_t { kCueBetter = 59, kCueWorse = 58, kInfoFirst = 126 };

  virtual ~COrv7HudBattleRoyal() = default;
  void Update(float fDelta);
  // The edge markers of the leader and of the players ranked next to the local player.
  void DrawLeaders();
  // An off-screen active aircraft at the frame's edge with its names and rank; nothing on screen.
  void DrawMarker(const ORV::COrv7ObjBase* pObj, int32_t nRank);

  int32_t m_nLeader = 0;
  int32_t m_nLeaderPoints = 0;
  int32_t m_nOwnPoints = 0;
  int32_t m_nOwnRank = 1;
  int32_t m_bGaugeEnabled = 0;
  float m_fGaugeRatio = 0.0f;
  float m_fRankTimer = 0.0f;
  float m_fBlinkClock = 0.0f;
  int32_t m_bBlinkOn = 0;
};

// The gauge blink of the battle royal and domination: on for 0.1 s, off for 0.1 s from a ratio of
// 0.8333333, 0.3 s from 0.5; below 0.5 off with the clock at 0.
void StepGaugeBlink(float fDelta, float fRatio, float* pfClock, int32_t* pbOn);

class COrv7HudDominationBattle {
public:
  enum : int32_t { kAlarmCue = 60, kAlarmVolume = 0x7FFF };

  COrv7HudDominationBattle() { Reset(); }
  // The looping alarm does not outlive the HUD.
  virtual ~COrv7HudDominationBattle();
  void Reset();
  // Nothing while no domination control exists.
  void Update(float fDelta);
  // The capture bar of the control's current base.
  void DrawCaptureBar();
  void StopAlarm();

  int32_t m_anWords[2] = {0, 0};
  float m_fCycleClock = 0.0f;
  float m_fCaptureGauge = 0.0f;
  int32_t m_nOwnScore = 0, m_nEnemyScore = 0;
  int32_t m_anBaseState[3] = {4, 4, 4};
  int32_t m_nOwnBases = 0, m_nEnemyBases = 0;
  float m_fBlinkClock = 0.0f;
  int32_t m_bBlinkOn = 0;
  int32_t m_bAlarmPlaying = 0;
  COrv7SoundHandle m_alarm;
};
