// Shared steps of the effect file targets: the input is copied into a 16-byte aligned block
// that stays put while loaded, loaded, walked through every accessor and let go.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "effector/EffectFiles.h"

namespace effectfuzz {

struct Block {
  explicit Block(const uint8_t* p, size_t n) : bytes(n + 16) {
    if (n) std::memcpy(bytes.data(), p, n);
    size = n;
  }
  uint8_t* Data() { return bytes.data(); }
  std::vector<uint8_t> bytes;
  size_t size;
};

inline uint32_t Word(const uint8_t* p, size_t n, size_t at) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4 && at + i < n; ++i) v |= static_cast<uint32_t>(p[at + i]) << (8 * i);
  return v;
}

// Every entry, link and definition of every loaded slot, the path side table and the
// continuous-test fields.
inline uint32_t WalkDefinitions() {
  const Effector::CBFX& bfx = Effector::CBFX::Get();
  uint32_t sum = 0;
  for (int32_t s = 0; s < Effector::kEffectSlots; ++s) {
    for (int32_t j = 0; j < bfx.GetEntryCount(s); ++j) {
      const uint8_t* e = bfx.GetEntry(s * Effector::kSlotSpan + j);
      if (!e) continue;
      sum += Effector::CBFX::EntryKey(e);
      const int32_t n = Effector::CBFX::EntryLinkCount(e);
      for (int32_t i = -1; i <= n; ++i) {
        const uint8_t* d = bfx.GetLinkDefinition(e, i);
        if (!d) continue;
        sum += d[0] + static_cast<uint32_t>(Effector::ReadI32(d + 280)) + static_cast<uint32_t>(Effector::ReadI32(d + 140));
        if (const uint8_t* p = bfx.GetPathEntry(d)) sum += p[0];
      }
      sum += static_cast<uint32_t>(bfx.FindKeyAnySlot(Effector::CBFX::EntryKey(e)));
    }
  }
  return sum;
}

}  // namespace effectfuzz
