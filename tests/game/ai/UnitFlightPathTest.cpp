// An AI aircraft of a unit takes the unit's flight path at its reset: the unit's path group and
// entry keys, looked up in the mission's flight-path database through the game's object world.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "game/ai/ObjAircraftNpc2.h"
#include "game/flight/path/FlightPathDataBase.h"
#include "game/mission/PlayMode.h"
#include "game/object/UnitAircraftMaker.h"
#include "game/object/core/ObjManager.h"
#include "game/unit/UnitManager.h"
#include "../flight/path/PathData.h"

namespace {

using namespace ORV;

class UnitFlightPathTest : public ::testing::Test {
protected:
  void SetUp() override {
    InstallFlightObjClasses();
    COrv7PlayMode::Set(true, true, false);
    SetCurrentObjManager(manager.get());
    COrv7UnitManager::CreateInstance();
    COrv7FlightPathDataBase::Create();
    pathtest::GroupSpec a{"patrol", 0, {}};
    pathtest::GroupSpec b{"strike", 0, {}};
    for (const char* n : {"p1", "p2"}) a.paths.push_back(Path(n));
    b.paths.push_back(Path("leg1"));
    bytes = pathtest::Descriptor({a, b}, 4);
    COrv7FlightPathDataBase::GetInstance()->Load(bytes.data(), static_cast<uint32_t>(bytes.size()), keys.data(),
                                                 static_cast<uint32_t>(keys.size() * sizeof(SFlightPathKey)));
  }
  void TearDown() override {
    npc.reset();
    COrv7FlightPathDataBase::Release();
    COrv7UnitManager::DestroyInstance();
    manager->Clear(false);
    SetCurrentObjManager(nullptr);
    COrv7PlayMode::Set(false, false, false);
  }
  pathtest::PathSpec Path(const char* pszName) {
    pathtest::PathSpec p;
    p.name = pszName;
    const std::vector<SFlightPathKey> k = pathtest::Straight(2, 10.0f);
    p.keyCount = static_cast<int32_t>(k.size());
    p.keyOffset = pathtest::AppendKeys(&keys, k);
    return p;
  }
  // An aircraft of a unit with the two keys, after its reset.
  const void* PathOfAUnitAircraft(const char* pszGroup, const char* pszEntry) {
    unit.m_nUnitId = 4;
    unit.m_nPathGroupKey = pathtest::Hash(pszGroup);
    unit.m_nPathEntryKey = pathtest::Hash(pszEntry);
    COrv7UnitManager::GetInstance().SetUnit(4, &unit);
    npc = std::make_unique<COrv7ObjAircraftNpc2>();
    npc->Setup();
    npc->m_nUnitId = 4;
    npc->Reset();
    return npc->GetFlightPathData();
  }

  std::unique_ptr<COrv7ObjManager> manager = std::make_unique<COrv7ObjManager>();
  std::vector<SFlightPathKey> keys;
  std::vector<uint8_t> bytes;
  COrv7Unit unit;
  std::unique_ptr<COrv7ObjAircraftNpc2> npc;
};

// Neither group forms an air-strike course, so the path is the entry's own path of its group.
TEST_F(UnitFlightPathTest, TheAircraftOfAUnitTakesThePathOfItsEntry) {
  const COrv7FlightPathDataBase* db = COrv7FlightPathDataBase::GetInstance();
  ASSERT_EQ(db->GetGroupCount(), 2);
  EXPECT_EQ(PathOfAUnitAircraft("patrol", "p2"), &db->GetGroup(0)->m_pPaths[1]);
  EXPECT_EQ(PathOfAUnitAircraft("strike", "leg1"), &db->GetGroup(1)->m_pPaths[0]);
  // An entry the group does not hold, and a unit without keys of a loaded group: no path.
  EXPECT_EQ(PathOfAUnitAircraft("patrol", "leg1"), nullptr);
  EXPECT_EQ(PathOfAUnitAircraft("none", "p1"), nullptr);
}

}  // namespace
