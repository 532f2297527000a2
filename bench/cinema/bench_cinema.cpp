// The cinema object's frame walk: the frame-end records of the four tracks, each walking its 256
// instance states (a quarter active) and stepping their local frames, against a flat loop over the
// same 1024 states doing the same test and step.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "game/cinema/CinemaManager.h"

namespace {

constexpr uint32_t kActiveEvery = 4;

std::unique_ptr<COrv7CinemaManager> MakeManager() {
  auto m = std::make_unique<COrv7CinemaManager>();
  m->m_fSpeed = 1.0f;
  for (uint32_t t = 0; t < COrv7CinemaManager::kTracks; ++t) {
    for (uint32_t i = 0; i < COrv7CinemaManager::kInstances; i += kActiveEvery) {
      COrv7CinemaManager::SInstanceState* st = m->GetInstanceState(t, i);
      st->nKind = 0x4001;
      st->nActive = 1;
    }
  }
  return m;
}

void BM_FrameEndWalk(benchmark::State& state) {
  auto m = MakeManager();
  IOrv7CinemaObject& o = *m->GetObject();
  const uint32_t uFrame = 5;
  for (auto _ : state) {
    for (uint32_t t = 1; t <= COrv7CinemaManager::kTracks; ++t) o.OnRecord(nullptr, 1, t, 2, 1.0f, 0x8003, &uFrame, 4);
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(m->GetInstanceState(0, 0)->nLocalFrame);
}
BENCHMARK(BM_FrameEndWalk);

// The peer: the same states in one flat array, the same test and step, no calls.
void BM_FlatLoop(benchmark::State& state) {
  std::vector<COrv7CinemaManager::SInstanceState> states(COrv7CinemaManager::kTracks * COrv7CinemaManager::kInstances);
  for (size_t i = 0; i < states.size(); i += kActiveEvery) {
    states[i].nKind = 0x4001;
    states[i].nActive = 1;
  }
  const int32_t nStep = 1;
  for (auto _ : state) {
    for (COrv7CinemaManager::SInstanceState& st : states) {
      if (!st.nKind || !st.nActive) continue;
      benchmark::DoNotOptimize(st.nKind);
      st.nLocalFrame += nStep;
      if (st.nLocalFrame < 0) st.nLocalFrame = 0;
    }
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FlatLoop);

}  // namespace

BENCHMARK_MAIN();
