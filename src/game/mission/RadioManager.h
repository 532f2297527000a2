// The radio manager: the five radio script sets of a mission, the sliced scan of their lines, the
// 24-line pending queue ordered by priority, requests by name, index and replay, the talker
// tables the mission script fills and the four line players (main, sub, machine voice, control)
// that the front lines of the queue start on.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/math/FixedList.h"
#include "game/mission/radio/RadioContainers.h"
#include "game/mission/radio/RadioPlayers.h"
#include "game/mission/radio/RadioScript.h"

// A pilot's ASM runs.
struct SRadioPilotAsm {
  float asmTime = 0.0f;
  uint32_t asmPath = 0;
  int32_t asmFailed = 0;
  uint8_t asmCount = 0;
  uint8_t spare = 0;
  uint16_t asmPilotId = 0xFFFF;
};

// A pilot's pursuits and escapes as the DFM events report them, with the ten-frame samples of
// its DFM component.
struct SRadioPilotDfm {
  float pursuitTime = 0.0f;     // start of the running pursuit or escape; its length once ended
  float pursuitEndTime = 0.0f;  // end of the last one, 0 while one runs
  float targetFlagTime = 0.0f;
  float dfmGauge = 0.0f;
  int32_t targetFlag = 0;
  int32_t outcomeA = 0;
  int32_t outcomeTargeted = 0;
  int32_t outcomeOverLimit = 0;
  int32_t outcomeCode4 = 0;
  int32_t opponentId = -1;
  uint8_t pursuitCount = 0;
  uint8_t escapeCount = 0;
  uint8_t holdCount = 0, holdCountPrev = 0;
  uint8_t armsByte = 0, armsBytePrev = 0;
  uint8_t flaggedHoldCount = 0, flaggedHoldCountPrev = 0;
  uint8_t dfmByte = 0;
  uint8_t outcomeSlot = 255;
  uint16_t pilotId = 0xFFFF;
};

// What the mission events and the manager's scans tell the conditions.
struct SRadioSituation {
  static constexpr int32_t kPilots = 3;
  SRadioPilotDfm pilotDfm[kPilots];
  SRadioPilotAsm pilotAsm[kPilots];
  static constexpr int32_t kStatusBytes = 25;
  int32_t focusId = 0;
  uint8_t focusSucceeded = 0;
  uint8_t focusFailed = 0;
  int32_t focusLastId = 0;
  uint8_t focusLastSucceeded = 0;
  uint8_t focusSlot = 255;
  float areaDistance = 3.4028235e38f;
  uint8_t outsideArea = 0;
  float heightAboveGround = 0.0f;
  float predictedHeight = 0.0f;
  int32_t missionEndCode = 0;
  uint8_t friendlyKill = 0;
  uint8_t flareReleased = 0;
  uint8_t markSlot = 255;
  uint8_t missionStatus[kStatusBytes] = {};
  uint8_t specialAmmoUsed[3] = {};
  uint8_t specialAmmoSlot[3] = {255, 255, 255};
};

class COrv7FlightMissionControl;
// The smallest distance from the point to the sides of the mission area (negative outside);
// over the rectangles when there are any, each turned about its centre.
float RadioAreaDistance(const COrv7FlightMissionControl& control, float fX, float fZ);

struct SRadioQueueNode {
  SRadioQueueNode* pNext = nullptr;
  SRadioQueueNode* pPrev = nullptr;
  const SRadioLine* pLine = nullptr;
  SRadioLineState* pState = nullptr;
  int32_t nInUse = 0;
};

class COrv7RadioManager {
public:
  static constexpr int32_t kSets = 5;
  static constexpr int32_t kQueueNodes = 24;
  static constexpr int32_t kRecentVoices = 48;
  static constexpr int32_t kKinds = 7;
  static constexpr uint8_t kNoNode = 127;

  static COrv7RadioManager& GetInstance();
  COrv7RadioManager();
  COrv7RadioManager(const COrv7RadioManager&) = delete;
  COrv7RadioManager& operator=(const COrv7RadioManager&) = delete;

  // Loads set nSet (0..4) from a package item of nSize bytes; a bad blob, none or a set out of
  // range leaves the set empty (false).
  bool LoadScriptSet(const uint8_t* pData, size_t nSize, int32_t nSet);
  bool LoadTalkerTable(const uint8_t* pData, size_t nSize);
  void ReleaseSets();
  COrv7RadioScriptSet& Set(int32_t n) { return m_sets[n]; }
  const COrv7RadioTalkerTable* TalkerTable() const { return m_talkers.Count() ? &m_talkers : nullptr; }

  // The per-frame update: scans sets 1, 0 and 4 in pilot missions outside the replay, runs the
  // queue pass and advances the frame slot.
  void Update(float fDt);
  // Scans set s: its priority lines, then a tenth (plus one) of its lines chosen by the frame
  // slot, or all lines when not sliced.
  void ScanSet(int32_t nSet, bool bSliced);
  // One walk of the queue: lines no longer valid or excluded leave it, due lines try to start.
  void ProcessQueue(float fDt);
  // Resets the queue, the line states committed in that phase or later (none for a negative
  // phase), the mutes, the talkers and the chances.
  void Reset(int32_t nPhase);
  // A mission's radio starts afresh: Reset without a phase, and the situation records, the radar
  // range, the last tag and the talker requests of the mission before are gone.
  void BeginMission();

  // Script set 0: the common lines; 1: the mission's own. The first line of that name whose
  // timing gate passes is committed and queued.
  void PlayLineByName(uint32_t uNameHash, int32_t nScriptSet);
  // A line asked by set and index (mission events); out of range does nothing.
  void RequestLine(int32_t nSet, int32_t nLine, int32_t nSlot);
  // A line of the replay: forced into the queue.
  void ReplayLine(int32_t nSet, int32_t nLine);
  // Online messages: the set-2 line of a message kind for a member slot (0xFFFF none), and a
  // message received {sender slot, kind, set-2 line}, which queues that line.
  uint16_t FindOnlineMessageLine(uint8_t uKind, uint8_t uSlot);
  void RequestOnlineMessage(uint8_t uSenderSlot, uint8_t uKind, uint16_t uLine);

  static constexpr int32_t kPlayerTalkers = 3;
  static constexpr int32_t kExtraTalkers = 12;
  static constexpr int32_t kTalkerObjects = 2048;  // the object slots a talker binding searches
  // Offline the player talker is entry 0; online a name not yet listed is added while there is
  // room for it (false when the list is full).
  bool SetPlayerTalkerName(uint32_t uName, bool bOnline);
  void ClearPlayerTalkers();
  // A known extra talker gets the new belonging (1 friend, 0 enemy); a new one is added while the
  // table has room (false when it is full).
  bool SetExtraTalker(uint32_t uName, uint8_t uBelong);
  // The first object container binds the talker to its n-th object; n outside the object slots
  // is refused. No container is loaded: the last binding is kept.
  bool ShiftTalker(uint32_t uName, int32_t n);
  // Every player whose conversation holds a line of that talker stops.
  void StopTalker(uint32_t uName);
  // Every busy player stops; the queue is emptied.
  void StopAll();
  // An objective starts: every kind but 3 is unmuted, online always, offline outside mission
  // states 5 and 8 while the player lives.
  void OnObjectivesStart();
  // Each busy player ends its conversation after the current line; then the queue is emptied.
  void EndConversationsAndClear();
  // Each player stops chaining the local talker's lines; then the queue is emptied.
  void EndOwnLinesAndClear();
  // The first line of set 1 of that name gets its play state reset.
  void ClearLineState(uint32_t uName);

  // Queue operations of the line effects.
  bool Enqueue(const SRadioLine& line, SRadioLineState& state);
  void ClearQueue();
  void CancelLine(SRadioLineState& state);
  int32_t QueueCount() const { return m_nQueueCount; }
  const SRadioQueueNode* QueueHead() const { return m_pQueueHead; }

  // A line due to play starts on the player its choice rules name; false when it must wait.
  bool TryPlay(const SRadioLine& line, SRadioLineState& state);
  static constexpr int32_t kPlayers = 4;
  // 0 main, 1 sub, 2 machine voice, 3 control.
  COrv7RadioPlayBase& Player(int32_t n) { return *m_apPlayers[n]; }
  const COrv7RadioPlayBase& Player(int32_t n) const { return *m_apPlayers[n]; }
  // The foreground rule when a player starts a line: main takes the subtitle from sub.
  void TakeForeground(COrv7RadioPlayBase& player);
  // Sounds pause (online co-op: go silent) in mission states 4, 6 and 8, and in 5 outside the
  // game over and the tutorial pause.
  bool IsMuted() const;
  // The replay runs at a changed speed.
  bool IsReplaySpeedChanged() const;
  // Subtitles show during the replay while this is 1 (the in-game menu sets it).
  int32_t m_nReplaySubtitles = 1;

  uint32_t GetLocalTalker() const { return m_auPlayerTalker[0]; }
  float GetClock() const;
  // A random number modulo n (0 for n 0): the radio's own 15-bit sequence, started again at every
  // Reset, so a mission's lines do not depend on what else drew numbers before it (loading takes
  // a wall-clock-dependent number of frames); tests install their own draw.
  uint32_t RandomBelow(uint32_t n);
  uint32_t (*m_pfnRandom)(uint32_t n) = nullptr;
  uint32_t m_uRandomState = 1;
  // Suspended in the mission state numbers 1 and 4 to 8.
  bool IsSuspended() const;
  bool IsKindAllowed(const SRadioLine& line, const SRadioLineState& state) const;
  // Whether the line's talker can speak for set nSet: always outside mission rules, without a
  // talker and for an extra talker; the local talker while the player lives; else the set's
  // container (its bound object present, active and alive, or the line important).
  bool IsTalkerAvailable(int32_t nSet, const SRadioLine& line) const;
  // 1 friend, 0 enemy.
  int32_t GetTalkerBelong(int32_t nSet, const SRadioLine& line) const;
  // Every container must agree that the talker may start this line now.
  bool CheckTalkerRepeat(const SRadioLine& line);
  bool IsVoiceFresh(const SRadioLine& line) const;

  COrv7RadioScriptSet m_sets[kSets] = {COrv7RadioScriptSet(0), COrv7RadioScriptSet(1), COrv7RadioScriptSet(2),
                                       COrv7RadioScriptSet(3), COrv7RadioScriptSet(4)};
  COrv7RadioTalkerTable m_talkers;
  SRadioQueueNode m_aQueueNodes[kQueueNodes];
  SRadioQueueNode* m_pQueueHead = nullptr;
  int32_t m_nQueueCursor = 0;
  int32_t m_nQueueCount = 0;
  int32_t m_nFrameSlot = 0;
  // Voices of kind-1 and kind-2 lines started in the last 10 s: each value holds the voice cue
  // (bits 8..23) and its slot in the time table (bits 0..7).
  ORV::FixedList<kRecentVoices> m_recentVoices;
  float m_afRecentVoiceTime[kRecentVoices] = {};
  uint64_t m_uRecentSlotsUsed = 0;
  // False when the list is full.
  bool AddRecentVoice(uint16_t uVoiceCue, float fTime);
  void ClearRecentVoices();
  int32_t m_anKindMuted[kKinds] = {0, 0, 0, 1, 0, 0, 0};
  int32_t m_nLastTagCode = 0;
  float m_fLastTagTime = 0.0f;
  uint8_t m_auChancePercent[3] = {100, 100, 0};
  int8_t m_nStatusCode = 0;
  uint8_t m_uStatusSlot = 255;
  float m_fStatusUntil = 0.0f;
  uint8_t m_uQueryKind = 0;
  uint8_t m_uQuerySlot = 0;
  uint16_t m_uQueryResult = 0xFFFF;

  uint32_t m_auPlayerTalker[kPlayerTalkers] = {};
  uint8_t m_uPlayerTalkerCount = 0;
  uint32_t m_auExtraTalker[kExtraTalkers] = {};
  uint8_t m_auExtraBelong[kExtraTalkers] = {};
  uint8_t m_uExtraTalkerCount = 0;
  uint32_t m_uShiftedTalker = 0;
  int32_t m_nShiftedIndex = -1;
  int32_t m_nStopRequests = 0;
  uint32_t m_uLastStopped = 0;
  int32_t m_nClearRequests = 0;
  uint32_t m_uLastCleared = 0;
  // The foreground line's talker texts (talkerText, talkerTextAlt) that HUD strings insert.
  uint32_t m_auNameTextId[2] = {0, 0};
  // Situation records and their notifications.
  SRadioSituation m_situation;
  void OnFocusResult(int32_t nId, bool bSuccess);
  void SetMissionEndCode(int32_t nCode) { m_situation.missionEndCode = nCode; }
  void SetOutsideArea() { m_situation.outsideArea = 1; }
  // The player hit an aircraft of its own team; a flare left. Both marks live one turn of the
  // frame slot from the last of them.
  void OnFriendlyKill();
  void OnFlareReleased();
  // An ASM run of a pilot began; it ended, finished or not (nothing for a pilot without a record).
  void OnAsmStart(int32_t nPilot, uint32_t uPath);
  void OnAsmEnd(int32_t nPilot, bool bFinished);
  // The pilot's ASM and DFM records, null without one.
  SRadioPilotAsm* PilotAsm(int32_t nPilot);
  SRadioPilotDfm* PilotDfm(int32_t nPilot);
  // The DFM events of a pilot (object ids; -1 none).
  void OnPursuitLock(int32_t nPilot, int32_t nOpponent);
  void OnPursuitRelease(int32_t nPilot, int32_t nOpponent);
  void OnEscapeStart(int32_t nPilot);
  void OnEscapeEnd(int32_t nPilot);
  // A DFM began (1) or stopped (0) pursuing: the record of the object itself when it is a player
  // or a bot, else of its DFM's target or first held target that has one.
  void SetTargetFlag(int32_t nObject, int32_t nValue);
  // Shots and hits of the arms events: the containers record them; a special weapon of the
  // player marks its slot for one turn of the frame slot.
  void OnPlayerFire(uint32_t uArms, int32_t nShooter, int32_t nTarget, uint32_t uWeapon);
  void OnShotRemoved(uint32_t uArms);
  void OnImpact(int32_t nAttacker, int32_t nVictim, uint32_t uKind);
  // Online battle notices for the online container (nothing offline): special starts (0),
  // approaches (1) and attacks (2) of an aircraft; the capital object (1) and domination owned
  // (2) events of an object; a team's base capture or capital notice (0) and domination capture
  // (3); a member's spawn; the battle's end.
  void OnOnlineSpecial(int32_t nObject, int32_t nKind);
  void OnOnlineObjectEvent(int32_t nObject, int32_t nKind);
  void OnOnlineTeamEvent(uint32_t uTeam, int32_t nKind);
  void OnOnlineSpawn(int32_t nObject);
  void OnBattleEnd(int32_t nKind);
  // The ten-frame sample (frame slot 0, before the advance) and the roll-over after it.
  void SamplePilots();
  void RollPilots();
  // Mission event 7: the online times restart (nothing offline).
  void OnOnlineTimesReset();
  // The scans of each active frame: threats around the player and the mission area.
  void ScanThreats();
  void ScanArea();
  // After the frame slot advanced: values that lived one turn of it are cleared.
  void OnSlotAdvanced();
  static constexpr float kThreatRanges[5] = {600.0f, 1500.0f, 3000.0f, 5000.0f, 8000.0f};
  float m_fRadarRange = 6000.0f;

  // One object container per set (bound by BindObjects) and the online container in online play.
  COrv7RadioObjContainer m_containers[kSets];
  COrv7RadioOnlineContainer m_online;
  bool m_bOnlineContainer = false;
  void BindObjects();
  // Object and unit notices of the mission events, recorded by every container.
  void OnObjAppear(int32_t nObject);
  void OnObjGone(int32_t nObject);
  void OnObjDestroyed(int32_t nObject, int32_t nAttacker, uint32_t uFlags);
  void OnTargetChanged(int32_t nObject, int32_t nTarget);
  void OnUnitAppear(int32_t nUnit);
  // Nothing while the radio is suspended.
  void OnUnitGone(int32_t nUnit);
  // Null when not in online play.
  COrv7RadioOnlineContainer* Online() { return m_bOnlineContainer ? &m_online : nullptr; }

  // A help request raised by a game member (nothing raises one yet).
  int32_t m_bHelpRequest = 0;
  int32_t m_nHelpMember = -1;

private:
  COrv7RadioPlayMain m_main;
  COrv7RadioPlaySub m_sub;
  COrv7RadioMachineVoice m_machine;
  COrv7RadioPlayControl m_control;
  COrv7RadioPlayBase* m_apPlayers[kPlayers];
  // The player the line's choice rules name; null when the line must wait.
  COrv7RadioPlayBase* ChoosePlayer(const SRadioLine& line);
  // Evaluates one line of a scan; false stops the scan.
  bool ScanLine(COrv7RadioScriptSet& set, uint32_t uLine);
  void Submit(COrv7RadioScriptSet& set, const SRadioLine& line, SRadioLineState& state);
  void RemoveNode(SRadioQueueNode* pNode);
};
