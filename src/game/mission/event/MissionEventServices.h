// What the mission event hub and its parts use of the subsystems above the mission library: the
// objects and units, the HUD, the camera director, the pad vibration, the online packet channel,
// the statistics, the radio, the mission sound, the replay store, the UI's demo screens and the
// mission script. The game installs one over its own services (and the script layer its script
// calls, SetScriptHooks); without one, the default below records what was asked (counts by kind,
// the last values and the packets), and its object queries answer "no such object".
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace ORV {
class COrv7ObjBase;
class COrv7Unit;
}  // namespace ORV
struct SOrv7ScoreObject;

// A camera-pass request: an object (or none), then for the third-person, cockpit and HUD views a
// priority and a pass name, and two flags.
struct SMissionCameraPass {
  const ORV::COrv7ObjBase* pObject = nullptr;
  int32_t anPriority[3] = {-1, -1, -1};
  char aszName[3][64] = {};
  bool bFlagA = false;
  bool bFlagB = false;
  void Set(int32_t nView, int32_t nPriority, const char* pszName);
  void SetAll(int32_t nPriority, const char* pszName) {
    for (int32_t v = 0; v < 3; ++v) Set(v, nPriority, pszName);
  }
};

// What the object events read of an object.
struct SMissionObjectInfo {
  bool bPlayer = false;
  bool bOtherPlayer = false;
  bool bBot = false;
  int32_t nKind = -1;
  int32_t nSlot = -1;
  int32_t nTeam = 0;
  int32_t nUnitIndex = -1;
  // The state word (unit-member bit 0x4000, explosion bit 0x8000000, state byte flag 0x8), the
  // self-destroy bit 0x20 of its attribute word and the life word (destroyed bits 0x80007F,
  // no-explosion 0x800000).
  uint32_t uState = 0;
  uint32_t uSelfDestroy = 0;
  uint32_t uLife = 0;
  int32_t nKillerId = -1;
  // The online part's player number (-1 without one).
  int32_t nPlayerNumber = -1;
  // The DFM component: exists, active (flag 0x2) and whom it pursues.
  bool bHasDfm = false;
  bool bDfmActive = false;
  const ORV::COrv7ObjBase* pDfmPursued = nullptr;
  const ORV::COrv7ObjBase* pTarget = nullptr;
  // The object's data flags (bit 0x20: the large destruction weapon).
  uint32_t uDataFlags = 0;
  bool IsDestroyed() const { return (uLife & 0x80007Fu) != 0; }
};

class COrv7MissionEventServices {
public:
  enum ECount : int32_t {
    kVibrationStopped,
    kVibrationPlayed,
    kVibrationPatternStopped,
    kHudMessage,
    kHudDisplayFlag,
    kObjectiveShown,
    kGameOverTips,
    kKillFeed,
    kCameraPass,
    kCameraEvent,
    kGameOverCamera,
    kSpecialGameOverMark,
    kTakeoffViewCleared,
    kFocusStarted,
    kDfmBreakOff,
    kEventTarget,
    kPacket,
    kSendStatePushed,
    kSendStatePopped,
    kRestartCountdown,
    kOnlineObjective,
    kOnlinePlayPhase,
    kStatistic,
    kUnitsHalted,
    kUnitsMarked,
    kUnitsStarted,
    kEndMarkedUnitsHalted,
    kMemberUnitsAdvanced,
    kObjectFilter,
    kUnitRelinked,
    kUnitUpdated,
    kRadioReset,
    kRadioEndCode,
    kRadioOnlineTimesReset,
    kRadioOutsideArea,
    kRadioObjectivesStart,
    kRadioFocusResult,
    kRadioObject,
    kSoundStopped,
    kSoundMissionEnd,
    kSoundGameOver,
    kSoundClearFanfare,
    kSoundEngine,
    kSoundObjectiveStart,
    kSoundCue,
    kSoundObject,
    kReplayEvent,
    kReplayStartTime,
    kDemoScreen,
    kDisturbance,
    kBlast,
    kGenerator,
    kBotAi,
    kUnitOnline,
    kCounts
  };
  // Statistics kinds the hub records.
  enum EStatistic : int32_t {
    kStatMissionCleared = 1,
    kStatMissionStart,
    kStatContinuation,
    kStatObjectiveStart,
    kStatMissionResult,
    kStatFocus,
    kStatDamage,
    kStatDestroyed,
    kStatAvoidance,
  };
  struct Packet {
    int32_t nType = 0;
    std::vector<uint8_t> payload;
    uint8_t uDestination = 0;
  };
  struct OrderValue {
    int32_t nValue = 0;
    bool bSend = false;
  };
  struct KillFeedEntry {
    int32_t nKind = 0;
    int32_t nFirst = -1;
    int32_t nSecond = -1;
  };

  virtual ~COrv7MissionEventServices() = default;
  // The installed services, else the recording default (never null).
  static COrv7MissionEventServices& Get();
  static void SetInstance(COrv7MissionEventServices* pServices);

  // Objects and units.
  virtual bool GetObjectInfo(const ORV::COrv7ObjBase* /*pObj*/, SMissionObjectInfo* /*pOut*/) { return false; }
  virtual ORV::COrv7ObjBase* GetPlayerObject() { return nullptr; }
  virtual ORV::COrv7ObjBase* FindObjectById(int32_t /*nId*/) { return nullptr; }
  // Online-game member 0..15 (null when the slot is empty).
  virtual ORV::COrv7ObjBase* GetMemberObject(int32_t /*nMember*/) { return nullptr; }
  virtual void HaltAllUnits() { Count(kUnitsHalted); }
  // Every active unit of a team other than the player's gets the action flag.
  virtual void MarkOtherTeamUnits(uint32_t uActionFlag) {
    Count(kUnitsMarked);
    m_uLastUnitMark = uActionFlag;
  }
  // Objective start of the units: under mission rules the number is passed on, else all restart.
  virtual void StartObjectiveUnits(int32_t nObjective, bool /*bMissionRules*/) {
    Count(kUnitsStarted);
    m_nLastObjective = nObjective;
  }
  // Every active unit whose data carries the end-halt mark halts; other teams' get action flag 1
  // first.
  virtual void HaltEndMarkedUnits() { Count(kEndMarkedUnitsHalted); }
  virtual void AdvanceMemberUnits(int32_t nObjective) {
    Count(kMemberUnitsAdvanced);
    m_nLastObjective = nObjective;
  }
  // The score's view of an object (false when it is none).
  virtual bool GetScoreObject(const ORV::COrv7ObjBase* /*pObj*/, SOrv7ScoreObject* /*pOut*/) { return false; }
  // The online part's unit calls: 0 appear, 1 order change sent (packet 3, send state 4 pushed;
  // 0 when it does not send the unit), 2 its send state popped, 3 action flags sent (packet 5)
  // (the order values go to UnitOrderValue).
  virtual int32_t UnitOnline(int32_t nCall, ORV::COrv7Unit* /*pUnit*/, int32_t /*nValue*/) {
    Count(kUnitOnline);
    Keep(m_anUnitCalls, nCall);
    return 0;
  }
  // A unit order's new value (step + 100 x order, or -2); the online part stores it for the
  // unit's slot, with the send flag, while its order-value recording is on.
  virtual void UnitOrderValue(ORV::COrv7Unit* /*pUnit*/, int32_t nValue, bool bSend) {
    Count(kUnitOnline);
    Keep(m_orderValues, OrderValue{nValue, bSend});
  }
  // The object manager refreshes the player object and rebuilds its grid.
  virtual void RefreshPlayerObject() {}
  virtual void SetObjectFilter(int32_t /*nObjective*/) { Count(kObjectFilter); }
  virtual void RelinkUnitMember(ORV::COrv7ObjBase* /*pObj*/) { Count(kUnitRelinked); }
  virtual void UpdateDestroyedUnitMember(ORV::COrv7ObjBase* /*pObj*/) { Count(kUnitUpdated); }
  // Unit order marks: bit 1 (value 2) path started, bit 2 (value 4) path ended.
  virtual void MarkUnitMainOrder(int32_t /*nUnit*/, uint32_t /*uMark*/) {}
  virtual int32_t GetPathId(const ORV::COrv7ObjBase* /*pObj*/) { return 0; }

  // Pad vibration.
  virtual void StopVibration() { Count(kVibrationStopped); }
  virtual void PlayVibration(int32_t nPattern) {
    Count(kVibrationPlayed);
    m_nLastVibration = nPattern;
  }
  virtual void StopVibrationPattern(int32_t /*nPattern*/) { Count(kVibrationPatternStopped); }
  // The player's destroyed pattern, an explosion's pattern, a damage kind's pattern.
  enum EVibration : int32_t { kVibrationDestroyed, kVibrationExplosion, kVibrationDamage };
  virtual void PlayEventVibration(int32_t nEvent, const ORV::COrv7ObjBase* /*pObj*/, int32_t /*nValue*/) {
    Count(kVibrationPlayed);
    m_nLastEventVibration = nEvent;
  }
  virtual void StopPadMotors() {}

  // HUD.
  virtual void ShowHudMessage(uint32_t uMessage) {
    Count(kHudMessage);
    Keep(m_auHudMessages, uMessage);
  }
  virtual uint32_t GetHudDisplayFlags() { return m_uHudDisplayFlags; }
  virtual void SetHudDisplayFlag(uint32_t uFlag) {
    Count(kHudDisplayFlag);
    m_uHudDisplayFlags |= uFlag;
  }
  virtual void ShowObjective(int32_t nObjective) {
    Count(kObjectiveShown);
    m_nLastObjective = nObjective;
  }
  virtual void SetGameOverTips(int32_t nMessageId) {
    Count(kGameOverTips);
    m_nLastTips = nMessageId;
  }
  // The kill feed keeps at most eight entries and none in online co-op.
  virtual void AddKillFeed(int32_t nKind, int32_t nFirst, int32_t nSecond) {
    Count(kKillFeed);
    Keep(m_killFeed, KillFeedEntry{nKind, nFirst, nSecond});
  }
  // The tips information's entry value of a message id (1 when absent).
  virtual int32_t GetTipsValue(int32_t /*nMessageId*/) { return m_nTipsValue; }

  // Camera director.
  virtual void RequestCameraPass(const SMissionCameraPass& pass, bool bSequence) {
    Count(kCameraPass);
    Keep(m_passes, pass);
    Keep(m_abPassSequence, bSequence);
  }
  virtual void RaiseCameraEvent(int32_t nEvent) {
    Count(kCameraEvent);
    Keep(m_anCameraEvents, nEvent);
  }
  virtual bool HasEventCamera() { return false; }
  virtual void PlayGameOverCamera() { Count(kGameOverCamera); }
  virtual void SetSpecialGameOverMark() { Count(kSpecialGameOverMark); }
  virtual void ClearTakeoffLandingView() { Count(kTakeoffViewCleared); }
  virtual void SetEventTarget(const ORV::COrv7ObjBase* /*pObj*/) { Count(kEventTarget); }
  virtual void ReactToDamage(const ORV::COrv7ObjBase* /*pObj*/) {}
  // The focus controller: its record filled and started; its state (0 idle, 1 running, 2 done),
  // time limit, confirmed mark, flag B and target.
  struct Focus {
    const ORV::COrv7ObjBase* pTarget = nullptr;
    float fTimeLimit = 0.0f;
    float fValue = 0.0f;
    int32_t nKind = 0;
    bool bFlagA = false;
    bool bFlagB = false;
    uint32_t uId = 0;
  };
  virtual void StartFocus(const Focus& focus) {
    Count(kFocusStarted);
    m_focus = focus;
  }
  virtual int32_t GetFocusState() { return m_nFocusState; }
  virtual float GetFocusTimeLimit() { return m_focus.fTimeLimit; }
  virtual bool IsFocusConfirmed() { return m_bFocusConfirmed; }
  virtual const Focus& GetFocus() { return m_focus; }
  // Every active object with a DFM component breaks off.
  virtual void BreakOffAllDfm() { Count(kDfmBreakOff); }

  // Online packet channel and send states.
  virtual void SendPacket(int32_t nType, const void* pPayload, size_t uSize, uint8_t uDestination) {
    Count(kPacket);
    Packet p;
    p.nType = nType;
    p.payload.assign(static_cast<const uint8_t*>(pPayload), static_cast<const uint8_t*>(pPayload) + uSize);
    p.uDestination = uDestination;
    Keep(m_packets, std::move(p));
  }
  virtual void PushSendState(int32_t nState) {
    Count(kSendStatePushed);
    Keep(m_anSendStates, nState);
  }
  virtual void PopSendState() { Count(kSendStatePopped); }
  virtual void StartRestartCountdown() { Count(kRestartCountdown); }
  virtual void ApplyOnlineObjective(int32_t /*nObjective*/) { Count(kOnlineObjective); }
  virtual void SetOnlinePlayPhase(int32_t nPhase) {
    Count(kOnlinePlayPhase);
    m_nOnlinePlayPhase = nPhase;
  }
  virtual int32_t GetTeamGameType() { return 0; }
  // The bot AI is told of a destruction.
  virtual void NotifyBotAi(const ORV::COrv7ObjBase* /*pObj*/, uint32_t /*uCause*/) { Count(kBotAi); }

  // Statistics.
  virtual void RecordStatistic(int32_t nKind) {
    Count(kStatistic);
    Keep(m_anStatistics, nKind);
  }
  virtual void SetStatisticsRestoring(bool /*bOn*/) {}

  // Radio.
  virtual void ResetRadio(bool bFromCheckpoint, int32_t /*nCheckpoint*/) {
    Count(kRadioReset);
    m_bRadioFromCheckpoint = bFromCheckpoint;
  }
  virtual void SetRadioMissionEndCode(int32_t nCode) {
    Count(kRadioEndCode);
    m_nRadioEndCode = nCode;
  }
  virtual void ResetRadioOnlineTimes() { Count(kRadioOnlineTimesReset); }
  virtual void SetRadioOutsideArea() { Count(kRadioOutsideArea); }
  virtual void RadioObjectivesStart(int32_t /*nObjective*/) { Count(kRadioObjectivesStart); }
  virtual void RadioFocusResult(uint32_t /*uId*/, bool /*bSuccess*/) { Count(kRadioFocusResult); }
  // Object notices of the radio containers: 0 appear, 1 gone, 2 destroyed, 3 target changed.
  virtual void RadioObjectNotice(int32_t /*nNotice*/, const ORV::COrv7ObjBase* /*pObj*/, uint32_t /*uValue*/) {
    Count(kRadioObject);
  }

  // Unit notices of the radio containers: 0 appear, 1 gone.
  virtual void RadioUnitNotice(int32_t /*nNotice*/, int32_t /*nUnit*/) { Count(kRadioObject); }

  // Mission sound.
  virtual void StopMissionSounds(bool bFullReset) {
    Count(kSoundStopped);
    m_bSoundFullReset = bFullReset;
  }
  virtual void PlayMissionEndSound() { Count(kSoundMissionEnd); }
  virtual void MarkSoundGameOver() { Count(kSoundGameOver); }
  virtual void PlayClearFanfare() { Count(kSoundClearFanfare); }
  virtual void RecreateEngineSound() { Count(kSoundEngine); }
  virtual void OnObjectiveMusic(int32_t /*nObjective*/) { Count(kSoundObjectiveStart); }
  // A cue of a bank (the cone-radar alert skips while an alert of kind 6 to 8 plays).
  virtual void PlaySoundCue(int32_t nBank, int32_t nCue) {
    Count(kSoundCue);
    m_nLastCue = nBank * 1000 + nCue;
  }
  virtual bool IsAlertOfKindPlaying(int32_t /*nFirst*/, int32_t /*nLast*/) { return false; }
  // Object sounds: 0 start its own, 1 stop its own, 2 player destroyed, 3 aircraft destroyed,
  // 4 object destroyed.
  virtual void ObjectSound(int32_t /*nWhat*/, const ORV::COrv7ObjBase* /*pObj*/) { Count(kSoundObject); }

  // Replay store and manager.
  virtual void RecordReplayEvent(int32_t nEvent, const ORV::COrv7ObjBase* /*pObj*/, float /*fValue*/, int32_t /*nCode*/) {
    Count(kReplayEvent);
    Keep(m_anReplayEvents, nEvent);
  }
  virtual void SetReplayStartTime(float /*fTime*/) { Count(kReplayStartTime); }
  virtual int32_t GetReplayRecordMode() { return m_nReplayMode; }
  virtual void SetReplayRecordMode(int32_t nMode) { m_nReplayMode = nMode; }

  // UI demo screens.
  virtual void RequestDemoScreen(int32_t nScreen) {
    Count(kDemoScreen);
    Keep(m_anDemoScreens, nScreen);
  }

  // The player plane's flight engine disturbance pattern.
  virtual void SetPlayerDisturbance(int32_t /*nPattern*/) { Count(kDisturbance); }
  // Weapons: a blast at the object, a generator for a fire request (weapon kind, count, single
  // shot); returns the generator's result.
  virtual void MakeBlast(const ORV::COrv7ObjBase* /*pObj*/) { Count(kBlast); }
  virtual int32_t CreateGenerator(const ORV::COrv7ObjBase* /*pObj*/, int32_t nWeaponKind, int32_t /*nCount*/) {
    Count(kGenerator);
    m_nLastWeaponKind = nWeaponKind;
    return 0;
  }
  virtual void DropTargetOfWeapons(const ORV::COrv7ObjBase* /*pThreat*/) {}

  int32_t GetCount(ECount e) const { return e >= 0 && e < kCounts ? m_anCounts[e] : 0; }
  // How many packets of the type were sent (of the mission packet's kind when nKind >= 0).
  int32_t CountPackets(int32_t nType, int32_t nKind = -1) const {
    int32_t n = 0;
    for (const Packet& p : m_packets)
      if (p.nType == nType && (nKind < 0 || (p.payload.size() >= 4 && p.payload[0] == nKind))) ++n;
    return n;
  }
  void Clear() { *this = COrv7MissionEventServices(); }

  int32_t m_anCounts[kCounts] = {};
  std::vector<uint32_t> m_auHudMessages;
  std::vector<SMissionCameraPass> m_passes;
  std::vector<bool> m_abPassSequence;
  std::vector<int32_t> m_anCameraEvents;
  std::vector<Packet> m_packets;
  std::vector<int32_t> m_anSendStates;
  std::vector<int32_t> m_anStatistics;
  std::vector<int32_t> m_anReplayEvents;
  std::vector<int32_t> m_anDemoScreens;
  std::vector<KillFeedEntry> m_killFeed;
  Focus m_focus;
  int32_t m_nFocusState = 0;
  bool m_bFocusConfirmed = false;
  uint32_t m_uHudDisplayFlags = 0;
  int32_t m_nTipsValue = 1;
  int32_t m_nLastTips = 0;
  int32_t m_nLastVibration = -1;
  int32_t m_nLastEventVibration = -1;
  std::vector<int32_t> m_anUnitCalls;
  std::vector<OrderValue> m_orderValues;
  int32_t m_nLastObjective = -1;
  uint32_t m_uLastUnitMark = 0;
  int32_t m_nOnlinePlayPhase = 0;
  bool m_bRadioFromCheckpoint = false;
  int32_t m_nRadioEndCode = 0;
  bool m_bSoundFullReset = false;
  int32_t m_nLastCue = -1;
  int32_t m_nReplayMode = 0;
  int32_t m_nLastWeaponKind = -1;

protected:
  // The records keep the first kKept entries each; the counts go on.
  static constexpr size_t kKept = 256;
  template <typename V, typename T>
  static void Keep(V& v, T&& x) {
    if (v.size() < kKept) v.push_back(static_cast<T&&>(x));
  }
  void Count(ECount e) { ++m_anCounts[e]; }
};
