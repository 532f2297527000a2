// The controller manager's update with all fourteen devices attached (four pads, keyboard,
// mouse, eight joysticks) plus the step of the six action maps, against a 16.7 ms frame.
#include <benchmark/benchmark.h>

#include <string>

#include "dinput/sim.h"
#include "engine/frontend/QxInput.h"
#include "engine/input/QxInput.h"
#include "game/input/ControllerManager.h"
#include "game/input/Orv7Input.h"
#include "save/SettingParamList.h"
#include "xinput/sim.h"

namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;

void BM_InputFrame(benchmark::State& state) {
  for (uint32_t p = 0; p < 4; ++p) xinputsim::Connect(p);
  for (int j = 0; j < 8; ++j) dinputsim::AttachJoystick({"Bench Stick " + std::to_string(j), 0x10000u + j});
  QxInputInitialize();
  GetCurrentSettingParamList().SetValue(100, 1);
  static CControllerManagerX360 manager;
  ORV::COrv7Input& input = ORV::COrv7Input::GetInstance();
  input.Init();
  for (auto _ : state) {
    manager.Update();
    input.StepControllers(static_cast<float>(kFrameSeconds));
    benchmark::DoNotOptimize(input.m_aMap[0].m_uCurrent);
  }
  // Per iteration: seconds / frame = the share of a frame.
  state.counters["frame_share"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kFrameSeconds,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_InputFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
