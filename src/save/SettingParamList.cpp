/*
 * Finds keys by linear search over the pairs in use; setting a known key overwrites it in place,
 * and a new one is appended.
 */
#include "save/SettingParamList.h"

#include <cstring>

int32_t COrv7SettingParamList::GetValue(int32_t nKey) const {
  for (uint32_t i = 0; i < m_uCount; ++i)
    if (m_aPairs[i].nKey == nKey) return m_aPairs[i].nValue;
  return kAbsent;
}

bool COrv7SettingParamList::SetValue(int32_t nKey, int32_t nValue) {
  if (nKey == 0) return false;
  for (uint32_t i = 0; i < m_uCount; ++i)
    if (m_aPairs[i].nKey == nKey) {
      m_aPairs[i].nValue = nValue;
      return true;
    }
  // Tested only after the search, so a full list still accepts new values for keys it already
  // holds.
  if (m_uCount >= static_cast<uint32_t>(kCapacity)) return false;
  m_aPairs[m_uCount++] = Pair{nKey, nValue};
  return true;
}

void COrv7SettingParamList::Clear() {
  std::memset(m_aPairs, 0, sizeof(m_aPairs));
  m_uCount = 0;
}

void COrv7SettingParamList::CopyTo(COrv7SettingParamList& other) const {
  std::memcpy(other.m_aPairs, m_aPairs, sizeof(m_aPairs));
  other.m_uCount = m_uCount;
}
