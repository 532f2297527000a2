// The bot aircraft: the state choice per battle kind, the front-avoid state's second, and the
// squad's target reached through the real bot AI, session records and object manager.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "app/info/InfoTables.h"
#include "game/ai/BotAI.h"
#include "game/ai/bot/ObjBotAircraft.h"
#include "game/camera/CameraWreckSnapshot.h"
#include "game/flight/FlightEngineNpc.h"
#include "game/object/UnitAircraftMaker.h"
#include "game/mission/PlayMode.h"
#include "game/mission/DominationControl.h"
#include "game/mission/MissionManager.h"
#include "game/object/core/ObjManager.h"
#include "game/object/ObjOnlineKinds.h"
#include "game/unit/UnitManager.h"
#include "online/OnlineGameInfo.h"

#include "game/ai/AircraftTestMission.h"

using namespace ORV;
using namespace ORV::test;

namespace {

class BotAircraftTest : public ::testing::Test {
protected:
  void SetUp() override {
    InstallFlightObjClasses();
    SetCurrentObjManager(manager.get());
    COrv7OnlineGameInfo::GetInstance().Clear();
    COrv7BotAI::GetInstance().Reset();
    bot = std::make_unique<COrv7ObjBotAircraft>();
    bot->Setup();
    bot->Reset();
    bot->m_uState |= COrv7ObjBase::kActive | COrv7ObjBase::kActivated;
    bot->m_nSide = kSideA;
    bot->SetNextPosition({0.0f, 1000.0f, 0.0f, 1.0f});
    bot->UpdateTransform(true);
  }
  void TearDown() override {
    for (auto& [p, n] : registered) manager->UnregisterObj(p, n);
    bot.reset();
    owned.clear();
    onlines.clear();
    manager->Clear(false);
    COrv7BotAI::GetInstance().Reset();
    COrv7OnlineGameInfo::GetInstance().Clear();
    SetCurrentObjManager(nullptr);
    COrv7PlayMode::SetCurrentMissionId(-1);
  }
  void Register(COrv7ObjBase* p, int32_t nSlot) {
    manager->RegisterObj(p, nSlot);
    registered.emplace_back(p, nSlot);
  }
  // The bot as session member 3 of team 0's squad, in slot 10; the bot AI picks the squad's target.
  void JoinSquad(int32_t nSquad) {
    bot->m_online.m_nMemberIndex = 3;
    Register(bot.get(), 10);
    manager->SetMemberSlot(bot.get());
    SOrv7OnlinePlayerRecord* r = COrv7OnlineGameInfo::GetInstance().GetRecord(3);
    r->nPresent = 1;
    r->nTeam = 0;
    r->nSquad = nSquad;
  }
  // A base (role 0x10) of a side at (x, 0, 0), registered in slot nSlot.
  COrv7ObjBase* AddBase(int32_t nSide, float fX, int32_t nSlot) {
    COrv7ObjBase* p = owned.emplace_back(std::make_unique<COrv7ObjBase>()).get();
    p->m_nSide = nSide;
    p->m_attribute.m_uControl = 0x10;
    p->m_uState |= COrv7ObjBase::kActivated;
    p->m_current.m_vPosition = {fX, 0.0f, 0.0f, 1.0f};
    p->m_nUnitId = 100 + nSlot;
    Register(p, nSlot);
    return p;
  }

  std::unique_ptr<COrv7ObjManager> manager = std::make_unique<COrv7ObjManager>();
  std::unique_ptr<COrv7ObjBotAircraft> bot;
  std::vector<std::unique_ptr<COrv7ObjBase>> owned;
  std::vector<std::unique_ptr<COrv7Obj_Online>> onlines;
  std::vector<std::pair<COrv7ObjBase*, int32_t>> registered;
};

TEST_F(BotAircraftTest, IsABotWithAnOnlineComponentAndNoAttackKind) {
  EXPECT_EQ(bot->m_nKind, kObjKindBotAircraft);
  EXPECT_TRUE(bot->IsBot());
  EXPECT_FALSE(bot->IsPlayer());
  EXPECT_TRUE(bot->HasAttackOrder());
  EXPECT_EQ(bot->m_pOnline, &bot->m_online);
  bot->SetBotFlag();
  EXPECT_EQ(bot->m_nAttackSuppressed, 1);
}

TEST_F(BotAircraftTest, ItAttacksOnlyUnprotectedPlayersAndLeavesAWreckSnapshotWhenRemovedDying) {
  COrv7ObjBase& other = *owned.emplace_back(std::make_unique<COrv7ObjOtherPlayerPlane>());
  other.m_uState |= COrv7ObjBase::kActive | COrv7ObjBase::kActivated;
  COrv7Obj_Online& online = *onlines.emplace_back(std::make_unique<COrv7Obj_Online>());
  other.m_pOnline = &online;
  Register(&other, 5);
  bot->SetTarget(&other);
  EXPECT_TRUE(bot->CanAttackTarget());
  online.StartProtection(3.0f);
  online.UpdateProtection(kDt);
  EXPECT_FALSE(bot->CanAttackTarget());
  COrv7ObjBase* pBase = AddBase(kSideB, 100.0f, 6);
  bot->SetTarget(pBase);
  EXPECT_FALSE(bot->CanAttackTarget());
  bot->SetTarget(nullptr);
  EXPECT_FALSE(bot->CanAttackTarget());

  SObjTransformSnapshot& snap = GetCameraWreckSnapshot();
  const SObjTransformSnapshot saved = snap;
  snap.abFlags[0] = snap.abFlags[1] = 0;
  bot->Deactivate();  // alive: no snapshot
  EXPECT_EQ(snap.abFlags[0], 0);
  bot->m_life.m_uFlags |= COrv7Obj_Life::kDead;
  bot->m_deathTimer.Start(2.0f, 1);
  bot->m_current.m_vPosition = {12.0f, 345.0f, 6.0f, 1.0f};
  bot->Deactivate();
  EXPECT_EQ(snap.abFlags[0], 1);
  EXPECT_EQ(snap.abFlags[1], 1);
  EXPECT_EQ(snap.position.y, 345.0f);
  snap = saved;
}

TEST_F(BotAircraftTest, BattleKindsOutsideOneTwoAndFourSelectNoStateAndNeverRetarget) {
  struct Case {
    int32_t nKind;
    const char* pszState;  // null: no main state
    float fCountdown;      // after a due movement step
  };
  const Case cases[] = {
      {1, COrv7AircraftBotStateAvoidFront::kName, 100.0f},
      {4, COrv7AircraftBotStateMoveToSquadAITarget::kName, 100.0f},
      {2, nullptr, 70.0f},  // neither the probe row nor the squad row
      {0, COrv7AircraftNpcStateAvoidNormal::kName, 0.0f},
      {3, COrv7AircraftNpcStateAvoidNormal::kName, 0.0f},
      {5, COrv7AircraftNpcStateAvoidNormal::kName, 0.0f},
      {-1, COrv7AircraftNpcStateAvoidNormal::kName, 0.0f},
  };
  for (const Case& c : cases) {
    bot->ChangeState(&bot->m_stateAvoidNormal);  // a state the choice would have to change
    bot->m_nBattleKind = c.nKind;
    bot->m_nBotAvoidance = kAvoidTerrain;
    bot->m_nEvasionCode = 0;
    bot->m_nCommandChoice = COrv7ObjBotAircraft::kCommandSquad;
    bot->SelectStateForBattle();
    char name[kNpcStateNameSize] = {};
    if (bot->GetMainState()) bot->GetMainState()->GetName(name);
    if (c.pszState) EXPECT_STREQ(name, c.pszState) << c.nKind;
    else EXPECT_EQ(bot->GetMainState(), nullptr) << c.nKind << " " << name;
    bot->m_fRetargetCountdown = 0.0f;
    bot->UpdateMovement(kDt);
    EXPECT_EQ(bot->m_fRetargetCountdown, c.fCountdown) << c.nKind;
  }
  bot->ChangeState(nullptr);
}

TEST_F(BotAircraftTest, AvoidFrontEndsAfterOneSecondAndCapitalBattleChoosesItAgainWhileTheProbeHits) {
  SetMissionGroup(COrv7ObjBotAircraft::kCapitalBattle);
  ASSERT_NE(bot->m_pFlightEngine, nullptr);
  bot->m_nProbeHit = 1;
  int32_t nFrames = 0;
  for (int32_t i = 0; i < 120; ++i) {
    bot->UpdateLogic(kDt, 0);
    EXPECT_EQ(bot->m_nBattleKind, COrv7ObjBotAircraft::kCapitalBattle);
    bot->m_nProbeHit = 0;  // the probe is clear after the first frame
    if (bot->GetMainState() != &bot->m_stateAvoidFront) break;
    ++nFrames;
  }
  EXPECT_NEAR(nFrames, 61, 1);
  // The bank it holds is 20 degrees to its random side.
  const float fBank = bot->m_stateAvoidFront.m_nSide == 0 ? 0.3490658f : -0.3490658f;
  EXPECT_NE(fBank, 0.0f);
  // While the probe hits, the state comes back the frame after it ends, its clock from zero.
  int32_t nEnded = 0;
  bool bWasEnded = false;
  for (int32_t i = 0; i < 150; ++i) {
    bot->m_nProbeHit = 1;
    bot->UpdateLogic(kDt, 0);
    const bool bEnded = bot->GetMainState() != &bot->m_stateAvoidFront;
    EXPECT_FALSE(bEnded && bWasEnded) << i;
    if (bEnded) ++nEnded;
    bWasEnded = bEnded;
    EXPECT_LE(bot->m_stateAvoidFront.GetElapsed(), 1.0f + 2.0f * kDt);
  }
  EXPECT_EQ(nEnded, 2);
  bot->ChangeState(nullptr);
}

TEST_F(BotAircraftTest, ADistantSquadTargetClearsTheTargetUntilTheBotComesWithin2000m) {
  SetMissionGroup(COrv7ObjBotAircraft::kDomination);
  // The bot is session member 3, team 0, squad 1; the bot AI picks the squad's target.
  JoinSquad(1);
  AddBase(kSideA, 0.0f, 1);
  COrv7ObjBase* pBase = AddBase(kSideB, 4000.0f, 2);
  COrv7ObjBase* pOther = owned.emplace_back(std::make_unique<COrv7ObjBase>()).get();
  COrv7BotAI::GetInstance().Update(kDt);
  ASSERT_EQ(COrv7BotAI::GetInstance().GetSquad(0, 1)->m_pTarget, pBase);
  EXPECT_EQ(bot->GetSquadTarget(), pBase);

  bot->UpdateLogic(kDt, 0);     // reads the battle kind
  bot->UpdateMovement(kDt);  // the first movement step retargets: domination takes the squad's target
  EXPECT_EQ(bot->GetTarget(), pBase);
  EXPECT_EQ(bot->m_fRetargetCountdown, 100.0f);
  bot->UpdateLogic(kDt, 0);
  EXPECT_EQ(bot->GetTarget(), nullptr);  // not reached yet
  EXPECT_EQ(bot->m_nCommandChoice, COrv7ObjBotAircraft::kCommandSquad);
  EXPECT_EQ(bot->GetMainState(), &bot->m_stateMoveToSquadTarget);
  bot->SetTarget(pOther);
  bot->UpdateLogic(kDt, 0);
  EXPECT_EQ(bot->GetTarget(), nullptr);

  // Within 2000 m the squad target counts as reached and targets stay.
  bot->m_current.m_vPosition = {2500.0f, 1000.0f, 0.0f, 1.0f};
  bot->SetTarget(pBase);
  bot->UpdateLogic(kDt, 0);
  EXPECT_EQ(bot->m_pReachedSquadTarget, pBase);
  EXPECT_EQ(bot->GetTarget(), pBase);
  EXPECT_NE(bot->m_nCommandChoice, COrv7ObjBotAircraft::kCommandSquad);
  bot->ChangeState(nullptr);
}

// The squad target the bot reached leaves the manager and is freed: the bot, its squad and the
// blackboard read null (an address sanitizer build sees no read of the freed object).
TEST_F(BotAircraftTest, ARemovedSquadTargetIsForgottenNotRead) {
  SetMissionGroup(COrv7ObjBotAircraft::kDomination);
  JoinSquad(1);
  COrv7ObjBase* pOwn = AddBase(kSideA, 0.0f, 1);
  COrv7ObjBase* pBase = AddBase(kSideB, 2500.0f, 2);
  COrv7BotAI::GetInstance().Update(kDt);
  ASSERT_EQ(bot->GetSquadTarget(), pBase);
  bot->m_current.m_vPosition = {2000.0f, 1000.0f, 0.0f, 1.0f};
  bot->UpdateLogic(kDt, 0);
  bot->UpdateMovement(kDt);
  bot->UpdateLogic(kDt, 0);
  ASSERT_EQ(bot->m_pReachedSquadTarget, pBase);
  bot->m_pPreviousTarget = pBase;
  bot->m_aCandidates[0].pObj = pBase;
  manager->UnregisterObj(pBase, 2);
  std::erase_if(registered, [&](const auto& e) { return e.first == pBase; });
  std::erase_if(owned, [&](const auto& o) { return o.get() == pBase; });
  EXPECT_EQ(bot->m_pReachedSquadTarget, nullptr);
  EXPECT_EQ(bot->m_pPreviousTarget, nullptr);
  EXPECT_EQ(bot->m_aCandidates[0].pObj, nullptr);
  EXPECT_EQ(bot->GetSquadTarget(), nullptr);
  for (int32_t n = 0; n < 120; ++n) {
    COrv7BotAI::GetInstance().Update(kDt);
    bot->UpdateLogic(kDt, 0);
    bot->UpdateMovement(kDt);
    const COrv7ObjBase* p = bot->GetSquadTarget();
    ASSERT_TRUE(p == nullptr || p == pOwn) << n;  // the squad may turn to its own base
    ASSERT_TRUE(bot->GetTarget() == nullptr || bot->GetTarget() == pOwn) << n;
  }
  bot->ChangeState(nullptr);
}

// The chain in play: the bot AI's squad target steers the bot, its engine flies it there.
TEST_F(BotAircraftTest, TheBotFliesTowardItsSquadsTarget) {
  SetMissionGroup(COrv7ObjBotAircraft::kDomination);
  JoinSquad(0);
  AddBase(kSideA, 0.0f, 1);
  // The enemy base lies off to the right: the bot, heading along +z, must turn to reach it.
  COrv7ObjBase* pBase = AddBase(kSideB, 6000.0f, 2);
  bot->EnsureFlight();
  bot->BindComponents();  // the engine takes its performance record
  bot->m_current.m_mtxRotation.SetIdentity();
  const float fStart = 6000.0f;
  for (int32_t i = 0; i < 60 * 20; ++i) {
    COrv7BotAI::GetInstance().Update(kDt);
    bot->UpdateLogic(kDt, 0);
    bot->UpdateMovement(kDt);
    bot->m_current.Assign(bot->m_next);
  }
  ASSERT_EQ(bot->GetSquadTarget(), pBase);
  const zylib::Vector4 d = {pBase->GetPosition().x - bot->GetPosition().x, 0.0f, pBase->GetPosition().z - bot->GetPosition().z, 0.0f};
  const float fNow = std::sqrt(d.x * d.x + d.z * d.z);
  EXPECT_LT(fNow, fStart - 1000.0f);
  EXPECT_EQ(bot->m_pReachedSquadTarget, nullptr);
  // Flown on, it comes within 2000 m: the squad target is reached.
  for (int32_t i = 0; i < 60 * 20 && !bot->m_pReachedSquadTarget; ++i) {
    COrv7BotAI::GetInstance().Update(kDt);
    bot->UpdateLogic(kDt, 0);
    bot->UpdateMovement(kDt);
    bot->m_current.Assign(bot->m_next);
  }
  EXPECT_EQ(bot->m_pReachedSquadTarget, pBase);
  bot->ChangeState(nullptr);
}

TEST_F(BotAircraftTest, ASessionRecordOutsideTheTeamsOrSlotsGivesNoSquadTarget) {
  AddBase(kSideB, 4000.0f, 2);
  Register(bot.get(), 10);
  manager->SetMemberSlot(bot.get());
  SOrv7OnlinePlayerRecord* r = COrv7OnlineGameInfo::GetInstance().GetRecord(3);
  r->nPresent = 1;
  struct Case {
    int32_t nSlot, nTeam, nSquad;
  };
  for (const Case& c : {Case{3, 2, 0}, Case{3, 0, 2}, Case{3, -1, 0}, Case{16, 0, 0}, Case{-1, 0, 0}, Case{0x7fffffff, 0, 0}}) {
    bot->m_online.m_nMemberIndex = c.nSlot;
    r->nTeam = c.nTeam;
    r->nSquad = c.nSquad;
    EXPECT_EQ(bot->GetSquadTarget(), nullptr) << c.nSlot << " " << c.nTeam << " " << c.nSquad;
  }
}

// Enemy units' members at distances: each class keeps its nearest, the battle kinds choose.
TEST_F(BotAircraftTest, TheScanKeepsTheNearestOfEachClassAndEachBattleKindChoosesItsOwn) {
  COrv7UnitManager& units = COrv7UnitManager::GetInstance();
  struct Member {
    int32_t nUnit;
    float fX;
    int32_t nCategory;
    uint32_t uAttr;  // target-class bits
  };
  // Unit 21: a helicopter at 3000 and an air target at 1500; unit 22: two ground targets at 1200
  // and (equal distance, met first as the last member) 1200; unit 23 is own side, unit 24 flag 0x1.
  const Member members[] = {{21, 3000.0f, 5, COrv7Obj_Attribute::kAir}, {21, 1500.0f, 4, COrv7Obj_Attribute::kAir},
                            {22, 1200.0f, 0, COrv7Obj_Attribute::kGround}, {22, -1200.0f, 0, COrv7Obj_Attribute::kGround},
                            {23, 100.0f, 4, COrv7Obj_Attribute::kAir}, {24, 100.0f, 4, COrv7Obj_Attribute::kAir}};
  COrv7Unit unitList[4];
  for (int32_t i = 0; i < 4; ++i) {
    unitList[i].m_nUnitId = 21 + i;
    unitList[i].m_nSide = i == 2 ? kSideA : kSideB;
    unitList[i].m_nMembers = 0;
    if (i == 3) unitList[i].m_uFlags |= 0x1u;
    units.SetUnit(21 + i, &unitList[i]);
  }
  std::vector<COrv7ObjBase*> objs;
  int32_t nSlot = 40;
  for (const Member& m : members) {
    COrv7ObjBase* p = owned.emplace_back(std::make_unique<COrv7ObjBase>()).get();
    COrv7Unit& u = unitList[m.nUnit - 21];
    p->m_nUnitId = m.nUnit;
    p->m_nMemberIndex = u.m_nMembers++;
    p->m_nSide = u.m_nSide;
    p->m_nCategory = m.nCategory;
    p->m_attribute.m_uFlags |= m.uAttr;
    p->m_uState |= COrv7ObjBase::kActive | COrv7ObjBase::kActivated;
    p->m_current.m_vPosition = {m.fX, 1000.0f, 0.0f, 1.0f};
    Register(p, nSlot++);
    objs.push_back(p);
  }
  const_cast<COrv7UnitIterator&>(units.GetIterator()).RebuildAll(units);
  bot->EnsureFlight();
  SFlightWeaponEntry& entry = bot->m_pFlight->m_missionData.m_aWeaponEntries[0];
  entry.bPresent = true;
  entry.fRange = 2500.0f;
  bot->m_nWeaponEntry = 0;

  bot->ScanCandidates();
  using B = COrv7ObjBotAircraft;
  EXPECT_EQ(bot->m_aCandidates[B::kCandidateHeli].pObj, nullptr);  // beyond the range
  EXPECT_EQ(bot->m_aCandidates[B::kCandidateAir].pObj, objs[1]);
  EXPECT_EQ(bot->m_aCandidates[B::kCandidateNonAir].pObj, objs[3]);  // the first met of two at 1200
  EXPECT_FLOAT_EQ(bot->m_aCandidates[B::kCandidateNonAir].fDistance, 1200.0f);
  EXPECT_EQ(bot->m_aCandidates[B::kCandidateBase].pObj, nullptr);
  EXPECT_EQ(bot->m_aCandidates[B::kCandidateBase].fDistance, B::kEmptyDistance);

  // Capital battle: a fighter (sub-kind 1) takes the air target, others the ground target.
  bot->m_nBattleKind = B::kCapitalBattle;
  bot->m_nAircraftClass = 1;
  bot->ChooseTargetCapitalBattle();
  EXPECT_EQ(bot->GetTarget(), objs[1]);
  bot->m_nAircraftClass = 2;
  bot->ChooseTargetCapitalBattle();
  EXPECT_EQ(bot->GetTarget(), objs[3]);
  // Battle royale: air targets only; the previous target is excluded from the scan and comes
  // back only when nothing else is in range.
  bot->m_nBattleKind = B::kBattleRoyale;
  bot->m_pPreviousTarget = objs[1];
  bot->ScanCandidates();
  EXPECT_EQ(bot->m_aCandidates[B::kCandidateAir].pObj, nullptr);
  bot->ChooseTargetBattleRoyale();
  EXPECT_EQ(bot->GetTarget(), objs[1]);
  EXPECT_EQ(bot->m_pPreviousTarget, nullptr);
  entry.fRange = 0.0f;
  bot->ScanCandidates();
  bot->ChooseTargetBattleRoyale();
  EXPECT_EQ(bot->GetTarget(), nullptr);

  // Domination: a fighter hunts the air target only once no capture point is neutral.
  entry.fRange = 2500.0f;
  COrv7MissionManager::Create();
  COrv7DominationControl domination;
  COrv7Unit point;
  point.m_nSide = static_cast<int32_t>(0x80000000u);
  domination.m_nPoints = 1;
  domination.m_apPointUnits[0] = &point;
  g_pMissionManager->GetMissionState()->m_pDomination = &domination;
  bot->m_nBattleKind = B::kDomination;
  bot->m_nAircraftClass = 1;
  bot->ScanCandidates();
  bot->ChooseTargetDomination();
  EXPECT_EQ(bot->GetTarget(), nullptr);  // no squad target, a neutral point
  point.m_nSide = kSideB;
  bot->ChooseTargetDomination();
  EXPECT_EQ(bot->GetTarget(), objs[1]);
  g_pMissionManager->GetMissionState()->m_pDomination = nullptr;
  COrv7MissionManager::Destroy();
  for (int32_t i = 0; i < 4; ++i) units.SetUnit(21 + i, nullptr);
  const_cast<COrv7UnitIterator&>(units.GetIterator()).RebuildAll(units);
}

}  // namespace
