// The runner's table: every row's project and peer in interleaved pairs on pinned cores.
//   pair_runner [--runs N] [--pairs N] [--cores 10-14] [--filter text] [--scale x] [--list]
// ORV_BENCH_CORES gives the cores when --cores is not given (default: all this process may use;
// a row of n threads takes the last n of them).
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "PairRunner.h"
#include "Rows.h"

namespace {

std::vector<int> ParseCores(const char* s) {
  std::vector<int> cores;
  while (s && *s) {
    char* end;
    long a = std::strtol(s, &end, 10);
    if (end == s) break;
    long b = a;
    if (*end == '-') b = std::strtol(end + 1, &end, 10);
    for (long c = a; c <= b; ++c) cores.push_back(static_cast<int>(c));
    s = *end == ',' ? end + 1 : end;
    if (*end != ',') break;
  }
  return cores;
}

}  // namespace

int main(int argc, char** argv) {
  // Both heaps stay on their own paths: no trim to the system in the middle of a sample.
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
  bench::Options o;
  o.cores = bench::AllowedCores();
  if (const char* env = std::getenv("ORV_BENCH_CORES")) o.cores = ParseCores(env);
  int runs = 1;
  bool list = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
    if (a == "--runs" && v) runs = std::atoi(argv[++i]);
    else if (a == "--pairs" && v) o.pairs = std::atoi(argv[++i]);
    else if (a == "--cores" && v) o.cores = ParseCores(argv[++i]);
    else if (a == "--filter" && v) o.filter = argv[++i];
    else if (a == "--scale" && v) o.scale = std::atof(argv[++i]);
    else if (a == "--list") list = true;
    else {
      std::fprintf(stderr, "usage: %s [--runs N] [--pairs N] [--cores a-b,c] [--filter text] [--scale x] [--list]\n", argv[0]);
      return 2;
    }
  }
  if (o.cores.empty() || o.pairs < 1) {
    std::fprintf(stderr, "pair_runner: no cores or no pairs\n");
    return 2;
  }
  std::vector<bench::Row> rows = bench::RuntimeRows();
  for (bench::Row& r : bench::PhysicsRows()) rows.push_back(std::move(r));
  if (!list) bench::PrintHeader();
  for (int run = 1; run <= runs; ++run) {
    std::vector<bench::Result> results;
    for (const bench::Row& row : rows) {
      const std::string label = row.name + " (" + std::to_string(row.threads) + ")";
      if (!o.filter.empty() && label.find(o.filter) == std::string::npos) continue;
      if (list) {
        std::printf("%s\n", label.c_str());
        continue;
      }
      std::fprintf(stderr, "pair_runner: %s\n", label.c_str());
      results.push_back(bench::RunRow(row, o));
    }
    if (list) return 0;
    bench::PrintTable(results, run);
  }
  return 0;
}
