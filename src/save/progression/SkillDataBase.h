// The skill table: the skill list (item 7 of the common data package: a 12-byte header whose
// third word is the count, then 108-byte entries) and the effect-kind list (item 8: a 12-byte
// header, then 24-byte records indexed by effect kind), with a direct id-to-entry map.
// The tables stay the resource system's; only the map is owned.
#pragma once
#include <cstdint>

class COrv7SkillDataBase {
public:
  static constexpr int32_t kEffects = 5;
  // Ids above this are refused: the id map holds at most kMaxId + 1 entries.
  static constexpr int32_t kMaxId = 4095;
  static constexpr uint32_t kHeaderSize = 12;
  struct Effect {
    int32_t nKind;  // 0: unused slot
    float fOwn;
    float fTeam;
    int32_t nExtra;
  };
  struct Entry {
    int32_t nId;
    int32_t nPrice;
    int32_t nWeaponRequirement;
    uint32_t uCategoryMask;  // bit 0 fighter, 1 multirole, 2 attacker, 3 helicopter
    uint32_t uPlayMask;      // bit 0 campaign, 1 free mission, 2 online versus, 3 online co-op
    int32_t nShared;
    int32_t nCondition;
    Effect aEffect[kEffects];
  };
  static_assert(sizeof(Entry) == 108, "stored skill entry");
  struct EffectKind {
    int32_t nUnused;
    int32_t nMode;  // 1 multiplier (higher better), 2 multiplier (lower better), 3 exclusive, else additive
    float fUpper;
    float fLower;
    int32_t nRelatedA;
    int32_t nRelatedB;
  };
  static_assert(sizeof(EffectKind) == 24, "stored effect kind");

  static COrv7SkillDataBase& GetInstance();
  COrv7SkillDataBase() = default;
  ~COrv7SkillDataBase();
  COrv7SkillDataBase(const COrv7SkillDataBase&) = delete;
  COrv7SkillDataBase& operator=(const COrv7SkillDataBase&) = delete;

  // Nothing when either is null. Replaces what was loaded. A list whose count does not fit its
  // bytes, or a blob not 4-byte aligned, loads as empty (false, with a message); entries with
  // a negative id or one above kMaxId are left out. Later entries of one id win.
  bool Load(const void* pSkills, uint32_t uSkillsSize, const void* pKinds, uint32_t uKindsSize);
  void Unload();

  bool IsValidId(int32_t nId) const;
  const Entry* GetEntry(int32_t nId) const;
  int32_t GetPrice(int32_t nId) const;
  int32_t GetConditionOf(int32_t nId) const;
  bool IsShared(int32_t nId) const;
  bool GetCategoryBit(int32_t nId, int32_t nBit) const;
  // 0 when the requirement is 0, 2 when it is 1, else 1 (the menu icon).
  int32_t GetWeaponRequirementClass(int32_t nId) const;
  int32_t GetCount() const { return m_nCount; }
  int32_t GetLowestId() const { return m_nLowest; }
  int32_t GetHighestId() const { return m_nHighest; }
  // The kind's record, null for a kind the list does not hold (no effect).
  const EffectKind* GetEffectKind(int32_t nKind) const;
  // The menus' test: play mask, level, aircraft category (0..3, -1 unknown) and, for a weapon
  // requirement, the categories of the mission's four special weapons (null: not asked).
  bool IsUsable(uint32_t uPlayMask, int32_t nId, int32_t nLevel, int32_t nAircraftCategory, bool bHelicopter,
                const int32_t* anSpecialWeaponKinds) const;
  bool IsUsableForWeapon(uint32_t uPlayMask, int32_t nId, int32_t nLevel, int32_t nAircraftCategory,
                         bool bHelicopter, int32_t nWeaponKind) const;

  // The callers' names for the running table.
  static bool IsValid(int32_t nSkill) { return GetInstance().IsValidId(nSkill); }
  static bool IsTeamSkill(int32_t nSkill) { return GetInstance().IsShared(nSkill); }
  // The menu icon class: 0 aircraft, 1 weapon, 2 other (2 for an unknown skill).
  static int32_t GetCategory(int32_t nSkill) {
    return IsValid(nSkill) ? GetInstance().GetWeaponRequirementClass(nSkill) : 2;
  }
  static int32_t GetCost(int32_t nSkill) { return GetInstance().GetPrice(nSkill); }
  static int32_t GetCondition(int32_t nSkill) { return GetInstance().GetConditionOf(nSkill); }
  // The value the deck screen shows: the extra value of the skill's first effect.
  static int32_t GetValue(int32_t nKind, int32_t nSkill, int32_t nAircraft, int32_t nLevel = -1);
  static bool GetMarkA(int32_t nSkill) { return GetInstance().GetCategoryBit(nSkill, 0); }
  static bool GetMarkB(int32_t nSkill) { return GetInstance().GetCategoryBit(nSkill, 1); }
  static bool GetMarkC(int32_t nSkill) { return GetInstance().GetCategoryBit(nSkill, 2); }
  static bool GetMarkD(int32_t nSkill) { return GetInstance().GetCategoryBit(nSkill, 3); }
  // Whether a skill applies to a mode and aircraft (and a mission weapon's class); the mode's
  // play mask and the aircraft's category are not known here, so every known skill applies.
  static bool IsApplicable(int32_t /*nMode*/, int32_t nSkill, int32_t /*nAircraftId*/) { return IsValid(nSkill); }
  static bool IsApplicableWithWeapon(int32_t /*nMode*/, int32_t nSkill, int32_t /*nAircraftId*/, int32_t /*nWeapon*/) {
    return IsValid(nSkill);
  }
  // The category of a weapon kind: 2 guns, 3, 5 and 7 missiles, 4 bombs, 6 ECM, 1 any other.
  static int32_t GetWeaponCategory(int32_t nType) {
    switch (nType) {
      case 0: case 1: case 21: return 2;
      case 6: case 7: case 8: case 9: case 10: case 11: case 12: case 13: case 14: case 23: case 25: case 27: return 3;
      case 15: case 17: return 4;
      case 18: case 22: return 5;
      case 19: return 6;
      case 24: return 7;
      default: return 1;
    }
  }

private:
  const Entry* UsableEntry(uint32_t uPlayMask, int32_t nId, int32_t nLevel, int32_t nAircraftCategory) const;
  const Entry* m_pEntries = nullptr;
  int32_t m_nCount = 0;
  const EffectKind* m_pKinds = nullptr;
  int32_t m_nKinds = 0;
  int32_t* m_pnMap = nullptr;
  int32_t m_nHighest = -1;
  int32_t m_nLowest = 0xFFFF;
};
