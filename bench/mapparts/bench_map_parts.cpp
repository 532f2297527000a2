// Clip of 57,000 instances on the four task threads against tbb::parallel_for doing the same
// per-instance work, and 1024 sphere queries down the map-part tree against btDbvt::collideTV.
#include <benchmark/benchmark.h>
#include <tbb/parallel_for.h>

#include <BulletCollision/BroadphaseCollision/btDbvt.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "file/dpl/DplWriter.h"
#include "file/resource/ResourceDpl.h"
#include "game/map/MapSet.h"
#include "game/map/parts/MapParts.h"
#include "game/map/parts/MapPartsState.h"
#include "game/map/parts/MapPartsTree.h"
#include "render/RenderTexturePool.h"

namespace {

constexpr int kParts = 57;
constexpr int kPerPart = 1000;

void Put(std::vector<uint8_t>& b, size_t at, const void* p, size_t n) { std::memcpy(&b[at], p, n); }

// Builds the bytes of one part: 148 of header, then 16 for each of uI records and 32 for each of
// uV, here 16,244 in all. Fields not written stay zero.
std::vector<uint8_t> PartItem(int k) {
  const uint32_t uFlags = 0x10, uV = 3, uI = kPerPart;
  std::vector<uint8_t> b(148 + 16 * uI + 32 * uV, 0);
  Put(b, 8, &uFlags, 4);
  b[112] = static_cast<uint8_t>(10 * (1 + k % 8));
  b[113] = static_cast<uint8_t>(k % 8);
  Put(b, 120, &uV, 4);
  Put(b, 128, &uI, 4);
  const float r = 8.0f;
  Put(b, 144, &r, 4);
  for (uint32_t i = 0; i < uI; ++i) {
    // Scatters instances over a square from -2000 to 1999 without a random source, so each run
    // sees the same scene. For k = 1, i = 100: x = 3801 - 2000 = 1801 and z = 1317 - 2000 = -683.
    const float af[4] = {static_cast<float>((i * 37 + k * 101) % 4000) - 2000.0f, 0.0f,
                         static_cast<float>((i * 53 + k * 17) % 4000) - 2000.0f, 0.1f * static_cast<float>(i)};
    Put(b, 148 + 16 * i, af, 16);
  }
  return b;
}

struct Scene {
  ORV::COrv7ResourceDpl r;
  COrv7MapParts parts;
  Scene() {
    COrv7MapSet::Create();
    float* o = COrv7MapSet::GetInstance()->GetOceanBlock(1);
    // Eight fade-out distances, 400 to 1,800, with the fade width in entry 9. BM_TbbParallelFor
    // reads the same entries, so both sides work from the same numbers.
    for (int k = 0; k < 8; ++k) o[k] = 400.0f + 200.0f * static_cast<float>(k);
    o[9] = 150.0f;
    COrv7CameraSet& cams = COrv7CameraSet::GetInstance();
    cams.m_vCameraPosition = {10.0f, 5.0f, -20.0f, 1.0f};
    // A wide view looking along +z.
    const float planes[6][4] = {{0, 0, 1, 20}, {0, 0, -1, 5000}, {1, 0, 1, 0}, {-1, 0, 1, 0}, {0, 1, 1, 0}, {0, -1, 1, 0}};
    // Fills frustum 0, the index that the TBB loop passes to TestSphereInFrustum.
    std::memcpy(cams.m_aafFrustum[0], planes, sizeof planes);
    ORV::DplBuildItem list;
    list.bPackage = true;
    // Each part adds two children, a four-byte zero item and then the part itself, so the list
    // holds 114.
    for (int k = 0; k < kParts; ++k) {
      ORV::DplBuildItem m, g;
      m.data = {0, 0, 0, 0};
      g.data = PartItem(k);
      list.children.push_back(m);
      list.children.push_back(g);
    }
    ORV::DplBuiltPackage built;
    ORV::BuildDplPackage(list, built);
    r.SetupMemory(&built.header, built.blocks.data());
    r.GetPackage()->Feed(built.stream.data(), static_cast<uint32_t>(built.stream.size()));
    parts.Load(r.GetPackage(), nullptr, nullptr, 0, nullptr, 0);
  }
};

Scene& GetScene() {
  static Scene s;
  return s;
}

void BM_ClipTasks(benchmark::State& state) {
  Scene& s = GetScene();
  for (auto _ : state) {
    s.parts.KickClipTasks();
    // The wait must precede both the read of the counts and the next kick.
    s.parts.WaitClipTasks();
    benchmark::DoNotOptimize(s.parts.GetState()->aCounts.data());
  }
  state.SetItemsProcessed(state.iterations() * kParts * kPerPart);
}
// The work runs on task threads, which the calling thread's CPU time would leave out.
BENCHMARK(BM_ClipTasks)->UseRealTime();

// The same per-instance test and fade with the same output layout, split by TBB.
void BM_TbbParallelFor(benchmark::State& state) {
  Scene& s = GetScene();
  MapPartsState& st = *s.parts.GetState();
  struct Item {
    const float* pSphere;
    const uint8_t* pInstance;
    int32_t nClass;
  };
  // Flattens the parts into one array before timing, so TBB can split across part borders. The
  // items point into the loaded parts' data and depend on it staying loaded.
  std::vector<Item> items;
  for (int k = 0; k < kParts; ++k) {
    const MapPartRecord& r = st.aRecords[static_cast<size_t>(k)];
    for (uint32_t i = 0; i < r.uInstances; ++i)
      items.push_back({r.pSpheres + 4 * i, st.pInstanceSource + r.auInstanceOffset[0] + 16 * i, r.nDistanceClass});
  }
  std::vector<MapPartVisibleEntry> out(items.size());
  const COrv7CameraSet& cams = COrv7CameraSet::GetInstance();
  const float* cam = &cams.m_vCameraPosition.x;
  const float* o = COrv7MapSet::GetInstance()->GetOceanBlock(1);
  for (auto _ : state) {
    // Ranges of 1,024 items or fewer are not split further. Each index is written by one task, so
    // the output needs no lock.
    tbb::parallel_for(tbb::blocked_range<size_t>(0, items.size(), 1024), [&](const tbb::blocked_range<size_t>& rg) {
      for (size_t n = rg.begin(); n != rg.end(); ++n) {
        const Item& it = items[n];
        if (!TestSphereInFrustum(cams, it.pSphere, 0)) {
          // A culled entry gets just a zero fade; its other fields keep what they held before.
          out[n].fFade = 0.0f;
          continue;
        }
        float p[3];
        std::memcpy(p, it.pInstance, 12);
        const float dx = cam[0] - p[0], dy = cam[1] - p[1], dz = cam[2] - p[2];
        const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
        const float hi = o[it.nClass], lo = hi - o[9];
        // Fades over the last o[9] units before the limit. With hi = 400 and lo = 250, d = 325
        // gives e = 0.5 and a fade of 0.5; from 400 on the fade is 0. A zero width would divide by
        // zero, so it counts as no fade.
        const float e = hi - lo == 0.0f ? 0.0f : (std::clamp(d, lo, hi) - lo) / (hi - lo);
        out[n] = {0, static_cast<int32_t>(n), d, 1.0f - e};
      }
    });
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(items.size()));
}
BENCHMARK(BM_TbbParallelFor)->UseRealTime();

// A balanced tree of 2048 leaves over a 4096 x 4096 square, cells 64 x 128 (x then z splits).
struct Tree {
  // Eleven levels of splits make 4,095 nodes of 12 bytes, 49,140 in all, which fits the 49,152
  // here. A deeper tree needs a larger buffer.
  std::vector<uint8_t> nodes = std::vector<uint8_t>(0xC000, 0);
  struct Box {
    float x0, z0, x1, z1;
  };
  std::vector<Box> leaves;
  int next = 1;
  void Node(int i, int16_t a, int16_t b, int16_t axis, uint16_t top, float split) {
    std::memcpy(&nodes[12 * i], &a, 2);
    std::memcpy(&nodes[12 * i + 2], &b, 2);
    std::memcpy(&nodes[12 * i + 4], &axis, 2);
    std::memcpy(&nodes[12 * i + 6], &top, 2);
    std::memcpy(&nodes[12 * i + 8], &split, 4);
  }
  void Build(int i, Box b, int depth) {
    // A leaf stores axis 0 and its index in leaves, so the order of the recursion fixes the leaf
    // numbers.
    if (depth == 11) {
      Node(i, static_cast<int16_t>(leaves.size()), 0, 0, 0, 0.0f);
      leaves.push_back(b);
      return;
    }
    // Both child numbers are taken before recursing, so siblings are adjacent: the root is 0 and
    // its children 1 and 2.
    const int a = next++, c = next++;
    // Even depths split x and odd ones z: six x splits cut 4096 to 64, five z splits to 128.
    const bool bX = depth % 2 == 0;
    const float s = bX ? 0.5f * (b.x0 + b.x1) : 0.5f * (b.z0 + b.z1);
    Node(i, static_cast<int16_t>(a), static_cast<int16_t>(c), bX ? 1 : 2, 100, s);
    Box lo = b, hi = b;
    (bX ? lo.x1 : lo.z1) = s;
    (bX ? hi.x0 : hi.z0) = s;
    Build(a, lo, depth + 1);
    Build(c, hi, depth + 1);
  }
  Tree() { Build(0, {-2048, -2048, 2048, 2048}, 0); }
};

// Fixed spheres with radii from 10 to 100 in steps of 15. Query 10 is centred at x = 1890, z = 770
// with radius 55.
std::vector<std::array<float, 4>> Queries() {
  std::vector<std::array<float, 4>> q;
  for (int i = 0; i < 1024; ++i)
    q.push_back({static_cast<float>((i * 389) % 4000) - 2000.0f, 20.0f, static_cast<float>((i * 677) % 4000) - 2000.0f,
                 10.0f + static_cast<float>(i % 7) * 15.0f});
  return q;
}

void BM_TreeWalk(benchmark::State& state) {
  static Tree t;
  const auto q = Queries();
  MapPartsTree::Nodes nodes{t.nodes.data(), 3, static_cast<uint32_t>(t.leaves.size())};
  int64_t nHits = 0;
  for (auto _ : state) {
    for (const auto& s : q) {
      MapPartsResultBlock r;
      // The block is fresh for each query, so the count has to be zeroed before the walk adds to
      // it.
      r.nCount = 0;
      MapPartsTree::WalkSphere(nodes, s.data(), s[3], &r);
      nHits += r.nCount;
    }
  }
  benchmark::DoNotOptimize(nHits);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(q.size()));
}
BENCHMARK(BM_TreeWalk);

struct Collect : btDbvt::ICollide {
  int n = 0;
  void Process(const btDbvtNode*) override { ++n; }
};

void BM_BulletDbvt(benchmark::State& state) {
  static Tree t;
  btDbvt tree;
  // Boxes span 0 to 100 in y, matching the top value in the node array. The leaves carry no data
  // because Collect just counts them.
  for (const Tree::Box& b : t.leaves)
    tree.insert(btDbvtVolume::FromMM(btVector3(b.x0, 0, b.z0), btVector3(b.x1, 100, b.z1)), nullptr);
  tree.optimizeTopDown();
  const auto q = Queries();
  int64_t nHits = 0;
  for (auto _ : state) {
    for (const auto& s : q) {
      Collect c;
      // FromCR makes a cube around the sphere, so this counts box overlaps and may include leaves
      // that the sphere misses near a corner.
      tree.collideTV(tree.m_root, btDbvtVolume::FromCR(btVector3(s[0], s[1], s[2]), s[3]), c);
      nHits += c.n;
    }
  }
  benchmark::DoNotOptimize(nHits);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(q.size()));
}
BENCHMARK(BM_BulletDbvt);

}  // namespace
