// The weapon manager's four frame passes over 256 weapons in flight, and its block pool against
// std::pmr::unsynchronized_pool_resource (256 allocations of a 1024-byte block, then every free).
#include <benchmark/benchmark.h>

#include <memory_resource>
#include <new>

#include "game/arms/Arms.h"
#include "game/arms/ArmsBehavior.h"
#include "game/arms/ArmsBehaviorState.h"
#include "game/arms/ArmsManager.h"
#include "game/object/core/ObjManager.h"

using namespace ORV;

namespace {

class Weapon : public COrv7ArmsTemplate {
public:
  Weapon() {
    behavior.Bind(nullptr, &state);
    behavior.m_pWeapon = this;
    m_nArmsClass = kMissile;
    m_nTypeId = 29;
  }
  COrv7ArmsBehavior* GetBehaviorBase() override { return &behavior; }
  COrv7ArmsBehavior* GetBehavior() override { return &behavior; }
  const void* GetDefaultParams() const override { return nullptr; }
  int32_t CreateEffect(uint32_t, COrv7ArmsEffectObj*) override { return -1; }
  void* GetStateParams() override { return nullptr; }
  void* GetBehaviorState() override { return &state; }
  SArmsBehaviorState state;
  void Move(float f) override {
    m_next.m_vPosition.z = m_current.m_vPosition.z + 300.0f * f;
    behavior.Move(f);
  }
  COrv7ArmsBehavior behavior;
};

void BM_FramePasses(benchmark::State& state) {
  COrv7ObjManager objects;
  COrv7ObjBase player;
  SetCurrentObjManager(&objects);
  objects.SetPlayer(&player);
  COrv7ArmsManager arms;
  arms.Init();
  for (int32_t i = 0; i < COrv7ArmsManager::kBlocks; ++i) {
    SArmsBlock* b = arms.AllocBlocks(1);
    auto* w = new (b->pObject) Weapon();
    w->m_current.m_vPosition = {static_cast<float>(i), 0.0f, 0.0f, 1.0f};
    arms.AddPending(w);
  }
  for (auto _ : state) {
    arms.CommitTransforms(1.0f / 60);
    arms.Update(1.0f / 60);
    arms.LateUpdate(1.0f / 60);
    arms.PostUpdate(1.0f / 60);
    benchmark::DoNotOptimize(arms.m_pNearestThreat);
  }
  state.SetItemsProcessed(state.iterations() * COrv7ArmsManager::kBlocks);
  arms.Shutdown();
  objects.SetPlayer(nullptr);
  SetCurrentObjManager(nullptr);
}
BENCHMARK(BM_FramePasses);

void BM_BlockPool(benchmark::State& state) {
  COrv7ArmsManager arms;
  arms.Init();
  SArmsBlock* ap[COrv7ArmsManager::kBlocks];
  for (auto _ : state) {
    for (SArmsBlock*& p : ap) p = arms.AllocBlocks(1);
    benchmark::DoNotOptimize(ap[255]);
    for (SArmsBlock* p : ap) arms.FreeBlocks(p);
  }
  state.SetItemsProcessed(state.iterations() * COrv7ArmsManager::kBlocks);
  arms.Shutdown();
}
BENCHMARK(BM_BlockPool);

void BM_PmrPool(benchmark::State& state) {
  std::pmr::unsynchronized_pool_resource pool;
  void* ap[COrv7ArmsManager::kBlocks];
  for (auto _ : state) {
    for (void*& p : ap) p = pool.allocate(COrv7ArmsManager::kBlockSize, 16);
    benchmark::DoNotOptimize(ap[255]);
    for (void* p : ap) pool.deallocate(p, COrv7ArmsManager::kBlockSize, 16);
  }
  state.SetItemsProcessed(state.iterations() * COrv7ArmsManager::kBlocks);
}
BENCHMARK(BM_PmrPool);

}  // namespace
