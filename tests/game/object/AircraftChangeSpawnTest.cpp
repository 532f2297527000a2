// The aircraft change control over the flight library's unit aircraft maker.
#include "game/resource/AircraftChangeControl.h"

#include <gtest/gtest.h>

#include "AircraftChangeFixture.h"
#include "game/object/UnitAircraftMaker.h"

using namespace ORV;

namespace {

using orv_test_aircraft_change::AircraftChangeControlTest;
using orv_test_aircraft_change::Change;
using orv_test_aircraft_change::FakeAircraftInformation;
using orv_test_aircraft_change::kAircraft;
using orv_test_aircraft_change::kPeer;

}  // namespace

namespace {
int32_t g_nRefreshes = 0;
bool g_bRefreshReload = false;
void CountRefresh(bool bReload) {
  ++g_nRefreshes;
  g_bRefreshReload = bReload;
}
}  // namespace

// The local player's changed aircraft: the set-up written, the flight library's player object made
// in the old slot, the framework's aircraft refresh asked for and the controller named from the
// session record.
TEST_F(AircraftChangeControlTest, ALocalChangeSpawnsThePlayerAircraftAndNamesItsController) {
  ASSERT_EQ(COrv7NetGame::GetOwnPlayerNo(), 0);
  SetUnitAircraftMaker(&MakeFlightUnitAircraft);
  COrv7PlayerSwitchManager::SetShellHooks(nullptr, &CountRefresh);
  COrv7Unit unit;
  COrv7UnitManager::GetInstance().SetUnit(12, &unit);
  SOrv7OnlinePlayerRecord* p = COrv7OnlineGameInfo::GetInstance().GetRecord(0);
  p->nPresent = 1;
  p->nBaseNumber = 5;
  SOrv7AircraftChangeEntry e{};
  e.nUnit = 12;
  e.nSlot = 101;
  e.change = Change(kAircraft, 0, 3);
  g_nRefreshes = 0;
  changes.SpawnChangedAircraft(e);
  COrv7ObjBase* pObj = manager->GetObj(101);
  ASSERT_NE(pObj, nullptr);
  EXPECT_TRUE(pObj->IsPlayer());
  EXPECT_EQ(pObj->m_nUnitId, 12);
  EXPECT_EQ(pObj->m_uControllerNameKey, CalcCrc32("CONT_PLAYER_5"));
  EXPECT_EQ(g_nRefreshes, 1);
  EXPECT_TRUE(g_bRefreshReload);
  EXPECT_EQ(SaveData::GetCurrentPlayerSetup().m_nAircraftId, static_cast<int32_t>(kAircraft));
  manager->UnregisterObj(pObj, 101);
  DestroyObj(pObj);
  COrv7UnitManager::GetInstance().SetUnit(12, nullptr);
  COrv7PlayerSwitchManager::SetShellHooks(nullptr, nullptr);
  SetUnitAircraftMaker(nullptr);
}
