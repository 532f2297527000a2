#include "game/ai/FlightPathDataBase.h"

namespace {
COrv7FlightPathDataBase* s_pInstance = nullptr;
}

void COrv7FlightPathDataBase::Create() {
  if (!s_pInstance) s_pInstance = new COrv7FlightPathDataBase();
}
COrv7FlightPathDataBase* COrv7FlightPathDataBase::GetInstance() { return s_pInstance; }
void COrv7FlightPathDataBase::Release() {
  delete s_pInstance;
  s_pInstance = nullptr;
}
void COrv7FlightPathDataBase::Load(const void* pData, uint32_t uSize, const void* pData2, uint32_t uSize2) {
  m_uSize = pData ? uSize : 0;
  m_uSize2 = pData2 ? uSize2 : 0;
}
