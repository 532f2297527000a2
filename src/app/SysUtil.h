// The region index that selects the languages offered.
#pragma once
#include <cstdint>

// Sets the region index to 5 (once, at start-up).
void SysUtilInitRegion();
int32_t SysUtilGetRegion();
