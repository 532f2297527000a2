// The segment-against-model test over a strip mesh (items: triangles tested), and the immediate
// segment test through the object grid against a loop over every object.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "core/math/Matrix.h"
#include "game/object/core/IntersectManager.h"
#include "game/object/core/ModelGeometry.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjManager.h"

using namespace ORV;

namespace {

// The Put helpers copy bytes with memcpy, so an offset needs no alignment. They check no bounds:
// the value must fit inside b.
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); }
void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) { std::memcpy(&b[at], &v, 2); }
void PutF(std::vector<uint8_t>& b, size_t at, float f) { std::memcpy(&b[at], &f, 4); }

constexpr int kSide = 64;  // vertices a side: 63 strips of 126 triangles

// One rigid group, one submesh: a kSide x kSide grid in the plane y = 0, one strip a row.
std::vector<uint8_t> GridImage() {
  const uint32_t nVertices = kSide * kSide;
  // Each of the 63 rows takes two indices a column plus one end mark: 63 x 129 = 8127.
  const uint32_t nIndices = (kSide - 1) * (2 * kSide + 1);
  // Rounded up to a multiple of 4: 16254 bytes become 16256.
  const uint32_t nIndexBytes = (nIndices * 2 + 3) & ~3u;
  const uint32_t nVertexBytes = nVertices * 16;
  const uint32_t nTotal = 48 + 96 + nIndexBytes + nVertexBytes;
  // The zero fill matters: fields not written below, such as each vertex's y, stay 0.
  std::vector<uint8_t> b(nTotal, 0);
  std::memcpy(b.data(), "QDXR", 4);
  Put32(b, 4, nTotal);
  b[8] = 2;
  Put16(b, 10, 1);
  Put32(b, 16, 96);
  Put32(b, 20, nIndexBytes);
  Put32(b, 24, nVertexBytes);
  // 31.5 is the middle of the 0 to 63 grid. The 47.25 written below exceeds the distance from
  // middle to corner, about 44.5, so a sphere of that radius holds the whole grid.
  const float fHalf = (kSide - 1) * 0.5f;
  PutF(b, 48, fHalf);
  PutF(b, 56, fHalf);
  PutF(b, 60, fHalf * 1.5f);
  Put16(b, 48 + 42, 1);
  Put32(b, 48 + 44, 96);
  Put16(b, 96 + 12, static_cast<uint16_t>(nVertices));
  Put16(b, 96 + 32, static_cast<uint16_t>(nIndices));
  size_t at = 144;
  for (int row = 0; row + 1 < kSide; ++row) {
    // Alternates between this row and the next: row 0 starts 0, 64, 1, 65. The 128 indices give
    // 126 triangles.
    for (int col = 0; col < kSide; ++col) {
      Put16(b, at, static_cast<uint16_t>(row * kSide + col));
      Put16(b, at + 2, static_cast<uint16_t>((row + 1) * kSide + col));
      at += 4;
    }
    // Ends the strip, so that no triangles join one row's end to the next row's start. The highest
    // real index is 4095, so the mark can't be mistaken for a vertex.
    Put16(b, at, 0xFFFF);
    at += 2;
  }
  // Taken from the padded size, not from at, which stops two bytes earlier.
  const size_t v0 = 144 + nIndexBytes;
  for (int z = 0; z < kSide; ++z)
    for (int x = 0; x < kSide; ++x) {
      const size_t v = v0 + 16 * static_cast<size_t>(z * kSide + x);
      PutF(b, v, static_cast<float>(x));
      PutF(b, v + 8, static_cast<float>(z));
      PutF(b, v + 12, 1.0f);
    }
  return b;
}

void BM_SegmentAgainstModel(benchmark::State& state) {
  const std::vector<uint8_t> image = GridImage();
  COrv7ModelGeometry g;
  if (!g.Open(image.data(), image.size())) state.SkipWithError("image refused");
  zylib::Matrix44 bone;
  bone.SetIdentity();
  float t;
  zylib::Vector4 hit, n;
  for (auto _ : state) {
    // A vertical segment that crosses y = 0 halfway. At (0.5, 0.25) within its cell it misses the
    // edges and the diagonal, so it meets the inside of a single triangle.
    const bool b = g.IntersectSegment(&bone, 1, -1, {40.5f, 5, 40.25f, 1}, {40.5f, -5, 40.25f, 1}, &t, &hit, &n);
    benchmark::DoNotOptimize(b);
    benchmark::DoNotOptimize(t);
  }
  // Counts all 7938 triangles of the mesh for each call.
  state.SetItemsProcessed(state.iterations() * (kSide - 1) * 2 * (kSide - 1));
}
BENCHMARK(BM_SegmentAgainstModel);

constexpr int32_t kObjects = 2000;

// A repeatable scene: the fixed seed gives both benchmarks the same objects and segments. The
// manager member is initialised before the constructor's body, which makes it current before any
// object is made.
struct Scene {
  Scene() {
    SetCurrentObjManager(manager.get());
    uint32_t seed = 12345;
    auto next = [&seed] {
      seed = seed * 1664525u + 1013904223u;
      // The top 24 bits over 2^24 fit a float exactly, so the result is at least 0 and always
      // below 1.
      return static_cast<float>(seed >> 8) / 16777216.0f;
    };
    for (int32_t i = 0; i < kObjects; ++i) {
      auto p = std::make_unique<COrv7ObjBase>();
      p->m_current.m_vPosition = {next() * 120000.0f - 60000.0f, next() * 3000.0f, next() * 120000.0f - 60000.0f, 1.0f};
      p->m_next = p->m_current;
      p->m_nOptionWord = 0;
      p->m_nCategory = kObjCategoryAircraft;
      p->m_model.m_fRadius = 15.0f;
      p->m_uState = COrv7ObjBase::kActive | COrv7ObjBase::kActivated;
      manager->RegisterObj(p.get(), -5);
      objects.push_back(std::move(p));
    }
    manager->SetupAll();
    for (int i = 0; i < 64; ++i) {
      // Steps of 31 spread the picks over the table; the last is 63 x 31 = 1953, below 2000.
      const zylib::Vector4& p = objects[static_cast<size_t>(i * 31)]->GetPosition();
      // The object sits at the middle of its segment, which is 1000 long (800 in x, 600 in z), so
      // each query passes through at least one object.
      starts.push_back({p.x - 400.0f, p.y, p.z - 300.0f, 1.0f});
      ends.push_back({p.x + 400.0f, p.y, p.z + 300.0f, 1.0f});
    }
  }
  ~Scene() {
    manager->Clear(false);
    // The unique_ptrs must let go without deleting, or each object would be deleted twice.
    for (auto& p : objects) p.release();  // Clear deleted them
    SetCurrentObjManager(nullptr);
  }
  std::unique_ptr<COrv7ObjManager> manager = std::make_unique<COrv7ObjManager>();
  std::vector<std::unique_ptr<COrv7ObjBase>> objects;
  std::vector<zylib::Vector4> starts, ends;
};

void BM_SegmentNowThroughGrid(benchmark::State& state) {
  Scene s;
  COrv7IntersectManager intersect;
  size_t i = 0;
  for (auto _ : state) {
    // A new request each time, so no earlier result carries over.
    COrv7IntersectRequest r;
    const bool b = intersect.IntersectSegmentNow(s.starts[i], s.ends[i], 1.0f, 0x01, -1, &r);
    benchmark::DoNotOptimize(b);
    i = (i + 1) % s.starts.size();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SegmentNowThroughGrid);

// The same question by testing every object of the manager.
void BM_SegmentLoopOverAllObjects(benchmark::State& state) {
  Scene s;
  size_t i = 0;
  for (auto _ : state) {
    bool b = false;
    // Walks every slot, not just the 2000 objects, so empty slots must be skipped.
    for (int32_t n = 0; n < COrv7ObjManager::kSlots; ++n) {
      const COrv7ObjBase* o = s.manager->GetObj(n);
      if (!o || o->GetCategory() != kObjCategoryAircraft) continue;
      // With |= the test still runs after a hit, so each pass does the same work. The added 1.0
      // equals the value given to the grid query.
      b |= SegmentHitsSphere(s.starts[i], s.ends[i], o->GetPosition(), o->m_model.m_fRadius + 1.0f);
    }
    benchmark::DoNotOptimize(b);
    i = (i + 1) % s.starts.size();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SegmentLoopOverAllObjects);

}  // namespace
