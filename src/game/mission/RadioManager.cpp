#include "game/mission/RadioManager.h"

COrv7RadioManager& COrv7RadioManager::GetInstance() {
  static COrv7RadioManager s_manager;
  return s_manager;
}

void COrv7RadioManager::PlayLineByName(uint32_t uNameHash, int32_t nScriptSet) {
  ++m_nRequests;
  m_uLastName = uNameHash;
  m_nLastSet = nScriptSet;
}
