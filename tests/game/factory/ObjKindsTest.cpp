// The small object kinds: ring, descriptor, cone effect, bail-out, air-strike container, map
// objects and the placed-object package.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "app/info/InfoTables.h"
#include "core/NameHash.h"
#include "game/flight/path/FlightPathDataBase.h"
#include "game/camera/CameraParameter.h"
#include "game/mission/PlayMode.h"
#include "game/object/ConeRadarManager.h"
#include "game/object/ObjAsmContainer.h"
#include "game/object/ObjBailout.h"
#include "game/object/ObjCinema.h"
#include "game/factory/ObjFactory.h"
#include "game/object/core/ObjManager.h"
#include "game/object/ObjMapobj.h"
#include "game/object/ObjSimpleKinds.h"
#include "game/unit/UnitAircraftObject.h"
#include "game/unit/UnitManager.h"
#include "../unit/OrderData.h"

using namespace ORV;
using zylib::Vector4;

namespace {

// The factory's player plane is not needed for these tests: a plain base object that answers true
// to IsPlayer is enough to stand in the manager's player slot.
struct PlayerStub : COrv7ObjBase {
  bool IsPlayer() const override { return true; }
};

class ObjKindsTest : public ::testing::Test {
protected:
  // The fixture's own manager becomes the current one before each test body runs, so code that
  // asks for the current manager finds this test's objects and not those of the numbered managers
  // reached through GetObjManager.
  void SetUp() override {
    COrv7PlayMode::Setup();
    SetCurrentObjManager(manager.get());
  }
  void TearDown() override {
    // The player pointer is dropped before the manager is emptied, so it is not left naming an
    // object the manager has already let go.
    manager->SetPlayer(nullptr);
    manager->Clear(false);
    SetCurrentObjManager(nullptr);
    static const uint8_t kNoTable[1] = {0};
    // The information table is a singleton that outlives the fixture and reads m_info in place, as
    // TheFactoryReadsTheObjectInformation relies on. Swapping in a static table of length zero
    // keeps it from pointing into a vector that dies with the fixture.
    COrv7ObjectInformation::GetInstance().SetTable(kNoTable, 0);
    COrv7PlayMode::Setup();
  }
  // The player as a plain object at the position.
  COrv7ObjBase* MakePlayer(const Vector4& p) {
    COrv7ObjBase* pPlayer = new PlayerStub();
    // Just m_current is written and m_next keeps its constructed value, so a test that uses this
    // player works for code that measures from the current position.
    pPlayer->m_current.m_vPosition = p;
    manager->RegisterObj(pPlayer, kObjIdAnyFree);
    manager->SetPlayer(pPlayer);
    return pPlayer;
  }
  // One object-information record: key, hit points at 16, the float at 28.
  void SetInfo(int32_t nKey, int32_t nHp, float fExtra) {
    // The buffer is a 12-byte header with the record count at 8, then one 32-byte record. The
    // offsets below are relative to the record, so the key lands at byte 16, the hit points at 28
    // and the float at 40, which ends exactly at the buffer's 44 bytes. Refilling with zeros wipes
    // the previous record, and SetTable is called again after each refill.
    m_info.assign(12 + 32, 0);
    const int32_t n = 1;
    std::memcpy(&m_info[8], &n, 4);
    std::memcpy(&m_info[12 + 4], &nKey, 4);
    std::memcpy(&m_info[12 + 16], &nHp, 4);
    std::memcpy(&m_info[12 + 28], &fExtra, 4);
    COrv7ObjectInformation::GetInstance().SetTable(m_info.data(), m_info.size());
  }

  std::unique_ptr<COrv7ObjManager> manager = std::make_unique<COrv7ObjManager>();
  std::vector<uint8_t> m_info;
};

TEST_F(ObjKindsTest, ARingPassesAtExactlyItsRadius) {
  // The ring sits at the origin and the player lies on the x axis, so the first number is the
  // distance itself. 110 passes and 110.01 does not, which pins the comparison as inclusive; a
  // passed ring shows as a dead life component.
  for (const auto& k : {std::pair{110.0f, true}, std::pair{110.01f, false}, std::pair{0.0f, true}}) {
    COrv7ObjBase* pPlayer = MakePlayer({k.first, 0.0f, 0.0f, 1.0f});
    COrv7ObjBase* pRing = COrv7Obj_Factory::CreateByUnitKind(10, false);
    ASSERT_NE(dynamic_cast<COrv7ObjRing*>(pRing), nullptr);
    pRing->m_current.m_vPosition = {0.0f, 0.0f, 0.0f, 1.0f};
    pRing->UpdateLogic(0.016f, 0);
    EXPECT_EQ(pRing->m_life.IsDead(), k.second) << k.first;
    // The ring was never registered, so the test destroys it through the factory, while the
    // registered player goes with Clear. Each pass therefore starts with an empty manager and a
    // new player at the next distance.
    COrv7Obj_Factory::DestroyObj(pRing);
    manager->SetPlayer(nullptr);
    manager->Clear(false);
    (void)pPlayer;
  }
}

TEST_F(ObjKindsTest, ADescriptorForgetsARenewedOrDestroyedObject) {
  COrv7ObjBase* pObj = COrv7Obj_Factory::CreateByKey(0);
  COrv7ObjDesc desc;
  desc.Set(pObj);
  EXPECT_EQ(desc.Get(), pObj);
  // A new serial makes the existing descriptor stale although the object is alive and at the same
  // address; setting the descriptor again picks up the new serial.
  pObj->RenewSerial();
  EXPECT_EQ(desc.Get(), nullptr);
  desc.Set(pObj);
  COrv7Obj_Factory::DestroyObj(pObj);
  COrv7ObjBase* pAgain = COrv7Obj_Factory::CreateByKey(0);  // may take the same block
  // An equal address must not be enough to bring the old descriptor back to life, so the result
  // has to be null whether or not the new object reuses the memory.
  EXPECT_EQ(desc.Get(), nullptr);
  COrv7Obj_Factory::DestroyObj(pAgain);
  COrv7ObjDesc none;
  EXPECT_EQ(none.Get(), nullptr);
}

TEST_F(ObjKindsTest, TheConeEffectTakesTheApexAndScaledRadii) {
  COrv7ConeRadar cone;
  cone.fX = 1.0f;
  cone.fZ = 2.0f;
  cone.fBaseAltitude = 30.0f;
  cone.fRadiusAtHeight = 100.0f;
  cone.fRadiusAtBase = 10.0f;
  // Setup has to run after the fields are filled and before the effect is built, because the
  // effect takes its position from cone.locator: x 1, base altitude 30 and z 2.
  cone.Setup();
  const COrv7ObjConeRadarEffect e(cone, cone.locator, 500.0f, 2.0f);
  EXPECT_EQ(e.GetKind(), kObjKindConeRadarEffect);
  EXPECT_FLOAT_EQ(e.GetPosition().x, 1.0f);
  EXPECT_FLOAT_EQ(e.GetPosition().y, 30.0f);
  EXPECT_FLOAT_EQ(e.GetPosition().z, 2.0f);
  // Width and height carry the two radii times the scale of 2, without doubling them to diameters:
  // 100 gives 200 and 10 gives 20. The remaining length is 500 less the base altitude of 30, which
  // is 470. A default-made effect has scale 1, so its radii would pass through unchanged.
  EXPECT_FLOAT_EQ(e.GetWidth(), 200.0f);
  EXPECT_FLOAT_EQ(e.GetHeight(), 20.0f);
  EXPECT_FLOAT_EQ(e.GetRemaining(), 470.0f);
  EXPECT_FLOAT_EQ(COrv7ObjConeRadarEffect().m_fScale, 1.0f);
}

TEST_F(ObjKindsTest, ABailoutFallsWithDragAndGravity) {
  COrv7CameraParameter* pParam = COrv7CameraParameter::Create();
  pParam->m_fBailoutDrag = 0.0f;
  pParam->m_fBailoutEjectionSpeed = 5.0f;
  COrv7ObjBase* pSource = COrv7Obj_Factory::CreateByKey(0);
  pSource->m_nUnitId = 7;
  pSource->m_nMemberIndex = 0;
  // With an identity rotation the source's offset of 2 along y reaches the world unchanged, which
  // makes the expected start height 500 + 2 = 502.
  pSource->m_current.m_mtxRotation.SetIdentity();
  pSource->m_current.m_vPosition = {100.0f, 500.0f, 0.0f, 1.0f};
  pSource->m_vVelocity = {10.0f, 0.0f, 0.0f, 0.0f};
  manager->RegisterObj(pSource, kObjIdAnyFree);

  auto* pCrew = static_cast<COrv7ObjBailout*>(COrv7Obj_Factory::CreateByUnitKind(15, false));
  ASSERT_EQ(pCrew->GetKind(), kObjKindBailout);
  // The source is named by unit and member number, not by pointer, so it must be registered and
  // named before Activate, which looks it up and sets the start position and velocity.
  pCrew->SetSource(7, 0, {0.0f, 2.0f, 0.0f, 0.0f});
  manager->RegisterObj(pCrew, kObjIdAnyFree);
  pCrew->Activate();
  ASSERT_TRUE(pCrew->m_bFalling);
  EXPECT_FLOAT_EQ(pCrew->m_next.m_vPosition.y, 502.0f);
  // The crew starts with the source's velocity plus the ejection speed along y: 10 stays in x and
  // 0 + 5 gives 5 in y.
  EXPECT_FLOAT_EQ(pCrew->m_vFallVelocity.y, 5.0f);
  EXPECT_FLOAT_EQ(pCrew->m_vFallVelocity.x, 10.0f);
  // With no drag just gravity acts, at 10 per second squared: vertical speed goes 5, 4, 1.5, 1.0
  // over the three steps while x stays 10. Uneven steps show that the change scales with dt.
  for (float dt : {0.1f, 0.25f, 0.05f}) {
    const float fBefore = pCrew->m_vFallVelocity.y;
    pCrew->UpdateLogic(dt, 0);
    EXPECT_FLOAT_EQ(pCrew->m_vFallVelocity.y, fBefore - 10.0f * dt);
    EXPECT_FLOAT_EQ(pCrew->m_vFallVelocity.x, 10.0f);
  }
  // The drag is read on each step, so changing it in mid-fall acts at once. Both components use
  // the velocity from before the step, hence the copy: x goes from 10 to 9.5 and y from 1.0 to 1 -
  // (0.5 + 10) * 0.1 = -0.05.
  pParam->m_fBailoutDrag = 0.5f;
  const Vector4 v = pCrew->m_vFallVelocity;
  pCrew->UpdateLogic(0.1f, 0);
  EXPECT_FLOAT_EQ(pCrew->m_vFallVelocity.x, v.x - v.x * 0.5f * 0.1f);
  EXPECT_FLOAT_EQ(pCrew->m_vFallVelocity.y, v.y - (v.y * 0.5f + 10.0f) * 0.1f);
  // The parameters are shared with whatever runs next, so the two changed values are put back to
  // zero.
  pParam->m_fBailoutDrag = 0.0f;
  pParam->m_fBailoutEjectionSpeed = 0.0f;
}

TEST_F(ObjKindsTest, ABailoutWithoutASourceStaysWhereItWasMade) {
  auto* pCrew = static_cast<COrv7ObjBailout*>(COrv7Obj_Factory::CreateByUnitKind(15, false));
  pCrew->m_next.m_vPosition = {1.0f, 2.0f, 3.0f, 1.0f};
  manager->RegisterObj(pCrew, kObjIdAnyFree);
  // With no source named, activation does not start the fall, and the later step must leave the
  // position alone instead of applying gravity to it.
  pCrew->Activate();
  EXPECT_FALSE(pCrew->m_bFalling);
  pCrew->UpdateLogic(0.5f, 0);
  EXPECT_FLOAT_EQ(pCrew->m_next.m_vPosition.y, 2.0f);
}

// Placed by nobody, a bail-out takes its source from its unit's first appear step when that step
// places the unit relative to a reference member (position kind 1): that member and the step's
// offset; an absolute first appear step names none.
TEST_F(ObjKindsTest, ABailoutTakesItsSourceFromItsUnitsFirstAppearStep) {
  COrv7ObjBase* pSource = COrv7Obj_Factory::CreateByKey(0);
  pSource->m_nUnitId = 7;
  pSource->m_nMemberIndex = 0;
  pSource->m_current.m_mtxRotation.SetIdentity();
  pSource->m_current.m_vPosition = {100.0f, 500.0f, 0.0f, 1.0f};
  manager->RegisterObj(pSource, kObjIdAnyFree);
  for (const uint8_t uKind : {1, 0}) {
    test::OrderData d;
    d.Add(0, 11, 1);
    // Two appear steps follow each other. In the absolute case the first has kind 0 and the second
    // has kind 1 with an offset of 40, so a search that went on past the first step would put the
    // crew at 540 instead of leaving it at 2.
    for (const uint8_t k : {uKind, uint8_t{1}}) {
      auto& a = d.Add(1, COrv7Unit_OrderBase::kAppear, COrv7Unit_OrderBase::kAppearBytes);
      test::PutF32(a, 8, k == uKind ? 2.0f : 40.0f);
      test::PutU16(a, 62, 7);
      test::PutU16(a, 64, 0);
      a[68] = k;
    }
    d.Build();
    auto* pUnit = new COrv7Unit();
    pUnit->m_nUnitId = 9;
    pUnit->SetOrderData(d.View(), d.Bounds());
    // The crew carries unit number 9 and finds its orders through the unit manager, so the unit
    // has to be added before Activate. The source belongs to unit 7, which just the appear step
    // names.
    COrv7UnitManager::GetInstance().AddUnit(pUnit, 9, true);
    auto* pCrew = static_cast<COrv7ObjBailout*>(COrv7Obj_Factory::CreateByUnitKind(15, false));
    pCrew->m_nUnitId = 9;
    pCrew->m_next.m_vPosition = {1.0f, 2.0f, 3.0f, 1.0f};
    manager->RegisterObj(pCrew, kObjIdAnyFree);
    pCrew->Activate();
    EXPECT_EQ(pCrew->m_bFalling != 0, uKind == 1) << int{uKind};
    EXPECT_FLOAT_EQ(pCrew->m_next.m_vPosition.y, uKind == 1 ? 502.0f : 2.0f) << int{uKind};
    // Removing the unit frees number 9 for the second pass.
    COrv7UnitManager::GetInstance().Clear();
  }
}

TEST_F(ObjKindsTest, AContainerWithoutItsPathNodeIsDeactivatedAtOnce) {
  auto* pBox = static_cast<COrv7ObjAsmContainer*>(COrv7Obj_Factory::CreateByUnitKind(13, false));
  ASSERT_EQ(pBox->GetKind(), kObjKindAsmContainer);
  manager->RegisterObj(pBox, kObjIdAnyFree);
  // No path 41 exists, so Activate cannot resolve a node and ends with the activated state off.
  pBox->SetPathNode(41, 0);
  pBox->Activate();
  EXPECT_FALSE(pBox->HasState(COrv7ObjBase::kActivated));

  COrv7AsmPath path;
  path.m_entries.resize(2);
  path.m_entries[1].uFlags = 0x40;
  path.m_entries[1].keys.push_back({5.0f, 6.0f, 7.0f, 1.0f});
  pBox->m_pAsmPath = &path;
  // A path number of -1 leaves the directly assigned path in use, and index 1 picks its second
  // entry. Activate copies that entry's flags and takes its first key as the position.
  pBox->SetPathNode(-1, 1);
  pBox->m_nSide = 3;
  pBox->Activate();
  EXPECT_TRUE(pBox->HasState(COrv7ObjBase::kActivated));
  EXPECT_EQ(pBox->m_uNodeFlags, 0x40u);
  EXPECT_FLOAT_EQ(pBox->GetPosition().x, 5.0f);
  // On the player's side it keeps none of its active bits.
  manager->m_hold.m_nPlayerSide = 3;
  pBox->Activate();
  EXPECT_FALSE(pBox->HasState(COrv7ObjBase::kActive));
  // The path has two entries, so index 2 is one past the end and activation is refused as it is
  // for a missing path.
  pBox->SetPathNode(-1, 2);
  pBox->Deactivate();
  pBox->Activate();
  EXPECT_FALSE(pBox->HasState(COrv7ObjBase::kActivated));
}

TEST_F(ObjKindsTest, VersusClassesOneAndFiveNeverTargetAContainer) {
  // All four combinations of the two flag bits are tried, so no node flag can make these classes
  // targets under the versus rules, which the last argument selects.
  for (int32_t nClass : {1, 5, 0})
    for (uint32_t uFlags : {0u, 0x20u, 0x40u, 0x60u})
      EXPECT_FALSE(COrv7ObjAsmContainer::ApplyTargetRule(true, nClass, uFlags, true)) << nClass << " " << uFlags;
  EXPECT_TRUE(COrv7ObjAsmContainer::ApplyTargetRule(true, 2, 0x0, true));
  // Under versus rules bit 0x20 works in opposite directions: class 4 needs it, while class 3 is
  // refused with it.
  EXPECT_FALSE(COrv7ObjAsmContainer::ApplyTargetRule(true, 3, 0x20, true));
  EXPECT_TRUE(COrv7ObjAsmContainer::ApplyTargetRule(true, 4, 0x20, true));
  EXPECT_FALSE(COrv7ObjAsmContainer::ApplyTargetRule(true, 4, 0x0, true));
  // Mission rules.
  EXPECT_TRUE(COrv7ObjAsmContainer::ApplyTargetRule(true, 2, 0x0, false));
  // Under mission rules it is 0x40 that decides: it shuts out class 2 and admits class 4.
  EXPECT_FALSE(COrv7ObjAsmContainer::ApplyTargetRule(true, 2, 0x40, false));
  EXPECT_TRUE(COrv7ObjAsmContainer::ApplyTargetRule(true, 4, 0x40, false));
  EXPECT_FALSE(COrv7ObjAsmContainer::ApplyTargetRule(true, 1, 0x0, false));
  // The first argument is the answer reached so far, and the rule can withhold a target but not
  // grant one: false stays false even for class 2 without flags.
  EXPECT_FALSE(COrv7ObjAsmContainer::ApplyTargetRule(false, 2, 0x0, false));
}

TEST_F(ObjKindsTest, MapObjectsTakeTheirPlacementAndInformation) {
  // Type 0 has no record under key 12, so the 500 is not used and hit points stay at 1. A stored
  // -1 also keeps 1 but sets status bit 0x2, and 250 is taken as it is.
  struct Case {
    int32_t nTypeId;
    bool bDelayed;
    int32_t nHp;
    float fHp;
    bool bStatus2;
  } cases[] = {{0, true, 500, 1.0f, false}, {12, true, -1, 1.0f, true}, {12, true, 250, 250.0f, false}};
  SetInfo(12, 0, 0.0f);
  for (const Case& c : cases) {
    SetInfo(12, c.nHp, 3.0f);
    auto* pObj = static_cast<COrv7ObjMapobj*>(COrv7Obj_Factory::CreateByUnitKind(2, false));
    ASSERT_NE(pObj, nullptr);
    EXPECT_EQ(pObj->GetKind(), kObjKindGround);
    EXPECT_EQ(pObj->GetCategory(), 11);
    pObj->m_nTypeId = c.nTypeId;
    pObj->m_attribute.m_uFlags |= COrv7ObjMapobj::kDelayedActivation;
    pObj->m_placement.m_mtxRotation.SetIdentity();
    pObj->m_placement.m_vPosition = {40.0f, 5.0f, -60.0f, 1.0f};
    pObj->BindComponents();
    // Binding leaves the starting value of 1; the table's hit points come in during Activate.
    EXPECT_FLOAT_EQ(pObj->m_life.m_fHitPoints, 1.0f);
    manager->RegisterObj(pObj, kObjIdAnyFree);
    pObj->Activate();
    EXPECT_FLOAT_EQ(pObj->m_life.m_fHitPoints, c.fHp) << c.nTypeId << " " << c.nHp;
    EXPECT_EQ((pObj->m_attribute.m_uStatus & 0x2u) != 0, c.bStatus2);
    EXPECT_FLOAT_EQ(pObj->GetPosition().x, 40.0f);
    EXPECT_FLOAT_EQ(pObj->GetPosition().z, -60.0f);
    // The flag follows the type number and not the hit points: both type 12 cases have it,
    // including the one with -1.
    EXPECT_EQ((pObj->m_attribute.m_uFlags & 0x8000000u) != 0, c.nTypeId != 0);
  }
  // Without delayed activation it stays where it stands.
  auto* pObj = static_cast<COrv7ObjMapobj*>(COrv7Obj_Factory::CreateByUnitKind(2, false));
  pObj->m_current.m_vPosition = {1.0f, 2.0f, 3.0f, 1.0f};
  pObj->m_next = pObj->m_current;
  pObj->m_placement.m_vPosition = {40.0f, 5.0f, -60.0f, 1.0f};
  manager->RegisterObj(pObj, kObjIdAnyFree);
  pObj->Activate();
  EXPECT_FLOAT_EQ(pObj->GetPosition().x, 1.0f);
}

// Builds an item as an 8-byte header, count then flags with bit 0 choosing the long form, followed
// by the records. The count is passed apart from the records so that a test can claim more than
// the item holds. Each inner vector must have four floats: x, y, z and the yaw in degrees.
std::vector<uint8_t> PlacedList(bool bLong, const std::vector<std::vector<float>>& recs, uint32_t uCount) {
  const size_t uRecord = bLong ? SPlacedObjectList::kLongRecord : SPlacedObjectList::kShortRecord;
  std::vector<uint8_t> out(8 + uRecord * recs.size(), 0);
  const uint32_t uFlags = bLong ? 1u : 0u;
  std::memcpy(&out[0], &uCount, 4);
  std::memcpy(&out[4], &uFlags, 4);
  for (size_t i = 0; i < recs.size(); ++i) {
    uint8_t* p = &out[8 + i * uRecord];
    const uint32_t uModel = 100 + static_cast<uint32_t>(i), uType = 77, uName = 0xABC0u + static_cast<uint32_t>(i);
    const int32_t nWord = 9;
    std::memcpy(p, &uModel, 4);
    std::memcpy(p + 4, &uType, 4);
    std::memcpy(p + 8, recs[i].data(), 12);
    std::memcpy(p + 20, &nWord, 4);
    std::memcpy(p + 24, &recs[i][3], 4);
    // Just the long form carries a name key, at byte 32; objects from the short form are expected
    // to have name key 0.
    if (bLong) std::memcpy(p + 32, &uName, 4);
  }
  return out;
}

TEST_F(ObjKindsTest, PlacedObjectsComeFromBothRecordForms) {
  SetInfo(12, 0, 0.0f);
  // Type key 77 maps to object-information key 12.
  std::vector<uint8_t> keys(12 + 8, 0);
  const int32_t n = 1, k = 77, v = 12;
  std::memcpy(&keys[8], &n, 4);
  std::memcpy(&keys[12], &k, 4);
  std::memcpy(&keys[16], &v, 4);
  const CKeyedTableText typeKeys(keys.data(), keys.size());
  for (bool bLong : {false, true}) {
    // Emptying the manager first lets the two new objects take slots 0 and 1 again, where they are
    // looked up below.
    manager->Clear(false);
    const auto item = PlacedList(bLong, {{1.0f, 2.0f, 3.0f, 90.0f}, {4.0f, 5.0f, 6.0f, 0.0f}}, 2);
    EXPECT_EQ(CreatePlacedObjects(item.data(), item.size(), &typeKeys, false), 2);
    auto* a = dynamic_cast<COrv7ObjMapobj*>(manager->GetObj(0));
    auto* b = dynamic_cast<COrv7ObjMapobj*>(manager->GetObj(1));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->m_nTypeId, 12);
    EXPECT_EQ(a->m_attribute.m_auExtra[0], 9u);
    EXPECT_EQ(a->m_attribute.m_uNameKey, bLong ? 0xABC0u : 0u);
    // Comparing the masked value with the whole mask demands all three bits, while other flags may
    // be set freely.
    EXPECT_EQ(a->m_attribute.m_uFlags & 0x10000300u, 0x10000300u);
    EXPECT_EQ(a->m_attribute.m_nDrawClass, 0);
    EXPECT_EQ(a->m_model.m_nMode, 1);
    EXPECT_FLOAT_EQ(b->m_placement.m_vPosition.z, 6.0f);
    // Yaw 90: forward (1, 0, 0), right (0, 0, -1), and right x up = forward (no mirror).
    const zylib::Matrix34& r = a->m_placement.m_mtxRotation;
    EXPECT_NEAR(r.row[2].x, 1.0f, 1e-6f);
    EXPECT_NEAR(r.row[0].z, -1.0f, 1e-6f);
    // Checked with these rows, up being (0, 1, 0): -1 * (0 * 0 - 1 * 1) = 1. A mirrored matrix
    // would give -1 even if the two entries tested above were right.
    const float fDet = r.row[0].x * (r.row[1].y * r.row[2].z - r.row[1].z * r.row[2].y) -
                       r.row[0].y * (r.row[1].x * r.row[2].z - r.row[1].z * r.row[2].x) +
                       r.row[0].z * (r.row[1].x * r.row[2].y - r.row[1].y * r.row[2].x);
    EXPECT_NEAR(fDet, 1.0f, 1e-5f);
  }
  // Counts beyond the item, and short items, read only what lies inside.
  manager->Clear(false);
  auto item = PlacedList(true, {{1.0f, 2.0f, 3.0f, 0.0f}}, 1000);
  // The header claims 1000 records but one fits, so one object is made; without type keys its type
  // number is 0.
  EXPECT_EQ(CreatePlacedObjects(item.data(), item.size(), nullptr, false), 1);
  EXPECT_EQ(manager->GetObj(0)->m_nTypeId, 0);
  // One byte short, the record is no longer whole and is skipped rather than read in part. Seven
  // bytes do not even hold the header.
  EXPECT_EQ(CreatePlacedObjects(item.data(), item.size() - 1, nullptr, false), 0);
  EXPECT_EQ(CreatePlacedObjects(item.data(), 7, nullptr, false), 0);
  EXPECT_EQ(CreatePlacedObjects(nullptr, 100, nullptr, false), 0);
}

TEST_F(ObjKindsTest, TheFactoryReadsTheObjectInformation) {
  SetInfo(12, 0, 0.0f);
  // These bytes go into the record after SetTable has been called, so the lookups succeed because
  // the table is read in place. They are little-endian: class 3 at record offset 8 and value 0x2A,
  // or 42, at 12.
  std::memcpy(&m_info[12 + 8], "\x03\x00\x00\x00", 4);
  std::memcpy(&m_info[12 + 12], "\x2A\x00\x00\x00", 4);
  COrv7ObjBase* pObj = COrv7Obj_Factory::CreateByKey(0);
  pObj->m_nTypeId = 12;
  EXPECT_EQ(COrv7Obj_Factory::GetAircraftClass(pObj), 3);
  EXPECT_EQ(COrv7Obj_Factory::GetObjInfoValue(pObj), 42);
  pObj->m_nTypeId = 0xFFFF;
  EXPECT_EQ(COrv7Obj_Factory::GetAircraftClass(pObj), 0);
  EXPECT_EQ(COrv7Obj_Factory::GetObjInfoValue(pObj), 0);
  // Key 13 is not in the one-record table and answers 0, as the 0xFFFF type does.
  pObj->m_nTypeId = 13;
  EXPECT_EQ(COrv7Obj_Factory::GetObjInfoValue(pObj), 0);
  COrv7Obj_Factory::DestroyObj(pObj);
}

TEST_F(ObjKindsTest, AUnitMemberTakesItsLeaderAsParentOnlyOnceRegistered) {
  auto Member = [](int32_t nMember) {
    COrv7ObjBase* p = COrv7Obj_Factory::CreateByUnitKind(3, false);
    p->m_nUnitId = 5;
    p->m_nMemberIndex = nMember;
    return p;
  };
  COrv7ObjBase* pLeader = Member(0);
  ASSERT_EQ(COrv7Obj_Factory::RegisterUnitMember(pLeader, 10, 0xFFFF), 10);
  EXPECT_EQ(pLeader->m_pParent, nullptr);
  COrv7ObjBase* pWing = Member(1);
  // The third argument is the leader's member number within the same unit, so member 0 of unit 5
  // is found and becomes the parent.
  ASSERT_EQ(COrv7Obj_Factory::RegisterUnitMember(pWing, 11, 0), 11);
  EXPECT_EQ(pWing->m_pParent, pLeader);
  // A refused registration (slot taken) looks up nothing.
  COrv7ObjBase* pLate = Member(2);
  // Slot 11 is held by the wing, so the call returns -1 and the manager does not take the object;
  // the test must destroy it itself.
  EXPECT_EQ(COrv7Obj_Factory::RegisterUnitMember(pLate, 11, 0), -1);
  EXPECT_EQ(pLate->m_pParent, nullptr);
  COrv7Obj_Factory::DestroyObj(pLate);
  // A leader that is not registered gives no parent; a member is never its own parent.
  COrv7ObjBase* pAlone = Member(3);
  ASSERT_GE(COrv7Obj_Factory::RegisterUnitMember(pAlone, kObjIdAnyFree, 7), 0);
  EXPECT_EQ(pAlone->m_pParent, nullptr);
  COrv7ObjBase* pSelf = Member(4);
  // By the time the parent is looked up the member is registered under number 4, so the search
  // could find the member itself; that match has to be rejected.
  ASSERT_GE(COrv7Obj_Factory::RegisterUnitMember(pSelf, kObjIdAnyFree, 4), 0);
  EXPECT_EQ(pSelf->m_pParent, nullptr);
}

TEST_F(ObjKindsTest, ObjectsAreFoundByNameInManagerZero) {
  // The lookup goes to manager 0 and not to the current manager, which is the fixture's. TearDown
  // empties just the fixture's manager, so this one is cleared by hand.
  COrv7ObjManager* pZero = GetObjManager(0);
  COrv7ObjBase* pObj = COrv7Obj_Factory::CreateByKey(0);
  pObj->m_attribute.m_uNameKey = 0x1234u;
  ASSERT_GE(pZero->RegisterObj(pObj, kObjIdAnyFree), 0);
  EXPECT_EQ(COrv7Obj_Factory::FindObjByNameHash(0x1234u), pObj);
  EXPECT_EQ(COrv7Obj_Factory::FindObjByNameHash(0x1235u), nullptr);
  pZero->Clear(false);
}

TEST_F(ObjKindsTest, CutsceneListsMakeTheirObjectsAndRefuseUnknownTypes) {
  COrv7ObjManager* pZero = GetObjManager(0);
  COrv7ObjManager* pCut = GetObjManager(1);
  COrv7ObjBase* pNamed = COrv7Obj_Factory::CreateByKey(0);
  pNamed->m_attribute.m_uNameKey = 0x5150u;
  ASSERT_GE(pZero->RegisterObj(pNamed, 4), 0);
  COrv7ObjBase* pCarried = COrv7Obj_Factory::CreateByKey(0);
  // This object is not in the list; flag 0x200 alone makes the build carry it into the cut-scene
  // manager, after the listed ones.
  pCarried->m_attribute.m_uFlags |= 0x200u;
  ASSERT_GE(pZero->RegisterObj(pCarried, 5), 0);

  auto Entry = [](std::vector<uint8_t>* p, int32_t nType, int32_t nObjType, uint16_t uId, uint32_t uName) {
    const size_t at = p->size();
    // Each entry is 16 bytes: type at 0, object type at 4, id at 10 and name key at 12, with bytes
    // 8 and 9 left zero. The list's first four bytes hold the count, filled in once the vector has
    // stopped growing.
    p->resize(at + 16, 0);
    std::memcpy(&(*p)[at], &nType, 4);
    std::memcpy(&(*p)[at + 4], &nObjType, 4);
    std::memcpy(&(*p)[at + 10], &uId, 2);
    std::memcpy(&(*p)[at + 12], &uName, 4);
  };
  std::vector<uint8_t> list(4, 0);
  Entry(&list, 2, 0, 0, 0x5150u);   // the named mission object
  Entry(&list, 0, 0, 12, 0);        // an NPC aircraft
  Entry(&list, 1, 2, 13, 0x77u);    // a cut-scene object
  Entry(&list, 1, 3, 14, 0);        // unknown object type
  const uint32_t uCount = 4;
  std::memcpy(list.data(), &uCount, 4);

  // The result counts refused entries, here the one of unknown type, and not the objects made.
  EXPECT_EQ(COrv7Obj_Factory::BuildCutsceneObjects(pCut, list.data(), list.size(), 1, 0x4000000u), 1);
  std::vector<COrv7ObjBase*> made;
  for (int32_t i = 0; i < COrv7ObjManager::kSlots; ++i)
    if (COrv7ObjBase* p = pCut->GetObj(i)) made.push_back(p);
  ASSERT_EQ(made.size(), 4u);
  // The named entry shares the mission object itself instead of making a copy, and marks it with
  // flag 0x800000.
  EXPECT_EQ(made[0], pNamed);
  EXPECT_EQ(made[1]->GetKind(), kObjKindAircraftNpc2);
  EXPECT_EQ(made[2]->GetKind(), kObjKindRtdRigid);
  EXPECT_EQ(made[2]->m_attribute.m_uNameKey, 0x77u);
  EXPECT_EQ(made[3], pCarried);
  EXPECT_NE(pNamed->m_attribute.m_uFlags & 0x800000u, 0u);

  // A count past the block reads only what lies inside it; a null list does nothing.
  const uint32_t uMany = 1000;
  std::memcpy(list.data(), &uMany, 4);
  // Dropping the last 16 bytes cuts off the unknown entry, so nothing is refused and the result is
  // 0.
  EXPECT_EQ(COrv7Obj_Factory::BuildCutsceneObjects(pCut, list.data(), list.size() - 16, 1, 0), 0);
  EXPECT_EQ(COrv7Obj_Factory::BuildCutsceneObjects(pCut, nullptr, 0, 1, 0), 0);
  // The named and carried objects sit in both managers, so the cut-scene manager lets go of them
  // before manager 0 is cleared.
  pCut->Clear(false);
  pZero->Clear(false);
}

// Counts the two motion calls, so the tests can see how often control was taken and given back.
struct MotionCounter : COrv7ObjBase {
  void ReturnToIdleMotion() override { ++nIdle; }
  void EnterActionMotion() override { ++nAction; }
  int32_t nIdle = 0, nAction = 0;
};

TEST_F(ObjKindsTest, TheCinemaGivesBackOnceAndFadesTheEffectsItsInputsStarted) {
  MotionCounter obj;
  obj.m_current.m_vPosition = {1.0f, 2.0f, 3.0f, 1.0f};
  COrv7Obj_Cinema cinema(&obj);
  cinema.m_bFollow = 1;
  cinema.ResetCinemaState();
  EXPECT_EQ(obj.nAction, 0) << "nothing was taken";
  EXPECT_EQ(cinema.m_bFollow, 0);
  cinema.BeginCinema();
  EXPECT_EQ(cinema.m_bControl, 1);
  obj.m_current.m_vPosition = {7.0f, 8.0f, 9.0f, 1.0f};
  // The first reset restores the position saved by BeginCinema, 1 instead of 7, and enters the
  // action motion; the second finds nothing taken and must not repeat either.
  cinema.ResetCinemaState();
  cinema.ResetCinemaState();
  EXPECT_EQ(obj.nAction, 1) << "given back once";
  EXPECT_FLOAT_EQ(obj.GetPosition().x, 1.0f);
  for (float& f : obj.m_effect.m_afPart) f = 1.0f;
  cinema.ReleaseEffects();
  for (float f : obj.m_effect.m_afPart) EXPECT_EQ(f, 0.0f);
  COrv7Obj_Cinema none(nullptr);
  none.ReleaseEffects();
  none.ResetCinemaState();
}

TEST_F(ObjKindsTest, TheCinemaPutsTransformAndFlagsBack) {
  MotionCounter obj;
  obj.m_current.m_mtxRotation.SetIdentity();
  obj.m_current.m_vPosition = {1.0f, 2.0f, 3.0f, 1.0f};
  obj.m_attribute.m_uFlags = 0x200u | 0x1u;
  COrv7Obj_Cinema cinema(&obj);
  EXPECT_FLOAT_EQ(cinema.m_saved.m_vPosition.w, 1.0f);
  cinema.BeginCinema();
  // Beginning removes 0x200 and adds 0x8, leaving unrelated bits such as 0x1 alone.
  EXPECT_EQ(obj.m_attribute.m_uFlags, 0x8u | 0x1u);
  EXPECT_EQ(obj.nIdle, 1);
  // A second begin overwrites what the first saved.
  obj.m_current.m_vPosition = {7.0f, 8.0f, 9.0f, 1.0f};
  // Begin and end do not nest: the second begin saves flags 0x9 and x = 7, so the single end
  // returns to those values and the original 0x201 and x = 1 are gone.
  cinema.BeginCinema();
  EXPECT_EQ(cinema.m_uSavedFlags, 0x8u | 0x1u);
  EXPECT_FLOAT_EQ(cinema.m_saved.m_vPosition.x, 7.0f);
  obj.m_attribute.m_uFlags = 0x400u;
  obj.m_current.m_vPosition = {50.0f, 50.0f, 50.0f, 1.0f};
  cinema.EndCinema();
  EXPECT_EQ(obj.m_attribute.m_uFlags, 0x8u | 0x1u);
  EXPECT_FLOAT_EQ(obj.GetPosition().x, 7.0f);
  EXPECT_EQ(obj.nAction, 1);
  float af[3] = {};
  COrv7Obj_Cinema::CopyPosition(af, obj.m_current);
  EXPECT_FLOAT_EQ(af[2], 9.0f);
  COrv7Obj_Cinema::CopyPosition(nullptr, obj.m_current);
}

TEST(MemberResourceGroupTest, MinusOneIsTheLocalMemberAndSixteenGivesThirtyTwo) {
  // Members 0 to 15 map to 32 plus their number, and -1 stands for the second argument: 32 + 5 =
  // 37. With both at -1 the result falls back to 32.
  EXPECT_EQ(GetMemberResourceGroup(-1, 5), 37);
  EXPECT_EQ(GetMemberResourceGroup(0, 5), 32);
  EXPECT_EQ(GetMemberResourceGroup(15, 5), 47);
  EXPECT_EQ(GetMemberResourceGroup(16, 5), 32);
  EXPECT_EQ(GetMemberResourceGroup(-1, -1), 32);
}

TEST_F(ObjKindsTest, TheBulletClosesInAlongThePlayersLineToItsObject) {
  COrv7ObjBullet::STuning& t = COrv7ObjBullet::Tuning();
  // The tuning is one shared object held by reference, so a copy is kept and written back at the
  // end.
  const COrv7ObjBullet::STuning saved = t;
  t = {2.0f, 100.0f, 10.0f};
  auto* pBullet = static_cast<COrv7ObjBullet*>(COrv7Obj_Factory::CreateByUnitKind(18, false));
  ASSERT_EQ(pBullet->GetKind(), kObjKindBullet);
  pBullet->m_next.m_vPosition = {5.0f, 5.0f, 5.0f, 1.0f};
  pBullet->BindComponents();  // nothing named yet
  EXPECT_EQ(pBullet->m_pFollowed, nullptr);
  pBullet->UpdateLogic(0.5f, 0);
  EXPECT_FLOAT_EQ(pBullet->m_next.m_vPosition.x, 5.0f);

  COrv7ObjBase* pTarget = COrv7Obj_Factory::CreateByKey(0);
  // The followed object is found by the checksum of its name, so it must be registered with that
  // key before binding is tried again.
  pTarget->m_attribute.m_uNameKey = CalcCrc32(COrv7ObjBullet::kFollowedName);
  pTarget->m_current.m_vPosition = {0.0f, 0.0f, 1000.0f, 1.0f};
  manager->RegisterObj(pTarget, kObjIdAnyFree);
  pBullet->BindComponents();
  ASSERT_EQ(pBullet->m_pFollowed, pTarget);
  pBullet->Activate();
  // The bullet does not move, but this half second still counts: together with the next step it
  // makes the elapsed 1, so z is 1000 - (100 * 0.5 + 10) = 940.
  pBullet->UpdateLogic(0.5f, 0);  // no player: stays
  EXPECT_FLOAT_EQ(pBullet->m_next.m_vPosition.x, 5.0f);
  MakePlayer({0.0f, 0.0f, 0.0f, 1.0f});
  pBullet->UpdateLogic(0.5f, 0);  // elapsed 1 of 2: 50 + 10 before the object
  EXPECT_FLOAT_EQ(pBullet->m_next.m_vPosition.z, 940.0f);
  EXPECT_FLOAT_EQ(pBullet->m_vDirection.z, 1.0f);
  COrv7Obj_Factory::DestroyObj(pBullet);
  t = saved;
}

}  // namespace
