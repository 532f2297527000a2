#include "game/mission/ReplayManager.h"

#include <cstddef>

namespace {
COrv7ReplayManager* g_pReplay = nullptr;
}

COrv7ReplayManager::~COrv7ReplayManager() {
  if (g_pReplay == this) g_pReplay = nullptr;
}

COrv7ReplayManager* COrv7ReplayManager::GetInstance() { return g_pReplay; }
void COrv7ReplayManager::SetInstance(COrv7ReplayManager* p) { g_pReplay = p; }

const ReplayRecord* COrv7ReplayManager::GetRecord(int32_t n) const {
  if (n < 0 || n >= GetRecordCount()) return nullptr;
  return &m_records[static_cast<std::size_t>(n)];
}

int32_t COrv7ReplayManager::GetFirstRecord() const {
  return m_nFirstRecord >= 0 && m_nFirstRecord < GetRecordCount() ? m_nFirstRecord : -1;
}

bool COrv7ReplayManager::GetPoseAt(zylib::CZyLocator*, const ORV::COrv7ObjBase*, float) const { return false; }
