#include "render/Light.h"

namespace {
SOrv7LightRecord g_aLight[COrv7Light::kLightCount];
SOrv7LightRecord g_none;
float g_afAmbient[4] = {};
float g_afSpecular[4] = {};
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
