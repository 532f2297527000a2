/*
 * Times one fixed sequence of Direct3D 9 calls three ways: recorded and replayed, recorded only,
 * and issued straight on the device. MakeCalls is a template, so buffer and device get identical
 * calls and the results compare directly. The two benchmarks that need a device share one, created
 * on first use outside the timed loop.
 */
#include <benchmark/benchmark.h>

#include "d3d9/d3d9.h"
#include "d3d9/sim.h"
#include "engine/vgpu/CommandBuffer.h"

namespace {

constexpr int kCalls = 10000;

struct Device {
  Device() {
    pD3D = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS pp{};
    pD3D->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0x44, &pp, &pDevice);
    // The scene stays open for the whole run, because Direct3D 9 accepts draws only between
    // BeginScene and EndScene.
    pDevice->BeginScene();
  }
  IDirect3D9* pD3D = nullptr;
  IDirect3DDevice9* pDevice = nullptr;
};
Device& TheDevice() {
  static Device s;
  return s;
}

// A typical mix of a post-processing pass: states, samplers, constants and draws, one call each
// step of ten thousand.
template <class T>
void MakeCalls(T& t) {
  static const float kConstants[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  for (int i = 0; i < kCalls; ++i) {
    switch (i & 3) {
      case 0: t.SetRenderState(D3DRS_ZENABLE, static_cast<DWORD>(i & 1)); break;
      case 1: t.SetSamplerState(static_cast<DWORD>(i & 7), D3DSAMP_MAGFILTER, 2); break;
      // The count is in four-float registers, so 2 reads all eight constants; i & 15 is 2, 6, 10
      // or 14 here, making 15 the highest register written.
      case 2: t.SetVertexShaderConstantF(static_cast<UINT>(i & 15), kConstants, 2); break;
      default: t.DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2); break;
    }
  }
}

void BM_RecordAndReplay(benchmark::State& state) {
  IDirect3DDevice9* pDevice = TheDevice().pDevice;
  VirtualGPU::DirectXCommandBuffer buffer;
  for (auto _ : state) {
    buffer.Reset();
    MakeCalls(buffer);
    buffer.End();
    buffer.Execute(pDevice);
    // Inside the timed loop, so its cost counts here as in BM_DirectOnDevice.
    d3d9sim::ClearCalls();
  }
  state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(BM_RecordAndReplay)->Unit(benchmark::kMicrosecond);

// Only the recording: what the window thread pays.
void BM_RecordOnly(benchmark::State& state) {
  VirtualGPU::DirectXCommandBuffer buffer;
  for (auto _ : state) {
    buffer.Reset();
    MakeCalls(buffer);
    buffer.End();
    benchmark::DoNotOptimize(buffer.GetData());
  }
  state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(BM_RecordOnly)->Unit(benchmark::kMicrosecond);

void BM_DirectOnDevice(benchmark::State& state) {
  IDirect3DDevice9* pDevice = TheDevice().pDevice;
  for (auto _ : state) {
    MakeCalls(*pDevice);
    d3d9sim::ClearCalls();
  }
  state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(BM_DirectOnDevice)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
