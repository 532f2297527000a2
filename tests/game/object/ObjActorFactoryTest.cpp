// The actor factory over packages held in memory.
#include "game/object/ObjActorFactory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "engine/frontend/QxTexture.h"
#include "engine/model/Actor.h"
#include "engine/model/ModelPackages.h"
#include "fakes/ActorPackagesFake.h"
#include "game/object/CinemaResource.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjComponents.h"
#include "game/object/ObjFactoryBase.h"
#include "game/object/core/ObjManager.h"
#include "game/object/ObjPlayer.h"
#include "game/object/info/AircraftInformation.h"
#include "online/OnlineGameInfo.h"
#include "save/Property.h"

using namespace ORV;

namespace {

// A player that can live on the stack: the control overrides do nothing, as the factory tests look
// only at actors and part data.
class TestPlayer : public COrv7ObjPlayer {
public:
  // This also runs after a test has released the actors itself, so ReleaseObjActor has to accept a
  // player that has none left.
  ~TestPlayer() override { ReleaseObjActor(this); }
  void SetStandardControl(bool) override {}
  bool IsStandardControl() override { return true; }
  void GetControlVector(zylib::Vector4*) override {}
  void GetForwardAxis(zylib::Vector4*) override {}
  void GetAimLocator(zylib::CZyLocator*, int32_t, int32_t) override {}
  void SetEngineValue(float) override {}
  void SetGearDown(bool) override {}
  void ResetFlightEngine() override {}
};

// A bot with its own online component, so a test picks the member by setting
// online.m_nMemberIndex.
class TestBot : public COrv7ObjBase {
public:
  TestBot() { m_pOnline = &online; }
  ~TestBot() override {
    delete m_model.m_pActor;
    // online is destroyed before the base class destructor runs, so the base must not find a
    // pointer to it any more.
    m_pOnline = nullptr;
  }
  bool IsBot() const override { return true; }
  COrv7Obj_Online online;
};

ORV::DplBuildItem Empty() { return PackageItem({}); }

// A model-set package: one set whose row names nested package 1 (no model in it).
ORV::DplBuildItem ModelSets() {
  // The index is item 0 and the empty package item 1, so the row leads to a package that exists
  // but holds no model. That is enough for the builder to return an actor.
  std::vector<uint8_t> index = {1, 0, 0, 0, 1, 0, 1, 0};
  return PackageItem({DataItem(index), Empty()});
}

// Bytes 1 and 3 belong to the header the factory checks, and the config flags are the word at byte
// 4. A test makes the header a different one by also setting byte 2.
std::vector<uint8_t> PartData(uint32_t uConfig) {
  std::vector<uint8_t> b(96, 0);
  b[1] = 1;
  b[3] = 1;
  std::memcpy(b.data() + 4, &uConfig, 4);
  return b;
}

// Packages, aircraft table and online records are reached through globals, so TearDown resets all
// three; otherwise a later test would see pointers into a destroyed fixture or old member records.
class ObjActorFactoryTest : public ::testing::Test {
protected:
  void SetUp() override { SetActorPackages(&packages); }
  void TearDown() override {
    SetActorPackages(nullptr);
    COrv7AircraftInformation::SetInstance(nullptr);
    COrv7OnlineGameInfo::GetInstance().Clear();
  }
  // The table with one record: the player's aircraft with the category, cockpit parameter and
  // weapon ids.
  void SetAircraft(uint32_t uId, int32_t nCategory, int32_t nCockpit, std::vector<int32_t> weapons = {}) {
    // Builds the table image in m_block: a 16-byte header with the record count at byte 8, then
    // the record at byte 16. The instance is set last, once the table over that image exists.
    SAircraftInfoRecord r{};
    r.nAircraftId = static_cast<int32_t>(uId);
    r.anParam[0] = nCategory;
    r.anParam[3] = nCockpit;
    // Places without a given weapon get -1: {11, 12} becomes 11, 12, -1, -1, and the default list
    // gives four times -1.
    for (int32_t i = 0; i < 4; ++i) r.anWeaponId[i] = i < static_cast<int32_t>(weapons.size()) ? weapons[i] : -1;
    m_block.assign((16 + sizeof(r)) / 4, 0u);
    const int32_t n = 1;
    std::memcpy(&m_block[2], &n, 4);
    std::memcpy(&m_block[4], &r, sizeof(r));
    m_pInfo = std::make_unique<COrv7AircraftInformation>(m_block.data(), m_block.size() * 4);
    COrv7AircraftInformation::SetInstance(m_pInfo.get());
  }

  CActorPackagesFake packages;
  // Declared before m_pInfo so that it is destroyed after it, because the table is made over this
  // memory.
  std::vector<uint32_t> m_block;
  std::unique_ptr<COrv7AircraftInformation> m_pInfo;
};

TEST_F(ObjActorFactoryTest, MemberGroupsUseTheLocalMemberForMinusOne) {
  // The rows for 0 and 15 fit 32 + slot, giving 32 and 47. Slots 16 and -2 are out of range and
  // fall back to 32, while -1 is not treated as out of range and gives 37.
  const struct {
    int32_t nSlot, nGroup;
  } rows[] = {{-1, 37}, {0, 32}, {15, 47}, {16, 32}, {-2, 32}};
  for (const auto& r : rows) EXPECT_EQ(GetMemberResourceGroup(r.nSlot), r.nGroup) << r.nSlot;
}

// The cockpit comes first; a category-1 aircraft then gets four extra actors, others three.
TEST_F(ObjActorFactoryTest, CategoryOneGetsFourExtraActors) {
  // Items 0 to 4 are there for the actors and item 6 is the part data. The same package serves all
  // three categories, so only the category can decide whether extra actor 4 is made.
  LoadedPackage aircraft(PackageItem({Empty(), Empty(), Empty(), Empty(), Empty(), DataItem({0}),
                                      DataItem(PartData(0x40000))}));
  // Cockpit parameter 2 needs a sub-package other than 0, so the package has more than one.
  LoadedPackage cockpit(PackageItem({Empty(), Empty(), Empty()}));
  ASSERT_TRUE(aircraft.Ok() && cockpit.Ok());
  packages.pAircraft = aircraft.Node();
  packages.pCockpit = cockpit.Node();
  // The record must carry the id the save property reports for the player's aircraft, or its
  // category and cockpit would not belong to this player.
  const uint32_t uId = static_cast<uint32_t>(COrv7Property::GetPlayerAircraftId());
  for (int32_t nCategory : {1, 0, 2}) {
    SetAircraft(uId, nCategory, 2);
    TestPlayer player;
    BuildObjActor(&player, 0);
    ASSERT_NE(player.GetActor(), nullptr) << nCategory;
    EXPECT_EQ(player.m_partAnimation.m_pActor, player.GetActor());
    EXPECT_NE(player.m_apExtraActor[0], nullptr) << "cockpit";
    for (int32_t i = 1; i <= 3; ++i) EXPECT_NE(player.m_apExtraActor[i], nullptr) << nCategory << " " << i;
    EXPECT_EQ(player.m_apExtraActor[4] != nullptr, nCategory == 1) << nCategory;
    // The flag comes from the config word in item 6, which shows that the part data was read along
    // with the actors.
    EXPECT_TRUE(player.m_partAnimation.TestConfigFlag(0x40000));
    // One release has to clear the main actor and every extra slot, since the slots are checked
    // for null and not only the actor.
    ReleaseObjActor(&player);
    EXPECT_EQ(player.GetActor(), nullptr);
    for (COrv7Actor* p : player.m_apExtraActor) EXPECT_EQ(p, nullptr);
  }
}

// A cockpit parameter outside 1..4 takes sub-package 0; without an aircraft package nothing is
// built.
TEST_F(ObjActorFactoryTest, CockpitIndexAndMissingAircraftPackage) {
  LoadedPackage aircraft(PackageItem({Empty(), Empty()}));
  LoadedPackage cockpit(PackageItem({Empty()}));  // only sub-package 0
  ASSERT_TRUE(aircraft.Ok() && cockpit.Ok());
  packages.pCockpit = cockpit.Node();
  const uint32_t uId = static_cast<uint32_t>(COrv7Property::GetPlayerAircraftId());
  // Parameters 7 and 0 fall back to sub-package 0, which exists. Parameter 2 is in range and is
  // not replaced by 0, so its missing sub-package leaves the cockpit slot null.
  const struct {
    int32_t nParam;
    bool bCockpit;
  } rows[] = {{7, true}, {0, true}, {2, false}};
  for (const auto& r : rows) {
    SetAircraft(uId, 0, r.nParam);
    // The cockpit package is present here, yet without the aircraft package the player gets no
    // actor. The same player is then built again with the package in place.
    packages.pAircraft = nullptr;
    TestPlayer player;
    BuildObjActor(&player, 0);
    EXPECT_EQ(player.GetActor(), nullptr);
    packages.pAircraft = aircraft.Node();
    BuildObjActor(&player, 0);
    EXPECT_NE(player.GetActor(), nullptr);
    EXPECT_EQ(player.m_apExtraActor[0] != nullptr, r.bCockpit) << r.nParam;
    EXPECT_NE(player.m_apExtraActor[1], nullptr);
    // The aircraft package has only items 0 and 1. A missing sub-package leaves its own slot null
    // and does not stop the main actor or extra actor 1.
    EXPECT_EQ(player.m_apExtraActor[2], nullptr) << "no such sub-package";
  }
}

// A block with another header leaves the data the player had.
TEST_F(ObjActorFactoryTest, PartDataWithAnotherHeaderIsIgnored) {
  // The rejected block carries flag 0x2 and the accepted one 0x1, so the flags tell which block
  // the player holds after the second build.
  std::vector<uint8_t> bad = PartData(0x2);
  bad[2] = 1;
  LoadedPackage good(PackageItem({Empty(), Empty(), Empty(), Empty(), Empty(), Empty(), DataItem(PartData(0x1))}));
  LoadedPackage wrong(PackageItem({Empty(), Empty(), Empty(), Empty(), Empty(), Empty(), DataItem(bad)}));
  ASSERT_TRUE(good.Ok() && wrong.Ok());
  TestPlayer player;
  packages.pAircraft = good.Node();
  BuildObjActor(&player, 0);
  packages.pAircraft = wrong.Node();
  BuildObjActor(&player, 0);
  EXPECT_TRUE(player.m_partAnimation.TestConfigFlag(0x1));
  EXPECT_FALSE(player.m_partAnimation.TestConfigFlag(0x2));
}

// Other objects take the mission actor of their model id; DestroyObj releases it.
TEST_F(ObjActorFactoryTest, MissionActorsComeFromTheMissionPackageAndGoWithTheObject) {
  // The model sets must be item 4 of the mission package, where the factory looks for them.
  LoadedPackage mission(PackageItem({Empty(), Empty(), Empty(), Empty(), ModelSets(), Empty()}));
  ASSERT_TRUE(mission.Ok());
  COrv7ObjBase* pObj = COrv7Obj_FactoryBase::CreateByKey(0);
  ASSERT_NE(pObj, nullptr);
  BuildObjActor(pObj, 0);
  EXPECT_EQ(pObj->GetActor(), nullptr) << "no mission package";
  packages.pMission = mission.Node();
  BuildObjActor(pObj, 0);
  ASSERT_NE(pObj->GetActor(), nullptr);
  BuildObjActor(pObj, 0);  // the earlier actor is deleted, not lost
  EXPECT_NE(pObj->GetActor(), nullptr);
  // The object came from the factory, so it is given back through DestroyObj, which reports 1, and
  // is not deleted here.
  EXPECT_EQ(COrv7Obj_FactoryBase::DestroyObj(pObj), 1);
  // Both calls must accept a null object; returning at all is the check.
  BuildObjActor(nullptr, 0);
  ReleaseObjActor(nullptr);
}

// A bot's actor is made from its member's resources; without a member slot none is made.
TEST_F(ObjActorFactoryTest, BotsBuildFromTheirMembersResources) {
  LoadedPackage aircraft(PackageItem({Empty()}));
  ASSERT_TRUE(aircraft.Ok());
  packages.pAircraft = aircraft.Node();
  TestBot bot;
  // Unlike GetMemberResourceGroup, where -1 means the local member, a bot with index -1 must not
  // reach the packages at all: the fake's asked slot is still -100.
  bot.online.m_nMemberIndex = -1;
  BuildObjActor(&bot, 0);
  EXPECT_EQ(bot.GetActor(), nullptr);
  EXPECT_EQ(packages.nAskedSlot, -100);
  bot.online.m_nMemberIndex = 3;
  BuildObjActor(&bot, 0);
  EXPECT_NE(bot.GetActor(), nullptr);
  EXPECT_EQ(packages.nAskedSlot, 3);
}

// The lookup goes from the bot's member index to its online record, from base number and variant
// to the aircraft id, and from that aircraft's four weapon ids to the place of nArmsId. Arms 13
// among {11, 12, 13, 14} gives 2.
TEST_F(ObjActorFactoryTest, LoadoutMeshIndexIsTheWeaponChoiceAmongTheFour) {
  const uint32_t uId = COrv7AircraftInformation::MakeAircraftId(7, 1);
  SetAircraft(uId, 0, 0, {11, 12, 13, 14});
  TestBot bot;
  bot.online.m_nMemberIndex = 2;
  EXPECT_EQ(GetLoadoutMeshIndex(&bot), 0) << "no member record";
  // The pointer leads into the shared online info, so the fields set below count at once for the
  // next lookup, and TearDown has to clear them.
  SOrv7OnlinePlayerRecord* pRecord = COrv7OnlineGameInfo::GetInstance().GetRecord(2);
  ASSERT_NE(pRecord, nullptr);
  pRecord->nPresent = 1;
  pRecord->nBaseNumber = 7;
  pRecord->nVariant = 1;
  const struct {
    int32_t nArms, nIndex;
  } rows[] = {{11, 0}, {13, 2}, {14, 3}, {99, 0}};
  // Index 0 is both the first weapon and the fallback: 11 matches at 0, and 99 matches nothing and
  // also gives 0.
  for (const auto& r : rows) {
    pRecord->nArmsId = r.nArms;
    EXPECT_EQ(GetLoadoutMeshIndex(&bot), r.nIndex) << r.nArms;
  }
}

// Model objects take the actor of their one set, hangar objects the hangar actor; both are added
// to the current manager (and not made without one).
TEST_F(ObjActorFactoryTest, ModelAndHangarObjectsAreAddedWithTheirActors) {
  LoadedPackage set(PackageItem({Empty(), Empty()}));
  ASSERT_TRUE(set.Ok());
  EXPECT_EQ(COrv7Obj_FactoryBase::CreateModelObj(0, set.Node()), nullptr) << "no manager";
  COrv7ObjManager manager;
  // The manager is a local, so it has to be cleared and taken out of the global before the test
  // returns.
  SetCurrentObjManager(&manager);
  COrv7ObjBase* pModel = COrv7Obj_FactoryBase::CreateModelObj(0, set.Node());
  ASSERT_NE(pModel, nullptr);
  EXPECT_NE(pModel->GetActor(), nullptr);
  EXPECT_EQ(pModel->m_nSide, 0);
  // The object's id is its key in the manager, so looking it up proves that it was added and not
  // merely created.
  EXPECT_EQ(manager.GetObj(pModel->m_nObjId), pModel);
  COrv7ObjBase* pHangar = COrv7Obj_FactoryBase::CreateHangarModelObj(0);
  ASSERT_NE(pHangar, nullptr);
  EXPECT_EQ(pHangar->GetCategory(), 3);
  // A missing hangar package costs the object only its actor; the object is still made.
  EXPECT_EQ(pHangar->GetActor(), nullptr) << "no hangar package";
  manager.Clear(false);
  SetCurrentObjManager(nullptr);
}

}  // namespace

namespace {

// Serves its packages for exactly one set and variant and null for others, so an actor can only
// result if the builder passes both numbers through unchanged.
class CinemaFake : public IOrv7CinemaResource {
public:
  CDplPackage* GetModelResource(int32_t s, int32_t v) override { return s == nSet && v == nVariant ? pModels : nullptr; }
  CDplPackage* GetTextureResource(int32_t s, int32_t v) override {
    return s == nSet && v == nVariant ? pTextures : nullptr;
  }
  bool IsSingleSet() const override { return bSingle; }
  int32_t GetGroupNumber(int32_t nCut, int32_t) const override {
    // Records the cut so that a test can tell whether the group was asked for; -1 means it was
    // not. The member is mutable because this method is const.
    nAskedCut = nCut;
    return 40;
  }
  CDplPackage* pModels = nullptr;
  CDplPackage* pTextures = nullptr;
  int32_t nSet = 2, nVariant = 1;
  bool bSingle = false;
  mutable int32_t nAskedCut = -1;
};

// Entries of other types take their actor from the cinema's model set and variant under the
// texture id base + (variant << 20) + 0x200000; a single shared set serves set 0, variant 0 only.
TEST_F(ObjActorFactoryTest, CinemaEntriesBuildFromTheirModelSetAndVariant) {
  LoadedPackage models(ModelSets());
  LoadedPackage textures(Empty());
  ASSERT_TRUE(models.Ok() && textures.Ok());
  CinemaFake cinema;
  cinema.pModels = models.Node();
  cinema.pTextures = textures.Node();
  COrv7Actor* a = COrv7Obj_FactoryBase::BuildCinemaEntryActor(&cinema, 2, 1, 0, 3, 0x4000000u);
  ASSERT_NE(a, nullptr);
  // With variant 1 this is 0x4000000 + 0x100000 + 0x200000 = 0x4300000.
  EXPECT_EQ(a->m_uTextureIdBase, 0x4000000u + (1u << 20) + 0x200000u);
  // The texture id base is global while an actor is built and must be back at 0 afterwards, or
  // textures loaded later would be numbered from this entry's base.
  EXPECT_EQ(QxTextureGetIdBase(), 0u);
  EXPECT_EQ(cinema.nAskedCut, 3);
  // The builder hands over a bare actor that no object owns, so the test deletes it.
  delete a;
  cinema.nAskedCut = -1;
  a = COrv7Obj_FactoryBase::BuildCinemaEntryActor(&cinema, 2, 1, 0, 7, 0u);  // cut 7: group 0, not asked
  EXPECT_NE(a, nullptr);
  EXPECT_EQ(cinema.nAskedCut, -1);
  delete a;
  EXPECT_EQ(COrv7Obj_FactoryBase::BuildCinemaEntryActor(&cinema, 6, 1, 0, 1, 0u), nullptr);  // set 6 and up
  EXPECT_EQ(COrv7Obj_FactoryBase::BuildCinemaEntryActor(&cinema, 2, 0, 0, 1, 0u), nullptr);  // no such variant
  EXPECT_EQ(COrv7Obj_FactoryBase::BuildCinemaEntryActor(nullptr, 2, 1, 0, 1, 0u), nullptr);
  cinema.pTextures = nullptr;
  EXPECT_EQ(COrv7Obj_FactoryBase::BuildCinemaEntryActor(&cinema, 2, 1, 0, 1, 0u), nullptr);  // both are needed
  cinema.pTextures = textures.Node();
  // The fake still offers set 2, variant 1, so the null result comes from the single-set rule and
  // not from a missing package.
  cinema.bSingle = true;
  EXPECT_EQ(COrv7Obj_FactoryBase::BuildCinemaEntryActor(&cinema, 2, 1, 0, 1, 0u), nullptr);
  cinema.nSet = cinema.nVariant = 0;
  a = COrv7Obj_FactoryBase::BuildCinemaEntryActor(&cinema, 0, 0, 0, 1, 0x8000000u);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->m_uTextureIdBase, 0x8000000u + 0x200000u);
  delete a;

  // Through the list: a type-1 entry gets the cinema's actor.
  cinema.bSingle = false;
  cinema.nSet = 3;
  cinema.nVariant = 2;
  // A 4-byte head with the entry count in its first byte, then one 16-byte entry: type at 4,
  // object type at 8, model set at 12 and variant at 13. The rest stays zero.
  std::vector<uint8_t> list(4 + 16, 0);
  list[0] = 1;
  const int32_t nType = 1, nObjType = 1;
  std::memcpy(&list[4], &nType, 4);
  std::memcpy(&list[8], &nObjType, 4);
  list[12] = 3;  // model set
  list[13] = 2;  // variant
  // This manager is not local to the test, so its objects must be cleared at the end or they would
  // stay for later users.
  COrv7ObjManager* pCut = GetObjManager(1);
  EXPECT_EQ(COrv7Obj_FactoryBase::BuildCutsceneObjects(pCut, list.data(), list.size(), 1, 0x4000000u, &cinema), 0);
  COrv7ObjBase* pObj = nullptr;
  // The list builder returns a status and no object, so the slots are searched for the first one
  // filled.
  for (int32_t i = 0; i < COrv7ObjManager::kSlots && !pObj; ++i) pObj = pCut->GetObj(i);
  ASSERT_NE(pObj, nullptr);
  EXPECT_EQ(pObj->GetKind(), kObjKindRtdRigid);
  ASSERT_NE(pObj->GetActor(), nullptr);
  // Variant 2 gives 0x4000000 + 0x200000 + 0x200000 = 0x4400000, so the variant byte of the entry
  // reached the actor builder.
  EXPECT_EQ(pObj->GetActor()->m_uTextureIdBase, 0x4000000u + (2u << 20) + 0x200000u);
  pCut->Clear(false);
}

}  // namespace
