// The engine on the Direct3D stand-in (the GPU layer's engine fixture) with its device at hand;
// the tear-down checks that nothing of the device is left.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "d3d9/sim.h"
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

// The recorded device calls between the named event's begin and end that the filter keeps.
inline std::vector<std::string> EventCalls(const std::string& name,
                                           const std::function<bool(const std::string&)>& keep) {
  std::vector<std::string> out;
  bool bIn = false;
  for (const std::string& c : d3d9sim::Calls()) {
    if (c == "D3DPERF_BeginEvent 0xFF000000 " + name) bIn = true;
    if (bIn && keep(c)) out.push_back(c);
    if (c == "D3DPERF_EndEvent") bIn = false;
  }
  return out;
}

}  // namespace effectortest
