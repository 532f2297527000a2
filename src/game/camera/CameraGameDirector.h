// The in-mission game director: once a frame it takes the highest-priority raised camera event,
// looks up what to do in the transition table (current camera x event), switches cameras with a
// blend, runs the current camera and applies the sixteen modifiers to the composed view.
#pragma once
#include <cstddef>
#include <cstdint>

#include "game/camera/Camera.h"
#include "game/camera/CameraDirector.h"
#include "game/camera/CameraEventContext.h"
#include "game/camera/CameraFocus.h"
#include "game/camera/CameraFollowSet.h"
#include "game/camera/CameraLineOfSight.h"

class COrv7CameraGame;
class COrv7Camera_Clone;
class COrv7CameraTransition;
class COrv7CameraModifier;
class CameraPassRecord;
struct CameraShakeRequest;
struct GameInputRecord;
struct ViewEffectObject;
struct EffectGeneratorSettings;

namespace ORV {

class COrv7Obj;
class COrv7ObjBase;
class COrv7CameraGameDirector;

// Values of the running camera event that choose a view's passes.
struct CameraDirectorPassValues {
  int32_t nDfmEventKind = 0;
  int32_t nDfmSequence = 0;
  int32_t nDfmEntrySide = -1;  // 0 front, 2 left, 3 right, 4 front again, else basic
  int32_t nAsmEntrySide = -1;
  int32_t nBombChaseVariant = 0;
  int32_t nTargetPass = -1;
  int32_t nPassLabelNumber = -1;
  int32_t nLandingPass = -1;
};

// camera (in: target, out), transition (in: -1, out), follow-up event (in/out).
using CameraEventCallback = void (*)(COrv7CameraGameDirector* pDirector, int32_t* pCamera, int32_t* pTransition,
                                     int32_t* pFollowUp);

struct CameraEventEntry {
  int32_t transition[3] = {-1, -1, -1};
  int32_t targetCamera = -1;
  int32_t kind = 0;  // 0 switch, 1 base camera, 2 callback, 3 base camera with pass override
  CameraEventCallback callback = nullptr;
  int32_t followUpEvent = -1;
  bool IsEmpty() const { return kind == 0 && targetCamera == -1 && transition[0] == -1 && !callback; }
};

// What the mission's object-destroyed event hands over about a destruction.
struct CameraDestruction {
  COrv7ObjBase* pAttacker = nullptr;
  int32_t nWeaponId = 0;
  int32_t nTemplateKind = -1;  // the weapon template's kind (1 missile, 3 gun); -1 without a template
  int32_t nWeaponKind = 0;
};

// The kill camera's choice: the action (0 impact shot, 1 to 4 look sequences, 5 labelled
// shot), the pass label and the target flags.
struct CameraImpactDecision {
  int32_t nAction = 0;
  int32_t nLabel = 0;
  uint8_t bInViewCone = 0;
  uint8_t bKeepTarget = 0;
};

// What the director reads of the rest of the game. The default answers from the objects and
// settings that exist; tests replace it.
class CameraDirectorWorld {
public:
  virtual ~CameraDirectorWorld() = default;
  virtual COrv7ObjBase* GetPlayer();
  // 3 helicopter, 4 gunner seat, 5 bomber, 6 gunship, else a jet.
  virtual int32_t GetAircraftCategory();
  virtual bool IsPilotMission();
  // The running game mode's type word (3 replay playback, 5 paused mission start).
  virtual int32_t GetGameModeType();
  // Whether a camera whose trial start answered bStarted is taken (pilot missions).
  virtual bool AcceptsTrialStart(int32_t /*nCamera*/, bool bStarted) { return bStarted; }
  virtual bool IsReplayPlayback();
  virtual bool IsOnline();
  // The player's selected weapon slot (1 special weapon) and its weapon type (0 without one).
  virtual int32_t GetSelectedWeaponSlot();
  virtual int32_t GetSelectedWeaponKind();
  virtual void SelectWeaponSlot(int32_t /*nSlot*/) {}
  // The DFM component's bits (1, 2, 4, 0x40) or -1 without a component; during replay playback
  // the recorded mode word's bits 0x20, 0x10, 0x40 and 0x400 in the same roles.
  virtual int32_t GetDfmBits();
  // The ASM component's state bits 0x20 or 0x40 (recorded mode bits 0x180 in playback).
  virtual bool IsInAsm();
  // The player's DFM-entry byte (recorded mode bit 0x800 in playback).
  virtual bool GetAsmEntryFlag();
  // The player's mode word as the replay recorded it (playback only).
  virtual uint32_t GetRecordedPlayerModeWord() { return 0; }
  // The player plane's mode word (0x10 DFM lock, 0x20, 0x40, 0x180 ASM, 0x800 DFM entry).
  virtual uint32_t GetPlayerModeWord() { return 0; }
  // Bit 0 of the bomb word of the player's DFM player component.
  virtual bool GetDfmBombBit() { return false; }
  // The running mission's number and the game rule of the game state record; whether the game
  // state asks to skip the start camera; the Dd director's start-view flag (1 cockpit).
  virtual int32_t GetMissionNumber();
  virtual int32_t GetGameRule();
  virtual bool SkipsStartCamera();
  virtual int32_t GetDdStartView();
  // The player's camera-pass point (false when there is none) and the cockpit (nView 1) or HUD
  // (2) containment distance around it.
  // The point is the pass database's cockpit pass at its neutral input placed on the player's
  // pose (false without a player or a cockpit pass).
  virtual bool GetPlayerPassPosition(zylib::Vector4* pOut);
  virtual float GetContainmentDistance(int32_t nView);
  // The player's type code (5 helicopter) and its event-shake record (elapsed time, amplitude).
  virtual int32_t GetPlayerTypeCode();
  virtual bool GetEventShake(float* pElapsed, float* pAmplitude);
  // The mission's camera events and its flight mission control's game-over step.
  virtual void CameraEventStart(uint8_t uFlag);
  virtual void CameraEventEnd();
  virtual bool HasFlightMissionControl() { return false; }
  virtual void AdvanceGameOverStep() {}
  // The view pass's pass type, and its pose for the timed-axis shake: the director-side input
  // value and the player plane's two turret values.
  virtual float GetTimedAxisInput() { return 0.5f; }
  virtual void GetTurretValues(float* pA, float* pB) { *pA = *pB = 0.0f; }
  // The size scale of a look target: 0.10151725 of its model's first bounding radius once the
  // model's mesh set is ready, else 1.
  virtual float GetTargetSizeScale(COrv7ObjBase* pTarget);
  virtual bool IsSpecialWeaponViewAvailable() { return false; }
  // The player's view-change block bit (0x20 of its camera word), target-look state, zoom and
  // sight flags, camera-flag test.
  virtual uint32_t GetPlayerCameraWord() { return 0; }
  virtual int32_t GetTargetLookState() { return 0; }
  virtual bool GetZoomFlag() { return false; }
  virtual bool GetSightFlag() { return false; }
  virtual bool TestPlayerCameraFlag() { return false; }
  virtual void TellViewMode(int32_t nMode);
  // Gunner missions: the mission's play type (5 gunship).
  virtual int32_t GetGunnerPlayType();
  // The frame's game input (the flight action map's words and look stick).
  virtual const GameInputRecord* GetInput();
  // Setting keys 900 (view choice) and 110 (camera type).
  virtual int32_t GetSetting(int32_t nKey);
  virtual void SetSetting(int32_t nKey, int32_t nValue);
  // The active pass's view class (1 cockpit interior, 2 cockpit and HUD interior, 3 outside),
  // modifier and skip permissions and blend time (negative: none).
  virtual int32_t GetPassViewClass(int32_t /*nPass*/) { return 0; }
  virtual bool PassAllowsModifiers(int32_t /*nPass*/) { return true; }
  virtual bool PassAllowsSkip(int32_t /*nPass*/) { return true; }
  virtual float GetPassBlendTime(int32_t /*nPass*/) { return -1.0f; }
  // The pass type of a pass number (-1 without a record).
  virtual int32_t GetPassType(int32_t nPass);
  // The focus views' first (0) or second (1) focus pass for the current focus, -1 when none.
  virtual int32_t GetFocusPass(int32_t /*nWhich*/) { return -1; }
  // 15-bit random value (0 to 32767).
  virtual int32_t CrtRand();
  // The cloud distance buffer reports the camera inside cloud.
  virtual bool IsCameraInCloud();
  // Player state bits (0x8 firing, 0x10 DFM, 0x180 ASM) and the gunner-view flag.
  virtual uint32_t GetPlayerStateBits() { return 0; }
  virtual bool GetGunnerViewFlag() { return false; }
  // The player's object kind: 3 player plane, 4 player helicopter, 5 player gunner.
  virtual int32_t GetPlayerObjectKind();
  // The player plane's storm test (slot 129) and disturbance switch.
  virtual bool PlaneResistsStorm() { return false; }
  virtual void SetPlaneDisturbance(bool /*bOn*/) {}
  virtual bool GetPlaneDisturbance() { return false; }
  // True when the sphere is inside the render camera set's frustum for the view.
  virtual bool IsSphereVisible(const CameraView& view, const zylib::Vector4& centre, float fRadius);
  // The damage percentage of the named object, false without one.
  virtual bool GetNamedObjectDamage(const char* pszName, float* pPercent);

  // What the sequences call on the rest of the game.
  virtual bool IsOnlineHost() { return true; }
  // The player's current target (its lock-on's main target for a player aircraft).
  virtual COrv7ObjBase* GetPlayerTarget();
  virtual COrv7ObjBase* FindNamedObject(const char* pszName);
  virtual void PlayVibration(int32_t /*nPattern*/) {}
  // An effect by id on an object; a handle (-1 none).
  virtual int32_t PlayEffect(int32_t /*nEffect*/, COrv7ObjBase* /*pObj*/) { return -1; }
  virtual void PlayMotion(COrv7ObjBase* /*pObj*/, int32_t /*nMotion*/) {}
  virtual void StartCrash(COrv7ObjBase* /*pObj*/) {}
  virtual void StartDamageMotions(COrv7ObjBase* /*pObj*/) {}
  virtual void StartStagger() {}
  virtual void ResetPlayerDisplayPart() {}
  virtual void SetHudHideFlag(uint32_t /*uFlag*/) {}
  virtual void NotifyMissionHub(int32_t /*nNotice*/) {}
  // A mission flag change recorded for the replay.
  virtual void RecordFlagChange(uint32_t /*uName*/, int32_t /*nIndex*/, int32_t /*nOld*/, int32_t /*nNew*/) {}
  // The view-effect object of the render pass and the effect generators' settings (null: none).
  virtual ::ViewEffectObject* GetViewEffect();
  virtual ::EffectGeneratorSettings* GetEffectSettings();
  // The current mission area's post-effect record by number (false without one).
  virtual bool GetAreaPostEffectRecord(int32_t /*nRecord*/, const void** /*ppData*/, size_t* /*pSize*/) {
    return false;
  }
  virtual float GetScreenAspect() { return 16.0f / 9.0f; }

  // What the HUD, weapon and round views call on the rest of the game.
  // The mission's camera part: an event of a pass started (pass number, a, b); an event ended
  // (a, b, c: c set when the view stopped before its pass ended).
  virtual void CameraEventStartForPass(int32_t /*nPass*/, int32_t /*a*/, int32_t /*b*/) {}
  virtual void CameraEventFinish(int32_t a, int32_t b, int32_t c);
  // The flag form of the event start with its two values.
  virtual void CameraEventStartFlag(uint8_t uFlag, int32_t a, int32_t b);
  // The mission's camera part hears the impact view (its pass number is the sound event).
  virtual void ImpactCameraStart(COrv7ObjBase* pTarget, int32_t nPass, bool bByPlayer);
  virtual void ImpactCameraEnd();
  virtual void MissileCameraStart(COrv7ObjBase* /*pMissile*/) {}
  // The camera-pass assign table: whether the pass has an entry, and its lead-out time before
  // the pass end (none: the camera parameter's value at 900).
  // Both read the camera-pass list of the global assign table (file 1, section 7, by pass
  // number): the entry's value 1 (an entry: not negative) and its value 3 (the lead-out).
  virtual bool HasPassAssignEntry(int32_t nPass);
  // The pass database's record of a pass number (null without one).
  virtual const CameraPassRecord* FindPass(int32_t nPass);
  virtual float GetPassLeadOut(int32_t nPass);
  // A chased missile's state (1 launching, 2 ...), flag word, type word and target position;
  // false when the object offers none.
  virtual bool GetMissileReadings(COrv7ObjBase* /*pMissile*/, int32_t* /*pState*/, uint32_t* /*pFlags*/,
                                  int32_t* /*pTypeWord*/, zylib::Vector4* /*pTarget*/) {
    return false;
  }
  // What the kill camera reads: mission rules (not versus play); the destroyed object's pass
  // label; whether it is the only marked target left, and whether any marked target is alive;
  // whether it belongs to the player's DFM target group; whether its unit is wiped out.
  virtual bool IsMissionRules();
  virtual int32_t GetObjectPassLabel(COrv7ObjBase* pObj);
  virtual bool IsOnlyMarkedTarget(COrv7ObjBase* /*pObj*/) { return false; }
  virtual bool IsAnyMarkedTargetAlive() { return true; }
  virtual bool IsInPlayerDfmGroup(COrv7ObjBase* /*pObj*/) { return false; }
  virtual bool IsUnitWipedOut(COrv7ObjBase* /*pObj*/) { return false; }
  // The player's gun locator position (slot 122), false without one.
  virtual bool GetPlayerGunPosition(zylib::Vector4* /*pOut*/) { return false; }

  // What the one-shot, gaze and bomber views call: the current mission control's waiting record
  // advanced once, its pending request consumed, the mission's gaze camera start (target, pass)
  // and end, the predicted impact point of the player's bomb (false without one).
  virtual void AdvanceMissionWaitingRecord() {}
  virtual void ConsumeMissionPendingRequest() {}
  virtual void GazeCameraStart(COrv7ObjBase* pTarget, int32_t nPass);
  virtual void GazeCameraEnd();
  virtual bool GetPredictedBombImpact(zylib::Vector4* pOut);
};

// The world a game director reads unless one is set: the one the game installs, else the camera
// library's own (null restores it). Directors made before an install keep theirs.
void SetGameDirectorWorld(CameraDirectorWorld* pWorld);

class COrv7CameraGameDirector : public COrv7CameraDirector {
public:
  static constexpr int32_t kCameraCount = 75;
  static constexpr int32_t kEventCount = 60;
  static constexpr int32_t kModifierCount = 16;
  static constexpr int32_t kSettingViewChoice = 900;
  static constexpr int32_t kSettingCameraType = 110;

  COrv7CameraGameDirector();
  ~COrv7CameraGameDirector() override;
  // The camera manager's game director while a manager exists (or the one set); else null.
  static COrv7CameraGameDirector* GetInstance();
  static void SetInstance(COrv7CameraGameDirector* pDirector);

  // The current camera's number, -1 without one.
  int32_t GetCameraNumber() const override;
  const LensBlock* GetViewParameters() const override { return &m_viewParameters; }
  void Initialize(int32_t nMode) override;
  void Finalize() override;
  void Update(float fDelta) override;
  void LateUpdate(float fDelta) override;
  // The composed view; without a camera of its own the base's (a camera set from outside, else
  // the view is left as it is).
  void GetView(CameraView* pView) const override;
  void OnEnter(COrv7CameraDirector* pPrevious) override;
  void OnLeave(COrv7CameraDirector* pNext) override;
  virtual int32_t GetPendingEventCamera();
  virtual void UpdateEventTriggers(float fDelta);

  void ClearTransitionTable();
  void RaiseEvent(int32_t nEvent);
  // The explosion shake: the effect object's poses go to the event context's explosion object,
  // at strength 1 (the second value is not read).
  void RequestExplosion(const COrv7Obj* pEffect, float fUnused);
  bool IsEventPending(int32_t nEvent) const { return nEvent >= 0 && nEvent < kEventCount && m_abEventFlags[nEvent]; }
  void SwitchCamera(int32_t nCamera, int32_t nTransitionKind, bool bForce);
  // Null: every transition 0.
  void SelectBaseCamera(const int32_t* pTransitions);
  void ResetToBaseCamera();
  COrv7CameraTransition* CreateTransition(int32_t nKind) const;
  int32_t GetViewChoice();
  void SetViewChoice(int32_t nChoice);
  bool IsViewChangeTransitionRunning() const;
  bool CurrentPassAllowsModifiers();
  bool IsSpecialWeaponViewAvailable();
  void UpdateDisplayState(int32_t nCamera, int32_t nModifierSlot);
  void WatchCameraOption();
  void ClassifyView(float fDelta);
  void CreateAuxiliaryCamera();
  // The focus pass of the focus state's shot (the first at shot 0, else the second), -1 none.
  int32_t GetFocusPass();
  // False when the time is unknown (no focus pass, or the assignment holds none).
  bool GetFocusPassBlendTime(float* pTime);
  const CameraView* GetCloneView() const { return &m_cloneView; }
  const CameraView* GetAuxiliaryView() const { return &m_auxiliaryView; }
  const CameraView& GetComposedView() const { return m_view; }

  // Gun-view timers, called by the player's gun every frame.
  void OnGunFiring(float fDelta);
  void OnGunIdle(float fDelta);

  // Table builders (row = from camera, column = event).
  void SetSwitchEntry(int32_t nFrom, int32_t nTarget, int32_t nEvent, int32_t nTransition);
  void SetSwitchEntryWithFollowUp(int32_t nFrom, int32_t nTarget, int32_t nEvent, int32_t nTransition,
                                  int32_t nFollowUp);
  void SetBaseViewEntry(int32_t nFrom, int32_t nEvent, int32_t t3, int32_t tc, int32_t th);
  void SetOverrideBaseViewEntry(int32_t nFrom, int32_t nEvent, int32_t t3, int32_t tc, int32_t th);
  void SetCallbackEntry(int32_t nFrom, int32_t nEvent, CameraEventCallback callback);
  void SetCallbackColumn(int32_t nTarget, int32_t nEvent, CameraEventCallback callback);
  // The tables of the running mission kind.
  void FillTransitionTable();
  const CameraEventEntry& GetEntry(int32_t nCamera, int32_t nEvent) const { return m_aTable[nCamera][nEvent]; }

  // 2, 3 and 4 are the close views.
  int32_t GetViewKind() const { return m_nViewKind; }
  bool IsSpecialMissionView() const { return m_bSpecialMissionView; }

  // The online result camera: result pass -1 with b, else 426; then camera event 51.
  void RequestOnlineResultCamera(bool b);
  // The event context aimed at the aircraft (bit 30 of its state word as the flag), its pass
  // label := the pass number - 281; then camera event 28.
  void RequestAircraftFocus(const COrv7ObjBase* pAircraft, int32_t nPass);
  void RequestShake(const CameraShakeRequest& request);
  void StopShake();
  void StartModifier(int32_t nSlot, const CameraShakeRequest& request, float fFade);
  void StartLoopShake(const CameraShakeRequest& request, float fWeight);
  void StopLoopShake();
  void StartFallShake();
  void StartPauseCamera(int32_t nKind);
  void StopPauseCamera();
  void StartGameOverModifier(const CameraShakeRequest& request);
  void StopGameOverModifier();
  void StartLookSequence(COrv7ObjBase* pTarget, int32_t nPass, int32_t nParameterKind, bool bFlag, bool bFlag2);
  void StartDrevakLook(const CameraPassRecord* pLookPass);
  void PlayGameOverCamera();
  // Kinds 1 to 15 focus the aircraft with their impact pass; other kinds do nothing.
  void PlayImpactCamera(int32_t nKind, COrv7ObjBase* pAircraft);
  // The focus camera of a focus offer or a mission trigger (counted in m_nFocusSequences).
  void StartFocusSequence();
  // Refused (false, debugger message) for a null name, an action outside 2 to 20 or a full list.
  bool RegisterCameraTrigger(const char* pszName, int32_t nValue, int32_t nAction, COrv7ObjBase* pObject);
  bool RegisterStadiumImpactCamera(const char* pszNameA, const char* pszNameB, int32_t nValue);
  bool RegisterAutoPilotOnFocus(const char* pszName, int32_t nValue);
  void RunCameraTriggers(const char* pszName, int32_t nFlagIndex, int32_t nOldValue, int32_t nNewValue);
  void RunCameraTriggers(uint32_t uName, int32_t nFlagIndex, int32_t nOldValue, int32_t nNewValue);
  // The kill camera of a destroyed object (pilot missions, living attacker, dead object).
  void OnObjectDestroyed(COrv7ObjBase* pObj, const CameraDestruction& destruction);
  // Whether an impact camera is shown, and how.
  bool DecideImpactCamera(COrv7ObjBase* pAttacker, COrv7ObjBase* pDestroyed, const CameraDestruction& destruction,
                          CameraImpactDecision* pOut);
  // Nearer than the kill-camera distance and inside its half-angle about the player's forward
  // axis, measured in the horizontal plane.
  bool IsTargetInViewCone(const COrv7ObjBase* pPlayer, const COrv7ObjBase* pTarget) const;
  static constexpr float kKillCameraDistance = 3000.0f;
  static constexpr float kKillCameraHalfAngle = 30.0f;  // degrees
  void FocusPlayerTarget(int32_t nKind);
  void StartHeliTriggerCamera();
  void PlayWindSequence();
  int32_t GetWeaponViewKind();
  static bool IsGunshipSightCamera(int32_t nCamera) { return nCamera >= 71 && nCamera <= 74; }
  void SelectViewByMission(int32_t nKind);
  void UpdatePostEffects();
  void RestorePostEffects();
  // The effect handles that action 15 keeps for the mission.
  int32_t m_anMissionEffects[2] = {-1, -1};
  // The saved view-effect block and words, and the override byte.
  uint8_t m_abSavedEffectBlock[76] = {};
  uint32_t m_auSavedEffectWords[2] = {};
  uint8_t m_bPostEffectOverride = 0;

  CameraDirectorWorld* World() const { return m_pWorld; }
  void SetWorld(CameraDirectorWorld* pWorld);
  COrv7CameraGame* GetCurrentCamera() const { return m_pCamera; }
  COrv7CameraModifier* GetModifier(int32_t nSlot) const {
    return nSlot >= 0 && nSlot < kModifierCount ? m_apModifiers[nSlot] : nullptr;
  }
  COrv7CameraTransition* GetTransition() const { return m_pTransition; }

  // Raises seen (a log of the last 16; tests read it).
  static constexpr int32_t kRaisedEventCapacity = 16;
  int32_t m_anRaisedEvents[kRaisedEventCapacity] = {};
  int32_t m_nRaisedEvents = 0;

  zylib::Vector4 m_vCameraToPlayer = {0.0f, 0.0f, 0.0f, 0.0f};
  COrv7CameraModifier* m_apModifiers[kModifierCount] = {};
  CameraEventEntry m_aTable[kCameraCount][kEventCount];
  int32_t m_nFollowUpEvent = -1;
  COrv7CameraTransition* m_pTransition = nullptr;
  COrv7CameraTransition* m_pRetiredTransition = nullptr;
  float m_fRetiredTimer = 0.0f;
  float m_fDelayedSwitchTimer = 0.0f;
  float m_fHudHoldTimer = 0.0f;
  float m_fGunFiringTime = 0.0f;
  float m_fGunHoldTime = 0.0f;
  COrv7Camera_Clone* m_pBlendCamera = nullptr;
  COrv7CameraGame* m_pCamera = nullptr;
  COrv7CameraGame* m_pAuxiliaryCamera = nullptr;
  COrv7CameraIF* m_pCloneCamera = nullptr;
  CameraView m_view;
  CameraView m_auxiliaryView;
  CameraView m_cloneView;
  CameraView m_rawView;
  uint8_t m_abEventFlags[kEventCount] = {};
  float m_afShakeOffset[2] = {0.0f, 0.0f};
  zylib::Vector4 m_vLookPoint = {0.0f, 0.0f, 0.0f, 1.0f};
  zylib::Vector4 m_vLastCameraPosition = {0.0f, 0.0f, 0.0f, 1.0f};
  CameraFocus m_focus;
  CameraEventContext m_eventContext;
  COrv7CameraFollowSet m_followSet;
  CameraLineOfSight m_lineOfSight;
  CameraDirectorPassValues m_passValues;
  uint8_t m_bSwitchRefused = 0;
  uint8_t m_bFreeLookAllowed = 0;
  uint8_t m_bFreeLookActive = 0;
  int32_t m_nLastPostEffectCamera = -1;
  LensBlock m_viewParameters;
  int32_t m_nLastCameraOption = 0;
  float m_fNearest = 3.4028235e38f;
  int32_t m_nSavedViewChoice = 0;
  uint8_t m_bSkipNextInitialize = 0;
  uint8_t m_bForceCockpitOnce = 0;
  uint8_t m_bViewKindCockpitMark = 0;
  bool m_bSpecialMissionView = false;
  // Whether a shot of the player at the target starts the finishing-shot view. The view is not
  // built: the answer is the stored acceptance (false unless set).
  bool CheckFinishingShot(COrv7ObjBase* /*pPlayer*/, COrv7ObjBase* /*pTarget*/, const void* /*pTemplate*/,
                          int32_t* pOut) {
    if (pOut) *pOut = 0;
    return m_bAcceptsFinishingShot;
  }
  bool m_bAcceptsFinishingShot = false;
  // What the game-replay director reads and writes of this director. The in-mission director
  // does not use them yet: the landing type is not handed to the views, the zoom value scales
  // nothing, and the camera starts, default-view selections, record starts and named-pass
  // triggers are counted and kept (see the pending services).
  int32_t m_nLandingType = 0;
  uint8_t m_bZoomFollow = 0;
  float m_fZoomValue = 1.0f;
  uint8_t m_bSequenceIdle = 1;
  int32_t m_nEventWord = 0;
  uint8_t m_bAutoReturn = 0;
  uint8_t m_bEventLatch = 0;
  uint8_t m_bFocusHold = 0;
  float m_fInFlightTimer = 0.0f;
  float m_fInFlightLimit = 3.4028235e38f;
  float m_fOnGroundTimer = 0.0f;
  // Adds dt to the in-flight timer; event 16 once it passes the limit.
  void StepInFlightTimer(float fDelta);
  // Counts the on-ground timer down; event 17 once it drops below 0.
  void StepOnGroundTimer(float fDelta);
  void StartCameraRequest(int32_t nCamera, int32_t nParameter, int32_t nFlag, int32_t nExtra, const void* pRecord);
  void SelectDefaultView();
  void StartEventRecord(const void* pRecord60);
  void TriggerNamedPass(const char* pszName, int32_t nValue, float fTime, int32_t nKind);
  int32_t m_nCameraRequests = 0;
  int32_t m_nLastRequestedCamera = -1;
  int32_t m_nLastRequestParameter = 0;
  int32_t m_nDefaultViewSelections = 0;
  int32_t m_nStartedRecords = 0;
  int32_t m_nNamedPassTriggers = 0;
  // The director trace records this director's Finalize and destruction (not an embedded one's).
  bool m_bTraced = true;
  // Counters the manager and framework tests read.
  int32_t m_nInitializes = 0;
  int32_t m_nUpdates = 0;
  int32_t m_nLateUpdates = 0;
  int32_t m_nFocusSequences = 0;

private:
  void ReleaseOwned();
  void ProcessEvent();
  void ApplyModifiers(float fDelta);
  void ComputeShakeOffset(const CameraView& before);
  void ResetViewParameters();
  const CameraView& ManagerView() const;
  bool IsPassInterior(int32_t nPass, int32_t nChoice);
  // A cockpit or HUD result holds while the camera lies within that view's containment distance
  // of the player's camera-pass point, or while the player is out of play (not on 49 or 50).
  bool IsInsideViewContainment(int32_t nView, const COrv7ObjBase* pPlayer, int32_t nCamera);

  CameraDirectorWorld* m_pWorld;
};

// The mission flags' change hook: the game director's camera triggers of the flag (nothing
// without a director).
void RunDirectorCameraTriggers(uint32_t uName, int32_t nFlagIndex, int32_t nOldValue, int32_t nNewValue);

}  // namespace ORV
