// Builds an AI action data image as it is loaded: the table of 18 offset slots at 0, then the
// tuning row, pattern sets, command sequences, command records and the flag-command list, every
// slot an offset from the block's start.
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

#include "game/object/core/NpcAiData.h"

namespace ORV::test {

class NpcAiImage {
public:
  NpcAiImage() : m_bytes(4 * NpcActionPatternTable::kSlots, 0) {}

  uint32_t Here() const { return static_cast<uint32_t>(m_bytes.size()); }
  void U8(uint8_t v) { m_bytes.push_back(v); }
  void U16(uint16_t v) {
    U8(static_cast<uint8_t>(v));
    U8(static_cast<uint8_t>(v >> 8));
  }
  void U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) U8(static_cast<uint8_t>(v >> (8 * i)));
  }
  void F32(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    U32(u);
  }
  void Slot(int32_t i, uint32_t uOffset) { std::memcpy(m_bytes.data() + 4 * i, &uOffset, 4); }
  void Patch(uint32_t at, uint32_t v) { std::memcpy(m_bytes.data() + at, &v, 4); }

  // A command record: duration, speed, pitch, bank, kind, speed mode.
  uint32_t Command(float fDuration, uint8_t uKind, uint8_t uSpeedMode = 0, float fSpeed = 500.0f) {
    const uint32_t at = Here();
    F32(fDuration);
    F32(fSpeed);
    for (int i = 0; i < 6; ++i) F32(0.1f * static_cast<float>(i));
    U8(uKind);
    U8(0);
    U8(0);
    U8(uSpeedMode);
    return at;
  }
  // A sequence: an 8-bit count and that many command slots.
  uint32_t Sequence(const std::vector<uint32_t>& commands, int32_t nCount = -1) {
    const uint32_t at = Here();
    U8(static_cast<uint8_t>(nCount < 0 ? commands.size() : static_cast<size_t>(nCount)));
    for (uint32_t c : commands) U32(c);
    return at;
  }
  uint32_t Header(uint8_t uWeight) {
    const uint32_t at = Here();
    U8(1);
    U8(2);
    U8(uWeight);
    U8(0);
    return at;
  }
  // A set: a count and (header, sequence) pairs.
  uint32_t Set(const std::vector<std::pair<uint32_t, uint32_t>>& pairs, int32_t nCount = -1) {
    const uint32_t at = Here();
    U32(static_cast<uint32_t>(nCount < 0 ? pairs.size() : static_cast<size_t>(nCount)));
    for (const auto& p : pairs) {
      U32(p.first);
      U32(p.second);
    }
    return at;
  }
  uint32_t Tuning(const std::vector<float>& values) {
    const uint32_t at = Here();
    for (float f : values) F32(f);
    return at;
  }
  uint32_t Flag(int16_t nFlag) {
    const uint32_t at = Here();
    U16(static_cast<uint16_t>(nFlag));
    U16(0);
    return at;
  }
  uint32_t FlagList(const std::vector<std::pair<uint32_t, uint32_t>>& entries) { return Set(entries); }

  // A full image: tuning row, sets for codes 3 and 4 (two patterns each), a flag list of two.
  static NpcAiImage Sample() {
    NpcAiImage m;
    std::vector<float> tuning(27, 0.0f);
    tuning[11] = 0.25f;
    m.Slot(0, m.Tuning(tuning));
    const uint32_t c0 = m.Command(1.0f, 0), c1 = m.Command(2.0f, 5, 1), c2 = m.Command(0.5f, 9, 2);
    const uint32_t s0 = m.Sequence({c0, c1}), s1 = m.Sequence({c2, c0, c1});
    const uint32_t h0 = m.Header(60), h1 = m.Header(40);
    m.Slot(3, m.Set({{h0, s0}, {h1, s1}}));
    m.Slot(4, m.Set({{h1, s1}}));
    const uint32_t f0 = m.Flag(-1), f1 = m.Flag(42);
    m.Slot(17, m.FlagList({{f0, s0}, {f1, s1}}));
    return m;
  }

  std::vector<uint8_t> m_bytes;
};

}  // namespace ORV::test
