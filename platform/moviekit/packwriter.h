// Builds a movie pack image (the format of moviekit.h) for tools and tests.
#pragma once
#include <cstdint>
#include <vector>

namespace moviekit {

struct PackMovie {
  uint32_t uContentId = 0;
  uint32_t uWidth = 0;
  uint32_t uHeight = 0;
  uint32_t uFrames = 0;
  uint32_t uTimeCount = 1;  // a frame lasts count / unit seconds
  uint32_t uTimeUnit = 30;
};

inline void PutWord(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

inline std::vector<uint8_t> BuildPack(const std::vector<PackMovie>& movies) {
  std::vector<uint8_t> out;
  out.insert(out.end(), {'O', 'M', 'V', 'P'});
  PutWord(out, 1);
  PutWord(out, static_cast<uint32_t>(movies.size()));
  PutWord(out, 0);
  uint32_t uOffset = 16 + 16 * static_cast<uint32_t>(movies.size());
  for (const PackMovie& m : movies) {
    PutWord(out, m.uContentId);
    PutWord(out, uOffset);
    PutWord(out, 24);
    PutWord(out, 0);
    uOffset += 24;
  }
  for (const PackMovie& m : movies) {
    out.insert(out.end(), {'O', 'M', 'V', 'H'});
    PutWord(out, m.uWidth);
    PutWord(out, m.uHeight);
    PutWord(out, m.uFrames);
    PutWord(out, m.uTimeCount);
    PutWord(out, m.uTimeUnit);
  }
  return out;
}

}  // namespace moviekit
