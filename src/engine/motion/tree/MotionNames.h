// Motion names joined from a base and a suffix into a bounded buffer.
#pragma once
#include <cstddef>
#include <cstdio>

namespace ORV::motion {

constexpr size_t kNameBuffer = 256;

// False (and an empty buffer) when the joined name does not fit.
inline bool JoinName(char (&out)[kNameBuffer], const char* pFormat, const char* a, const char* b) {
  const int n = std::snprintf(out, kNameBuffer, pFormat, a ? a : "", b ? b : "");
  if (n < 0 || static_cast<size_t>(n) >= kNameBuffer) {
    out[0] = '\0';
    return false;
  }
  return true;
}

}  // namespace ORV::motion
