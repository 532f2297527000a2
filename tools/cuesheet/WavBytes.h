// The bytes of a small 16-bit mono WAV file, for the cue tools' tests and fuzz targets: the plain
// 16-byte "fmt " chunk, or the 40-byte extensible one naming PCM by its GUID.
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

namespace wavfile {

inline std::vector<uint8_t> MakeMonoWav(const std::vector<int16_t>& s, uint32_t uRate, bool bExtensible) {
  std::vector<uint8_t> b;
  b.reserve(68 + s.size() * 2);
  auto put = [&](uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  auto tag = [&](const char* t) { b.insert(b.end(), t, t + 4); };
  tag("RIFF");
  put(0, 4);
  tag("WAVE");
  tag("fmt ");
  put(bExtensible ? 40 : 16, 4);
  put(bExtensible ? 0xFFFE : 1, 2);
  put(1, 2);
  put(uRate, 4);
  put(uRate * 2, 4);
  put(2, 2);
  put(16, 2);
  if (bExtensible) {
    put(22, 2);
    put(16, 2);
    put(4, 4);
    const uint8_t guid[16] = {1, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
    b.insert(b.end(), guid, guid + 16);
  }
  tag("data");
  put(static_cast<uint32_t>(s.size() * 2), 4);
  for (int16_t v : s) put(static_cast<uint16_t>(v), 2);
  const uint32_t n = static_cast<uint32_t>(b.size() - 8);
  std::memcpy(&b[4], &n, 4);
  return b;
}

}  // namespace wavfile
