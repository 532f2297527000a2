#include "render/RenderTexturePool.h"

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
