// A stand-in device as the GPU layer's current device, with the call log cleared; and the engine
// on the stand-in for the calls that make resources or queue draw callbacks.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "d3d9/sim.h"
#include "engine/frontend/TestHost.h"
#include "engine/frontend/QxFrontEnd.h"
#include "engine/vgpu/VirtualGPU.h"

namespace vgputest {

class DeviceTest : public ::testing::Test {
protected:
  void SetUp() override {
    d3d9sim::Reset();
    m_pD3D = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS pp{};
    ASSERT_EQ(m_pD3D->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0x44, &pp, &m_pDevice), D3D_OK);
    VirtualGPU::SetCurrentDevice(m_pDevice);
    m_pDevice->BeginScene();  // the stand-in draws only inside a scene
    d3d9sim::ClearCalls();
  }
  void TearDown() override {
    VirtualGPU::SetCurrentDevice(nullptr);
    m_pDevice->EndScene();
    m_pDevice->Release();
    m_pD3D->Release();
  }
  DWORD State(D3DRENDERSTATETYPE e) const { return d3d9sim::RenderState(m_pDevice, e); }
  DWORD Sampler(DWORD s, D3DSAMPLERSTATETYPE e) const { return d3d9sim::SamplerState(m_pDevice, s, e); }
  static std::vector<std::string> Calls() { return d3d9sim::Calls(); }

  IDirect3D9* m_pD3D = nullptr;
  IDirect3DDevice9* m_pDevice = nullptr;
};

class EngineTest : public ::testing::Test {
protected:
  void SetUp() override {
    m_pHost = enginetest::InstallTestHost();
    ASSERT_EQ(QxSystemInitialize(QxDisplayWords{{1280, 720, 2, 0}}, 2), 0);
    QxDrawInitRequestArena(0x100000);
    VirtualGPU::SetCurrentDevice(QxSystemGetDevice());
  }
  void TearDown() override {
    VirtualGPU::SetCurrentDevice(nullptr);
    QxSystemFinalize();
    QxSystemSetRenderHost(nullptr);
    delete m_pHost;
    EXPECT_EQ(d3d9sim::LiveObjects(), 0u);
  }
  // Hands the frame's list to the render thread and waits until it has run.
  static void Flush() {
    QxSystemPresent();
    QxDrawWaitIdle();
  }
  static int Count(const std::string& line) {
    int n = 0;
    for (const std::string& c : d3d9sim::Calls()) n += c == line;
    return n;
  }
  enginetest::TestHost* m_pHost = nullptr;
};

}  // namespace vgputest
