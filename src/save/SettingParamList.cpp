#include "save/SettingParamList.h"

int32_t COrv7SettingParamList::GetValue(int32_t nKey) const {
  for (int32_t i = 0; i < m_nCount; ++i)
    if (m_aEntries[i].nKey == nKey) return m_aEntries[i].nValue;
  return kAbsent;
}

bool COrv7SettingParamList::SetValue(int32_t nKey, int32_t nValue) {
  for (int32_t i = 0; i < m_nCount; ++i)
    if (m_aEntries[i].nKey == nKey) {
      m_aEntries[i].nValue = nValue;
      return true;
    }
  if (m_nCount >= kCapacity) return false;
  m_aEntries[m_nCount++] = Entry{nKey, nValue};
  return true;
}

COrv7SettingParamList& GetCurrentSettingParamList() {
  static COrv7SettingParamList s_list;
  return s_list;
}
