#include "save/StatsManager.h"

#include <cstdio>

namespace {
uint64_t g_uUnlocked = 0;
constexpr int32_t kAchievements = 50;
}  // namespace

COrv7StatsManager& COrv7StatsManager::GetInstance() {
  static COrv7StatsManager s_manager;
  return s_manager;
}

bool COrv7StatsManager::AddAchievementRecord(const char* pszName, int32_t nValue, int32_t nKey, int32_t nExtra) {
  for (const AchievementRecord& r : m_records)
    if (r.nKey == nKey) return false;
  AchievementRecord r{};
  std::snprintf(r.szName, sizeof(r.szName), "%s", pszName ? pszName : "");
  r.nValue = nValue;
  r.nKey = nKey;
  r.nExtra = nExtra;
  m_records.push_back(r);
  return true;
}

void UnlockAchievement(int32_t nNumber) {
  if (nNumber >= 0 && nNumber < kAchievements) g_uUnlocked |= uint64_t{1} << nNumber;
}

bool IsAchievementUnlocked(int32_t nNumber) {
  return nNumber >= 0 && nNumber < kAchievements && (g_uUnlocked & (uint64_t{1} << nNumber)) != 0;
}

void ResetUnlockedAchievements() { g_uUnlocked = 0; }
