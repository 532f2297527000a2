/*
 * Reads emitter entries out of a little-endian memory block and plays their cues at fixed points
 * in the world. The table hands out an entry only after checking it against the block's size. The
 * emitter object turns the entry's offsets into world points once, in its constructor, so the
 * points do not move afterwards. Its Update then starts the voices in the first phase, watches the
 * subject and the voices in the second, and releases the task in the last.
 */
#include "sound/SoundEmitter.h"

#include <cstring>

#include "file/resource/Resource.h"
#include "sound/Sound.h"

namespace {

// Built byte by byte, so the pointer needs no alignment and the host's byte order does not matter:
// 34 12 00 00 gives 0x1234.
uint32_t ReadWord(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

float ReadFloat(const uint8_t* p) {
  const uint32_t u = ReadWord(p);
  float f;
  std::memcpy(&f, &u, sizeof f);
  return f;
}

constexpr int32_t kEmitterPriority = 32767;

// The game's task list 0 has no entries above 304 bytes.
static_assert(sizeof(COrv7SoundEmitterObj) <= 304, "the emitter must fit the game's largest task entries");

bool Usable3(const float* p) { return SoundValueUsable(p[0]) && SoundValueUsable(p[1]) && SoundValueUsable(p[2]); }

}  // namespace

uint32_t COrv7SoundEmitterTable::GetEntryCount() const {
  // The size check also keeps the subtraction below from wrapping, since sizes are unsigned.
  if (!m_pBlock || m_uSize < 4) return 0;
  const uint32_t n = ReadWord(m_pBlock);
  // The stored count is capped by the offset words that fit: a 20-byte block has room for (20 - 4)
  // / 4 = 4, so a count of 10 becomes 4.
  const size_t uFit = (m_uSize - 4) / 4;
  return n < uFit ? n : static_cast<uint32_t>(uFit);
}

bool COrv7SoundEmitterTable::GetEntry(uint32_t uIndex, SSoundEmitterEntry* pOut) const {
  if (!pOut || uIndex >= GetEntryCount()) return false;
  const size_t uOffset = ReadWord(m_pBlock + 4 + 4 * static_cast<size_t>(uIndex));
  // The offset is compared first, because the subtraction would wrap for an offset past the end.
  if (uOffset > m_uSize || m_uSize - uOffset < kEntryHeader) return false;
  const uint8_t* p = m_pBlock + uOffset;
  uint32_t uPoints = ReadWord(p);
  if (uPoints == 0) return false;
  // Capped before the size check, so an entry that states 5 points needs only 8 + 3 * 52 = 164
  // bytes to be accepted.
  if (uPoints > SSoundEmitterEntry::kMaxPoints) uPoints = SSoundEmitterEntry::kMaxPoints;
  if (m_uSize - uOffset - kEntryHeader < uPoints * kPointSize) return false;
  // Every check is done by here, so a failed call leaves the caller's entry untouched.
  pOut->uNameHash = ReadWord(p + 4);
  pOut->uPoints = uPoints;
  // Array elements past uPoints keep what the caller's entry already held.
  for (uint32_t i = 0; i < uPoints; ++i) {
    const uint8_t* q = p + kEntryHeader + i * kPointSize;
    SSoundEmitterPoint& pt = pOut->aPoints[i];
    for (int k = 0; k < 3; ++k) {
      pt.afOffset[k] = ReadFloat(q + 4 * k);
      pt.afVelocity[k] = ReadFloat(q + 12 + 4 * k);
    }
    std::memcpy(pt.acCue, q + 28, 20);
    // A name that fills all 20 bytes has no terminator of its own.
    pt.acCue[20] = '\0';
    pt.uBankSelector = q[48];
  }
  return true;
}

bool COrv7SoundEmitterTable::Find(const char* pszName, SSoundEmitterEntry* pOut) const {
  if (!pszName || !pOut) return false;
  const uint32_t uHash = ORV::RegisterResourceName(pszName);
  const uint32_t n = GetEntryCount();
  for (uint32_t i = 0; i < n; ++i) {
    // Read into a local, so entries that do not match never reach the caller.
    SSoundEmitterEntry e;
    if (GetEntry(i, &e) && e.uNameHash == uHash) {
      *pOut = e;
      return true;
    }
  }
  return false;
}

COrv7SoundEmitterObj::COrv7SoundEmitterObj(const SSoundEmitterEntry& entry, const SSoundEmitterSubject& subject,
                                           const zylib::Vector4& objectPosition, const zylib::Matrix44& rotation)
    : m_subject(subject) {
  // The cue and point arrays hold three, and an entry need not come from the table, so the count
  // is capped again.
  m_uPoints = entry.uPoints > SSoundEmitterEntry::kMaxPoints ? SSoundEmitterEntry::kMaxPoints : entry.uPoints;
  for (uint32_t i = 0; i < m_uPoints; ++i) {
    const SSoundEmitterPoint& pt = entry.aPoints[i];
    SCue& c = m_aCues[i];
    std::memcpy(c.afVelocity, pt.afVelocity, sizeof c.afVelocity);
    std::memcpy(c.acCue, pt.acCue, sizeof c.acCue);
    c.acCue[sizeof c.acCue - 1] = '\0';
    c.uBankSelector = pt.uBankSelector;
    const float* o = pt.afOffset;
    float* w = m_aafPoints[i];
    // The rows are the object's axes in the world. With an identity rotation, position (10, 0, 5)
    // and offset (1, 2, 3) give (11, 2, 8).
    w[0] = objectPosition.x + o[0] * rotation.row[0].x + o[1] * rotation.row[1].x + o[2] * rotation.row[2].x;
    w[1] = objectPosition.y + o[0] * rotation.row[0].y + o[1] * rotation.row[1].y + o[2] * rotation.row[2].y;
    w[2] = objectPosition.z + o[0] * rotation.row[0].z + o[1] * rotation.row[1].z + o[2] * rotation.row[2].z;
  }
}

COrv7SoundEmitterObj::~COrv7SoundEmitterObj() {
  // The handle's own destructor does nothing, so without this loop the voices would keep counting
  // handles that are gone.
  for (COrv7SoundHandle& h : m_aVoices) h.Release();  // the cues run out
}

COrv7SoundEmitterObj* COrv7SoundEmitterObj::Create(const SSoundEmitterEntry& entry,
                                                   const SSoundEmitterSubject& subject,
                                                   const zylib::Vector4& objectPosition,
                                                   const zylib::Matrix44& rotation) {
  return new (0, kAnyClass) COrv7SoundEmitterObj(entry, subject, objectPosition, rotation);
}

void COrv7SoundEmitterObj::Update() {
  switch (GetPhase()) {
    case kTaskFinished:
      Release();
      return;
    case kTaskStarting:
      // Without a manager the phase still advances, and the next Update finds nothing playing and
      // finishes.
      if (COrv7Sound* s = GetSoundManager()) {
        for (uint32_t i = 0; i < m_uPoints; ++i) {
          const SCue& pt = m_aCues[i];
          s->PlayAtByName(&m_aVoices[i], pt.uBankSelector == 0 ? 2u : 1u, pt.acCue, nullptr, kEmitterPriority);
          COrv7SoundPlayer* v = m_aVoices[i].GetVoice();
          // A cue that got no voice is skipped without holding up the other points.
          if (!v || !v->IsBoundOrLater()) continue;
          const zylib::Vector4 w = GetWorldPoint(i);
          v->SetPosition(w.x, w.y, w.z);
          if (Usable3(pt.afVelocity)) v->SetVelocity(pt.afVelocity[0], pt.afVelocity[1], pt.afVelocity[2]);
        }
      }
      // Each cue gets a single attempt; one that failed is not tried again.
      SetPhase(kTaskRunning);
      return;
    case kTaskRunning: {
      // The release waits for the next Update, and the voices are not stopped when the subject is
      // gone.
      if (!m_subject.pfnIsAlive || !m_subject.pfnIsAlive(m_subject)) {
        SetPhase(kTaskFinished);
        return;
      }
      int32_t nPlaying = 0;
      for (uint32_t i = 0; i < m_uPoints; ++i) {
        // Paused and stopping voices count as playing here, so a fading cue still keeps the
        // emitter alive.
        if (!m_aVoices[i].IsPlaying()) continue;
        m_aVoices[i].SetPosition(GetWorldPoint(i));
        ++nPlaying;
      }
      if (nPlaying == 0) SetPhase(kTaskFinished);
      return;
    }
    default:
      return;
  }
}
