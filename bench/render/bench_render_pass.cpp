// The render pass's frame over 82 installed events against a std::vector of std::function
// holding the same callbacks; and the slots' own dispatch (ExecuteEvent over the 82 slots).
#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

#include "render/RenderPass.h"

namespace {

// Compares ways of calling the same small callbacks: the pass's Render, ExecuteEvent slot by slot,
// and a plain vector of functions. The callbacks add to a Counter whose total goes to
// DoNotOptimize, so the work can't be dropped. TakesArgument decides for both the pass and the
// vector which slots use CallWith, keeping the mix of calls equal.
struct Counter {
  int64_t n = 0;
  void Call() { ++n; }
  void CallWith(void* p) { n += *static_cast<int32_t*>(p); }
};

bool TakesArgument(uint32_t n) { return n == 16 || n == 18 || n == 19 || n == 25 || n == 30 || n == 32 || n == 34 || n == 39; }

// The pass is given the address of counter, so an Installed must stay where it was built; a copy's
// pass could still point at the first one's counter.
struct Installed {
  COrv7RenderPass pass;
  Counter counter;
  Installed() {
    for (uint32_t n = 0; n < COrv7RenderPass::kRenderEventSlotCount; ++n) {
      if (TakesArgument(n))
        pass.InstallEventWithArgument(n, &counter, &Counter::CallWith);
      else
        pass.InstallEvent(n, &counter, &Counter::Call);
    }
  }
};

void BM_RenderPassFrame(benchmark::State& state) {
  Installed s;
  for (auto _ : state) s.pass.Render();
  benchmark::DoNotOptimize(s.counter.n);
}
BENCHMARK(BM_RenderPassFrame);

void BM_RenderPassExecuteEvents(benchmark::State& state) {
  Installed s;
  for (auto _ : state)
    for (uint32_t n = 0; n < COrv7RenderPass::kRenderEventSlotCount; ++n) s.pass.ExecuteEvent(n, 1);
  benchmark::DoNotOptimize(s.counter.n);
}
BENCHMARK(BM_RenderPassExecuteEvents);

void BM_StdFunctionVector(benchmark::State& state) {
  Counter counter;
  std::vector<std::function<void()>> calls;
  for (uint32_t n = 0; n < COrv7RenderPass::kRenderEventSlotCount; ++n) {
    if (TakesArgument(n))
      calls.emplace_back([&counter] {
        // With 1 as the argument CallWith adds as much as Call does, so one trip through the
        // vector adds exactly one per slot.
        int32_t nArg = 1;
        counter.CallWith(&nArg);
      });
    else
      calls.emplace_back([&counter] { counter.Call(); });
  }
  for (auto _ : state)
    for (const auto& f : calls) f();
  benchmark::DoNotOptimize(counter.n);
}
BENCHMARK(BM_StdFunctionVector);

}  // namespace

BENCHMARK_MAIN();
