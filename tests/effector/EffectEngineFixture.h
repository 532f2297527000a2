// The engine on the Direct3D stand-in (a test host, the system initialised) with its device as
// the GPU layer's current device; the tear-down checks that nothing of the device is left.
#pragma once
#include <gtest/gtest.h>

#include "d3d9/sim.h"
#include "engine/frontend/QxFrontEnd.h"
#include "engine/frontend/TestHost.h"
#include "engine/vgpu/VirtualGPU.h"

namespace effectortest {

class EngineDeviceTest : public ::testing::Test {
protected:
  void SetUp() override {
    m_pHost = enginetest::InstallTestHost();
    ASSERT_EQ(QxSystemInitialize(QxDisplayWords{{1280, 720, 2, 0}}, 2), 0);
    QxDrawInitRequestArena(0x100000);
    m_pDevice = QxSystemGetDevice();
    VirtualGPU::SetCurrentDevice(m_pDevice);
  }
  void TearDown() override {
    VirtualGPU::SetCurrentDevice(nullptr);
    QxSystemFinalize();
    QxSystemSetRenderHost(nullptr);
    delete m_pHost;
    EXPECT_EQ(d3d9sim::LiveObjects(), 0u);
  }
  enginetest::TestHost* m_pHost = nullptr;
  IDirect3DDevice9* m_pDevice = nullptr;
};

}  // namespace effectortest
