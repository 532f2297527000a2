#include "save/SavePropertyStats.h"

#include <cstring>

void COrv7SavePropertyStats::Reset() {
  std::memset(m_aRecord, 0, sizeof(m_aRecord));
  std::memset(m_anKey, 0, sizeof(m_anKey));
  m_nLevel = 1;
  m_nSkillPoints = 0;
  m_nTargetCounter = 0;
  m_nShownLevel = 1;
  m_nExtraSlots = 0;
  m_anExtra[0] = m_anExtra[1] = 0;
  std::memset(m_anCounter, 0, sizeof(m_anCounter));
}

int32_t COrv7SavePropertyStats::GetValue(int32_t nRecord, int32_t nIndex) const {
  if (nRecord < 0 || nRecord >= kRecords || nIndex < 0 || nIndex >= kValues) return 0;
  return m_aRecord[nRecord].anValue[nIndex];
}

int32_t COrv7SavePropertyStats::GetWord(int32_t nRecord, int32_t nIndex) const {
  if (nRecord < 0 || nRecord >= kRecords || nIndex < 0 || nIndex >= kWords) return 0;
  return m_aRecord[nRecord].anWord[nIndex];
}

const char* COrv7SavePropertyStats::GetName(int32_t nRecord) const {
  if (nRecord < 0 || nRecord >= kRecords) return "";
  const char* psz = m_aRecord[nRecord].szName;
  return std::memchr(psz, 0, kNameBytes) ? psz : "";
}

int32_t COrv7SavePropertyStats::GetAircraftId(int32_t nRecord) const {
  return nRecord >= 0 && nRecord < kRecords ? m_aRecord[nRecord].nAircraftId : 0;
}

COrv7SavePropertyStats& GetStatsRecord() {
  static COrv7SavePropertyStats s_stats;
  return s_stats;
}
