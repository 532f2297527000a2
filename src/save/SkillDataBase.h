// The skill database's id checks, categories, costs and weapon categories. Least form: the skill
// tables are not loaded; only an installed list of records is known.
#pragma once
#include <cstdint>

class COrv7SkillDataBase {
public:
  // One skill as the menus read it; tests and, later, the table loader install a list.
  struct Record {
    int32_t nId;
    int32_t nCategory;  // 0 aircraft, 1 weapon, 2 other
    int32_t nCost;      // skill points
    int32_t bTeam;      // applies to teammates
    int32_t nValue;     // the value the deck screen shows
    int32_t nMarks = 0;  // bits 0..3: marks A, B, C, D
  };
  // The list stays the caller's; null (or 0 records) goes back to none.
  static void SetRecords(const Record* pRecords, uint32_t uCount);
  static const Record* Find(int32_t nSkill);
  static bool IsValid(int32_t nSkill) { return Find(nSkill) != nullptr; }
  static bool IsTeamSkill(int32_t nSkill) {
    const Record* p = Find(nSkill);
    return p && p->bTeam != 0;
  }
  // 2 (other) for an unknown skill.
  static int32_t GetCategory(int32_t nSkill) {
    const Record* p = Find(nSkill);
    return p ? p->nCategory : 2;
  }
  static int32_t GetCost(int32_t nSkill) {
    const Record* p = Find(nSkill);
    return p ? p->nCost : 0;
  }
  // The value of a skill for a kind and aircraft (and level, -1 for none); the kinds' tables
  // are not loaded, so every kind reads the record's own value.
  static int32_t GetValue(int32_t /*nKind*/, int32_t nSkill, int32_t /*nAircraft*/, int32_t /*nLevel*/ = -1) {
    const Record* p = Find(nSkill);
    return p ? p->nValue : 0;
  }
  static bool GetMarkA(int32_t nSkill) { return Mark(nSkill, 0); }
  static bool GetMarkB(int32_t nSkill) { return Mark(nSkill, 1); }
  static bool GetMarkC(int32_t nSkill) { return Mark(nSkill, 2); }
  static bool GetMarkD(int32_t nSkill) { return Mark(nSkill, 3); }
  // Whether a skill applies to a mode and aircraft (and a mission weapon's class); the
  // applicability tables are not loaded, so every known skill applies.
  static bool IsApplicable(int32_t /*nMode*/, int32_t nSkill, int32_t /*nAircraftId*/) { return IsValid(nSkill); }
  static bool IsApplicableWithWeapon(int32_t /*nMode*/, int32_t nSkill, int32_t /*nAircraftId*/, int32_t /*nWeapon*/) {
    return IsValid(nSkill);
  }
  // The category of a weapon type: 2 guns, 3, 5 and 7 missiles, 4 bombs, 6 ECM, 1 any other.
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
  static bool Mark(int32_t nSkill, int32_t nBit) {
    const Record* p = Find(nSkill);
    return p && ((p->nMarks >> nBit) & 1) != 0;
  }
};
