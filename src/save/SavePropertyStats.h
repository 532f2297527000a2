// The statistics record as the menus read it: 16 pilot records of 38 statistics values and
// further words, the key values, the player's level and skill points, the count-up target,
// the shown level, up to two extra slots, the counters 4004 to 4007 and the mission records.
// Least form: kept in memory only; the save record keeps the stored statistics as bytes.
#pragma once
#include <cstdint>

class COrv7SavePropertyStats {
public:
  static constexpr int32_t kRecords = 16;
  static constexpr int32_t kValues = 38;
  static constexpr int32_t kWords = 48;
  static constexpr uint32_t kNameBytes = 32;
  static constexpr int32_t kKeys = 5;
  static constexpr int32_t kBases = 256;
  static constexpr int32_t kCounters = 64;
  static constexpr int32_t kMissionRecords = 64;
  // One mission's record: plays, best rank (0..3) and best score.
  struct MissionRecord {
    int32_t nMissionId;
    int32_t nPlayCount;
    int32_t nBestRank;
    int32_t nBestScore;
  };
  struct PilotRecord {
    int32_t anValue[kValues];
    int32_t anWord[kWords];
    char szName[kNameBytes];
    int32_t nAircraftId;
  };

  COrv7SavePropertyStats() { Reset(); }
  void Reset();
  // 0 outside the records or values.
  int32_t GetValue(int32_t nRecord, int32_t nIndex) const;
  int32_t GetWord(int32_t nRecord, int32_t nIndex) const;
  // "" outside the records.
  const char* GetName(int32_t nRecord) const;
  int32_t GetAircraftId(int32_t nRecord) const;
  PilotRecord* GetRecord(int32_t nRecord) { return nRecord >= 0 && nRecord < kRecords ? &m_aRecord[nRecord] : nullptr; }
  // Keys 0..4; 0 outside.
  int32_t GetKeyValue(int32_t nKey) const { return nKey >= 0 && nKey < kKeys ? m_anKey[nKey] : 0; }
  void SetKeyValue(int32_t nKey, int32_t n) {
    if (nKey >= 0 && nKey < kKeys) m_anKey[nKey] = n;
  }
  int32_t GetLevel() const { return m_nLevel; }
  int32_t GetSkillPoints() const { return m_nSkillPoints; }
  void SetSkillPoints(int32_t n) { m_nSkillPoints = n; }
  int32_t GetTargetCounter() const { return m_nTargetCounter; }
  int32_t GetShownLevel() const { return m_nShownLevel; }
  // 0..2 set extra slots.
  int32_t GetExtraSlotCount() const { return m_nExtraSlots < 0 ? 0 : m_nExtraSlots > 2 ? 2 : m_nExtraSlots; }
  int32_t GetExtraSlot(int32_t n) const { return n >= 0 && n < GetExtraSlotCount() ? m_anExtra[n] : 0; }
  // A counter by id (1001, 2001, ... 4008); 0 when absent.
  int32_t GetCounter(int32_t nNumber) const;
  // False when the counter table is full.
  bool SetCounter(int32_t nNumber, int32_t nValue);
  // Per base number (0..255): the flown count and the second value; 0 outside.
  int32_t GetAircraftCount(int32_t nBase) const { return nBase >= 0 && nBase < kBases ? m_anAircraftCount[nBase] : 0; }
  int32_t GetAircraftValueB(int32_t nBase) const { return nBase >= 0 && nBase < kBases ? m_anAircraftValueB[nBase] : 0; }
  void SetAircraft(int32_t nBase, int32_t nCount, int32_t nValueB) {
    if (nBase < 0 || nBase >= kBases) return;
    m_anAircraftCount[nBase] = nCount;
    m_anAircraftValueB[nBase] = nValueB;
  }
  // The last mission's result table (player 0..15, value 0..37; 0 outside).
  int32_t GetResultValue(int32_t nPlayer, int32_t nIndex) const { return GetValue(nPlayer, nIndex); }
  // The result-summary value by key 0..4.
  int32_t GetSummaryValue(int32_t nKey) const { return GetKeyValue(nKey); }
  // The player with the highest positive value of an index (the first on a tie); for indices
  // 26 to 29 the designated player when its value is positive; -1 when none is positive.
  int32_t GetTopPlayer(int32_t nIndex) const;

  // The mission's record, null when it has none.
  const MissionRecord* FindMissionRecord(int32_t nMissionId) const;
  // Each raises its value of the mission's record (plays added, best rank and score kept as the
  // larger), appending a record when the mission has none; false when the list is full.
  bool AddMissionPlayed(int32_t nMissionId, int32_t nCount);
  bool SetMissionRank(int32_t nMissionId, int32_t nRank);
  bool SetMissionScore(int32_t nMissionId, int32_t nScore);
  int32_t GetMissionRecordCount() const { return m_nMissionRecords; }

  PilotRecord m_aRecord[kRecords];
  int32_t m_anKey[kKeys];
  int32_t m_nLevel;
  int32_t m_nSkillPoints;
  int32_t m_nTargetCounter;
  int32_t m_nShownLevel;
  int32_t m_nExtraSlots;
  int32_t m_anExtra[2];
  int32_t m_anCounter[4];
  // Counters other than 4004..4007 as (id, value) pairs.
  int32_t m_anCounterId[kCounters];
  int32_t m_anCounterValue[kCounters];
  int32_t m_nCounters;
  int32_t m_anAircraftCount[kBases];
  int32_t m_anAircraftValueB[kBases];
  // The designated player after the result table.
  int32_t m_nDesignatedPlayer;
  // The online result's copy of the players: the own player number and each slot's kind (1 a
  // player, 2 a bot, 0 empty) and team index.
  int32_t m_nOwnPlayer;
  int32_t m_nResultGroup;
  int32_t m_nResultNumber;
  int32_t m_anSlotKind[kRecords];
  int32_t m_anTeam[kRecords];
  MissionRecord m_aMission[kMissionRecords];
  int32_t m_nMissionRecords;

private:
  MissionRecord* MissionRecordFor(int32_t nMissionId);
};

// The running statistics record.
COrv7SavePropertyStats& GetStatsRecord();
