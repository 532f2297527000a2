#include "render/RenderTexturePool.h"

#include "engine/frontend/QxFrontEnd.h"

void COrv7RenderTexturePool::ReleaseAll() {
  ++m_nReleaseCount;
  QxSystemDestroyRenderTexture(kShadowAtlasId);
}

void COrv7RenderTexturePool::CreateAll() {
  ++m_nCreateCount;
  QxSystemDestroyRenderTexture(kShadowAtlasId);
  // Depth only (D24FS8); the shadow splits draw with the normal depth test.
  QxSystemCreateRenderTexture(kShadowAtlasId, kShadowAtlasWidth, kShadowAtlasHeight, 0x30000, 0x8000);
}

void COrv7RenderTexturePool::SetupDescriptions() {
  ++m_nSetupCount;
  if (m_pfnLayoutTargets) m_pfnLayoutTargets();
}

COrv7RenderTexturePool& GetRenderTexturePool() {
  static COrv7RenderTexturePool s_pool;
  return s_pool;
}

COrv7CameraSet& COrv7CameraSet::GetInstance() {
  static COrv7CameraSet s_set;
  return s_set;
}

SPostProcessSetup& GetPostProcessSetup() {
  static SPostProcessSetup s_setup;
  return s_setup;
}
void SetupToneTables(const void* pItem) { GetPostProcessSetup().pToneTables = pItem; }
void SetupColourLookup(const void* pItem) { GetPostProcessSetup().pColourLookup = pItem; }
void SetupPostProcessCommands(const void*, const void* pFirst, const void* pSecond, const void* pThird) {
  SPostProcessSetup& s = GetPostProcessSetup();
  s.apCommandPackages[0] = pFirst;
  s.apCommandPackages[1] = pSecond;
  s.apCommandPackages[2] = pThird;
  ++s.nCommandBuilds;
}

int32_t TestSphereInFrustum(const COrv7CameraSet& set, const float* pSphere, int32_t nIndex) {
  if (!pSphere || nIndex < 0 || nIndex >= COrv7CameraSet::kCameraCount) return 0;
  for (const float* pl : set.m_aafFrustum[nIndex]) {
    const float d = pl[0] * pSphere[0] + pl[1] * pSphere[1] + pl[2] * pSphere[2] + pl[3];
    if (d < -pSphere[3]) return 0;
  }
  return 1;
}
