// Target sampling over a full object table (the player and 2047 aircraft), against brute-force
// scoring of every object with std::partial_sort of the best six; and the lock-on's whole frame
// (three samplers, retargeting, seekers, occlusion requests) on the same table.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <vector>

#include "fakes/EquipmentSlotFake.h"
#include "game/arms/ArmsLockParams.h"
#include "game/arms/ObjLockon.h"
#include "game/arms/ObjTargetSampler.h"
#include "game/object/core/ObjManager.h"
#include "game/object/ObjPlayer.h"

using namespace ORV;

namespace {

class Target : public COrv7ObjBase {
public:
  bool CanLockOn(const int32_t*) override { return true; }
};

class Pilot : public COrv7ObjPlayer {
public:
  void SetStandardControl(bool) override {}
  bool IsStandardControl() override { return true; }
  void GetControlVector(zylib::Vector4*) override {}
  void GetForwardAxis(zylib::Vector4*) override {}
  void GetAimLocator(zylib::CZyLocator*, int32_t, int32_t) override {}
  void SetEngineValue(float) override {}
  void SetGearDown(bool) override {}
  void ResetFlightEngine() override {}
};

// The player at the origin facing +Z and 2047 enemies spread over a disc of 14000 units.
struct Scene {
  Scene() {
    SetCurrentObjManager(&objects);
    pilot.m_nCategory = kObjCategoryAircraft;
    pilot.m_nSide = 1;
    pilot.m_uState = COrv7ObjBase::kActive;
    pilot.m_current.m_mtxRotation.SetIdentity();
    pilot.m_current.m_vPosition = {0, 0, 0, 1};
    objects.AddObj(&pilot);
    objects.SetPlayer(&pilot);
    uint32_t seed = 12345u;
    auto next = [&seed] {
      seed = seed * 1664525u + 1013904223u;
      return static_cast<float>(seed >> 8) / 16777216.0f;
    };
    for (int32_t i = 0; i < COrv7ObjManager::kSlots - 1; ++i) {
      Target& t = targets.emplace_back();
      t.m_nCategory = kObjCategoryAircraft;
      t.m_nOptionWord = 0;
      t.m_nSide = 2;
      t.m_uState = COrv7ObjBase::kActive;
      t.m_current.m_mtxRotation.SetIdentity();
      const float r = 100.0f + 13900.0f * std::sqrt(next()), a = 6.2831853f * next();
      t.m_current.m_vPosition = {r * std::sin(a), 500.0f * (next() - 0.5f), r * std::cos(a), 1.0f};
      objects.AddObj(&t);
    }
    objects.RefreshSnapshot();
  }
  ~Scene() {
    objects.SetPlayer(nullptr);
    for (int32_t i = 0; i < COrv7ObjManager::kSlots; ++i) objects.m_apObjects[i] = nullptr;
    SetCurrentObjManager(nullptr);
  }
  COrv7ObjManager objects;
  Pilot pilot;
  std::deque<Target> targets;
};

void Aim(COrv7Obj_TargetSampler& s) {
  s.SetWeaponKind(6);
  s.m_fConeAngle = 1.0471976f;
  s.m_fRange = 12000.0f;
}

void BM_SamplerSample(benchmark::State& state) {
  Scene scene;
  COrv7Obj_TargetSampler sampler;
  Aim(sampler);
  COrv7Obj_TargetSampler::CCandidate list[6];
  for (auto _ : state) benchmark::DoNotOptimize(sampler.Sample(list, 6, 1.0f / 60));
  state.SetItemsProcessed(state.iterations() * COrv7ObjManager::kSlots);
}
BENCHMARK(BM_SamplerSample);

void BM_BruteForcePartialSort(benchmark::State& state) {
  Scene scene;
  COrv7Obj_TargetSampler sampler;
  Aim(sampler);
  sampler.SelectProfile();
  struct Scored {
    float fScore;
    COrv7ObjBase* pObj;
  };
  std::vector<Scored> all;
  all.reserve(COrv7ObjManager::kSlots);
  zylib::Vector4 pos, dir;
  for (auto _ : state) {
    sampler.GetSensorPosition(&pos);
    sampler.GetSensorDirection(&dir);
    all.clear();
    for (int32_t i = 0; i < COrv7ObjManager::kSlots; ++i) {
      COrv7ObjBase* p = scene.objects.m_apObjects[i];
      if (!p || !sampler.Accept(p, &scene.pilot)) continue;
      const float f = sampler.Score(dir, pos, p);
      if (f > 0.0f) all.push_back({f, p});
    }
    const size_t n = std::min<size_t>(6, all.size());
    std::partial_sort(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(n), all.end(),
                      [](const Scored& a, const Scored& b) { return a.fScore > b.fScore; });
    benchmark::DoNotOptimize(all.data());
  }
  state.SetItemsProcessed(state.iterations() * COrv7ObjManager::kSlots);
}
BENCHMARK(BM_BruteForcePartialSort);

void BM_LockonUpdate(benchmark::State& state) {
  Scene scene;
  CEquipmentSlotFake slot;
  slot.SetCount(4);
  PutSelected(scene.pilot.m_weapons, &slot, 1);
  SArmsLockParams record;
  record.uMaxLocks = 4;
  record.fLockRange = 12000.0f;
  record.fConeAngle = 1.0471976f;
  SetArmsLockParams(6, &record);
  COrv7Obj_Lockon lockon;
  lockon.Reset();
  for (auto _ : state) {
    lockon.Update(1.0f / 60, nullptr);
    lockon.RequestOcclusion();
    benchmark::DoNotOptimize(lockon.m_target.Get());
  }
  state.SetItemsProcessed(state.iterations() * COrv7ObjManager::kSlots);
  SetArmsLockParams(6, nullptr);
}
BENCHMARK(BM_LockonUpdate);

}  // namespace
