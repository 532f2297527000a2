// 10,000 small jobs through the job manager (three workers plus the flushing
// thread) against TBB's task_group and a plain condition-variable thread pool,
// both held to the same four threads.
#include <benchmark/benchmark.h>
#include <tbb/task_arena.h>
#include <tbb/task_group.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "core/JobManager.h"

namespace {

constexpr int kJobs = 10000;
constexpr int kThreads = 4;  // the job manager's three workers and the flusher

inline uint32_t Work(uint32_t seed) {
  uint32_t x = seed;
  for (int i = 0; i < 64; ++i) x = x * 214013u + 2531011u;
  return x;
}

class SmallJob : public CX360Job {
public:
  void Run() override { m_uResult = Work(m_uSeed); }
  uint32_t m_uSeed = 0;
  uint32_t m_uResult = 0;
};

void BM_JobManager(benchmark::State& state) {
  JobQueue& jq = JobManager::GetInstance()->GetJobQueue();
  std::vector<SmallJob> jobs(kJobs);
  for (int i = 0; i < kJobs; ++i) jobs[i].m_uSeed = i;
  for (auto _ : state) {
    for (auto& j : jobs) jq.Push(&j);
    jq.Flush();
  }
  benchmark::DoNotOptimize(jobs[kJobs - 1].m_uResult);
  state.SetItemsProcessed(state.iterations() * kJobs);
}

void BM_TbbTaskGroup(benchmark::State& state) {
  tbb::task_arena arena(kThreads);
  std::vector<uint32_t> results(kJobs);
  for (auto _ : state) {
    arena.execute([&] {
      tbb::task_group tg;
      for (int i = 0; i < kJobs; ++i) tg.run([&results, i] { results[i] = Work(i); });
      tg.wait();
    });
  }
  benchmark::DoNotOptimize(results[kJobs - 1]);
  state.SetItemsProcessed(state.iterations() * kJobs);
}

// A plain pool: one mutex-guarded deque, a condition variable for work and one
// for "all done"; the submitting thread waits, as TBB's wait and the flush do.
class CvPool {
public:
  explicit CvPool(int n) {
    for (int i = 0; i < n; ++i) m_threads.emplace_back([this] { Loop(); });
  }
  ~CvPool() {
    {
      std::lock_guard<std::mutex> lk(m_m);
      m_bStop = true;
    }
    m_cvWork.notify_all();
    for (auto& t : m_threads) t.join();
  }
  void Push(SmallJob* j) {
    {
      std::lock_guard<std::mutex> lk(m_m);
      m_q.push_back(j);
      ++m_nPending;
    }
    m_cvWork.notify_one();
  }
  void Wait() {
    std::unique_lock<std::mutex> lk(m_m);
    m_cvDone.wait(lk, [this] { return m_nPending == 0; });
  }

private:
  void Loop() {
    std::unique_lock<std::mutex> lk(m_m);
    for (;;) {
      m_cvWork.wait(lk, [this] { return m_bStop || !m_q.empty(); });
      if (m_bStop) return;
      SmallJob* j = m_q.front();
      m_q.pop_front();
      lk.unlock();
      j->Run();
      lk.lock();
      if (--m_nPending == 0) m_cvDone.notify_all();
    }
  }
  std::mutex m_m;
  std::condition_variable m_cvWork, m_cvDone;
  std::deque<SmallJob*> m_q;
  int m_nPending = 0;
  bool m_bStop = false;
  std::vector<std::thread> m_threads;
};

void BM_CvThreadPool(benchmark::State& state) {
  CvPool pool(kThreads);
  std::vector<SmallJob> jobs(kJobs);
  for (int i = 0; i < kJobs; ++i) jobs[i].m_uSeed = i;
  for (auto _ : state) {
    for (auto& j : jobs) pool.Push(&j);
    pool.Wait();
  }
  benchmark::DoNotOptimize(jobs[kJobs - 1].m_uResult);
  state.SetItemsProcessed(state.iterations() * kJobs);
}

BENCHMARK(BM_JobManager)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TbbTaskGroup)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CvThreadPool)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
