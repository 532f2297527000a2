// A 1280 x 720 frame of 2000 blended, Gouraud-shaded triangles (about 16 layers of overdraw):
// through the stand-in device with the reference rasterizer on (one thread, two, four), and a
// plain scan-line loop of the same triangles on one thread as the comparison point.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "d3d9/d3d9.h"
#include "d3d9/refdev.h"
#include "d3d9/sim.h"

namespace {

// Draws the same generated triangles in two ways, through a Direct3D 9 device backed by the
// reference rasterizer at several thread counts, and with a hand-written scan-line loop into a
// plain array. Both clear to opaque black each frame, blend by source alpha and report the same
// triangle and pixel counts, so their rates can be set side by side. The vertices are generated
// before timing starts. The device benchmark changes process-wide simulator state and puts back
// the thread count at its end.
constexpr int kW = 1280, kH = 720, kTris = 2000;

struct V {
  float x, y, z, rhw;
  uint32_t c;
};

std::vector<V> Scene() {
  std::vector<V> v;
  // The fixed seed gives both benchmarks identical triangles. The shift drops the low bits, which
  // repeat quickly in this kind of generator.
  uint32_t seed = 7;
  auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 8; };
  for (int i = 0; i < kTris; ++i) {
    const float cx = static_cast<float>(next() % kW), cy = static_cast<float>(next() % kH);
    // Corners lie from 120 below to 119 above the centre, so triangles can stick out of the frame.
    // next() yields 24 bits, so the OR sets alpha to exactly 128, about half opaque.
    for (int k = 0; k < 3; ++k)
      v.push_back({cx + static_cast<float>(next() % 240) - 120.0f, cy + static_cast<float>(next() % 240) - 120.0f, 0.5f,
                   1.0f, next() | 0x80000000u});
  }
  return v;
}

// Twice the covered area of the scene's triangles, in pixels (a close count of what both fill).
double ScenePixels(const std::vector<V>& v) {
  // Half the cross product of two edges is a triangle's area: (0,0), (10,0), (0,10) adds 50.
  // Overlaps count each time, and so do parts outside the frame.
  double a = 0;
  for (size_t i = 0; i < v.size(); i += 3)
    a += std::fabs((v[i + 1].x - v[i].x) * (v[i + 2].y - v[i].y) - (v[i + 2].x - v[i].x) * (v[i + 1].y - v[i].y)) * 0.5;
  return a;
}

void Reference(benchmark::State& state) {
  d3d9sim::Reset();
  d3d9sim::SetReference(true);
  const unsigned nBefore = refdev::Threads();
  refdev::SetThreads(static_cast<unsigned>(state.range(0)));
  IDirect3D9* pD3D = Direct3DCreate9(D3D_SDK_VERSION);
  D3DPRESENT_PARAMETERS pp{};
  pp.BackBufferWidth = kW;
  pp.BackBufferHeight = kH;
  pp.BackBufferFormat = D3DFMT_X8R8G8B8;
  pp.Windowed = TRUE;
  pp.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
  IDirect3DDevice9* pDevice = nullptr;
  pD3D->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &pDevice);
  // The offsets follow the layout of V, four floats and then the colour at byte 16, so a change to
  // V must be made here too.
  const D3DVERTEXELEMENT9 elements[] = {{0, 0, 3, 0, 9, 0}, {0, 16, 4, 0, 10, 0}, D3DDECL_END()};
  IDirect3DVertexDeclaration9* pDecl = nullptr;
  pDevice->CreateVertexDeclaration(elements, &pDecl);
  const std::vector<V> v = Scene();
  for (auto _ : state) {
    pDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    pDevice->BeginScene();
    pDevice->SetVertexDeclaration(pDecl);
    pDevice->SetRenderState(D3DRS_CULLMODE, 1);
    pDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    pDevice->SetRenderState(D3DRS_SRCBLEND, 5);
    pDevice->SetRenderState(D3DRS_DESTBLEND, 6);
    pDevice->DrawPrimitiveUP(D3DPT_TRIANGLELIST, kTris, v.data(), sizeof(V));
    pDevice->EndScene();
  }
  state.counters["triangles/s"] = benchmark::Counter(static_cast<double>(kTris), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["pixels/s"] = benchmark::Counter(ScenePixels(v), benchmark::Counter::kIsIterationInvariantRate);
  pDecl->Release();
  pDevice->Release();
  pD3D->Release();
  refdev::SetThreads(nBefore);
  d3d9sim::Reset();
}
BENCHMARK(Reference)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same triangles: spans per row from the sorted edges, colour interpolated along the row,
// blended with source alpha into a 32-bit target.
void ScanLine(benchmark::State& state) {
  const std::vector<V> v = Scene();
  std::vector<uint32_t> target(static_cast<size_t>(kW) * kH);
  auto unpack = [](uint32_t c, float o[4]) {
    o[0] = static_cast<float>((c >> 16) & 255) / 255.0f, o[1] = static_cast<float>((c >> 8) & 255) / 255.0f;
    o[2] = static_cast<float>(c & 255) / 255.0f, o[3] = static_cast<float>(c >> 24) / 255.0f;
  };
  for (auto _ : state) {
    std::fill(target.begin(), target.end(), 0xFF000000u);
    for (size_t t = 0; t < v.size(); t += 3) {
      const V* p[3] = {&v[t], &v[t + 1], &v[t + 2]};
      // Sorts pointers from top to bottom and leaves the vertices alone, so p[0] to p[2] is the
      // edge spanning the full height.
      std::sort(p, p + 3, [](const V* a, const V* b) { return a->y < b->y; });
      float c[3][4];
      for (int k = 0; k < 3; ++k) unpack(p[k]->c, c[k]);
      const float area = (p[1]->x - p[0]->x) * (p[2]->y - p[0]->y) - (p[2]->x - p[0]->x) * (p[1]->y - p[0]->y);
      // Flat triangles would divide by zero in the weights. Skipping them also ensures that p[0]
      // and p[2] differ in y, which edgeX needs.
      if (area == 0.0f) continue;
      // The top row is included and the bottom one left out, so triangles sharing an edge do not
      // both fill it: y from 10 to 20 covers rows 10 to 19.
      const int y0 = std::max(0, static_cast<int>(std::ceil(p[0]->y))), y1 = std::min(kH - 1, static_cast<int>(std::ceil(p[2]->y)) - 1);
      for (int y = y0; y <= y1; ++y) {
        const float fy = static_cast<float>(y);
        auto edgeX = [&](const V* a, const V* b) { return a->x + (b->x - a->x) * (fy - a->y) / (b->y - a->y); };
        float xa = edgeX(p[0], p[2]);
        // The strict comparison avoids a horizontal edge: above p[1] the first edge has height,
        // and from p[1] on the second one does, since fy stays below p[2].
        float xb = fy < p[1]->y ? edgeX(p[0], p[1]) : edgeX(p[1], p[2]);
        if (xa > xb) std::swap(xa, xb);
        const int x0 = std::max(0, static_cast<int>(std::ceil(xa))), x1 = std::min(kW - 1, static_cast<int>(std::ceil(xb)) - 1);
        for (int x = x0; x <= x1; ++x) {
          const float fx = static_cast<float>(x);
          // Weights of p[1] and p[2], each 1 at its own corner. area is signed like the
          // numerators, so both windings give positive weights inside.
          const float w1 = ((fx - p[0]->x) * (p[2]->y - p[0]->y) - (p[2]->x - p[0]->x) * (fy - p[0]->y)) / area;
          const float w2 = ((p[1]->x - p[0]->x) * (fy - p[0]->y) - (fx - p[0]->x) * (p[1]->y - p[0]->y)) / area;
          const float w0 = 1.0f - w1 - w2;
          float s[4];
          for (int k = 0; k < 4; ++k) s[k] = w0 * c[0][k] + w1 * c[1][k] + w2 * c[2][k];
          uint32_t& d = target[static_cast<size_t>(y) * kW + x];
          float dc[4];
          unpack(d, dc);
          uint32_t out = 0xFF000000u;
          for (int k = 0; k < 3; ++k) {
            const float r = s[k] * s[3] + dc[k] * (1.0f - s[3]);
            // k = 0, 1, 2 go to bits 16, 8 and 0, undoing unpack, while alpha stays 255. Adding
            // 0.5 rounds: full red at alpha 128 over black gives 128.
            out |= static_cast<uint32_t>(std::clamp(r, 0.0f, 1.0f) * 255.0f + 0.5f) << (16 - 8 * k);
          }
          d = out;
        }
      }
    }
    benchmark::DoNotOptimize(target.data());
  }
  state.counters["triangles/s"] = benchmark::Counter(static_cast<double>(kTris), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["pixels/s"] = benchmark::Counter(ScenePixels(v), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(ScanLine)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
