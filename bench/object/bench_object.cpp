// The object manager's per-frame passes over a full table of 2048 objects, and the grid's
// counting-sort rebuild against std::sort by cell.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjManager.h"

using namespace ORV;

namespace {

constexpr int32_t kObjects = 2048;

// Fills the manager with objects on the plane y = 0, within 70000 of the origin in x and z. The
// fixed seed makes every benchmark start from the same layout.
struct Scene {
  Scene() {
    SetCurrentObjManager(manager.get());
    uint32_t seed = 12345;
    auto next = [&seed] {
      seed = seed * 1664525u + 1013904223u;
      return static_cast<float>(seed >> 8) / 16777216.0f;
    };
    for (int32_t i = 0; i < kObjects; ++i) {
      auto p = std::make_unique<COrv7ObjBase>();
      p->m_current.m_vPosition = {next() * 140000.0f - 70000.0f, 0.0f, next() * 140000.0f - 70000.0f, 1.0f};
      p->m_next = p->m_current;
      p->m_vVelocity = {10.0f, 0.0f, 5.0f, 0.0f};
      p->m_nOptionWord = 0;
      p->m_uState = COrv7ObjBase::kActive | COrv7ObjBase::kActivated;
      // Objects 0, 3, 6 up to 2046 get flight data, 683 of 2048, so the passes meet a mix of both
      // sorts.
      if (i % 3 == 0) p->EnsureFlight();
      manager->RegisterObj(p.get(), -5);
      objects.push_back(std::move(p));
    }
    manager->SetupAll();
  }
  ~Scene() {
    // Clear has to come before the release loop: it deletes the objects, and the unique_ptrs then
    // only drop their pointers.
    manager->Clear(false);
    for (auto& p : objects) p.release();  // Clear deleted them
    SetCurrentObjManager(nullptr);
  }
  std::unique_ptr<COrv7ObjManager> manager = std::make_unique<COrv7ObjManager>();
  std::vector<std::unique_ptr<COrv7ObjBase>> objects;
};

void BM_PerFramePasses(benchmark::State& st) {
  // Built once, outside the timed loop, so each frame carries on from the state the last one left.
  Scene scene;
  COrv7ObjManager& m = *scene.manager;
  for (auto _ : st) {
    m.UpdateFrame(1.0f / 60.0f);
    m.UpdateObjects(1.0f / 60.0f);
    m.UpdatePlayerRangeFlags();
    m.UpdateMovements(1.0f / 60.0f);
    m.UpdateCrashedAircraft(1.0f / 60.0f);
    m.UpdateAfterMoveAll(1.0f / 60.0f);
    benchmark::ClobberMemory();
  }
  st.SetItemsProcessed(st.iterations() * kObjects);
}
BENCHMARK(BM_PerFramePasses);

void BM_GridRebuild(benchmark::State& st) {
  Scene scene;
  COrv7ObjMapper grid;
  for (auto _ : st) {
    // Nothing moves between iterations, so each rebuild sorts the same snapshot.
    grid.Rebuild(scene.manager->GetIterator());
    benchmark::DoNotOptimize(grid.m_aCells);
    benchmark::ClobberMemory();
  }
  st.SetItemsProcessed(st.iterations() * kObjects);
}
BENCHMARK(BM_GridRebuild);

// The same ordering (by cell, snapshot order within a cell) with std::sort on
// (cell, snapshot index) keys, then the cell ranges.
void BM_GridStdSort(benchmark::State& st) {
  Scene scene;
  const COrv7ObjIterator& it = scene.manager->GetIterator();
  // The buffers are sized before the loop, so no allocation is timed.
  std::vector<std::pair<int32_t, int32_t>> keys(it.GetCount());
  std::vector<COrv7ObjBase*> out(it.GetCount());
  // One entry more than there are cells, so that cell c always spans first[c] up to first[c + 1].
  std::vector<int32_t> first(COrv7ObjMapper::kCellCount + 1);
  for (auto _ : st) {
    for (int32_t i = 0; i < it.GetCount(); ++i) {
      const zylib::Vector4& p = it.m_apList[i]->m_current.m_vPosition;
      // The index as second key breaks ties, which keeps snapshot order although std::sort isn't
      // stable.
      keys[i] = {COrv7ObjMapper::GetCellIndex(p.x, p.z), i};
    }
    std::sort(keys.begin(), keys.end());
    int32_t c = 0;
    // Fills the sorted list and the cell starts in one walk. With sorted cells 2, 2, 5, first[0]
    // to first[2] become 0, first[3] to first[5] become 2, and the loop after this sets the rest
    // to 3. Cell 3 then spans 2 to 2, which is empty.
    for (int32_t i = 0; i < it.GetCount(); ++i) {
      out[i] = it.m_apList[keys[i].second];
      while (c <= keys[i].first) first[c++] = i;
    }
    while (c <= COrv7ObjMapper::kCellCount) first[c++] = it.GetCount();
    benchmark::DoNotOptimize(out.data());
    benchmark::DoNotOptimize(first.data());
    benchmark::ClobberMemory();
  }
  st.SetItemsProcessed(st.iterations() * kObjects);
}
BENCHMARK(BM_GridStdSort);

}  // namespace
