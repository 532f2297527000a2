// Four-float vector kernels of the skinning and morphing contexts (internal to their sources).
#pragma once
#include <emmintrin.h>
#include <xmmintrin.h>

#include <cmath>
#include <cstdint>
#include <cstring>

// The per-vertex kernels are inlined into their loops so the matrices stay in registers.
#define ORV_SKIN_INLINE inline __attribute__((always_inline))

namespace QX::Draw::Geometry::Skin {

struct Palette {
  const float* pPosition;
  const float* pDirection;
  uint16_t nFirst;
  uint16_t nCount;
};

inline void Store(float* p, __m128 v) { _mm_storeu_ps(p, v); }

inline __m128 Cross(__m128 a, __m128 b) {
  // (a.y b.z - a.z b.y, a.z b.x - a.x b.z, a.x b.y - a.y b.x, 0)
  const __m128 a1 = _mm_shuffle_ps(a, a, _MM_SHUFFLE(3, 0, 2, 1));
  const __m128 b1 = _mm_shuffle_ps(b, b, _MM_SHUFFLE(3, 0, 2, 1));
  const __m128 a2 = _mm_shuffle_ps(a, a, _MM_SHUFFLE(3, 1, 0, 2));
  const __m128 b2 = _mm_shuffle_ps(b, b, _MM_SHUFFLE(3, 1, 0, 2));
  const __m128 r = _mm_sub_ps(_mm_mul_ps(a1, b2), _mm_mul_ps(a2, b1));
  const __m128 xyz = _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1));
  return _mm_and_ps(r, xyz);
}

// v / |v| over x, y and z, the length summed as (x x + y y) + z z; NaN for an infinite length,
// zero for a zero one. Kept in registers: no trip through memory a call.
inline __m128 Normalise(__m128 v) {
  const __m128 sq = _mm_mul_ps(v, v);
  const __m128 l = _mm_add_ss(_mm_add_ss(sq, _mm_shuffle_ps(sq, sq, 0x55)), _mm_movehl_ps(sq, sq));
  const float fl = _mm_cvtss_f32(l);
  if (std::isinf(fl) && fl > 0) {
    const uint32_t q = 0x7FC00000u;
    float nan;
    std::memcpy(&nan, &q, 4);
    return _mm_set1_ps(nan);
  }
  const __m128 r = _mm_sqrt_ss(l);
  if (_mm_cvtss_f32(r) == 0.0f) return _mm_setzero_ps();
  return _mm_div_ps(v, _mm_shuffle_ps(r, r, 0));
}

// The four bone matrices of one vertex, fetched once, and its weights.
struct Bones {
  __m128 p[4][4];
  __m128 d[4][4];
  __m128 w[4];

  // False when a bone lies outside the palette.
  ORV_SKIN_INLINE bool Load(const Palette& pal, const int32_t* pBone, const float* pWeight, bool bDirections) {
#pragma GCC unroll 4
    for (int k = 0; k < 4; ++k) {
      const uint32_t e = static_cast<uint32_t>(pBone[k] - static_cast<int32_t>(pal.nFirst));
      if (e >= pal.nCount) return false;
      const float* m = pal.pPosition + 16 * e;
      for (int r = 0; r < 4; ++r) p[k][r] = _mm_loadu_ps(m + 4 * r);
      if (bDirections) {
        const float* dm = pal.pDirection + 16 * e;
        for (int r = 0; r < 3; ++r) d[k][r] = _mm_loadu_ps(dm + 4 * r);
      }
      w[k] = _mm_set1_ps(pWeight[k]);
    }
    return true;
  }

  ORV_SKIN_INLINE __m128 Point(__m128 v) const {
    const __m128 x = _mm_shuffle_ps(v, v, 0x00), y = _mm_shuffle_ps(v, v, 0x55), z = _mm_shuffle_ps(v, v, 0xAA);
    __m128 acc = _mm_setzero_ps();
#pragma GCC unroll 4
    for (int k = 0; k < 4; ++k) {
      __m128 q = _mm_add_ps(_mm_add_ps(_mm_mul_ps(x, p[k][0]), _mm_mul_ps(y, p[k][1])),
                            _mm_add_ps(_mm_mul_ps(z, p[k][2]), p[k][3]));
      q = _mm_div_ps(q, _mm_shuffle_ps(q, q, 0xFF));
      acc = _mm_add_ps(acc, _mm_mul_ps(w[k], q));
    }
    return acc;
  }

  ORV_SKIN_INLINE __m128 Direction(__m128 v) const {
    const __m128 x = _mm_shuffle_ps(v, v, 0x00), y = _mm_shuffle_ps(v, v, 0x55), z = _mm_shuffle_ps(v, v, 0xAA);
    __m128 acc = _mm_setzero_ps();
#pragma GCC unroll 4
    for (int k = 0; k < 4; ++k) {
      const __m128 t =
          _mm_add_ps(_mm_add_ps(_mm_mul_ps(x, d[k][0]), _mm_mul_ps(y, d[k][1])), _mm_mul_ps(z, d[k][2]));
      acc = _mm_add_ps(acc, _mm_mul_ps(w[k], t));
    }
    return acc;
  }
};

ORV_SKIN_INLINE __m128 BlendPoint(const Palette& pal, __m128 v, const int32_t* pBone, const float* pWeight) {
  Bones b;
  if (!b.Load(pal, pBone, pWeight, false)) return _mm_setzero_ps();
  return b.Point(v);
}

// One skin-source vertex (position, kDirs directions, four bones, four weights; 16-byte
// aligned) into position and directions. Bone by bone, so only one bone's matrix rows are held
// at a time; each output sums its four bones in the order of Bones::Point and Bones::Direction.
template <int kDirs>
ORV_SKIN_INLINE void SkinOne(const Palette& pal, const float* pIn, float* pOut) {
  int32_t anBone[4];
  std::memcpy(anBone, pIn + 4 * (kDirs + 1), 16);
  const float* pWeight = pIn + 4 * (kDirs + 1) + 4;
  uint32_t e[4];
#pragma GCC unroll 4
  for (int k = 0; k < 4; ++k) {
    e[k] = static_cast<uint32_t>(anBone[k] - static_cast<int32_t>(pal.nFirst));
    if (e[k] >= pal.nCount) {
      for (int i = 0; i <= kDirs; ++i) _mm_store_ps(pOut + 4 * i, _mm_setzero_ps());
      return;
    }
  }
  __m128 in[kDirs + 1], acc[kDirs + 1];
#pragma GCC unroll 4
  for (int i = 0; i <= kDirs; ++i) in[i] = _mm_load_ps(pIn + 4 * i), acc[i] = _mm_setzero_ps();
#pragma GCC unroll 4
  for (int k = 0; k < 4; ++k) {
    const __m128 w = _mm_set1_ps(pWeight[k]);
    const float* m = pal.pPosition + 16 * e[k];
    {
      const __m128 v = in[0];
      const __m128 x = _mm_shuffle_ps(v, v, 0x00), y = _mm_shuffle_ps(v, v, 0x55), z = _mm_shuffle_ps(v, v, 0xAA);
      __m128 q = _mm_add_ps(_mm_add_ps(_mm_mul_ps(x, _mm_loadu_ps(m)), _mm_mul_ps(y, _mm_loadu_ps(m + 4))),
                            _mm_add_ps(_mm_mul_ps(z, _mm_loadu_ps(m + 8)), _mm_loadu_ps(m + 12)));
      q = _mm_div_ps(q, _mm_shuffle_ps(q, q, 0xFF));
      acc[0] = _mm_add_ps(acc[0], _mm_mul_ps(w, q));
    }
    if constexpr (kDirs > 0) {
      const float* dm = pal.pDirection + 16 * e[k];
      const __m128 d0 = _mm_loadu_ps(dm), d1 = _mm_loadu_ps(dm + 4), d2 = _mm_loadu_ps(dm + 8);
#pragma GCC unroll 4
      for (int i = 1; i <= kDirs; ++i) {
        const __m128 v = in[i];
        const __m128 x = _mm_shuffle_ps(v, v, 0x00), y = _mm_shuffle_ps(v, v, 0x55), z = _mm_shuffle_ps(v, v, 0xAA);
        const __m128 t = _mm_add_ps(_mm_add_ps(_mm_mul_ps(x, d0), _mm_mul_ps(y, d1)), _mm_mul_ps(z, d2));
        acc[i] = _mm_add_ps(acc[i], _mm_mul_ps(w, t));
      }
    }
  }
#pragma GCC unroll 4
  for (int i = 0; i <= kDirs; ++i) _mm_store_ps(pOut + 4 * i, acc[i]);
}

}  // namespace QX::Draw::Geometry::Skin
