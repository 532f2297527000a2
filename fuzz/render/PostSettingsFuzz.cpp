// The post-process settings record (its first 244 bytes; shorter inputs keep the defaults), then
// a scene with the depth of field, HDR and grain on, updated with a projection, view and sun from
// the bytes after the record, and the "PostProcess" and "FinalScene" buffers recorded and replayed
// on the device stand-in: no constant that reaches the device is infinite or not a number.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "common/FuzzDevice.h"
#include "d3d9/sim.h"
#include "render/PostProcessChain.h"
#include "render/PostProcessScene.h"
#include "render/RenderPass.h"

namespace {

SPostProcessSunView g_sun;
bool FuzzSun(const void*, SPostProcessSunView* p) {
  *p = g_sun;
  return true;
}

void Check(const std::array<float, 4>& v) {
  for (float f : v)
    if (!std::isfinite(f)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  static fuzzcommon::Device device(0x400000, [] {});
  static SRenderPassPostProcessState state;
  static PostProcessSceneSlot* pSlot = [] {
    auto* p = new PostProcessSceneSlot(&state);
    p->Init(SPostProcessPackages());
    p->m_pDevice = nullptr;
    SetPostProcessSunReader(&FuzzSun);
    return p;
  }();
  ResetPostProcessParameters();
  SetPostProcessParameters(pData, nSize);
  float af[48] = {};
  const size_t nTail = nSize > kPostProcessSettingsSize ? nSize - kPostProcessSettingsSize : 0;
  std::memcpy(af, pData + (nSize - nTail), nTail < sizeof(af) ? nTail : sizeof(af));
  zylib::Matrix44 p, v;
  std::memcpy(&p, af, 64);
  std::memcpy(&v, af + 16, 64);
  std::memcpy(g_sun.afVector, af + 32, 12);
  std::memcpy(g_sun.afPosition, af + 35, 16);
  g_sun.uFlags = 1;
  g_sun.fIntensity = af[39];
  g_sun.fSize = af[40];
  PostProcessScene scene;
  scene.m_pSunData = &g_sun;
  scene.m_uFlags = 1 | 2 | 8;
  scene.m_fFNumber = af[41];
  scene.m_fFocusDistance = af[42];
  scene.m_fSunLuminanceScale = af[43];
  scene.m_fCompositionK = af[44];
  scene.m_afCompositionValue[0] = af[45];
  PostProcessSceneSlot::SetScene(&scene);
  scene.UpdateWithDelta(af[46], v, p, p);
  VirtualGPU::CD3DCommandBuffer* a = pSlot->Record();
  VirtualGPU::CD3DCommandBuffer* b = pSlot->RecordFinalScene(-16);
  for (VirtualGPU::CD3DCommandBuffer* c : {a, b}) {
    if (!c || c->m_pBuffer->IsOverflowed()) std::abort();
    c->m_pBuffer->Execute(device.pDevice);
  }
  for (UINT r = 0; r < d3d9sim::kVertexConstantRegisters; ++r) Check(d3d9sim::VertexConstant(device.pDevice, r));
  for (UINT r = 0; r < d3d9sim::kPixelConstantRegisters; ++r) Check(d3d9sim::PixelConstant(device.pDevice, r));
  PostProcessSceneSlot::SetScene(nullptr);
  pSlot->ToggleHalf();
  return 0;
}
