// The skill category of a weapon type (2 guns, 3, 5 and 7 missiles, 4 bombs, 6 ECM). No skill
// data is loaded yet, so no type has a category: 0.
#pragma once
#include <cstdint>

inline int32_t GetArmsSkillCategory(int32_t /*nType*/) { return 0; }
