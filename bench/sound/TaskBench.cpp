// One frame of 2000 tasks: the task list's sweep (20 tasks take a new priority and are re-sorted,
// then every task is stepped in priority order) against a std::vector of the same tasks sorted
// with std::stable_sort by priority each frame and then stepped.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "sound/TaskObject.h"

namespace {
constexpr int kTasks = 2000;
constexpr int kResorted = 20;

class CBenchTask : public COrv7TaskObject {
public:
  explicit CBenchTask(uint16_t n) : COrv7TaskObject(n, 5) {}
  void Update() override { m_uSum += GetPriority(); }
  uint64_t m_uSum = 0;
};

// The peer's task: the same virtual step.
struct SPeerTask {
  virtual ~SPeerTask() = default;
  virtual void Update() { uSum += nPriority; }
  uint16_t nPriority = 0;
  uint64_t uSum = 0;
};

uint16_t Priority(uint32_t& seed) {
  seed = seed * 1103515245u + 12345u;
  return static_cast<uint16_t>(seed >> 16);
}

void BM_TaskListSweep2000(benchmark::State& state) {
  COrv7TaskList::Create(0, 1024, 1024, 512, 32, 0, 0, 0);
  std::vector<CBenchTask*> tasks;
  uint32_t seed = 7;
  for (int i = 0; i < kTasks; ++i) tasks.push_back(new (0, COrv7TaskObject::kAnyClass) CBenchTask(Priority(seed)));
  int n = 0;
  for (auto _ : state) {
    for (int i = 0; i < kResorted; ++i) tasks[(n++ * 97) % kTasks]->SetPriority(Priority(seed));
    COrv7TaskList::Get(0)->Sweep();
  }
  state.counters["tasks"] = COrv7TaskList::Get(0)->GetCount();
  COrv7TaskList::Destroy(0);
}
BENCHMARK(BM_TaskListSweep2000);

void BM_VectorStableSort2000(benchmark::State& state) {
  std::vector<SPeerTask> storage(kTasks);
  std::vector<SPeerTask*> tasks;
  uint32_t seed = 7;
  for (SPeerTask& t : storage) {
    t.nPriority = Priority(seed);
    tasks.push_back(&t);
  }
  int n = 0;
  for (auto _ : state) {
    for (int i = 0; i < kResorted; ++i) storage[(n++ * 97) % kTasks].nPriority = Priority(seed);
    std::stable_sort(tasks.begin(), tasks.end(),
                     [](const SPeerTask* a, const SPeerTask* b) { return a->nPriority < b->nPriority; });
    for (SPeerTask* t : tasks) t->Update();
  }
  state.counters["tasks"] = static_cast<double>(tasks.size());
}
BENCHMARK(BM_VectorStableSort2000);
}  // namespace
