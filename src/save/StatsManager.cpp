#include "save/StatsManager.h"

#include <algorithm>
#include <cstdio>

#include "save/SaveProperty.h"
#include "save/progression/SavePropertyStats.h"
#include "save/progression/SkillDataBase.h"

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

void COrv7StatsManager::RebuildPurchasableSkills() {
  m_purchasable.clear();
  const COrv7SavePropertyOnline& online = GetSaveRecord().GetOnline();
  for (uint32_t i = 0; i < online.GetSkillCount(); ++i)
    if (const COrv7SavePropertyOnline::Skill* p = online.GetSkillAt(i); p && p->nState == 1)
      m_purchasable.push_back(p->nSkillId);
}

void COrv7StatsManager::ListOwnedSkills(std::vector<int32_t>* pOut) const {
  pOut->clear();
  const COrv7SavePropertyOnline& online = GetSaveRecord().GetOnline();
  for (uint32_t i = 0; i < online.GetSkillCount(); ++i)
    if (const COrv7SavePropertyOnline::Skill* p = online.GetSkillAt(i);
        p && p->nState == 2 && COrv7SkillDataBase::IsValid(p->nSkillId))
      pOut->push_back(p->nSkillId);
  std::sort(pOut->begin(), pOut->end());
  pOut->erase(std::unique(pOut->begin(), pOut->end()), pOut->end());
}

int32_t COrv7StatsManager::AcquireSkill(int32_t nSkill) {
  const size_t uBefore = m_purchasable.size();
  if (GetSaveRecord().GetStats().GetPoints() < COrv7SkillDataBase::GetCost(nSkill)) return 0;
  m_unlockDataBase.PurchaseSkill(nSkill);
  RebuildPurchasableSkills();
  return m_purchasable.size() >= uBefore ? 1 : -1;
}
