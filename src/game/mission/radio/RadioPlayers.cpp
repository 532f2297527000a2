/*
 * Moves one radio line at a time through numbered phases: 1 taken, 2 pre-delay, 3 wait cue, 4
 * start noise, 5 name call, 6 voice, 7 end noise, 8 post-delay, and 0 for idle. The Play overrides
 * decide whether a busy player gives way, then call PlayBase, which stores the line and its state.
 * Update moves the phase on when the current sound or delay is done, and Finish either plays the
 * next line of the conversation or ends it. Line and state are borrowed pointers, so a player must
 * let go of them before the set that holds them is released.
 */
#include "game/mission/radio/RadioPlayers.h"

#include <algorithm>
#include <cstring>

#include "game/mission/MissionControl.h"
#include "game/mission/MissionManager.h"
#include "game/mission/PlayMode.h"
#include "game/mission/RadioManager.h"
#include "game/mission/ReplayManager.h"
#include "game/mission/radio/RadioLineGates.h"
#include "game/mission/radio/RadioWorld.h"
#include "save/SaveProperty.h"
#include "save/SettingParamList.h"
#include "sound/Sound.h"

namespace {
// noiseCue indexes both noise tables: 3 starts with cue 4 and ends with cue 5.
constexpr int32_t kStartNoise[5] = {17, 17, 17, 4, 2};
constexpr int32_t kEndNoise[5] = {18, 18, 18, 5, 3};
constexpr int32_t kNoisePriority = 0x7FFF;
constexpr int32_t kVoiceCategories[2] = {2, 15};

int32_t StateNumber() { return g_pMissionManager != nullptr ? g_pMissionManager->m_state.m_nPhase : 0; }
bool InTutorialPause() { return g_pMissionManager != nullptr && g_pMissionManager->m_state.IsTutorialPause(); }

void JoinVoiceCategories(COrv7SoundHandle& h) {
  if (COrv7SoundPlayer* p = h.GetVoice())
    for (int32_t n : kVoiceCategories) p->JoinCategory(n);
}

// A cue of a bank on the handle, not started (the handle is emptied when no voice is free).
void Prepare(COrv7SoundHandle& h, uint32_t uBank, int32_t nCue) {
  COrv7Sound* s = GetSoundManager();
  if (s == nullptr || s->Bind(&h, uBank, nCue, kNoisePriority) == 0) h.Release();
}

void PlayNow(COrv7SoundHandle& h, uint32_t uBank, int32_t nCue) {
  COrv7Sound* s = GetSoundManager();
  if (s == nullptr)
    h.Release();
  else
    s->Play(&h, uBank, nCue, kNoisePriority);
}

// A voice that does not start is let go: an empty handle counts as finished.
void StartOrRelease(COrv7SoundHandle& h) {
  if (h.IsValid() && h.Start(0) == 0 && !h.IsPlaying()) {
    h.Stop(0);
    h.Release();
  }
}

bool IsTwoLetters(const char* psz, const char* pszCode) { return psz[0] == pszCode[0] && psz[1] == pszCode[1]; }
}  // namespace

// The handles were let go when the player went idle; one left may name a voice of a sound
// manager that is gone, so it is not touched here.
COrv7RadioPlayBase::~COrv7RadioPlayBase() = default;

void COrv7RadioPlayBase::ReleaseHandles() {
  voice.Release();
  waitCue.Release();
  noise.Release();  // a noise plays out
  preCue.Release();
}

bool COrv7RadioPlayBase::Play(const SRadioLine& newLine, SRadioLineState& newState) {
  return PlayBase(newLine, newState);
}

bool COrv7RadioPlayBase::PlayBase(const SRadioLine& newLine, SRadioLineState& newState) {
  // Kept through a chain, so it marks the head of the conversation that IsPlayingTalker walks.
  if (firstLine == nullptr) firstLine = &newLine;
  line = &newLine;
  state = &newState;
  endAfterLine = 0;
  newState.playing = 1;
  SRadioLineState* pCounted = &newState;
  // A kind 1 play is counted on the set's own state of the line, which may be another object than
  // the one passed in.
  if (newLine.kind == 1 && newState.setNumber < COrv7RadioManager::kSets) {
    if (SRadioLineState* pOwn = m_radio.Set(newState.setNumber).State(newLine.index)) {
      pOwn->setNumber = newState.setNumber;
      pCounted = pOwn;
    }
  }
  // Stops at 255, since a wrap to 0 would make a much played line look unplayed.
  if (pCounted->playCount < 255) ++pCounted->playCount;
  if (COrv7PlayMode::IsMissionRules()) {
    const COrv7MissionControl* pControl =
        g_pMissionManager != nullptr ? g_pMissionManager->m_state.GetMissionControl() : nullptr;
    newState.phase = static_cast<uint8_t>(pControl != nullptr ? pControl->GetPhase() : 0);
  }
  if (COrv7PlayMode::IsPilotMission() && StateNumber() != 3 && newLine.kind != 4) {
    if (COrv7ReplayManager* pReplay = COrv7ReplayManager::GetInstance())
      pReplay->GetStore().RecordRadio(newState.setNumber, newLine.index);
  }
  if (newLine.talker == m_radio.GetLocalTalker())
    subtitleColour = kLocalColour;
  else
    subtitleColour = m_radio.GetTalkerBelong(newState.setNumber, newLine) == 1 ? kFriendColour : kEnemyColour;
  newState.playerKind = static_cast<uint8_t>(kind);
  const uint8_t uPercent =
      newLine.ownTalkerMode == 1 && newLine.talker != m_radio.GetLocalTalker() ? 85 : newLine.volume;
  volume = static_cast<float>(uPercent) * 0.01f;
  timer = 0.0f;
  phase = 1;
  // A line whose tag matches the last tag code goes straight to Finish. That can chain another
  // line or clear this player, so callers test phase again afterwards.
  if (m_radio.m_nLastTagCode != 0 && m_radio.m_nLastTagCode == newLine.tag) Finish();
  m_radio.TakeForeground(*this);
  return true;
}

// Finish may hold back and leave the phase as it is; the same case then runs again on a later
// update and retries.
void COrv7RadioPlayBase::Update(float fDt) {
  switch (phase) {
    case 1:
      if (line->preDelay > 0.0f)
        phase = 2;
      else
        StartStep();
      break;
    case 2:
      timer += fDt;
      if (timer >= line->preDelay) {
        timer = 0.0f;
        StartStep();
      }
      break;
    case 3:
      ApplyVolume(waitCue);
      if (waitCue.IsFinished()) StartNoise();
      break;
    case 4:
      ApplyVolume(noise);
      if (noise.IsFinished()) StartVoice();
      break;
    case 5:
      ShowSubtitle();
      ApplyVolume(preCue);
      if (preCue.IsFinished()) VoiceAlone();
      break;
    case 6:
      ShowSubtitle();
      voiceTimer += fDt;
      ApplyVolume(voice);
      // The time limit keeps a voice that does not report its end from holding the channel for
      // good.
      if (voice.IsFinished() || voiceTimer > kVoiceCutSeconds) {
        voiceTimer = 0.0f;
        voice.Stop(0);
        voice.Release();
        timer = 0.0f;
        EndNoise();
      }
      break;
    case 7:
      ApplyVolume(noise);
      if (noise.IsFinished()) {
        if (line->postDelay > 0.0f)
          phase = 8;
        else
          Finish();
      }
      break;
    case 8:
      timer += fDt;
      // A conversation told to end waits 1 second here, even with a postDelay of 4. The timer is
      // cleared before Finish, so if Finish holds back, the delay is counted again before the next
      // try.
      if (timer >= (endAfterLine != 0 ? 1.0f : line->postDelay)) {
        timer = 0.0f;
        Finish();
      }
      break;
    default:
      break;
  }
  prevPhase = phase;
}

void COrv7RadioPlayBase::StartStep() {
  if (line->waitCueFlag != 0)
    phase = 3;
  else
    StartNoise();
}

// 0 gives both noises, 1 only the start noise, 2 only the end noise, and other values neither. A
// kind 5 line sent from the local slot gets 3 and so has none; another talker's line in
// ownTalkerMode 1 gets both.
int32_t COrv7RadioPlayBase::NoiseMode() const {
  if (line->kind == 5)
    return state->senderSlot == COrv7RadioWorld::Get().LocalSlot() ? 3 : line->noiseMode;
  if (line->ownTalkerMode == 1 && line->talker != m_radio.GetLocalTalker()) return 0;
  return line->noiseMode;
}

void COrv7RadioPlayBase::StartNoise() {
  const int32_t nMode = NoiseMode();
  if (nMode == 0 || nMode == 1) {
    ApplyVolume(noise);
    PlayNow(noise, kNoiseBank, kStartNoise[line->noiseCue < 5 ? line->noiseCue : 0]);
    ApplyVolume(noise);
    phase = 4;
    return;
  }
  StartVoice();
}

// With a name call, the voice is bound and prepared while the call plays, so that VoiceAlone only
// has to start it. Without one, or if that voice was lost, VoiceAlone binds it.
void COrv7RadioPlayBase::StartVoice() {
  if (state->preCue == 0) {
    VoiceAlone();
    return;
  }
  Prepare(preCue, kNameCallBank, state->preCue);
  JoinVoiceCategories(preCue);
  ApplyVolume(preCue);
  StartOrRelease(preCue);
  Prepare(voice, kVoiceBankSlots[voiceBank != 0 ? 1 : 0], line->voiceCue);
  JoinVoiceCategories(voice);
  ApplyVolume(voice);
  voice.Prepare();
  phase = 5;
}

void COrv7RadioPlayBase::VoiceAlone() {
  voiceTimer = 0.0f;
  if (kind == 2) {
    // Machine cues are offset by 1001: voiceCue 5 plays cue 1006.
    PlayNow(voice, kMachineBank, static_cast<int32_t>(line->voiceCue) + 1001);
    // ShowSubtitle needs foreground 1, so a machine line shows no subtitle unless the player is
    // raised.
    foreground = 0;
  } else {
    const COrv7SoundPlayer* pVoice = voice.GetVoice();
    if (state->preCue == 0 || pVoice == nullptr) {
      Prepare(voice, kVoiceBankSlots[voiceBank != 0 ? 1 : 0], line->voiceCue);
      JoinVoiceCategories(voice);
    }
    StartOrRelease(voice);
  }
  ApplyVolume(voice);
  phase = 6;
}

void COrv7RadioPlayBase::EndNoise() {
  const int32_t nMode = NoiseMode();
  if (nMode == 0 || nMode == 2) {
    ApplyVolume(noise);
    PlayNow(noise, kNoiseBank, kEndNoise[line->noiseCue < 5 ? line->noiseCue : 0]);
    ApplyVolume(noise);
    phase = 7;
    return;
  }
  if (line->postDelay > 0.0f)
    phase = 8;
  else
    Finish();
}

// Update repeats this while a sound runs, so volume and mute changes reach it. Muting in online
// co-op sets volume 0 and lets the sound run on; elsewhere a started voice is paused, then resumed
// here after unmuting.
void COrv7RadioPlayBase::ApplyVolume(COrv7SoundHandle& h) const {
  COrv7SoundPlayer* p = h.GetVoice();
  if (p == nullptr) return;
  p->SetVolume(volume);
  if (m_radio.IsMuted()) {
    if (COrv7PlayMode::IsOnlineCoop())
      p->SetVolume(0.0f);
    else if (p->m_nState > 1 && p->m_nPlayback != 0 && p->m_nState != kVoicePaused)
      p->SetPaused(true);
  } else if (p->m_nState == kVoicePaused) {
    p->SetPaused(false);
  }
}

// Mode 0 follows setting 200, mode 1 shows, and mode 3 shows for US voice with RU or US captions
// and otherwise follows the setting. Other modes hide, and ownTalkerMode 1 forces mode 2 when
// uTalker is not the line's talker.
bool COrv7RadioPlayBase::IsSubtitleAllowed(uint32_t uTalker) const {
  if (line == nullptr) return false;
  const uint8_t uMode = line->ownTalkerMode == 1 && line->talker != uTalker ? 2 : line->subtitleMode;
  auto option = [] { return GetCurrentSettingParamList().GetValue(200) == 1; };
  switch (uMode) {
    case 0: return option();
    case 1: return true;
    case 3: {
      char acVoice[3] = {}, acCaption[3] = {};
      GetSaveRecord().GetSetting().GetVoiceLanguage(acVoice);
      GetSaveRecord().GetSetting().GetCaptionLanguage(acCaption);
      if (IsTwoLetters(acVoice, "US") && (IsTwoLetters(acCaption, "RU") || IsTwoLetters(acCaption, "US"))) return true;
      return option();
    }
    default: return false;
  }
}

void COrv7RadioPlayBase::ShowSubtitle() {
  if (foreground != 1) return;
  if (StateNumber() == 3 && m_radio.m_nReplaySubtitles == 0) return;
  if (g_pMissionManager != nullptr && (g_pMissionManager->m_state.m_uFlags & COrv7MissionState::kRespawnRuns)) return;
  if (!IsSubtitleAllowed(m_radio.GetLocalTalker())) return;
  m_radio.m_auNameTextId[0] = static_cast<uint32_t>(state->talkerText);
  m_radio.m_auNameTextId[1] = static_cast<uint32_t>(state->talkerTextAlt);
  // RGBA to the HUD's ARGB.
  const uint32_t uArgb = (subtitleColour >> 8) | (subtitleColour << 24);
  COrv7RadioWorld::Get().ShowSubtitle(line->speakerTextId, uArgb, line->name);
}

// Two checks return with the phase unchanged, so the call is repeated until the tutorial pause
// ends or, in online co-op, the other player is done with the next line's talker. After that
// RadioLineOnPlayed runs for this line, but RadioLineOnEnd only if no next line is played.
void COrv7RadioPlayBase::Finish() {
  if (InTutorialPause()) return;
  const SRadioLine* pNext = nullptr;
  SRadioLineState* pNextState = nullptr;
  COrv7RadioScriptSet* pSet = state->setNumber < COrv7RadioManager::kSets ? &m_radio.Set(state->setNumber) : nullptr;
  if (endAfterLine == 0 && line->nextLine != SRadioLine::kNoLine && pSet != nullptr) {
    pNext = pSet->Line(line->nextLine);
    pNextState = pSet->State(line->nextLine);
  }
  if (COrv7PlayMode::IsOnlineCoop() && endAfterLine == 0 && pNext != nullptr) {
    const COrv7RadioPlayBase& other = kind == 0 ? m_radio.Player(1) : m_radio.Player(0);
    if (other.IsPlayingTalker(pNext->talker, pNext->kind)) return;
  }
  // Must be 0 before the next Play, because the overrides take a nonzero phase as busy.
  phase = 0;
  SRadioLineState& done = *state;
  const SRadioLine& doneLine = *line;
  if (pSet != nullptr) RadioLineOnPlayed(m_radio, *pSet, doneLine, done);
  // Lines that finish as they start chain within one call: a looping chain ends after kMaxChain.
  if (pNext != nullptr && pNextState != nullptr && StateNumber() != 3 && m_nChainDepth < kMaxChain) {
    pNextState->setNumber = done.setNumber;
    pNextState->phase = done.phase;
    pNextState->talkerText = done.talkerText;
    pNextState->preCue = done.preCue;
    // The depth grows only when Play itself reaches Finish, as with a matching tag. Lines that end
    // in a later update start again from 0.
    ++m_nChainDepth;
    Play(*pNext, *pNextState);
    --m_nChainDepth;
    return;
  }
  if (pSet != nullptr) RadioLineOnEnd(m_radio, *pSet, doneLine, done);
  Clear();
}

void COrv7RadioPlayBase::Clear() {
  ReleaseHandles();
  foreground = 0;
  volume = std::min(volume, kYieldVolume);
  phase = prevPhase = 0;
  firstLine = line = nullptr;
  state = nullptr;
}

// Runs both the played and the end effects of the line but starts no next line. With no valid set
// there are no effects to run, and the state is only unmarked as playing.
void COrv7RadioPlayBase::Stop() {
  if (line == nullptr || state == nullptr) return;
  voice.Stop(0);
  voice.Release();
  preCue.Stop(0);
  preCue.Release();
  phase = 0;
  if (state->setNumber < COrv7RadioManager::kSets) {
    COrv7RadioScriptSet& set = m_radio.Set(state->setNumber);
    RadioLineOnPlayed(m_radio, set, *line, *state);
    RadioLineOnEnd(m_radio, set, *line, *state);
  } else {
    state->playing = 0;
  }
  Clear();
}

// Call this while the state is still alive, since playing is cleared through it.
void COrv7RadioPlayBase::Abandon() {
  voice.Stop(0);
  preCue.Stop(0);
  if (state != nullptr) state->playing = 0;
  Clear();
  timer = voiceTimer = 0.0f;
  endAfterLine = 0;
}

void COrv7RadioPlayBase::StopAndReset() {
  Stop();
  Update(0.0f);
  timer = 0.0f;
  endAfterLine = 1;
  phase = 0;
}

void COrv7RadioPlayBase::EndAfterLine() {
  if (IsBusy()) endAfterLine = 1;
}

// The next line is dropped, but the current one is cut only if uTalker speaks it and is no longer
// available.
void COrv7RadioPlayBase::EndConversation(uint32_t uTalker) {
  if (!IsBusy()) return;
  endAfterLine = 1;
  if (line != nullptr && line->talker == uTalker && !m_radio.IsTalkerAvailable(state->setNumber, *line)) Stop();
}

bool COrv7RadioPlayBase::IsPlayingTalker(uint32_t uTalker, uint8_t uKind) const {
  if (!IsBusy() || line == nullptr) return false;
  if (uKind == 5) return line->talker == uTalker;
  const COrv7RadioScriptSet* pSet =
      state->setNumber < COrv7RadioManager::kSets ? &m_radio.Set(state->setNumber) : nullptr;
  // The chain from the first line, bounded by the set's line count (a looping chain ends).
  const SRadioLine* p = firstLine != nullptr ? firstLine : line;
  // Without a set, nextLine cannot be resolved, so only the first line is looked at.
  const uint32_t uLimit = pSet != nullptr ? pSet->LineCount() + 1 : 1;
  for (uint32_t i = 0; p != nullptr && i < uLimit; ++i) {
    if (p->talker == uTalker) return true;
    if (pSet == nullptr || p->nextLine == SRadioLine::kNoLine) break;
    p = pSet->Line(p->nextLine);
  }
  return line->talker == uTalker;
}

uint8_t COrv7RadioPlayBase::GetLineKind() const { return line != nullptr ? line->kind : 6; }

bool COrv7RadioPlayBase::IsShowingSubtitle() const { return IsBusy() && line != nullptr && line->subtitleMode != 2; }

void COrv7RadioPlayBase::Raise() {
  foreground = 1;
  if (line != nullptr) volume = static_cast<float>(line->volume) * 0.01f;
}

// Caps the volume instead of setting it: 1.0 drops to 0.75, while 0.6 stays.
void COrv7RadioPlayBase::Yield() {
  foreground = 0;
  volume = std::min(volume, kYieldVolume);
}

bool COrv7RadioPlayMain::Play(const SRadioLine& newLine, SRadioLineState& newState) {
  if (IsBusy()) {
    if (newLine.queueMode != 3) return false;
    // A new line of set 1 ends the old one with its effects; other sets replace it.
    if (newState.setNumber == 1) {
      Stop();
    } else if (state != nullptr && state != &newState) {
      // Replaced without its effects; it must not stay marked playing, or it never plays again.
      state->playing = 0;
      state->playerKind = COrv7RadioManager::kNoNode;
      firstLine = nullptr;  // the new line heads its own conversation
    }
  }
  return PlayBase(newLine, newState);
}

bool COrv7RadioMachineVoice::Play(const SRadioLine& newLine, SRadioLineState& newState) {
  if (IsBusy()) {
    if (newLine.priority < line->priority) return false;
    Stop();
    PlayBase(newLine, newState);
    // Runs the first step now, so a takeover does not wait for the next update. PlayBase may
    // already have finished the line, hence the test.
    if (phase == 1) Update(0.0f);
    return true;
  }
  return PlayBase(newLine, newState);
}

bool COrv7RadioPlayControl::Play(const SRadioLine& newLine, SRadioLineState& newState) {
  PlayBase(newLine, newState);
  // Marks the player busy without starting a voice. If PlayBase has already finished the line,
  // phase must stay 0, or Update would call Finish with a null state.
  if (phase != 0) phase = 6;
  return true;
}

void COrv7RadioPlayControl::Update(float /*fDt*/) {
  if (phase != 0) Finish();
  prevPhase = phase;
}

// PlayBase overwrites line and state, so the old line has to get its end effects first.
bool COrv7RadioEasyCommu::Play(const SRadioLine& newLine, SRadioLineState& newState) {
  if (IsBusy()) Stop();
  return PlayBase(newLine, newState);
}
