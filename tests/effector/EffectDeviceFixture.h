// The Direct3D stand-in device as the engine's device and the GPU layer's current device for a
// test; Remove puts the previous ones back.
#pragma once
#include <gtest/gtest.h>

#include "d3d9/d3d9.h"
#include "engine/system/RenderContext.h"
#include "engine/vgpu/VirtualGPU.h"

namespace effectortest {

class StandInDevice {
public:
  void Install() {
    m_pD3D = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS pp{};
    ASSERT_EQ(m_pD3D->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0x44, &pp, &m_pDevice), D3D_OK);
    QX::System::DeviceState::Get().Init();
    m_pSavedEngine = QX::System::DeviceState::Get().GetDevice();
    m_pSavedCurrent = VirtualGPU::GetCurrentDevice();
    QX::System::DeviceState::Get().SetDevice(m_pDevice);
    VirtualGPU::SetCurrentDevice(m_pDevice);
  }
  void Remove() {
    VirtualGPU::SetCurrentDevice(m_pSavedCurrent);
    QX::System::DeviceState::Get().SetDevice(m_pSavedEngine);
    if (m_pDevice) m_pDevice->Release();
    if (m_pD3D) m_pD3D->Release();
    m_pDevice = nullptr;
    m_pD3D = nullptr;
  }
  IDirect3DDevice9* Get() const { return m_pDevice; }

private:
  IDirect3D9* m_pD3D = nullptr;
  IDirect3DDevice9* m_pDevice = nullptr;
  IDirect3DDevice9* m_pSavedEngine = nullptr;
  IDirect3DDevice9* m_pSavedCurrent = nullptr;
};

}  // namespace effectortest
