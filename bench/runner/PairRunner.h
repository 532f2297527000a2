// Interleaved project/peer pairs on pinned cores: each row's two sides run alternately, many short
// samples each, on the same cores, so a load that comes and goes hits both sides alike. The ratio
// of a pair is the peer's time over the project's (above 1 the project is faster).
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace bench {

// One side of a row: does `units` units of work with `threads` threads (thread index 0..n-1),
// each thread doing its share; returns nothing. Set-up that is not to be timed goes in `prepare`
// (called before each sample on the calling thread) and `finish` (after it).
struct Side {
  std::function<void(int nThread, uint64_t nUnits)> work;
  std::function<void(uint64_t nUnits)> prepare;
  std::function<void()> finish;
};

struct Row {
  std::string name;
  std::string peer;
  int threads = 1;
  double goal = 1.0;          // the ratio the row is to reach (0: reported only)
  double targetMs = 3.0;      // time of one sample of the project side
  uint64_t fixedUnits = 0;    // nonzero: units a sample, not calibrated
  const char* unit = "op";    // what a unit is, for the per-unit times
  Side project;
  Side peerSide;
};

struct Result {
  std::string name;
  std::string peer;
  int threads = 0;
  int pairs = 0;
  int cleanPairs = 0;  // pairs in which the scheduler took no core from either side
  uint64_t units = 0;
  double projectNs = 0;  // median time a unit, each side
  double peerNs = 0;
  double median = 0, p25 = 0, p75 = 0, min = 0, max = 0;
  double goal = 0;
  double load1Start = 0, load1End = 0;
  double busyCores = 0;   // the machine's busy cores during the row, from /proc/stat
  double ownCores = 0;    // of which this process
  std::string cores;
  const char* unit = "op";
};

struct Options {
  int pairs = 21;
  std::vector<int> cores;  // allowed cores; each row takes the last `threads` of them
  std::string filter;
  double scale = 1.0;      // multiplies each row's sample time
};

// Cores this process may run on.
std::vector<int> AllowedCores();
bool PinThisThread(int nCore);
void UnpinThisThread();  // back to the cores the process started with

Result RunRow(const Row& row, const Options& options);
void PrintHeader();
void PrintTable(const std::vector<Result>& results, int nRun);

}  // namespace bench
