// The statistics record: the player's lifetime counters (by statistics kind), aircraft and
// mission records, experience and points, which the save record stores (4372 bytes), and the
// working state of the current mission's result: per-aircraft counters, five mission values,
// the 16 x 38 result table, the online snapshot, the skills unlocked in the mission and the
// session's member ids. Counters saturate at 999,999,999.
#pragma once
#include <cstdint>

#include "save/PropertyBase.h"

class COrv7SavePropertyStats : public COrv7SavePropertyBase {
public:
  static constexpr int32_t kCap = 999999999;
  static constexpr uint32_t kStoredSize = 4372;
  static constexpr int32_t kListCapacity = 64;
  static constexpr int32_t kAircraftCounterCapacity = 256;
  static constexpr int32_t kAircraftCounterValues = 27;
  static constexpr int32_t kRecords = 16;
  static constexpr int32_t kValues = 38;
  static constexpr int32_t kWords = 48;
  static constexpr uint32_t kNameBytes = 32;
  static constexpr int32_t kKeys = 5;
  static constexpr uint32_t kSnapshotSize = 3656;
  static constexpr uint32_t kRuleSize = 84;
  // The statistics kinds and their upload keys, in table order.
  struct KindName {
    int32_t nKind;
    const char* pszName;
  };
  static constexpr int32_t kKindCount = 47;
  static const KindName* GetKindNames();
  // The upload key of a kind, null for an unknown kind.
  static const char* GetKindName(int32_t nKind);
  // The name of an aircraft counter index (0..26), null outside.
  static const char* GetAircraftCounterName(int32_t nIndex);

  struct Stat {
    int32_t nKind;
    int32_t nValue;
  };
  struct AircraftRecord {
    int32_t nBase;
    int32_t nSorties;
    int32_t nKills;
    int32_t nExperience;
  };
  struct MissionRecord {
    int32_t nMissionId;
    int32_t nPlayCount;
    int32_t nBestRank;
    int32_t nBestScore;
    int32_t nBestScoreAircraft;
    int32_t nBestScoreLevel;
    int32_t nBestTeamScore;
    int32_t nBestTeamScoreAircraft;
    int32_t nSumA;
    int32_t nSumB;
    int32_t nMissionGroup;
  };
  static_assert(sizeof(MissionRecord) == 44, "stored mission record");
  struct AircraftCounters {
    int32_t nAircraftId;
    int32_t anCounter[kAircraftCounterValues];
  };
  // One result slot as the result screens read it: the 38 result values and the menus' own words.
  struct PilotRecord {
    int32_t anValue[kValues];
    int32_t anWord[kWords];
    char szName[kNameBytes];
    int32_t nAircraftId;
  };

  COrv7SavePropertyStats() { Reset(); }
  void Reset() override;
  bool Write(void* pBuffer, uint32_t* puOffset) override;
  // False (the record unchanged) when a stored count is above 64; replaces the three lists.
  bool Read(const void* pBuffer, uint32_t* puOffset, uint32_t uVersion) override;

  // Lifetime counters.
  int32_t GetStat(int32_t nKind) const;
  // False when the kind is absent and the list is full.
  bool AddStat(int32_t nKind, int32_t n);
  void ResetStat(int32_t nKind) { AddStat(nKind, -GetStat(nKind)); }
  int32_t GetStatCount() const { return m_nStats; }
  const Stat* GetStatAt(int32_t i) const { return i >= 0 && i < m_nStats ? &m_aStats[i] : nullptr; }
  int32_t GetTotalMissionExperience() const;
  int32_t GetExperience() const { return m_nExperience; }
  void SetExperience(int32_t n) { m_nExperience = n; }
  int32_t GetPoints() const { return m_nPoints; }
  void SetPoints(int32_t n) { m_nPoints = n; }
  // The level of the experience (of mission value 2) by the statistics manager's level table.
  int32_t GetLevel() const;
  int32_t GetLevelAtMissionStart() const;

  // Aircraft records, by aircraft id (reduced to its base number) unless named a base.
  bool AddAircraftSortie(int32_t nAircraftId, int32_t n);
  bool AddAircraftKill(int32_t nAircraftId, int32_t n);
  bool AddAircraftExperience(int32_t nAircraftId, int32_t n);
  int32_t GetAircraftSorties(int32_t nBase) const;
  int32_t GetAircraftSortiesById(int32_t nAircraftId) const { return GetAircraftSorties(BaseOf(nAircraftId)); }
  int32_t GetAircraftKills(int32_t nAircraftId) const;
  int32_t GetAircraftExperience(int32_t nAircraftId) const;
  int32_t GetAircraftRecordCount() const { return m_nAircraftRecords; }
  const AircraftRecord* GetAircraftRecordAt(int32_t i) const {
    return i >= 0 && i < m_nAircraftRecords ? &m_aAircraftRecords[i] : nullptr;
  }
  bool CheckAircraftRecords(int32_t nMode) const;
  static int32_t BaseOf(int32_t nAircraftId) { return (nAircraftId >> 16) & 0xFF; }

  // Mission records; each appends a record for a mission that has none (false when full).
  bool AddMissionPlayed(int32_t nMissionId, int32_t n);
  bool SetMissionRank(int32_t nMissionId, int32_t nRank);
  bool SetMissionScore(int32_t nMissionId, int32_t nScore);
  bool SetMissionTeamScore(int32_t nMissionId, int32_t nScore);
  bool AddMissionSumA(int32_t nMissionId, int32_t n);
  bool AddMissionSumB(int32_t nMissionId, int32_t n);
  bool SetMissionGroup(int32_t nMissionId, int32_t nGroup);
  // The mission's record, null when it has none.
  const MissionRecord* FindMissionRecord(int32_t nMissionId) const;
  int32_t GetMissionRecordCount() const { return m_nMissionRecords; }
  const MissionRecord* GetMissionRecordAt(int32_t i) const {
    return i >= 0 && i < m_nMissionRecords ? &m_aMission[i] : nullptr;
  }
  MissionRecord* GetMissionRecordAt(int32_t i) { return i >= 0 && i < m_nMissionRecords ? &m_aMission[i] : nullptr; }
  int32_t GetMissionPlayCount(int32_t nMissionId) const;
  int32_t GetMissionBestRank(int32_t nMissionId) const;
  bool AnyGroupMissionPlayed() const;
  bool AllCampaignMissionsPlayed() const;

  // Mission part.
  // Counts for the player's current aircraft; a new aircraft is dropped when 256 are listed.
  void AddAircraftCounter(int32_t nIndex, int32_t n);
  int32_t GetAircraftCounterCount() const { return m_nAircraftCounters; }
  const AircraftCounters* GetAircraftCountersAt(int32_t i) const {
    return i >= 0 && i < m_nAircraftCounters ? &m_aAircraftCounters[i] : nullptr;
  }
  void SnapshotAircraftCounters();
  void RestoreAircraftCounters();
  void AddMissionValue(int32_t nKey, int32_t n);
  int32_t GetMissionValue(int32_t nKey) const { return nKey >= 0 && nKey < kKeys ? m_anKey[nKey] : 0; }
  int32_t GetResult(int32_t nSlot, int32_t nIndex) const;
  void SetResult(int32_t nSlot, int32_t nIndex, int32_t nValue);
  int32_t FindTopSlot(int32_t nIndex) const;
  void RegisterNewSkill(int32_t nSkill);
  int32_t GetNewSkillCount() const { return (m_anNewSkill[0] != -1) + (m_anNewSkill[1] != -1); }
  int32_t GetNewSkill(int32_t i) const { return i >= 0 && i < 2 ? m_anNewSkill[i] : -1; }
  void SetMemberId(int32_t nSlot, uint32_t uLow, uint32_t uHigh);
  uint64_t GetMemberId(int32_t nSlot) const;
  void ResetMissionPart();
  // The online battle's valuation, experience and points from the final result table; once.
  void CommitOnlineResult();
  // The online snapshot: the game information copy (the player's own slot is its last word)
  // and the game rule record (its first word is the rule).
  uint8_t* GetOnlineSnapshot() { return m_abSnapshot; }
  uint8_t* GetRuleSnapshot() { return m_abRule; }
  int32_t GetOwnSlot() const;
  void SetOwnSlot(int32_t nSlot);
  int32_t GetSnapshotRule() const;

  // The menus' readers.
  int32_t GetValue(int32_t nRecord, int32_t nIndex) const { return GetResult(nRecord, nIndex); }
  int32_t GetWord(int32_t nRecord, int32_t nIndex) const;
  const char* GetName(int32_t nRecord) const;
  int32_t GetAircraftId(int32_t nRecord) const;
  PilotRecord* GetRecord(int32_t nRecord) { return nRecord >= 0 && nRecord < kRecords ? &m_aRecord[nRecord] : nullptr; }
  int32_t GetKeyValue(int32_t nKey) const { return GetMissionValue(nKey); }
  void SetKeyValue(int32_t nKey, int32_t n) {
    if (nKey >= 0 && nKey < kKeys) m_anKey[nKey] = n;
  }
  int32_t GetSkillPoints() const { return m_nPoints; }
  void SetSkillPoints(int32_t n) { m_nPoints = n; }
  int32_t GetTargetCounter() const { return m_nTargetCounter; }
  int32_t GetShownLevel() const { return m_nShownLevel; }
  int32_t GetExtraSlotCount() const { return m_nExtraSlots < 0 ? 0 : m_nExtraSlots > 2 ? 2 : m_nExtraSlots; }
  int32_t GetExtraSlot(int32_t n) const { return n >= 0 && n < GetExtraSlotCount() ? m_anExtra[n] : 0; }
  int32_t GetCounter(int32_t nKind) const { return GetStat(nKind); }
  // Sets a lifetime counter to a value (through the saturating add).
  bool SetCounter(int32_t nKind, int32_t nValue) { return AddStat(nKind, nValue - GetStat(nKind)); }
  int32_t GetAircraftCount(int32_t nBase) const { return GetAircraftSorties(nBase); }
  int32_t GetAircraftValueB(int32_t nBase) const;
  int32_t GetResultValue(int32_t nPlayer, int32_t nIndex) const { return GetResult(nPlayer, nIndex); }
  int32_t GetSummaryValue(int32_t nKey) const { return GetMissionValue(nKey); }
  int32_t GetTopPlayer(int32_t nIndex) const { return FindTopSlot(nIndex); }

  // Result slots (their values are the result table).
  PilotRecord m_aRecord[kRecords];
  int32_t m_nTargetCounter;
  int32_t m_nShownLevel;
  int32_t m_nExtraSlots;
  int32_t m_anExtra[2];
  // The online result's copy of the players: the own player number and each slot's kind (1 a
  // player, 2 a bot, 0 empty) and team index.
  int32_t m_nOwnPlayer;
  int32_t m_nResultGroup;
  int32_t m_nResultNumber;
  int32_t m_anSlotKind[kRecords];
  int32_t m_anTeam[kRecords];

private:
  MissionRecord* MissionRecordFor(int32_t nMissionId);
  AircraftRecord* AircraftRecordFor(int32_t nBase);
  // Saturating adds to one field of a record (appended when absent) and the field's value.
  bool AddToAircraftRecord(int32_t nAircraftId, int32_t AircraftRecord::*pField, int32_t n);
  bool AddToMissionRecord(int32_t nMissionId, int32_t MissionRecord::*pField, int32_t n);
  int32_t AircraftRecordValue(int32_t nBase, int32_t AircraftRecord::*pField) const;

  Stat m_aStats[kListCapacity];
  int32_t m_nStats;
  AircraftRecord m_aAircraftRecords[kListCapacity];
  int32_t m_nAircraftRecords;
  MissionRecord m_aMission[kListCapacity];
  int32_t m_nMissionRecords;
  AircraftCounters m_aAircraftCounters[kAircraftCounterCapacity];
  int32_t m_nAircraftCounters;
  int32_t m_nExperience;
  int32_t m_nPoints;
  // Mission values of keys 0..4 (an absent key reads 0).
  int32_t m_anKey[kKeys];
  uint8_t m_abSnapshot[kSnapshotSize];
  uint8_t m_abRule[kRuleSize];
  int32_t m_anNewSkill[2];
  AircraftCounters m_aircraftSnapshot;
  uint32_t m_auMemberId[kRecords][2];
};

// Experience capped at the level table's maximum (the counters' cap without a table).
int32_t CapExperience(int64_t nExperience);
// The valuation of an online battle: min(trunc((kills / max(deaths, 1) x 0.5 - 0.5 + 1) x points),
// 100000), in single precision.
int32_t ComputeOnlineValuation(int32_t nKills, int32_t nDeaths, int32_t nPoints);

// The running statistics record (the save record's).
COrv7SavePropertyStats& GetStatsRecord();
