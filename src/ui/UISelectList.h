// The menu screens' select lists: a fixed array of small item records and the paging state of
// one on-screen list (rows shown, cursor, first visible item, what the last move changed).
// Lists hold numbers only and read what they show afresh at every row query.
#pragma once
#include <cstdint>

class COrv7UISelectListBase {
public:
  virtual ~COrv7UISelectListBase() = default;
  // Rebuilds the items for a kind and resets the paging state.
  virtual void Refresh(int32_t nKind) = 0;
  // 0 up, 1 down, 2 left, 3 right.
  virtual void MoveCursor(int32_t nDirection) = 0;

  // rows x track / count while not everything fits, else 0.
  int32_t GetThumbLength() const;
  int32_t GetThumbOffset() const;
  bool HasMoreBelow() const;
  // For screen row r (from 1): -1 outside the items, 1 on the cursor, else 0.
  int32_t IsRowSelected(int32_t nRow) const;
  // The top that keeps the cursor on remembered screen row r.
  int32_t KeepRow(int32_t nRow) const;
  // The item index of screen row r (from 1); -1 outside the items.
  int32_t RowIndex(int32_t nRow) const;
  bool IsIndex(int32_t n) const { return n >= 0 && n < m_nCount; }

  int32_t m_nCount = 0;
  int32_t m_nCursor = 0;
  int32_t m_nRows = 0;
  int32_t m_nTop = 0;
  int32_t m_nPrevRow = -1;
  int32_t m_nNewRow = -1;
  int32_t m_nMovedUp = 0;
  int32_t m_nMovedDown = 0;
  int32_t m_nMovedLeft = 0;
  int32_t m_nMovedRight = 0;
  int32_t m_nTrackLength = 0;
  int32_t m_nScrolled = 0;

protected:
  // The cursor steps of the full form (steps 1 to 4); true on a wrap.
  bool StepCursor(int32_t nDirection, int32_t* pOldTop, int32_t* pOldCursor);
  // Full form; the member list's form reports rows on a wrap and on a still cursor.
  void MoveFull(int32_t nDirection, bool bMemberForm = false);
  void MoveSimple(int32_t nDirection);
  void MovePlain(int32_t nDirection);
  // Top after a fill that selected an item: the item, or the last page; never below 0.
  void PlaceTop();
  void ResetPaging(int32_t nRows, int32_t nTrack);
};

// One row of the replay list: the replay file number and 1 for a replay, 0 for a filler row.
struct SReplayListItem {
  int32_t nSlot;
  int32_t nState;
};

// The stored replays: 8,192 names of 256 bytes filled by the save-load manager, and the rows,
// both from the program heap on request.
class COrv7UISelectListReplay : public COrv7UISelectListBase {
public:
  static constexpr int32_t kNames = 8192;
  static constexpr uint32_t kNameBytes = 256;
  using Item = SReplayListItem;
  COrv7UISelectListReplay() = default;
  COrv7UISelectListReplay(const COrv7UISelectListReplay&) = delete;
  COrv7UISelectListReplay& operator=(const COrv7UISelectListReplay&) = delete;
  ~COrv7UISelectListReplay() override { Release(); }
  // Allocates and zero-fills each missing buffer; false when the program heap cannot give them.
  bool AllocateBuffers();
  // Frees both buffers; rows 10, track 320, top and count 0.
  void Release();
  bool HasBuffers() const { return m_pNames && m_pItems; }
  char* GetNames() { return m_pNames; }
  // Rows from the names the save-load manager listed into this list's buffer that parse as
  // replay names; the remembered name is selected; the first page is padded with filler rows.
  void Refresh(int32_t nKind = 0) override;
  void MoveCursor(int32_t nDirection) override { MoveFull(nDirection); }
  // The first valid row named so becomes the cursor (0 when none); top as given, not below 0.
  void SelectByName(const char* pszName, int32_t nTop);
  // Clears the row's name and moves the later rows up; a first page keeps its count.
  void DeleteRow(int32_t nRow);
  bool IsEmpty() const { return !HasBuffers() || CountValid() == 0; }
  int32_t CountValid() const;
  const Item* GetItem(int32_t n) const { return IsIndex(n) && m_pItems ? &m_pItems[n] : nullptr; }
  // The item's name, null when it has none.
  const char* GetItemName(int32_t n) const;
  // Names the save-load manager listed into this list's buffer (0 when it lists elsewhere).
  int32_t GetListedCount() const;
  const char* m_pszFindName = nullptr;

private:
  char* m_pNames = nullptr;
  Item* m_pItems = nullptr;
};

// The six skill decks (items: deck numbers 0..5).
class COrv7UISelectListSkillSlot : public COrv7UISelectListBase {
public:
  static constexpr int32_t kDecks = 6;
  // The online record's selected deck becomes the cursor.
  void Refresh(int32_t nKind = 0) override;
  void MoveCursor(int32_t nDirection) override { MovePlain(nDirection); }
  // -1 outside the items.
  int32_t GetDeck(int32_t n) const { return IsIndex(n) ? m_anDeck[n] : -1; }
  int32_t m_anDeck[kDecks] = {};
};

// The six positions of one deck: the skill there (-1 empty), whether it applies to the
// aircraft, and the value the deck screen shows.
class COrv7UISelectListSkillEquip : public COrv7UISelectListBase {
public:
  static constexpr int32_t kSlots = 6;
  struct Item {
    int32_t nSkill;
    int32_t nState;
    int32_t nValue;
  };
  // The deck's positions with state 1, the cursor as given; nothing for a deck outside 0..5.
  void Fill(int32_t nDeck, int32_t nCursor);
  void Refresh(int32_t nDeck) override { Fill(nDeck, 0); }
  void MoveCursor(int32_t nDirection) override { MovePlain(nDirection); }
  // Each skill's state: 1 when it applies to the mode, aircraft and (code 0 or more) weapon.
  void Evaluate(int32_t nMode, int32_t nAircraftId, int32_t nWeaponCode);
  Item* GetItem(int32_t n) { return IsIndex(n) ? &m_aItems[n] : nullptr; }
  Item m_aItems[kSlots] = {{-1, 1, 0}, {-1, 1, 0}, {-1, 1, 0}, {-1, 1, 0}, {-1, 1, 0}, {-1, 1, 0}};
};

// The skills the player owns and those offered, with their deck marks. States: 1 owned, 2
// offered, 3 in the deck, 4 placed just now, 5 the skill at the position being edited.
class COrv7UISelectListSkillUsable : public COrv7UISelectListBase {
public:
  static constexpr int32_t kCapacity = 128;
  struct Item {
    int32_t nSkill;
    int32_t nState;
    int32_t nFlags;
  };
  // Owned skills, then offered ones, sorted by id; keep holds the cursor's skill on its row.
  void Fill(int32_t nDeck, bool bKeep);
  void Refresh(int32_t nDeck) override { Fill(nDeck, false); }
  void MoveCursor(int32_t nDirection) override { MovePlain(nDirection); }
  int32_t CanPlace(int32_t nRow, int32_t nDeck, int32_t nPosition) const;
  void Place(int32_t nRow, int32_t nDeck, int32_t nPosition);
  void UpdateMarks(int32_t nSkill);
  int32_t CanAfford(int32_t nRow) const;
  int32_t Buy(int32_t nRow, int32_t nDeck);
  Item* GetItem(int32_t n) { return IsIndex(n) ? &m_aItems[n] : nullptr; }
  const Item* GetItem(int32_t n) const { return IsIndex(n) ? &m_aItems[n] : nullptr; }
  Item* GetSelected() { return GetItem(m_nCursor); }
  Item m_aItems[kCapacity] = {};
};

// Statistics rows: kind (1 counter, 2 aircraft, 3 unlock), label, value, second value, letter.
struct SUIStatsItem {
  int32_t nKind;
  int32_t nId;
  int32_t nValue;
  int32_t nExtra;
  char cCharacter;
};

// The five statistics pages: totals, aircraft, three counter pages and the unlock list.
class COrv7UISelectListStats : public COrv7UISelectListBase {
public:
  static constexpr int32_t kCapacity = 256;
  void Refresh(int32_t nPage) override;
  void MoveCursor(int32_t nDirection) override { MovePlain(nDirection); }
  bool IsAircraftListed(int32_t nAircraftId) const;
  // Whether the aircraft page lists the aircraft: flown and allowed by its unlock type.
  static bool IsStatsAircraft(int32_t nAircraftId);
  // False when the list is full.
  bool Add(const SUIStatsItem& item);
  const SUIStatsItem* GetItem(int32_t n) const { return IsIndex(n) ? &m_aItems[n] : nullptr; }
  SUIStatsItem m_aItems[kCapacity] = {};
};

// Result rows: row kind (0 blank, 1 heading, 2 value), label and value index in anWord, the
// format in nKind, then the value and the second value.
struct SUIResultDetailItem {
  int32_t anWord[3];
  int32_t nKind;
  int32_t nX;
  int32_t nY;
};

// A mission result screen's rows from one of five layouts.
class COrv7UISelectListResultDetail : public COrv7UISelectListBase {
public:
  static constexpr int32_t kCapacity = 32;
  void Refresh(int32_t nLayout) override;
  void MoveCursor(int32_t nDirection) override { MovePlain(nDirection); }
  const SUIResultDetailItem* GetItem(int32_t n) const { return IsIndex(n) ? &m_aItems[n] : nullptr; }
  SUIResultDetailItem m_aItems[kCapacity] = {};
};

// One ranked player: the player (pilot record) number.
struct SUIResultRankingItem {
  int32_t nRecord;
  int32_t nValue;
};

// The players of an online result in ranking order.
class COrv7UISelectListResultRanking : public COrv7UISelectListBase {
public:
  static constexpr int32_t kCapacity = 32;
  void Refresh(int32_t nOrder) override;
  void MoveCursor(int32_t nDirection) override { MovePlain(nDirection); }
  const SUIResultRankingItem* GetItem(int32_t n) const { return IsIndex(n) ? &m_aItems[n] : nullptr; }
  static bool IsOwnPlayer(int32_t nSlot);
  static int32_t GetTeam(int32_t nSlot);
  static int32_t GetValue35(int32_t nSlot);
  static int32_t GetValue36(int32_t nSlot);
  SUIResultRankingItem m_aItems[kCapacity] = {};
};

class COrv7SavePropertySelectAircraft;

// One variant of an aircraft row: its id, its 60-byte selection block (second word 0 for a
// stock variant, else the colour scheme) and its new-mark state (0 plain, 3 new, 2 new and
// selected, 1 seen).
struct SAircraftVariant {
  int32_t nAircraftId;
  uint8_t abBlock[60];
  int32_t nState;
};

// One row of the aircraft list: its variants, six loadout pairs (code -1 empty; quantity -1
// not shown, -2 unlimited), five ratings and the scheme bookkeeping of its base number.
struct SAircraftListItem {
  static constexpr int32_t kVariants = 32;
  SAircraftVariant aVariant[kVariants];
  int32_t anLoadout[6][2];
  float afRating[5];
  int32_t nVariantCount;
  int32_t nVariantCursor;
  int32_t nFreeSchemeId;
  int32_t nBaseNumber;
  int32_t nSchemesAllowed;
};

// The aircraft-selection screen's aircraft rows, filtered by mission, mode and category.
class COrv7UISelectListAircraft : public COrv7UISelectListBase {
public:
  static constexpr int32_t kCapacity = 64;
  COrv7UISelectListAircraft();
  int32_t Setup(COrv7SavePropertySelectAircraft* pRecord, int32_t nMode, int32_t nLinked, int32_t nWholeTable,
                int32_t nCategory);
  void Refresh(int32_t /*nKind*/) override {}
  // Full form; 2 and 3 step the row's variant cursor.
  void MoveCursor(int32_t nDirection) override;
  int32_t StoreSelection(COrv7SavePropertySelectAircraft* pRecord);
  void DeleteSelectedScheme();
  int32_t GetSchemeName(int32_t nItem, char* pszOut, uint32_t uBytes) const;
  bool HasNewVariant(int32_t nItem) const;
  bool IsSelectedVariantNew(int32_t nItem) const;
  int32_t FindAircraft(int32_t nAircraftId, int32_t nSchemeId);
  int32_t FindByBaseNumber(int32_t nBase) const;
  void ClearSeenNewFlags();
  void ReplaceVariantState(int32_t nOld, int32_t nNew);
  bool CanOffer(int32_t nAircraftId, int32_t nMissionId, int32_t nEntry, int32_t nTableFlag);
  const SAircraftListItem* GetItem(int32_t n) const { return IsIndex(n) ? &m_aItems[n] : nullptr; }

  SAircraftListItem m_aItems[kCapacity];
  int32_t m_nLinked = 0;
  int32_t m_nMode = 1;
  int32_t m_nCategory = -1;
  int32_t m_nSelectionChanged = 0;

private:
  void FillAll();
  void FillForMission(int32_t nMissionId);
  void AddSavedSchemes();
  void UpdateFreeScheme(SAircraftListItem& item, bool bAdded);
  // False when the row holds 32 variants.
  bool AddVariant(SAircraftListItem& item, int32_t nAircraftId, const uint8_t* pBlock, int32_t nState);
  int32_t CurrentMission() const;
};

// One special weapon of the mission for the chosen aircraft.
struct SWeaponListItem {
  float afRating[6];
  int32_t nCode;
  int32_t nQuantity;
  uint8_t bEnabled;
};

class COrv7UISelectListWeapon : public COrv7UISelectListBase {
public:
  static constexpr int32_t kCapacity = 4;
  void Setup(COrv7SavePropertySelectAircraft* pRecord, int32_t nMode, int32_t nLinked);
  void Refresh(int32_t /*nKind*/) override {}
  void MoveCursor(int32_t nDirection) override { MoveSimple(nDirection); }
  void StoreSelection(COrv7SavePropertySelectAircraft* pRecord) const;
  static bool IsOffered(int32_t nMode, int32_t nMissionId, int32_t nCode);
  // The six rating values of a weapon code (zeros outside 0..27).
  static const float* GetRatings(int32_t nCode);
  const SWeaponListItem* GetItem(int32_t n) const { return IsIndex(n) ? &m_aItems[n] : nullptr; }

  SWeaponListItem m_aItems[kCapacity] = {};
  int32_t m_nLinked = 0;
  int32_t m_nAircraftId = 0;

private:
  void FillForMission(COrv7SavePropertySelectAircraft* pRecord, int32_t nMode, int32_t nMissionId);
};

// The category tabs an online room allows.
class COrv7UISelectListCategory : public COrv7UISelectListBase {
public:
  static constexpr int32_t kCapacity = 8;
  void Refresh(int32_t nCode) override;
  void MoveCursor(int32_t nDirection) override { MoveSimple(nDirection); }
  bool GetSelectedCategory(int32_t* pnCode) const;
  int32_t m_anCode[kCapacity] = {-1, -1, -1, -1, -1, -1, -1, -1};
};
