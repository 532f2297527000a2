#include "render/Light.h"

namespace {
SOrv7LightRecord g_aLight[COrv7Light::kLightCount];
SOrv7LightRecord g_none;
float g_afAmbient[4] = {};
float g_afSpecular[4] = {};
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

void COrv7Light::ApplyShaderParameters(int32_t nView, bool) {
  ++g_nApplyCount;
  g_nLastView = nView;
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
