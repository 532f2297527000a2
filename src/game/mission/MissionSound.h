// The mission's sound glue: the per-frame step (alert tones, music hooks, the listener), the pause
// and stop handling over the sound manager's pause reasons and the task list, and the fixed cues of
// mission events, the HUD, objects and scripts. The older static entry points below count what the
// HUD and objects ask for.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "core/math/Matrix.h"
#include "core/math/Vector.h"
#include "sound/PlayerSound.h"
#include "sound/ScriptSound.h"
#include "sound/SoundPlayer.h"
#include "sound/TaskObject.h"

// What the mission sound reads of the game above the mission library; the game installs them.
// Missing hooks read as none (no warning, no camera, no threat, offline, phase 0).
struct SMissionSoundHooks {
  bool (*pfnIsWarningShown)(int32_t nWarning) = nullptr;
  // The active camera's world position and rotation (rows: right, up, forward).
  bool (*pfnGetCamera)(zylib::Vector4* pPosition, zylib::Matrix44* pRotation) = nullptr;
  // The closeness value of the player aircraft's tracked threat, below 0 when there is none.
  float (*pfnGetThreatCloseness)() = nullptr;
  bool (*pfnIsOnlinePlay)() = nullptr;
  void (*pfnRecordSoundEvent)(int32_t nId, int32_t nValue) = nullptr;
  // The mission manager's bit 0, its phase number, the hearing range and the debris counters.
  bool (*pfnIsManagerHeld)() = nullptr;
  int32_t (*pfnGetPhase)() = nullptr;
  float (*pfnGetHearingRange)() = nullptr;
  void (*pfnClearDebrisCounters)() = nullptr;
  // The current mission's sound field (-1 without a mission) and the player's aircraft category
  // (the switched player's while the switch is active).
  int32_t (*pfnGetMissionSoundField)() = nullptr;
  int32_t (*pfnGetPlayerAircraftCategory)() = nullptr;
  // The player's and the camera's readings the player sound set takes each frame; false (the set
  // hears no player) without a player aircraft.
  bool (*pfnGetPlayerSoundInput)(SPlayerSoundInput* pOut) = nullptr;
  // The current mission's name for its music (null without a mission).
  const char* (*pfnGetMissionName)() = nullptr;
};

// An object as the event sounds read it (resolved from its handle by the caller).
struct SMissionSoundObject {
  int32_t nKind = 0;
  int32_t nClass = 0;
  uint32_t uFlags = 0;
  zylib::Vector4 position{};
  // Bit 0 aircraft, bit 1 ground.
  uint32_t uState = 0;
};

class COrv7MissionSound : public COrv7ScriptSound {
public:
  // Tone handles in their order.
  enum : int32_t {
    kToneLock, kToneAlert, kToneHud1, kToneHud2, kToneHud3, kToneRadar, kToneEvent, kToneGuarded,
    kToneWarning1, kToneWarning2, kTonePhase, kTonePause, kToneSpecial, kToneSlot7, kTones
  };
  enum : uint32_t { kPause2 = 2, kPause4 = 4, kPause8 = 8 };
  // The flag sounds are the script sound entries.
  using FlagSound = COrv7ScriptSoundEntry;

  // The mission's one instance (the mission manager's).
  static COrv7MissionSound& Get();
  static void SetHooks(const SMissionSoundHooks& hooks);
  static const SMissionSoundHooks& GetHooks();

  // Mission start: the director resumes at offsets; every task goes at once.
  void Reset();
  // A restart's reset: Reset, then with bFull every voice stops, the music stops, the mission's
  // sound is set up again and the player sound set replaced and started; in both forms the quiet
  // flag, the event state and the last event (-1) are cleared.
  void Reset(bool bFull);
  // After a replay: the start flag set, the full reset, a started player sound, the director's
  // resume at offsets.
  void ResetAndResume();
  // After a retry: the full reset, a started player sound; the director resumes unless the start
  // flag is set.
  void ResetAfterRetry();
  int32_t m_nFullResets = 0;
  uint8_t m_bStartFlag = 0;
  // The mission-update sound flag the mission script sets (0 from the mission's reset; a
  // restart's reset keeps it).
  void SetMissionUpdateSound(bool bOn) { m_bMissionUpdateSound = bOn ? 1 : 0; }
  bool IsMissionUpdateSound() const { return m_bMissionUpdateSound != 0; }
  uint8_t m_bMissionUpdateSound = 0;
  void Update();
  void UpdateAlerts();
  void UpdateMusicHooks();
  void SetMenuPause(bool bOn);
  void SetEventPause2(int32_t nState);
  void SetEventPause4(int32_t nState);
  void SetEventPause8(int32_t nState);
  void StopTones();
  void StopAll();
  void StopEverything();
  void Freeze();
  void Halt();
  // The emergency landing's sound object: made and kept by its task serial (replay sound event
  // 8); its crash voices; its end (the player set's engine fades over 7 s, music event 35,
  // replay sound event 9).
  void StartEmergencyLanding();
  void StartEmergencyCrash();
  void EndEmergencyLanding();
  const COrv7TaskRef& GetEmergencyLanding() const { return m_emergencyLanding; }
  // A respawn's stop: the tones and the player's set stop, the tasks of keys 2 and 4 (the loops) go.
  void ClearSounds();
  // The player sound set stopped and deleted; every task goes.
  void DropPlayerSounds();
  bool IsRunning() const { return !m_bStopped; }
  bool IsAlertActive() const { return m_bAlertActive == 1 || m_nSlot7Phase > 1; }

  void SetAlert(int32_t nKind, bool bStrong);
  // A replay's stop (its start and every seek): every voice and task stops as in StopAll, but the
  // mission sound runs on (the listener follows the replay's camera) and the player's set starts
  // again.
  void StopForReplay();
  // A replay's sound cue: the operation of the recorded code (2 to 9) again, with its argument
  // for codes 3, 4 and 7.
  void PlayRecordedCue(int32_t nCode, int32_t nArgument);
  void StopAlert();
  void LockTone(int32_t n);
  // The HUD tone channels; with bRecord a running recording takes the tone's replay record.
  void HudTone1(int32_t nKind, bool bRecord = true);
  void HudTone2(int32_t nKind, bool bRecord = true);
  void HudTone3(int32_t nKind, bool bRecord = true);
  void RadarTone(bool bOn);

  void OnEvent11();
  void OnEvent37();
  // A single cue of a bank (cue 11 of bank 1 with its replay record, as OnEvent11).
  void PlayCue(int32_t nBank, int32_t nCue);
  void OnEventTone();
  void SetBurnerFlag() { m_bBurner = 1; }
  void OnKind48(int32_t nKind);
  void OnEvent80();
  void OnGuardedTone();
  void OnEvent27();
  void OnPhaseToneStart(int32_t a, int32_t b);
  void OnPhaseToneEnd();
  void OnSpecialTone();
  void OnSpecialToneEnd();
  void ClearTimeScale() { m_bTimeScale = 0; }
  void OnBelowPlayerSound(const zylib::Vector4& player);
  void OnFlag(uint32_t uNameHash, int32_t nKey);
  void AddFlagSound(const FlagSound& f) { m_entries.push_back(f); }
  void OnPlayerSwitch(int32_t nSlot);
  void OnHit(const SMissionSoundObject& aircraft);
  void OnTargetHit(const SMissionSoundObject& target, const SMissionSoundObject& aircraft, int32_t nHitCode);
  // An object's own sound by its class; a flak burst (class 17) and, once the burner flag is set,
  // a kind-15 object's burner (the object's sound handle) are sound tasks of their own.
  void OnObjectEvent(const SMissionSoundObject& o, uint32_t uObjectHandle = 0);
  void OnObjectDestroyed(const SMissionSoundObject& o);
  void OnObjectDestroyed2(const SMissionSoundObject& o);
  void OnAircraftEvent(const SMissionSoundObject& o, uint32_t uFlags);
  // A physics event at the object: cue 8 of bank 1 there while the player set's time-scale step
  // saw the timer scaling.
  void OnPhysicsEvent(const zylib::Vector4& position);

  // The mission's sound kind and the sound bank resource to load: field 2, 3, 4 give kinds 1, 2,
  // 3 with resources 31, 24, 38; anything else kind 0 and 19.
  static int32_t SoundKindOfField(int32_t nField, int32_t* pnKind);
  int32_t SelectMissionSoundKind();
  // The player sound's class of an aircraft category: 3 heli, 4 heli gunner, 5 bomber, 6 gunship,
  // else plane.
  static COrv7PlayerSoundBase* MakePlayerSound(int32_t nCategory);
  // Makes the player sound unless there is one.
  void CreatePlayerSound();
  void RestartPlayerSound();
  // The end of an in-mission cut-scene (its start stopped every sound with StopAll): the mission
  // sound runs again and the player sound set is made anew and started; the music comes back with
  // the next objective start.
  void RestartSounds();
  void DeletePlayerSound();
  // The local player's aircraft change: the player set stops every voice (it starts again with the
  // next objective start or restart).
  void OnAircraftChange() {
    if (m_pPlayerSound) m_pPlayerSound->StopAll();
  }
  // The player shot down: its set sounds on while the wreck falls; when the wreck leaves play its
  // engine stops (over kWreckEngineFadeMs).
  void OnPlayerDestroyed() { m_bPlayerDown = 1; }
  bool IsPlayerDown() const { return m_bPlayerDown != 0; }
  static constexpr int32_t kWreckEngineFadeMs = 300;
  // The game framework's "MissionSound" step: the sound kind, the player sound set, and the
  // storm's sound when its object exists.
  void SetupMissionSound();
  int32_t m_nStormSounds = 0;
  // The frame's readings into the player sound set (none without the hook or a player).
  void FeedPlayerSound();
  COrv7PlayerSoundBase* GetPlayerSound() const { return m_pPlayerSound.get(); }
  // The objective's music; the mission's sounds start (quiet no more).
  void OnObjectiveStart(const char* pszMission, int32_t nObjective);
  // The same for the current mission (its name through the game's hook).
  void OnObjectiveStart(int32_t nObjective) {
    OnObjectiveStart(GetHooks().pfnGetMissionName ? GetHooks().pfnGetMissionName() : nullptr, nObjective);
  }
  // A destroyed object's cue by the sound kind's table (-1 none); kinds 2 and 3 have their own.
  static int32_t DestructionCue(int32_t nSoundKind, const SMissionSoundObject& o, int32_t nPlayerCategory);
  void PlayObjectDestroyed(const SMissionSoundObject& o);
  // A destroyed aircraft (state bit 0) gets the debris sound of its broken-up model, found
  // through the sound world's object handle; nothing while quiet or for an object without
  // destruction sound. True when the debris sound was made.
  bool PlayAircraftDestroyed(const SMissionSoundObject& o, uint32_t uObjectHandle);
  int32_t m_nDebrisSounds = 0;
  void PlayExplosion(const SMissionSoundObject& o, int32_t nVariant);
  // True when the event passes the object on to the player sound.
  bool OnSoundEvent(bool bFlag, const SMissionSoundObject* pObject, int32_t nEvent, bool bFlag2);
  // Positioned cues played within the hearing range (bank 2), the last kMaxCues kept.
  struct PlayedCue {
    int32_t nBank;
    int32_t nCue;
  };
  static constexpr size_t kMaxCues = 64;
  std::vector<PlayedCue> m_played;
  int32_t m_nSoundKind = 0;
  uint8_t m_bQuiet = 1;
  int32_t m_nLastEvent = -1;
  int32_t m_nEventState = 0;
  // The last numbered music entry played (the sound director's music event).
  int32_t m_nMusicEntry = -1;
  void PlayMusicEntry(int32_t nEntry);
  std::unique_ptr<COrv7PlayerSoundBase> m_pPlayerSound;
  int32_t m_nPlayerCategory = -1;
  uint8_t m_bPlayerDown = 0;

  // The mission script's sounds: bank 0..3 are bank slots 0, 1, 2 and 11.
  void ScriptPlaySound(int32_t nBank, const char* pszName);
  void ScriptPlaySound3D(int32_t nBank, const char* pszName, float x, float y, float z, float fDistance);
  void ScriptPlayStream3D(const char* pszName, float x, float y, float z, float fDistance);

  COrv7SoundHandle m_aTones[kTones];
  COrv7TaskRef m_emergencyLanding;
  uint8_t m_bStopped = 0;
  uint8_t m_bEventSoundGate = 0;
  uint8_t m_bHudTonesOff = 0;
  uint8_t m_bMenuPause = 0;
  uint32_t m_uPauseBits = 0;
  uint8_t m_bStayPaused = 0;
  // Whether event pause 2 paused reason 0 (its resume then resumes it).
  uint8_t m_bPause2Whole = 0;
  int32_t m_nAlertKind = 0;
  float m_fAlertTimer = 0.0f;
  int32_t m_nSlot7Phase = 0;
  uint8_t m_bPhaseTone = 0;
  uint8_t m_bBurner = 0;
  int32_t m_nLastMusicFlag = 0;
  int32_t m_nPlayerSlot = 0;
  uint8_t m_bTimeScale = 0;
  uint8_t m_bMarker = 0;
  uint8_t m_bAlertActive = 0;

  // A shot of the player's weapon of a sound kind: the guns (3, 4, 10) and the second gun (18)
  // play through the player sound set.
  void OnWeaponFired(int32_t nSoundKind);
  // The lock-on tone: kind 0 stops, 1 locking, 2 locked (special: the special weapon's cues), 4
  // the multiple lock; it plays as the alert of that kind (the alert tone of bank slot 1); other
  // kinds do nothing. Recorded: the request count and the last kind and cue.
  static void PlayLockTone(int32_t nKind, bool bSpecial) {
    ++s_nLockToneRequests;
    s_nLockToneKind = nKind;
    s_nLockToneCue = LockToneCue(nKind, bSpecial);
    if (nKind == 0 || s_nLockToneCue >= 0) Get().SetAlert(nKind, bSpecial);
  }
  static void StopLockTone() { PlayLockTone(0, false); }
  // The player index of a switch between two aircraft (0 or 1): stored when it changes, the
  // changes counted, and the player's bank slots swapped.
  static void SetActivePlayer(int32_t nIndex) {
    if (nIndex == s_nActivePlayer) return;
    s_nActivePlayer = nIndex;
    ++s_nActivePlayerChanges;
    Get().OnPlayerSwitch(nIndex);
  }
  static inline int32_t s_nActivePlayer = 0;
  static inline int32_t s_nActivePlayerChanges = 0;
  // The bump cue of a helicopter touching something while it manoeuvres (counted): cue 9 of bank
  // slot 3 into the alert handle, not while the HUD tones are off nor while the alert handle's
  // cue has played 200 ms or less.
  static void PlayBumpCue() {
    ++s_nBumpCues;
    Get().Bump();
  }
  void Bump();
  // Cue of a lock tone: 1 -> 16 (20 special), 2 -> 15 (19 special), 4 -> 25, else none (-1).
  static int32_t LockToneCue(int32_t nKind, bool bSpecial) {
    if (nKind == 1) return bSpecial ? 20 : 16;
    if (nKind == 2) return bSpecial ? 19 : 15;
    return nKind == 4 ? 25 : -1;
  }
  // A cue the mission script asks for, at volume 100: bank 0 common, 1 game, 2 mission, 3
  // jingle; placed at the position only when it is finite; a nonzero last value becomes the
  // voice's parameter 0. Recorded: the count and the last request.
  struct ScriptCue {
    int32_t nBank;
    uint32_t uCue;
    bool bStream;
    bool bPlaced;
    float afPosition[3];
    int32_t nParameter;
    const char* pszName;  // the cue's name (null: only counted)
  };
  static void PlayScriptCue(const ScriptCue& cue) {
    ++s_nScriptCues;
    s_lastScriptCue = cue;
    if (cue.pszName) Get().PlayNamedScriptCue(cue);
  }
  void PlayNamedScriptCue(const ScriptCue& cue);
  static inline int32_t s_nScriptCues = 0;
  static inline ScriptCue s_lastScriptCue = {};
  // The DFM tone (0 looped entry cue, 1 and 2 one-shot cues, 3 stop only), the ASM tone (0 looped,
  // 1 one-shot, 2 stop only) and the warning tone (2 escape cue; 5, 3, 4 lock-warning levels 0, 2,
  // 3). Each stops its channel first. Recorded: calls per kind.
  // The HUD's DFM, warning and ASM tones, asked every frame while their state holds: counted by
  // kind and played on the mission's HUD tone channels (HudTone1, HudTone2, HudTone3: each stops
  // its channel first), without replay records.
  static void PlayDfmTone(int32_t nKind) {
    Count(s_anDfmTones, nKind);
    Get().HudTone1(nKind, false);
  }
  static void PlayAsmTone(int32_t nKind) {
    Count(s_anAsmTones, nKind);
    Get().HudTone3(nKind, false);
  }
  static void PlayWarningTone(int32_t nKind) {
    Count(s_anWarningTones, nKind);
    s_nLastWarningTone = nKind;
    Get().HudTone2(nKind, false);
  }
  static void ClearToneCounts() {
    for (int32_t& n : s_anDfmTones) n = 0;
    for (int32_t& n : s_anAsmTones) n = 0;
    for (int32_t& n : s_anWarningTones) n = 0;
    s_nLastWarningTone = -1;
  }
  static inline int32_t s_anDfmTones[8] = {};
  static inline int32_t s_anAsmTones[8] = {};
  static inline int32_t s_anWarningTones[8] = {};
  static inline int32_t s_nLastWarningTone = -1;
  static inline int32_t s_nLockToneRequests = 0;
  static inline int32_t s_nBumpCues = 0;
  static inline int32_t s_nLockToneKind = 0;
  static inline int32_t s_nLockToneCue = -1;

private:
  static void Count(int32_t* pCounts, int32_t nKind) {
    if (nKind >= 0 && nKind < 8) ++pCounts[nKind];
  }
};
