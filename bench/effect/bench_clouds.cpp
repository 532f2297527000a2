// The object-cloud jobs of 100 clouds (32 jobs on the job manager's queue) against a TBB
// parallel_for over the same clouds (the peer, used only here), and the background cloud sort
// against std::stable_sort of the same keys.
#include <benchmark/benchmark.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "effector/cloud/CloudManager.h"

namespace {

constexpr int32_t kClouds = 100, kPuffs = 40, kBackground = 2000;

// Copies four bytes whatever the type behind p, so it serves both int32_t and float; at + 4 must
// not pass the end of b.
void Put(std::vector<uint8_t>& b, size_t at, const void* p) { std::memcpy(b.data() + at, p, 4); }

// Builds the shape and placement data in memory, loads them into a cloud manager and gives each
// object cloud its output memory. All four benchmarks use this one scene.
struct Scene {
  Scene() {
    // A 12-byte header and 44 bytes per puff, 1772 in all. The last record starts at 1728 and its
    // flag, at offset 40, ends exactly at the buffer's end.
    shape.assign(12 + 44 * kPuffs, 0);
    const int32_t n = kPuffs;
    const float r = 800.0f;
    Put(shape, 0, &n);
    Put(shape, 4, &r);
    for (int32_t i = 0; i < kPuffs; ++i) {
      const float v[4] = {static_cast<float>(i), 2.0f * i, 3.0f * i, 50.0f};
      std::memcpy(shape.data() + 12 + 44 * i, v, 16);
      const int32_t flag = i & 1;
      Put(shape, 12 + 44 * i + 40, &flag);
    }
    // The 156-byte header is followed by 2000 background points of 8 bytes and then 100 object
    // entries of 12, giving 17356 bytes. The counts at 40 and 68 must match what is appended, in
    // that order.
    placement.assign(156, 0);
    std::memcpy(placement.data(), "BDD 1000", 8);
    const int32_t nE = kClouds, nC = kBackground;
    Put(placement, 40, &nC);
    Put(placement, 68, &nE);
    const float one = 1.0f;
    for (int32_t i = 0; i < 20; ++i) Put(placement, 72 + 4 * i, &one);
    for (int32_t i = 0; i < kBackground; ++i) {
      // Scatters the points over -30000..29999 on both axes without a random generator: point 1
      // lands at (-22081, 14729). The products stay below 2^31 for 2000 points.
      const float p[2] = {static_cast<float>((i * 7919) % 60000 - 30000), static_cast<float>((i * 104729) % 60000 - 30000)};
      placement.insert(placement.end(), reinterpret_cast<const uint8_t*>(p), reinterpret_cast<const uint8_t*>(p) + 8);
    }
    for (int32_t i = 0; i < kClouds; ++i) {
      const int32_t s = 0;
      const float xz[2] = {100.0f * i, 50.0f * i};
      placement.insert(placement.end(), reinterpret_cast<const uint8_t*>(&s), reinterpret_cast<const uint8_t*>(&s) + 4);
      placement.insert(placement.end(), reinterpret_cast<const uint8_t*>(xz), reinterpret_cast<const uint8_t*>(xz) + 8);
    }
    m = std::make_unique<Effector::CCloudManager>();
    m->SetShapeData(shape.data(), shape.size(), 0);
    m->SetPlacementData(placement.data(), placement.size());
    m->Build();
    m->SetLoaded();
    m->SetNearFade(true);
    // Sized before the addresses are handed out below; a later resize could move the storage and
    // leave the clouds with dangling pointers.
    blocks.resize(48 * kClouds);
    records.resize(12 * kPuffs * kClouds);
    Effector::CObjCloud* c = m->GetObjectClouds();
    for (int32_t i = 0; i < kClouds; ++i) {
      c[i].m_bEnabled = 1;
      c[i].m_fSortDepth = 3000.0f + 30.0f * i;
      // Each cloud gets a separate slice, so workers on different clouds do not share output:
      // cloud 3 starts at blocks[144] and records[1440].
      c[i].SetFrameMemory(&blocks[48 * i], &records[12 * kPuffs * i]);
    }
  }
  std::vector<uint8_t> shape, placement;
  std::unique_ptr<Effector::CCloudManager> m;
  std::vector<float> blocks, records;
};

Scene& GetScene() {
  static Scene s;
  return s;
}

void BM_CloudJobs(benchmark::State& st) {
  Scene& s = GetScene();
  for (auto _ : st) {
    s.m->RunObjectCloudJobs();
    benchmark::DoNotOptimize(s.records.data());
  }
}
// The work is spread over threads, so elapsed time is measured; the calling thread's CPU time
// would miss the rest.
BENCHMARK(BM_CloudJobs)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_CloudParallelFor(benchmark::State& st) {
  Scene& s = GetScene();
  Effector::CObjCloud* c = s.m->GetObjectClouds();
  for (auto _ : st) {
    tbb::parallel_for(0, kClouds, [&](int32_t i) {
      // The near fade is taken from the length of the cloud's position vector, its distance from
      // the origin.
      const float* p = c[i].GetPosition();
      c[i].BuildPuffs(4000.0f, 6000.0f, Effector::NearFade(std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2])));
    });
    benchmark::DoNotOptimize(s.records.data());
  }
}
BENCHMARK(BM_CloudParallelFor)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_BackgroundSort(benchmark::State& st) {
  Scene& s = GetScene();
  std::vector<float> out(4 * kBackground);
  float eye = 0.0f;
  for (auto _ : st) {
    // The eye moves a little each pass, so successive sorts do not get identical distances.
    eye += 1.0f;
    benchmark::DoNotOptimize(s.m->SortBackground(eye, -eye, out.data()));
  }
}
BENCHMARK(BM_BackgroundSort)->Unit(benchmark::kMicrosecond);

void BM_StdStableSort(benchmark::State& st) {
  Scene& s = GetScene();
  const Effector::CBDD& bdd = s.m->GetPlacement();
  std::vector<std::pair<float, int32_t>> keys(kBackground);
  std::vector<float> xz(2 * kBackground);
  // Points are read out before the timed loop, which then covers only key building and sorting.
  for (int32_t i = 0; i < kBackground; ++i) bdd.GetPoint(Effector::CBDD::kBackground, i, &xz[2 * i], &xz[2 * i + 1]);
  float eye = 0.0f;
  for (auto _ : st) {
    eye += 1.0f;
    for (int32_t i = 0; i < kBackground; ++i) {
      // The eye is at (eye, -eye) as in BM_BackgroundSort, hence the plus for z. Squared distances
      // order the same way as distances, so no root is needed.
      const float dx = xz[2 * i] - eye, dz = xz[2 * i + 1] + eye;
      keys[i] = {dx * dx + dz * dz, i};
    }
    // Descending, so the farthest point comes first; the index travels with its key.
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    benchmark::DoNotOptimize(keys.data());
  }
}
BENCHMARK(BM_StdStableSort)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
