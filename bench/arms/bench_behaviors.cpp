// The projectile behaviours' three frame passes (commit, step, apply) over 500 bullets and 50
// missiles; the weapon block pool against new/delete of a bullet weapon; and a blast's growth
// over the object grid against a full scan of the object table, by object count.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "game/arms/Arms.h"
#include "game/arms/ArmsBehaviorState.h"
#include "game/arms/ArmsManager.h"
#include "game/arms/classes/ArmsBehavior_Bullet.h"
#include "game/arms/classes/ArmsBehavior_Explosion.h"
#include "game/arms/classes/ArmsBehavior_Missile.h"
#include "game/arms/classes/ArmsParamBlock.h"
#include "game/object/core/ObjManager.h"

using namespace ORV;
using zylib::Vector4;

namespace {

constexpr float kDt = 1.0f / 60.0f;

template <class Behavior, class State, int32_t Class>
class Weapon : public COrv7ArmsTemplate {
public:
  explicit Weapon(int32_t nType) {
    m_nTypeId = nType;
    m_nArmsClass = Class;
    behavior.Bind(state.auParams, &state);
  }
  COrv7ArmsBehavior* GetBehaviorBase() override { return &behavior; }
  COrv7ArmsBehavior* GetBehavior() override { return &behavior; }
  const void* GetDefaultParams() const override { return nullptr; }
  int32_t CreateEffect(uint32_t, COrv7ArmsEffectObj*) override { return -1; }
  void* GetStateParams() override { return state.auParams; }
  void* GetBehaviorState() override { return &state; }
  State state;
  Behavior behavior;
};
using Bullet = Weapon<COrv7ArmsBehavior_Bullet, SArmsBulletState, COrv7Arms::kBullet>;
using Missile = Weapon<COrv7ArmsBehavior_Missile, SArmsMissileState, COrv7Arms::kMissile>;
using Blast = Weapon<COrv7ArmsBehavior_Explosion, SArmsExplosionState, COrv7Arms::kSpecial>;

SArmsSpawnRecord Record(int32_t nType, COrv7ObjBase* pOwner, COrv7ObjBase* pTarget, float x) {
  SArmsSpawnRecord r;
  r.rotation.SetIdentity();
  r.position = {x, 100.0f, 0.0f, 1.0f};
  r.nType = nType;
  r.nSerial = 1;
  r.nOwnerId = pOwner ? pOwner->m_nObjId : -1;
  r.nTargetId = pTarget ? pTarget->m_nObjId : -1;
  return r;
}

void Launch(COrv7ArmsTemplate* w, const SArmsSpawnRecord& r) {
  w->m_uFlags |= COrv7Arms::kLiveShot;
  w->Launch(r);
}

// Commit and step, then apply, as the manager runs them; a finished round is fired again.
void Frame(const std::vector<COrv7ArmsTemplate*>& weapons, const std::vector<SArmsSpawnRecord>& records) {
  for (COrv7ArmsTemplate* w : weapons) w->CommitTransform();
  for (COrv7ArmsTemplate* w : weapons) {
    w->UpdateGuidance(kDt);
    w->Move(kDt);
    w->Update(kDt);
  }
  for (size_t i = 0; i < weapons.size(); ++i) {
    COrv7ArmsTemplate* w = weapons[i];
    w->ApplyBehavior(kDt);
    if (w->IsDone()) Launch(w, records[i]);
  }
}

void BM_BehaviorPasses(benchmark::State& state) {
  COrv7ObjManager objects;
  COrv7ObjBase shooter, target;
  SetCurrentObjManager(&objects);
  objects.AddObj(&shooter);
  objects.AddObj(&target);
  target.m_current.m_vPosition = target.m_next.m_vPosition = {0.0f, 100.0f, 5000.0f, 1.0f};
  std::vector<std::unique_ptr<COrv7ArmsTemplate>> owned;
  std::vector<COrv7ArmsTemplate*> weapons;
  std::vector<SArmsSpawnRecord> records;
  for (int i = 0; i < 550; ++i) {
    const bool bMissile = i >= 500;
    owned.push_back(bMissile ? std::unique_ptr<COrv7ArmsTemplate>(new Missile(7))
                             : std::unique_ptr<COrv7ArmsTemplate>(new Bullet(28)));
    records.push_back(Record(bMissile ? 7 : 28, &shooter, bMissile ? &target : nullptr, static_cast<float>(i)));
    weapons.push_back(owned.back().get());
    Launch(weapons.back(), records.back());
  }
  for (auto _ : state) {
    Frame(weapons, records);
    benchmark::DoNotOptimize(weapons[0]->m_current.m_vPosition.z);
  }
  state.SetItemsProcessed(state.iterations() * 550);
  objects.m_apObjects[shooter.m_nObjId] = objects.m_apObjects[target.m_nObjId] = nullptr;
  SetCurrentObjManager(nullptr);
}
BENCHMARK(BM_BehaviorPasses);

void BM_WeaponFromPool(benchmark::State& state) {
  static_assert(sizeof(Bullet) <= COrv7ArmsManager::kBlockSize);
  COrv7ArmsManager arms;
  arms.Init();
  SArmsBlock* ap[COrv7ArmsManager::kBlocks];
  for (auto _ : state) {
    for (SArmsBlock*& p : ap) {
      p = arms.AllocBlocks(1);
      new (p->pObject) Bullet(28);
    }
    benchmark::DoNotOptimize(ap[255]);
    for (SArmsBlock* p : ap) {
      static_cast<Bullet*>(static_cast<void*>(p->pObject))->~Bullet();
      arms.FreeBlocks(p);
    }
  }
  state.SetItemsProcessed(state.iterations() * COrv7ArmsManager::kBlocks);
  arms.Shutdown();
}
BENCHMARK(BM_WeaponFromPool);

void BM_WeaponNewDelete(benchmark::State& state) {
  Bullet* ap[COrv7ArmsManager::kBlocks];
  for (auto _ : state) {
    for (Bullet*& p : ap) p = new Bullet(28);
    benchmark::DoNotOptimize(ap[255]);
    for (Bullet* p : ap) delete p;
  }
  state.SetItemsProcessed(state.iterations() * COrv7ArmsManager::kBlocks);
}
BENCHMARK(BM_WeaponNewDelete);

// N objects spread over the play area (one cell in a few holds the blast); the blast grows to
// 300 in its first frame.
struct Field {
  explicit Field(int32_t n) {
    SetCurrentObjManager(&objects);
    units = std::make_unique<COrv7ObjBase[]>(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
      COrv7ObjBase& u = units[i];
      const float x = std::fmod(static_cast<float>(i) * 7919.0f, 60000.0f) - 30000.0f;
      const float z = std::fmod(static_cast<float>(i) * 104729.0f, 60000.0f) - 30000.0f;
      u.m_current.m_vPosition = u.m_next.m_vPosition = {x, 0.0f, z, 1.0f};
      u.m_nCategory = kObjCategoryAircraft;
      objects.AddObj(&u);
    }
    objects.m_iterator.CollectAll(objects);
    objects.m_grid.Rebuild(objects.m_iterator);
  }
  ~Field() {
    for (COrv7ObjBase*& p : objects.m_apObjects) p = nullptr;
    SetCurrentObjManager(nullptr);
  }
  COrv7ObjManager objects;
  std::unique_ptr<COrv7ObjBase[]> units;
};

void BM_BlastGrowthGrid(benchmark::State& state) {
  Field field(static_cast<int32_t>(state.range(0)));
  for (auto _ : state) {
    Blast w(75);
    SetArmsWordFloat(w.state.auParams, COrv7ArmsBehavior_Explosion::kStartDelay, 0.0f);
    SetArmsWordFloat(w.state.auParams, COrv7ArmsBehavior_Explosion::kMaxRadius, 300.0f);
    w.m_uFlags |= COrv7Arms::kLiveShot;
    w.Launch(Record(75, nullptr, nullptr, 0.0f));
    w.UpdateGuidance(kDt);
    w.state.fAge = 10.0f;
    w.behavior.Update(kDt);
    benchmark::DoNotOptimize(w.behavior.m_hits.size());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BlastGrowthGrid)->Arg(64)->Arg(512)->Arg(2000);

void BM_BlastGrowthFullScan(benchmark::State& state) {
  Field field(static_cast<int32_t>(state.range(0)));
  const Vector4 centre = {0.0f, 100.0f, 0.0f, 1.0f};
  std::vector<COrv7ObjBase*> hits;
  for (auto _ : state) {
    hits.clear();
    for (COrv7ObjBase* p : field.objects.m_apObjects) {
      float r = 0.0f;
      if (!COrv7ArmsBehavior_Explosion::Counts(p, &r)) continue;
      const Vector4* a = p->GetAimPosition();
      const float dx = a->x - centre.x, dy = a->y - centre.y, dz = a->z - centre.z;
      if (300.0f + r > std::sqrt(dx * dx + dy * dy + dz * dz)) hits.push_back(p);
    }
    benchmark::DoNotOptimize(hits.size());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BlastGrowthFullScan)->Arg(64)->Arg(512)->Arg(2000);

}  // namespace
