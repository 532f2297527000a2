// Builders of cloud placement ("BDD ") and shape images for the cloud tests and the fuzz seeds.
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

namespace cloudtest {

// Builds placement and shape images byte by byte, so a test can state a file's contents as plain
// lists. A placement image is a 156-byte header, then 8 bytes for each point of the four sections,
// then 12 bytes for each placement, with no gaps. A shape image is 12 bytes plus 44 for each puff.
// Values are copied in host byte order at offsets that must already lie inside the buffer.
struct SPoint {
  float x, z;
};
struct SPlacement {
  int32_t nShape;
  float x, z;
};

inline void PutF(std::vector<uint8_t>& b, size_t at, float v) { std::memcpy(b.data() + at, &v, 4); }
inline void PutI(std::vector<uint8_t>& b, size_t at, int32_t v) { std::memcpy(b.data() + at, &v, 4); }

// Sections A to D as point lists, E as placements; every shape scale 1 unless given.
inline std::vector<uint8_t> MakeBdd(const std::vector<SPoint> (&sections)[4], const std::vector<SPlacement>& e,
                                    float fWindDirection = 0.0f, float fWindSpeed = 0.0f) {
  std::vector<uint8_t> b(156, 0);
  std::memcpy(b.data(), "BDD 1000", 8);
  PutF(b, 8, fWindDirection);
  PutF(b, 12, fWindSpeed);
  static constexpr size_t kCountAt[4] = {16, 28, 40, 56};
  for (int i = 0; i < 4; ++i) PutI(b, kCountAt[i], static_cast<int32_t>(sections[i].size()));
  PutI(b, 68, static_cast<int32_t>(e.size()));
  // Twenty scales fill bytes 72 to 151; the header's last four bytes stay 0.
  for (int i = 0; i < 20; ++i) PutF(b, 72 + 4 * i, 1.0f);
  PutF(b, 20, 0.5f);
  PutF(b, 32, 0.25f);
  PutF(b, 44, 3.0f);
  PutF(b, 48, 4.0f);
  PutF(b, 60, 6.0f);
  for (const auto& s : sections)
    for (const SPoint& p : s) {
      const size_t at = b.size();
      // Growing may move the storage, so the write position is kept as an offset, not a pointer.
      b.resize(at + 8);
      PutF(b, at, p.x);
      PutF(b, at + 4, p.z);
    }
  for (const SPlacement& p : e) {
    const size_t at = b.size();
    b.resize(at + 12);
    PutI(b, at, p.nShape);
    PutF(b, at + 4, p.x);
    PutF(b, at + 8, p.z);
  }
  return b;
}

struct SPuffSpec {
  float x, y, z, r;
  int32_t nFlag;
};

inline std::vector<uint8_t> MakeBoc(float fRadius, const std::vector<SPuffSpec>& puffs) {
  std::vector<uint8_t> b(12 + 44 * puffs.size(), 0);
  PutI(b, 0, static_cast<int32_t>(puffs.size()));
  PutF(b, 4, fRadius);
  for (size_t i = 0; i < puffs.size(); ++i) {
    const size_t at = 12 + 44 * i;
    PutF(b, at, puffs[i].x);
    PutF(b, at + 4, puffs[i].y);
    PutF(b, at + 8, puffs[i].z);
    PutF(b, at + 12, puffs[i].r);
    // The six words differ, 100 to 105, so a reader that mixes them up shows.
    for (int k = 0; k < 6; ++k) PutI(b, at + 16 + 4 * k, 100 + k);
    PutI(b, at + 40, puffs[i].nFlag);
  }
  return b;
}

}  // namespace cloudtest
