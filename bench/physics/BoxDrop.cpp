// Steps per second of one scene, a few dozen boxes dropped in columns onto a plane, in this engine
// and in Bullet, over the same fixed number of 1/60 s steps.
#include <benchmark/benchmark.h>

#include "BoxDropScenes.h"

namespace {

using namespace boxdrop;

template <typename Scene>
void RunScene(benchmark::State& state) {
    int asleep = 0;
    const BodyKind& kind = kKinds[state.range(0)];
    for (auto _ : state) {
        Scene scene(kind);
        for (int s = 0; s < kSteps; ++s) scene.Step();
        asleep = scene.Asleep();
        benchmark::ClobberMemory();
    }
    state.counters["steps_per_second"] =
        benchmark::Counter(static_cast<double>(kSteps), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["boxes"] = kBoxes;
    state.counters["asleep_at_end"] = asleep;
}

void BM_BoxDrop_Engine(benchmark::State& state) { RunScene<EngineScene>(state); }
void BM_BoxDrop_Bullet(benchmark::State& state) { RunScene<BulletScene>(state); }

}  // namespace

// Argument: 0 mass 1 with inertia x1, 1 mass 500 with inertia x2.
BENCHMARK(BM_BoxDrop_Engine)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoxDrop_Bullet)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
