/*
 * Runs a flight component inside a live object manager and checks when it fires, whom it may
 * attack and what it does at spawn. The fixture registers an active owner that only counts its
 * shots and a target 100 units away, then takes the component from the owner. Entry fills a weapon
 * slot; Run steps fire control and entry timers with the same dt and reports the frames that
 * fired. Later tests also hang local controls, units and paths into global managers and take them
 * out again before those locals end.
 */
#include <gtest/gtest.h>

#include "game/flight/path/FlightPathDataBase.h"
#include "game/mission/FlightMissionControl.h"
#include "game/mission/MissionControl.h"
#include "game/mission/MissionManager.h"
#include "game/unit/UnitManager.h"
#include "ObjTestSupport.h"

using namespace ORV;

namespace {

// An owner that counts its shots.
class Shooter : public COrv7ObjBase {
public:
  void Fire(const void*) override { ++nShots; }
  int32_t nShots = 0;
};

class ObjFlightTest : public objtest::ManagerTest {
protected:
  void SetUp() override {
    ManagerTest::SetUp();
    owner.m_current.m_mtxRotation.SetIdentity();
    owner.m_uState |= COrv7ObjBase::kActive;
    // With the identity rotation the owner faces +Z, so this target is dead ahead at distance 100.
    // The range and cone tests start from that position.
    target.m_current.m_vPosition = {0.0f, 0.0f, 100.0f, 1.0f};
    target.m_uState |= COrv7ObjBase::kActive;
    ASSERT_EQ(m->RegisterObj(&owner, 1), 1);
    ASSERT_EQ(m->RegisterObj(&target, 2), 2);
    owner.m_target.SetFromObject(&target);
    pFlight = owner.EnsureFlight();
  }
  void TearDown() override {
    m->UnregisterObj(&owner, 1);
    m->UnregisterObj(&target, 2);
    ManagerTest::TearDown();
  }
  // Fills entry i with a range of 1000 and returns it by reference, so a test can tighten the
  // range or the cone later and the component sees it on its next step.
  SFlightWeaponEntry& Entry(int32_t i, float fInterval, float fDuration) {
    SFlightWeaponEntry& e = pFlight->m_missionData.m_aWeaponEntries[i];
    e.bPresent = true;
    e.nWeaponClass = 1;
    e.fRange = 1000.0f;
    e.fShotInterval = fInterval;
    e.fWindow = fDuration;
    return e;
  }
  // Frames of dt; the frames on which a shot went out.
  std::vector<int32_t> Run(int32_t nFrames, float dt) {
    std::vector<int32_t> shots;
    for (int32_t f = 0; f < nFrames; ++f) {
      // The count is compared after both calls, so a frame is listed once even if several shots
      // left in it.
      const int32_t n = owner.nShots;
      pFlight->UpdateFireControl(dt);
      pFlight->UpdateEntryTimers(dt);
      if (owner.nShots != n) shots.push_back(f);
    }
    return shots;
  }

  Shooter owner;
  COrv7ObjBase target;
  COrv7Obj_Flight* pFlight = nullptr;
};

TEST_F(ObjFlightTest, IntervalZeroWithDurationOneFiresEverySecond) {
  Entry(0, 0.0f, 1.0f);
  // 100 frames of 0.05 s cover five windows of one second, hence five shots; 1 / 0.05 gives the
  // gap of 20 frames. With a zero interval the window sets the pace.
  const std::vector<int32_t> shots = Run(100, 0.05f);  // five seconds
  ASSERT_EQ(shots.size(), 5u);
  for (size_t i = 1; i < shots.size(); ++i) EXPECT_EQ(shots[i] - shots[i - 1], 20) << i;
}

TEST_F(ObjFlightTest, OutOfRangeOrOutsideTheConeNeverFires) {
  SFlightWeaponEntry& e = Entry(0, 0.5f, 2.0f);
  // The target is 100 away, twice this range, so the entry must not even start running.
  e.fRange = 50.0f;
  EXPECT_TRUE(Run(40, 0.1f).empty());
  EXPECT_FALSE(pFlight->IsEntryRunning(0));
  e.fRange = 1000.0f;
  e.fConeAngle = 0.5f;
  target.m_current.m_vPosition = {100.0f, 0.0f, 0.0f, 1.0f};  // abeam
  EXPECT_TRUE(Run(40, 0.1f).empty());
  // This is atan(10 / 100), about 0.1 rad off the nose, well inside the 0.5 cone, while the abeam
  // position before it was 1.57 rad off.
  target.m_current.m_vPosition = {10.0f, 0.0f, 100.0f, 1.0f};
  EXPECT_FALSE(Run(40, 0.1f).empty());
}

TEST_F(ObjFlightTest, SelectedOnlyRunsTheSelectedEntry) {
  Entry(0, 0.5f, 2.0f);
  Entry(1, 0.5f, 2.0f);
  Entry(2, 0.5f, 2.0f);
  pFlight->m_uFlags |= COrv7Obj_Flight::kSelectedOnly;
  pFlight->m_nSelectedEntry = 1;
  Run(15, 0.1f);
  EXPECT_FLOAT_EQ(pFlight->GetEntryTimer(0), 0.0f);
  EXPECT_GT(pFlight->GetEntryTimer(1), 0.0f);
  EXPECT_FLOAT_EQ(pFlight->GetEntryTimer(2), 0.0f);
  EXPECT_FALSE(pFlight->IsEntryRunning(0));
  EXPECT_FALSE(pFlight->IsEntryRunning(2));
  // Bit 1 stands for entry 1 (1 << 1) and 0x10 is set along with it; bits 0 and 2 of the idle
  // entries stay clear.
  EXPECT_EQ(pFlight->m_uFiredMask, 0x2u | 0x10u);
  EXPECT_EQ(pFlight->GetEntryTimer(7), 0.0f);
}

TEST_F(ObjFlightTest, PlayerAtTheAttackerLimitIsNotChosen) {
  COrv7FlightMissionControl control;
  control.m_nNpcAttackerLimit = 2;
  COrv7FlightMissionControl::SetCurrent(&control);
  objtest::Player player;
  player.m_uState |= COrv7ObjBase::kActive;
  COrv7Obj_Flight* pPlayerFlight = player.EnsureFlight();
  ASSERT_EQ(m->RegisterObj(&player, 10), 10);
  COrv7Unit unit;
  unit.m_nUnitId = 3;
  unit.m_nMembers = 1;
  COrv7UnitManager::GetInstance().SetUnit(3, &unit);
  // Unit 3 starts at object id 10, so its member 0 is the player registered under that id.
  m->m_anUnitBase[3] = 10;
  owner.m_nKind = kObjKindAircraftNpc2;
  owner.m_nCategory = 4;
  owner.ClearTarget();

  pPlayerFlight->m_anAttackers[1] = 1;  // below the limit
  pFlight->SetTargetUnit(3, 0);
  EXPECT_EQ(owner.GetTarget(), &player);
  EXPECT_EQ(pPlayerFlight->m_anAttackers[1], 2);
  // Dropping the target does not lower the player's count: it stays at 2, which is what makes the
  // next attempt hit the limit.
  owner.ClearTarget();
  pFlight->SetTargetUnit(3, 0);  // at the limit
  EXPECT_EQ(owner.GetTarget(), nullptr);
  EXPECT_EQ(pPlayerFlight->m_anAttackers[1], 2);

  m->m_anUnitBase[3] = -1;
  COrv7UnitManager::GetInstance().SetUnit(3, nullptr);
  m->UnregisterObj(&player, 10);
  player.Release();
  COrv7FlightMissionControl::SetCurrent(nullptr);
}

// Slot 0 counts both attackers, slot 1 only the one of category 4. The player limit above is
// checked against slot 1.
TEST_F(ObjFlightTest, CountsAircraftAttackersApartFromThePlayersOwnTarget) {
  COrv7ObjBase plane, ground;
  plane.m_nCategory = 4;
  ground.m_nCategory = 6;
  pFlight->CountAttacker(&plane);
  pFlight->CountAttacker(&ground);
  EXPECT_EQ(pFlight->m_anAttackers[0], 2);
  EXPECT_EQ(pFlight->m_anAttackers[1], 1);
}

// Always has an attack order, so in the test below only the frame counter changes the answer of
// CanSelectTarget.
class Attacker : public COrv7ObjBase {
public:
  bool HasAttackOrder() override { return true; }
};

TEST_F(ObjFlightTest, TargetChoiceRunsOnOneFrameInEightStaggeredByObjectId) {
  Attacker a;
  a.m_nObjId = 13;
  COrv7Obj_Flight* f = a.EnsureFlight();
  // The manager is a global; it is deleted at the end only if this test was the one to create it.
  const bool bHadManager = g_pMissionManager != nullptr;
  COrv7MissionManager* pManager = CreateMissionManager();
  EXPECT_TRUE(f->CanSelectTarget());  // no mission control: every frame
  COrv7MissionControl control;
  pManager->m_state.m_pMissionControl = &control;
  std::vector<int32_t> frames;
  for (control.m_nFrameCounter = 0; control.m_nFrameCounter < 16; ++control.m_nFrameCounter)
    if (f->CanSelectTarget()) frames.push_back(control.m_nFrameCounter);
  // Id 13 has the remainder 5 when divided by 8, and so do frames 5 and 13.
  EXPECT_EQ(frames, (std::vector<int32_t>{5, 13}));
  pManager->m_state.m_pMissionControl = nullptr;
  if (!bHadManager) DeleteMissionManager();
}

// Spawning hides an enemy aircraft, ground object or helicopter while one of its unit's paths has
// the top flag bit on its current node.
TEST_F(ObjFlightTest, SpawnHidesAnEnemyWhoseUnitPathIsFlagged) {
  COrv7FlightPathDataBase::Create();
  COrv7AsmPath path;
  path.m_nKey = 77;
  COrv7FlightPathDataBase::GetInstance()->AddAsmPath(&path);
  objtest::Player player;
  player.m_nSide = 1;
  m->m_pPlayer = &player;
  COrv7Unit unit;
  unit.m_nUnitId = 3;
  // A key without a path must not end the search, or the flagged path in the next slot would never
  // be found.
  unit.m_anPathKeys[0] = 5;  // no such path
  unit.m_anPathKeys[1] = 77;
  COrv7UnitManager::GetInstance().SetUnit(3, &unit);
  owner.m_nUnitId = 3;
  const struct {
    int32_t nKind, nSide;
    uint32_t uNodeFlags;
    bool bHidden;
  } rows[] = {
      {kObjKindGround, 2, 0x80, true},        {kObjKindAircraft, 2, 0x81, true}, {kObjKindHeli, 2, 0xC0, true},
      {kObjKindGround, 2, 0x40, false},       {kObjKindGround, 1, 0x80, false},  // the player's side
      {kObjKindAircraftNpc2, 2, 0x80, false},
  };
  for (const auto& r : rows) {
    owner.m_nKind = r.nKind;
    owner.m_nSide = r.nSide;
    path.m_uCurrentNodeFlags = r.uNodeFlags;
    // Cleared for each row, since a flag left by the row before would pass for a result of this
    // Spawn.
    owner.m_uState &= ~COrv7ObjBase::kHiddenByPath;
    pFlight->Spawn();
    EXPECT_EQ(owner.HasState(COrv7ObjBase::kHiddenByPath), r.bHidden) << r.nKind << " " << r.nSide;
  }
  unit.m_anPathKeys[1] = 0;  // the list ends before the flagged path
  path.m_uCurrentNodeFlags = 0x80;
  owner.m_nKind = kObjKindGround;
  owner.m_nSide = 2;
  owner.m_uState &= ~COrv7ObjBase::kHiddenByPath;
  pFlight->Spawn();
  EXPECT_FALSE(owner.HasState(COrv7ObjBase::kHiddenByPath));
  COrv7UnitManager::GetInstance().SetUnit(3, nullptr);
  m->m_pPlayer = nullptr;
  COrv7FlightPathDataBase::Release();
}

}  // namespace
