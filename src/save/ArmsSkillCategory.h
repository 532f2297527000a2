// The skill category of a weapon type (2 guns, 3, 5 and 7 missiles, 4 bombs, 6 ECM, 1 others), as
// the skill database gives it.
#pragma once
#include <cstdint>

#include "save/progression/SkillDataBase.h"

inline int32_t GetArmsSkillCategory(int32_t nType) { return COrv7SkillDataBase::GetWeaponCategory(nType); }
