// Effect placement lists built in memory, and a collector of the entries a list walks.
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

namespace edltest {

struct Entry {
  float x, y, z;
  uint32_t uNumber;
};

// "edlc" data with the version text and per-cell entries.
inline std::vector<uint8_t> Edlc(const char* pszVersion, const std::vector<std::vector<Entry>>& cells,
                                 float wx = 0, float wz = 0) {
  std::vector<uint8_t> v(32 + 16 * 256, 0);
  std::memcpy(v.data(), "edlc", 4);
  std::memcpy(v.data() + 4, pszVersion, 4);
  std::memcpy(&v[12], &wx, 4);
  std::memcpy(&v[16], &wz, 4);
  for (size_t c = 0; c < cells.size(); ++c) {
    const uint32_t head[2] = {static_cast<uint32_t>(cells[c].size()), static_cast<uint32_t>(v.size())};
    std::memcpy(&v[32 + 16 * c], head, 8);
    for (const Entry& e : cells[c]) {
      uint8_t rec[32] = {};
      std::memcpy(rec, &e.x, 4);
      std::memcpy(rec + 4, &e.y, 4);
      std::memcpy(rec + 8, &e.z, 4);
      std::memcpy(rec + 24, &e.uNumber, 4);
      v.insert(v.end(), rec, rec + 32);
    }
  }
  return v;
}

struct Seen {
  int32_t nCell;
  float x, y, z;
  uint32_t uNumber;
};
inline void Collect(void* p, int32_t nCell, const float* pos, const float*, uint32_t n) {
  static_cast<std::vector<Seen>*>(p)->push_back({nCell, pos[0], pos[1], pos[2], n});
}

}  // namespace edltest
