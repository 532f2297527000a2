#include "app/EngineHooks.h"

#include <cstdio>

#include "app/ModeManager.h"
#include "engine/system/DeviceLoss.h"
#include "game/map/MapSet.h"
#include "render/RenderTexturePool.h"
#include "win32/misc.h"

namespace {
bool IsMapGeometryLive() {
  const int32_t n = COrv7MapMesh::GetGeometryState();
  return n == 1 || n == 2;
}
}  // namespace

void OnDeviceLostHook() {
  GetRenderTexturePool().ReleaseAll();
  if (IsMapGeometryLive()) MapGeometryRelease(nullptr, nullptr);
}

void OnDeviceResetHook() {
  COrv7RenderTexturePool& pool = GetRenderTexturePool();
  pool.SetupDescriptions();
  pool.CreateAll();
  if (!IsMapGeometryLive()) return;
  SOrv7MapGeometry geometry;
  if (g_pMap) geometry = g_pMap->m_geometry;
  MapGeometryCreate(nullptr, geometry.auParam[0], geometry.auParam[1], geometry.auParam[2], geometry.auParam[3]);
  MapGeometryFill(g_pMap ? &g_pMap->m_geometry : &geometry);
  COrv7MapMesh::SetGeometryState(2);
}

void ResetCameraAspectHook(float fAspect) { COrv7CameraSet::GetInstance().SetAspect(fAspect); }

int32_t GetStartupErrorCode() { return 0; }

void DebugPrint(const char* pszText) {
  if (!pszText) return;
  OutputDebugStringA(pszText);
  std::fputs(pszText, stdout);
}

COrv7RenderTexturePool* GetRenderTexturePoolHook() { return &GetRenderTexturePool(); }
CModeManager* GetModeManagerHook() { return &GetModeManager(); }
COrv7Map* GetMapObject() { return g_pMap; }

void InstallEngineHooks() {
  QX::System::DeviceResourceHooks hooks;
  hooks.pfnRelease = OnDeviceLostHook;
  hooks.pfnRestore = OnDeviceResetHook;
  QX::System::SetDeviceResourceHooks(hooks);
}
