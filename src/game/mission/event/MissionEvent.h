// The mission event hub: the one place through which the parts of a running mission tell each
// other what happened. A caller raises one operation; the operation tells, in a fixed order, the
// framework, the mission controls, the HUD, the cameras, the sound, the radio, the replay, the
// online part, the statistics, the vibration, the tutorial and the mission script. Nothing
// subscribes: each operation's fan-out is written into it. The hub keeps no mission state; its
// eleven parts group the operations of one area each.
#pragma once
#include <cstdint>

#include "core/NameHash.h"
#include "game/mission/MissionArmsEvent.h"
#include "game/mission/MissionAsmEvent.h"
#include "game/mission/MissionDfmEvent.h"
#include "game/mission/MissionEvents.h"
#include "game/mission/MissionOnlineDfmEvent.h"
#include "game/mission/event/MissionEventParts.h"
#include "game/mission/event/MissionObjEvent.h"

class COrv7MissionEvent {
public:
  // Raise numbers.
  enum : uint32_t {
    kRestart = 0,
    kRestartFromCheckpoint = 1,
    kOnlineRestart = 2,
    kOnlineRestartFromCheckpoint = 3,
    kEndQuit = 4,
    kEndRetry = 5,
    kAllPhasesDone = 6,
    kMissionStart = 7,
    kContinuation = 8,
    kMissionCleared = 9,
    kTakeoffRoll = 12,
    kTakeoffComplete = 13,
    kLandingStart = 14,
    kLandingComplete = 15,
    kLandingQuit = 16,
    kTouchDown = 17,
    kOutsideArea = 19,
    kAltitudeLimit = 20,
    kAltitudeWarning = 21,
    kSkipClearWait = 22,
    kSkipFailedWait = 23,
    kConeRadar = 24,
    kRaiseNumbers = 25,
  };
  // Mission packet types the hub sends.
  enum : int32_t { kPacketMission = 22, kPacketFocusStart = 38, kPacketFocusResult = 39, kPacketObjectives = 40 };
  // The script's handler of a name with no, one or two objects.
  struct ScriptHooks {
    bool (*pfnCall)(const char* pszHandler) = nullptr;
    bool (*pfnCallObj)(const char* pszHandler, ORV::COrv7ObjBase* pObj) = nullptr;
    bool (*pfnCallObj2)(const char* pszHandler, ORV::COrv7ObjBase* pObj, ORV::COrv7ObjBase* pOther) = nullptr;
    bool (*pfnCallInt)(const char* pszHandler, int32_t nValue) = nullptr;
  };

  virtual ~COrv7MissionEvent() = default;

  // The hub of the running mission, null outside one.
  static COrv7MissionEvent* GetInstance();
  // Destroys any hub, then makes a new one.
  static COrv7MissionEvent* Create();
  static void Destroy();
  // The script layer installs its calls; without them no handler runs.
  static void SetScriptHooks(const ScriptHooks& hooks);
  static const ScriptHooks& GetScriptHooks();
  // Calls a handler of the current script (false when none ran).
  static bool CallScript(const char* pszHandler);
  static bool CallScriptObj(const char* pszHandler, ORV::COrv7ObjBase* pObj);
  static bool CallScriptInt(const char* pszHandler, int32_t nValue);
  static bool CallScriptObj2(const char* pszHandler, ORV::COrv7ObjBase* pObj, ORV::COrv7ObjBase* pOther);

  void SetFramework(IOrv7GameFramework* pFramework);
  IOrv7GameFramework* GetFramework() const { return m_pFramework; }

  // Numbered events 0 to 24; a larger number does nothing.
  void Raise(uint32_t uEvent);
  // Events 4 and 5: the framework ends the mission with result 2 or 3.
  void EndMission(uint32_t uEvent);
  void GameOver(int32_t nReason, int32_t nMessageId);
  void StartObjectives(int32_t nObjective);
  void UpdateObjectives(int32_t nObjectiveId);
  void OnFlagChanged(NameHash uNameHash, int32_t nIndex, int32_t nOld, int32_t nNew);
  void AdvanceMemberUnits(int32_t nObjective);
  void FadeIn(float fDuration, bool bBlack);
  void FadeOut(float fDuration, bool bBlack);
  // The mission header's completion flag was reached (its value at offset 512); nothing follows.
  void OnPhaseFlagCondition(float /*fValue*/) {}
  // A focus sequence on the aircraft; bFromNetwork for a start that a host's packet brought.
  void StartFocus(ORV::COrv7ObjBase* pTarget, float fTimeLimit, float fValue, int32_t nKind, bool bFlagA,
                  bool bFlagB, uint32_t uFocusId);
  void OnFocusSuccess(uint32_t uFocusId);
  void OnFocusFailed(uint32_t uFocusId);
  void OnResultShown(int32_t nKind);
  void OnMissionResult(bool bKeepOnline);
  void NotifyMissionClear();

  // The online layer's calls for what a peer sent: a focus start and an objectives update act
  // only when the sender is the session host.
  void OnRemoteFocusStart(bool bSenderIsHost, ORV::COrv7ObjBase* pTarget, float fTimeLimit, float fValue,
                          int32_t nKind, uint32_t uFlags, uint32_t uFocusId);
  void OnRemoteObjectivesUpdate(bool bSenderIsHost, int32_t nObjectiveId);

  // How often each number was raised (diagnostics; 0 outside 0..24).
  int32_t GetRaiseCount(uint32_t uEvent) const { return uEvent < kRaiseNumbers ? m_anRaised[uEvent] : 0; }

  ORV::COrv7MissionArmsEvent m_arms;
  COrv7MissionObjEvent m_obj;
  COrv7MissionObjOnlineEvent m_objOnline;
  COrv7MissionStateEvent m_state;
  COrv7MissionUnitEvent m_unit;
  COrv7MissionDfmEvent m_dfm;
  COrv7MissionOnlineDfmEvent m_onlineDfm;
  COrv7MissionAsmEvent m_asm;
  COrv7MissionOnlineEvent m_online;
  COrv7MissionCameraEvent m_camera;
  COrv7MissionSpecialEvent m_special;

private:
  COrv7MissionEvent() = default;
  void StopVibration();
  // The handler name of the pattern with the objective number plus one.
  static void CallObjectiveHandler(const char* pszPattern);
  void SendMission(int32_t nKind, int32_t nReason = 0, int32_t nMessageId = 0);

  IOrv7GameFramework* m_pFramework = nullptr;
  int32_t m_anRaised[kRaiseNumbers] = {};
};
