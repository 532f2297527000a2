// The first value of OnDetected: the complement of the four bytes of the detecting object's
// COrv7ObjHandle (an object pointer does not fit the 32-bit argument), so 0 names nobody.
#pragma once
#include <cstdint>
#include <cstring>

#include "game/mission/ObjHandle.h"

namespace ORV {

inline int32_t DetectedByValue(const COrv7ObjBase* pBy) {
  COrv7ObjHandle h;
  h.Set(pBy);
  int32_t n = 0;
  std::memcpy(&n, &h, sizeof(n));
  return ~n;
}

// The detecting object, or null when the value names nothing that still exists.
inline COrv7ObjBase* ResolveDetectedBy(int32_t nBy) {
  const int32_t nBytes = ~nBy;
  COrv7ObjHandle h;
  std::memcpy(&h, &nBytes, sizeof(h));
  return h.Get();
}

}  // namespace ORV
