/*
 * Turns game events and the player's flight state into motor strengths for the controller. A
 * binary blob is parsed into a table of curve sets, patterns and distance ranges; the manager
 * starts patterns from it on a fixed set of channels, and Update advances the channels and sends
 * the strongest value per motor. Channels keep raw pointers into the table, so it may be replaced
 * only after they stop. Handlers that test m_bLoaded stay silent until a table has loaded. Some
 * events only set a flag, which UpdateContinuous consumes on its next run.
 */
#include "game/object/Vibration.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "file/dpl/DplPackage.h"
#include "file/resource/ResourceDpl.h"
#include "file/resource/ResourceManager.h"
#include "game/input/Orv7Input.h"
#include "game/mission/MissionManager.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjManager.h"
#include "game/object/ObjPlayer.h"
#include "win32/misc.h"

namespace ORV {

namespace {

// Any one of these m_uState bits makes IntactPlayer return null, which silences the handlers that
// go through it.
constexpr uint32_t kNotIntact = 0x80007Fu;

// Little-endian 32-bit fields read with the room left checked before every read.
struct BlobReader {
  const uint8_t* p;
  size_t uLeft;
  bool Read(int32_t& v) {
    if (uLeft < 4) return false;
    const uint32_t u = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                       static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
    v = static_cast<int32_t>(u);
    p += 4;
    uLeft -= 4;
    return true;
  }
  // A count of records of uFields words each, no more than the bytes left hold.
  bool Count(int32_t& n, size_t uFields) {
    if (!Read(n)) return false;
    // A zero or negative count is accepted as an empty list, not refused.
    if (n <= 0) {
      n = 0;
      return true;
    }
    // Checked before callers resize or reserve, so a corrupt count cannot force a huge allocation;
    // the product is 64-bit and cannot overflow. With 20 bytes left and three fields, a count of 1
    // needs 12 and passes, while 2 needs 24 and fails.
    return static_cast<uint64_t>(n) * uFields * 4u <= uLeft;
  }
};

// One data unit lasts three updates; a frame that would not fit stays out.
bool TimesThree(int32_t v, int32_t& out) {
  // Tested before multiplying because signed overflow is undefined: 10 becomes 30, 715827883 is
  // refused.
  if (v > INT32_MAX / 3 || v < INT32_MIN / 3) return false;
  out = v * 3;
  return true;
}

// Reads a count, then frame and value pairs, scaling only the frame. On failure keys may be partly
// filled, so the caller gives up the whole blob.
bool ReadKeys(BlobReader& r, std::vector<SVibrationKey>& keys) {
  int32_t n = 0;
  if (!r.Count(n, 2)) return false;
  keys.resize(static_cast<size_t>(n));
  for (SVibrationKey& k : keys) {
    int32_t nFrame = 0;
    if (!r.Read(nFrame) || !r.Read(k.nValue) || !TimesThree(nFrame, k.nFrame)) return false;
  }
  return true;
}

// Per-frame ramp toward the next key; no ramp over a non-positive span.
float Slope(float fDelta, int64_t nFrames) { return nFrames > 0 ? fDelta / static_cast<float>(nFrames) : 0.0f; }

void Report(const char* pszReason) {
  char line[160];
  std::snprintf(line, sizeof(line), "COrv7VibrationManager: pattern blob refused (%s); the previous patterns stay\n",
                pszReason);
  OutputDebugStringA(line);
}

COrv7ObjBase* PlayerObj() {
  COrv7ObjManager* p = CurrentObjManager();
  return p ? p->GetPlayerObj() : nullptr;
}
COrv7ObjBase* IntactPlayer() {
  COrv7ObjBase* p = PlayerObj();
  return p && (p->m_uState & kNotIntact) == 0 ? p : nullptr;
}
bool InDogfight(COrv7ObjBase* pPlayer) {
  COrv7ObjPlayer* p = COrv7ObjPlayer::From(pPlayer);
  COrv7Obj_DfmPlayer* d = p ? p->GetDfmPlayer() : nullptr;
  return d && (d->m_uFlags & 0x20u) != 0;
}
float DistanceToPlayer(const float* pPos) {
  COrv7ObjBase* p = PlayerObj();
  // With no player or no position the distance is 0, so a null position counts as being right at
  // the player.
  if (!p || !pPos) return 0.0f;
  const zylib::Vector4& v = p->GetPosition();
  const float dx = pPos[0] - v.x, dy = pPos[1] - v.y, dz = pPos[2] - v.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}
bool OneOf(int32_t v, std::initializer_list<int32_t> list) {
  for (int32_t x : list)
    if (x == v) return true;
  return false;
}
bool InRange(int32_t v, int32_t a, int32_t b) { return v >= a && v <= b; }
bool ExplosionKind(int32_t k) {
  return InRange(k, 6, 18) || OneOf(k, {22, 23, 38, 40, 43}) || InRange(k, 29, 32) || InRange(k, 54, 56);
}

}  // namespace

// Consumes the blob strictly in sequence: curve sets, patterns, distance ranges. A failure returns
// at once with out partly filled, so pass a table that can be thrown away, as LoadPatterns does.
// ppszReason may be null, and is left unwritten on success.
bool ReadVibrationBlob(const void* pBlob, size_t uSize, SVibrationTable& out, const char** ppszReason) {
  const char* pszUnused = nullptr;
  const char*& why = ppszReason ? *ppszReason : pszUnused;
  if (!pBlob) {
    why = "no data";
    return false;
  }
  BlobReader r{static_cast<const uint8_t*>(pBlob), uSize};
  int32_t nSets = 0;
  // A curve set is at least three words.
  if (!r.Count(nSets, 3)) {
    why = "curve-set count past the end";
    return false;
  }
  out.curveSets.resize(static_cast<size_t>(nSets));
  for (SVibrationCurveSet& g : out.curveSets) {
    int32_t nLength = 0;
    if (!r.Read(nLength) || !TimesThree(nLength, g.nLength) || !ReadKeys(r, g.keysA) || !ReadKeys(r, g.keysB)) {
      why = "curve set past the end or out of range";
      return false;
    }
  }
  int32_t nDefs = 0;
  if (!r.Count(nDefs, 3)) {
    why = "pattern count past the end";
    return false;
  }
  for (int32_t i = 0; i < nDefs; ++i) {
    int32_t nPattern = 0, nUnused = 0, nEntries = 0;
    if (!r.Read(nPattern) || !r.Read(nUnused) || !r.Count(nEntries, 2)) {
      why = "pattern past the end";
      return false;
    }
    // Only entries with a valid curve set index get in, because Start and Step index the sets
    // without a bounds check.
    std::vector<SVibrationEntry> entries;
    entries.reserve(static_cast<size_t>(nEntries));
    for (int32_t e = 0; e < nEntries; ++e) {
      SVibrationEntry x{};
      if (!r.Read(x.nCurveSet) || !r.Read(x.nRepeat)) {
        why = "pattern entry past the end";
        return false;
      }
      // An entry naming no curve set is skipped.
      if (x.nCurveSet >= 0 && x.nCurveSet < nSets) entries.push_back(x);
    }
    // A record with an out-of-range number is still read in full, since the reader must pass its
    // bytes to reach the next one. A repeated number replaces the earlier entries.
    if (nPattern >= 0 && nPattern < SVibrationTable::kPatternCount) out.patterns[nPattern].entries = std::move(entries);
  }
  int32_t nRanges = 0;
  if (!r.Count(nRanges, 3)) {
    why = "attenuation count past the end";
    return false;
  }
  for (int32_t i = 0; i < nRanges; ++i) {
    int32_t n = 0, a = 0, b = 0;
    if (!r.Read(n) || !r.Read(a) || !r.Read(b)) {
      why = "attenuation record past the end";
      return false;
    }
    // The two distances are stored as read, without the factor of three that frames get. The last
    // record for a pattern wins.
    if (n >= 0 && n < SVibrationTable::kPatternCount) out.ranges[n] = SVibrationRange{1, a, b};
  }
  return true;
}

// ---- Controller ----

void COrv7VibrationController::SetMotors(float fLeft, float fRight) {
  // NaN fails both comparisons and becomes 0, so what is sent lies within 0 to 1.
  auto clamp = [](float v) { return v > 1.0f ? 1.0f : (v > 0.0f ? v : 0.0f); };
  m_fLeft = clamp(fLeft);
  m_fRight = clamp(fRight);
  if (m_fLeft > 0.0f || m_fRight > 0.0f) ++m_uNonZeroSends;
  COrv7Input::GetInstance().m_aMap[0].SetVibration(m_fLeft, m_fRight, 0);
}

// ---- Channel ----

void COrv7VibrationChannel::Start(const SVibrationPattern* pPattern, const std::vector<SVibrationCurveSet>& sets,
                                  float fScale) {
  // A null or empty pattern leaves the channel as it was; past this test entries[0] exists.
  if (!pPattern || pPattern->entries.empty()) return;
  m_pController->SetMotors(0.0f, 0.0f);
  // Step increments before it compares, so -1 makes the first Step handle frame 0.
  m_nFrame = -1;
  m_bPlaying = 1;
  m_bPaused = 0;
  m_pPattern = pPattern;
  m_fScale = fScale;
  m_fMotorA = m_fMotorB = 0.0f;
  m_nEntry = m_nRepeats = m_nKeyA = m_nKeyB = 0;
  m_fSlopeA = 0.0f;
  const SVibrationCurveSet& g = sets[static_cast<size_t>(pPattern->entries[0].nCurveSet)];
  if (!g.keysA.empty()) {
    const SVibrationKey& k0 = g.keysA[0];
    const float a = static_cast<float>(k0.nValue) * fScale;
    if (k0.nFrame == 0) {
      m_fMotorA = a;
      if (g.keysA.size() > 1) {
        const SVibrationKey& k1 = g.keysA[1];
        // At scale 1, a value of 2 at frame 0 and 8 at frame 6 set the motor to 2 and the slope to
        // (8 - 2) / 6 = 1. Step adds 1 per frame, reaching 8 on frame 5, and frame 6 then sets 8
        // exactly. The 64-bit subtraction keeps extreme values from overflowing.
        m_fSlopeA = Slope(static_cast<float>(static_cast<int64_t>(k1.nValue) - k0.nValue) * fScale, k1.nFrame);
        m_nKeyA = 1;
      }
    } else {
      // When the first key comes later than frame 0, motor A climbs to it from 0: a value of 6 at
      // frame 3 gives 2 per frame.
      m_fSlopeA = Slope(a, k0.nFrame);
    }
  }
  // Motor B has no slope; it holds one key's value until the next key's frame.
  if (!g.keysB.empty() && g.keysB[0].nFrame == 0) {
    m_fMotorB = static_cast<float>(g.keysB[0].nValue) * fScale;
    if (g.keysB.size() > 1) m_nKeyB = 1;
  }
}

void COrv7VibrationChannel::Stop() {
  // The controller is shared by the channels, so this zero silences the others too until Update
  // sends their maximum again.
  m_pController->SetMotors(0.0f, 0.0f);
  m_bPlaying = 0;
  m_bPaused = 0;
}

void COrv7VibrationChannel::Pause() {
  m_pController->SetMotors(0.0f, 0.0f);
  m_bPaused = 1;
}

// Step returns early while paused, so frame and key positions are intact and playback goes on
// where it halted.
void COrv7VibrationChannel::Resume() { m_bPaused = 0; }

void COrv7VibrationChannel::Step(const std::vector<SVibrationCurveSet>& sets) {
  if (m_bPaused || !m_bPlaying || !m_pPattern) return;
  const std::vector<SVibrationEntry>& entries = m_pPattern->entries;
  {
    const SVibrationEntry& e = entries[static_cast<size_t>(m_nEntry)];
    const SVibrationCurveSet& g = sets[static_cast<size_t>(e.nCurveSet)];
    ++m_nFrame;
    // A length of 6 plays frames 0 to 5; the step that would reach 6 begins the next pass at frame
    // 0 instead.
    if (m_nFrame == g.nLength) {
      ++m_nRepeats;
      m_nFrame = 0;
      m_nKeyA = m_nKeyB = 0;
      // The counter is already 1 after the first pass, so an entry with nRepeat 2 plays twice,
      // while one with 0 is not matched and goes on repeating until the channel is stopped.
      if (m_nRepeats == e.nRepeat) {
        ++m_nEntry;
        m_nRepeats = 0;
        if (m_nEntry == static_cast<int32_t>(entries.size())) {
          m_fMotorA = m_fMotorB = m_fSlopeA = 0.0f;
          Stop();
          // m_nEntry is now one past the last entry, so the lookup below would read out of bounds.
          return;
        }
      }
    }
  }
  // Looked up again because the block above may have moved on to another entry.
  const SVibrationCurveSet& g = sets[static_cast<size_t>(entries[static_cast<size_t>(m_nEntry)].nCurveSet)];
  if (!g.keysA.empty()) {
    const SVibrationKey& k = g.keysA[static_cast<size_t>(m_nKeyA)];
    if (m_nFrame == k.nFrame) {
      m_fMotorA = static_cast<float>(k.nValue) * m_fScale;
      ++m_nKeyA;
      if (m_nKeyA >= static_cast<int32_t>(g.keysA.size())) {
        // Wrapping to the first key keeps the index valid for the next Step, and the zero slope
        // holds the last value for the rest of the pass.
        m_nKeyA = 0;
        m_fSlopeA = 0.0f;
      } else {
        const SVibrationKey& n = g.keysA[static_cast<size_t>(m_nKeyA)];
        m_fSlopeA = Slope(static_cast<float>(static_cast<int64_t>(n.nValue) - k.nValue) * m_fScale,
                         static_cast<int64_t>(n.nFrame) - m_nFrame);
      }
    }
  }
  if (!g.keysB.empty()) {
    const SVibrationKey& k = g.keysB[static_cast<size_t>(m_nKeyB)];
    if (m_nFrame == k.nFrame) {
      m_fMotorB = static_cast<float>(k.nValue) * m_fScale;
      ++m_nKeyB;
      if (m_nKeyB >= static_cast<int32_t>(g.keysB.size())) m_nKeyB = 0;
    }
  }
  // Added after the key check, so a frame that hits a key already outputs the key's value plus one
  // slope step.
  m_fMotorA += m_fSlopeA;
}

void COrv7VibrationChannel::GetValues(float* pA, float* pB) const {
  const bool bOn = m_bPlaying && !m_bPaused;
  if (pA) *pA = bOn ? m_fMotorA : 0.0f;
  if (pB) *pB = bOn ? m_fMotorB : 0.0f;
}

// ---- Manager ----

COrv7VibrationManager::COrv7VibrationManager()
    : m_pController(new COrv7VibrationController()),
      m_pTable(new SVibrationTable()),
      m_pChannels(nullptr),
      m_pChannelBlock(new ChannelBlock()) {
  // m_pChannels only points into m_pChannelBlock and must not be freed itself. The manager owns
  // the one controller the channels share.
  m_pChannels = m_pChannelBlock->a;
  for (int32_t i = 0; i < kChannelCount; ++i) m_pChannels[i].m_pController = m_pController;
}

COrv7VibrationManager::~COrv7VibrationManager() {
  delete m_pChannelBlock;
  delete m_pTable;
  delete m_pController;
}

COrv7VibrationManager& COrv7VibrationManager::GetInstance() {
  // Held by pointer, so no destructor runs at exit and late callers still find a live object.
  static COrv7VibrationManager* s_pManager = new COrv7VibrationManager();
  return *s_pManager;
}

void COrv7VibrationManager::LoadPatternsFromPackage() {
  COrv7Resource* r = COrv7ResourceManager::FindDplListEntry9Resource();
  // Each failed test here returns silently and keeps the table already in use.
  if (!r || r->GetKind() != kResourceKindDpl || !r->IsLoaded()) return;
  CDplPackage* p = static_cast<COrv7ResourceDpl*>(r)->GetPackage();
  if (!p || !p->IsBegun() || static_cast<uint32_t>(kDataItem) >= p->GetItemCount()) return;
  void* pData = p->GetItemData(kDataItem);
  if (!pData) return;
  LoadPatterns(pData, p->GetItemSize(kDataItem));
}

bool COrv7VibrationManager::LoadPatterns(const void* pBlob, size_t uSize) {
  SVibrationTable* pNew = new SVibrationTable();
  const char* pszReason = nullptr;
  // Parsing into a fresh table leaves the current patterns and the playing channels untouched when
  // the blob is refused.
  if (!ReadVibrationBlob(pBlob, uSize, *pNew, &pszReason)) {
    delete pNew;
    Report(pszReason);
    return false;
  }
  // The channels point into the old table: they stop before it goes.
  for (int32_t i = 0; i < kChannelCount; ++i) {
    m_pChannels[i].Stop();
    m_pChannels[i].m_pPattern = nullptr;
  }
  delete m_pTable;
  m_pTable = pNew;
  m_bLoaded = 1;
  int32_t nPatterns = 0;
  for (const SVibrationPattern& p : m_pTable->patterns) nPatterns += p.entries.empty() ? 0 : 1;
  char line[112];
  std::snprintf(line, sizeof(line), "COrv7VibrationManager: %zu curve sets and %d patterns loaded\n",
                m_pTable->curveSets.size(), nPatterns);
  OutputDebugStringA(line);
  return true;
}

void COrv7VibrationManager::Update(float fDelta) {
  if (!m_bLoaded) return;
  // During scripted playback the state patterns are neither started nor stopped, and pending event
  // flags and the fire countdown wait.
  if (!m_bScripted) UpdateContinuous(fDelta);
  float fA = 0.0f, fB = 0.0f;
  for (int32_t i = 0; i < kChannelCount; ++i) {
    // One call is one frame whatever fDelta holds; the curves do not scale with time.
    m_pChannels[i].Step(m_pTable->curveSets);
    float a = 0.0f, b = 0.0f;
    m_pChannels[i].GetValues(&a, &b);
    // Channels combine by maximum, not by sum: motor A values of 4 and 7 send 0.7.
    if (a > fA) fA = a;
    if (b > fB) fB = b;
  }
  if (fB < 0.9f) fB = 0.0f;
  // A curve value of 10 is full strength. This send comes last so that it overrides the zeros
  // channels sent when starting or stopping earlier in the update.
  m_pController->SetMotors(fA * 0.1f, fB * 0.1f);
}

void COrv7VibrationManager::PlayPattern(uint32_t uPattern, float fScale) {
  // Negative numbers cast by callers arrive as huge values and are refused here.
  if (uPattern >= static_cast<uint32_t>(SVibrationTable::kPatternCount)) return;
  // The first channel not playing takes the pattern; when all are busy the request is dropped. A
  // paused channel still counts as busy.
  for (int32_t i = 0; i < kChannelCount; ++i) {
    if (m_pChannels[i].m_bPlaying) continue;
    m_pChannels[i].Start(&m_pTable->patterns[uPattern], m_pTable->curveSets, fScale);
    // Recorded even if Start turned down an empty pattern. PlayPatternIfIdle and SetPatternScale
    // also test m_bPlaying, so a stale number does no harm there.
    m_anChannelPattern[i] = static_cast<int32_t>(uPattern);
    return;
  }
}

void COrv7VibrationManager::PlayPatternIfIdle(uint32_t uPattern, float fScale) {
  for (int32_t i = 0; i < kChannelCount; ++i)
    if (m_anChannelPattern[i] == static_cast<int32_t>(uPattern) && m_pChannels[i].m_bPlaying) return;
  PlayPattern(uPattern, fScale);
}

void COrv7VibrationManager::PlayPatternByte(int32_t nNumber) {
  // Only the low byte counts: 261 plays pattern 5.
  PlayPatternIfIdle(static_cast<uint32_t>(nNumber) & 0xFFu, 1.0f);
}

void COrv7VibrationManager::StopPattern(uint32_t uPattern) {
  for (int32_t i = 0; i < kChannelCount; ++i)
    if (m_anChannelPattern[i] == static_cast<int32_t>(uPattern)) m_pChannels[i].Stop();
}

void COrv7VibrationManager::SetPatternScale(uint32_t uPattern, float fScale) {
  for (int32_t i = 0; i < kChannelCount; ++i)
    if (m_pChannels[i].m_bPlaying && m_anChannelPattern[i] == static_cast<int32_t>(uPattern)) {
      // Takes effect at the next key, since the current motor value and slope were computed with
      // the old scale. Only the first playing match changes.
      m_pChannels[i].m_fScale = fScale;
      return;
    }
}

void COrv7VibrationManager::StopAll() {
  ResetEventState();
  for (int32_t i = 0; i < kChannelCount; ++i) m_pChannels[i].Stop();
}

void COrv7VibrationManager::StopAllLoaded() {
  if (m_bLoaded) StopAll();
}

void COrv7VibrationManager::StopLoops() {
  // Unlike StopAll, this leaves unlisted patterns playing and the event flags set.
  for (uint32_t n : {67u, 68u, 20u, 42u, 41u, 12u, 2u, 3u, 60u, 40u, 61u, 62u, 77u, 81u, 83u, 84u, 85u, 23u})
    StopPattern(n);
}

void COrv7VibrationManager::PauseAll() {
  if (!m_bLoaded) return;
  for (int32_t i = 0; i < kChannelCount; ++i) m_pChannels[i].Pause();
}

void COrv7VibrationManager::ResumeAll() {
  if (!m_bLoaded) return;
  for (int32_t i = 0; i < kChannelCount; ++i) m_pChannels[i].Resume();
}

void COrv7VibrationManager::ResetEventState() {
  m_bCannon = 0;
  m_bEvent12 = 0;
  m_fFireCountdown = 0.0f;
}

float COrv7VibrationManager::GetAttenuation(uint32_t uPattern, float d) const {
  if (uPattern >= static_cast<uint32_t>(SVibrationTable::kPatternCount)) return 1.0f;
  const SVibrationRange& r = m_pTable->ranges[uPattern];
  if (!r.bSet) return 1.0f;
  const float a = static_cast<float>(r.nStart), b = static_cast<float>(r.nEnd);
  // Fades linearly between the two distances: with a start of 100 and an end of 500, a distance of
  // 200 gives (500 - 200) / 400 = 0.75. The condition guarantees b > a, so the divisor is positive
  // even for equal or reversed bounds.
  if (a < d && d < b) return (b - d) / (b - a);
  if (d >= b) return 0.0f;
  return 1.0f;
}

void COrv7VibrationManager::BeginScripted(int32_t nNumber) {
  m_bScripted = 1;
  if (nNumber == -1) StopAll();
  else if (nNumber == -2) StopLoops();
  else PlayPattern(static_cast<uint32_t>(nNumber), 1.0f);
}

void COrv7VibrationManager::EndScripted() {
  StopAll();
  m_bScripted = 0;
}

void COrv7VibrationManager::PlayGameEvent(uint32_t uEvent) {
  static constexpr int32_t kEventPattern[16] = {86, 78, 92, 93, -1, 80, 87, 81, 94, 82, 88, 89, -1, 90, 91, 85};
  if (uEvent >= 16) return;
  if (uEvent == 12) {
    // Only noted here; UpdateContinuous plays pattern 83 for it and clears the flag, so the event
    // must recur before each update to keep the pattern going.
    m_bEvent12 = 1;
    return;
  }
  // Pattern 81 is the one event 7 starts, so event 8 ends it before playing 94.
  if (uEvent == 8) StopPattern(81);
  if (kEventPattern[uEvent] >= 0) PlayPatternIfIdle(static_cast<uint32_t>(kEventPattern[uEvent]), 1.0f);
}

void COrv7VibrationManager::UpdateContinuous(float fDelta) {
  COrv7ObjBase* pPlayer = nullptr;
  // Outside phase 2, or without an intact player, pPlayer stays null and the rows that depend on
  // the player switch off. Rows 40 and 83 and the fire countdown do not need a player.
  if (g_pMissionManager && g_pMissionManager->GetMissionState()->m_nPhase == 2) pPlayer = IntactPlayer();
  const int32_t nKind = pPlayer ? pPlayer->GetKind() : 0;
  COrv7ObjPlayer* pp = COrv7ObjPlayer::From(pPlayer);
  const COrv7PlayerFlightReadings* fm = pp && nKind == 3 ? pp->GetFlightEngine() : nullptr;
  COrv7Obj_DfmPlayer* dfm = pp ? pp->GetDfmPlayer() : nullptr;
  const bool bPlane = nKind == 3, bHeli = nKind == 4, bGunner = nKind == 5;
  const bool bFiring = pp && pp->IsGunFiring();
  const bool bDogfight = dfm && (dfm->m_uFlags & 0x20u) != 0;
  // Runs on every pass: while the condition holds, a pattern that has ended is started again, and
  // once it fails the pattern is stopped, whoever started it.
  auto row = [&](uint32_t n, bool bOn) {
    if (bOn) PlayPatternIfIdle(n, 1.0f);
    else StopPattern(n);
  };
  row(1, fm && fm->m_bBoostCapable && fm->m_fNetThrottle > 0.0f && fm->m_fBoostLevel > 0.99999f);
  // fm is set only when pp is, so pp needs no test of its own here.
  row(0, fm && fm->m_fBrakeRamp > 0.0f && pp->GetMoveSpeed() > 100.0f);
  row(6, fm && (fm->m_uFlags & 0x80u) != 0);
  row(12, pp && pp->GetStateCode() == 4);
  row(2, fm && fm->m_fStallWarning > 0.0f);
  row(3, fm && fm->m_fStallLevel == 1.0f);
  row(20, pp && bPlane && bFiring && !bDogfight);
  row(52, pp && bPlane && bFiring && bDogfight);
  row(42, pp && bHeli && bFiring);
  const bool bRow10 = pp && bGunner && bFiring;
  row(41, bRow10);
  const bool bSpin = pp && bPlane && dfm && (dfm->m_uFlags & 0x80000u) != 0;
  row(84, bSpin);
  // Follows the row call so that a pattern started just now gets its scale too.
  if (bSpin) SetPatternScale(84, dfm->m_tailSpin.GetRemainingFraction());
  row(40, m_bCannon == 1 && !bRow10);
  // Cleared after one use, so OnCannonFire must set it again before the next update or pattern 40
  // stops.
  m_bCannon = 0;
  row(83, m_bEvent12 == 1);
  m_bEvent12 = 0;
  if (m_fFireCountdown > 0.0f) {
    PlayPatternIfIdle(23, 1.0f);
    // Each kind 1 shot resets the countdown to 0.2. With an fDelta of 0.0625 pattern 23 is kept on
    // for four updates and stopped on the fifth.
    m_fFireCountdown -= fDelta;
  } else {
    StopPattern(23);
  }
}

// ---- Event operations ----

void COrv7VibrationManager::OnPlayerFire(int32_t nKind, const COrv7ObjBase* pShooter) {
  if (!m_bLoaded) return;
  // Handled before the shooter test, so it plays for any shooter, even null.
  if (nKind == 48) return PlayPattern(71, 1.0f);
  if (!pShooter || !pShooter->IsPlayer()) return;
  static constexpr int32_t kSevenToEighteen[12] = {24, 25, 26, 27, 47, 28, 29, 30, 31, 32, 33, 34};
  int32_t n = -1;
  if (nKind == 1) {
    m_fFireCountdown = 0.2f;
    return;
  }
  if (nKind == 6) n = InDogfight(PlayerObj()) ? 53 : 21;
  else if (nKind >= 7 && nKind <= 18) n = kSevenToEighteen[nKind - 7];
  else if (nKind == 23) n = 47;
  else if (nKind == 19) n = 35;
  else if (nKind == 20) n = 36;
  else if (nKind == 22) n = 43;
  else if (nKind == 24) n = 37;
  else if (nKind == 71) n = 64;
  if (n >= 0) PlayPattern(static_cast<uint32_t>(n), 1.0f);
}

void COrv7VibrationManager::OnCannonFire(int32_t nKind) {
  if (!m_bLoaded) return;
  if (nKind == 5) PlayPattern(38, 1.0f);
  else if (nKind == 4) PlayPattern(39, 1.0f);
  else if (nKind == 3) m_bCannon = 1;
}

void COrv7VibrationManager::OnPlayerHit(const COrv7ObjBase* pHit, int32_t nKind) {
  if (!m_bLoaded) return;
  COrv7ObjBase* pPlayer = PlayerObj();
  if (!pPlayer || pHit != pPlayer || nKind != 0) return;
  PlayPattern(InDogfight(pPlayer) ? 54 : 22, 1.0f);
}

void COrv7VibrationManager::ExplosionAt(float fDistance) {
  COrv7ObjBase* pPlayer = IntactPlayer();
  if (!pPlayer) return;
  COrv7ObjPlayer* pp = COrv7ObjPlayer::From(pPlayer);
  COrv7Obj_DfmPlayer* dfm = pp ? pp->GetDfmPlayer() : nullptr;
  uint32_t n = 13;
  // The first match wins, so the flag and engagement tests take precedence over the aircraft kind.
  if (dfm && (dfm->m_uFlags & 0x2u)) n = 14;
  else if (pp && pp->IsDfmEngaged()) n = 15;
  else if (pPlayer->GetKind() == 4) n = 16;
  else if (pPlayer->GetKind() == 5) n = 17;
  // Attenuation uses the chosen pattern's own range. Beyond its end the scale is 0, yet the
  // pattern still takes up a channel.
  PlayPattern(n, GetAttenuation(n, fDistance));
}

void COrv7VibrationManager::OnExplosion(int32_t nImpactKind, const float* pPosition) {
  if (!m_bLoaded) return;
  if (ExplosionKind(nImpactKind)) ExplosionAt(DistanceToPlayer(pPosition));
}

void COrv7VibrationManager::OnPlayerDamaged(const COrv7ObjBase* pObj, int32_t k) {
  if (!m_bLoaded || !pObj || !pObj->IsPlayer() || (pObj->m_uState & kNotIntact)) return;
  int32_t n = -1;
  if (OneOf(k, {0, 28, 39, 41, 42, 44, 62})) n = 7;
  else if (ExplosionKind(k) || OneOf(k, {35, 36, 63})) n = 8;
  else if (OneOf(k, {33, 34, 37, 45, 49})) n = 10;
  else if (k == 48) n = 70;
  else if (k == 53) n = 76;
  else if (k == 1003 || k == 1004) {
    // Kind 4 gets no pattern for these two codes.
    if (pObj->GetKind() != 4) PlayPatternIfIdle(9, 1.0f);
    return;
  }
  if (n >= 0) PlayPattern(static_cast<uint32_t>(n), 1.0f);
}

void COrv7VibrationManager::OnObjDestroyed(const COrv7ObjBase* pObj) {
  if (!m_bLoaded || !pObj) return;
  if (pObj->IsPlayer()) {
    // Everything stops first, which also frees a channel for pattern 11. This branch precedes the
    // IntactPlayer test, so it runs whatever m_uState holds.
    StopAll();
    PlayPatternIfIdle(11, 1.0f);
    return;
  }
  COrv7ObjBase* pPlayer = IntactPlayer();
  if (!pPlayer) return;
  if (pObj->GetKind() == 19 || pObj->GetCategory() == 16) return;
  if (pObj->GetKind() == 9 && pObj->GetCategory() == 11 && pPlayer->GetKind() == 5) return;
  const zylib::Vector4& v = pObj->GetPosition();
  const float pos[3] = {v.x, v.y, v.z};
  ExplosionAt(DistanceToPlayer(pos));
}

void COrv7VibrationManager::OnHeliAvoidance() {
  if (m_bLoaded) PlayPattern(19, 1.0f);
}

void COrv7VibrationManager::OnDfmKind(const COrv7ObjBase*, int32_t nKind) {
  if (!m_bLoaded) return;
  static constexpr int32_t kPattern[6] = {50, 51, 51, 48, 49, 48};
  // The range test guards the table index; kinds 1 and 2 share pattern 51, and 3 and 5 share 48.
  if (nKind >= 0 && nKind <= 5) PlayPattern(static_cast<uint32_t>(kPattern[nKind]), 1.0f);
}

void COrv7VibrationManager::OnDfmResult(bool bFlag) {
  if (m_bLoaded) PlayPattern(bFlag ? 57 : 55, 1.0f);
}

void COrv7VibrationManager::OnDfmEvent() {
  if (m_bLoaded) PlayPattern(59, 1.0f);
}

void COrv7VibrationManager::OnAsmResult(bool bFlag) {
  if (m_bLoaded) PlayPattern(bFlag ? 58 : 56, 1.0f);
}

void COrv7VibrationManager::OnMissileFire(bool bSubStateBit3) {
  if (m_bLoaded) PlayPattern(bSubStateBit3 ? 47 : 46, 1.0f);
}

void COrv7VibrationManager::OnSpecialWeapon() {
  if (m_bLoaded) PlayPatternIfIdle(65, 1.0f);
}

void COrv7VibrationManager::OnTakeoffStart() {
  if (m_bLoaded && IntactPlayer()) PlayPattern(69, 1.0f);
}

void COrv7VibrationManager::OnTakeoffLaunch() {
  if (!m_bLoaded) return;
  // Placed before the player test so pattern 85 ends even when there is no intact player.
  StopPattern(85);
  if (!IntactPlayer()) return;
  PlayPattern(66, 1.0f);
  PlayPatternIfIdle(67, 1.0f);
}

void COrv7VibrationManager::OnTakeoffCheck() {
  if (!m_bLoaded) return;
  COrv7ObjPlayer* pp = COrv7ObjPlayer::From(IntactPlayer());
  // A missing player object counts as speed 0, so pattern 67 stops in that case too.
  if (!IntactPlayer() || (pp ? pp->GetMoveSpeed() : 0.0f) < 10.0f) StopPattern(67);
}

void COrv7VibrationManager::StopTakeoff() {
  if (!m_bLoaded || !IntactPlayer()) return;
  StopPattern(67);
  StopPattern(68);
}

void COrv7VibrationManager::OnFlightContact() {
  if (m_bLoaded && IntactPlayer()) PlayPatternIfIdle(68, 1.0f);
}

void COrv7VibrationManager::OnHeliBounce() {
  if (m_bLoaded) PlayPatternIfIdle(63, 1.0f);
}

void COrv7VibrationManager::OnHeliBlast(const float* pPosition) {
  if (!m_bLoaded) return;
  COrv7ObjBase* pPlayer = IntactPlayer();
  if (!pPlayer || pPlayer->GetKind() != 4) return;
  // Full strength up to a distance of 100, nothing from 1000 on: at 550, t is 450 / 900 = 0.5 and
  // the scale is 0.5.
  float t = (DistanceToPlayer(pPosition) - 100.0f) / 900.0f;
  t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
  PlayPatternIfIdle(79, 1.0f - t);
}

void COrv7VibrationManager::OnObjectiveStart(int32_t nObjective, int32_t nMissionKey) {
  // Needs no m_bLoaded test: the table exists from construction, and before loading its empty
  // patterns are turned down by Start.
  if (nObjective == 6 && nMissionKey == 19) PlayPatternIfIdle(85, 1.0f);
}

}  // namespace ORV
