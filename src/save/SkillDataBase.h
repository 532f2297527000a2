// The skill database's id checks. Least form: the skill tables are not loaded, so no id is valid.
#pragma once
#include <cstdint>

class COrv7SkillDataBase {
public:
  static bool IsValid(int32_t /*nSkill*/) { return false; }
  static bool IsTeamSkill(int32_t /*nSkill*/) { return false; }
};
