// The stand-in device as the engine's and the GPU layer's device for the effect benchmarks, so
// their vertex buffers exist; made once, on first use.
#pragma once
#include "d3d9/d3d9.h"
#include "engine/system/RenderContext.h"
#include "engine/vgpu/VirtualGPU.h"

namespace effectbench {

struct Device {
  Device() {
    pD3D = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS pp{};
    pD3D->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &pDevice);
    QX::System::DeviceState::Get().Init();
    QX::System::DeviceState::Get().SetDevice(pDevice);
    VirtualGPU::SetCurrentDevice(pDevice);
  }
  IDirect3D9* pD3D = nullptr;
  IDirect3DDevice9* pDevice = nullptr;
};
inline void UseDevice() { static Device s_device; }

}  // namespace effectbench
