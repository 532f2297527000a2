// A 96-byte part-animation record: header bytes 1..3, the configuration flags, the two authority
// speeds, the minimum authority and a gear time of 2 s; every other field 0.
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

namespace objtest {

inline std::vector<uint8_t> PartAnimRecord(uint32_t uConfig, float fSpeedA, float fSpeedB, float fMin,
                                           uint8_t a = 1, uint8_t b = 0, uint8_t c = 1) {
  std::vector<uint8_t> r(96, 0);
  r[1] = a;
  r[2] = b;
  r[3] = c;
  std::memcpy(&r[4], &uConfig, 4);
  std::memcpy(&r[8], &fSpeedA, 4);
  std::memcpy(&r[12], &fSpeedB, 4);
  std::memcpy(&r[16], &fMin, 4);
  const float fGear = 2.0f;
  std::memcpy(&r[80], &fGear, 4);
  return r;
}

}  // namespace objtest
