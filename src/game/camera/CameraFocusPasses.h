// The focus passes of the director's focus state as the round views select them. The selection
// is not built yet: no first pass (-1).
#pragma once
#include <cstdint>

namespace ORV {
class COrv7CameraGameDirector;
}

inline int32_t GetFirstFocusPass(const ORV::COrv7CameraGameDirector& /*director*/) { return -1; }
