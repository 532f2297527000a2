// The bot helicopter's pilot: its squad's target from the real bot AI, a route planned by the real
// path search around a ridge of the path grid and flown through the helicopter's own flight model;
// the route following, the mode choice, the engage, escort and objective steps, firing and the
// target scan.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "app/info/InfoTables.h"
#include "core/math/Random.h"
#include "game/ai/BotAI.h"
#include "game/ai/bot/ObjBotHeli.h"
#include "game/ai/bot/Pathfinding.h"
#include "game/mission/MissionControl.h"
#include "game/mission/MissionManager.h"
#include "game/mission/PlayMode.h"
#include "game/object/CollisionScene.h"
#include "game/object/core/IntersectManager.h"
#include "game/object/core/ObjManager.h"
#include "online/OnlineGameInfo.h"

#include "game/ai/AircraftTestMission.h"

using namespace ORV;
using namespace ORV::test;

namespace {

// Extents (max x, min x, max z, min z), base height 0, then width x depth cell bytes.
std::vector<uint8_t> Grid(int32_t nWidth, int32_t nDepth) {
  const float af[5] = {20.0f * static_cast<float>(nWidth), 0.0f, 20.0f * static_cast<float>(nDepth), 0.0f, 0.0f};
  std::vector<uint8_t> b(sizeof(af) + static_cast<size_t>(nWidth * nDepth), 0);
  std::memcpy(b.data(), af, sizeof(af));
  return b;
}

HeliFlightParams FlightParams() {
  HeliFlightParams p = {};
  p.forwardAccel = p.backwardAccel = 15.0f;
  p.sideAccel = 10.0f;
  p.yawAccel = 4.0f;
  p.climbAccel = p.descentAccel = 8.0f;
  p.sideDrag = p.forwardDrag = 0.01f;
  p.verticalDrag = 0.02f;
  p.yawDrag = 0.5f;
  p.sideBraking = p.verticalBraking = 10.0f;
  p.forwardBraking = 5.0f;
  p.yawBraking = 8.0f;
  p.slowSpeedScale = 1.0f;
  return p;
}

class BotHeliPilotTest : public ::testing::Test {
protected:
  void SetUp() override {
    SetCurrentObjManager(manager.get());
    COrv7OnlineGameInfo::GetInstance().Clear();
    COrv7BotAI::GetInstance().Reset();
    SetMissionGroup(1);
    ORV::RandomSeed(1);  // the route's shake draws from the game's generator
  }
  void TearDown() override {
    for (auto& [p, n] : registered) manager->UnregisterObj(p, n);
    owned.clear();
    manager->Clear(false);
    COrv7BotAI::GetInstance().Reset();
    COrv7OnlineGameInfo::GetInstance().Clear();
    COrv7Pathfinding::GetInstance().SetGrid(nullptr, 0);
    SetCurrentObjManager(nullptr);
    COrv7PlayMode::SetCurrentMissionId(-1);
  }
  void Register(COrv7ObjBase* p, int32_t nSlot) {
    manager->RegisterObj(p, nSlot);
    registered.emplace_back(p, nSlot);
  }
  COrv7ObjBase* AddBase(int32_t nSide, float fX, float fZ, int32_t nSlot) {
    COrv7ObjBase* p = owned.emplace_back(std::make_unique<COrv7ObjBase>()).get();
    p->m_nSide = nSide;
    p->m_attribute.m_uControl = 0x10;
    p->m_uState |= COrv7ObjBase::kActivated;
    p->m_current.m_vPosition = {fX, 0.0f, fZ, 1.0f};
    p->m_nUnitId = 100 + nSlot;
    Register(p, nSlot);
    return p;
  }
  // The bot helicopter as session member 3 of side A's first squad.
  void AddHeli(const zylib::Vector4& at) {
    heli.m_nSide = kSideA;
    heli.m_online.m_nMemberIndex = 3;
    heli.m_engine.SetParameters(FlightParams());
    heli.Reset();
    heli.m_uState |= COrv7ObjBase::kActive | COrv7ObjBase::kActivated;
    heli.m_current.m_mtxRotation.SetIdentity();
    heli.m_current.m_vPosition = at;
    heli.m_next.Assign(heli.m_current);
    Register(&heli, 10);
    manager->SetMemberSlot(&heli);
    SOrv7OnlinePlayerRecord* r = COrv7OnlineGameInfo::GetInstance().GetRecord(3);
    r->nPresent = 1;
    r->nTeam = 0;
    r->nSquad = 0;
  }
  COrv7ObjBase* AddObj(int32_t nSide, const zylib::Vector4& at, int32_t nSlot) {
    COrv7ObjBase* p = owned.emplace_back(std::make_unique<COrv7ObjBase>()).get();
    p->m_nSide = nSide;
    p->m_uState |= COrv7ObjBase::kActive | COrv7ObjBase::kActivated;
    p->m_current.m_vPosition = at;
    p->m_nUnitId = 100 + nSlot;
    p->m_nOptionWord = 0;  // in every walk of the manager
    Register(p, nSlot);
    return p;
  }
  void Step() {
    COrv7BotAI::GetInstance().Update(kDt);
    heli.UpdateLogic(kDt, 0);
    heli.UpdateMovement(kDt);
    heli.m_current.Assign(heli.m_next);
  }

  std::unique_ptr<COrv7ObjManager> manager = std::make_unique<COrv7ObjManager>();
  COrv7ObjBotHeli heli;
  std::vector<std::unique_ptr<COrv7ObjBase>> owned;
  std::vector<std::pair<COrv7ObjBase*, int32_t>> registered;
};

TEST_F(BotHeliPilotTest, TheBotPlansAroundARidgeAndFliesTheRouteToItsSquadsTarget) {
  // 1400 x 800 m; a ridge 2000 m high over x = 600..640 from z = 0 to 600, open beyond.
  constexpr int32_t kWidth = 70, kDepth = 40;
  std::vector<uint8_t> grid = Grid(kWidth, kDepth);
  for (int32_t j = 0; j < 30; ++j)
    for (int32_t i = 30; i < 32; ++i) grid[20 + static_cast<size_t>(j * kWidth + i)] = 200;
  ASSERT_TRUE(COrv7Pathfinding::GetInstance().SetGrid(grid.data(), grid.size()));
  AddBase(kSideA, 50.0f, 50.0f, 1);
  COrv7ObjBase* pEnemy = AddBase(kSideB, 1100.0f, 100.0f, 2);
  AddHeli({100.0f, 60.0f, 100.0f, 1.0f});
  COrv7ObjBotHeliAI& ai = heli.m_ai;

  bool bPlanned = false, bThroughGap = false, bEnteredRidge = false;
  float fHighest = 0.0f;
  int32_t nFrames = 0;
  for (; nFrames < 60 * 150 && ai.m_nStep != 8; ++nFrames) {
    Step();
    if (ai.m_nStep == 7 && !bPlanned) {
      // The first route: it starts here and its corners keep clear of the ridge.
      bPlanned = true;
      ASSERT_GE(ai.m_path.GetCount(), 1);
      EXPECT_EQ(ai.GetTarget(), pEnemy);
      bool bCorner = false;
      for (int32_t i = 0; i < ai.m_path.GetCount(); ++i) bCorner |= ai.m_path.At(i)->z > 600.0f;
      EXPECT_TRUE(bCorner);
    }
    const zylib::Vector4& p = heli.m_current.m_vPosition;
    bThroughGap |= p.x > 600.0f && p.x < 640.0f && p.z > 600.0f;
    // A route corner next to the ridge's end may graze its edge; flying into it may not.
    bEnteredRidge |= p.x > 602.0f && p.x < 638.0f && p.z < 598.0f && p.y < 2005.0f;
    fHighest = std::fmax(fHighest, p.y);
  }
  EXPECT_TRUE(bPlanned);
  EXPECT_EQ(ai.m_nMode, COrv7ObjBotHeliAI::kGoToStructure);
  EXPECT_EQ(ai.m_nStep, 8) << "still flying after " << nFrames << " frames";
  EXPECT_TRUE(bThroughGap);
  EXPECT_FALSE(bEnteredRidge);
  EXPECT_LT(fHighest, 200.0f);  // around the ridge, not over it
  const zylib::Vector4 d = {pEnemy->GetPosition().x - heli.GetPosition().x, 0.0f,
                            pEnemy->GetPosition().z - heli.GetPosition().z, 0.0f};
  EXPECT_LE(std::sqrt(d.x * d.x + d.z * d.z), 100.0f);
}

TEST_F(BotHeliPilotTest, TheRouteIsFollowedFromItsBackWaypoint) {
  AddHeli({0.0f, 100.0f, 0.0f, 1.0f});
  COrv7ObjBotHeliAI& ai = heli.m_ai;
  struct Case {
    zylib::Vector4 w;  // the waypoint, relative to the helicopter (heading +z)
    int32_t bObstacle;
    float ePitch, eYaw, eCollective;
    bool bConsumed;
  };
  const Case cases[] = {
      {{0, 0, 100, 0}, 0, -1.0f, 0.0f, 0.0f, false},     // straight ahead: forward
      {{100, 0, 100, 0}, 0, 0.0f, -1.0f, 0.0f, false},   // 45 degrees right
      {{-100, 0, 100, 0}, 0, 0.0f, 1.0f, 0.0f, false},   // 45 degrees left
      {{100, 0, 0, 0}, 0, 1.0f, -1.0f, 0.0f, false},     // beyond 60 degrees: back off while turning
      {{0, 0, -100, 0}, 0, 1.0f, 1.0f, 0.0f, false},     // behind
      {{0, 60, 100, 0}, 0, -1.0f, 0.0f, 1.0f, false},    // steep climb ahead
      {{0, 40, 100, 0}, 0, -1.0f, 0.0f, 0.0f, false},    // a climb the forward flight makes
      {{0, -11, 100, 0}, 0, -1.0f, 0.0f, -1.0f, false},  // more than 10 m lower
      {{0, -500, 19, 0}, 0, 0.0f, 0.0f, -1.0f, true},    // within 20 m horizontally, far below
      {{0, 500, 0, 0}, 0, 0.0f, 0.0f, 1.0f, true},       // right above
      {{0, 0, 100, 0}, 1, 0.0f, 0.0f, 0.0f, false},      // an obstacle ahead zeroes the sticks
  };
  const zylib::Vector4& own = heli.m_current.m_vPosition;
  for (const Case& c : cases) {
    ai.m_control = SBotHeliControl();
    ai.m_path = COrv7PathfindingPath();
    ai.m_path.PushBack({own.x + c.w.x, own.y + c.w.y, own.z + c.w.z, 1.0f});
    ai.m_bObstacleAhead = c.bObstacle;
    EXPECT_FALSE(ai.FollowPath(nullptr));
    EXPECT_EQ(ai.m_control.fPitch, c.ePitch) << c.w.x << " " << c.w.y << " " << c.w.z;
    EXPECT_EQ(ai.m_control.fYaw, c.eYaw) << c.w.x << " " << c.w.y << " " << c.w.z;
    EXPECT_EQ(ai.m_control.fCollective, c.eCollective) << c.w.x << " " << c.w.y << " " << c.w.z;
    EXPECT_EQ(ai.IsPathEmpty(), c.bConsumed) << c.w.x << " " << c.w.y << " " << c.w.z;
  }
  // A terrain hit steers away along the avoid direction for half a second.
  ai.m_bObstacleAhead = 0;
  ai.m_bTerrainHit = 1;
  ai.m_vAvoid = {0.6f, -0.5f, -0.6f, 0.0f};
  ai.m_control = SBotHeliControl();
  ai.m_path.PushBack({own.x, own.y, own.z + 100.0f, 1.0f});
  ai.FollowPath(nullptr);
  EXPECT_FLOAT_EQ(ai.m_fAvoidTime, 0.5f);
  EXPECT_FLOAT_EQ(ai.m_control.fPitch, -0.6f);
  EXPECT_FLOAT_EQ(ai.m_control.fRoll, -0.6f);
  EXPECT_FLOAT_EQ(ai.m_control.fCollective, 1.0f);
  ai.m_bTerrainHit = 0;
  // Arrival: the object within 100 m horizontally, or no route at all.
  COrv7ObjBase* pNear = AddObj(kSideB, {own.x + 99.0f, own.y - 900.0f, own.z, 1.0f}, 1);
  COrv7ObjBase* pFar = AddObj(kSideB, {own.x + 101.0f, own.y, own.z, 1.0f}, 2);
  EXPECT_TRUE(ai.FollowPath(pNear));
  EXPECT_FALSE(ai.FollowPath(pFar));
  ai.m_path = COrv7PathfindingPath();
  EXPECT_TRUE(ai.FollowPath(pFar));
}

TEST_F(BotHeliPilotTest, PlanningShortensLongLegsAndShakesAStructuresPointOnItsLevel) {
  AddHeli({0.0f, 100.0f, 0.0f, 1.0f});
  COrv7ObjBotHeliAI& ai = heli.m_ai;
  // Without a grid the route is [goal, start]: the goal shows the planned point.
  COrv7ObjBase* pFar = AddObj(kSideB, {0.0f, 100.0f, 9000.0f, 1.0f}, 1);
  ai.RequestPath(pFar);
  ASSERT_EQ(ai.m_path.GetCount(), 2);
  EXPECT_NEAR(ai.m_path.At(0)->z, 3000.0f, 1e-2f);
  COrv7ObjBase* pBase = AddObj(kSideB, {500.0f, 0.0f, 500.0f, 1.0f}, 2);
  pBase->m_attribute.m_uControl = 0x10;
  for (int32_t i = 0; i < 20; ++i) {
    ai.RequestPath(pBase);
    ASSERT_EQ(ai.m_path.GetCount(), 2);
    const zylib::Vector4& g = *ai.m_path.At(0);
    EXPECT_EQ(g.y, 100.0f);  // no vertical offset
    EXPECT_LE(std::fabs(g.x - 500.0f), 25.0f);
    EXPECT_LE(std::fabs(g.z - 500.0f), 25.0f);
  }
}

TEST_F(BotHeliPilotTest, TheDecisionFollowsTheTargetAndKeepsARouteInProgress) {
  AddHeli({0.0f, 100.0f, 0.0f, 1.0f});
  heli.m_nUnitId = 1;  // odd: no target scan on the frames of this test (no mission counter: 0)
  COrv7ObjBotHeliAI& ai = heli.m_ai;
  struct Case {
    int32_t nSide;
    uint32_t uRole;
    int32_t nCategory;
    int32_t eMode;
  };
  const Case cases[] = {
      {kSideA, 0x10, 0, COrv7ObjBotHeliAI::kEscort},  // a friend, whatever it is
      {kSideB, 0x20, 0, COrv7ObjBotHeliAI::kGoToObjective},
      {kSideB, 0x10, 0, COrv7ObjBotHeliAI::kGoToStructure},
      {kSideB, 0x80, 0, COrv7ObjBotHeliAI::kGoToStructure},
      {kSideB, 0, 22, COrv7ObjBotHeliAI::kGoToObjective},
      {kSideB, 0, 5, COrv7ObjBotHeliAI::kEngage},
  };
  int32_t nSlot = 1;
  for (const Case& c : cases) {
    COrv7ObjBase* t = AddObj(c.nSide, {0.0f, 0.0f, 5000.0f, 1.0f}, nSlot++);
    t->m_attribute.m_uControl = c.uRole;
    t->m_nCategory = c.nCategory;
    ai.Reset();
    ai.m_pCandidate = t;
    ai.Update(kDt);
    EXPECT_EQ(ai.m_nMode, c.eMode) << c.uRole << " " << c.nCategory;
    EXPECT_EQ(ai.GetTarget(), t);
  }
  // No proposal: idle.
  ai.Reset();
  ai.Update(kDt);
  EXPECT_EQ(ai.m_nMode, COrv7ObjBotHeliAI::kIdle);
  // Going to a structure: planned, then following; deciding again on the same target keeps it.
  COrv7ObjBase* pBase = AddObj(kSideB, {0.0f, 0.0f, 2000.0f, 1.0f}, nSlot++);
  pBase->m_attribute.m_uControl = 0x10;
  ai.Reset();
  ai.m_pCandidate = pBase;
  ai.Update(kDt);
  ai.Update(kDt);
  EXPECT_EQ(ai.m_nStep, 7);
  ai.Update(kDt);  // the start's own waypoint is consumed at once
  const int32_t nWaypoints = ai.m_path.GetCount();
  ASSERT_GE(nWaypoints, 1);
  // It re-decides every 1 to 2 s (the decision enters the mode again at once) and the route in
  // progress continues.
  int32_t nDecisions = 0;
  float fModeTime = ai.m_fModeTime;
  for (int32_t i = 0; i < 3 * 60; ++i) {
    ai.Update(kDt);
    nDecisions += ai.m_fModeTime > fModeTime;
    fModeTime = ai.m_fModeTime;
    ASSERT_EQ(ai.m_nMode, COrv7ObjBotHeliAI::kGoToStructure);
    ASSERT_EQ(ai.m_nStep, 7);
  }
  EXPECT_GE(nDecisions, 1);
  EXPECT_LE(nDecisions, 3);
  EXPECT_EQ(ai.m_path.GetCount(), nWaypoints);
  // Another proposal starts over with a new plan.
  COrv7ObjBase* pOther = AddObj(kSideB, {0.0f, 0.0f, 3000.0f, 1.0f}, nSlot++);
  pOther->m_attribute.m_uControl = 0x10;
  ai.SetMode(COrv7ObjBotHeliAI::kDecide);
  ai.m_pCandidate = pOther;
  ai.Update(kDt);
  EXPECT_EQ(ai.m_nStep, 2);
  EXPECT_EQ(ai.GetTarget(), pOther);
  // An owner without an online component idles.
  heli.m_pOnline = nullptr;
  ai.SetMode(COrv7ObjBotHeliAI::kDecide);
  ai.Update(kDt);
  EXPECT_EQ(ai.m_nMode, COrv7ObjBotHeliAI::kIdle);
  heli.m_pOnline = &heli.m_online;
}

TEST_F(BotHeliPilotTest, EngagingPlansFromAfarFiresOnlyOffTheRouteAndStrafes) {
  AddHeli({0.0f, 100.0f, 0.0f, 1.0f});
  heli.m_nUnitId = 1;
  COrv7ObjBotHeliAI& ai = heli.m_ai;
  COrv7ObjBase* T = AddObj(kSideB, {0.0f, 100.0f, 1500.0f, 1.0f}, 1);
  T->m_nCategory = 5;
  ai.Reset();
  ai.m_pTarget = T;
  ai.SetMode(COrv7ObjBotHeliAI::kEngage);
  ai.SetStep(16);
  ai.Update(kDt);
  EXPECT_EQ(ai.m_nStep, 18);
  EXPECT_EQ(ai.m_path.GetCount(), 2);
  for (int32_t i = 0; i < 30; ++i) {
    ai.Update(kDt);
    if (ai.m_nStep == 18) EXPECT_EQ(ai.GetControl().uButtons, 0u);  // never fires on the route
  }
  // Close and straight ahead: it closes in and fires the gun and an air-to-air missile.
  T->m_current.m_vPosition = {0.0f, 100.0f, 300.0f, 1.0f};
  T->m_vVelocity = {100.0f, -500.0f, 0.0f, 0.0f};
  ai.SetStep(16);
  ai.Update(kDt);
  EXPECT_EQ(ai.m_nStep, 17);
  const uint32_t uAll = SBotHeliControl::kAim | SBotHeliControl::kGun | SBotHeliControl::kMissileA2A;
  EXPECT_EQ(ai.GetControl().uButtons, uAll);
  EXPECT_GE(ai.m_fFireCooldown, 10.0f);
  EXPECT_LE(ai.m_fFireCooldown, 15.0f);
  // The lead: sideways 100 / (tan 5 degrees x 1388), the vertical part clamped.
  const float k = std::tan(0.08726646f) * 1388.0f;
  EXPECT_NEAR(ai.GetControl().fYaw, 100.0f / k, 1e-3f);
  EXPECT_FLOAT_EQ(ai.GetControl().fAimLead, -1.0f);
  ai.Update(kDt);  // cooling down: the gun only
  EXPECT_EQ(ai.GetControl().uButtons, SBotHeliControl::kAim | SBotHeliControl::kGun);
  // A ground target takes the air-to-ground missile; hold fire clears both weapons.
  T->m_nCategory = 11;
  ai.m_fFireCooldown = 0.0f;
  ai.Update(kDt);
  EXPECT_EQ(ai.GetControl().uButtons, SBotHeliControl::kAim | SBotHeliControl::kGun | SBotHeliControl::kMissileA2G);
  COrv7MissionManager mission;
  COrv7MissionControl control;
  control.m_uControlFlags = 0x2;
  mission.GetMissionState()->m_pMissionControl = &control;
  g_pMissionManager = &mission;
  ai.m_fFireCooldown = 0.0f;
  ai.Update(kDt);
  EXPECT_EQ(ai.GetControl().uButtons, SBotHeliControl::kAim);
  g_pMissionManager = nullptr;
  mission.GetMissionState()->m_pMissionControl = nullptr;
  // Off the nose or behind a blocked line: aiming only.
  T->m_current.m_vPosition = {300.0f, 100.0f, 300.0f, 1.0f};
  ai.Update(kDt);
  EXPECT_EQ(ai.GetControl().uButtons, SBotHeliControl::kAim);
  T->m_current.m_vPosition = {0.0f, 100.0f, 300.0f, 1.0f};
  ai.m_bLineBlocked = 1;
  ai.Update(kDt);
  EXPECT_EQ(ai.GetControl().uButtons, SBotHeliControl::kAim);
  EXPECT_EQ(ai.m_nStep, 19);  // the blocked line ends closing in
  ai.Update(kDt);
  EXPECT_TRUE(ai.m_nStep == 20 || ai.m_nStep == 21) << ai.m_nStep;  // 300 m: no forward strafe
  // Strafing inputs, and an obstacle in the direction of travel turns or ends the strafe.
  struct Strafe {
    int32_t nStep;
    float ePitch, eRoll;
    zylib::Vector4 v;
    int32_t eAfter;
  };
  const Strafe strafes[] = {
      {20, 0.0f, 1.0f, {0, 0, 0, 0}, 20},   {21, 0.0f, -1.0f, {0, 0, 0, 0}, 21}, {22, -1.0f, 0.0f, {0, 0, 0, 0}, 22},
      {23, 1.0f, 0.0f, {0, 0, 0, 0}, 23},   {20, 0.0f, -1.0f, {5, 0, 0, 0}, 21}, {21, 0.0f, 1.0f, {-5, 0, 0, 0}, 20},
      {22, 0.0f, 0.0f, {0, 0, -5, 0}, 16},  {20, 0.0f, 1.0f, {-5, 0, 0, 0}, 20},
  };
  ai.m_bLineBlocked = 0;
  for (const Strafe& s : strafes) {
    ai.SetStep(s.nStep);
    const float fTime = ai.m_fStepTime;
    heli.m_vVelocity = s.v;
    ai.m_bObstacleAhead = s.v.x != 0.0f || s.v.z != 0.0f;
    ai.Update(kDt);
    EXPECT_EQ(ai.m_nStep, s.eAfter) << s.nStep;
    EXPECT_EQ(ai.GetControl().fPitch, s.ePitch) << s.nStep;
    EXPECT_EQ(ai.GetControl().fRoll, s.eRoll) << s.nStep;
    if (s.eAfter == 20 || s.eAfter == 21) EXPECT_FLOAT_EQ(ai.m_fStepTime, fTime - kDt);  // the time stays
  }
  // Out of play: decide again.
  T->m_life.m_uFlags |= 0x1u;
  ai.Update(kDt);
  EXPECT_EQ(ai.m_nMode, COrv7ObjBotHeliAI::kDecide);
}

TEST_F(BotHeliPilotTest, TheScanProposesTheNearestEnemyAheadAndEngagesWithin1000m) {
  AddHeli({0.0f, 100.0f, 0.0f, 1.0f});
  heli.m_nUnitId = 0;  // even: the scan runs (no mission counter: frame 0)
  COrv7ObjBotHeliAI& ai = heli.m_ai;
  COrv7ObjBase* pBehind = AddObj(kSideB, {0.0f, 100.0f, -200.0f, 1.0f}, 1);     // 500 m from the point ahead
  COrv7ObjBase* pAhead = AddObj(kSideB, {0.0f, 100.0f, 2000.0f, 1.0f}, 2);      // 1700 m from it
  COrv7ObjBase* pFriend = AddObj(kSideA, {0.0f, 100.0f, 300.0f, 1.0f}, 3);
  COrv7ObjBase* pNeutral = AddObj(static_cast<int32_t>(0x80000000u), {0.0f, 100.0f, 300.0f, 1.0f}, 4);
  COrv7ObjBase* pProtected = AddObj(kSideB, {0.0f, 100.0f, 310.0f, 1.0f}, 5);
  pProtected->m_attribute.m_uControl = 0x40;
  COrv7ObjBase* pHuman = AddObj(kSideB, {0.0f, 100.0f, 320.0f, 1.0f}, 6);
  pHuman->m_nCategory = 11;
  (void)pFriend;
  (void)pNeutral;
  manager->RefreshSnapshot();
  ai.Reset();
  ai.Update(kDt);
  EXPECT_EQ(ai.m_pCandidate, pBehind);
  EXPECT_EQ(ai.m_pEngageCandidate, pBehind);  // 500 m from the point ahead
  EXPECT_EQ(ai.GetTarget(), pBehind);
  EXPECT_EQ(ai.m_nMode, COrv7ObjBotHeliAI::kEngage);
  // Gone beyond 2000 m, the engage candidate is let go.
  pBehind->m_current.m_vPosition = {0.0f, 100.0f, -2500.0f, 1.0f};
  pAhead->m_current.m_vPosition = {0.0f, 100.0f, 5000.0f, 1.0f};
  ai.Update(kDt);
  EXPECT_EQ(ai.m_pEngageCandidate, nullptr);
  EXPECT_EQ(ai.m_nMode, COrv7ObjBotHeliAI::kDecide);
  // A combat unit scores 0.9 of its squared distance.
  pAhead->m_current.m_vPosition = {0.0f, 100.0f, 3100.0f, 1.0f};   // 2800 m from the point
  pBehind->m_current.m_vPosition = {0.0f, 100.0f, -2400.0f, 1.0f};  // 2700 m
  pAhead->m_attribute.m_uStatus |= 0x8u;
  ai.Update(kDt);
  EXPECT_EQ(ai.m_pCandidate, pAhead);
}

TEST_F(BotHeliPilotTest, AggressionScalesSticksAndTheEscortSidestepsAtRandom) {
  AddHeli({0.0f, 100.0f, 0.0f, 1.0f});
  heli.m_nUnitId = 1;
  COrv7ObjBotHeliAI& ai = heli.m_ai;
  COrv7BotAI::GetInstance().m_meta.m_afBias[0] = 1.0f;  // side A's aggression
  ai.Reset();
  ai.m_pCandidate = AddObj(kSideA, {0.0f, 100.0f, 10.0f, 1.0f}, 1);
  ai.Update(kDt);
  EXPECT_EQ(ai.m_nMode, COrv7ObjBotHeliAI::kEscort);
  bool abSide[2] = {false, false};
  for (int32_t n = 0; n < 40; ++n) {
    ai.m_fModeTime = 10.0f;  // no re-decision in between
    ai.SetStep(13);
    ai.Update(kDt);
    ASSERT_TRUE(ai.m_nStep == 14 || ai.m_nStep == 15) << ai.m_nStep;
    abSide[ai.m_nStep - 14] = true;
    ai.Update(kDt);
    EXPECT_FLOAT_EQ(ai.GetControl().fRoll, ai.m_nStep == 14 ? 1.1f : -1.1f);
    EXPECT_FLOAT_EQ(ai.m_fAggression, 1.0f);
  }
  EXPECT_TRUE(abSide[0] && abSide[1]);
}

TEST_F(BotHeliPilotTest, TheObjectiveRouteTurnsToItsDefendersAndDecidesWithoutOne) {
  AddHeli({0.0f, 100.0f, 0.0f, 1.0f});
  heli.m_nUnitId = 1;
  COrv7ObjBotHeliAI& ai = heli.m_ai;
  COrv7ObjBase* pObjective = AddObj(kSideB, {0.0f, 0.0f, 8000.0f, 1.0f}, 1);
  pObjective->m_attribute.m_uControl = 0x20;
  ai.Reset();
  ai.m_pCandidate = pObjective;
  ai.Update(kDt);
  ai.Update(kDt);
  EXPECT_EQ(ai.m_nStep, 9);
  ai.m_path = COrv7PathfindingPath();
  ai.Update(kDt);
  EXPECT_EQ(ai.m_nStep, 3);  // far away and out of route: plan again
  ai.Update(kDt);
  EXPECT_EQ(ai.m_nStep, 9);
  // Within 3000 m: the nearest enemy combat unit around it is flown to.
  pObjective->m_current.m_vPosition = {0.0f, 0.0f, 2000.0f, 1.0f};
  COrv7ObjBase* pFar = AddObj(kSideB, {0.0f, 0.0f, 3500.0f, 1.0f}, 2);
  COrv7ObjBase* pNear = AddObj(kSideB, {0.0f, 0.0f, 1500.0f, 1.0f}, 3);
  COrv7ObjBase* pPlain = AddObj(kSideB, {0.0f, 0.0f, 1000.0f, 1.0f}, 4);  // no combat unit
  COrv7ObjBase* pNeutral = AddObj(static_cast<int32_t>(0x80000000u), {0.0f, 0.0f, 900.0f, 1.0f}, 5);
  for (COrv7ObjBase* p : {pFar, pNear, pNeutral}) p->m_attribute.m_uStatus |= 0x8u;
  (void)pPlain;
  manager->RefreshSnapshot();
  EXPECT_EQ(ai.FindDefender(), pNear);
  ai.Update(kDt);
  EXPECT_EQ(ai.m_nStep, 10);
  ASSERT_EQ(ai.m_path.GetCount(), 2);  // no grid: [defender, start]
  EXPECT_EQ(ai.m_path.At(0)->z, 1500.0f);
  EXPECT_EQ(ai.GetTarget(), pObjective);
  // The route ran out: the next defender; without one, decide.
  ai.m_path = COrv7PathfindingPath();
  ai.Update(kDt);
  EXPECT_EQ(ai.m_nStep, 10);
  EXPECT_EQ(ai.m_path.GetCount(), 2);
  for (COrv7ObjBase* p : {pFar, pNear}) p->m_life.m_uFlags |= 0x1u;
  ai.m_path = COrv7PathfindingPath();
  ai.Update(kDt);
  EXPECT_EQ(ai.m_nMode, COrv7ObjBotHeliAI::kDecide);
}

TEST_F(BotHeliPilotTest, InABattleRoyaleTheCandidateIsARandomMemberInPlay) {
  SetMissionGroup(2);
  AddHeli({0.0f, 100.0f, 0.0f, 1.0f});
  COrv7ObjBotHeliAI& ai = heli.m_ai;
  COrv7ObjBotHeli others[3];
  for (int32_t i = 0; i < 3; ++i) {
    others[i].m_online.m_nMemberIndex = 4 + i;
    others[i].m_uState |= COrv7ObjBase::kActive | COrv7ObjBase::kActivated;
    Register(&others[i], 20 + i);
    manager->SetMemberSlot(&others[i]);
  }
  others[2].m_life.m_uFlags |= 0x1u;  // out of play
  ai.Reset();
  bool abPicked[2] = {false, false};
  for (int32_t n = 0; n < 60; ++n) {
    ai.m_pTarget = nullptr;
    ai.Update(kDt);
    ASSERT_TRUE(ai.m_pCandidate == &others[0] || ai.m_pCandidate == &others[1]);
    abPicked[ai.m_pCandidate == &others[0] ? 0 : 1] = true;
  }
  EXPECT_TRUE(abPicked[0] && abPicked[1]);
  // A target in play and present keeps the candidate.
  ai.m_pTarget = &others[1];
  COrv7ObjBase* pBefore = ai.m_pCandidate;
  for (int32_t n = 0; n < 20; ++n) {
    ai.m_pTarget = &others[1];
    ai.Update(kDt);
    EXPECT_EQ(ai.m_pCandidate, pBefore);
  }
  for (auto& o : others) {
    manager->UnregisterObj(&o, o.m_nObjId);
    registered.pop_back();
  }
}

// The three probes against the real collision world: a large body of the kind the probes' flags
// meet stands for the ground.
TEST_F(BotHeliPilotTest, TheProbesFindTheGroundAheadAndBelowAndTheBlockedLineOfFire) {
  objtest::CollisionScene scene;
  COrv7IntersectManager intersect;
  intersect.AllocatePool();
  COrv7IntersectManager::SetInstance(&intersect);
  AddHeli({5.0f, 13.0f, 5.0f, 1.0f});
  heli.m_next.m_vPosition.y = 9.0f;
  COrv7ObjBotHeliAI& ai = heli.m_ai;
  COrv7ObjBase* pTarget = AddObj(kSideB, {5.0f, -40.0f, 60.0f, 1.0f}, 1);  // under the ground
  ai.m_pTarget = pTarget;
  heli.m_vVelocity = {0.0f, -20.0f, 0.0f, 0.0f};
  auto probe = [&] {
    intersect.ClearRequests();
    scene.NextFrame();
    scene.Sphere({5.0f, -490.0f, 5.0f, 1.0f}, 500.0f, 0x08);  // its top at 10 m
    ai.RequestProbes();
    scene.Step();
    ai.FetchProbes();
  };
  // Sinking through the ground this frame: the sweep meets it, the flight ahead meets it and the
  // line to the target runs through it.
  probe();
  EXPECT_EQ(ai.m_bTerrainHit, 1);
  EXPECT_NEAR(ai.m_vAvoid.y, 1.0f, 1e-3f);  // the hit lies above the next position
  EXPECT_EQ(ai.m_bObstacleAhead, 1);
  EXPECT_EQ(ai.m_bLineBlocked, 1);
  // High up, flying level, the target in the open.
  heli.m_current.m_vPosition = heli.m_next.m_vPosition = {5.0f, 200.0f, 5.0f, 1.0f};
  heli.m_vVelocity = {0.0f, 0.0f, 20.0f, 0.0f};
  pTarget->m_current.m_vPosition = {5.0f, 150.0f, 400.0f, 1.0f};
  probe();
  EXPECT_EQ(ai.m_bTerrainHit, 0);
  EXPECT_EQ(ai.m_bObstacleAhead, 0);
  EXPECT_EQ(ai.m_bLineBlocked, 0);
  // Standing still: no forward probe is asked for.
  heli.m_vVelocity = {0.0f, 0.0f, 0.0f, 0.0f};
  const int32_t nBefore = intersect.GetCount();
  intersect.ClearRequests();
  ai.RequestProbes();
  EXPECT_EQ(ai.m_apProbes[1], nullptr);
  EXPECT_NE(ai.m_apProbes[0], nullptr);
  EXPECT_NE(ai.m_apProbes[2], nullptr);
  EXPECT_EQ(intersect.GetCount(), 2);
  (void)nBefore;
  ai.FetchProbes();
  intersect.ClearRequests();
  COrv7IntersectManager::SetInstance(nullptr);
  intersect.FreePool();
}

// An object the bots remember leaves the manager and its memory is freed: the squad, the
// blackboard and the pilot read null from then on (an address sanitizer build sees no read).
TEST_F(BotHeliPilotTest, ARemovedTargetIsForgottenNotRead) {
  COrv7ObjBase* pOwn = AddBase(kSideA, 50.0f, 50.0f, 1);
  COrv7ObjBase* pEnemy = AddBase(kSideB, 1100.0f, 100.0f, 2);
  AddHeli({100.0f, 60.0f, 100.0f, 1.0f});
  COrv7ObjBotHeliAI& ai = heli.m_ai;
  for (int32_t n = 0; n < 600 && ai.GetTarget() != pEnemy; ++n) Step();
  ASSERT_EQ(ai.GetTarget(), pEnemy);
  ai.m_pEngageCandidate = pEnemy;
  ai.m_pCandidate = pEnemy;
  ASSERT_EQ(COrv7BotAI::GetInstance().GetSquad(0, 0)->m_pTarget, pEnemy);
  // The releaser's order: out of the manager, then destroyed.
  manager->UnregisterObj(pEnemy, 2);
  std::erase_if(registered, [&](const auto& r) { return r.first == pEnemy; });
  std::erase_if(owned, [&](const auto& o) { return o.get() == pEnemy; });
  EXPECT_EQ(ai.GetTarget(), nullptr);
  EXPECT_EQ(ai.m_pEngageCandidate, nullptr);
  EXPECT_EQ(COrv7BotAI::GetInstance().GetSquad(0, 0)->m_pTarget, nullptr);
  EXPECT_EQ(COrv7BotAI::GetInstance().m_board.m_aBases[1].pObj, nullptr);
  // The squad may turn to its own base; nothing else is left to choose.
  for (int32_t n = 0; n < 120; ++n) {
    Step();
    const COrv7ObjBase* p = ai.GetTarget();
    ASSERT_TRUE(p == nullptr || p == pOwn) << n;
  }
}

}  // namespace
