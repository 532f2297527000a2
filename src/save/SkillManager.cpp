#include "save/SkillManager.h"

namespace {
COrv7SkillManager* g_pSkillManager = nullptr;
}

COrv7SkillManager* COrv7SkillManager::GetInstance() { return g_pSkillManager; }
void COrv7SkillManager::SetInstance(COrv7SkillManager* pManager) { g_pSkillManager = pManager; }
