// A path block loaded, every entry and particle read through the index and key look-ups, and
// the path texture and the path vertex buffer built from it on the stand-in device (their
// tables, texels and vertices stay inside).
#include <cstdlib>

#include "EffectFilesFuzz.h"
#include "d3d9/d3d9.h"
#include "effector/EffectGeometry.h"
#include "effector/PathTexture.h"
#include "engine/vgpu/VirtualGPU.h"

namespace {

// The stand-in device and the texture, let go at exit.
struct SDevice {
  SDevice() {
    pD3D = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS pp{};
    pD3D->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &pDevice);
    VirtualGPU::SetCurrentDevice(pDevice);
    texture.Create();
    Effector::CStaticGeometry::Get().Build();
  }
  ~SDevice() {
    texture.Destroy();
    Effector::CStaticGeometry::Get().Destroy();
    VirtualGPU::SetCurrentDevice(nullptr);
    if (pDevice) pDevice->Release();
    if (pD3D) pD3D->Release();
  }
  IDirect3D9* pD3D = nullptr;
  IDirect3DDevice9* pDevice = nullptr;
  Effector::PathTexture texture;
};

Effector::PathTexture& Texture() {
  static SDevice s_device;
  return s_device.texture;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  effectfuzz::Block block(pData, nSize);
  Effector::CBSO& bso = Effector::CBSO::Get();
  if (bso.Load(block.Data(), block.size)) {
    uint32_t sum = 0;
    for (int32_t j = -1; j <= bso.GetEntryCount(); ++j) {
      const uint8_t* e = bso.GetEntry(j);
      if (!e) continue;
      sum += static_cast<uint32_t>(bso.FindIndex(static_cast<uint32_t>(Effector::ReadI32(e))));
      for (int32_t p = -1; p <= bso.GetParticleCount(j) && p < 256; ++p)
        if (const uint8_t* q = bso.GetParticle(j, p)) sum += q[7];
    }
    volatile uint32_t keep = sum;
    (void)keep;
    Effector::PathTexture& t = Texture();
    t.Build();
    if (t.GetTexelCount() > Effector::PathTexture::kTexels) std::abort();
    for (int32_t i = 0; i < Effector::PathTexture::kEntries; ++i)
      if (static_cast<uint32_t>(t.GetFirstTexel(i)) > t.GetTexelCount()) std::abort();
    const Effector::CStaticGeometry& g = Effector::CStaticGeometry::Get();
    if (g.GetPathVertexCount() > Effector::CStaticGeometry::kPathVertices) std::abort();
    for (int32_t i = 0; i < Effector::CStaticGeometry::kPathEntries; ++i)
      if (g.GetPathStart(i) > g.GetPathVertexCount()) std::abort();
  }
  bso.Reset();
  return 0;
}
