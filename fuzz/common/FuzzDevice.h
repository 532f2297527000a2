// The engine heap and a 16 x 16 windowed device of the stand-in, set as the engine's device, for
// targets that create textures or shaders. `init` runs after the heap is up and before the device.
#pragma once
#include <cstdint>

#include "d3d9/d3d9.h"
#include "engine/draw/EngineMemory.h"
#include "engine/system/RenderContext.h"

namespace fuzzcommon {

struct Device {
  template <class F>
  Device(uint32_t nEngineHeap, F init) {
    QX::EngineMemory::Get().Initialize(nEngineHeap);
    init();
    pD3D = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferWidth = pp.BackBufferHeight = 16;
    pp.Windowed = TRUE;
    pD3D->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0, &pp, &pDevice);
    QX::System::DeviceState::Get().Init();
    QX::System::DeviceState::Get().SetDevice(pDevice);
  }
  IDirect3D9* pD3D = nullptr;
  IDirect3DDevice9* pDevice = nullptr;
};

}  // namespace fuzzcommon
