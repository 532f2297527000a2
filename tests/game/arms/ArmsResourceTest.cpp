/*
 * Checks which actor the resource returns for a weapon type, and how the weapon's owner changes
 * that choice. The fixture puts a distinct actor in each default slot, so comparing pointers shows
 * which slot was picked. Later tests lay extra models over single types, reset them, write out of
 * range and load without packages. The last one reaches the resource through the manager instance.
 */
#include "game/arms/ArmsResource.h"

#include <gtest/gtest.h>

#include "core/NameHash.h"
#include "engine/model/Actor.h"
#include "game/arms/Arms.h"
#include "game/arms/ArmsBehavior.h"
#include "game/arms/ArmsBehaviorState.h"
#include "game/arms/ArmsManager.h"
#include "game/arms/ArmsModelTable.h"

using namespace ORV;

namespace {

class OtherPlayer : public COrv7ObjBase {
public:
  bool IsOtherPlayer() const override { return true; }
};

// The behavior points back at this object through m_pWeapon, so an instance has to stay where it
// was constructed.
class Weapon : public COrv7ArmsTemplate {
public:
  Weapon(int32_t nType, COrv7ObjBase* pOwner) {
    behavior.Bind(nullptr, &state);
    behavior.m_pWeapon = this;
    m_nTypeId = nType;
    m_pOwner = pOwner;
  }
  COrv7ArmsBehavior* GetBehaviorBase() override { return &behavior; }
  COrv7ArmsBehavior* GetBehavior() override { return &behavior; }
  const void* GetDefaultParams() const override { return nullptr; }
  int32_t CreateEffect(uint32_t, COrv7ArmsEffectObj*) override { return -1; }
  void* GetStateParams() override { return nullptr; }
  void* GetBehaviorState() override { return &state; }
  SArmsBehaviorState state;
  COrv7ArmsBehavior behavior;
};

// A table with every default actor present.
class ArmsResourceTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Iterating by reference fills the slots themselves. AssignDefaults has to follow, because it
    // hands these actors out to the types.
    for (COrv7Actor*& p : res.m_apDefaults) p = new COrv7Actor();
    res.AssignDefaults();
  }
  COrv7Actor* D(int32_t n) const { return res.m_apDefaults[n]; }
  COrv7ArmsResource res;
};

TEST_F(ArmsResourceTest, DefaultsByTypeAndClass) {
  struct Row {
    int32_t nType, nDefault;
  } rows[] = {{18, 7}, {22, 7}, {54, 7}, {57, 7}, {74, 10}, {31, 8}, {32, 8}, {64, 8}, {66, 0}, {67, 0},
              {68, 0}, {55, 6}, {63, 5}, {6, 0},  {29, 0},  {48, 0}, {15, 9}, {52, 9}, {27, 9}};
  // No owner is passed, so the type alone decides: type 18 has to return the actor in slot 7.
  for (const Row& r : rows) EXPECT_EQ(res.GetModelFor(r.nType, nullptr), D(r.nDefault)) << r.nType;
  // These types are inside the table but have no default, and they answer null just as numbers
  // outside it do.
  for (int32_t n : {75, 0, 19, 49, 58, 20, 69, 73}) EXPECT_EQ(res.GetModelFor(n, nullptr), nullptr) << n;
  for (int32_t n : {-1, 76, 1000}) EXPECT_EQ(res.GetModelFor(n, nullptr), nullptr) << n;
}

TEST_F(ArmsResourceTest, OwnerRules) {
  COrv7ObjBase scripted, marked, marked677, unmarked;
  // The name key is this owner's only difference from a plain object. It moves type 6 from its
  // usual slot 0 to slot 1.
  scripted.m_attribute.m_uNameKey = CalcCrc32N("03_en_fighter_06_missile_01", 27);
  COrv7Actor markActor, plainActor;
  markActor.m_uFlags = 0x400;
  // The status bit counts only together with flag 0x400 on the owner's actor. With both, type 6
  // gets slot 5, or slot 6 when the owner's type is 677 or 679. The unmarked owner lacks the actor
  // flag, so its type 17 keeps the ordinary slot 9.
  for (COrv7ObjBase* p : {&marked, &marked677, &unmarked}) p->m_attribute.m_uStatusExtra = 0x2;
  marked.m_model.m_pActor = &markActor;
  marked677.m_model.m_pActor = &markActor;
  marked677.m_nTypeId = 677;
  unmarked.m_model.m_pActor = &plainActor;
  COrv7ObjBase marked679;
  marked679.m_attribute.m_uStatusExtra = 0x2;
  marked679.m_model.m_pActor = &markActor;
  marked679.m_nTypeId = 679;
  EXPECT_EQ(res.GetModel(nullptr), nullptr);
  Weapon a(6, &scripted), b(6, &marked), c(6, &marked677), d(6, &marked679), e(17, &unmarked);
  EXPECT_EQ(res.GetModel(&a), D(1));
  EXPECT_EQ(res.GetModel(&b), D(5));
  EXPECT_EQ(res.GetModel(&c), D(6));
  EXPECT_EQ(res.GetModel(&d), D(6));
  EXPECT_EQ(res.GetModel(&e), D(9));
  marked.m_model.m_pActor = nullptr;
}

TEST_F(ArmsResourceTest, SpecialWeaponsOfOtherPlayersAndReset) {
  auto* pExtra = new COrv7Actor();
  res.m_apExtras[2] = pExtra;
  res.SetTypeExtraModel(10, 2);  // a missile type
  res.SetTypeExtraModel(17, 2);  // a bomb type
  EXPECT_EQ(res.GetModelFor(10, nullptr), pExtra);
  OtherPlayer other;
  Weapon theirs(10, &other);
  // The extra model is passed over for another player's weapon, although type 10 still returns it
  // without an owner.
  EXPECT_EQ(res.GetModel(&theirs), D(0));
  EXPECT_EQ(res.GetModelFor(18, &other), D(7));
  EXPECT_EQ(res.GetModelFor(31, &other), D(8));
  EXPECT_EQ(res.GetModelFor(64, &other), D(0)) << "a missile type without its own rule";
  EXPECT_EQ(res.GetModelFor(67, &other), D(0));
  EXPECT_EQ(res.GetModelFor(70, &other), nullptr);
  EXPECT_EQ(res.GetModelFor(0, &other), nullptr);
  res.Reset();
  EXPECT_EQ(res.m_apExtras[2], nullptr);
  EXPECT_EQ(res.GetModelFor(10, nullptr), D(0));
  EXPECT_EQ(res.GetModelFor(17, nullptr), D(9));
}

TEST_F(ArmsResourceTest, OutOfRangeWritesSetNothing) {
  COrv7ArmsResource before;
  for (int32_t n = 0; n < COrv7ArmsResource::kTypes; ++n) before.m_apTypes[n] = res.m_apTypes[n];
  // A real actor in extra 0 makes a wrongly accepted write visible as a changed pointer.
  res.m_apExtras[0] = new COrv7Actor();
  for (int32_t nType : {-1, 76, 0x7FFFFFFF}) {
    res.SetTypeExtraModel(nType, 0);
    res.SetTypeModel(nType, D(3));
  }
  // Type 0 is valid here, so the variant is the only bad argument.
  for (int32_t nVariant : {-1, 4, 100}) res.SetTypeExtraModel(0, nVariant);
  for (int32_t n = 0; n < COrv7ArmsResource::kTypes; ++n) EXPECT_EQ(res.m_apTypes[n], before.m_apTypes[n]) << n;
  // The snapshot only borrowed these pointers, so it drops them before it is destroyed.
  for (COrv7Actor*& p : before.m_apTypes) p = nullptr;
}

TEST(ArmsResourceLoadTest, MissingPackagesLeaveSlotsNull) {
  COrv7ArmsResource res;
  res.Load();
  for (COrv7Actor* p : res.m_apDefaults) EXPECT_EQ(p, nullptr);
  for (COrv7Actor* p : res.m_apExtras) EXPECT_EQ(p, nullptr);
  for (int32_t n = 0; n < COrv7ArmsResource::kTypes; ++n) EXPECT_EQ(res.GetModelFor(n, nullptr), nullptr);
  res.ReleaseAll();
}

TEST(ArmsResourceLoadTest, ModelTableResetGoesToTheManagersResource) {
  COrv7ArmsResource res;
  res.m_apDefaults[0] = new COrv7Actor();
  res.m_apExtras[1] = new COrv7Actor();
  res.SetTypeExtraModel(7, 1);
  COrv7ArmsModelTable::Reset();  // no manager: nothing
  EXPECT_NE(res.m_apExtras[1], nullptr);
  COrv7ArmsManager arms(&res);
  COrv7ArmsManager::SetInstance(&arms);
  COrv7ArmsModelTable::Reset();
  EXPECT_EQ(res.m_apExtras[1], nullptr);
  // AssignDefaults was not called in this test, so the reset itself must have given type 7 its
  // default.
  EXPECT_EQ(res.GetModelFor(7, nullptr), res.m_apDefaults[0]);
  COrv7ArmsManager::SetInstance(nullptr);
}

}  // namespace
