#include "game/flight/ScreenClip.h"

#include <cmath>

#include "core/math/ScreenSize.h"
#include "render/RenderTexturePool.h"

namespace {

using zylib::Vector2;

// Liang-Barsky: the parameter range [t0, t1] of a + t (b - a) inside the screen; false when empty.
bool ClipRange(const Vector2& a, const Vector2& b, float* pT0, float* pT1) {
  const float w = zylib::GetScreenWidth();
  const float h = zylib::GetScreenHeight();
  const float dx = b.x - a.x;
  const float dy = b.y - a.y;
  const float p[4] = {-dx, dx, -dy, dy};
  const float q[4] = {a.x, w - a.x, a.y, h - a.y};
  float t0 = 0.0f, t1 = 1.0f;
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0.0f) {
      if (q[i] < 0.0f) return false;
      continue;
    }
    const float r = q[i] / p[i];
    if (p[i] < 0.0f) {
      if (r > t1) return false;
      if (r > t0) t0 = r;
    } else {
      if (r < t0) return false;
      if (r < t1) t1 = r;
    }
  }
  *pT0 = t0;
  *pT1 = t1;
  return true;
}

uint32_t OutCode(const Vector2& v) {
  uint32_t u = 0;
  if (v.x < 0.0f) u |= 1;
  if (v.x > zylib::GetScreenWidth()) u |= 2;
  if (v.y < 0.0f) u |= 4;
  if (v.y > zylib::GetScreenHeight()) u |= 8;
  return u;
}

Vector2 At(const Vector2& a, const Vector2& b, float t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }

}  // namespace

int32_t ProjectToScreenClipped(Vector2* pOut, float* pDepth, const zylib::Vector4& p, int32_t /*nMode*/,
                               float fHalfWidth, float fHalfHeight) {
  const COrv7CameraSet& set = COrv7CameraSet::GetInstance();
  zylib::Matrix44 m = set.m_mtxTransform;
  if (set.m_pViewProjection) m.PreMultiply(*set.m_pViewProjection);
  float x = p.x * m.row[0].x + p.y * m.row[1].x + p.z * m.row[2].x + m.row[3].x;
  float y = p.x * m.row[0].y + p.y * m.row[1].y + p.z * m.row[2].y + m.row[3].y;
  const float z = p.x * m.row[0].z + p.y * m.row[1].z + p.z * m.row[2].z + m.row[3].z;
  if (pDepth) *pDepth = z;
  if (z <= 0.0f) return -1;
  if (std::fabs(z) >= zylib::kTinyThreshold) {
    x /= z;
    y /= z;
  }
  const float w = zylib::GetScreenWidth();
  const float h = zylib::GetScreenHeight();
  *pOut = {w * (x + 1.0f) * 0.5f, h * (1.0f - y) * 0.5f};
  const float hw = fHalfWidth > 0.0f ? fHalfWidth : w * 0.5f;
  const float hh = fHalfHeight > 0.0f ? fHalfHeight : h * 0.5f;
  return std::fabs(pOut->x - w * 0.5f) <= hw && std::fabs(pOut->y - h * 0.5f) <= hh ? 1 : 0;
}

void ClipPointToScreen(const Vector2& from, Vector2* pTo) {
  if (OutCode(*pTo) == 0) return;
  float t0 = 0.0f, t1 = 1.0f;
  if (ClipRange(from, *pTo, &t0, &t1)) *pTo = At(from, *pTo, t1);
}

int32_t ClipSegmentToScreen(Vector2* pA, Vector2* pB) {
  if ((OutCode(*pA) & OutCode(*pB)) != 0) return 0;
  float t0 = 0.0f, t1 = 1.0f;
  if (!ClipRange(*pA, *pB, &t0, &t1)) return 0;
  const Vector2 a = *pA, b = *pB;
  *pA = At(a, b, t0);
  *pB = At(a, b, t1);
  return 1;
}
