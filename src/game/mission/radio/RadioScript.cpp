/*
 * Turns a binary radio script into decoded lines with run-time states and groups, and decides
 * whether a line's conditions hold. Load has Check test counts, offsets and line references once,
 * so that Record can later follow offsets without testing them again. The blobs are not copied:
 * the script set and the talker table keep pointing into the caller's memory, which must outlive
 * their use. Evaluate combines the decoded conditions by group, while CheckExclusions looks only
 * at the negated ones.
 */
#include "game/mission/radio/RadioScript.h"

#include <algorithm>
#include <cstring>

#include "core/NameHash.h"

// Reads little-endian byte by byte, so p needs no alignment: bytes 0x34, 0x12 give 0x1234.
uint16_t RadioLoad16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// The casts come before the shifts, since a top byte of 0x80 or more shifted as int would reach
// the sign bit.
uint32_t RadioLoad32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

namespace {
// Copies the bits and does not convert the number: 0x3F800000 becomes 1.0.
float AsFloat(uint32_t u) {
  float f;
  std::memcpy(&f, &u, sizeof f);
  return f;
}

// Subtracts instead of adding, so a huge offset cannot wrap. With nSize 100 and offset 96, a
// length of 4 fits and 5 does not.
bool Fits(size_t nOffset, size_t nLength, size_t nSize) {
  return nOffset <= nSize && nLength <= nSize - nOffset;
}

bool LineRefOk(uint16_t u, uint32_t uCount) { return u == SRadioLine::kNoLine || u < uCount; }

// Does no bounds checks of its own: Check must first confirm that the fixed part and the
// conditions fit. The two bytes after each 16-bit flag value are skipped.
void DecodeLine(const uint8_t* p, SRadioLine& l) {
  l.index = RadioLoad16(p + 0);
  l.priority = RadioLoad16(p + 2);
  l.voiceCue = RadioLoad16(p + 4);
  l.kind = p[6];
  l.subtitleMode = p[7];
  l.maxPlays = p[8];
  l.conditionCount = p[9];
  l.muteAllAtEnd = p[10];
  l.muteKind0 = p[11];
  l.muteKinds1and2 = p[12];
  l.muteKind2 = p[13];
  l.group = p[14];
  l.notScanned = p[15];
  l.variantClass = p[16];
  l.newChance[0] = p[17];
  l.newChance[1] = p[18];
  l.newChance[2] = p[19];
  l.noiseMode = p[20];
  l.noiseCue = p[21];
  l.waitCueFlag = RadioLoad16(p + 22);
  l.important = p[24];
  l.channelPreference = p[25];
  l.stopMode = p[26];
  l.queueMode = p[27];
  l.maxRepeats = p[28];
  l.musicAtStart = p[29];
  l.musicAtEnd = p[30];
  l.statusCode = static_cast<int8_t>(p[31]);
  l.statusSeconds = p[32];
  l.chance = p[33];
  l.playerChoice = p[34];
  l.volume = p[35];
  l.skipTalkerChecks = p[36];
  l.ownTalkerMode = p[37];
  l.vibration = p[38];
  l.tag = p[39];
  l.nextLine = RadioLoad16(p + 40);
  l.cancelLine = RadioLoad16(p + 42);
  l.cancelGroup = RadioLoad16(p + 44);
  l.resetLine = RadioLoad16(p + 46);
  l.missionMask = RadioLoad32(p + 48);
  l.preDelay = AsFloat(RadioLoad32(p + 52));
  l.postDelay = AsFloat(RadioLoad32(p + 56));
  l.maxWait = AsFloat(RadioLoad32(p + 60));
  l.minGapAfterEnd = AsFloat(RadioLoad32(p + 64));
  l.retryInterval = AsFloat(RadioLoad32(p + 68));
  l.startFlagKey = RadioLoad32(p + 72);
  l.startFlagValue = static_cast<int16_t>(RadioLoad16(p + 76));
  l.endFlagKey = RadioLoad32(p + 80);
  l.endFlagValue = static_cast<int16_t>(RadioLoad16(p + 84));
  l.name = RadioLoad32(p + 88);
  l.speakerTextId = RadioLoad32(p + 92);
  l.talker = RadioLoad32(p + 96);
  l.conditions.resize(l.conditionCount);
  const uint8_t* c = p + SRadioLine::kFixedSize;
  for (SRadioCondition& cond : l.conditions) {
    cond.op = c[0];
    cond.combine = static_cast<int8_t>(c[2]);
    cond.group = c[3];
    cond.a = RadioLoad32(c + 4);
    cond.b = RadioLoad32(c + 8);
    cond.c = RadioLoad32(c + 12);
    c += SRadioCondition::kSize;
  }
}

const std::vector<uint16_t> s_noMembers;
}  // namespace

float SRadioCondition::FloatA() const { return AsFloat(a); }
float SRadioCondition::FloatB() const { return AsFloat(b); }
float SRadioCondition::FloatC() const { return AsFloat(c); }

// Restores the defaults except for setNumber, which ties the state to its set.
void SRadioLineState::FullReset() {
  const uint8_t uSet = setNumber;
  *this = SRadioLineState();
  setNumber = uSet;
}

void SRadioLineState::PlayReset() {
  talkerText = 0;
  talkerTextAlt = 0;
  preCue = 0;
  flagIndexCache = 0xFFFF;
  playCount = 0;
  finished = 0;
  playing = 0;
  phase = 0;
  repeatCount = 0;
  senderSlot = 0;
  skipDropOnce = 0;
  requestMode = 0;
}

uint32_t COrv7RadioScriptSet::TableCount(int32_t nTable) const {
  const SRadioScriptHeader& h = m_header;
  switch (nTable) {
    case 0: return h.lineCount;
    case 1: return h.talkerNameCount;
    case 2: return h.priorityLineCount;
    case 3: return h.damageTestCount;
    case 4: return h.dfmTestCount;
    case 5: return h.asmTestCount;
    case 6: return h.relationTestCount;
    case 7: return h.actorCount;
    case 8: return h.groupCount;
    default: return 0;
  }
}

// Releasing first means that a failed load leaves an empty set, not the previous one. The second
// Release drops what Check had filled in before it refused the blob.
bool COrv7RadioScriptSet::Load(const uint8_t* pBlob, size_t nSize) {
  Release();
  if (pBlob == nullptr || !Check(pBlob, nSize)) {
    Release();
    return false;
  }
  m_pBlob = pBlob;
  m_nSize = nSize;
  return true;
}

// Groups are built before lines, because a line's group must exist and have members.
bool COrv7RadioScriptSet::Check(const uint8_t* p, size_t nSize) {
  if (nSize < kHeaderSize) return false;
  SRadioScriptHeader& h = m_header;
  h.lineCount = RadioLoad16(p + 2);
  h.talkerNameCount = p[4];
  h.priorityLineCount = p[5];
  h.damageTestCount = RadioLoad16(p + 6);
  h.dfmTestCount = RadioLoad16(p + 8);
  h.asmTestCount = RadioLoad16(p + 10);
  h.relationTestCount = RadioLoad16(p + 12);
  h.actorCount = p[14];
  h.groupCount = p[15];

  // The offset tables lie back to back after the header, 4 bytes per entry: with 10 lines, table 1
  // starts 40 bytes after table 0.
  size_t nAt = kHeaderSize;
  for (int32_t t = 0; t < kTables; ++t) {
    m_auTableStart[t] = static_cast<uint32_t>(nAt);
    nAt += 4u * TableCount(t);
  }
  if (nAt > nSize) return false;
  auto offset = [&](int32_t t, uint32_t i) -> size_t { return RadioLoad32(p + m_auTableStart[t] + 4u * i); };

  // Tables 1..7: each record whole inside the blob.
  static constexpr size_t kMinSize[kTables] = {0, 4, 4, kDamageTestSize, kDfmTestSize, kAsmTestSize,
                                               kRelationTestSize, kActorSize, 4};
  for (int32_t t = 1; t < kTables; ++t) {
    for (uint32_t i = 0; i < TableCount(t); ++i) {
      const size_t nOff = offset(t, i);
      if (!Fits(nOff, kMinSize[t], nSize)) return false;
      if (t == 2 && RadioLoad32(p + nOff) >= h.lineCount) return false;
      // Byte 6 counts the 4-byte entries that follow a damage test: 3 needs 12 more bytes.
      if (t == 3 && !Fits(nOff + kDamageTestSize, 4u * p[nOff + 6], nSize)) return false;
    }
  }
  // Table 8: the groups, every member a line of the set.
  m_groups.assign(h.groupCount, {});
  for (uint32_t g = 0; g < h.groupCount; ++g) {
    const size_t nOff = offset(8, g);
    const uint32_t uMembers = p[nOff];
    if (!Fits(nOff + 4, 4u * uMembers, nSize)) return false;
    for (uint32_t m = 0; m < uMembers; ++m) {
      const uint32_t uLine = RadioLoad32(p + nOff + 4 + 4 * m);
      if (uLine >= h.lineCount) return false;
      // The narrowing loses nothing, as uLine is below lineCount, which was read from 16 bits.
      m_groups[g].push_back(static_cast<uint16_t>(uLine));
    }
  }
  // Table 0: the lines with their conditions.
  m_lines.assign(h.lineCount, SRadioLine());
  for (uint32_t i = 0; i < h.lineCount; ++i) {
    const size_t nOff = offset(0, i);
    if (!Fits(nOff, SRadioLine::kFixedSize, nSize)) return false;
    const uint8_t uConditions = p[nOff + 9];
    if (uConditions == 0) return false;
    if (!Fits(nOff + SRadioLine::kFixedSize, SRadioCondition::kSize * uConditions, nSize)) return false;
    SRadioLine& l = m_lines[i];
    DecodeLine(p + nOff, l);
    if (l.index >= h.lineCount) return false;
    if (l.group != SRadioLine::kNoGroup && (l.group >= h.groupCount || m_groups[l.group].empty())) return false;
    if (!LineRefOk(l.nextLine, h.lineCount) || !LineRefOk(l.cancelLine, h.lineCount) ||
        !LineRefOk(l.resetLine, h.lineCount))
      return false;
    if (l.cancelGroup != SRadioLine::kNoLine && l.cancelGroup >= h.groupCount) return false;
    for (const SRadioCondition& c : l.conditions)
      if (c.group >= kGroups) return false;
  }

  m_states.assign(h.lineCount, SRadioLineState());
  for (SRadioLineState& s : m_states) s.setNumber = m_uSetIndex;
  m_candidates.assign(h.groupCount, {});
  for (uint32_t g = 0; g < h.groupCount; ++g) {
    if (m_groups[g].empty()) continue;
    const SRadioLine& lead = m_lines[m_groups[g][0]];
    // Only groups led by a line of kind 1, 2 or 5 get room reserved; filling the bag up to that
    // size then needs no reallocation.
    if ((lead.kind == 1 || lead.kind == 2 || lead.kind == 5) && lead.group != SRadioLine::kNoGroup)
      m_candidates[g].reserve(std::min(m_groups[g].size(), kMaxCandidates));
  }
  return true;
}

// Pointers handed out by State dangle after this. The blob itself is not freed.
void COrv7RadioScriptSet::Release() {
  m_pBlob = nullptr;
  m_nSize = 0;
  m_header = SRadioScriptHeader();
  for (uint32_t& u : m_auTableStart) u = 0;
  m_lines.clear();
  m_states.clear();
  m_groups.clear();
  m_candidates.clear();
}

void COrv7RadioScriptSet::ResetStates(uint8_t uPhase) {
  if (!IsLoaded()) return;
  for (SRadioLineState& s : m_states) {
    s.setNumber = m_uSetIndex;
    // With uPhase 2, states of phase 0 and 1 are kept and higher ones reset; 0 resets them all.
    // The candidate bags are emptied whatever the phase.
    if (s.phase >= uPhase) s.FullReset();
  }
  for (std::vector<uint16_t>& c : m_candidates) c.clear();
}

SRadioLineState* COrv7RadioScriptSet::State(uint32_t i) {
  if (i >= m_states.size()) return nullptr;
  // Stamped again on each access, so the returned state names this set whatever was written
  // before.
  m_states[i].setNumber = m_uSetIndex;
  return &m_states[i];
}

// Table 0 is refused here, since lines are kept in decoded form instead.
const uint8_t* COrv7RadioScriptSet::Record(int32_t nTable, uint32_t i) const {
  if (!IsLoaded() || nTable < 1 || nTable >= kTables || i >= TableCount(nTable)) return nullptr;
  return m_pBlob + RadioLoad32(m_pBlob + m_auTableStart[nTable] + 4u * i);
}

// Measures to the end of the blob, not of the record: a record at 900 in 1000 bytes gives 100.
size_t COrv7RadioScriptSet::RecordSpan(const uint8_t* pRecord) const {
  if (pRecord == nullptr || pRecord < m_pBlob || pRecord >= m_pBlob + m_nSize) return 0;
  return static_cast<size_t>(m_pBlob + m_nSize - pRecord);
}

const std::vector<uint16_t>& COrv7RadioScriptSet::GroupMembers(uint32_t g) const {
  return g < m_groups.size() ? m_groups[g] : s_noMembers;
}

std::vector<uint16_t>* COrv7RadioScriptSet::Candidates(uint32_t g) {
  return g < m_candidates.size() ? &m_candidates[g] : nullptr;
}

bool COrv7RadioTalkerTable::Bind(const uint8_t* pBlob, size_t nSize) {
  Release();
  if (pBlob == nullptr || nSize < 4) return false;
  m_pBlob = pBlob;
  m_uCount = RadioLoad32(pBlob);
  // The division drops a cut-off last row, so Find cannot reach into it.
  m_uRows = static_cast<uint32_t>((nSize - 4) / kRowSize);
  return true;
}

bool COrv7RadioTalkerTable::Find(uint32_t uRow, uint32_t uColumn, uint32_t uTalker, uint32_t uVariantFlag,
                                 SRadioTalkerEntry& out) const {
  static const uint32_t s_uPlayer = CalcCrc32("Player");
  if (m_pBlob == nullptr || uColumn >= m_uCount || uColumn > 15 || uRow >= m_uRows) return false;
  size_t nEntry = static_cast<size_t>(uRow) * kRowEntries + uColumn;
  if (uTalker == s_uPlayer) {
    if (uVariantFlag > 1) return false;
    // The player's entries follow the common block of 16: flag 0 adds 16 and flag 1 adds 32, so
    // column 5 with flag 1 is entry 37 of the row. Other talkers ignore the flag.
    nEntry += 16u * (uVariantFlag + 1);
  }
  const uint8_t* p = m_pBlob + 4 + nEntry * kEntrySize;
  out.textKey = static_cast<int32_t>(RadioLoad32(p));
  out.nameCallCue = RadioLoad16(p + 4);
  return true;
}

// Folds the records into their groups, then the groups in order into one result. A failed group
// does not stop later records from being evaluated. The bitwise operators need 0 or 1 from
// EvaluateOne.
bool COrv7RadioCondition::Evaluate(const SRadioLine& line, SRadioLineState& state,
                                   const COrv7RadioTalkerTable* pTalkers) {
  m_uLineKind = line.kind;
  m_pLine = &line;
  m_pState = &state;
  m_pTalkers = pTalkers;
  for (int32_t g = 0; g < COrv7RadioScriptSet::kGroups; ++g) {
    // 1 is neutral for AND, so an unused group between used ones changes nothing.
    m_auGroupResult[g] = 1;
    m_anGroupKind[g] = -1;
  }
  const bool bNegatable = line.IsNegatable();
  int32_t nUsed = 0;
  for (const SRadioCondition& c : line.conditions) {
    const int32_t g = c.group < COrv7RadioScriptSet::kGroups ? c.group : -1;
    if (g < 0) continue;  // refused at load; a record of no group is inert
    int8_t k = c.combine;
    if (m_anGroupKind[g] == -1) {
      m_anGroupKind[g] = k;
      nUsed = std::max(nUsed, g + 1);
      // OR with the start value 1 would be true at once. Taken as AND, records false and true give
      // 1 & 0 = 0, then 0 | 1 = 1.
      if (k == 1) k = 0;  // a group starts with its first record's value
    }
    if (k == 0 || k == -1) {
      EvaluateOne(c);
      m_auGroupResult[g] = m_auGroupResult[g] & m_nResult;
    } else if (k == 1) {
      EvaluateOne(c);
      m_auGroupResult[g] = m_auGroupResult[g] | m_nResult;
    } else if (k == 2 && bNegatable) {
      EvaluateOne(c);
      m_auGroupResult[g] = m_auGroupResult[g] & !m_nResult;
    } else {
      continue;
    }
    m_nLastOp = c.op;
  }
  int32_t nResult = 1;
  // There is no precedence: group 0 of kind 0 with result 0, then group 1 of kind 1 with result 1,
  // give 0, then 0 | 1 = 1.
  for (int32_t g = 0; g < nUsed; ++g) {
    switch (m_anGroupKind[g]) {
      case -1:
      case 0: nResult &= m_auGroupResult[g]; break;
      case 1: nResult |= m_auGroupResult[g]; break;
      case 2:
        if (bNegatable) nResult &= m_auGroupResult[g];
        break;
      default: break;
    }
  }
  m_nResult = nResult;
  return nResult != 0;
}

// Ignores groups and IsNegatable, and fails at the first record of combine 2 that holds. A line
// without such records passes.
bool COrv7RadioCondition::CheckExclusions(const SRadioLine& line, SRadioLineState& state,
                                          const COrv7RadioTalkerTable* pTalkers) {
  m_uLineKind = line.kind;
  m_nResult = 1;
  m_pLine = &line;
  m_pState = &state;
  m_pTalkers = pTalkers;
  for (const SRadioCondition& c : line.conditions) {
    if (c.combine != 2) continue;
    EvaluateOne(c);
    m_nLastOp = c.op;
    if (m_nResult) return false;
    m_nResult = 1;
  }
  return true;
}
