/*
 * Reads experience levels straight out of a loaded table blob. SetTable checks the blob and keeps
 * the pointer, so the blob must outlive its use here; the lookups go through GetEntry, which turns
 * a bad index into null, and Threshold, which turns that null into 0.
 */
#include "save/progression/LevelDataBase.h"

#include <cstring>

bool COrv7LevelDataBase::SetTable(const void* pTable, uint32_t uSize) {
  m_pTable = nullptr;
  m_nCount = 0;
  if (!pTable) return true;
  if (uSize < 12) return false;
  int32_t nCount;
  std::memcpy(&nCount, static_cast<const uint8_t*>(pTable) + 8, 4);
  // Entry k lies at 12k: the count is bounded by the blob, never by the stored word alone.
  if (nCount < 0 || static_cast<uint64_t>(nCount) * 12 + 12 > uSize) return false;
  m_pTable = static_cast<const uint8_t*>(pTable);
  m_nCount = nCount;
  return true;
}

const COrv7LevelDataBase::Entry* COrv7LevelDataBase::GetEntry(int32_t k) const {
  if (!m_pTable || k < 1 || k > m_nCount) return nullptr;
  return reinterpret_cast<const Entry*>(m_pTable + 12 * k);
}

int32_t COrv7LevelDataBase::Threshold(int32_t k) const {
  const Entry* p = GetEntry(k);
  if (!p) return 0;
  int32_t n;
  std::memcpy(&n, &p->nThreshold, 4);
  return n;
}

// Finds the first threshold above the experience and returns the level of the entry before it.
// With thresholds 0, 100, 300, an experience of 150 stops at entry 3 and gives entry 2's level.
int32_t COrv7LevelDataBase::GetLevel(int32_t nExperience) const {
  if (m_nCount < 1) return 1;
  for (int32_t i = 0; i + 2 <= m_nCount; ++i) {
    if (nExperience < Threshold(i + 2)) {
      int32_t nLevel;
      std::memcpy(&nLevel, &GetEntry(i + 1)->nLevel, 4);
      return nLevel;
    }
  }
  return kMaxLevel;
}

// Uses the level as an entry index, so entry k must carry level k. Thresholds 100 and 300 with
// experience 150 give 50 / 200 = 0.25.
float COrv7LevelDataBase::GetProgress(int32_t nExperience) const {
  const int32_t nLevel = GetLevel(nExperience);
  if (nLevel >= kMaxLevel || nLevel < 1 || nLevel + 1 > m_nCount) return 1.0f;
  const int32_t a = Threshold(nLevel), b = Threshold(nLevel + 1);
  if (a == b) return 1.0f;
  return static_cast<float>(static_cast<int64_t>(nExperience) - a) /
         static_cast<float>(static_cast<int64_t>(b) - a);
}

int32_t COrv7LevelDataBase::GetMaxExperience() const {
  return Threshold(m_nCount < kMaxLevel ? m_nCount : kMaxLevel);
}
