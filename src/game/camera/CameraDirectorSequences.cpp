// The game director's short sequences: modifier starts and stops, game-over and look shots,
// impact-camera requests, mission camera triggers and the gunship sights' post-effects.
#include <cmath>

#include "core/NameHash.h"
#include "effector/EffectGeneratorSettings.h"
#include "engine/draw/EngineSync.h"
#include "game/camera/CameraFocusPasses.h"
#include "game/camera/CameraGame.h"
#include "game/camera/CameraGameDirector.h"
#include "game/camera/CameraModifier.h"
#include "game/camera/CameraParameter.h"
#include "game/camera/CameraSensorRecord.h"
#include "game/camera/CameraShakeRequest.h"
#include "game/camera/CameraViewMath.h"
#include "game/object/core/ObjBase.h"
#include "render/ViewEffectObject.h"

namespace ORV {

namespace {

// Indices passed to GetModifier and into m_apModifiers; the values are slot positions, so they
// must match the modifier array's layout.
enum : int32_t {
  kSlotOneshot = 0,
  kSlotZoom = 1,
  kSlotLook = 2,
  kSlotGameOver = 3,
  kSlotPause = 4,
  kSlotLoop = 10,
};


// The three number and name pairs go in the order outside, cockpit, HUD. Passing them in another
// order would play one view's pass in another view.
void Build(CameraShakeRequest* r, COrv7ObjBase* pObj, int32_t a, const char* pa, int32_t b, const char* pb, int32_t c,
           const char* pc, bool bWeak = false, bool bFixedZoom = false) {
  r->Set(pObj, a, pa, b, pb, c, pc, bWeak, bFixedZoom);
}

void BuildSame(CameraShakeRequest* r, COrv7ObjBase* pObj, int32_t n, const char* psz, bool bWeak = false,
               bool bFixedZoom = false) {
  r->Set(pObj, n, psz, n, psz, n, psz, bWeak, bFixedZoom);
}

const char* const kCockpitGameOver = "CAMERA_PASS_EVENT_SEQUENCE_COCKPIT_GAME_OVER";
const char* const kHudGameOver = "CAMERA_PASS_EVENT_SEQUENCE_HUD_GAME_OVER";

void BuildStadiumImpact(CameraShakeRequest* r) {
  Build(r, nullptr, 194, "CAMERA_PASS_EVENT_SEQUENCE_MS01_STADIUM_IMPACT_THIRD_PERSON", 195,
        "CAMERA_PASS_EVENT_SEQUENCE_MS01_STADIUM_IMPACT_COCKPIT", 196,
        "CAMERA_PASS_EVENT_SEQUENCE_MS01_STADIUM_IMPACT_HUD");
}

void BuildMalfunction(CameraShakeRequest* r) {
  Build(r, nullptr, 202, "CAMERA_PASS_EVENT_SEQUENCE_MS05_MALFUNCTION", 203,
        "CAMERA_PASS_EVENT_SEQUENCE_MS05_MALFUNCTION_COCKPIT", 204, "CAMERA_PASS_EVENT_SEQUENCE_MS05_MALFUNCTION_HUD",
        true);
}

void BuildWind(CameraShakeRequest* r) {
  Build(r, nullptr, 209, "CAMERA_PASS_EVENT_SEQUENCE_MS08_HALCYNE_WIND", 210,
        "CAMERA_PASS_EVENT_SEQUENCE_MS08_HALCYNE_WIND_COCKPIT", 211,
        "CAMERA_PASS_EVENT_SEQUENCE_MS08_HALCYNE_WIND_HUD");
}

void BuildFall(CameraShakeRequest* r) {
  Build(r, nullptr, 225, "CAMERA_PASS_EVENT_SEQUENCE_MS14_FALL", 226, "CAMERA_PASS_EVENT_SEQUENCE_MS14_FALL_COCKPIT",
        227, "CAMERA_PASS_EVENT_SEQUENCE_MS14_FALL_HUD", true);
}

// The first value of a camera-parameter look group (0 without the parameters or the group).
float GroupFadeTime(int32_t nGroup) {
  // A negative or non-finite first value also gives 0, so a bad parameter block cannot hand a
  // modifier an unusable fade time.
  const COrv7CameraParameter* p = COrv7CameraParameter::GetInstance();
  const float* pBlock = p ? p->GetLookBlock(nGroup) : nullptr;
  return pBlock && std::isfinite(pBlock[0]) && pBlock[0] >= 0.0f ? pBlock[0] : 0.0f;
}

// A missing modifier counts as idle, so an empty slot does not hold other sequences back.
bool IsIdle(const COrv7CameraModifier* p) { return !p || p->state == COrv7CameraModifier::kIdle; }

}  // namespace

// ---- modifier operations ----

void COrv7CameraGameDirector::StartModifier(int32_t nSlot, const CameraShakeRequest& request, float fFade) {
  COrv7CameraModifier* p = GetModifier(nSlot);
  if (!p) return;
  p->Play(request, fFade);
  // The display state becomes 2 when the game-over slot is started, and also when another slot
  // starts while a game-over sequence is still running. A shake during game over therefore keeps
  // state 2.
  if (nSlot == kSlotGameOver || !IsIdle(m_apModifiers[kSlotGameOver])) m_nDisplayState = 2;
}

void COrv7CameraGameDirector::RequestShake(const CameraShakeRequest& request) {
  StartModifier(kSlotOneshot, request, 0.1f);
}

void COrv7CameraGameDirector::StopShake() {
  if (COrv7CameraModifier* p = GetModifier(kSlotOneshot)) p->FadeOut(0.1f);
}

void COrv7CameraGameDirector::StartLoopShake(const CameraShakeRequest& request, float fWeight) {
  StartModifier(kSlotLoop, request, 0.1f);
  // Set after the start, so the caller's weight stands whatever Play left in the field.
  if (COrv7CameraModifier* p = GetModifier(kSlotLoop)) p->weight = fWeight;
}

void COrv7CameraGameDirector::StopLoopShake() {
  if (COrv7CameraModifier* p = GetModifier(kSlotLoop)) p->FadeOut(0.1f);
}

void COrv7CameraGameDirector::StartFallShake() {
  CameraShakeRequest request;
  BuildFall(&request);
  StartLoopShake(request, 1.0f);
}

void COrv7CameraGameDirector::StartPauseCamera(int32_t nKind) {
  // The variant is stored before the modifier starts, so it is in place for anything that reads it
  // during the start. It is narrowed to a byte, so only 0 to 255 survive unchanged.
  m_eventContext.pauseVariant = static_cast<uint8_t>(nKind);
  StartModifier(kSlotPause, CameraShakeRequest(), 0.1f);
}

void COrv7CameraGameDirector::StopPauseCamera() {
  if (COrv7CameraModifier* p = GetModifier(kSlotPause)) p->FadeOut(0.1f);
}

void COrv7CameraGameDirector::StartGameOverModifier(const CameraShakeRequest& request) {
  // While camera 57 is current the request is dropped, not postponed.
  if (GetCameraNumber() == 57) return;
  StartModifier(kSlotGameOver, request, 0.1f);
}

void COrv7CameraGameDirector::StopGameOverModifier() {
  // Ends with a zero fade, unlike the 0.1 used for the shake, loop and pause slots.
  if (COrv7CameraModifier* p = GetModifier(kSlotGameOver)) p->FadeOut(0.0f);
}

void COrv7CameraGameDirector::StartLookSequence(COrv7ObjBase* pTarget, int32_t nPass, int32_t nParameterKind,
                                                bool bFlag, bool bFlag2) {
  // A look already in progress wins: the new request is dropped before the context's look target
  // is touched, so the running shot keeps its object.
  if (m_eventContext.IsLookBusy()) return;
  m_eventContext.SetLookTarget(pTarget, nParameterKind, bFlag);
  CameraShakeRequest request;
  BuildSame(&request, pTarget, nPass, "CameraPass", false, bFlag2);
  StartModifier(kSlotLook, request, GroupFadeTime(nParameterKind));
}

void COrv7CameraGameDirector::StartDrevakLook(const CameraPassRecord* pLookPass) {
  // Checked before the counter moves, so a refused request does not use up one of the look groups.
  if (!IsIdle(m_apModifiers[kSlotLook]) || !GetModifier(kSlotLook)) return;
  int32_t& nCount = m_eventContext.lookCount;
  // Counts 0 to 3 select groups 8 to 11, and a count outside that range starts again at 0. With a
  // count of 2 this call uses group 10, taken before the counter is advanced.
  if (nCount < 0 || nCount > 3) nCount = 0;
  const int32_t nGroup = nCount + 8;
  m_eventContext.IncrementLookCount();
  m_eventContext.SetLookPassRecord(pLookPass, nGroup, true);
  CameraShakeRequest request;
  BuildSame(&request, m_eventContext.GetLookTarget(), 216, "CAMERA_PASS_EVENT_SEQUENCE_MS14_DREVAK_LOOK");
  StartModifier(kSlotLook, request, GroupFadeTime(nGroup));
}

void COrv7CameraGameDirector::PlayGameOverCamera() {
  CameraShakeRequest request;
  // In a pilot mission the current camera picks the outside pass: 192 for camera 9, 189 for the
  // rest. Both share the cockpit and HUD passes 190 and 191. Camera 19 replaces all three with the
  // explosion passes 165, 172 and 177.
  if (m_pWorld->IsPilotMission()) {
    const int32_t nCamera = GetCameraNumber();
    if (nCamera == 9)
      Build(&request, nullptr, 192, "CAMERA_PASS_EVENT_SEQUENCE_DFM_ESCAPE_GAME_OVER", 190, kCockpitGameOver, 191,
            kHudGameOver);
    else if (nCamera == 19)
      Build(&request, nullptr, 165, "CAMERA_PASS_DISTURBANCE_THIRD_PERSON_EXPLOSION", 172,
            "CAMERA_PASS_DISTURBANCE_COCKPIT_EXPLOSION", 177, "CAMERA_PASS_DISTURBANCE_HUD_EXPLOSION");
    else
      Build(&request, nullptr, 189, "CAMERA_PASS_EVENT_SEQUENCE_THIRD_PERSON_GAME_OVER", 190, kCockpitGameOver, 191,
            kHudGameOver);
  } else {
    // Outside pilot missions one pass serves all three views: 163 when the player object is of the
    // gunner kind, otherwise 190, which also covers a missing player.
    const COrv7ObjBase* pPlayer = m_pWorld->GetPlayer();
    if (pPlayer && pPlayer->GetKind() == kObjKindPlayerGunner)
      BuildSame(&request, nullptr, 163, "CAMERA_PASS_GUNNER_GAME_OVER");
    else
      BuildSame(&request, nullptr, 190, kCockpitGameOver);
  }
  StartGameOverModifier(request);
}

void COrv7CameraGameDirector::PlayImpactCamera(int32_t nKind, COrv7ObjBase* pAircraft) {
  // Kinds count from 1, so kind 4 reads entry 3 and requests pass 341, and kind 15 reads the last
  // entry, 345. The range check below must change together with the table's length.
  static constexpr int32_t kPasses[15] = {340, 359, 369, 341, 360, 342, 361, 343, 344, 362, 363, 364, 365, 384, 345};
  if (nKind < 1 || nKind > 15) return;
  RequestAircraftFocus(pAircraft, kPasses[nKind - 1]);
}

void COrv7CameraGameDirector::StartFocusSequence() {
  // Playback returns before the counter, the event and the vibration, so none of them happens
  // during a replay.
  if (m_pWorld->IsReplayPlayback()) return;
  ++m_nFocusSequences;
  const int32_t nPass = GetFocusPass();
  // A focus pass of type 24 raises event 32; other types, and no pass at all, raise 33. Testing
  // for -1 first keeps that value away from GetPassType.
  RaiseEvent(nPass != -1 && m_pWorld->GetPassType(nPass) == 24 ? 32 : 33);
  switch (nPass) {
    case 245: m_pWorld->PlayVibration(10); break;
    case 281: m_pWorld->PlayVibration(13); break;
    case 430: m_pWorld->PlayVibration(11); break;
    case 438: m_pWorld->PlayVibration(14); break;
    default: break;
  }
}

// ---- mission camera triggers ----

bool COrv7CameraGameDirector::RegisterCameraTrigger(const char* pszName, int32_t nValue, int32_t nAction,
                                                    COrv7ObjBase* pObject) {
  // Only actions 2 to 20 are accepted, and a refused trigger is reported and not stored.
  if (!pszName || nAction < 2 || nAction > 20) {
    QX::EngineDebugPrint("camera trigger refused: action %d\n", nAction);
    return false;
  }
  CameraTrigger trigger;
  // Only the hash of the name is kept. RunCameraTriggers compares hashes, so a caller that already
  // holds the hash can use the overload without the text.
  trigger.uName = CalcCrc32(pszName);
  trigger.nValue = nValue;
  trigger.nAction = nAction;
  trigger.object.Set(pObject);
  return m_eventContext.RegisterTrigger(trigger);
}

bool COrv7CameraGameDirector::RegisterStadiumImpactCamera(const char* pszNameA, const char* pszNameB,
                                                          int32_t nValue) {
  return m_eventContext.RegisterStadiumPair(pszNameA, pszNameB, nValue);
}

bool COrv7CameraGameDirector::RegisterAutoPilotOnFocus(const char* pszName, int32_t nValue) {
  return m_eventContext.RegisterAutoPilotName(pszName, nValue);
}

void COrv7CameraGameDirector::RunCameraTriggers(const char* pszName, int32_t nFlagIndex, int32_t nOldValue,
                                                int32_t nNewValue) {
  if (!pszName) return;
  RunCameraTriggers(CalcCrc32(pszName), nFlagIndex, nOldValue, nNewValue);
}

void RunDirectorCameraTriggers(uint32_t uName, int32_t nFlagIndex, int32_t nOldValue, int32_t nNewValue) {
  if (COrv7CameraGameDirector* p = COrv7CameraGameDirector::GetInstance())
    p->RunCameraTriggers(uName, nFlagIndex, nOldValue, nNewValue);
}

// Runs the action of every registered trigger whose name hash and value match the change. The old
// value does not take part in the match; it is only passed on to the flag record.
void COrv7CameraGameDirector::RunCameraTriggers(uint32_t uName, int32_t nFlagIndex, int32_t nOldValue,
                                                int32_t nNewValue) {
  // Actions may register more triggers; only those present now run.
  const int32_t nCount = m_eventContext.triggerCount;
  // The count taken at the start leaves out triggers added by an action, while the second bound
  // ends the loop early if an action shortens the list.
  for (int32_t i = 0; i < nCount && i < m_eventContext.triggerCount; ++i) {
    CameraTrigger& t = m_eventContext.triggers[i];
    if (t.uName != uName || t.nValue != nNewValue) continue;
    // Written once for each matching trigger, and skipped in playback so that a replay does not
    // record its own flag changes.
    if (!m_pWorld->IsReplayPlayback()) m_pWorld->RecordFlagChange(uName, nFlagIndex, nOldValue, nNewValue);
    // Action 9 does not overwrite a sequence word of 8, though other actions do. After action 8 a
    // following 9 leaves the word at 8, while a following 11 sets it to 11.
    if (!(t.nAction == 9 && m_eventContext.sequenceWord == 8)) m_eventContext.sequenceWord = t.nAction;
    COrv7ObjBase* pObject = t.object.Get();
    switch (t.nAction) {
      case 2:
        FocusPlayerTarget(2);
        // The outside view goes to camera 32, the cockpit and HUD views to camera 35. Only the
        // cockpit view also sets the HUD hold timer.
        if (m_nEffectiveView == 0) {
          SwitchCamera(32, 7, false);
        } else {
          if (m_nEffectiveView == 1) m_fHudHoldTimer = 1.0f;
          SwitchCamera(35, 7, false);
        }
        break;
      case 3: {
        StartModifier(kSlotZoom, CameraShakeRequest(), 0.0f);
        m_pWorld->SelectWeaponSlot(0);
        const int32_t nChoice = GetViewChoice();
        // View choice 1 gives camera 4, choice 2 gives camera 5, and anything else gives camera 3.
        SwitchCamera(nChoice == 1 ? 4 : nChoice == 2 ? 5 : 3, 7, false);
        break;
      }
      case 4:
        // Fades out the zoom slot that action 3 starts, then clears both context bytes before
        // switching to camera 32.
        if (COrv7CameraModifier* p = GetModifier(kSlotZoom)) p->FadeOut(0.2f);
        FocusPlayerTarget(4);
        m_eventContext.holdByte = 0;
        m_eventContext.gunViewByte = 0;
        SwitchCamera(32, 7, false);
        break;
      case 5:
      case 6:
      case 7: StartFocusSequence(); break;
      case 8:
        // Look and zoom are faded and both bytes cleared before the focus sequence starts, which
        // is what separates this action from 5 to 7.
        if (COrv7CameraModifier* p = GetModifier(kSlotLook)) p->FadeOut(0.2f);
        if (COrv7CameraModifier* p = GetModifier(kSlotZoom)) p->FadeOut(0.2f);
        m_eventContext.holdByte = 0;
        m_eventContext.gunViewByte = 0;
        StartFocusSequence();
        break;
      case 9:
        // This action has stages chosen by the flag value: 4 raises event 38 and sets the gun-view
        // byte, 2 releases the hold, 3 plays an effect on the current target, and any other value
        // focuses the target and sets the hold. Since the trigger matched on the new value,
        // t.nValue is that value.
        if (t.nValue == 4) {
          RaiseEvent(38);
          m_eventContext.gunViewByte = 1;
        } else if (t.nValue == 2) {
          m_eventContext.holdByte = 0;
        } else if (t.nValue == 3) {
          if (COrv7ObjBase* pTarget = m_pWorld->GetPlayerTarget()) m_pWorld->PlayEffect(75, pTarget);
        } else {
          FocusPlayerTarget(9);
          m_eventContext.holdByte = 1;
        }
        break;
      case 10:
        if (pObject) m_pWorld->PlayEffect(69, pObject);
        break;
      case 11: RaiseEvent(t.nValue == 2 ? 39 : 38); break;
      case 12:
        if (pObject) {
          m_pWorld->StartDamageMotions(pObject);
          m_pWorld->PlayEffect(70, pObject);
        }
        break;
      case 14: {
        m_pWorld->ResetPlayerDisplayPart();
        m_pWorld->SetHudHideFlag(0x200000);
        CameraShakeRequest request;
        BuildMalfunction(&request);
        StartLoopShake(request, 1.0f);
        m_pWorld->PlayVibration(7);
        break;
      }
      case 15: {
        CameraShakeRequest request;
        BuildSame(&request, nullptr, 205, "CAMERA_PASS_EVENT_SEQUENCE_MS05_CRASH_LANDING");
        RequestShake(request);
        // Cleared after the shake is requested, so the byte is 0 at this point whatever the
        // request did to it.
        m_eventContext.oneshotFinished = 0;
        if (COrv7ObjBase* pPlayer = m_pWorld->GetPlayer()) {
          // The results of both effect calls are kept in the director. Without a player neither
          // effect is played and the array keeps its earlier contents.
          m_anMissionEffects[0] = m_pWorld->PlayEffect(86, pPlayer);
          m_anMissionEffects[1] = m_pWorld->PlayEffect(90, pPlayer);
        }
        break;
      }
      case 16:
        m_pWorld->ResetPlayerDisplayPart();
        m_pWorld->SetHudHideFlag(0x200000);
        StartFallShake();
        m_pWorld->PlayVibration(15);
        break;
      case 17: PlayWindSequence(); break;
      case 18:
        // Offline this runs on every match. Online only the host runs it, and only until the
        // trigger is marked done; clients skip it.
        if (!m_pWorld->IsOnline() || (m_pWorld->IsOnlineHost() && !t.done)) StartHeliTriggerCamera();
        break;
      case 19: RequestAircraftFocus(pObject, 358); break;
      case 20: RequestAircraftFocus(pObject, 339); break;
      default: break;
    }
    // Set on every match, even when the action found no object to work on. Of the actions above,
    // only 18 reads it.
    t.done = 1;
  }
}

void COrv7CameraGameDirector::FocusPlayerTarget(int32_t nKind) {
  COrv7ObjBase* pTarget = m_pWorld->GetPlayerTarget();
  // The context receives the target even if it is null or of another kind. The checks below limit
  // only the motions and the crash.
  m_eventContext.SetTarget(pTarget, true, true, false);
  if (!pTarget || pTarget->GetKind() != kObjKindAircraftNpc2) return;
  if (nKind == 2) {
    m_pWorld->PlayMotion(pTarget, 26);
    m_pWorld->StartCrash(pTarget);
  } else if (nKind == 9) {
    // The motion goes to the named object, not to the player's target, yet it is reached only when
    // the target is itself of the Npc2 aircraft kind.
    COrv7ObjBase* pNamed = m_pWorld->FindNamedObject("05_en_Halcyne_01_01");
    if (pNamed && pNamed->GetKind() == kObjKindAircraftNpc2) m_pWorld->PlayMotion(pNamed, 28);
  }
}

void COrv7CameraGameDirector::StartHeliTriggerCamera() {
  COrv7ObjBase* pPlayer = m_pWorld->GetPlayer();
  // Without a player, or with one in a state of this mask, no camera starts and the mission hub is
  // not told. The mask has the same value as kDeadBits.
  if (!pPlayer || pPlayer->HasState(0x80007F)) return;
  m_eventContext.SetTarget(pPlayer, false, false, false);
  m_eventContext.SetSequenceKind(383);
  // Raised after the target and the sequence kind are stored, so both are in place when the event
  // is handled.
  RaiseEvent(40);
  if (m_pWorld->IsOnline() && m_pWorld->IsOnlineHost()) m_pWorld->NotifyMissionHub(8);
}

void COrv7CameraGameDirector::PlayWindSequence() {
  m_pWorld->StartStagger();
  CameraShakeRequest request;
  BuildWind(&request);
  RequestShake(request);
  m_pWorld->PlayVibration(9);
  if (m_pWorld->IsOnline()) m_pWorld->NotifyMissionHub(9);
}

int32_t COrv7CameraGameDirector::GetWeaponViewKind() {
  // With both bits of 0x180 clear the answer is 0 whatever the camera. Otherwise camera 21 gives
  // 2, camera 25 gives 3 or 4 for weapon kinds 1 and 2, and every remaining case gives 1.
  if ((m_pWorld->GetPlayerModeWord() & 0x180) == 0) return 0;
  const int32_t nCamera = GetCameraNumber();
  if (nCamera == 21) return 2;
  if (nCamera == 25) {
    const int32_t nKind = m_pWorld->GetSelectedWeaponKind();
    if (nKind == 1) return 3;
    if (nKind == 2) return 4;
  }
  return 1;
}

void COrv7CameraGameDirector::SelectViewByMission(int32_t nKind) {
  // View choice 1 is left alone; the mission's request applies to the other choices only.
  if (GetViewChoice() == 1) return;
  if (nKind == 1)
    SwitchCamera(0, 0, false);
  else if (nKind == 2)
    SwitchCamera(1, 12, false);
}

// ---- gunship sight post-effects ----

void COrv7CameraGameDirector::UpdatePostEffects() {
  // Acts once per camera change, and only for gunner play type 5. The last handled camera is
  // stored at the end, so an early return leaves the change pending for the next call.
  if (m_pWorld->GetGunnerPlayType() != 5) return;
  const int32_t nCamera = GetCameraNumber();
  if (nCamera == m_nLastPostEffectCamera) return;
  // The switch waits until a running transition has ended, except for camera 71, which is handled
  // at once.
  if (nCamera != 71 && m_pTransition) return;
  ViewEffectObject* pEffect = m_pWorld->GetViewEffect();
  if (nCamera == 32 && pEffect) {
    ++pEffect->fadeTimerCount;
    pEffect->lastFadeTimer.colour = 0xFFFFFF00u;
    pEffect->lastFadeTimer.values[0] = 1.0f;
    pEffect->lastFadeTimer.values[1] = 0.0f;
    pEffect->lastFadeTimer.values[2] = 0.5f;
  }
  if (nCamera == 32 || nCamera == 33 || nCamera == 71) {
    RestorePostEffects();
  } else if (nCamera >= 72 && nCamera <= 74 && pEffect) {
    pEffect->flags |= ViewEffectObject::kSensorFlag;
    const int32_t nFrom = m_nLastPostEffectCamera;
    // The settings are saved only on the way in from one of these cameras. Saving again between 72
    // and 74 would store the sensor's own values as the ones to restore. The override flag covers
    // paths such as 72 to 70 to 73, where 70 is on the list but the first saved block is still
    // held.
    const bool bFromOutside = nFrom == 32 || nFrom == 33 || nFrom == 70 || nFrom == 71 || nFrom == -1;
    if (bFromOutside && !m_bPostEffectOverride) {
      static_assert(sizeof(m_abSavedEffectBlock) == sizeof(pEffect->parameterBlock), "view-effect block");
      for (int32_t i = 0; i < ViewEffectObject::kBlockSize; ++i) m_abSavedEffectBlock[i] = pEffect->parameterBlock[i];
      m_auSavedEffectWords[0] = pEffect->words[0];
      m_auSavedEffectWords[1] = pEffect->words[1];
      m_bPostEffectOverride = 1;
      if (EffectGeneratorSettings* pSettings = m_pWorld->GetEffectSettings()) {
        pSettings->sizeFactor = 0.1f;
        pSettings->distanceValue = 10.0f;
      }
    }
    const void* pData = nullptr;
    size_t uSize = 0;
    uint32_t uMode = 0;
    // Each record is applied only if it is found and parsed; otherwise the effect object keeps its
    // present values for that part.
    if (m_pWorld->GetAreaPostEffectRecord(kSensorRecordMode, &pData, &uSize) &&
        ParseSensorModeRecord(pData, uSize, &uMode))
      pEffect->modeWord = uMode;
    SensorBlurRecord blur;
    if (m_pWorld->GetAreaPostEffectRecord(kSensorRecordBlur, &pData, &uSize) &&
        ParseSensorBlurRecord(pData, uSize, &blur)) {
      // Both blur values are scaled by a hundredth, so a record value of 50 becomes 0.5. The noise
      // value is taken as it is.
      pEffect->blurNear = blur.blurNear * 0.01f;
      pEffect->blurFar = blur.blurFar * 0.01f;
      pEffect->noise = blur.noise;
      BuildSensorKernel(blur.sigma, blur.gain, pEffect->kernel);
      // One of the three curves is drawn at random, so entering the same sensor camera again can
      // give a different noise course.
      const SensorNoiseCurve& curve = blur.curves[m_pWorld->CrtRand() % 3];
      ViewEffectNoiseTimer timer;
      timer.keyCount = static_cast<int32_t>(curve.keyCount);
      for (uint32_t i = 0; i < curve.keyCount; ++i) {
        timer.keys[i][0] = curve.keys[i][0];
        timer.keys[i][1] = curve.keys[i][1];
      }
      pEffect->lastNoiseTimer = timer;
      ++pEffect->noiseTimerCount;
    }
  }
  // Stored for every camera that gets this far, including those that neither set nor restore
  // anything.
  m_nLastPostEffectCamera = nCamera;
}

void COrv7CameraGameDirector::RestorePostEffects() {
  // Without a saved block there is nothing to put back; going on would overwrite the effect object
  // with values that were never saved from it.
  if (!m_bPostEffectOverride) return;
  if (ViewEffectObject* pEffect = m_pWorld->GetViewEffect()) {
    pEffect->flags &= ~ViewEffectObject::kSensorFlag;
    for (int32_t i = 0; i < ViewEffectObject::kBlockSize; ++i) pEffect->parameterBlock[i] = m_abSavedEffectBlock[i];
    pEffect->words[0] = m_auSavedEffectWords[0];
    pEffect->words[1] = m_auSavedEffectWords[1];
  }
  if (EffectGeneratorSettings* pSettings = m_pWorld->GetEffectSettings()) {
    const float fAspect = m_pWorld->GetScreenAspect();
    // Wider screens get a smaller distance. A 21:9 screen, about 2.33, lies between the limits of
    // 1.78 and 5.33 and gets 0.038; 4:3 gets 0.1. The value is derived from the aspect and not
    // from a saved copy.
    pSettings->distanceValue = fAspect > 48.0f / 9.0f ? 0.025f : fAspect > 16.0f / 9.0f ? 0.038f : 0.1f;
    pSettings->sizeFactor = 1.0f;
  }
  // Cleared even if the effect object or settings were absent, so the next entry to a sensor
  // camera saves afresh.
  m_bPostEffectOverride = 0;
}


// ---- kill camera ----

namespace {

constexpr uint32_t kNoKillCameraBit = 1u << 23;
// Covers bits 0 to 6 and bit 23. Bit 23 is also kNoKillCameraBit, which OnObjectDestroyed rejects
// first, so an object passes there only with one of bits 0 to 6 set.
constexpr uint32_t kDeadBits = 0x80007Fu;
constexpr uint32_t kMissionTargetBit = 1u << 29;
constexpr uint32_t kKeepTargetBit = 1u << 30;
constexpr uint32_t kDfmTargetBit = 1u << 24;

// One set bit of the mask is enough, and a null object has none.
bool HasBit(const COrv7ObjBase* p, uint32_t u) { return p && (p->m_uState & u) != 0; }

// Passes that keep their shot outside DFM and ASM.
bool IsPlainMissionPass(int32_t n) {
  return n == 303 || n == 321 || n == 337 || n == 339 || n == 353 || n == 357 || n == 358 || n == 387;
}

}  // namespace

// The distance is measured in three dimensions but the angle only in the horizontal plane, so a
// target far above the nose direction can still be inside the cone.
bool COrv7CameraGameDirector::IsTargetInViewCone(const COrv7ObjBase* pPlayer, const COrv7ObjBase* pTarget) const {
  if (!pPlayer || !pTarget) return false;
  const zylib::Vector4& a = pPlayer->m_current.m_vPosition;
  const zylib::Vector4& b = pTarget->m_current.m_vPosition;
  const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
  const float fDistance = std::sqrt(dx * dx + dy * dy + dz * dz);
  // Written as a negated comparison so that a NaN distance is refused as well.
  if (!(fDistance < kKillCameraDistance)) return false;
  // The forward axis of the orthonormalised rotation, in the horizontal plane.
  const zylib::Vector4& f = pPlayer->m_current.m_mtxRotation.row[2];
  const float fLen = std::sqrt(f.x * f.x + f.z * f.z), dLen = std::sqrt(dx * dx + dz * dz);
  // These cases would divide by nearly zero. A target straight above or below the player counts as
  // in view; a player pointing straight up or down sees no other target.
  if (fLen < 1e-6f || dLen < 1e-6f) return dLen < 1e-6f;
  const float c = (f.x * dx + f.z * dz) / (fLen * dLen);
  // A larger cosine means a smaller angle, so the test holds inside the half angle. A target 10
  // ahead and 10 to the side gives 0.707, which is 45 degrees.
  return c > std::cos(kKillCameraHalfAngle * 0.017453292f);
}

// Returns whether a camera should show and puts its kind into pOut. The tests run from general to
// specific: the DFM group, the view cone, the mission rules, then offline rules by pass number.
// Later ones may replace the action or the answer of earlier ones, so their order matters.
bool COrv7CameraGameDirector::DecideImpactCamera(COrv7ObjBase* pAttacker, COrv7ObjBase* pDestroyed,
                                                 const CameraDestruction& d, CameraImpactDecision* pOut) {
  if (!pOut || !pDestroyed || !m_pWorld) return false;
  CameraDirectorWorld* w = m_pWorld;
  *pOut = CameraImpactDecision{};
  const bool bMissionRules = w->IsMissionRules();
  if (!bMissionRules) pOut->nAction = 1;
  // The conditional applies to the whole OR, so either the object's own bit or being the only
  // marked target left gives 1.
  pOut->bKeepTarget = HasBit(pDestroyed, kKeepTargetBit) || w->IsOnlyMarkedTarget(pDestroyed) ? 1 : 0;
  COrv7ObjBase* pPlayer = w->GetPlayer();
  const bool bByPlayer = pPlayer && pAttacker == pPlayer;
  const int32_t nDfm = w->GetDfmBits();
  const int32_t nLabel = w->GetObjectPassLabel(pDestroyed);
  bool bShown = false;
  bool bStepThree = true;
  if (pPlayer && nDfm >= 0 && (nDfm & 1) && w->IsInPlayerDfmGroup(pDestroyed)) {
    // The DFM component's first target and lock target are not offered: a labelled mission
    // target shows offline, the rest goes on with the mission rules.
    if ((HasBit(pDestroyed, kMissionTargetBit) || HasBit(pDestroyed, kDfmTargetBit)) && nLabel != 0 && !w->IsOnline())
      bShown = true;
    // The player's own kills end here; the mission rules below need a player attacker.
    bStepThree = false;
  } else if (m_nEffectiveView == 0 && (d.nTemplateKind == 1 || d.nTemplateKind == 3) && bByPlayer &&
             pPlayer->GetCategory() == kObjCategoryAircraft && pDestroyed->GetCategory() == kObjCategoryAircraft &&
             (nDfm < 0 || (nDfm & 3) == 0) && IsTargetInViewCone(pPlayer, pDestroyed)) {
    // Reached only in the outside view, when the player's aircraft destroys another aircraft with
    // template kind 1 or 3 and neither of the two low DFM bits is set. Action 0 replaces the 1 set
    // above outside mission rules.
    bShown = true;
    pOut->bInViewCone = 1;
    pOut->bKeepTarget = 1;
    pOut->nAction = 0;
  }
  if (bStepThree && bMissionRules && bByPlayer) {
    if (pPlayer->GetCategory() != kObjCategoryHeli && nDfm >= 0 && (nDfm & 1)) {
      if (nLabel != 0) {
        bShown = true;
        pOut->nAction = 0;
      } else if (w->IsUnitWipedOut(pDestroyed) && d.nWeaponKind != 16) {
        const bool bBomber = w->GetAircraftCategory() == 5;
        // The action is chosen before the distance is tested. If the distance fails, bShown stays
        // as it was and the action counts only if a later rule shows the shot.
        pOut->nAction = bBomber ? 4 : 3;
        const COrv7CameraParameter* pParam = COrv7CameraParameter::GetInstance();
        // Each of the two actions has its own distance range. Without the parameters both limits
        // are 0, so only a distance of exactly 0 would pass.
        const float fMin = pParam ? pParam->GetFloat(bBomber ? 360 : 592) : 0.0f;
        const float fMax = pParam ? pParam->GetFloat(bBomber ? 364 : 596) : 0.0f;
        const zylib::Vector4& a = pAttacker->m_current.m_vPosition;
        const zylib::Vector4& b = pDestroyed->m_current.m_vPosition;
        const float f = std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) + (b.z - a.z) * (b.z - a.z));
        if (f >= fMin && f <= fMax) bShown = true;
      }
    }
  }
  // Online play ends here: the marked-target and pass-number rules below apply offline only.
  if (w->IsOnline()) return bShown;
  // In mission 10 the loss of the last marked target shows pass 380's label whatever was decided
  // before, unless the destroyed object is the player.
  if (w->GetMissionNumber() == 10 && !w->IsAnyMarkedTargetAlive() && pDestroyed != pPlayer) {
    pOut->nAction = 5;
    pOut->nLabel = PassNumberToPassLabel(380);
    return true;
  }
  // Only a marked object with a label goes on to the pass rules; for the rest the answer reached
  // so far stands.
  if (!HasBit(pDestroyed, kMissionTargetBit) || nLabel == 0) return bShown;
  const int32_t nPass = PassLabelToPassNumber(nLabel);
  const auto show = [pOut]() {
    pOut->nAction = 0;
    return true;
  };
  switch (nPass) {
    case 303: case 308: case 337: case 371: case 372: case 387: case 388: case 389: return show();
    case 346: case 347: case 348: case 349: case 350: case 351: case 352: case 354: case 366:
      // Outside ASM the answer is false even if an earlier rule had set bShown, unlike the cases
      // below that fall back on it.
      return w->IsInAsm() ? show() : false;
    case 367: case 368: case 370: case 373: case 374: case 375: case 376: case 390:
      // The group's other members are not offered: a wiped-out unit stands for them.
      return w->IsInAsm() && w->IsUnitWipedOut(pDestroyed) ? show() : false;
    case 353: return w->IsUnitWipedOut(pDestroyed) ? show() : bShown;
    case 377: case 378: case 379:
      // Needs a valid DFM reading with its second bit clear: a reading of 1 passes, while 2, 3 and
      // -1 fall back on bShown.
      return w->IsUnitWipedOut(pDestroyed) && nDfm >= 0 && (nDfm & 2) == 0 ? show() : bShown;
    case 380: return w->IsOnlyMarkedTarget(pDestroyed) ? show() : bShown;
    case 336: return false;  // the mission's first-kill byte is not offered
    case 338:
      if (bShown && w->FindNamedObject("06_target_dummy_01")) pOut->nAction = 0;
      return bShown;
    default: return bShown;
  }
}

// Destructions with a template kind of 0 or more are judged by DecideImpactCamera. Negative kinds
// take the second half, which accepts only two weapon ids and marked mission targets and has its
// own conditions.
void COrv7CameraGameDirector::OnObjectDestroyed(COrv7ObjBase* pObj, const CameraDestruction& d) {
  if (!pObj || !m_pWorld || !m_pWorld->IsPilotMission()) return;
  if (HasBit(pObj, kNoKillCameraBit) || !d.pAttacker || !HasBit(pObj, kDeadBits)) return;
  CameraDirectorWorld* w = m_pWorld;
  COrv7ObjBase* pPlayer = w->GetPlayer();
  if (d.nTemplateKind >= 0) {
    CameraImpactDecision out;
    if (!DecideImpactCamera(d.pAttacker, pObj, d, &out)) return;
    const bool bKeep = out.bKeepTarget != 0;
    switch (out.nAction) {
      case 0:
      case 5:
        m_eventContext.SetTarget(pObj, out.bInViewCone != 0, bKeep, pPlayer && d.pAttacker == pPlayer);
        // Written after SetTarget, so this label is the one in the context when the event below is
        // raised.
        if (out.nAction == 5) m_eventContext.passLabel = out.nLabel;
        // Template kind 3 raises event 30, kinds 1 and 2 raise 28. Any other kind leaves the
        // target set without an event.
        if (d.nTemplateKind == 3) RaiseEvent(30);
        else if (d.nTemplateKind == 1 || d.nTemplateKind == 2) RaiseEvent(28);
        break;
      // Actions 1 to 4 pair a pass with a look-parameter group, from which StartLookSequence also
      // takes the fade time. Action 3, for example, plays pass 32 with group 5.
      case 1: StartLookSequence(pObj, 65, 1, bKeep, false); break;
      case 2: StartLookSequence(pObj, 106, 7, bKeep, false); break;
      case 3: StartLookSequence(pObj, 32, 5, bKeep, false); break;
      case 4: StartLookSequence(pObj, 142, 6, bKeep, false); break;
      default: break;
    }
    return;
  }
  if ((d.nWeaponId != 1001 && d.nWeaponId != 1005) || !HasBit(pObj, kMissionTargetBit)) return;
  int32_t nLabel = w->GetObjectPassLabel(pObj);
  const int32_t nPass = PassLabelToPassNumber(nLabel);
  // Goes to the look slot and returns, so the kill-camera lock, the DFM and ASM test and the
  // online test below do not apply to it.
  if (nPass == 329) {
    StartLookSequence(pObj, 329, 1, true, true);
    return;
  }
  // A pass 338 kill is ignored while the context still carries the label of pass 339, so it does
  // not replace that shot.
  if (nPass == 338 && m_eventContext.passLabel == PassNumberToPassLabel(339)) return;
  if (m_eventContext.killCameraLock) return;
  const int32_t nDfm = w->GetDfmBits();
  const bool bDfmOnTarget = nDfm >= 0 && (nDfm & 1) && w->IsInPlayerDfmGroup(pObj);
  const int32_t nCamera = GetCameraNumber();
  // Outside ASM and without a DFM hold on the object, only cameras 27 to 31 or a plain mission
  // pass let the shot through. With a reading of -1, pass 303 goes on under any camera, but pass
  // 308 only under those five.
  if ((nDfm < 0 || !(bDfmOnTarget || w->IsInAsm())) && !(nCamera >= 27 && nCamera <= 31) &&
      !IsPlainMissionPass(nPass))
    return;
  if (w->IsOnline()) return;
  COrv7ObjBase* pShot = pObj;
  // Pass 285 only vibrates and pass 307 does nothing here; the other passes look for a stadium
  // pair.
  if (nPass == 285) {
    w->PlayVibration(0);
  } else if (nPass != 307) {
    // Pass 307's unit lead member is not offered: the shot stays on the destroyed object.
    COrv7ObjBase* pPair = nullptr;
    int32_t nValue = 0;
    if (m_eventContext.FindStadiumPair(pObj, &pPair, &nValue) && pPair) {
      w->PlayMotion(pPair, 3);
      w->PlayEffect(66, pPlayer);
      CameraShakeRequest request;
      BuildStadiumImpact(&request);
      RequestShake(request);
      w->PlayVibration(1);
      // The shot moves to the paired object together with the pair's label. Changing one without
      // the other would show one object with another's pass. The keep-target bit below is then
      // read from the paired object too.
      pShot = pPair;
      nLabel = nValue;
    }
  }
  m_eventContext.SetTarget(pShot, false, HasBit(pShot, kKeepTargetBit), false);
  m_eventContext.passLabel = nLabel;
  // Comes last because the target and label must already be in the context when the event is
  // raised.
  RaiseEvent(28);
}

}  // namespace ORV
