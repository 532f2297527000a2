// 200 flags of 8 rules each: every rule adds 1 to its flag while two conditions hold (the
// previous flag's value at least 0, and the difficulty at most 2). The flags' Evaluate over the
// mission data tree against a vector of std::function running the same tests over plain ints.
#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

#include "file/param/MissionData.h"
#include "game/mission/MissionFlag.h"
#include "game/mission/PlayMode.h"
#include "game/mission/PlayRecord.h"
#include "game/mission/MissionFlagTrees.h"

namespace {

// 200 flags of 8 rules come to 1600 rule evaluations a pass in both benchmarks, so their times per
// iteration compare directly.
constexpr int32_t kFlags = 200;
constexpr int32_t kRules = 8;

void BM_MissionFlagEvaluate(benchmark::State& state) {
  using namespace flagtree;
  // The mode words and the difficulty are static state of their classes, not of the flag set, so
  // they are put in place before anything is evaluated.
  COrv7PlayMode::SetWords(COrv7PlayMode::kPilot | COrv7PlayMode::kMissionRules, 0);
  COrv7PlayRecord::SetDifficulty(1);
  std::vector<Node> flags;
  for (int32_t i = 0; i < kFlags; ++i) {
    std::vector<Node> rules;
    // Flag 0 has no predecessor and tests itself; flag 5 tests index 4.
    const uint16_t uPrevious = static_cast<uint16_t>(i == 0 ? 0 : i - 1);
    for (int32_t j = 0; j < kRules; ++j) rules.push_back(Rule({Action(1, 1, 0x1), FlagIs(uPrevious, 0, 2), Entry(3, {2, 1})}));
    flags.push_back(Flag(static_cast<uint32_t>(i + 1), 0, std::move(rules)));
  }
  const std::vector<uint8_t> image = Tree(1, std::move(flags));
  ORV::COrv7MissionDataTree tree;
  // SkipWithError does not return. It marks the run as failed, the setup below still executes, and
  // the timed loop then runs zero times.
  if (!tree.LoadFromItem(image.data(), static_cast<uint32_t>(image.size()))) state.SkipWithError("tree");
  COrv7MissionFlag set;
  set.Build(tree.GetFlagList(), 1);
  set.Reset();
  for (auto _ : state) {
    set.Evaluate();
    benchmark::DoNotOptimize(set.GetValueByIndex(kFlags - 1));
  }
  COrv7PlayMode::Setup();
}
BENCHMARK(BM_MissionFlagEvaluate);

void BM_FunctionRules(benchmark::State& state) {
  std::vector<int32_t> values(kFlags, 0);
  // The closures hold references to values and nDifficulty, so both are declared before the rules
  // that use them, and values is never resized.
  int32_t nDifficulty = 1;
  struct Rule {
    int32_t nFlag;
    std::vector<std::function<bool()>> conditions;
    std::function<void()> action;
  };
  std::vector<Rule> rules;
  for (int32_t i = 0; i < kFlags; ++i) {
    const int32_t nPrevious = i == 0 ? 0 : i - 1;
    for (int32_t j = 0; j < kRules; ++j) {
      Rule r;
      r.nFlag = i;
      // nPrevious is captured by value because it changes with each flag, while values is captured
      // by reference so that the test sees the running totals.
      r.conditions.push_back([&values, nPrevious] { return values[static_cast<size_t>(nPrevious)] >= 0; });
      r.conditions.push_back([&nDifficulty] { return 2 >= nDifficulty; });
      // The totals are not cleared between iterations: each pass adds 8 to every flag, so a flag
      // stands at 24 after three passes.
      r.action = [&values, i] { ++values[static_cast<size_t>(i)]; };
      rules.push_back(std::move(r));
    }
  }
  for (auto _ : state) {
    for (const Rule& r : rules) {
      bool bAll = true;
      // Stops at the first condition that fails. Here both hold, so each rule pays for two
      // condition calls and one action call.
      for (const auto& c : r.conditions) {
        if (!c()) {
          bAll = false;
          break;
        }
      }
      if (bAll) r.action();
    }
    benchmark::DoNotOptimize(values.back());
  }
}
BENCHMARK(BM_FunctionRules);

}  // namespace

BENCHMARK_MAIN();
