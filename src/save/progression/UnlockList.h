// The unlock list of the save record (2052 bytes: a count and 256 {key, state} slots) and the
// unlock database over the unlock table of the progression package (word 2 the entry count,
// 16-byte entries {item kind 1..4, item id, condition 0..28, threshold} from byte 12).
// States: 0 unlocked, 1 unlocked and to be announced, 2 announced; a state never goes down.
#pragma once
#include <cstdint>

#include "save/PropertyBase.h"

class COrv7SavePropertyUnlockList : public COrv7SavePropertyBase {
public:
  static constexpr int32_t kMaxEntries = 256;
  static constexpr uint32_t kStoredSize = 4 + kMaxEntries * 8;
  // The save record's list.
  static COrv7SavePropertyUnlockList& GetInstance();
  COrv7SavePropertyUnlockList() { Reset(); }

  void Reset() override { Clear(); }
  bool Write(void* pBuffer, uint32_t* puOffset) override;
  // False (the list unchanged) when the stored count is above 256; replaces the list.
  bool Read(const void* pBuffer, uint32_t* puOffset, uint32_t uVersion) override;
  void Clear() { m_nCount = 0; }

  bool GetState(int32_t nKey, int32_t* pnState) const;
  // 0 when the key is absent.
  int32_t GetLevel(int32_t nKey) const;
  int32_t GetStateAt(int32_t i) const { return i >= 0 && i < m_nCount ? m_aEntry[i].nState : 0; }
  int32_t GetCount() const { return m_nCount; }
  // Raises a present key's state (never lowers it); appends an absent key (nothing when full).
  void Raise(int32_t nKey, int32_t nState);
  // Re-evaluates the unlock keys from the save record and the statistics.
  void Update();
  // The lowest key 0..255 in state 1 with an announcement; its message code. -1 when none.
  int32_t FindAnnouncement(int32_t* pnCode) const;
  // The number of keys waiting to be announced and the first one's message code (-1 none).
  int32_t CountNew(int32_t* pnFirstCode) const;
  // The message of a key, 0 when it is never announced.
  static int32_t GetAnnouncementCode(int32_t nKey);

private:
  struct Entry {
    int32_t nKey;
    int32_t nState;
  };
  Entry m_aEntry[kMaxEntries];
  int32_t m_nCount = 0;
};

class COrv7UnlockDataBase {
public:
  static constexpr int32_t kResultCapacity = 128;
  struct Entry {
    int32_t nItemKind;  // 1 held skill, 2 skill to buy, 3 aircraft, 4 call sign
    int32_t nItemId;
    int32_t nCondition;
    int32_t nThreshold;
  };
  virtual ~COrv7UnlockDataBase() = default;
  // Keeps a pointer into loaded data (not owned). A count the uSize bytes cannot hold loads
  // as empty (false, with a message).
  bool SetTable(const void* pTable, uint32_t uSize);
  // No table: no entries, no results.
  void Clear() {
    m_pEntries = nullptr;
    m_nCount = 0;
    m_nResults = 0;
  }
  int32_t GetEntryCount() const { return m_nCount; }
  const Entry* GetEntry(int32_t i) const { return m_pEntries && i >= 0 && i < m_nCount ? &m_pEntries[i] : nullptr; }
  bool IsItemUnlocked(int32_t i) const;
  bool CheckCondition(int32_t i) const;
  void CollectNewUnlocks();
  void ApplyNewUnlocks();
  bool IsListed(int32_t nValue) const;
  int32_t GetResultCount() const { return m_nResults; }
  int32_t GetResultAt(int32_t n) const { return n >= 0 && n < m_nResults ? m_anResult[n] : -1; }
  const Entry* GetNewUnlockAt(int32_t i) const { return GetEntry(GetResultAt(i)); }
  void ClearResults() { m_nResults = 0; }
  void CollectPurchasedSkills();
  void CollectContentItems();
  void RefreshPurchasable();
  // False when the points do not reach the skill's price (nothing changes), or when fewer
  // skills are purchasable afterwards.
  bool PurchaseSkill(int32_t nSkill);
  bool AllGroupMissionsTopRank(int32_t nGroup) const;

private:
  // False when the list is full: the value is refused.
  bool Append(int32_t nValue);
  const Entry* m_pEntries = nullptr;
  int32_t m_nCount = 0;
  int32_t m_anResult[kResultCapacity];
  int32_t m_nResults = 0;
};
