/*
 * Checks how mission records become object state and how online stealth sets an object's
 * visibility. The first group fills member, attachment, route and unit records by hand, runs Apply
 * on a fresh object, then reads back its attribute flags and maximum hit points. The second puts a
 * local player and a remote object on opposing sides in an online mode and steps the stealth
 * component with fixed times. Difficulty, play mode, play type, the mission data instance and the
 * unit table are shared by the whole process, so a test that changes them affects the ones that
 * run after it.
 */
#include <gtest/gtest.h>

#include "../../fakes/ObjectServiceFakes.h"
#include "game/mission/MissionData.h"
#include "game/mission/PlayRecord.h"
#include "game/object/core/ObjMissionData.h"
#include "game/object/ObjOnlineKinds.h"
#include "game/unit/UnitManager.h"
#include "game/object/ObjOnlineStealth.h"
#include "MissionPlayType.h"
#include "ObjTestSupport.h"

using namespace ORV;

namespace {

class ObjMissionDataTest : public objtest::ManagerTest {};

TEST_F(ObjMissionDataTest, RadarClassSetsTheRadarFlags) {
  // Only bits 0x40 and 0x80 are compared. Class 3 gives neither, class 2 gives 0x40 and class 1
  // gives both. Class 0 lets bit 0 of the member flags decide: set, it ends like class 1 (0xC0);
  // clear, like class 2 (0x40).
  const struct {
    uint8_t uClass;
    uint32_t uMemberFlags;
    uint32_t uExpected;
  } cases[] = {{3, 0x1, 0x0}, {3, 0x0, 0x0}, {2, 0x0, 0x40}, {1, 0x0, 0xC0}, {0, 0x1, 0xC0}, {0, 0x0, 0x40}};
  for (const auto& c : cases) {
    COrv7ObjBase obj;
    SOrv7MemberRecord member;
    member.uRadarClass = c.uClass;
    member.uFlags = c.uMemberFlags;
    member.fHitPoints = 40.0f;
    COrv7Obj_MissionData data;
    data.m_pMember = &member;
    data.Apply(&obj);
    EXPECT_EQ(obj.m_attribute.m_uFlags & 0xC0u, c.uExpected) << int(c.uClass) << " " << c.uMemberFlags;
    EXPECT_FLOAT_EQ(obj.m_life.m_fMaxHp, 40.0f);
  }
}

// A null member record is valid input: Apply leaves the flags as constructed and the hit points at
// their default of 100.
TEST_F(ObjMissionDataTest, WithoutAMemberRecordNothingChanges) {
  COrv7ObjBase obj;
  const uint32_t uFlags = obj.m_attribute.m_uFlags;
  COrv7Obj_MissionData data;
  data.Apply(&obj);
  EXPECT_EQ(obj.m_attribute.m_uFlags, uFlags);
  EXPECT_FLOAT_EQ(obj.m_life.m_fMaxHp, 100.0f);
}

TEST_F(ObjMissionDataTest, MemberAndAttachmentFlags) {
  COrv7ObjBase obj;
  SOrv7MemberRecord member;
  member.uRadarClass = 3;
  member.uFlags = 0x100;
  member.nHoldValue = 9;
  member.uFlagByte = 0x44;
  member.uDestroyMode = 2;
  member.uScore = 12;
  SOrv7AttachRecord attach;
  attach.uFlags = 0x1 | 0x8 | 0x10 | 0x20 | 0x80000000u;
  attach.uNameKey = 0xABCD;
  SOrv7RoutePoint points[2];
  points[0].uFlags = 0x1;
  points[1].uFlags = 0x2;
  SOrv7RouteRecord route;
  route.pPoints = points;
  route.nPoints = 2;
  route.abHas[0] = true;
  route.fSpeed = 300.0f;
  COrv7Obj_MissionData data;
  data.m_pMember = &member;
  data.m_pAttach = &attach;
  data.SetRoute(&route);
  // Only abHas[0] is set in the route, so the speed of 300 is taken over while the height stays 0.
  EXPECT_FLOAT_EQ(data.m_fRouteSpeed, 300.0f);
  EXPECT_FLOAT_EQ(data.m_fRouteHeight, 0.0f);
  data.Apply(&obj);
  const uint32_t f = obj.m_attribute.m_uFlags;
  for (uint32_t b : {0x20u, 0x10u, 0x200u, 0x8000000u, 0x1000000u, 0x20000000u, 0x40000000u, 0x100000u})
    EXPECT_NE(f & b, 0u) << std::hex << b;
  // Flag values are not shared between record and object: the member's 0x100 does not show up as
  // attribute bit 0x100.
  EXPECT_EQ(f & 0x100u, 0u);
  EXPECT_EQ(obj.m_attribute.m_nHoldWord, 9);
  EXPECT_EQ(obj.m_attribute.m_auExtra[0], 0x3u);
  EXPECT_EQ(obj.m_attribute.m_auExtra[1], 0x4u);
  EXPECT_EQ(obj.m_attribute.m_nWorking, 12);
  EXPECT_EQ(obj.m_attribute.m_uNameKey, 0xABCDu);
}

// With control mask 0x10 the record's 100 hit points are scaled by 0.5, 1 or 1.5 for difficulty 0,
// 1 and 2. The last row clears the mask, and difficulty 0 then leaves them at 100.
TEST_F(ObjMissionDataTest, HitPointsFollowTheDifficultyForControlBitTen) {
  const struct {
    int32_t nDifficulty;
    uint32_t uControl;
    float fHp;
  } cases[] = {{0, 0x10, 50.0f}, {1, 0x10, 100.0f}, {2, 0x10, 150.0f}, {0, 0x0, 100.0f}};
  for (const auto& c : cases) {
    COrv7PlayRecord::SetDifficulty(c.nDifficulty);
    COrv7ObjBase obj;
    obj.m_attribute.m_uControl = c.uControl;
    SOrv7MemberRecord member;
    member.fHitPoints = 100.0f;
    COrv7Obj_MissionData data;
    data.m_pMember = &member;
    data.Apply(&obj);
    EXPECT_FLOAT_EQ(obj.m_life.m_fMaxHp, c.fHp) << c.nDifficulty;
  }
  // Difficulty is static and outlives the test; 1 is the setting that leaves hit points unscaled.
  COrv7PlayRecord::SetDifficulty(1);
}

TEST_F(ObjMissionDataTest, GroundWeaponSpeedInMetresPerSecond) {
  COrv7Obj_MissionData data;
  EXPECT_FALSE(data.HasGroundWeapon());
  EXPECT_FLOAT_EQ(data.GetGroundWeaponSpeed(), 0.0f);
  data.m_aWeaponEntries[1] = {};
  data.m_aWeaponEntries[1].bPresent = true;
  data.m_aWeaponEntries[1].nWeaponClass = 10;
  // The entry holds km/h and the getter returns metres per second: 360 / 3.6 = 100.
  data.m_aWeaponEntries[1].fProjectileSpeed = 360.0f;
  EXPECT_TRUE(data.HasGroundWeapon());
  EXPECT_NEAR(data.GetGroundWeaponSpeed(), 100.0f, 1e-3f);
  EXPECT_EQ(data.GetWeaponEntry(3), nullptr);
  EXPECT_EQ(data.GetWeaponEntry(-1), nullptr);
  // Entry 0 was never marked present, so it gives null just as the indices 3 and -1 do.
  EXPECT_EQ(data.GetWeaponEntry(0), nullptr);
}

// Player on side 1, remote object on side 2, all three play mode switches on: the setting in which
// a high stealth level hides the remote object. Tests change one condition at a time from here.
class ObjOnlineStealthTest : public objtest::ManagerTest {
protected:
  void SetUp() override {
    ManagerTest::SetUp();
    COrv7PlayMode::Set(true, true, true);
    player.m_nSide = 1;
    m->m_pPlayer = &player;
    remote.m_nSide = 2;
    stealth.Initialize(&remote);
  }
  void TearDown() override {
    // The manager points at a member of this fixture, so the pointer is dropped before the base
    // class tears down.
    m->m_pPlayer = nullptr;
    ManagerTest::TearDown();
  }
  objtest::Player player;
  COrv7ObjBase remote;
  COrv7Obj_OnlineStealth stealth;
};

TEST_F(ObjOnlineStealthTest, LevelAboveTwoCountsAsTwoAndHides) {
  remote.m_attribute.m_fRate = 150.0f;  // rate 3
  EXPECT_FLOAT_EQ(stealth.GetStealthLevel(), 2.0f);
  EXPECT_TRUE(stealth.IsHidden());
  // While hidden, visibility falls by the elapsed seconds: 1 - 0.25 = 0.75.
  stealth.Update(0.25f);
  EXPECT_FLOAT_EQ(stealth.GetVisibility(), 0.75f);
  // On the player's side, the player's target, or offline: not hidden.
  remote.m_nSide = 1;
  EXPECT_FALSE(stealth.IsHidden());
  remote.m_nSide = 2;
  COrv7PlayMode::Set(true, true, false);
  EXPECT_FALSE(stealth.IsHidden());
  COrv7PlayMode::Set(true, true, true);
  remote.m_attribute.m_fRate = 90.0f;  // rate 1.8
  EXPECT_FALSE(stealth.IsHidden());
  stealth.Update(0.25f);
  EXPECT_FLOAT_EQ(stealth.GetVisibility(), 0.75f);  // below level 2 nothing steps
}

TEST_F(ObjOnlineStealthTest, SkillEffectRaisesAPlayersLevel) {
  fakes::FixedSkills skills(1.5f);
  skills.effect = COrv7Obj_OnlineStealth::kSkillEffect;
  skills.member = 0;
  // A rate of 50 alone is level 1. With the 1.5 skill effect the level reaches the cap of 2, which
  // a plain product of 1.5 would not.
  player.m_attribute.m_fRate = 50.0f;  // 1
  COrv7Obj_OnlineStealth own;
  own.Initialize(&player);
  EXPECT_FLOAT_EQ(own.GetStealthLevel(), 2.0f);
}

TEST_F(ObjOnlineStealthTest, HelicopterAtTheAltitudeLimitGainsVisibility) {
  remote.m_nCategory = 5;
  stealth.m_fVisibility = 0.5f;
  // The limit is inclusive and is read from the next pose, not the current one. Half a second at
  // the limit adds 0.5 * 0.660066, so 0.5 becomes about 0.83; a hundredth below it, the same step
  // takes visibility from 0.5 down to 0.
  remote.m_next.m_vPosition = {0.0f, COrv7Obj_OnlineStealth::AltitudeLimit(), 0.0f, 1.0f};
  stealth.Update(0.5f);
  EXPECT_NEAR(stealth.GetVisibility(), 0.5f + 0.5f * 0.660066f, 1e-5f);
  remote.m_next.m_vPosition.y = COrv7Obj_OnlineStealth::AltitudeLimit() - 0.01f;
  stealth.m_fVisibility = 0.5f;
  stealth.Update(0.5f);
  EXPECT_NEAR(stealth.GetVisibility(), 0.0f, 1e-6f);
  EXPECT_FLOAT_EQ(COrv7Obj_OnlineStealth::AltitudeLimit(), 50.0f);
  // Play type 3 lowers the limit from 50 to 30, so it has to be ended again below.
  objtest::SetCurrentPlayType(3);
  EXPECT_FLOAT_EQ(COrv7Obj_OnlineStealth::AltitudeLimit(), 30.0f);
  remote.m_next.m_vPosition.y = 30.0f;
  stealth.m_fVisibility = 0.5f;
  stealth.Update(0.5f);
  EXPECT_NEAR(stealth.GetVisibility(), 0.5f + 0.5f * 0.660066f, 1e-5f) << "at the lower limit too";
  objtest::EndPlayType();
}

}  // namespace

namespace {

// The mission data of one unit: its data record, team byte and the members' attachment record.
class UnitMission : public COrv7MissionData {
public:
  // Unit 7 is the one unit with data; other ids get null, or -1 as team, which lets the test
  // exercise the lookup failure.
  const SOrv7UnitDataRecord* GetUnitData(int32_t nUnitId) const override { return nUnitId == 7 ? &record : nullptr; }
  int32_t GetUnitTeam(int32_t nUnitId) const override { return nUnitId == 7 ? nTeam : -1; }
  const SOrv7AttachRecord* GetMemberAttach(int32_t nUnitId, int32_t) const override {
    return nUnitId == 7 ? &attach : nullptr;
  }
  SOrv7UnitDataRecord record;
  int32_t nTeam = 0;
  SOrv7AttachRecord attach;
};

TEST_F(ObjMissionDataTest, UnitDataAndAttachmentComeFromTheMissionData) {
  UnitMission mission;
  // The instance and the unit table keep pointers to locals of this test, so both are cleared at
  // its end.
  COrv7MissionData::SetInstance(&mission);
  COrv7Unit unit;
  unit.m_nUnitId = 7;
  COrv7UnitManager::GetInstance().SetUnit(7, &unit);
  const struct {
    int32_t nUnitId;
    int32_t nKind;
    uint32_t uDataFlags;
    int32_t nTeam;
    uint8_t uUnitKind;
    uint32_t uSet, uClear;
  } cases[] = {
      {7, 4, 0x20, 0, 6, 0x10000u | 0x8000u | 0x2000000u | 0x400u | 0x400000u, 0x2000u | 0x1000u},
      {7, 1, 0x0, 3, 2, 0x400000u, 0x10000u | 0x8000u | 0x2000000u | 0x400u},
      {8, 4, 0x20, 0, 6, 0u, 0x10000u | 0x8000u | 0x2000000u | 0x400u | 0x400000u},  // no such unit
  };
  mission.attach.uFlags = 0x40;
  // Bit 0x400000 holds in both rows for unit 7, whatever the kind, data flags or team, while the
  // other expected bits appear in the first row alone. Unit 8 repeats the first row's values but
  // sets none of them, as its lookups fail.
  for (const auto& c : cases) {
    mission.record.nKind = c.nKind;
    mission.record.uFlags = c.uDataFlags;
    mission.nTeam = c.nTeam;
    COrv7ObjBase obj;
    obj.m_nUnitId = c.nUnitId;
    obj.m_nMemberIndex = 0;
    SOrv7MemberRecord member;
    member.uRadarClass = 3;
    member.uUnitKind = c.uUnitKind;
    COrv7Obj_MissionData data;
    data.m_pMember = &member;
    data.Apply(&obj);
    const uint32_t f = obj.m_attribute.m_uFlags;
    EXPECT_EQ(f & c.uSet, c.uSet) << c.nUnitId << " " << c.nKind << std::hex << " " << f;
    EXPECT_EQ(f & c.uClear, 0u) << c.nUnitId << " " << c.nKind << std::hex << " " << f;
    // The test never assigns m_pAttach: Apply fetches it from the mission data by unit id.
    EXPECT_EQ(data.m_pAttach, c.nUnitId == 7 ? &mission.attach : nullptr);
  }
  COrv7UnitManager::GetInstance().SetUnit(7, nullptr);
  COrv7MissionData::SetInstance(nullptr);
}

}  // namespace

namespace {

TEST_F(ObjOnlineStealthTest, OnlineMirrorsCarryTheirStealth) {
  COrv7ObjOnlineAircraft plane;
  COrv7ObjOnlineHeli heli;
  // The mirrors' constructors already connect the stealth component to its owner; no Initialize
  // call is made here.
  for (COrv7Obj_OnlineStealth* s : {&plane.m_stealth, &heli.m_stealth}) EXPECT_NE(s->m_pOwner, nullptr);
  EXPECT_EQ(plane.m_stealth.m_pOwner, &plane);
  plane.OnDetected(0, 0);
  heli.OnDetected(0, 0);
  EXPECT_TRUE(plane.m_stealth.m_uBits & COrv7Obj_OnlineStealth::kDetected);
  EXPECT_TRUE(heli.m_stealth.m_uBits & COrv7Obj_OnlineStealth::kDetected);
  plane.Reset();
  EXPECT_FALSE(plane.m_stealth.m_uBits & COrv7Obj_OnlineStealth::kDetected);
  // A stealth-level-2 mirror hidden from the player fades in its logic step.
  plane.m_nSide = 2;
  // 100 / 50 is exactly level 2, enough to hide, so UpdateLogic steps the visibility from 1 to
  // 0.75.
  plane.m_attribute.m_fRate = 100.0f;
  plane.UpdateLogic(0.25f, 0);
  EXPECT_FLOAT_EQ(plane.m_stealth.GetVisibility(), 0.75f);
}

}  // namespace
