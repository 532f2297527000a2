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

bool COrv7RadioManager::SetPlayerTalkerName(uint32_t uName, bool bOnline) {
  if (!bOnline) {
    m_auPlayerTalker[0] = uName;
    return true;
  }
  for (int32_t i = 0; i < m_uPlayerTalkerCount; ++i)
    if (m_auPlayerTalker[i] == uName) return true;
  if (m_uPlayerTalkerCount >= kPlayerTalkers) return false;
  m_auPlayerTalker[m_uPlayerTalkerCount++] = uName;
  return true;
}

void COrv7RadioManager::ClearPlayerTalkers() {
  for (uint32_t& u : m_auPlayerTalker) u = 0;
  m_uPlayerTalkerCount = 0;
}

bool COrv7RadioManager::SetExtraTalker(uint32_t uName, uint8_t uBelong) {
  for (int32_t i = 0; i < m_uExtraTalkerCount; ++i) {
    if (m_auExtraTalker[i] != uName) continue;
    m_auExtraBelong[i] = uBelong;
    return true;
  }
  if (m_uExtraTalkerCount >= kExtraTalkers) return false;
  m_auExtraTalker[m_uExtraTalkerCount] = uName;
  m_auExtraBelong[m_uExtraTalkerCount] = uBelong;
  ++m_uExtraTalkerCount;
  return true;
}

bool COrv7RadioManager::ShiftTalker(uint32_t uName, int32_t n) {
  if (n < 0 || n >= kTalkerObjects) return false;
  m_uShiftedTalker = uName;
  m_nShiftedIndex = n;
  return true;
}
