// Operator dispatch and conversions through the value tables against a switch on the two kinds
// over the same mixed operands.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "vexil/Value.h"

namespace {

// The baseline: a tagged value and one switch per operator.
struct Tagged {
  // Selects the union member: f for 1, i for both 0 and 2, a boolean being stored as 0 or 1.
  int kind;  // 0 integer, 1 float, 2 boolean
  union {
    int32_t i;
    float f;
  };
};

// The two kinds form one base-3 code, left * 3 + right. Codes 0, 2, 6 and 8 have no float and add
// as integers; 1 and 7 convert the left side, 3 and 5 the right. Only 4, float with float, reaches
// the default. A float left and a boolean right give 1 * 3 + 2 = 5, so r.i is converted.
Tagged SwitchAdd(const Tagged& l, const Tagged& r) {
  Tagged t;
  switch (l.kind * 3 + r.kind) {
    // Adding as unsigned makes overflow wrap, where signed overflow would be undefined.
    case 0: case 2: case 6: case 8: t.kind = 0; t.i = int32_t(uint32_t(l.i) + uint32_t(r.i)); break;
    case 1: case 7: t.kind = 1; t.f = float(l.i) + r.f; break;
    case 3: case 5: t.kind = 1; t.f = l.f + float(r.i); break;
    default: t.kind = 1; t.f = l.f + r.f; break;
  }
  return t;
}

// Uses the same kind codes as SwitchAdd; a comparison involving a NaN float gives false.
bool SwitchLess(const Tagged& l, const Tagged& r) {
  switch (l.kind * 3 + r.kind) {
    case 0: case 2: case 6: case 8: return l.i < r.i;
    case 1: case 7: return float(l.i) < r.f;
    case 3: case 5: return l.f < float(r.i);
    default: return l.f < r.f;
  }
}

double SwitchToNumber(const Tagged& v) { return v.kind == 1 ? double(v.f) : double(v.i); }

constexpr int kCount = 1024;

// Kinds cycle integer, float, boolean: entries 3, 4 and 5 hold 3, 2.0f and true. Neighbours
// therefore meet in just three pairings, integer-float, float-boolean and boolean-integer, which
// are codes 1, 5 and 6 in the switches.
std::vector<Tagged> TaggedOperands() {
  std::vector<Tagged> v(kCount);
  for (int i = 0; i < kCount; ++i) {
    v[i].kind = i % 3;
    if (v[i].kind == 1) v[i].f = float(i) * 0.5f;
    else v[i].i = i % 3 == 2 ? i & 1 : i;
  }
  return v;
}

// Must produce the same kinds and values as TaggedOperands, index for index, or the two sides
// would time different work.
std::vector<vexil::Value> ValueOperands() {
  std::vector<vexil::Value> v(kCount);
  for (int i = 0; i < kCount; ++i) {
    switch (i % 3) {
      case 0: v[i].SetInteger(i); break;
      case 1: v[i].SetNumber(float(i) * 0.5f); break;
      default: v[i].SetBoolean(i & 1);
    }
  }
  return v;
}

void BM_SwitchAdd(benchmark::State& state) {
  const auto v = TaggedOperands();
  for (auto _ : state)
    for (int i = 0; i + 1 < kCount; ++i) benchmark::DoNotOptimize(SwitchAdd(v[i], v[i + 1]));
  // Adjacent pairs are used, so 1024 operands make 1023 operations a pass.
  state.SetItemsProcessed(state.iterations() * (kCount - 1));
}
BENCHMARK(BM_SwitchAdd);

void BM_DispatchAdd(benchmark::State& state) {
  const auto v = ValueOperands();
  for (auto _ : state) {
    for (int i = 0; i + 1 < kCount; ++i) {
      // The left operand is passed to be worked on in place, so each step takes a copy and leaves
      // v intact for the next pass. That copy is part of the measured time.
      vexil::Value l = v[i];
      // The call goes through the right operand's type table, with the left operand as its first
      // argument.
      v[i + 1].pType->AddDispatch(l, v[i + 1]);
      benchmark::DoNotOptimize(l.u.bits);
    }
  }
  state.SetItemsProcessed(state.iterations() * (kCount - 1));
}
BENCHMARK(BM_DispatchAdd);

void BM_SwitchLess(benchmark::State& state) {
  const auto v = TaggedOperands();
  for (auto _ : state)
    for (int i = 0; i + 1 < kCount; ++i) benchmark::DoNotOptimize(SwitchLess(v[i], v[i + 1]));
  state.SetItemsProcessed(state.iterations() * (kCount - 1));
}
BENCHMARK(BM_SwitchLess);

void BM_DispatchLess(benchmark::State& state) {
  const auto v = ValueOperands();
  for (auto _ : state) {
    for (int i = 0; i + 1 < kCount; ++i) {
      vexil::Value l = v[i];
      // As in BM_DispatchAdd, the right operand's table is used and l is a throwaway copy.
      v[i + 1].pType->LessDispatch(l, v[i + 1]);
      benchmark::DoNotOptimize(l.u.bits);
    }
  }
  state.SetItemsProcessed(state.iterations() * (kCount - 1));
}
BENCHMARK(BM_DispatchLess);

void BM_SwitchToNumber(benchmark::State& state) {
  const auto v = TaggedOperands();
  for (auto _ : state)
    for (int i = 0; i < kCount; ++i) benchmark::DoNotOptimize(SwitchToNumber(v[i]));
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_SwitchToNumber);

void BM_TableToNumber(benchmark::State& state) {
  const auto v = ValueOperands();
  for (auto _ : state)
    for (int i = 0; i < kCount; ++i) benchmark::DoNotOptimize(vexil::ToNumber(v[i]));
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_TableToNumber);

// Text to number: the string number rule against a bare strtod.
void BM_StrtodText(benchmark::State& state) {
  const char* const kTexts[] = {"12", "3.25", " 17", "1e3", "-0.5", "99999"};
  for (auto _ : state)
    for (const char* p : kTexts) benchmark::DoNotOptimize(std::strtod(p, nullptr));
  state.SetItemsProcessed(state.iterations() * 6);
}
BENCHMARK(BM_StrtodText);

void BM_TextToNumber(benchmark::State& state) {
  const char* const kTexts[] = {"12", "3.25", " 17", "1e3", "-0.5", "99999"};
  // Lengths match kTexts entry by entry, and the leading space of " 17" counts, giving 3. Any
  // change to the texts must be made here and in BM_StrtodText too.
  const uint32_t kLengths[] = {2, 4, 3, 3, 4, 5};
  for (auto _ : state)
    for (int i = 0; i < 6; ++i) benchmark::DoNotOptimize(vexil::TextToNumber(kTexts[i], kLengths[i]));
  state.SetItemsProcessed(state.iterations() * 6);
}
BENCHMARK(BM_TextToNumber);

}  // namespace
