// The menu screens' select lists: a count of items, a selected index and a window of 10 rows
// from the first visible index.
#pragma once
#include <cstdint>

class COrv7UISelectListBase {
public:
  static constexpr int32_t kRows = 10;
  virtual ~COrv7UISelectListBase() = default;
  // 0 previous, 1 next, both wrapping; other values do not move.
  void Move(int32_t nDirection);
  // Brings the selection into the visible rows.
  void FitFirstVisible();
  // The list index of visible row r (counted from 1); -1 outside the items.
  int32_t RowIndex(int32_t nRow) const;
  bool IsIndex(int32_t n) const { return n >= 0 && n < m_nCount; }
  int32_t m_nCount = 0;
  int32_t m_nSelected = 0;
  int32_t m_nFirstVisible = 0;
};

// The stored replays: 8,192 names of 256 bytes and an index of (name slot, state) pairs, both
// from the program heap on request; state 1 marks a valid replay, 0 an empty padding row.
class COrv7UISelectListReplay : public COrv7UISelectListBase {
public:
  static constexpr int32_t kNames = 8192;
  static constexpr uint32_t kNameBytes = 256;
  struct Item {
    int32_t nSlot;
    int32_t nState;
  };
  COrv7UISelectListReplay() = default;
  COrv7UISelectListReplay(const COrv7UISelectListReplay&) = delete;
  COrv7UISelectListReplay& operator=(const COrv7UISelectListReplay&) = delete;
  ~COrv7UISelectListReplay() override { Release(); }
  // False when the program heap cannot give them (the list then stays without).
  bool Allocate();
  // Frees both buffers and resets count, selection and position.
  void Release();
  bool HasBuffers() const { return m_pNames && m_pItems; }
  char* GetNames() { return m_pNames; }
  // Items from the first nListed names that parse as replay names; the one equal to the
  // find-name is selected; padded with empty rows up to 10.
  void Refresh(int32_t nListed);
  const Item* GetItem(int32_t n) const { return IsIndex(n) && m_pItems ? &m_pItems[n] : nullptr; }
  // The item's name, null when it has none.
  const char* GetItemName(int32_t n) const;
  int32_t CountValid() const;
  // Removes item n (its name zeroed, later items moved up); the count drops only while the
  // list is longer than its rows.
  void Remove(int32_t n, int32_t nListed);
  const char* m_pszFindName = nullptr;

private:
  char* m_pNames = nullptr;
  Item* m_pItems = nullptr;
};

// The six skill decks (items: deck numbers 0..5); Refresh selects the online record's deck.
class COrv7UISelectListSkillSlot : public COrv7UISelectListBase {
public:
  static constexpr int32_t kDecks = 6;
  void Refresh();
  // -1 outside the items.
  int32_t GetDeck(int32_t n) const { return IsIndex(n) ? n : -1; }
};

// The six slots of one deck: the skill in the slot (-1 empty) and its shown value.
class COrv7UISelectListSkillEquip : public COrv7UISelectListBase {
public:
  static constexpr int32_t kSlots = 6;
  struct Item {
    int32_t nSkill;
    int32_t nValue;
  };
  // The deck's slots, selection on the first; nothing for a deck outside 0..5.
  void Refresh(int32_t nDeck);
  Item* GetItem(int32_t n) { return IsIndex(n) ? &m_aItems[n] : nullptr; }
  Item m_aItems[kSlots] = {};
};

// The skills that can be put into a deck: skill id, item state and a third word for the movie.
class COrv7UISelectListSkillUsable : public COrv7UISelectListBase {
public:
  static constexpr int32_t kCapacity = 128;
  struct Item {
    int32_t nSkill;
    int32_t nState;
    int32_t nThird;
  };
  // The online record's skills in record order; bKeep keeps the selected skill selected.
  void Refresh(int32_t nKind, bool bKeep);
  Item* GetItem(int32_t n) { return IsIndex(n) ? &m_aItems[n] : nullptr; }
  Item* GetSelected() { return GetItem(m_nSelected); }
  Item m_aItems[kCapacity] = {};
};

// A list of fixed records whose contents come from their screens' sources; the sources of
// the record and result screens are not built, so Refresh keeps the items the list holds and
// only resets the selection and position.
template <typename TItem, int32_t kCapacity>
class COrv7UISelectListItems : public COrv7UISelectListBase {
public:
  void Refresh(int32_t /*nKind*/) {
    m_nSelected = m_nFirstVisible = 0;
    if (m_nCount > kCapacity) m_nCount = kCapacity;
    if (m_nCount < 0) m_nCount = 0;
  }
  // False when the list is full.
  bool Add(const TItem& item) {
    if (m_nCount >= kCapacity || m_nCount < 0) return false;
    m_aItems[m_nCount++] = item;
    return true;
  }
  const TItem* GetItem(int32_t n) const { return IsIndex(n) && n < kCapacity ? &m_aItems[n] : nullptr; }
  TItem m_aItems[kCapacity] = {};
};

// Pilot-record entries: kind, id, value, extra word and a character for kind 2.
struct SUIStatsItem {
  int32_t nKind;
  int32_t nId;
  int32_t nValue;
  int32_t nExtra;
  char cCharacter;
};
class COrv7UISelectListStats : public COrv7UISelectListItems<SUIStatsItem, 64> {};

// Result details: two words, a third, the kind and the values x and y.
struct SUIResultDetailItem {
  int32_t anWord[3];
  int32_t nKind;
  int32_t nX;
  int32_t nY;
};
class COrv7UISelectListResultDetail : public COrv7UISelectListItems<SUIResultDetailItem, 32> {};

// Result ranking rows: the pilot record index first.
struct SUIResultRankingItem {
  int32_t nRecord;
  int32_t nValue;
};
class COrv7UISelectListResultRanking : public COrv7UISelectListItems<SUIResultRankingItem, 16> {};
