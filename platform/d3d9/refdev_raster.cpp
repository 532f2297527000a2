// The reference rasterizer: vertex fetch, vertex programs (or the pass-through of the fixed
// pipeline), clipping in clip space, the viewport, triangle set-up in 1/256-pixel fixed point
// with the top-left rule, perspective-correct attributes, pixel programs on 2x2 quads, and the
// alpha, depth, stencil, blend and colour-write stages. Triangles are drawn in bands of rows
// on worker threads; every pixel belongs to one band, so the order of its writes is the order
// of the calls.
#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "d3d9/refdev.h"
#include "d3d9/refdev_internal.h"
#include "d3d9/refdev_shader.h"

namespace refdev {

namespace {

// ---- worker threads -------------------------------------------------------------------------

class CPool {
public:
  ~CPool() { Stop(); }
  void SetThreads(unsigned n) {
    Stop();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_nThreads = n;
  }
  unsigned Threads() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_nThreads == 0) m_nThreads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    return m_nThreads;
  }
  // Runs fn(0..nJobs-1) on the workers and the caller; returns when every job is done. One
  // caller at a time (the device's lock is held).
  void For(uint32_t nJobs, const std::function<void(uint32_t)>& fn) {
    const unsigned nThreads = Threads();
    if (nThreads <= 1 || nJobs <= 1) {
      for (uint32_t i = 0; i < nJobs; ++i) fn(i);
      return;
    }
    Start(nThreads - 1);
    uint64_t gen;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_pJob = &fn;
      m_nJobs = nJobs;
      m_nNext = 0;
      m_nDone = 0;
      gen = ++m_nGeneration;
    }
    m_wake.notify_all();
    Work(gen);
    std::unique_lock<std::mutex> lock(m_mutex);
    m_finished.wait(lock, [&] { return m_nDone == nJobs; });
    m_pJob = nullptr;
  }

private:
  // Takes jobs of generation gen until none is left; a worker that wakes late for a finished
  // generation takes nothing.
  void Work(uint64_t gen) {
    std::unique_lock<std::mutex> lock(m_mutex);
    while (m_nGeneration == gen && m_pJob && m_nNext < m_nJobs) {
      const uint32_t i = m_nNext++;
      const std::function<void(uint32_t)>* pJob = m_pJob;
      lock.unlock();
      (*pJob)(i);
      lock.lock();
      if (++m_nDone == m_nJobs) m_finished.notify_all();
    }
  }
  void Start(unsigned nWorkers) {
    if (m_workers.size() == nWorkers) return;
    Stop();
    m_bStop = false;
    for (unsigned i = 0; i < nWorkers; ++i)
      m_workers.emplace_back([this] {
        uint64_t seen = 0;
        for (;;) {
          uint64_t gen;
          {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [&] { return m_bStop || (m_pJob && m_nGeneration != seen); });
            if (m_bStop) return;
            seen = gen = m_nGeneration;
          }
          Work(gen);
        }
      });
  }
  void Stop() {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_bStop = true;
    }
    m_wake.notify_all();
    for (auto& t : m_workers) t.join();
    m_workers.clear();
  }
  std::mutex m_mutex;
  std::condition_variable m_wake, m_finished;
  std::vector<std::thread> m_workers;
  const std::function<void(uint32_t)>* m_pJob = nullptr;
  uint32_t m_nJobs = 0;
  uint32_t m_nNext = 0;
  uint32_t m_nDone = 0;
  uint64_t m_nGeneration = 0;
  unsigned m_nThreads = 0;
  bool m_bStop = false;
};

CPool& Pool() {
  static CPool s_pool;
  return s_pool;
}

// ---- small helpers --------------------------------------------------------------------------

float AsFloat(DWORD d) {
  float f;
  std::memcpy(&f, &d, 4);
  return f;
}

void ColorToFloat(D3DCOLOR c, float v[4]) {
  v[0] = static_cast<float>((c >> 16) & 255) / 255.0f;
  v[1] = static_cast<float>((c >> 8) & 255) / 255.0f;
  v[2] = static_cast<float>(c & 255) / 255.0f;
  v[3] = static_cast<float>(c >> 24) / 255.0f;
}

template <typename T>
inline __attribute__((always_inline)) bool Compare(DWORD func, T a, T b) {
  switch (func) {
    case 1: return false;
    case 2: return a < b;
    case 3: return a == b;
    case 4: return a <= b;
    case 5: return a > b;
    case 6: return a != b;
    case 7: return a >= b;
    default: return true;
  }
}

// ---- textures -------------------------------------------------------------------------------

inline int Address(int i, int n, DWORD mode, bool* pBorder) {
  if (mode == 1 && (n & (n - 1)) == 0) return i & (n - 1);  // wrap of a power of two, the common case
  switch (mode) {
    case 2: {  // mirror
      const int period = 2 * n;
      int m = i % period;
      if (m < 0) m += period;
      return m < n ? m : period - 1 - m;
    }
    case 3: return std::clamp(i, 0, n - 1);
    case 4:
      if (i < 0 || i >= n) *pBorder = true;
      return std::clamp(i, 0, n - 1);
    case 5: {  // mirror once
      const int m = i < 0 ? -i - 1 : i;
      return std::clamp(m, 0, n - 1);
    }
    default: {
      if ((n & (n - 1)) == 0) return i & (n - 1);
      int m = i % n;
      return m < 0 ? m + n : m;
    }
  }
}

// The 8-bit channel values' quotients v / 255 as ReadTexel computes them, computed once (at
// compile time, correctly rounded as the division is at run time).
struct Unorm8Table {
  float v[256] = {};
  constexpr Unorm8Table() {
    for (int i = 0; i < 256; ++i) v[i] = static_cast<float>(i) / 255.0f;
  }
};
constexpr Unorm8Table kUnorm8{};

class CSampler final : public ISampler {
public:
  CSampler(const DrawState& st, bool bVertex) : m_st(st), m_bVertex(bVertex) {}

  void Sample(uint32_t nSampler, const float (*coord)[4], int nLanes, const float* ddx, const float* ddy,
              const float* lod, const float* bias, float (*out)[4]) override {
    const uint32_t slot = m_bVertex ? 17 + nSampler : nSampler;
    const Texture* pTex = slot < D3DSAMPLER_SLOTS ? m_st.apTextures[slot] : nullptr;
    if (!pTex || pTex->nLevels == 0 || pTex->surfaces.empty()) {
      for (int l = 0; l < nLanes; ++l) {
        out[l][0] = out[l][1] = out[l][2] = 0.0f;
        out[l][3] = 1.0f;
      }
      return;
    }
    const DWORD* s = m_st.pSamplers[slot];
    // The gradients are the quad's: without a cube face's scale every lane has the same level.
    const bool bSharedLevel = !lod && ddx && ddy && !pTex->bCube;
    // One level and one filter whatever the level of detail (no mip levels to choose from, the
    // same filter up close and far): the gradients need no logarithm.
    const bool bLevelMatters = LevelMatters(*pTex, s);
    const float sharedLevel =
        bSharedLevel && bLevelMatters ? GradientLevel(pTex->surfaces[0], 1.0f, ddx, ddy) : 0.0f;
    if (!pTex->bCube && nLanes > 0 && nLanes <= kLanes) {
      // A 2D texture: when every lane has the same level, the levels and filter are chosen once
      // and each level's reads prepared once.
      float level[kLanes];
      bool bSame = true;
      if (!lod && !bias) {
        // Every lane's level is the same sum.
        level[0] = (bSharedLevel ? sharedLevel : 0.0f) + AsFloat(s[D3DSAMP_MIPMAPLODBIAS]);
        bSame = level[0] == level[0];
      } else {
        for (int l = 0; l < nLanes; ++l) {
          level[l] = lod ? lod[l] : bSharedLevel ? sharedLevel : 0.0f;
          if (bias) level[l] += bias[l];
          level[l] += AsFloat(s[D3DSAMP_MIPMAPLODBIAS]);
          bSame &= level[l] == level[0];
        }
      }
      if (bSame) {
        int n0, n1;
        float f;
        bool bLinear;
        Choose(*pTex, s, level[0], &n0, &n1, &f, &bLinear);
        const LevelView a = View(pTex->surfaces[static_cast<size_t>(n0)], s, false);
#if defined(__SSE2__)
        if (f < 0.0f && bLinear && nLanes % kQuad == 0) {
          // Four lanes at a time; a group that would read the border lane by lane.
          for (int q = 0; q < nLanes; q += kQuad)
            if (!Bilinear4(a, coord + q, out + q))
              for (int l = q; l < q + kQuad; ++l)
                LevelAt(a, bLinear, Coordinate(coord[l][0]), Coordinate(coord[l][1]), out[l]);
          return;
        }
#endif
        if (f < 0.0f) {
          if (!bLinear) Point(a, coord, nLanes, out);
          else
            for (int l = 0; l < nLanes; ++l) LevelAt(a, bLinear, Coordinate(coord[l][0]), Coordinate(coord[l][1]), out[l]);
          return;
        }
        const LevelView b = View(pTex->surfaces[static_cast<size_t>(n1)], s, false);
        if (!bLinear) {
          // Both levels' nearest reads, then mixed as below.
          float ta[kLanes][4], tb[kLanes][4];
          Point(a, coord, nLanes, ta);
          Point(b, coord, nLanes, tb);
          for (int l = 0; l < nLanes; ++l)
            for (int c = 0; c < 4; ++c) out[l][c] = ta[l][c] + (tb[l][c] - ta[l][c]) * f;
          return;
        }
        // One lane read from both levels and mixed.
        const auto mixedLane = [&](int l) {
          const float u = Coordinate(coord[l][0]), v = Coordinate(coord[l][1]);
          float la[4], lb[4];
          LevelAt(a, bLinear, u, v, la);
          LevelAt(b, bLinear, u, v, lb);
          for (int c = 0; c < 4; ++c) out[l][c] = la[c] + (lb[c] - la[c]) * f;
        };
#if defined(__SSE2__)
        if (bLinear && nLanes % kQuad == 0) {
          // Both levels' bilinear reads four lanes at a time, then mixed as below.
          for (int q = 0; q < nLanes; q += kQuad) {
            float ta[kQuad][4], tb[kQuad][4];
            if (Bilinear4(a, coord + q, ta) && Bilinear4(b, coord + q, tb)) {
              for (int l = 0; l < kQuad; ++l)
                for (int c = 0; c < 4; ++c) out[q + l][c] = ta[l][c] + (tb[l][c] - ta[l][c]) * f;
              continue;
            }
            for (int l = q; l < q + kQuad; ++l) mixedLane(l);
          }
          return;
        }
#endif
        for (int l = 0; l < nLanes; ++l) mixedLane(l);
        return;
      }
    }
    for (int l = 0; l < nLanes; ++l) {
      int face = 0;
      float u = coord[l][0], v = coord[l][1], scale = 1.0f;
      if (pTex->bCube) CubeFace(coord[l], &face, &u, &v, &scale);
      const Surface& base = pTex->surfaces[static_cast<size_t>(face) * pTex->nLevels];
      float level = 0.0f;
      if (lod) level = lod[l];
      else if (bSharedLevel) level = sharedLevel;
      else if (ddx && ddy) level = GradientLevel(base, scale, ddx, ddy);
      if (bias) level += bias[l];
      level += AsFloat(s[D3DSAMP_MIPMAPLODBIAS]);
      Filter(*pTex, face, s, u, v, level, out[l]);
    }
  }

  bool SampleLanes(uint32_t nSampler, const float (*coord)[kLanes], int nLanes, float (*out)[kLanes]) override {
#if defined(__SSE2__)
    // A 2D texture's one level read bilinearly from 32-bit texels that have no border: Sample's
    // quad by quad reads, without turning the lanes into coordinates and back.
    const uint32_t slot = m_bVertex ? 17 + nSampler : nSampler;
    const Texture* pTex = slot < D3DSAMPLER_SLOTS ? m_st.apTextures[slot] : nullptr;
    if (!pTex || pTex->nLevels == 0 || pTex->surfaces.empty() || pTex->bCube || nLanes <= 0 || nLanes > kLanes ||
        nLanes % kQuad)
      return false;
    const DWORD* s = m_st.pSamplers[slot];
    if (LevelMatters(*pTex, s)) return QuadLevelLanes(*pTex, s, coord, nLanes, out);
    const float level = 0.0f + AsFloat(s[D3DSAMP_MIPMAPLODBIAS]);  // as Sample sums it
    if (level != level) return false;
    int n0, n1;
    float f;
    bool bLinear;
    Choose(*pTex, s, level, &n0, &n1, &f, &bLinear);
    if (f >= 0.0f) return false;
    const LevelView a = View(pTex->surfaces[static_cast<size_t>(n0)], s, false);
    if (!bLinear) {
      // Point's nearest reads of such texels.
      const PointRead read = PointReadOf(a);
      if (read == kNoPointRead) return false;
      for (int q = 0; q < nLanes; q += kQuad) {
        __m128 ch[4];
        PointChannels(a, read, _mm_loadu_ps(&coord[0][q]), _mm_loadu_ps(&coord[1][q]), ch);
        for (int c = 0; c < 4; ++c) _mm_storeu_ps(&out[c][q], ch[c]);
      }
      return true;
    }
    bool b32 = Bilinear32Reads(a);
    if (!b32 && Bilinear32EdgeReads(a)) {
      // A level with a border, read as one without where no quad's footprint reaches it; the
      // rest through Sample, which reads such a quad lane by lane.
      for (int q = 0; q < nLanes; q += kQuad)
        if (!Bilinear32Inside(a, _mm_loadu_ps(&coord[0][q]), _mm_loadu_ps(&coord[1][q]))) return false;
      b32 = true;
    }
    if (!b32 && !BlockReads(a)) return false;
    if (b32) {
      // Every quad's texels loaded first, then blended.
      Footprint32 f[kLanes / kQuad];
      for (int q = 0; q < nLanes; q += kQuad)
        Bilinear32Texels(a, _mm_loadu_ps(&coord[0][q]), _mm_loadu_ps(&coord[1][q]), &f[q / kQuad]);
      for (int q = 0; q < nLanes; q += kQuad) {
        __m128 result[4];
        Bilinear32Blend(a, f[q / kQuad], result);
        for (int c = 0; c < 4; ++c) _mm_storeu_ps(&out[c][q], result[c]);
      }
      return true;
    }
    for (int q = 0; q < nLanes; q += kQuad) {
      __m128 result[4];
      const __m128 u = _mm_loadu_ps(&coord[0][q]), v = _mm_loadu_ps(&coord[1][q]);
      BilinearBlockChannels(a, u, v, result);
      for (int c = 0; c < 4; ++c) _mm_storeu_ps(&out[c][q], result[c]);
    }
    return true;
#else
    (void)nSampler, (void)coord, (void)nLanes, (void)out;
    return false;
#endif
  }

  bool GradientFree(uint32_t nSampler) override {
    const uint32_t slot = m_bVertex ? 17 + nSampler : nSampler;
    const Texture* pTex = slot < D3DSAMPLER_SLOTS ? m_st.apTextures[slot] : nullptr;
    if (!pTex || pTex->nLevels == 0 || pTex->surfaces.empty()) return true;  // reads (0, 0, 0, 1)
    return !pTex->bCube && !LevelMatters(*pTex, m_st.pSamplers[slot]);
  }

private:
  // Whether the level of detail can change a 2D read: mip levels to choose from, or another
  // filter up close than far.
  static bool LevelMatters(const Texture& tex, const DWORD* s) {
    return (tex.nLevels > 1 && s[D3DSAMP_MIPFILTER] != 0) || ((s[D3DSAMP_MAGFILTER] >= 2) != (s[D3DSAMP_MINFILTER] >= 2));
  }
  static float GradientLevel(const Surface& base, float scale, const float* ddx, const float* ddy) {
    const float w = static_cast<float>(base.nWidth) * scale, h = static_cast<float>(base.nHeight) * scale;
    const float ax = ddx[0] * w, ay = ddx[1] * h, bx = ddy[0] * w, by = ddy[1] * h;
    // log2 of the longer gradient, from its square.
    const float rho2 = std::max(ax * ax + ay * ay, bx * bx + by * by);
    return rho2 > 0.0f ? 0.5f * std::log2(rho2) : -16.0f;
  }
  static void CubeFace(const float c[4], int* pFace, float* pU, float* pV, float* pScale) {
    const float ax = std::fabs(c[0]), ay = std::fabs(c[1]), az = std::fabs(c[2]);
    float sc, tc, ma;
    if (ax >= ay && ax >= az) {
      *pFace = c[0] >= 0 ? 0 : 1, ma = ax, sc = c[0] >= 0 ? -c[2] : c[2], tc = -c[1];
    } else if (ay >= az) {
      *pFace = c[1] >= 0 ? 2 : 3, ma = ay, sc = c[0], tc = c[1] >= 0 ? c[2] : -c[2];
    } else {
      *pFace = c[2] >= 0 ? 4 : 5, ma = az, sc = c[2] >= 0 ? c[0] : -c[0], tc = -c[1];
    }
    if (ma == 0.0f) ma = 1.0f;
    *pU = (sc / ma + 1.0f) * 0.5f;
    *pV = (tc / ma + 1.0f) * 0.5f;
    *pScale = 0.5f / ma;
  }
  // What the reads of one level need, found once for all the lanes that read it.
  struct LevelView {
    const Surface* pLevel;
    const DWORD* s;
    bool bCube;
    int w, h;
    float fw, fh;
    uint32_t nInPlace;  // bytes of a texel read in place; 0: through ReadTexel
    DWORD au, av;
  };
  static LevelView View(const Surface& lv, const DWORD* s, bool bCube) {
    LevelView v{&lv, s, bCube, static_cast<int>(lv.nWidth), static_cast<int>(lv.nHeight),
                static_cast<float>(lv.nWidth), static_cast<float>(lv.nHeight), 0,
                bCube ? 3u : s[D3DSAMP_ADDRESSU], bCube ? 3u : s[D3DSAMP_ADDRESSV]};
    const uint32_t n = Is32Bit(lv.eFormat) || lv.eFormat == D3DFMT_R32F ? 4
                       : lv.eFormat == D3DFMT_A16B16G16R16F           ? 8
                       : lv.eFormat == D3DFMT_A32B32G32R32F           ? 16
                                                                      : 0;
    if (n && lv.pBits && v.w > 0 && v.h > 0 &&
        static_cast<size_t>(v.h - 1) * lv.nPitch + static_cast<size_t>(v.w) * n <= lv.nBytes)
      v.nInPlace = n;
    return v;
  }
  // The texel at addressed (x, y) of a level whose texels are read in place.
  static void InPlace(const LevelView& v, uint32_t x, uint32_t y, float t[4]) {
    const Surface& lv = *v.pLevel;
    const uint8_t* p = lv.pBits + static_cast<size_t>(y) * lv.nPitch;
    switch (lv.eFormat) {
      case D3DFMT_R32F:
        std::memcpy(t, p + static_cast<size_t>(x) * 4, 4);
        t[1] = t[2] = t[3] = 1.0f;
        break;
      case D3DFMT_A32B32G32R32F: std::memcpy(t, p + static_cast<size_t>(x) * 16, 16); break;
      case D3DFMT_A16B16G16R16F: {
        uint16_t hv[4];
        std::memcpy(hv, p + static_cast<size_t>(x) * 8, 8);
        for (int c = 0; c < 4; ++c) t[c] = HalfToFloat(hv[c]);
        break;
      }
      default: {
        uint32_t c;
        std::memcpy(&c, p + static_cast<size_t>(x) * 4, 4);
        t[0] = static_cast<float>((c >> 16) & 255) * (1.0f / 255.0f);
        t[1] = static_cast<float>((c >> 8) & 255) * (1.0f / 255.0f);
        t[2] = static_cast<float>(c & 255) * (1.0f / 255.0f);
        t[3] = lv.eFormat == D3DFMT_A8R8G8B8 ? static_cast<float>(c >> 24) * (1.0f / 255.0f) : 1.0f;
        break;
      }
    }
  }
  static void Texel(const LevelView& v, int x, int y, float out[4]) {
    bool bBorder = false;
    const int xi = Address(x, v.w, v.au, &bBorder);
    const int yi = Address(y, v.h, v.av, &bBorder);
    if (bBorder) ColorToFloat(v.s[D3DSAMP_BORDERCOLOR], out);
    else if (v.nInPlace) InPlace(v, static_cast<uint32_t>(xi), static_cast<uint32_t>(yi), out);
    else ReadTexel(*v.pLevel, static_cast<uint32_t>(xi), static_cast<uint32_t>(yi), out);
  }
  // Four lanes' nearest texel index along one axis: a coordinate that is no number or infinite
  // is 0, the rest held to +-65536, scaled by the level's size, then the floor (exact below 2^31).
  static __m128i NearestIndex4(__m128 u, float scale) {
    const __m128 big = _mm_set1_ps(FLT_MAX), lo = _mm_set1_ps(-65536.0f), hi = _mm_set1_ps(65536.0f);
    const __m128 absMask = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
    u = _mm_and_ps(u, _mm_cmple_ps(_mm_and_ps(u, absMask), big));
    const __m128 f = _mm_mul_ps(_mm_min_ps(_mm_max_ps(u, lo), hi), _mm_set1_ps(scale));
    const __m128i t = _mm_cvttps_epi32(f);
    const __m128 up = _mm_cmplt_ps(f, _mm_cvtepi32_ps(t));
    return _mm_add_epi32(t, _mm_castps_si128(up));
  }
  // LevelAt's nearest reads of n (at most kLanes) lanes of one level, the format's read chosen
  // once for them.
  static void Point(const LevelView& lv, const float (*coord)[4], int n, float (*out)[4]) {
    const Surface& sf = *lv.pLevel;
    // 32-bit in place; L8 and the depth formats as ReadTexel reads them; a format ReadTexel has
    // no read for reads (0, 0, 0, 1) wherever it is inside the level; the rest through Texel.
    enum { kTexel, k32, kL8, kDepth, kNone } kind = kTexel;
    if (lv.nInPlace == 4 && Is32Bit(sf.eFormat)) kind = k32;
    else if (!lv.nInPlace && sf.eFormat == D3DFMT_L8 && sf.pBits) kind = kL8;
    else if (!lv.nInPlace && IsDepthFormat(sf.eFormat)) kind = kDepth;
    else if (!lv.nInPlace && !CanRead(sf.eFormat)) kind = kNone;
    // Each lane's texel (x, y) before addressing.
    int32_t xs[kLanes], ys[kLanes];
    int l0 = 0;
#if defined(__SSE2__)
    // Four lanes at a time, as the loop below: Coordinate (a coordinate that is no number or
    // infinite is 0, the rest held to +-65536), scaled, and the floor (exact below 2^31).
    if (lv.w <= 16384 && lv.h <= 16384) {
      const auto index = NearestIndex4;
      for (; l0 + 4 <= n; l0 += 4) {
        const __m128 u = _mm_setr_ps(coord[l0][0], coord[l0 + 1][0], coord[l0 + 2][0], coord[l0 + 3][0]);
        const __m128 v = _mm_setr_ps(coord[l0][1], coord[l0 + 1][1], coord[l0 + 2][1], coord[l0 + 3][1]);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(xs + l0), index(u, lv.fw));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(ys + l0), index(v, lv.fh));
      }
    }
#endif
    for (int l = l0; l < n; ++l) {
      const float fu = Coordinate(coord[l][0]) * lv.fw, fv = Coordinate(coord[l][1]) * lv.fh;
      xs[l] = static_cast<int>(std::floor(fu)), ys[l] = static_cast<int>(std::floor(fv));
    }
    if (kind == kTexel) {
      for (int l = 0; l < n; ++l) Texel(lv, xs[l], ys[l], out[l]);
      return;
    }
    const bool bAlpha = sf.eFormat == D3DFMT_A8R8G8B8;
    int l1 = 0;
#if defined(__SSE2__)
    if (kind == k32 && lv.au != 4 && lv.av != 4) {
      // No border: four lanes at a time, addressed, read and turned into channels as below.
      const __m128 k255 = _mm_set1_ps(1.0f / 255.0f);
      const __m128i m255 = _mm_set1_epi32(255);
      for (; l1 + 4 <= n; l1 += 4) {
        alignas(16) int32_t xi[4], yi[4];
        Address4(_mm_loadu_si128(reinterpret_cast<const __m128i*>(xs + l1)), lv.w, lv.au, xi);
        Address4(_mm_loadu_si128(reinterpret_cast<const __m128i*>(ys + l1)), lv.h, lv.av, yi);
        int32_t texel[4];
        for (int k = 0; k < 4; ++k)
          std::memcpy(&texel[k], sf.pBits + static_cast<size_t>(yi[k]) * sf.nPitch + static_cast<size_t>(xi[k]) * 4, 4);
        const __m128i raw = _mm_unpacklo_epi64(_mm_unpacklo_epi32(_mm_cvtsi32_si128(texel[0]), _mm_cvtsi32_si128(texel[1])),
                                               _mm_unpacklo_epi32(_mm_cvtsi32_si128(texel[2]), _mm_cvtsi32_si128(texel[3])));
        __m128 ch[4] = {_mm_mul_ps(_mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(raw, 16), m255)), k255),
                        _mm_mul_ps(_mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(raw, 8), m255)), k255),
                        _mm_mul_ps(_mm_cvtepi32_ps(_mm_and_si128(raw, m255)), k255),
                        bAlpha ? _mm_mul_ps(_mm_cvtepi32_ps(_mm_srli_epi32(raw, 24)), k255) : _mm_set1_ps(1.0f)};
        _MM_TRANSPOSE4_PS(ch[0], ch[1], ch[2], ch[3]);
        for (int k = 0; k < 4; ++k) _mm_storeu_ps(out[l1 + k], ch[k]);
      }
    }
    // L8 and the 32-bit depth formats without a border: four lanes at once.
    if (PointOtherReads(lv))
      for (; l1 + 4 <= n; l1 += 4) {
        __m128 ch[4];
        PointOtherTexels(lv, _mm_loadu_si128(reinterpret_cast<const __m128i*>(xs + l1)),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(ys + l1)), ch);
        _MM_TRANSPOSE4_PS(ch[0], ch[1], ch[2], ch[3]);
        for (int k = 0; k < 4; ++k) _mm_storeu_ps(out[l1 + k], ch[k]);
      }
#endif
    for (int l = l1; l < n; ++l) {
      float* t = out[l];
      bool bBorder = false;
      const int xi = Address(xs[l], lv.w, lv.au, &bBorder);
      const int yi = Address(ys[l], lv.h, lv.av, &bBorder);
      if (bBorder) {
        ColorToFloat(lv.s[D3DSAMP_BORDERCOLOR], t);
        continue;
      }
      switch (kind) {
        case k32: {
          uint32_t c;
          std::memcpy(&c, sf.pBits + static_cast<size_t>(yi) * sf.nPitch + static_cast<size_t>(xi) * 4, 4);
          t[0] = static_cast<float>((c >> 16) & 255) * (1.0f / 255.0f);
          t[1] = static_cast<float>((c >> 8) & 255) * (1.0f / 255.0f);
          t[2] = static_cast<float>(c & 255) * (1.0f / 255.0f);
          t[3] = bAlpha ? static_cast<float>(c >> 24) * (1.0f / 255.0f) : 1.0f;
          break;
        }
        case kL8: {
          const size_t at = static_cast<size_t>(yi) * sf.nPitch + static_cast<size_t>(xi);
          t[3] = 1.0f;
          if (at + 1 > sf.nBytes) {
            t[0] = t[1] = t[2] = 0.0f;
            break;
          }
          t[0] = t[1] = t[2] = kUnorm8.v[sf.pBits[at]];
          break;
        }
        case kDepth: ReadDepthTexel(sf, static_cast<uint32_t>(xi), static_cast<uint32_t>(yi), t); break;
        default:
          t[0] = t[1] = t[2] = 0.0f;
          t[3] = 1.0f;
          break;
      }
    }
  }
  static void LevelAt(const LevelView& lv, bool bLinear, float u, float v, float out[4]) {
    const float fu = u * lv.fw, fv = v * lv.fh;
    if (!bLinear) {
      Texel(lv, static_cast<int>(std::floor(fu)), static_cast<int>(std::floor(fv)), out);
      return;
    }
    const float x = fu - 0.5f, y = fv - 0.5f;
    const float x0 = std::floor(x), y0 = std::floor(y);
    const float ax = x - x0, ay = y - y0;
    const int ix = static_cast<int>(x0), iy = static_cast<int>(y0);
    float t[4][4];
    // The footprint's two columns and two rows addressed once.
    bool bx[2] = {false, false}, by[2] = {false, false};
    const int xs[2] = {Address(ix, lv.w, lv.au, &bx[0]), Address(ix + 1, lv.w, lv.au, &bx[1])};
    const int ys[2] = {Address(iy, lv.h, lv.av, &by[0]), Address(iy + 1, lv.h, lv.av, &by[1])};
    if (lv.nInPlace == 4 && Is32Bit(lv.pLevel->eFormat) && !(bx[0] | bx[1] | by[0] | by[1])) {
      // 32-bit texels inside the level, the common case: read in place without a switch.
      const Surface& sf = *lv.pLevel;
      const bool bAlpha = sf.eFormat == D3DFMT_A8R8G8B8;
      for (int k = 0; k < 4; ++k) {
        uint32_t c;
        std::memcpy(&c, sf.pBits + static_cast<size_t>(ys[k >> 1]) * sf.nPitch + static_cast<size_t>(xs[k & 1]) * 4, 4);
        t[k][0] = static_cast<float>((c >> 16) & 255) * (1.0f / 255.0f);
        t[k][1] = static_cast<float>((c >> 8) & 255) * (1.0f / 255.0f);
        t[k][2] = static_cast<float>(c & 255) * (1.0f / 255.0f);
        t[k][3] = bAlpha ? static_cast<float>(c >> 24) * (1.0f / 255.0f) : 1.0f;
      }
    } else if (!lv.nInPlace && !(bx[0] | bx[1] | by[0] | by[1])) {
      const uint32_t ux[2] = {static_cast<uint32_t>(xs[0]), static_cast<uint32_t>(xs[1])};
      const uint32_t uy[2] = {static_cast<uint32_t>(ys[0]), static_cast<uint32_t>(ys[1])};
      ReadTexels2x2(*lv.pLevel, ux, uy, t);
    } else {
      for (int k = 0; k < 4; ++k) {
        if (bx[k & 1] || by[k >> 1]) ColorToFloat(lv.s[D3DSAMP_BORDERCOLOR], t[k]);
        else if (lv.nInPlace) InPlace(lv, static_cast<uint32_t>(xs[k & 1]), static_cast<uint32_t>(ys[k >> 1]), t[k]);
        else ReadTexel(*lv.pLevel, static_cast<uint32_t>(xs[k & 1]), static_cast<uint32_t>(ys[k >> 1]), t[k]);
      }
    }
    for (int c = 0; c < 4; ++c) {
      const float top = t[0][c] + (t[1][c] - t[0][c]) * ax, bottom = t[2][c] + (t[3][c] - t[2][c]) * ax;
      out[c] = top + (bottom - top) * ay;
    }
  }
#if defined(__SSE2__)
  // Address of four texel indices at once: wrap of a power of two and clamp side by side, the
  // other modes lane by lane (the border is the caller's to rule out).
  static inline __attribute__((always_inline)) void Address4(__m128i i, int n, DWORD mode, int32_t* pOut) {
    if (mode == 1 && (n & (n - 1)) == 0) {
      _mm_store_si128(reinterpret_cast<__m128i*>(pOut), _mm_and_si128(i, _mm_set1_epi32(n - 1)));
    } else if (mode == 3 || mode == 4) {
      // The border's indices are clamped too (Address's index for it).
      const __m128i top = _mm_set1_epi32(n - 1);
      i = _mm_and_si128(i, _mm_cmpgt_epi32(i, _mm_setzero_si128()));
      const __m128i over = _mm_cmpgt_epi32(i, top);
      _mm_store_si128(reinterpret_cast<__m128i*>(pOut), _mm_or_si128(_mm_and_si128(over, top), _mm_andnot_si128(over, i)));
    } else {
      alignas(16) int32_t a[4];
      _mm_store_si128(reinterpret_cast<__m128i*>(a), i);
      bool bBorder = false;
      for (int l = 0; l < kQuad; ++l) pOut[l] = Address(a[l], n, mode, &bBorder);
    }
  }
  // LevelAt's bilinear read of a 32-bit level for the four lanes of a quad at once, the same
  // arithmetic lane by lane; false (nothing written) where a lane would read the border.
  static bool Bilinear32(const LevelView& lv, const float (*coord)[4], float (*out)[4]) {
    const bool bEdge = !Bilinear32Reads(lv);
    if (bEdge && !Bilinear32EdgeReads(lv)) return false;
    // The lanes' coordinates turned into a register each of u and v.
    __m128 c0 = _mm_loadu_ps(coord[0]), c1 = _mm_loadu_ps(coord[1]), c2 = _mm_loadu_ps(coord[2]),
           c3 = _mm_loadu_ps(coord[3]);
    _MM_TRANSPOSE4_PS(c0, c1, c2, c3);
    if (bEdge && !Bilinear32Inside(lv, c0, c1)) return false;
    __m128 result[4];
    Bilinear32Channels(lv, c0, c1, result);
    _MM_TRANSPOSE4_PS(result[0], result[1], result[2], result[3]);
    for (int l = 0; l < kQuad; ++l) _mm_storeu_ps(out[l], result[l]);
    return true;
  }
  static bool Bilinear32Reads(const LevelView& lv) {
    return lv.nInPlace == 4 && Is32Bit(lv.pLevel->eFormat) && lv.au != 4 && lv.av != 4;
  }
  // A 32-bit level read in place with the border on an axis: Bilinear32's reads where a quad's
  // footprints stay inside the level along the border's axes (Bilinear32Inside).
  static bool Bilinear32EdgeReads(const LevelView& lv) {
    return lv.nInPlace == 4 && Is32Bit(lv.pLevel->eFormat) && (lv.au == 4 || lv.av == 4) && lv.w > 1 && lv.h > 1;
  }
  // Whether every lane's bilinear footprint of the quad at coordinates (cu, cv), found as
  // Footprint4 finds it, lies inside the level along each axis addressed with the border.
  static bool Bilinear32Inside(const LevelView& lv, __m128 cu, __m128 cv) {
    const __m128 half = _mm_set1_ps(0.5f);
    const auto firstIndex = [&](__m128 c, float scale) {
      const __m128 a = _mm_sub_ps(_mm_mul_ps(Coordinate4(c), _mm_set1_ps(scale)), half);
      const __m128i t = _mm_cvttps_epi32(a);
      return _mm_add_epi32(t, _mm_castps_si128(_mm_cmplt_ps(a, _mm_cvtepi32_ps(t))));
    };
    // Indices i and i + 1 inside 0 .. n - 1: i > -1 and i < n - 1.
    const auto inside = [](__m128i i, int n) {
      return _mm_movemask_epi8(_mm_and_si128(_mm_cmpgt_epi32(i, _mm_set1_epi32(-1)),
                                             _mm_cmplt_epi32(i, _mm_set1_epi32(n - 1)))) == 0xFFFF;
    };
    return (lv.au != 4 || inside(firstIndex(cu, lv.fw), lv.w)) && (lv.av != 4 || inside(firstIndex(cv, lv.fh), lv.h));
  }
  // Point's nearest read of four lanes of a 32-bit level read in place without a border (at most
  // 16384 texels a side), the same arithmetic, a register a channel into ch.
  static void Point32Channels(const LevelView& lv, __m128 u, __m128 v, __m128 ch[4]) {
    const Surface& sf = *lv.pLevel;
    const auto index = NearestIndex4;
    alignas(16) int32_t xi[4], yi[4];
    Address4(index(u, lv.fw), lv.w, lv.au, xi);
    Address4(index(v, lv.fh), lv.h, lv.av, yi);
    int32_t texel[4];
    for (int k = 0; k < 4; ++k)
      std::memcpy(&texel[k], sf.pBits + static_cast<size_t>(yi[k]) * sf.nPitch + static_cast<size_t>(xi[k]) * 4, 4);
    const __m128i raw = _mm_unpacklo_epi64(_mm_unpacklo_epi32(_mm_cvtsi32_si128(texel[0]), _mm_cvtsi32_si128(texel[1])),
                                           _mm_unpacklo_epi32(_mm_cvtsi32_si128(texel[2]), _mm_cvtsi32_si128(texel[3])));
    const __m128 k255 = _mm_set1_ps(1.0f / 255.0f);
    const __m128i m255 = _mm_set1_epi32(255);
    ch[0] = _mm_mul_ps(_mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(raw, 16), m255)), k255);
    ch[1] = _mm_mul_ps(_mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(raw, 8), m255)), k255);
    ch[2] = _mm_mul_ps(_mm_cvtepi32_ps(_mm_and_si128(raw, m255)), k255);
    ch[3] = sf.eFormat == D3DFMT_A8R8G8B8 ? _mm_mul_ps(_mm_cvtepi32_ps(_mm_srli_epi32(raw, 24)), k255) : _mm_set1_ps(1.0f);
  }
  // Whether Point reads the level four lanes at once through PointOtherTexels: L8 and the 32-bit
  // depth formats without a border, over a level whose every texel is inside its memory.
  static bool PointOtherReads(const LevelView& lv) {
    const Surface& sf = *lv.pLevel;
    if (lv.nInPlace || lv.au == 4 || lv.av == 4 || !sf.pBits || lv.w <= 0 || lv.h <= 0) return false;
    size_t nTexel = 0;
    if (sf.eFormat == D3DFMT_L8) nTexel = 1;
    else if (IsDepthFormat(sf.eFormat) && !IsDepth16(sf.eFormat)) nTexel = 4;
    return nTexel && static_cast<uint32_t>(lv.w) <= sf.nWidth && static_cast<uint32_t>(lv.h) <= sf.nHeight &&
           static_cast<size_t>(lv.h - 1) * sf.nPitch + static_cast<size_t>(lv.w) * nTexel <= sf.nBytes;
  }
  // Point's reads of four lanes' texels (x, y) before addressing from a PointOtherReads level, a
  // register a channel into ch: L8 as ReadTexel reads it, a depth as ReadDepthTexel (the stored
  // depth over the format's largest in all four channels).
  static void PointOtherTexels(const LevelView& lv, __m128i x, __m128i y, __m128 ch[4]) {
    const Surface& sf = *lv.pLevel;
    alignas(16) int32_t xi[4], yi[4];
    Address4(x, lv.w, lv.au, xi);
    Address4(y, lv.h, lv.av, yi);
    // The four lanes' values put together in registers (not four narrow stores and a wide load,
    // which waits for them).
    if (sf.eFormat == D3DFMT_L8) {
      float c[4];
      for (int k = 0; k < 4; ++k)
        c[k] = kUnorm8.v[sf.pBits[static_cast<size_t>(yi[k]) * sf.nPitch + static_cast<size_t>(xi[k])]];
      ch[0] = ch[1] = ch[2] = _mm_unpacklo_ps(_mm_unpacklo_ps(_mm_set_ss(c[0]), _mm_set_ss(c[2])),
                                              _mm_unpacklo_ps(_mm_set_ss(c[1]), _mm_set_ss(c[3])));
      ch[3] = _mm_set1_ps(1.0f);
      return;
    }
    int32_t texel[4];
    for (int k = 0; k < 4; ++k)
      std::memcpy(&texel[k], sf.pBits + static_cast<size_t>(yi[k]) * sf.nPitch + static_cast<size_t>(xi[k]) * 4, 4);
    const __m128i raw = _mm_unpacklo_epi64(_mm_unpacklo_epi32(_mm_cvtsi32_si128(texel[0]), _mm_cvtsi32_si128(texel[1])),
                                           _mm_unpacklo_epi32(_mm_cvtsi32_si128(texel[2]), _mm_cvtsi32_si128(texel[3])));
    ch[0] = ch[1] = ch[2] = ch[3] = _mm_div_ps(_mm_cvtepi32_ps(_mm_srli_epi32(raw, 8)), _mm_set1_ps(16777215.0f));
  }
  // Coordinate four lanes at once: non-finite ones 0, the rest clamped to the same bounds.
  static __m128 Coordinate4(__m128 a) {
    const __m128 d = _mm_sub_ps(a, a);  // 0 where finite, NaN where not
    a = _mm_and_ps(_mm_cmpord_ps(d, d), a);
    return _mm_max_ps(_mm_min_ps(a, _mm_set1_ps(65536.0f)), _mm_set1_ps(-65536.0f));
  }
  // A bilinear footprint of the quad at coordinates (cu, cv): the weights (ax, ay) and the
  // footprints' columns and rows addressed (wrap of a power of two and clamp four lanes at once,
  // the other modes lane by lane).
  static inline __attribute__((always_inline)) void Footprint4(const LevelView& lv, __m128 cu, __m128 cv,
                                                               __m128* pAx, __m128* pAy, int32_t xs[2][4],
                                                               int32_t ys[2][4]) {
    const __m128 u = Coordinate4(cu), v = Coordinate4(cv);
    const __m128 half = _mm_set1_ps(0.5f);
    const __m128 x = _mm_sub_ps(_mm_mul_ps(u, _mm_set1_ps(lv.fw)), half);
    const __m128 y = _mm_sub_ps(_mm_mul_ps(v, _mm_set1_ps(lv.fh)), half);
    // floor: the truncation, one less where that rounded up (|x| < 2^31 here).
    auto floor4 = [](__m128 a, __m128i* pI) {
      const __m128i t = _mm_cvttps_epi32(a);
      const __m128 tf = _mm_cvtepi32_ps(t);
      const __m128 up = _mm_cmplt_ps(a, tf);
      *pI = _mm_add_epi32(t, _mm_castps_si128(up));  // up is all ones: -1
      return _mm_sub_ps(tf, _mm_and_ps(up, _mm_set1_ps(1.0f)));
    };
    __m128i ix, iy;
    const __m128 x0 = floor4(x, &ix), y0 = floor4(y, &iy);
    *pAx = _mm_sub_ps(x, x0);
    *pAy = _mm_sub_ps(y, y0);
    Address4(ix, lv.w, lv.au, xs[0]);
    Address4(_mm_add_epi32(ix, _mm_set1_epi32(1)), lv.w, lv.au, xs[1]);
    Address4(iy, lv.h, lv.av, ys[0]);
    Address4(_mm_add_epi32(iy, _mm_set1_epi32(1)), lv.h, lv.av, ys[1]);
  }
  // Bilinear32's read of the quad at coordinates (cu, cv), a register a channel into result.
  static void Bilinear32Channels(const LevelView& lv, __m128 cu, __m128 cv, __m128 result[4]) {
    Footprint32 f;
    Bilinear32Texels(lv, cu, cv, &f);
    Bilinear32Blend(lv, f, result);
  }
  // A quad's bilinear footprint over a 32-bit level: the weights and its corners' texels, a
  // register a corner (the four lanes side by side).
  struct Footprint32 {
    __m128 ax, ay;
    __m128i raws[4];
  };
  // The footprint's loads, apart from the arithmetic, so that a caller reading several quads
  // sets all their loads going before it waits for the first.
  static inline __attribute__((always_inline)) void Bilinear32Texels(const LevelView& lv, __m128 cu, __m128 cv,
                                                                     Footprint32* pF) {
    const Surface& sf = *lv.pLevel;
    alignas(16) int32_t xs[2][4], ys[2][4];
    Footprint4(lv, cu, cv, &pF->ax, &pF->ay, xs, ys);
    // The four texels of each corner, lane by lane into one register (not stored and loaded
    // again as vectors, which would stall the loads behind the narrow stores).
    __m128i* raws = pF->raws;
    const __m128i x0 = _mm_load_si128(reinterpret_cast<const __m128i*>(xs[0]));
    const __m128i x1 = _mm_load_si128(reinterpret_cast<const __m128i*>(xs[1]));
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(x1, _mm_add_epi32(x0, _mm_set1_epi32(1)))) == 0xFFFF) {
      // Every lane's two columns side by side: each row's pair of texels in one 8-byte load
      // straight into a register, two lanes' pairs together, their first and second texels then
      // taken apart (lanes in order).
      const uint8_t* r0[4];
      const uint8_t* r1[4];
      for (int l = 0; l < kQuad; ++l) {
        r0[l] = sf.pBits + static_cast<size_t>(ys[0][l]) * sf.nPitch + static_cast<size_t>(xs[0][l]) * 4;
        r1[l] = sf.pBits + static_cast<size_t>(ys[1][l]) * sf.nPitch + static_cast<size_t>(xs[0][l]) * 4;
      }
      const auto pair = [](const uint8_t* p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); };
      const __m128 top01 = _mm_castsi128_ps(_mm_unpacklo_epi64(pair(r0[0]), pair(r0[1])));
      const __m128 top23 = _mm_castsi128_ps(_mm_unpacklo_epi64(pair(r0[2]), pair(r0[3])));
      const __m128 bottom01 = _mm_castsi128_ps(_mm_unpacklo_epi64(pair(r1[0]), pair(r1[1])));
      const __m128 bottom23 = _mm_castsi128_ps(_mm_unpacklo_epi64(pair(r1[2]), pair(r1[3])));
      raws[0] = _mm_castps_si128(_mm_shuffle_ps(top01, top23, _MM_SHUFFLE(2, 0, 2, 0)));
      raws[1] = _mm_castps_si128(_mm_shuffle_ps(top01, top23, _MM_SHUFFLE(3, 1, 3, 1)));
      raws[2] = _mm_castps_si128(_mm_shuffle_ps(bottom01, bottom23, _MM_SHUFFLE(2, 0, 2, 0)));
      raws[3] = _mm_castps_si128(_mm_shuffle_ps(bottom01, bottom23, _MM_SHUFFLE(3, 1, 3, 1)));
    } else {
      int32_t texel[4][4];
      for (int l = 0; l < kQuad; ++l) {
        const uint8_t* r0 = sf.pBits + static_cast<size_t>(ys[0][l]) * sf.nPitch;
        const uint8_t* r1 = sf.pBits + static_cast<size_t>(ys[1][l]) * sf.nPitch;
        if (xs[1][l] == xs[0][l] + 1) {
          // The two columns side by side (not wrapped): each row's pair in one load.
          uint64_t top, bottom;
          std::memcpy(&top, r0 + static_cast<size_t>(xs[0][l]) * 4, 8);
          std::memcpy(&bottom, r1 + static_cast<size_t>(xs[0][l]) * 4, 8);
          texel[0][l] = static_cast<int32_t>(static_cast<uint32_t>(top));
          texel[1][l] = static_cast<int32_t>(static_cast<uint32_t>(top >> 32));
          texel[2][l] = static_cast<int32_t>(static_cast<uint32_t>(bottom));
          texel[3][l] = static_cast<int32_t>(static_cast<uint32_t>(bottom >> 32));
          continue;
        }
        std::memcpy(&texel[0][l], r0 + static_cast<size_t>(xs[0][l]) * 4, 4);
        std::memcpy(&texel[1][l], r0 + static_cast<size_t>(xs[1][l]) * 4, 4);
        std::memcpy(&texel[2][l], r1 + static_cast<size_t>(xs[0][l]) * 4, 4);
        std::memcpy(&texel[3][l], r1 + static_cast<size_t>(xs[1][l]) * 4, 4);
      }
      for (int k = 0; k < 4; ++k)
        raws[k] = _mm_unpacklo_epi64(
            _mm_unpacklo_epi32(_mm_cvtsi32_si128(texel[k][0]), _mm_cvtsi32_si128(texel[k][1])),
            _mm_unpacklo_epi32(_mm_cvtsi32_si128(texel[k][2]), _mm_cvtsi32_si128(texel[k][3])));
    }
  }
  // A footprint's blend, a register a channel into result.
  static inline __attribute__((always_inline)) void Bilinear32Blend(const LevelView& lv, const Footprint32& f,
                                                                    __m128 result[4]) {
    const __m128 ax = f.ax, ay = f.ay;
    const __m128i* raws = f.raws;
    const __m128 k255 = _mm_set1_ps(1.0f / 255.0f);
    const __m128i m255 = _mm_set1_epi32(255);
    const bool bAlpha = lv.pLevel->eFormat == D3DFMT_A8R8G8B8;
    // A channel of the four lanes: its corners' values (shifted down by nShift), blended; the
    // corners written out, so that they stay in registers.
    const auto blend = [&](int nShift) {
      const auto corner = [&](__m128i raw) {
        return _mm_mul_ps(_mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(raw, nShift), m255)), k255);
      };
      const __m128 t0 = corner(raws[0]), t1 = corner(raws[1]), t2 = corner(raws[2]), t3 = corner(raws[3]);
      const __m128 top = _mm_add_ps(t0, _mm_mul_ps(_mm_sub_ps(t1, t0), ax));
      const __m128 bottom = _mm_add_ps(t2, _mm_mul_ps(_mm_sub_ps(t3, t2), ax));
      return _mm_add_ps(top, _mm_mul_ps(_mm_sub_ps(bottom, top), ay));
    };
    result[0] = blend(16);
    result[1] = blend(8);
    result[2] = blend(0);
    if (bAlpha) {
      result[3] = blend(24);
    } else {
      const __m128 one = _mm_set1_ps(1.0f);
      const __m128 top = _mm_add_ps(one, _mm_mul_ps(_mm_sub_ps(one, one), ax));
      result[3] = _mm_add_ps(top, _mm_mul_ps(_mm_sub_ps(top, top), ay));
    }
  }
  // LevelAt's bilinear read of a DXT level for the four lanes of a quad: the texels from the
  // blocks decoded once (neighbouring texels mostly share one), each lane's blend four channels
  // at once in the same order of operations; false (nothing written) where a lane could read the
  // border or a block past the level's memory.
  static bool BilinearBlock(const LevelView& lv, const float (*coord)[4], float (*out)[4]) {
    const Surface& sf = *lv.pLevel;
    if (lv.nInPlace || !IsBlockFormat(sf.eFormat) || !sf.pBits || lv.au == 4 || lv.av == 4 || lv.w <= 0 ||
        lv.h <= 0)
      return false;
    const size_t nBlock = sf.eFormat == D3DFMT_DXT1 ? 8 : 16;
    // Every addressed texel's block lies inside the memory.
    if (static_cast<size_t>((lv.h - 1) / 4) * sf.nPitch + static_cast<size_t>((lv.w - 1) / 4 + 1) * nBlock > sf.nBytes)
      return false;
    float fx[kQuad], fy[kQuad];
    for (int l = 0; l < kQuad; ++l) {
      fx[l] = Coordinate(coord[l][0]) * lv.fw - 0.5f;
      fy[l] = Coordinate(coord[l][1]) * lv.fh - 0.5f;
    }
    // The block last found, kept across the lanes' sixteen texels.
    const uint8_t* pLast = nullptr;
    const float(*last)[4] = nullptr;
    const auto texel = [&](int x, int y) {
      const uint8_t* p = sf.pBits + static_cast<size_t>(y >> 2) * sf.nPitch + static_cast<size_t>(x >> 2) * nBlock;
      if (p != pLast) {
        pLast = p;
        last = BlockTexels(sf.eFormat, p);
      }
      return _mm_loadu_ps(last[(y & 3) * 4 + (x & 3)]);
    };
    for (int l = 0; l < kQuad; ++l) {
      const float x0 = std::floor(fx[l]), y0 = std::floor(fy[l]);
      const __m128 ax = _mm_set1_ps(fx[l] - x0), ay = _mm_set1_ps(fy[l] - y0);
      const int ix = static_cast<int>(x0), iy = static_cast<int>(y0);
      bool bBorder = false;
      const int xs0 = Address(ix, lv.w, lv.au, &bBorder), xs1 = Address(ix + 1, lv.w, lv.au, &bBorder);
      const int ys0 = Address(iy, lv.h, lv.av, &bBorder), ys1 = Address(iy + 1, lv.h, lv.av, &bBorder);
      const __m128 t0 = texel(xs0, ys0), t1 = texel(xs1, ys0);
      const __m128 t2 = texel(xs0, ys1), t3 = texel(xs1, ys1);
      const __m128 top = _mm_add_ps(t0, _mm_mul_ps(_mm_sub_ps(t1, t0), ax));
      const __m128 bottom = _mm_add_ps(t2, _mm_mul_ps(_mm_sub_ps(t3, t2), ax));
      _mm_storeu_ps(out[l], _mm_add_ps(top, _mm_mul_ps(_mm_sub_ps(bottom, top), ay)));
    }
    return true;
  }
  // SampleLanes of a 2D texture whose level of detail matters: each quad's level from its
  // gradients (the differences of its lanes' coordinates, as the texture step finds them) summed
  // as Sample sums it, then one level or two read, bilinearly from 32-bit or DXT texels or nearest
  // as Point reads them, without a border, the same arithmetic as Sample's; false where a quad
  // needs any other read.
  static bool QuadLevelLanes(const Texture& tex, const DWORD* s, const float (*coord)[kLanes], int nLanes,
                             float (*out)[kLanes]) {
    for (int q = 0; q < nLanes; q += kQuad) {
      const float ddx[4] = {coord[0][q + 1] - coord[0][q], coord[1][q + 1] - coord[1][q], 0.0f, 0.0f};
      const float ddy[4] = {coord[0][q + 2] - coord[0][q], coord[1][q + 2] - coord[1][q], 0.0f, 0.0f};
      const float level = GradientLevel(tex.surfaces[0], 1.0f, ddx, ddy) + AsFloat(s[D3DSAMP_MIPMAPLODBIAS]);
      if (level != level) return false;
      int n0, n1;
      float f;
      bool bLinear;
      Choose(tex, s, level, &n0, &n1, &f, &bLinear);
      const __m128 u = _mm_loadu_ps(&coord[0][q]), v = _mm_loadu_ps(&coord[1][q]);
      // One level's read of the quad, a register a channel; false where it has no such read.
      const auto read = [&](int n, __m128 ch[4]) {
        const LevelView lv = View(tex.surfaces[static_cast<size_t>(n)], s, false);
        if (!bLinear) {
          const PointRead how = PointReadOf(lv);
          if (how == kNoPointRead) return false;
          PointChannels(lv, how, u, v, ch);
        } else if (Bilinear32Reads(lv)) {
          Bilinear32Channels(lv, u, v, ch);
        } else if (BlockReads(lv)) {
          BilinearBlockChannels(lv, u, v, ch);
        } else {
          return false;
        }
        return true;
      };
      __m128 ra[4];
      if (!read(n0, ra)) return false;
      if (f >= 0.0f) {
        // Both levels' reads mixed by f.
        __m128 rb[4];
        if (!read(n1, rb)) return false;
        const __m128 vf = _mm_set1_ps(f);
        for (int c = 0; c < 4; ++c) ra[c] = _mm_add_ps(ra[c], _mm_mul_ps(_mm_sub_ps(rb[c], ra[c]), vf));
      }
      for (int c = 0; c < 4; ++c) _mm_storeu_ps(&out[c][q], ra[c]);
    }
    return true;
  }
  // Which of Point's reads four lanes at once a level has (none past 16384 texels a side, where
  // Point reads lane by lane).
  enum PointRead { kNoPointRead, kPoint32, kPointOther, kPointBlock };
  static PointRead PointReadOf(const LevelView& lv) {
    if (lv.w > 16384 || lv.h > 16384) return kNoPointRead;
    if (Bilinear32Reads(lv)) return kPoint32;
    if (PointOtherReads(lv)) return kPointOther;
    if (BlockReads(lv)) return kPointBlock;
    return kNoPointRead;
  }
  static void PointChannels(const LevelView& lv, PointRead how, __m128 u, __m128 v, __m128 ch[4]) {
    if (how == kPoint32) Point32Channels(lv, u, v, ch);
    else if (how == kPointOther) PointOtherTexels(lv, NearestIndex4(u, lv.fw), NearestIndex4(v, lv.fh), ch);
    else PointBlockTexels(lv, NearestIndex4(u, lv.fw), NearestIndex4(v, lv.fh), ch);
  }
  // Whether a DXT level is read four lanes at once: no border, and every addressed texel's block
  // inside the level's memory (as ReadTexel finds it there).
  static bool BlockReads(const LevelView& lv) {
    const Surface& sf = *lv.pLevel;
    if (lv.nInPlace || !IsBlockFormat(sf.eFormat) || !sf.pBits || lv.au == 4 || lv.av == 4 || lv.w <= 0 || lv.h <= 0)
      return false;
    const size_t nBlock = sf.eFormat == D3DFMT_DXT1 ? 8 : 16;
    return static_cast<size_t>((lv.h - 1) / 4) * sf.nPitch + static_cast<size_t>((lv.w - 1) / 4 + 1) * nBlock <= sf.nBytes;
  }
  // The texels at addressed (xi[l], yi[l]) of a BlockReads level, each block decoded once while
  // the lanes stay in it, a register a lane (its four channels).
  struct BlockFetch {
    const Surface& sf;
    size_t nBlock;
    const uint8_t* pLast = nullptr;
    const float (*last)[4] = nullptr;
    __m128 operator()(int x, int y) {
      const uint8_t* p = sf.pBits + static_cast<size_t>(y >> 2) * sf.nPitch + static_cast<size_t>(x >> 2) * nBlock;
      if (p != pLast) {
        pLast = p;
        last = BlockTexels(sf.eFormat, p);
      }
      return _mm_loadu_ps(last[(y & 3) * 4 + (x & 3)]);
    }
  };
  // Point's nearest read of four lanes' texels (x, y) before addressing from a BlockReads level,
  // a register a channel into ch.
  static void PointBlockTexels(const LevelView& lv, __m128i x, __m128i y, __m128 ch[4]) {
    alignas(16) int32_t xi[4], yi[4];
    Address4(x, lv.w, lv.au, xi);
    Address4(y, lv.h, lv.av, yi);
    BlockFetch fetch{*lv.pLevel, lv.pLevel->eFormat == D3DFMT_DXT1 ? 8u : 16u};
    for (int l = 0; l < kQuad; ++l) ch[l] = fetch(xi[l], yi[l]);
    _MM_TRANSPOSE4_PS(ch[0], ch[1], ch[2], ch[3]);
  }
  // BilinearBlock's read of the quad at coordinates (cu, cv) from a BlockReads level, a register
  // a channel into result: the same arithmetic, each lane's blend a channel at a time.
  static void BilinearBlockChannels(const LevelView& lv, __m128 cu, __m128 cv, __m128 result[4]) {
    __m128 ax, ay;
    alignas(16) int32_t xs[2][4], ys[2][4];
    Footprint4(lv, cu, cv, &ax, &ay, xs, ys);
    BlockFetch fetch{*lv.pLevel, lv.pLevel->eFormat == D3DFMT_DXT1 ? 8u : 16u};
    // t[k]: corner k (top left, top right, bottom left, bottom right), a register a lane, then
    // turned into a register a channel.
    __m128 t[4][4];
    for (int l = 0; l < kQuad; ++l) {
      t[0][l] = fetch(xs[0][l], ys[0][l]);
      t[1][l] = fetch(xs[1][l], ys[0][l]);
      t[2][l] = fetch(xs[0][l], ys[1][l]);
      t[3][l] = fetch(xs[1][l], ys[1][l]);
    }
    for (int k = 0; k < 4; ++k) _MM_TRANSPOSE4_PS(t[k][0], t[k][1], t[k][2], t[k][3]);
    for (int c = 0; c < 4; ++c) {
      const __m128 top = _mm_add_ps(t[0][c], _mm_mul_ps(_mm_sub_ps(t[1][c], t[0][c]), ax));
      const __m128 bottom = _mm_add_ps(t[2][c], _mm_mul_ps(_mm_sub_ps(t[3][c], t[2][c]), ax));
      result[c] = _mm_add_ps(top, _mm_mul_ps(_mm_sub_ps(bottom, top), ay));
    }
  }
  // A quad's bilinear read of a level four lanes at once where its format has such a read.
  static bool Bilinear4(const LevelView& lv, const float (*coord)[4], float (*out)[4]) {
    return Bilinear32(lv, coord, out) || BilinearBlock(lv, coord, out);
  }
#endif
  static void Level(const Surface& lv, const DWORD* s, bool bLinear, float u, float v, float out[4], bool bCube) {
    LevelAt(View(lv, s, bCube), bLinear, u, v, out);
  }
  // Far and non-finite coordinates as Filter takes them.
  static float Coordinate(float u) {
    if (!std::isfinite(u)) u = 0.0f;
    // Far coordinates wrap to the same texels; the bound keeps texel indices within int.
    return std::clamp(u, -65536.0f, 65536.0f);
  }
  // The levels and filter a level of detail reads: n0 alone (f < 0), or n0 and n1 mixed by f.
  static void Choose(const Texture& tex, const DWORD* s, float level, int* pN0, int* pN1, float* pF, bool* pLinear) {
    const int nLevels = static_cast<int>(tex.nLevels);
    const int nTop = static_cast<int>(std::min<DWORD>(s[D3DSAMP_MAXMIPLEVEL], static_cast<DWORD>(nLevels - 1)));
    if (!std::isfinite(level)) level = level > 0 ? 32.0f : -32.0f;
    *pN0 = *pN1 = nTop;
    *pF = -1.0f;
    if (level <= 0.0f) {
      *pLinear = s[D3DSAMP_MAGFILTER] >= 2;
      return;
    }
    *pLinear = s[D3DSAMP_MINFILTER] >= 2;
    const DWORD mip = s[D3DSAMP_MIPFILTER];
    if (mip == 0 || nLevels == 1) return;
    if (mip == 1) {
      *pN0 = std::clamp(static_cast<int>(std::floor(level + 0.5f)), nTop, nLevels - 1);
      return;
    }
    const float l = std::clamp(level, static_cast<float>(nTop), static_cast<float>(nLevels - 1));
    *pN0 = static_cast<int>(std::floor(l));
    *pN1 = std::min(*pN0 + 1, nLevels - 1);
    *pF = l - static_cast<float>(*pN0);
  }
  static void Filter(const Texture& tex, int face, const DWORD* s, float u, float v, float level, float out[4]) {
    u = Coordinate(u);
    v = Coordinate(v);
    const Surface* levels = &tex.surfaces[static_cast<size_t>(face) * tex.nLevels];
    int n0, n1;
    float f;
    bool bLinear;
    Choose(tex, s, level, &n0, &n1, &f, &bLinear);
    if (f < 0.0f) {
      Level(levels[n0], s, bLinear, u, v, out, tex.bCube);
      return;
    }
    float a[4], b[4];
    Level(levels[n0], s, bLinear, u, v, a, tex.bCube);
    Level(levels[n1], s, bLinear, u, v, b, tex.bCube);
    for (int c = 0; c < 4; ++c) out[c] = a[c] + (b[c] - a[c]) * f;
  }
  const DrawState& m_st;
  bool m_bVertex;
};

// ---- vertices -------------------------------------------------------------------------------

constexpr int kVaryings = kVertexOutputs;

struct Vtx {
  float pos[4];  // clip space; after projection: screen x, y, z and 1/w
  float var[kVaryings][4];
};

// Where a vertex's attributes come from and what the pixel stage reads.
struct Layout {
  Semantic sem[kVaryings];
  bool used[kVaryings] = {};
  int nPos = -1;
  int nPointSize = -1;
};

uint32_t TypeBytes(BYTE t) {
  static const uint8_t kBytes[17] = {4, 8, 12, 16, 4, 4, 4, 8, 4, 4, 8, 4, 8, 4, 4, 4, 8};
  return t < 17 ? kBytes[t] : 0;
}

void DecodeElement(BYTE t, const uint8_t* p, float v[4]) {
  v[0] = v[1] = v[2] = 0.0f;
  v[3] = 1.0f;
  auto s16 = [&](int i) {
    int16_t x;
    std::memcpy(&x, p + 2 * i, 2);
    return x;
  };
  auto u16 = [&](int i) {
    uint16_t x;
    std::memcpy(&x, p + 2 * i, 2);
    return x;
  };
  switch (t) {
    case 0: case 1: case 2: case 3: std::memcpy(v, p, 4 * (t + 1)); break;
    case 4: v[0] = p[2] / 255.0f, v[1] = p[1] / 255.0f, v[2] = p[0] / 255.0f, v[3] = p[3] / 255.0f; break;
    case 5: for (int i = 0; i < 4; ++i) v[i] = p[i]; break;
    case 6: v[0] = s16(0), v[1] = s16(1); break;
    case 7: for (int i = 0; i < 4; ++i) v[i] = s16(i); break;
    case 8: for (int i = 0; i < 4; ++i) v[i] = p[i] / 255.0f; break;
    case 9: v[0] = std::max(s16(0) / 32767.0f, -1.0f), v[1] = std::max(s16(1) / 32767.0f, -1.0f); break;
    case 10: for (int i = 0; i < 4; ++i) v[i] = std::max(s16(i) / 32767.0f, -1.0f); break;
    case 11: v[0] = u16(0) / 65535.0f, v[1] = u16(1) / 65535.0f; break;
    case 12: for (int i = 0; i < 4; ++i) v[i] = u16(i) / 65535.0f; break;
    case 13: case 14: {
      uint32_t x;
      std::memcpy(&x, p, 4);
      for (int i = 0; i < 3; ++i) {
        const uint32_t f = (x >> (10 * i)) & 1023;
        if (t == 13) v[i] = static_cast<float>(f);
        else v[i] = std::max(static_cast<float>(static_cast<int32_t>(f << 22) >> 22) / 511.0f, -1.0f);
      }
      break;
    }
    case 15: v[0] = HalfToFloat(u16(0)), v[1] = HalfToFloat(u16(1)); break;
    case 16: for (int i = 0; i < 4; ++i) v[i] = HalfToFloat(u16(i)); break;
    default: break;
  }
}

struct CDraw {
  const DrawState& st;
  const DrawCall& call;
  std::string error;
  Layout layout;
  int psMap[kPixelInputs];  // pixel input -> varying (-1: none)
  int ffColor = -1, ffTex = -1;
  uint32_t nInstance = 0;
  bool bBudget = false;
  int wanted[kVaryings] = {};  // the varyings the pixel stage reads
  int nWanted = 0;

  CDraw(const DrawState& s, const DrawCall& c) : st(s), call(c) {
    for (int& m : psMap) m = -1;
  }

  // Builds the varying layout of the vertex stage and the pixel stage's view of it.
  void Link() {
    if (st.pVertexShader) {
      const ShaderSignature& sig = Signature(*st.pVertexShader);
      for (int o = 0; o < kVertexOutputs; ++o) {
        if (!sig.outputDeclared[o]) continue;
        const Semantic s = sig.outputs[o];
        if ((s.nUsage == 0 || s.nUsage == 9) && s.nIndex == 0 && layout.nPos < 0) {
          layout.nPos = o;
          continue;
        }
        if (s.nUsage == 4) layout.nPointSize = o;
        layout.sem[o] = s;
        layout.used[o] = true;
      }
    } else {
      // The fixed pipeline passes colours and texture coordinates through.
      layout.sem[0] = {10, 0}, layout.sem[1] = {10, 1};
      for (int t = 0; t < 8; ++t) layout.sem[2 + t] = {5, static_cast<uint8_t>(t)};
      for (int i = 0; i < 10; ++i) layout.used[i] = true;
      // A point size element (PSIZE) of the declaration goes to the varying after them.
      for (size_t e = 0; e < st.nElements; ++e)
        if (st.pElements[e].Usage == 4 && st.pElements[e].UsageIndex == 0 && st.pElements[e].Stream < 16)
          layout.nPointSize = 10;
    }
    auto find = [&](Semantic s) {
      for (int i = 0; i < kVaryings; ++i)
        if (layout.used[i] && layout.sem[i] == s) return i;
      return -1;
    };
    bool bWanted[kVaryings] = {};
    if (st.pPixelShader) {
      const ShaderSignature& sig = Signature(*st.pPixelShader);
      for (int i = 0; i < kPixelInputs; ++i)
        if (sig.inputDeclared[i] && (psMap[i] = find(sig.inputs[i])) >= 0) bWanted[psMap[i]] = true;
    } else {
      ffColor = find({10, 0});
      ffTex = find({5, 0});
      if (ffColor >= 0) bWanted[ffColor] = true;
      if (ffTex >= 0) bWanted[ffTex] = true;
    }
    for (int i = 0; i < kVaryings; ++i)
      if (bWanted[i]) wanted[nWanted++] = i;
  }

  // The vertex with index nIndex (base vertex applied) of instance nInstance; false when an
  // element lies past its buffer.
  bool Fetch(int64_t nIndex, float in[16][4], Semantic* pSems, int* pCount, std::string* pError) const {
    int n = 0;
    for (size_t e = 0; e < st.nElements && n < 16; ++e) {
      const D3DVERTEXELEMENT9& el = st.pElements[e];
      if (el.Type >= 17 || el.Stream >= 16) continue;
      const Stream& s = st.streams[el.Stream];
      int64_t nRow = nIndex;
      if (s.nFreq & 0x80000000u) nRow = nInstance / std::max(1u, s.nFreq & 0x3FFFFFFFu);
      const __int128 at = static_cast<__int128>(s.nOffset) + static_cast<__int128>(nRow) * s.nStride + el.Offset;
      if (!s.pData || nRow < 0 || at < 0 || at + TypeBytes(el.Type) > static_cast<__int128>(s.nSize)) {
        *pError = "vertex " + std::to_string(nRow) + " of stream " + std::to_string(el.Stream) + " past its buffer (" +
                  std::to_string(s.nSize) + " bytes)";
        return false;
      }
      DecodeElement(el.Type, s.pData + static_cast<size_t>(at), in[n]);
      pSems[n] = {el.Usage, el.UsageIndex};
      ++n;
    }
    *pCount = n;
    return true;
  }

  // Up to kLanes vertices through the vertex program in one run (or the fixed pipeline one by
  // one); false when one lies past its buffer.
  bool ShadeMany(const int64_t* pIndices, int nCount, Vtx* pOut) {
    if (!st.pVertexShader) {
      for (int i = 0; i < nCount; ++i)
        if (!Shade(pIndices[i], &pOut[i])) return false;
      return true;
    }
    if (!pRun) pRun = std::make_unique<ShaderRun>();
    return ShadeRun(*pRun, pIndices, nCount, pOut, &bBudget, &error);
  }
  // The vertex program over up to kLanes vertices in the given run (any thread's: it reads the
  // draw only); false and *pError when a vertex lies past its buffer.
  bool ShadeRun(ShaderRun& run, const int64_t* pIndices, int nCount, Vtx* pOut, bool* pBudget,
                std::string* pError) const {
    std::memset(run.inputs, 0, sizeof(run.inputs));
    std::memset(run.outputs, 0, sizeof(run.outputs));
    run.pConstants = st.pVertexConstants;
    run.nConstants = 256;
    CSampler sampler(st, true);
    run.pSampler = &sampler;
    const ShaderSignature& sig = Signature(*st.pVertexShader);
    for (int l = 0; l < nCount; ++l) {
      float in[16][4];
      Semantic sems[16];
      int n = 0;
      if (!Fetch(pIndices[l], in, sems, &n, pError)) return false;
      for (int r = 0; r < kVertexInputs; ++r) {
        if (!sig.inputDeclared[r]) continue;
        for (int e = 0; e < n; ++e)
          if (sems[e] == sig.inputs[r]) {
            for (int c = 0; c < 4; ++c) run.inputs[r][c][l] = in[e][c];
            break;
          }
      }
    }
    RunShader(*st.pVertexShader, &run, nCount);
    *pBudget |= run.bBudgetHit;
    for (int l = 0; l < nCount; ++l) {
      Vtx* v = &pOut[l];
      std::memset(v, 0, sizeof(Vtx));
      if (layout.nPos >= 0)
        for (int c = 0; c < 4; ++c) v->pos[c] = run.outputs[layout.nPos][c][l];
      for (int o = 0; o < kVaryings; ++o)
        if (layout.used[o])
          for (int c = 0; c < 4; ++c) v->var[o][c] = run.outputs[o][c][l];
    }
    return true;
  }
  std::unique_ptr<ShaderRun> pRun;

  bool Shade(int64_t nIndex, Vtx* pOut) {
    float in[16][4];
    Semantic sems[16];
    int n = 0;
    if (!Fetch(nIndex, in, sems, &n, &error)) return false;
    std::memset(pOut, 0, sizeof(Vtx));
    if (st.pVertexShader) return ShadeMany(&nIndex, 1, pOut);
    // Fixed pipeline: transformed positions are screen positions; untransformed ones pass
    // through the identity transforms into clip space.
    pOut->pos[3] = 1.0f;
    pOut->var[0][0] = pOut->var[0][1] = pOut->var[0][2] = pOut->var[0][3] = 1.0f;
    for (int e = 0; e < n; ++e) {
      const Semantic s = sems[e];
      if (s.nUsage == 9 && s.nIndex == 0) {
        const float rhw = in[e][3] != 0.0f ? in[e][3] : 1.0f, w = 1.0f / rhw;
        const D3DVIEWPORT9& vp = st.viewport;
        const float hw = std::max(1.0f, static_cast<float>(vp.Width)) * 0.5f;
        const float hh = std::max(1.0f, static_cast<float>(vp.Height)) * 0.5f;
        const float dz = vp.MaxZ - vp.MinZ;
        pOut->pos[0] = ((in[e][0] - static_cast<float>(vp.X)) / hw - 1.0f) * w;
        pOut->pos[1] = (1.0f - (in[e][1] - static_cast<float>(vp.Y)) / hh) * w;
        pOut->pos[2] = (dz != 0.0f ? (in[e][2] - vp.MinZ) / dz : 0.0f) * w;
        pOut->pos[3] = w;
      } else if (s.nUsage == 0 && s.nIndex == 0) {
        std::memcpy(pOut->pos, in[e], 12);
        pOut->pos[3] = 1.0f;
      } else if (s.nUsage == 10 && s.nIndex < 2) {
        std::memcpy(pOut->var[s.nIndex], in[e], 16);
      } else if (s.nUsage == 5 && s.nIndex < 8) {
        std::memcpy(pOut->var[2 + s.nIndex], in[e], 16);
      } else if (s.nUsage == 4 && s.nIndex == 0) {
        pOut->var[10][0] = in[e][0];
      }
    }
    return true;
  }
};

// ---- clipping and set-up --------------------------------------------------------------------

float PlaneDistance(const Vtx& v, int plane) {
  const float* p = v.pos;
  switch (plane) {
    case 0: return p[3] + p[0];
    case 1: return p[3] - p[0];
    case 2: return p[3] + p[1];
    case 3: return p[3] - p[1];
    case 4: return p[2];
    case 5: return p[3] - p[2];
    default: return p[3] - 1e-6f;
  }
}

void Lerp(const Vtx& a, const Vtx& b, float t, Vtx* pOut) {
  for (int c = 0; c < 4; ++c) pOut->pos[c] = a.pos[c] + (b.pos[c] - a.pos[c]) * t;
  for (int i = 0; i < kVaryings; ++i)
    for (int c = 0; c < 4; ++c) pOut->var[i][c] = a.var[i][c] + (b.var[i][c] - a.var[i][c]) * t;
}

// Sutherland-Hodgman against the view volume; returns the vertex count (at most 10).
int ClipPolygon(Vtx* poly, int n, Vtx* scratch) {
  for (int plane = 0; plane < 7 && n >= 3; ++plane) {
    bool bAllIn = true;
    for (int i = 0; i < n; ++i) bAllIn &= PlaneDistance(poly[i], plane) >= 0.0f;
    if (bAllIn) continue;
    int m = 0;
    for (int i = 0; i < n; ++i) {
      const Vtx& a = poly[i];
      const Vtx& b = poly[(i + 1) % n];
      const float da = PlaneDistance(a, plane), db = PlaneDistance(b, plane);
      if (da >= 0.0f && m < 10) scratch[m++] = a;
      if ((da >= 0.0f) != (db >= 0.0f) && m < 10) Lerp(a, b, da / (da - db), &scratch[m++]);
    }
    std::copy(scratch, scratch + m, poly);
    n = m;
  }
  return n;
}

void Project(const D3DVIEWPORT9& vp, Vtx* v) {
  const float w = v->pos[3] != 0.0f ? v->pos[3] : 1e-6f, iw = 1.0f / w;
  v->pos[0] = static_cast<float>(vp.X) + (v->pos[0] * iw + 1.0f) * 0.5f * static_cast<float>(vp.Width);
  v->pos[1] = static_cast<float>(vp.Y) + (1.0f - v->pos[1] * iw) * 0.5f * static_cast<float>(vp.Height);
  v->pos[2] = vp.MinZ + v->pos[2] * iw * (vp.MaxZ - vp.MinZ);
  v->pos[3] = iw;
  for (auto& a : v->var)
    for (float& c : a) c *= iw;  // attributes over w, for perspective-correct interpolation
}

struct Tri {
  int64_t x[3], y[3];  // 1/256 pixel
  int64_t area;        // twice the area, positive
  int32_t minX, minY, maxX, maxY;
  float z[3], iw[3];
  const Vtx* v[3];
  bool bFront;
  float zBias;
};

// ---- pixels ---------------------------------------------------------------------------------

struct Target {
  int32_t x0, y0, x1, y1;  // the pixels a draw may touch (viewport, scissor, surface)
};

Target Bounds(const DrawState& st) {
  const D3DVIEWPORT9& vp = st.viewport;
  Target t{static_cast<int32_t>(vp.X), static_cast<int32_t>(vp.Y), static_cast<int32_t>(vp.X + vp.Width),
           static_cast<int32_t>(vp.Y + vp.Height)};
  if (st.pStates[D3DRS_SCISSORTESTENABLE]) {
    t.x0 = std::max<int32_t>(t.x0, st.scissor.left);
    t.y0 = std::max<int32_t>(t.y0, st.scissor.top);
    t.x1 = std::min<int32_t>(t.x1, st.scissor.right);
    t.y1 = std::min<int32_t>(t.y1, st.scissor.bottom);
  }
  t.x0 = std::max(t.x0, 0);
  t.y0 = std::max(t.y0, 0);
  t.x1 = std::min<int32_t>(t.x1, static_cast<int32_t>(st.target.nWidth));
  t.y1 = std::min<int32_t>(t.y1, static_cast<int32_t>(st.target.nHeight));
  if (st.depth.pBits) {
    t.x1 = std::min<int32_t>(t.x1, static_cast<int32_t>(st.depth.nWidth));
    t.y1 = std::min<int32_t>(t.y1, static_cast<int32_t>(st.depth.nHeight));
  }
  return t;
}

// floor(a / b) for b > 0.
int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

inline float BlendFactor(DWORD f, const float src[4], const float dst[4], const float k[4], int c, bool bAlpha) {
  switch (f) {
    case 1: return 0.0f;
    case 2: return 1.0f;
    case 3: return src[c];
    case 4: return 1.0f - src[c];
    case 5: return src[3];
    case 6: return 1.0f - src[3];
    case 7: return dst[3];
    case 8: return 1.0f - dst[3];
    case 9: return dst[c];
    case 10: return 1.0f - dst[c];
    case 11: return bAlpha ? 1.0f : std::min(src[3], 1.0f - dst[3]);
    case 14: return k[c];
    case 15: return 1.0f - k[c];
    default: return 1.0f;
  }
}

inline float BlendOp(DWORD op, float s, float d, float fs, float fd) {
  switch (op) {
    case 2: return s * fs - d * fd;
    case 3: return d * fd - s * fs;
    case 4: return std::min(s, d);
    case 5: return std::max(s, d);
    default: return s * fs + d * fd;
  }
}

uint32_t StencilOp(DWORD op, uint32_t v, uint32_t ref) {
  switch (op) {
    case 2: return 0;
    case 3: return ref & 255;
    case 4: return v < 255 ? v + 1 : 255;
    case 5: return v > 0 ? v - 1 : 0;
    case 6: return ~v & 255;
    case 7: return (v + 1) & 255;
    case 8: return (v - 1) & 255;
    default: return v;
  }
}

// The render states of the stages after the pixel program, read once a draw.
struct PixelOps {
  const Surface* pTarget = nullptr;
  const Surface* pDepth = nullptr;  // null: no depth-stencil surface
  bool bAlphaTest = false;
  DWORD alphaFunc = 0;
  float alphaRef = 0.0f;
  bool bZ = false, bZWrite = false, bStencil = false, bTwoSided = false;
  DWORD zFunc = 0;
  // [0] the front (clockwise) face, [1] the back face of two-sided stencil.
  DWORD stFunc[2] = {}, stFail[2] = {}, stZFail[2] = {}, stPass[2] = {};
  uint32_t ref = 0, mask = 0, writeMask = 0;
  uint32_t nWrite = 0;
  bool bBlend = false;
  DWORD fs[4] = {}, fd[4] = {}, op[4] = {};  // per channel: source and destination factors, operation
  float k[4] = {};                            // the blend factor colour
  bool b32 = false;                           // a 32-bit colour target
  bool bFloat = false;                        // a floating-point colour target
  bool bAddScalar = false;                    // blend op add with factors the same for r, g, b

  explicit PixelOps(const DrawState& st) {
    const DWORD* rs = st.pStates;
    pTarget = &st.target;
    pDepth = st.depth.pBits ? &st.depth : nullptr;
    bAlphaTest = rs[D3DRS_ALPHATESTENABLE] != 0;
    alphaFunc = rs[D3DRS_ALPHAFUNC];
    alphaRef = static_cast<float>(rs[D3DRS_ALPHAREF] & 255);
    bZ = rs[D3DRS_ZENABLE] != 0;
    bZWrite = rs[D3DRS_ZWRITEENABLE] != 0;
    zFunc = rs[D3DRS_ZFUNC];
    bStencil = pDepth && rs[D3DRS_STENCILENABLE] != 0 && HasStencil(st.depth.eFormat);
    bTwoSided = rs[D3DRS_TWOSIDEDSTENCILMODE] != 0;
    const D3DRENDERSTATETYPE faces[2][4] = {
        {D3DRS_STENCILFUNC, D3DRS_STENCILFAIL, D3DRS_STENCILZFAIL, D3DRS_STENCILPASS},
        {D3DRS_CCW_STENCILFUNC, D3DRS_CCW_STENCILFAIL, D3DRS_CCW_STENCILZFAIL, D3DRS_CCW_STENCILPASS}};
    for (int f = 0; f < 2; ++f) {
      stFunc[f] = rs[faces[f][0]];
      stFail[f] = rs[faces[f][1]];
      stZFail[f] = rs[faces[f][2]];
      stPass[f] = rs[faces[f][3]];
    }
    ref = rs[D3DRS_STENCILREF] & 255;
    mask = rs[D3DRS_STENCILMASK] & 255;
    writeMask = rs[D3DRS_STENCILWRITEMASK] & 255;
    nWrite = rs[D3DRS_COLORWRITEENABLE] & 15;
    bBlend = rs[D3DRS_ALPHABLENDENABLE] != 0;
    ColorToFloat(rs[D3DRS_BLENDFACTOR], k);
    const bool bSep = rs[D3DRS_SEPARATEALPHABLENDENABLE] != 0;
    DWORD sb = rs[D3DRS_SRCBLEND], db = rs[D3DRS_DESTBLEND];
    if (sb == 12) sb = 5, db = 6;   // both source alpha
    if (sb == 13) sb = 6, db = 5;   // both inverse source alpha
    for (int i = 0; i < 4; ++i) {
      const bool bA = i == 3;
      fs[i] = bA && bSep ? rs[D3DRS_SRCBLENDALPHA] : sb;
      fd[i] = bA && bSep ? rs[D3DRS_DESTBLENDALPHA] : db;
      op[i] = bA && bSep ? rs[D3DRS_BLENDOPALPHA] : rs[D3DRS_BLENDOP];
    }
    b32 = Is32Bit(st.target.eFormat);
    bFloat = IsFloatFormat(st.target.eFormat);
    // Factors that are one number for all colour channels: zero, one, source or destination
    // alpha and their inverses, source alpha saturated.
    auto scalar = [](DWORD f) { return f == 1 || f == 2 || (f >= 5 && f <= 8) || f == 11; };
    bAddScalar = true;
    for (int i = 0; i < 4; ++i) bAddScalar &= op[i] == 1 && scalar(fs[i]) && scalar(fd[i]);
    bAddScalar &= fs[0] == fs[1] && fs[1] == fs[2] && fd[0] == fd[1] && fd[1] == fd[2];
    // Depth and stencil may go before the pixel program when its colour, depth and kills
    // cannot change their outcome: the program then runs only for quads with a pixel left
    // (and only one that never reaches its budget, so that a run stopped there is still told).
    const ShaderSignature* pSig = st.pPixelShader ? &Signature(*st.pPixelShader) : nullptr;
    bEarly = pDepth && !bAlphaTest && (!pSig || (!pSig->bWritesDepth && !pSig->bKills && pSig->bWithinBudget));
  }
  bool bEarly = false;
};

// The depth and stencil tests of one pixel with their writes; false when the pixel is dropped.
bool DepthStencil(const PixelOps& o, uint32_t ux, uint32_t uy, float z, bool bFront) {
  if (o.pDepth && !o.bStencil) {
    if (!o.bZ) return true;
    uint32_t d, sv;
    ReadDepthBits(*o.pDepth, ux, uy, &d, &sv);
    const uint32_t q = QuantiseDepth(o.pDepth->eFormat, z);
    if (!Compare(o.zFunc, q, d)) return false;
    if (o.bZWrite) WriteDepthBits(*o.pDepth, ux, uy, q, sv, true, false);
    return true;
  }
  if (o.pDepth) {
    const Surface& ds = *o.pDepth;
    uint32_t d, sv;
    ReadDepthBits(ds, ux, uy, &d, &sv);
    const int face = o.bStencil && o.bTwoSided && !bFront ? 1 : 0;
    const bool bStencilPass = !o.bStencil || Compare(o.stFunc[face], o.ref & o.mask, sv & o.mask);
    // The incoming depth as the buffer would store it, compared and written as that value.
    const uint32_t q = QuantiseDepth(ds.eFormat, z);
    const bool bDepthPass = !o.bZ || !bStencilPass || Compare(o.zFunc, q, d);
    uint32_t nsv = sv;
    if (o.bStencil) {
      const DWORD op = !bStencilPass ? o.stFail[face] : !bDepthPass ? o.stZFail[face] : o.stPass[face];
      nsv = (sv & ~o.writeMask) | (StencilOp(op, sv, o.ref) & o.writeMask);
    }
    const bool bWriteZ = o.bZ && bStencilPass && bDepthPass && o.bZWrite;
    if (bWriteZ || nsv != sv) WriteDepthBits(ds, ux, uy, q, nsv, bWriteZ, nsv != sv);
    if (!bStencilPass || !bDepthPass) return false;
  }
  return true;
}

#if defined(__SSE2__)
// Compare of four lanes at once (signed: every value compared here is below 2^31).
inline __m128i Compare4(DWORD func, __m128i a, __m128i b) {
  switch (func) {
    case 1: return _mm_setzero_si128();
    case 2: return _mm_cmplt_epi32(a, b);
    case 3: return _mm_cmpeq_epi32(a, b);
    case 4: return _mm_or_si128(_mm_cmplt_epi32(a, b), _mm_cmpeq_epi32(a, b));
    case 5: return _mm_cmpgt_epi32(a, b);
    case 6: return _mm_xor_si128(_mm_cmpeq_epi32(a, b), _mm_set1_epi32(-1));
    case 7: return _mm_or_si128(_mm_cmpgt_epi32(a, b), _mm_cmpeq_epi32(a, b));
    default: return _mm_set1_epi32(-1);
  }
}

// StencilOp of four stencil values (each 0..255 in its lane).
inline __m128i StencilOp4(DWORD op, __m128i v, uint32_t ref) {
  const __m128i k255 = _mm_set1_epi32(255), one = _mm_set1_epi32(1);
  switch (op) {
    case 2: return _mm_setzero_si128();
    case 3: return _mm_set1_epi32(static_cast<int>(ref & 255));
    case 4: return _mm_sub_epi32(v, _mm_cmplt_epi32(v, k255));                // one more below 255
    case 5: return _mm_add_epi32(v, _mm_cmpgt_epi32(v, _mm_setzero_si128()));  // one less above 0
    case 6: return _mm_andnot_si128(v, k255);
    case 7: return _mm_and_si128(_mm_add_epi32(v, one), k255);
    case 8: return _mm_and_si128(_mm_sub_epi32(v, one), k255);
    default: return v;
  }
}

// The alpha test of four lanes (each alpha clamped to 0..1, a NaN kept, times 255 rounded half
// up as a float, compared as a float with the reference, as Output does lane by lane): a bit a
// lane that passes.
inline uint32_t AlphaTest4(DWORD func, float ref, __m128 alpha) {
  // max and min pass on their second operand when either is a NaN: a NaN alpha stays one.
  const __m128 a = _mm_min_ps(_mm_set1_ps(1.0f), _mm_max_ps(_mm_setzero_ps(), alpha));
  const __m128 t = _mm_add_ps(_mm_mul_ps(a, _mm_set1_ps(255.0f)), _mm_set1_ps(0.5f));
  // t is a NaN or in 0.5..255.5, where the floor is the truncation.
  const __m128 nan = _mm_cmpunord_ps(t, t);
  const __m128 a8 = _mm_or_ps(_mm_and_ps(nan, t), _mm_andnot_ps(nan, _mm_cvtepi32_ps(_mm_cvttps_epi32(t))));
  const __m128 r = _mm_set1_ps(ref);
  __m128 pass;
  switch (func) {
    case 1: pass = _mm_setzero_ps(); break;
    case 2: pass = _mm_cmplt_ps(a8, r); break;
    case 3: pass = _mm_cmpeq_ps(a8, r); break;
    case 4: pass = _mm_cmple_ps(a8, r); break;
    case 5: pass = _mm_cmpgt_ps(a8, r); break;
    case 6: pass = _mm_cmpneq_ps(a8, r); break;
    case 7: pass = _mm_cmpge_ps(a8, r); break;
    default: pass = _mm_castsi128_ps(_mm_set1_epi32(-1)); break;
  }
  return static_cast<uint32_t>(_mm_movemask_ps(pass));
}

inline __m128i Select4(__m128i m, __m128i a, __m128i b) { return _mm_or_si128(_mm_and_si128(m, a), _mm_andnot_si128(m, b)); }

// DepthStencil of the live lanes of a quad whose four texels lie in a 32-bit depth surface (rows
// p0 and p1, two texels each), with the stencil test (bStencil) or without: the same tests,
// operations and writes, four lanes at once; the lanes that pass. The depths are quantised as
// QuantiseDepth does only while the conversions round to nearest, ties to even.
inline uint32_t DepthStencilQuad32(const PixelOps& o, bool bStencil, int nFace, uint8_t* p0, uint8_t* p1, __m128 z,
                                   uint32_t live) {
  const __m128i ones = _mm_set1_epi32(-1), k255 = _mm_set1_epi32(255);
  const __m128i v = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p0)),
                                       _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p1)));
  const __m128i d = _mm_srli_epi32(v, 8), sv = _mm_and_si128(v, k255);
  __m128i sp = ones;
  if (bStencil)
    sp = Compare4(o.stFunc[nFace], _mm_set1_epi32(static_cast<int>(o.ref & o.mask)),
                  _mm_and_si128(sv, _mm_set1_epi32(static_cast<int>(o.mask))));
  // The depths clamped to 0..1 (a NaN gives 0), times 2^24 - 1 exactly in doubles, rounded.
  const __m128 zc = _mm_max_ps(_mm_min_ps(_mm_set1_ps(1.0f), z), _mm_setzero_ps());
  const __m128d k = _mm_set1_pd(16777215.0);
  const __m128i q = _mm_unpacklo_epi64(_mm_cvtpd_epi32(_mm_mul_pd(_mm_cvtps_pd(zc), k)),
                                       _mm_cvtpd_epi32(_mm_mul_pd(_mm_cvtps_pd(_mm_movehl_ps(zc, zc)), k)));
  const __m128i dp = o.bZ ? _mm_or_si128(Compare4(o.zFunc, q, d), _mm_xor_si128(sp, ones)) : ones;
  __m128i nsv = sv;
  if (bStencil) {
    const __m128i r = Select4(sp, Select4(dp, StencilOp4(o.stPass[nFace], sv, o.ref), StencilOp4(o.stZFail[nFace], sv, o.ref)),
                              StencilOp4(o.stFail[nFace], sv, o.ref));
    const __m128i wm = _mm_set1_epi32(static_cast<int>(o.writeMask));
    nsv = _mm_or_si128(_mm_andnot_si128(wm, sv), _mm_and_si128(r, wm));
  }
  const __m128i pass = _mm_and_si128(sp, dp);
  const __m128i writeZ = o.bZ && o.bZWrite ? pass : _mm_setzero_si128();
  const __m128i nv = _mm_or_si128(Select4(writeZ, _mm_slli_epi32(q, 8), _mm_andnot_si128(k255, v)), nsv);
  const __m128i bits = _mm_setr_epi32(1, 2, 4, 8);
  const __m128i sel = _mm_cmpeq_epi32(_mm_and_si128(_mm_set1_epi32(static_cast<int>(live)), bits), bits);
  const __m128i out = Select4(sel, nv, v);
  if (_mm_movemask_epi8(_mm_cmpeq_epi32(out, v)) != 0xFFFF) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p0), out);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p1), _mm_unpackhi_epi64(out, out));
  }
  return live & static_cast<uint32_t>(_mm_movemask_ps(_mm_castsi128_ps(pass)));
}
#endif

// Blending and the colour write of one pixel.
// Float targets read and written in place: R32F (one channel), A16B16G16R16F, A32B32G32R32F.
bool FloatColour(const PixelOps& o, uint32_t ux, uint32_t uy, const float colour[4]) {
  const Surface& t = *o.pTarget;
  const D3DFORMAT f = t.eFormat;
  const uint32_t nBytes = f == D3DFMT_R32F ? 4 : f == D3DFMT_A16B16G16R16F ? 8 : f == D3DFMT_A32B32G32R32F ? 16 : 0;
  if (!nBytes) return false;
  const size_t at = static_cast<size_t>(uy) * t.nPitch + static_cast<size_t>(ux) * nBytes;
  if (!t.pBits || ux >= t.nWidth || uy >= t.nHeight || at + nBytes > t.nBytes) return true;
  uint8_t* p = t.pBits + at;
  const int nChannels = f == D3DFMT_R32F ? 1 : 4;
  float d[4] = {0.0f, 1.0f, 1.0f, 1.0f};
  if (f == D3DFMT_A16B16G16R16F) {
    uint16_t h[4];
    std::memcpy(h, p, 8);
    for (int i = 0; i < 4; ++i) d[i] = HalfToFloat(h[i]);
  } else {
    std::memcpy(d, p, nBytes);
  }
  float c[4];
  std::memcpy(c, colour, 16);
  if (o.bBlend)
    for (int i = 0; i < nChannels; ++i)
      c[i] = BlendOp(o.op[i], colour[i], d[i], BlendFactor(o.fs[i], colour, d, o.k, i, i == 3),
                     BlendFactor(o.fd[i], colour, d, o.k, i, i == 3));
  for (int i = 0; i < nChannels; ++i)
    if ((o.nWrite >> i) & 1) d[i] = c[i];
  if (f == D3DFMT_A16B16G16R16F) {
    uint16_t h[4];
    for (int i = 0; i < 4; ++i) h[i] = FloatToHalf(d[i]);
    std::memcpy(p, h, 8);
  } else {
    std::memcpy(p, d, nBytes);
  }
  return true;
}

void Colour(const PixelOps& o, uint32_t ux, uint32_t uy, const float colour[4]) {
  if (!o.nWrite) return;
  if (o.bFloat && FloatColour(o, ux, uy, colour)) return;
  float c[4];
  std::memcpy(c, colour, 16);
  if (o.bBlend) {
    float d[4];
    if (o.b32) ReadTexel32(*o.pTarget, ux, uy, d);
    else ReadTexel(*o.pTarget, ux, uy, d);
    float s[4];
    // Fixed-point targets take sources in 0..1; floating-point ones take them as they are.
    for (int i = 0; i < 4; ++i) s[i] = o.bFloat ? c[i] : std::clamp(c[i], 0.0f, 1.0f);
    if (o.bAddScalar) {
      // Added, with factors of a scalar each for colour and for alpha.
      const float fsc = BlendFactor(o.fs[0], s, d, o.k, 0, false), fdc = BlendFactor(o.fd[0], s, d, o.k, 0, false);
      const float fsa = BlendFactor(o.fs[3], s, d, o.k, 3, true), fda = BlendFactor(o.fd[3], s, d, o.k, 3, true);
      for (int i = 0; i < 3; ++i) c[i] = s[i] * fsc + d[i] * fdc;
      c[3] = s[3] * fsa + d[3] * fda;
    } else {
      for (int i = 0; i < 4; ++i)
        c[i] = BlendOp(o.op[i], s[i], d[i], BlendFactor(o.fs[i], s, d, o.k, i, i == 3),
                       BlendFactor(o.fd[i], s, d, o.k, i, i == 3));
    }
  }
  if (o.nWrite == 15 && o.b32) WriteTexel32(*o.pTarget, ux, uy, c);
  else WriteTexel(*o.pTarget, ux, uy, c, o.nWrite);
}

// The stages after the pixel program, for one pixel.
void Output(const PixelOps& o, int32_t x, int32_t y, float z, bool bFront, const float colour[4]) {
  const uint32_t ux = static_cast<uint32_t>(x), uy = static_cast<uint32_t>(y);
  if (o.bAlphaTest) {
    const float a = std::clamp(colour[3], 0.0f, 1.0f);
    const float a8 = std::floor(a * 255.0f + 0.5f);
    if (!Compare(o.alphaFunc, a8, o.alphaRef)) return;
  }
  if (DepthStencil(o, ux, uy, z, bFront)) Colour(o, ux, uy, colour);
}

#if defined(__SSE2__)
// The colour stage of a batch straight from the pixel program's oC0, its lanes side by side in
// each channel as the program leaves them ([channel][lane]): a 32-bit target written whole
// after the early tests (or with none), either plainly or with an added blend of scalar factors.
// One instance per kind of stage and target, chosen once a draw (ColourStageFor); the pixels
// and their arithmetic are those of the lane-by-lane stages.
struct ColourStageArgs {
  const PixelOps* pOps = nullptr;
  const Surface* pTarget = nullptr;
  int32_t rx0 = 0, rx1 = 0, ry0 = 0, ry1 = 0;  // the triangle's bounds inside the target
};

// A pixel's added blend with scalar factors (the destination as ReadTexel32 reads it, the source
// clamped as Colour clamps it, WriteTexel32's packing).
template <bool kAlpha>
inline void BlendPixel32(const PixelOps& o, const Surface& t, int32_t x, int32_t y, const float* col) {
  const __m128 k255 = _mm_set1_ps(1.0f / 255.0f);
  uint8_t* p = t.pBits + static_cast<size_t>(y) * t.nPitch + static_cast<size_t>(x) * 4;
  uint32_t c;
  std::memcpy(&c, p, 4);
  const __m128i bytes = _mm_setr_epi32(static_cast<int>((c >> 16) & 255), static_cast<int>((c >> 8) & 255),
                                       static_cast<int>(c & 255), static_cast<int>(c >> 24));
  __m128 dv = _mm_mul_ps(_mm_cvtepi32_ps(bytes), k255);
  if (!kAlpha)
    dv = _mm_or_ps(_mm_and_ps(dv, _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0))), _mm_setr_ps(0.0f, 0.0f, 0.0f, 1.0f));
  alignas(16) float sv[4], d[4];
  for (int i = 0; i < 4; ++i) sv[i] = std::clamp(col[i], 0.0f, 1.0f);
  _mm_store_ps(d, dv);
  const float fsc = BlendFactor(o.fs[0], sv, d, o.k, 0, false), fdc = BlendFactor(o.fd[0], sv, d, o.k, 0, false);
  const float fsa = BlendFactor(o.fs[3], sv, d, o.k, 3, true), fda = BlendFactor(o.fd[3], sv, d, o.k, 3, true);
  const __m128 out = _mm_add_ps(_mm_mul_ps(_mm_load_ps(sv), _mm_setr_ps(fsc, fsc, fsc, fsa)),
                                _mm_mul_ps(dv, _mm_setr_ps(fdc, fdc, fdc, fda)));
  const __m128 f = _mm_min_ps(_mm_max_ps(out, _mm_setzero_ps()), _mm_set1_ps(1.0f));
  alignas(16) int32_t b[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(b),
                  _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(f, _mm_set1_ps(255.0f)), _mm_set1_ps(0.5f))));
  const uint32_t u = (static_cast<uint32_t>(b[0]) << 16) | (static_cast<uint32_t>(b[1]) << 8) |
                     static_cast<uint32_t>(b[2]) | ((kAlpha ? static_cast<uint32_t>(b[3]) : 255u) << 24);
  std::memcpy(p, &u, 4);
}

// The four pixels of a quad packed (WriteTexel32's arithmetic, four lanes at once) and the live
// ones stored; a whole quad in two stores.
inline void StoreQuad32(uint8_t* p0, uint8_t* p1, __m128i u, uint32_t live) {
  if (live == 15) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p0), u);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p1), _mm_unpackhi_epi64(u, u));
    return;
  }
  alignas(16) uint32_t px[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(px), u);
  for (int l = 0; l < kQuad; ++l)
    if ((live >> l) & 1) std::memcpy((l >> 1 ? p1 : p0) + (l & 1) * 4, &px[l], 4);
}

// The live pixels of a quad inside the bounds blended (BlendPixel32's operations on the same
// numbers, the four pixels side by side in each channel) and stored.
template <bool kAlpha>
inline void BlendQuad32(const PixelOps& o, uint8_t* p0, uint8_t* p1, __m128 sr, __m128 sg, __m128 sb, __m128 sa,
                        uint32_t live) {
  const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f), k255 = _mm_set1_ps(1.0f / 255.0f);
  const auto unorm = [&](__m128 v) {
    const __m128 f = _mm_min_ps(_mm_max_ps(v, zero), one);
    return _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(f, _mm_set1_ps(255.0f)), _mm_set1_ps(0.5f)));
  };
  const __m128i px = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p0)),
                                        _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p1)));
  const __m128i m255 = _mm_set1_epi32(255);
  const __m128 dr = _mm_mul_ps(_mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(px, 16), m255)), k255);
  const __m128 dg = _mm_mul_ps(_mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(px, 8), m255)), k255);
  const __m128 db = _mm_mul_ps(_mm_cvtepi32_ps(_mm_and_si128(px, m255)), k255);
  const __m128 da = kAlpha ? _mm_mul_ps(_mm_cvtepi32_ps(_mm_srli_epi32(px, 24)), k255) : one;
  // std::clamp(v, 0, 1): v < 0 gives 0, 1 < v gives 1, anything else (a NaN too) itself.
  const auto clamp01 = [&](__m128 v) {
    const __m128 hi = _mm_cmplt_ps(one, v);
    return _mm_andnot_ps(_mm_cmplt_ps(v, zero), _mm_or_ps(_mm_and_ps(hi, one), _mm_andnot_ps(hi, v)));
  };
  sr = clamp01(sr), sg = clamp01(sg), sb = clamp01(sb), sa = clamp01(sa);
  // BlendFactor's scalar factors (std::min(a, b) as b < a ? b : a).
  const auto factor = [&](DWORD f, bool bAlpha) {
    switch (f) {
      case 1: return zero;
      case 5: return sa;
      case 6: return _mm_sub_ps(one, sa);
      case 7: return da;
      case 8: return _mm_sub_ps(one, da);
      case 11: {
        if (bAlpha) return one;
        const __m128 b = _mm_sub_ps(one, da), lt = _mm_cmplt_ps(b, sa);
        return _mm_or_ps(_mm_and_ps(lt, b), _mm_andnot_ps(lt, sa));
      }
      default: return one;
    }
  };
  const __m128 fsc = factor(o.fs[0], false), fdc = factor(o.fd[0], false);
  const __m128 fsa = factor(o.fs[3], true), fda = factor(o.fd[3], true);
  const auto mix = [&](__m128 s, __m128 fs, __m128 d, __m128 fd) {
    return unorm(_mm_add_ps(_mm_mul_ps(s, fs), _mm_mul_ps(d, fd)));
  };
  const __m128i alpha = kAlpha ? _mm_slli_epi32(mix(sa, fsa, da, fda), 24)
                               : _mm_set1_epi32(static_cast<int>(0xFF000000u));
  StoreQuad32(p0, p1,
              _mm_or_si128(_mm_or_si128(_mm_slli_epi32(mix(sr, fsc, dr, fdc), 16),
                                        _mm_slli_epi32(mix(sg, fsc, dg, fdc), 8)),
                           _mm_or_si128(mix(sb, fsc, db, fdc), alpha)),
              live);
}

template <bool kBlend, bool kAlpha>
void ColourStage32(const ColourStageArgs& a, const float (*oc)[kLanes], const int32_t (*quads)[2], int nQuads,
                   uint32_t nLive) {
  const PixelOps& o = *a.pOps;
  const Surface& t = *a.pTarget;
  const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f);
  const auto unorm = [&](__m128 v) {
    const __m128 f = _mm_min_ps(_mm_max_ps(v, zero), one);
    return _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(f, _mm_set1_ps(255.0f)), _mm_set1_ps(0.5f)));
  };
  for (int q = 0; q < nQuads; ++q) {
    const uint32_t live = (nLive >> (q * kQuad)) & 15u;
    if (!live) continue;
    const int at = q * kQuad;
    const int32_t x = quads[q][0], y = quads[q][1];
    uint8_t* p0 = t.pBits + static_cast<size_t>(y) * t.nPitch + static_cast<size_t>(x) * 4;
    uint8_t* p1 = p0 + t.nPitch;
    __m128 sr = _mm_loadu_ps(oc[0] + at), sg = _mm_loadu_ps(oc[1] + at), sb = _mm_loadu_ps(oc[2] + at),
           sa = _mm_loadu_ps(oc[3] + at);
    if constexpr (!kBlend) {
      const __m128i alpha = kAlpha ? _mm_slli_epi32(unorm(sa), 24) : _mm_set1_epi32(static_cast<int>(0xFF000000u));
      StoreQuad32(p0, p1,
                  _mm_or_si128(_mm_or_si128(_mm_slli_epi32(unorm(sr), 16), _mm_slli_epi32(unorm(sg), 8)),
                               _mm_or_si128(unorm(sb), alpha)),
                  live);
      continue;
    } else {
      if (!(x >= a.rx0 && x + 1 <= a.rx1 && y >= a.ry0 && y + 1 <= a.ry1)) {
        // A quad across the bounds: its pixels one by one.
        for (int l = 0; l < kQuad; ++l) {
          if (!((live >> l) & 1)) continue;
          const float col[4] = {oc[0][at + l], oc[1][at + l], oc[2][at + l], oc[3][at + l]};
          BlendPixel32<kAlpha>(o, t, x + (l & 1), y + (l >> 1), col);
        }
        continue;
      }
      BlendQuad32<kAlpha>(o, p0, p1, sr, sg, sb, sa, live);
    }
  }
}

using ColourStageFn = void (*)(const ColourStageArgs&, const float (*)[kLanes], const int32_t (*)[2], int, uint32_t);

// The instance for a draw's stage: the blend or none, and whether the target keeps alpha.
ColourStageFn ColourStageFor(bool bBlend, bool bAlpha) {
  static constexpr ColourStageFn kTable[2][2] = {{ColourStage32<false, false>, ColourStage32<false, true>},
                                                 {ColourStage32<true, false>, ColourStage32<true, true>}};
  return kTable[bBlend][bAlpha];
}
#endif

struct Rasterizer {
  const DrawState& st;
  const CDraw& d;
  Target bounds;
  PixelOps ops;

  Rasterizer(const DrawState& s, const CDraw& dr) : st(s), d(dr), bounds(Bounds(s)), ops(s) {}

  // The attributes of a pixel from its weights (perspective-correct).
  void Attributes(const Tri& t, const float w[3], float out[kVaryings][4], const int* pWanted, int nWanted) const {
    const float iw = w[0] * t.iw[0] + w[1] * t.iw[1] + w[2] * t.iw[2];
    const float k = iw != 0.0f ? 1.0f / iw : 0.0f;
    for (int j = 0; j < nWanted; ++j) {
      const int i = pWanted[j];
      for (int c = 0; c < 4; ++c)
        out[i][c] = (w[0] * t.v[0]->var[i][c] + w[1] * t.v[1]->var[i][c] + w[2] * t.v[2]->var[i][c]) * k;
    }
  }

  // Colours of nQuads quads (lanes 4q..4q+3 the pixels (x, y), (x+1, y), (x, y+1), (x+1, y+1)
  // of quad q at pQuads[q]; with a pixel program and colour null they stay in the run's oC0);
  // lanes the pixel program kills clear their bit in *pLive. *pRun is
  // the triangle's: its inputs the draw does not map stay 0 from run to run.
  // w holds the lanes' three weights side by side (w[k][lane]).
  void ShadeQuads(const Tri& t, const int32_t (*pQuads)[2], int nQuads, const float (*w)[kLanes], uint32_t* pLive,
                  float (*colour)[4], float* pDepth, bool* pBudget, ShaderRun* pRun) const {
    const int nLanes = nQuads * kQuad;
    if (!st.pPixelShader) {
      for (int q = 0; q < nQuads; ++q) {
        float attr[kQuad][kVaryings][4];
        for (int l = 0; l < kQuad; ++l) {
          const int at = q * kQuad + l;
          const float wl[3] = {w[0][at], w[1][at], w[2][at]};
          Attributes(t, wl, attr[l], d.wanted, d.nWanted);
        }
        float (*out)[4] = colour + q * kQuad;
        for (int l = 0; l < kQuad; ++l) {
          float diffuse[4] = {1, 1, 1, 1};
          if (d.ffColor >= 0) std::memcpy(diffuse, attr[l][d.ffColor], 16);
          std::memcpy(out[l], diffuse, 16);
        }
        if (st.apTextures[0] && d.ffTex >= 0) {
          // Stage 0 as a fresh device has it: colour texture x diffuse, alpha the texture's.
          float coord[kQuad][4], tex[kQuad][4];
          for (int l = 0; l < kQuad; ++l) std::memcpy(coord[l], attr[l][d.ffTex], 16);
          float ddx[4], ddy[4];
          for (int c = 0; c < 4; ++c) ddx[c] = coord[1][c] - coord[0][c], ddy[c] = coord[2][c] - coord[0][c];
          CSampler sampler(st, false);
          sampler.Sample(0, coord, kQuad, ddx, ddy, nullptr, nullptr, tex);
          for (int l = 0; l < kQuad; ++l) {
            for (int c = 0; c < 3; ++c) out[l][c] *= tex[l][c];
            out[l][3] = tex[l][3];
          }
        }
      }
      return;
    }
    ShaderRun& run = *pRun;
    run.pConstants = st.pPixelConstants;
    run.nConstants = 224;
    CSampler sampler(st, false);
    run.pSampler = &sampler;
    run.face = t.bFront ? 1.0f : -1.0f;
    // A pixel program writes only its colours (oC0..oC3) and depth; an unwritten oC0 (the one
    // the target takes) reads 0.
    const ShaderSignature& sig = Signature(*st.pPixelShader);
    if (!sig.bWritesColour0)
      for (auto& c : run.outputs[0])
        for (float& x : c) x = 0.0f;
    // The program's inputs, perspective-correct, straight into its lanes (the weights side by
    // side, every lane of the run: lanes past nLanes compute from zero weights).
    float w0[kLanes] = {}, w1[kLanes] = {}, w2[kLanes] = {}, k[kLanes];
#if defined(__SSE2__)
    // The run's quads four lanes a load, the rest 0 (not a copy of a length known only here,
    // which is a call).
    for (int l = 0; l < kLanes; l += kQuad) {
      const bool bIn = l < nLanes;
      _mm_storeu_ps(w0 + l, bIn ? _mm_loadu_ps(w[0] + l) : _mm_setzero_ps());
      _mm_storeu_ps(w1 + l, bIn ? _mm_loadu_ps(w[1] + l) : _mm_setzero_ps());
      _mm_storeu_ps(w2 + l, bIn ? _mm_loadu_ps(w[2] + l) : _mm_setzero_ps());
    }
    // Four lanes at a time, the same operations in the same order.
    for (int l = 0; l < kLanes; l += 4) {
      const __m128 iw = _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_loadu_ps(w0 + l), _mm_set1_ps(t.iw[0])),
                                              _mm_mul_ps(_mm_loadu_ps(w1 + l), _mm_set1_ps(t.iw[1]))),
                                   _mm_mul_ps(_mm_loadu_ps(w2 + l), _mm_set1_ps(t.iw[2])));
      _mm_storeu_ps(k + l, _mm_andnot_ps(_mm_cmpeq_ps(iw, _mm_setzero_ps()), _mm_div_ps(_mm_set1_ps(1.0f), iw)));
    }
    for (int i = 0; i < kPixelInputs; ++i) {
      const int v = d.psMap[i];
      if (v < 0) continue;
      const float(&a)[4] = t.v[0]->var[v];
      const float(&b)[4] = t.v[1]->var[v];
      const float(&c)[4] = t.v[2]->var[v];
      for (int ch = 0; ch < 4; ++ch) {
        if (!((sig.inputRead[i] >> ch) & 1)) continue;  // a component the program never reads
        const __m128 va = _mm_set1_ps(a[ch]), vb = _mm_set1_ps(b[ch]), vc = _mm_set1_ps(c[ch]);
        float* pIn = run.inputs[i][ch];
        for (int l = 0; l < kLanes; l += 4)
          _mm_storeu_ps(pIn + l, _mm_mul_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_loadu_ps(w0 + l), va),
                                                                  _mm_mul_ps(_mm_loadu_ps(w1 + l), vb)),
                                                       _mm_mul_ps(_mm_loadu_ps(w2 + l), vc)),
                                            _mm_loadu_ps(k + l)));
      }
    }
#else
    std::memcpy(w0, w[0], sizeof(float) * nLanes);
    std::memcpy(w1, w[1], sizeof(float) * nLanes);
    std::memcpy(w2, w[2], sizeof(float) * nLanes);
    for (int l = 0; l < kLanes; ++l) {
      const float iw = w0[l] * t.iw[0] + w1[l] * t.iw[1] + w2[l] * t.iw[2];
      k[l] = iw != 0.0f ? 1.0f / iw : 0.0f;
    }
    for (int i = 0; i < kPixelInputs; ++i) {
      const int v = d.psMap[i];
      if (v < 0) continue;
      const float(&a)[4] = t.v[0]->var[v];
      const float(&b)[4] = t.v[1]->var[v];
      const float(&c)[4] = t.v[2]->var[v];
      for (int ch = 0; ch < 4; ++ch) {
        if (!((sig.inputRead[i] >> ch) & 1)) continue;  // a component the program never reads
        const float va = a[ch], vb = b[ch], vc = c[ch];
        float* pIn = run.inputs[i][ch];
        for (int l = 0; l < kLanes; ++l) pIn[l] = (w0[l] * va + w1[l] * vb + w2[l] * vc) * k[l];
      }
    }
#endif
    // vPos only for a program that declares it, the depth only for one that writes its own.
    if (sig.bUsesPos)
      for (int l = 0; l < nLanes; ++l) {
        run.pos[0][l] = static_cast<float>(pQuads[l / kQuad][0] + (l & 1));
        run.pos[1][l] = static_cast<float>(pQuads[l / kQuad][1] + ((l >> 1) & 1));
      }
    if (sig.bWritesDepth) std::memcpy(run.depth, pDepth, sizeof(float) * static_cast<size_t>(nLanes));
    RunShader(*st.pPixelShader, &run, nLanes);
    *pBudget |= run.bBudgetHit;
    *pLive &= ~run.nKilled;
    if (sig.bWritesDepth)
      for (int l = 0; l < nLanes; ++l) pDepth[l] = run.depth[l];
    if (!colour) return;  // the colour stage reads oC0 from the run
    int l0 = 0;
#if defined(__SSE2__)
    for (; l0 + 4 <= nLanes; l0 += 4) {
      __m128 r = _mm_loadu_ps(run.outputs[0][0] + l0), g = _mm_loadu_ps(run.outputs[0][1] + l0);
      __m128 b = _mm_loadu_ps(run.outputs[0][2] + l0), a = _mm_loadu_ps(run.outputs[0][3] + l0);
      _MM_TRANSPOSE4_PS(r, g, b, a);
      _mm_storeu_ps(colour[l0], r), _mm_storeu_ps(colour[l0 + 1], g);
      _mm_storeu_ps(colour[l0 + 2], b), _mm_storeu_ps(colour[l0 + 3], a);
    }
#endif
    for (int l = l0; l < nLanes; ++l)
      for (int c = 0; c < 4; ++c) colour[l][c] = run.outputs[0][c][l];
  }

  // Draws the part of the triangle inside rows [y0, y1).
  void Triangle(const Tri& t, int32_t y0, int32_t y1, bool* pBudget) const {
    const int32_t minY = std::max(t.minY, y0) & ~1, maxY = std::min(t.maxY, y1 - 1);
    const int32_t minX = t.minX & ~1, maxX = t.maxX;
    if (minY > maxY || minX > maxX) return;
    // Edge e is opposite vertex e; a pixel is in when all three are >= its bias.
    int64_t ex[3], ey[3], bias[3];
    for (int e = 0; e < 3; ++e) {
      const int a = (e + 1) % 3, b = (e + 2) % 3;
      ex[e] = t.x[b] - t.x[a];
      ey[e] = t.y[b] - t.y[a];
      const bool bTopLeft = ey[e] < 0 || (ey[e] == 0 && ex[e] > 0);
      bias[e] = bTopLeft ? 0 : 1;
    }
    // E(x, y) = c + dx * x + dy * y at pixel centres, stepped along the rows.
    int64_t dx[3], dy[3], c[3];
    for (int e = 0; e < 3; ++e) {
      const int a = (e + 1) % 3;
      dx[e] = -ey[e] * 256;
      dy[e] = ex[e] * 256;
      c[e] = -ex[e] * t.y[a] + ey[e] * t.x[a] - bias[e];
    }
    const int32_t rx0 = std::max(bounds.x0, minX), rx1 = std::min(bounds.x1 - 1, maxX);
    const int32_t ry0 = std::max({bounds.y0, y0, minY}), ry1 = std::min({bounds.y1 - 1, y1 - 1, maxY});
    const double inv = 1.0 / static_cast<double>(t.area);
    // Each lane's edge values from its quad's first.
    int64_t offset[kQuad][3];
    for (int l = 0; l < kQuad; ++l)
      for (int k = 0; k < 3; ++k) offset[l][k] = (l & 1) * dx[k] + (l >> 1) * dy[k];
    // The thread's run, cleared once and kept from triangle to triangle: every run fills what its
    // program reads (the inputs' components it names, vPos, its depth) and clears an oC0 it may
    // leave unwritten; lanes past a run's quads are read by nothing.
    static thread_local std::unique_ptr<ShaderRun> pThreadRun = std::make_unique<ShaderRun>();
    ShaderRun& run = *pThreadRun;
    // Quads with a pixel left wait in a batch and are shaded together; a triangle's quads do
    // not overlap, so their writes may follow in any order.
    struct {
      int n = 0;
      int32_t q[kLanes / kQuad][2];
      uint32_t live = 0;
      float w[3][kLanes];
      float z[kLanes];
    } batch;
    // Colours of a 32-bit target written whole, without blending, after the early depth test:
    // four lanes at once (the bounds are inside the target, checked once here).
    const Surface* pTarget = ops.pTarget;
    const Surface* pDs = ops.pDepth;
    // (Without a depth surface or an alpha test a pixel's later stages are its colour alone.)
    const bool bColourOnly = ops.bEarly || (!ops.pDepth && !ops.bAlphaTest);
    const bool bTarget32 = ops.b32 && ops.nWrite == 15 && pTarget->pBits && pTarget->nWidth > 0 &&
                           pTarget->nHeight > 0 &&
                           static_cast<size_t>(pTarget->nHeight - 1) * pTarget->nPitch +
                                   static_cast<size_t>(pTarget->nWidth) * 4 <=
                               pTarget->nBytes;
    const bool bWhole32 = bColourOnly && bTarget32;
    const bool bPlainColour = bWhole32 && !ops.bBlend;
    // Added blends with a scalar factor for colour and one for alpha: a pixel's four channels at
    // once (Colour's arithmetic channel by channel).
    const bool bScalarBlend = bWhole32 && ops.bBlend && ops.bAddScalar;
    const bool bTargetAlpha = pTarget->eFormat == D3DFMT_A8R8G8B8;
#if defined(__SSE2__)
    // One pixel's added blend with scalar factors, its four channels at once.
    auto blendPixel = [&](int32_t x, int32_t y, const float* col) {
      if (bTargetAlpha) BlendPixel32<true>(ops, *pTarget, x, y, col);
      else BlendPixel32<false>(ops, *pTarget, x, y, col);
    };
    // blendPixel for the live lanes of a quad inside the bounds, the four pixels side by side in
    // each channel: the same operations on the same numbers, lane by lane.
    auto blendQuad = [&](int32_t x, int32_t y, const float (*col)[4], uint32_t live) {
      uint8_t* p0 = pTarget->pBits + static_cast<size_t>(y) * pTarget->nPitch + static_cast<size_t>(x) * 4;
      uint8_t* p1 = p0 + pTarget->nPitch;
      __m128 sr = _mm_loadu_ps(col[0]), sg = _mm_loadu_ps(col[1]), sb = _mm_loadu_ps(col[2]), sa = _mm_loadu_ps(col[3]);
      _MM_TRANSPOSE4_PS(sr, sg, sb, sa);
      if (bTargetAlpha) BlendQuad32<true>(ops, p0, p1, sr, sg, sb, sa, live);
      else BlendQuad32<false>(ops, p0, p1, sr, sg, sb, sa, live);
    };
#endif
    // A pixel's colour stage (Colour, with its common 32-bit forms inline).
    auto colourPixel = [&](int32_t x, int32_t y, const float* col) {
#if defined(__SSE2__)
      if (bTarget32 && ops.bBlend && ops.bAddScalar) {
        blendPixel(x, y, col);
        return;
      }
#endif
      if (bTarget32 && !ops.bBlend) WriteTexel32(*pTarget, static_cast<uint32_t>(x), static_cast<uint32_t>(y), col);
      else Colour(ops, static_cast<uint32_t>(x), static_cast<uint32_t>(y), col);
    };
    // After the program: the alpha test, then depth on a 32-bit depth surface without a stencil
    // test read and written in place (Output's order and arithmetic).
    const bool bLateDepth = !ops.bEarly && pDs && !ops.bStencil && !IsDepth16(pDs->eFormat) && pDs->pBits &&
                            pDs->nWidth > 0 && pDs->nHeight > 0 &&
                            static_cast<size_t>(pDs->nHeight - 1) * pDs->nPitch + static_cast<size_t>(pDs->nWidth) * 4 <=
                                pDs->nBytes;
#if defined(__SSE2__)
    const bool bNearest = (_mm_getcsr() & 0x6000u) == 0;  // conversions round to nearest, ties to even
#endif
    // The depth test of a pixel after the program (writing its depth when it passes).
    auto lateDepth = [&](int32_t x, int32_t y, float z) {
      if (ops.bZ) {
        uint8_t* p = pDs->pBits + static_cast<size_t>(y) * pDs->nPitch + static_cast<size_t>(x) * 4;
        uint32_t v;
        std::memcpy(&v, p, 4);
        const uint32_t q = QuantiseDepth(pDs->eFormat, z);
        if (!Compare(ops.zFunc, q, v >> 8)) return false;
        if (ops.bZWrite) {
          v = (v & 255) | ((q & 0xFFFFFFu) << 8);
          std::memcpy(p, &v, 4);
        }
      }
      return true;
    };
    // Depth and stencil on a 32-bit surface with a stencil test, read and written in place (the
    // bounds are inside the surface, checked once here): DepthStencil's tests, ops and writes.
    const bool bStencil32 = pDs && ops.bStencil && !IsDepth16(pDs->eFormat) && pDs->pBits && pDs->nWidth > 0 &&
                            pDs->nHeight > 0 &&
                            static_cast<size_t>(pDs->nHeight - 1) * pDs->nPitch + static_cast<size_t>(pDs->nWidth) * 4 <=
                                pDs->nBytes;
    const int nFace = ops.bTwoSided && !t.bFront ? 1 : 0;
    auto stencilDepth = [&](int32_t x, int32_t y, float z) {
      uint8_t* p = pDs->pBits + static_cast<size_t>(y) * pDs->nPitch + static_cast<size_t>(x) * 4;
      uint32_t v;
      std::memcpy(&v, p, 4);
      const uint32_t d = v >> 8, sv = v & 255;
      const bool bStencilPass = Compare(ops.stFunc[nFace], ops.ref & ops.mask, sv & ops.mask);
      const uint32_t q = QuantiseDepth(pDs->eFormat, z);
      const bool bDepthPass = !ops.bZ || !bStencilPass || Compare(ops.zFunc, q, d);
      const DWORD op = !bStencilPass ? ops.stFail[nFace] : !bDepthPass ? ops.stZFail[nFace] : ops.stPass[nFace];
      const uint32_t nsv = (sv & ~ops.writeMask) | (StencilOp(op, sv, ops.ref) & ops.writeMask);
      const bool bWriteZ = ops.bZ && bStencilPass && bDepthPass && ops.bZWrite;
      if (bWriteZ || nsv != sv) {
        if (bWriteZ) v = (v & 255) | ((q & 0xFFFFFFu) << 8);
        if (nsv != sv) v = (v & ~255u) | (nsv & 255);
        std::memcpy(p, &v, 4);
      }
      return bStencilPass && bDepthPass;
    };
    // The tests after the program of the live lanes of the batch's quad q, their alphas side by
    // side: the alpha test lane by lane, then the depth (and stencil) tests, a quad inside the
    // bounds on a 32-bit depth surface four lanes at once; the lanes that pass.
    auto lateQuad = [&](int q, const float* alpha) {
      uint32_t live = (batch.live >> (q * kQuad)) & 15u;
#if defined(__SSE2__)
      if (ops.bAlphaTest) live &= AlphaTest4(ops.alphaFunc, ops.alphaRef, _mm_loadu_ps(alpha));
#else
      if (ops.bAlphaTest)
        for (int l = 0; l < kQuad; ++l) {
          if (!((live >> l) & 1)) continue;
          const float a = std::clamp(alpha[l], 0.0f, 1.0f);
          const float a8 = std::floor(a * 255.0f + 0.5f);
          if (!Compare(ops.alphaFunc, a8, ops.alphaRef)) live &= ~(1u << l);
        }
#endif
      if (!live) return 0u;
      const int32_t qx = batch.q[q][0], qy = batch.q[q][1];
      const float* z = batch.z + q * kQuad;
#if defined(__SSE2__)
      if ((bLateDepth || bStencil32) && bNearest && qx >= rx0 && qx + 1 <= rx1 && qy >= ry0 && qy + 1 <= ry1) {
        uint8_t* p0 = pDs->pBits + static_cast<size_t>(qy) * pDs->nPitch + static_cast<size_t>(qx) * 4;
        return DepthStencilQuad32(ops, bStencil32, nFace, p0, p0 + pDs->nPitch, _mm_loadu_ps(z), live);
      }
#endif
      uint32_t pass = 0;
      for (int l = 0; l < kQuad; ++l) {
        if (!((live >> l) & 1)) continue;
        const int32_t x = qx + (l & 1), y = qy + (l >> 1);
        const bool bPass = bLateDepth ? lateDepth(x, y, z[l])
                           : bStencil32
                               ? stencilDepth(x, y, z[l])
                               : DepthStencil(ops, static_cast<uint32_t>(x), static_cast<uint32_t>(y), z[l], t.bFront);
        if (bPass) pass |= 1u << l;
      }
      return pass;
    };
#if defined(__SSE2__)
    // With a pixel program, a whole 32-bit target written plainly or with an added blend of
    // scalar factors takes the colours from its oC0 as it leaves it: the tests after the program
    // (if any) lane by lane first, then the passing lanes' colours (each pixel's tests and colour
    // touch only that pixel, and a triangle's quads do not overlap).
    const ColourStageFn pColourStage = st.pPixelShader && bTarget32 && (!ops.bBlend || ops.bAddScalar)
                                           ? ColourStageFor(ops.bBlend, bTargetAlpha)
                                           : nullptr;
    ColourStageArgs stageArgs;
    stageArgs.pOps = &ops, stageArgs.pTarget = pTarget;
    stageArgs.rx0 = rx0, stageArgs.rx1 = rx1, stageArgs.ry0 = ry0, stageArgs.ry1 = ry1;
#endif
    auto flush = [&] {
      if (!batch.n) return;
      float colour[kLanes][4];
#if defined(__SSE2__)
      if (pColourStage) {
        ShadeQuads(t, batch.q, batch.n, batch.w, &batch.live, nullptr, batch.z, pBudget, &run);
        const float(*oc)[kLanes] = run.outputs[0];
        uint32_t pass = batch.live;
        if (!bColourOnly) {
          // Output's tests, with the depth and stencil in place where they can be.
          pass = 0;
          for (int q = 0; q < batch.n; ++q) pass |= lateQuad(q, oc[3] + q * kQuad) << (q * kQuad);
        }
        pColourStage(stageArgs, oc, batch.q, batch.n, pass);
        batch.n = 0;
        batch.live = 0;
        return;
      }
#endif
      ShadeQuads(t, batch.q, batch.n, batch.w, &batch.live, colour, batch.z, pBudget, &run);
#if defined(__SSE2__)
      if (bPlainColour) {
        // A quad's four colours packed at once (WriteTexel32's arithmetic), written lane by lane.
        for (int q = 0; q < batch.n; ++q) {
          const uint32_t live = (batch.live >> (q * kQuad)) & 15u;
          if (!live) continue;
          __m128 r = _mm_loadu_ps(colour[q * kQuad]), g = _mm_loadu_ps(colour[q * kQuad + 1]);
          __m128 b = _mm_loadu_ps(colour[q * kQuad + 2]), a = _mm_loadu_ps(colour[q * kQuad + 3]);
          _MM_TRANSPOSE4_PS(r, g, b, a);
          auto unorm = [](__m128 v) {
            const __m128 f = _mm_min_ps(_mm_max_ps(v, _mm_setzero_ps()), _mm_set1_ps(1.0f));
            return _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(f, _mm_set1_ps(255.0f)), _mm_set1_ps(0.5f)));
          };
          const __m128i alpha = bTargetAlpha ? _mm_slli_epi32(unorm(a), 24) : _mm_set1_epi32(static_cast<int>(0xFF000000u));
          const __m128i u = _mm_or_si128(_mm_or_si128(_mm_slli_epi32(unorm(r), 16), _mm_slli_epi32(unorm(g), 8)),
                                         _mm_or_si128(unorm(b), alpha));
          alignas(16) uint32_t px[4];
          _mm_store_si128(reinterpret_cast<__m128i*>(px), u);
          const int32_t x = batch.q[q][0], y = batch.q[q][1];
          for (int l = 0; l < kQuad; ++l)
            if ((live >> l) & 1)
              std::memcpy(pTarget->pBits + static_cast<size_t>(y + (l >> 1)) * pTarget->nPitch +
                              static_cast<size_t>(x + (l & 1)) * 4,
                          &px[l], 4);
        }
        batch.n = 0;
        batch.live = 0;
        return;
      }
      if (bScalarBlend) {
        for (int q = 0; q < batch.n; ++q) {
          const uint32_t live = (batch.live >> (q * kQuad)) & 15u;
          if (!live) continue;
          const int32_t x = batch.q[q][0], y = batch.q[q][1];
          if (x >= rx0 && x + 1 <= rx1 && y >= ry0 && y + 1 <= ry1) {
            blendQuad(x, y, colour + q * kQuad, live);
            continue;
          }
          for (int l = 0; l < kQuad; ++l)
            if ((live >> l) & 1) blendPixel(x + (l & 1), y + (l >> 1), colour[q * kQuad + l]);
        }
        batch.n = 0;
        batch.live = 0;
        return;
      }
      if (bLateDepth && bTarget32 && ops.bBlend && ops.bAddScalar) {
        // The late tests a quad at a time, then the passing lanes of a quad inside the bounds
        // blended at once (each pixel's tests and colour touch only that pixel).
        for (int q = 0; q < batch.n; ++q) {
          const float alpha[kQuad] = {colour[q * kQuad][3], colour[q * kQuad + 1][3], colour[q * kQuad + 2][3],
                                      colour[q * kQuad + 3][3]};
          const uint32_t pass = lateQuad(q, alpha);
          if (!pass) continue;
          const int32_t x = batch.q[q][0], y = batch.q[q][1];
          if (x >= rx0 && x + 1 <= rx1 && y >= ry0 && y + 1 <= ry1) {
            blendQuad(x, y, colour + q * kQuad, pass);
            continue;
          }
          for (int l = 0; l < kQuad; ++l)
            if ((pass >> l) & 1) blendPixel(x + (l & 1), y + (l >> 1), colour[q * kQuad + l]);
        }
        batch.n = 0;
        batch.live = 0;
        return;
      }
#endif
      if (!ops.bEarly && (bLateDepth || bStencil32)) {
        // The tests a quad at a time, then the passing pixels' colours.
        for (int q = 0; q < batch.n; ++q) {
          const float alpha[kQuad] = {colour[q * kQuad][3], colour[q * kQuad + 1][3], colour[q * kQuad + 2][3],
                                      colour[q * kQuad + 3][3]};
          const uint32_t pass = lateQuad(q, alpha);
          for (int l = 0; l < kQuad; ++l) {
            if (!((pass >> l) & 1)) continue;
            const int32_t x = batch.q[q][0] + (l & 1), y = batch.q[q][1] + (l >> 1);
            const float* col = colour[q * kQuad + l];
            if (bLateDepth) colourPixel(x, y, col);
            else Colour(ops, static_cast<uint32_t>(x), static_cast<uint32_t>(y), col);
          }
        }
        batch.n = 0;
        batch.live = 0;
        return;
      }
      for (int l = 0; l < batch.n * kQuad; ++l) {
        if (!((batch.live >> l) & 1)) continue;
        const int32_t x = batch.q[l / kQuad][0] + (l & 1), y = batch.q[l / kQuad][1] + ((l >> 1) & 1);
        if (ops.bEarly) colourPixel(x, y, colour[l]);
        else Output(ops, x, y, batch.z[l], t.bFront, colour[l]);
      }
      batch.n = 0;
      batch.live = 0;
    };
    // The lanes of the quad at (qx, qy) inside the bounds.
    auto BoundsMask = [&](int32_t qx, int32_t qy) {
      uint32_t m = 0;
      for (int l = 0; l < kQuad; ++l) {
        const int32_t px = qx + (l & 1), py = qy + (l >> 1);
        if (px >= rx0 && px <= rx1 && py >= ry0 && py <= ry1) m |= 1u << l;
      }
      return m;
    };
    // Depth before the program on a 32-bit depth surface without a stencil test: the texels read
    // and written in place (the bounds are inside the surface, checked once here).
    const bool bFastDepth = ops.bEarly && pDs && !ops.bStencil && ops.bZ && !IsDepth16(pDs->eFormat) && pDs->pBits &&
                            pDs->nWidth > 0 && pDs->nHeight > 0 &&
                            static_cast<size_t>(pDs->nHeight - 1) * pDs->nPitch + static_cast<size_t>(pDs->nWidth) * 4 <=
                                pDs->nBytes;
    // A quad with lanes in: the early depth and stencil tests, then into the batch.
    auto accept = [&](int32_t qx, int32_t qy, uint32_t live) {
      const int nAt = batch.n * kQuad;
      const float* z = batch.z + nAt;
#if defined(__SSE2__)
      if (bStencil32 && ops.bEarly && bNearest && qx >= rx0 && qx + 1 <= rx1 && qy >= ry0 && qy + 1 <= ry1) {
        // DepthStencil's tests, operations and writes, the quad's four lanes at once.
        uint8_t* p0 = pDs->pBits + static_cast<size_t>(qy) * pDs->nPitch + static_cast<size_t>(qx) * 4;
        live = DepthStencilQuad32(ops, true, nFace, p0, p0 + pDs->nPitch, _mm_loadu_ps(z), live);
        if (!live) return;
      } else if (bFastDepth && bNearest && qx >= rx0 && qx + 1 <= rx1 && qy >= ry0 && qy + 1 <= ry1) {
        // The quad's four depths at once: the two rows' texel pairs, the depths quantised as
        // QuantiseDepth does (the exact product rounded to nearest, ties to even), compared as
        // integers, and the passing lanes written.
        uint8_t* p0 = pDs->pBits + static_cast<size_t>(qy) * pDs->nPitch + static_cast<size_t>(qx) * 4;
        uint8_t* p1 = p0 + pDs->nPitch;
        const __m128i v = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p0)),
                                             _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p1)));
        const __m128 zc = _mm_max_ps(_mm_min_ps(_mm_set1_ps(1.0f), _mm_loadu_ps(z)), _mm_setzero_ps());
        const __m128d k = _mm_set1_pd(16777215.0);
        const __m128i q = _mm_unpacklo_epi64(_mm_cvtpd_epi32(_mm_mul_pd(_mm_cvtps_pd(zc), k)),
                                             _mm_cvtpd_epi32(_mm_mul_pd(_mm_cvtps_pd(_mm_movehl_ps(zc, zc)), k)));
        const __m128i d = _mm_srli_epi32(v, 8);
        __m128i pass;
        switch (ops.zFunc) {
          case 1: pass = _mm_setzero_si128(); break;
          case 2: pass = _mm_cmplt_epi32(q, d); break;
          case 3: pass = _mm_cmpeq_epi32(q, d); break;
          case 4: pass = _mm_or_si128(_mm_cmplt_epi32(q, d), _mm_cmpeq_epi32(q, d)); break;
          case 5: pass = _mm_cmpgt_epi32(q, d); break;
          case 6: pass = _mm_xor_si128(_mm_cmpeq_epi32(q, d), _mm_set1_epi32(-1)); break;
          case 7: pass = _mm_or_si128(_mm_cmpgt_epi32(q, d), _mm_cmpeq_epi32(q, d)); break;
          default: pass = _mm_set1_epi32(-1); break;
        }
        live &= static_cast<uint32_t>(_mm_movemask_ps(_mm_castsi128_ps(pass)));
        if (!live) return;
        if (ops.bZWrite) {
          const __m128i bits = _mm_setr_epi32(1, 2, 4, 8);
          const __m128i sel = _mm_cmpeq_epi32(_mm_and_si128(_mm_set1_epi32(static_cast<int>(live)), bits), bits);
          const __m128i nv = _mm_or_si128(_mm_and_si128(v, _mm_set1_epi32(255)), _mm_slli_epi32(q, 8));
          const __m128i out = _mm_or_si128(_mm_and_si128(sel, nv), _mm_andnot_si128(sel, v));
          _mm_storel_epi64(reinterpret_cast<__m128i*>(p0), out);
          _mm_storel_epi64(reinterpret_cast<__m128i*>(p1), _mm_unpackhi_epi64(out, out));
        }
      } else
#endif
      if (bFastDepth) {
        for (int l = 0; l < kQuad; ++l) {
          if (!((live >> l) & 1)) continue;
          uint8_t* p = pDs->pBits + static_cast<size_t>(qy + (l >> 1)) * pDs->nPitch + static_cast<size_t>(qx + (l & 1)) * 4;
          uint32_t v;
          std::memcpy(&v, p, 4);
          const uint32_t q = QuantiseDepth(pDs->eFormat, z[l]);
          if (!Compare(ops.zFunc, q, v >> 8)) {
            live &= ~(1u << l);
          } else if (ops.bZWrite) {
            v = (v & 255) | ((q & 0xFFFFFFu) << 8);
            std::memcpy(p, &v, 4);
          }
        }
        if (!live) return;
      } else if (bStencil32 && ops.bEarly) {
        for (int l = 0; l < kQuad; ++l)
          if (((live >> l) & 1) && !stencilDepth(qx + (l & 1), qy + (l >> 1), z[l])) live &= ~(1u << l);
        if (!live) return;
      } else if (ops.bEarly && (ops.bZ || ops.bStencil)) {  // (with neither, every lane passes)
        for (int l = 0; l < kQuad; ++l)
          if (((live >> l) & 1) && !DepthStencil(ops, static_cast<uint32_t>(qx + (l & 1)),
                                                 static_cast<uint32_t>(qy + (l >> 1)), z[l], t.bFront))
            live &= ~(1u << l);
        if (!live) return;
      }
      batch.q[batch.n][0] = qx, batch.q[batch.n][1] = qy;
      batch.live |= live << nAt;
      if (++batch.n == kLanes / kQuad) flush();
    };
#if defined(__SSE2__)
    // Edge values stepped as doubles when every one the walk meets is a whole number below 2^50.
    double extent = 0.0;
    const double ax = std::max(std::fabs(static_cast<double>(minX)), std::fabs(static_cast<double>(maxX)) + 4.0);
    const double ay = std::max(std::fabs(static_cast<double>(minY)), std::fabs(static_cast<double>(maxY)) + 4.0);
    for (int k = 0; k < 3; ++k)
      extent = std::max(extent, std::fabs(static_cast<double>(c[k])) + std::fabs(static_cast<double>(dx[k])) * ax +
                                    std::fabs(static_cast<double>(dy[k])) * ay + 2.0);
    const bool bExact = extent < 1125899906842624.0;  // 2^50
    __m128d off01[3], off23[3], step[3], biasd[3];
    const __m128d invd = _mm_set1_pd(inv);
    for (int k = 0; k < 3; ++k) {
      const double fx = static_cast<double>(dx[k]), fy = static_cast<double>(dy[k]);
      off01[k] = _mm_set_pd(fx, 0.0);
      off23[k] = _mm_set_pd(fy + fx, fy);
      step[k] = _mm_set1_pd(2.0 * fx);
      biasd[k] = _mm_set1_pd(static_cast<double>(bias[k]));
    }
#endif
    for (int32_t qy = minY; qy <= maxY; qy += 2) {
      // The columns where a lane of either row can be in: quads outside them have none.
      int64_t xl = INT64_MAX, xr = INT64_MIN;
      for (int r = 0; r < 2; ++r) {
        const int64_t y = qy + r;
        if (y < ry0 || y > ry1) continue;
        int64_t lo = rx0, hi = rx1;
        for (int k = 0; k < 3 && lo <= hi; ++k) {
          const int64_t a = c[k] + dy[k] * y;  // E = a + dx * x >= 0
          if (dx[k] > 0) lo = std::max(lo, -FloorDiv(a, dx[k]));
          else if (dx[k] < 0) hi = std::min(hi, FloorDiv(a, -dx[k]));
          else if (a < 0) hi = lo - 1;
        }
        if (lo <= hi) xl = std::min(xl, lo), xr = std::max(xr, hi);
      }
      if (xl > xr) continue;
      const int32_t qx0 = std::max<int32_t>(minX, static_cast<int32_t>(xl & ~int64_t{1}));
      const int32_t qx1 = std::min<int32_t>(maxX, static_cast<int32_t>(xr));
      int64_t row[3];
      for (int k = 0; k < 3; ++k) row[k] = c[k] + dx[k] * qx0 + dy[k] * qy;
      const bool bRowsInside = qy >= ry0 && qy + 1 <= ry1;
#if defined(__SSE2__)
      if (bExact) {
        // The edge values plus their biases as doubles (whole numbers far below 2^53, so every
        // sum is exact), lanes 0 and 1 in e01, lanes 2 and 3 in e23, stepped a quad at a time.
        __m128d e01[3], e23[3];
        for (int k = 0; k < 3; ++k) {
          const __m128d r = _mm_set1_pd(static_cast<double>(row[k] + bias[k]));
          e01[k] = _mm_add_pd(r, off01[k]);
          e23[k] = _mm_add_pd(r, off23[k]);
        }
        for (int32_t qx = qx0; qx <= qx1; qx += 2) {
          int lo = 3, hi = 3;
          for (int k = 0; k < 3; ++k) {
            lo &= _mm_movemask_pd(_mm_cmpge_pd(e01[k], biasd[k]));
            hi &= _mm_movemask_pd(_mm_cmpge_pd(e23[k], biasd[k]));
          }
          uint32_t live = static_cast<uint32_t>(lo | (hi << 2));
          if (live && !(bRowsInside && qx >= rx0 && qx + 1 <= rx1)) live &= BoundsMask(qx, qy);
          if (live) {
            const int nAt = batch.n * kQuad;
            __m128 w[3];
            for (int k = 0; k < 3; ++k) {
              w[k] = _mm_movelh_ps(_mm_cvtpd_ps(_mm_mul_pd(e01[k], invd)), _mm_cvtpd_ps(_mm_mul_pd(e23[k], invd)));
              _mm_storeu_ps(batch.w[k] + nAt, w[k]);
            }
            const __m128 z = _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(w[0], _mm_set1_ps(t.z[0])),
                                                              _mm_mul_ps(w[1], _mm_set1_ps(t.z[1]))),
                                                   _mm_mul_ps(w[2], _mm_set1_ps(t.z[2]))),
                                        _mm_set1_ps(t.zBias));
            _mm_storeu_ps(batch.z + nAt, z);
            accept(qx, qy, live);
          }
          for (int k = 0; k < 3; ++k) e01[k] = _mm_add_pd(e01[k], step[k]), e23[k] = _mm_add_pd(e23[k], step[k]);
        }
        continue;
      }
#endif
      for (int32_t qx = qx0; qx <= qx1; qx += 2) {
        uint32_t live = 0;
        int64_t e[kQuad][3];
        // A quad inside the bounds tests only its edges.
        const bool bInside = bRowsInside && qx >= rx0 && qx + 1 <= rx1;
        for (int l = 0; l < kQuad; ++l) {
          bool bIn = bInside;
          if (!bInside) {
            const int32_t px = qx + (l & 1), py = qy + (l >> 1);
            bIn = px >= rx0 && px <= rx1 && py >= ry0 && py <= ry1;
          }
          for (int k = 0; k < 3; ++k) {
            e[l][k] = row[k] + offset[l][k];
            bIn &= e[l][k] >= 0;
          }
          if (bIn) live |= 1u << l;
        }
        for (int k = 0; k < 3; ++k) row[k] += 2 * dx[k];
        if (!live) continue;
        const int nAt = batch.n * kQuad;
        float* z = batch.z + nAt;
        for (int l = 0; l < kQuad; ++l) {
          float w[3];
          for (int k = 0; k < 3; ++k) {
            w[k] = static_cast<float>(static_cast<double>(e[l][k] + bias[k]) * inv);
            batch.w[k][nAt + l] = w[k];
          }
          z[l] = w[0] * t.z[0] + w[1] * t.z[1] + w[2] * t.z[2] + t.zBias;
        }
        accept(qx, qy, live);
      }
    }
    flush();
  }
};

}  // namespace

namespace {

// ---- draws that wait for the band threads ---------------------------------------------------

// A small draw's pixel work, set up and waiting: its vertices projected, its triangles set up,
// and a copy of the state its pixels read (the states, the samplers' states, the texture views,
// the pixel constants); the memory of the surfaces and the programs stay the caller's.
struct Waiting {
  DrawState st;
  std::vector<DWORD> states, samplers;
  Texture textures[D3DSAMPLER_SLOTS];
  std::vector<float> constants;
  std::unique_ptr<CDraw> pDraw;
  std::vector<Vtx> clipped;  // the triangles' vertices (moved in: their addresses stay)
  std::vector<Tri> setup;
  std::unique_ptr<Rasterizer> pRaster;  // over st

  explicit Waiting(const DrawState& from) : st(from) {
    states.assign(from.pStates, from.pStates + D3DRS_STATE_COUNT);
    st.pStates = states.data();
    samplers.assign(&from.pSamplers[0][0], &from.pSamplers[0][0] + D3DSAMPLER_SLOTS * D3DSAMP_STATE_COUNT);
    st.pSamplers = reinterpret_cast<const DWORD(*)[D3DSAMP_STATE_COUNT]>(samplers.data());
    for (uint32_t i = 0; i < D3DSAMPLER_SLOTS; ++i)
      if (from.apTextures[i]) {
        textures[i] = *from.apTextures[i];
        st.apTextures[i] = &textures[i];
      }
    if (from.pPixelConstants) {
      constants.assign(from.pPixelConstants, from.pPixelConstants + 224 * 4);
      st.pPixelConstants = constants.data();
    }
    // The vertex stage is done: nothing of it is read again.
    st.pElements = nullptr;
    st.nElements = 0;
    for (Stream& s : st.streams) s = Stream{};
    st.pVertexConstants = nullptr;
  }
};

struct Span {
  const uint8_t* p;
  size_t n;
  bool Overlaps(const Span& o) const { return p < o.p + o.n && o.p < p + n; }
};

// Bounds of what may wait: past them what waits is drawn.
constexpr size_t kMaxWaitingDraws = 256;
constexpr size_t kMaxWaitingTris = 1u << 16;

struct BatchState {
  int nDepth = 0;
  std::vector<std::unique_ptr<Waiting>> draws;
  size_t nTris = 0;
  std::vector<Span> writes, reads;  // the surfaces the waiting draws write and read
};

// The batch (its callers hold the device's lock).
BatchState& ThisBatch() {
  static BatchState batch;
  return batch;
}

void SpansRead(const DrawState& st, std::vector<Span>* pOut) {
  for (const Texture* pTex : st.apTextures)
    if (pTex)
      for (const Surface& s : pTex->surfaces)
        if (s.pBits) pOut->push_back({s.pBits, s.nBytes});
}

void SpansWritten(const DrawState& st, std::vector<Span>* pOut) {
  pOut->push_back({st.target.pBits, st.target.nBytes});
  if (st.depth.pBits) pOut->push_back({st.depth.pBits, st.depth.nBytes});
}

// Whether a draw with this state reads what the waiting draws write or writes what they read.
bool ConflictsWithWaiting(const BatchState& b, const DrawState& st) {
  if (b.draws.empty()) return false;
  std::vector<Span> reads, writes;
  SpansRead(st, &reads);
  SpansWritten(st, &writes);
  for (const Span& r : reads)
    for (const Span& w : b.writes)
      if (r.Overlaps(w)) return true;
  for (const Span& w : writes)
    for (const Span& r : b.reads)
      if (w.Overlaps(r)) return true;
  return false;
}

}  // namespace

// Draws every waiting draw: their triangles binned once into bands of 32 rows of the target
// (counted, then placed, in the order of the calls), each band drawn by one thread.
void DrawWaiting() {
  BatchState& b = ThisBatch();
  if (b.draws.empty()) return;
  constexpr int32_t kBand = 32;
  int32_t yTop = INT32_MAX, yBottom = 0;
  for (const auto& w : b.draws)
    for (const Tri& t : w->setup) yTop = std::min(yTop, t.minY), yBottom = std::max(yBottom, t.maxY + 1);
  const uint32_t bFirst = static_cast<uint32_t>(yTop / kBand);
  const uint32_t nBands = static_cast<uint32_t>((yBottom + kBand - 1) / kBand) - bFirst;
  std::vector<uint32_t> start(nBands + 1, 0);
  std::vector<uint64_t> cost(nBands, 0);
  for (const auto& w : b.draws)
    for (const Tri& t : w->setup) {
      const uint64_t width = static_cast<uint64_t>(t.maxX - t.minX + 1);
      for (uint32_t k = static_cast<uint32_t>(t.minY / kBand); k <= static_cast<uint32_t>(t.maxY / kBand); ++k) {
        ++start[k - bFirst + 1];
        const int32_t y0 = std::max(t.minY, static_cast<int32_t>(k) * kBand);
        const int32_t y1 = std::min(t.maxY + 1, static_cast<int32_t>(k + 1) * kBand);
        cost[k - bFirst] += width * static_cast<uint64_t>(y1 - y0) + 64;
      }
    }
  for (uint32_t k = 0; k < nBands; ++k) start[k + 1] += start[k];
  std::vector<std::pair<uint32_t, uint32_t>> binned(start[nBands]);  // (draw, triangle)
  std::vector<uint32_t> fill(start.begin(), start.end() - 1);
  for (uint32_t i = 0; i < b.draws.size(); ++i)
    for (uint32_t j = 0; j < b.draws[i]->setup.size(); ++j) {
      const Tri& t = b.draws[i]->setup[j];
      for (uint32_t k = static_cast<uint32_t>(t.minY / kBand); k <= static_cast<uint32_t>(t.maxY / kBand); ++k)
        binned[fill[k - bFirst]++] = {i, j};
    }
  // The costliest bands are handed out first, so that the last ones to finish are short.
  std::vector<uint32_t> order(nBands);
  for (uint32_t k = 0; k < nBands; ++k) order[k] = k;
  std::stable_sort(order.begin(), order.end(), [&](uint32_t x, uint32_t y) { return cost[x] > cost[y]; });
  Pool().For(nBands, [&](uint32_t i) {
    const uint32_t k = order[i];
    const int32_t y0 = static_cast<int32_t>(k + bFirst) * kBand, y1 = y0 + kBand;
    bool bHit = false;  // a waiting draw's program always ends within its budget
    for (uint32_t e = start[k]; e < start[k + 1]; ++e) {
      const Waiting& w = *b.draws[binned[e].first];
      w.pRaster->Triangle(w.setup[binned[e].second], y0, y1, &bHit);
    }
  });
  b.draws.clear();
  b.nTris = 0;
  b.writes.clear();
  b.reads.clear();
}

void BeginBatch() { ++ThisBatch().nDepth; }

void EndBatch() {
  BatchState& b = ThisBatch();
  if (b.nDepth > 0 && --b.nDepth == 0) DrawWaiting();
}

void SetThreads(unsigned nThreads) {
  DrawWaiting();
  Pool().SetThreads(std::min(nThreads, 64u));
}
unsigned Threads() { return Pool().Threads(); }

std::string Draw(const DrawState& st, const DrawCall& call, bool* pRefused) {
  *pRefused = true;
  if (!st.target.pBits || !CanWrite(st.target.eFormat)) return "no render target the rasterizer can write";
  uint32_t nVerts = 0;
  const uint32_t n = call.nPrimitives;
  if (n > (1u << 24)) return "too many primitives";
  switch (call.eType) {
    case D3DPT_POINTLIST: nVerts = n; break;
    case D3DPT_LINELIST: nVerts = n * 2; break;
    case D3DPT_LINESTRIP: nVerts = n ? n + 1 : 0; break;
    case D3DPT_TRIANGLELIST: nVerts = n * 3; break;
    case D3DPT_TRIANGLESTRIP: case D3DPT_TRIANGLEFAN: nVerts = n ? n + 2 : 0; break;
    default: return "unknown primitive type";
  }
  if (nVerts == 0) return {};
  // Indices, checked against their buffer.
  std::vector<int64_t> indices(nVerts);
  if (call.pIndices) {
    const IndexData& ib = *call.pIndices;
    const size_t nSize = ib.b32 ? 4 : 2;
    if (!ib.pData || static_cast<uint64_t>(call.nStart) + nVerts > ib.nSize / nSize)
      return "index range " + std::to_string(call.nStart) + "+" + std::to_string(nVerts) + " past its buffer (" +
             std::to_string(ib.nSize) + " bytes)";
    for (uint32_t i = 0; i < nVerts; ++i) {
      uint32_t v = 0;
      std::memcpy(&v, ib.pData + (static_cast<size_t>(call.nStart) + i) * nSize, nSize);
      indices[i] = static_cast<int64_t>(v) + call.nBaseVertex;
    }
  } else {
    for (uint32_t i = 0; i < nVerts; ++i) indices[i] = static_cast<int64_t>(call.nStart) + i + call.nBaseVertex;
  }
  auto pDraw = std::make_unique<CDraw>(st, call);
  CDraw& d = *pDraw;
  d.Link();
  if (!st.pVertexShader && st.pPixelShader == nullptr && st.nElements == 0) return "no vertex declaration";
  // Instancing: stream 0 marked as indexed data draws its count of instances.
  uint32_t nInstances = 1;
  if (st.streams[0].nFreq & 0x40000000u) nInstances = std::clamp(st.streams[0].nFreq & 0x3FFFFFFFu, 1u, 1u << 16);
  const int64_t nMin = *std::min_element(indices.begin(), indices.end());
  const int64_t nMax = *std::max_element(indices.begin(), indices.end());
  const bool bDense = nMax - nMin < (1 << 20);
  const Target bounds = Bounds(st);
  if (bounds.x0 >= bounds.x1 || bounds.y0 >= bounds.y1) return {};
  // In a batch, a draw of filled triangles or points whose pixels never stop at the budget may
  // wait, when it neither reads what waits writes nor writes what waiting draws read; any other
  // draw first draws what waits.
  BatchState& batch = ThisBatch();
  const bool bLines = call.eType == D3DPT_LINELIST || call.eType == D3DPT_LINESTRIP || st.pStates[D3DRS_FILLMODE] == 2;
  const bool bMayWait = batch.nDepth > 0 && nInstances == 1 && !bLines && Threads() > 1 &&
                        (!st.pPixelShader || Signature(*st.pPixelShader).bWithinBudget) &&
                        !ConflictsWithWaiting(batch, st);
  if (!bMayWait) DrawWaiting();
  const DWORD cull = st.pStates[D3DRS_CULLMODE];
  const float zBias = AsFloat(st.pStates[D3DRS_DEPTHBIAS]), slope = AsFloat(st.pStates[D3DRS_SLOPESCALEDEPTHBIAS]);
  bool bBudget = false;
  for (uint32_t inst = 0; inst < nInstances; ++inst) {
    d.nInstance = inst;
    // Vertex stage, once per distinct index.
    std::vector<Vtx> shaded;
    std::vector<int32_t> slot;
    std::vector<const Vtx*> refs(nVerts);
    // The indices to shade, in their first order, then shaded kLanes at a time.
    std::vector<int64_t> todo;
    if (bDense) {
      slot.assign(static_cast<size_t>(nMax - nMin + 1), -1);
      todo.reserve(std::min<size_t>(slot.size(), nVerts));
      for (uint32_t i = 0; i < nVerts; ++i) {
        int32_t& s = slot[static_cast<size_t>(indices[i] - nMin)];
        if (s < 0) {
          s = static_cast<int32_t>(todo.size());
          todo.push_back(indices[i]);
        }
      }
    } else {
      todo = indices;
    }
    shaded.resize(todo.size());
    const size_t nRuns = (todo.size() + kLanes - 1) / kLanes;
    constexpr size_t kRunsAJob = 16;
    if (st.pVertexShader && nRuns >= 2 * kRunsAJob && Threads() > 1) {
      // Vertex runs on the workers, 16 runs a job; a vertex past its buffer refuses the draw
      // with the message of the first one in order, as one thread would.
      const uint32_t nJobs = static_cast<uint32_t>((nRuns + kRunsAJob - 1) / kRunsAJob);
      std::vector<std::string> errors(nJobs);
      std::vector<uint8_t> budgets(nJobs, 0), failed(nJobs, 0);
      Pool().For(nJobs, [&](uint32_t j) {
        auto pJobRun = std::make_unique<ShaderRun>();
        bool bHit = false;
        for (size_t r = j * kRunsAJob; r < std::min(nRuns, (j + 1) * kRunsAJob); ++r) {
          const size_t i = r * kLanes;
          const int nCount = static_cast<int>(std::min<size_t>(kLanes, todo.size() - i));
          if (!d.ShadeRun(*pJobRun, &todo[i], nCount, &shaded[i], &bHit, &errors[j])) {
            failed[j] = 1;
            break;
          }
        }
        budgets[j] = bHit;
      });
      for (uint32_t j = 0; j < nJobs; ++j)
        if (failed[j]) return errors[j];
      for (uint8_t b : budgets) d.bBudget |= b != 0;
    } else {
      for (size_t i = 0; i < todo.size(); i += kLanes) {
        const int nCount = static_cast<int>(std::min<size_t>(kLanes, todo.size() - i));
        if (!d.ShadeMany(&todo[i], nCount, &shaded[i])) return d.error;
      }
    }
    if (bDense) {
      for (uint32_t i = 0; i < nVerts; ++i) refs[i] = &shaded[static_cast<size_t>(slot[static_cast<size_t>(indices[i] - nMin)])];
    } else {
      for (uint32_t i = 0; i < nVerts; ++i) refs[i] = &shaded[i];
    }
    bBudget |= d.bBudget;
    auto pRaster = std::make_unique<Rasterizer>(st, d);
    Rasterizer& raster = *pRaster;
    const DWORD fill = st.pStates[D3DRS_FILLMODE];
    const bool bFlat = st.pStates[D3DRS_SHADEMODE] == 1;
    const bool bLastPixel = st.pStates[D3DRS_LASTPIXEL] != 0;
    // Flat shading: the colour varyings of a primitive are its first vertex's.
    auto flat = [&](const Vtx& from, Vtx* pTo) {
      for (int i = 0; i < kVaryings; ++i)
        if (d.layout.used[i] && d.layout.sem[i].nUsage == 10) std::memcpy(pTo->var[i], from.var[i], 16);
    };
    // A line between two projected vertices, one pixel wide, on the caller's thread; its end
    // pixel only with LASTPIXEL on.
    auto line = [&](const Vtx& a, const Vtx& b) {
      const float dx = b.pos[0] - a.pos[0], dy = b.pos[1] - a.pos[1];
      const float len = std::max(std::fabs(dx), std::fabs(dy));
      const int steps = std::isfinite(len) ? std::min(1 << 15, static_cast<int>(std::ceil(len))) : 0;
      const int nPixels = steps == 0 ? 1 : steps + (bLastPixel ? 1 : 0);
      Tri t{};
      t.v[0] = &a, t.v[1] = &b, t.v[2] = &b;
      t.iw[0] = a.pos[3], t.iw[1] = b.pos[3], t.iw[2] = b.pos[3];
      t.z[0] = a.pos[2], t.z[1] = b.pos[2], t.z[2] = b.pos[2];
      t.bFront = true;
      ShaderRun run;
      for (int s = 0; s < nPixels; ++s) {
        const float f = steps ? static_cast<float>(s) / static_cast<float>(steps) : 0.0f;
        const int32_t px = static_cast<int32_t>(std::floor(a.pos[0] + dx * f + 0.5f));
        const int32_t py = static_cast<int32_t>(std::floor(a.pos[1] + dy * f + 0.5f));
        if (px < bounds.x0 || px >= bounds.x1 || py < bounds.y0 || py >= bounds.y1) continue;
        float w[3][kLanes];
        for (int l = 0; l < kLanes; ++l) w[0][l] = 1.0f - f, w[1][l] = f, w[2][l] = 0.0f;
        float z[kLanes];
        for (float& zz : z) zz = a.pos[2] + (b.pos[2] - a.pos[2]) * f;
        uint32_t live = 1;
        float colour[kLanes][4];
        const int32_t quad[1][2] = {{px, py}};
        raster.ShadeQuads(t, quad, 1, w, &live, colour, z, &bBudget, &run);
        if (live & 1) Output(raster.ops, px, py, z[0], true, colour[0]);
      }
    };
    auto inside = [](const Vtx& v) {
      for (int plane = 0; plane < 7; ++plane)
        if (PlaneDistance(v, plane) < 0) return false;
      return true;
    };
    // Triangles to set up: clipped and projected vertices, and three indices each.
    std::vector<Vtx> clipped;
    std::vector<std::array<uint32_t, 3>> tris;
    const uint32_t nPrims = n;
    // A point (clip space) as a square of its size around its centre: two triangles, with the
    // sprite's coordinates (0, 0) at the top left to (1, 1) at the bottom right in its texture
    // coordinates when point sprites are on. A point whose centre is outside the view volume is
    // dropped.
    const bool bSprite = st.pStates[D3DRS_POINTSPRITEENABLE] != 0;
    const float sizeMin = AsFloat(st.pStates[D3DRS_POINTSIZE_MIN]), sizeMax = AsFloat(st.pStates[D3DRS_POINTSIZE_MAX]);
    auto point = [&](Vtx v) {
      if (!inside(v)) return;
      float size = d.layout.nPointSize >= 0 ? v.var[d.layout.nPointSize][0] : AsFloat(st.pStates[D3DRS_POINTSIZE]);
      size = std::min(std::max(size, sizeMin), sizeMax);
      if (!(size > 0.0f) || !std::isfinite(size)) return;
      size = std::min(size, 8192.0f);
      Project(st.viewport, &v);
      const uint32_t base = static_cast<uint32_t>(clipped.size());
      for (int k = 0; k < 4; ++k) {
        Vtx c = v;
        const float u = static_cast<float>(k & 1), t = static_cast<float>(k >> 1);
        c.pos[0] = v.pos[0] + (u - 0.5f) * size;
        c.pos[1] = v.pos[1] + (t - 0.5f) * size;
        if (bSprite)
          for (int i = 0; i < kVaryings; ++i)
            if (d.layout.used[i] && d.layout.sem[i].nUsage == 5) c.var[i][0] = u * v.pos[3], c.var[i][1] = t * v.pos[3];
        clipped.push_back(c);
      }
      tris.push_back({base, base + 1, base + 2});
      tris.push_back({base + 1, base + 3, base + 2});
    };
    if (call.eType == D3DPT_POINTLIST) {
      for (uint32_t p = 0; p < nPrims; ++p) point(*refs[p]);
    } else if (call.eType == D3DPT_LINELIST || call.eType == D3DPT_LINESTRIP) {
      for (uint32_t p = 0; p < nPrims; ++p) {
        Vtx a = *refs[call.eType == D3DPT_LINELIST ? 2 * p : p];
        Vtx b = *refs[call.eType == D3DPT_LINELIST ? 2 * p + 1 : p + 1];
        if (bFlat) flat(a, &b);
        bool bIn = true;
        for (int plane = 0; plane < 7 && bIn; ++plane) {
          const float da = PlaneDistance(a, plane), db = PlaneDistance(b, plane);
          if (da < 0 && db < 0) bIn = false;
          else if (da < 0) Lerp(a, b, da / (da - db), &a);
          else if (db < 0) Lerp(b, a, db / (db - da), &b);
        }
        if (!bIn) continue;
        Project(st.viewport, &a);
        Project(st.viewport, &b);
        line(a, b);
      }
      continue;
    } else {
      // Triangles: assemble, clip, project; in the wireframe and point fill modes the edges or
      // the vertices of the ones not culled.
      clipped.reserve(static_cast<size_t>(nPrims) * 3 + 16);
      Vtx poly[10], scratch[10];
      for (uint32_t p = 0; p < nPrims; ++p) {
        const Vtx *a, *b, *c, *first;
        if (call.eType == D3DPT_TRIANGLELIST) a = refs[3 * p], b = refs[3 * p + 1], c = refs[3 * p + 2], first = a;
        else if (call.eType == D3DPT_TRIANGLESTRIP) {
          a = refs[p], b = refs[p + 1], c = refs[p + 2], first = a;
          if (p & 1) std::swap(b, c);
        } else {
          a = refs[0], b = refs[p + 1], c = refs[p + 2], first = b;  // a fan's first vertex after its centre
        }
        poly[0] = *a, poly[1] = *b, poly[2] = *c;
        if (bFlat)
          for (int k = 0; k < 3; ++k) flat(*first, &poly[k]);
        const int m = ClipPolygon(poly, 3, scratch);
        if (m < 3) continue;
        for (int i = 0; i < m; ++i) Project(st.viewport, &poly[i]);
        if (fill == 1 || fill == 2) {
          double area = 0;
          for (int i = 0; i < m; ++i) {
            const Vtx &u = poly[i], &v = poly[(i + 1) % m];
            area += static_cast<double>(u.pos[0]) * v.pos[1] - static_cast<double>(v.pos[0]) * u.pos[1];
          }
          if (area == 0 || (cull == 2 && area > 0) || (cull == 3 && area < 0)) continue;
          if (fill == 2) {
            for (int i = 0; i < m; ++i) line(poly[i], poly[(i + 1) % m]);
          } else {
            for (const Vtx* v : {a, b, c}) {
              Vtx pv = *v;
              if (bFlat) flat(*first, &pv);
              point(pv);
            }
          }
          continue;
        }
        const uint32_t base = static_cast<uint32_t>(clipped.size());
        for (int i = 0; i < m; ++i) clipped.push_back(poly[i]);
        for (int i = 1; i + 1 < m; ++i) tris.push_back({base, base + i, base + i + 1});
      }
    }
    // Points' squares are never culled.
    const bool bCull = call.eType != D3DPT_POINTLIST && fill != 1;
    std::vector<Tri> setup;
    setup.reserve(tris.size());
    for (const auto& ix : tris) {
      Tri t{};
      for (int k = 0; k < 3; ++k) {
        const Vtx& v = clipped[ix[k]];
        t.v[k] = &v;
        t.x[k] = static_cast<int64_t>(std::llrint(std::clamp(v.pos[0], -1e6f, 1e6f) * 256.0f));
        t.y[k] = static_cast<int64_t>(std::llrint(std::clamp(v.pos[1], -1e6f, 1e6f) * 256.0f));
        t.z[k] = v.pos[2];
        t.iw[k] = v.pos[3];
      }
      int64_t area = (t.x[1] - t.x[0]) * (t.y[2] - t.y[0]) - (t.x[2] - t.x[0]) * (t.y[1] - t.y[0]);
      if (area == 0) continue;
      t.bFront = area > 0;  // clockwise on the screen
      if (bCull && ((cull == 2 && t.bFront) || (cull == 3 && !t.bFront))) continue;
      if (area < 0) {
        std::swap(t.x[1], t.x[2]), std::swap(t.y[1], t.y[2]), std::swap(t.z[1], t.z[2]);
        std::swap(t.iw[1], t.iw[2]), std::swap(t.v[1], t.v[2]);
        area = -area;
      }
      t.area = area;
      t.zBias = zBias;
      if (slope != 0.0f) {
        // Depth slope: |dz/dx| and |dz/dy| from the plane through the three vertices.
        const double ax = static_cast<double>(t.x[1] - t.x[0]) / 256.0, ay = static_cast<double>(t.y[1] - t.y[0]) / 256.0;
        const double bx = static_cast<double>(t.x[2] - t.x[0]) / 256.0, by = static_cast<double>(t.y[2] - t.y[0]) / 256.0;
        const double az = t.z[1] - t.z[0], bz = t.z[2] - t.z[0], det = ax * by - bx * ay;
        const double dzdx = (az * by - bz * ay) / det, dzdy = (bz * ax - az * bx) / det;
        t.zBias += slope * static_cast<float>(std::max(std::fabs(dzdx), std::fabs(dzdy)));
      }
      const int64_t x0 = std::min({t.x[0], t.x[1], t.x[2]}), x1 = std::max({t.x[0], t.x[1], t.x[2]});
      const int64_t y0 = std::min({t.y[0], t.y[1], t.y[2]}), y1 = std::max({t.y[0], t.y[1], t.y[2]});
      t.minX = static_cast<int32_t>(std::max<int64_t>(bounds.x0, (x0 + 255) / 256 - 1));
      t.maxX = static_cast<int32_t>(std::min<int64_t>(bounds.x1 - 1, x1 / 256 + 1));
      t.minY = static_cast<int32_t>(std::max<int64_t>(bounds.y0, (y0 + 255) / 256 - 1));
      t.maxY = static_cast<int32_t>(std::min<int64_t>(bounds.y1 - 1, y1 / 256 + 1));
      if (t.minX > t.maxX || t.minY > t.maxY) continue;
      setup.push_back(t);
    }
    if (setup.empty()) continue;
    // Bands of 32 rows; small draws stay on the caller's thread.
    uint64_t nPixels = 0;
    int32_t yTop = bounds.y1, yBottom = bounds.y0;
    for (const Tri& t : setup) {
      nPixels += static_cast<uint64_t>(t.maxX - t.minX + 1) * static_cast<uint64_t>(t.maxY - t.minY + 1);
      yTop = std::min(yTop, t.minY & ~1);
      yBottom = std::max(yBottom, t.maxY + 1);
    }
    if (bMayWait && nPixels < 8192) {
      // The draw waits, binned later with the others.
      batch.nTris += setup.size();
      SpansRead(st, &batch.reads);
      SpansWritten(st, &batch.writes);
      auto pWaiting = std::make_unique<Waiting>(st);
      pWaiting->pDraw = std::move(pDraw);
      pWaiting->clipped = std::move(clipped);
      pWaiting->setup = std::move(setup);
      pWaiting->pRaster = std::make_unique<Rasterizer>(pWaiting->st, *pWaiting->pDraw);
      batch.draws.push_back(std::move(pWaiting));
      if (batch.draws.size() >= kMaxWaitingDraws || batch.nTris >= kMaxWaitingTris) DrawWaiting();
      continue;
    }
    if (bMayWait) DrawWaiting();  // a large draw is drawn at once, after what waits
    constexpr int32_t kBand = 32;
    const uint32_t nBands = static_cast<uint32_t>((yBottom - yTop + kBand - 1) / kBand);
    std::vector<uint8_t> budget(nBands, 0);
    if (nPixels < 8192 || nBands < 2) {
      for (uint32_t b = 0; b < nBands; ++b) {
        const int32_t y0 = yTop + static_cast<int32_t>(b) * kBand, y1 = std::min(y0 + kBand, yBottom);
        bool bHit = false;
        for (const Tri& t : setup)
          if (t.maxY >= y0 && t.minY < y1) raster.Triangle(t, y0, y1, &bHit);
        budget[b] = bHit;
      }
    } else {
      // The triangles binned once into the bands they touch, in draw order (counted, then
      // placed), with each band's share of their boxes' rows as its cost.
      std::vector<uint32_t> start(nBands + 1, 0), binned;
      std::vector<uint64_t> cost(nBands, 0);
      auto span = [&](const Tri& t, uint32_t* pFirst, uint32_t* pLast) {
        *pFirst = static_cast<uint32_t>((t.minY - yTop) / kBand);
        *pLast = static_cast<uint32_t>((t.maxY - yTop) / kBand);
      };
      for (const Tri& t : setup) {
        uint32_t b0, b1;
        span(t, &b0, &b1);
        const uint64_t w = static_cast<uint64_t>(t.maxX - t.minX + 1);
        for (uint32_t b = b0; b <= b1; ++b) {
          ++start[b + 1];
          const int32_t y0 = std::max(t.minY, yTop + static_cast<int32_t>(b) * kBand);
          const int32_t y1 = std::min(t.maxY + 1, yTop + static_cast<int32_t>(b + 1) * kBand);
          cost[b] += w * static_cast<uint64_t>(y1 - y0) + 64;
        }
      }
      for (uint32_t b = 0; b < nBands; ++b) start[b + 1] += start[b];
      binned.resize(start[nBands]);
      std::vector<uint32_t> fill(start.begin(), start.end() - 1);
      for (uint32_t i = 0; i < setup.size(); ++i) {
        uint32_t b0, b1;
        span(setup[i], &b0, &b1);
        for (uint32_t b = b0; b <= b1; ++b) binned[fill[b]++] = i;
      }
      // The costliest bands are handed out first, so that the last ones to finish are short.
      std::vector<uint32_t> order(nBands);
      for (uint32_t b = 0; b < nBands; ++b) order[b] = b;
      std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return cost[a] > cost[b]; });
      Pool().For(nBands, [&](uint32_t i) {
        const uint32_t b = order[i];
        const int32_t y0 = yTop + static_cast<int32_t>(b) * kBand, y1 = std::min(y0 + kBand, yBottom);
        bool bHit = false;
        for (uint32_t k = start[b]; k < start[b + 1]; ++k) raster.Triangle(setup[binned[k]], y0, y1, &bHit);
        budget[b] = bHit;
      });
    }
    for (uint8_t b : budget) bBudget |= b != 0;
  }
 *pRefused = false;
  if (bBudget) return "shader stopped after " + std::to_string(kMaxShaderSteps) + " instructions";
  return {};
}

namespace {

// Copies the texel at p over the n - 1 texels after it, in doubling blocks.
void RepeatTexel(uint8_t* p, size_t nBytes, size_t n) {
  for (size_t done = 1; done < n;) {
    const size_t m = std::min(done, n - done);
    std::memcpy(p + done * nBytes, p, m * nBytes);
    done += m;
  }
}

}  // namespace

void Clear(const DrawState& st, DWORD nRects, const D3DRECT* pRects, DWORD dwFlags, D3DCOLOR color, float z,
           DWORD dwStencil) {
  DrawWaiting();
  const D3DVIEWPORT9& vp = st.viewport;
  RECT area{static_cast<LONG>(vp.X), static_cast<LONG>(vp.Y), static_cast<LONG>(vp.X + vp.Width),
            static_cast<LONG>(vp.Y + vp.Height)};
  if (st.pStates[D3DRS_SCISSORTESTENABLE]) {
    area.left = std::max(area.left, st.scissor.left), area.top = std::max(area.top, st.scissor.top);
    area.right = std::min(area.right, st.scissor.right), area.bottom = std::min(area.bottom, st.scissor.bottom);
  }
  float c[4];
  ColorToFloat(color, c);
  const D3DRECT whole{area.left, area.top, area.right, area.bottom};
  const DWORD nCount = nRects && pRects ? std::min<DWORD>(nRects, 4096) : 1;
  for (DWORD r = 0; r < nCount; ++r) {
    const D3DRECT& rc = nRects && pRects ? pRects[r] : whole;
    const LONG x0 = std::max({rc.x1, area.left, static_cast<LONG>(0)}), y0 = std::max({rc.y1, area.top, static_cast<LONG>(0)});
    const LONG x1 = std::min(rc.x2, area.right), y1 = std::min(rc.y2, area.bottom);
    // Rows in blocks of 32, on the workers when the rectangle is large; every row is its own.
    auto rows = [](LONG ya, LONG yb, LONG nWidth, const std::function<void(LONG, LONG)>& fn) {
      if (yb <= ya) return;
      const uint32_t nBlocks = static_cast<uint32_t>((yb - ya + 31) / 32);
      if (static_cast<int64_t>(yb - ya) * nWidth < 65536 || nBlocks < 2) {
        fn(ya, yb);
        return;
      }
      Pool().For(nBlocks, [&](uint32_t b) {
        const LONG y = ya + static_cast<LONG>(b) * 32;
        fn(y, std::min<LONG>(y + 32, yb));
      });
    };
    if ((dwFlags & D3DCLEAR_TARGET) && st.target.pBits && CanWrite(st.target.eFormat)) {
      const LONG xe = std::min<LONG>(x1, st.target.nWidth), ye = std::min<LONG>(y1, st.target.nHeight);
      if (x0 < xe) {
        // The first texel of a row is the pattern for the rest.
        const uint32_t nBytes = TexelBytes(st.target.eFormat);
        rows(y0, ye, xe - x0, [&](LONG ya, LONG yb) {
          for (LONG y = ya; y < yb; ++y) {
            WriteTexel(st.target, x0, y, c, 15);
            RepeatTexel(st.target.pBits + static_cast<size_t>(y) * st.target.nPitch + x0 * nBytes, nBytes, xe - x0);
          }
        });
      }
    }
    if ((dwFlags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && st.depth.pBits) {
      const LONG xe = std::min<LONG>(x1, st.depth.nWidth), ye = std::min<LONG>(y1, st.depth.nHeight);
      const bool bZ = (dwFlags & D3DCLEAR_ZBUFFER) != 0, bS = (dwFlags & D3DCLEAR_STENCIL) != 0;
      const uint32_t nBytes = TexelBytes(st.depth.eFormat);
      if (x0 < xe) rows(y0, ye, xe - x0, [&](LONG ya, LONG yb) {
        for (LONG y = ya; y < yb; ++y) {
          // Both parts cleared: the first texel is the pattern for the row; else texel by texel.
          uint8_t* row = st.depth.pBits + static_cast<size_t>(y) * st.depth.nPitch;
          if (bZ && (bS || !HasStencil(st.depth.eFormat))) {
            WriteDepth(st.depth, x0, y, z, dwStencil, true, true);
            RepeatTexel(row + x0 * nBytes, nBytes, xe - x0);
          } else if (nBytes == 4 && !IsDepth16(st.depth.eFormat) &&
                     static_cast<size_t>(y) * st.depth.nPitch + static_cast<size_t>(xe) * 4 <= st.depth.nBytes) {
            // One part of four-byte texels: the depth quantised once, each texel's other part kept
            // (WriteDepthBits' arithmetic).
            const bool bStencilPart = bS && HasStencil(st.depth.eFormat);
            const uint32_t keep = (bZ ? 0u : 0xFFFFFF00u) | (bStencilPart ? 0u : 0xFFu);
            const uint32_t bits = (bZ ? (QuantiseDepth(st.depth.eFormat, z) & 0xFFFFFFu) << 8 : 0u) |
                                  (bStencilPart ? dwStencil & 255 : 0u);
            for (LONG x = x0; x < xe; ++x) {
              uint32_t v;
              std::memcpy(&v, row + static_cast<size_t>(x) * 4, 4);
              v = (v & keep) | bits;
              std::memcpy(row + static_cast<size_t>(x) * 4, &v, 4);
            }
          } else {
            for (LONG x = x0; x < xe; ++x) WriteDepth(st.depth, x, y, z, dwStencil, bZ, bS);
          }
        }
      });
    }
  }
}

std::string Copy(const Surface& src, const RECT* pSrcRect, const Surface& dst, const RECT* pDstRect, bool bLinear) {
  DrawWaiting();
  const RECT sr = pSrcRect ? *pSrcRect : RECT{0, 0, static_cast<LONG>(src.nWidth), static_cast<LONG>(src.nHeight)};
  const RECT dr = pDstRect ? *pDstRect : RECT{0, 0, static_cast<LONG>(dst.nWidth), static_cast<LONG>(dst.nHeight)};
  auto bad = [](const RECT& r, const Surface& s) {
    return r.left < 0 || r.top < 0 || r.right > static_cast<LONG>(s.nWidth) || r.bottom > static_cast<LONG>(s.nHeight) ||
           r.left >= r.right || r.top >= r.bottom;
  };
  if (!src.pBits || !dst.pBits) return "surface without memory";
  if (bad(sr, src) || bad(dr, dst)) return "rectangle outside its surface";
  const LONG sw = sr.right - sr.left, sh = sr.bottom - sr.top, dw = dr.right - dr.left, dh = dr.bottom - dr.top;
  if (src.eFormat == dst.eFormat && sw == dw && sh == dh) {
    const bool bBlocks = IsBlockFormat(src.eFormat);
    const uint32_t nUnit = bBlocks ? 4 : 1;
    const uint32_t nBytes = bBlocks ? (src.eFormat == D3DFMT_DXT1 ? 8 : 16) : TexelBytes(src.eFormat);
    const size_t nRow = static_cast<size_t>((sw + nUnit - 1) / nUnit) * nBytes;
    for (LONG y = 0; y < (sh + static_cast<LONG>(nUnit) - 1) / static_cast<LONG>(nUnit); ++y) {
      const size_t so = static_cast<size_t>(sr.top / nUnit + y) * src.nPitch + static_cast<size_t>(sr.left / nUnit) * nBytes;
      const size_t d0 = static_cast<size_t>(dr.top / nUnit + y) * dst.nPitch + static_cast<size_t>(dr.left / nUnit) * nBytes;
      if (so + nRow > src.nBytes || d0 + nRow > dst.nBytes) return "copy past a surface";
      std::memcpy(dst.pBits + d0, src.pBits + so, nRow);
    }
    return {};
  }
  if (!CanRead(src.eFormat) || !CanWrite(dst.eFormat)) return "formats the copy cannot convert";
  const Surface& lv = src;
  for (LONG y = 0; y < dh; ++y)
    for (LONG x = 0; x < dw; ++x) {
      const float u = (static_cast<float>(sr.left) + (static_cast<float>(x) + 0.5f) * sw / dw) / src.nWidth;
      const float v = (static_cast<float>(sr.top) + (static_cast<float>(y) + 0.5f) * sh / dh) / src.nHeight;
      float c[4];
      const float fu = u * src.nWidth, fv = v * src.nHeight;
      if (bLinear) {
        const float px = fu - 0.5f, py = fv - 0.5f, x0 = std::floor(px), y0 = std::floor(py);
        const float ax = px - x0, ay = py - y0;
        float t[4][4];
        for (int k = 0; k < 4; ++k) {
          const int ix = std::clamp(static_cast<int>(x0) + (k & 1), 0, static_cast<int>(src.nWidth) - 1);
          const int iy = std::clamp(static_cast<int>(y0) + (k >> 1), 0, static_cast<int>(src.nHeight) - 1);
          ReadTexel(lv, ix, iy, t[k]);
        }
        for (int ch = 0; ch < 4; ++ch) {
          const float top = t[0][ch] + (t[1][ch] - t[0][ch]) * ax, bottom = t[2][ch] + (t[3][ch] - t[2][ch]) * ax;
          c[ch] = top + (bottom - top) * ay;
        }
      } else {
        ReadTexel(lv, std::min<uint32_t>(static_cast<uint32_t>(fu), src.nWidth - 1),
                  std::min<uint32_t>(static_cast<uint32_t>(fv), src.nHeight - 1), c);
      }
      WriteTexel(dst, dr.left + x, dr.top + y, c, 15);
    }
  return {};
}

}  // namespace refdev
