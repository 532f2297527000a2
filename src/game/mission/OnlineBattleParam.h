// The online battle tuning: 20 little-endian 32-bit words (80 bytes) with the respawn waits and
// the domination numbers. An online mission replaces all 20 words from data item 4 of its
// resource 13 when that item is exactly 80 bytes; the rules read the words at each use.
#pragma once
#include <cstddef>
#include <cstdint>

struct SOnlineBattleParam {
  static constexpr size_t kWords = 20;
  static constexpr size_t kBytes = kWords * 4;
  // The defaults: kill values, respawn waits by balance class 1-7, extra wait, unused, then the
  // domination gauge limit, ranges, score interval, points per interval, target score and the
  // gauge after a loss (floats where the word is one).
  static const SOnlineBattleParam& Defaults();

  int32_t anWords[kWords];
  int32_t GetInt(size_t n) const { return n < kWords ? anWords[n] : 0; }
  float GetFloat(size_t n) const;
};

// The current record (the defaults until an online mission replaces it).
const SOnlineBattleParam& GetOnlineBattleParam();
// Takes all 20 words when nBytes is exactly 80; any other size or null keeps the record.
bool SetOnlineBattleParam(const void* pData, size_t nBytes);
void ResetOnlineBattleParam();
