// What the reference rasterizer's sources share: texel and depth access, half floats. The
// 32-bit colour formats and the depth formats are inline: the pixel stages reach them per pixel.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "d3d9/refdev.h"

namespace refdev {

inline float HalfToFloat(uint16_t h) {
  const uint32_t s = static_cast<uint32_t>(h >> 15) << 31, e = (h >> 10) & 31, m = h & 1023;
  uint32_t u;
  if (e == 0) {
    const float v = static_cast<float>(m) * 5.9604644775390625e-8f;  // m * 2^-24, exact
    std::memcpy(&u, &v, 4);
    u |= s;
  } else if (e == 31) {
    u = s | 0x7F800000u | (m ? 0x400000u : 0u);
  } else {
    u = s | ((e + 112) << 23) | (m << 13);
  }
  float v;
  std::memcpy(&v, &u, 4);
  return v;
}
uint16_t FloatToHalf(float f);
bool IsBlockFormat(D3DFORMAT f);
// The texels (xs[k & 1], ys[k >> 1]) of a bilinear footprint, as ReadTexel reads each (a block
// format's four texels in one block decode its colours once).
void ReadTexels2x2(const Surface& s, const uint32_t xs[2], const uint32_t ys[2], float t[4][4]);
// The sixteen texels of a DXT block (row by row), as ReadTexel reads each; valid until the
// thread's next call.
const float (*BlockTexels(D3DFORMAT f, const uint8_t* block))[4];
uint32_t TexelBytes(D3DFORMAT f);
// nWriteMask: bit 0 red .. bit 3 alpha; other channels keep what the texel holds.
void WriteTexel(const Surface& s, uint32_t x, uint32_t y, const float v[4], uint32_t nWriteMask);
bool IsDepthFormat(D3DFORMAT f);

inline uint32_t ToUnorm(float f, uint32_t nBits) {
  if (!(f > 0.0f)) return 0;
  if (f >= 1.0f) return (1u << nBits) - 1;
  return static_cast<uint32_t>(f * static_cast<float>((1u << nBits) - 1) + 0.5f);
}

inline bool Is32Bit(D3DFORMAT f) { return f == D3DFMT_A8R8G8B8 || f == D3DFMT_X8R8G8B8; }

// A texel of an Is32Bit surface; (0, 0, 0, 1) outside the surface or its memory.
inline void ReadTexel32(const Surface& s, uint32_t x, uint32_t y, float v[4]) {
  const size_t at = static_cast<size_t>(y) * s.nPitch + static_cast<size_t>(x) * 4;
  if (!s.pBits || x >= s.nWidth || y >= s.nHeight || at + 4 > s.nBytes) {
    v[0] = v[1] = v[2] = 0.0f;
    v[3] = 1.0f;
    return;
  }
  uint32_t c;
  std::memcpy(&c, s.pBits + at, 4);
  v[0] = static_cast<float>((c >> 16) & 255) * (1.0f / 255.0f);
  v[1] = static_cast<float>((c >> 8) & 255) * (1.0f / 255.0f);
  v[2] = static_cast<float>(c & 255) * (1.0f / 255.0f);
  v[3] = s.eFormat == D3DFMT_A8R8G8B8 ? static_cast<float>(c >> 24) * (1.0f / 255.0f) : 1.0f;
}

// All four channels of an Is32Bit texel.
inline void WriteTexel32(const Surface& s, uint32_t x, uint32_t y, const float v[4]) {
  const size_t at = static_cast<size_t>(y) * s.nPitch + static_cast<size_t>(x) * 4;
  if (!s.pBits || x >= s.nWidth || y >= s.nHeight || at + 4 > s.nBytes) return;
#if defined(__SSE2__)
  // ToUnorm of the four at once: NaN and below zero give 0 (max takes its second operand for a
  // NaN), one and above 255.
  const __m128 f = _mm_min_ps(_mm_max_ps(_mm_loadu_ps(v), _mm_setzero_ps()), _mm_set1_ps(1.0f));
  alignas(16) int32_t b[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(b),
                  _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(f, _mm_set1_ps(255.0f)), _mm_set1_ps(0.5f))));
  const uint32_t u = (static_cast<uint32_t>(b[0]) << 16) | (static_cast<uint32_t>(b[1]) << 8) |
                     static_cast<uint32_t>(b[2]) |
                     ((s.eFormat == D3DFMT_A8R8G8B8 ? static_cast<uint32_t>(b[3]) : 255u) << 24);
#else
  const uint32_t u = (ToUnorm(v[0], 8) << 16) | (ToUnorm(v[1], 8) << 8) | ToUnorm(v[2], 8) |
                     ((s.eFormat == D3DFMT_A8R8G8B8 ? ToUnorm(v[3], 8) : 255u) << 24);
#endif
  std::memcpy(s.pBits + at, &u, 4);
}

inline bool HasStencil(D3DFORMAT f) {
  return f == D3DFMT_D24S8 || f == D3DFMT_D24FS8 || f == MAKEFOURCC('I', 'N', 'T', 'Z');
}
inline bool IsDepth16(D3DFORMAT f) { return f == D3DFMT_D16 || f == MAKEFOURCC('D', 'F', '1', '6'); }

// A depth in 0..1 as the integer the format stores (16 or 24 bits).
inline uint32_t QuantiseDepth(D3DFORMAT f, float depth) {
  depth = std::clamp(depth, 0.0f, 1.0f);
  if (IsDepth16(f)) return ToUnorm(depth, 16);
  if (!(depth > 0.0f)) return 0;
  // Nearest, ties to even.
  const double t = static_cast<double>(depth) * 16777215.0;
  uint32_t q = static_cast<uint32_t>(t);
  const double frac = t - static_cast<double>(q);
  if (frac > 0.5 || (frac == 0.5 && (q & 1))) ++q;
  return q;
}

// Depth-stencil texels as stored: the depth's integer and the stencil byte.
inline void ReadDepthBits(const Surface& s, uint32_t x, uint32_t y, uint32_t* pDepth, uint32_t* pStencil) {
  const bool b16 = IsDepth16(s.eFormat);
  *pDepth = b16 ? 0xFFFFu : 0xFFFFFFu;
  *pStencil = 0;
  const size_t at = static_cast<size_t>(y) * s.nPitch + static_cast<size_t>(x) * (b16 ? 2 : 4);
  if (!s.pBits || at + (b16 ? 2 : 4) > s.nBytes) return;
  if (b16) {
    uint16_t v;
    std::memcpy(&v, s.pBits + at, 2);
    *pDepth = v;
    return;
  }
  uint32_t v;
  std::memcpy(&v, s.pBits + at, 4);
  *pDepth = v >> 8;
  *pStencil = v & 255;
}

// A texel of a depth surface sampled as a texture: the stored depth as a number in 0..1 (the
// integer over the format's largest) in all four channels, so that a program reading any channel
// gets the depth the draws wrote; (0, 0, 0, 1) outside the surface or its memory.
inline void ReadDepthTexel(const Surface& s, uint32_t x, uint32_t y, float v[4]) {
  const bool b16 = IsDepth16(s.eFormat);
  const size_t at = static_cast<size_t>(y) * s.nPitch + static_cast<size_t>(x) * (b16 ? 2 : 4);
  if (!s.pBits || x >= s.nWidth || y >= s.nHeight || at + (b16 ? 2 : 4) > s.nBytes) {
    v[0] = v[1] = v[2] = 0.0f;
    v[3] = 1.0f;
    return;
  }
  uint32_t depth, stencil;
  ReadDepthBits(s, x, y, &depth, &stencil);
  v[0] = v[1] = v[2] = v[3] = static_cast<float>(depth) / (b16 ? 65535.0f : 16777215.0f);
}

inline void WriteDepthBits(const Surface& s, uint32_t x, uint32_t y, uint32_t depth, uint32_t stencil, bool bDepth,
                           bool bStencil) {
  const bool b16 = IsDepth16(s.eFormat);
  const size_t at = static_cast<size_t>(y) * s.nPitch + static_cast<size_t>(x) * (b16 ? 2 : 4);
  if (!s.pBits || at + (b16 ? 2 : 4) > s.nBytes) return;
  if (b16) {
    if (bDepth) {
      const uint16_t v = static_cast<uint16_t>(depth);
      std::memcpy(s.pBits + at, &v, 2);
    }
    return;
  }
  uint32_t v;
  std::memcpy(&v, s.pBits + at, 4);
  if (bDepth) v = (v & 255) | ((depth & 0xFFFFFFu) << 8);
  if (bStencil && HasStencil(s.eFormat)) v = (v & ~255u) | (stencil & 255);
  std::memcpy(s.pBits + at, &v, 4);
}

inline void WriteDepth(const Surface& s, uint32_t x, uint32_t y, float depth, uint32_t stencil, bool bDepth,
                       bool bStencil) {
  WriteDepthBits(s, x, y, QuantiseDepth(s.eFormat, depth), stencil, bDepth, bStencil);
}

inline bool IsFloatFormat(D3DFORMAT f) {
  return f == D3DFMT_R16F || f == D3DFMT_G16R16F || f == D3DFMT_A16B16G16R16F || f == D3DFMT_R32F ||
         f == D3DFMT_G32R32F || f == D3DFMT_A32B32G32R32F;
}

}  // namespace refdev
