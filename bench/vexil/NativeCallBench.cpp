// A two-argument native called through its value-stack frame (CallNative pushing the frame and
// the frame adapter reading it) against the same addition as a plain C function call.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "vexil/Memory.h"
#include "vexil/NativeFrame.h"
#include "vexil/System.h"
#include "vexil/builtin/InterpreterContext.h"

namespace {

// Gives the System its blocks straight from the C heap.
class HeapAllocator : public vexil::MemoryAllocator {
public:
  // malloc(0) may return null, which looks like a failed allocation, so a zero-byte request asks
  // for one byte.
  void* Allocate(size_t n) override { return std::malloc(n ? n : 1); }
  void Free(void* p) override { std::free(p); }
};

void AddBody(vexil::InterpreterContext*, const vexil::Value&, const vexil::Value* pArgs, int nArgs,
             vexil::Value& result) {
  // With fewer than two arguments the result is integer 0 and pArgs is not read; the bench's 3 and
  // 4 give 7.
  result.SetInteger(nArgs >= 2 ? vexil::ToInteger(pArgs[0]) + vexil::ToInteger(pArgs[1]) : 0);
}

extern "C" int32_t PlainAdd(int32_t a, int32_t b) { return a + b; }

void BM_NativeThroughFrame(benchmark::State& state) {
  // Declared first so that it outlives the System, which is destroyed before this goes out of
  // scope.
  HeapAllocator backing;
  vexil::System* s = vexil::CreateSystem(&backing);
  vexil::InterpreterContext* c = s->m_pInterpreter;
  vexil::Value args[2], self, result;
  args[0].SetInteger(3);
  args[1].SetInteger(4);
  for (auto _ : state) {
    vexil::CallNative(c, vexil::FrameNative<AddBody>, self, args, 2, result);
    benchmark::DoNotOptimize(result.u.i);
  }
  vexil::DestroySystem(s);
}
BENCHMARK(BM_NativeThroughFrame);

void BM_PlainFunctionCall(benchmark::State& state) {
  // The volatile pointer is reloaded on each pass, so the compiler cannot inline PlainAdd.
  int32_t (*volatile pfn)(int32_t, int32_t) = PlainAdd;
  int32_t a = 3, b = 4;
  for (auto _ : state) {
    // Hides the values of a and b; otherwise 3 + 4 could be folded to 7.
    benchmark::DoNotOptimize(a);
    benchmark::DoNotOptimize(b);
    int32_t r = pfn(a, b);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_PlainFunctionCall);

}  // namespace

BENCHMARK_MAIN();
