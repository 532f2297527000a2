/*
 * Fills the menu lists for replays, skill decks, statistics and mission results from save and game
 * data, and keeps a cursor and a scrolling window over each. A list's Refresh or Fill loads its
 * items and sets the count, and only then can the shared paging code place the window, since that
 * clamps against the count. Screen rows are counted from 1 and item indexes from 0; RowIndex
 * converts between them. Moves leave the previous and new screen row and a scroll flag behind for
 * the caller to read. Placing or buying a skill also writes through to the player's records.
 */
#include "ui/UISelectList.h"

#include <algorithm>
#include <cstring>

#include "app/info/InfoTables.h"
#include "core/ProgramHeap.h"
#include "game/object/info/AircraftInformation.h"
#include "save/Property.h"
#include "save/SaveLoadManager.h"
#include "save/SaveProperty.h"
#include "save/SavePropertyAircraft.h"
#include "save/progression/SavePropertyStats.h"
#include "save/progression/SkillDataBase.h"
#include "save/StatsManager.h"
#include "ui/online/OnlineLists.h"

namespace {

constexpr int32_t kPageRows = 10;

// The online room's game mode; 0 without a room.
int32_t OnlineRoomGameMode() { return COrv7UISelectListMember::GetRoomGameMode(); }
// Scroll bar length that thumb size and thumb offset are scaled to.
constexpr int32_t kTrack = 320;

// Stable sort of n items by an integer key.
template <typename T, typename Key>
void StableSortBy(T* pItems, int32_t n, Key key, bool bDescending = false) {
  if (n <= 1) return;
  std::stable_sort(pItems, pItems + n, [&](const T& a, const T& b) {
    return bDescending ? key(a) > key(b) : key(a) < key(b);
  });
}

}  // namespace

// ---- base ----

int32_t COrv7UISelectListBase::GetThumbLength() const {
  // Zero means no thumb is needed, because the list is empty or fits in the window. Otherwise the
  // thumb takes the visible share of the track: 10 rows of 40 items on a track of 320 give 80.
  if (m_nCount <= 0 || m_nRows >= m_nCount) return 0;
  return static_cast<int32_t>(static_cast<int64_t>(m_nRows) * m_nTrackLength / m_nCount);
}

int32_t COrv7UISelectListBase::GetThumbOffset() const {
  if (m_nCount <= 0) return 0;
  // The product is formed in 64 bits so that a large track or top cannot overflow before the
  // division. With top 10 of 40 items and a track of 320 the offset is 80.
  return static_cast<int32_t>(static_cast<int64_t>(m_nTrackLength) * m_nTop / m_nCount);
}

bool COrv7UISelectListBase::HasMoreBelow() const {
  return m_nCount > 0 && static_cast<int64_t>(m_nTop) + m_nRows < m_nCount;
}

int32_t COrv7UISelectListBase::RowIndex(int32_t nRow) const {
  // Row 1 is the item at m_nTop, hence the minus one. Rows past the last item, or above the first,
  // give -1.
  const int64_t n = static_cast<int64_t>(m_nTop) + nRow - 1;
  return n >= 0 && n < m_nCount ? static_cast<int32_t>(n) : -1;
}

// Three results: -1 for a row with no item behind it, 1 for the cursor's row, 0 for any other
// item.
int32_t COrv7UISelectListBase::IsRowSelected(int32_t nRow) const {
  const int32_t n = RowIndex(nRow);
  if (n < 0) return -1;
  return n == m_nCursor ? 1 : 0;
}

// Finds the top index that shows the cursor on the given screen row, without changing the list.
// Cursor 7 on row 3 gives top 5, and RowIndex(3) leads back to 7.
int32_t COrv7UISelectListBase::KeepRow(int32_t nRow) const {
  int64_t nTop = nRow > 0 ? static_cast<int64_t>(m_nCursor) - nRow + 1 : static_cast<int64_t>(m_nCursor) - nRow;
  if (nTop < 0) nTop = 0;
  // A window that would run past the end is pulled back to the last full page: with 12 items and
  // 10 rows, top 5 becomes 2. A list shorter than the window goes negative here, which the next
  // check turns into 0.
  if (m_nCount < m_nRows + nTop) nTop = static_cast<int64_t>(m_nCount) - m_nRows;
  if (nTop < 0) nTop = 0;
  return static_cast<int32_t>(nTop);
}

// Puts the cursor's item on the first row if a full page follows it, else shows the last page.
// With 30 items and 10 rows, cursor 12 gives top 12, but cursor 25 gives top 20. Both cursor and
// count must be final before this is called.
void COrv7UISelectListBase::PlaceTop() {
  int64_t nTop = static_cast<int64_t>(m_nCursor) + m_nRows <= m_nCount ? m_nCursor : static_cast<int64_t>(m_nCount) - m_nRows;
  m_nTop = nTop < 0 ? 0 : static_cast<int32_t>(nTop);
}

void COrv7UISelectListBase::ResetPaging(int32_t nRows, int32_t nTrack) {
  m_nRows = nRows;
  m_nTrackLength = nTrack;
  m_nCount = 0;
  m_nCursor = 0;
  m_nTop = 0;
}

// Moves the cursor one step, up for 0 and down for 1, wrapping at the ends, then shifts the window
// just far enough to show it. The position before the step goes to the two out parameters, so
// callers can work out which screen rows changed. Returns true only for a wrap.
bool COrv7UISelectListBase::StepCursor(int32_t nDirection, int32_t* pOldTop, int32_t* pOldCursor) {
  *pOldTop = m_nTop;
  *pOldCursor = m_nCursor;
  // The flags describe a single step, so those of the previous one are cleared first. Other
  // directions leave them all at 0.
  m_nMovedUp = m_nMovedDown = m_nMovedLeft = m_nMovedRight = m_nScrolled = 0;
  bool bWrap = false;
  if (nDirection == 0) {
    if (--m_nCursor < 0) {
      m_nCursor = m_nCount - 1;
      bWrap = true;
    }
    m_nMovedUp = 1;
  } else if (nDirection == 1) {
    if (++m_nCursor >= m_nCount) {
      m_nCursor = 0;
      bWrap = true;
    }
    m_nMovedDown = 1;
  }
  if (m_nCursor < m_nTop) m_nTop = m_nCursor;
  // Scrolling down puts the cursor on the last row. With 10 rows and top 0, cursor 9 leaves the
  // top at 0 and cursor 10 moves it to 1.
  if (m_nCursor - m_nTop + 1 >= m_nRows) m_nTop = m_nCursor - m_nRows + 1;
  m_nScrolled = m_nTop != *pOldTop ? 1 : 0;
  return bWrap;
}

// Steps the cursor and reports the screen rows it left and entered, with -1 standing for no row to
// report. bMemberForm selects a variant that still reports rows after a wrap and when the cursor
// stayed put.
void COrv7UISelectListBase::MoveFull(int32_t nDirection, bool bMemberForm) {
  int32_t nOldTop, nOldCursor;
  const bool bWrap = StepCursor(nDirection, &nOldTop, &nOldCursor);
  const int32_t nNew = m_nCursor - m_nTop + 1;
  const int32_t nOld = nOldCursor - nOldTop + 1;
  if (bWrap) {
    // A wrap jumps to the other end of the list, so it is not reported as a one-line scroll even
    // if the top changed.
    m_nScrolled = 0;
    m_nPrevRow = bMemberForm ? nOld : -1;
    m_nNewRow = bMemberForm ? nNew : -1;
    return;
  }
  // Equal screen rows mean either that the cursor did not move or that the window scrolled along
  // with it. Going from cursor 9 to 10 with 10 rows stays on row 10, so both rows are -1 and
  // m_nScrolled carries the change.
  if (nNew == nOld) {
    const bool bStill = m_nCursor == nOldCursor;
    m_nPrevRow = bStill ? nNew : -1;
    m_nNewRow = bMemberForm && bStill ? nNew : -1;
  } else {
    m_nPrevRow = nOld;
    m_nNewRow = nNew;
  }
}

// Moves the cursor with wrapping but leaves m_nTop alone, so it suits lists that fit in the
// window. The step flags are not touched either.
void COrv7UISelectListBase::MoveSimple(int32_t nDirection) {
  const int32_t nOld = m_nCursor;
  if (nDirection == 0) m_nCursor = m_nCursor - 1 < 0 ? m_nCount - 1 : m_nCursor - 1;
  else if (nDirection == 1) m_nCursor = m_nCursor + 1 >= m_nCount ? 0 : m_nCursor + 1;
  m_nPrevRow = nOld - m_nTop + 1;
  // In a list of one item the step wraps back to the same item, and -1 says that no new row was
  // entered.
  m_nNewRow = m_nCursor == nOld ? -1 : m_nCursor - m_nTop + 1;
}

// Steps and scrolls without updating m_nPrevRow or m_nNewRow, so those keep the values of an
// earlier move.
void COrv7UISelectListBase::MovePlain(int32_t nDirection) {
  int32_t nOldTop, nOldCursor;
  if (StepCursor(nDirection, &nOldTop, &nOldCursor)) m_nScrolled = 0;
}

// ---- replays ----

bool COrv7UISelectListReplay::AllocateBuffers() {
  CProgramHeap& heap = GetProgramHeap();
  // Each buffer is allocated only if it is absent, so repeated calls keep existing contents and a
  // call after a partial failure retries just the part that failed.
  if (!m_pNames) {
    m_pNames = static_cast<char*>(heap.Alloc(static_cast<size_t>(kNames) * kNameBytes));
    if (m_pNames) std::memset(m_pNames, 0, static_cast<size_t>(kNames) * kNameBytes);
  }
  if (!m_pItems) {
    m_pItems = static_cast<Item*>(heap.Alloc(sizeof(Item) * kNames));
    if (m_pItems) std::memset(m_pItems, 0, sizeof(Item) * kNames);
  }
  return HasBuffers();
}

void COrv7UISelectListReplay::Release() {
  if (m_pNames) GetProgramHeap().Free(m_pNames);
  if (m_pItems) GetProgramHeap().Free(m_pItems);
  // Cleared pointers keep a second Release from freeing twice and let AllocateBuffers start
  // afresh.
  m_pNames = nullptr;
  m_pItems = nullptr;
  m_nRows = kPageRows;
  m_nTop = 0;
  m_nTrackLength = kTrack;
  m_nCount = 0;
}

int32_t COrv7UISelectListReplay::GetListedCount() const {
  const COrv7SaveLoadManager& slm = GetSaveLoadManager();
  // The manager's count describes whichever name buffer it currently points to. Unless that is
  // this list's own buffer, the count says nothing about m_pNames and nothing is listed.
  if (!m_pNames || slm.m_pReplayNames != m_pNames) return 0;
  // The clamp keeps every slot derived from this count inside the kNames entries that were
  // allocated.
  return std::clamp(slm.m_nReplayCount, 0, kNames);
}

const char* COrv7UISelectListReplay::GetItemName(int32_t n) const {
  const Item* p = GetItem(n);
  // Padding rows have state 0 and so have no name. A slot that was wiped by DeleteRow reads as an
  // empty string and also yields null.
  if (!p || !m_pNames || p->nState != 1 || p->nSlot < 0 || p->nSlot >= kNames) return nullptr;
  const char* psz = m_pNames + static_cast<size_t>(p->nSlot) * kNameBytes;
  return psz[0] ? psz : nullptr;
}

// Rebuilds the items from the name buffer. Names that do not parse are skipped, so an item's index
// can differ from its slot: if slot 1 is rejected, slot 2 becomes item 1. That is why each item
// stores its slot.
void COrv7UISelectListReplay::Refresh(int32_t /*nKind*/) {
  m_nRows = kPageRows;
  m_nTop = 0;
  m_nTrackLength = kTrack;
  m_nCount = 0;
  if (!HasBuffers()) return;
  const int32_t nListed = GetListedCount();
  int32_t nSelected = 0;
  for (int32_t i = 0; i < nListed; ++i) {
    char* psz = m_pNames + static_cast<size_t>(i) * kNameBytes;
    // Forces a terminator before the name is parsed and compared as a string.
    psz[kNameBytes - 1] = 0;
    ReplayFileInfo info;
    if (!COrv7SaveLoadManager::ParseReplayName(&info, psz)) continue;
    // m_nCount is the index this entry is about to receive, so the test has to come before the
    // append.
    if (m_pszFindName && std::strncmp(psz, m_pszFindName, kNameBytes - 1) == 0) nSelected = m_nCount;
    m_pItems[m_nCount++] = Item{i, 1};
  }
  while (m_nCount < kPageRows) m_pItems[m_nCount++] = Item{0, 0};
  m_nCursor = nSelected;
  // Runs after the padding, because blank rows are part of m_nCount. A short list therefore counts
  // as a full page and starts at top 0.
  PlaceTop();
}

// Puts the cursor on the named replay, or on item 0 if the name is null or not found, and restores
// a top position supplied by the caller.
void COrv7UISelectListReplay::SelectByName(const char* pszName, int32_t nTop) {
  m_nCursor = 0;
  for (int32_t i = 0; pszName && i < m_nCount; ++i) {
    const char* psz = GetItemName(i);
    if (psz && std::strncmp(psz, pszName, kNameBytes) == 0) {
      m_nCursor = i;
      break;
    }
  }
  m_nTop = nTop < 0 ? 0 : nTop;
}

// Counts real replays only; m_nCount may include blank padding rows.
int32_t COrv7UISelectListReplay::CountValid() const {
  int32_t n = 0;
  for (int32_t i = 0; m_pItems && i < m_nCount; ++i) n += m_pItems[i].nState == 1;
  return n;
}

// Removes an entry from this list's memory; nRow is an item index counted from 0, not a screen
// row. Its name slot is zeroed rather than closed up, because the remaining items still refer to
// their names by slot number.
void COrv7UISelectListReplay::DeleteRow(int32_t nRow) {
  if (!HasBuffers() || !IsIndex(nRow)) return;
  const int32_t nSlot = m_pItems[nRow].nSlot;
  if (nSlot < 0 || nSlot >= GetListedCount()) return;
  std::memset(m_pNames + static_cast<size_t>(nSlot) * kNameBytes, 0, kNameBytes);
  for (int32_t i = nRow; i + 1 < m_nCount; ++i) m_pItems[i] = m_pItems[i + 1];
  m_pItems[m_nCount - 1] = Item{0, 0};
  // A list of one page or less keeps its count, and the blank item just written at the end serves
  // as padding. Longer lists shrink by one below.
  if (m_nCount <= m_nRows) return;
  // Taken before the count and cursor change so the cursor can stay on its screen row. With 12
  // items, cursor 11 and top 2 it is row 10; afterwards cursor 10 and top 1 are again row 10.
  const int32_t nScreenRow = m_nCursor - m_nTop + 1;
  --m_nCount;
  if (m_nCursor >= m_nCount) --m_nCursor;
  m_nTop = KeepRow(nScreenRow);
}

// ---- skill decks ----

void COrv7UISelectListSkillSlot::Refresh(int32_t /*nKind*/) {
  ResetPaging(kPageRows, kTrack);
  for (int32_t i = 0; i < kDecks; ++i) m_anDeck[i] = i;
  m_nCount = kDecks;
  const int32_t nSelected = GetSaveRecord().GetOnline().GetSelectedSkillDeck();
  m_nCursor = IsIndex(nSelected) ? nSelected : 0;
  PlaceTop();
}

void COrv7UISelectListSkillEquip::Fill(int32_t nDeck, int32_t nCursor) {
  ResetPaging(kPageRows, kTrack);
  // The paging was already reset, so an invalid deck number leaves an empty list instead of the
  // previous deck's skills.
  if (nDeck < 0 || nDeck >= COrv7UISelectListSkillSlot::kDecks) return;
  const COrv7SavePropertyOnline& online = GetSaveRecord().GetOnline();
  for (int32_t i = 0; i < kSlots; ++i) m_aItems[i] = Item{online.GetDeckSkill(nDeck, i), 1, 0};
  m_nCount = kSlots;
  m_nCursor = nCursor;
}

// Sets each equipped skill's state to 1 if it applies to this mode, aircraft and weapon, else 0.
// Fill must run first, since it supplies the skills and the count.
void COrv7UISelectListSkillEquip::Evaluate(int32_t nMode, int32_t nAircraftId, int32_t nWeaponCode) {
  if (nMode == 4) {
    // Mode 4 is refined before the check: room game mode 3 turns it into mode 8. Otherwise an
    // aircraft whose parameter 0 is 5 drops its weapon code, which selects the check without a
    // weapon.
    if (OnlineRoomGameMode() == 3) {
      nMode = 8;
    } else if (const ORV::COrv7AircraftInformation* pInfo = ORV::COrv7AircraftInformation::GetInstance()) {
      if (pInfo->GetParam(static_cast<uint32_t>(nAircraftId), 0) == 5) nWeaponCode = -1;
    }
  }
  for (int32_t i = 0; i < m_nCount && i < kSlots; ++i) {
    Item& item = m_aItems[i];
    // An empty position has a negative skill number and keeps the state 1 that Fill gave it.
    if (item.nSkill < 0) continue;
    item.nState = (nWeaponCode < 0 ? COrv7SkillDataBase::IsApplicable(nMode, item.nSkill, nAircraftId)
                                   : COrv7SkillDataBase::IsApplicableWithWeapon(nMode, item.nSkill, nAircraftId,
                                                                                nWeaponCode))
                      ? 1
                      : 0;
  }
}

namespace {

// Packs the skill's properties into one bit each, with mark C above mark B. A team skill that has
// only mark B gives 16 + 2 = 18.
int32_t SkillFlags(int32_t nSkill) {
  return (COrv7SkillDataBase::IsTeamSkill(nSkill) ? 16 : 0) | (COrv7SkillDataBase::GetMarkA(nSkill) ? 8 : 0) |
         (COrv7SkillDataBase::GetMarkC(nSkill) ? 4 : 0) | (COrv7SkillDataBase::GetMarkB(nSkill) ? 2 : 0) |
         (COrv7SkillDataBase::GetMarkD(nSkill) ? 1 : 0);
}

bool IsInDeck(const COrv7SavePropertyOnline& online, int32_t nDeck, int32_t nSkill) {
  for (int32_t i = 0; i < COrv7UISelectListSkillEquip::kSlots; ++i)
    if (online.GetDeckSkill(nDeck, i) == nSkill) return true;
  return false;
}

}  // namespace

// Lists owned skills with state 1, or 3 if they are in the deck, and skills still to be bought
// with state 2. With bKeep the cursor returns to the same skill on the same screen row where
// possible.
void COrv7UISelectListSkillUsable::Fill(int32_t nDeck, bool bKeep) {
  int32_t nKeptRow = 0, nKeptSkill = -1;
  // The old row and skill are saved first, because the code below overwrites the items and clears
  // the count.
  const bool bKept = bKeep && IsIndex(m_nCursor);
  if (bKept) {
    nKeptRow = m_nCursor - m_nTop + 1;
    nKeptSkill = m_aItems[m_nCursor].nSkill;
  }
  m_nRows = kPageRows;
  m_nTrackLength = kTrack;
  m_nCount = 0;
  const COrv7SavePropertyOnline& online = GetSaveRecord().GetOnline();
  COrv7StatsManager& manager = COrv7StatsManager::GetInstance();
  std::vector<int32_t> owned;
  manager.ListOwnedSkills(&owned);
  for (int32_t nSkill : owned) {
    if (m_nCount >= kCapacity) break;
    m_aItems[m_nCount++] = Item{nSkill, IsInDeck(online, nDeck, nSkill) ? 3 : 1, SkillFlags(nSkill)};
  }
  for (int32_t nSkill : manager.m_purchasable) {
    if (m_nCount >= kCapacity) break;
    // The purchasable list can hold skills that are already owned; those were added above and
    // would otherwise appear twice.
    if (online.IsSkillOwned(nSkill)) continue;
    m_aItems[m_nCount++] = Item{nSkill, 2, SkillFlags(nSkill)};
  }
  // Merges owned and purchasable skills into one sequence by skill number. Indexes change here, so
  // the cursor is searched for again by skill.
  StableSortBy(m_aItems, m_nCount, [](const Item& item) { return item.nSkill; });
  m_nCursor = 0;
  m_nTop = 0;
  if (!bKept) return;
  for (int32_t i = 0; i < m_nCount; ++i) {
    if (m_aItems[i].nSkill != nKeptSkill) continue;
    m_nCursor = i;
    break;
  }
  // If the kept skill is no longer listed, the cursor is still 0 and the window starts at the top.
  m_nTop = KeepRow(nKeptRow);
}

// A skill may occupy one position per deck. Putting it where it already sits is allowed; having it
// at another position of the same deck is not.
int32_t COrv7UISelectListSkillUsable::CanPlace(int32_t nRow, int32_t nDeck, int32_t nPosition) const {
  const Item* p = GetItem(nRow);
  if (!p) return 0;
  const COrv7SavePropertyOnline& online = GetSaveRecord().GetOnline();
  if (online.GetDeckSkill(nDeck, nPosition) == p->nSkill) return 1;
  return IsInDeck(online, nDeck, p->nSkill) ? 0 : 1;
}

// Stores the skill in the deck and marks the change on the visible rows: 5 for the skill that was
// displaced, 4 for the one placed. UpdateMarks later settles these into the lasting states. The
// duplicate rule is not checked here, so CanPlace comes first.
void COrv7UISelectListSkillUsable::Place(int32_t nRow, int32_t nDeck, int32_t nPosition) {
  Item* pPlaced = GetItem(nRow);
  if (!pPlaced) return;
  COrv7SavePropertyOnline& online = GetSaveRecord().GetOnline();
  // Read before SetDeckSkill overwrites the position, as it identifies the row to be marked as
  // displaced.
  const int32_t nOld = online.GetDeckSkill(nDeck, nPosition);
  if (nOld == pPlaced->nSkill) return;
  for (int32_t i = m_nTop; i < m_nTop + m_nRows; ++i) {
    Item* p = GetItem(i);
    if (p && p != pPlaced && p->nSkill == nOld) p->nState = 5;
  }
  pPlaced->nState = 4;
  online.SetDeckSkill(nDeck, nPosition, pPlaced->nSkill);
}

void COrv7UISelectListSkillUsable::UpdateMarks(int32_t nSkill) {
  for (int32_t i = m_nTop; i < m_nTop + m_nRows; ++i) {
    Item* p = GetItem(i);
    if (!p) continue;
    // Settles the marks left by Place: a displaced skill becomes plain owned, 1, and a placed one
    // becomes in the deck, 3.
    if (p->nState == 5) p->nState = 1;
    else if (p->nState == 4) p->nState = 3;
  }
  // Needs its own pass after the first, which would otherwise turn the new mark 5 straight back
  // into 1.
  for (int32_t i = m_nTop; i < m_nTop + m_nRows; ++i) {
    Item* p = GetItem(i);
    if (p && p->nSkill == nSkill) {
      p->nState = 5;
      break;
    }
  }
}

int32_t COrv7UISelectListSkillUsable::CanAfford(int32_t nRow) const {
  const Item* p = GetItem(nRow);
  if (!p) return 0;
  return GetStatsRecord().GetSkillPoints() >= COrv7SkillDataBase::GetCost(p->nSkill) ? 1 : 0;
}

int32_t COrv7UISelectListSkillUsable::Buy(int32_t nRow, int32_t nDeck) {
  const Item* p = GetItem(nRow);
  if (!p) return 0;
  // The skill number is used before Fill runs, because p points into the array that Fill rebuilds.
  // The refill happens whatever the result, and the cursor stays with the skill.
  const int32_t nResult = COrv7StatsManager::GetInstance().AcquireSkill(p->nSkill);
  Fill(nDeck, true);
  return nResult;
}

// ---- statistics ----

namespace {

char CategoryLetter(int32_t nCategory) {
  // Categories 3 and 4 share a letter, and a number outside 0 to 6 falls back to the first one.
  static const char kLetters[] = {'f', 'm', 'a', 'h', 'h', 'b', 'g'};
  return kLetters[nCategory >= 0 && nCategory <= 6 ? nCategory : 0];
}

int32_t ClearCounter() { return GetSaveRecord().GetCampaign().m_nClearCount; }

// The list order of a base number's variant 1.
int32_t ListOrderOfBase(const ORV::COrv7AircraftInformation* pInfo, int32_t nBase) {
  return pInfo ? pInfo->GetListOrder(ORV::COrv7AircraftInformation::MakeAircraftId(static_cast<uint32_t>(nBase), 1)) : 0;
}

}  // namespace

// Refuses items once the array is full; the aircraft page uses the result to stop its loop.
bool COrv7UISelectListStats::Add(const SUIStatsItem& item) {
  if (m_nCount < 0 || m_nCount >= kCapacity) return false;
  m_aItems[m_nCount++] = item;
  return true;
}

// An aircraft gets a row only if its base number has a positive count. Unlock type 1 also needs a
// nonzero clear count, type 2 needs ownership, and type 10 is never shown.
bool COrv7UISelectListStats::IsStatsAircraft(int32_t nAircraftId) {
  const ORV::COrv7AircraftInformation* pInfo = ORV::COrv7AircraftInformation::GetInstance();
  if (!pInfo) return false;
  const uint32_t u = static_cast<uint32_t>(nAircraftId);
  const int32_t nBase = static_cast<int32_t>(ORV::COrv7AircraftInformation::GetBaseNumber(u));
  if (GetStatsRecord().GetAircraftCount(nBase) <= 0) return false;
  switch (pInfo->GetUnlockType(u)) {
    case 1: return ClearCounter() != 0;
    case 2: return GetSaveRecord().GetAircraft().IsOwned(nAircraftId);
    case 10: return false;
    default: return true;
  }
}

// Variants of an aircraft share a base number, and rows store that number, so this check limits
// each base to one row.
bool COrv7UISelectListStats::IsAircraftListed(int32_t nAircraftId) const {
  const int32_t nBase = static_cast<int32_t>(ORV::COrv7AircraftInformation::GetBaseNumber(static_cast<uint32_t>(nAircraftId)));
  for (int32_t i = 0; i < m_nCount; ++i)
    if (m_aItems[i].nId == nBase) return true;
  return false;
}

void COrv7UISelectListStats::Refresh(int32_t nPage) {
  ResetPaging(kPageRows, kTrack);
  const COrv7SavePropertyStats& stats = GetStatsRecord();
  auto C = [&](int32_t n) { return stats.GetCounter(n); };
  auto Row = [&](int32_t nLabel, int32_t nValue, int32_t nSecond = 0) { Add(SUIStatsItem{1, nLabel, nValue, nSecond, 0}); };
  switch (nPage) {
    case 1: {
      // Summed in 64 bits and then clamped, so a huge total shows the limit instead of turning
      // negative.
      int64_t nSum = 0;
      for (int32_t n = 1001; n <= 1005; ++n) nSum += C(n);
      Row(100, static_cast<int32_t>(std::clamp<int64_t>(nSum, INT32_MIN, INT32_MAX)));
      for (int32_t n = 0; n < 5; ++n) Row(101 + n, C(1001 + n));
      // Adding as unsigned gives wraparound, where a signed overflow would be undefined.
      Row(106, static_cast<int32_t>(static_cast<uint32_t>(C(2001)) + static_cast<uint32_t>(C(2002))));
      Row(107, C(2001));
      Row(108, C(2002));
      break;
    }
    case 2: {
      const ORV::COrv7AircraftInformation* pInfo = ORV::COrv7AircraftInformation::GetInstance();
      const int32_t nRecords = pInfo ? pInfo->GetCount() : 0;
      for (int32_t i = 0; i < nRecords; ++i) {
        const ORV::SAircraftInfoRecord* r = pInfo->GetRecordAt(i);
        // The check is made per variant, so a base is represented by its first variant that
        // passes, and that variant supplies the category letter.
        if (!r || !IsStatsAircraft(r->nAircraftId)) continue;
        const uint32_t u = static_cast<uint32_t>(r->nAircraftId);
        const int32_t nBase = static_cast<int32_t>(ORV::COrv7AircraftInformation::GetBaseNumber(u));
        if (IsAircraftListed(r->nAircraftId)) continue;
        if (!Add(SUIStatsItem{2, nBase, stats.GetAircraftCount(nBase), stats.GetAircraftValueB(nBase),
                              CategoryLetter(pInfo->GetParam(u, 0))}))
          break;
      }
      // Sorted by the list order of variant 1, whichever variant created the row.
      StableSortBy(m_aItems, m_nCount, [&](const SUIStatsItem& item) { return ListOrderOfBase(pInfo, item.nId); });
      break;
    }
    case 3:
      Row(300, C(3001));
      Row(301, C(3002));
      Row(302, static_cast<int32_t>(static_cast<uint32_t>(C(3003)) + static_cast<uint32_t>(C(3004))));
      Row(303, C(3005));
      Row(304, C(3006));
      Row(305, C(3007));
      break;
    case 4: {
      Row(400, C(4001));
      Row(401, C(4002));
      // The ratio is in thousandths: 3 against 8 gives 375. A divisor of 1 avoids dividing by
      // zero, and the row's second value is then 0 to show that there was nothing to divide by.
      const float fDivisor = C(4002) > 0 ? static_cast<float>(C(4002)) : 1.0f;
      const float fRatio = 1000.0f * static_cast<float>(C(4001)) / fDivisor;
      // Converting a float outside the int32_t range is undefined, so both ends are cut off first.
      // 2147483520 is the largest float below 2^31.
      const int32_t nRatio = fRatio >= 2147483520.0f ? INT32_MAX : fRatio <= -2147483648.0f ? INT32_MIN : static_cast<int32_t>(fRatio);
      Row(402, nRatio, C(4002) > 0 ? 1 : 0);
      for (int32_t n = 0; n < 5; ++n) Row(403 + n, C(4003 + n));
      Row(408, C(4008));
      break;
    }
    case 5: {
      COrv7SavePropertyUnlockList& unlocks = COrv7SavePropertyUnlockList::GetInstance();
      // Brings the unlock list up to date before its levels are read below.
      unlocks.Update();
      for (int32_t n = 1; n <= 158; ++n) Add(SUIStatsItem{3, n, n, unlocks.GetLevel(n) > 0 ? 1 : 0, 0});
      break;
    }
    default: break;
  }
}

// ---- mission results ----

namespace {

// One row of a result page: which label it has, which result value it shows and how its second
// value is found. nIndex and nFormat are interpreted in COrv7UISelectListResultDetail::Refresh.
struct SResultTemplate {
  int32_t nKind;  // 0 blank, 1 heading, 2 value
  int32_t nLabel;
  int32_t nIndex;
  int32_t nFormat;
};

constexpr SResultTemplate H(int32_t nLabel) { return {1, nLabel, 0, 0}; }
constexpr SResultTemplate V(int32_t nLabel, int32_t nIndex, int32_t nFormat) { return {2, nLabel, nIndex, nFormat}; }
constexpr SResultTemplate kBlank = {0, 0, 0, 0};

// Label 117 is written out in full because it is a heading that also carries a value and a format,
// which H would set to 0.
constexpr SResultTemplate kLayout1[] = {H(101),     V(102, 11, 1), V(104, 12, 3), V(128, 13, 1), V(107, 15, 1),
                                        V(108, 16, 1), V(109, 17, 1), V(110, 18, 1), V(111, 19, 1), kBlank,
                                        {1, 117, 30, 4}, kBlank,   H(118),        V(119, 26, 6), V(120, 27, 6),
                                        V(121, 28, 6), V(122, 29, 6)};
constexpr SResultTemplate kLayout2[] = {H(101),     V(103, 11, 1), V(104, 12, 3), V(128, 13, 1), V(107, 15, 1),
                                        V(108, 16, 1), V(109, 17, 1), V(110, 18, 1), V(111, 19, 1), V(112, 14, 1),
                                        kBlank,     {1, 117, 30, 4}, kBlank,     H(118),        V(119, 26, 6),
                                        V(120, 27, 6), V(121, 28, 6), V(122, 29, 6)};
constexpr SResultTemplate kLayout3[] = {H(101), V(104, 12, 3), V(128, 13, 1), V(108, 16, 1), V(109, 17, 1), kBlank,
                                        {1, 117, 30, 5}, kBlank, H(118), V(120, 27, 6), V(122, 29, 6)};
constexpr SResultTemplate kLayout4[] = {H(101), V(105, 13, 1), V(106, 23, 1), V(107, 15, 1), V(110, 18, 1),
                                        V(113, 20, 1), V(115, 21, 1), kBlank, H(123), V(124, 31, 7),
                                        V(125, 32, 1), V(126, 33, 9), kBlank, V(129, 9, 2)};
constexpr SResultTemplate kLayout5[] = {H(101), V(105, 13, 1), V(106, 23, 1), V(113, 20, 1), V(114, 24, 1),
                                        V(115, 21, 1), V(116, 22, 1), kBlank, H(123), V(124, 31, 7),
                                        V(125, 32, 1), V(126, 33, 8)};

bool Contains(std::initializer_list<int32_t> list, int32_t n) {
  return std::find(list.begin(), list.end(), n) != list.end();
}

// Value indices a result type leaves out of layouts 4 and 5.
bool IsLeftOut(int32_t nLayout, int32_t nMissionId, int32_t nIndex) {
  const int32_t nType = ORV::COrv7MissionInformation::GetInstance().GetResultType(nMissionId);
  if (nLayout == 4) {
    switch (nType) {
      case 0: return nIndex == 21;
      case 2: return nIndex == 20;
      case 3: return Contains({18, 20, 21, 23}, nIndex);
      default: return false;
    }
  }
  // In layout 5 this mission has its own rule, which takes precedence over its result type.
  if (nMissionId == 12) return nIndex == 22;
  switch (nType) {
    case 0: return Contains({21, 22}, nIndex);
    case 1: return nIndex == 22;
    case 2: return Contains({20, 22, 24}, nIndex);
    case 3: return Contains({20, 21, 23, 24}, nIndex);
    case 4: return Contains({20, 21, 23, 24, 33}, nIndex);
    default: return false;
  }
}

}  // namespace

// Builds a result page from a fixed template, reading values for the player's own record, or for
// record 0 in layout 5. An unknown layout leaves the list empty.
void COrv7UISelectListResultDetail::Refresh(int32_t nLayout) {
  ResetPaging(18, kTrack);
  const SResultTemplate* pRows = nullptr;
  int32_t nRows = 0;
  switch (nLayout) {
    case 1: pRows = kLayout1; nRows = static_cast<int32_t>(std::size(kLayout1)); break;
    case 2: pRows = kLayout2; nRows = static_cast<int32_t>(std::size(kLayout2)); break;
    case 3: pRows = kLayout3; nRows = static_cast<int32_t>(std::size(kLayout3)); break;
    case 4: pRows = kLayout4; nRows = static_cast<int32_t>(std::size(kLayout4)); break;
    case 5: pRows = kLayout5; nRows = static_cast<int32_t>(std::size(kLayout5)); break;
    default: return;
  }
  const COrv7SavePropertyStats& stats = GetStatsRecord();
  COrv7Property& property = COrv7Property::GetInstance();
  const int32_t nPlayer = nLayout == 5 ? 0 : stats.m_nOwnPlayer;
  const int32_t nPlayMission = property.GetPlayRecord().m_nMissionId;
  const int32_t nResultMission =
      ORV::COrv7MissionInformation::GetInstance().FindMissionInGroup(stats.m_nResultGroup, stats.m_nResultNumber);
  // Layout 4 filters by the mission found from the stored result group and number, the others by
  // the mission in the play record.
  const int32_t nFilterMission = nLayout == 4 ? nResultMission : nPlayMission;
  for (int32_t r = 0; r < nRows && m_nCount < kCapacity; ++r) {
    const SResultTemplate& t = pRows[r];
    // Only value rows are filtered; headings and blanks stay, so the page keeps its sections.
    if ((nLayout == 4 || nLayout == 5) && t.nKind == 2 && IsLeftOut(nLayout, nFilterMission, t.nIndex)) continue;
    auto R = [&](int32_t nIndex) { return stats.GetResultValue(nPlayer, nIndex); };
    int32_t nValue = R(t.nIndex), nSecond = 0;
    switch (t.nFormat) {
      case 2: {
        // Format 2 replaces the player's value with the total over all records, clamped to the
        // 32-bit range.
        int64_t nSum = 0;
        for (int32_t p = 0; p < COrv7SavePropertyStats::kRecords; ++p) nSum += stats.GetResultValue(p, t.nIndex);
        nValue = static_cast<int32_t>(std::clamp<int64_t>(nSum, INT32_MIN, INT32_MAX));
        break;
      }
      case 3: nSecond = R(2); break;
      case 4:
      case 5: nSecond = stats.GetSummaryValue(0); break;
      case 6: nSecond = stats.GetTopPlayer(t.nIndex); break;
      case 7: nSecond = R(34); break;
      case 8:
        // Mission 12 pairs its value with the sequence mode, other missions with the base number
        // of the player's current aircraft.
        nSecond = nPlayMission == 12 ? property.m_nSequenceMode
                                     : static_cast<int32_t>(ORV::COrv7AircraftInformation::GetBaseNumber(
                                           static_cast<uint32_t>(COrv7Property::GetPlayerAircraftId())));
        break;
      case 9:
        // Takes the aircraft stored with the results, unlike format 8, which asks for the player's
        // current one.
        nSecond = static_cast<int32_t>(ORV::COrv7AircraftInformation::GetBaseNumber(
            static_cast<uint32_t>(stats.GetAircraftId(nPlayer))));
        break;
      case 10:
        nValue = stats.GetSummaryValue(t.nIndex);
        nSecond = property.GetMissionLevel();
        break;
      default: break;
    }
    m_aItems[m_nCount++] = SUIResultDetailItem{{t.nKind, t.nLabel, t.nIndex}, t.nFormat, nValue, nSecond};
  }
  // The window is made as tall as the list, so a result page has nothing to scroll.
  m_nRows = m_nCount;
}

// Ranks the records whose slot kind is 1. Order 3 sorts by value 36 with the smallest first;
// orders 1, 2 and 4 sort by the sum of values 30, 25 and 10 with the largest first. Ties stay in
// record order.
void COrv7UISelectListResultRanking::Refresh(int32_t nOrder) {
  ResetPaging(16, kTrack);
  if (nOrder < 1 || nOrder > 4) return;
  const COrv7SavePropertyStats& stats = GetStatsRecord();
  for (int32_t p = 0; p < COrv7SavePropertyStats::kRecords && m_nCount < kCapacity; ++p)
    if (stats.m_anSlotKind[p] == 1) m_aItems[m_nCount++] = SUIResultRankingItem{p, 0};
  // Widened to 64 bits so that the sum of three values cannot overflow.
  auto V = [&](int32_t p, int32_t i) { return static_cast<int64_t>(stats.GetResultValue(p, i)); };
  if (nOrder == 3) {
    StableSortBy(m_aItems, m_nCount, [&](const SUIResultRankingItem& item) { return V(item.nRecord, 36); });
  } else {
    StableSortBy(
        m_aItems, m_nCount,
        [&](const SUIResultRankingItem& item) { return V(item.nRecord, 30) + V(item.nRecord, 25) + V(item.nRecord, 10); },
        true);
  }
}

bool COrv7UISelectListResultRanking::IsOwnPlayer(int32_t nSlot) { return nSlot == GetStatsRecord().m_nOwnPlayer; }

int32_t COrv7UISelectListResultRanking::GetTeam(int32_t nSlot) {
  if (nSlot < 0 || nSlot >= COrv7SavePropertyStats::kRecords) return 0;
  const int32_t nTeam = GetStatsRecord().m_anTeam[nSlot];
  // Stored teams 0 and 1 become 1 and 2, which leaves 0 to mean no team or an invalid slot.
  return nTeam == 0 || nTeam == 1 ? nTeam + 1 : 0;
}

int32_t COrv7UISelectListResultRanking::GetValue35(int32_t nSlot) { return GetStatsRecord().GetResultValue(nSlot, 35); }
int32_t COrv7UISelectListResultRanking::GetValue36(int32_t nSlot) { return GetStatsRecord().GetResultValue(nSlot, 36); }
