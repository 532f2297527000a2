// The collision layer's per-frame broad phase and its ground queries, here and in Bullet:
// 704 segments against 2048 boxes (the world's test-pair jobs on the job manager against
// btDbvtBroadphase ray tests), and vertical ground rays over the terrain height field (against
// btHeightfieldTerrainShape in a collision world).
#include <benchmark/benchmark.h>

#include <btBulletCollisionCommon.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "core/JobManager.h"
#include "physics/collision/CollisionHeightField.h"
#include "physics/collision/CollisionJobs.h"
#include "physics/collision/CollisionWorld.h"

namespace {

// Measures two kinds of collision query in this engine and in Bullet: long segments against many
// boxes, and vertical queries against a height field. The segment benchmarks read one shared
// scene, and the three ground benchmarks share one height block and one list of points, so the
// sides work on equal input. Setup, such as filling records, trees and grids, stays outside the
// timed loops. The pair counts and height sums gathered inside them are reported or handed to
// DoNotOptimize, which keeps the queries from being removed as unused.
constexpr int kSegments = 704;
constexpr int kBoxes = 2048;
constexpr int kGroundRays = 4096;

struct Scene {
  std::vector<zylib::Vector4> start, end;
  std::vector<zylib::Vector4> centre, half;
};

// Boxes scattered over a 4 km square up to 1 km high; segments 50 to 1500 m long.
const Scene& GetScene() {
  // Built once, on the first call, from a fixed seed. The boxes and segments draw from the same
  // generator in turn, so adding or moving a draw changes everything generated after it.
  static const Scene s = [] {
    Scene r;
    std::mt19937 g(7);
    std::uniform_real_distribution<float> pos(-2000.0f, 2000.0f), hgt(0.0f, 1000.0f), size(2.0f, 30.0f),
        dir(-1.0f, 1.0f), len(50.0f, 1500.0f);
    for (int i = 0; i < kBoxes; ++i) {
      r.centre.push_back({pos(g), hgt(g), pos(g), 1.0f});
      const float h = size(g);
      r.half.push_back({h, h * 0.5f, h, 1.0f});
    }
    for (int i = 0; i < kSegments; ++i) {
      zylib::Vector4 a{pos(g), hgt(g), pos(g), 1.0f};
      zylib::Vector4 d{dir(g), dir(g) * 0.3f, dir(g), 0.0f};
      // Scales the random direction so that the segment gets the drawn length: a direction of
      // length 0.5 and a drawn 100 m give l = 200.
      const float l = len(g) / std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
      r.start.push_back(a);
      r.end.push_back({a.x + d.x * l, a.y + d.y * l, a.z + d.z * l, 1.0f});
    }
    return r;
  }();
  return s;
}

void BM_OrvSegmentsAgainstBoxes(benchmark::State& state) {
  const Scene& s = GetScene();
  std::vector<SCollisionBroadRecord> segs(kSegments), boxes(kBoxes);
  for (int i = 0; i < kSegments; ++i) {
    COrv7CollisionSegment seg{};
    seg.start = s.start[i];
    seg.end = s.end[i];
    segs[i].box.SetFromSegment(seg);
    segs[i].start = s.start[i];
    segs[i].end = s.end[i];
    const float dx = s.end[i].x - s.start[i].x, dy = s.end[i].y - s.start[i].y, dz = s.end[i].z - s.start[i].z;
    // The length is cut to whole metres, so 50.7 is stored as 50.
    segs[i].nLength = static_cast<int32_t>(std::sqrt(dx * dx + dy * dy + dz * dz));
    // Category and mask are crossed with those of the boxes, 1 and 16 here against 16 and 1 there,
    // so each side's mask holds the other's category. The owner ids differ as well.
    segs[i].nCategory = 1;
    segs[i].nMask = 16;
    segs[i].uOwnerId = 1;
  }
  for (int i = 0; i < kBoxes; ++i) {
    boxes[i].box = COrv7CollisionBounds{s.centre[i], s.half[i]};
    boxes[i].nCategory = 16;
    boxes[i].nMask = 1;
    boxes[i].uOwnerId = 2;
  }
  std::vector<std::unique_ptr<COrv7TestPairJob>> jobs;
  for (int j = 0; j < 12; ++j) {
    jobs.push_back(std::make_unique<COrv7TestPairJob>());
    jobs[j]->pSegments = segs.data();
    jobs[j]->nSegments = kSegments;
    jobs[j]->pBoxes = boxes.data() + j * (kBoxes / 12);
    // 2048 / 12 is 170 with 8 left over, so the last job starts at box 1870 and takes 178. Without
    // the remainder those 8 boxes would go untested.
    jobs[j]->nBoxes = kBoxes / 12 + (j == 11 ? kBoxes % 12 : 0);
  }
  JobQueue& q = JobManager::GetInstance()->GetJobQueue();
  int64_t nPairs = 0;
  for (auto _ : state) {
    // A nonzero result from Push makes this thread run the job itself, so no range of boxes is
    // dropped from the frame. The counts are read after Flush, once the queue has been dealt with.
    for (auto& j : jobs)
      if (q.Push(j.get()) != 0) j->Run();
    q.Flush();
    for (auto& j : jobs) nPairs += j->GetEntryCount();
  }
  state.counters["pairs/frame"] = static_cast<double>(nPairs) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_OrvSegmentsAgainstBoxes)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Counts the proxies the tree reports and does no exact test on them, since the broad phase alone
// is being compared.
struct CountRays : btBroadphaseRayCallback {
  int64_t n = 0;
  bool process(const btBroadphaseProxy*) override {
    ++n;
    return true;
  }
};

void BM_BulletDbvtSegmentsAgainstBoxes(benchmark::State& state) {
  const Scene& s = GetScene();
  btDbvtBroadphase bp;
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher(&config);
  for (int i = 0; i < kBoxes; ++i) {
    const btVector3 c(s.centre[i].x, s.centre[i].y, s.centre[i].z), h(s.half[i].x, s.half[i].y, s.half[i].z);
    // The user pointer is just the box number plus one, which keeps it from being null for box 0.
    bp.createProxy(c - h, c + h, 0, reinterpret_cast<void*>(static_cast<intptr_t>(i + 1)), 16, 1, &dispatcher);
  }
  int64_t nPairs = 0;
  for (auto _ : state) {
    for (int i = 0; i < kSegments; ++i) {
      CountRays cb;
      const btVector3 a(s.start[i].x, s.start[i].y, s.start[i].z), b(s.end[i].x, s.end[i].y, s.end[i].z);
      // The segments are at least about 50 m long, so normalizing does not divide by zero.
      const btVector3 d = (b - a).normalized();
      // The tree's ray test reads the inverse direction, signs and length from the callback, so
      // they must be filled in before rayTest. A zero component gets a huge inverse in place of a
      // division by zero.
      cb.m_rayDirectionInverse = btVector3(d.x() == 0 ? BT_LARGE_FLOAT : 1 / d.x(), d.y() == 0 ? BT_LARGE_FLOAT : 1 / d.y(),
                                           d.z() == 0 ? BT_LARGE_FLOAT : 1 / d.z());
      cb.m_signs[0] = cb.m_rayDirectionInverse.x() < 0;
      cb.m_signs[1] = cb.m_rayDirectionInverse.y() < 0;
      cb.m_signs[2] = cb.m_rayDirectionInverse.z() < 0;
      // As d has unit length this is the segment's length, 300 for a 300 m segment, and boxes
      // beyond its end are not reported.
      cb.m_lambda_max = d.dot(b - a);
      bp.rayTest(a, b, cb);
      nPairs += cb.n;
    }
  }
  state.counters["pairs/frame"] = static_cast<double>(nPairs) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_BulletDbvtSegmentsAgainstBoxes)->Unit(benchmark::kMicrosecond)->UseRealTime();

// One height block shared by every terrain block: rolling hills up to 300 m.
std::vector<float>& Heights() {
  // 65 samples a side make 64 cells. The sine and cosine product lies between -1 and 1, so heights
  // stay within 0 to 300, the range given to the Bullet shape.
  static std::vector<float> h = [] {
    std::vector<float> v(65 * 65);
    for (int j = 0; j < 65; ++j)
      for (int i = 0; i < 65; ++i) v[j * 65 + i] = 150.0f + 150.0f * std::sin(i * 0.3f) * std::cos(j * 0.2f);
    return v;
  }();
  return h;
}

std::vector<zylib::Vector4> GroundPoints() {
  std::mt19937 g(11);
  std::uniform_real_distribution<float> pos(-30000.0f, 30000.0f);
  std::vector<zylib::Vector4> v;
  for (int i = 0; i < kGroundRays; ++i) v.push_back({pos(g), 0.0f, pos(g), 1.0f});
  return v;
}

void BM_OrvGroundRays(benchmark::State& state) {
  static std::vector<uint8_t> table(256, 0);
  // The height data's size is passed in bytes: 65 x 65 floats make 16900.
  COrv7CollisionHeightField::GetGlobal().Build(table.data(), Heights().data(),
                                               static_cast<uint32_t>(Heights().size() * 4), 1);
  const std::vector<zylib::Vector4> pts = GroundPoints();
  double fSum = 0.0;
  for (auto _ : state) {
    for (const auto& p : pts) {
      COrv7CollisionSegment s{};
      // The ray runs from 1000 down to -1000 and so spans the whole 0 to 300 height range.
      s.start = {p.x, 1000.0f, p.z, 1.0f};
      s.end = {p.x, -1000.0f, p.z, 1.0f};
      zylib::Vector4 hit, n;
      if (IntersectSegmentHeightField(s, &hit, &n)) fSum += hit.y;
    }
  }
  benchmark::DoNotOptimize(fSum);
  // The height field is a global that both engine ground benchmarks build for themselves, so each
  // releases it when done.
  COrv7CollisionHeightField::GetGlobal().Release();
}
BENCHMARK(BM_OrvGroundRays)->Unit(benchmark::kMicrosecond);

void BM_OrvGroundHeight(benchmark::State& state) {
  static std::vector<uint8_t> table(256, 0);
  COrv7CollisionHeightField::GetGlobal().Build(table.data(), Heights().data(),
                                               static_cast<uint32_t>(Heights().size() * 4), 1);
  const std::vector<zylib::Vector4> pts = GroundPoints();
  double fSum = 0.0;
  for (auto _ : state)
    for (const auto& p : pts) fSum += GetGroundHeightAt(p);
  benchmark::DoNotOptimize(fSum);
  COrv7CollisionHeightField::GetGlobal().Release();
}
BENCHMARK(BM_OrvGroundHeight)->Unit(benchmark::kMicrosecond);

void BM_BulletHeightfieldRays(benchmark::State& state) {
  // The same samples over the whole world: 1025 x 1025, 64 m apart.
  constexpr int kSide = 1025;
  std::vector<float> grid(static_cast<size_t>(kSide) * kSide);
  // Blocks repeat every 64 samples, not 65, because a block's last sample lies where the next
  // block begins: x = 64 reads column 0 again. 1025 samples make 16 blocks a side, 65536 m in all,
  // which holds the points drawn within 30000 m of the centre.
  for (int z = 0; z < kSide; ++z)
    for (int x = 0; x < kSide; ++x) grid[static_cast<size_t>(z) * kSide + x] = Heights()[(z % 64) * 65 + (x % 64)];
  // The shape keeps a pointer to the samples and does not copy them, so grid has to outlive it.
  btHeightfieldTerrainShape shape(kSide, kSide, grid.data(), 1.0f, 0.0f, 300.0f, 1, PHY_FLOAT, false);
  shape.setLocalScaling(btVector3(64.0f, 1.0f, 64.0f));
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher(&config);
  btDbvtBroadphase bp;
  btCollisionWorld world(&dispatcher, &bp, &config);
  btCollisionObject obj;
  obj.setCollisionShape(&shape);
  // Bullet centres a height field on the middle of its height range, here 150. Raising the object
  // by that much puts a sample of 300 back at world height 300.
  obj.getWorldTransform().setOrigin(btVector3(0, 150.0f, 0));
  world.addCollisionObject(&obj);
  world.updateAabbs();
  const std::vector<zylib::Vector4> pts = GroundPoints();
  double fSum = 0.0;
  for (auto _ : state) {
    for (const auto& p : pts) {
      const btVector3 a(p.x, 1000.0f, p.z), b(p.x, -1000.0f, p.z);
      btCollisionWorld::ClosestRayResultCallback cb(a, b);
      world.rayTest(a, b, cb);
      if (cb.hasHit()) fSum += cb.m_hitPointWorld.y();
    }
  }
  benchmark::DoNotOptimize(fSum);
  // obj is destroyed before world, whose destructor still visits the objects it holds, so it must
  // be taken out first.
  world.removeCollisionObject(&obj);
}
BENCHMARK(BM_BulletHeightfieldRays)->Unit(benchmark::kMicrosecond);

}  // namespace
