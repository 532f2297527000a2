/*
 * Checks how the object factory maps unit kinds, script keys and aircraft categories to classes,
 * and how it takes objects back. The tests need neither a manager nor mission data: each makes
 * objects through the static creators, looks at kind, category or dynamic type, and returns them
 * through DestroyObj. The factory's heap is shared by the whole process, so an object left behind
 * would also show in later byte counts.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "game/object/core/ObjBase.h"
#include "game/factory/ObjFactory.h"
#include "game/object/ObjGunner.h"
#include "game/object/ObjGunnerGround.h"
#include "game/object/ObjHuman.h"

using namespace ORV;

namespace {

// The online flag changes the class for kinds 0 and 1 but not the category: kind 0 is category 4
// either way.
TEST(ObjFactoryTest, UnitKindsGiveTheirClassAndCategory) {
  const struct {
    int32_t nUnitKind;
    bool bOnline;
    int32_t nKind, nCategory;
  } rows[] = {
      {0, false, kObjKindAircraftNpc2, 4}, {0, true, kObjKindOnlineAircraft, 4}, {1, false, kObjKindHeli, 5},
      {1, true, kObjKindOnlineHeli, 5},    {3, true, kObjKindOnlineGround, 6},   {8, false, kObjKindBase, 14},
      {9, true, kObjKindBase, 15},         {10, true, kObjKindRing, 16},         {11, false, kObjKindBase, 17},
      {12, false, kObjKindGround, 18},     {13, true, kObjKindAsmContainer, 19}, {14, false, kObjKindHuman, 7},
      {15, false, kObjKindBailout, 20},    {16, false, kObjKindGround, 21},      {17, false, kObjKindBase, 22},
      {18, true, kObjKindBullet, 23},
  };
  for (const auto& r : rows) {
    COrv7ObjBase* pObj = COrv7Obj_Factory::CreateByUnitKind(r.nUnitKind, r.bOnline);
    ASSERT_NE(pObj, nullptr) << r.nUnitKind;
    EXPECT_EQ(pObj->GetKind(), r.nKind) << r.nUnitKind;
    EXPECT_EQ(pObj->GetCategory(), r.nCategory) << r.nUnitKind;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(pObj) % 16u, 0u);
    EXPECT_EQ(COrv7Obj_Factory::DestroyObj(pObj), 1);
  }
  // Kinds run from 0 to 18, so 19 and -1 are the nearest values outside, and both give null.
  EXPECT_EQ(COrv7Obj_Factory::CreateByUnitKind(19, false), nullptr);
  EXPECT_EQ(COrv7Obj_Factory::CreateByUnitKind(-1, false), nullptr);
}

TEST(ObjFactoryTest, ScriptKeysGiveTheirClassWithScriptControl) {
  const struct {
    int32_t nKey, nKind, nCategory;
  } rows[] = {{0, kObjKindBase, 2},         {1, kObjKindGround, 6},       {2, kObjKindHuman, 7},
              {4, kObjKindGunnerGround, 4}, {7, kObjKindGunnerGun, 2},    {9, kObjKindRtdRigid, 2}};
  for (const auto& r : rows) {
    COrv7ObjBase* pObj = COrv7Obj_Factory::CreateByKey(r.nKey);
    ASSERT_NE(pObj, nullptr) << r.nKey;
    EXPECT_EQ(pObj->GetKind(), r.nKind) << r.nKey;
    EXPECT_EQ(pObj->GetCategory(), r.nCategory) << r.nKey;
    // Unlike the kind test above, this one also requires a script control on every object made by
    // key.
    EXPECT_NE(pObj->m_pScriptControl, nullptr);
    COrv7Obj_Factory::DestroyObj(pObj);
  }
  EXPECT_EQ(COrv7Obj_Factory::CreateByKey(10), nullptr);
  // Destroying null is allowed and reports 0, where a real object reports 1.
  EXPECT_EQ(COrv7Obj_Factory::DestroyObj(nullptr), 0);
}

TEST(ObjFactoryTest, ObjectsComeFromAndReturnToOneHeap) {
  // The check is relative to the level at the start, so it does not depend on what other tests
  // have in use.
  const int32_t nBefore = COrv7Obj_Factory::GetHeapBytesInUse();
  COrv7ObjBase* a = COrv7Obj_Factory::CreateByUnitKind(0, false);
  COrv7ObjBase* b = COrv7Obj_Factory::CreateByKey(2);
  ASSERT_TRUE(a && b);
  EXPECT_GT(COrv7Obj_Factory::GetHeapBytesInUse(), nBefore);
  COrv7Obj_Factory::DestroyObj(a);
  COrv7Obj_Factory::DestroyObj(b);
  EXPECT_EQ(COrv7Obj_Factory::GetHeapBytesInUse(), nBefore);
}

TEST(ObjFactoryTest, BuiltClassesAreMadeAsThemselves) {
  COrv7ObjBase* pGround = COrv7Obj_Factory::CreateByUnitKind(12, false);
  COrv7ObjBase* pOnlineGround = COrv7Obj_Factory::CreateByUnitKind(3, true);
  COrv7ObjBase* pSoldier = COrv7Obj_Factory::CreateByUnitKind(14, false);
  COrv7ObjBase* pHuman = COrv7Obj_Factory::CreateByKey(2);
  COrv7ObjBase* pGunnerGround = COrv7Obj_Factory::CreateByKey(5);
  COrv7ObjBase* pFigure = COrv7Obj_Factory::CreateByKey(6);
  COrv7ObjBase* pGun = COrv7Obj_Factory::CreateByKey(7);
  // The casts look at the real C++ type, since a kind value alone could also sit on a plain base
  // object.
  EXPECT_NE(dynamic_cast<COrv7ObjGround*>(pGround), nullptr);
  EXPECT_NE(dynamic_cast<COrv7ObjGround*>(pOnlineGround), nullptr);
  ASSERT_NE(dynamic_cast<COrv7ObjHuman*>(pSoldier), nullptr);
  EXPECT_EQ(pSoldier->GetKind(), 19);
  ASSERT_NE(dynamic_cast<COrv7ObjHuman*>(pHuman), nullptr);
  EXPECT_EQ(pHuman->GetKind(), 19);
  ASSERT_NE(dynamic_cast<COrv7ObjGunnerGround*>(pGunnerGround), nullptr);
  // Key 5 shares its class with key 4; the two differ in category, 5 against 4.
  EXPECT_EQ(pGunnerGround->GetCategory(), 5);
  EXPECT_NE(dynamic_cast<COrv7ObjGunner*>(pFigure), nullptr);
  EXPECT_NE(dynamic_cast<COrv7ObjGunnerGun*>(pGun), nullptr);
  for (COrv7ObjBase* p : {pGround, pOnlineGround, pSoldier, pHuman, pGunnerGround, pFigure, pGun}) {
    EXPECT_TRUE(COrv7Obj_Factory::Owns(p));
    EXPECT_EQ(COrv7Obj_Factory::DestroyObj(p), 1);
  }
}

TEST(ObjFactoryTest, ObjectsMadeElsewhereAreDeletedAsMade) {
  // This object comes from plain new, so Owns denies it. DestroyObj must still delete it, and
  // without touching the factory's heap.
  auto* pObj = new COrv7ObjBase();
  EXPECT_FALSE(COrv7Obj_Factory::Owns(pObj));
  EXPECT_EQ(COrv7Obj_Factory::DestroyObj(pObj), 1);
}

TEST(ObjFactoryTest, AircraftCategoriesGiveTheirClass) {
  // Indexed by category: category 3 gives class 5, and category 7 gives class 0.
  const int32_t classes[] = {1, 3, 2, 5, 5, 4, 4, 0};
  for (int32_t c = 0; c < 8; ++c) EXPECT_EQ(COrv7Obj_Factory::AircraftClassOfCategory(c), classes[c]) << c;
}

}  // namespace
