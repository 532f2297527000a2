// The split fits of the shadow map: one split's light view and projection per iteration, for the
// sphere fit, the snapped sphere fit, the crop fit and the focused-perspective warp, against a
// plain fit that bounds the split's eight corners in the light's view.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>

#include "render/CameraSet.h"
#include "render/Light.h"
#include "render/ShadowMap.h"

namespace {

using zylib::Matrix44;
using zylib::Vector4;

void ViewOf(COrv7ShadowMap& s, int32_t nFitMode, bool bFocused) {
  s.ResetSettings();
  ShadowSettings& st = s.m_settings;
  st.bViewValid = 1;
  st.vLookDirection = {0.0f, 0.0f, -1.0f, 0.0f};
  st.mtxCameraMatrix.SetIdentity();
  st.mtxCameraView.SetIdentity();
  st.afLens[0] = st.afLens[1] = 0.8f;
  st.nFitMode = nFitMode;
  st.bFocusedPerspective = bFocused ? 1 : 0;
  st.nSplitCountMinusOne = 2;
  const float light[3] = {0.3f, 0.8f, 0.2f};
  COrv7Light::SetDirection(0, light);
}

void RunFit(benchmark::State& state, int32_t nFitMode, bool bFocused) {
  COrv7ShadowMap& s = *COrv7ShadowMap::GetInstance();
  ViewOf(s, nFitMode, bFocused);
  int32_t nSplit = 0;
  for (auto _ : state) {
    s.BuildSplitMatrices(nSplit);
    benchmark::DoNotOptimize(s.m_settings.amtxShadow[nSplit]);
    nSplit = nSplit == 2 ? 0 : nSplit + 1;
  }
  state.counters["splits_per_s"] = benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_SphereFit(benchmark::State& state) { RunFit(state, 0, false); }
void BM_SnappedSphereFit(benchmark::State& state) { RunFit(state, 1, false); }
void BM_CropFit(benchmark::State& state) { RunFit(state, 2, false); }
void BM_FocusedWarp(benchmark::State& state) { RunFit(state, 1, true); }
BENCHMARK(BM_SphereFit);
BENCHMARK(BM_SnappedSphereFit);
BENCHMARK(BM_CropFit);
BENCHMARK(BM_FocusedWarp);

// The peer: the split's eight frustum corners, a look-at along the light and an orthographic box
// around the corners in light space.
void BM_CornerBoxPeer(benchmark::State& state) {
  const float fNear[3] = {0.1f, 30.0f, 300.0f}, fFar[3] = {30.0f, 300.0f, 2000.0f};
  const float t = std::tan(0.8f / 2.0f), aspect = 1.7777778f;
  const Vector4 l = {0.3f, 0.8f, 0.2f, 0.0f};
  const float len = std::sqrt(l.x * l.x + l.y * l.y + l.z * l.z);
  const Vector4 z = {l.x / len, l.y / len, l.z / len, 0.0f};
  Vector4 x = {z.z, 0.0f, -z.x, 0.0f};
  const float lx = std::sqrt(x.x * x.x + x.z * x.z);
  x = {x.x / lx, 0.0f, x.z / lx, 0.0f};
  const Vector4 y = {z.y * x.z, z.z * x.x - z.x * x.z, -z.y * x.x, 0.0f};
  int32_t nSplit = 0;
  Matrix44 out;
  for (auto _ : state) {
    float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
    for (int i = 0; i < 8; ++i) {
      const float d = (i & 4) ? fFar[nSplit] : fNear[nSplit];
      const Vector4 p = {((i & 1) ? 1.0f : -1.0f) * t * aspect * d, ((i & 2) ? 1.0f : -1.0f) * t * d, d, 1.0f};
      const float q[3] = {p.x * x.x + p.y * x.y + p.z * x.z, p.x * y.x + p.y * y.y + p.z * y.z,
                          p.x * z.x + p.y * z.y + p.z * z.z};
      for (int c = 0; c < 3; ++c) {
        lo[c] = std::min(lo[c], q[c]);
        hi[c] = std::max(hi[c], q[c]);
      }
    }
    out.SetIdentity();
    for (int k = 0; k < 3; ++k) {
      out.At(k, 0) = (&x.x)[k] * 2.0f / (hi[0] - lo[0]);
      out.At(k, 1) = (&y.x)[k] * 2.0f / (hi[1] - lo[1]);
      out.At(k, 2) = (&z.x)[k] / (hi[2] - lo[2]);
    }
    out.At(3, 0) = -(hi[0] + lo[0]) / (hi[0] - lo[0]);
    out.At(3, 1) = -(hi[1] + lo[1]) / (hi[1] - lo[1]);
    out.At(3, 2) = -lo[2] / (hi[2] - lo[2]);
    benchmark::DoNotOptimize(out);
    nSplit = nSplit == 2 ? 0 : nSplit + 1;
  }
  state.counters["splits_per_s"] = benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_CornerBoxPeer);

}  // namespace

BENCHMARK_MAIN();
