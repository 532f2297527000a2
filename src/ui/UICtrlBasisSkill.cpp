// The menu basis controller's skill-deck messages: six decks of six slots in the online record,
// the skills that can be put into them, buying skills with points and renaming decks through
// the on-screen keyboard.
#include <cstdio>
#include <cstring>

#include "engine/system/QxTextUtf.h"
#include "online/NetGame.h"
#include "save/OnScreenKeyboard.h"
#include "save/SaveLoadManager.h"
#include "save/SaveProperty.h"
#include "save/progression/SavePropertyStats.h"
#include "save/progression/SkillDataBase.h"
#include "save/StatsManager.h"
#include "ui/UICtrlBasis.h"
#include "ui/UIManager.h"

namespace {

constexpr int32_t kSaveSystemData = 2;
// Room for 32 UTF-16 units and the terminating zero.
constexpr int32_t kDeckNameUnits = 33;

// Gives the category as the short text the movie receives; a category other than 0 and 1 becomes
// "etc".
const char* CategoryText(int32_t nSkill) {
  switch (COrv7SkillDataBase::GetCategory(nSkill)) {
    case 0: return "ac";
    case 1: return "wp";
    default: return "etc";
  }
}

// One range check serves both numbers, since decks and slots both run from 0 to 5.
bool IsDeckOrSlot(int32_t n) { return n >= 0 && n <= 5; }

}  // namespace

bool COrv7UICtrlBasis::OnSkill(COrv7UIMovie* pMovie, int32_t nMessageId, SUIMovieValue* pAnswer, int32_t nArgs,
                               const SUIMovieValue* pArgs) {
  auto A = [&](int32_t n) { return n < nArgs ? pArgs[n].AsInt() : 0; };
  auto Answer = [&](int32_t n) {
    if (pAnswer) pAnswer->nValue = n;
  };
  COrv7UIManager& ui = m_pOwner ? *m_pOwner : COrv7UIManager::GetInstance();
  COrv7SavePropertyOnline& online = GetSaveRecord().GetOnline();
  COrv7SavePropertyStats& stats = GetStatsRecord();
  char szVars[kVariableBytes];
  // Sends whatever szVars holds at that moment, so a case has to format its text before calling
  // this.
  auto Reply = [&]() {
    if (pMovie) ui.SetMovieVariables(pMovie->uHandle, szVars);
  };
  auto Undefined = [&]() {
    std::snprintf(szVars, sizeof(szVars), "larg0=undefined");
    Reply();
  };
  // Deck a0 and index a1 checked for the messages that take both.
  auto DeckAndIndex = [&]() { return IsDeckOrSlot(A(0)) && IsDeckOrSlot(A(1)); };
  // Taken before the message acts, so 7026 tests what was selected before the purchase and not
  // after it.
  COrv7UISelectListSkillUsable::Item* pSelected = m_skillUsableList.GetSelected();
  switch (nMessageId) {
    case 7000: m_skillSlotList.Refresh(0); return true;
    case 7001: Answer(m_skillSlotList.m_nCount); return true;
    case 7002: Answer(m_skillSlotList.m_nCursor); return true;
    case 7003: {
      const int32_t nDeck = m_skillSlotList.GetDeck(A(0));
      if (nDeck < 0) {
        Undefined();
        return true;
      }
      const char* pszName = online.GetDeckName(nDeck);
      char szName[COrv7SavePropertyOnline::kNameSize];
      // An unnamed deck is sent as a single space, so larg1 is never empty.
      std::snprintf(szName, sizeof(szName), "%s", pszName && pszName[0] ? pszName : " ");
      std::snprintf(szVars, sizeof(szVars), "larg0=%d&larg1=%s&larg2=%d", nDeck, szName, 0);
      Reply();
      return true;
    }
    case 7004: {
      const int32_t nDeck = m_skillSlotList.GetDeck(A(0));
      Answer(nDeck < 0 ? 0 : nDeck);
      return true;
    }
    case 7005: online.SetSelectedSkillDeck(A(0)); return true;
    case 7006: Answer(online.GetSelectedSkillDeck()); return true;
    case 7007: {
      char16_t szTitle[256] = {};
      ui.GetText("T07000_000", szTitle, sizeof(szTitle));
      char16_t szName[kDeckNameUnits] = {};
      const char* pszName = online.GetDeckName(A(0));
      if (pszName)
        QxTextUtf8ToUtf16(szName, sizeof(szName), pszName, strnlen(pszName, COrv7SavePropertyOnline::kNameSize));
      // The last unit is forced to zero, so the keyboard gets a terminated text however long the
      // stored name is.
      szName[kDeckNameUnits - 1] = 0;
      // Stored names carry code 1 where the player typed '&' (see 7008), and it is turned back
      // here for editing.
      for (char16_t& c : szName)
        if (c == 1) c = u'&';
      ui.KeepActive(3);
      Answer(COrv7OnScreenKeyboard::GetInstance().Open(15, szTitle, szName, 0, 0x60001));
      return true;
    }
    case 7008: {
      COrv7OnScreenKeyboard& keyboard = COrv7OnScreenKeyboard::GetInstance();
      // The movie gets the keyboard's result in every case, but a name is taken over only when the
      // result is above 0.
      const int32_t nResult = keyboard.GetResult();
      Answer(nResult);
      if (nResult <= 0) return true;
      char16_t szText[kDeckNameUnits] = {};
      const char16_t* pText = keyboard.GetText();
      size_t n = 0;
      // Copies at most 32 units, so the last of the 33 keeps the zero from its initialiser and the
      // text stays terminated.
      while (n < 32 && n < COrv7OnScreenKeyboard::kTextUnits && pText[n]) {
        szText[n] = pText[n];
        ++n;
      }
      // Starts as true, so an empty text counts as blank just like one made only of spaces. In
      // both cases the deck keeps its old name and nothing is saved.
      bool bBlank = true;
      for (size_t i = 0; i < n; ++i) bBlank = bBlank && szText[i] == u' ';
      if (bBlank) return true;
      for (size_t i = 0; i < n; ++i) {
        // '&' and '=' separate the variables in texts such as "larg0=1&larg1=name", so a name
        // holding them would split the reply of 7003. Codes 1 and 2 stand in for them in the
        // record.
        if (szText[i] == u'&') szText[i] = 1;
        else if (szText[i] == u'=') szText[i] = 2;
      }
      char szName[COrv7SavePropertyOnline::kNameSize] = {};
      QxTextUtf16ToUtf8(szName, sizeof(szName), szText, n * sizeof(char16_t));
      // Ends the name even when the conversion has filled the whole buffer.
      szName[sizeof(szName) - 1] = 0;
      // The deck number has to come with this message again, as 7007 does not keep the one it was
      // opened for. The save is requested after the record has changed, so that it includes the
      // new name.
      online.SetDeckName(A(0), szName);
      GetSaveLoadManager().Request(kSaveSystemData);
      return true;
    }
    case 7010:
      if (!IsDeckOrSlot(A(0))) {
        Answer(-1);
        return true;
      }
      m_skillEquipList.Refresh(A(0));
      return true;
    case 7011: Answer(m_skillEquipList.m_nCount); return true;
    case 7012: Answer(m_skillEquipList.m_nCursor); return true;
    case 7013: {
      const COrv7UISelectListSkillEquip::Item* p = m_skillEquipList.GetItem(A(0));
      // A negative skill marks an empty slot; 7018 writes -1 to clear one. Empty slots and missing
      // rows get the same reply.
      if (!p || p->nSkill < 0) {
        Undefined();
        return true;
      }
      std::snprintf(szVars, sizeof(szVars), "larg0=%d&larg1=%d&larg2=%s", p->nSkill, p->nValue,
                    CategoryText(p->nSkill));
      Reply();
      return true;
    }
    case 7014: {
      int32_t nKind = A(0), nLevel = A(2);
      // Kind 4 is the battle's own kind once the lobby starts the battle (state 3); the aircraft
      // table names no aircraft class, so no aircraft is of class 5 and kind 4 keeps its level
      // otherwise.
      if (nKind == 4 && COrv7NetGame::GetState().nLobbyStep == 3) nKind = 8;
      // Recomputes the values that 7013 later sends, for filled slots only. A negative level picks
      // the lookup without a level, while a missing third argument reads as 0 and asks for level
      // 0.
      for (int32_t i = 0; i < m_skillEquipList.m_nCount; ++i) {
        COrv7UISelectListSkillEquip::Item& item = m_skillEquipList.m_aItems[i];
        if (item.nSkill < 0) continue;
        item.nValue = nLevel < 0 ? COrv7SkillDataBase::GetValue(nKind, item.nSkill, A(1))
                                 : COrv7SkillDataBase::GetValue(nKind, item.nSkill, A(1), nLevel);
      }
      return true;
    }
    case 7015:
      m_skillEquipList.MoveCursor(A(0));
      Answer(m_skillEquipList.m_nCursor);
      return true;
    case 7016:
      if (!DeckAndIndex()) {
        Answer(-1);
        return true;
      }
      m_skillEquipList.Refresh(A(0));
      // The cursor is set after the refresh and only if the index exists in the refreshed list;
      // otherwise it stays where Refresh left it.
      if (m_skillEquipList.IsIndex(A(1))) m_skillEquipList.m_nCursor = A(1);
      return true;
    case 7017: {
      // Looks at the first slot only, so a team skill in another slot does not count here.
      const COrv7UISelectListSkillEquip::Item* p = m_skillEquipList.GetItem(0);
      Answer(p && p->nSkill >= 0 && COrv7SkillDataBase::IsTeamSkill(p->nSkill) ? 1 : 0);
      return true;
    }
    case 7018: {
      if (!DeckAndIndex()) {
        Answer(-1);
        return true;
      }
      // The skill comes from the equip list and not from deck A(0) in the record, so the list must
      // already show that deck, through 7010 or 7016. An empty slot changes nothing.
      const COrv7UISelectListSkillEquip::Item* p = m_skillEquipList.GetItem(A(1));
      if (!p || p->nSkill < 0) return true;
      const int32_t nRemoved = p->nSkill;
      m_skillUsableList.UpdateMarks(nRemoved);
      // -1 empties the slot in the record. The refresh has to follow it, or the list would go on
      // showing the removed skill.
      online.SetDeckSkill(A(0), A(1), -1);
      m_skillEquipList.Refresh(A(0));
      m_skillEquipList.m_nCursor = A(1);
      return true;
    }
    case 7020: m_skillUsableList.Fill(A(0), A(1) == 1); return true;
    case 7021: Answer(m_skillUsableList.m_nCount); return true;
    // Answers the cursor's row on screen, counted from 1: cursor 12 with top row 10 gives 3.
    case 7022: Answer(m_skillUsableList.m_nCursor - m_skillUsableList.m_nTop + 1); return true;
    case 7023: {
      COrv7UISelectListSkillUsable::Item* p = m_skillUsableList.GetItem(m_skillUsableList.RowIndex(A(0)));
      if (!p) {
        Undefined();
        return true;
      }
      const int32_t nCost = COrv7SkillDataBase::GetCost(p->nSkill);
      // Only state 2 is checked against the points: a cost of 500 with 300 points sends 0, while
      // another state sends 1 whatever the cost.
      const int32_t nBuyable = p->nState == 2 && stats.GetSkillPoints() < nCost ? 0 : 1;
      std::snprintf(szVars, sizeof(szVars), "larg0=%d&larg1=%d&larg2=%s&larg3=%d&larg4=%d&larg5=%d&larg6=%d",
                    p->nSkill, p->nState, CategoryText(p->nSkill), nCost, p->nFlags,
                    online.GetSkillNewMark(p->nSkill), nBuyable);
      Reply();
      return true;
    }
    case 7024: m_skillUsableList.MoveCursor(A(0)); return true;
    case 7025:
      std::snprintf(szVars, sizeof(szVars), "larg0=%d&larg1=%d&larg2=%d", m_skillUsableList.m_nCursor,
                    m_skillUsableList.m_nTop, m_skillUsableList.m_nCount);
      Reply();
      return true;
    case 7026: {
      const int32_t nBought = m_skillUsableList.Buy(m_skillUsableList.m_nCursor, A(0));
      // When nothing was selected before the purchase, the list is filled again for the same
      // argument.
      if (!pSelected) m_skillUsableList.Fill(A(0), true);
      Answer(nBought == 1 ? 1 : 0);
      return true;
    }
    case 7027: {
      if (!DeckAndIndex()) {
        Answer(-1);
        return true;
      }
      m_skillUsableList.Place(m_skillUsableList.m_nCursor, A(0), A(1));
      return true;
    }
    case 7028:
      Answer(m_skillUsableList.CanAfford(m_skillUsableList.m_nCursor));
      return true;
    case 7029: {
      // -1 reports a deck or slot outside 0 to 5, which keeps it apart from the plain no (0)
      // below.
      if (!DeckAndIndex()) {
        Answer(-1);
        return true;
      }
      if (!pSelected) {
        Answer(0);
        return true;
      }
      // Finds the first slot of the deck that already holds the selected skill. The answer is 1
      // when there is none or when it is the very slot asked about. With the skill in slot 2,
      // asking for slot 2 gives 1 and asking for slot 4 gives 0, which keeps a skill from standing
      // in a deck twice.
      int32_t nAt = -1;
      for (int32_t i = 0; i < 6 && nAt < 0; ++i)
        if (online.GetDeckSkill(A(0), i) == pSelected->nSkill) nAt = i;
      Answer(nAt < 0 || nAt == A(1) ? 1 : 0);
      return true;
    }
    case 7030: Answer(stats.GetSkillPoints()); return true;
    case 7031: online.SetSkillNewMark(A(0), 0); return true;
    default: return false;
  }
}
