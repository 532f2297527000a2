/*
 * Runs the game's sound playback on audiokit: it owns the voice records, the cue banks and the
 * listener, and hands a record to each sound that is asked for. A one-shot takes a record from a
 * fixed array, joins a list sorted by priority, is bound to its cue and then started; when there
 * is no room, a less important one is stolen. Update, called once a frame after Initialize has
 * succeeded, pushes the listener, retires finished voices and steps the stream voices. The voice
 * lock guards the list and the granting of records. Shutdown takes everything down and deletes the
 * manager.
 */
#include "sound/Sound.h"

#include <algorithm>
#include <cmath>

#include "audiokit/audiokit.h"
#include "core/math/Matrix.h"
#include "core/math/Vector.h"
#include "sound/SoundLock.h"
#include "win32/sync.h"

namespace {
COrv7Sound* g_pSound = nullptr;
// Zero is skipped on wrap, so no granted record carries the zero pair that UnloadBank writes.
uint64_t g_nNextSerial = 1;

// Indices into m_apPools; the first three serve the one-shots and are summed in AcquireLocked.
constexpr int kPoolTwo = 0, kPoolSix = 1, kPoolOne = 2, kPoolStream = 3, kPoolMono = 4;

bool Finite3(float x, float y, float z) { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }

void TakeSerial(COrv7SoundPlayer* p) { TakeSoundSerial(p); }

// A lower number is more important, so a negative priority becomes 0, the strongest, and 70000
// becomes 65535, the weakest.
uint16_t ClampPriority(int32_t n) { return static_cast<uint16_t>(std::clamp(n, 0, 65535)); }
}  // namespace

// Stores the 64-bit serial as two halves, low half first. A record is reused many times, and the
// serial tells one use from the next.
void TakeSoundSerial(COrv7SoundPlayer* p) {
  p->m_auId[0] = static_cast<uint32_t>(g_nNextSerial);
  p->m_auId[1] = static_cast<uint32_t>(g_nNextSerial >> 32);
  if (++g_nNextSerial == 0) g_nNextSerial = 1;
}

COrv7Sound* GetSoundManager() { return g_pSound; }
void SetSoundManager(COrv7Sound* pSound) { g_pSound = pSound; }

// Makes only the records and locks; audiokit is not touched until Initialize. All playlists share
// one lock, and the newest manager becomes the global one.
COrv7Sound::COrv7Sound() {
  for (int i = 0; i < kOneShotVoices; ++i) m_aOneShots[i].m_nSlot = static_cast<uint16_t>(i);
  m_pPlaylistVoice = new COrv7SoundHandle();
  m_pVoiceLock = new CRITICAL_SECTION;
  m_pPlaylistLock = new CRITICAL_SECTION;
  InitializeCriticalSection(m_pVoiceLock);
  InitializeCriticalSection(m_pPlaylistLock);
  for (COrv7SoundPlaylist& r : m_aPlaylists) r.pLock = m_pPlaylistLock;
  for (COrv7SoundStreamBank& b : m_aStreamBanks) b.path.reserve(260);
  g_pSound = this;
}

// Frees memory and locks only. Players, sources, pools and the listener are destroyed by Shutdown,
// which must do so before it deletes the manager. The global pointer is cleared only if it still
// names this manager.
COrv7Sound::~COrv7Sound() {
  ReleaseStreamBanks();
  DeleteCriticalSection(m_pVoiceLock);
  DeleteCriticalSection(m_pPlaylistLock);
  delete m_pVoiceLock;
  delete m_pPlaylistLock;
  delete m_pPlaylistVoice;
  delete[] m_pStreams;
  delete[] m_pMonos;
  delete[] m_pStreamSwitches;
  delete[] m_pMonoSwitches;
  delete[] m_ppBanks;
  if (g_pSound == this) g_pSound = nullptr;
}

int32_t COrv7Sound::Initialize(uint32_t uSlotCount, uint32_t uStreamVoices, uint32_t uMonoVoices) {
  // Once only; the sizes are kept only on success, so a failed set-up leaves every operation
  // failing as on a manager never set up.
  if (m_ppBanks || uSlotCount == 0 || uSlotCount > kMaxBankSlots) return 0;
  m_uStreamVoices = uStreamVoices;
  m_uMonoVoices = uMonoVoices;
  // A count of zero still allocates one record, but the loops run to the count and so never reach
  // it.
  m_pStreams = new COrv7SoundPlayer[uStreamVoices ? uStreamVoices : 1];
  m_pMonos = new COrv7SoundPlayer[uMonoVoices ? uMonoVoices : 1];
  for (uint32_t i = 0; i < uStreamVoices; ++i) m_pStreams[i].m_nSlot = static_cast<uint16_t>(i);
  for (uint32_t i = 0; i < uMonoVoices; ++i) m_pMonos[i].m_nSlot = static_cast<uint16_t>(i);
  m_pStreamSwitches = new COrv7SoundLayerSwitch[uStreamVoices ? uStreamVoices : 1];
  m_pMonoSwitches = new COrv7SoundLayerSwitch[uMonoVoices ? uMonoVoices : 1];
  // The record number is held in a byte, so it is unique for up to 256 voices.
  for (uint32_t i = 0; i < uStreamVoices; ++i) m_pStreamSwitches[i].nRecord = static_cast<uint8_t>(i);
  for (uint32_t i = 0; i < uMonoVoices; ++i) m_pMonoSwitches[i].nRecord = static_cast<uint8_t>(i);
  // The parentheses zero the table; a null entry is what marks a slot as empty.
  m_ppBanks = new audiokit::Sheet*[uSlotCount]();

  // Bandwidth for three streams of the 6 kind and four of the 1 kind, the same figures the two
  // streaming pools below are created with.
  const uint32_t uRate = 3 * audiokit::CalcStreamBitRate(6, 48000, 3) + 4 * audiokit::CalcStreamBitRate(1, 48000, 3);
  m_nStreamingReservation = audiokit::ReserveStreaming(8, uRate);
  if (m_nStreamingReservation == -1) return 0;

  // The second argument is the voice count, as the streaming pools below show, so the one-shots
  // share 92 + 32 + 4 = 128 pool voices.
  m_apPools[kPoolTwo] = audiokit::CreateVoicePool(1, 92, 2, 64000, false);
  m_apPools[kPoolOne] = audiokit::CreateVoicePool(1, 32, 1, 64000, false);
  m_apPools[kPoolSix] = audiokit::CreateVoicePool(1, 4, 6, 64000, false);
  if (!m_apPools[kPoolTwo] || !m_apPools[kPoolOne] || !m_apPools[kPoolSix]) return 0;
  if (uStreamVoices && !(m_apPools[kPoolStream] = audiokit::CreateVoicePool(2, uStreamVoices, 6, 48000, true)))
    return 0;
  if (uMonoVoices && !(m_apPools[kPoolMono] = audiokit::CreateVoicePool(2, uMonoVoices, 1, 48000, true))) return 0;

  // Every one-shot gets a 3D source, which lets Update refresh the source of a positional one-shot
  // without testing it for null.
  for (COrv7SoundPlayer& r : m_aOneShots) {
    if (!(r.m_pPlayer = audiokit::CreatePlayer(0))) return 0;
    audiokit::SetPlayerGroup(r.m_pPlayer, 1);
    if (!(r.m_pSource = audiokit::CreateSource())) return 0;
    audiokit::AttachFader(r.m_pPlayer);
  }
  // One loop covers both arrays: with 7 stream voices, i = 9 is mono record 2. Only the mono
  // records get a 3D source, which is why MakePositional and SweepStreamPool test m_pSource.
  for (uint32_t i = 0; i < uStreamVoices + uMonoVoices; ++i) {
    const bool bMono = i >= uStreamVoices;
    COrv7SoundPlayer& r = bMono ? m_pMonos[i - uStreamVoices] : m_pStreams[i];
    if (!(r.m_pPlayer = audiokit::CreatePlayer(260))) return 0;
    audiokit::SetPlayerGroup(r.m_pPlayer, 2);
    audiokit::AttachFader(r.m_pPlayer);
    if (bMono && !(r.m_pSource = audiokit::CreateSource())) return 0;
  }

  if (!(m_pListener = audiokit::CreateListener())) return 0;
  audiokit::SetDefaultDistanceRange(m_fDefaultMinDistance, m_fDefaultMaxDistance);
  audiokit::SetSecondaryRange(m_afSecondaryRange[0], m_afSecondaryRange[1]);
  audiokit::SetFactor3D(m_f3DFactor);
  // Set last on purpose: a zero slot count is what AcquireVoice, LoadBank, RegisterAcf and Update
  // test to return early, so any failure above leaves them closed.
  m_uSlotCount = uSlotCount;
  return 1;
}

// Needs a completed Initialize. Data registered earlier is unregistered first, so one set at a
// time is in force.
int32_t COrv7Sound::RegisterAcf(const void* pData, uint32_t uSize) {
  if (!pData || uSize == 0 || m_uSlotCount == 0) return 0;
  if (m_bAcfRegistered) audiokit::UnregisterAcf();
  audiokit::RegisterAcf(pData, uSize);
  audiokit::AttachDspBusSetting("DspBusSetting_0");
  // SetMuteCategories may have been called before this data arrived, so its choice is applied
  // again.
  ApplyCategoryMute();
  m_bAcfRegistered = 1;
  return 1;
}

// Priority list: head most important; equal priorities keep arrival order.
void COrv7Sound::InsertByPriority(COrv7SoundPlayer* p) {
  // Walks past equal priorities as well: with 100, 200, 200, 300 in the list, a new 200 goes in
  // just before the 300. FindStealVictim relies on this order to find the oldest.
  COrv7SoundPlayer* r = m_pHead;
  while (r && r->m_nPriority <= p->m_nPriority) r = r->m_pNext;
  p->m_pNext = r;
  // With no less important record found, r is null and the new one goes behind the tail.
  p->m_pPrev = r ? r->m_pPrev : m_pTail;
  if (p->m_pPrev) p->m_pPrev->m_pNext = p;
  else m_pHead = p;
  if (r) r->m_pPrev = p;
  else m_pTail = p;
  ++m_nListCount;
}

// A record alone in the list has no neighbours, so the head is compared too. One that is not
// linked is left alone, which keeps the count right if it is released twice.
void COrv7Sound::Unlink(COrv7SoundPlayer* p) {
  const bool bLinked = p->m_pPrev || p->m_pNext || m_pHead == p;
  if (!bLinked) return;
  if (p->m_pPrev) p->m_pPrev->m_pNext = p->m_pNext;
  else m_pHead = p->m_pNext;
  if (p->m_pNext) p->m_pNext->m_pPrev = p->m_pPrev;
  else m_pTail = p->m_pPrev;
  p->m_pNext = p->m_pPrev = nullptr;
  --m_nListCount;
}

// Takes a one-shot out of use at once, without a fade. Unlink comes last and reads the record's
// links, so Clear must leave them as they are. The caller holds the voice lock.
void COrv7Sound::ReleaseOneShot(COrv7SoundPlayer* p) {
  p->StopNow();
  p->Clear();
  Unlink(p);
}

void COrv7Sound::StopVoice(COrv7SoundPlayer* p, int32_t nFadeMs) { p->Stop(nFadeMs); }

// The tail has the worst priority because the list is sorted; the first record with that value is
// the oldest of them. With 10, 50, 50 the first 50 is chosen. Null on an empty list.
COrv7SoundPlayer* COrv7Sound::FindStealVictim() const {
  if (!m_pHead) return nullptr;
  const uint16_t nWorst = m_pTail->m_nPriority;
  COrv7SoundPlayer* r = m_pHead;
  while (r && r->m_nPriority < nWorst) r = r->m_pNext;
  return r;
}

// Grants a one-shot record bound to the cue but not started. The caller must hold the voice lock.
// Null when the bank or cue is absent, or when there is neither a free record nor one to steal.
COrv7SoundPlayer* COrv7Sound::AcquireLocked(uint32_t uSlot, int32_t nCueId, uint16_t nPriority) {
  audiokit::Sheet* pSheet = GetBank(uSlot);
  if (!pSheet || !audiokit::ExistsCue(pSheet, nCueId)) return nullptr;
  int32_t nUsed = 0;
  for (int i : {kPoolTwo, kPoolSix, kPoolOne}) {
    int32_t n = 0;
    audiokit::GetVoicePoolUsage(m_apPools[i], &n, nullptr);
    nUsed += n;
  }
  COrv7SoundPlayer* p = nullptr;
  // Both limits count: a full list, or more pool voices in use than there are records, skips the
  // search and goes straight to stealing, even if a record is free.
  if (m_nListCount < kOneShotVoices && nUsed <= kOneShotVoices) {
    for (int i = 0; i < kOneShotVoices; ++i) {
      // The cursor persists between calls, so the search goes on from the last grant and records
      // are reused in rotation.
      COrv7SoundPlayer* r = &m_aOneShots[m_nCursor];
      if (!r->m_bInUse) {
        p = r;
        break;
      }
      m_nCursor = (m_nCursor + 1) % kOneShotVoices;
    }
  }
  if (!p) {
    // Steal the oldest of the least important; the new sound's priority is not compared.
    p = FindStealVictim();
    if (!p) return nullptr;
    // Moves the cursor to the stolen record, so that the step further down leaves it just past the
    // one granted.
    m_nCursor = p->m_nSlot;
    ReleaseOneShot(p);
  }
  p->Clear();
  // The slot number is written again after Clear, from the record's place in the array.
  p->m_nSlot = static_cast<uint16_t>(p - m_aOneShots);
  p->m_nPriority = nPriority;
  p->m_nBank = static_cast<uint8_t>(uSlot);
  p->m_bInUse = 1;
  p->m_bStream = 0;
  // The player is reused, so start time, volume and parameters left by its last sound are reset
  // before the new cue is set.
  audiokit::SetStartTime(p->m_pPlayer, 0);
  audiokit::SetVolume(p->m_pPlayer, 1.0f);
  audiokit::ResetParameters(p->m_pPlayer);
  audiokit::UpdateAll(p->m_pPlayer);
  // From here an id taken during the record's earlier use no longer matches it.
  TakeSerial(p);
  m_nCursor = (m_nCursor + 1) % kOneShotVoices;
  // The priority must be set by now, since it decides the place in the list.
  InsertByPriority(p);
  audiokit::SetCue(p->m_pPlayer, pSheet, nCueId);
  p->m_nCue = nCueId;
  // A bound record has no playback yet; Update drops such a record only when its state is below
  // kVoiceBound or above kVoiceReady.
  p->m_nState = kVoiceBound;
  return p;
}

COrv7SoundPlayer* COrv7Sound::AcquireVoice(uint32_t uSlot, int32_t nCueId, uint16_t nPriority) {
  if (m_uSlotCount == 0) return nullptr;
  CSoundLock lock(m_pVoiceLock);
  return AcquireLocked(uSlot, nCueId, nPriority);
}

// A name the bank does not hold gives an id that AcquireLocked refuses, so the result is null.
COrv7SoundPlayer* COrv7Sound::AcquireVoiceByName(uint32_t uSlot, const char* pszName, uint16_t nPriority) {
  return AcquireVoice(uSlot, GetCueId(uSlot, pszName), nPriority);
}

// The result tells whether a record was granted, not whether the start succeeded.
int32_t COrv7Sound::PlayOneShot(int32_t nSlot, int32_t nCueId, int32_t nPriority) {
  COrv7SoundPlayer* p = AcquireVoice(static_cast<uint32_t>(nSlot), nCueId, ClampPriority(nPriority));
  if (!p) return 0;
  p->Start(0);
  return 1;
}

int32_t COrv7Sound::PlayOneShotByName(uint32_t uSlot, const char* pszName, int32_t nPriority) {
  return PlayOneShot(static_cast<int32_t>(uSlot), GetCueId(uSlot, pszName), nPriority);
}

// Returns 1 on every path, so a caller learns that no voice was granted from its handle, which is
// released in that case.
int32_t COrv7Sound::Play(COrv7SoundHandle* pHandle, uint32_t uSlot, int32_t nCueId, int32_t nPriority) {
  COrv7SoundPlayer* p = AcquireVoice(uSlot, nCueId, ClampPriority(nPriority));
  if (!p) {
    if (pHandle) pHandle->Release();
    return 1;
  }
  if (p->Start(0) && pHandle) pHandle->BindTo(p);
  return 1;
}

int32_t COrv7Sound::PlayByName(COrv7SoundHandle* pHandle, uint32_t uSlot, const char* pszName, int32_t nPriority) {
  return Play(pHandle, uSlot, GetCueId(uSlot, pszName), nPriority);
}

// Takes the voice as Play does but leaves starting it to the caller, and its result does tell
// whether one was granted.
int32_t COrv7Sound::Bind(COrv7SoundHandle* pHandle, uint32_t uSlot, int32_t nCueId, int32_t nPriority) {
  COrv7SoundPlayer* p = AcquireVoice(uSlot, nCueId, ClampPriority(nPriority));
  if (!pHandle) return p ? 1 : 0;
  if (!p) {
    pHandle->Release();
    return 0;
  }
  pHandle->BindTo(p);
  return 1;
}

int32_t COrv7Sound::BindByName(COrv7SoundHandle* pHandle, uint32_t uSlot, const char* pszName, int32_t nPriority) {
  return Bind(pHandle, uSlot, GetCueId(uSlot, pszName), nPriority);
}

// Needs the cue id already in the record, so it runs after AcquireLocked, and before Start so that
// the sound begins with its 3D settings.
void COrv7Sound::MakePositional(COrv7SoundPlayer* p, audiokit::Sheet* pSheet) {
  p->m_b3D = 1;
  audiokit::Set3DListener(p->m_pPlayer, m_pListener);
  if (p->m_pSource) {
    audiokit::Set3DSource(p->m_pPlayer, p->m_pSource);
    audiokit::SetSourcePosition(p->m_pSource, audiokit::Vector{0, 0, 0});
    audiokit::SetSourceVelocity(p->m_pSource, audiokit::Vector{0, 0, 0});
    // A control id of -1 means none is set, and the source keeps its own settings.
    if (m_n3DControlId != -1) {
      audiokit::SetSourceControlId(p->m_pSource, static_cast<int16_t>(m_n3DControlId));
      audiokit::SetSourceFactor(p->m_pSource, 0.16666667f);
    }
    audiokit::CueInfo info{};
    // The cue's own distances count only when its maximum is above zero; otherwise both ends come
    // from the manager's defaults, never one from each.
    const bool bRange = audiokit::GetCueInfo(pSheet, p->m_nCue, &info) && info.fMax3D > 0.0f;
    audiokit::SetSourceMinMaxDistance(p->m_pSource, bRange ? info.fMin3D : m_fDefaultMinDistance,
                                      bRange ? info.fMax3D : m_fDefaultMaxDistance);
    audiokit::UpdateSource(p->m_pSource);
  }
  audiokit::UpdateAll(p->m_pPlayer);
}

// Plays a cue in 3D. With a position, the given priority is replaced by one made from the distance
// to the listener, so near sounds outlast far ones when voices are stolen.
int32_t COrv7Sound::PlayAt(COrv7SoundHandle* pHandle, uint32_t uSlot, int32_t nCueId,
                           const zylib::Vector4* pPosition, int32_t nPriority) {
  uint16_t nPrio = ClampPriority(nPriority);
  if (pPosition) {
    const double dx = pPosition->x - m_afListenerPos[0], dy = pPosition->y - m_afListenerPos[1],
                 dz = pPosition->z - m_afListenerPos[2];
    const double d2 = dx * dx + dy * dy + dz * dz;
    const double m2 = static_cast<double>(m_fDefaultMaxDistance) * m_fDefaultMaxDistance;
    if (!(d2 <= m2)) return 0;  // beyond the range (or not a number): the handle keeps what it held
    // Squared distance scaled to 0..65535, plus 100. With a range of 1000, a sound at 500 gives
    // 0.25 * 65535 = 16383, so 16483; one at the edge is capped at 65535. The offset keeps 0 to 99
    // for sounds with a fixed priority, ahead of any placed by distance.
    const double dScaled = m2 > 0.0 ? d2 / m2 * 65535.0 : 0.0;
    nPrio = static_cast<uint16_t>(std::min<uint32_t>(static_cast<uint32_t>(dScaled) + 100u, 65535u));
  }
  COrv7SoundPlayer* p = nullptr;
  if (m_uSlotCount != 0) {
    // Granting and the 3D set-up share one hold of the lock, so Update cannot see the record half
    // prepared.
    CSoundLock lock(m_pVoiceLock);
    p = AcquireLocked(uSlot, nCueId, nPrio);
    if (p) MakePositional(p, GetBank(uSlot));
  }
  if (!p) {
    if (pHandle) pHandle->Release();
    return 0;
  }
  // Bound before the start, unlike in Play, so the handle holds the new voice whatever Start
  // returns.
  if (pHandle) pHandle->BindTo(p);
  if (p->Start(0) && pHandle && pPosition) p->SetPosition(pPosition->x, pPosition->y, pPosition->z);
  return 1;
}

int32_t COrv7Sound::PlayAtByName(COrv7SoundHandle* pHandle, uint32_t uSlot, const char* pszName,
                                 const zylib::Vector4* pPosition, int32_t nPriority) {
  return PlayAt(pHandle, uSlot, GetCueId(uSlot, pszName), pPosition, nPriority);
}

// Banks.

int32_t COrv7Sound::LoadBank(const void* pData, uint32_t uSize, uint32_t uSlot) {
  if (!pData || uSize == 0 || uSlot >= m_uSlotCount) return 0;
  // The old sheet goes before the new one is read, so a failed load leaves the slot empty.
  if (m_ppBanks[uSlot]) {
    audiokit::ReleaseSheet(m_ppBanks[uSlot]);
    m_ppBanks[uSlot] = nullptr;
  }
  m_ppBanks[uSlot] = audiokit::LoadSheetFromMemory(pData, uSize);
  return m_ppBanks[uSlot] ? 1 : 0;
}

// Uses the first empty slot only; if the load fails there, no later slot is tried. The output is
// written on success alone.
int32_t COrv7Sound::LoadBankToFreeSlot(uint32_t* pOutSlot, const void* pData, uint32_t uSize) {
  if (!pData || uSize == 0) return 0;
  for (uint32_t i = 0; i < m_uSlotCount; ++i) {
    if (m_ppBanks[i]) continue;
    if (!LoadBank(pData, uSize, i)) return 0;
    if (pOutSlot) *pOutSlot = i;
    return 1;
  }
  return 0;
}

// Voices of the bank are stopped under the lock before the sheet is released, since they play from
// its data.
void COrv7Sound::UnloadBank(uint32_t uSlot) {
  if (uSlot >= m_uSlotCount || !m_ppBanks[uSlot]) return;
  {
    CSoundLock lock(m_pVoiceLock);
    for (COrv7SoundPlayer& r : m_aOneShots) {
      if (r.m_nBank != uSlot || r.m_nState <= kVoiceEnded) continue;
      r.StopNow();
      // Zero is never issued as a serial, so no id taken at the grant matches this record now.
      r.m_auId[0] = r.m_auId[1] = 0;
    }
  }
  audiokit::ReleaseSheet(m_ppBanks[uSlot]);
  m_ppBanks[uSlot] = nullptr;
}

// Only the table entries change places; a running voice keeps the slot number it was granted with.
void COrv7Sound::SwapBanks(uint32_t a, uint32_t b) {
  if (a >= m_uSlotCount || b >= m_uSlotCount) return;
  std::swap(m_ppBanks[a], m_ppBanks[b]);
}

bool COrv7Sound::HasBank(uint32_t uSlot) const { return GetBank(uSlot) != nullptr; }
int32_t COrv7Sound::GetCueCount(uint32_t uSlot) const { return audiokit::GetCueCount(GetBank(uSlot)); }
bool COrv7Sound::AllBanksEmpty() const {
  for (uint32_t i = 0; i < m_uSlotCount; ++i)
    if (m_ppBanks[i]) return false;
  return true;
}
bool COrv7Sound::HasCue(uint32_t uSlot, int32_t nCueId) const { return audiokit::ExistsCue(GetBank(uSlot), nCueId); }
bool COrv7Sound::HasCueByName(uint32_t uSlot, const char* pszName) const {
  return audiokit::ExistsCueByName(GetBank(uSlot), pszName);
}
int32_t COrv7Sound::GetCueId(uint32_t uSlot, const char* pszName) const {
  return audiokit::GetCueIdByName(GetBank(uSlot), pszName);
}
// Gives -1 when the cue cannot be found, which IsCueAtLimit reads as no limit.
int32_t COrv7Sound::GetCueLimit(uint32_t uSlot, int32_t nCueId) const {
  audiokit::CueInfo info{};
  if (!audiokit::GetCueInfo(GetBank(uSlot), nCueId, &info)) return -1;
  return info.nLimit;
}
int32_t COrv7Sound::GetCueLimitByName(uint32_t uSlot, const char* pszName) const {
  return GetCueLimit(uSlot, GetCueId(uSlot, pszName));
}
int32_t COrv7Sound::GetCuePlayingCount(uint32_t uSlot, int32_t nCueId) const {
  const int32_t n = audiokit::GetPlayingCount(GetBank(uSlot), nCueId);
  // A negative count from audiokit is reported as none playing.
  return n < 0 ? 0 : n;
}
int32_t COrv7Sound::GetCuePlayingCountByName(uint32_t uSlot, const char* pszName) const {
  return GetCuePlayingCount(uSlot, GetCueId(uSlot, pszName));
}
bool COrv7Sound::IsCueAtLimit(uint32_t uSlot, int32_t nCueId) const {
  const int32_t nLimit = GetCueLimit(uSlot, nCueId);
  if (nLimit == -1) return false;
  // With a limit of 3, the third playing voice makes this true. The unsigned comparison turns any
  // other negative limit into a huge one that is not reached.
  return static_cast<uint32_t>(GetCuePlayingCount(uSlot, nCueId)) >= static_cast<uint32_t>(nLimit);
}
bool COrv7Sound::IsCueAtLimitByName(uint32_t uSlot, const char* pszName) const {
  return IsCueAtLimit(uSlot, GetCueId(uSlot, pszName));
}
float COrv7Sound::GetCueMaxDistance(uint32_t uSlot, int32_t nCueId) const {
  audiokit::CueInfo info{};
  if (audiokit::GetCueInfo(GetBank(uSlot), nCueId, &info) && info.fMax3D > 0.0f) return info.fMax3D;
  return m_fDefaultMaxDistance;
}
float COrv7Sound::GetCueMaxDistanceByName(uint32_t uSlot, const char* pszName) const {
  return GetCueMaxDistance(uSlot, GetCueId(uSlot, pszName));
}
// The edge itself is in range. A null position, or one that is not a number, is out of it.
bool COrv7Sound::IsInCueRange(uint32_t uSlot, int32_t nCueId, const zylib::Vector4* pPosition) const {
  if (!pPosition) return false;
  const float dx = pPosition->x - m_afListenerPos[0], dy = pPosition->y - m_afListenerPos[1],
              dz = pPosition->z - m_afListenerPos[2];
  return std::sqrt(dx * dx + dy * dy + dz * dz) <= GetCueMaxDistance(uSlot, nCueId);
}
bool COrv7Sound::IsInCueRangeByName(uint32_t uSlot, const char* pszName, const zylib::Vector4* pPosition) const {
  return IsInCueRange(uSlot, GetCueId(uSlot, pszName), pPosition);
}

// Stopping and pausing.

void COrv7Sound::StopAllOneShots() {
  // Records are stopped here but stay in the list; Update releases them on a later pass.
  for (COrv7SoundPlayer& r : m_aOneShots)
    if (r.m_nState >= kVoiceBound) r.Stop(0);
}
void COrv7Sound::StopBankVoices(uint32_t uSlot) {
  if (!HasBank(uSlot)) return;
  for (COrv7SoundPlayer& r : m_aOneShots)
    if (r.m_nBank == uSlot && r.m_nState >= kVoiceBound) r.Stop(0);
}
void COrv7Sound::StopStreamVoice(uint32_t uIndex) {
  if (COrv7SoundPlayer* p = GetStreamVoice(uIndex)) p->Stop(0);
}
void COrv7Sound::StopMonoStreamVoice(uint32_t uIndex) {
  if (COrv7SoundPlayer* p = GetMonoStreamVoice(uIndex)) p->Stop(0);
}
void COrv7Sound::StopAllStreamVoices() {
  // Stops every record whatever its state, unlike the one-shot loops, which skip those below
  // kVoiceBound.
  for (uint32_t i = 0; i < m_uStreamVoices; ++i) m_pStreams[i].Stop(0);
}
void COrv7Sound::StopAllMonoStreamVoices() {
  for (uint32_t i = 0; i < m_uMonoVoices; ++i) m_pMonos[i].Stop(0);
}
void COrv7Sound::StopAll() {
  StopAllOneShots();
  StopAllStreamVoices();
  StopAllMonoStreamVoices();
}

namespace {
void PauseRecord(COrv7SoundPlayer& r) {
  // A record not yet playing, or without a playback, is left alone; its state does not become
  // kVoicePaused, so ResumeRecord passes over it as well.
  if (r.m_nState < kVoicePlaying || r.m_nPlayback == 0) return;
  audiokit::Pause(r.m_pPlayer, true);
  r.m_nState = kVoicePaused;
}
void ResumeRecord(COrv7SoundPlayer& r) {
  if (r.m_nState != kVoicePaused) return;
  audiokit::Pause(r.m_pPlayer, false);
  r.m_nState = kVoicePlaying;
}
}  // namespace

// Each reason is one bit, and sound returns only when all are cleared. Pause(0) and Pause(3) give
// 9; Resume(0) leaves 8 and everything stays paused until Resume(3). A reason of 32 or more pauses
// without leaving a bit, as a shift that wide is undefined.
void COrv7Sound::Pause(uint32_t nReason) {
  if (nReason < 32) m_nPauseReasons |= 1u << nReason;
  for (COrv7SoundPlayer& r : m_aOneShots) PauseRecord(r);
  PauseStreams();
}

void COrv7Sound::Resume(uint32_t nReason) {
  if (nReason < 32) m_nPauseReasons &= ~(1u << nReason);
  if (m_nPauseReasons != 0) return;
  for (COrv7SoundPlayer& r : m_aOneShots) ResumeRecord(r);
  ResumeStreams();
}

// The narrower pause and resume calls from here on do not touch the reason bits, so a Resume that
// empties the mask also restarts what they paused.
void COrv7Sound::PauseBankVoices(uint32_t uSlot) {
  if (!HasBank(uSlot)) return;
  for (COrv7SoundPlayer& r : m_aOneShots)
    if (r.m_nBank == uSlot) PauseRecord(r);
}
void COrv7Sound::ResumeBankVoices(uint32_t uSlot) {
  if (!HasBank(uSlot)) return;
  for (COrv7SoundPlayer& r : m_aOneShots)
    if (r.m_nBank == uSlot) ResumeRecord(r);
}
void COrv7Sound::PauseStreams() {
  // The pointer test covers a manager whose arrays were never allocated.
  for (uint32_t i = 0; i < m_uStreamVoices && m_pStreams; ++i) PauseRecord(m_pStreams[i]);
  for (uint32_t i = 0; i < m_uMonoVoices && m_pMonos; ++i) PauseRecord(m_pMonos[i]);
}
void COrv7Sound::ResumeStreams() {
  for (uint32_t i = 0; i < m_uStreamVoices && m_pStreams; ++i) ResumeRecord(m_pStreams[i]);
  for (uint32_t i = 0; i < m_uMonoVoices && m_pMonos; ++i) ResumeRecord(m_pMonos[i]);
}

void COrv7Sound::PauseOneShots() {
  for (COrv7SoundPlayer& r : m_aOneShots) PauseRecord(r);
}
void COrv7Sound::ResumeOneShots() {
  for (COrv7SoundPlayer& r : m_aOneShots) ResumeRecord(r);
}
void COrv7Sound::PauseStreamPool() {
  for (uint32_t i = 0; i < m_uStreamVoices && m_pStreams; ++i) PauseRecord(m_pStreams[i]);
}
void COrv7Sound::ResumeStreamPool() {
  for (uint32_t i = 0; i < m_uStreamVoices && m_pStreams; ++i) ResumeRecord(m_pStreams[i]);
}
void COrv7Sound::ResumeMonoPool() {
  for (uint32_t i = 0; i < m_uMonoVoices && m_pMonos; ++i) ResumeRecord(m_pMonos[i]);
}

// Categories, 3D.

void COrv7Sound::SetCategoryVolume(int32_t n, float f) { audiokit::SetCategoryVolume(n, f); }
void COrv7Sound::SetCategoryVolumeByName(const char* psz, float f) { audiokit::SetCategoryVolumeByName(psz, f); }
void COrv7Sound::SetCategoryAisac(int32_t n, int32_t c, float f) { audiokit::SetCategoryAisac(n, c, f); }
void COrv7Sound::SetCategoryAisacByName(const char* a, const char* b, float f) {
  audiokit::SetCategoryAisacByName(a, b, f);
}
void COrv7Sound::AttachCategoryAisac(int32_t n, const char* psz) { audiokit::AttachCategoryAisac(n, psz); }
void COrv7Sound::DetachCategoryAisac(int32_t n, const char* psz) { audiokit::DetachCategoryAisac(n, psz); }

void COrv7Sound::SetMuteCategories(int32_t nFirst, int32_t nSecond) {
  m_anMuteCategory[0] = nFirst;
  m_anMuteCategory[1] = nSecond;
  ApplyCategoryMute();
}

// A first category of -1 means no pair has been set and nothing is done; a second of -1 just
// leaves the first on its own.
void COrv7Sound::ApplyCategoryMute() {
  if (m_anMuteCategory[0] == -1) return;
  for (int32_t n : m_anMuteCategory)
    if (n != -1) audiokit::MuteCategory(n, m_bCategoryMute == 1);
}

// PlayAt also uses the maximum as its cut-off and priority scale, so a change here alters which
// sounds are granted, not only how they fade.
void COrv7Sound::SetDefault3DDistance(float fMin, float fMax) {
  m_fDefaultMinDistance = fMin;
  m_fDefaultMaxDistance = fMax;
  audiokit::SetDefaultDistanceRange(fMin, fMax);
}
void COrv7Sound::SetSecondary3DRange(float a, float b) {
  m_afSecondaryRange[0] = a;
  m_afSecondaryRange[1] = b;
  audiokit::SetSecondaryRange(a, b);
}
void COrv7Sound::Set3DFactor(float f) {
  m_f3DFactor = f;
  audiokit::SetFactor3D(f);
}

void COrv7Sound::SetListenerPosition(float x, float y, float z) {
  // A bad value is dropped and the last good position stays in force, which Update sends again
  // each frame.
  if (!Finite3(x, y, z)) return;
  m_afListenerPos[0] = x, m_afListenerPos[1] = y, m_afListenerPos[2] = z;
  audiokit::SetListenerPosition(m_pListener, audiokit::Vector{x, y, z});
}

void COrv7Sound::SetListenerVelocity(float x, float y, float z) {
  if (!Finite3(x, y, z)) return;
  m_afListenerVel[0] = x, m_afListenerVel[1] = y, m_afListenerVel[2] = z;
  audiokit::SetListenerVelocity(m_pListener, audiokit::Vector{x, y, z});
}

void COrv7Sound::SetListenerTransform(const zylib::Vector4& position, const zylib::Matrix44& matrix) {
  if (Finite3(position.x, position.y, position.z)) {
    // Velocity is the move since the last call, so it must be worked out before the stored
    // position is overwritten: from x = 10 to x = 12 gives 2. It is per call, not per second.
    SetListenerVelocity(position.x - m_afListenerPos[0], position.y - m_afListenerPos[1],
                        position.z - m_afListenerPos[2]);
    SetListenerPosition(position.x, position.y, position.z);
  }
  const zylib::Vector4& up = matrix.row[1];
  const zylib::Vector4& ahead = matrix.row[2];
  // The position above is already taken by now; only the orientation is kept from before when the
  // matrix has bad values.
  if (!Finite3(up.x, up.y, up.z) || !Finite3(ahead.x, ahead.y, ahead.z)) return;
  constexpr float kTiny = 1.0f / 65536.0f;
  float t[3] = {0.0f, 1.0f, 0.0f};
  // When all three parts are below 1/65536 the up vector has no usable direction, and straight up
  // is used instead of dividing by a length near zero.
  if (std::fabs(up.x) >= kTiny || std::fabs(up.y) >= kTiny || std::fabs(up.z) >= kTiny) {
    const float fLen = std::sqrt(up.x * up.x + up.y * up.y + up.z * up.z);
    t[0] = up.x / fLen, t[1] = up.y / fLen, t[2] = up.z / fLen;
  }
  // The front is the third row negated and keeps its length; only the top vector is normalised.
  const float f[3] = {-ahead.x, -ahead.y, -ahead.z};
  for (int i = 0; i < 3; ++i) m_afListenerFront[i] = f[i], m_afListenerTop[i] = t[i];
  audiokit::SetListenerOrientation(m_pListener, audiokit::Vector{f[0], f[1], f[2]}, audiokit::Vector{t[0], t[1], t[2]});
}

// Frame.

void COrv7Sound::SweepStreamPool(COrv7SoundPlayer* pRecords, uint32_t uCount) {
  // Each record gets at most one of these steps per frame, the first that applies. Nothing is
  // unlinked, because stream records are not in the priority list.
  for (uint32_t i = 0; pRecords && i < uCount; ++i) {
    COrv7SoundPlayer& r = pRecords[i];
    if (r.m_nState <= kVoiceEnded) continue;
    // A record with no playback is treated like one whose playback is gone.
    const int32_t s = r.m_nPlayback ? audiokit::GetPlaybackStatus(r.m_nPlayback) : audiokit::kPlaybackRemoved;
    if (r.m_nState >= kVoicePlaying && s == audiokit::kPlaybackRemoved) {
      // A voice marked for restart begins again in the same record instead of being cleared.
      if (r.m_bRestart) r.Start(0);
      else r.Clear();
    } else if (r.m_nState == kVoiceStopping && s != audiokit::kPlaybackPlaying) {
      // A stopping voice is cut off as soon as its playback no longer reports playing, without
      // waiting for it to be removed.
      r.StopNow();
      r.Clear();
    } else if (r.m_nState == kVoicePrepared && (s == audiokit::kPlaybackPlaying || s == audiokit::kPlaybackRemoved)) {
      r.SetReady();
    } else if (pRecords == m_pStreams && m_pStreamSwitches && m_pStreamSwitches[i].nState != COrv7SoundLayerSwitch::kIdle) {
      // Layer switches are stepped for the main stream pool only; the index fits
      // m_pStreamSwitches, so the mono pool must not come here.
      StepLayerSwitch(i);
    } else if (r.m_b3D) {
      if (r.m_pSource) audiokit::UpdateSource(r.m_pSource);
      audiokit::UpdatePlayback(r.m_pPlayer, r.m_nPlayback);
    }
  }
}

// The one-shot walk, the delayed playlist and the stream sweeps run in this order under the voice
// lock, apart from the playlist step.
void COrv7Sound::Update() {
  if (m_uSlotCount == 0) return;
  CSoundLock lock(m_pVoiceLock);
  audiokit::ExecuteMain();
  audiokit::Lock();
  // The stored listener is sent every frame, then committed by UpdateListener before any voice is
  // refreshed against it.
  audiokit::SetListenerPosition(m_pListener, audiokit::Vector{m_afListenerPos[0], m_afListenerPos[1], m_afListenerPos[2]});
  audiokit::SetListenerVelocity(m_pListener, audiokit::Vector{m_afListenerVel[0], m_afListenerVel[1], m_afListenerVel[2]});
  audiokit::SetListenerOrientation(m_pListener,
                                   audiokit::Vector{m_afListenerFront[0], m_afListenerFront[1], m_afListenerFront[2]},
                                   audiokit::Vector{m_afListenerTop[0], m_afListenerTop[1], m_afListenerTop[2]});
  audiokit::UpdateListener(m_pListener);
  audiokit::Unlock();
  UpdateMusicSwitch();

  int32_t nCount = 0;
  audiokit::Lock();
  for (COrv7SoundPlayer* r = m_pHead; r;) {
    // Read ahead, because releasing the record clears its links.
    COrv7SoundPlayer* pNext = r->m_pNext;
    const int32_t s = r->m_nPlayback ? audiokit::GetPlaybackStatus(r->m_nPlayback) : 0;
    const bool bNoPlayback = r->m_nPlayback == 0 || s == audiokit::kPlaybackRemoved;
    // Bound to ready records may lack a playback, as they are waiting for their start; beyond
    // ready, a missing playback means the sound is over.
    if (r->m_nState < kVoiceBound || (r->m_nState > kVoiceReady && bNoPlayback)) {
      if (r->m_bRestart && r->m_nState >= kVoiceBound) {
        // A restarted voice keeps its record, serial and place in the list, and counts as active.
        r->Start(0);
        ++nCount;
      } else {
        r->SetEnded();
        ReleaseOneShot(r);
      }
    } else if (r->m_nState == kVoiceStopping && s != audiokit::kPlaybackPlaying) {
      // The fade has run out, so the record is freed even though audiokit has not yet removed the
      // playback.
      ReleaseOneShot(r);
    } else {
      ++nCount;
      if (r->m_b3D) {
        audiokit::UpdateSource(r->m_pSource);
        audiokit::UpdatePlayback(r->m_pPlayer, r->m_nPlayback);
      }
    }
    r = pNext;
  }
  audiokit::Unlock();
  // Counts the records kept by this walk, including bound ones not started yet; stream voices are
  // not in it.
  m_nActiveVoices = nCount;

  if (m_bPlaylistPending) {
    // Leaves the voice lock while it takes the stream voice.
    LeaveCriticalSection(m_pVoiceLock);
    // A critical section can be entered repeatedly by one thread, so the leave above frees it only
    // if Update's own hold is the single one. Callers must not hold the voice lock here.
    UpdateDelayedPlaylist();
    // Entered again to balance the leave that the lock object makes at the end of Update.
    EnterCriticalSection(m_pVoiceLock);
  }

  audiokit::Lock();
  SweepStreamPool(m_pStreams, m_uStreamVoices);
  SweepStreamPool(m_pMonos, m_uMonoVoices);
  audiokit::Unlock();
}

void COrv7Sound::StopAndClear() {
  {
    CSoundLock lock(m_pVoiceLock);
    for (COrv7SoundPlayer& r : m_aOneShots) {
      r.StopNow();
      r.Clear();
      // Every record is reset, so the links are simply dropped and the list emptied below, with no
      // need to unlink one by one.
      r.m_pNext = r.m_pPrev = nullptr;
    }
    for (uint32_t i = 0; m_pStreams && i < m_uStreamVoices; ++i) m_pStreams[i].StopNow(), m_pStreams[i].Clear();
    for (uint32_t i = 0; m_pMonos && i < m_uMonoVoices; ++i) m_pMonos[i].StopNow(), m_pMonos[i].Clear();
    m_pHead = m_pTail = nullptr;
    m_nListCount = 0;
  }
  // Called after the lock's scope has ended, so that Update can really give the lock up for a
  // pending playlist.
  Update();
}

void COrv7Sound::StopAndReleaseAll() {
  {
    CSoundLock lock(m_pVoiceLock);
    for (COrv7SoundPlayer& r : m_aOneShots) {
      r.StopNow();
      r.Clear();
      r.m_pNext = r.m_pPrev = nullptr;
    }
    for (uint32_t i = 0; m_pStreams && i < m_uStreamVoices; ++i) m_pStreams[i].StopNow(), m_pStreams[i].Clear();
    for (uint32_t i = 0; m_pMonos && i < m_uMonoVoices; ++i) m_pMonos[i].StopNow(), m_pMonos[i].Clear();
    m_pHead = m_pTail = nullptr;
    m_nListCount = 0;
  }
  // Sheets go only after every voice has been stopped and cleared above, since voices play from
  // them.
  for (uint32_t i = 0; m_ppBanks && i < m_uSlotCount; ++i) {
    audiokit::ReleaseSheet(m_ppBanks[i]);
    m_ppBanks[i] = nullptr;
  }
  ReleaseStreamBanks();
  if (m_bAcfRegistered) audiokit::UnregisterAcf();
  // Cleared so that Shutdown, which tests the same flag, does not unregister the data a second
  // time.
  m_bAcfRegistered = 0;
  Update();
}

// Works on the global manager and does nothing without one. Voices and banks go first, then the
// players, then the pools they drew on, and the object itself last.
void COrv7Sound::Shutdown() {
  COrv7Sound* s = g_pSound;
  if (!s) return;
  s->StopAndReleaseAll();
  // Pointers are nulled as the objects go, so nothing in the record refers to a destroyed player
  // or source.
  auto Destroy = [](COrv7SoundPlayer& r) {
    audiokit::DestroyPlayer(r.m_pPlayer);
    audiokit::DestroySource(r.m_pSource);
    r.m_pPlayer = nullptr;
    r.m_pSource = nullptr;
  };
  for (COrv7SoundPlayer& r : s->m_aOneShots) Destroy(r);
  for (uint32_t i = 0; s->m_pStreams && i < s->m_uStreamVoices; ++i) Destroy(s->m_pStreams[i]);
  for (uint32_t i = 0; s->m_pMonos && i < s->m_uMonoVoices; ++i) Destroy(s->m_pMonos[i]);
  for (audiokit::VoicePool*& p : s->m_apPools) {
    audiokit::DestroyVoicePool(p);
    p = nullptr;
  }
  // A reservation of -1 means none was made, as after a failed Initialize.
  if (s->m_nStreamingReservation != -1) audiokit::DestroyStreaming(s->m_nStreamingReservation);
  s->m_nStreamingReservation = -1;
  audiokit::DestroyListener(s->m_pListener);
  s->m_pListener = nullptr;
  if (s->m_bAcfRegistered) audiokit::UnregisterAcf();
  // Closes the operations that test the slot count before the platform step runs.
  s->m_uSlotCount = 0;
  s->PlatformShutdown();
  // The destructor frees the arrays and clears the global pointer, so a second Shutdown returns at
  // once. Pointers to the manager held elsewhere are invalid from here on.
  delete s;
}
