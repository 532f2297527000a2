// One aircraft's state through the serialised forecast form (encode into the 144-bit stream and
// decode position, rotation and velocity) beside its peer, a copy of the 40-byte plain form (type
// 6) each way. Before the rows the program prints the worst round-trip error of the position
// fields over a sweep of the world, in code steps of each field.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "online/packets/ForecastData.h"

namespace {

using namespace ORV::OnlineGame;

constexpr int kAircraft = 64;

struct SFleet {
  SForecastAircraft a[kAircraft];
  SFleet() {
    for (int i = 0; i < kAircraft; ++i) {
      const float f = static_cast<float>(i);
      a[i].uHandle = static_cast<uint32_t>(i);
      a[i].afPosition[0] = -40000.0f + 1234.5f * f;
      a[i].afPosition[1] = 300.0f + 97.25f * f;
      a[i].afPosition[2] = 35000.0f - 1111.1f * f;
      const float c = std::cos(0.1f * f), s = std::sin(0.1f * f);
      const float r[3][3] = {{c, 0, -s}, {0, 1, 0}, {s, 0, c}};
      std::memcpy(a[i].aafRotation, r, sizeof(r));
      a[i].afVelocity[0] = 150.0f * s, a[i].afVelocity[1] = 3.0f, a[i].afVelocity[2] = 250.0f * c;
    }
  }
};

void BM_ForecastSerialisedRoundTrip(benchmark::State& state) {
  SFleet fleet;
  float af[9];
  for (auto _ : state) {
    for (const SForecastAircraft& a : fleet.a) {
      SObjForecastSerialize s;
      s.Set(a);
      benchmark::DoNotOptimize(s);
      s.GetPosition(af);
      s.GetRotation(af + 3);
      s.GetVelocity(af + 6);
      benchmark::DoNotOptimize(af);
    }
  }
  state.SetItemsProcessed(state.iterations() * kAircraft);
}
BENCHMARK(BM_ForecastSerialisedRoundTrip);

void BM_ForecastPlainCopy_Peer_Memcpy(benchmark::State& state) {
  SFleet fleet;
  SObjForecastData plain[kAircraft];
  for (int i = 0; i < kAircraft; ++i) plain[i].Set(fleet.a[i]);
  uint8_t wire[sizeof(SObjForecastData)];
  SObjForecastData back;
  for (auto _ : state) {
    for (const SObjForecastData& d : plain) {
      std::memcpy(wire, &d, sizeof(wire));
      benchmark::DoNotOptimize(wire);
      std::memcpy(&back, wire, sizeof(back));
      benchmark::DoNotOptimize(back);
    }
  }
  state.SetItemsProcessed(state.iterations() * kAircraft);
}
BENCHMARK(BM_ForecastPlainCopy_Peer_Memcpy);

void PrintWorstError() {
  const float kStep[3] = {101000.0f / 4194303.0f, 30000.0f / 262143.0f, 101000.0f / 4194303.0f};
  float worst[3] = {0, 0, 0};
  SForecastAircraft a;
  for (int i = 0; i <= 2000; ++i) {
    const float f = static_cast<float>(i) / 2000.0f;
    a.afPosition[0] = -50500.0f + 101000.0f * f;
    a.afPosition[1] = 30000.0f * f;
    a.afPosition[2] = 50500.0f - 101000.0f * f * 0.999f;
    SObjForecastSerialize s;
    s.Set(a);
    float p[3];
    s.GetPosition(p);
    for (int k = 0; k < 3; ++k) worst[k] = std::fmax(worst[k], std::fabs(p[k] - a.afPosition[k]) / kStep[k]);
  }
  std::printf("worst round-trip error in code steps: x %.3f, y %.3f, z %.3f\n", worst[0], worst[1], worst[2]);
}

}  // namespace

int main(int argc, char** argv) {
  PrintWorstError();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
