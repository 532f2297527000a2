// The unit manager's frame update over 309 active computer units (each cruising on a move step),
// against a plain std::vector walk calling the same unit updates.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "OrderData.h"
#include "game/mission/PlayMode.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjManager.h"
#include "game/unit/UnitFactory.h"
#include "game/unit/UnitManager.h"

using namespace ORV;

namespace {

constexpr int32_t kUnits = COrv7UnitManager::kUnits;

// Builds a whole mission of one-member units and takes it down again. The factory is given raw
// pointers to the records, orders and entries held here, so this object must outlive their use.
struct Mission {
  Mission() {
    COrv7PlayMode::Set(true, true, false);
    SetCurrentObjManager(objects.get());
    COrv7UnitManager::CreateInstance();
    // List 0: appear at phase 0, then cruise forever.
    auto& appear = orders.Add(0, COrv7Unit_OrderBase::kAppear, COrv7Unit_OrderBase::kAppearBytes);
    test::PutF32(appear, 8, 1000.0f);
    auto& move = orders.Add(0, COrv7Unit_OrderBase::kMove, COrv7Unit_OrderBase::kMoveBytes);
    move[617] = 9;
    test::PutF32(move, 548, 400.0f);
    test::PutF32(move, 536, 0.1f);
    for (size_t at : {608, 610, 612, 614}) test::PutU16(move, at, 0xFFFF);
    orders.Build();
    // Sized in full up front, because the entries keep pointers to each record's bytes, which must
    // not move.
    records.assign(kUnits, std::vector<uint8_t>(kUnitRecordBytes, 0));
    for (int32_t i = 0; i < kUnits; ++i) {
      std::vector<uint8_t>& r = records[i];
      for (int b = 76; b < 84; ++b) r[b] = 0xFF;
      r[84] = 2;  // a computer unit
      entries.push_back({r.data(), r.size(), orders.View(), orders.Bounds(), &kOneMember, 1});
      auto p = std::make_unique<COrv7ObjBase>();
      // Unit i gets one object, registered under the same number i.
      p->m_nUnitId = i;
      p->m_nMemberIndex = 0;
      objects->RegisterObj(p.get(), i);
      members.push_back(std::move(p));
    }
    // The entry array is handed over only now that it has stopped growing, since a push could have
    // moved it.
    COrv7Unit_Factory::GetInstance().SetEntries(entries.data(), kUnits, nullptr, 0);
    COrv7Unit_Factory::GetInstance().CreateAllUnits();
    COrv7UnitManager& m = COrv7UnitManager::GetInstance();
    m.ResetAll();
    m.CheckAppearAll(0);
    // Numbers without a unit are skipped, so this list may be shorter than kUnits.
    for (int32_t i = 0; i < kUnits; ++i)
      if (COrv7Unit* p = m.GetUnit(i)) units.push_back(p);
  }
  ~Mission() {
    COrv7UnitManager::DestroyInstance();
    // Detaches the factory from the entries before they are destroyed with this object.
    COrv7Unit_Factory::GetInstance().SetEntries(nullptr, 0, nullptr, 0);
    objects->Clear(false);
    // Giving up ownership without deleting avoids a second delete when the vector is destroyed.
    for (auto& p : members) p.release();  // Clear deleted them
    SetCurrentObjManager(nullptr);
  }

  static constexpr uint8_t kOneMember = 1;
  std::unique_ptr<COrv7ObjManager> objects = std::make_unique<COrv7ObjManager>();
  std::vector<std::unique_ptr<COrv7ObjBase>> members;
  test::OrderData orders;
  std::vector<std::vector<uint8_t>> records;
  std::vector<SOrv7UnitEntry> entries;
  std::vector<COrv7Unit*> units;
};

void BM_ManagerUpdate(benchmark::State& state) {
  // Built anew on each call of the function, so both benchmarks start from the same state, and
  // outside the timed loop.
  Mission mission;
  COrv7UnitManager& m = COrv7UnitManager::GetInstance();
  for (auto _ : state) m.Update(1.0f / 60.0f);
  state.counters["units"] = static_cast<double>(m.GetIterator().GetCount());
}
BENCHMARK(BM_ManagerUpdate);

void BM_VectorWalk(benchmark::State& state) {
  Mission mission;
  for (auto _ : state)
    for (COrv7Unit* p : mission.units) p->Update(1.0f / 60.0f);
  state.counters["units"] = static_cast<double>(mission.units.size());
}
BENCHMARK(BM_VectorWalk);

}  // namespace
