// The online record: the online aircraft selection, obtained skills, six named
// skill decks and the selected one, unlocked call signs and five remembered
// screen values; plus the two session-rule sets, which are never saved.
#pragma once
#include <cstdint>

#include "save/Property.h"
#include "save/PropertyBase.h"
#include "save/SettingParamList.h"

// Same layout and operations as the settings list.
class COrv7SessionRuleParamList : public COrv7SettingParamList {};

// Skills, decks and call signs each sit in a fixed array with a count, and only the entries below
// the count are in use. Callers get const pointers into these arrays and change entries through
// the Store, Set and Replace methods, while the selection and the two live rule lists are handed
// out for direct change.
class COrv7SavePropertyOnline : public COrv7SavePropertyBase {
public:
  static constexpr uint32_t kSkillCapacity = 128;
  static constexpr uint32_t kDeckCapacity = 6;
  static constexpr uint32_t kCallSignCapacity = 32;
  static constexpr uint32_t kDeckSlots = 6;
  static constexpr uint32_t kNameSize = 33;
  // Two 4-byte ids and the 60-byte customisation block: 4 + 4 + 60 = 68. The selection's trailing
  // word is not counted.
  static constexpr uint32_t kSelectionSize = 68;
  // The sum is 68 + 4 + 1536 + 4 + 384 + 4 + 4 + 384 + 20. It is built from the capacities, not
  // the current counts, so changing a capacity changes the stored size.
  static constexpr uint32_t kStoredSize = kSelectionSize + 4 + kSkillCapacity * 12 + 4 + kDeckCapacity * 64 + 4 + 4 +
                                          kCallSignCapacity * 12 + 20;  // 2408

  struct Skill {
    int32_t nSkillId;
    int32_t nState;
    int32_t nNewMark;
  };
  struct Deck {
    int32_t nNumber;
    int32_t anSkill[kDeckSlots];
    char szName[kNameSize];
    // Fills the tail explicitly: 4 + 24 + 33 is 61 bytes, and 3 more reach the 64 that the size
    // formula uses per deck.
    uint8_t abPad[3];
  };
  static_assert(sizeof(Deck) == 64, "stored deck");
  struct CallSign {
    int32_t nId;
    int32_t nUnlock;
    int32_t nNewMark;
  };

  // During construction the virtual call resolves to this class's own Reset. The counts are
  // already 0 by then through their member initialisers.
  COrv7SavePropertyOnline() { Reset(); }
  // The value a reset gives a session rule key (0 for keys without one).
  static int32_t GetSessionRuleDefault(int32_t nKey);

  void Reset() override;
  bool Write(void* pBuffer, uint32_t* puOffset) override;
  // Replaces the three lists; a count above its capacity is refused.
  bool Read(const void* pBuffer, uint32_t* puOffset, uint32_t uVersion) override;

  COrv7SavePropertySelectAircraft& GetSelection() { return m_selection; }
  COrv7SessionRuleParamList& GetRules() { return m_rules; }
  COrv7SessionRuleParamList& GetAltRules() { return m_altRules; }
  const COrv7SessionRuleParamList& GetRuleDefaults() const { return m_ruleDefaults; }
  const COrv7SessionRuleParamList& GetAltRuleDefaults() const { return m_altRuleDefaults; }

  const Skill* FindSkill(int32_t nSkillId) const;
  // Takes a position, not a skill id. The result points into the record's own array, so later
  // changes to that entry show through it.
  const Skill* GetSkillAt(uint32_t i) const { return i < m_uSkills ? &m_aSkills[i] : nullptr; }
  uint32_t GetSkillCount() const { return m_uSkills; }
  bool IsSkillStateOne(int32_t nSkillId) const;
  bool IsSkillStateTwo(int32_t nSkillId) const;
  // Owned: state 2.
  bool IsSkillOwned(int32_t nSkillId) const { return IsSkillStateTwo(nSkillId); }
  int32_t GetSkillNewMark(int32_t nSkillId) const;
  void StoreSkill(const Skill& entry);
  void SetSkillState(int32_t nSkillId, int32_t nState);
  void SetSkillNewMark(int32_t nSkillId, int32_t nMark);
  void ReplaceSkillState(int32_t nSkillId, int32_t nState);

  int32_t GetSelectedSkillDeck() const { return m_nSelectedDeck; }
  void SetSelectedSkillDeck(int32_t n);
  const Deck* FindDeck(int32_t nNumber) const;
  const Deck* GetDeckAt(uint32_t i) const { return i < m_uDecks ? &m_aDecks[i] : nullptr; }
  int32_t GetDeckSkill(int32_t nNumber, int32_t nSlot) const;
  void SetDeckSkill(int32_t nNumber, int32_t nSlot, int32_t nSkillId);
  const char* GetDeckName(int32_t nNumber) const;
  void SetDeckName(int32_t nNumber, const char* pszName);

  const CallSign* FindCallSign(int32_t nId) const;
  const CallSign* GetCallSignAt(uint32_t i) const { return i < m_uCallSigns ? &m_aCallSigns[i] : nullptr; }
  bool IsCallSignUnlocked(int32_t nId) const;
  int32_t GetCallSignNewMark(int32_t nId) const;
  void StoreCallSign(const CallSign& entry);
  void SetCallSign(int32_t nId, int32_t nFlag);
  void SetCallSignNewMark(int32_t nId, int32_t nMark);

  // An index past the fifth value reads 0, the same as a stored 0.
  int32_t GetLastChoice(uint32_t i) const { return i < 5 ? m_anLastChoices[i] : 0; }
  void SetLastChoice(uint32_t i, int32_t nValue) {
    if (i < 5) m_anLastChoices[i] = nValue;
  }

private:
  Skill* FindSkillMutable(int32_t nSkillId);
  Deck* FindDeckMutable(int32_t nNumber);
  CallSign* FindCallSignMutable(int32_t nId);

  COrv7SavePropertySelectAircraft m_selection;
  // Each list holds 64 pairs, and kStoredSize has no term for them.
  COrv7SessionRuleParamList m_rules, m_ruleDefaults, m_altRules, m_altRuleDefaults;
  Skill m_aSkills[kSkillCapacity];
  // Must stay at or below kSkillCapacity, because GetSkillAt checks its index against this count
  // alone.
  uint32_t m_uSkills = 0;
  Deck m_aDecks[kDeckCapacity];
  uint32_t m_uDecks = 0;
  int32_t m_nSelectedDeck = 0;
  CallSign m_aCallSigns[kCallSignCapacity];
  uint32_t m_uCallSigns = 0;
  int32_t m_anLastChoices[5] = {};
};
