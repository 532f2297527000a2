#include "render/Light.h"

#include <cstring>

#include "engine/frontend/QxDrawFlags.h"
#include "engine/frontend/QxDrawState.h"
#include "engine/frontend/QxShader.h"
#include "render/PostProcessScene.h"
#include "render/RenderTexturePool.h"

namespace {
// Defaults: a white key light along (1, 1, 1) and three unlit fill lights.
SOrv7LightRecord MakeLight(float dx, float dy, float dz, float c) {
  SOrv7LightRecord r;
  r.afDirection[0] = dx;
  r.afDirection[1] = dy;
  r.afDirection[2] = dz;
  r.afDirection[3] = 0.0f;
  r.afColor[0] = r.afColor[1] = r.afColor[2] = c;
  r.afColor[3] = 0.0f;
  return r;
}
SOrv7LightRecord g_aLight[COrv7Light::kLightCount] = {
    MakeLight(0.57735f, 0.57735f, 0.57735f, 1.0f), MakeLight(0.0f, -1.0f, 0.0f, 0.0f),
    MakeLight(1.0f, 0.0f, 0.0f, 0.0f), MakeLight(-1.0f, 0.0f, 0.0f, 0.0f)};
SOrv7LightRecord g_none;
float g_afAmbient[4] = {0.3f, 0.3f, 0.3f, 0.5f};
float g_afSpecular[4] = {1.0f, 1.0f, 1.0f, 0.0f};
float g_afCommon2[4] = {1.0f, 1.0f, 1.0f, 0.0f};
constexpr uint32_t kSceneMaterialTexture = 0x4010113;
COrv7Light::SMaterialSelection g_material;
uint32_t g_uMaterialTexture = 0;
constexpr int32_t kViews = 5;
float g_aafLockPoint[kViews][4] = {};
float g_aafLockVector[kViews][4] = {};
float g_afProjector[4] = {};
int32_t g_nApplyCount = 0;
int32_t g_nLastView = -1;
bool InRange(int32_t n) { return n >= 0 && n < COrv7Light::kLightCount; }
}  // namespace

SOrv7LightRecord& COrv7Light::Get(int32_t nLight) { return InRange(nLight) ? g_aLight[nLight] : g_none; }

void COrv7Light::SetColor(int32_t nLight, const float* pColor, float fIntensity) {
  if (!InRange(nLight) || !pColor) return;
  for (int i = 0; i < 3; ++i) g_aLight[nLight].afColor[i] = pColor[i] * fIntensity;
  g_aLight[nLight].afColor[3] = 1.0f;
  g_aLight[nLight].fIntensity = fIntensity;
}
void COrv7Light::SetDirection(int32_t nLight, const float* pDirection) {
  if (!InRange(nLight) || !pDirection) return;
  for (int i = 0; i < 3; ++i) g_aLight[nLight].afDirection[i] = pDirection[i];
  g_aLight[nLight].afDirection[3] = 0.0f;
}
const float* COrv7Light::GetDirection(int32_t nLight) { return Get(nLight).afDirection; }
void COrv7Light::SetAmbientColor(const float* pColor) {
  if (pColor)
    for (int i = 0; i < 4; ++i) g_afAmbient[i] = pColor[i];
}
void COrv7Light::SetSpecularColor(const float* pColor) {
  if (pColor)
    for (int i = 0; i < 4; ++i) g_afSpecular[i] = pColor[i];
}
const float* COrv7Light::GetAmbientColor() { return g_afAmbient; }
const float* COrv7Light::GetSpecularColor() { return g_afSpecular; }

void COrv7Light::ApplyShaderParameters(int32_t nView, bool bAllLights) {
  ++g_nApplyCount;
  g_nLastView = nView;
  float dirs[16], cols[16], masked[16];
  for (int32_t n = 0; n < kLightCount; ++n) {
    std::memcpy(dirs + 4 * n, g_aLight[n].afDirection, 16);
    std::memcpy(cols + 4 * n, g_aLight[n].afColor, 16);
  }
  std::memcpy(masked, cols, sizeof(masked));
  if (!bAllLights) std::memset(masked + 4, 0, 32);  // colours 1 and 2
  QxShaderSetGlobalConstantVector(1, dirs);
  QxShaderSetGlobalConstantVector(19, dirs);
  QxShaderSetGlobalConstantVector(0, masked);
  QxShaderSetGlobalConstantVector(18, cols);
  QxShaderSetGlobalConstantVector(11, g_afAmbient);
  QxShaderSetGlobalConstantVector(17, g_afCommon2);
  QxShaderSetGlobalConstantVector(47, g_afSpecular);
  const float rim[4] = {0.55f, 0.0f, 0.0f, 0.0f};
  const float test1[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  const float test2[4] = {0.3f, 0.75f, 0.0f, 0.0f};
  QxShaderSetGlobalConstantVector(39, rim);
  QxShaderSetGlobalConstantVector(52, test1);
  QxShaderSetGlobalConstantVector(53, test2);
  if (nView >= 0 && nView < COrv7CameraSet::kCameraCount)
    QxShaderSetGlobalConstantVector(13, &COrv7CameraSet::GetInstance().m_aCameras[nView].vPosition.x);
  if (PostProcessSceneSlot::GetScene()) QxDrawPushStateRecord(9, kSceneMaterialTexture, kQxOrderOpaque);
  QxDrawResetFlagOverride();
}

void COrv7Light::SelectMaterial(int32_t nBlendMode, bool bTwoPass, uint32_t uTexture) {
  g_material.nBlendMode = nBlendMode;
  g_material.bTwoPass = bTwoPass ? 1 : 0;
  g_material.uTexture = uTexture;
}
const COrv7Light::SMaterialSelection& COrv7Light::GetMaterialSelection() { return g_material; }
uint32_t COrv7Light::GetMaterialTexture() { return g_uMaterialTexture; }
void COrv7Light::SetMaterialTexture(uint32_t uTexture) { g_uMaterialTexture = uTexture; }

void COrv7Light::SetLockRegion(int32_t nView, const float* pPoint, const float* pVector, float fFactor) {
  if (nView < 0 || nView >= kViews) return;
  for (int i = 0; i < 4; ++i) {
    g_aafLockPoint[nView][i] = pPoint ? pPoint[i] : 0.0f;
    g_aafLockVector[nView][i] = pVector ? pVector[i] * fFactor : 0.0f;
  }
}
const float* COrv7Light::GetLockRegionPoint(int32_t nView) {
  static const float s_afZero[4] = {};
  return nView >= 0 && nView < kViews ? g_aafLockPoint[nView] : s_afZero;
}
const float* COrv7Light::GetProjectorValues() { return g_afProjector; }
int32_t COrv7Light::GetApplyCount() { return g_nApplyCount; }
int32_t COrv7Light::GetLastAppliedView() { return g_nLastView; }
