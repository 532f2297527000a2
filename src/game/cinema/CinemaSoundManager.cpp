/*
 * Starts and stops cinema sounds when a frame number matches a cue's start or stop frame. Setup
 * loads the banks and keeps the cue table, Register adds named emitters, and FrameKey then pairs
 * cues with emitters by name. UpdatePosition moves an emitter's voices along with it. Emitters are
 * reached through m_auOrder, whose first m_uUsed entries are pool slots in registration order.
 * Teardown drops the table, the emitters and the banks, after which Setup can run again.
 */
#include "game/cinema/CinemaSoundManager.h"

#include <cmath>
#include <cstring>

#include "sound/Sound.h"
#include "sound/SoundDirector.h"

namespace {

bool Finite(const zylib::Vector4& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w);
}

// Copied byte by byte because p need not be aligned for a 32-bit read.
uint32_t ReadU32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// Low byte first: bytes 0x2C, 0x01 give 300.
int32_t ReadU16(const uint8_t* p) { return p[0] | (p[1] << 8); }

// A position that isn't finite leaves the voice where it is; a velocity that is missing or not
// finite leaves only the position to be set.
void ApplyPose(COrv7SoundHandle& h, const zylib::Vector4& vPosition, const zylib::Vector4& vDirection,
               const zylib::Vector4* pVelocity) {
  if (!h.IsValid()) return;
  if (Finite(vPosition)) {
    if (pVelocity && Finite(*pVelocity))
      h.SetPositionAndVelocity(vPosition, *pVelocity);
    else
      h.SetPosition(vPosition);
  }
  // The kit's voices have no orientation; a direction is only kept by the emitter.
  (void)vDirection;
}

}  // namespace

// Unloads no bank itself; Teardown does that.
COrv7CinemaSoundManager::~COrv7CinemaSoundManager() = default;

bool COrv7CinemaSoundManager::CheckCueTable(const void* pTable, size_t uSize) {
  if (!pTable || uSize < kHeaderSize) return false;
  const uint8_t* p = static_cast<const uint8_t*>(pTable);
  const uint32_t uCount = ReadU32(p + 8);
  // Dividing the space left avoids an overflow from multiplying a huge count. A table of 252 bytes
  // has room for (252 - 12) / 120 = 2 entries, so a count of 3 fails.
  if (uCount > (uSize - kHeaderSize) / kEntrySize) return false;
  for (uint32_t i = 0; i < uCount; ++i) {
    const SCue* c = reinterpret_cast<const SCue*>(p + kHeaderSize + i * kEntrySize);
    // FrameKey and StartEntry run string functions on these fields, which would read past them
    // without a NUL.
    if (!std::memchr(c->szMatch, 0, sizeof(c->szMatch))) return false;
    for (const char* psz : c->aszCue)
      if (!std::memchr(psz, 0, 33)) return false;
  }
  return true;
}

uint32_t COrv7CinemaSoundManager::GetCueCount() const { return m_pCues ? ReadU32(m_pCues + 8) : 0; }

// Relies on CheckCueTable having passed for the stored table. SCue holds only bytes, so an entry
// may start at any address.
const COrv7CinemaSoundManager::SCue* COrv7CinemaSoundManager::GetCue(uint32_t i) const {
  if (i >= GetCueCount()) return nullptr;
  return reinterpret_cast<const SCue*>(m_pCues + kHeaderSize + i * kEntrySize);
}

bool COrv7CinemaSoundManager::Setup(const void* pBank5, uint32_t uBank5Size, const void* pBank6, uint32_t uBank6Size,
                                    const void* pCueTable, size_t uCueTableSize, int32_t nMode) {
  COrv7Sound* pSound = GetSoundManager();
  // A kept cue table is what marks the manager as set up; Teardown clears it.
  if (m_pCues || !pSound) return false;
  if (pBank5) pSound->LoadBank(pBank5, uBank5Size, kCinemaSlot);
  if (nMode == 1) {
    // The voice banks of the current voice language and the user's volumes again.
    if (COrv7SoundDirector* pDirector = COrv7SoundDirector::Get()) pDirector->RefreshVoiceLanguage();
    COrv7SoundVolume::ApplySettings();
    if (pBank6) pSound->LoadBank(pBank6, uBank6Size, kVoiceSlot);
  }
  pSound->SetDefault3DDistance(100.0f, 25000.0f);
  if (!pCueTable) return false;
  if (!CheckCueTable(pCueTable, uCueTableSize)) return false;
  // The table is not copied, so its memory must stay valid until Teardown.
  m_pCues = static_cast<const uint8_t*>(pCueTable);
  return true;
}

COrv7CinemaSoundManager::SEmitter* COrv7CinemaSoundManager::FindEmitter(const char* pszName) {
  if (!pszName) return nullptr;
  for (uint32_t i = 0; i < m_uUsed; ++i) {
    SEmitter& e = m_aEmitters[m_auOrder[i]];
    // A name of more than 16 characters matches nothing, even if its first 16 agree.
    if (std::strncmp(e.szName, pszName, 16) == 0 && std::strlen(pszName) <= 16) return &e;
  }
  return nullptr;
}

bool COrv7CinemaSoundManager::Register(const char* pszName) {
  if (!pszName || !*pszName) return false;
  if (FindEmitter(pszName)) return true;
  // Past this check at least one slot is free, so the search below ends inside the pool.
  if (m_uUsed >= kEmitters) return false;
  // The first slot no used emitter holds.
  bool abUsed[kEmitters] = {};
  for (uint32_t i = 0; i < m_uUsed; ++i) abUsed[m_auOrder[i]] = true;
  uint32_t uSlot = 0;
  while (abUsed[uSlot]) ++uSlot;
  SEmitter& e = m_aEmitters[uSlot];
  e = SEmitter{};
  std::strncpy(e.szName, pszName, 16);
  e.szName[16] = 0;
  // Entry numbers start at 0, so -1 has to stand for no entry.
  for (int32_t& n : e.anPlaying) n = -1;
  m_auOrder[m_uUsed++] = static_cast<uint8_t>(uSlot);
  return true;
}

void COrv7CinemaSoundManager::StartEntry(SEmitter& e, int32_t nEntry) {
  COrv7Sound* pSound = GetSoundManager();
  const SCue* pCue = GetCue(static_cast<uint32_t>(nEntry));
  if (!pSound || !pCue) return;
  for (int32_t k = 0; k < 3; ++k) {
    COrv7SoundHandle& h = e.aHandles[k];
    const char* pszCue = pCue->aszCue[k];
    // A voice that is still playing is left alone, so a repeated start doesn't restart it; an
    // empty cue name means the voice isn't used.
    if ((h.IsValid() && h.GetVoice()->m_nState == kVoicePlaying) || !*pszCue) continue;
    int32_t nSlot = -1;
    // Names with DD_ or CD_ are looked up in one cinema bank only: DD_A_VO in slot 6 when that
    // bank is loaded, otherwise in slot 5. Other names take the first of slots 0 to 4 that has
    // them. A cue found nowhere leaves nSlot at -1 and plays nothing.
    if (std::strstr(pszCue, "DD_") || std::strstr(pszCue, "CD_")) {
      const uint32_t uSlot =
          (pSound->HasBank(kVoiceSlot) && std::strstr(pszCue, "_VO")) ? kVoiceSlot : kCinemaSlot;
      if (pSound->HasCueByName(uSlot, pszCue)) nSlot = static_cast<int32_t>(uSlot);
    } else {
      for (uint32_t s = 0; s < 5 && nSlot < 0; ++s)
        if (pSound->HasCueByName(s, pszCue)) nSlot = static_cast<int32_t>(s);
    }
    if (nSlot >= 0 && pSound->PlayByName(&h, static_cast<uint32_t>(nSlot), pszCue, 0) == 1) e.anPlaying[k] = nEntry;
    ApplyPose(h, e.vPosition, e.vDirection, e.bHasPosition ? &e.vMotion : nullptr);
  }
}

// With bAny false, only voices that nEntry started are stopped, so one cue's stop frame doesn't
// cut off another cue's sound on the same emitter.
void COrv7CinemaSoundManager::StopEntry(SEmitter& e, int32_t nEntry, bool bAny) {
  for (int32_t k = 0; k < 3; ++k) {
    COrv7SoundHandle& h = e.aHandles[k];
    if (!h.IsValid()) continue;
    const uint8_t uState = h.GetVoice()->m_nState;
    if (uState < kVoicePlaying || uState > kVoiceStopping) continue;
    if (!bAny && e.anPlaying[k] != nEntry) continue;
    h.Stop(0);
    e.anPlaying[k] = -1;
  }
}

void COrv7CinemaSoundManager::FrameKey(int32_t nFrame) {
  const uint32_t uCount = GetCueCount();
  for (uint32_t i = 0; i < m_uUsed; ++i) {
    SEmitter& e = m_aEmitters[m_auOrder[i]];
    for (uint32_t c = 0; c < uCount; ++c) {
      const SCue* pCue = GetCue(c);
      // The match text may stand anywhere in the emitter's name, so one cue can drive several
      // emitters: GUN matches GUN_L and GUN_R. An empty text is skipped because strstr would find
      // it in every name.
      if (!pCue->szMatch[0] || !std::strstr(e.szName, pCue->szMatch)) continue;
      // Frames are compared for equality, so a start or stop frame that is never passed in has no
      // effect. When both are the same frame, the stop is handled second and bActive ends at 0.
      if (nFrame == ReadU16(pCue->auStart)) {
        StartEntry(e, static_cast<int32_t>(c));
        e.bActive = 1;
      }
      if (nFrame == ReadU16(pCue->auStop)) {
        StopEntry(e, static_cast<int32_t>(c), false);
        e.bActive = 0;
      }
    }
  }
}

void COrv7CinemaSoundManager::UpdatePosition(const char* pszName, const zylib::Vector4& vPosition,
                                             const zylib::Vector4& vDirection) {
  // Names that aren't registered are ignored.
  SEmitter* e = FindEmitter(pszName);
  if (!e) return;
  for (COrv7SoundHandle& h : e->aHandles) {
    const zylib::Vector4 vVelocity =
        e->bHasPosition ? zylib::Vector4{vPosition.x - e->vPosition.x, vPosition.y - e->vPosition.y,
                                         vPosition.z - e->vPosition.z, 0.0f}
                        : zylib::Vector4{0.0f, 0.0f, 0.0f, 0.0f};
    ApplyPose(h, vPosition, vDirection, &vVelocity);
    e->vMotion = {e->vPosition.x - vPosition.x, e->vPosition.y - vPosition.y, e->vPosition.z - vPosition.z, 0.0f};
    e->vPosition = vPosition;
    e->bHasPosition = 1;
  }
  e->vPosition = vPosition;
  e->vDirection = vDirection;
  e->bHasPosition = 1;
}

void COrv7CinemaSoundManager::StopInactive() {
  for (uint32_t i = 0; i < m_uUsed; ++i) {
    SEmitter& e = m_aEmitters[m_auOrder[i]];
    // bAny is true, so the -1 is not compared with anything. Emitters that no cue has started yet
    // count as inactive too.
    if (!e.bActive) StopEntry(e, -1, true);
  }
}

// Emitters stay registered and the cue table stays set, so later frames can start sounds again.
// Clearing bHasPosition keeps the next position from being measured against an old one.
void COrv7CinemaSoundManager::StopAll() {
  for (uint32_t i = 0; i < m_uUsed; ++i) {
    SEmitter& e = m_aEmitters[m_auOrder[i]];
    for (COrv7SoundHandle& h : e.aHandles)
      if (h.IsValid() && h.GetVoice()->m_nState > kVoiceEnded) h.Stop(0);
    e.vPosition = {};
    e.vMotion = {};
    e.vDirection = {};
    e.bHasPosition = 0;
    e.nStarted = 0;
  }
}

void COrv7CinemaSoundManager::SetStartedMark(const char* pszName, int32_t nValue) {
  if (SEmitter* e = FindEmitter(pszName)) e->nStarted = nValue;
}

void COrv7CinemaSoundManager::Teardown() {
  if (COrv7Sound* pSound = GetSoundManager()) {
    // Voices are stopped before their banks go, so none is left playing from an unloaded bank.
    pSound->StopBankVoices(kCinemaSlot);
    pSound->StopBankVoices(kVoiceSlot);
    pSound->UnloadBank(kCinemaSlot);
    pSound->UnloadBank(kVoiceSlot);
  }
  for (uint32_t i = 0; i < m_uUsed; ++i) m_aEmitters[m_auOrder[i]] = SEmitter{};
  m_uUsed = 0;
  m_pCues = nullptr;
}
