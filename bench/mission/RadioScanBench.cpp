// A frame of radio scanning: five sets of 500 lines of three conditions each (an AND pair and
// an OR group that fail, as most lines do most frames). The sliced scan of the game (a tenth plus
// one of every set per frame) against an unsliced walk of the same lines.
#include <benchmark/benchmark.h>

#include <cfloat>
#include <vector>

#include "game/mission/RadioManager.h"
#include "game/mission/radio/RadioScriptWriter.h"

namespace {
constexpr int32_t kLines = 500;

std::vector<uint8_t> MakeSet() {
  SRadioScriptSource src;
  for (int32_t i = 0; i < kLines; ++i) {
    SRadioLine l;
    l.index = static_cast<uint16_t>(i);
    l.chance = 100;
    l.maxWait = FLT_MAX;
    l.missionMask = 0xFFFFFFFFu;
    SRadioCondition a, b, c;
    a.op = 255;
    b.op = 20;
    c.op = 20;
    c.combine = 1;
    c.group = 1;
    l.conditions = {a, b, c};
    src.lines.push_back(l);
  }
  return WriteRadioScriptSet(src);
}

struct Fixture {
  Fixture() {
    for (int32_t s = 0; s < COrv7RadioManager::kSets; ++s) {
      blobs[s] = MakeSet();
      radio.LoadScriptSet(blobs[s].data(), blobs[s].size(), s);
    }
  }
  std::vector<uint8_t> blobs[COrv7RadioManager::kSets];
  COrv7RadioManager radio;
};

void BM_RadioFrameSliced(benchmark::State& state) {
  Fixture f;
  for (auto _ : state) {
    for (int32_t s = 0; s < COrv7RadioManager::kSets; ++s) f.radio.ScanSet(s, true);
    f.radio.m_nFrameSlot = f.radio.m_nFrameSlot >= 9 ? 0 : f.radio.m_nFrameSlot + 1;
  }
  benchmark::DoNotOptimize(f.radio.QueueCount());
}
BENCHMARK(BM_RadioFrameSliced);

void BM_RadioFrameUnsliced(benchmark::State& state) {
  Fixture f;
  for (auto _ : state)
    for (int32_t s = 0; s < COrv7RadioManager::kSets; ++s) f.radio.ScanSet(s, false);
  benchmark::DoNotOptimize(f.radio.QueueCount());
}
BENCHMARK(BM_RadioFrameUnsliced);
}  // namespace

BENCHMARK_MAIN();
