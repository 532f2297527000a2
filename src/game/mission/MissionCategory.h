// The DPL list number of the current mission's category package.
#pragma once
#include <cstdint>

// Category 2 -> 31, 3 -> 24, 4 -> 38, any other -> 19 (the mission of the current play record).
int32_t GetMissionCategoryDplNumber();
// The same mapping for a category.
int32_t GetCategoryDplNumber(int32_t nCategory);
