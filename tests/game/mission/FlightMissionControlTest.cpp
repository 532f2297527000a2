#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "file/param/MissionData.h"
#include "game/mission/FlightMissionControl.h"
#include "game/mission/GunnerMissionControl.h"
#include "game/mission/event/MissionEvent.h"
#include "game/mission/event/MissionEventServices.h"
#include "game/mission/MissionManager.h"
#include "game/mission/MissionWorld.h"
#include "game/mission/PlayMode.h"
#include "game/mission/PlayRecord.h"
#include "game/mission/SuspensionManager.h"
#include "save/Property.h"
#include "fakes/MissionFlagListFake.h"

namespace {

using Events = COrv7MissionEvent;

// A player the test places; a cone radar holds it when the flag is set.
class FakeWorld : public COrv7MissionWorld {
public:
  bool GetPlayer(Player* pOut) const override {
    if (bPlayer && pOut) *pOut = player;
    return bPlayer;
  }
  bool IsInConeRadar(const zylib::Vector4&) const override { return bInCone; }
  void SetPlayerEnabled(bool bOn) override { bEnabled = bOn; }
  void SetPlayerEngineFlag8() override { ++nEngineFlag8; }
  void DestroyPlayer(uint32_t uCause, float fScale) override {
    uDestroyCause = uCause;
    fDestroyScale = fScale;
    ++nDestroyed;
  }
  uint32_t uDestroyCause = 0;
  float fDestroyScale = -1.0f;
  int nDestroyed = 0;
  bool bPlayer = true;
  bool bInCone = false;
  bool bEnabled = true;
  int nEngineFlag8 = 0;
  Player player;
};

// A phase list built in memory the way the mission data tree hands it out.
struct Phases {
  struct Phase {
    uint8_t uKind = 0;
    std::vector<uint8_t> record;
    ORV::MissionLeafView leaf{};
  };
  std::vector<Phase> phases;
  std::vector<ORV::MissionPhaseView> views;
  uint8_t uCount = 0;
  ORV::MissionPhaseListView list{};

  // A flight phase over the box (-x .. x, -z .. z) with a time limit and record flags.
  void AddFlight(float x, float z, float fLimit, uint32_t uFlags = 0x8, uint16_t uClearFlag = 0xFFFF,
                 int16_t nClearValue = 0) {
    Phase p;
    p.uKind = 0;
    p.record.assign(56, 0);
    const float box[4] = {-x, x, z, -z};
    std::memcpy(&p.record[0], box, sizeof box);
    std::memcpy(&p.record[20], &fLimit, 4);
    std::memcpy(&p.record[40], &uFlags, 4);
    std::memcpy(&p.record[44], &uClearFlag, 2);
    std::memcpy(&p.record[46], &nClearValue, 2);
    phases.push_back(std::move(p));
  }
  void AddCut(uint8_t uId) {
    Phase p;
    p.uKind = 1;
    p.record = {uId, 0, 0, 0};
    phases.push_back(std::move(p));
  }
  void AddBranch(uint16_t uFlag, int16_t nValue, uint8_t uCompare, uint8_t uTarget) {
    Phase p;
    p.uKind = 3;
    p.record.assign(6, 0);
    std::memcpy(&p.record[0], &uFlag, 2);
    std::memcpy(&p.record[2], &nValue, 2);
    p.record[4] = uCompare;
    p.record[5] = uTarget;
    phases.push_back(std::move(p));
  }
  const ORV::MissionPhaseListView* Build() {
    views.assign(phases.size(), ORV::MissionPhaseView{});
    for (size_t i = 0; i < phases.size(); ++i) {
      Phase& p = phases[i];
      p.leaf.pValue = p.record.data();
      views[i].pValue = &p.uKind;
      const int slot = p.uKind == 0 ? 0 : p.uKind == 1 ? 1 : 2;
      views[i].apPayload[slot] = &p.leaf;
    }
    uCount = static_cast<uint8_t>(phases.size());
    list.pValue = &uCount;
    list.pPhases = views.data();
    return &list;
  }
};

class FlightMissionControlTest : public ::testing::Test {
protected:
  void SetUp() override {
    COrv7PlayMode::Setup();
    COrv7PlayMode::SetPlayKind(1);
    COrv7PlayRecord::SetDifficulty(1);
    COrv7MissionWorld::SetInstance(&world);
    pEvents = Events::Create();
    world.player.position = zylib::Vector4{0.0f, 3000.0f, 0.0f, 1.0f};
    world.player.forward = zylib::Vector4{0.0f, 0.0f, 1.0f, 0.0f};
    world.player.fSpeed = 100.0f;
    world.player.bActive = true;
  }
  void TearDown() override {
    Events::Destroy();
    COrv7MissionWorld::SetInstance(nullptr);
    COrv7PlayMode::Setup();
    COrv7PlayMode::SetPlayKind(0);
    COrv7PlayRecord::SetDifficulty(1);
  }
  // The control started over the phases and entered the list, as the mission manager does.
  void Begin(COrv7FlightMissionControl& c, Phases* pPhases) {
    c.SetPhaseList(pPhases ? pPhases->Build() : nullptr);
    c.Start();
    c.BeginPhase();
  }
  // The control started over the phases and the two flags 100 and 101 and run by the manager's
  // step, as the game framework runs it.
  void BeginManaged(COrv7MissionManager& manager, COrv7FlightMissionControl& c, Phases& phases,
                    MissionFlagListFake& flags) {
    flags.Add(100).Add(101);
    c.SetPhaseList(phases.Build());
    c.SetFlagList(flags.Build());
    c.Start();
    manager.m_state.m_pMissionControl = &c;
    manager.Reset(0);
  }
  FakeWorld world;
  Events* pEvents = nullptr;
};

TEST_F(FlightMissionControlTest, TheManagerCreatesTheControlOfThePlayModeAndCountsItsFrames) {
  struct Case {
    bool bRules, bPilot;
    int32_t nKind;  // -2: none
  } cases[] = {{true, true, COrv7MissionControl::kKindFlight},
               {true, false, COrv7MissionControl::kKindGunner},
               {false, true, -2}};
  for (const Case& k : cases) {
    COrv7PlayMode::Set(k.bRules, k.bPilot, false);
    {
      COrv7MissionManager manager;
      manager.Setup();
      const COrv7MissionControl* p = manager.GetMissionState()->GetMissionControl();
      if (k.nKind == -2) {
        EXPECT_EQ(p, nullptr);
        EXPECT_EQ(manager.GetFrameCount(), -1);
        continue;
      }
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(p->GetKind(), k.nKind);
      EXPECT_EQ(COrv7FlightMissionControl::GetCurrent() != nullptr, k.nKind == COrv7MissionControl::kKindFlight);
      EXPECT_EQ(COrv7GunnerMissionControl::GetCurrent() != nullptr, k.nKind == COrv7MissionControl::kKindGunner);
      manager.Reset(0);
      for (int i = 0; i < 5; ++i) manager.Step(1.0f / 60.0f);
      EXPECT_EQ(manager.GetFrameCount(), 5);
      EXPECT_NEAR(p->GetTimer(0).fValue, 5.0f / 60.0f, 1e-5f);  // the mission clock runs
    }
    // The manager's end lets the current controls go.
    EXPECT_EQ(COrv7FlightMissionControl::GetCurrent(), nullptr);
    EXPECT_EQ(COrv7GunnerMissionControl::GetCurrent(), nullptr);
  }
}

TEST_F(FlightMissionControlTest, AMissionWithoutPhasesFinishesAtOnceAndNeverFails) {
  COrv7FlightMissionControl c;
  Begin(c, nullptr);
  EXPECT_EQ(pEvents->GetRaiseCount(Events::kAllPhasesDone), 1);
  EXPECT_TRUE(c.IsAllPhasesDone());
  // No flight phase is in play: the time limit (never started) and the area do not fail it.
  world.player.position.x = 90000.0f;
  for (int i = 0; i < 10; ++i) c.Update(0.1f);
  EXPECT_EQ(c.m_nState, COrv7MissionControl::kUndecided);
  EXPECT_EQ(c.m_nFrameCounter, 10);
}

TEST_F(FlightMissionControlTest, AFlightPhaseTakesItsAreaAndTimeLimit) {
  Phases phases;
  phases.AddFlight(1000.0f, 2000.0f, 30.0f, 0x8 | 0x2);
  COrv7FlightMissionControl c;
  Begin(c, &phases);
  EXPECT_TRUE(c.m_uPhaseFlags & COrv7MissionControl::kPlayPhase);
  EXPECT_TRUE(c.m_uPhaseFlags & COrv7MissionControl::kElapsedDisplay);
  EXPECT_EQ(c.m_nObjective, 0);
  EXPECT_FLOAT_EQ(c.m_afAreaBounds[0], -1000.0f);
  EXPECT_FLOAT_EQ(c.m_afAreaBounds[1], -2000.0f);
  EXPECT_FLOAT_EQ(c.m_afAreaBounds[2], 1000.0f);
  EXPECT_FLOAT_EQ(c.m_afAreaBounds[3], 2000.0f);
  EXPECT_TRUE(c.GetTimer(5).IsRunning());  // the 4-second guard at objective 0
  c.Update(10.0f);
  EXPECT_FLOAT_EQ(c.GetTimer(2).fValue, 20.0f);
  EXPECT_TRUE(c.IsObjectiveRunningFor(0, 10.0f));
  c.Update(20.0f);
  EXPECT_EQ(c.m_nState, COrv7MissionControl::kFailed);
  EXPECT_EQ(c.m_nGameOverReason, COrv7FlightMissionControl::kReasonTimeOver);
  EXPECT_EQ(c.m_nFailureCode, 6);
}

TEST_F(FlightMissionControlTest, TimeLimitZeroFailsOnTheFirstFrameAndDifficulty4StopsTheLimit) {
  {
    Phases phases;
    phases.AddFlight(1000.0f, 1000.0f, 0.0f);
    COrv7FlightMissionControl c;
    Begin(c, &phases);
    c.Update(1.0f / 60.0f);
    EXPECT_EQ(c.m_nState, COrv7MissionControl::kFailed);
    EXPECT_EQ(c.m_nGameOverReason, COrv7FlightMissionControl::kReasonTimeOver);
  }
  // At difficulty 4 a limit never runs down.
  COrv7PlayRecord::SetDifficulty(4);
  Phases phases;
  phases.AddFlight(1000.0f, 1000.0f, 30.0f);
  COrv7FlightMissionControl c;
  Begin(c, &phases);
  for (int i = 0; i < 10; ++i) c.Update(10.0f);
  EXPECT_EQ(c.m_nState, COrv7MissionControl::kUndecided);
  EXPECT_FLOAT_EQ(c.GetTimer(2).fValue, 30.0f);
}

TEST_F(FlightMissionControlTest, CheckGameOverReasons) {
  struct Case {
    float x;
    uint32_t uLife;
    int32_t nState, nReason, nCode;
  } cases[] = {
      {0.0f, 0, COrv7MissionControl::kUndecided, 0, 0},
      {1000.0f, 0, COrv7MissionControl::kUndecided, 0, 0},  // on the edge: inside
      {1000.5f, 0, COrv7MissionControl::kFailed, 5, 2},     // left the area
      {0.0f, 0x40, COrv7MissionControl::kFailed, 3, 5},
      {0.0f, 0x20, COrv7MissionControl::kFailed, 2, 4},
      {0.0f, 0x1, COrv7MissionControl::kFailed, 4, 1},
      {5000.0f, 0x1, COrv7MissionControl::kFailed, 4, 1},  // a destroyed player is inside
  };
  for (const Case& k : cases) {
    Phases phases;
    phases.AddFlight(1000.0f, 1000.0f, 600.0f);
    COrv7FlightMissionControl c;
    Begin(c, &phases);
    world.player.position.x = k.x;
    world.player.uLifeFlags = k.uLife;
    world.nEngineFlag8 = 0;
    c.Update(0.1f);
    EXPECT_EQ(c.m_nState, k.nState) << k.x << " " << k.uLife;
    EXPECT_EQ(c.m_nGameOverReason, k.nReason) << k.x << " " << k.uLife;
    EXPECT_EQ(c.m_nFailureCode, k.nCode) << k.x << " " << k.uLife;
    if (k.nReason == 5) {
      EXPECT_TRUE(c.IsPlayerHeld());
      EXPECT_FALSE(world.bEnabled);
      EXPECT_EQ(world.nEngineFlag8, 1);
    }
  }
  world.player.uLifeFlags = 0;
  world.bEnabled = true;
}

// The result is decided once per start: a cleared mission whose player is lost in the clear delay
// (the ground, a collision, shot down, or the area left) stays cleared, and a failed mission is
// not cleared afterwards.
TEST_F(FlightMissionControlTest, ClearedThenLostStaysCleared) {
  struct Case {
    float x;
    uint32_t uLife;
  } cases[] = {{0.0f, 0x40}, {0.0f, 0x20}, {0.0f, 0x1}, {1000.5f, 0}};
  for (const Case& k : cases) {
    Phases phases;
    phases.AddFlight(1000.0f, 1000.0f, 600.0f, 0x8 | 0x20);
    COrv7FlightMissionControl c;
    Begin(c, &phases);
    c.ClearMission(0.0f, 0);
    ASSERT_EQ(c.m_nState, COrv7MissionControl::kCleared);
    world.player.position.x = k.x;
    world.player.uLifeFlags = k.uLife;
    c.Update(0.1f);
    EXPECT_EQ(c.m_nState, COrv7MissionControl::kCleared) << k.x << " " << k.uLife;
    EXPECT_EQ(c.m_uPhaseFlags & COrv7MissionControl::kMissionFailed, 0u) << k.x << " " << k.uLife;
    EXPECT_FALSE(c.GameOver(3, 0));
  }
  world.player.position.x = 0.0f;
  world.player.uLifeFlags = 0;
  world.bEnabled = true;
  Phases phases;
  phases.AddFlight(1000.0f, 1000.0f, 600.0f, 0x8 | 0x20);
  COrv7FlightMissionControl c;
  Begin(c, &phases);
  ASSERT_TRUE(c.GameOver(3, 0));
  c.ClearMission(0.0f, 0);
  EXPECT_EQ(c.m_nState, COrv7MissionControl::kFailed);
}

// Online, leaving the area destroys the player (cause bits 3, 11, 13, 20, no effect) and fails
// nothing; offline it is game over reason 5 and the player is left whole.
TEST_F(FlightMissionControlTest, OnlineTheAreaDestroysThePlayerInsteadOfFailing) {
  for (const bool bOnline : {false, true}) {
    COrv7PlayMode::Set(true, true, bOnline);
    Phases phases;
    phases.AddFlight(1000.0f, 1000.0f, 600.0f);
    COrv7FlightMissionControl c;
    Begin(c, &phases);
    world.player.position.x = 2000.0f;
    world.nDestroyed = 0;
    c.Update(0.1f);
    EXPECT_TRUE(c.IsPlayerHeld()) << bOnline;
    if (bOnline) {
      EXPECT_EQ(c.m_nState, COrv7MissionControl::kUndecided);
      EXPECT_EQ(world.nDestroyed, 1);
      EXPECT_EQ(world.uDestroyCause, 0x102808u);
      EXPECT_EQ(world.fDestroyScale, 0.0f);
    } else {
      EXPECT_EQ(c.m_nState, COrv7MissionControl::kFailed);
      EXPECT_EQ(c.m_nGameOverReason, 5);
      EXPECT_EQ(world.nDestroyed, 0);
    }
  }
  COrv7PlayMode::Setup();
  world.player.position.x = 0.0f;
  world.bEnabled = true;
}

TEST_F(FlightMissionControlTest, TheFirstGameOverKeepsItsReason) {
  COrv7MissionControl c;
  c.Reset();
  EXPECT_TRUE(c.GameOver(0, 77));
  EXPECT_FALSE(c.GameOver(3, 0));
  EXPECT_EQ(c.m_nFailureCode, 77);
  EXPECT_EQ(c.m_nGameOverReason, 0);
  EXPECT_EQ(COrv7MissionControl::FailureCode(4, 0), 1);
  EXPECT_EQ(COrv7MissionControl::FailureCode(6, 0), 3);
}

TEST_F(FlightMissionControlTest, ConeRadarAndAltitudeEventsRepeatEveryFrame) {
  Phases phases;
  phases.AddFlight(100000.0f, 100000.0f, 600.0f);
  COrv7FlightMissionControl c;
  Begin(c, &phases);
  c.Update(0.1f);
  EXPECT_EQ(pEvents->GetRaiseCount(Events::kConeRadar), 0);
  world.bInCone = true;
  c.m_fAltitudeLimit = 3000.0f;  // at the limit counts
  for (int i = 0; i < 3; ++i) c.Update(0.1f);
  EXPECT_EQ(pEvents->GetRaiseCount(Events::kConeRadar), 3);
  EXPECT_EQ(pEvents->GetRaiseCount(Events::kAltitudeLimit), 3);
  world.bPlayer = false;  // no player: neither fires
  c.Update(0.1f);
  EXPECT_EQ(pEvents->GetRaiseCount(Events::kConeRadar), 3);
  EXPECT_EQ(pEvents->GetRaiseCount(Events::kAltitudeLimit), 3);
  EXPECT_EQ(c.m_nState, COrv7MissionControl::kUndecided);
}

TEST_F(FlightMissionControlTest, OutOfAreaWarningLooksSevenSecondsAhead) {
  Phases phases;
  phases.AddFlight(1000.0f, 1000.0f, 600.0f);
  COrv7FlightMissionControl c;
  Begin(c, &phases);
  world.player.position.z = 250.0f;  // 7 s at 100 = 950: still inside
  c.Update(0.1f);
  EXPECT_EQ(pEvents->GetRaiseCount(Events::kOutsideArea), 0);
  world.player.position.z = 350.0f;
  c.Update(0.1f);
  EXPECT_EQ(pEvents->GetRaiseCount(Events::kOutsideArea), 1);
  EXPECT_EQ(c.m_nState, COrv7MissionControl::kUndecided);
}

TEST_F(FlightMissionControlTest, FailedConditionsAndObjectivesUpdatesFollowTheFlags) {
  Phases phases;
  phases.AddFlight(100000.0f, 100000.0f, 600.0f);
  MissionFlagListFake flags;
  flags.Add(11).Add(12);
  COrv7FlightMissionControl c;
  COrv7FlightMissionControl::SetCurrent(&c);
  c.SetFlagList(flags.Build());
  Begin(c, &phases);
  c.m_objectivesUpdates.push_back({c.FindFlagIndex(11), 1, 7, 0});
  c.m_failedConditions.push_back({c.FindFlagIndex(12), 2, 4321, 0});
  c.Update(0.1f);
  EXPECT_EQ(c.m_nLastObjectivesUpdate, -1);
  c.SetMissionFlag(11, 1);
  c.Update(0.1f);
  EXPECT_EQ(c.m_nLastObjectivesUpdate, 7);
  c.m_nLastObjectivesUpdate = -1;
  c.SetMissionFlag(11, 0);
  c.SetMissionFlag(11, 1);
  c.Update(0.1f);
  EXPECT_EQ(c.m_nLastObjectivesUpdate, -1);  // fired once
  EXPECT_EQ(c.m_nState, COrv7MissionControl::kUndecided);
  c.SetMissionFlag(12, 2);
  c.Update(0.1f);
  EXPECT_EQ(c.m_nState, COrv7MissionControl::kFailed);
  EXPECT_EQ(c.m_nFailureCode, 4321);
  COrv7FlightMissionControl::SetCurrent(nullptr);
}

TEST_F(FlightMissionControlTest, TheClearFlagClearsThePhaseAndAOneFramePhaseMovesOn) {
  COrv7MissionManager manager;
  Phases phases;
  phases.AddFlight(100000.0f, 100000.0f, 600.0f, 0x8 | 0x100);  // cleared from its start
  phases.AddFlight(100000.0f, 100000.0f, 600.0f, 0x8 | 0x20, 1, 3);
  MissionFlagListFake flags;
  COrv7FlightMissionControl c;
  BeginManaged(manager, c, phases, flags);
  EXPECT_EQ(c.GetPhase(), 0);
  manager.Step(0.1f);
  EXPECT_EQ(c.GetPhase(), 1);
  EXPECT_EQ(c.m_nObjective, 1);
  c.SetMissionFlag(101, 3);
  manager.Step(0.1f);
  EXPECT_EQ(c.m_nState, COrv7MissionControl::kCleared);
  EXPECT_EQ(pEvents->GetRaiseCount(Events::kMissionCleared), 1);
  EXPECT_FALSE(c.GetTimer(2).IsRunning());
  manager.m_state.m_pMissionControl = nullptr;
}

// A flight phase begins with a fresh clear director: the first phase's finished clear moves the
// walk on once, and the second phase plays until its own clear flag clears it.
TEST_F(FlightMissionControlTest, EachFlightPhaseBeginsWithAFreshClearDirector) {
  COrv7MissionManager manager;
  Phases phases;
  phases.AddFlight(100000.0f, 100000.0f, 600.0f, 0x8 | 0x1, 0, 1);  // no end delay, clear delay 0
  phases.AddFlight(100000.0f, 100000.0f, 600.0f, 0x8 | 0x1 | 0x20, 1, 1);
  MissionFlagListFake flags;
  COrv7FlightMissionControl c;
  BeginManaged(manager, c, phases, flags);
  c.SetMissionFlag(100, 1);
  const float kFrame = 1.0f / 60.0f;
  for (int32_t n = 0; n < 600 && c.GetPhase() == 0; ++n) manager.Step(kFrame);
  ASSERT_EQ(c.GetPhase(), 1);
  EXPECT_EQ(c.m_nObjective, 1);
  EXPECT_EQ(c.m_clearDirector.m_nStep, 0);
  for (int32_t n = 0; n < 600; ++n) manager.Step(kFrame);
  EXPECT_EQ(c.GetPhase(), 1) << "the second phase waits for its clear flag";
  EXPECT_EQ(c.m_nState, COrv7MissionControl::kUndecided);
  EXPECT_EQ(pEvents->GetRaiseCount(Events::kAllPhasesDone), 0);
  c.SetMissionFlag(101, 1);
  for (int32_t n = 0; n < 600 && !c.IsAllPhasesDone(); ++n) manager.Step(kFrame);
  EXPECT_EQ(c.m_nState, COrv7MissionControl::kCleared);
  EXPECT_TRUE(c.IsAllPhasesDone());
  EXPECT_EQ(pEvents->GetRaiseCount(Events::kAllPhasesDone), 1);
  // Frames after the end move nothing on: the mission ended once.
  for (int32_t n = 0; n < 60; ++n) manager.Step(kFrame);
  EXPECT_EQ(c.GetPhase(), 2);
  EXPECT_EQ(pEvents->GetRaiseCount(Events::kAllPhasesDone), 1);
  c.NextPhase();
  EXPECT_EQ(c.GetPhase(), 2) << "the index stays at the count";
  manager.m_state.m_pMissionControl = nullptr;
}

TEST_F(FlightMissionControlTest, CutAndBranchPhases) {
  {
    // A campaign cut phase waits for its DD; a free mission skips it.
    for (int32_t nPlayKind : {1, 2}) {
      COrv7PlayMode::SetPlayKind(nPlayKind);
      Phases phases;
      phases.AddCut(42);
      phases.AddFlight(1000.0f, 1000.0f, 600.0f);
      COrv7FlightMissionControl c;
      Begin(c, &phases);
      if (nPlayKind == 1) {
        EXPECT_TRUE(c.m_uPhaseFlags & COrv7MissionControl::kDdFollows);
        EXPECT_EQ(c.GetPhaseCutId(), 42);
        EXPECT_FALSE(c.IsFinalPhase());
        c.NextPhase();
      }
      EXPECT_EQ(c.GetPhase(), 1);
      EXPECT_TRUE(c.m_uPhaseFlags & COrv7MissionControl::kPlayPhase);
    }
    COrv7PlayMode::SetPlayKind(1);
  }
  {
    // A branch on flag index 0 stops the walk; a true branch jumps to its target, a false one
    // moves on by one.
    for (int32_t nFlagValue : {5, 6}) {
      Phases phases;
      phases.AddBranch(1, 5, 0, 2);
      phases.AddFlight(1000.0f, 1000.0f, 600.0f);
      phases.AddFlight(2000.0f, 2000.0f, 600.0f);
      MissionFlagListFake flags;
      flags.Add(1).Add(2);
      COrv7FlightMissionControl c;
      c.SetPhaseList(phases.Build());
      c.SetFlagList(flags.Build());
      c.Start();
      c.SetMissionFlag(2, nFlagValue);
      c.BeginPhase();
      EXPECT_EQ(c.GetPhase(), nFlagValue == 5 ? 2 : 1);
    }
    Phases phases;
    phases.AddBranch(0, 5, 0, 1);
    phases.AddFlight(1000.0f, 1000.0f, 600.0f);
    COrv7FlightMissionControl c;
    Begin(c, &phases);
    EXPECT_EQ(c.GetPhase(), 0);
    EXPECT_EQ(c.m_uPhaseFlags, 0u);
  }
}

TEST_F(FlightMissionControlTest, OverheatCancelWatchMarksItsValue) {
  MissionFlagListFake flags;
  flags.Add(55);
  COrv7FlightMissionControl c;
  COrv7FlightMissionControl::SetCurrent(&c);
  c.SetFlagList(flags.Build());
  c.Start();
  EXPECT_EQ(c.SetOverheatCancelFlag(99, 1), -1);  // no such flag
  EXPECT_EQ(c.SetOverheatCancelFlag(55, 2), 0);
  EXPECT_FALSE(c.IsOverheatCancelReached());
  c.SetMissionFlag(55, 2);
  EXPECT_TRUE(c.IsOverheatCancelReached());
  c.SetMissionFlag(55, 3);
  EXPECT_FALSE(c.IsOverheatCancelReached());
  COrv7FlightMissionControl::SetCurrent(nullptr);
}

TEST_F(FlightMissionControlTest, TimersAndPlayerHold) {
  MissionTimer t;
  t.StartCountdown(1.0f);
  t.Step(0.4f);
  EXPECT_FLOAT_EQ(t.fValue, 0.6f);
  t.Step(1.0f);
  EXPECT_FLOAT_EQ(t.fValue, 0.0f);
  EXPECT_FALSE(t.IsRunning());
  t.Reset();
  EXPECT_FLOAT_EQ(t.fValue, 1.0f);

  COrv7MissionControl c;
  c.Reset();
  c.StartPlayerHold(-2.0f);  // a negative hold ends at the next update
  EXPECT_TRUE(c.IsPlayerHeld());
  EXPECT_FALSE(world.bEnabled);
  c.Update(0.01f);
  EXPECT_FALSE(c.IsPlayerHeld());
  EXPECT_TRUE(world.bEnabled);
  c.StartPlayerHold(0.5f);
  c.Update(0.3f);
  EXPECT_TRUE(c.IsPlayerHeld());
  c.Update(0.3f);
  c.Update(0.0f);
  EXPECT_FALSE(c.IsPlayerHeld());
}

}  // namespace

namespace {

TEST_F(FlightMissionControlTest, AFlightPhaseWithoutItsRecordBeginsNoPlay) {
  Phases phases;
  phases.AddFlight(1000.0f, 1000.0f, 0.0f);
  COrv7FlightMissionControl c;
  c.SetPhaseList(phases.Build());
  phases.views[0].apPayload[0] = nullptr;
  c.Start();
  c.BeginPhase();
  EXPECT_EQ(c.m_uPhaseFlags & COrv7MissionControl::kPlayPhase, 0u);
  c.Update(0.1f);
  EXPECT_EQ(c.m_nState, COrv7MissionControl::kUndecided);  // no time over without a phase in play
}

struct FlagChange {
  uint32_t uName;
  int32_t nIndex, nOld, nNew;
  bool operator==(const FlagChange&) const = default;
};
std::vector<FlagChange> g_flagChanges;

// Each change of a flag's value reaches the hook once, with its index and both values; a new
// flag changes from 0, and a value set again is no change.
TEST_F(FlightMissionControlTest, FlagValueChangesReachTheHook) {
  g_flagChanges.clear();
  COrv7FlightMissionControl::SetFlagChangeHook(
      [](NameHash u, int32_t i, int32_t a, int32_t b) { g_flagChanges.push_back({u, i, a, b}); });
  MissionFlagListFake list;
  list.Add(21);
  list.Add(22);
  COrv7FlightMissionControl c;
  c.SetFlagList(list.Build());
  c.m_missionFlag.Build(&list.list, 1);
  c.m_missionFlag.Reset();
  c.SetMissionFlag(21, 0);
  c.SetMissionFlag(22, 5);
  c.SetMissionFlag(21, 3);
  c.SetMissionFlag(21, 3);
  c.SetMissionFlag(22, -1);
  COrv7FlightMissionControl::SetFlagChangeHook(nullptr);
  c.SetMissionFlag(21, 4);
  EXPECT_EQ(g_flagChanges, (std::vector<FlagChange>{{22, 1, 0, 5}, {21, 0, 0, 3}, {22, 1, 5, -1}}));
}

}  // namespace

namespace {

// The control over the phases and flags, with flag 2 (name 2) at a value, entered.
struct BranchRun {
  Phases phases;
  MissionFlagListFake flags;
  COrv7FlightMissionControl c;
  void Enter(int32_t nFlagValue) {
    flags.Add(1).Add(2);
    c.SetPhaseList(phases.Build());
    c.SetFlagList(flags.Build());
    c.Start();
    c.SetMissionFlag(2, nFlagValue);
    c.BeginPhase();
  }
};

}  // namespace

TEST_F(FlightMissionControlTest, BranchComparisonsAndLoopsEndTheWalk) {
  // Flag 1 (index 1) against the value 5: comparison 0 equal, 1 value >= flag, 2 flag >= value;
  // any other code moves on by one. True jumps to phase 2.
  struct Case {
    uint8_t uCompare;
    int32_t nFlag;
    int32_t nPhase;
  } cases[] = {{0, 5, 2}, {0, 4, 1}, {1, 4, 2}, {1, 6, 1}, {2, 6, 2}, {2, 4, 1}, {3, 5, 1}};
  for (const Case& k : cases) {
    BranchRun run;
    run.phases.AddBranch(1, 5, k.uCompare, 2);
    run.phases.AddFlight(1000.0f, 1000.0f, 600.0f);
    run.phases.AddFlight(2000.0f, 2000.0f, 600.0f);
    run.Enter(k.nFlag);
    EXPECT_EQ(run.c.GetPhase(), k.nPhase) << int(k.uCompare) << " " << k.nFlag;
  }
  {
    // A branch back to itself stops there the second time it is met.
    BranchRun run;
    run.phases.AddBranch(1, 5, 0, 0);
    run.phases.AddFlight(1000.0f, 1000.0f, 600.0f);
    run.Enter(5);
    EXPECT_EQ(run.c.GetPhase(), 0);
    EXPECT_FALSE(run.c.m_uPhaseFlags & COrv7MissionControl::kPlayPhase);
  }
  {
    // Two branches sending the walk to each other over a free-mission cut stop at the first one
    // met twice.
    COrv7PlayMode::SetPlayKind(2);
    BranchRun run;
    run.phases.AddBranch(1, 5, 0, 2);
    run.phases.AddCut(3);
    run.phases.AddBranch(1, 5, 0, 1);
    run.phases.AddFlight(1000.0f, 1000.0f, 600.0f);
    run.Enter(5);
    EXPECT_EQ(run.c.GetPhase(), 2);
    EXPECT_FALSE(run.c.IsAllPhasesDone());
    COrv7PlayMode::SetPlayKind(1);
  }
  {
    // A target past the list ends the walk at the count: the mission is finished.
    BranchRun run;
    run.phases.AddBranch(1, 5, 0, 200);
    run.phases.AddFlight(1000.0f, 1000.0f, 600.0f);
    const int32_t nBefore = pEvents->GetRaiseCount(Events::kAllPhasesDone);
    run.Enter(5);
    EXPECT_EQ(run.c.GetPhase(), 2);
    EXPECT_TRUE(run.c.IsAllPhasesDone());
    EXPECT_EQ(pEvents->GetRaiseCount(Events::kAllPhasesDone), nBefore + 1);
  }
}

TEST_F(FlightMissionControlTest, ASkippedCutPhaseRunsItsStateEventsAndAFadeIn) {
  COrv7MissionEventServices services;
  COrv7MissionEventServices::SetInstance(&services);
  // {mission rules, online, play kind, difficulty, waits}
  struct Case {
    bool bRules, bOnline;
    int32_t nPlayKind, nDifficulty;
    bool bWaits;
  } cases[] = {{true, false, 1, 1, true}, {true, false, 2, 1, false}, {true, false, 1, 4, false}, {false, true, 1, 1, false}};
  for (const Case& k : cases) {
    COrv7PlayMode::Set(k.bRules, true, k.bOnline);
    COrv7PlayMode::SetPlayKind(k.nPlayKind);
    COrv7PlayRecord::SetDifficulty(k.nDifficulty);
    Events* pHub = Events::Create();
    Phases phases;
    phases.AddCut(9);
    phases.AddFlight(1000.0f, 1000.0f, 600.0f);
    COrv7FlightMissionControl c;
    Begin(c, &phases);
    EXPECT_EQ((c.m_uPhaseFlags & COrv7MissionControl::kDdFollows) != 0, k.bWaits);
    EXPECT_EQ(c.GetPhase(), k.bWaits ? 0 : 1);
    EXPECT_EQ(pHub->m_state.GetCount(6), k.bWaits ? 0 : 1);
    EXPECT_EQ(pHub->m_state.GetCount(7), k.bWaits ? 0 : 1);
    EXPECT_EQ(pHub->m_state.m_nLast, k.bWaits ? -1 : 7);
  }
  COrv7PlayMode::Setup();
  COrv7PlayRecord::SetDifficulty(1);
  COrv7MissionEventServices::SetInstance(nullptr);
  pEvents = Events::Create();
}

TEST_F(FlightMissionControlTest, CheckpointsHoldThePhaseAndARestoredIndexStaysInTheList) {
  Phases phases;
  phases.AddFlight(1000.0f, 1000.0f, 600.0f, 0x8 | 0x100);
  phases.AddFlight(1000.0f, 1000.0f, 600.0f);
  COrv7FlightMissionControl c;
  Begin(c, &phases);
  c.NextPhase();
  ASSERT_EQ(c.GetPhase(), 1);
  ASSERT_EQ(c.m_nObjective, 1);
  ORV::SuspensionEntryBlock block{};
  c.SaveCheckpoint(&block);
  EXPECT_EQ(block.auHead[2], 1u);
  c.Reset();
  c.RestoreCheckpoint(&block);
  EXPECT_EQ(c.GetPhase(), 1);
  EXPECT_EQ(c.m_nObjective, 0);
  c.BeginPhase();
  EXPECT_EQ(c.m_nObjective, 1);  // the saved flight phase is entered again with its number
  for (uint32_t uSaved : {2u, 200u, 0xFFFFFFFFu}) {
    block.auHead[2] = uSaved;
    c.RestoreCheckpoint(&block);
    EXPECT_EQ(c.GetPhase(), uSaved == 0xFFFFFFFFu ? 0 : 2) << uSaved;
  }
  EXPECT_TRUE(c.IsAllPhasesDone() || c.GetPhase() == 0);
}

// Three flight phases; flag 100 mission-wide (group 0), 110 and 111 objective 0's (group 1), 120
// and 121 objective 1's (group 2), which objective 2 keeps. A checkpoint saved at each objective
// comes back, into the group it was saved from, in a fresh control (a suspended campaign mission
// resumed after a restart) and in the same control (a retry from the checkpoint); no other flag
// changes and the saved phase is entered again with its objective number.
TEST_F(FlightMissionControlTest, CheckpointFlagsComeBackIntoTheirSavedGroup) {
  const uint32_t kFlags[] = {100, 110, 111, 120, 121};
  struct Case {
    int32_t nObjective, nKind;
  } const cases[] = {{0, 3}, {1, 3}, {2, 3}, {0, 2}, {1, 2}, {2, 2}};
  COrv7Property& property = COrv7Property::GetInstance();
  const int32_t nMode = property.m_nSequenceMode;
  property.m_nSequenceMode = 1;
  COrv7SuspensionManager& store = COrv7SuspensionManager::GetInstance();
  for (const Case& t : cases) {
    SCOPED_TRACE(testing::Message() << "objective " << t.nObjective << " kind " << t.nKind);
    Phases phases;
    for (int i = 0; i < 3; ++i) phases.AddFlight(1000.0f, 1000.0f, 600.0f);
    MissionFlagListFake list;
    list.Add(100, 0).Add(110, 1).Add(111, 1).Add(120, 2).Add(121, 2);
    COrv7MissionManager manager;
    COrv7FlightMissionControl live;
    g_pMissionManager = &manager;
    manager.m_state.m_pMissionControl = &live;
    manager.m_bStarted = true;
    store.PrepareStart(0);
    live.SetPhaseList(phases.Build());
    live.SetFlagList(list.Build(), 3);
    live.Start();
    live.BeginPhase();
    for (int32_t n = 0; n < t.nObjective; ++n) {
      // Play sets the flags it sees; the next objective's start saves.
      live.m_missionFlag.SetValueByHash(100, 50 + n);
      live.m_missionFlag.SetValueByHash(n == 0 ? 110 : 120, 7 + n);
      live.NextPhase();
    }
    ASSERT_EQ(live.m_nObjective, t.nObjective);
    // The objective's own flags, then the checkpoint as its start takes it.
    live.m_missionFlag.SetValueByHash(t.nObjective == 0 ? 111 : 121, 30 + t.nObjective);
    store.Save(0);
    int32_t anSaved[5];
    const COrv7MissionFlag::Group* pSaved = live.m_missionFlag.GetCurrentGroup();
    ASSERT_NE(pSaved, nullptr);
    for (int32_t i = 0; i < 5; ++i) {
      const bool bInGroup = i >= pSaved->nFirst && i < pSaved->nFirst + pSaved->nCount;
      anSaved[i] = bInGroup ? live.m_missionFlag.GetValueByIndex(i) : 0;
    }
    // Play goes on and changes every flag before the checkpoint is taken up.
    for (int32_t i = 0; i < 5; ++i) live.m_missionFlag.ApplyOperation(i, 99, 0);

    COrv7FlightMissionControl fresh;
    COrv7FlightMissionControl& c = t.nKind == 3 ? fresh : live;
    if (t.nKind == 3) {
      // A new process: the campaign save hands the record back, the continue asks for it.
      const ORV::SuspensionRecord saved = store.GetCommittedRecord();
      store.Clear();
      store.PrepareStart(0);
      ASSERT_TRUE(store.LoadFromSave(&saved, sizeof(saved)));
      fresh.SetPhaseList(phases.Build());
      fresh.SetFlagList(list.Build(), 3);
      fresh.Start();
      manager.m_state.m_pMissionControl = &fresh;
      store.RequestResume();
    }
    store.PrepareStart(t.nKind);
    manager.Start(t.nKind);
    for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(c.m_missionFlag.GetValueByIndex(i), anSaved[i]) << "flag " << kFlags[i];
    EXPECT_EQ(c.m_missionFlag.GetCurrentGroup(), c.m_missionFlag.GroupOfObjective(t.nObjective));
    EXPECT_EQ(static_cast<int32_t>(store.GetWorkingRecord().entryBlock.auHead[1]), t.nObjective)
        << "the save after the restore keeps the checkpoint's objective";
    // A second take-up before the phase begins again gives the same.
    c.RestoreCheckpoint(&store.GetWorkingRecord().entryBlock);
    for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(c.m_missionFlag.GetValueByIndex(i), anSaved[i]) << "flag " << kFlags[i];
    c.BeginPhase();
    EXPECT_EQ(c.m_nObjective, t.nObjective);
    EXPECT_EQ(c.GetPhase(), t.nObjective);
    for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(c.m_missionFlag.GetValueByIndex(i), anSaved[i]) << "flag " << kFlags[i];
    store.Clear();
    store.PrepareStart(0);
    manager.m_state.m_pMissionControl = nullptr;
    g_pMissionManager = nullptr;
  }
  property.m_nSequenceMode = nMode;
}

// The tutorial's helicopter avoiding and snap counts are in the checkpoint: a retry from it (kind
// 2) and a suspended campaign mission resumed in a fresh control from the campaign save (kind 3)
// count on from the saved values; a first start counts from 0.
TEST_F(FlightMissionControlTest, TheTutorialsHelicopterCountsComeBackWithTheCheckpoint) {
  COrv7Property& property = COrv7Property::GetInstance();
  const int32_t nMode = property.m_nSequenceMode;
  property.m_nSequenceMode = 1;
  COrv7SuspensionManager& store = COrv7SuspensionManager::GetInstance();
  for (const int32_t nKind : {2, 3, 0}) {
    SCOPED_TRACE(nKind);
    Phases phases;
    phases.AddFlight(1000.0f, 1000.0f, 600.0f);
    COrv7MissionManager manager;
    COrv7FlightMissionControl live;
    g_pMissionManager = &manager;
    manager.m_state.m_pMissionControl = &live;
    manager.m_bStarted = true;
    store.PrepareStart(0);
    live.SetPhaseList(phases.Build());
    live.Start();
    live.BeginPhase();
    live.m_tutorial.nHeliAvoidingCount = 3;
    live.m_tutorial.nHeliSnapCount = 5;
    store.Save(0);
    EXPECT_EQ(store.GetWorkingRecord().auTail[0], 3u);
    EXPECT_EQ(store.GetWorkingRecord().auTail[1], 5u);
    live.m_tutorial.nHeliAvoidingCount = live.m_tutorial.nHeliSnapCount = 9;
    COrv7FlightMissionControl fresh;
    COrv7FlightMissionControl& c = nKind == 3 ? fresh : live;
    if (nKind == 3) {
      const ORV::SuspensionRecord saved = store.GetCommittedRecord();
      store.Clear();
      store.PrepareStart(0);
      ASSERT_TRUE(store.LoadFromSave(&saved, sizeof(saved)));
      fresh.SetPhaseList(phases.Build());
      fresh.Start();
      manager.m_state.m_pMissionControl = &fresh;
      store.RequestResume();
    }
    if (nKind == 0) c.m_tutorial.Reset();
    store.PrepareStart(nKind);
    manager.Start(nKind);
    EXPECT_EQ(c.m_tutorial.nHeliAvoidingCount, nKind == 0 ? 0 : 3);
    EXPECT_EQ(c.m_tutorial.nHeliSnapCount, nKind == 0 ? 0 : 5);
    store.Clear();
    store.PrepareStart(0);
    manager.m_state.m_pMissionControl = nullptr;
    g_pMissionManager = nullptr;
  }
  property.m_nSequenceMode = nMode;
}

// A stored objective number past the phase list, below -1 or at the top of the int range is
// clamped at restore: the phase begun next has an objective of the list, and its start's script
// handler name and the phase after it count on without overflow.
TEST_F(FlightMissionControlTest, RestoredObjectiveNumbersStayInThePhaseList) {
  Phases phases;
  for (int i = 0; i < 3; ++i) phases.AddFlight(1000.0f, 1000.0f, 600.0f);
  COrv7FlightMissionControl c;
  Begin(c, &phases);
  struct Case {
    int32_t nSaved, nPhase, nBegun;
  } const cases[] = {{1, 1, 1}, {2, 2, 2}, {3, 2, 2}, {200, 2, 2}, {INT32_MAX, 2, 2},
                     {-1, 0, 0}, {-2, 0, 0}, {INT32_MIN, 0, 0}};
  for (const Case& t : cases) {
    SCOPED_TRACE(t.nSaved);
    ORV::SuspensionEntryBlock block{};
    block.auHead[1] = static_cast<uint32_t>(t.nSaved);
    block.auHead[2] = static_cast<uint32_t>(t.nPhase);
    c.Reset();
    c.RestoreCheckpoint(&block);
    EXPECT_GE(c.m_nObjective, -1);
    EXPECT_LE(c.m_nObjective, 1);
    c.BeginPhase();
    EXPECT_EQ(c.m_nObjective, t.nBegun);
    c.NextPhase();
    EXPECT_LE(c.m_nObjective, 3);
  }
}

TEST_F(FlightMissionControlTest, AreaRectanglesAndTheBox) {
  Phases phases;
  phases.AddFlight(1000.0f, 500.0f, 600.0f);
  COrv7FlightMissionControl c;
  Begin(c, &phases);
  // Edges count as inside.
  EXPECT_TRUE(c.IsInsideArea(1000.0f, -500.0f));
  EXPECT_FALSE(c.IsInsideArea(1000.5f, 0.0f));
  EXPECT_EQ(c.GetAreaRect(-1), nullptr);
  EXPECT_EQ(c.GetAreaRect(0), nullptr);
  // A rectangle overrides the box; pi/2 swaps width and depth.
  ASSERT_TRUE(c.AddAreaRect({5000.0f, 0.0f, 400.0f, 100.0f, 1.5707964f}));
  EXPECT_FALSE(c.IsInsideArea(0.0f, 0.0f));
  EXPECT_TRUE(c.IsInsideArea(5000.0f, 199.0f));
  EXPECT_FALSE(c.IsInsideArea(5199.0f, 0.0f));
  EXPECT_TRUE(c.IsInsideArea(5050.0f, 0.0f));  // half the depth
  EXPECT_EQ(c.GetAreaRect(1), nullptr);
  EXPECT_FALSE(c.AddAreaRect({0.0f, 0.0f, std::nanf(""), 1.0f, 0.0f}));
  for (int i = 1; i < 10; ++i) c.AddAreaRect({0.0f, 0.0f, 1.0f, 1.0f, 0.0f});
  EXPECT_EQ(c.GetAreaRectCount(), 8);
  EXPECT_NE(c.GetAreaRect(7), nullptr);
  EXPECT_EQ(c.GetAreaRect(8), nullptr);
}

TEST_F(FlightMissionControlTest, AClearStartsTheClearDirectorWithTheRecordsFlags) {
  struct Case {
    uint32_t uRecord;
    uint32_t uClear;
  } cases[] = {{0x8 | 0x20, 0x1 | 0x4}, {0x8 | 0x20 | 0x1 | 0x40, 0x2}, {0x8 | 0x10 | 0x1, 0x0}, {0x8 | 0x1 | 0x100, 0x1 | 0x8}};
  for (const Case& k : cases) {
    Phases phases;
    phases.AddFlight(1000.0f, 1000.0f, 600.0f, k.uRecord);
    std::memcpy(&phases.phases[0].record[24], "\0\0\x40\x40", 4);  // clear delay 3.0
    COrv7FlightMissionControl c;
    Begin(c, &phases);
    c.ClearMission(0.5f, 2);
    EXPECT_EQ(c.m_clearDirector.m_uFlags, k.uClear) << std::hex << k.uRecord;
    EXPECT_NE(c.m_clearDirector.m_nStep, COrv7MissionClearDirector::kIdle);
    EXPECT_FLOAT_EQ(c.GetTimer(2).fValue, 600.5f);  // the countdown gained the shift
    EXPECT_FALSE(c.GetTimer(2).IsRunning());
  }
}

namespace {

// The mission's first DD belongs to phase 0.
struct PhaseZeroDd : COrv7MissionProgress::DdSource {
  int32_t GetMissionId() override { return 1; }
  int32_t GetDdCount(int32_t) override { return 1; }
  uint32_t GetDdCinemaId(int32_t, int32_t) override { return 77; }
  bool FindCinemaPhase(uint32_t, int32_t* pnPhase) override {
    *pnPhase = 0;
    return true;
  }
};

}  // namespace

TEST_F(FlightMissionControlTest, ASkipGoesToTheFirstFlightPhaseAfterACut) {
  PhaseZeroDd dd;
  COrv7MissionProgress::SetSource(&dd);
  {
    Phases phases;
    phases.AddFlight(1000.0f, 1000.0f, 600.0f);
    phases.AddCut(1);
    phases.AddCut(2);
    phases.AddFlight(2000.0f, 2000.0f, 600.0f);
    COrv7FlightMissionControl c;
    c.SetPhaseList(phases.Build());
    c.Start();
    c.RequestSkip();
    c.BeginPhase();
    EXPECT_EQ(c.GetPhase(), 3);
    EXPECT_EQ(c.m_uControlFlags & COrv7MissionControl::kSkipRequested, 0u);
    EXPECT_FALSE(c.GetTimer(5).IsRunning()) << "no scene-change guard when the first DD is phase 0's";
  }
  {
    // With no flight phase after a cut the skip ends at the count: the mission is finished.
    Phases phases;
    phases.AddFlight(1000.0f, 1000.0f, 600.0f);
    phases.AddCut(1);
    COrv7FlightMissionControl c;
    c.SetPhaseList(phases.Build());
    c.Start();
    c.RequestSkip();
    const int32_t nDone = pEvents->GetRaiseCount(Events::kAllPhasesDone);
    c.BeginPhase();
    EXPECT_TRUE(c.IsAllPhasesDone());
    EXPECT_EQ(pEvents->GetRaiseCount(Events::kAllPhasesDone), nDone + 1);
  }
  COrv7MissionProgress::SetSource(nullptr);
}

TEST_F(FlightMissionControlTest, TheHeadersCompletionFlagIsSeenOnce) {
  Phases phases;
  phases.AddFlight(100000.0f, 100000.0f, 600.0f);
  MissionFlagListFake flags;
  flags.Add(5).Add(6);
  std::vector<uint8_t> header(542, 0);
  const uint16_t uFlag = 1;
  const int16_t nValue = 3;
  std::memcpy(&header[536], &uFlag, 2);
  std::memcpy(&header[538], &nValue, 2);
  COrv7FlightMissionControl c;
  c.SetPhaseList(phases.Build());
  c.SetFlagList(flags.Build());
  c.SetHeader(header.data());
  c.Start();
  c.BeginPhase();
  c.SetMissionFlag(6, 3);
  c.Update(1.0f / 60.0f);
  EXPECT_EQ(c.m_uControlFlags & COrv7MissionControl::kCompletionSeen, 0u) << "not enabled";
  header[541] = 1;
  c.Update(1.0f / 60.0f);
  EXPECT_NE(c.m_uControlFlags & COrv7MissionControl::kCompletionSeen, 0u);
}

TEST_F(FlightMissionControlTest, TheGameOverMessageIsTheDestroyedPlayersFailureKind) {
  COrv7FlightMissionControl c;
  struct Case {
    bool bPlayer;
    uint32_t uLife;
    int32_t nMessage;
  } cases[] = {{false, 0x40, 0}, {true, 0, 0}, {true, 0x40, 5}, {true, 0x20, 4}, {true, 0x40 | 0x100000, 2},
               {true, 0x1, 1}};
  for (const Case& k : cases) {
    world.bPlayer = k.bPlayer;
    world.player.uLifeFlags = k.uLife;
    EXPECT_EQ(c.GetGameOverMessage(), k.nMessage) << std::hex << k.uLife;
  }
}
