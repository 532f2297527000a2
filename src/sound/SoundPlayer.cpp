/*
 * Drives one kit player per voice and tracks its progress in a state byte, while handles reach
 * voices through a serial. A handle's calls first compare its serial with the voice's, so once
 * Clear has zeroed the voice's words, old handles turn invalid and their calls do nothing. Most
 * setters change a value on the kit object and then update the player, playback or source so that
 * a sound already running takes it. The state is moved here by starting, pausing and stopping; the
 * ended and ready states are set through the voice's inline setters.
 */
#include "sound/SoundPlayer.h"

#include <algorithm>
#include <cmath>

#include "audiokit/audiokit.h"
#include "core/math/Vector.h"

bool SoundValueUsable(float f) {
  // Needed on its own, because NaN differs from everything and would pass the comparison below.
  if (std::isnan(f)) return false;
  // The volatile store forces rounding to a float. 16777216 + 1 rounds back to 16777216 and is
  // refused, while 16777215 + 1 is a different float and passes.
  volatile float fPlusOne = f + 1.0f;  // single precision: infinities and huge values lose the 1
  return fPlusOne != f;
}

namespace {
bool Finite3(float x, float y, float z) { return SoundValueUsable(x) && SoundValueUsable(y) && SoundValueUsable(z); }
}  // namespace

int32_t COrv7SoundPlayer::Start(int32_t nFadeInMs) {
  // A prepared voice already has its playback, so it is unpaused instead of started a second time.
  if (m_nState == kVoicePrepared || m_nState == kVoiceReady) return Resume(nFadeInMs);
  // A playback left from an earlier start is stopped first, since its id is about to be replaced.
  if (m_nPlayback != 0) {
    audiokit::StopPlayback(m_nPlayback);
    m_nPlayback = 0;
  }
  if (m_nCue == -1 || !m_pPlayer) return 0;
  audiokit::SetFadeInTime(m_pPlayer, nFadeInMs);
  const audiokit::PlaybackId id = audiokit::Start(m_pPlayer);
  // On failure the state stays as it was and no playback is recorded.
  if (id == audiokit::kNoPlayback) return 0;
  m_nPlayback = id;
  // The pause is lifted on the player as well as on the playback, because SetPaused sets it on the
  // player.
  audiokit::Pause(m_pPlayer, false);
  audiokit::PausePlayback(id, false);
  m_nState = kVoicePlaying;
  return 1;
}

// Returns 1 only when the kit reports the playback as playing or removed. A 0 does not mean
// nothing happened: a playback still buffering is unpaused and marked playing too.
int32_t COrv7SoundPlayer::Resume(int32_t nFadeInMs) {
  if (m_pPlayer) audiokit::SetFadeInTime(m_pPlayer, nFadeInMs);
  if (m_nState > kVoiceEnded && m_nPlayback != 0) {
    const int32_t s = audiokit::GetPlaybackStatus(m_nPlayback);
    if (s == audiokit::kPlaybackPlaying || s == audiokit::kPlaybackRemoved) {
      audiokit::Pause(m_pPlayer, false);
      audiokit::PausePlayback(m_nPlayback, false);
      m_nState = kVoicePlaying;
      return 1;
    }
  }
  if (m_nState > 1 && m_nPlayback != 0) {
    // Still buffering: it plays as soon as the kit has the data.
    audiokit::Pause(m_pPlayer, false);
    audiokit::PausePlayback(m_nPlayback, false);
    m_nState = kVoicePlaying;
  }
  return 0;
}

void COrv7SoundPlayer::Stop(int32_t nFadeMs) {
  if (m_nState < kVoiceBound || !m_pPlayer) return;
  // Without a fade the time is -1 and the end delay 0; with one, the delay is 500.
  audiokit::SetFadeOutTime(m_pPlayer, nFadeMs > 0 ? nFadeMs : -1);
  audiokit::SetFadeOutEndDelay(m_pPlayer, nFadeMs > 0 ? 500 : 0);
  // Only a voice that is playing and not paused takes the normal stop with its fade. A voice
  // already stopping is no longer in the playing state, so a second Stop ends it without release.
  if (m_nState != kVoicePlaying || (m_nPlayback != 0 && audiokit::IsPlaybackPaused(m_nPlayback))) {
    if (m_nPlayback != 0) audiokit::PausePlayback(m_nPlayback, false);
    audiokit::StopWithoutRelease(m_pPlayer);
  } else {
    audiokit::Stop(m_pPlayer);
  }
  // IsPlaying stays true in this state, so callers that poll it still see the voice until its
  // state changes.
  m_nState = kVoiceStopping;
  m_bRestart = 0;
}

// State and playback id are left alone, so the caller has to set them, for example with Clear.
void COrv7SoundPlayer::StopNow() {
  if (m_pPlayer) audiokit::StopWithoutRelease(m_pPlayer);
  if (m_nPlayback != 0) audiokit::StopPlayback(m_nPlayback);
}

void COrv7SoundPlayer::SetVolume(float fVolume) {
  // NaN compares false against both bounds and would pass through the clamp.
  if (!m_pPlayer || std::isnan(fVolume)) return;
  audiokit::SetVolume(m_pPlayer, std::clamp(fVolume, 0.0f, 1.0f));
  audiokit::UpdateAll(m_pPlayer);
}

void COrv7SoundPlayer::JoinCategory(int32_t nCategory) {
  if (m_pPlayer) audiokit::JoinCategory(m_pPlayer, nCategory);
}

void COrv7SoundPlayer::SetPaused(bool bPaused) {
  if (m_nState <= 1 || m_nPlayback == 0) return;
  audiokit::Pause(m_pPlayer, bPaused);
  m_nState = bPaused ? kVoicePaused : kVoicePlaying;
}

void COrv7SoundPlayer::Prepare() {
  if (!m_pPlayer) return;
  const audiokit::PlaybackId id = audiokit::Prepare(m_pPlayer);
  // The kit's failure value is turned into 0, which the rest of the class tests for.
  m_nPlayback = id == audiokit::kNoPlayback ? 0 : id;
  m_nState = kVoicePrepared;
}

bool COrv7SoundPlayer::IsReady() const {
  if (m_nState <= kVoiceEnded || m_nPlayback == 0) return false;
  const int32_t s = audiokit::GetPlaybackStatus(m_nPlayback);
  // A removed playback counts as ready, since there is nothing left to wait for.
  return s == audiokit::kPlaybackPlaying || s == audiokit::kPlaybackRemoved;
}

bool COrv7SoundPlayer::IsPlaybackPlaying() const {
  return m_nPlayback != 0 && audiokit::GetPlaybackStatus(m_nPlayback) == audiokit::kPlaybackPlaying;
}

void COrv7SoundPlayer::SetPosition(float x, float y, float z) {
  // An unusable coordinate drops the whole call, and the source keeps its last position.
  if (!m_pSource || !Finite3(x, y, z)) return;
  audiokit::SetSourcePosition(m_pSource, audiokit::Vector{x, y, z});
  audiokit::UpdateSource(m_pSource);
}

void COrv7SoundPlayer::SetVelocity(float x, float y, float z) {
  if (!m_pSource || !Finite3(x, y, z)) return;
  audiokit::SetSourceVelocity(m_pSource, audiokit::Vector{x, y, z});
  audiokit::UpdateSource(m_pSource);
}

void COrv7SoundPlayer::SetPositionAndVelocity(float x, float y, float z, float vx, float vy, float vz) {
  // Both triples are tested up front; otherwise a bad velocity would be refused after the position
  // had already moved.
  if (!Finite3(x, y, z) || !Finite3(vx, vy, vz)) return;
  SetPosition(x, y, z);
  SetVelocity(vx, vy, vz);
}

// States up to ended are finished, and bound, prepared and ready are not. From playing on the kit
// decides, so a paused voice is unfinished while its playback exists.
bool COrv7SoundPlayer::IsFinished() const {
  if (m_nState <= kVoiceEnded) return true;
  if (m_nState < kVoicePlaying) return false;
  return m_nPlayback == 0 || audiokit::GetPlaybackStatus(m_nPlayback) == audiokit::kPlaybackRemoved;
}

void COrv7SoundPlayer::SetDistanceRange(float fMin, float fMax) {
  if (!m_pSource) return;
  audiokit::SetSourceMinMaxDistance(m_pSource, fMin, fMax);
  audiokit::UpdateSource(m_pSource);
}

void COrv7SoundPlayer::SetStartTime(int64_t nMs) {
  if (m_pPlayer) audiokit::SetStartTime(m_pPlayer, nMs);
}

// The return value tells a real time of 0, which gives 1, from no time at all, which gives 0 and
// also writes 0.
int32_t COrv7SoundPlayer::GetTime(int64_t* pMs) const {
  const int64_t t = m_pPlayer ? audiokit::GetTime(m_pPlayer) : -1;
  if (t < 0) {
    if (pMs) *pMs = 0;
    return 0;
  }
  if (pMs) *pMs = t;
  return 1;
}

void COrv7SoundPlayer::SetAisac(uint32_t uControlId, float fValue) {
  if (!m_pPlayer) return;
  audiokit::SetAisac(m_pPlayer, uControlId, std::clamp(fValue, 0.0f, 1.0f));
  audiokit::UpdatePlayback(m_pPlayer, m_nPlayback);
}

void COrv7SoundPlayer::SetSendLevel(int32_t nChannel, int32_t nSpeakerIndex, float fLevel) {
  // The channel switch's speaker order.
  static const int32_t kSpeakers[6] = {audiokit::kSpeakerFrontLeft,    audiokit::kSpeakerFrontRight,
                                       audiokit::kSpeakerSurroundLeft, audiokit::kSpeakerSurroundRight,
                                       audiokit::kSpeakerCentre,       audiokit::kSpeakerLowFrequency};
  // The index is a place in the list above, not a kit speaker number: 2 is surround left and 4 the
  // centre. Others are ignored.
  if (!m_pPlayer || nSpeakerIndex < 0 || nSpeakerIndex >= 6) return;
  audiokit::SetSendLevel(m_pPlayer, nChannel, kSpeakers[nSpeakerIndex], fLevel);
  audiokit::UpdatePlayback(m_pPlayer, m_nPlayback);
}

// Nothing is stopped here and the playback id is lost, so a sounding voice must be stopped first.
// List links, slot, priority and bank also stay.
void COrv7SoundPlayer::Clear() {
  m_auId[0] = m_auId[1] = 0;
  m_bInUse = 0;
  m_nHandles = 0;
  m_bRestart = 0;
  m_nState = kVoiceFree;
  m_b3D = 0;
  m_nPlayback = 0;
  m_nCue = -1;
  m_fParameter3 = 0.0f;
}

// Handles.

namespace {
void CountUp(COrv7SoundPlayer* p) {
  // The count holds at 255 instead of wrapping to 0. Validity never depends on it.
  if (p && p->m_nHandles < 0xFF) ++p->m_nHandles;
}
}  // namespace

COrv7SoundHandle::COrv7SoundHandle(const COrv7SoundHandle& o) : m_auId{o.m_auId[0], o.m_auId[1]}, m_pVoice(o.m_pVoice) {
  if (IsValid()) CountUp(m_pVoice);
}

void COrv7SoundHandle::Release() {
  // Only the count changes on the voice, which plays on. The zero test keeps the byte from
  // wrapping to 255.
  if (IsValid() && m_pVoice->m_nHandles > 0) --m_pVoice->m_nHandles;
  m_auId[0] = m_auId[1] = 0;
  m_pVoice = nullptr;
}

void COrv7SoundHandle::Assign(const COrv7SoundHandle& o) {
  // Releasing first would wipe the very words about to be copied.
  if (this == &o) return;
  Release();
  m_pVoice = o.m_pVoice;
  m_auId[0] = o.m_auId[0];
  m_auId[1] = o.m_auId[1];
  if (IsValid()) CountUp(m_pVoice);
}

// The voice needs its serial and a state of bound or later for the handle to be valid. A serial
// assigned after this call is not picked up.
void COrv7SoundHandle::BindTo(COrv7SoundPlayer* pVoice) {
  Release();
  if (!pVoice) return;
  m_pVoice = pVoice;
  m_auId[0] = pVoice->m_auId[0];
  m_auId[1] = pVoice->m_auId[1];
  CountUp(pVoice);
}

void COrv7SoundHandle::Stop(int32_t nFadeMs) {
  if (IsValid()) m_pVoice->Stop(nFadeMs);
}

int32_t COrv7SoundHandle::GetTime(int64_t* pMs) const {
  if (!IsValid()) {
    if (pMs) *pMs = 0;
    return 0;
  }
  return m_pVoice->GetTime(pMs);
}

void COrv7SoundHandle::SetStartTime(int64_t nMs) {
  if (IsValid()) m_pVoice->SetStartTime(nMs);
}

int32_t COrv7SoundHandle::Prepare() {
  if (!IsValid()) return 0;
  m_pVoice->Prepare();
  return 1;
}

// A 0 can mean a dead handle, a refused start or a prepared voice that is still buffering.
int32_t COrv7SoundHandle::Start(int32_t nFadeInMs) { return IsValid() ? m_pVoice->Start(nFadeInMs) : 0; }

void COrv7SoundHandle::SetPosition(float x, float y, float z) {
  if (IsValid()) m_pVoice->SetPosition(x, y, z);
}

void COrv7SoundHandle::SetPosition(const zylib::Vector4& v) { SetPosition(v.x, v.y, v.z); }

void COrv7SoundHandle::SetVelocity(const zylib::Vector4& v) {
  if (IsValid()) m_pVoice->SetVelocity(v.x, v.y, v.z);
}

void COrv7SoundHandle::SetPositionAndVelocity(float x, float y, float z, float vx, float vy, float vz) {
  if (IsValid()) m_pVoice->SetPositionAndVelocity(x, y, z, vx, vy, vz);
}

void COrv7SoundHandle::SetPositionAndVelocity(const zylib::Vector4& p, const zylib::Vector4& v) {
  SetPositionAndVelocity(p.x, p.y, p.z, v.x, v.y, v.z);
}

// A lost voice counts as finished, so code waiting for the end of a sound does not wait forever.
bool COrv7SoundHandle::IsFinished() const { return !IsValid() || m_pVoice->IsFinished(); }

void COrv7SoundHandle::SetDistanceRange(float fMin, float fMax) {
  if (IsValid()) m_pVoice->SetDistanceRange(fMin, fMax);
}

void COrv7SoundHandle::SetAisac(uint32_t uControlId, float fValue) {
  if (IsValid()) m_pVoice->SetAisac(uControlId, fValue);
}

void COrv7SoundHandle::SetParameter3(float fValue) {
  if (!IsValid()) return;
  m_pVoice->m_fParameter3 = fValue;
  if (m_pVoice->m_pPlayer) audiokit::UpdatePlayback(m_pVoice->m_pPlayer, m_pVoice->m_nPlayback);
}

void COrv7SoundHandle::SetPaused(bool bPaused) {
  if (IsValid() && m_pVoice->m_nState > 1 && m_pVoice->m_nPlayback != 0) m_pVoice->SetPaused(bPaused);
}

void StopAndReleaseVoices(COrv7SoundHandle* pHandles, int32_t nCount) {
  // A null array or a count of zero or less does nothing.
  for (int32_t i = 0; pHandles && i < nCount; ++i) {
    // The stop must come before the release, which clears the serial the stop needs to reach the
    // voice.
    pHandles[i].Stop(0);
    pHandles[i].Release();
  }
}
