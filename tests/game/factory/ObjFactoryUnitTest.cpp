// The factory's unit-member operations over a mission data stand-in.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "game/mission/MissionData.h"
#include "game/mission/PlayMode.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjComponents.h"
#include "game/factory/ObjFactory.h"
#include "game/object/core/ObjManager.h"
#include "game/object/core/ObjMissionData.h"
#include "game/object/info/AircraftInformation.h"
#include "core/NameHash.h"
#include "game/object/UnitAircraftMaker.h"
#include "game/unit/UnitAircraftObject.h"
#include "game/unit/UnitKinds.h"
#include "game/unit/UnitManager.h"
#include "online/OnlineGameInfo.h"

using namespace ORV;

namespace {

// Unit 7's records: member kind, aircraft number 40 + member, member 1 led by member 0.
class MissionRecords : public COrv7MissionData {
public:
  // Any unit other than 7 gets null or -1 from these lookups, which lets the tests cover units
  // without records.
  const SOrv7UnitDataRecord* GetUnitData(int32_t nUnit) const override { return nUnit == 7 ? &unitData : nullptr; }
  const SOrv7FormationRecord* GetFormation(int32_t nUnit, int32_t nMember) const override {
    return nUnit == 7 && nMember == 1 ? &led : nullptr;
  }
  // The member number is ignored: both members share one record, so a test that changes its unit
  // kind changes it for the whole unit.
  const SOrv7MemberRecord* GetMemberRecord(int32_t nUnit, int32_t) const override {
    return nUnit == 7 ? &member : nullptr;
  }
  int32_t GetMemberAircraft(int32_t nUnit, int32_t nMember) const override { return nUnit == 7 ? 40 + nMember : -1; }

  SOrv7UnitDataRecord unitData;
  // Returned for member 1 alone, so member 0 has no leader.
  SOrv7FormationRecord led{0, 0};
  SOrv7MemberRecord member;
};

class ObjFactoryUnitTest : public ::testing::Test {
protected:
  // Unit 7 is entered in the unit manager by address and lives in the fixture, so TearDown has to
  // remove the entry before the fixture goes.
  void SetUp() override {
    COrv7MissionData::SetInstance(&mission);
    SetCurrentObjManager(manager.get());
    unit.m_nUnitId = 7;
    unit.m_nSide = 2;
    unit.m_nMembers = 2;
    COrv7UnitManager::GetInstance().SetUnit(7, &unit);
  }
  void TearDown() override {
    // The tests switch the maker, the online records, the play mode and the host flag at will; all
    // are put back here, so a test need not restore them itself.
    SetUnitAircraftMaker(nullptr);
    COrv7UnitManager::GetInstance().SetUnit(7, nullptr);
    manager->Clear(false);
    SetCurrentObjManager(nullptr);
    COrv7MissionData::SetInstance(nullptr);
    COrv7AircraftInformation::SetInstance(nullptr);
    COrv7OnlineGameInfo::GetInstance().Clear();
    COrv7PlayMode::Set(true, true, false);
    COrv7PlayMode::SetHost(false);
  }
  // Session member 2 flies an aircraft of the category.
  void SetMemberCategory(int32_t nCategory) {
    // The aircraft id is built from base 9 and variant 1, and session record 2 names base aircraft
    // 9, so a lookup that starts at member 2 ends at this record and its category.
    SAircraftInfoRecord r{};
    r.nAircraftId = static_cast<int32_t>(COrv7AircraftInformation::MakeAircraftId(9, 1));
    r.anParam[0] = nCategory;
    // The header takes four words, with the count in the third, and the record follows it; the
    // size is given to the constructor in bytes.
    m_block.assign((16 + sizeof(r)) / 4, 0u);
    const int32_t n = 1;
    std::memcpy(&m_block[2], &n, 4);
    std::memcpy(&m_block[4], &r, sizeof(r));
    m_pInfo = std::make_unique<COrv7AircraftInformation>(m_block.data(), m_block.size() * 4);
    COrv7AircraftInformation::SetInstance(m_pInfo.get());
    SOrv7OnlinePlayerRecord* p = COrv7OnlineGameInfo::GetInstance().GetRecord(2);
    p->nPresent = 1;
    p->nBaseAircraft = 9;
  }

  MissionRecords mission;
  std::unique_ptr<COrv7ObjManager> manager = std::make_unique<COrv7ObjManager>();
  COrv7Unit unit;
  std::vector<uint32_t> m_block;
  std::unique_ptr<COrv7AircraftInformation> m_pInfo;
};

TEST_F(ObjFactoryUnitTest, OtherPlayersAndBotsGetTheirClasses) {
  COrv7UnitOtherPlayer other;
  COrv7UnitBot bot;
  const struct {
    COrv7Unit* pUnit;
    int32_t nSlot;
    int32_t nCategory;
    bool bClient;
    int32_t nKind;
  } rows[] = {
      {&other, -1, 3, false, kObjKindOtherPlayerPlane}, {&other, 2, 3, false, kObjKindOtherPlayerHeli},
      {&other, 2, 0, false, kObjKindOtherPlayerPlane},  {&bot, 2, 0, false, kObjKindBotAircraft},
      {&bot, 2, 0, true, kObjKindOnlineBotAircraft},    {&bot, 2, 3, false, kObjKindBotHeli},
      {&bot, 2, 3, true, kObjKindOnlineBotHeli},        {&bot, -1, 3, false, kObjKindBotAircraft},
  };
  for (const auto& r : rows) {
    SetMemberCategory(r.nCategory);
    // Both units get the slot, though each row uses just one of them.
    other.m_nSessionPlayer = r.nSlot;
    bot.m_nBotSlot = r.nSlot;
    // Client and host are set as opposites: a bot is the online mirror on a client and the
    // simulated class on the host.
    COrv7PlayMode::Set(false, true, r.bClient);
    COrv7PlayMode::SetHost(!r.bClient);
    COrv7ObjBase* pObj = COrv7Obj_Factory::CreateObjForUnitMember(r.pUnit, 0);
    ASSERT_NE(pObj, nullptr) << r.nKind;
    EXPECT_EQ(pObj->GetKind(), r.nKind);
    EXPECT_EQ(pObj->IsOtherPlayer() || pObj->IsBot(), true);
    EXPECT_EQ(pObj->IsBot(), r.pUnit == &bot);
    EXPECT_TRUE(COrv7Obj_Factory::Owns(pObj));
    COrv7Obj_Factory::DestroyObj(pObj);
  }
  EXPECT_EQ(COrv7Obj_Factory::GetOnlineMemberAircraftCategory(-1), 0);
  // Category 3 is what the last row left installed, so this line depends on the order of the rows.
  EXPECT_EQ(COrv7Obj_Factory::GetOnlineMemberAircraftCategory(2), 3);
  EXPECT_EQ(COrv7Obj_Factory::CreateObjForUnitMember(nullptr, 0), nullptr);
}

// The aircraft change's new aircraft of a unit, through the maker the game installs: another
// player's unit gets its mirror, the player's unit the player's plane named "PLAYER", each in its
// slot, set up from its unit; a kind that is not the unit's makes nothing.
TEST_F(ObjFactoryUnitTest, TheAircraftChangesMakerBuildsTheUnitsAircraftByTheUnitRules) {
  InstallFlightObjClasses();
  // CreateUnitAircraftObject goes through the installed maker, so this has to come before the
  // first call.
  SetUnitAircraftMaker(&COrv7Obj_Factory::MakeUnitAircraft);
  COrv7UnitOtherPlayer other;
  other.m_nUnitId = 8;
  other.m_nSide = 4;
  COrv7UnitPlayer player;
  player.m_nUnitId = 9;
  player.m_nSide = 1;
  COrv7UnitManager::GetInstance().SetUnit(8, &other);
  COrv7UnitManager::GetInstance().SetUnit(9, &player);
  // Unit 8 is another player's and unit 9 the local player's, so both requests name the wrong
  // kind. Slot 20 is used again below, which also shows that the refused call did not occupy it.
  EXPECT_EQ(CreateUnitAircraftObject(8, kUnitAircraftLocalPlayer, 20), nullptr);
  EXPECT_EQ(CreateUnitAircraftObject(9, kUnitAircraftOtherPlayer, 21), nullptr);
  EXPECT_EQ(CreateUnitAircraftObject(10, kUnitAircraftOtherPlayer, 22), nullptr);  // no unit there
  COrv7ObjBase* pOther = CreateUnitAircraftObject(8, kUnitAircraftOtherPlayer, 20);
  ASSERT_NE(pOther, nullptr);
  EXPECT_EQ(pOther->GetKind(), kObjKindOtherPlayerPlane);
  EXPECT_EQ(manager->GetObj(20), pOther);
  EXPECT_EQ(pOther->m_nUnitId, 8);
  EXPECT_EQ(pOther->m_nSide, 4);
  COrv7ObjBase* pPlayer = CreateUnitAircraftObject(9, kUnitAircraftLocalPlayer, 21);
  ASSERT_NE(pPlayer, nullptr);
  EXPECT_TRUE(pPlayer->IsPlayer());
  EXPECT_EQ(manager->GetObj(21), pPlayer);
  EXPECT_EQ(pPlayer->m_nSide, 1);
  EXPECT_EQ(pPlayer->m_attribute.m_uNameKey, CalcCrc32("PLAYER"));
  // Both units are locals, so their entries must go before the test returns; the objects stay in
  // the manager for TearDown.
  COrv7UnitManager::GetInstance().SetUnit(8, nullptr);
  COrv7UnitManager::GetInstance().SetUnit(9, nullptr);
}

// Other units take the member record's unit kind; an online client makes the mirror only for
// units with flag 0x100.
TEST_F(ObjFactoryUnitTest, OtherUnitsTakeTheMemberRecordsKind) {
  const struct {
    uint8_t uKind;
    bool bClient;
    uint32_t uFlags;
    int32_t nKind, nCategory;
  } rows[] = {{12, false, 0x100, kObjKindGround, 18},       {16, false, 0, kObjKindGround, 21},
              {3, true, 0x100, kObjKindOnlineGround, 6},    {3, true, 0, kObjKindGround, 6},
              {0, true, 0x100, kObjKindOnlineAircraft, 4},  {0, false, 0x100, kObjKindAircraftNpc2, 4}};
  for (const auto& r : rows) {
    mission.member.uUnitKind = r.uKind;
    unit.m_uFlags = r.uFlags;
    COrv7PlayMode::Set(false, true, r.bClient);
    COrv7PlayMode::SetHost(!r.bClient);
    COrv7ObjBase* pObj = COrv7Obj_Factory::CreateObjForUnitMember(&unit, 0);
    ASSERT_NE(pObj, nullptr);
    EXPECT_EQ(pObj->GetKind(), r.nKind) << int(r.uKind);
    EXPECT_EQ(pObj->GetCategory(), r.nCategory) << int(r.uKind);
    COrv7Obj_Factory::DestroyObj(pObj);
  }
  // 19 is the first value past the known unit kinds.
  mission.member.uUnitKind = 19;
  EXPECT_EQ(COrv7Obj_Factory::CreateObjForUnitMember(&unit, 0), nullptr);
  COrv7Unit unknown;
  // Unit 8 has no member record in the mission data, so there is no kind to choose a class from.
  unknown.m_nUnitId = 8;
  EXPECT_EQ(COrv7Obj_Factory::CreateObjForUnitMember(&unknown, 0), nullptr) << "no member record";
}

TEST_F(ObjFactoryUnitTest, MembersAreSetUpFromTheUnitAndLedByTheirLeader) {
  mission.member.uUnitKind = 3;
  mission.unitData.uOption = 6;
  mission.unitData.nKind = 5;
  // The leader is made first, so that it is already registered when the second member is linked to
  // it through the formation record.
  COrv7ObjBase* pLeader = COrv7Obj_Factory::CreateUnitMemberObj(7, 0, kObjIdAnyFree);
  COrv7ObjBase* pWing = COrv7Obj_Factory::CreateUnitMemberObj(7, 1, kObjIdAnyFree);
  ASSERT_TRUE(pLeader && pWing);
  EXPECT_EQ(pWing->m_pParent, pLeader);
  EXPECT_EQ(pLeader->m_pParent, nullptr);
  EXPECT_EQ(pWing->m_nUnitId, 7);
  EXPECT_EQ(pWing->m_nMemberIndex, 1);
  // The type id is the member's aircraft number: 40 + 1 = 41.
  EXPECT_EQ(pWing->m_nTypeId, 41);
  EXPECT_EQ(pWing->m_nSide, 2);
  EXPECT_EQ(pWing->m_nOptionWord, 6);
  EXPECT_EQ(pWing->m_attribute.m_uSwitch & 0x1u, 0x1u) << "unit kind 5: a switch candidate";
  ASSERT_NE(pWing->m_pFlight, nullptr);
  // The flight component keeps the address of the mission's own record and not a copy, so the
  // mission data must outlive the object.
  EXPECT_EQ(pWing->m_pFlight->m_missionData.m_pMember, &mission.member);
  EXPECT_EQ(manager->GetUnitMemberObj(7, 1), pWing);
  // Unit 99 was never entered in the unit manager.
  EXPECT_EQ(COrv7Obj_Factory::CreateUnitMemberObj(99, 0, kObjIdAnyFree), nullptr);
}

// Online only; the first flag of each list counts.
TEST_F(ObjFactoryUnitTest, ControlFlagsTakeTheFirstUnitAndDataFlag) {
  COrv7ObjBase obj;
  // Each list holds more than one flag, yet each adds just one control bit: 0x2 and 0x20 join the
  // 0x1000 that was there before, giving 0x1022.
  unit.m_uFlags = 0x200 | 0x800;
  mission.unitData.uFlags = 0x400 | 0x800 | 0x8000;
  obj.m_attribute.m_uControl = 0x1000;
  COrv7Obj_Factory::ApplyUnitControlFlags(&obj, &unit);
  EXPECT_EQ(obj.m_attribute.m_uControl, 0x1000u) << "offline: unchanged";
  COrv7PlayMode::Set(false, true, true);
  COrv7Obj_Factory::ApplyUnitControlFlags(&obj, &unit);
  EXPECT_EQ(obj.m_attribute.m_uControl, 0x1000u | 0x2u | 0x20u);
}

// A bot's class comes from its session member's aircraft; without a slot it is 1.
TEST_F(ObjFactoryUnitTest, ABotsAircraftClassIsItsMembersAircraft) {
  SetMemberCategory(3);
  SOrv7OnlinePlayerRecord* p = COrv7OnlineGameInfo::GetInstance().GetRecord(2);
  // SetMemberCategory fills only the base aircraft; the class lookup also needs base number 9 and
  // variant 1, which match the installed aircraft id.
  p->nBaseNumber = 9;
  p->nVariant = 1;
  COrv7UnitBot bot;
  bot.m_nUnitId = 9;
  COrv7UnitManager::GetInstance().SetUnit(9, &bot);
  COrv7ObjBase* pObj = COrv7Obj_Factory::CreateObjForUnitMember(&bot, 0);
  ASSERT_NE(pObj, nullptr);
  // The unit id is set by hand, since CreateObjForUnitMember is used here without the setup step
  // and the class is found through the object's unit.
  pObj->m_nUnitId = 9;
  const struct {
    int32_t nSlot, nClass;
  } rows[] = {{2, 5}, {-1, 1}};
  for (const auto& r : rows) {
    // The slot changes after the object was made and the answer follows it, so the class is worked
    // out at each call. Category 3 gives class 5; slot -1 gives 1, the class of category 0.
    bot.m_nBotSlot = r.nSlot;
    EXPECT_EQ(COrv7Obj_Factory::GetAircraftClass(pObj), r.nClass) << r.nSlot;
  }
  COrv7Obj_Factory::DestroyObj(pObj);
  COrv7UnitManager::GetInstance().SetUnit(9, nullptr);
}

// Every member of every unit gets its object at the first free slots.
TEST_F(ObjFactoryUnitTest, AllUnitObjectsAreMade) {
  mission.member.uUnitKind = 3;
  // Unit 7 has two members, so members 0 and 1 each get an object, and member 1 finds its leader
  // because member 0 already exists.
  COrv7Obj_Factory::CreateAllUnitObjs();
  ASSERT_NE(manager->GetUnitMemberObj(7, 0), nullptr);
  ASSERT_NE(manager->GetUnitMemberObj(7, 1), nullptr);
  EXPECT_EQ(manager->GetUnitMemberObj(7, 1)->m_pParent, manager->GetUnitMemberObj(7, 0));
}

}  // namespace
