#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/info/InfoTables.h"
#include "core/RelOffset.h"

#include "game/input/Orv7Input.h"
#include "game/mission/FlightMissionControl.h"
#include "game/mission/GunnerMissionControl.h"
#include "game/mission/ScriptNodeRegistry.h"
#include "game/mission/TutorialControl.h"
#include "game/mission/UnitRoamingTable.h"
#include "game/unit/UnitManager.h"
#include "game/object/ObjPlayerGunner.h"
#include "game/object/core/ObjComponents.h"
#include "game/map/Map.h"
#include "game/world/ObjMissionWorld.h"
#include "online/OnlineGameInfo.h"
#include "save/Property.h"
#include "game/object/ObjPlayerPlane.h"
#include "game/object/ObjTestSupport.h"

using namespace ORV;

namespace {

class MovingPlayer : public objtest::Player {
public:
  float GetMoveSpeed() override { return 50.0f; }
};

class ObjMissionWorldTest : public objtest::ManagerTest {
protected:
  void SetUp() override {
    ManagerTest::SetUp();
    COrv7ObjMissionWorld::Install(true);
  }
  void TearDown() override {
    ORV::COrv7Input::GetInstance().m_uPause = 0;
    COrv7ObjMissionWorld::Install(false);
    m->m_pPlayer = nullptr;
    ManagerTest::TearDown();
  }
};

TEST_F(ObjMissionWorldTest, TheRulesSeeTheObjectManagersPlayer) {
  COrv7MissionWorld::Player seen;
  EXPECT_FALSE(COrv7MissionWorld::Get().GetPlayer(&seen));
  MovingPlayer player;
  player.m_current.m_vPosition = {10.0f, 20.0f, 30.0f, 1.0f};
  player.m_next.m_mtxRotation.row[2] = {0.0f, 0.0f, 1.0f, 0.0f};
  player.m_life.m_uFlags = 0x40;
  player.m_uState = COrv7ObjBase::kActivated;
  m->m_pPlayer = &player;
  ASSERT_TRUE(COrv7MissionWorld::Get().GetPlayer(&seen));
  EXPECT_FLOAT_EQ(seen.position.z, 30.0f);
  EXPECT_FLOAT_EQ(seen.fSpeed, 50.0f);
  EXPECT_EQ(seen.uLifeFlags, 0x40u);
  EXPECT_TRUE(seen.bActive);
  // The flight rules read the same player: destroyed by bit 6, reason 3.
  COrv7FlightMissionControl c;
  EXPECT_EQ(c.GetDestructionReason(), 3);
  player.m_life.m_uFlags = 0;
  zylib::Vector4 ahead;
  ASSERT_TRUE(c.GetPredictedPosition(&ahead, 2.0f));
  EXPECT_FLOAT_EQ(ahead.z, 130.0f);
  EXPECT_FALSE(c.IsPlayerInConeRadar());  // no cone is loaded
}

// The rules destroy the object manager's player with the cause they give.
TEST_F(ObjMissionWorldTest, TheRulesDestroyTheManagersPlayer) {
  COrv7MissionWorld::Get().DestroyPlayer(0x102808u, 0.0f);  // no player: nothing
  objtest::Player player;
  player.m_uState = COrv7ObjBase::kActivated;
  m->m_pPlayer = &player;
  COrv7MissionWorld::Get().DestroyPlayer(0x102808u, 0.0f);
  EXPECT_NE(player.m_life.m_uFlags & 0x100000u, 0u);
  EXPECT_NE(player.m_life.m_uFlags & COrv7MissionWorld::kDestroyedBits, 0u);
}

// The gunner rules see the manager's player: a gunner seat as the player gunner (its fire switch
// released), a destroyed player's game over with reason 4, the player activated, and the game
// input's pause press holding the rules' update.
TEST_F(ObjMissionWorldTest, TheGunnerRulesSeeTheManagersPlayerAndThePausePress) {
  COrv7GunnerMissionControl::World& w = COrv7GunnerMissionControl::GetWorld();
  bool bFire = true;
  int32_t nBusy = 7;
  EXPECT_FALSE(w.GetPlayerGunner(&bFire, &nBusy));
  objtest::Player player;
  m->m_pPlayer = &player;
  EXPECT_FALSE(w.GetPlayerGunner(&bFire, &nBusy));  // not a gunner seat
  COrv7ObjPlayerGunner seat;
  m->m_pPlayer = &seat;
  EXPECT_TRUE(w.GetPlayerGunner(&bFire, &nBusy));
  EXPECT_FALSE(bFire);
  EXPECT_EQ(nBusy, 0);
  m->m_pPlayer = &player;
  {
    COrv7GunnerMissionControl c;
    c.Reset();
    c.BeginPhase();
    EXPECT_TRUE(player.HasState(COrv7ObjBase::kActivated));
    player.m_life.m_uFlags = 0x40;
    ASSERT_TRUE(c.RequestGameOver(0.0f, 3));
    EXPECT_EQ(c.m_nGameOverReason, 4);
  }
  player.m_life.m_uFlags = 0;
  {
    COrv7GunnerMissionControl c;
    c.Reset();
    ASSERT_TRUE(c.RequestGameOver(0.0f, 3));
    EXPECT_EQ(c.m_nGameOverReason, 0);
  }
  COrv7GunnerMissionControl c;
  c.Reset();
  c.SetObjective(2);
  ORV::COrv7Input::GetInstance().m_uPause = ORV::COrv7Input::kPausePressed;
  EXPECT_TRUE(w.IsPausePressed());
  c.Update(1.0f / 60.0f);
  EXPECT_TRUE(c.m_bObjectiveStartPending);  // held by the pause press
  ORV::COrv7Input::GetInstance().m_uPause = 0;
  c.Update(1.0f / 60.0f);
  EXPECT_FALSE(c.m_bObjectiveStartPending);
}

// A soldier (kind 19) for the player to aim at.
class Soldier : public COrv7ObjBase {
public:
  Soldier() { m_nKind = 19; }
};

// The tutorial's step machine 08-3 sees the manager's player and its current target: a soldier
// 1,500 m ahead takes it from waiting for a human target (S1) to its attack (S2).
TEST_F(ObjMissionWorldTest, TheTutorialSeesThePlayersTargetAndItsAngle) {
  objtest::Player player;
  player.m_next.m_mtxRotation.row[2] = {0.0f, 0.0f, 1.0f, 0.0f};
  Soldier soldier;
  soldier.m_current.m_vPosition = {0.0f, 0.0f, 1500.0f, 1.0f};
  ASSERT_GE(m->RegisterObj(&player, kObjIdAnyFree), 0);
  ASSERT_GE(m->RegisterObj(&soldier, kObjIdAnyFree), 0);
  COrv7TutorialControl::World::Target seen;
  COrv7TutorialControl::GetWorld().GetTarget(&seen);
  EXPECT_TRUE(seen.bPlayer);
  EXPECT_FALSE(seen.bTarget);
  COrv7TutorialControl t;
  t.Reset();
  t.m_ms08_3.Enable(true);
  t.Update(1.0f / 60.0f);
  EXPECT_EQ(t.m_ms08_3.GetState(), 1);
  t.Update(1.0f / 60.0f);
  EXPECT_EQ(t.m_ms08_3.GetState(), 1);  // no target yet
  player.SetTarget(&soldier);
  COrv7TutorialControl::GetWorld().GetTarget(&seen);
  EXPECT_TRUE(seen.bTarget);
  EXPECT_EQ(seen.nTargetType, 19);
  EXPECT_FLOAT_EQ(seen.fDistanceSq, 2250000.0f);
  EXPECT_FLOAT_EQ(seen.fAngle, 0.0f);
  t.Update(1.0f / 60.0f);
  EXPECT_EQ(t.m_ms08_3.GetState(), 2);
  // Off to the side, a quarter turn off the forward axis.
  soldier.m_current.m_vPosition = {1500.0f, 0.0f, 0.0f, 1.0f};
  COrv7TutorialControl::GetWorld().GetTarget(&seen);
  EXPECT_NEAR(seen.fAngle, 1.5707964f, 1e-5f);
  player.ClearTarget();
  m->UnregisterObj(&soldier, soldier.m_nObjId);
  m->UnregisterObj(&player, player.m_nObjId);
}

// The tutorial reads the player plane's DFM part: engaged and chasing are in the DFM (the target
// tutorial's T machine waits for it), the attack and manoeuvre bits its DFM hit.
TEST_F(ObjMissionWorldTest, TheTutorialSeesThePlayersDfmPhase) {
  auto plane = std::make_unique<COrv7ObjPlayerPlane>();
  ASSERT_GE(m->RegisterObj(plane.get(), kObjIdAnyFree), 0);
  struct Case {
    uint32_t uFlags;
    bool bInDfm;
  };
  for (const Case& c : {Case{0x0u, false}, Case{0x1u, true}, Case{0x2u, true}, Case{0x22u, true}, Case{0x4u, false}}) {
    plane->m_dfm.m_uFlags = c.uFlags;
    COrv7TutorialControl::World::Target seen;
    COrv7TutorialControl::GetWorld().GetTarget(&seen);
    EXPECT_TRUE(seen.bDfm);
    EXPECT_EQ(seen.bInDfm, c.bInDfm) << c.uFlags;
    EXPECT_EQ(seen.uDfmState, c.uFlags);
  }
  plane->m_dfm.m_uFlags = 0;
  m->UnregisterObj(plane.get(), plane->m_nObjId);
}

// The roaming table sees a member's unit in the unit manager: the nodes around the unit's own
// position, the nearest for each member, and a node held by an inactive member is free.
TEST_F(ObjMissionWorldTest, RoamingMembersPickNodesAroundTheirUnitsPosition) {
  COrv7Unit unit;
  unit.m_nUnitId = 7;
  unit.m_nMembers = 2;
  unit.m_current.m_vPosition = {100.0f, 0.0f, 0.0f, 1.0f};
  COrv7UnitManager::GetInstance().SetUnit(7, &unit);
  COrv7ScriptNodeRegistry nodes;
  nodes.SetRegistrationSet(-1);
  nodes.AddNode("near", 105.0f, 0.0f, 0.0f, 0.0f);
  nodes.AddNode("next", 110.0f, 0.0f, 0.0f, 0.0f);
  nodes.AddNode("origin", 0.0f, 0.0f, 0.0f, 0.0f);
  nodes.Build();
  COrv7ObjBase* a = Place(100.0f, 0.0f);
  COrv7ObjBase* b = Place(100.0f, 0.0f);
  COrv7ObjBase* stray = Place(0.0f, 0.0f);
  a->m_nUnitId = b->m_nUnitId = 7;
  stray->m_nUnitId = 8;  // no unit in that slot
  a->m_uState = b->m_uState = COrv7ObjBase::kActivated;
  COrv7UnitRoamingTable t;
  const COrv7ScriptNode* pa = t.PickPointAroundUnit(a, 0, &nodes);
  ASSERT_NE(pa, nullptr);
  EXPECT_STREQ(pa->m_szName, "near");
  const COrv7ScriptNode* pb = t.PickPointAroundUnit(b, 0, &nodes);
  ASSERT_NE(pb, nullptr);
  EXPECT_STREQ(pb->m_szName, "next");  // "near" is held by an active member
  EXPECT_EQ(t.PickPointAroundUnit(stray, 0, &nodes), nullptr);
  a->m_uState = 0;
  t.RegisterMember(b);  // no current node: the nearest free one again
  const COrv7ScriptNode* pb2 = t.PickPointAroundUnit(b, 0, &nodes);
  ASSERT_NE(pb2, nullptr);
  EXPECT_STREQ(pb2->m_szName, "near");  // its holder is inactive
  COrv7UnitManager::GetInstance().SetUnit(7, nullptr);
}

TEST_F(ObjMissionWorldTest, TheTakeoffWaitsForTheMapAndPlacesThePlayerPlane) {
  COrv7ObjPlayerPlane plane;
  m->m_pPlayer = &plane;
  COrv7TakeoffControl t;
  const float corners[8] = {-20.0f, -500.0f, 20.0f, -500.0f, 20.0f, 500.0f, -20.0f, 500.0f};
  t.SetRunway(corners, 10.0f);
  t.SetTakeoff(0.0f, -400.0f, 0.0f, 50.0f);
  t.StartTakeoff();
  ASSERT_FALSE(COrv7Map::Exists());
  t.Step(1.0f / 60.0f);
  EXPECT_EQ(t.GetState(), COrv7TakeoffControl::kTakeoffWait);
  COrv7Map::Create();
  ASSERT_TRUE(COrv7Map::Exists());
  t.Step(1.0f / 60.0f);
  EXPECT_EQ(t.GetState(), COrv7TakeoffControl::kTakeoffRoll);
  EXPECT_FLOAT_EQ(plane.GetPosition().z, -400.0f);
  EXPECT_GE(plane.GetPosition().y, 10.0f);
  EXPECT_EQ(plane.m_uInputLock & 0x207u, 0x207u);
  EXPECT_NE(plane.m_engine.m_flags & COrv6FlightEnginePlayer::kTakeoffRun, 0u);
  COrv7Map::Destroy();
}

// The take-off roll restores the plane's hit points unless the current play's mission level is 2
// or 3, which keep the damage the plane landed with.
TEST_F(ObjMissionWorldTest, TheTakeoffRollRestoresHitPointsOutsideMissionLevelsTwoAndThree) {
  COrv7Map::Create();
  COrv7SavePropertyMission& record = COrv7Property::GetInstance().GetPlayRecord();
  const int32_t nLevelBefore = record.m_nLevel;
  for (const auto& c : {std::pair{1, 100.0f}, std::pair{2, 40.0f}, std::pair{3, 40.0f}, std::pair{4, 100.0f}}) {
    record.m_nLevel = c.first;
    COrv7ObjPlayerPlane plane;
    m->m_pPlayer = &plane;
    plane.m_life.m_fHitPoints = 40.0f;
    COrv7TakeoffControl t;
    t.SetTakeoff(0.0f, -400.0f, 0.0f, 50.0f);
    t.StartTakeoff();
    t.Step(1.0f / 60.0f);
    ASSERT_EQ(t.GetState(), COrv7TakeoffControl::kTakeoffRoll);
    EXPECT_EQ(plane.m_life.m_fHitPoints, c.second) << "mission level " << c.first;
    m->m_pPlayer = nullptr;
  }
  record.m_nLevel = nLevelBefore;
  COrv7Map::Destroy();
}

}  // namespace

// A player hold takes the player plane's controls until the hold's timer runs out; leaving the
// area holds it for the one update that follows.
TEST_F(ObjMissionWorldTest, APlayerHoldTakesThePlayerPlanesControlsUntilItEnds) {
  COrv7FlightMissionControl c;
  c.StartPlayerHold(0.5f);  // no player: nothing to hold
  COrv7ObjPlayerPlane plane;
  m->m_pPlayer = &plane;
  ASSERT_EQ(plane.m_nControlsEnabled, 1);
  c.StartPlayerHold(0.5f);
  EXPECT_EQ(plane.m_nControlsEnabled, 0);
  c.COrv7MissionControl::Update(0.25f);
  EXPECT_EQ(plane.m_nControlsEnabled, 0);
  c.COrv7MissionControl::Update(0.3f);
  c.COrv7MissionControl::Update(0.01f);
  EXPECT_EQ(plane.m_nControlsEnabled, 1);
  ASSERT_EQ(plane.m_engine.m_flags & COrv6FlightEnginePlayer::kLevelForced, 0u);
  c.OnLeftArea();
  EXPECT_EQ(plane.m_nControlsEnabled, 0);
  // Leaving the area also forces the plane to level off.
  EXPECT_NE(plane.m_engine.m_flags & COrv6FlightEnginePlayer::kLevelForced, 0u);
  c.COrv7MissionControl::Update(1.0f / 60.0f);
  EXPECT_EQ(plane.m_nControlsEnabled, 1);
}

// A failure's sequence kind is the tips table's value for its failure code; a code the table
// does not hold, a value outside the six sequences and no table at all take kind 1.
TEST_F(ObjMissionWorldTest, TheFailedSequenceKindComesFromTheTipsTable) {
  // Header (no category tips, two entries), then the 36-byte entries: key 0, value 32.
  std::vector<uint8_t> blob(48 + 2 * 36, 0);
  RelWriteU32(&blob[36], 2);
  RelWriteU32(&blob[48], 4);
  RelWriteU32(&blob[48 + 32], 3);
  RelWriteU32(&blob[84], 5);
  RelWriteU32(&blob[84 + 32], 9);
  COrv7TipsInformation& tips = COrv7TipsInformation::GetInstance();
  struct Release {
    ~Release() { COrv7TipsInformation::GetInstance().ReleaseTable(); }  // before the blob goes
  } release;
  ASSERT_EQ(tips.SetTable(blob.data(), blob.size()), kInfoTableOk);
  struct Case {
    int32_t nCode;
    int32_t nKind;
  };
  for (const Case& k : {Case{4, 3}, Case{5, 1}, Case{7, 1}}) {
    COrv7FlightMissionControl c;
    ASSERT_TRUE(c.GameOver(0, k.nCode));
    EXPECT_EQ(c.m_failedDirector.m_nKind, k.nKind) << "failure code " << k.nCode;
  }
  tips.ReleaseTable();
  COrv7FlightMissionControl c;
  ASSERT_TRUE(c.GameOver(0, 4));
  EXPECT_EQ(c.m_failedDirector.m_nKind, 1);
}

// An online co-op host's mission ends with reason 6 once no player slot holds a live aircraft
// of a human player's record; a client leaves that to the host.
TEST_F(ObjMissionWorldTest, TheCoopHostsMissionEndsWhenEveryPlayerSlotIsDown) {
  COrv7PlayMode::Set(true, true, true);
  COrv7PlayMode::SetHost(true);
  COrv7OnlineGameInfo& info = COrv7OnlineGameInfo::GetInstance();
  info.Initialize();
  objtest::Player a, b;
  m->m_apMembers[0] = &a;
  m->m_apMembers[3] = &b;
  info.SetKind(0, 1);
  info.SetKind(3, 1);
  COrv7FlightMissionControl c;
  c.Reset();
  c.m_uPhaseFlags |= COrv7MissionControl::kPlayPhase;
  c.m_aTimers[2].StartCountdown(600.0f);
  c.Update(1.0f / 60.0f);
  EXPECT_EQ(c.m_nState, COrv7MissionControl::kUndecided);
  a.m_life.m_uFlags = 0x40;
  c.Update(1.0f / 60.0f);
  EXPECT_EQ(c.m_nState, COrv7MissionControl::kUndecided) << "slot 3 still flies";
  info.SetKind(3, 3);  // left the battle
  COrv7PlayMode::SetHost(false);
  c.Update(1.0f / 60.0f);
  EXPECT_EQ(c.m_nState, COrv7MissionControl::kUndecided) << "a client does not decide";
  COrv7PlayMode::SetHost(true);
  c.Update(1.0f / 60.0f);
  EXPECT_EQ(c.m_nState, COrv7MissionControl::kFailed);
  EXPECT_EQ(c.m_nGameOverReason, COrv7FlightMissionControl::kReasonAllPlayersDown);
  EXPECT_EQ(c.m_nFailureCode, 3);
  m->m_apMembers[0] = m->m_apMembers[3] = nullptr;
  info.Initialize();
  COrv7PlayMode::SetHost(false);
}
