// The engine on the Direct3D stand-in (the GPU layer's engine fixture) with its device at hand;
// the tear-down checks that nothing of the device is left.
#pragma once
#include "engine/vgpu/DeviceFixture.h"

namespace effectortest {

class EngineDeviceTest : public vgputest::EngineTest {
protected:
  void SetUp() override {
    EngineTest::SetUp();
    m_pDevice = QxSystemGetDevice();
  }
  IDirect3DDevice9* m_pDevice = nullptr;
};

}  // namespace effectortest
