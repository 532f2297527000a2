#include "save/Property.h"

#include <cstring>

COrv7Property& COrv7Property::GetInstance() {
  static COrv7Property s_property;
  return s_property;
}

void COrv7SavePropertySelectAircraft::Reset() {
  m_nAircraftId = 0;
  m_nArmsId = 0;
  std::memset(m_abCustomize, 0, sizeof(m_abCustomize));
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
