// FindPath with its 1024-node budget used up against a plain binary-heap A* (std::priority_queue
// over a cell array) on the same 200 x 200 grid with the same costs and node budget.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <queue>
#include <vector>

#include "game/ai/bot/Pathfinding.h"

namespace {

using namespace ORV;

constexpr int32_t kSize = 200;

std::vector<uint8_t> HillGrid() {
  const float af[5] = {20.0f * kSize, 0.0f, 20.0f * kSize, 0.0f, 0.0f};
  std::vector<uint8_t> b(sizeof(af) + kSize * kSize);
  std::memcpy(b.data(), af, sizeof(af));
  for (int32_t j = 0; j < kSize; ++j)
    for (int32_t i = 0; i < kSize; ++i)
      b[20 + static_cast<size_t>(j * kSize + i)] = static_cast<uint8_t>(8.0f + 7.0f * std::sin(i * 0.11f) * std::cos(j * 0.07f));
  return b;
}

const zylib::Vector4 kStart{30.0f, 120.0f, 30.0f, 1.0f};
const zylib::Vector4 kGoal{3900.0f, 120.0f, 3700.0f, 1.0f};

void BM_FindPath(benchmark::State& state) {
  const std::vector<uint8_t> g = HillGrid();
  COrv7Pathfinding& path = COrv7Pathfinding::GetInstance();
  path.SetGrid(g.data(), g.size());
  for (auto _ : state) {
    COrv7PathfindingPath p = path.FindPath(kStart, kGoal);
    benchmark::DoNotOptimize(p.GetCount());
  }
  state.counters["outcome"] = path.GetLastOutcome();
  path.SetGrid(nullptr, 0);
}
BENCHMARK(BM_FindPath)->Unit(benchmark::kMicrosecond);

// The peer: the same moves, lift and costs, one step per move, at most 1024 nodes.
void BM_PriorityQueueAStar(benchmark::State& state) {
  const std::vector<uint8_t> g = HillGrid();
  const auto height = [&](int32_t i, int32_t j) { return 10.0f * g[20 + static_cast<size_t>(j * kSize + i)]; };
  struct Open {
    float f;
    int32_t n;
    bool operator<(const Open& o) const { return f > o.f; }
  };
  for (auto _ : state) {
    std::vector<float> best(kSize * kSize, 3.4e38f);
    std::vector<float> y(kSize * kSize, 0.0f);
    std::vector<int32_t> parent(kSize * kSize, -1);
    std::priority_queue<Open> open;
    const int32_t s = 1 * kSize + 1, t = 185 * kSize + 195;
    best[s] = 0.0f;
    y[s] = kStart.y;
    open.push({0.0f, s});
    int32_t nNodes = 2;
    while (!open.empty() && nNodes < 1024) {
      const Open e = open.top();
      open.pop();
      if (e.n == t) break;
      const int32_t ei = e.n % kSize, ej = e.n / kSize;
      for (int32_t dz = -1; dz <= 1; ++dz)
        for (int32_t dx = -1; dx <= 1; ++dx) {
          if (!dx && !dz) continue;
          const int32_t h = ei + dx, i = ej + dz;
          if (h < 0 || i < 0 || h >= kSize || i >= kSize) continue;
          const float k = std::max(kStart.y, height(h, i) + 5.0f);
          const float px = (h + 0.5f) * 20.0f, pz = (i + 0.5f) * 20.0f;
          const float ex = (ei + 0.5f) * 20.0f, ez = (ej + 0.5f) * 20.0f;
          const float gg = best[e.n] + std::hypot(px - ex, pz - ez) + std::max(k - y[e.n], 0.0f);
          const int32_t n = i * kSize + h;
          if (gg >= best[n]) continue;
          if (best[n] == 3.4e38f) ++nNodes;
          best[n] = gg;
          y[n] = k;
          parent[n] = e.n;
          open.push({gg + 1.5f * std::hypot(px - kGoal.x, pz - kGoal.z), n});
        }
    }
    benchmark::DoNotOptimize(parent.data());
  }
}
BENCHMARK(BM_PriorityQueueAStar)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
