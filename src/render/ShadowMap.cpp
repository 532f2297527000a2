#include "render/ShadowMap.h"

COrv7ShadowMap* COrv7ShadowMap::GetInstance() {
  static COrv7ShadowMap s_shadowMap;
  return &s_shadowMap;
}

void COrv7ShadowMap::ApplyEnvironment(const void* pRecord, uint32_t uSize) { m_uEnvironmentSize = pRecord ? uSize : 0; }
