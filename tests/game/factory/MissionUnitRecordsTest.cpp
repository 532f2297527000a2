// The mission data's unit records read from a mission tree, and the factory building the unit
// members' objects from them.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "file/param/MissionData.h"
#include "game/mission/MissionData.h"
#include "game/mission/MissionMemberRecords.h"
#include "game/object/core/ObjBase.h"
#include "game/factory/ObjFactory.h"
#include "game/object/core/ObjManager.h"
#include "game/object/core/ObjMissionData.h"
#include "game/unit/UnitFactory.h"
#include "game/unit/UnitManager.h"
#include "paramtree/PackedTree.h"
#include "game/object/MissionUnitImage.h"

using namespace ORV;
using paramtree::Node;
using namespace missionunits;

namespace {

size_t TreeBytes(const void* pTree, const void* p) { return static_cast<const COrv7MissionDataTree*>(pTree)->ValueBytes(p); }

class MissionUnitRecordsTest : public ::testing::Test {
protected:
  void Load(std::vector<uint8_t> image) {
    m_image = std::move(image);
    ASSERT_TRUE(m_tree.LoadFromItem(m_image.data(), static_cast<uint32_t>(m_image.size())));
    m_data.SetUnitList(m_tree.GetUnitList(), &m_tree, &TreeBytes);
    m_data.SetHeader(m_tree.GetHeader(), m_tree.ValueBytes(m_tree.GetHeader()));
  }

  // The loaded mission's units and their members' objects, as the game framework builds them.
  std::unique_ptr<COrv7ObjManager> BuildUnitsAndObjects() {
    COrv7MissionData::SetInstance(&m_data);
    auto manager = std::make_unique<COrv7ObjManager>();
    SetCurrentObjManager(manager.get());
    COrv7UnitManager::CreateInstance();
    COrv7Unit_Factory& units = COrv7Unit_Factory::GetInstance();
    units.SetMission(&m_tree);
    units.CreateAllUnits();
    COrv7Obj_Factory::CreateAllUnitObjs();
    return manager;
  }
  void TearDownUnitsAndObjects(COrv7ObjManager& manager) {
    manager.Clear(false);
    SetCurrentObjManager(nullptr);
    COrv7UnitManager::DestroyInstance();
    COrv7Unit_Factory::GetInstance().SetMission(nullptr);
    COrv7MissionData::SetInstance(nullptr);
  }

  std::vector<uint8_t> m_image;
  COrv7MissionDataTree m_tree;
  COrv7MissionData m_data;
};

TEST_F(MissionUnitRecordsTest, UnitAndMemberRecordsAreReadFromTheTree) {
  MemberSpec lead;
  lead.uAircraft = 40;
  lead.pszPath = "route_a";
  lead.route = {{{10.0f, 20.0f, 30.0f}}, {{40.0f, 50.0f, 60.0f}}};
  MemberSpec wing;
  wing.uKind = 16;
  wing.uLeader = 0;
  Load(MissionImage({UnitNode(0, 1, {}), UnitNode(5, 2, {MemberNode(lead), MemberNode(wing)}, 1234)}, 4500.0f, 3600));
  EXPECT_EQ(m_data.GetUnitCount(), 2);
  EXPECT_FLOAT_EQ(m_data.GetCeiling(), 4500.0f);
  EXPECT_FLOAT_EQ(m_data.GetStartClock(), 3600.0f);

  // The player unit: its record, one member without a member record.
  ASSERT_NE(m_data.GetUnitData(0), nullptr);
  EXPECT_EQ(m_data.GetUnitData(0)->nKind, 0);
  EXPECT_EQ(m_data.GetMemberCount(0), 1);
  EXPECT_EQ(m_data.GetMemberRecord(0, 0), nullptr);
  EXPECT_EQ(m_data.GetFormation(0, 0), nullptr);
  EXPECT_EQ(m_data.GetMemberAircraft(0, 0), -1);

  const SOrv7UnitDataRecord* pUnit = m_data.GetUnitData(1);
  ASSERT_NE(pUnit, nullptr);
  EXPECT_EQ(pUnit->nKind, 5);
  EXPECT_EQ(pUnit->nModelId, 1234);
  EXPECT_EQ(pUnit->uOption, 6);
  EXPECT_EQ(pUnit->uFlags, 0x800u);

  const SOrv7MemberRecord* pLead = m_data.GetMemberRecord(1, 0);
  ASSERT_NE(pLead, nullptr);
  EXPECT_EQ(pLead->uUnitKind, 12);
  EXPECT_EQ(pLead->uRadarClass, 1);
  EXPECT_EQ(pLead->uFlags, 0x1u);
  EXPECT_FLOAT_EQ(pLead->fHitPoints, 100.0f);
  EXPECT_FLOAT_EQ(pLead->fAttributeRate, 0.5f);
  EXPECT_EQ(pLead->nHoldValue, 77);
  ASSERT_NE(pLead->pszPathName, nullptr);
  EXPECT_STREQ(pLead->pszPathName, "route_a");
  EXPECT_EQ(m_data.GetMemberAircraft(1, 0), 40);
  EXPECT_EQ(m_data.GetFormation(1, 0)->nLeader, 0xFFFF);
  EXPECT_EQ(m_data.GetFormation(1, 1)->nLeader, 0);
  EXPECT_EQ(m_data.GetFormation(1, 1)->nHold, 3);
  EXPECT_EQ(m_data.GetMemberRecord(1, 1)->pszPathName, nullptr);

  const SOrv7RouteRecord* pRoute = m_data.GetMemberRoute(1, 0);
  ASSERT_NE(pRoute, nullptr);
  ASSERT_EQ(pRoute->nPoints, 2);
  EXPECT_TRUE(pRoute->abHas[0] && pRoute->abHas[1] && !pRoute->abHas[2]);
  EXPECT_FLOAT_EQ(pRoute->fSpeed, 250.0f);
  EXPECT_FLOAT_EQ(pRoute->pPoints[1].vPosition.z, 60.0f);
  EXPECT_EQ(pRoute->pPoints[1].uFlags, 2u);
  EXPECT_EQ(m_data.GetMemberRoute(1, 1), nullptr);

  // Out of range: nothing.
  EXPECT_EQ(m_data.GetUnitData(2), nullptr);
  EXPECT_EQ(m_data.GetUnitData(-1), nullptr);
  EXPECT_EQ(m_data.GetMemberRecord(1, 2), nullptr);
  EXPECT_EQ(m_data.GetMemberRecord(1, -1), nullptr);
  EXPECT_EQ(m_data.GetMemberAircraft(1, 2), -1);
}

// Records that run past the mission item are refused: a member record cut by the item's end,
// and a route whose point count claims more points than its leaf holds.
TEST_F(MissionUnitRecordsTest, RecordsPastTheItemAreRefused) {
  MemberSpec longRoute;
  longRoute.route = {{{1.0f, 2.0f, 3.0f}}};
  longRoute.uRoutePoints = 4000;
  MemberSpec cut;
  cut.nRecordBytes = 12;
  Load(MissionImage({UnitNode(1, 2, {MemberNode(longRoute), MemberNode(cut)})}));
  ASSERT_NE(m_data.GetMemberRecord(0, 0), nullptr);
  EXPECT_EQ(m_data.GetMemberRoute(0, 0), nullptr);
  EXPECT_EQ(m_data.GetMemberRecord(0, 1), nullptr) << "the last record of the item is 12 bytes";

  // A unit list without a tree answers nothing.
  m_data.SetUnitList(nullptr, nullptr, nullptr);
  EXPECT_EQ(m_data.GetUnitCount(), 0);
  EXPECT_EQ(m_data.GetUnitData(0), nullptr);
}

// The factory makes every unit member's object from the records: the member's unit kind picks
// the class and category, the leader becomes the parent, and the player unit gives no object
// without the flight classes.
TEST_F(MissionUnitRecordsTest, CreateAllUnitObjsBuildsTheMembersFromTheRecords) {
  MemberSpec lead;
  MemberSpec wing;
  wing.uKind = 16;
  wing.uLeader = 0;
  MemberSpec bad;
  bad.uKind = 19;  // above 18: no object
  Load(MissionImage({UnitNode(1, 3, {MemberNode(lead), MemberNode(wing), MemberNode(bad)})}));
  COrv7MissionData::SetInstance(&m_data);
  auto manager = std::make_unique<COrv7ObjManager>();
  SetCurrentObjManager(manager.get());
  COrv7UnitManager::CreateInstance();
  COrv7Unit_Factory& units = COrv7Unit_Factory::GetInstance();
  units.SetMission(&m_tree);
  units.CreateAllUnits();
  ASSERT_NE(COrv7UnitManager::GetInstance().GetUnit(0), nullptr);

  COrv7Obj_Factory::CreateAllUnitObjs();
  COrv7ObjBase* pLead = manager->GetUnitMemberObj(0, 0);
  COrv7ObjBase* pWing = manager->GetUnitMemberObj(0, 1);
  ASSERT_NE(pLead, nullptr);
  ASSERT_NE(pWing, nullptr);
  EXPECT_EQ(pLead->m_nCategory, 18);
  EXPECT_EQ(pWing->m_nCategory, 21);
  EXPECT_EQ(pWing->m_pParent, pLead);
  EXPECT_EQ(manager->GetUnitMemberObj(0, 2), nullptr);
  EXPECT_EQ(pLead->m_nOptionWord, 6);
  ASSERT_NE(pLead->m_pFlight, nullptr);
  EXPECT_EQ(pLead->m_pFlight->m_missionData.m_pMember, m_data.GetMemberRecord(0, 0));

  TearDownUnitsAndObjects(*manager);
}

// A member's movement set-up leaf 3 (its weapons) and leaf 4 (its pilot data), as the demo data's
// tree writer lays them out.
Node ArmedMember(uint8_t uKind, size_t nWeaponBytes, size_t nPilotBytes) {
  MemberSpec desc;
  desc.uKind = uKind;
  Node member = MemberNode(desc);
  Node weapons;
  weapons.value.assign(nWeaponBytes, 0);
  if (nWeaponBytes >= 4) weapons.value[0] = 1;
  if (nWeaponBytes >= 4 + kMemberWeaponBytes) {
    std::vector<uint8_t>& v = weapons.value;
    v[4] = 7;   // class
    v[5] = 2;   // equipment kind: the NPC missile
    v[6] = 1;   // salvo
    v[7] = 2;   // launchers
    const float af[] = {2000.0f, 0.2f, 1.0f, 10.0f, 1.0f, 0.5f, 800.0f, 2500.0f, 1000.0f, 0.7f, 56.0f, 3.0f, 4.0f};
    for (size_t k = 0; k < 13; ++k) PutF(v, 8 + 4 * k, af[k]);
    v[4 + 56] = 60;
  }
  Node pilot;
  pilot.value.assign(nPilotBytes, 0);
  if (nPilotBytes >= kMemberPilotBytes) {
    for (size_t k = 0; k < 10; ++k) PutF(pilot.value, 4 * k, 1.0f + static_cast<float>(k));
    paramtree::PutWord(pilot.value, 40, 0x1u);
    paramtree::PutWord(pilot.value, 44, 3u);
    pilot.value[48] = 50;
    PutF(pilot.value, 52, 2.5f);
  }
  Node movement;
  movement.kids = {Node::Empty(), Node::Empty(), Node::Empty(), weapons, pilot};
  member.kids = {movement, Node::Val({0})};
  return member;
}

TEST_F(MissionUnitRecordsTest, AMembersWeaponsAndPilotDataReachItsFlightComponent) {
  Load(MissionImage({UnitNode(2, 2, {ArmedMember(0, 4 + kMemberWeaponBytes, kMemberPilotBytes),
                                     MemberNode(MemberSpec{0})})}));
  const SOrv7MemberWeapon* pWeapons = nullptr;
  ASSERT_EQ(m_data.GetMemberWeapons(0, 0, &pWeapons), 1);
  ASSERT_NE(pWeapons, nullptr);
  EXPECT_EQ(pWeapons[0].uWeaponClass, 7);
  EXPECT_EQ(pWeapons[0].uEquipKind, 2);
  EXPECT_EQ(pWeapons[0].uKind, 1);
  EXPECT_EQ(pWeapons[0].uLaunchers, 2);
  EXPECT_FLOAT_EQ(pWeapons[0].fRange, 2000.0f);
  EXPECT_FLOAT_EQ(pWeapons[0].fCone, 0.2f);
  EXPECT_FLOAT_EQ(pWeapons[0].fReloadTime, 10.0f);
  EXPECT_FLOAT_EQ(pWeapons[0].fSpeed, 2500.0f);
  EXPECT_FLOAT_EQ(pWeapons[0].fTurnAngle, 56.0f);
  EXPECT_FLOAT_EQ(pWeapons[0].fDuration, 4.0f);
  EXPECT_EQ(pWeapons[0].uDamage, 60);
  const SOrv7MemberPilot* pPilot = m_data.GetMemberPilot(0, 0);
  ASSERT_NE(pPilot, nullptr);
  EXPECT_FLOAT_EQ(pPilot->afPerformance[3], 4.0f);
  EXPECT_EQ(pPilot->nCountermeasures, 3);
  EXPECT_EQ(pPilot->uCountermeasureChance, 50);
  EXPECT_FLOAT_EQ(pPilot->fCountermeasureInterval, 2.5f);
  // A member without the leaves has none (values are positional: a leaf is cut only by the end of
  // the item, as RecordsPastTheItemAreRefused shows for the member record).
  EXPECT_EQ(m_data.GetMemberWeapons(0, 1, &pWeapons), 0);
  EXPECT_EQ(pWeapons, nullptr);
  EXPECT_EQ(m_data.GetMemberPilot(0, 1), nullptr);

  std::unique_ptr<COrv7ObjManager> manager = BuildUnitsAndObjects();
  COrv7ObjBase* pArmed = manager->GetUnitMemberObj(0, 0);
  COrv7ObjBase* pBare = manager->GetUnitMemberObj(0, 1);
  ASSERT_NE(pArmed, nullptr);
  ASSERT_NE(pBare, nullptr);
  const COrv7Obj_Flight* pFlight = pArmed->m_pFlight;
  ASSERT_NE(pFlight, nullptr);
  const SFlightWeaponEntry* pEntry = pFlight->GetWeaponEntry(0);
  ASSERT_NE(pEntry, nullptr);
  EXPECT_EQ(pEntry->nEquipKind, 2);
  EXPECT_EQ(pEntry->uKind, 1);
  EXPECT_EQ(pEntry->uLauncherCount, 2);
  EXPECT_FLOAT_EQ(pEntry->fRange, 2000.0f);
  EXPECT_FLOAT_EQ(pEntry->fConeAngle, 0.2f);
  EXPECT_FLOAT_EQ(pEntry->fShotInterval, 1.0f);
  EXPECT_EQ(pFlight->GetWeaponEntry(1), nullptr);
  ASSERT_EQ(pFlight->m_nWeaponRecords, 1);
  EXPECT_FLOAT_EQ(pFlight->m_pWeaponRecords[0].fLaunchSpeed, 800.0f);
  EXPECT_FLOAT_EQ(pFlight->m_pWeaponRecords[0].fAcceleration, 1000.0f);
  EXPECT_FLOAT_EQ(pFlight->m_pWeaponRecords[0].fTurnValue, 0.7f);
  EXPECT_EQ(pFlight->m_pWeaponRecords[0].uDamage, 60);
  ASSERT_NE(pFlight->m_pNpcData, nullptr);
  ASSERT_NE(pFlight->m_pNpcData->pPerformance, nullptr);
  EXPECT_FLOAT_EQ(pFlight->m_pNpcData->pPerformance->fCruiseSpeed, 4.0f);
  EXPECT_EQ(pFlight->m_pNpcData->pPerformance->uFlags, 0x1u);
  EXPECT_EQ(pFlight->m_pNpcData->pPatterns, nullptr);
  EXPECT_EQ(pFlight->m_pNpcData->nCountermeasures, 3);
  // The member without them has neither.
  ASSERT_NE(pBare->m_pFlight, nullptr);
  EXPECT_EQ(pBare->m_pFlight->GetWeaponEntry(0), nullptr);
  EXPECT_EQ(pBare->m_pFlight->m_pWeaponRecords, nullptr);
  EXPECT_EQ(pBare->m_pFlight->m_pNpcData, nullptr);

  TearDownUnitsAndObjects(*manager);
}

// A member with movement set-up leaf 5, its place in the unit's formation (20 bytes: offset x, y,
// z along the unit's axes, heading offset, type byte), as the demo data's tree writer lays it out.
Node FormationMember(float x, float y, float z, float fHeading) {
  Node member = MemberNode(MemberSpec{0});
  Node formation;
  formation.value.assign(kMemberFormationBytes, 0);
  PutF(formation.value, 0, x);
  PutF(formation.value, 4, y);
  PutF(formation.value, 8, z);
  PutF(formation.value, 12, fHeading);
  formation.value[16] = 2;
  Node movement;
  movement.kids = {Node::Empty(), Node::Empty(), Node::Empty(), Node::Empty(), Node::Empty(), formation};
  member.kids = {movement, Node::Val({0})};
  return member;
}

TEST_F(MissionUnitRecordsTest, AMembersFormationOffsetPlacesItWhenTheUnitAppears) {
  Load(MissionImage({UnitNode(2, 3, {FormationMember(30.0f, 5.0f, -40.0f, 0.5f), FormationMember(NAN, 0.0f, 0.0f, 0.0f),
                                     MemberNode(MemberSpec{0})})}));
  const SOrv7MemberFormationOffset* f = m_data.GetMemberFormationOffset(0, 0);
  ASSERT_NE(f, nullptr);
  EXPECT_FLOAT_EQ(f->vOffset.x, 30.0f);
  EXPECT_FLOAT_EQ(f->vOffset.y, 5.0f);
  EXPECT_FLOAT_EQ(f->vOffset.z, -40.0f);
  EXPECT_FLOAT_EQ(f->fHeadingOffset, 0.5f);
  EXPECT_EQ(f->uType, 2);
  // Not a number and no leaf give none.
  EXPECT_EQ(m_data.GetMemberFormationOffset(0, 1), nullptr);
  EXPECT_EQ(m_data.GetMemberFormationOffset(0, 2), nullptr);
  EXPECT_EQ(m_data.GetMemberFormationOffset(0, 9), nullptr);

  std::unique_ptr<COrv7ObjManager> manager = BuildUnitsAndObjects();
  COrv7Unit* pUnit = COrv7UnitManager::GetInstance().GetUnit(0);
  ASSERT_NE(pUnit, nullptr);
  // The unit heads along +x (a quarter turn): its right is -z, its forward +x.
  pUnit->Appear({100.0f, 2000.0f, 0.0f, 1.0f}, {0.0f, 1.5707964f, 0.0f});
  COrv7ObjBase* pLead = manager->GetUnitMemberObj(0, 0);
  ASSERT_NE(pLead, nullptr);
  const zylib::Vector4& p = pLead->m_current.m_vPosition;
  EXPECT_NEAR(p.x, 100.0f - 40.0f, 1e-3f);
  EXPECT_NEAR(p.y, 2005.0f, 1e-3f);
  EXPECT_NEAR(p.z, -30.0f, 1e-3f);
  // Its heading is the unit's plus the offset.
  const zylib::Vector4& fwd = pLead->m_current.m_mtxRotation.row[2];
  EXPECT_NEAR(std::atan2(fwd.x, fwd.z), 1.5707964f + 0.5f, 1e-4f);
  // The members without an offset stand at the unit.
  for (int32_t m = 1; m < 3; ++m) {
    const COrv7ObjBase* q = manager->GetUnitMemberObj(0, m);
    ASSERT_NE(q, nullptr) << m;
    EXPECT_NEAR(q->m_current.m_vPosition.x, 100.0f, 1e-3f) << m;
    EXPECT_NEAR(q->m_current.m_vPosition.z, 0.0f, 1e-3f) << m;
  }

  TearDownUnitsAndObjects(*manager);
}

}  // namespace

namespace {

// A member whose movement set-up's variant carries the payload under the tag: 1 the ground
// movement record, 2 the helicopter parameters and the unit's altitude band.
Node VariantMember(uint8_t uKind, uint8_t uTag, const std::vector<float>& values, size_t nBytes, uint8_t uFlags = 0) {
  Node member = MemberNode(MemberSpec{uKind});
  Node payload;
  payload.value.assign(nBytes, 0);
  for (size_t i = 0; i < values.size() && 4 * i + 4 <= nBytes; ++i) PutF(payload.value, 4 * i, values[i]);
  if (nBytes > 36 && uTag == 1) payload.value[36] = uFlags;
  Node variant{{uTag}, {payload}};
  Node movement;
  movement.kids = {variant, Node::Empty(), Node::Empty(), Node::Empty(), Node::Empty(), Node::Empty()};
  member.kids = {movement, Node::Val({0})};
  return member;
}

TEST_F(MissionUnitRecordsTest, AGroundMembersMovementRecordAndAHelicoptersParametersAreRead) {
  const std::vector<float> ground = {40.0f, 2.0f, 0.35f, 0.5f, 1.0f, -1.0f, 1.2f, 0.0f, 0.1f};
  const std::vector<float> heli = {0.5f, 150.0f, 0.0f, 5.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 300.0f, 2000.0f};
  Load(MissionImage({UnitNode(2, 2, {VariantMember(3, 1, ground, kMemberGroundMoveBytes, 1),
                                     MemberNode(MemberSpec{3})}),
                     UnitNode(2, 2, {VariantMember(1, 2, heli, kMemberHeliBytes),
                                     VariantMember(1, 2, {0.5f, NAN, 0.0f, 5.0f}, kMemberHeliBytes)})}));
  const SGroundMoveParam* g = m_data.GetGroundMove(0, 0);
  ASSERT_NE(g, nullptr);
  EXPECT_FLOAT_EQ(g->fMaxSpeed, 40.0f);
  EXPECT_FLOAT_EQ(g->fTurnRate, 0.35f);
  EXPECT_FLOAT_EQ(g->fTurretRate, 0.5f);
  EXPECT_FLOAT_EQ(g->fYawMin, -1.0f);
  EXPECT_FLOAT_EQ(g->fPitchMax, 1.2f);
  EXPECT_FLOAT_EQ(g->fLeadAngle, 0.1f);
  EXPECT_EQ(g->uFlags, 1);
  // No variant, another tag and an absent member give none (a record is cut short only by the
  // end of the item, as RecordsPastTheItemAreRefused shows for the member record).
  EXPECT_EQ(m_data.GetGroundMove(0, 1), nullptr);
  EXPECT_EQ(m_data.GetGroundMove(1, 0), nullptr);
  EXPECT_EQ(m_data.GetHeliParams(0, 0), nullptr);
  EXPECT_EQ(m_data.GetGroundMove(0, 7), nullptr);
  const SHeliNpcParams* h = m_data.GetHeliParams(1, 0);
  ASSERT_NE(h, nullptr);
  EXPECT_FLOAT_EQ(h->fTurnRate, 0.5f);
  EXPECT_FLOAT_EQ(h->fMaxSpeed, 150.0f);
  EXPECT_FLOAT_EQ(h->fAccel, 5.0f);
  EXPECT_FLOAT_EQ(h->fGunTurnRate, 1.0f);
  // A record with a value that is not a number gives none.
  EXPECT_EQ(m_data.GetHeliParams(1, 1), nullptr);
  // The unit's altitude band comes from its helicopters; a unit without gives none.
  const SOrv7AltitudeBand* pBand = m_data.GetUnitAltitudeBand(1);
  ASSERT_NE(pBand, nullptr);
  EXPECT_FLOAT_EQ(pBand->fMin, 300.0f);
  EXPECT_FLOAT_EQ(pBand->fMax, 2000.0f);
  EXPECT_EQ(m_data.GetUnitAltitudeBand(0), nullptr);

  // The factory hands the ground member its record through its flight component.
  std::unique_ptr<COrv7ObjManager> manager = BuildUnitsAndObjects();
  const COrv7ObjBase* pVehicle = manager->GetUnitMemberObj(0, 0);
  ASSERT_NE(pVehicle, nullptr);
  ASSERT_NE(pVehicle->m_pFlight, nullptr);
  EXPECT_EQ(pVehicle->m_pFlight->m_pGroundMove, g);
  const COrv7ObjBase* pOther = manager->GetUnitMemberObj(0, 1);
  ASSERT_NE(pOther, nullptr);
  ASSERT_NE(pOther->m_pFlight, nullptr);
  EXPECT_EQ(pOther->m_pFlight->m_pGroundMove, nullptr);
  TearDownUnitsAndObjects(*manager);
}

}  // namespace
