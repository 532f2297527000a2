// Experience and points of a mission: a block of 36 point words for each of the 16 player slots,
// the points for damage, kills and manoeuvres, the clear values and battle results, the result
// table of the statistics record, and the player's experience and spendable points. Online the
// host awards and sends short point messages; the clients apply them and the host's result.
#pragma once
#include <cstdint>

#include "save/progression/RewardWorld.h"

// The 284-byte parameter block: 71 words, integer or float by word.
class COrv7ExpParameter {
public:
  static constexpr uint32_t kSize = 284;
  static constexpr int32_t kWords = 71;
  virtual ~COrv7ExpParameter() = default;
  // Copied only when the blob is exactly 284 bytes; else the block keeps what it holds.
  bool Load(const void* pBlock, uint32_t uSize);
  void Clear();
  int32_t Int(int32_t nWord) const;
  float Float(int32_t nWord) const;
  void SetInt(int32_t nWord, int32_t n);
  void SetFloat(int32_t nWord, float f);

private:
  uint32_t m_auWord[kWords] = {};
};

// The mission experience table: word 2 the record count, records of 17 words from byte 12.
class COrv7MissionExpDataBase {
public:
  static constexpr int32_t kRecordWords = 17;
  struct Record {
    int32_t nKey;
    float fMultiplier;
    int32_t anValue[4];
    int32_t anTimeLimit[3];
    int32_t anRankScore[3];  // rank 3, rank 2, rank 1
    int32_t nGroup;
    float fDamageFactor;
    int32_t nKillPoints;
    int32_t nObjectiveBonus;
    int32_t nObjectiveCount;
  };
  static_assert(sizeof(Record) == kRecordWords * 4, "mission experience records are 17 words");
  // A table whose count does not fit its blob is refused (false) and the database stays empty.
  bool SetTable(const void* pTable, uint32_t uSize);
  int32_t GetCount() const { return m_nCount; }
  // The first record of the key, else the first record; the empty record (multiplier 1) without
  // a table.
  Record Find(int32_t nKey) const;
  static Record Empty();

private:
  const uint8_t* m_pTable = nullptr;
  int32_t m_nCount = 0;
};

// The object experience table: word 2 the pair count, {key, value} pairs from byte 12.
class COrv7ObjectExpDataBase {
public:
  bool SetTable(const void* pTable, uint32_t uSize);
  int32_t GetCount() const { return m_nCount; }
  // The value of the first pair of the key, 0 when none.
  int32_t GetValue(int32_t nKey) const;

private:
  const uint8_t* m_pTable = nullptr;
  int32_t m_nCount = 0;
};

// What a hit tells the counting of its attacker and target. Slots are -1 for an object without
// one; "aircraft" means a player or other-player aircraft.
struct SOrv7HitFacts {
  int32_t nAttackerSlot = -1;
  bool bAttackerAircraft = false;
  bool bAttackerIsPlayer = false;  // the local player's aircraft
  bool bAttackerInDfm = false;
  int32_t nTargetSlot = -1;
  bool bTargetPlayerAircraft = false;
  bool bTargetIsPlayer = false;  // the local player's aircraft
  bool bTargetDestroyed = false;
  bool bOtherTeam = false;
  bool bTargetBase = false;  // target flags 0xF0 or 0x500
  int32_t nTargetClass = 0;  // balance class 1 to 3 of a player aircraft, 0 none
  float fTargetValue = 0.0f;
  float fTargetDfmTime = 0.0f;
  float fTargetDfmThreshold = 0.0f;
  int32_t nWeaponKind = 0;
  int32_t nWeaponCategory = 0;  // the weapon type template's category
  int32_t nShotMode = 0;
  float fDamage = 0.0f;
};

// What a destroyed object tells the counting.
struct SOrv7DestroyFacts {
  int32_t nSlot = -1;  // of a player or other-player aircraft, else -1
  bool bIsPlayer = false;
  uint32_t uFlags = 0;
  int32_t nLastAttackerSlot = -1;  // a player or other-player aircraft's slot, else -1
  bool bHasDfm = false;
  uint16_t uDfmPursuers = 0;  // slots in DFM with the object as their opponent
  int32_t nClass = 0;
  float fValue = 0.0f;
  bool bPlayerAircraft = false;
};

class COrv7ExpManager {
public:
  static constexpr int32_t kSlots = 16;
  static constexpr int32_t kBlockWords = 36;
  static constexpr int32_t kWordCap = 10000;
  static constexpr int32_t kQueueSize = 128;
  static constexpr int32_t kSendsPerFrame = 3;
  static constexpr uint32_t kResultSize = 812;
  enum : int32_t {
    kBonusOccupation = 0, kBonusBuddy, kBonusRevenge, kBonusFirstKill, kBonusJumpIn, kBonusCut,
    kBonusDfmQuickKill, kBonusAsmFirstRound, kBonusChainKill, kBonusGunKill, kBonusDfmChain,
    kKindRevengeTarget = 51, kKindDamageBase = 100,
  };
  struct PointMessage {
    uint8_t uSlot;
    uint8_t uKind;
    int16_t nAmount;
  };
  struct Block {
    int32_t an[kBlockWords];
  };

  virtual ~COrv7ExpManager() = default;
  const COrv7ExpParameter& GetParameter() const { return m_parameter; }
  COrv7ExpParameter& GetParameter() { return m_parameter; }
  const COrv7MissionExpDataBase& GetMissionExpDataBase() const { return m_missionExp; }
  const COrv7ObjectExpDataBase& GetObjectExpDataBase() const { return m_objectExp; }

  void Begin();
  void Restart(bool bFromCheckpoint);
  void SaveCheckpointCopy();
  void ClearSlot(int32_t nSlot);
  void Update(float fDt);

  void CountAircraftClasses();
  void CountAircraftClassOf(int32_t nSlot);
  void SnapshotOnlineInfo();

  // The shared step of every bonus.
  void AwardBonus(int32_t nSlot, int32_t nKind, int32_t nAmount);
  // A point message from a packet or the host's own award; unknown kinds and slots above 15 do
  // nothing.
  void ApplyPointMessage(int32_t nSlot, int32_t nKind, int32_t nAmount);
  // A received point message: on a client only from the host; on the host only a client's own
  // occupation, ASM first-round and DFM chain bonuses. False when refused.
  bool ReceivePointMessage(const uint8_t* pRecord, uint32_t uSize, int32_t nSender, int32_t nHost);

  int32_t BaseKillPoints(const SOrv7HitFacts& hit) const;
  int32_t KillPoints(const SOrv7HitFacts& hit);
  int32_t AssistPoints(const SOrv7HitFacts& hit) const;
  int32_t DamagePoints(const SOrv7HitFacts& hit) const;
  void AwardDamageAndKill(int32_t nSlot, const SOrv7HitFacts& hit, int32_t nAmount, bool bDestroyed);

  void OnHit(const SOrv7HitFacts& hit);
  void OnObjectDestroyed(const SOrv7DestroyFacts& facts);

  void AddJumpInBonus(int32_t nSlot, int32_t nFlag);
  void AddJumpInBonusRemote(int32_t nSenderSlot, int32_t nPacketKind);
  // The aircraft cuts in on a DFM of its own team's player (bCutIn), or the engage result 0 or 1.
  void OnDfmEngage(int32_t nSlot, bool bCutIn, int32_t nAuthorityFlag, int32_t nResult);
  void AddDfmChainBonus(int32_t n);
  void AddAsmFirstRoundBonus(bool bCleanCourse);
  void AddOccupationBonus(bool bOwnTeamBase, bool bPlayersBase);
  void RememberBase(int32_t nSlot, int32_t nBaseA, int32_t nBaseB);

  void CommitClear();
  void CommitCoopClear();
  void Commit();
  // The host's battle result (outcome 0 undecided, 1 first team, 2 second team, 3 draw, 4 none);
  // the MVP titles of each slot (bits 0-3) and battle-royal ranks are given.
  void ComputeBattleResult(int32_t nOutcome, const uint32_t* auTitles, const int32_t* anRoyalPoints,
                           const int32_t* anRoyalRanks);

  void BuildResult(uint8_t* pRecord) const;
  void SendResult();
  // A client's copy of the host's result; false (nothing changed) on the host or for a record
  // of another size.
  bool ApplyResultPacket(const uint8_t* pRecord, uint32_t uSize);
  void BuildCoopResult(uint8_t* pRecord) const;
  void SendCoopResult();
  bool ApplyCoopResultPacket(const uint8_t* pRecord, uint32_t uSize);

  // The free-mission multiplier of the play record's level (1.0 unless play kind 2).
  float FreeMissionMultiplier() const;
  int32_t GetWord(int32_t nSlot, int32_t nWord) const;
  void SetWord(int32_t nSlot, int32_t nWord, int32_t n);
  // min(word + n, 10000).
  void AddWord(int32_t nSlot, int32_t nWord, int32_t n);
  float GetFloatWord(int32_t nSlot, int32_t nWord) const;
  void SetFloatWord(int32_t nSlot, int32_t nWord, float f);
  int32_t GetQueuedCount() const { return m_nQueued; }
  int32_t GetFirstKillSlot() const { return m_nFirstKillSlot; }
  float GetClearTime() const { return m_fClearTime; }
  void SetClearTime(float f) { m_fClearTime = f; }

  // Who receives the battle-royal values of a client's result (the stats manager's points).
  using RoyalPointsSink = void (*)(const int32_t* anPoints);
  static void SetRoyalPointsSink(RoyalPointsSink pfn);

private:
  void ResetBlock(Block& b);
  bool Queue(int32_t nSlot, int32_t nKind, int32_t nAmount);
  void OwnSlotResults(int32_t nKind, int32_t nAmount);
  void HudPopup(int32_t nKind, int32_t nAmount);
  COrv7MissionExpDataBase::Record CurrentMission() const;
  void ClearValues(int32_t nSlot, const COrv7MissionExpDataBase::Record& r);
  void CountHit(const SOrv7HitFacts& hit);
  void RevengeAndFirstKill(const SOrv7HitFacts& hit);
  void CoopKillBonuses(const SOrv7HitFacts& hit);
  void OfflineHit(const SOrv7HitFacts& hit);

  COrv7ExpParameter m_parameter;
  COrv7ObjectExpDataBase m_objectExp;
  COrv7MissionExpDataBase m_missionExp;
  PointMessage m_aQueue[kQueueSize] = {};
  int32_t m_nQueueFirst = 0;
  int32_t m_nQueued = 0;
  Block m_aBlock[kSlots] = {};
  Block m_aCheckpoint[kSlots] = {};
  int32_t m_nFirstKillSlot = -1;
  float m_fClearTime = 0.0f;
  float m_fTimeMark = 0.0f;
  float m_fCheckpointTime = 0.0f;
};
