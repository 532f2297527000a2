/*
 * Turns mission events, warnings, script calls and pauses into calls on the sound manager, on the
 * sound director for music and on a task list of longer-lived sounds. One shared object holds the
 * state, and its Update feeds the player's sound set, then refreshes alerts, music hooks and the
 * listener. Facts about the game come in through hooks, each tested for null before use. Menu
 * pause, event pause bits and the stopped flag are separate states that each hold Update back, so
 * ending one must respect the others. Rebuilding the player's set comes after a reset, which stops
 * tones and kills tasks.
 */
#include "game/mission/MissionSound.h"

#include "sound/DebrisSound.h"
#include "sound/ArmsSound.h"
#include "sound/ObjSound.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "core/Clock.h"
#include "core/StepDelta.h"
#include "game/mission/PlayMode.h"
#include "sound/PlayerSound.h"
#include "sound/Sound.h"
#include "sound/SoundDirector.h"
#include "sound/SoundParams.h"
#include "sound/SoundUtil.h"
#include "sound/StormSound.h"

namespace {
SMissionSoundHooks g_hooks;
constexpr int32_t kTonePriority = 0x7FFF;
constexpr int32_t kOneShotPriority = 100;
// Bank slots of the script's bank numbers.
constexpr int32_t kScriptBanks[4] = {0, 1, 2, 11};
constexpr float kNear = 150.0f;

COrv7Sound* S() { return GetSoundManager(); }
COrv7TaskList* Tasks() { return COrv7TaskList::Get(0); }
void TasksPaused(bool b) {
  if (COrv7TaskList* l = Tasks()) l->SetPaused(b);
}
bool Held() { return g_hooks.pfnIsManagerHeld && g_hooks.pfnIsManagerHeld(); }
void Record(int32_t nId, int32_t nValue) {
  if (g_hooks.pfnRecordSoundEvent) g_hooks.pfnRecordSoundEvent(nId, nValue);
}
void OneShot(int32_t nSlot, int32_t nCue) {
  if (COrv7Sound* s = S()) s->PlayOneShot(nSlot, nCue, kOneShotPriority);
}
// The caller keeps the handle, so the tone can be stopped or queried later; a one-shot leaves
// nothing to hold.
void Tone(COrv7SoundHandle& h, int32_t nSlot, int32_t nCue) {
  if (COrv7Sound* s = S()) s->Play(&h, static_cast<uint32_t>(nSlot), nCue, kTonePriority);
}
// The local handle is released at once, so nothing here can move or stop the sound after it has
// started.
void Positioned(int32_t nSlot, int32_t nCue, const zylib::Vector4& at) {
  COrv7Sound* s = S();
  if (!s) return;
  COrv7SoundHandle h;
  s->PlayAt(&h, static_cast<uint32_t>(nSlot), nCue, &at, kTonePriority);
  h.Release();
}
zylib::Vector4 Above(const zylib::Vector4& v, float fUp) { return zylib::Vector4{v.x, v.y + fUp, v.z, v.w}; }
bool Finite3(float x, float y, float z) { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }
bool Offline() { return !COrv7PlayMode::IsOnline(); }
}  // namespace

COrv7MissionSound& COrv7MissionSound::Get() {
  static COrv7MissionSound s;
  return s;
}
void COrv7MissionSound::SetHooks(const SMissionSoundHooks& hooks) { g_hooks = hooks; }
const SMissionSoundHooks& COrv7MissionSound::GetHooks() { return g_hooks; }

void COrv7MissionSound::Reset() {
  // The player's set is only told to stop; the object itself survives this reset and is replaced
  // in RestartPlayerSound.
  StopTones();
  m_bStopped = m_bMenuPause = m_bStayPaused = m_bPause2Whole = 0;
  m_uPauseBits = 0;
  m_nAlertKind = 0;
  m_fAlertTimer = 0.0f;
  m_nSlot7Phase = 0;
  m_bAlertActive = m_bTimeScale = m_bMarker = m_bPhaseTone = m_bBurner = 0;
  m_nLastMusicFlag = 0;
  m_bStartFlag = 0;
  m_bPlayerDown = 0;
  m_bMissionUpdateSound = 0;
  Clear();
  // Variant 1 while the player's set is the helicopter's.
  SetExplosionFragmentHooks({[] { return Get().IsRunning(); },
                             [] {
                               const COrv7PlayerSoundBase* p = Get().GetPlayerSound();
                               return p && p->GetClass() == COrv7PlayerSoundBase::kHeli ? 1 : 0;
                             }});
  COrv7SoundDirector::GetInstance().m_bResumeAtOffset = 1;
  if (COrv7TaskList* l = Tasks()) {
    l->KillAll();
    l->Sweep();
  }
}

void COrv7MissionSound::Reset(bool bFull) {
  // The plain Reset clears both flags, yet callers such as ResetAndResume set m_bStartFlag just
  // before coming here, so the values are carried across.
  const uint8_t bStart = m_bStartFlag, bUpdateSound = m_bMissionUpdateSound;
  Reset();
  m_bStartFlag = bStart;
  m_bMissionUpdateSound = bUpdateSound;
  if (bFull) {
    ++m_nFullResets;
    // Everything is silenced before the rebuild; the other way round, the stop calls would cut off
    // the sounds just started.
    if (COrv7Sound* s = S()) s->StopAll();
    COrv7SoundDirector::GetInstance().StopAll();
    // This may create the storm's task, so it has to follow Reset, which kills all tasks. It keeps
    // an existing player set, and the restart after it is what replaces that set with one for the
    // current category.
    SetupMissionSound();
    RestartPlayerSound();
  }
  m_bQuiet = 0;
  m_nEventState = 0;
  m_nLastEvent = -1;
}

void COrv7MissionSound::ResetAndResume() {
  m_bStartFlag = 1;
  Reset(true);
  m_bQuiet = 0;
  COrv7SoundDirector::GetInstance().m_bResumeAtOffset = 1;
}

void COrv7MissionSound::ResetAfterRetry() {
  Reset(true);
  m_bQuiet = 0;
  // Reset(true) preserves m_bStartFlag, so the value tested is the one from before the retry.
  // While it is set, the music is left for others to resume.
  if (!m_bStartFlag) COrv7SoundDirector::GetInstance().ResumeMusic();
}

// Frame.

void COrv7MissionSound::Update() {
  // StopAll, Halt, Freeze and the reason 8 pause set m_bStopped; Reset, StopForReplay and
  // RestartSounds clear it.
  if (m_bStopped || m_bMenuPause || m_uPauseBits != 0) return;
  if (m_pPlayerSound) {
    // The input goes in before the set's own update, so that the update works with current values
    // rather than those of the previous call.
    FeedPlayerSound();
    m_pPlayerSound->Update();
  }
  UpdateAlerts();
  UpdateMusicHooks();
  zylib::Vector4 position{};
  zylib::Matrix44 rotation{};
  if (COrv7Sound* s = S(); s && g_hooks.pfnGetCamera && g_hooks.pfnGetCamera(&position, &rotation))
    s->SetListenerTransform(position, rotation);
  COrv7SoundDirector::GetInstance().UpdateObjectiveFlag();
  if (g_hooks.pfnClearDebrisCounters) g_hooks.pfnClearDebrisCounters();
}

void COrv7MissionSound::UpdateAlerts() {
  struct Loop {
    int32_t nWarning, nTone, nCue;
  };
  // Each loop is restarted whenever it is found silent while its warning shows, so a cue that runs
  // out begins again; it stops as soon as the warning goes.
  for (const Loop& l : {Loop{5, kToneWarning1, 33}, Loop{4, kToneWarning2, 32}}) {
    COrv7SoundHandle& h = m_aTones[l.nTone];
    if (g_hooks.pfnIsWarningShown && g_hooks.pfnIsWarningShown(l.nWarning)) {
      if (!h.IsPlaying()) Tone(h, 1, l.nCue);
    } else {
      h.Stop(0);
    }
  }
  // A timer near zero is the signal to beep. The timer then grows by the step until it reaches the
  // interval and returns to zero, which makes the next call beep again. With a negative closeness
  // it just runs on, and no repeat follows.
  if (m_nAlertKind == 3) {
    if (m_fAlertTimer < 0.001f) Tone(m_aTones[kToneAlert], 1, 48);
    m_fAlertTimer += ORV::GetStepDelta();
    const float c0 = g_hooks.pfnGetThreatCloseness ? g_hooks.pfnGetThreatCloseness() : -1.0f;
    if (c0 >= 0.0f) {
      // The factor 0.0125 is 1/80, so a closeness of 80 gives the minimum interval and the floor
      // of 0.2 nearly the maximum. With limits of 0.1 and 1.1, a closeness of 40 gives 0.5 * 1.0 +
      // 0.1 = 0.6.
      const float c = c0 < 0.2f ? 0.2f : (c0 > 80.0f ? 80.0f : c0);
      const COrv7SoundParams* p = GetSoundParams();
      const float fMin = p ? p->GetAlertMinInterval() : 0.0f, fMax = p ? p->GetAlertMaxInterval() : 0.0f;
      if (m_fAlertTimer >= (1.0f - c * 0.0125f) * (fMax - fMin) + fMin) m_fAlertTimer = 0.0f;
    }
  }
  // Moving the phase from 1 to 2 makes this happen once. FeedPlayerSound later hands m_bTimeScale
  // to the player's set.
  if (m_nSlot7Phase == 1 && ORV::CGlobalTimer::GetInstance().m_abScaled[0]) {
    Tone(m_aTones[kToneSlot7], 7, 0);
    m_nSlot7Phase = 2;
    m_bTimeScale = 1;
  }
}

void COrv7MissionSound::UpdateMusicHooks() {
  COrv7SoundDirector& d = COrv7SoundDirector::GetInstance();
  const int32_t nPhase = g_hooks.pfnGetPhase ? g_hooks.pfnGetPhase() : 0;
  const COrv7MusicTable::Entry* e = d.GetLastEntry();
  const SSoundDirectorHooks& dh = GetSoundDirectorHooks();
  // The flag counts only while the last music entry is of kind 2 and its value is the phase plus
  // one: in phase 4, the entry must hold 5.
  if (e && e->nKind == 2 && e->nValue == nPhase + 1 && dh.pfnGetMissionFlag) {
    const int32_t n = dh.pfnGetMissionFlag("00_flag_BGM_change_01");
    // Comparing with the last value raises the music event once per change, not on every update
    // while the flag stays the same.
    if (n != m_nLastMusicFlag) {
      m_nLastMusicFlag = n;
      if (n == 1) d.OnMusicEvent(0);
      else if (n == 2) d.OnMusicEvent(1);
    }
  }
  const ORV::CGlobalTimer& t = ORV::CGlobalTimer::GetInstance();
  // Outside director states 6 and 8, or at normal speed, the control is written back to 1, so that
  // an earlier slowdown does not linger on the main track.
  const bool bScaled = (d.GetState() == 6 || d.GetState() == 8) && t.m_abScaled[0];
  d.SetMainTrackAisac(bScaled ? t.m_afTimeScale[0] : 1.0f);
}

// Pauses.

void COrv7MissionSound::SetMenuPause(bool bOn) {
  m_bMenuPause = bOn ? 1 : 0;
  COrv7Sound* s = S();
  if (bOn) {
    if (s) s->Pause(0);
    TasksPaused(true);
    return;
  }
  // The menu flag is already cleared at this point; a held manager only keeps the sound itself
  // from resuming.
  if (Held()) return;
  // An event pause outlives the menu, so closing the menu brings back no more than that pause
  // allows, and the tasks stay paused.
  if (m_uPauseBits != 0) {
    // Bit 2 keeps everything paused; bit 4 resumes both stream pools, bit 8 the mono pool.
    if (!(m_uPauseBits & kPause2) && s) {
      if (m_uPauseBits & kPause4) s->ResumeStreams();
      else if (m_uPauseBits & kPause8) s->ResumeMonoPool();
    }
    return;
  }
  if (s) s->Resume(0);
  // Freeze sets m_bStayPaused, and after it closing a menu resumes the sound manager but not the
  // tasks.
  if (!m_bStayPaused) TasksPaused(false);
  COrv7SoundVolume::ApplySettings();
}

void COrv7MissionSound::SetEventPause2(int32_t nState) {
  COrv7Sound* s = S();
  if (nState != 0) {
    const bool bWhole = Offline() || (g_hooks.pfnIsOnlinePlay && g_hooks.pfnIsOnlinePlay());
    if (bWhole) {
      // Values other than 1 pause the same way but leave bit 2 clear.
      if (nState == 1) m_uPauseBits |= kPause2;
      else m_uPauseBits &= ~kPause2;
      // Remembers that everything was paused, so that the end of the pause resumes everything even
      // when play is online by then.
      m_bPause2Whole = 1;
      if (s) s->Pause(0);
      TasksPaused(true);
    } else {
      m_uPauseBits &= ~kPause2;
      if (s) s->PauseStreamPool();
    }
    return;
  }
  m_uPauseBits &= ~kPause2;
  // With the menu open or the manager held, only the bit is dropped. Closing the menu later finds
  // no pause bits and does the resuming, unless the manager is held.
  if (!Held() && !m_bMenuPause) {
    // A pause of reason 0 is resumed by its own resume, online as offline.
    if (Offline() || m_bPause2Whole) {
      if (s) s->Resume(0);
      TasksPaused(false);
    }
    if (!Offline() && s) s->ResumeStreamPool();
    m_bPause2Whole = 0;
  }
  COrv7SoundVolume::ApplySettings();
}

void COrv7MissionSound::SetEventPause4(int32_t nState) {
  COrv7Sound* s = S();
  if (nState != 0) {
    // Only state 1 sets the bit. Other nonzero states pause the one-shots and tasks too, but do
    // not hold Update back through m_uPauseBits.
    if (nState == 1) m_uPauseBits |= kPause4;
    else m_uPauseBits &= ~kPause4;
    if (s) s->PauseOneShots();
    TasksPaused(true);
    Tone(m_aTones[kTonePause], 1, 49);
    return;
  }
  m_uPauseBits &= ~kPause4;
  if (m_bMenuPause) return;
  if (s) s->ResumeOneShots();
  TasksPaused(false);
  m_aTones[kTonePause].Stop(0);
}

void COrv7MissionSound::SetEventPause8(int32_t nState) {
  COrv7Sound* s = S();
  if (nState == 1) {
    // After Freeze the one-shots are already stopped and the tasks paused, so this reason is
    // ignored.
    if (m_bStayPaused) return;
    m_uPauseBits |= kPause8;
    // Tones are stopped rather than paused, so the end of this pause does not bring them back by
    // itself.
    for (COrv7SoundHandle& h : m_aTones) h.Stop(0);
    m_bStopped = 1;
    if (s) {
      s->PauseOneShots();
      s->PauseStreamPool();
    }
    TasksPaused(true);
    return;
  }
  m_uPauseBits &= ~kPause8;
  if (m_bMenuPause) return;
  if (s) {
    s->ResumeOneShots();
    s->ResumeStreamPool();
  }
  TasksPaused(false);
}

void COrv7MissionSound::StopTones() {
  for (COrv7SoundHandle& h : m_aTones) h.Stop(0);
  if (m_pPlayerSound) m_pPlayerSound->StopAll();
}

void COrv7MissionSound::StopAll() {
  StopTones();
  m_bStopped = 1;
  COrv7Sound* s = S();
  if (s) {
    // Lifts a pause of the manager along with stopping its sounds, so that whatever starts next,
    // as in StopForReplay, is not held by it.
    s->Resume(0);
    s->StopAllOneShots();
  }
  COrv7SoundDirector::GetInstance().StopAll();
  TasksPaused(false);
  if (COrv7TaskList* l = Tasks()) l->KillAll();
  // Zero is the slot that OnPlayerSwitch compares against, so its next call with slot 0 swaps no
  // banks.
  m_nPlayerSlot = 0;
}

void COrv7MissionSound::StopForReplay() {
  StopAll();
  m_bStopped = 0;
  if (m_pPlayerSound) m_pPlayerSound->Start();
}

void COrv7MissionSound::PlayRecordedCue(int32_t nCode, int32_t nArgument) {
  // The codes are the ids that the same methods pass to Record, so a recorded cue runs through the
  // method that first played it. Unknown codes are ignored.
  switch (nCode) {
    case 2: OnEvent11(); break;
    case 3: HudTone1(nArgument); break;
    case 4: HudTone2(nArgument); break;
    case 5: OnEvent80(); break;
    case 6:
      // Record(6, 0) stores no position, so the player's position at playback time is used;
      // without a player nothing sounds.
      if (m_pPlayerSound && m_pPlayerSound->GetInput().bHasPlayer) OnBelowPlayerSound(m_pPlayerSound->GetInput().position);
      break;
    case 7: HudTone3(nArgument); break;
    case 8: StartEmergencyLanding(); break;
    case 9: EndEmergencyLanding(); break;
    default: break;
  }
}

void COrv7MissionSound::StopEverything() {
  StopAll();
  COrv7SoundDirector::GetInstance().m_bRecordingOff = 0;
  m_bEventSoundGate = 0;
  if (COrv7Sound* s = S()) s->StopAll();
}

// Besides stopping the one-shots, this sets both m_bStopped and m_bStayPaused. The second makes
// closing a menu leave the tasks paused and makes the reason 8 pause do nothing, until a Reset
// clears it.
void COrv7MissionSound::Freeze() {
  if (COrv7Sound* s = S()) s->StopAllOneShots();
  if (COrv7TaskList* l = Tasks()) {
    l->KillByKey(0);
    l->KillFromKey(2);
  }
  TasksPaused(true);
  m_bStopped = 1;
  m_bStayPaused = 1;
  m_nSlot7Phase = 0;
  m_bAlertActive = 0;
}

void COrv7MissionSound::Halt() {
  m_bStopped = 1;
  StopTones();
  // The surface cue has to follow StopTones, which stops the player's set and would cut the cue
  // off.
  if (m_pPlayerSound) m_pPlayerSound->PlaySurfaceCue();
  if (COrv7TaskObject* t = m_emergencyLanding.Get()) t->SetPhase(kTaskFinished);
}

void COrv7MissionSound::StartEmergencyLanding() {
  m_emergencyLanding.Bind(COrv7PlayerMs05EmergencyLanding::Create());
  Record(8, 0);
}

void COrv7MissionSound::StartEmergencyCrash() {
  // The cast relies on StartEmergencyLanding being the place that binds this handle, with exactly
  // this type. With no landing task the handle gives null and nothing happens.
  if (auto* p = static_cast<COrv7PlayerMs05EmergencyLanding*>(m_emergencyLanding.Get())) p->StartCrash();
}

void COrv7MissionSound::EndEmergencyLanding() {
  // The task is told to finish before the handle is cleared, since afterwards it could no longer
  // be reached from here.
  if (COrv7TaskObject* t = m_emergencyLanding.Get()) t->SetPhase(kTaskFinished);
  m_emergencyLanding.Clear();
  if (m_pPlayerSound) m_pPlayerSound->StopEngine(7000);
  COrv7SoundDirector::GetInstance().OnMusicEvent(35);
  Record(9, 0);
}

void COrv7MissionSound::ClearSounds() {
  StopTones();
  if (COrv7TaskList* l = Tasks()) {
    l->KillByKey(2);
    l->KillByKey(4);
  }
}

void COrv7MissionSound::DropPlayerSounds() {
  if (m_pPlayerSound) m_pPlayerSound->StopAll();
  // Leaves m_pPlayerSound null, which the other methods allow for; a later CreatePlayerSound makes
  // a new set.
  DeletePlayerSound();
  if (COrv7TaskList* l = Tasks()) l->KillAll();
}

// Alerts and HUD tones.

void COrv7MissionSound::StopAlert() {
  m_aTones[kToneAlert].Stop(0);
  m_nAlertKind = 0;
  m_fAlertTimer = 0.0f;
}

void COrv7MissionSound::SetAlert(int32_t nKind, bool bStrong) {
  m_aTones[kToneAlert].Stop(0);
  if (m_bHudTonesOff || m_nSlot7Phase == 3) return;
  switch (nKind) {
    case 0: StopAlert(); break;
    case 1: Tone(m_aTones[kToneAlert], 1, bStrong ? 20 : 16); break;
    case 2: Tone(m_aTones[kToneAlert], 1, bStrong ? 19 : 15); break;
    // No tone starts here: the zero timer makes the next UpdateAlerts play the first beep and then
    // time the repeats.
    case 3: m_fAlertTimer = 0.0f; break;
    case 4: Tone(m_aTones[kToneAlert], 1, 25); break;
    default: break;
  }
  m_nAlertKind = nKind;
}

void COrv7MissionSound::Bump() {
  if (m_bHudTonesOff) return;
  COrv7SoundHandle& h = m_aTones[kToneAlert];
  // The bump shares the alert's handle, so it replaces whatever plays there, an alert tone
  // included. A sound only 150 ms old is left alone and the bump is dropped; at 300 ms it is cut
  // and the bump plays.
  if (h.IsPlaying()) {
    int64_t nMs = 0;
    h.GetTime(&nMs);
    if (nMs <= 200) return;
  }
  h.Stop(0);
  Tone(h, 3, 9);
}

void COrv7MissionSound::LockTone(int32_t n) {
  // The old tone stops for every value of n, so a value other than 0 or 1 simply silences the lock
  // tone.
  m_aTones[kToneLock].Stop(0);
  if (m_bHudTonesOff) return;
  if (n == 0) Tone(m_aTones[kToneLock], 1, 13);
  else if (n == 1) Tone(m_aTones[kToneLock], 1, 14);
}

void COrv7MissionSound::HudTone1(int32_t nKind, bool bRecord) {
  // This stop reaches only the held tone of kind 0. Kinds 1 and 2 are one-shots without a handle
  // and play to their end. Kind 0 is not recorded.
  m_aTones[kToneHud1].Stop(0);
  if (m_bHudTonesOff) return;
  if (nKind == 0) Tone(m_aTones[kToneHud1], 1, 23);
  else if (nKind == 1) OneShot(1, 24);
  else if (nKind == 2) OneShot(1, 31);
  if (nKind != 0 && bRecord) Record(3, nKind);
}

void COrv7MissionSound::HudTone2(int32_t nKind, bool bRecord) {
  m_aTones[kToneHud2].Stop(0);
  if (m_bHudTonesOff) return;
  constexpr int32_t kCues[5] = {27, 28, 29, 52, 30};
  // Kind 2 goes out as a one-shot, so the stop at the next call does not cut it short. The others
  // are held tones: kind 3 takes cue 52 from the table.
  if (nKind == 2) OneShot(1, 29);
  else if (nKind >= 0 && nKind < 5) Tone(m_aTones[kToneHud2], 1, kCues[nKind]);
  if (bRecord) Record(4, nKind);
}

void COrv7MissionSound::HudTone3(int32_t nKind, bool bRecord) {
  m_aTones[kToneHud3].Stop(0);
  if (m_bHudTonesOff) return;
  if (nKind == 0) Tone(m_aTones[kToneHud3], 1, 23);
  else if (nKind == 1) OneShot(1, 24);
  if (nKind != 0 && bRecord) Record(7, nKind);
}

void COrv7MissionSound::RadarTone(bool bOn) {
  m_aTones[kToneRadar].Stop(0);
  if (bOn && !m_bHudTonesOff) Tone(m_aTones[kToneRadar], 1, 30);
}

// Event sounds.

void COrv7MissionSound::OnEvent11() {
  OneShot(1, 11);
  Record(2, 0);
}

void COrv7MissionSound::OnEvent37() {
  OneShot(0, 37);
  COrv7SoundDirector& d = COrv7SoundDirector::GetInstance();
  const char* psz = d.GetMusicTrack(0).szName;
  // The name of music track 0 decides which music event follows; any other track plays on
  // unchanged.
  if (std::strcmp(psz, "BGM_ms02") == 0) d.OnMusicEvent(51);
  else if (std::strcmp(psz, "BGM_ms09") == 0) d.OnMusicEvent(48);
  else if (std::strcmp(psz, "BGM_ms14_d") == 0) d.OnMusicEvent(15);
}

void COrv7MissionSound::PlayCue(int32_t nBank, int32_t nCue) {
  // This cue takes the way through OnEvent11 so that it is also recorded, which a plain one-shot
  // is not.
  if (nBank == 1 && nCue == 11) OnEvent11();
  else OneShot(nBank, nCue);
}

void COrv7MissionSound::OnEventTone() {
  if (!m_aTones[kToneEvent].IsPlaying()) Tone(m_aTones[kToneEvent], 1, 38);
  // From here on OnObjectEvent also gives objects of kind 15 their burner sound; Reset turns that
  // off again.
  m_bBurner = 1;
}

void COrv7MissionSound::OnKind48(int32_t nKind) {
  if (nKind == 48 || nKind == 53 || nKind == 60) OneShot(2, 98);
}

void COrv7MissionSound::OnEvent80() {
  OneShot(2, 80);
  Record(5, 0);
}

void COrv7MissionSound::OnGuardedTone() {
  if (m_bStopped) return;
  // Plays the same cue as Bump but on a handle of its own, so the two 200 ms limits run separately
  // and the alert tone is not cut.
  COrv7SoundHandle& h = m_aTones[kToneGuarded];
  int64_t nMs = 0;
  if (h.IsPlaying()) {
    h.GetTime(&nMs);
    if (nMs < 201) return;  // not restarted this soon
  }
  Tone(h, 3, 9);
}

void COrv7MissionSound::OnEvent27() { OneShot(3, 27); }

void COrv7MissionSound::OnPhaseToneStart(int32_t a, int32_t b) {
  const int32_t nPhase = g_hooks.pfnGetPhase ? g_hooks.pfnGetPhase() : 0;
  // The tone belongs to phase 5 with both arguments 1, while stopping the bay sound and setting
  // the flag happen in every phase.
  if (nPhase == 5 && a == 1 && b == 1) Tone(m_aTones[kTonePhase], 2, 131);
  if (m_pPlayerSound) m_pPlayerSound->StopBay();
  m_bPhaseTone = 1;
}

void COrv7MissionSound::OnPhaseToneEnd() {
  const int32_t nPhase = g_hooks.pfnGetPhase ? g_hooks.pfnGetPhase() : 0;
  if (nPhase == 5) m_aTones[kTonePhase].Stop(0);
  m_bPhaseTone = 0;
}

void COrv7MissionSound::OnSpecialTone() {
  Tone(m_aTones[kToneSpecial], 2, 146);
  m_aTones[kToneSpecial].SetAisac(9, 1.0f);
}

void COrv7MissionSound::OnSpecialToneEnd() {
  m_bTimeScale = 0;
  if (m_bMarker) m_bMarker = 0;
  m_aTones[kToneSpecial].SetAisac(9, 1.0f);
  // The streams are stopped only if the alert was active, and clearing the flag makes a repeated
  // call leave them alone.
  if (m_bAlertActive) {
    m_bAlertActive = 0;
    if (m_pPlayerSound) m_pPlayerSound->StopStreamsNow();
  }
}

void COrv7MissionSound::OnPhysicsEvent(const zylib::Vector4& position) {
  if (m_pPlayerSound && m_pPlayerSound->GetTimeScaleState() == 1) Positioned(1, 8, position);
}

void COrv7MissionSound::OnBelowPlayerSound(const zylib::Vector4& player) {
  Positioned(2, 156, Above(player, -5.0f));
  Record(6, 0);
}

void COrv7MissionSound::OnFlag(uint32_t uNameHash, int32_t nKey) {
  // The search does not stop at the first match, so one flag can start several sounds.
  for (const FlagSound& f : m_entries)
    if (f.uNameHash == uNameHash && f.nKey == nKey) OneShot(f.nSlot, f.nCue);
}

void COrv7MissionSound::OnPlayerSwitch(int32_t nSlot) {
  // A swap is its own inverse: going from slot 0 to 1 exchanges the banks and going back restores
  // them. A repeated call for the same slot must therefore do nothing, or it would undo the
  // exchange.
  if (nSlot == m_nPlayerSlot) return;
  m_nPlayerSlot = nSlot;
  if (COrv7Sound* s = S()) {
    s->SwapBanks(3, 8);
    s->SwapBanks(4, 9);
  }
}

namespace {
// The shift binds tighter than the mask, so this tests bit 19.
bool IsHitAircraft(const SMissionSoundObject& o) { return o.nKind == 10 || (o.nClass == 7 && (o.uFlags >> 19 & 1u)); }
}  // namespace

void COrv7MissionSound::OnHit(const SMissionSoundObject& aircraft) {
  if (IsHitAircraft(aircraft)) OneShot(2, 31);
}

void COrv7MissionSound::OnTargetHit(const SMissionSoundObject& target, const SMissionSoundObject& aircraft,
                                    int32_t nHitCode) {
  const bool bCode = nHitCode == 21 || (nHitCode >= 0 && nHitCode <= 3);
  if ((target.nClass == 0 || target.nClass == 1) && IsHitAircraft(aircraft) && bCode && (aircraft.uFlags & 0x40))
    OneShot(2, 3);
}

void COrv7MissionSound::OnObjectEvent(const SMissionSoundObject& o, uint32_t uObjectHandle) {
  switch (o.nClass) {
    case 5: Positioned(2, 141, Above(o.position, 20.0f)); return;
    case 6: Positioned(2, 70, o.position); return;
    case 17: new (0, COrv7TaskObject::kAnyClass) COrv7ArmsFlakGunSound(o.position); return;
    case 19: Positioned(2, 39, o.position); return;
    case 20:
    case 22: Positioned(7, 49, o.position); return;
    case 24: Positioned(2, 85, o.position); return;
    default: break;
  }
  if (o.nKind == 16 && !(o.uFlags & (1u << 11)) && !(o.uFlags & (1u << 22))) Positioned(2, 43, o.position);
  else if (o.nKind == 15 && m_bBurner) COrv7ObjScriptSound::Create(uObjectHandle, 2, "ICBN_BURNER");
}

namespace {
// Within the hearing range of the camera; without a camera every object counts as heard.
bool Heard(const SMissionSoundObject& o, float* pDistance) {
  zylib::Vector4 cam{};
  zylib::Matrix44 rot{};
  *pDistance = 0.0f;
  // The distance stays 0 without a camera, so NearOrFar then picks the near cue.
  if (!g_hooks.pfnGetCamera || !g_hooks.pfnGetCamera(&cam, &rot)) return true;
  *pDistance = SoundDistance(cam, o.position);
  const float fRange = g_hooks.pfnGetHearingRange ? g_hooks.pfnGetHearingRange() : std::numeric_limits<float>::max();
  return *pDistance <= fRange;
}
// A distance of 149 gives cue 18, while exactly 150 already counts as far and gives 14.
int32_t NearOrFar(float d) { return d < kNear ? 18 : 14; }
}  // namespace

void COrv7MissionSound::OnObjectDestroyed(const SMissionSoundObject& o) {
  float d = 0.0f;
  if (o.nKind == 10 || !Heard(o, &d)) return;
  int32_t nCue;
  // The first match wins: an object of kind 5 and class 7 gets cue 7, not 5.
  if (o.nKind == 5) nCue = 7;
  else if (o.nClass == 7) nCue = 5;
  else if (o.nClass == 11) nCue = 54;
  else if (o.nKind >= 6 && o.nKind <= 9) nCue = 4;
  else nCue = NearOrFar(d);
  Positioned(2, nCue, o.position);
  // Class 13 adds two more sounds 3 units higher, the second shifted at random in x and z so that
  // the two do not come from one point.
  if (o.nClass == 13) {
    Positioned(2, 34, Above(o.position, 3.0f));
    zylib::Vector4 v = Above(o.position, 3.0f);
    v.x += SoundRandomSigned(50.0f);
    v.z += SoundRandomSigned(50.0f);
    Positioned(2, 34, v);
  }
}

void COrv7MissionSound::OnObjectDestroyed2(const SMissionSoundObject& o) {
  float d = 0.0f;
  if (o.nKind == 10 || !Heard(o, &d)) return;
  // Unlike OnObjectDestroyed there is no general fallback: without a listed class or one of the
  // two lowest flag bits the cue stays -1 and nothing plays.
  int32_t nCue = -1;
  if (o.nClass == 7) nCue = 5;
  else if (o.nClass == 16) nCue = 4;
  else if (o.nClass == 18 || o.nClass == 19) nCue = 38;
  else if (o.uFlags & 1u) nCue = o.nKind == 5 ? 7 : NearOrFar(d);
  else if (o.uFlags & 2u) nCue = NearOrFar(d);
  if (nCue >= 0) Positioned(2, nCue, o.position);
}

void COrv7MissionSound::OnAircraftEvent(const SMissionSoundObject& o, uint32_t uFlags) {
  // Tests the flags passed as an argument instead of those in the object, which is why
  // IsHitAircraft does not serve here.
  if (o.nKind == 10 || (o.nClass == 7 && (uFlags >> 19 & 1u))) OneShot(2, 31);
  else if (o.nClass == 4) Positioned(2, 35, o.position);
}

// Script sounds.

void COrv7MissionSound::ScriptPlaySound(int32_t nBank, const char* pszName) {
  if (nBank < 0 || nBank > 3 || !pszName) return;  // only the four script banks
  if (COrv7Sound* s = S()) s->PlayOneShotByName(static_cast<uint32_t>(kScriptBanks[nBank]), pszName, kOneShotPriority);
}

void COrv7MissionSound::ScriptPlaySound3D(int32_t nBank, const char* pszName, float x, float y, float z,
                                          float fDistance) {
  COrv7Sound* s = S();
  if (nBank < 0 || nBank > 3 || !pszName || !s) return;
  COrv7SoundHandle h;
  s->PlayAtByName(&h, static_cast<uint32_t>(kScriptBanks[nBank]), pszName, nullptr, kTonePriority);
  // Coordinates that are not finite leave the sound without a position, and the distance is then
  // ignored too. A distance of 0 means that no range is set.
  if (Finite3(x, y, z)) {
    h.SetPosition(x, y, z);
    if (fDistance != 0.0f) h.SetDistanceRange(0.0f, fDistance);
  }
  h.Release();
}

void COrv7MissionSound::ScriptPlayStream3D(const char* pszName, float x, float y, float z, float fDistance) {
  COrv7Sound* s = S();
  if (!pszName || !s) return;
  COrv7SoundHandle h;
  // The stream is only bound here and starts at h.Start, so position and range are in place before
  // it is heard.
  if (!s->BindMonoStreamByName(&h, 5, 0, pszName, 1)) return;
  if (Finite3(x, y, z)) {
    h.SetPosition(x, y, z);
    if (fDistance != 0.0f) h.SetDistanceRange(0.0f, fDistance);
  }
  h.Start(0);
  h.Release();
}

void COrv7MissionSound::PlayNamedScriptCue(const ScriptCue& cue) {
  // NaN stands for "no position" and fails the Finite3 test in the stream call, so an unplaced
  // stream still plays.
  const float fNan = std::numeric_limits<float>::quiet_NaN();
  const float x = cue.bPlaced ? cue.afPosition[0] : fNan;
  const float y = cue.bPlaced ? cue.afPosition[1] : fNan;
  const float z = cue.bPlaced ? cue.afPosition[2] : fNan;
  const float fDistance = static_cast<float>(cue.nParameter);
  // The stream test comes first, so a cue that is both streamed and placed plays as a stream and
  // its bank number is not used.
  if (cue.bStream) ScriptPlayStream3D(cue.pszName, x, y, z, fDistance);
  else if (cue.bPlaced) ScriptPlaySound3D(cue.nBank, cue.pszName, x, y, z, fDistance);
  else ScriptPlaySound(cue.nBank, cue.pszName);
}

// Mission-side operations.

namespace {
constexpr uint32_t kNoSoundFlag = 0x800000u;
constexpr float kOnlineHearingRange = 6000.0f;

// Within the destruction hearing range of the camera: 6000 online, else the setting.
bool HeardDestruction(const SMissionSoundObject& o) {
  zylib::Vector4 cam{};
  zylib::Matrix44 rot{};
  if (!g_hooks.pfnGetCamera || !g_hooks.pfnGetCamera(&cam, &rot)) return true;
  float fRange = std::numeric_limits<float>::max();
  if (!Offline()) fRange = kOnlineHearingRange;
  else if (g_hooks.pfnGetHearingRange) fRange = g_hooks.pfnGetHearingRange();
  return SoundDistance(cam, o.position) <= fRange;
}
}  // namespace

int32_t COrv7MissionSound::SoundKindOfField(int32_t nField, int32_t* pnKind) {
  // Two results come out together: field 3 stores kind 2 and returns 24. Any other field,
  // including the -1 used when no hook is set, gives kind 0 and 19. DestructionCue has cues for
  // kinds 0 and 1 only.
  switch (nField) {
    case 2: *pnKind = 1; return 31;
    case 3: *pnKind = 2; return 24;
    case 4: *pnKind = 3; return 38;
    default: *pnKind = 0; return 19;
  }
}

int32_t COrv7MissionSound::SelectMissionSoundKind() {
  const int32_t nField = g_hooks.pfnGetMissionSoundField ? g_hooks.pfnGetMissionSoundField() : -1;
  return SoundKindOfField(nField, &m_nSoundKind);
}

COrv7PlayerSoundBase* COrv7MissionSound::MakePlayerSound(int32_t nCategory) {
  switch (nCategory) {
    case 3: return new COrv7PlayerSoundHeli();
    case 4: return new COrv7PlayerSoundHeliGunner();
    case 5: return new COrv7PlayerSoundBomber();
    case 6: return new COrv7PlayerSoundGunship();
    default: return new COrv7PlayerSoundPlane();
  }
}

void COrv7MissionSound::CreatePlayerSound() {
  // An existing set is kept even if the aircraft's category has changed since; RestartPlayerSound
  // deletes it first to get the right one.
  if (m_pPlayerSound) return;
  m_nPlayerCategory = g_hooks.pfnGetPlayerAircraftCategory ? g_hooks.pfnGetPlayerAircraftCategory() : -1;
  m_pPlayerSound.reset(MakePlayerSound(m_nPlayerCategory));
  m_bPlayerDown = 0;
}

void COrv7MissionSound::FeedPlayerSound() {
  if (!m_pPlayerSound) return;
  SPlayerSoundInput in;
  // Without a hook, or when it fails, the set is still fed, only marked as having no player, so
  // the timing values below reach it either way.
  if (!g_hooks.pfnGetPlayerSoundInput || !g_hooks.pfnGetPlayerSoundInput(&in)) in.bHasPlayer = false;
  in.fDelta = ORV::GetStepDelta();
  const ORV::CGlobalTimer& t = ORV::CGlobalTimer::GetInstance();
  in.bMissionTimeScale = m_bTimeScale != 0;
  // The pitch-down state of the player's guns is the alert's.
  in.bPitchDown = IsAlertActive();
  in.bTimeScaled = t.m_abScaled[0] != 0;
  in.fTimeScale = t.m_afTimeScale[0];
  // The engine ends with the player's wreck.
  if (m_bPlayerDown == 1 && in.bHasPlayer && !in.bInPlay) {
    if (m_pPlayerSound->GetClass() == COrv7PlayerSoundBase::kPlane) m_pPlayerSound->StopEngine(kWreckEngineFadeMs);
    else m_pPlayerSound->StopAll();
    // Moving on from 1 to 2 makes the engine stop once; CreatePlayerSound sets the state back to 0
    // for a new set.
    m_bPlayerDown = 2;
  }
  m_pPlayerSound->SetInput(in);
}

void COrv7MissionSound::SetupMissionSound() {
  SelectMissionSoundKind();
  CreatePlayerSound();
  // The storm of the mission that has one.
  if (const uint32_t uStorm = FindMs13Hurricane())
    if (new (0, COrv7TaskObject::kAnyClass) COrv7ObjMs13HurricaneSound(uStorm)) ++m_nStormSounds;
}

void COrv7MissionSound::DeletePlayerSound() {
  m_pPlayerSound.reset();
}

void COrv7MissionSound::RestartPlayerSound() {
  DeletePlayerSound();
  CreatePlayerSound();
  // The set gets its input before Start, so it begins from the current state of the aircraft. No
  // null test is needed, as CreatePlayerSound has just made the set.
  FeedPlayerSound();
  m_pPlayerSound->Start();
  m_bQuiet = 0;
}

void COrv7MissionSound::RestartSounds() {
  m_bStopped = 0;
  RestartPlayerSound();
}

void COrv7MissionSound::OnObjectiveStart(const char* pszMission, int32_t nObjective) {
  COrv7SoundDirector& director = COrv7SoundDirector::GetInstance();
  // A mission whose record holds no name names no music of its own.
  if (pszMission && pszMission[0] != '\0')
    director.PlayMusic(pszMission, nObjective, 0);
  else
    director.PlayMusic("dummy", 0, 0);
  CreatePlayerSound();
  FeedPlayerSound();
  // On later objectives the set is usually running already and is not started a second time.
  if (!m_pPlayerSound->IsStarted()) m_pPlayerSound->Start();
  m_bQuiet = 0;
  m_nEventState = 0;
  if (!m_bStartFlag) director.ResumeMusic();
}

int32_t COrv7MissionSound::DestructionCue(int32_t nSoundKind, const SMissionSoundObject& o, int32_t nPlayerCategory) {
  const bool bAir = (o.uState & 1u) != 0;
  // The air bit takes precedence, so a state of 3 is treated as air.
  const bool bGround = !bAir && (o.uState & 2u) != 0;
  if (nSoundKind == 1) {
    if (bAir) return 6;
    if (!bGround) return -1;
    if (o.nClass >= 6 && o.nClass <= 9) return 28;
    if (o.nClass == 10 || o.nClass == 11 || o.nClass == 17) return -1;
    return 5;
  }
  if (nSoundKind != 0) return -1;
  if (bAir) {
    if (o.nKind == 21) return 159;
    if (o.nClass == 5) return 25;
    if (o.nClass == 16) return 85;
    return 6;
  }
  if (!bGround) return -1;
  // This test comes before those on class, so in category 5 every ground object gives 125, even
  // classes 0, 10 and 11, which are otherwise silent. An object of kind 3 and class 7 gives 125
  // there and 28 in another category.
  if (nPlayerCategory == 5) return 125;
  if (o.nKind == 7) return 75;
  if (o.nClass == 0 || o.nClass == 10 || o.nClass == 11) return -1;
  if (o.nClass >= 6 && o.nClass <= 8) return 28;
  if (o.nClass == 9) return 134;
  return 5;
}

namespace {
void Keep(std::vector<COrv7MissionSound::PlayedCue>* p, int32_t nBank, int32_t nCue) {
  // The oldest entry goes before the new one is added, so the list stays within kMaxCues and in
  // the order played.
  if (p->size() >= COrv7MissionSound::kMaxCues) p->erase(p->begin());
  p->push_back({nBank, nCue});
}
}  // namespace

void COrv7MissionSound::PlayObjectDestroyed(const SMissionSoundObject& o) {
  if ((o.uFlags & kNoSoundFlag) || o.nKind == 1) return;
  // While quiet, only class 16 within hearing range still sounds; everything else is dropped.
  if (m_bQuiet) {
    if (o.nClass == 16 && HeardDestruction(o)) {
      Positioned(2, 85, o.position);
      Keep(&m_played, 2, 85);
    }
    return;
  }
  if (!HeardDestruction(o)) return;
  // Kind 23 is answered with music alone, so no positioned cue plays and nothing is added to
  // m_played.
  if (o.nKind == 23) {
    PlayMusicEntry(9);
    return;
  }
  const int32_t nCue = DestructionCue(m_nSoundKind, o, m_nPlayerCategory);
  if (nCue < 0) return;
  Positioned(2, nCue, o.position);
  Keep(&m_played, 2, nCue);
}

bool COrv7MissionSound::PlayAircraftDestroyed(const SMissionSoundObject& o, uint32_t uObjectHandle) {
  // Applies only to objects with the air bit. True means that a debris sound was created; hearing
  // range is not tested here.
  if (m_bQuiet || (o.uFlags & kNoSoundFlag) || (o.uState & 1u) == 0) return false;
  if (!COrv7SoundDebrisObj::Create(uObjectHandle)) return false;
  ++m_nDebrisSounds;
  return true;
}

void COrv7MissionSound::PlayExplosion(const SMissionSoundObject& o, int32_t nVariant) {
  // Sounds only for sound kind 0, and m_bQuiet is not consulted, unlike in PlayObjectDestroyed.
  if (m_nSoundKind != 0 || !HeardDestruction(o)) return;
  int32_t nCue = -1;
  // An object in the air gives 69 for variant 1 and 6 for the rest. On the ground only classes 6
  // to 9 sound; DestructionCue's general cue 5 has no counterpart here.
  if (o.uState & 1u) nCue = nVariant == 1 ? 69 : 6;
  else if (o.uState & 2u) nCue = o.nClass >= 6 && o.nClass <= 8 ? 28 : (o.nClass == 9 ? 134 : -1);
  if (nCue < 0) return;
  Positioned(2, nCue, o.position);
  Keep(&m_played, 2, nCue);
}

// A numbered music entry is the sound director's music event of that number.
void COrv7MissionSound::PlayMusicEntry(int32_t nEntry) {
  m_nMusicEntry = nEntry;
  COrv7SoundDirector::GetInstance().OnMusicEvent(nEntry);
}

bool COrv7MissionSound::OnSoundEvent(bool bFlag, const SMissionSoundObject* pObject, int32_t nEvent, bool bFlag2) {
  m_nLastEvent = nEvent;
  // Stays true unless an event is used up here. The value is returned and also decides whether the
  // object goes on to the player's set: 222 plays its music and still passes, while 338 plays its
  // music and ends here.
  bool bPass = true;
  switch (nEvent) {
    case 106:
      // The player's set gets this only in sound kind 1, which SoundKindOfField assigns to field
      // 2.
      if (m_nSoundKind == 1 && m_pPlayerSound) m_pPlayerSound->SetEventFlag();
      break;
    case 222: PlayMusicEntry(12); break;
    case 224:
      OneShot(7, 3);
      OneShot(1, 6);
      m_nEventState = 3;
      bPass = false;
      break;
    case 272: OneShot(7, 2); bPass = false; break;
    case 273: OneShot(7, 0); bPass = false; break;
    case 279:
    case 280: m_nEventState = 1; bPass = false; break;
    case 305: PlayMusicEntry(39); break;
    case 312: PlayMusicEntry(42); break;
    case 338:
      OneShot(7, 1);
      PlayMusicEntry(25);
      bPass = false;
      break;
    case 358: OneShot(2, 101); bPass = false; break;
    case 436: case 437: case 438: case 439:
      if (m_pPlayerSound) m_pPlayerSound->StopStep();
      m_nEventState = 0;
      break;
    default: break;
  }
  // Passing on also needs bFlag clear and bFlag2 set. The object pointer goes through untested, so
  // it may be null if the caller gave none.
  if (bPass && !bFlag && bFlag2 && m_pPlayerSound) m_pPlayerSound->ReceiveObject(pObject);
  return bPass;
}

void COrv7MissionSound::OnWeaponFired(int32_t nSoundKind) {
  COrv7PlayerSoundBase* p = m_pPlayerSound.get();
  if (!p || m_bStopped) return;
  // Kinds 3, 4 and 10 share the first gun's sound and 18 has the second; other kinds make no sound
  // here.
  if (nSoundKind == 3 || nSoundKind == 4 || nSoundKind == 10) p->PlayGun();
  else if (nSoundKind == 18) p->PlaySecondGun();
}
