#include "save/Property.h"

namespace {
int32_t (*g_pfnLanguageSource)() = nullptr;
}  // namespace

int32_t COrv7Property::DetectLanguage() { return g_pfnLanguageSource ? g_pfnLanguageSource() : 0; }

void COrv7Property::SetLanguageSource(int32_t (*pfnSource)()) { g_pfnLanguageSource = pfnSource; }

COrv7Property& COrv7Property::GetInstance() {
  static COrv7Property s_property;
  return s_property;
}

SOrv7PlayRecord& COrv7Property::GetCurrentPlay() {
  if (m_nSequenceMode == 1) return m_aPlay[0];
  if (m_nSequenceMode == 2) return m_aPlay[1];
  return m_aPlay[2];
}

COrv7SavePropertyUnlockList& COrv7SavePropertyUnlockList::GetInstance() {
  static COrv7SavePropertyUnlockList s_list;
  return s_list;
}
