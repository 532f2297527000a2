/*
 * Turns definition bytes and a time or distance into the numbers an effect draw needs: curve
 * values, atlas rectangles, frame indices, fade factors and rotation rows. Nothing is kept between
 * calls, so results depend on the arguments alone. The atlas functions share ImageRect for
 * rectangles and FrameIndex for frame numbers. SetAtlasShaderParams is the one function here that
 * sends its values to the GPU layer.
 */
#include "effector/EffectCurves.h"

#include <cmath>
#include <cstring>

#include "core/math/Rotation.h"
#include "engine/vgpu/VirtualGPU.h"

namespace Effector {

float EvalKeyCurve(const SKeyCurve& c, float x, float range) {
  const float v0 = static_cast<float>(c.v[0]) / 255.0f;
  if (range == 0.0f || !std::isfinite(range) || !std::isfinite(x)) return v0;
  // The factor is just under 255, so x = range gives position 254 and stays below a key at 255
  // instead of running past the table.
  float f = x / range * 254.99998f;
  // Converting a float that does not fit an int32_t is undefined, so f is limited before the cast.
  if (f > 1.0e6f) f = 1.0e6f;
  if (f < -1.0e6f) f = -1.0e6f;
  const int32_t pos = static_cast<int32_t>(f);
  // Binary search over the 16 keys, which must be in ascending order: i goes to 4 or 12, then
  // moves by 2, then by 1, ending on an odd index. The last comparison decides whether that key is
  // the upper or the lower end of the segment.
  int32_t i = pos < c.t[8] ? 4 : 12;
  i += pos < c.t[i] ? -2 : 2;
  i += pos < c.t[i] ? -1 : 1;
  int32_t lo = i, hi = i + 1;
  if (pos < c.t[i]) {
    lo = i - 1;
    hi = i;
  }
  // The position is at or past the last key, so there is no upper key to read and the curve gives
  // 0.
  if (hi >= 16) return 0.0f;
  const float vl = static_cast<float>(c.v[lo]) / 255.0f, vh = static_cast<float>(c.v[hi]) / 255.0f;
  // Two keys at the same position would make the divisor below zero.
  if (c.t[lo] == c.t[hi]) return vl;
  const float xl = range * static_cast<float>(c.t[lo]) / 255.0f;
  const float xh = range * static_cast<float>(c.t[hi]) / 255.0f;
  // Interpolates with x itself, not the truncated position, so the curve stays smooth between
  // steps. With range 2, keys at 0 and 255 holding 0 and 255, x = 0.5 gives 0.25.
  return vl + (x - xl) / (xh - xl) * (vh - vl);
}

STextureAnimation ReadTextureAnimation(const uint8_t* p) {
  STextureAnimation d;
  uint16_t w[8];
  for (int k = 0; k < 8; ++k) w[k] = static_cast<uint16_t>(p[2 * k] | (p[2 * k + 1] << 8));
  d.uOrigin = w[0];
  d.vOrigin = w[1];
  d.width = w[2];
  d.height = w[3];
  d.uOrigin2 = w[4];
  d.vOrigin2 = w[5];
  d.width2 = w[6];
  d.height2 = w[7];
  d.frameCount0 = p[16];
  d.animated0 = p[17];
  d.frameCount1 = p[18];
  d.animated1 = p[19];
  d.shaderParamA = p[20];
  d.shaderParamB = p[21];
  return d;
}

int32_t AtlasPageSize(int32_t nKind) { return nKind == 1 || nKind == 2 ? 512 : 2048; }

namespace {

int32_t FrameOf(float fTime) {
  float f = 30.0f * fTime;
  // The negated test also catches NaN; the cap below keeps the cast within int32_t.
  if (!(f >= 0.0f)) return 0;
  if (f > 2.0e9f) f = 2.0e9f;
  return static_cast<int32_t>(f);
}

// A frame count of 0 shows frame 0.
float FrameIndex(uint8_t nCount, uint8_t bAnimated, float fTime) {
  if (!bAnimated || nCount == 0) return 0.0f;
  // The fraction is kept, unlike in FrameOf: time 1.25 with 8 frames gives 37.5 mod 8 = 5.5.
  return std::fmod(30.0f * fTime, static_cast<float>(nCount));
}

void ImageRect(const SAtlasImage& im, int32_t nPage, float fTime, float* pRect) {
  int32_t u = im.uOrigin, v = im.vOrigin;
  if (im.animated && im.frameCount > 0) {
    const int32_t f = FrameOf(fTime) % im.frameCount;
    const bool bRight = im.uOrigin >= nPage;
    // Frames lie side by side and continue one image height lower at the page edge. With page 512,
    // origin (448, 0), size 64 x 64 and frame 3, m is 640, so u = 128 and v = 64. Only a frame's
    // left edge is wrapped, so the strip must meet the page edge on a frame boundary. An image
    // starting in the right-hand page wraps inside that page.
    const int64_t m = static_cast<int64_t>(bRight ? im.uOrigin - nPage : im.uOrigin) + static_cast<int64_t>(f) * im.width;
    u = static_cast<int32_t>(m % nPage) + (bRight ? nPage : 0);
    v = static_cast<int32_t>(im.vOrigin + (m / nPage) * im.height);
  }
  const float inv = 1.0f / static_cast<float>(nPage);
  pRect[0] = static_cast<float>(u) * inv;
  pRect[1] = static_cast<float>(v) * inv;
  pRect[2] = static_cast<float>(im.width) * inv;
  pRect[3] = static_cast<float>(im.height) * inv;
}

SAtlasImage Primary(const STextureAnimation& d) {
  return {d.uOrigin, d.vOrigin, d.width, d.height, d.frameCount0, d.animated0};
}
SAtlasImage Secondary(const STextureAnimation& d) {
  return {d.uOrigin2, d.vOrigin2, d.width2, d.height2, d.frameCount1, d.animated1};
}

}  // namespace

void AtlasFrameRects(const STextureAnimation& d, int32_t nKind, float fTime, float* pPrimary, float* pSecondary) {
  const int32_t nPage = AtlasPageSize(nKind);
  ImageRect(Primary(d), nPage, fTime, pPrimary);
  ImageRect(Secondary(d), nPage, fTime, pSecondary);
}

void AtlasFrameRect(const SAtlasImage& im, int32_t nKind, float fTime, float* pRect) {
  ImageRect(im, AtlasPageSize(nKind), fTime, pRect);
}

void AtlasFrameIndices(const STextureAnimation& d, float fTime, float* pOut) {
  pOut[0] = FrameIndex(d.frameCount0, d.animated0, fTime);
  pOut[1] = static_cast<float>(d.frameCount0);
  pOut[2] = FrameIndex(d.frameCount1, d.animated1, fTime);
  pOut[3] = static_cast<float>(d.frameCount1);
}

float AtlasFrameIndex(const SAtlasImage& im, float fTime) { return FrameIndex(im.frameCount, im.animated, fTime); }

void AtlasFrameIndexRow(const SAtlasImage& im, float fTime, float* pOut) {
  pOut[0] = 0.0f;
  pOut[1] = 0.0f;
  pOut[2] = AtlasFrameIndex(im, fTime);
  pOut[3] = static_cast<float>(im.frameCount);
}

// Wraps like ImageRect but takes nFrame as given, without reducing it by the frame count. The
// return value is the strip's first row, which differs from *pV once the frame has wrapped.
int32_t AtlasFrameTexel(const STextureAnimation& d, int32_t nFrame, int32_t* pU, int32_t* pV) {
  // The texel rule has no page: the strip runs in the 2048 page of the descriptor.
  const int32_t nPage = 2048;
  const bool bRight = d.uOrigin >= nPage;
  const int64_t m = static_cast<int64_t>(bRight ? d.uOrigin - nPage : d.uOrigin) + static_cast<int64_t>(nFrame) * d.width;
  *pU = static_cast<int32_t>(m % nPage) + (bRight ? nPage : 0);
  *pV = static_cast<int32_t>(d.vOrigin + (m / nPage) * d.height);
  return d.vOrigin;
}

void SetAtlasShaderParams(const STextureAnimation& d, uint32_t nRegister) {
  const float a[4] = {static_cast<float>(d.shaderParamA), static_cast<float>(d.shaderParamB), 0.0f, 0.0f};
  VirtualGPU::SetVertexShaderConstants(nRegister, 4, a);
}

float BlendWeight(const uint8_t* pBlock) {
  int32_t nMode;
  // Copied because the block pointer need not be aligned for an int32_t.
  std::memcpy(&nMode, pBlock + 48, 4);
  return nMode == 1 ? 1.0f : nMode == 2 ? 0.5f : 0.0f;
}

namespace {

// Falls linearly from 1 at F - W to 0 at F + W. With F = 100, W = 20 and d = 110 the result is 1 -
// 30 / 40 = 0.25.
float FadeOut(float F, float W, float d) {
  if (W == 0.0f) return d <= F ? 1.0f : 0.0f;
  const float lo = F - W, hi = F + W;
  if (d < lo) d = lo;
  if (d > hi) d = hi;
  return 1.0f - (d - lo) / (2.0f * W);
}

float FadeIn(float N, float M, float d) {
  if (M == 0.0f) return d >= N ? 1.0f : 0.0f;
  const float lo = N - M, hi = N + M;
  if (d < lo) d = lo;
  if (d > hi) d = hi;
  return (d - lo) / (2.0f * M);
}

}  // namespace

float DistanceFade(int32_t nMode, float N, float M, float F, float W, float d) {
  switch (nMode) {
    case 0:
      return 1.0f;
    case 1:
      return FadeOut(F, W, d);
    case 2:
      return FadeIn(N, M, d);
    case 3:
      // The far fade starts at exactly 1 at F - W, so the switch is seamless only if the near fade
      // is complete by then (N + M <= F - W).
      return d > F - W ? FadeOut(F, W, d) : FadeIn(N, M, d);
    default:
      return 0.0f;
  }
}

float DistanceFade(const uint8_t* p, float d) {
  float f[4];
  std::memcpy(f, p + 16, 16);
  return DistanceFade(static_cast<int8_t>(p[6]), f[0], f[1], f[2], f[3], d);
}

void DownToDirectionRows(const zylib::Vector4& dir, zylib::Vector4* r0, zylib::Vector4* r1, zylib::Vector4* r2) {
  const zylib::Vector4 down{0.0f, -1.0f, 0.0f, 0.0f};
  zylib::Vector4 axis;
  axis.Cross(dir, down);
  // The cross product vanishes for straight up as well as straight down, and a zero-length axis
  // defines no rotation.
  if (axis.x * axis.x + axis.y * axis.y + axis.z * axis.z == 0.0f) {
    *r0 = {1, 0, 0, 0};
    *r1 = {0, 1, 0, 0};
    *r2 = {0, 0, 1, 0};
    return;
  }
  // The w component carries the angle into AxisAngleToRows.
  axis.w = zylib::CalcVectorAngle(down, dir);
  zylib::Matrix34 m;
  zylib::AxisAngleToRows(&m, axis);
  *r0 = m.row[0];
  *r1 = m.row[1];
  *r2 = m.row[2];
}

}  // namespace Effector
