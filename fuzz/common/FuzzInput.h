// Helpers the fuzz targets share: reading handed-out bytes back (so the sanitizer sees a read
// outside its buffer) and cutting one input into items.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace fuzzinput {

inline volatile float g_fSink = 0.0f;
inline volatile uint32_t g_uSink = 0;

inline void Touch(const float* p, size_t n) {
  float f = 0.0f;
  for (size_t i = 0; i < n; ++i) f += p[i];
  g_fSink = g_fSink + f;
}

inline void TouchBytes(const void* p, size_t n) {
  uint32_t u = 0;
  for (size_t i = 0; i < n; ++i) u += static_cast<const uint8_t*>(p)[i];
  g_uSink = g_uSink + u;
}

// The input starts with nItems 16-bit little-endian lengths that cut the rest into items; the
// last item also takes what the lengths leave over.
inline std::vector<std::vector<uint8_t>> Split(const uint8_t* data, size_t size, size_t nItems) {
  std::vector<std::vector<uint8_t>> items(nItems);
  size_t at = 2 * nItems;
  if (size < at) return items;
  for (size_t i = 0; i < nItems; ++i) {
    const size_t n = static_cast<size_t>(data[2 * i]) | static_cast<size_t>(data[2 * i + 1]) << 8;
    const size_t take = n < size - at ? n : size - at;
    items[i].assign(data + at, data + at + take);
    at += take;
  }
  if (at < size) items[nItems - 1].insert(items[nItems - 1].end(), data + at, data + size);
  return items;
}

}  // namespace fuzzinput
