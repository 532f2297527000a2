// The skill database's id checks and weapon categories. Least form for the ids: the skill tables
// are not loaded, so no id is valid.
#pragma once
#include <cstdint>

class COrv7SkillDataBase {
public:
  static bool IsValid(int32_t /*nSkill*/) { return false; }
  static bool IsTeamSkill(int32_t /*nSkill*/) { return false; }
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
};
