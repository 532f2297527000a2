// The support aircraft: its states stepped against a scripted engine pose, the mode choice and
// leaving through its own frame with a real mission manager, units and mission control.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/info/InfoTables.h"
#include "game/object/core/NpcFlightSpec.h"
#include "game/ai/ObjSupportAircraft.h"
#include "game/flight/FlightEngineNpc.h"
#include "game/object/UnitAircraftMaker.h"
#include "game/mission/DominationControl.h"
#include "game/mission/FlightMissionControl.h"
#include "game/mission/MissionManager.h"
#include "game/mission/OnlineBattleControl.h"
#include "game/mission/PlayMode.h"
#include "game/object/ObjFactoryBase.h"
#include "game/object/core/ObjManager.h"
#include "game/unit/UnitManager.h"

#include "game/ai/AircraftTestMission.h"

using namespace ORV;
using namespace ORV::test;

namespace {

class SupportTest : public ::testing::Test {
protected:
  void SetUp() override {
    InstallFlightObjClasses();
    COrv7PlayMode::Set(true, true, false);
    SetCurrentObjManager(manager.get());
    COrv7MissionManager::Create();
    a = std::make_unique<COrv7ObjSupportAircraft>();
    a->Setup();
    a->Reset();
    a->m_uState |= COrv7ObjBase::kActive;
    a->m_nSide = kSideA;
    a->SetNextPosition({0.0f, 1000.0f, 0.0f, 1.0f});
    a->UpdateTransform(true);
    target = std::make_unique<COrv7ObjAircraftNpc2>();
    target->Setup();
    target->Reset();
    target->m_nSide = kSideB;
    target->m_uState |= COrv7ObjBase::kActive;
    manager->RegisterObj(target.get(), 31);
    target->SetNextPosition({0.0f, 0.0f, 0.0f, 1.0f});
    target->UpdateTransform(true);
  }
  void TearDown() override {
    a->ChangeState(nullptr);
    manager->UnregisterObj(target.get(), 31);
    a.reset();
    target.reset();
    manager->Clear(false);
    SetCurrentObjManager(nullptr);
    COrv7MissionManager::Destroy();
    COrv7FlightMissionControl::SetCurrent(nullptr);
    COrv7PlayMode::SetCurrentMissionId(-1);
    COrv7PlayMode::SetHost(false);
    COrv7PlayMode::Set(true, true, false);
  }
  COrv7FlightEngineNpc& Engine() { return *a->m_pFlightEngine; }
  COrv7MissionState& Mission() { return *g_pMissionManager->GetMissionState(); }
  void At(float x, float y, float z) {
    Engine().m_pose.m_mtxRotation.SetIdentity();
    Engine().m_pose.m_vPosition = {x, y, z, 1.0f};
  }
  void ClearRequests() {
    COrv7FlightEngineNpc& e = Engine();
    e.m_pitchInput = e.m_rollInput = e.m_yawInput = 0.0f;
    e.m_pitchTurnGain = e.m_rollTurnGain = e.m_yawTurnGain = 0.0f;
    e.m_speedCapOn = 0.0f;
  }
  // The main state's frame: its pre-update, then its update unless a sub-state runs.
  void Step() {
    ClearRequests();
    a->m_fFrameStep = kDt;
    if (IOrv7AircraftNpcState* p = a->GetMainState()) p->PreUpdate();
    if (!a->GetSubState() && a->GetMainState()) a->GetMainState()->Update();
  }
  void EndTurn() {
    ASSERT_EQ(a->GetSubState(), &a->m_stateActDirectPos);
    a->ChangeSubState(nullptr);
  }

  std::unique_ptr<COrv7ObjManager> manager = std::make_unique<COrv7ObjManager>();
  std::unique_ptr<COrv7ObjSupportAircraft> a;
  std::unique_ptr<COrv7ObjAircraftNpc2> target;
};

TEST_F(SupportTest, ItIsKind30WithItsFourNamedStatesAndItsOnlineComponent) {
  EXPECT_EQ(a->GetKind(), kObjKindSupportAircraft);
  EXPECT_TRUE(a->IsSupportAircraft());
  EXPECT_TRUE(a->HasAttackOrder());
  EXPECT_EQ(a->m_pOnline, &a->m_online);
  EXPECT_FLOAT_EQ(a->m_stateMoveToAway.m_vPoint.w, 1.0f);
  const std::pair<const IOrv7AircraftNpcState*, const char*> names[] = {{&a->m_stateAttackGround, "AttackGround"},
                                                                       {&a->m_stateMoveToAsmPost, "MoveToAsmPost"},
                                                                       {&a->m_stateMoveToEnemyBase, "MoveToEnemyBase"},
                                                                       {&a->m_stateMoveToAway, "MoveToAway"}};
  char buffer[kNpcStateNameSize];
  for (const auto& [p, name] : names) {
    p->GetName(buffer);
    EXPECT_EQ(std::string(buffer), name);
    EXPECT_EQ(p->GetOwner(), a.get());
  }
  EXPECT_EQ(COrv7ObjSupportAircraft::SideIndex(kSideA), 0);
  EXPECT_EQ(COrv7ObjSupportAircraft::SideIndex(kSideB), 1);
  EXPECT_EQ(COrv7ObjSupportAircraft::SideIndex(0), 2);
  // The factory's support class is this one.
  COrv7ObjBase* pMade = COrv7Obj_FactoryBase::CreateTyped<COrv7ObjSupportAircraft>();
  ASSERT_NE(pMade, nullptr);
  EXPECT_EQ(pMade->GetKind(), 30);
  EXPECT_TRUE(pMade->IsSupportAircraft());
  COrv7Obj_FactoryBase::DestroyObj(pMade);
}

TEST_F(SupportTest, AGroundTarget1000AwayTurnsAwayOpensTo1500TurnsBackAndFiresEntry2OnlyInside600) {
  COrv7Obj_Flight* f = a->EnsureFlight();
  SFlightWeaponEntry& entry = f->m_missionData.m_aWeaponEntries[2];
  entry.nWeaponClass = 6;
  entry.bPresent = true;
  entry.fWindow = 100.0f;
  f->m_afElapsed[2] = 1.0f;
  auto& run = a->m_stateAttackGround;
  auto& dp = a->m_stateActDirectPos;
  a->SetTarget(target.get());
  At(1000.0f, 1000.0f, 0.0f);
  a->ChangeState(&run);
  EXPECT_EQ(run.GetTarget(), target.get());
  Step();
  EXPECT_EQ(run.GetPhase(), 1);
  EXPECT_EQ(dp.m_nTurnAway, 1);
  EndTurn();
  EXPECT_EQ(run.GetPhase(), 2);
  // Opening level at the further speed.
  At(1400.0f, 1000.0f, 0.0f);
  Step();
  EXPECT_EQ(run.GetPhase(), 2);
  EXPECT_FLOAT_EQ(Engine().m_speedCap, DefaultNpcFlightSpec().fFurtherSpeed * 0.2777778f);
  EXPECT_FLOAT_EQ(Engine().m_pitchTurnGain, 1.0f);
  At(1500.0f, 1000.0f, 0.0f);
  Step();
  EXPECT_EQ(run.GetPhase(), 3);
  Step();
  EXPECT_EQ(dp.m_nTurnAway, 0);
  EndTurn();
  EXPECT_EQ(run.GetPhase(), 4);
  for (float x : {1200.0f, 800.0f, 601.0f}) {
    At(x, 1000.0f, 0.0f);
    Step();
    EXPECT_EQ(f->m_uFiredMask & 0x4u, 0u) << x;
  }
  At(599.0f, 1000.0f, 0.0f);
  Step();
  EXPECT_NE(f->m_uFiredMask & 0x4u, 0u);
  EXPECT_EQ(a->GetMainState(), &run);
}

TEST_F(SupportTest, AnOwnSideTargetIsDroppedAndAMissingOneEndsTheRun) {
  target->m_nSide = kSideA;
  a->SetTarget(target.get());
  At(3000.0f, 1000.0f, 0.0f);
  a->ChangeState(&a->m_stateAttackGround);
  Step();
  EXPECT_EQ(a->GetTarget(), nullptr);
  EXPECT_EQ(a->m_stateAttackGround.GetTarget(), nullptr);
  EXPECT_EQ(a->GetSubState(), nullptr);
  Step();
  EXPECT_EQ(a->GetMainState(), nullptr);
  // A target leaving play ends the run that frame.
  target->m_nSide = kSideB;
  a->SetTarget(target.get());
  a->ChangeState(&a->m_stateAttackGround);
  target->m_life.m_uFlags |= 0x1u;
  Step();
  EXPECT_EQ(a->GetMainState(), nullptr);
}

// The aircraft's own frame picks the support mode and the main state from the mission group and
// its battle control.
TEST_F(SupportTest, TheModeFollowsTheBattleControlInTheAircraftsOwnFrame) {
  COrv7CapitalBattleControl capital;
  COrv7DominationControl domination;
  COrv7Unit base;
  base.m_nUnitId = 40;
  base.m_nSide = kSideB;
  base.m_current.m_vPosition = {5000.0f, 0.0f, 0.0f, 1.0f};
  // Domination, no enemy base: leave without turning to a post.
  SetMissionGroup(4);
  Mission().m_pDomination = &domination;
  a->UpdateLogic(kDt, 0);
  EXPECT_EQ(a->m_nSupportMode, COrv7ObjSupportAircraft::kLeave);
  EXPECT_EQ(a->GetMainState(), &a->m_stateMoveToAway);
  a->UpdateLogic(kDt, 0);
  EXPECT_EQ(a->GetSubState(), nullptr);
  // An enemy base appears: while leaving the main state is cleared, then the base is taken.
  domination.m_nPoints = 1;
  domination.m_apPointUnits[0] = &base;
  a->UpdateLogic(kDt, 0);
  EXPECT_EQ(a->m_pEnemyBase, &base);
  EXPECT_EQ(a->m_nSupportMode, COrv7ObjSupportAircraft::kToEnemyBase);
  EXPECT_EQ(a->GetMainState(), nullptr);
  a->UpdateLogic(kDt, 0);
  EXPECT_EQ(a->GetMainState(), &a->m_stateMoveToEnemyBase);
  EXPECT_EQ(a->m_stateMoveToEnemyBase.m_pTargetBase, &base);
  // A base of the own side or a destroyed one does not count.
  base.m_uDestruction = 0x1u;
  a->UpdateLogic(kDt, 0);
  EXPECT_EQ(a->m_pEnemyBase, nullptr);
  Mission().m_pDomination = nullptr;
  // Capital battle: an enemy-held post is flown to; a post the own side holds sends it home,
  // turning first toward its own side's post.
  COrv7ObjAircraftNpc2 post, home;
  post.m_nSide = kSideB;
  home.SetNextPosition({-2000.0f, 0.0f, 300.0f, 1.0f});
  home.UpdateTransform(true);
  capital.m_pAsmPost = &post;
  capital.m_apSidePosts[0] = &home;
  SetMissionGroup(1);
  Mission().m_pCapitalBattle = &capital;
  a->ChangeState(nullptr);
  a->UpdateLogic(kDt, 0);
  EXPECT_EQ(a->m_nSupportMode, COrv7ObjSupportAircraft::kToAsmPost);
  EXPECT_EQ(a->GetMainState(), &a->m_stateMoveToAsmPost);
  post.m_nSide = kSideA;
  a->UpdateLogic(kDt, 0);
  EXPECT_EQ(a->m_nSupportMode, COrv7ObjSupportAircraft::kLeave);
  EXPECT_EQ(a->GetMainState(), &a->m_stateMoveToAway);
  EXPECT_EQ(a->GetSubState(), &a->m_stateActDirectPos);
  EXPECT_FLOAT_EQ(a->m_stateActDirectPos.m_vTarget.x, -2000.0f);
  EXPECT_EQ(a->m_stateActDirectPos.m_nTurnAway, 0);
  Mission().m_pCapitalBattle = nullptr;
  // Any other group: nothing.
  SetMissionGroup(2);
  a->ChangeState(nullptr);
  a->UpdateLogic(kDt, 0);
  EXPECT_EQ(a->m_nSupportMode, COrv7ObjSupportAircraft::kNothing);
  EXPECT_EQ(a->GetMainState(), nullptr);
}

// The whole chain with no fakes: the unit manager's units, the object manager's members, the
// mission manager's domination control and the flight mission control's area. The frame finds
// the enemy combat member, attacks it, and once no enemy base is left flies out of the area and
// disappears only where this machine has authority.
TEST_F(SupportTest, TheFrameFindsAnEnemyMemberAndLeavingTheAreaDisappearsOnlyWithAuthority) {
  COrv7UnitManager& units = COrv7UnitManager::GetInstance();
  COrv7Unit own, enemy;
  own.m_nUnitId = 20;
  own.m_nSide = kSideA;
  own.m_uFlags |= COrv7Unit::kAppeared;
  enemy.m_nUnitId = 21;
  enemy.m_nSide = kSideB;
  enemy.m_nMembers = 1;
  units.SetUnit(20, &own);
  units.SetUnit(21, &enemy);
  COrv7UnitIterator& it = const_cast<COrv7UnitIterator&>(units.GetIterator());
  it.RebuildAll(units);
  manager->UnregisterObj(target.get(), 31);
  target->m_nUnitId = 21;
  target->m_nMemberIndex = 0;
  target->m_attribute.m_uStatus |= 0x8u;
  target->m_attribute.m_uFlags |= COrv7Obj_Attribute::kTargetable;
  manager->RegisterObj(target.get(), 31);
  target->SetNextPosition({3000.0f, 0.0f, 0.0f, 1.0f});
  target->UpdateTransform(true);
  a->m_nUnitId = 20;
  a->m_nObjId = 0;
  a->EnsureFlight();
  COrv7DominationControl domination;
  COrv7Unit base;
  base.m_nSide = kSideB;
  domination.m_nPoints = 1;
  domination.m_apPointUnits[0] = &base;
  SetMissionGroup(4);
  Mission().m_pDomination = &domination;
  COrv7FlightMissionControl area;
  COrv7FlightMissionControl::SetCurrent(&area);
  a->UpdateMovement(kDt);
  EXPECT_EQ(a->GetTarget(), target.get());
  EXPECT_EQ(a->m_stateAttackGround.GetTarget(), target.get());
  a->UpdateLogic(kDt, 0);
  EXPECT_EQ(a->GetMainState(), &a->m_stateAttackGround);
  // 3000 away: the turn in starts at once.
  EXPECT_EQ(a->GetSubState(), &a->m_stateActDirectPos);
  EXPECT_EQ(a->m_stateActDirectPos.m_nTurnAway, 0);
  // The target is gone and so is the last enemy base: the aircraft leaves.
  target->m_life.m_uFlags |= 0x1u;
  base.m_nSide = kSideA;
  for (int32_t i = 0; i < 3; ++i) {
    a->UpdateMovement(kDt);
    a->UpdateLogic(kDt, 0);
  }
  EXPECT_EQ(a->GetMainState(), &a->m_stateMoveToAway);
  EXPECT_FLOAT_EQ(Engine().m_speed, DefaultNpcFlightSpec().fMaxSpeed * 0.2777778f);
  // Outside the area on a client: it stays; with authority its unit disappears.
  a->SetNextPosition({30000.0f, 1000.0f, 0.0f, 1.0f});
  a->UpdateTransform(true);
  COrv7PlayMode::SetHost(false);
  COrv7PlayMode::Set(true, true, true);
  a->m_pFlightEngine->m_pose.m_vPosition = a->GetPosition();
  a->m_stateMoveToAway.Update();
  EXPECT_NE(own.m_uFlags & COrv7Unit::kAppeared, 0u);
  COrv7PlayMode::Set(true, true, false);
  a->m_stateMoveToAway.Update();
  EXPECT_EQ(own.m_uFlags & COrv7Unit::kAppeared, 0u);
  Mission().m_pDomination = nullptr;
  units.SetUnit(20, nullptr);
  units.SetUnit(21, nullptr);
  it.RebuildAll(units);
  manager->UnregisterObj(target.get(), 31);
  manager->RegisterObj(target.get(), 31);
}

}  // namespace
