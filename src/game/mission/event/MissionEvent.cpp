/*
 * Fans each mission event out to the framework, mission controls, HUD, cameras, sound, radio,
 * replay, online channel and script. Most of these are reached through Services(), which is looked
 * up afresh by each operation and falls back to a recorder when nothing is installed. Operations
 * act locally, and many then send a packet, in most cases only on the machine with authority. The
 * OnRemote entry points feed a received packet into the same local operation, which does not send
 * it again because they turn away a machine with authority. Create comes first, then SetFramework,
 * since several events skip work while the framework pointer is null.
 */
#include "game/mission/event/MissionEvent.h"

#include <cstdio>
#include <cstring>

#include "game/mission/FlightMissionControl.h"
#include "game/mission/MissionControl.h"
#include "game/mission/MissionFlag.h"
#include "game/mission/MissionManager.h"
#include "game/mission/MissionSound.h"
#include "game/mission/PlayMode.h"
#include "game/mission/PostProcessTimer.h"
#include "game/mission/SuspensionManager.h"
#include "game/mission/TutorialControlEvents.h"
#include "game/mission/event/MissionEventServices.h"
#include "sound/SoundDirector.h"

namespace {

// Owned here: Create allocates it, Destroy deletes it, and it is null at all other times.
COrv7MissionEvent* g_pHub = nullptr;
// Kept outside the hub, so the hooks survive Destroy and a following Create.
COrv7MissionEvent::ScriptHooks g_script;
COrv7MissionEventServices g_recorder;
// Borrowed, not owned: nothing here deletes it, so whoever installs a service must reset this
// before destroying it.
COrv7MissionEventServices* g_pServices = nullptr;

COrv7MissionEventServices& Services() { return COrv7MissionEventServices::Get(); }

// Null while there is no mission manager, so callers test the result before use.
COrv7MissionControl* Control() { return g_pMissionManager ? g_pMissionManager->GetMissionState()->GetMissionControl() : nullptr; }

// The objective number counts from 0; without a mission control it is also 0, which handler names
// turn into 01.
int32_t ObjectiveNumber() {
  const COrv7MissionControl* c = Control();
  return c ? c->m_nObjective : 0;
}

// The mission end codes of the radio.
enum : int32_t { kRadioEndDestroyed = 1, kRadioEndGameOver = 2, kRadioEndFailed = 3, kRadioEndTimeOver = 4, kRadioEndLost = 5 };

constexpr const char* kFailedPass = "CAMERA_PASS_EVENT_SEQUENCE_MISSION_FAILED";

// Fills all three views with one name and priority, leaving the object null and both flags false.
void RequestSequence(const char* pszName, int32_t nPriority) {
  SMissionCameraPass pass;
  pass.SetAll(nPriority, pszName);
  Services().RequestCameraPass(pass, true);
}

// Copies the word in the machine's own byte order; memcpy also avoids any alignment demand on the
// payload buffer.
void PutWord(uint8_t* p, int32_t n) { std::memcpy(p, &n, sizeof(n)); }

}  // namespace

// A view outside 0 to 2 is ignored. A null name becomes an empty one, and a name over 63
// characters is cut so that the terminator fits.
void SMissionCameraPass::Set(int32_t nView, int32_t nPriority, const char* pszName) {
  if (nView < 0 || nView >= 3) return;
  anPriority[nView] = nPriority;
  std::snprintf(aszName[nView], sizeof(aszName[nView]), "%s", pszName ? pszName : "");
}

COrv7MissionEventServices& COrv7MissionEventServices::Get() { return g_pServices ? *g_pServices : g_recorder; }
// Passing null returns every later Get to the recorder.
void COrv7MissionEventServices::SetInstance(COrv7MissionEventServices* pServices) { g_pServices = pServices; }

COrv7MissionEvent* COrv7MissionEvent::GetInstance() { return g_pHub; }

// Any pointer to the earlier hub dangles after this call. The new hub starts with zero raise
// counts and no framework, so SetFramework must be called again.
COrv7MissionEvent* COrv7MissionEvent::Create() {
  Destroy();
  g_pHub = new COrv7MissionEvent();
  return g_pHub;
}

// Clearing the pointer makes a second call harmless, as deleting null does nothing.
void COrv7MissionEvent::Destroy() {
  delete g_pHub;
  g_pHub = nullptr;
}

void COrv7MissionEvent::SetScriptHooks(const ScriptHooks& hooks) { g_script = hooks; }
const COrv7MissionEvent::ScriptHooks& COrv7MissionEvent::GetScriptHooks() { return g_script; }

// A missing hook and a hook that returns false look the same to the caller.
bool COrv7MissionEvent::CallScript(const char* pszHandler) { return g_script.pfnCall && g_script.pfnCall(pszHandler); }
bool COrv7MissionEvent::CallScriptObj(const char* pszHandler, ORV::COrv7ObjBase* pObj) {
  return g_script.pfnCallObj && g_script.pfnCallObj(pszHandler, pObj);
}
bool COrv7MissionEvent::CallScriptInt(const char* pszHandler, int32_t nValue) {
  return g_script.pfnCallInt && g_script.pfnCallInt(pszHandler, nValue);
}
bool COrv7MissionEvent::CallScriptObj2(const char* pszHandler, ORV::COrv7ObjBase* pObj, ORV::COrv7ObjBase* pOther) {
  return g_script.pfnCallObj2 && g_script.pfnCallObj2(pszHandler, pObj, pOther);
}

// The state part keeps its own copy of the pointer, so both must change together; setting one
// alone would leave the other on the old framework.
void COrv7MissionEvent::SetFramework(IOrv7GameFramework* pFramework) {
  m_pFramework = pFramework;
  m_state.SetFramework(pFramework);
}

void COrv7MissionEvent::StopVibration() { Services().StopVibration(); }

// The pattern must hold exactly one integer conversion. With objective 4, "OnAltLimit%02d" becomes
// "OnAltLimit05".
void COrv7MissionEvent::CallObjectiveHandler(const char* pszPattern) {
  char szName[256] = {};
  std::snprintf(szName, sizeof(szName), pszPattern, ObjectiveNumber() + 1);
  CallScript(szName);
}

// Kinds sent from here are 1 game over, 2 mission result, 3 clear, 4 restart and 5 restart from
// the checkpoint. Kinds other than 1 leave the reason and message id at 0.
void COrv7MissionEvent::SendMission(int32_t nKind, int32_t nReason, int32_t nMessageId) {
  // Four words: the kind, 0, the reason and the message id.
  uint8_t ab[16] = {};
  PutWord(ab, nKind);
  PutWord(ab + 8, nReason);
  PutWord(ab + 12, nMessageId);
  Services().SendPacket(kPacketMission, ab, sizeof(ab), 0xE0);
}

// The range test must come before the count, which indexes an array of kRaiseNumbers entries.
// Numbers in range without a case, such as 10, 11 and 18, are counted and do nothing else.
void COrv7MissionEvent::Raise(uint32_t uEvent) {
  if (uEvent >= kRaiseNumbers) return;
  ++m_anRaised[uEvent];
  COrv7MissionEventServices& s = Services();
  switch (uEvent) {
    case kRestart:
    case kRestartFromCheckpoint: {
      const bool bCheckpoint = uEvent == kRestartFromCheckpoint;
      // Without a framework no restart is requested, so sounds and radio are left alone; the
      // vibration stops either way.
      if (m_pFramework) {
        if (bCheckpoint) m_pFramework->RequestCheckpointRestart();
        else m_pFramework->RequestRestart();
        s.StopMissionSounds(true);
        s.ResetRadio(bCheckpoint, bCheckpoint ? ObjectiveNumber() : 0);
      }
      StopVibration();
      break;
    }
    case kOnlineRestart:
    case kOnlineRestartFromCheckpoint: {
      const bool bCheckpoint = uEvent == kOnlineRestartFromCheckpoint;
      // Only the authority tells the others, while the countdown and the resets below run on
      // whichever machine raised the event.
      if (COrv7PlayMode::HasAuthority()) SendMission(bCheckpoint ? 5 : 4);
      s.StartRestartCountdown(bCheckpoint);
      StopVibration();
      s.StopMissionSounds(true);
      s.ResetRadio(bCheckpoint, bCheckpoint ? ObjectiveNumber() : 0);
      break;
    }
    case kEndQuit:
    case kEndRetry: EndMission(uEvent); break;
    case kAllPhasesDone:
      if (m_pFramework) {
        // End code 1 is the completed mission; EndMission uses 2 and 3 for quit and retry.
        m_pFramework->SetEndCode(1);
        s.PlayMissionEndSound();
      }
      StopVibration();
      s.RecordStatistic(COrv7MissionEventServices::kStatMissionCleared);
      break;
    case kMissionStart:
      if (!COrv7PlayMode::IsMissionRules() && !(COrv7PlayMode::GetOnlineWord() & COrv7PlayMode::kJoinInProgress)) {
        s.ShowHudMessage(0xF0000000u);
        s.StopMissionSounds(false);
        s.ResetRadioOnlineTimes();
        s.RecordStatistic(COrv7MissionEventServices::kStatMissionStart);
      }
      break;
    case kContinuation: {
      // The current record mode is saved and put back at the end, so the calls between run under
      // mode 1 without changing it for later code.
      const int32_t nMode = s.GetReplayRecordMode();
      s.SetReplayRecordMode(1);
      s.SetReplayStartTime(g_pMissionManager ? g_pMissionManager->GetMissionTime() : 0.0f);
      s.RecreateEngineSound();
      s.RecordStatistic(COrv7MissionEventServices::kStatContinuation);
      s.SetReplayRecordMode(nMode);
      break;
    }
    case kMissionCleared:
      s.ShowHudMessage(12);
      // The send state covers only the halting of the units; each push needs its pop, or later
      // sends would run under the wrong state.
      s.PushSendState(2);
      s.HaltAllUnits();
      s.PopSendState();
      if (!(s.GetHudDisplayFlags() & 0x4000000u)) s.PlayClearFanfare();
      if (COrv7PlayMode::HasAuthority() && COrv7PlayMode::IsOnlineCoop()) s.SetOnlinePlayPhase(2);
      break;
    case kTakeoffRoll: s.ShowHudMessage(0xF000000Eu); break;
    case kTakeoffComplete:
      s.StopVibrationPattern(67);
      s.StopVibrationPattern(68);
      ORV::SendTutorialEvent(24);
      break;
    case kLandingStart:
      // Landing needs a current flight mission control, but the tutorial is told in any case.
      if (COrv7FlightMissionControl* f = COrv7FlightMissionControl::GetCurrent())
        f->GetTakeoffControl()->StartLanding(COrv7PlayMode::GetCurrentMissionId(), f->m_nObjective);
      ORV::SendTutorialEvent(34);
      break;
    case kLandingComplete:
      s.ShowHudMessage(0xF000000Fu);
      ORV::SendTutorialEvent(40);
      s.StopVibrationPattern(67);
      s.StopVibrationPattern(68);
      s.ClearTakeoffLandingView();
      break;
    case kLandingQuit: CallScript("OnLandingQuit"); break;
    case kTouchDown: {
      // An active tutorial takes the touchdown in place of the script, so the script handler runs
      // only without one.
      COrv7TutorialControl* t = g_pMissionManager ? g_pMissionManager->GetTutorialControl() : nullptr;
      if (t) t->OnLandingTouchDown();
      else CallScript("OnLandingTouchDown");
      break;
    }
    case kOutsideArea:
      s.ShowHudMessage(5);
      s.SetRadioOutsideArea();
      break;
    case kAltitudeLimit: CallObjectiveHandler("OnAltLimit%02d"); break;
    case kAltitudeWarning: s.ShowHudMessage(6); break;
    case kSkipClearWait:
      if (COrv7MissionControl* c = Control()) c->SkipClearWait();
      break;
    case kSkipFailedWait:
      if (COrv7MissionControl* c = Control()) c->SkipFailedWait();
      break;
    case kConeRadar:
      CallObjectiveHandler("OnEnterConeRader%02d");
      // The script handler has already run by now; only the cue is held back while an alert of
      // kind 6 to 8 plays.
      if (!s.IsAlertOfKindPlaying(6, 8)) s.PlaySoundCue(1, 38);
      break;
    default: break;
  }
}

// Any number other than kEndQuit counts as a retry and gives end code 3.
void COrv7MissionEvent::EndMission(uint32_t uEvent) {
  if (m_pFramework) {
    m_pFramework->SetEndCode(uEvent == kEndQuit ? 2 : 3);
    Services().PlayMissionEndSound();
  }
  StopVibration();
}

// Reasons 0 to 9 each choose a HUD message and a radio end code, and most also a camera. Any other
// reason skips those, yet still sets the tips and, with authority, sends the packet.
void COrv7MissionEvent::GameOver(int32_t nReason, int32_t nMessageId) {
  COrv7MissionEventServices& s = Services();
  s.PushSendState(3);
  if (nReason == 0) s.MarkOtherTeamUnits(2);
  s.PopSendState();
  if (nMessageId == 140601) s.SetSpecialGameOverMark();
  // Sets the radio's end code and the sound's game-over mark together, so that no reason sets one
  // without the other.
  auto endCode = [&](int32_t nCode) {
    s.SetRadioMissionEndCode(nCode);
    s.MarkSoundGameOver();
  };
  switch (nReason) {
    case 0: {
      s.ShowHudMessage(11);
      // In a pilot mission a value outside 1 to 4 requests the failed pass, 4 plays the game-over
      // camera only for message 140701, and 1 to 3 request nothing. Elsewhere 4 takes the gunner
      // pass, and otherwise only message 70401 has a pass of its own.
      const int32_t nTips = s.GetTipsValue(nMessageId);
      if (COrv7PlayMode::IsPilotMission()) {
        if (nTips < 1 || nTips > 4) RequestSequence(kFailedPass, 188);
        else if (nTips == 4 && nMessageId == 140701) s.PlayGameOverCamera();
      } else if (nTips == 4) {
        RequestSequence("CAMERA_PASS_GUNNER_GAME_OVER", 163);
      } else if (nMessageId == 70401) {
        RequestSequence("CAMERA_PASS_EVENT_SEQUENCE_MS07_GAME_OVER", 208);
      }
      endCode(kRadioEndGameOver);
      break;
    }
    case 1:
      s.ShowHudMessage(15);
      RequestSequence(kFailedPass, 188);
      endCode(kRadioEndTimeOver);
      break;
    case 5:
      s.ShowHudMessage(11);
      RequestSequence(kFailedPass, 188);
      endCode(kRadioEndLost);
      s.StopPadMotors();
      s.RaiseCameraEvent(56);
      break;
    case 6:
      s.ShowHudMessage(11);
      endCode(kRadioEndDestroyed);
      break;
    case 2:
    case 3:
    case 4:
    case 7:
    case 8:
    case 9:
      s.ShowHudMessage(11);
      s.HaltAllUnits();
      s.PlayGameOverCamera();
      endCode(kRadioEndFailed);
      break;
    default: break;
  }
  s.SetGameOverTips(nMessageId);
  if (COrv7PlayMode::HasAuthority()) SendMission(1, nReason, nMessageId);
}

// Starts an objective in a fixed order: the store saves, the script handler runs, the units, radio
// and other parts start, a pending restore is applied, and the result is saved and committed. The
// number counts from 0, so objective 0 calls "OnObjectives01Start".
void COrv7MissionEvent::StartObjectives(int32_t nObjective) {
  COrv7MissionEventServices& s = Services();
  COrv7SuspensionManager& store = COrv7SuspensionManager::GetInstance();
  s.PushSendState(1);
  const int32_t nMode = s.GetReplayRecordMode();
  s.SetReplayRecordMode(1);
  store.Save(0);
  // Read before SetRecording(1), so the recording bit can be put back as it was once the units
  // have started.
  const uint32_t uStoreFlags = store.m_uFlags;
  store.SetRecording(1);
  store.Save(2);
  store.Save(3);
  const bool bPending = store.IsActive();
  // A pending restore is split: this step comes before the script handler, while steps 1 and 3
  // wait until the objective has started.
  if (bPending) store.Restore(2);
  char szName[256] = {};
  std::snprintf(szName, sizeof(szName), "OnObjectives%02dStart", nObjective + 1);
  CallScript(szName);
  s.SetReplayRecordMode(nMode);
  s.SetReplayRecordMode(1);
  s.SetObjectFilter(nObjective);
  s.StartObjectiveUnits(nObjective, COrv7PlayMode::IsMissionRules());
  if (COrv7PlayMode::IsOnline() && COrv7PlayMode::IsPilotMission()) s.ApplyOnlineObjective(nObjective);
  s.RadioObjectivesStart(nObjective);
  if (g_pMissionManager) g_pMissionManager->GetMissionState()->m_dd.OnObjectiveStart(nObjective);
  s.SetReplayRecordMode(nMode);
  store.SetRecording((uStoreFlags & COrv7SuspensionManager::kRecording) ? 1 : 0);
  if (COrv7PlayMode::IsPilotMission()) m_dfm.ResetPursuitTimers();
  s.PopSendState();
  // Asked again instead of reusing bPending, because the script and the unit start have run since.
  // ClearRequests comes last, after both remaining steps have used the pending restore.
  if (store.IsActive()) {
    s.SetStatisticsRestoring(true);
    s.SetReplayRecordMode(1);
    store.Restore(1);
    s.SetReplayRecordMode(nMode);
    store.Restore(3);
    store.ClearRequests();
  }
  // Runs with or without a restore, and after it, so the commit that follows comes from the state
  // the objective really starts with.
  store.Save(1);
  // Only a campaign play reaches the campaign's save (the store's own test).
  store.CommitToCampaign();
  s.SetStatisticsRestoring(false);
  s.OnObjectiveMusic(nObjective);
  s.RecordStatistic(COrv7MissionEventServices::kStatObjectiveStart);
  // Objective 6 is the seventh, as the count starts at 0. This start alone adds the vibration, a
  // separate pass for each view, the disturbance and the HUD flag.
  const bool bFall = COrv7PlayMode::GetCurrentMissionId() == 19 && nObjective == 6;
  if (bFall) s.PlayVibration(85);
  if (bFall) {
    SMissionCameraPass pass;
    pass.Set(0, 225, "CAMERA_PASS_EVENT_SEQUENCE_MS14_FALL");
    pass.Set(1, 226, "CAMERA_PASS_EVENT_SEQUENCE_MS14_FALL_COCKPIT");
    pass.Set(2, 227, "CAMERA_PASS_EVENT_SEQUENCE_MS14_FALL_HUD");
    s.RequestCameraPass(pass, true);
    s.SetPlayerDisturbance(0);
    s.SetHudDisplayFlag(0x200000u);
  }
}

// Shows the objective here first; the authority then sends the id as a 4-byte payload.
void COrv7MissionEvent::UpdateObjectives(int32_t nObjectiveId) {
  COrv7MissionEventServices& s = Services();
  s.ShowObjective(nObjectiveId);
  if (COrv7PlayMode::HasAuthority()) {
    uint8_t ab[4];
    PutWord(ab, nObjectiveId);
    s.SendPacket(kPacketObjectives, ab, sizeof(ab), 0xE0);
  }
}

// Accepts only the host's word, and not on a machine that has authority itself, which would
// otherwise send the update out again.
void COrv7MissionEvent::OnRemoteObjectivesUpdate(bool bSenderIsHost, int32_t nObjectiveId) {
  if (!bSenderIsHost || COrv7PlayMode::HasAuthority()) return;
  UpdateObjectives(nObjectiveId);
}

// The flight control identifies the flag by its index, both sound receivers by its name hash.
void COrv7MissionEvent::OnFlagChanged(NameHash uNameHash, int32_t nIndex, int32_t nOld, int32_t nNew) {
  (void)nOld;
  if (COrv7FlightMissionControl* pFlight = COrv7FlightMissionControl::GetCurrent()) pFlight->OnFlagChanged(nIndex, nNew);
  COrv7MissionSound::Get().OnFlag(uNameHash, nNew);
  if (COrv7SoundDirector* pDirector = COrv7SoundDirector::Get()) pDirector->OnFlagChanged(uNameHash, nNew);
}

void COrv7MissionEvent::AdvanceMemberUnits(int32_t nObjective) {
  if (COrv7PlayMode::IsOnlineCoop()) return;
  Services().AdvanceMemberUnits(nObjective);
}

// Fades from full cover to none. The replay code joins direction and colour: 0 black out, 1 black
// in, 2 white out, 3 white in.
void COrv7MissionEvent::FadeIn(float fDuration, bool bBlack) {
  StartSecondScreenFade(bBlack ? 0x000000u : 0xFFFFFFu, 1.0f, 0.0f, fDuration);
  Services().RecordReplayEvent(19, nullptr, fDuration, bBlack ? 1 : 3);
}

void COrv7MissionEvent::FadeOut(float fDuration, bool bBlack) {
  StartSecondScreenFade(bBlack ? 0x000000u : 0xFFFFFFu, 0.0f, 1.0f, fDuration);
  Services().RecordReplayEvent(19, nullptr, fDuration, bBlack ? 0 : 2);
  // Only a fade to black asks the sound director for its cue check; a white one does not.
  if (bBlack)
    if (COrv7SoundDirector* pDirector = COrv7SoundDirector::Get()) pDirector->OnCueCheck();
}

// Starts the focus locally on every machine that calls it. Only the authority in online co-op also
// breaks off all DFM and sends the start to the others.
void COrv7MissionEvent::StartFocus(ORV::COrv7ObjBase* pTarget, float fTimeLimit, float fValue, int32_t nKind,
                                   bool bFlagA, bool bFlagB, uint32_t uFocusId) {
  COrv7MissionEventServices& s = Services();
  COrv7MissionEventServices::Focus focus;
  focus.pTarget = pTarget;
  focus.fTimeLimit = fTimeLimit;
  focus.fValue = fValue;
  focus.nKind = nKind;
  focus.bFlagA = bFlagA;
  focus.bFlagB = bFlagB;
  focus.uId = uFocusId;
  s.StartFocus(focus);
  if (COrv7PlayMode::HasAuthority() && COrv7PlayMode::IsOnlineCoop()) {
    s.BreakOffAllDfm();
    SMissionObjectInfo info;
    // The target travels as its slot number, since a pointer means nothing on another machine; -1
    // stands for no target or one without object information.
    const int32_t nHandle = pTarget && s.GetObjectInfo(pTarget, &info) ? info.nSlot : -1;
    uint8_t ab[24] = {};
    PutWord(ab, nHandle);
    std::memcpy(ab + 4, &fTimeLimit, sizeof(float));
    std::memcpy(ab + 8, &fValue, sizeof(float));
    PutWord(ab + 12, nKind);
    // Bit 0 is flag A and bit 1 flag B, so both set gives 3; OnRemoteFocusStart unpacks the same
    // bits and must change along with this.
    PutWord(ab + 16, (bFlagA ? 1 : 0) | (bFlagB ? 2 : 0));
    PutWord(ab + 20, static_cast<int32_t>(uFocusId));
    s.SendPacket(kPacketFocusStart, ab, sizeof(ab), 0xE0);
  }
  if (COrv7SoundDirector* pDirector = COrv7SoundDirector::Get()) pDirector->OnFocusEvent(0, uFocusId, nKind);
}

void COrv7MissionEvent::OnRemoteFocusStart(bool bSenderIsHost, ORV::COrv7ObjBase* pTarget, float fTimeLimit,
                                           float fValue, int32_t nKind, uint32_t uFlags, uint32_t uFocusId) {
  if (!bSenderIsHost || COrv7PlayMode::HasAuthority()) return;
  // The limit is shortened by 0.5 but kept from going below 0: 10 becomes 9.5, and 0.3 becomes 0.
  const float fLimit = fTimeLimit - 0.5f > 0.0f ? fTimeLimit - 0.5f : 0.0f;
  StartFocus(pTarget, fLimit, fValue, nKind, (uFlags & 0x1) != 0, (uFlags & 0x2) != 0, uFocusId);
}

// Tells radio, sound and network first, then reacts by the focus state: 1 may request demo
// screens, 2 calls the script handler with the target.
void COrv7MissionEvent::OnFocusSuccess(uint32_t uFocusId) {
  COrv7MissionEventServices& s = Services();
  s.RadioFocusResult(uFocusId, true);
  if (COrv7SoundDirector* pDirector = COrv7SoundDirector::Get()) pDirector->OnFocusEvent(1, uFocusId, 0);
  uint8_t ab[8];
  PutWord(ab, 1);
  PutWord(ab + 4, static_cast<int32_t>(uFocusId));
  s.SendPacket(kPacketFocusResult, ab, sizeof(ab), 0xE0);
  if (s.IsFocusConfirmed()) s.RecordStatistic(COrv7MissionEventServices::kStatFocus);
  const COrv7MissionEventServices::Focus& focus = s.GetFocus();
  // The focus record holds a const pointer, while the script hook takes a mutable object.
  ORV::COrv7ObjBase* pTarget = const_cast<ORV::COrv7ObjBase*>(focus.pTarget);
  if (COrv7PlayMode::IsPilotMission())
    if (COrv7FlightMissionControl* pFlight = COrv7FlightMissionControl::GetCurrent())
      pFlight->m_missionFlag.SetFocusWatch(1, pTarget);
  const int32_t nState = s.GetFocusState();
  ORV::COrv7ObjBase* pPlayer = s.GetPlayerObject();
  SMissionObjectInfo player;
  // Counts as alive only if the player object exists, its information can be read and no destroyed
  // bit is set.
  const bool bAlive = pPlayer && s.GetObjectInfo(pPlayer, &player) && !player.IsDestroyed();
  if (nState == 1 && s.GetFocusTimeLimit() > 0.0f && bAlive) {
    s.RequestDemoScreen(4);
    s.RequestDemoScreen(focus.bFlagB ? 6 : 4);
  }
  if (nState == 2 && pTarget) CallScriptObj("OnFocusSuccessfulEvent", pTarget);
}

// Mirrors OnFocusSuccess with result 2 and watch value 0, but records no statistic, requests no
// demo screen and calls no script handler.
void COrv7MissionEvent::OnFocusFailed(uint32_t uFocusId) {
  COrv7MissionEventServices& s = Services();
  s.RadioFocusResult(uFocusId, false);
  if (COrv7SoundDirector* pDirector = COrv7SoundDirector::Get()) pDirector->OnFocusEvent(2, uFocusId, 0);
  uint8_t ab[8];
  PutWord(ab, 2);
  PutWord(ab + 4, static_cast<int32_t>(uFocusId));
  s.SendPacket(kPacketFocusResult, ab, sizeof(ab), 0xE0);
  if (COrv7PlayMode::IsPilotMission())
    if (COrv7FlightMissionControl* pFlight = COrv7FlightMissionControl::GetCurrent())
      pFlight->m_missionFlag.SetFocusWatch(0, s.GetFocus().pTarget);
}

void COrv7MissionEvent::OnResultShown(int32_t nKind) {
  if (nKind == 1) Services().ShowHudMessage(11);
}

// The packet goes out only from the authority of an online game under mission rules, and not when
// bKeepOnline is set. Halting the marked units and recording the statistic happen in every case.
void COrv7MissionEvent::OnMissionResult(bool bKeepOnline) {
  COrv7MissionEventServices& s = Services();
  if (COrv7PlayMode::HasAuthority() && COrv7PlayMode::IsMissionRules() && COrv7PlayMode::IsOnline() && !bKeepOnline)
    SendMission(2);
  s.PushSendState(2);
  s.HaltEndMarkedUnits();
  s.PopSendState();
  s.RecordStatistic(COrv7MissionEventServices::kStatMissionResult);
}

void COrv7MissionEvent::NotifyMissionClear() {
  if (COrv7PlayMode::HasAuthority()) SendMission(3);
}
