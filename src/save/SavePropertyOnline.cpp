/*
 * Keeps the player's online choices: an aircraft selection, skills, skill decks, call signs and
 * last choices, plus two tables of session rules. The rule tables are filled by Reset and are
 * neither written nor read, so they do not travel with the save. Skills, decks and call signs sit
 * in fixed arrays with a count, and lookups stop at that count. Decks refer to skills by id, with
 * -1 for an empty slot, so taking a skill away also means clearing it from the decks. Write and
 * Read must keep the same field order.
 */
#include "save/SavePropertyOnline.h"

#include <cstdio>
#include <cstring>

namespace {

// Reset enters just these keys, so a key given a value in RuleDefault also has to be listed here
// to reach the table.
constexpr int32_t kRuleKeys[] = {1,   2,   3,   4,   6,   8,   9,   10,  11,  12,  13,  14,  15,  16,
                                 30,  31,  101, 102, 103, 104, 106, 108, 109, 110, 111, 112, 113, 115,
                                 116, 130, 131, 201, 202, 203, 204, 206, 208, 209, 210, 211, 212, 213,
                                 216, 220, 221, 222, 230, 231, 301, 303, 304, 312, 313, 316, 331};
static_assert(sizeof(kRuleKeys) / sizeof(kRuleKeys[0]) == 55, "session rule keys");
// Each of these keys is also in kRuleKeys, but here Reset gives them all -1 in place of their
// default.
constexpr int32_t kAltRuleKeys[] = {1,   2,   12,  13,  30,  31,  101, 102, 112, 113, 130, 131, 201,
                                    202, 212, 213, 220, 221, 222, 230, 231, 301, 312, 313, 331};

// A key without a case gives 0, so the result does not tell an unknown key from one whose default
// is 0.
int32_t RuleDefault(int32_t nKey) {
  switch (nKey) {
    case 2: case 102: case 202: case 222: return 10;
    case 3: case 103: case 203: return 16;
    case 6: case 106: case 206: return 1;
    case 12: case 14: case 112: case 212: case 312: return 1;
    case 221: return 1000;
    case 303: return 3;
    default: return 0;
  }
}

// The deck number stays 0 like that of a real first deck. That causes no mix-up, because
// FindDeckMutable never looks behind m_uDecks.
COrv7SavePropertyOnline::Deck FillerDeck() {
  COrv7SavePropertyOnline::Deck d = {};
  for (int32_t& n : d.anSkill) n = -1;
  return d;
}

}  // namespace

int32_t COrv7SavePropertyOnline::GetSessionRuleDefault(int32_t nKey) { return RuleDefault(nKey); }

void COrv7SavePropertyOnline::Reset() {
  m_selection.Reset();
  m_ruleDefaults.Clear();
  for (int32_t nKey : kRuleKeys) m_ruleDefaults.SetValue(nKey, RuleDefault(nKey));
  // The defaults table is kept beside the working copy, so changing m_rules leaves the defaults
  // intact.
  m_ruleDefaults.CopyTo(m_rules);
  m_altRuleDefaults.Clear();
  for (int32_t nKey : kAltRuleKeys) m_altRuleDefaults.SetValue(nKey, -1);
  m_altRuleDefaults.CopyTo(m_altRules);

  std::memset(m_aSkills, 0, sizeof(m_aSkills));
  // Skill 0 is the one entry at the start, and the first slot of each deck below refers to it.
  m_aSkills[0] = Skill{0, 2, 0};
  m_uSkills = 1;
  for (uint32_t i = 0; i < kDeckCapacity; ++i) {
    m_aDecks[i] = FillerDeck();
    // Deck numbers count from 0 but names from 1: deck 0 is called "0001".
    m_aDecks[i].nNumber = static_cast<int32_t>(i);
    m_aDecks[i].anSkill[0] = 0;
    std::snprintf(m_aDecks[i].szName, kNameSize, "000%d", static_cast<int>(i + 1));
  }
  m_uDecks = kDeckCapacity;
  m_nSelectedDeck = 0;
  std::memset(m_aCallSigns, 0, sizeof(m_aCallSigns));
  // Call signs 0 to 3 start unlocked and without a new mark.
  for (int32_t i = 0; i < 4; ++i) m_aCallSigns[i] = CallSign{i, 1, 0};
  m_uCallSigns = 4;
  std::memset(m_anLastChoices, 0, sizeof(m_anLastChoices));
}

bool COrv7SavePropertyOnline::Write(void* pBuffer, uint32_t* puOffset) {
  WriteU32(pBuffer, puOffset, static_cast<uint32_t>(m_selection.m_nAircraftId));
  WriteU32(pBuffer, puOffset, static_cast<uint32_t>(m_selection.m_nArmsId));
  WriteBytes(pBuffer, puOffset, m_selection.m_abCustomize, sizeof(m_selection.m_abCustomize));
  WriteU32(pBuffer, puOffset, m_uSkills);
  WriteBytes(pBuffer, puOffset, m_aSkills, sizeof(m_aSkills));
  WriteU32(pBuffer, puOffset, m_uDecks);
  WriteBytes(pBuffer, puOffset, m_aDecks, sizeof(Deck) * m_uDecks);
  // Unused deck slots are written as fillers with -1 skills and not as zeros, since 0 is a real
  // skill id. The loop also keeps the stored size the same for any deck count.
  const Deck filler = FillerDeck();
  for (uint32_t i = m_uDecks; i < kDeckCapacity; ++i) WriteBytes(pBuffer, puOffset, &filler, sizeof(filler));
  WriteU32(pBuffer, puOffset, static_cast<uint32_t>(m_nSelectedDeck));
  WriteU32(pBuffer, puOffset, m_uCallSigns);
  WriteBytes(pBuffer, puOffset, m_aCallSigns, sizeof(m_aCallSigns));
  WriteBytes(pBuffer, puOffset, m_anLastChoices, sizeof(m_anLastChoices));
  return true;
}

// Fields are replaced as they are read, so a refused count leaves the earlier ones already
// changed: a bad deck count comes after the selection and skills have been taken over. The caller
// must discard the object when this returns false.
bool COrv7SavePropertyOnline::Read(const void* pBuffer, uint32_t* puOffset, uint32_t) {
  if (pBuffer == nullptr) {
    *puOffset += kStoredSize;
    return true;
  }
  m_selection.m_nAircraftId = static_cast<int32_t>(ReadU32(pBuffer, puOffset));
  m_selection.m_nArmsId = static_cast<int32_t>(ReadU32(pBuffer, puOffset));
  ReadBytes(m_selection.m_abCustomize, sizeof(m_selection.m_abCustomize), pBuffer, puOffset);
  const uint32_t uSkills = ReadU32(pBuffer, puOffset);
  // The check has to come before the memset, where a larger count would wrap the subtraction and
  // point behind the array.
  if (uSkills > kSkillCapacity) return false;
  ReadBytes(m_aSkills, sizeof(m_aSkills), pBuffer, puOffset);
  std::memset(m_aSkills + uSkills, 0, (kSkillCapacity - uSkills) * sizeof(Skill));
  m_uSkills = uSkills;
  const uint32_t uDecks = ReadU32(pBuffer, puOffset);
  if (uDecks > kDeckCapacity) return false;
  ReadBytes(m_aDecks, sizeof(m_aDecks), pBuffer, puOffset);
  for (uint32_t i = 0; i < kDeckCapacity; ++i) {
    // Whatever was stored behind the count is replaced, so the array matches what Write puts out
    // for those slots.
    if (i >= uDecks) m_aDecks[i] = FillerDeck();
    m_aDecks[i].szName[kNameSize - 1] = 0;  // a stored name always ends
    // The padding is part of the bytes Write copies, so clearing it keeps stray stored values from
    // being saved again.
    std::memset(m_aDecks[i].abPad, 0, sizeof(m_aDecks[i].abPad));
  }
  m_uDecks = uDecks;
  m_nSelectedDeck = static_cast<int32_t>(ReadU32(pBuffer, puOffset));
  const uint32_t uCallSigns = ReadU32(pBuffer, puOffset);
  if (uCallSigns > kCallSignCapacity) return false;
  ReadBytes(m_aCallSigns, sizeof(m_aCallSigns), pBuffer, puOffset);
  std::memset(m_aCallSigns + uCallSigns, 0, (kCallSignCapacity - uCallSigns) * sizeof(CallSign));
  m_uCallSigns = uCallSigns;
  ReadBytes(m_anLastChoices, sizeof(m_anLastChoices), pBuffer, puOffset);
  return true;
}

COrv7SavePropertyOnline::Skill* COrv7SavePropertyOnline::FindSkillMutable(int32_t nSkillId) {
  for (uint32_t i = 0; i < m_uSkills; ++i)
    if (m_aSkills[i].nSkillId == nSkillId) return &m_aSkills[i];
  return nullptr;
}

const COrv7SavePropertyOnline::Skill* COrv7SavePropertyOnline::FindSkill(int32_t nSkillId) const {
  return const_cast<COrv7SavePropertyOnline*>(this)->FindSkillMutable(nSkillId);
}

// An unknown skill is in neither state, so a false here does not mean that IsSkillStateTwo is
// true.
bool COrv7SavePropertyOnline::IsSkillStateOne(int32_t nSkillId) const {
  const Skill* p = FindSkill(nSkillId);
  return p != nullptr && p->nState == 1;
}

bool COrv7SavePropertyOnline::IsSkillStateTwo(int32_t nSkillId) const {
  const Skill* p = FindSkill(nSkillId);
  return p != nullptr && p->nState == 2;
}

int32_t COrv7SavePropertyOnline::GetSkillNewMark(int32_t nSkillId) const {
  const Skill* p = FindSkill(nSkillId);
  return p != nullptr ? p->nNewMark : 0;
}

// The entry is updated in place or appended; a new skill is dropped when the list is full.
void COrv7SavePropertyOnline::StoreSkill(const Skill& entry) {
  if (Skill* p = FindSkillMutable(entry.nSkillId)) {
    p->nState = entry.nState;
    p->nNewMark = entry.nNewMark;
  } else if (m_uSkills < kSkillCapacity) {
    m_aSkills[m_uSkills++] = entry;
  }
}

// Passing 0 as the mark means any change of state also clears the new mark.
void COrv7SavePropertyOnline::SetSkillState(int32_t nSkillId, int32_t nState) { StoreSkill(Skill{nSkillId, nState, 0}); }

void COrv7SavePropertyOnline::SetSkillNewMark(int32_t nSkillId, int32_t nMark) {
  if (Skill* p = FindSkillMutable(nSkillId)) p->nNewMark = nMark;
}

// Gives a known skill a new state and takes it out of decks 0 to 5; an unknown skill changes
// nothing. With skill 7, a deck starting 0, 7, 3 becomes 0, -1, 3, so the other skills keep their
// slots.
void COrv7SavePropertyOnline::ReplaceSkillState(int32_t nSkillId, int32_t nState) {
  if (FindSkill(nSkillId) == nullptr) return;
  StoreSkill(Skill{nSkillId, nState, 0});
  for (int32_t nDeck = 0; nDeck < 6; ++nDeck)
    if (Deck* d = FindDeckMutable(nDeck))
      for (int32_t& n : d->anSkill)
        if (n == nSkillId) n = -1;
}

// A number outside 0 to 5 is ignored and the previous choice stays.
void COrv7SavePropertyOnline::SetSelectedSkillDeck(int32_t n) {
  if (n >= 0 && n <= 5) m_nSelectedDeck = n;
}

COrv7SavePropertyOnline::Deck* COrv7SavePropertyOnline::FindDeckMutable(int32_t nNumber) {
  for (uint32_t i = 0; i < m_uDecks; ++i)
    if (m_aDecks[i].nNumber == nNumber) return &m_aDecks[i];
  return nullptr;
}

const COrv7SavePropertyOnline::Deck* COrv7SavePropertyOnline::FindDeck(int32_t nNumber) const {
  return const_cast<COrv7SavePropertyOnline*>(this)->FindDeckMutable(nNumber);
}

// A missing deck, a slot outside 0 to 5 and an empty slot all give -1.
int32_t COrv7SavePropertyOnline::GetDeckSkill(int32_t nNumber, int32_t nSlot) const {
  const Deck* d = FindDeck(nNumber);
  return d != nullptr && nSlot >= 0 && nSlot <= 5 ? d->anSkill[nSlot] : -1;
}

void COrv7SavePropertyOnline::SetDeckSkill(int32_t nNumber, int32_t nSlot, int32_t nSkillId) {
  Deck* d = FindDeckMutable(nNumber);
  if (d != nullptr && nSlot >= 0 && nSlot <= 5) d->anSkill[nSlot] = nSkillId;
}

// The pointer leads into the record itself, so its text changes with a later SetDeckName, Reset or
// Read.
const char* COrv7SavePropertyOnline::GetDeckName(int32_t nNumber) const {
  const Deck* d = FindDeck(nNumber);
  return d != nullptr ? d->szName : nullptr;
}

void COrv7SavePropertyOnline::SetDeckName(int32_t nNumber, const char* pszName) {
  // A null name empties the field, and a long one is cut to kNameSize - 1 characters. The source
  // must not be the pointer GetDeckName gave for the same deck, because snprintf does not allow
  // overlapping buffers.
  if (Deck* d = FindDeckMutable(nNumber)) std::snprintf(d->szName, kNameSize, "%s", pszName != nullptr ? pszName : "");
}

COrv7SavePropertyOnline::CallSign* COrv7SavePropertyOnline::FindCallSignMutable(int32_t nId) {
  for (uint32_t i = 0; i < m_uCallSigns; ++i)
    if (m_aCallSigns[i].nId == nId) return &m_aCallSigns[i];
  return nullptr;
}

const COrv7SavePropertyOnline::CallSign* COrv7SavePropertyOnline::FindCallSign(int32_t nId) const {
  return const_cast<COrv7SavePropertyOnline*>(this)->FindCallSignMutable(nId);
}

bool COrv7SavePropertyOnline::IsCallSignUnlocked(int32_t nId) const {
  const CallSign* p = FindCallSign(nId);
  // Only a flag above 0 counts, so a negative one reads as locked.
  return p != nullptr && p->nUnlock > 0;
}

int32_t COrv7SavePropertyOnline::GetCallSignNewMark(int32_t nId) const {
  const CallSign* p = FindCallSign(nId);
  return p != nullptr ? p->nNewMark : 0;
}

void COrv7SavePropertyOnline::StoreCallSign(const CallSign& entry) {
  if (CallSign* p = FindCallSignMutable(entry.nId)) {
    p->nUnlock = entry.nUnlock;
    p->nNewMark = entry.nNewMark;
  } else if (m_uCallSigns < kCallSignCapacity) {
    m_aCallSigns[m_uCallSigns++] = entry;
  }
}

// Unlike SetSkillState, this keeps the new mark of a known call sign; StoreCallSign replaces both
// values.
void COrv7SavePropertyOnline::SetCallSign(int32_t nId, int32_t nFlag) {
  if (CallSign* p = FindCallSignMutable(nId)) {
    p->nUnlock = nFlag;
  } else if (m_uCallSigns < kCallSignCapacity) {
    m_aCallSigns[m_uCallSigns++] = CallSign{nId, nFlag, 0};
  }
}

// A mark for an unknown call sign is ignored, so the entry has to be stored first.
void COrv7SavePropertyOnline::SetCallSignNewMark(int32_t nId, int32_t nMark) {
  if (CallSign* p = FindCallSignMutable(nId)) p->nNewMark = nMark;
}
