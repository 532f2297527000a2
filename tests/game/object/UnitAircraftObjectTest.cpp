/*
 * Checks how a unit's aircraft object is made and put in an object slot. CreateUnitAircraftObject
 * looks up the unit, asks the installed maker for an object and registers it with the current
 * object manager. The fixture supplies all three and removes them again, since they are installed
 * globally.
 */
#include "game/unit/UnitAircraftObject.h"

#include <gtest/gtest.h>

#include <memory>

#include "game/object/core/ObjBase.h"
#include "game/mission/ObjHandle.h"
#include "game/object/core/ObjManager.h"
#include "game/unit/UnitManager.h"

using namespace ORV;

namespace {

int32_t g_nMade = 0;

// Counts only objects really made, so a test can tell a refusal before the maker from an object
// that was made and then dropped.
COrv7ObjBase* MakeForKindZero(int32_t /*nUnit*/, int32_t nKind) {
  if (nKind != kUnitAircraftLocalPlayer) return nullptr;
  ++g_nMade;
  return new COrv7ObjBase();
}

class UnitAircraftObjectTest : public ::testing::Test {
protected:
  void SetUp() override {
    g_nMade = 0;
    SetCurrentObjManager(objects.get());
    COrv7UnitManager::GetInstance().SetUnit(kUnit, &unit);
    SetUnitAircraftMaker(&MakeForKindZero);
  }
  void TearDown() override {
    SetUnitAircraftMaker(nullptr);
    COrv7UnitManager::GetInstance().SetUnit(kUnit, nullptr);
    // The manager is emptied while it is still the current one.
    objects->Clear(false);
    SetCurrentObjManager(nullptr);
  }
  static constexpr int32_t kUnit = 7;
  std::unique_ptr<COrv7ObjManager> objects = std::make_unique<COrv7ObjManager>();
  COrv7Unit unit;
};

TEST_F(UnitAircraftObjectTest, TheUnitsAircraftIsItsMemberZeroInTheSlot) {
  COrv7ObjBase* p = CreateUnitAircraftObject(kUnit, kUnitAircraftLocalPlayer, 12);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(objects->GetObj(12), p);
  EXPECT_EQ(p->m_nUnitId, kUnit);
  EXPECT_EQ(p->m_nMemberIndex, 0);
  // Slot 12 is taken by now, so the free slot chosen must be another.
  COrv7ObjBase* q = CreateUnitAircraftObject(kUnit, kUnitAircraftLocalPlayer, kObjIdAnyFree);
  ASSERT_NE(q, nullptr);
  EXPECT_NE(q->m_nObjId, 12);
}

// No unit, a kind the maker does not make, no maker or a taken slot: nothing is created or kept.
TEST_F(UnitAircraftObjectTest, NothingIsCreatedWithoutUnitMakerOrSlot) {
  EXPECT_EQ(CreateUnitAircraftObject(kUnit + 1, kUnitAircraftLocalPlayer, 3), nullptr);
  // The missing unit is noticed before the maker is asked.
  EXPECT_EQ(g_nMade, 0);
  // The maker returns null here without counting, and slot 3 stays free for the next call.
  EXPECT_EQ(CreateUnitAircraftObject(kUnit, kUnitAircraftOtherPlayer, 3), nullptr);
  ASSERT_NE(CreateUnitAircraftObject(kUnit, kUnitAircraftLocalPlayer, 3), nullptr);
  // The second object made for the taken slot is destroyed again (the sanitizers see a leak).
  EXPECT_EQ(CreateUnitAircraftObject(kUnit, kUnitAircraftLocalPlayer, 3), nullptr);
  // One object was kept in slot 3 and one was made for the taken slot.
  EXPECT_EQ(g_nMade, 2);
  SetUnitAircraftMaker(nullptr);
  EXPECT_EQ(CreateUnitAircraftObject(kUnit, kUnitAircraftLocalPlayer, 4), nullptr);
  EXPECT_EQ(objects->GetObj(4), nullptr);
}

}  // namespace
