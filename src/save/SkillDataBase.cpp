/*
 * Looks up skills by id in a list that stays the caller's, so it must outlive its use here; the
 * first match wins.
 */
#include "save/SkillDataBase.h"

namespace {
const COrv7SkillDataBase::Record* g_pRecords = nullptr;
uint32_t g_uRecords = 0;
}  // namespace

void COrv7SkillDataBase::SetRecords(const Record* pRecords, uint32_t uCount) {
  g_pRecords = pRecords && uCount ? pRecords : nullptr;
  // Follows the pointer, so Find never walks a null list.
  g_uRecords = g_pRecords ? uCount : 0;
}

const COrv7SkillDataBase::Record* COrv7SkillDataBase::Find(int32_t nSkill) {
  for (uint32_t i = 0; i < g_uRecords; ++i)
    if (g_pRecords[i].nId == nSkill) return &g_pRecords[i];
  return nullptr;
}
