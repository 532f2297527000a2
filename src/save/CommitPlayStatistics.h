// The play's statistics as the save record keeps them: the per-play block and the running
// totals by entry kind.
#pragma once
#include <cstdint>
#include <cstring>

struct SOrv7PlayStatistics {
  static constexpr int32_t kKinds = 8;
  static constexpr uint32_t kTotalCap = 999999999u;
  // The per-play block.
  uint32_t uPlayCounter = 0;
  uint32_t auTotal[kKinds] = {};
};

inline SOrv7PlayStatistics& GetPlayStatistics() {
  static SOrv7PlayStatistics s_stats;
  return s_stats;
}

// Adds the play's counter to the total of entry kind 2 (capped) and clears the per-play block.
inline void CommitPlayStatistics() {
  SOrv7PlayStatistics& s = GetPlayStatistics();
  const uint64_t uSum = static_cast<uint64_t>(s.auTotal[2]) + s.uPlayCounter;
  s.auTotal[2] = uSum > SOrv7PlayStatistics::kTotalCap ? SOrv7PlayStatistics::kTotalCap : static_cast<uint32_t>(uSum);
  s.uPlayCounter = 0;
}
