#include "ui/VexilTextManager.h"

#include <cstring>

COrv7VexilTextManager& COrv7VexilTextManager::GetInstance() {
  static COrv7VexilTextManager s_manager;
  return s_manager;
}

void COrv7VexilTextManager::DrawText(const char* pszLabel, COrv7UIDrawContext*, const float*) {
  ++m_nDraws;
  std::strncpy(m_szLastLabel, pszLabel ? pszLabel : "", sizeof(m_szLastLabel) - 1);
  m_szLastLabel[sizeof(m_szLastLabel) - 1] = 0;
}

int32_t COrv7VexilTextManager::IsTextPlaying(const char*) { return 0; }

void COrv7VexilTextManager::ResetCounts() {
  m_nDraws = 0;
  m_szLastLabel[0] = 0;
}

void COrv7VexilTextManager::RegisterButtonMessage(int32_t nOrder, int32_t nKeyCode, uint32_t uLabelId) {
  if (m_nPrompts >= kMaxPrompts) return;
  int32_t i = m_nPrompts;
  while (i > 0 && m_aPrompt[i - 1].nOrder > nOrder) {
    m_aPrompt[i] = m_aPrompt[i - 1];
    --i;
  }
  m_aPrompt[i] = SPrompt{nOrder, nKeyCode, uLabelId};
  ++m_nPrompts;
}
