// The level table of the progression package: word 2 is the level count C, entries of three
// words {level, value, threshold} follow, entry k (1..C) at byte 12k. A threshold is the
// experience at which that entry's level begins.
#pragma once
#include <cstdint>

class COrv7LevelDataBase {
public:
  static constexpr int32_t kMaxLevel = 10;
  struct Entry {
    int32_t nLevel;
    int32_t nValue;
    int32_t nThreshold;
  };
  // Keeps a pointer into the loaded data (not owned). A table whose count does not fit its
  // uSize bytes is refused (false) and the database stays empty; null empties it.
  bool SetTable(const void* pTable, uint32_t uSize);
  int32_t GetCount() const { return m_nCount; }
  // Entry k of 1..count, null outside.
  const Entry* GetEntry(int32_t k) const;
  // Level 1 without a table; 10 from the last threshold on.
  int32_t GetLevel(int32_t nExperience) const;
  // Progress into the current level, 0..1 (1.0 at level 10 or when the two thresholds match).
  float GetProgress(int32_t nExperience) const;
  // The threshold of entry 10 (the last entry when there are fewer), 0 without a table.
  int32_t GetMaxExperience() const;

private:
  int32_t Threshold(int32_t k) const;
  const uint8_t* m_pTable = nullptr;
  int32_t m_nCount = 0;
};
