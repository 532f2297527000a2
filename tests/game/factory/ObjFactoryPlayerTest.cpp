// The factory's player classes, gunner seat and gunner pair with the flight library's classes
// installed.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "core/NameHash.h"
#include "engine/model/ModelPackages.h"
#include "fakes/ActorPackagesFake.h"
#include "game/flight/ObjDfm.h"
#include "game/object/UnitAircraftMaker.h"
#include "game/mission/FlightMissionControl.h"
#include "game/mission/PlayMode.h"
#include "game/resource/PlayerSwitchManager.h"
#include "game/object/info/AircraftInformation.h"
#include "game/factory/ObjFactory.h"
#include "game/object/core/ObjComponents.h"
#include "game/object/ObjGunner.h"
#include "game/object/core/ObjManager.h"
#include "game/object/ObjPlayerGunnerHeli.h"
#include "game/unit/UnitAircraftObject.h"
#include "game/unit/UnitKinds.h"
#include "game/unit/UnitManager.h"
#include "save/Property.h"

using namespace ORV;

namespace {

// Each test gets a fresh manager, but the play mode, the current manager and the aircraft
// information are process-wide, so SetUp sets them and TearDown takes back the pointers to
// anything the fixture owns.
class ObjFactoryPlayerTest : public ::testing::Test {
protected:
  void SetUp() override {
    COrv7PlayMode::Set(true, true, false);  // offline, whatever another test left
    InstallFlightObjClasses();
    SetCurrentObjManager(manager.get());
  }
  void TearDown() override {
    // The player is unset before the objects go, and the manager stays the current one until Clear
    // has finished. The information instance is reset last because m_pInfo dies with the fixture
    // right after this method.
    manager->SetPlayer(nullptr);
    manager->Clear(false);
    SetCurrentObjManager(nullptr);
    COrv7AircraftInformation::SetInstance(nullptr);
  }
  // Makes the player's aircraft one of the category.
  void SetPlayerCategory(int32_t nCategory) {
    // The record carries the player's own aircraft id, so a lookup by that id finds this category;
    // the rest stays zero. It can be called again within a test to change the category.
    SAircraftInfoRecord r{};
    r.nAircraftId = COrv7Property::GetPlayerAircraftId();
    r.anParam[0] = nCategory;
    // The block is counted in 4-byte words: a 16-byte header, with the record count in word 2, and
    // the single record from word 4 on. The division is exact as long as the record's size is a
    // multiple of four.
    m_block.assign((16 + sizeof(r)) / 4, 0u);
    const int32_t n = 1;
    std::memcpy(&m_block[2], &n, 4);
    std::memcpy(&m_block[4], &r, sizeof(r));
    // On a repeated call this assignment destroys the previous object while it is still the
    // installed instance, so SetInstance has to follow before anything looks up an aircraft.
    // m_block is declared ahead of m_pInfo and so outlives it.
    m_pInfo = std::make_unique<COrv7AircraftInformation>(m_block.data(), m_block.size() * 4);
    COrv7AircraftInformation::SetInstance(m_pInfo.get());
  }
  int32_t CountObjects() const {
    int32_t n = 0;
    // Counts the occupied slots among the first 2048; an object the factory made but nobody
    // registered does not show up here.
    for (int32_t i = 0; i < 2048; ++i) n += manager->GetObj(i) != nullptr;
    return n;
  }

  std::unique_ptr<COrv7ObjManager> manager = std::make_unique<COrv7ObjManager>();
  std::vector<uint32_t> m_block;
  std::unique_ptr<COrv7AircraftInformation> m_pInfo;
};

TEST_F(ObjFactoryPlayerTest, ThePlayerClassFollowsTheAircraftCategory) {
  const struct {
    int32_t nCategory, nKind;
  } rows[] = {{0, kObjKindPlayerPlane}, {1, kObjKindPlayerPlane}, {3, kObjKindPlayerHeli},
              {4, kObjKindPlayerGunner}, {6, kObjKindGunshipGunner}};
  // Categories 0 and 1 share the plane class, while 3, 4 and 6 each have their own. Every row
  // destroys its object before the next category is set.
  for (const auto& r : rows) {
    SetPlayerCategory(r.nCategory);
    COrv7ObjBase* pObj = MakeFlightUnitAircraft(0, kUnitAircraftLocalPlayer);
    ASSERT_NE(pObj, nullptr) << r.nCategory;
    EXPECT_EQ(pObj->GetKind(), r.nKind) << r.nCategory;
    EXPECT_TRUE(COrv7Obj_Factory::Owns(pObj));
    // The objects must start on a 16-byte boundary, whichever class was made.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(pObj) % 16u, 0u);
    EXPECT_EQ(COrv7Obj_Factory::DestroyObj(pObj), 1);
    // The object is gone by now, so Owns has to answer from the address alone and must not read
    // through the pointer.
    EXPECT_FALSE(COrv7Obj_Factory::Owns(pObj));
  }
  // Category 6 is still set and has just produced a local player, so the null comes from the
  // requested unit kind and not from the aircraft information.
  EXPECT_EQ(MakeFlightUnitAircraft(0, kUnitAircraftOtherPlayer), nullptr);
}

TEST_F(ObjFactoryPlayerTest, PlayerPlaneObjectIsAHelicopterOnlyForCategoryThree) {
  SetPlayerCategory(3);
  COrv7ObjBase* pHeli = COrv7Obj_Factory::CreatePlayerPlaneObj(0);
  ASSERT_NE(pHeli, nullptr);
  EXPECT_EQ(pHeli->GetKind(), kObjKindPlayerHeli);
  // Category 4 gives the gunner class through MakeFlightUnitAircraft, but CreatePlayerPlaneObj
  // knows only helicopter or plane and falls back to the plane.
  SetPlayerCategory(4);
  COrv7ObjBase* pPlane = COrv7Obj_Factory::CreatePlayerPlaneObj(0);
  ASSERT_NE(pPlane, nullptr);
  EXPECT_EQ(pPlane->GetKind(), kObjKindPlayerPlane);
  COrv7Obj_Factory::DestroyObj(pHeli);
  COrv7Obj_Factory::DestroyObj(pPlane);
}

TEST_F(ObjFactoryPlayerTest, TheSeatIsMadeForCategoriesFourAndSixOnly) {
  for (int32_t nCategory : {0, 3, 5}) {
    SetPlayerCategory(nCategory);
    EXPECT_EQ(COrv7Obj_Factory::CreatePlayerSeatObj(), nullptr) << nCategory;
  }
  // A refused seat must leave nothing behind in the manager.
  EXPECT_EQ(CountObjects(), 0);

  // The level is taken before the seat exists, so that the comparison after Clear shows that the
  // manager gives the seat's memory back to the factory's heap.
  const int32_t nBytes = COrv7Obj_Factory::GetHeapBytesInUse();
  SetPlayerCategory(6);
  COrv7ObjBase* pSeat = COrv7Obj_Factory::CreatePlayerSeatObj();
  ASSERT_NE(pSeat, nullptr);
  EXPECT_EQ(pSeat->GetKind(), kObjKindGunshipGunner);
  EXPECT_EQ(pSeat->m_nSide, 1);
  EXPECT_EQ(pSeat->m_nOptionWord, 0);
  EXPECT_EQ(pSeat->m_attribute.m_uNameKey, CalcCrc32("PLAYER"));
  // The type id is the base number derived from the player's aircraft id, not the full id.
  EXPECT_EQ(pSeat->GetTypeId(),
            COrv7AircraftInformation::GetBaseNumber(static_cast<uint32_t>(COrv7Property::GetPlayerAircraftId())));
  EXPECT_NE(pSeat->m_pScriptControl, nullptr);
  // The seat registers itself as part of being made; the caller has no slot to choose.
  EXPECT_EQ(manager->GetObj(pSeat->m_nObjId), pSeat);
  // pSeat dangles from here until it is assigned again below.
  manager->Clear(false);
  EXPECT_EQ(COrv7Obj_Factory::GetHeapBytesInUse(), nBytes);

  SetPlayerCategory(4);
  // This second seat is not destroyed by the test; Clear in TearDown frees it through the manager.
  pSeat = COrv7Obj_Factory::CreatePlayerSeatObj();
  ASSERT_NE(pSeat, nullptr);
  EXPECT_EQ(pSeat->GetKind(), kObjKindPlayerGunner);
}

TEST_F(ObjFactoryPlayerTest, TheGunnerPairSitsOnTheDoorGunnerSeat) {
  SetPlayerCategory(6);
  // Category 6 has a seat but no gunner pair. The refusal comes before any object is registered,
  // as the count of 0 shows.
  EXPECT_FALSE(COrv7Obj_Factory::CreateGunnerPair());
  EXPECT_EQ(CountObjects(), 0);

  SetPlayerCategory(4);
  // The cast relies on category 4 giving the door gunner class; with category 6 the seat would be
  // of another kind.
  auto* pSeat = static_cast<COrv7ObjPlayerGunnerHeli*>(COrv7Obj_Factory::CreatePlayerSeatObj());
  ASSERT_NE(pSeat, nullptr);
  // CreateGunnerPair takes no seat argument, so the seat is made the manager's player first, and
  // the pair then turns up on it.
  manager->SetPlayer(pSeat);
  ASSERT_TRUE(COrv7Obj_Factory::CreateGunnerPair());
  // The seat, the figure and the gun make three.
  EXPECT_EQ(CountObjects(), 3);
  COrv7ObjGunner* pFigure = pSeat->m_pFigure;
  COrv7ObjGunnerGun* pGun = pSeat->m_pGun;
  ASSERT_TRUE(pFigure && pGun);
  EXPECT_EQ(pFigure->GetKind(), kObjKindGunner);
  EXPECT_EQ(pGun->GetKind(), kObjKindGunnerGun);
  // The links run both ways: the seat holds the figure and the gun, the figure has the seat as
  // parent and holds the gun. Code that frees one of them has to mind the pointers in the others.
  EXPECT_EQ(pFigure->m_pParent, pSeat);
  EXPECT_EQ(pFigure->m_pGun, pGun);
  EXPECT_EQ(pFigure->m_attribute.m_uNameKey, CalcCrc32("cg_020a"));
  EXPECT_EQ(pGun->m_attribute.m_uNameKey, CalcCrc32("ig_502a_s1"));
  EXPECT_EQ(pFigure->m_nSide, 1);
  EXPECT_EQ(manager->GetObj(pGun->m_nObjId), pGun);
  EXPECT_EQ(manager->GetObj(pFigure->m_nObjId), pFigure);
}

// With packages the seat gets the player's actor and cockpit, the gun and the figure the mission
// actors of model ids 1 and 0; DestroyObj takes them back.
TEST_F(ObjFactoryPlayerTest, TheSeatAndTheGunnerPairGetTheirActors) {
  // Two model sets, each naming nested package 1 (no model in it).
  const std::vector<uint8_t> index = {2, 0, 0, 0, 1, 0, 1, 0, 1, 0, 1, 0};
  // The fifth item is the one with content: item 0 in it is the index data and item 1 the empty
  // package that the index names. The empty packages around it only keep the positions.
  LoadedPackage mission(PackageItem({PackageItem({}), PackageItem({}), PackageItem({}), PackageItem({}),
                                     PackageItem({DataItem(index), PackageItem({})}), PackageItem({})}));
  LoadedPackage aircraft(PackageItem({PackageItem({}), PackageItem({})}));
  LoadedPackage cockpit(PackageItem({PackageItem({})}));
  ASSERT_TRUE(mission.Ok() && aircraft.Ok() && cockpit.Ok());
  // The fake and the packages it points to are locals, so the installed pointer must be withdrawn
  // before this test returns.
  CActorPackagesFake packages;
  packages.pMission = mission.Node();
  packages.pAircraft = aircraft.Node();
  packages.pCockpit = cockpit.Node();
  SetActorPackages(&packages);
  SetPlayerCategory(4);
  auto* pSeat = static_cast<COrv7ObjPlayerGunnerHeli*>(COrv7Obj_Factory::CreatePlayerSeatObj());
  ASSERT_NE(pSeat, nullptr);
  EXPECT_NE(pSeat->GetActor(), nullptr);
  // The cockpit goes into the first extra actor, apart from the aircraft's own actor.
  EXPECT_NE(pSeat->m_apExtraActor[0], nullptr);
  manager->SetPlayer(pSeat);
  ASSERT_TRUE(COrv7Obj_Factory::CreateGunnerPair());
  ASSERT_TRUE(pSeat->m_pFigure && pSeat->m_pGun);
  EXPECT_NE(pSeat->m_pFigure->GetActor(), nullptr);
  EXPECT_NE(pSeat->m_pGun->GetActor(), nullptr);
  // Clear runs here and not just in TearDown, because the actors have to be given back while the
  // packages still exist. Only then are the packages withdrawn.
  manager->SetPlayer(nullptr);
  manager->Clear(false);
  SetActorPackages(nullptr);
}

// The player's aircraft from its sets: the class by the category, its actor, and in the manager.
TEST_F(ObjFactoryPlayerTest, ThePlayerAircraftIsMadeFromItsSets) {
  LoadedPackage aircraft(PackageItem({PackageItem({}), PackageItem({})}));
  ASSERT_TRUE(aircraft.Ok());
  const uint32_t uId = static_cast<uint32_t>(COrv7Property::GetPlayerAircraftId());
  for (const auto& r : {std::pair{3, kObjKindPlayerHeli}, std::pair{0, kObjKindPlayerPlane}}) {
    SetPlayerCategory(r.first);
    // Only the aircraft set is given and the last two arguments are null; the object still gets
    // its actor.
    COrv7ObjBase* pObj = COrv7Obj_Factory::CreatePlayerAircraft(0, uId, aircraft.Node(), nullptr, nullptr);
    ASSERT_NE(pObj, nullptr);
    EXPECT_EQ(pObj->GetKind(), r.second);
    EXPECT_NE(pObj->GetActor(), nullptr);
    EXPECT_EQ(pObj->m_nSide, 1);
    EXPECT_EQ(pObj->m_attribute.m_uNameKey, CalcCrc32("PLAYER"));
    EXPECT_EQ(manager->GetObj(pObj->m_nObjId), pObj);
  }
}

// Online, the unit's control flags also tell the object's DFM component of its object.
TEST_F(ObjFactoryPlayerTest, ControlFlagsTellTheDfmComponentOfItsObject) {
  SetPlayerCategory(0);
  COrv7ObjBase* pObj = COrv7Obj_Factory::CreatePlayerPlaneObj(0);
  ASSERT_NE(pObj, nullptr);
  ASSERT_NE(pObj->GetDfm(), nullptr);
  // The owner is cleared first, so that finding pObj there later proves that ApplyUnitControlFlags
  // wrote it and not the creation.
  pObj->GetDfm()->SetOwner(nullptr);
  COrv7UnitPlayer unit;
  COrv7Obj_Factory::ApplyUnitControlFlags(pObj, &unit);
  EXPECT_EQ(pObj->GetDfm()->m_pOwner, nullptr) << "offline nothing is applied";
  // The same call on the same object now has an effect; only the play mode differs.
  COrv7PlayMode::Set(false, true, true);
  COrv7Obj_Factory::ApplyUnitControlFlags(pObj, &unit);
  EXPECT_EQ(pObj->GetDfm()->m_pOwner, pObj);
  COrv7PlayMode::Set(true, true, false);
  COrv7Obj_Factory::DestroyObj(pObj);
}

// The player set up from its unit is named "PLAYER" and keeps a flight component (the attacker
// limit counts on it); without a member record it still binds its category flags.
TEST_F(ObjFactoryPlayerTest, ThePlayerSetUpFromItsUnitHasAFlightComponentAndItsCategoryFlags) {
  SetPlayerCategory(0);
  COrv7ObjBase* pObj = COrv7Obj_Factory::CreatePlayerPlaneObj(0);
  ASSERT_NE(pObj, nullptr);
  // This unit is handed over directly and never entered in the unit manager, and no mission data
  // is installed, which is why the member record below is null.
  COrv7UnitPlayer unit;
  unit.m_nUnitId = 12;
  unit.m_nSide = 1;
  COrv7Obj_Factory::SetupAircraftFromUnit(pObj, &unit, 0);
  ASSERT_NE(pObj->m_pFlight, nullptr);
  EXPECT_EQ(pObj->m_pFlight->m_missionData.m_pMember, nullptr);
  EXPECT_EQ(pObj->m_attribute.m_uNameKey, CalcCrc32("PLAYER"));
  // The category flags are checked only after Setup, which has to cope with the null member
  // record.
  pObj->Setup();
  EXPECT_NE(pObj->m_attribute.m_uFlags & COrv7Obj_Attribute::kAir, 0u);
  EXPECT_NE(pObj->m_attribute.m_uFlags & COrv7Obj_Attribute::kListed, 0u);
  COrv7Obj_Factory::DestroyObj(pObj);
}

// An NPC aircraft that may attack.
class Attacker : public COrv7ObjBase {
public:
  // These are the values the test's target choice works with: side 2 against the player's side 1,
  // the active state, and an engage distance of 1000 that covers the player placed at 500.
  // EnsureFlight provides the component the test then calls through m_pFlight.
  Attacker() {
    m_nKind = kObjKindAircraftNpc2;
    m_nCategory = 4;
    m_nSide = 2;
    m_uState |= kActive;
    EnsureFlight()->m_fEngageDistance = 1000.0f;
  }
  bool HasAttackOrder() override { return true; }
};

// NPC aircraft choose the player of another unit through their flight components: up to the
// mission control's attacker limit, and not while the player's dogfight chases a third object it
// may lock.
TEST_F(ObjFactoryPlayerTest, NpcAircraftChooseThePlayerUpToTheLimitAndNotWhileItChasesAnother) {
  SetPlayerCategory(0);
  COrv7ObjBase* pPlayer = COrv7Obj_Factory::CreatePlayerPlaneObj(0);
  ASSERT_TRUE(pPlayer && pPlayer->GetDfm());
  COrv7UnitPlayer unit;
  unit.m_nUnitId = 12;
  unit.m_nSide = 1;
  unit.m_nMembers = 1;
  // The unit manager gets a pointer to a local unit, so the entry is reset at the end of the test.
  COrv7UnitManager::GetInstance().SetUnit(12, &unit);
  COrv7Obj_Factory::SetupAircraftFromUnit(pPlayer, &unit, 0);
  pPlayer->Setup();
  // Set after Setup, so that nothing Setup does to the flags or the state can take them away
  // again.
  pPlayer->m_attribute.m_uFlags |= COrv7Obj_Attribute::kTargetable;
  pPlayer->m_uState |= COrv7ObjBase::kActive;
  pPlayer->m_current.m_vPosition = {0.0f, 0.0f, 500.0f, 1.0f};
  const int32_t nSlot = manager->RegisterObj(pPlayer, kObjIdAnyFree);
  ASSERT_GE(nSlot, 0);
  // From here on the player can be reached through its unit, with member index 0 leading to the
  // registered object.
  ASSERT_EQ(unit.GetMemberObj(0), pPlayer);
  COrv7FlightMissionControl control;
  control.m_nNpcAttackerLimit = 1;
  COrv7FlightMissionControl::SetCurrent(&control);

  Attacker a, b;
  // With a limit of 1, the first attacker finds a count of 0, takes the player and raises the
  // count to 1; the second finds the limit reached and keeps no target.
  EXPECT_EQ(a.m_pFlight->SelectTarget(), 1);
  EXPECT_EQ(a.GetTarget(), pPlayer);
  EXPECT_EQ(pPlayer->m_pFlight->m_anAttackers[1], 1);
  EXPECT_EQ(b.m_pFlight->SelectTarget(), 0) << "at the limit";
  EXPECT_EQ(b.GetTarget(), nullptr);

  // Below the limit again; the player chases a lockable third aircraft, then this one.
  pPlayer->m_pFlight->m_anAttackers[1] = 0;
  // This object is active, on radar, lockable and targetable, so that it qualifies as something
  // the player's dogfight may lock.
  COrv7ObjBase third;
  third.m_uState |= COrv7ObjBase::kActive | COrv7ObjBase::kOnRadar | COrv7ObjBase::kLockOnAllowed;
  third.m_attribute.m_uFlags |= COrv7Obj_Attribute::kTargetable;
  ASSERT_GE(manager->RegisterObj(&third, kObjIdAnyFree), 0);
  // The second attacker was not listed in the manager so far; it is registered before the chase
  // handle is pointed at it.
  ASSERT_GE(manager->RegisterObj(&b, kObjIdAnyFree), 0);
  COrv7Obj_Dfm* pDfm = pPlayer->GetDfm();
  pDfm->m_uFlags |= COrv7Obj_Dfm::kChase;
  pDfm->m_hChaseTarget.Set(&third);
  // The count is back at 0 and below the limit, so this refusal can come only from the chase.
  EXPECT_EQ(b.m_pFlight->SelectTarget(), 0);
  EXPECT_EQ(b.GetTarget(), nullptr);
  // Now the chased object is the chooser itself, which is no third object, so the choice is
  // allowed.
  pDfm->m_hChaseTarget.Set(&b);
  EXPECT_EQ(b.m_pFlight->SelectTarget(), 1);
  EXPECT_EQ(b.GetTarget(), pPlayer);

  // The handle is emptied before its objects leave the manager. The two registered locals must be
  // unlisted here, because TearDown clears the manager after they have gone out of scope; the
  // player stays for Clear to free.
  pDfm->m_hChaseTarget.Set(nullptr);
  pDfm->m_uFlags &= ~COrv7Obj_Dfm::kChase;
  manager->UnregisterObj(&b, b.m_nObjId);
  manager->UnregisterObj(&third, third.m_nObjId);
  COrv7FlightMissionControl::SetCurrent(nullptr);
  COrv7UnitManager::GetInstance().SetUnit(12, nullptr);
}

// A pending switch makes the second player object from the player's unit and hands the switch
// manager the current player and the new object as the two planes (the new one in no slot, record
// 1 naming record 0's plane slot) and the two switch objects (by member index) as the player
// objects; record 0 is active again afterwards. The switch's end frees the one plane no slot
// holds: the new object when no switch happened, the first player after a switch; every object
// the manager lists stays alive for the manager to free.
class ObjFactorySwitchTest : public ObjFactoryPlayerTest {
protected:
  void SetUp() override {
    ObjFactoryPlayerTest::SetUp();
    SetPlayerCategory(0);
    // The hook goes in before Setup, so that the switch manager is set up with it in place; the
    // first test expects the switchable mode as the result.
    COrv7PlayerSwitchManager::SetShellHooks([] { return 1; }, nullptr);
    sw.Setup();
    unit.m_nUnitId = 12;
    unit.m_nSide = 1;
    COrv7UnitManager::GetInstance().SetUnit(12, &unit);
    pPlayer = COrv7Obj_Factory::CreatePlayerPlaneObj(0);
    pPlayer->m_nUnitId = 12;
    pPlayer->m_nMemberIndex = 0;
    nPlayerSlot = manager->RegisterObj(pPlayer, kObjIdAnyFree);
    // Member 1 is registered before member 0, so slot order and member order differ. That way a
    // test can tell that the records are filled by member index.
    for (int32_t m : {1, 0}) {
      apSwitch[m] = COrv7Obj_Factory::CreateByKey(0);
      apSwitch[m]->m_nMemberIndex = m;
      // Bit 0x1 marks the object as a switch candidate.
      apSwitch[m]->m_attribute.m_uSwitch |= 0x1u;
      anSwitchSlot[m] = manager->RegisterObj(apSwitch[m], kObjIdAnyFree);
    }
  }
  void TearDown() override {
    // The unit entry and the hook are withdrawn first, and the singleton is set up again without
    // the hook, so that no later test inherits this one's state. The base class comes last because
    // it clears the manager.
    COrv7UnitManager::GetInstance().SetUnit(12, nullptr);
    COrv7PlayerSwitchManager::SetShellHooks(nullptr, nullptr);
    sw.Setup();
    ObjFactoryPlayerTest::TearDown();
  }
  // Every object the manager lists is one the factory still holds.
  void ExpectListedObjectsAlive() const {
    // Catches a slot that still points to an object the factory has already freed.
    for (int32_t i = 0; i < COrv7ObjManager::kSlots; ++i) {
      const COrv7ObjBase* p = manager->GetObj(i);
      if (p) {
        EXPECT_TRUE(COrv7Obj_Factory::Owns(p)) << "slot " << i;
      }
    }
  }

  COrv7PlayerSwitchManager& sw = COrv7PlayerSwitchManager::GetInstance();
  COrv7UnitPlayer unit;
  COrv7ObjBase* pPlayer = nullptr;
  int32_t nPlayerSlot = -1;
  COrv7ObjBase* apSwitch[2] = {nullptr, nullptr};
  int32_t anSwitchSlot[2] = {-1, -1};
};

TEST_F(ObjFactorySwitchTest, APendingSwitchMakesTheSecondPlayerObjectAndTheEndFreesIt) {
  ASSERT_EQ(sw.GetMode(), COrv7PlayerSwitchManager::kModeSwitchable);
  ASSERT_GE(nPlayerSlot, 0);
  COrv7Obj_Factory::SwitchPlayerAircraft();
  const SOrv7PlayerRecord* r0 = sw.GetPlayerRecord(0);
  const SOrv7PlayerRecord* r1 = sw.GetPlayerRecord(1);
  ASSERT_TRUE(r0 && r1);
  COrv7ObjBase* pNew = r1->pPlane;
  EXPECT_EQ(r0->pPlane, pPlayer);
  EXPECT_EQ(r0->nPlaneSlot, nPlayerSlot);
  ASSERT_NE(pNew, nullptr);
  // The new object is a second one of the same class, and it copies the player's unit, member
  // index and side.
  EXPECT_NE(pNew, pPlayer);
  EXPECT_EQ(pNew->GetKind(), kObjKindPlayerPlane);
  EXPECT_EQ(pNew->m_nUnitId, 12);
  EXPECT_EQ(pNew->m_nMemberIndex, 0);
  EXPECT_EQ(pNew->m_nSide, 1);
  EXPECT_EQ(r1->nPlaneSlot, nPlayerSlot) << "record 1 names record 0's plane slot";
  EXPECT_EQ(r0->pPlayer, apSwitch[0]);
  EXPECT_EQ(r0->nPlayerSlot, anSwitchSlot[0]);
  EXPECT_EQ(r1->pPlayer, apSwitch[1]);
  EXPECT_EQ(r1->nPlayerSlot, anSwitchSlot[1]);
  EXPECT_EQ(sw.GetActiveIndex(), 0);
  EXPECT_EQ(manager->GetPlayerObj(), pPlayer) << "a switch object is no player: the player stays";
  // Counted after the second object was made and before it is freed. The same count afterwards
  // shows that the freed object was in no slot.
  const int32_t nListed = CountObjects();

  sw.Finish();
  EXPECT_FALSE(COrv7Obj_Factory::Owns(pNew)) << "the second player object is freed";
  EXPECT_EQ(CountObjects(), nListed);
  EXPECT_EQ(manager->GetObj(nPlayerSlot), pPlayer);
  ExpectListedObjectsAlive();
  EXPECT_EQ(sw.GetMode(), COrv7PlayerSwitchManager::kModeNone);
}

TEST_F(ObjFactorySwitchTest, AfterASwitchTheEndFreesTheFirstPlayer) {
  COrv7Obj_Factory::SwitchPlayerAircraft();
  COrv7ObjBase* pNew = sw.GetPlayerRecord(1)->pPlane;
  ASSERT_NE(pNew, nullptr);
  // After the swap nPlayerSlot holds the new plane and the first player is in no slot, which
  // reverses what Finish has to free.
  sw.SwitchPlayer(1, COrv7PlayerSwitchManager::kSwitchSwapObjects);
  EXPECT_EQ(sw.GetActiveIndex(), 1);
  EXPECT_EQ(manager->GetObj(nPlayerSlot), pNew) << "the new plane takes the first plane's slot";
  EXPECT_EQ(manager->GetPlayerObj(), pNew);
  // The switch object keeps its own slot; only the planes trade places.
  EXPECT_EQ(manager->GetObj(anSwitchSlot[1]), apSwitch[1]);

  sw.Finish();
  EXPECT_FALSE(COrv7Obj_Factory::Owns(pPlayer)) << "the first player, in no slot now, is freed";
  EXPECT_TRUE(COrv7Obj_Factory::Owns(pNew));
  EXPECT_EQ(manager->GetObj(nPlayerSlot), pNew);
  ExpectListedObjectsAlive();
}

}  // namespace
