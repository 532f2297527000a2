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

class COrv7AsmPath;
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
  // Online: flown by this machine, an online-game aircraft (player, other player or bot), flown by
  // the auto-pilot, and whether it has an online part.
  bool bLocal = true;
  bool bOnlineAircraft = false;
  bool bAutoPilot = false;
  bool bHasOnlinePart = false;
  bool bNpc = false;
  // A helicopter (aircraft category 5).
  bool bHelicopter = false;
  // The DFM component: in DFM, its flag word, stage, pursuit value, the player's DFM value and
  // its up to four pursuers.
  bool bInDfm = false;
  uint32_t uDfmFlags = 0;
  int32_t nDfmStage = 0;
  float fDfmPursuit = 0.0f;
  int32_t nDfmValue = 0;
  const ORV::COrv7ObjBase* apPursuers[4] = {};
  // The position, the aircraft category and the state byte (flag 2: not to be hit-marked).
  float afPosition[3] = {0.0f, 0.0f, 0.0f};
  int32_t nCategory = -1;
  uint8_t uStateByte = 0;
  bool IsDestroyed() const { return (uLife & 0x80007Fu) != 0; }
};

// A weapon as the arms events read it.
struct SMissionWeapon {
  const ORV::COrv7ObjBase* pOwner = nullptr;
  const ORV::COrv7ObjBase* pTarget = nullptr;
  // The object of the weapon's second handle (the threatened one).
  const ORV::COrv7ObjBase* pSecond = nullptr;
  int32_t nClass = -1;
  // The kind query: 1 homing.
  int32_t nKind = -1;
  // The radio's handle of the weapon (0 none) and its arms class (5 a flare; -1 not known).
  uint32_t uArms = 0;
  int32_t nArmsClass = -1;
  // The launcher reports its end to the network.
  bool bNetworkEnd = false;
  // The weapon's identity while it flies: its owner's object id and its shot serial.
  int32_t nOwnerId = -1;
  int32_t nShotSerial = 0;
};

// The 56-byte impact record with the values the arms events read of it.
struct SMissionImpact {
  static constexpr size_t kSize = 56;
  static constexpr size_t kFlagByte = 52;
  static constexpr uint8_t kFromNetwork = 0x8;
  uint8_t auRecord[kSize] = {};
  int32_t nDamageKind = 255;
  ORV::COrv7ObjBase* pAttacker = nullptr;
  ORV::COrv7ObjBase* pAircraft = nullptr;
  bool IsFromNetwork() const { return (auRecord[kFlagByte] & kFromNetwork) != 0; }
};

// An online member's game-information record as the online events read and write it.
struct SMissionMember {
  // 0 free, 1 playing, 2 CPU, 3 leaving.
  int32_t nState = 0;
  int32_t anAircraft[2] = {0, -1};
  int32_t nColour = 0;
  int32_t anEquipment[5] = {};
  // 0 or the other side.
  int32_t nSide = 0;
  int32_t nPlacement = 0;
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
    kStatShot,
    kStatArmsDestroyed,
    kStatDfmStart,
    kStatDfmEnd,
    kStatPursuitLock,
    kStatPursuitRelease,
    kStatManeuver,
    kStatChaseReady,
    kStatDfmHit,
    kStatAsmStart,
    kStatAsmEnd,
    kStatAsmAttack,
    kStatMemberJoin,
    kStatMemberRemoved,
    kStatSpawn,
    kStatRespawn,
    kStatCapitalObject,
    kStatDomination,
    kStatBattleCategory,
    kStatBattleEnd,
    kStatScore,
    kStatDfmRecord,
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

  // What the event parts ask of parties the game does not reach through a service of its own yet:
  // each call is kept in order with up to two objects and a value (Request).
  enum ECall : int32_t {
    // Arms.
    kCallRadioShotRemoved,
    kCallHudWeaponEnd,
    kCallHudWeaponStart,  // value 1: the gunner part
    kCallOnlineLaunch,
    kCallPlayerEffect,  // value: the effect number
    kCallUnitRefresh,
    kCallRadioFlare,
    kCallDfmCircleThreat,
    kCallFireSound,
    kCallThreatNotice,
    kCallTutorialFire,
    kCallRadioPlayerFire,
    kCallGunshipHook,  // value: the weapon class
    kCallBotThreat,
    kCallOnlineArmsDestroy,
    kCallMissionImpact,
    kCallImpactSound,
    kCallRadioImpact,
    kCallRadioFriendlyKill,
    kCallHudDamage,
    kCallCameraHitMarks,  // value: bit 0 first mark, bit 1 second mark
    kCallDamageEffect,
    kCallDamageState,
    kCallHitReaction,  // value 0 blast, 1 missile; +2 when the unit was marked
    // DFM.
    kCallDfmView,    // value: the kind, +256 with the special start
    kCallDfmEffect,  // value: the effect number, -1 stopped
    kCallUnitOrderBits,       // value: bits set on both orders of every unit
    kCallUnitOrderBitsClear,  // value: bits cleared
    kCallPlayerDfmValueClear,
    kCallDfmStartCount,
    kCallRadioOnlineTime,  // value: 0 special start, 1 special approach, 2 special attack
    kCallUnitDfmState,     // value 1 marked, 0 left
    kCallDfmArbitration,   // value: 0 pair, 1 lock, 2 drop, 3 escape, 4 free
    kCallRadioPursuitLock,
    kCallRadioPursuitRelease,
    kCallPursuitTimer,  // value 0 timer A, 1 timer B
    kCallPlayerDfmRelease,  // value: the release operation's argument
    kCallDfmRecordTarget,
    kCallRadioEscapeStart,
    kCallRadioEscapeEnd,
    kCallOwnerEscapeFlag,  // value 1 set, 0 cleared
    kCallManeuverNotice,
    kCallCameraValue,  // value: the camera value
    kCallCameraViewTarget,
    kCallManeuverEffect,  // value: the effect number
    kCallDfmTarget,
    kCallPursuitSlotReset,
    kCallRadioTargetFlag,  // value 0 or 1
    kCallChaseRecordClear,
    kCallPursuitAdvance,
    kCallNpcFlightState,
    kCallDfmMark,
    kCallNpcDropTarget,
    kCallNpcCommand,  // value: the command
    // ASM and camera.
    kCallUnitAsmPath,
    kCallRadioAsmStart,  // value: the path id
    kCallPlayerAsmState,  // value 1 marked, 0 cleared
    kCallTutorialAsm,
    kCallOnlineAsm,  // value: the ASM event kind 0..5
    kCallAsmWeaponReturn,
    kCallRadioAsmEnd,  // value: the finished count
    kCallFlagAsm,
    kCallUnitPathPoint,
    kCallAttackView,  // value 1 special
    kCallAttackCount,
    kCallUnitAttack,
    kCallPlayerAsmMark,  // value 1 set, 0 cleared
    kCallCameraTarget,
    kCallTargetViewRequest,
    kCallBomberTargets,  // value: the start index
    kCallBomberMarked,
    kCallRemoteAsmPath,  // value: the path id
    kCallHoldControls,     // value: the hold kind
    kCallReleaseControls,  // value: the hold kind
    kCallInputLock,
    kCallInputUnlock,
    kCallSoundView,     // value: the hold kind
    kCallSoundViewEnd,  // value: the view kind
    kCallSoundEvent,    // value: the event number (0..999), +1000 for a gaze, +2000 for an impact's flag
    kCallPlayerTrace,
    kCallViewSoundClear,
    kCallMusic,  // value: the music number
    // Special and state.
    kCallSpinSound,
    kCallGearSpinSound,
    kCallDestructionWatch,
    kCallCanopyCounter,  // value: the counter value
    kCallPlaceObject,
    kCallRetargetMissiles,
    kCallReplayMode,        // value: the mode
    kCallCheckpointSaving,  // value 1 on, 0 off
    kCallCutsceneBlendIn,   // value: the cut-scene state (1 for kind 1)
    kCallCutsceneBlendOut,
    kCallMusicRecord,
    kCallPlayerHold,     // value: the hold value
    kCallPlayerRelease,  // value: the hold value
    kCallSoundCutscene,     // value: the kind
    kCallSoundCutsceneEnd,  // value: the kind
    kCallVibrationPause,
    kCallVibrationResume,
    kCallInputMappingUpdate,
    kCallSelectDirector,  // value: the director
    kCallFlightPathsReset,
    kCallRadioStop,
    kCallSoundsStop,
    kCallSoundsRestart,
    kCallVibrationClear,
    kCallArmsReplayFlag,
    kCallPadMotorsStop,
    kCallSoundResetResume,
    kCallEffectsClear,  // value 0: every effect (the replay's end), 1: the damage frames only
    kCallSoundReplayEnd,
    kCallFrameworkReset,
    kCallScreenFade,  // value: 1 in (alpha up to 0.3), 0 out
    kCallMessageIconOnly,
    kCallMessageClose,
    kCallHudFlagClear,  // value: the flag
    kCallFreezeWorld,
    kCallUnfreezeWorld,
    // Online members and battles.
    kCallMemberFilter,  // value: the member, -1 reset
    kCallSkillEvaluate,
    kCallMemberDeactivate,
    kCallUnitRemovalFlag,
    kCallOnlinePartReset,
    kCallUnitDisappear,
    kCallArmsObjectRemoved,
    kCallObjectEffectsStop,
    kCallUnitsRecheck,
    kCallCpuFill,        // value: the member
    kCallMessagesClear,  // value: the member
    kCallApplyAircraft,  // value: the member
    kCallGameMessages,   // value: what the game messages take
    kCallVisibility,     // value 1 visible
    kCallRespawnView,
    kCallRespawnReset,
    kCallRespawnCountdown,  // value: the member
    kCallRespawnRecord,     // value: the member
    kCallAircraftLoader,    // value: the member
    kCallPlayerSoundStop,
    kCallSwitchValue,  // value: the switch value
    kCallPlayerReset,
    kCallWeaponModels,
    kCallAchievement,         // value: the achievement
    kCallRadioOnlineMessage,  // value: the line id
    kCallRadioLine,           // value: set x 65536 + line
    kCallNetScore,            // value: 0 record A, 1 record B
    kCallDfmRecordSelect,     // value: the record index
    kCallRemoteManeuver,
    kCallDfmStateApply,  // value: the state byte
    kCallDfmRemote,      // value: the state byte
    kCallCaptureReset,
    kCallUnitTrigger,  // value: the team
    kCallRadioBattleTime,  // value: 0 base, 1 destroy, 2 domination owned, 3 domination capture, 4 spawn
    kCallDominationStore,
    kCallMarkerEffect,  // value: point x 16 + colour
    kCallClearFinish,
    kCallResultFlags,  // value: the kind
    kCallEndOfBattle,
    kCallPlayerEffectsStop,
    kCallSequenceStop,
    kCallResultSelection,  // value: the camera selection
    kCallHudNotice,        // value: the member
    kCallOnlineTimer,     // value: the timer or display value
    kCallRadioBattleEnd,  // value: the category
    kCallRespawnSound,
    kCallRespawnConfirm,  // value: the member x 16 + the member that confirms
    kCalls
  };
  struct Call {
    int32_t nCall = 0;
    const ORV::COrv7ObjBase* pA = nullptr;
    const ORV::COrv7ObjBase* pB = nullptr;
    int32_t nValue = 0;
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

  // Pad vibration.
  virtual void StopVibration() { Count(kVibrationStopped); }
  virtual void PlayVibration(int32_t nPattern) {
    Count(kVibrationPlayed);
    m_nLastVibration = nPattern;
  }
  virtual void StopVibrationPattern(int32_t /*nPattern*/) { Count(kVibrationPatternStopped); }
  // The player's destroyed pattern, an explosion's pattern, a damage kind's pattern.
  enum EVibration : int32_t {
    kVibrationDestroyed,
    kVibrationExplosion,
    kVibrationDamage,
    kVibrationFire,           // value: the weapon class
    kVibrationArmsDestroyed,  // value: the weapon kind
    kVibrationDfmStart,
    kVibrationManeuver,  // value: the manoeuvre kind
    kVibrationAsmAttack,  // value 1 special
    kVibrationGameEvent,  // value: the game-event pattern
  };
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
  // The director's current camera number and event camera, whether its approach view is active,
  // its view kind and the camera parameter of the player's aircraft category.
  virtual int32_t GetCurrentCamera() { return m_nCurrentCamera; }
  virtual int32_t GetCurrentEventCamera() { return m_nCurrentEventCamera; }
  virtual bool IsApproachViewActive() { return m_bApproachView; }
  virtual int32_t GetCameraViewKind() { return 0; }
  virtual float GetCategoryCameraParameter() { return 0.0f; }
  virtual void PlayGameOverCamera() { Count(kGameOverCamera); }
  virtual void SetSpecialGameOverMark() { Count(kSpecialGameOverMark); }
  virtual void ClearTakeoffLandingView() { Count(kTakeoffViewCleared); }
  virtual void SetEventTarget(const ORV::COrv7ObjBase* /*pObj*/) { Count(kEventTarget); }
  // The camera director's reaction to a hit on an object in a pilot mission: the hit's weapon
  // type (its damage kind) and attacker.
  virtual void ReactToDamage(const ORV::COrv7ObjBase* /*pObj*/, int32_t /*nWeaponType*/,
                             ORV::COrv7ObjBase* /*pAttacker*/) {}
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
  // The online part's arms-impact queue: the 56-byte record goes to every member with the next
  // frame's online step.
  virtual void QueueArmsImpact(const uint8_t* pRecord) {
    if (pRecord) Keep(m_queuedImpacts, std::vector<uint8_t>(pRecord, pRecord + SMissionImpact::kSize));
  }
  virtual void PushSendState(int32_t nState) {
    Count(kSendStatePushed);
    Keep(m_anSendStates, nState);
  }
  virtual void PopSendState() { Count(kSendStatePopped); }
  // The online part's countdown to the restart (from the checkpoint when asked).
  virtual void StartRestartCountdown(bool /*bFromCheckpoint*/) { Count(kRestartCountdown); }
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
  // A member's removal: the statistics clear what they keep for the member's slot.
  virtual void RecordMemberRemoved(int32_t nMember) {
    RecordStatistic(kStatMemberRemoved);
    Keep(m_anRemovedMembers, nMember);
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

  // The HUD's weapon display of a weapon: its start at the shot, its end when the weapon goes.
  virtual void HudWeapon(bool bStart, const SMissionWeapon& w) {
    if (bStart) Request(kCallHudWeaponStart, w.pOwner, nullptr, w.nClass == 19 ? 1 : 0);
    else Request(kCallHudWeaponEnd, w.pOwner, nullptr, w.nClass);
  }
  // Shots of the radio containers: fired (with the weapon) or gone.
  virtual void RadioShot(bool /*bRemoved*/, const SMissionWeapon& /*w*/) {}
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

  // The calls of ECall: kept in order (the first kKept), counted by kind.
  virtual void Request(ECall eCall, const ORV::COrv7ObjBase* pA = nullptr, const ORV::COrv7ObjBase* pB = nullptr,
                       int32_t nValue = 0) {
    if (eCall < 0 || eCall >= kCalls) return;
    ++m_anCalls[eCall];
    Keep(m_calls, Call{eCall, pA, pB, nValue});
  }
  int32_t CountCalls(ECall e) const { return e >= 0 && e < kCalls ? m_anCalls[e] : 0; }

  // Online members: the online-play manager's member state (0..3) and game state, the local
  // player number, the game-information record, the network's room state, the queued HUD
  // notices, the number of occupied member records.
  virtual int32_t GetMemberState(int32_t /*nMember*/) { return 0; }
  virtual int32_t GetMemberGameState(int32_t /*nMember*/) { return 0; }
  virtual int32_t GetOwnPlayerNo() { return m_nOwnPlayerNo; }
  virtual bool GetMember(int32_t nMember, SMissionMember* pOut) {
    if (nMember < 0 || nMember >= 16 || !pOut) return false;
    *pOut = m_aMembers[nMember];
    return true;
  }
  virtual void SetMemberState(int32_t nMember, int32_t nState) {
    if (nMember >= 0 && nMember < 16) m_aMembers[nMember].nState = nState;
  }
  virtual int32_t GetRoomState() { return m_nRoomState; }
  virtual int32_t GetHudNoticeCount() { return m_nHudNotices; }
  virtual void QueueHudNotice(int32_t nKind, int32_t nMember) {
    ++m_nHudNotices;
    Request(kCallHudNotice, nullptr, nullptr, nKind * 100 + nMember);
  }
  virtual bool AllowsCpuFill() { return false; }
  // ASM: a path's id and current record flags (0x20 special attack, 0x40 landing mark); the
  // player's current path record flags and ASM data flags; the player plane's class and flags.
  virtual bool GetAsmPath(const COrv7AsmPath* /*pPath*/, int32_t* /*pnId*/, uint32_t* /*puRecordFlags*/) {
    return false;
  }
  virtual uint32_t GetPlayerAsmRecordFlags() { return 0; }
  virtual uint32_t GetPlayerAsmDataFlags() { return 0; }
  virtual int32_t GetPlayerPlaneClass() { return -1; }
  virtual uint32_t GetPlayerPlaneFlags() { return 0; }
  virtual bool HasPlayerDfmPart() { return false; }
  // The game resource's hold kind for an event camera's resource.
  virtual int32_t CheckCameraResource(int32_t /*nCamera*/) { return 0; }
  // The session host's member number, the player's own team word (0x20000000 or 0x40000000),
  // HUD online messages, the result camera target (the first commander unit's member of the
  // other team or the own team), an object's aircraft class, the player's DFM record kind of an
  // index (-1 none), whether a spawned object is shown.
  virtual int32_t GetHostMember() { return 0; }
  virtual uint32_t GetPlayerTeamWord() { return 0x20000000u; }
  virtual void ShowHudOnlineMessage(int32_t nMessage) { Keep(m_anHudOnline, nMessage); }
  virtual const ORV::COrv7ObjBase* FindResultTarget(bool /*bOtherTeam*/) { return nullptr; }
  virtual int32_t GetAircraftClass(const ORV::COrv7ObjBase* /*pObj*/) { return -1; }
  virtual int32_t GetPlayerDfmRecordKind(int32_t /*nIndex*/) { return -1; }
  virtual bool IsSpawnVisible(const ORV::COrv7ObjBase* /*pObj*/) { return true; }
  // Weapons and hits: the screen projection of an object (0 on screen), the kind of a weapon
  // type's template (-1 none), whether the object's unit is marked for hit reactions.
  virtual int32_t ProjectToScreen(const ORV::COrv7ObjBase* /*pObj*/) { return 1; }
  virtual int32_t GetWeaponTemplateKind(int32_t /*nWeaponType*/) { return -1; }
  virtual bool IsUnitMarkedForHits(const ORV::COrv7ObjBase* /*pObj*/) { return false; }
  // Objects by name (first match) and the camera's position.
  virtual ORV::COrv7ObjBase* FindObjectByName(const char* /*pszName*/) { return nullptr; }
  virtual bool GetCameraPosition(float* /*pafOut*/) { return false; }
  // An object's rotation rows (right, up, forward) and position; its velocity.
  virtual bool GetTransform(const ORV::COrv7ObjBase* /*pObj*/, float (*/*paf*/)[3], float* /*pafPosition*/) {
    return false;
  }
  virtual bool GetVelocity(const ORV::COrv7ObjBase* /*pObj*/, float* /*pafOut*/) { return false; }
  // A received rolling record (type 24, its 20 bytes checked) for the helicopter that sent it.
  virtual void ApplyRemoteManeuver(const ORV::COrv7ObjBase* pObj, const uint8_t* /*pPayload*/) {
    Request(kCallRemoteManeuver, pObj);
  }
  // The object takes the transform as its next one and commits it (bPlayerPlane: also its flight
  // engine, with the reposition mark when bReposition).
  virtual void PlaceObject(const ORV::COrv7ObjBase* pObj, const float (*/*paf*/)[3], const float* /*pafPosition*/,
                           bool bReposition) {
    Request(kCallPlaceObject, pObj, nullptr, bReposition ? 1 : 0);
  }
  // The player's unit comes back into play at the position (x, y, z) facing the heading
  // (radians), its aircraft with it.
  virtual void PlacePlayerUnit(const float* /*pafPosition*/, float /*fHeading*/) {
    Request(kCallPlaceObject, GetPlayerObject(), nullptr, 0);
  }
  // The game-type rule of the online game (team game types 1 and 4).
  virtual int32_t GetMissionGroup() { return 0; }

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
  int32_t m_anCalls[kCalls] = {};
  std::vector<int32_t> m_anHudOnline;
  std::vector<Call> m_calls;
  SMissionMember m_aMembers[16];
  int32_t m_nOwnPlayerNo = 0;
  int32_t m_nCurrentCamera = 0;
  int32_t m_nCurrentEventCamera = -1;
  bool m_bApproachView = false;
  int32_t m_nRoomState = 0;
  int32_t m_nHudNotices = 0;
  std::vector<uint32_t> m_auHudMessages;
  std::vector<SMissionCameraPass> m_passes;
  std::vector<bool> m_abPassSequence;
  std::vector<int32_t> m_anCameraEvents;
  std::vector<Packet> m_packets;
  std::vector<std::vector<uint8_t>> m_queuedImpacts;
  std::vector<int32_t> m_anSendStates;
  std::vector<int32_t> m_anStatistics;
  std::vector<int32_t> m_anRemovedMembers;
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
