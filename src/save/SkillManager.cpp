/*
 * Hands out the installed skill manager, or a static fallback while none is installed.
 */
#include "save/SkillManager.h"

namespace {
COrv7SkillManager g_noSkills;
COrv7SkillManager* g_pSkills = nullptr;
}  // namespace

COrv7SkillManager& COrv7SkillManager::Get() { return g_pSkills ? *g_pSkills : g_noSkills; }
void COrv7SkillManager::SetInstance(COrv7SkillManager* pManager) { g_pSkills = pManager; }
