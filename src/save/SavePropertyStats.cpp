/*
 * Holds the running statistics in memory: pilot records, counters, per-aircraft values and mission
 * records. Missions and most counters are kept in fixed tables that are searched in order and grow
 * by appending, so a new id fails once its table is full while known ids can still be updated.
 * Reads with an unknown id or an index out of range give 0, an empty name or null. GetStatsRecord
 * hands out the one shared object.
 */
#include "save/SavePropertyStats.h"

#include <cstring>

// The constructor relies on this to initialise the members, which have no initialisers of their
// own, so a new field must be set here too. Both levels start at 1.
void COrv7SavePropertyStats::Reset() {
  std::memset(m_aRecord, 0, sizeof(m_aRecord));
  std::memset(m_anKey, 0, sizeof(m_anKey));
  m_nLevel = 1;
  m_nSkillPoints = 0;
  m_nTargetCounter = 0;
  m_nShownLevel = 1;
  m_nExtraSlots = 0;
  m_anExtra[0] = m_anExtra[1] = 0;
  std::memset(m_anCounter, 0, sizeof(m_anCounter));
  std::memset(m_anCounterId, 0, sizeof(m_anCounterId));
  std::memset(m_anCounterValue, 0, sizeof(m_anCounterValue));
  m_nCounters = 0;
  std::memset(m_anAircraftCount, 0, sizeof(m_anAircraftCount));
  std::memset(m_anAircraftValueB, 0, sizeof(m_anAircraftValueB));
  m_nDesignatedPlayer = 0;
  m_nOwnPlayer = 0;
  m_nResultGroup = 0;
  m_nResultNumber = 0;
  std::memset(m_anSlotKind, 0, sizeof(m_anSlotKind));
  std::memset(m_anTeam, 0, sizeof(m_anTeam));
  std::memset(m_aMission, 0, sizeof(m_aMission));
  m_nMissionRecords = 0;
}

const COrv7SavePropertyStats::MissionRecord* COrv7SavePropertyStats::FindMissionRecord(int32_t nMissionId) const {
  // The count is a public member, so the second test keeps the search inside the array whatever it
  // holds.
  for (int32_t i = 0; i < m_nMissionRecords && i < kMissionRecords; ++i)
    if (m_aMission[i].nMissionId == nMissionId) return &m_aMission[i];
  return nullptr;
}

// Finds the mission's record or appends a zeroed one. Null means that the mission is new and all
// 64 places are taken.
COrv7SavePropertyStats::MissionRecord* COrv7SavePropertyStats::MissionRecordFor(int32_t nMissionId) {
  if (const MissionRecord* p = FindMissionRecord(nMissionId)) return const_cast<MissionRecord*>(p);
  if (m_nMissionRecords >= kMissionRecords) return nullptr;
  MissionRecord& r = m_aMission[m_nMissionRecords++];
  r = MissionRecord{nMissionId, 0, 0, 0};
  return &r;
}

bool COrv7SavePropertyStats::AddMissionPlayed(int32_t nMissionId, int32_t nCount) {
  MissionRecord* p = MissionRecordFor(nMissionId);
  if (!p) return false;
  // Added in 64 bits because the sum can pass the 32-bit range: 999999990 + 2000000000 is
  // 2999999990, which is then cut to 999999999. A negative count lowers the total, but not below
  // 0.
  const int64_t n = int64_t{p->nPlayCount} + nCount;
  p->nPlayCount = n > 999999999 ? 999999999 : n < 0 ? 0 : static_cast<int32_t>(n);
  return true;
}

bool COrv7SavePropertyStats::SetMissionRank(int32_t nMissionId, int32_t nRank) {
  MissionRecord* p = MissionRecordFor(nMissionId);
  if (!p) return false;
  // A lower or equal rank changes nothing and the method still returns true. A new record starts
  // at 0, so a negative rank is not kept.
  if (nRank > p->nBestRank) p->nBestRank = nRank;
  return true;
}

bool COrv7SavePropertyStats::SetMissionScore(int32_t nMissionId, int32_t nScore) {
  MissionRecord* p = MissionRecordFor(nMissionId);
  if (!p) return false;
  if (nScore > p->nBestScore) p->nBestScore = nScore;
  return true;
}

int32_t COrv7SavePropertyStats::GetCounter(int32_t nNumber) const {
  // These four ids index their own array, 4006 going to place 2. Neighbours such as 4003 and 4008
  // go through the table.
  if (nNumber >= 4004 && nNumber <= 4007) return m_anCounter[nNumber - 4004];
  for (int32_t i = 0; i < m_nCounters && i < kCounters; ++i)
    if (m_anCounterId[i] == nNumber) return m_anCounterValue[i];
  return 0;
}

bool COrv7SavePropertyStats::SetCounter(int32_t nNumber, int32_t nValue) {
  if (nNumber >= 4004 && nNumber <= 4007) {
    m_anCounter[nNumber - 4004] = nValue;
    return true;
  }
  for (int32_t i = 0; i < m_nCounters && i < kCounters; ++i) {
    if (m_anCounterId[i] != nNumber) continue;
    m_anCounterValue[i] = nValue;
    return true;
  }
  if (m_nCounters < 0 || m_nCounters >= kCounters) return false;
  m_anCounterId[m_nCounters] = nNumber;
  // The increment belongs in this second write, as the id and the value must land at the same
  // place.
  m_anCounterValue[m_nCounters++] = nValue;
  return true;
}

int32_t COrv7SavePropertyStats::GetTopPlayer(int32_t nIndex) const {
  // A designated player outside the records reads as 0 through GetValue and so gives -1.
  if (nIndex >= 26 && nIndex <= 29) return GetValue(m_nDesignatedPlayer, nIndex) > 0 ? m_nDesignatedPlayer : -1;
  int32_t nBest = -1, nBestValue = 0;
  for (int32_t p = 0; p < kRecords; ++p) {
    const int32_t v = GetValue(p, nIndex);
    // Starting from 0 with a strict comparison skips players without a positive value and keeps
    // the first on a tie: values 5, 9, 9 give player 1.
    if (v > nBestValue) {
      nBest = p;
      nBestValue = v;
    }
  }
  return nBest;
}

int32_t COrv7SavePropertyStats::GetValue(int32_t nRecord, int32_t nIndex) const {
  if (nRecord < 0 || nRecord >= kRecords || nIndex < 0 || nIndex >= kValues) return 0;
  return m_aRecord[nRecord].anValue[nIndex];
}

int32_t COrv7SavePropertyStats::GetWord(int32_t nRecord, int32_t nIndex) const {
  if (nRecord < 0 || nRecord >= kRecords || nIndex < 0 || nIndex >= kWords) return 0;
  return m_aRecord[nRecord].anWord[nIndex];
}

const char* COrv7SavePropertyStats::GetName(int32_t nRecord) const {
  if (nRecord < 0 || nRecord >= kRecords) return "";
  const char* psz = m_aRecord[nRecord].szName;
  // A name that fills all 32 bytes without a terminator reads as empty, so callers do not run past
  // the field.
  return std::memchr(psz, 0, kNameBytes) ? psz : "";
}

int32_t COrv7SavePropertyStats::GetAircraftId(int32_t nRecord) const {
  return nRecord >= 0 && nRecord < kRecords ? m_aRecord[nRecord].nAircraftId : 0;
}

COrv7SavePropertyStats& GetStatsRecord() {
  // Built on the first call and shared by every caller from then on.
  static COrv7SavePropertyStats s_stats;
  return s_stats;
}
