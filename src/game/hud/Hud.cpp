#include "game/hud/Hud.h"

#include "game/hud/HudRenderer.h"

#include <cmath>

namespace {
bool s_bExists = false;
bool s_bRendering = false;
uint32_t s_uFlags = 0;
int32_t s_nRadarSteps = 0;
float s_fRadarDelta = 0.0f;
COrv7Hud* s_pInstance = nullptr;
}  // namespace

COrv7Hud* COrv7Hud::GetInstance() { return s_pInstance; }
void COrv7Hud::SetInstance(COrv7Hud* pHud) { s_pInstance = pHud; }

COrv7Hud::Counts& COrv7Hud::GetCounts() {
  static Counts s_counts;
  return s_counts;
}
void COrv7Hud::Create() { s_bExists = true; }
bool COrv7Hud::Exists() { return s_bExists; }
void COrv7Hud::Setup() { ++GetCounts().nSetups; }
void COrv7Hud::Reset() { ++GetCounts().nResets; }
void COrv7Hud::Update(float) { ++GetCounts().nUpdates; }
void COrv7Hud::EnableRendering() { s_bRendering = true; }
void COrv7Hud::DisableRendering() { s_bRendering = false; }
bool COrv7Hud::IsRenderingEnabled() { return s_bRendering; }
void COrv7Hud::Release() {
  if (s_bExists) ++GetCounts().nReleases;
  s_bExists = false;
  s_bRendering = false;
}

void COrv7HudParameter::SetFlag(uint32_t uFlag) { s_uFlags |= uFlag; }
void COrv7HudParameter::ClearFlag(uint32_t uFlag) { s_uFlags &= ~uFlag; }
uint32_t COrv7HudParameter::GetFlags() { return s_uFlags; }

void COrv7HudRadar::Step(float fDelta) {
  ++s_nRadarSteps;
  s_fRadarDelta = fDelta;
}
int32_t COrv7HudRadar::GetStepCount() { return s_nRadarSteps; }
float COrv7HudRadar::GetLastDelta() { return s_fRadarDelta; }
void COrv7HudRadar::ResetCounts() {
  s_nRadarSteps = 0;
  s_fRadarDelta = 0.0f;
}

void UpdateDemoCreditList() {
  if (COrv7HudRenderer* r = COrv7HudRenderer::GetInstance()) r->BeginFrame();
}

zylib::Vector4 RotationMatrixToQuaternion(const zylib::Vector4& r0, const zylib::Vector4& r1,
                                          const zylib::Vector4& r2) {
  // Inverse of QuaternionToMatrix34: m[0][1] = 2(xy + zw), m[1][0] = 2(xy - zw), and so on.
  const float m00 = r0.x, m01 = r0.y, m02 = r0.z;
  const float m10 = r1.x, m11 = r1.y, m12 = r1.z;
  const float m20 = r2.x, m21 = r2.y, m22 = r2.z;
  const float trace = m00 + m11 + m22;
  float x, y, z, w;
  if (trace > 0.0f) {
    const float s = std::sqrt(trace + 1.0f) * 2.0f;  // 4w
    w = 0.25f * s;
    x = (m12 - m21) / s;
    y = (m20 - m02) / s;
    z = (m01 - m10) / s;
  } else if (m00 > m11 && m00 > m22) {
    const float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;  // 4x
    x = 0.25f * s;
    w = (m12 - m21) / s;
    y = (m01 + m10) / s;
    z = (m02 + m20) / s;
  } else if (m11 > m22) {
    const float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;  // 4y
    y = 0.25f * s;
    w = (m20 - m02) / s;
    x = (m01 + m10) / s;
    z = (m12 + m21) / s;
  } else {
    const float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;  // 4z
    z = 0.25f * s;
    w = (m01 - m10) / s;
    x = (m02 + m20) / s;
    y = (m12 + m21) / s;
  }
  const float len = std::sqrt(x * x + y * y + z * z + w * w);
  const float k = (w < 0.0f ? -1.0f : 1.0f) / (len > 0.0f ? len : 1.0f);
  return zylib::Vector4{x * k, y * k, z * k, w * k};
}
