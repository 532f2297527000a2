// Node data for tests that need a skeleton with attach points: n root nodes, entry i naming
// node i with the i-th key.
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/model/ActorSkeleton.h"

namespace orv_test {

inline std::vector<uint8_t> AttachPointNodeData(const std::vector<uint16_t>& keys) {
  const size_t n = keys.size();
  const size_t uKeys = 48, uIndex = uKeys + 4 * n, uParents = uIndex + 2 * n;
  const size_t uEntries = (uParents + 2 * n + 3) & ~size_t{3};
  std::vector<uint8_t> b(uEntries + 20 * n, 0);
  auto put16 = [&](size_t at, uint16_t v) { std::memcpy(b.data() + at, &v, 2); };
  auto put32 = [&](size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); };
  put32(0, ORV::COrv7ActorSkeleton::kMagic);
  put32(8, 0x55);
  put16(12, static_cast<uint16_t>(n));
  put32(24, static_cast<uint32_t>(uKeys));
  put32(28, static_cast<uint32_t>(uIndex));
  put32(32, static_cast<uint32_t>(uParents));
  put32(36, static_cast<uint32_t>(uEntries));
  for (size_t i = 0; i < n; ++i) {
    put32(uKeys + 4 * i, static_cast<uint32_t>(i + 1));
    put16(uIndex + 2 * i, static_cast<uint16_t>(i + 1));
    put16(uParents + 2 * i, 0xFFFF);
    put16(uEntries + 20 * i, static_cast<uint16_t>(i));
    put16(uEntries + 20 * i + 14, keys[i]);
  }
  return b;
}

}  // namespace orv_test
