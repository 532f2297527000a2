// The keyed curve against its peer, a 256-entry table sampled from the same curve and read by
// index: 1024 positions over the curve's range a pass.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <vector>

#include "effector/EffectCurves.h"

namespace {

constexpr float kRange = 2.5f;
constexpr int kPositions = 1024;

Effector::SKeyCurve SampleCurve() {
  Effector::SKeyCurve c{};
  for (int i = 0; i < 16; ++i) {
    // Key times rise evenly from 0 to 15 * 17 = 255, filling the byte range, while the values wrap
    // at 256 and so go up and down: key 4 gets 292 & 0xFF = 36.
    c.t[i] = static_cast<uint8_t>(i * 17);
    c.v[i] = static_cast<uint8_t>((i * 73) & 0xFF);
  }
  return c;
}

std::vector<float> Positions() {
  std::vector<float> x(kPositions);
  uint32_t s = 12345;
  for (float& f : x) {
    s = s * 1103515245u + 12345u;
    // The quotient stays below 1, so positions lie in 0 up to but not including kRange.
    f = static_cast<float>((s >> 16) & 0x7FFF) / 32768.0f * kRange;
  }
  return x;
}

void BM_EvalKeyCurve(benchmark::State& st) {
  const Effector::SKeyCurve c = SampleCurve();
  const std::vector<float> x = Positions();
  for (auto _ : st) {
    float sum = 0.0f;
    for (float f : x) sum += Effector::EvalKeyCurve(c, f, kRange);
    benchmark::DoNotOptimize(sum);
  }
  st.SetItemsProcessed(st.iterations() * kPositions);
}
BENCHMARK(BM_EvalKeyCurve);

void BM_TableCurve(benchmark::State& st) {
  const Effector::SKeyCurve c = SampleCurve();
  std::array<float, 256> table{};
  // Entry i samples the curve at kRange * i / 255, so entry 255 falls on the end of the range.
  for (int i = 0; i < 256; ++i) table[i] = Effector::EvalKeyCurve(c, kRange * static_cast<float>(i) / 255.0f, kRange);
  const std::vector<float> x = Positions();
  const float scale = 255.0f / kRange;
  for (auto _ : st) {
    float sum = 0.0f;
    for (float f : x) {
      // The scale is 102, so position 1.0 reads entry 102; fractions are truncated, without
      // interpolation. The clamp keeps positions outside the range within the table.
      int i = static_cast<int>(f * scale);
      i = i < 0 ? 0 : i > 255 ? 255 : i;
      sum += table[static_cast<size_t>(i)];
    }
    benchmark::DoNotOptimize(sum);
  }
  st.SetItemsProcessed(st.iterations() * kPositions);
}
BENCHMARK(BM_TableCurve);

}  // namespace

BENCHMARK_MAIN();
