/*
 * Loads cue sheets and wave banks into numbered slots, points stream voices at their cues, and
 * runs playlists and timed switches on top of them. A bank has to be loaded first; an Acquire call
 * then stops a voice record, resets it and sets its cue, and the Bind, Prepare and Play calls tie
 * the result to a handle. The playlist records are shared with FeedPlaylist, which runs on the
 * kit's thread, so both sides take the playlist lock. Queued playlists, music switches and layer
 * switches work in two steps: one call stores the request and a later update carries it out.
 */
#include <algorithm>
#include <cmath>
#include <cstring>

#include "audiokit/audiokit.h"
#include "core/StepDelta.h"
#include "sound/Sound.h"
#include "sound/SoundLock.h"
#include "win32/misc.h"
#include "win32/sync.h"

namespace {
// Indexes into m_aPlaylists. PlayPlaylist fills the first and starts it at once; QueuePlaylist
// fills the second, which UpdateDelayedPlaylist starts later.
constexpr int kOneShotList = 0;
constexpr int kDelayedList = 1;
// The layer switch's speakers by channel mod 4.
constexpr int32_t kLayerSpeakers[4] = {audiokit::kSpeakerFrontLeft, audiokit::kSpeakerFrontRight,
                                       audiokit::kSpeakerSurroundLeft, audiokit::kSpeakerSurroundRight};
// Taken off the bar time in ScheduleMusicSwitch, so that the polled switch comes due just before
// the bar: a bar at 8000 ms gives 7980.
constexpr uint32_t kMusicSwitchLeadMs = 20;

// Cuts the first occurrence wherever it stands, not just at the front; a string without it stays
// as it is.
void RemoveFirst(std::string* s, const char* pszWhat) {
  const size_t n = s->find(pszWhat);
  if (n != std::string::npos) s->erase(n, std::strlen(pszWhat));
}
}  // namespace

// Tempo 120 in 4/4 gives 60 / 120 * 4 * 1 * 1000 = 2000 ms, in 7/8 it gives 1750. The switch
// schedulers divide by the result, so they must turn 0 away first.
uint32_t SoundBarLengthMs(uint32_t uTempo, uint32_t uBeats, uint32_t uNoteValue) {
  if (uTempo == 0 || uBeats == 0 || uNoteValue == 0) return 0;
  // At tempo 120 this makes a 6/8 bar 1000 ms long, where the plain formula would give 1500.
  if (uBeats == 6 && uNoteValue == 8) uBeats = 2, uNoteValue = 4;
  const double d = 60.0 / uTempo * uBeats * (4.0 / uNoteValue) * 1000.0;
  // The upper limit keeps the cast inside 32 bits, which end at 4294967295.
  if (!(d >= 1.0) || d > 4.0e9) return 0;
  return static_cast<uint32_t>(d);
}

// Stream banks.

void COrv7Sound::ReleaseStreamBank(int32_t nSlot) {
  // Frees what was loaded but keeps the slot's binder and bind. LoadStreamBank replaces the bind
  // on its next load, and ReleaseStreamBanks drops both.
  if (nSlot < 0 || nSlot >= kStreamBankSlots) return;
  COrv7SoundStreamBank& b = m_aStreamBanks[nSlot];
  {
    // The feeder reads the sheet on the kit's thread.
    CSoundLock lock(m_pPlaylistLock);
    // Playlists borrow the sheet pointer. It has to be cleared here, before ReleaseSheet, or the
    // feeder could still read a freed sheet.
    for (COrv7SoundPlaylist& r : m_aPlaylists)
      if (b.pSheet && r.pSheet == b.pSheet) r.pSheet = nullptr;
  }
  audiokit::ReleaseSheet(b.pSheet);
  audiokit::ReleaseWaveBank(b.pWaveBank);
  b.pSheet = nullptr;
  b.pWaveBank = nullptr;
  b.path.clear();
  b.uWaveBankId = b.uCueSheetId = 0;
}

// Takes each slot down from the inside out: loaded contents, then the bind they came from, then
// the binder that holds the bind.
void COrv7Sound::ReleaseStreamBanks() {
  for (int32_t i = 0; i < kStreamBankSlots; ++i) {
    ReleaseStreamBank(i);
    COrv7SoundStreamBank& b = m_aStreamBanks[i];
    if (b.uBindId != audiokit::kNoBind) audiokit::Unbind(b.uBindId);
    audiokit::DestroyBinder(b.pBinder);
    b.pBinder = nullptr;
    b.uBindId = audiokit::kNoBind;
  }
}

// Returns 1 when the slot holds the requested bank, freshly loaded or already there. A load that
// fails after the old bank was released leaves the slot empty; the old bank does not come back.
int32_t COrv7Sound::LoadStreamBank(int32_t nSlot, const char* pszPath, uint32_t uWaveBankId, uint32_t uCueSheetId) {
  if (nSlot < 0 || nSlot >= kStreamBankSlots || !pszPath) return 0;
  // The ids are cut to 16 bits before they are compared or stored, so a caller's 0xFFFFFFFF
  // arrives as 0xFFFF, the cue sheet id that asks for a wave bank without a sheet.
  const uint16_t uWave = static_cast<uint16_t>(uWaveBankId), uCue = static_cast<uint16_t>(uCueSheetId);
  std::string path;
  ResolvePath(&path, pszPath);
  const bool bInside = !path.empty();
  RemoveFirst(&path, "game:\\");
  COrv7SoundStreamBank& b = m_aStreamBanks[nSlot];
  // The same archive and ids are already loaded, so voices playing from this slot are left
  // undisturbed.
  if (bInside && (b.pSheet || b.pWaveBank) && b.path == path && b.uWaveBankId == uWave && b.uCueSheetId == uCue)
    return 1;
  // The contents go before the bind they were loaded through is removed further down.
  ReleaseStreamBank(nSlot);
  if (!bInside) return 0;  // a path that leaves the data folder binds nothing
  // The bind of an earlier load, including one that ended in an error, is still held here. The
  // binder itself is reused.
  if (b.pBinder && b.uBindId != audiokit::kNoBind) audiokit::Unbind(b.uBindId);
  if (!b.pBinder) b.pBinder = audiokit::CreateBinder();
  b.uBindId = audiokit::BindCpk(b.pBinder, path.c_str());
  if (b.uBindId == audiokit::kNoBind) return 0;
  // Binding runs in the background, so this blocks the calling thread, polling every millisecond
  // until the kit reports completion or an error.
  for (;;) {
    const int32_t s = audiokit::GetBindStatus(b.uBindId);
    if (s == audiokit::kBindComplete) break;
    if (s == audiokit::kBindError) return 0;
    Sleep(1);
  }
  if (uCue == 0xFFFF) b.pWaveBank = audiokit::LoadWaveBankFromCpk(b.pBinder, uWave);
  else b.pSheet = audiokit::LoadSheetFromCpk(b.pBinder, uCue, uWave);
  if (!b.pSheet && !b.pWaveBank) return 0;
  // Recorded after success, so a failed load cannot pass the reuse test on the next call.
  b.path = path;
  b.uWaveBankId = uWave;
  b.uCueSheetId = uCue;
  return 1;
}

// Loads from loose files without a binder. With a wave path the first file is a cue sheet, without
// one it is a wave bank. Unlike LoadStreamBank it loads again even when the path is unchanged.
int32_t COrv7Sound::LoadStreamBankFile(int32_t nSlot, const char* pszCuePath, const char* pszWavePath) {
  if (nSlot < 0 || nSlot >= kStreamBankSlots || !pszCuePath) return 0;
  std::string cue;
  ResolvePath(&cue, pszCuePath);
  COrv7SoundStreamBank& b = m_aStreamBanks[nSlot];
  // A different path empties the slot even if the new load then fails. With the same path the old
  // bank stays until the new paths have resolved.
  if (b.path.empty() || b.path != cue) ReleaseStreamBank(nSlot);
  if (cue.empty()) return 0;
  if (pszWavePath) {
    std::string wave;
    ResolvePath(&wave, pszWavePath);
    if (wave.empty()) return 0;
    ReleaseStreamBank(nSlot);
    b.pSheet = audiokit::LoadSheetFile(cue.c_str(), wave.c_str());
  } else {
    ReleaseStreamBank(nSlot);
    b.pWaveBank = audiokit::LoadWaveBankFile(cue.c_str());
  }
  if (!b.pSheet && !b.pWaveBank) return 0;
  b.path = cue;
  return 1;
}

// Null for a slot out of range, and also for a slot that holds a bare wave bank.
const audiokit::Sheet* COrv7Sound::StreamSheet(uint32_t uStreamSlot) const {
  return uStreamSlot < static_cast<uint32_t>(kStreamBankSlots) ? m_aStreamBanks[uStreamSlot].pSheet : nullptr;
}

const char* COrv7Sound::GetStreamCueName(uint32_t uStreamSlot, int32_t nCueId) const {
  if (uStreamSlot >= m_uStreamVoices) return nullptr;
  return audiokit::GetCueNameById(StreamSheet(uStreamSlot), nCueId);
}

int32_t COrv7Sound::GetStreamCueId(uint32_t uStreamSlot, const char* pszName) const {
  if (uStreamSlot >= m_uStreamVoices) return -1;
  return audiokit::GetCueIdByName(StreamSheet(uStreamSlot), pszName);
}

// -1 means the cue was not found, which keeps it apart from a length of 0.
int32_t COrv7Sound::GetCueLength(uint32_t uSlot, int32_t nCueId) const {
  audiokit::CueInfo info{};
  if (!audiokit::GetCueInfo(GetBank(uSlot), nCueId, &info)) return -1;
  return static_cast<int32_t>(info.uLengthMs);
}

int32_t COrv7Sound::GetStreamCueLength(uint32_t uStreamSlot, int32_t nCueId) const {
  audiokit::WaveInfo info{};
  if (!audiokit::GetCueWaveInfo(StreamSheet(uStreamSlot), nCueId, &info)) return -1;
  return static_cast<int32_t>(info.uLengthMs);
}

// Stream voices.

COrv7SoundPlayer* COrv7Sound::AcquireStreamRecord(COrv7SoundPlayer* p, uint32_t uStreamSlot, int32_t nCueId,
                                                  bool bMono) {
  // Both callers hold the voice lock. These checks come before anything is touched; past them the
  // record is stopped, so a cue that turns out not to exist still silences what the voice was
  // playing.
  if (!p || uStreamSlot >= static_cast<uint32_t>(kStreamBankSlots)) return nullptr;
  // Saved ahead of Clear, because UpdateDelayedPlaylist needs the serial that QueuePlaylist has
  // already handed out in the caller's handle.
  const uint32_t auKept[2] = {p->m_auId[0], p->m_auId[1]};
  p->StopNow();
  p->Clear();
  p->m_bInUse = 1;
  p->m_bStream = 1;
  p->m_bRestart = 0;
  p->m_b3D = 0;
  p->m_nBank = static_cast<uint8_t>(uStreamSlot);
  if (m_bKeepSerial) p->m_auId[0] = auKept[0], p->m_auId[1] = auKept[1];
  else TakeSoundSerial(p);
  // The kit player is reused from sound to sound, so start time, volume and parameters go back to
  // their defaults. Dropping the data callback keeps a former playlist from feeding the new sound.
  audiokit::SetStartTime(p->m_pPlayer, 0);
  audiokit::SetVolume(p->m_pPlayer, 1.0f);
  audiokit::ResetParameters(p->m_pPlayer);
  audiokit::SetDataRequestCallback(p->m_pPlayer, nullptr, nullptr);
  const COrv7SoundStreamBank& b = m_aStreamBanks[uStreamSlot];
  // A slot with a sheet takes nCueId as a cue id; a slot with a bare wave bank takes it as a wave
  // index from 0 up to the wave count.
  if (b.pSheet && audiokit::ExistsCue(b.pSheet, nCueId)) {
    audiokit::SetCue(p->m_pPlayer, b.pSheet, nCueId);
  } else if (!b.pSheet && b.pWaveBank && nCueId >= 0 && nCueId < audiokit::GetWaveCount(b.pWaveBank)) {
    // Raw waves are set up here as 48000 Hz with one channel or six, so the data has to match the
    // kind of voice used.
    audiokit::SetWave(p->m_pPlayer, b.pWaveBank, nCueId, bMono ? 1 : 6, 48000);
    // The mono wave goes to the centre speaker at full level.
    if (bMono) {
      audiokit::SetVoicePriority(p->m_pPlayer, 255);
      audiokit::SetSendLevel(p->m_pPlayer, 0, audiokit::kSpeakerCentre, 1.0f);
    }
  } else {
    p->Clear();
    return nullptr;
  }
  p->m_nCue = nCueId;
  p->m_nState = kVoiceBound;
  return p;
}

COrv7SoundPlayer* COrv7Sound::AcquireStreamVoice(uint32_t uIndex, uint32_t uStreamSlot, int32_t nCueId) {
  CSoundLock lock(m_pVoiceLock);
  return AcquireStreamRecord(GetStreamVoice(uIndex), uStreamSlot, nCueId, false);
}

// Names live in the sheet, so a slot with a bare wave bank gives null here and the voice is left
// alone.
COrv7SoundPlayer* COrv7Sound::AcquireStreamVoiceByName(uint32_t uIndex, uint32_t uStreamSlot, const char* pszName) {
  const audiokit::Sheet* s = StreamSheet(uStreamSlot);
  if (!s) return nullptr;
  return AcquireStreamVoice(uIndex, uStreamSlot, audiokit::GetCueIdByName(s, pszName));
}

COrv7SoundPlayer* COrv7Sound::AcquireMonoStreamVoice(uint32_t uIndex, uint32_t uStreamSlot, int32_t nCueId) {
  CSoundLock lock(m_pVoiceLock);
  return AcquireStreamRecord(GetMonoStreamVoice(uIndex), uStreamSlot, nCueId, true);
}

COrv7SoundPlayer* COrv7Sound::AcquireMonoStreamVoiceByName(uint32_t uIndex, uint32_t uStreamSlot,
                                                           const char* pszName) {
  const audiokit::Sheet* s = StreamSheet(uStreamSlot);
  if (!s) return nullptr;
  return AcquireMonoStreamVoice(uIndex, uStreamSlot, audiokit::GetCueIdByName(s, pszName));
}

namespace {
// A failed acquire also releases the caller's handle, so it does not go on pointing at an earlier
// sound. Without a handle just the result is reported.
int32_t BindResult(COrv7SoundHandle* pHandle, COrv7SoundPlayer* p) {
  if (!pHandle) return p ? 1 : 0;
  if (!p) {
    pHandle->Release();
    return 0;
  }
  pHandle->BindTo(p);
  return 1;
}
}  // namespace

// Leaves the voice bound but not started; starting it is up to the caller.
int32_t COrv7Sound::BindStream(COrv7SoundHandle* pHandle, uint32_t uIndex, uint32_t uStreamSlot, int32_t nCueId,
                               int32_t b3D) {
  COrv7SoundPlayer* p = AcquireStreamVoice(uIndex, uStreamSlot, nCueId);
  // A non-null p means AcquireStreamRecord has checked uStreamSlot, which is what allows the array
  // access here.
  if (p && b3D) MakePositional(p, m_aStreamBanks[uStreamSlot].pSheet);
  return BindResult(pHandle, p);
}
int32_t COrv7Sound::BindStreamByName(COrv7SoundHandle* pHandle, uint32_t uIndex, uint32_t uStreamSlot,
                                     const char* pszName, int32_t b3D) {
  return BindStream(pHandle, uIndex, uStreamSlot, GetStreamCueIdAny(uStreamSlot, pszName), b3D);
}
int32_t COrv7Sound::BindMonoStream(COrv7SoundHandle* pHandle, uint32_t uIndex, uint32_t uStreamSlot, int32_t nCueId,
                                   int32_t b3D) {
  COrv7SoundPlayer* p = AcquireMonoStreamVoice(uIndex, uStreamSlot, nCueId);
  if (p && b3D) MakePositional(p, m_aStreamBanks[uStreamSlot].pSheet);
  return BindResult(pHandle, p);
}
int32_t COrv7Sound::BindMonoStreamByName(COrv7SoundHandle* pHandle, uint32_t uIndex, uint32_t uStreamSlot,
                                         const char* pszName, int32_t b3D) {
  return BindMonoStream(pHandle, uIndex, uStreamSlot, GetStreamCueIdAny(uStreamSlot, pszName), b3D);
}

// Returns an unbound handle when the voice cannot be acquired.
COrv7SoundHandle COrv7Sound::PrepareStream(uint32_t uIndex, uint32_t uStreamSlot, int32_t nCueId, int64_t nStartMs) {
  COrv7SoundHandle h;
  COrv7SoundPlayer* p = AcquireStreamVoice(uIndex, uStreamSlot, nCueId);
  if (!p) return h;
  // Has to follow the acquire, which sets the start time back to 0. Zero and negative values leave
  // it there.
  if (nStartMs > 0) p->SetStartTime(nStartMs);
  p->Prepare();
  h.BindTo(p);
  return h;
}
COrv7SoundHandle COrv7Sound::PrepareStreamByName(uint32_t uIndex, uint32_t uStreamSlot, const char* pszName,
                                                 int64_t nStartMs) {
  return PrepareStream(uIndex, uStreamSlot, GetStreamCueIdAny(uStreamSlot, pszName), nStartMs);
}
COrv7SoundHandle COrv7Sound::PrepareMonoStreamByName(uint32_t uIndex, uint32_t uStreamSlot, const char* pszName) {
  COrv7SoundHandle h;
  COrv7SoundPlayer* p = AcquireMonoStreamVoice(uIndex, uStreamSlot, GetStreamCueIdAny(uStreamSlot, pszName));
  if (!p) return h;
  p->Prepare();
  h.BindTo(p);
  return h;
}
COrv7SoundHandle COrv7Sound::PlayStream(uint32_t uIndex, uint32_t uStreamSlot, int32_t nCueId, int32_t nFadeInMs) {
  COrv7SoundHandle h;
  COrv7SoundPlayer* p = AcquireStreamVoice(uIndex, uStreamSlot, nCueId);
  if (!p) return h;
  h.BindTo(p);
  p->Start(nFadeInMs);
  return h;
}
COrv7SoundHandle COrv7Sound::PlayStreamByName(uint32_t uIndex, uint32_t uStreamSlot, const char* pszName,
                                              int32_t nFadeInMs) {
  return PlayStream(uIndex, uStreamSlot, GetStreamCueIdAny(uStreamSlot, pszName), nFadeInMs);
}
COrv7SoundHandle COrv7Sound::PlayMonoStreamByName(uint32_t uIndex, uint32_t uStreamSlot, const char* pszName) {
  COrv7SoundHandle h;
  COrv7SoundPlayer* p = AcquireMonoStreamVoice(uIndex, uStreamSlot, GetStreamCueIdAny(uStreamSlot, pszName));
  if (!p) return h;
  h.BindTo(p);
  p->Start(0);
  return h;
}

// Unlike GetStreamCueId this does not hold the slot against the number of stream voices;
// StreamSheet checks the bank range.
int32_t COrv7Sound::GetStreamCueIdAny(uint32_t uStreamSlot, const char* pszName) const {
  return audiokit::GetCueIdByName(StreamSheet(uStreamSlot), pszName);
}

// Playlists.

void COrv7Sound::FeedPlaylist(void* pRecord, audiokit::Player* pPlayer) {
  // Runs on the kit's thread when the player wants more data. It hands over one entry per call and
  // moves nNext past it. For the list 7, 7, 9 with loop index 1, started on entry 0, the calls
  // feed entries 1, 2, 1, 2 and so on.
  auto* r = static_cast<COrv7SoundPlaylist*>(pRecord);
  CSoundLock lock(r->pLock);
  // A request from a player this record no longer answers for is ignored, as is one that comes
  // before the list is filled.
  if (!r->pFeedPlayer || r->pFeedPlayer != pPlayer || !r->pCueIds || r->nCount <= 0) return;
  // An entry the sheet does not know is passed over; one walk of the list at most.
  for (int32_t nTries = 0; nTries <= r->nCount; ++nTries) {
    if (r->nNext >= r->nCount) {
      if (r->nLoop < 0 || r->nLoop >= r->nCount) return;  // the end: nothing more is fed
      r->nNext = r->nLoop;
    }
    if (r->nNext < 0) return;
    const int32_t nEntry = r->pCueIds[r->nNext];
    // The same cue twice in a row reuses the data the player already has, so no lookup in the
    // sheet is needed.
    if (nEntry == r->nLastFed) {
      audiokit::ReplayPreviousData(pPlayer);
    } else {
      audiokit::WaveInfo info{};
      if (!audiokit::GetCueWaveInfo(r->pSheet, nEntry, &info)) {
        ++r->nNext;
        continue;
      }
      // A cue's wave lies in the sheet's streaming bank or its memory bank, and the wave id counts
      // within that bank.
      const audiokit::WaveBank* pBank =
          info.bStreamed ? audiokit::GetStreamingWaveBank(r->pSheet) : audiokit::GetMemoryWaveBank(r->pSheet);
      audiokit::SetNextWave(pPlayer, pBank, info.nWaveId);
      r->nLastFed = nEntry;
    }
    // Records the entry just handed over, which is what GetPlaylistPlayingIndex reports for the
    // delayed list.
    r->nPlaying = r->nNext;
    ++r->nNext;
    ++r->nFed;
    return;
  }
}

// Plays a list at once from a cue bank. The array is kept by pointer, so the caller must keep it
// alive while the list can still be fed.
int32_t COrv7Sound::PlayPlaylist(COrv7SoundHandle* pHandle, uint32_t uSlot, const int32_t* pCueIds, int32_t nCount,
                                 int32_t nLoopIndex, float fStartDelay) {
  if (!pCueIds || nCount <= 0 || !pHandle) return 0;
  COrv7SoundPlayer* p = AcquireVoice(uSlot, pCueIds[0], 100);
  if (!p) {
    pHandle->Release();
    return 0;
  }
  pHandle->BindTo(p);
  COrv7SoundPlaylist& r = m_aPlaylists[kOneShotList];
  {
    CSoundLock lock(m_pPlaylistLock);
    r.pCueIds = pCueIds;
    r.nCount = nCount;
    r.nLoop = nLoopIndex;
    r.pSheet = GetBank(uSlot);
    // The voice itself starts on entry 0, so feeding begins at 1 and entry 0 counts as the last
    // one fed.
    r.nNext = 1;
    r.nPlaying = 0;
    r.nLastFed = pCueIds[0];
    r.nFed = 0;
    r.fDelay = fStartDelay;
    r.handle.BindTo(p);
    r.pFeedPlayer = p->m_pPlayer;
  }
  // Installed once the record is complete and before Start, so the first request finds a filled
  // list.
  audiokit::SetDataRequestCallback(p->m_pPlayer, &COrv7Sound::FeedPlaylist, &r);
  p->Start(0);
  return 1;
}

int32_t COrv7Sound::QueuePlaylist(COrv7SoundHandle* pHandle, uint32_t uIndex, uint32_t uStreamSlot,
                                  const int32_t* pCueIds, int32_t nCount, int32_t nFirstIndex, int32_t nLoopIndex,
                                  float fStartDelay, bool bPrepare) {
  // Stores a list for UpdateDelayedPlaylist to start and stops the previous playlist voice. The
  // caller's array is kept by pointer, so it must outlive the playlist.
  if (!pCueIds || nCount <= 0) return 0;
  COrv7SoundPlayer* pRecord = GetStreamVoice(uIndex);
  if (!pRecord || nFirstIndex < 0 || nFirstIndex >= nCount) return 0;
  CSoundLock lock(m_pPlaylistLock);
  m_bPlaylistPrepareOnly = bPrepare ? 1 : 0;
  if (pHandle) pHandle->Release();
  if (COrv7SoundPlayer* pOld = m_pPlaylistVoice->GetVoice()) pOld->StopNow();
  COrv7SoundPlaylist& r = m_aPlaylists[kDelayedList];
  // The serial is taken now, so the caller's handle already carries the identity the voice will
  // have once it starts. AcquireStreamRecord must later keep it, or that handle would no longer
  // match.
  TakeSoundSerial(pRecord);
  if (pHandle) {
    pHandle->m_pVoice = pRecord;
    pHandle->m_auId[0] = pRecord->m_auId[0];
    pHandle->m_auId[1] = pRecord->m_auId[1];
  }
  r.pCueIds = pCueIds;
  r.nCount = nCount;
  r.nLoop = nLoopIndex;
  r.nRecord = static_cast<int32_t>(uIndex);
  r.nSlot = static_cast<int32_t>(uStreamSlot);
  r.pSheet = StreamSheet(uStreamSlot);
  r.nPlaying = nFirstIndex;
  r.nNext = nFirstIndex + 1;
  r.nLastFed = pCueIds[nFirstIndex];  // the entry the voice starts on
  r.nFed = 0;
  r.fElapsed = 0.0f;
  r.fDelay = fStartDelay;
  m_bPlaylistPending = 1;
  return 1;
}

int32_t COrv7Sound::QueueStreamPlaylist(COrv7SoundHandle* pHandle, uint32_t uIndex, uint32_t uStreamSlot,
                                        const int32_t* pCueIds, int32_t nCount, int32_t nFirstIndex,
                                        int32_t nLoopIndex, float fStartDelay) {
  return QueuePlaylist(pHandle, uIndex, uStreamSlot, pCueIds, nCount, nFirstIndex, nLoopIndex, fStartDelay, false);
}

int32_t COrv7Sound::QueueStreamPlaylistPrepared(COrv7SoundHandle* pHandle, uint32_t uIndex, uint32_t uStreamSlot,
                                                const int32_t* pCueIds, int32_t nCount, int32_t nFirstIndex,
                                                int32_t nLoopIndex, float fStartDelay) {
  return QueuePlaylist(pHandle, uIndex, uStreamSlot, pCueIds, nCount, nFirstIndex, nLoopIndex, fStartDelay, true);
}

// Swaps the list of the delayed record without cutting the current sound: the next request takes
// entry 0 of the new list. Once this returns, the feeder no longer reads the old array.
void COrv7Sound::SetPlaylistEntries(const int32_t* pCueIds, int32_t nCount, int32_t nLoopIndex) {
  if (!pCueIds || nCount <= 0) return;
  CSoundLock lock(m_pPlaylistLock);
  COrv7SoundPlaylist& r = m_aPlaylists[kDelayedList];
  r.pCueIds = pCueIds;
  r.nCount = nCount;
  r.nLoop = nLoopIndex;
  r.nNext = 0;
}

int32_t COrv7Sound::GetPlaylistPlayingIndex() const {
  CSoundLock lock(m_pPlaylistLock);
  return m_aPlaylists[kDelayedList].nPlaying;
}

// Does not test m_bPlaylistPending, so it must be called only while that is set; otherwise it
// would stop the very playlist it started.
void COrv7Sound::UpdateDelayedPlaylist() {
  COrv7SoundPlaylist& r = m_aPlaylists[kDelayedList];
  r.fElapsed += ORV::GetStepDelta();
  // The old voice may need several updates to stop. The delay keeps counting meanwhile, so the
  // wait is not added on top of it.
  if (COrv7SoundPlayer* pOld = m_pPlaylistVoice->GetVoice()) {
    const int32_t s = audiokit::GetPlayerStatus(pOld->m_pPlayer);
    if (s == audiokit::kPlayerPreparing || s == audiokit::kPlayerPlaying) {
      pOld->StopNow();
      return;  // a later update starts the new one
    }
  }
  if (r.fElapsed < r.fDelay) return;
  // SetPlaylistEntries may have put in a shorter list since the queue call, so the index is
  // checked again. The lock is let go before AcquireStreamVoice takes the voice lock.
  int32_t nCue = -1;
  {
    CSoundLock lock(m_pPlaylistLock);
    if (r.pCueIds && r.nPlaying >= 0 && r.nPlaying < r.nCount) nCue = r.pCueIds[r.nPlaying];
  }
  // Makes the acquire keep the serial given out by QueuePlaylist. It is cleared again below so
  // that other voices get fresh ones.
  m_bKeepSerial = 1;
  COrv7SoundPlayer* p = AcquireStreamVoice(static_cast<uint32_t>(r.nRecord), static_cast<uint32_t>(r.nSlot), nCue);
  if (p) {
    {
      CSoundLock lock(m_pPlaylistLock);
      r.handle.BindTo(p);
      r.pFeedPlayer = p->m_pPlayer;
    }
    audiokit::SetDataRequestCallback(p->m_pPlayer, &COrv7Sound::FeedPlaylist, &r);
    if (m_bPlaylistPrepareOnly) p->Prepare();
    else p->Start(0);
    *m_pPlaylistVoice = r.handle;
  }
  m_bKeepSerial = 0;
  // Cleared even when the acquire failed, so a missing cue is not tried again.
  m_bPlaylistPending = 0;
}

// Music and layer switches.

int32_t COrv7Sound::ScheduleMusicSwitch(const COrv7SoundHandle& current, const COrv7SoundHandle& next,
                                        uint32_t uTempo, uint32_t uBeats, uint32_t uNoteValue,
                                        uint32_t uBarsMultiple) {
  // With uBarsMultiple 0 no bar is needed, and the next UpdateMusicSwitch switches at once because
  // the target time is 0.
  const uint32_t L = uBarsMultiple ? SoundBarLengthMs(uTempo, uBeats, uNoteValue) : 0;
  if (uBarsMultiple && L == 0) return 0;  // no bar to land on
  // A new request replaces a pending one, and both voices of the old request are stopped.
  if (m_bMusicSwitchPending) {
    for (COrv7SoundHandle* h : {&m_currentMusic, &m_nextMusic})
      if (COrv7SoundPlayer* p = h->GetVoice()) p->Stop(0);
  }
  m_bMusicSwitchPending = 1;
  m_currentMusic = current;
  m_nextMusic = next;
  if (uBarsMultiple == 0) {
    m_uMusicSwitchMs = 0;
    return 1;
  }
  int64_t nTime = 0;
  if (!m_currentMusic.GetTime(&nTime) || nTime < 0) nTime = 0;
  const uint64_t t = static_cast<uint64_t>(nTime), b = uBarsMultiple;
  // h is the next multiple of b in bars and l the bar count rounded up. With L = 2000, b = 4 and t
  // = 5000, h is 4, l is 3 and uBars 2, so the target is 4000 + 4000 - 20 = 7980. At t = 7000 l
  // equals h, the near boundary is passed over, and the target is 15980.
  const uint64_t h = b * (t / L / b + 1);
  const uint64_t l = (t + L - 1) / L;
  const uint64_t uBars = (l == h ? b : h - l) + 1;
  m_uMusicSwitchMs = static_cast<uint32_t>(L * uBars + t - t % L - kMusicSwitchLeadMs);
  return 1;
}

// Compares the playing time of the current music, not a clock of its own, with the stored target.
void COrv7Sound::UpdateMusicSwitch() {
  if (!m_bMusicSwitchPending) return;
  int64_t nTime = 0;
  if (!m_currentMusic.GetTime(&nTime) || nTime < 0) nTime = 0;
  if (static_cast<uint32_t>(nTime) < m_uMusicSwitchMs) return;
  // The next piece starts before the current one is told to stop, so there is no gap between them.
  if (COrv7SoundPlayer* p = m_nextMusic.GetVoice()) p->Start(0);
  if (COrv7SoundPlayer* p = m_currentMusic.GetVoice()) p->Stop(50);
  m_bMusicSwitchPending = 0;
}

int32_t COrv7Sound::ScheduleLayerSwitch(uint32_t uIndex, const COrv7SoundLayerSwitch::Block& block) {
  if (uIndex >= m_uStreamVoices || !m_pStreamSwitches) return 0;
  const uint32_t L = SoundBarLengthMs(block.uTempo, block.nBeats, block.nNoteValue);
  if (L == 0) return 0;
  CSoundLock lock(m_pVoiceLock);
  COrv7SoundLayerSwitch& s = m_pStreamSwitches[uIndex];
  s.block = block;
  int64_t t = 0;
  m_pStreams[uIndex].GetTime(&t);
  // Time left to the next bar: with L = 2000 and t = 5000 it is 1000 ms. Exactly on a bar it is a
  // whole bar, 2000.
  s.nDelayMs = static_cast<int32_t>(L - static_cast<uint64_t>(t < 0 ? 0 : t) % L);
  s.nElapsedMs = 0;
  s.nState = COrv7SoundLayerSwitch::kWaiting;
  return 1;
}

// Tests neither the state nor the index, so it is to be called for a valid record that is waiting.
void COrv7Sound::StepLayerSwitch(uint32_t uIndex) {
  COrv7SoundLayerSwitch& s = m_pStreamSwitches[uIndex];
  s.nElapsedMs += static_cast<int32_t>(ORV::GetStepDelta() * 1000.0f);
  if (s.nElapsedMs < s.nDelayMs) return;
  COrv7SoundPlayer& r = m_pStreams[uIndex];
  for (int32_t i = 0; i < s.block.nChannels; ++i) {
    // The shift binds tighter than the mask: uChannelMask 5 with four channels turns channels 0
    // and 2 on and mutes 1 and 3.
    const float fLevel = (s.block.uChannelMask >> i & 1) ? 1.0f : 0.0f;
    audiokit::SetSendLevel(r.m_pPlayer, i, kLayerSpeakers[i % 4], fLevel);
    // Applies the new send level to the sound already playing.
    audiokit::UpdatePlayback(r.m_pPlayer, r.m_nPlayback);
  }
  s.nState = COrv7SoundLayerSwitch::kIdle;
}
