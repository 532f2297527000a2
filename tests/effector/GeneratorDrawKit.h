// The frame of the generator draw tests: kinds started through the worker and drawn by its frame
// on the stand-in device, with the device calls of one named draw.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "d3d9/sim.h"
#include "effector/EffectEngineFixture.h"
#include "effector/GeneratorTestKit.h"
#include "engine/frontend/QxFrontEnd.h"
#include "engine/vgpu/LayeredDrawCallBack.h"

namespace gentest {

class DrawTest : public KindTestOn<effectortest::EngineDeviceTest> {
protected:
  void SetUp() override {
    KindTestOn::SetUp();
    m_pLayers = VirtualGPU::CreateLayeredDrawCallBack();
    ASSERT_NE(m_pLayers, nullptr);
    m_pLayers->ResetFrame();
  }
  void TearDown() override {
    if (m_pLayers) m_pLayers->ResetFrame();
    KindTestOn::TearDown();
  }
  // One frame: the logic update, slots 4 to 8 and the replay of a layer (1 unless named); answers
  // the device calls of the named draw (without its constant and state calls).
  std::vector<std::string> Frame(const std::string& name, uint32_t nLayer = 1) {
    m_pLayers->ResetFrame();
    W().Update(kFrame);
    RenderSlots();
    d3d9sim::ClearCalls();
    QxDrawBeginScene();
    W().DrawLayer(nLayer, 0);
    QxDrawEndScene();
    Flush();
    return effectortest::EventCalls(name, [](const std::string& c) {
      return c.rfind("SetRenderState", 0) != 0 && c.rfind("SetTexture", 0) != 0 && c.rfind("SetSampler", 0) != 0;
    });
  }
  VirtualGPU::CLayeredDrawCallBackX360* m_pLayers = nullptr;
};

}  // namespace gentest
