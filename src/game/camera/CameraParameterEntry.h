// The camera parameter table entry of a camera kind under the current setting, as far as the
// map's trees read it: one reference value.
#pragma once
#include <cstdint>

struct SCameraParameterEntry {
  float fReference;
};

// Null while no table is registered.
const SCameraParameterEntry* GetCameraParameterEntry(int32_t nKind);
