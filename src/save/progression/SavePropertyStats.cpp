/*
 * Keeps lifetime statistics in fixed-capacity lists searched linearly, plus experience and points,
 * and beside them the data of the running mission, which is not stored. Adding to a stored list
 * opens a missing entry and reports false when the list is full. Write and Read share one fixed
 * layout, and Read ends in ResetMissionPart, which notes the loaded experience as the mission's
 * starting value. After an online battle, CommitOnlineResult moves the own slot's result into the
 * lifetime counters. Levels come from the table held by the statistics manager.
 */
#include "save/progression/SavePropertyStats.h"

#include <cstring>

#include "save/Property.h"
#include "save/SaveProperty.h"
#include "save/StatsManager.h"
#include "save/progression/ProgressionWorld.h"

namespace {

// The array length is kKindCount, not the number of rows: a count larger than the rows would leave
// trailing entries with kind 0 and a null name, so both change together.
constexpr COrv7SavePropertyStats::KindName kKinds[COrv7SavePropertyStats::kKindCount] = {
    {1001, "mission-experience"}, {1002, "coop-experience"}, {1003, "capital-experience"},
    {1004, "domination-experience"}, {1005, "battleroyale-experience"}, {2001, "air-destroy-num"},
    {2002, "ground-destroy-num"}, {3001, "dfm-try-num"}, {3002, "dfm-destroy-num"}, {3003, "attack-counter-num"},
    {3004, "defense-counter-num"}, {3005, "direct-shoot-num"}, {3006, "asm-try-num"}, {3007, "asm-destroy-num"},
    {4001, "online-player-destroy-num"}, {4002, "online-destroyed-num"}, {4003, "team-win-num"},
    {4004, "mvp-hero-num"}, {4005, "mvp-acepilot-num"}, {4006, "mvp-acestriker-num"}, {4007, "mvp-survivo-num"},
    {4008, "total-valuation-point"}, {4009, "high-valuation-point"}, {5001, "jumpin-dfm-num"},
    {5002, "jumpin-asm-num"}, {5003, "destroy-num-by-plane"}, {5004, "destroy-num-by-heli"},
    {6001, "capital-win-num"}, {6002, "domination-win-num"}, {6003, "battleroyale-win-num"},
    {6004, "capital-play-num"}, {6005, "domination-play-num"}, {6006, "battleroyale-play-num"},
    {7001, "ygaze-successful-num"}, {7002, "destroy-num-by-heli-z"}, {7003, "destroy-num-by-direct-shoot"},
    {7007, "dfm-destroy-num-online"}, {7008, "asm-destroy-num-online"}, {7009, "heli-intercept-num-online"},
    {7010, "player-destroy-num-online"}, {7011, "play-second-online"}, {8001, "online-fighter-num"},
    {8002, "online-multirole-num"}, {8003, "online-attacker-num"}, {8004, "online-heli-num"},
    {9001, "online-skill-special-condition-play-num"}, {10001, "play-second"},
};

// Position carries the meaning here: the index given to AddAircraftCounter also selects the name,
// so index 0 is select-num and index 21 is gun-use-num. Inserting a name in the middle would
// relabel the counters after it.
constexpr const char* kCounterNames[COrv7SavePropertyStats::kAircraftCounterValues] = {
    "select-num", "dead-num", "air-destroy-num", "ground-destroy-num", "tgt-lead-destroy-num",
    "tgt-destroy-num", "lead-destroy-num", "splockon-destroy-num", "directshoot-destroy-num",
    "dfm-destroy-num", "asm-destroy-num", "gun-only-destroy", "missile-only-destroy", "special-only-destroy",
    "destroy-online-player-num", "attack-counter-num", "attack-counter-destroy_num", "defense-counter-num",
    "avoidance-num", "intercept-num", "destroy-num-by-heli-z", "gun-use-num", "missile-use-num",
    "special-use-num", "jumpin-dfm-num", "jumpin-asm-num", "game-exp-online",
};

// Callers add in 64 bits and pass the sum here, so a counter near its limit stops at kCap instead
// of wrapping. Negative sums are kept as they are; the lower bound only keeps the cast in range.
int32_t Saturate(int64_t n) {
  if (n > COrv7SavePropertyStats::kCap) return COrv7SavePropertyStats::kCap;
  if (n < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(n);
}

int32_t ReadI32(const void* pBuffer, uint32_t* puOffset) {
  return static_cast<int32_t>(COrv7SavePropertyBase::ReadU32(pBuffer, puOffset));
}

}  // namespace

// The valuation of an online battle: kills over deaths around 1.0, times the play points, in
// single precision.
int32_t ComputeOnlineValuation(int32_t nKills, int32_t nDeaths, int32_t nPoints) {
  // Zero deaths count as one, which avoids a division by zero.
  const float fRatio = static_cast<float>(nKills) / static_cast<float>(nDeaths > 1 ? nDeaths : 1);
  // A ratio of 1 leaves the points unchanged and no kills halve them. 6 kills, 2 deaths and 1000
  // points give ratio 3, scale 1.5 - 0.5 + 1 = 2 and a value of 2000.
  const float fScale = fRatio * 0.5f - 0.5f + 1.0f;
  const float fValue = fScale * static_cast<float>(nPoints);
  if (!(fValue < 100000.0f)) return 100000;
  // -2147483520 is the float next above -2^31; at or below it the result is pinned, so the cast
  // that follows stays in range.
  if (fValue <= -2147483520.0f) return INT32_MIN;
  return static_cast<int32_t>(fValue);
}

int32_t CapExperience(int64_t nExperience) {
  // Without a level table only the counters' cap holds.
  const int32_t nMax = COrv7StatsManager::GetInstance().GetLevelDataBase().GetMaxExperience();
  // A maximum of 0 means no usable table, since GetMaxExperience gives 0 then. The result lies in
  // 0..nCap: with a maximum of 5000, an input of 5200 gives 5000 and -10 gives 0.
  const int64_t nCap = nMax > 0 ? nMax : COrv7SavePropertyStats::kCap;
  return static_cast<int32_t>(nExperience < nCap ? (nExperience < 0 ? 0 : nExperience) : nCap);
}

const COrv7SavePropertyStats::KindName* COrv7SavePropertyStats::GetKindNames() { return kKinds; }

const char* COrv7SavePropertyStats::GetKindName(int32_t nKind) {
  for (const KindName& k : kKinds)
    if (k.nKind == nKind) return k.pszName;
  return nullptr;
}

const char* COrv7SavePropertyStats::GetAircraftCounterName(int32_t nIndex) {
  return nIndex >= 0 && nIndex < kAircraftCounterValues ? kCounterNames[nIndex] : nullptr;
}

// Clears stored and mission data alike. Zeroing m_abSnapshot and m_abRule also puts the own slot
// and the rule at 0, because both are read out of those bytes.
void COrv7SavePropertyStats::Reset() {
  std::memset(m_aStats, 0, sizeof(m_aStats));
  m_nStats = 0;
  std::memset(m_aAircraftRecords, 0, sizeof(m_aAircraftRecords));
  m_nAircraftRecords = 0;
  std::memset(m_aMission, 0, sizeof(m_aMission));
  m_nMissionRecords = 0;
  std::memset(m_aAircraftCounters, 0, sizeof(m_aAircraftCounters));
  m_nAircraftCounters = 0;
  m_nExperience = 0;
  m_nPoints = 0;
  std::memset(m_anKey, 0, sizeof(m_anKey));
  std::memset(m_aRecord, 0, sizeof(m_aRecord));
  std::memset(m_abSnapshot, 0, sizeof(m_abSnapshot));
  std::memset(m_abRule, 0, sizeof(m_abRule));
  // -1 marks a free place, which RegisterNewSkill looks for; a zero here would read as skill 0
  // already registered.
  m_anNewSkill[0] = m_anNewSkill[1] = -1;
  std::memset(&m_aircraftSnapshot, 0, sizeof(m_aircraftSnapshot));
  std::memset(m_auMemberId, 0, sizeof(m_auMemberId));
  m_nTargetCounter = 0;
  m_nShownLevel = 1;
  m_nExtraSlots = 0;
  m_anExtra[0] = m_anExtra[1] = 0;
  m_nOwnPlayer = 0;
  m_nResultGroup = 0;
  m_nResultNumber = 0;
  std::memset(m_anSlotKind, 0, sizeof(m_anSlotKind));
  std::memset(m_anTeam, 0, sizeof(m_anTeam));
}

bool COrv7SavePropertyStats::Write(void* pBuffer, uint32_t* puOffset) {
  // One path for the size pass and the write: every list at its full capacity, zero slots last.
  static const uint8_t kZero[sizeof(MissionRecord)] = {};
  // The order of count, full list, count, full list is what Read takes back, and its fixed count
  // offsets depend on it. kZero also pads the two shorter entry types, so MissionRecord has to
  // stay the largest of the three.
  WriteU32(pBuffer, puOffset, static_cast<uint32_t>(m_nStats));
  for (int32_t i = 0; i < kListCapacity; ++i)
    WriteBytes(pBuffer, puOffset, i < m_nStats ? static_cast<const void*>(&m_aStats[i]) : kZero, sizeof(Stat));
  WriteU32(pBuffer, puOffset, static_cast<uint32_t>(m_nAircraftRecords));
  for (int32_t i = 0; i < kListCapacity; ++i)
    WriteBytes(pBuffer, puOffset, i < m_nAircraftRecords ? static_cast<const void*>(&m_aAircraftRecords[i]) : kZero,
               sizeof(AircraftRecord));
  WriteU32(pBuffer, puOffset, static_cast<uint32_t>(m_nMissionRecords));
  for (int32_t i = 0; i < kListCapacity; ++i)
    WriteBytes(pBuffer, puOffset, i < m_nMissionRecords ? static_cast<const void*>(&m_aMission[i]) : kZero,
               sizeof(MissionRecord));
  WriteU32(pBuffer, puOffset, static_cast<uint32_t>(m_nExperience));
  WriteU32(pBuffer, puOffset, static_cast<uint32_t>(m_nPoints));
  return true;
}

bool COrv7SavePropertyStats::Read(const void* pBuffer, uint32_t* puOffset, uint32_t) {
  // A null buffer only moves the offset past the record, by the same size a real read would use;
  // the members stay untouched.
  if (pBuffer == nullptr) {
    *puOffset += kStoredSize;
    return true;
  }
  // Every count is checked before anything changes: a record either reads whole or not at all.
  const uint8_t* p = static_cast<const uint8_t*>(pBuffer) + *puOffset;
  // The offsets are those of the three counts: the statistics take 4 + 512 bytes, so the aircraft
  // count is at 516, and its 4 + 1024 bytes put the mission count at 1544. A change of capacity or
  // entry size moves them.
  for (uint32_t uAt : {0u, 516u, 1544u}) {
    uint32_t uCount;
    std::memcpy(&uCount, p + uAt, 4);
    // The unsigned comparison also refuses a negative count, which would otherwise appear as a
    // huge number and break the clearing of the unused slots below.
    if (uCount > static_cast<uint32_t>(kListCapacity)) return false;
  }
  m_nStats = ReadI32(pBuffer, puOffset);
  ReadBytes(m_aStats, sizeof(m_aStats), pBuffer, puOffset);
  m_nAircraftRecords = ReadI32(pBuffer, puOffset);
  ReadBytes(m_aAircraftRecords, sizeof(m_aAircraftRecords), pBuffer, puOffset);
  m_nMissionRecords = ReadI32(pBuffer, puOffset);
  ReadBytes(m_aMission, sizeof(m_aMission), pBuffer, puOffset);
  // Slots past the counts are not entries.
  std::memset(m_aStats + m_nStats, 0, sizeof(Stat) * (kListCapacity - m_nStats));
  std::memset(m_aAircraftRecords + m_nAircraftRecords, 0, sizeof(AircraftRecord) * (kListCapacity - m_nAircraftRecords));
  std::memset(m_aMission + m_nMissionRecords, 0, sizeof(MissionRecord) * (kListCapacity - m_nMissionRecords));
  m_nExperience = ReadI32(pBuffer, puOffset);
  m_nPoints = ReadI32(pBuffer, puOffset);
  // Must follow the reading of m_nExperience, because it copies that value into mission value 2.
  ResetMissionPart();
  return true;
}

// A kind that was never counted gives 0, so callers cannot tell it from a counter standing at
// zero.
int32_t COrv7SavePropertyStats::GetStat(int32_t nKind) const {
  for (int32_t i = 0; i < m_nStats; ++i)
    if (m_aStats[i].nKind == nKind) return m_aStats[i].nValue;
  return 0;
}

// Adds to the kind's entry or appends one, keeping a single entry per kind. False means the list
// is full and the amount was not counted; the kind is not checked against kKinds.
bool COrv7SavePropertyStats::AddStat(int32_t nKind, int32_t n) {
  for (int32_t i = 0; i < m_nStats; ++i)
    if (m_aStats[i].nKind == nKind) {
      m_aStats[i].nValue = Saturate(int64_t{m_aStats[i].nValue} + n);
      return true;
    }
  if (m_nStats >= kListCapacity) return false;
  m_aStats[m_nStats++] = Stat{nKind, Saturate(n)};
  return true;
}

int32_t COrv7SavePropertyStats::GetTotalMissionExperience() const {
  int32_t nSum = 0;
  // Sums kinds 1001 to 1005, the five experience counters, saturating at each step so that the
  // running sum cannot overflow.
  for (int32_t k = 1001; k <= 1005; ++k) nSum = Saturate(int64_t{nSum} + GetStat(k));
  return nSum;
}

int32_t COrv7SavePropertyStats::GetLevel() const {
  return COrv7StatsManager::GetInstance().GetLevelDataBase().GetLevel(m_nExperience);
}

// Mission value 2 holds the experience noted by ResetMissionPart, so this level stays put while
// m_nExperience grows during the mission, provided nothing else adds to that key.
int32_t COrv7SavePropertyStats::GetLevelAtMissionStart() const {
  return COrv7StatsManager::GetInstance().GetLevelDataBase().GetLevel(GetMissionValue(2));
}

// Finds or creates: asking for an unknown base uses up a slot, which is why the const getters go
// through AircraftRecordValue instead. Null means the list is full.
COrv7SavePropertyStats::AircraftRecord* COrv7SavePropertyStats::AircraftRecordFor(int32_t nBase) {
  for (int32_t i = 0; i < m_nAircraftRecords; ++i)
    if (m_aAircraftRecords[i].nBase == nBase) return &m_aAircraftRecords[i];
  if (m_nAircraftRecords >= kListCapacity) return nullptr;
  AircraftRecord& r = m_aAircraftRecords[m_nAircraftRecords++];
  r = AircraftRecord{nBase, 0, 0, 0};
  return &r;
}

// The shared path of the sortie, kill and experience adders; the member pointer picks the field.
// BaseOf reduces the id first, so aircraft ids with the same base add to one record.
bool COrv7SavePropertyStats::AddToAircraftRecord(int32_t nAircraftId, int32_t AircraftRecord::*pField, int32_t n) {
  AircraftRecord* p = AircraftRecordFor(BaseOf(nAircraftId));
  if (!p) return false;
  p->*pField = Saturate(int64_t{p->*pField} + n);
  return true;
}

bool COrv7SavePropertyStats::AddAircraftSortie(int32_t nAircraftId, int32_t n) {
  return AddToAircraftRecord(nAircraftId, &AircraftRecord::nSorties, n);
}

bool COrv7SavePropertyStats::AddAircraftKill(int32_t nAircraftId, int32_t n) {
  return AddToAircraftRecord(nAircraftId, &AircraftRecord::nKills, n);
}

bool COrv7SavePropertyStats::AddAircraftExperience(int32_t nAircraftId, int32_t n) {
  return AddToAircraftRecord(nAircraftId, &AircraftRecord::nExperience, n);
}

int32_t COrv7SavePropertyStats::AircraftRecordValue(int32_t nBase, int32_t AircraftRecord::*pField) const {
  for (int32_t i = 0; i < m_nAircraftRecords; ++i)
    if (m_aAircraftRecords[i].nBase == nBase) return m_aAircraftRecords[i].*pField;
  return 0;
}

// Takes a base number, while GetAircraftKills and GetAircraftExperience take an aircraft id and
// reduce it themselves. Passing an id here would look up the wrong record.
int32_t COrv7SavePropertyStats::GetAircraftSorties(int32_t nBase) const {
  return AircraftRecordValue(nBase, &AircraftRecord::nSorties);
}

int32_t COrv7SavePropertyStats::GetAircraftKills(int32_t nAircraftId) const { return GetAircraftValueB(BaseOf(nAircraftId)); }

int32_t COrv7SavePropertyStats::GetAircraftValueB(int32_t nBase) const {
  return AircraftRecordValue(nBase, &AircraftRecord::nKills);
}

int32_t COrv7SavePropertyStats::GetAircraftExperience(int32_t nAircraftId) const {
  return AircraftRecordValue(BaseOf(nAircraftId), &AircraftRecord::nExperience);
}

// Modes 1 and 2 ask whether at least one record is of an aircraft without the B8 flag; other modes
// only ask whether a record exists. With three records, two flagged gives true and three flagged
// gives false.
bool COrv7SavePropertyStats::CheckAircraftRecords(int32_t nMode) const {
  if (m_nAircraftRecords == 0) return false;
  if (nMode != 1 && nMode != 2) return true;
  const SOrv7ProgressionWorld& w = GetProgressionWorld();
  int32_t nFlagged = 0;
  for (int32_t i = 0; i < m_nAircraftRecords; ++i) {
    // A missing reader or an unknown base yields -1, and the record then counts as not flagged,
    // which pushes the answer towards true.
    const int32_t nId = w.pfnAircraftOfBase ? w.pfnAircraftOfBase(m_aAircraftRecords[i].nBase) : -1;
    if (nId < 0 || !w.pfnAircraftFlagB8 || !w.pfnAircraftFlagB8(nId)) continue;
    // Mode 2 treats flagged aircraft from the downloadable content like unflagged ones, so a
    // single such record is enough for true.
    if (nMode == 2 && w.pfnAircraftIsContent && w.pfnAircraftIsContent(nId)) continue;
    ++nFlagged;
  }
  return nFlagged < m_nAircraftRecords;
}

// Creates the record on first use, with its other fields at their defaults; FindMissionRecord is
// the lookup that never adds one. Null when the list is full.
COrv7SavePropertyStats::MissionRecord* COrv7SavePropertyStats::MissionRecordFor(int32_t nMissionId) {
  for (int32_t i = 0; i < m_nMissionRecords; ++i)
    if (m_aMission[i].nMissionId == nMissionId) return &m_aMission[i];
  if (m_nMissionRecords >= kListCapacity) return nullptr;
  MissionRecord& r = m_aMission[m_nMissionRecords++];
  r = MissionRecord{};
  r.nMissionId = nMissionId;
  return &r;
}

const COrv7SavePropertyStats::MissionRecord* COrv7SavePropertyStats::FindMissionRecord(int32_t nMissionId) const {
  for (int32_t i = 0; i < m_nMissionRecords; ++i)
    if (m_aMission[i].nMissionId == nMissionId) return &m_aMission[i];
  return nullptr;
}

int32_t COrv7SavePropertyStats::GetMissionPlayCount(int32_t nMissionId) const {
  const MissionRecord* p = FindMissionRecord(nMissionId);
  return p ? p->nPlayCount : 0;
}

int32_t COrv7SavePropertyStats::GetMissionBestRank(int32_t nMissionId) const {
  const MissionRecord* p = FindMissionRecord(nMissionId);
  return p ? p->nBestRank : 0;
}

bool COrv7SavePropertyStats::AddToMissionRecord(int32_t nMissionId, int32_t MissionRecord::*pField, int32_t n) {
  MissionRecord* p = MissionRecordFor(nMissionId);
  if (!p) return false;
  p->*pField = Saturate(int64_t{p->*pField} + n);
  return true;
}

bool COrv7SavePropertyStats::AddMissionPlayed(int32_t nMissionId, int32_t n) {
  return AddToMissionRecord(nMissionId, &MissionRecord::nPlayCount, n);
}

bool COrv7SavePropertyStats::SetMissionRank(int32_t nMissionId, int32_t nRank) {
  MissionRecord* p = MissionRecordFor(nMissionId);
  if (!p) return false;
  // Higher ranks are better, so a worse replay leaves the best rank alone. The call still returns
  // true, since false is reserved for a full list.
  if (nRank > p->nBestRank) p->nBestRank = nRank;
  return true;
}

bool COrv7SavePropertyStats::SetMissionScore(int32_t nMissionId, int32_t nScore) {
  MissionRecord* p = MissionRecordFor(nMissionId);
  if (!p) return false;
  // Score, aircraft and level change together, so they describe the same run. A tie keeps the
  // earlier run, and a first score of 0 stores no aircraft.
  if (nScore > p->nBestScore) {
    p->nBestScore = nScore;
    int32_t nAircraft = COrv7Property::GetPlayerAircraftId();
    const SOrv7ProgressionWorld& w = GetProgressionWorld();
    // On a mission with flag 0 set, a helicopter (category 5) as the player's aircraft is replaced
    // by the second aircraft as the one credited with the score.
    if (w.pfnMissionFlag && w.pfnMissionFlag(nMissionId, 0) && w.pfnAircraftCategory &&
        w.pfnAircraftCategory(nAircraft) == 5)
      nAircraft = COrv7Property::GetSecondAircraftId();
    p->nBestScoreAircraft = nAircraft;
    p->nBestScoreLevel = COrv7Property::GetInstance().GetCurrentPlay().nLevel;
  }
  return true;
}

bool COrv7SavePropertyStats::SetMissionTeamScore(int32_t nMissionId, int32_t nScore) {
  MissionRecord* p = MissionRecordFor(nMissionId);
  if (!p) return false;
  if (nScore > p->nBestTeamScore) {
    p->nBestTeamScore = nScore;
    p->nBestTeamScoreAircraft = COrv7Property::GetPlayerAircraftId();
  }
  return true;
}

bool COrv7SavePropertyStats::AddMissionSumA(int32_t nMissionId, int32_t n) {
  return AddToMissionRecord(nMissionId, &MissionRecord::nSumA, n);
}

bool COrv7SavePropertyStats::AddMissionSumB(int32_t nMissionId, int32_t n) {
  return AddToMissionRecord(nMissionId, &MissionRecord::nSumB, n);
}

bool COrv7SavePropertyStats::SetMissionGroup(int32_t nMissionId, int32_t nGroup) {
  MissionRecord* p = MissionRecordFor(nMissionId);
  if (!p) return false;
  // Group 0 means none, so it never erases a group stored earlier.
  if (nGroup != 0) p->nMissionGroup = nGroup;
  return true;
}

// Walks numbers 0 to 19 in groups 1 to 4 and stops at the first mission with a play count. A
// mission id of -1 marks an empty place and is passed over.
bool COrv7SavePropertyStats::AnyGroupMissionPlayed() const {
  const SOrv7ProgressionWorld& w = GetProgressionWorld();
  if (!w.pfnMissionInGroup) return false;
  for (int32_t n = 0; n < 20; ++n)
    for (int32_t g : {1, 4, 2, 3}) {
      const int32_t nMission = w.pfnMissionInGroup(g, n);
      if (nMission >= 0 && GetMissionPlayCount(nMission) > 0) return true;
    }
  return false;
}

bool COrv7SavePropertyStats::AllCampaignMissionsPlayed() const {
  // Without a counted campaign mission there is nothing to have played.
  const SOrv7ProgressionWorld& w = GetProgressionWorld();
  if (!w.pfnMissionCount || !w.pfnMissionIdAt) return false;
  const int32_t nCount = w.pfnMissionCount();
  bool bAny = false;
  for (int32_t i = 0; i < nCount; ++i) {
    const int32_t nId = w.pfnMissionIdAt(i);
    // A mission counts only with category 1, flag 6 set and flag 7 clear; id 0 is a gap in the
    // table. One counted mission without a play ends the walk with false.
    if (nId == 0 || !w.pfnMissionCategory || w.pfnMissionCategory(nId) != 1 || !w.pfnMissionFlag ||
        !w.pfnMissionFlag(nId, 6) || w.pfnMissionFlag(nId, 7))
      continue;
    if (GetMissionPlayCount(nId) <= 0) return false;
    bAny = true;
  }
  return bAny;
}

// Counts for the aircraft the player has at the moment of the call, keyed by its full id rather
// than its base. Once the table is full, counts for a further aircraft are dropped silently.
void COrv7SavePropertyStats::AddAircraftCounter(int32_t nIndex, int32_t n) {
  if (nIndex < 0 || nIndex >= kAircraftCounterValues) return;
  const int32_t nAircraft = COrv7Property::GetPlayerAircraftId();
  for (int32_t i = 0; i < m_nAircraftCounters; ++i)
    if (m_aAircraftCounters[i].nAircraftId == nAircraft) {
      int32_t& c = m_aAircraftCounters[i].anCounter[nIndex];
      c = Saturate(int64_t{c} + n);
      return;
    }
  if (m_nAircraftCounters >= kAircraftCounterCapacity) return;
  AircraftCounters& e = m_aAircraftCounters[m_nAircraftCounters++];
  e = AircraftCounters{};
  e.nAircraftId = nAircraft;
  e.anCounter[nIndex] = Saturate(n);
}

void COrv7SavePropertyStats::SnapshotAircraftCounters() {
  const int32_t nAircraft = COrv7Property::GetPlayerAircraftId();
  for (int32_t i = 0; i < m_nAircraftCounters; ++i)
    if (m_aAircraftCounters[i].nAircraftId == nAircraft) {
      // Copies the whole entry, id included, because RestoreAircraftCounters uses that id to find
      // its target.
      m_aircraftSnapshot = m_aAircraftCounters[i];
      return;
    }
}

// Puts back the counters of the aircraft in the snapshot, which need not be the one flown now.
// Entries of other aircraft keep what they have counted since.
void COrv7SavePropertyStats::RestoreAircraftCounters() {
  for (int32_t i = 0; i < m_nAircraftCounters; ++i)
    if (m_aAircraftCounters[i].nAircraftId == m_aircraftSnapshot.nAircraftId) {
      std::memcpy(m_aAircraftCounters[i].anCounter, m_aircraftSnapshot.anCounter, sizeof(m_aircraftSnapshot.anCounter));
      return;
    }
}

// Values accumulate, so a key that should hold an absolute number has to be zero first, as
// ResetMissionPart ensures for key 2.
void COrv7SavePropertyStats::AddMissionValue(int32_t nKey, int32_t n) {
  if (nKey < 0 || nKey >= kKeys) return;
  m_anKey[nKey] = Saturate(int64_t{m_anKey[nKey]} + n);
}

// Bad slots and indexes read as 0, which lets FindTopSlot and CommitOnlineResult work without
// range checks for each value.
int32_t COrv7SavePropertyStats::GetResult(int32_t nSlot, int32_t nIndex) const {
  if (nSlot < 0 || nSlot >= kRecords || nIndex < 0 || nIndex >= kValues) return 0;
  return m_aRecord[nSlot].anValue[nIndex];
}

void COrv7SavePropertyStats::SetResult(int32_t nSlot, int32_t nIndex, int32_t nValue) {
  if (nSlot < 0 || nSlot >= kRecords || nIndex < 0 || nIndex >= kValues) return;
  m_aRecord[nSlot].anValue[nIndex] = nValue;
}

int32_t COrv7SavePropertyStats::FindTopSlot(int32_t nIndex) const {
  if (nIndex < 0 || nIndex >= kValues) return -1;
  // For values 26 to 29 the own slot wins with any positive value, even against a higher one: own
  // slot 2 with 5 beats slot 0 with 9.
  if (nIndex >= 26 && nIndex <= 29) {
    const int32_t nOwn = GetOwnSlot();
    if (GetResult(nOwn, nIndex) > 0) return nOwn;
  }
  int32_t nBest = -1, nBestValue = 0;
  for (int32_t s = 0; s < kRecords; ++s) {
    const int32_t v = GetResult(s, nIndex);
    // The strict comparison starting from 0 gives ties to the lowest slot and leaves -1 when no
    // slot has a positive value. Values 0, 40, 40 give slot 1.
    if (v > nBestValue) {
      nBest = s;
      nBestValue = v;
    }
  }
  return nBest;
}

// Remembers at most two different skills, in order of arrival. A repeated skill is ignored and a
// third one is dropped until the places are set back to -1.
void COrv7SavePropertyStats::RegisterNewSkill(int32_t nSkill) {
  if (m_anNewSkill[0] == nSkill || m_anNewSkill[1] == nSkill) return;
  for (int32_t& s : m_anNewSkill)
    if (s == -1) {
      s = nSkill;
      return;
    }
}

void COrv7SavePropertyStats::SetMemberId(int32_t nSlot, uint32_t uLow, uint32_t uHigh) {
  if (nSlot < 0 || nSlot >= kRecords) return;
  m_auMemberId[nSlot][0] = uLow;
  m_auMemberId[nSlot][1] = uHigh;
}

uint64_t COrv7SavePropertyStats::GetMemberId(int32_t nSlot) const {
  if (nSlot < 0 || nSlot >= kRecords) return 0;
  // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
  // Low 5 and high 1 give 4294967301.
  return (uint64_t{m_auMemberId[nSlot][1]} << 32) | m_auMemberId[nSlot][0];
}

// The own slot is the last four bytes of the snapshot block, so overwriting that block replaces it
// too. The value comes back unchecked; users that index with it must test the range.
int32_t COrv7SavePropertyStats::GetOwnSlot() const {
  int32_t n;
  std::memcpy(&n, m_abSnapshot + kSnapshotSize - 4, 4);
  return n;
}

void COrv7SavePropertyStats::SetOwnSlot(int32_t nSlot) { std::memcpy(m_abSnapshot + kSnapshotSize - 4, &nSlot, 4); }

// The rule is the first word of the rule record, copied out bytewise because the byte array need
// not be aligned for an int32_t.
int32_t COrv7SavePropertyStats::GetSnapshotRule() const {
  int32_t n;
  std::memcpy(&n, m_abRule, 4);
  return n;
}

// Prepares for a new mission without touching the stored lists, experience or points.
void COrv7SavePropertyStats::ResetMissionPart() {
  std::memset(m_aAircraftCounters, 0, sizeof(m_aAircraftCounters));
  m_nAircraftCounters = 0;
  std::memset(m_anKey, 0, sizeof(m_anKey));
  // Works as an assignment only because the keys were zeroed just before; moved above the memset,
  // the starting experience would be lost.
  AddMissionValue(2, m_nExperience);
  // Only the result values are cleared; names, words and aircraft ids of the pilot records stay.
  for (PilotRecord& r : m_aRecord) std::memset(r.anValue, 0, sizeof(r.anValue));
  m_anNewSkill[0] = m_anNewSkill[1] = -1;
}

void COrv7SavePropertyStats::CommitOnlineResult() {
  const int32_t s = GetOwnSlot();
  // A nonzero value 9 marks a result that has already been committed, so calling again does not
  // add its points twice.
  if (s < 0 || s >= kRecords || GetResult(s, 9) != 0) return;
  // Value 10 holds the points earned. They feed value 9, the valuation, the rule's experience
  // counter, the total experience and the spendable balance alike.
  const int32_t t = GetResult(s, 10);
  SetResult(s, 9, t);
  AddStat(4001, GetResult(s, 2));
  AddStat(4002, GetResult(s, 3));
  const int32_t v = ComputeOnlineValuation(GetResult(s, 2), GetResult(s, 3), t);
  SetResult(s, 8, v);
  AddStat(4008, v);
  // 4008 sums the valuations of all battles while 4009 keeps the highest single one, so it is
  // replaced only by a larger value.
  if (GetStat(4009) < v) SetCounter(4009, v);
  // The kinds do not follow the rule numbers: rule 2 goes to 1005 and rule 4 to 1004. With another
  // rule the points still reach experience and balance, but no counter per rule.
  switch (GetSnapshotRule()) {
    case 1: AddStat(1003, t); break;
    case 2: AddStat(1005, t); break;
    case 4: AddStat(1004, t); break;
    default: break;
  }
  // Experience stops at the level table's maximum, whereas points are held only by the general
  // counter cap, so they keep growing at the top level.
  m_nExperience = CapExperience(int64_t{m_nExperience} + t);
  m_nPoints = Saturate(int64_t{m_nPoints} + t);
}

COrv7SavePropertyStats& GetStatsRecord() { return GetSaveRecord().GetStats(); }

int32_t COrv7SavePropertyStats::GetWord(int32_t nRecord, int32_t nIndex) const {
  if (nRecord < 0 || nRecord >= kRecords || nIndex < 0 || nIndex >= kWords) return 0;
  return m_aRecord[nRecord].anWord[nIndex];
}

const char* COrv7SavePropertyStats::GetName(int32_t nRecord) const {
  if (nRecord < 0 || nRecord >= kRecords) return "";
  const char* psz = m_aRecord[nRecord].szName;
  // Returns the name only if a terminator lies within its kNameBytes, since a caller would
  // otherwise read past the array. The pointer refers to the record itself and follows later
  // changes to it.
  return std::memchr(psz, 0, kNameBytes) ? psz : "";
}

int32_t COrv7SavePropertyStats::GetAircraftId(int32_t nRecord) const {
  return nRecord >= 0 && nRecord < kRecords ? m_aRecord[nRecord].nAircraftId : 0;
}
