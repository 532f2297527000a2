#include "PairRunner.h"

#include <immintrin.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

namespace bench {

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

struct CpuTimes {
  uint64_t busy = 0, total = 0;
};

CpuTimes ReadCpuTimes() {
  std::ifstream f("/proc/stat");
  std::string cpu;
  uint64_t v[10] = {};
  f >> cpu;
  for (uint64_t& x : v) f >> x;
  CpuTimes t;
  for (int i = 0; i < 8; ++i) t.total += v[i];  // guest time is counted in user already
  t.busy = t.total - v[3] - v[4];                // less idle and I/O wait
  return t;
}

double ReadLoad1() {
  std::ifstream f("/proc/loadavg");
  double l = 0;
  f >> l;
  return l;
}

double OwnCpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + 1e-6 * (u.ru_utime.tv_usec + u.ru_stime.tv_usec);
}

long InvoluntarySwitches() {
  rusage u{};
  getrusage(RUSAGE_THREAD, &u);
  return u.ru_nivcsw;
}

struct Sample {
  double seconds = 0;
  long preempted = 0;  // involuntary context switches of the side's threads during the work
};

// One timed sample: the side's threads are created and pinned first, wait at a start line, and
// the time runs from the start until the last of them is done. Each thread counts the times the
// scheduler took its core away (sleeping in a lock is a voluntary switch and is not counted).
Sample RunSample(const Side& side, int nThreads, const std::vector<int>& cores, uint64_t nUnits) {
  if (side.prepare) side.prepare(nUnits);
  Sample r;
  if (nThreads == 1) {
    PinThisThread(cores[0]);
    const long v0 = InvoluntarySwitches();
    auto t0 = Clock::now();
    side.work(0, nUnits);
    r.seconds = Seconds(t0, Clock::now());
    r.preempted = InvoluntarySwitches() - v0;
  } else {
    // The calling thread only starts and joins the side's threads: it may run on any core, so
    // that it does not take a core from one of them.
    UnpinThisThread();
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    std::atomic<long> preempted{0};
    std::vector<Clock::time_point> ends(nThreads);
    std::vector<std::thread> pool;
    for (int i = 0; i < nThreads; ++i) {
      pool.emplace_back([&, i] {
        PinThisThread(cores[i % cores.size()]);
        // Counted from before the start line: a thread that lost its core while waiting there
        // starts late, which the sample's time would show.
        const long v0 = InvoluntarySwitches();
        ready.fetch_add(1);
        while (!go.load(std::memory_order_acquire)) _mm_pause();
        side.work(i, nUnits);
        ends[i] = Clock::now();
        preempted.fetch_add(InvoluntarySwitches() - v0);
      });
    }
    while (ready.load() < nThreads) std::this_thread::yield();
    auto t0 = Clock::now();
    go.store(true, std::memory_order_release);
    for (auto& t : pool) t.join();
    r.seconds = Seconds(t0, *std::max_element(ends.begin(), ends.end()));
    r.preempted = preempted.load();
  }
  if (side.finish) side.finish();
  return r;
}

double Quantile(std::vector<double> v, double q) {
  std::sort(v.begin(), v.end());
  double pos = q * (v.size() - 1);
  size_t i = static_cast<size_t>(pos);
  double f = pos - i;
  return i + 1 < v.size() ? v[i] * (1 - f) + v[i + 1] * f : v[i];
}

std::string CoreList(const std::vector<int>& cores) {
  std::ostringstream o;
  for (size_t i = 0; i < cores.size();) {
    size_t j = i;
    while (j + 1 < cores.size() && cores[j + 1] == cores[j] + 1) ++j;
    if (i) o << ',';
    o << cores[i];
    if (j > i) o << '-' << cores[j];
    i = j + 1;
  }
  return o.str();
}

}  // namespace

std::vector<int> AllowedCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  std::vector<int> cores;
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    for (int c = 0; c < CPU_SETSIZE; ++c)
      if (CPU_ISSET(c, &set)) cores.push_back(c);
  }
  if (cores.empty()) cores.push_back(0);
  return cores;
}

namespace {
cpu_set_t g_startAffinity;
const bool g_bStartAffinity = sched_getaffinity(0, sizeof g_startAffinity, &g_startAffinity) == 0;
}  // namespace

void UnpinThisThread() {
  if (g_bStartAffinity) pthread_setaffinity_np(pthread_self(), sizeof g_startAffinity, &g_startAffinity);
}

bool PinThisThread(int nCore) {
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(nCore, &set);
  return pthread_setaffinity_np(pthread_self(), sizeof set, &set) == 0;
}

Result RunRow(const Row& row, const Options& options) {
  Result r;
  r.name = row.name;
  r.peer = row.peer;
  r.threads = row.threads;
  r.goal = row.goal;
  r.unit = row.unit;

  // The row's cores: the last `threads` of those allowed (fewer when there are not that many).
  const size_t n = std::min<size_t>(std::max(row.threads, 1), options.cores.size());
  std::vector<int> cores(options.cores.end() - n, options.cores.end());
  r.cores = CoreList(cores);

  // Calibrate on the project side: units for one sample of about the target time.
  uint64_t units = row.fixedUnits;
  if (!units) {
    const double target = row.targetMs * options.scale * 1e-3;
    units = 16;
    for (;;) {
      double s = RunSample(row.project, row.threads, cores, units).seconds;
      if (s >= target / 4 || units > (1ull << 40)) {
        units = std::max<uint64_t>(1, static_cast<uint64_t>(units * target / std::max(s, 1e-9)));
        break;
      }
      units *= 4;
    }
  }
  r.units = units;
  // One pair not counted: caches, pages and thread start-up of both sides.
  RunSample(row.project, row.threads, cores, units);
  RunSample(row.peerSide, row.threads, cores, units);

  const CpuTimes c0 = ReadCpuTimes();
  const double own0 = OwnCpuSeconds();
  const auto w0 = Clock::now();
  r.load1Start = ReadLoad1();
  // A pair counts when the scheduler took no core from either side; pairs that lost a core are
  // run again, up to eight times the pairs asked for, and fill in only when too few were clean.
  struct Pair {
    double project, peer;
    long preempted;
  };
  std::vector<Pair> clean, lost;
  for (int i = 0; static_cast<int>(clean.size()) < options.pairs && i < 8 * options.pairs; ++i) {
    Sample a, b;
    if (i & 1) {
      b = RunSample(row.peerSide, row.threads, cores, units);
      a = RunSample(row.project, row.threads, cores, units);
    } else {
      a = RunSample(row.project, row.threads, cores, units);
      b = RunSample(row.peerSide, row.threads, cores, units);
    }
    (a.preempted + b.preempted == 0 ? clean : lost).push_back({a.seconds, b.seconds, a.preempted + b.preempted});
  }
  r.cleanPairs = static_cast<int>(clean.size());
  std::sort(lost.begin(), lost.end(), [](const Pair& x, const Pair& y) { return x.preempted < y.preempted; });
  for (size_t i = 0; static_cast<int>(clean.size()) < options.pairs && i < lost.size(); ++i) clean.push_back(lost[i]);
  std::vector<double> ratios, tp, tq;
  for (const Pair& p : clean) {
    ratios.push_back(p.peer / p.project);
    tp.push_back(p.project);
    tq.push_back(p.peer);
  }
  r.load1End = ReadLoad1();
  const double wall = Seconds(w0, Clock::now());
  const CpuTimes c1 = ReadCpuTimes();
  const long nCpu = sysconf(_SC_NPROCESSORS_ONLN);
  if (c1.total > c0.total)
    r.busyCores = static_cast<double>(c1.busy - c0.busy) / static_cast<double>(c1.total - c0.total) * nCpu;
  r.ownCores = (OwnCpuSeconds() - own0) / std::max(wall, 1e-9);

  r.pairs = static_cast<int>(ratios.size());
  r.median = Quantile(ratios, 0.5);
  r.p25 = Quantile(ratios, 0.25);
  r.p75 = Quantile(ratios, 0.75);
  r.min = *std::min_element(ratios.begin(), ratios.end());
  r.max = *std::max_element(ratios.begin(), ratios.end());
  r.projectNs = Quantile(tp, 0.5) * 1e9 / units;
  r.peerNs = Quantile(tq, 0.5) * 1e9 / units;
  return r;
}

namespace {

std::string Time(double ns) {
  char b[32];
  if (ns >= 1e4) std::snprintf(b, sizeof b, "%.1f us", ns * 1e-3);
  else std::snprintf(b, sizeof b, "%.1f ns", ns);
  return b;
}

std::string LoadAverages() {
  std::ifstream f("/proc/loadavg");
  double a = 0, b = 0, c = 0;
  f >> a >> b >> c;
  char s[64];
  std::snprintf(s, sizeof s, "%.1f / %.1f / %.1f", a, b, c);
  return s;
}

}  // namespace

void PrintHeader() {
  std::printf("pair_runner: %ld cores online, load average %s (1 / 5 / 15 min)\n", sysconf(_SC_NPROCESSORS_ONLN),
              LoadAverages().c_str());
  std::fflush(stdout);
}

void PrintTable(const std::vector<Result>& results, int nRun) {
  std::printf("\nRun %d: peer time / project time, median of the pairs (above 1 the project is faster); load average "
              "at the end %s\n\n", nRun, LoadAverages().c_str());
  std::printf("| row | peer | threads | cores | project / peer a unit | ratio | p25-p75 | min-max | pairs (clean) | goal | load 1 min | busy cores (this process) |\n");
  std::printf("|---|---|---|---|---|---|---|---|---|---|---|---|\n");
  for (const Result& r : results) {
    char goal[32] = "-";
    if (r.goal > 0) std::snprintf(goal, sizeof goal, ">= %.1f %s", r.goal, r.median >= r.goal ? "met" : "not met");
    std::printf("| %s | %s | %d | %s | %s / %s a %s | %.2f | %.2f-%.2f | %.2f-%.2f | %d (%d) | %s | %.1f-%.1f | %.1f (%.1f) |\n",
                r.name.c_str(), r.peer.c_str(), r.threads, r.cores.c_str(), Time(r.projectNs).c_str(),
                Time(r.peerNs).c_str(), r.unit, r.median, r.p25, r.p75, r.min, r.max, r.pairs, r.cleanPairs, goal, r.load1Start,
                r.load1End, r.busyCores, r.ownCores);
  }
  std::fflush(stdout);
}

}  // namespace bench
