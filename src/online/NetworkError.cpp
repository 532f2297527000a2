#include "online/NetworkError.h"

namespace {
COrv7NetworkError* g_pError = nullptr;
}

COrv7NetworkError* COrv7NetworkError::Create() {
  if (!g_pError) g_pError = new COrv7NetworkError();
  return g_pError;
}

void COrv7NetworkError::Destroy() {
  delete g_pError;
  g_pError = nullptr;
}

COrv7NetworkError* COrv7NetworkError::GetInstance() { return g_pError; }

void COrv7NetworkError::Push(int32_t nCode) {
  if (IsQueued(nCode) || m_nCount >= kQueueSize) return;
  m_anQueue[m_nCount++] = nCode;
}

bool COrv7NetworkError::IsQueued(int32_t nCode) const {
  for (int32_t i = 0; i < m_nCount; ++i)
    if (m_anQueue[i] == nCode) return true;
  return false;
}
