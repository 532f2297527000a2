// The AI aircraft's pilot: reset, the state machine's switching, state selection, steering,
// threats and countermeasures, and the frame step with its motion sources and damage model.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../object/MissionPlayType.h"
#include "../object/ActorGroupSlot.h"
#include "../unit/OrderData.h"
#include "engine/model/Actor.h"
#include "engine/model/ActorModel.h"
#include "game/object/core/NpcFlightSpec.h"
#include "game/ai/ObjAircraftNpc2.h"
#include "game/object/core/NpcAiData.h"
#include "game/flight/FlightEngineNpc.h"
#include "game/flight/ObjDfmNpc.h"
#include "game/object/UnitAircraftMaker.h"
#include "game/mission/FlightMissionControl.h"
#include "game/mission/MissionFlag.h"
#include "game/mission/PlayMode.h"
#include "game/object/core/ObjComponents.h"
#include "game/object/core/ObjEffectBridge.h"
#include "game/object/core/ObjManager.h"
#include "game/unit/UnitManager.h"

using namespace ORV;

namespace {

// One frame at 60 Hz. Loops that cover seconds run 60 frames for each of them.
constexpr float kAircraftNpcPilotDt = 1.0f / 60.0f;
constexpr float kAircraftNpcPilotDeg = 0.017453292f;

// Gives each test a freshly reset pilot at a height of 2000 m, with an object manager of its own
// as the current one. Play mode, pilot tuning, current manager, mission control and play type are
// global, so what a test changes there lasts until SetUp or TearDown puts it back.
class PilotTest : public ::testing::Test {
protected:
  void SetUp() override {
    InstallFlightObjClasses();
    COrv7PlayMode::Set(true, true, false);
    SetCurrentObjManager(manager.get());
    // Tests write to this global record, for instance the MoveWithObj scales, so the defaults are
    // restored before each one.
    NpcPilotTuning() = SNpcPilotTuning();
    npc = std::make_unique<COrv7ObjAircraftNpc2>();
    npc->Setup();
    npc->Reset();
    // The position goes into the next pose only. UpdateTransform(true) commits it to the current
    // pose, which GetPosition and the distance checks work from.
    npc->SetNextPosition({0.0f, 2000.0f, 0.0f, 1.0f});
    npc->UpdateTransform(true);
  }
  void TearDown() override {
    // The pilot goes while the manager is still the current one, so whatever its destruction asks
    // of that global still finds an object behind it.
    npc.reset();
    manager->Clear(false);
    SetCurrentObjManager(nullptr);
    COrv7FlightMissionControl::SetCurrent(nullptr);
    objtest::EndPlayType();
  }
  COrv7FlightEngineNpc& Engine() { return *npc->m_pFlightEngine; }
  // Points the engine and the aircraft along the rows at the position.
  void Place(const zylib::Matrix34& rows, const zylib::Vector4& at) {
    npc->SetNextPosition(at);
    npc->SetNextMatrix(rows);
    npc->UpdateTransform(true);
  }

  // Declared before npc: members are destroyed in reverse order, so the manager outlives the pilot
  // even if TearDown has not released it.
  std::unique_ptr<COrv7ObjManager> manager = std::make_unique<COrv7ObjManager>();
  std::unique_ptr<COrv7ObjAircraftNpc2> npc;
};

// ---- reset

TEST_F(PilotTest, AResetWithoutAPerformanceRecordHoldsTheFallbackCruiseAndItsStartValues) {
  // An actor with just these mesh groups takes the place of a loaded model. Groups 279 and 253 are
  // then set to the opposite of what is expected, and the counter and behaviour bits get odd
  // values, so the checks pass only if Reset really writes them.
  objtest::ActorGroupSlot model({279, 128, 131, 253, 276, 300, 32});
  npc->m_model.m_pActor = &model.Actor();
  model.Actor().SetMeshGroupState(279, 1, -1);
  model.Actor().SetMeshGroupState(253, 0, -1);
  npc->m_nEvasionCounter = 5;
  npc->m_uBehaviour = 0xFFFFu;
  npc->Reset();
  EXPECT_EQ(npc->m_pFlightEngine->m_pSpec, nullptr);
  // 600 km/h times 0.2777778 is 166.66667 m/s, the speed used when the engine has no performance
  // record.
  EXPECT_FLOAT_EQ(npc->GetMoveSpeed(), 166.66667f);
  EXPECT_EQ(npc->m_nEvasionCounter, 2147483646);
  EXPECT_EQ(model.Group(279), 0);
  EXPECT_EQ(model.Group(128), 0);
  EXPECT_EQ(model.Group(131), 0);
  EXPECT_EQ(model.Group(253), 1);
  EXPECT_EQ(model.Group(300), 1);
  EXPECT_EQ(npc->m_nModeValue, 3);
  EXPECT_EQ(npc->m_uBehaviour, 0u);  // no type-18 attach point: no vapour part
  EXPECT_EQ(npc->m_nAoaPoseOn, 1);
  // The distance is kept squared, as the threat at 100 m that is stored as 10000 in a later test
  // shows. 1.0e12 is therefore 1000 km, and nothing counts as near after a reset.
  EXPECT_FLOAT_EQ(npc->m_afNearestThreat[0], 1.0e12f);
  // Index 2 holds the smoothing rate in radians per second: pi/4, or 45 degrees, for the bank and
  // pi, or 180 degrees, for the pitch. In m_afBank index 0 is the target and index 1 the smoothed
  // value.
  EXPECT_FLOAT_EQ(npc->m_afBank[2], 0.7853982f);
  EXPECT_FLOAT_EQ(npc->m_afPitch[2], 3.1415927f);
  for (int32_t i = 0; i < COrv7ObjAircraftNpc2::kActionTimers; ++i) {
    EXPECT_TRUE(npc->m_aActionTimers[i].IsRunning());
    EXPECT_TRUE(npc->m_aActionTimers[i].IsCountingUp());
  }
  EXPECT_EQ(npc->GetMainState(), nullptr);
  EXPECT_EQ(npc->GetKind(), 8);
  EXPECT_EQ(npc->GetCategory(), 4);
  // The actor belongs to this test's stack, while npc lives on until TearDown, so the borrowed
  // pointer is dropped here. Other tests that attach a local actor or data record do the same.
  npc->m_model.m_pActor = nullptr;
}

// ---- state machine

std::vector<std::string> g_calls;

// A state that appends "name.event" to g_calls for each Enter and Exit, so one list shows the
// order of events across all levels. The list is global and keeps growing, which is why tests
// clear it right before the switch they measure.
template <class Base>
class Recorder : public Base {
public:
  explicit Recorder(const char* pszName) : m_name(pszName) {}
  void Enter() override { g_calls.push_back(m_name + ".Enter"); }
  void Exit() override {
    g_calls.push_back(m_name + ".Exit");
    // Runs after the Exit entry has been added, so the events of a switch made inside Exit follow
    // it in the list.
    if (m_pfnOnExit) m_pfnOnExit();
  }
  void GetName(char* p) const override { std::strcpy(p, m_name.c_str()); }
  std::string m_name;
  void (*m_pfnOnExit)() = nullptr;
};
// Adds OnChildEnd for the two levels that can have a child. The command state is the lowest level
// and uses Recorder alone.
template <class Base>
class ParentRecorder : public Recorder<Base> {
public:
  using Recorder<Base>::Recorder;
  void OnChildEnd() override { g_calls.push_back(this->m_name + ".OnChildEnd"); }
};

using MainRec = ParentRecorder<IOrv7AircraftNpcState>;
using SubRec = ParentRecorder<IOrv7AircraftNpcSubState>;
using CmdRec = Recorder<IOrv7AircraftNpcCommandState>;

TEST_F(PilotTest, AFullSwitchEndsTheOldLevelsInOrderAndEntersTheNewMainStateOnce) {
  MainRec a("A"), b("B");
  SubRec s("S");
  CmdRec c("C");
  npc->ChangeState(&a);
  npc->ChangeSubState(&s);
  npc->ChangeCommandState(&c);
  g_calls.clear();
  npc->ChangeState(&b);
  // The end of S is reported to B, not A, because B is already installed as the main state when
  // the sub-state is ended. C exits without a report, since its parent S is gone by then, and B
  // enters last, when no old level is left.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"A.Exit", "S.Exit", "B.OnChildEnd", "C.Exit", "B.Enter"}));
  EXPECT_EQ(npc->GetSubState(), nullptr);
  EXPECT_EQ(npc->GetCommandState(), nullptr);
  // The current main state again: nothing, even with children running.
  npc->ChangeSubState(&s);
  g_calls.clear();
  npc->ChangeState(&b);
  EXPECT_TRUE(g_calls.empty());
  // Null while null still ends the sub-state.
  npc->ChangeState(nullptr);
  npc->ChangeSubState(&s);
  g_calls.clear();
  npc->ChangeState(nullptr);
  // There is no main state that could be told, so the exit is the only event.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"S.Exit"}));
}

// Each level reports its end to the level above: C to S, and S to A. Force does two separate
// things: it restarts a state that is already current, and it leaves the report out when a level
// is cleared.
TEST_F(PilotTest, SubAndCommandSwitchesFollowForceAndNotifyTheParent) {
  MainRec a("A");
  SubRec s("S");
  CmdRec c("C");
  npc->ChangeState(&a);
  npc->ChangeSubState(&s);
  g_calls.clear();
  npc->ChangeSubState(&s);  // current, no force: nothing
  EXPECT_TRUE(g_calls.empty());
  npc->ChangeSubState(&s, true);  // force restarts it
  EXPECT_EQ(g_calls, (std::vector<std::string>{"S.Exit", "S.Enter"}));
  npc->ChangeCommandState(&c);
  g_calls.clear();
  npc->ChangeCommandState(&c);
  EXPECT_TRUE(g_calls.empty());
  npc->ChangeCommandState(nullptr);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"C.Exit", "S.OnChildEnd"}));
  g_calls.clear();
  npc->ChangeSubState(nullptr, true);  // forced clear: the parent is not told
  EXPECT_EQ(g_calls, (std::vector<std::string>{"S.Exit"}));
  npc->ChangeSubState(&s);
  g_calls.clear();
  npc->ChangeSubState(nullptr);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"S.Exit", "A.OnChildEnd"}));
}

// The exit hook is a plain function pointer, which only a lambda without captures converts to, so
// the lambda reaches the pilot and the detour state through these two globals.
COrv7ObjAircraftNpc2* g_pSwitcher = nullptr;
MainRec* g_pDetour = nullptr;

TEST_F(PilotTest, ASwitchInsideExitLosesAndDoublesNoEnter) {
  MainRec a("A"), b("B"), d("D");
  npc->ChangeState(&a);
  g_pSwitcher = npc.get();
  g_pDetour = &d;
  // While the outer call is switching from A to B, A's Exit asks for D. The inner request has to
  // win and D has to be the only state entered. If the outer call simply went on, there would be a
  // second Enter entry or B would end up as the main state.
  a.m_pfnOnExit = [] { g_pSwitcher->ChangeState(g_pDetour); };
  g_calls.clear();
  npc->ChangeState(&b);
  int32_t nEnters = 0;
  for (const std::string& s : g_calls) nEnters += s.find(".Enter") != std::string::npos ? 1 : 0;
  EXPECT_EQ(nEnters, 1);
  EXPECT_EQ(npc->GetMainState(), &d);
  EXPECT_EQ(g_calls.back(), "D.Enter");
  a.m_pfnOnExit = nullptr;
}

// The name GetName copies (the buffer filled with 'x' first), and the owner check.
template <class T>
std::string NameOf(const T& state) {
  char buffer[kNpcStateNameSize];
  // A GetName that copied no terminating zero would leave x characters behind the name and fail
  // the comparison.
  std::memset(buffer, 'x', sizeof(buffer));
  state.GetName(buffer);
  return std::string(buffer);
}

TEST_F(PilotTest, EveryStateNamesItself) {
  // Each state is a member of the pilot and acts on it through its owner, so the owner has to be
  // this very pilot and not null.
  const auto Check = [this](const auto& state, const char* pszName) {
    EXPECT_EQ(NameOf(state), pszName);
    EXPECT_EQ(state.GetOwner(), npc.get());
  };
  Check(npc->m_stateNone, "None");
  Check(npc->m_stateAvoidLowest, "AvoidLowest");
  Check(npc->m_stateAvoidMesh, "AvoidMesh");
  Check(npc->m_stateAvoidHighest, "AvoidHighest");
  Check(npc->m_stateAvoidCenter, "AvoidCenter");
  Check(npc->m_stateAvoidCombatArea, "AvoidCombatArea");
  Check(npc->m_stateAvoidDfm, "AvoidDfm");
  Check(npc->m_stateAvoidNormal, "Avoid");
  Check(npc->m_stateMoveOnPath, "MoveOnPath");
  Check(npc->m_stateMoveOnBezier, "MoveOnBezier");
  Check(npc->m_stateMove, "Move");
  Check(npc->m_stateMoveWithObj, "MoveWithObj");
  Check(npc->m_stateStop, "Stop");
  // The reported name does not always follow the member: this one reports PatrolWithLeader, and
  // m_stateAvoidNormal reports plain Avoid. Code that compares names has to use the reported text.
  Check(npc->m_stateStopWithLeader, "PatrolWithLeader");
  Check(npc->m_stateAttackLevelBomb, "AttackLevelBomb");
  Check(npc->m_stateAttackStrafe, "AttackStrafe");
  Check(npc->m_stateAttackA2G, "AttackA2G");
  Check(npc->m_stateAttackBack, "AttackBack");
  Check(npc->m_stateActFlagCommand, "ActFlagCommand");
  Check(npc->m_stateActCommand, "ActCommand");
  Check(npc->m_stateActDirectPos, "ActDirectPos");
  Check(npc->m_stateCommandSlalom, "Slalom");
  Check(npc->m_stateCommandStraight, "Straight");
  Check(npc->m_stateCommandLevel, "Level");
  Check(npc->m_stateCommandTurn, "Turn");
  Check(npc->m_stateCommandBreak, "Break");
  Check(npc->m_stateCommandBarrel, "Barrel");
  Check(npc->m_stateCommandYaw, "Yaw");
  Check(npc->m_stateCommandRoll, "Roll");
  Check(npc->m_stateCommandPitch, "Pitch");
  Check(npc->m_stateCommandSpecial, "Special");
  // Kind 15 is the last one with a state; 16 lies past the end and gives null.
  EXPECT_EQ(npc->GetCommandStateForKind(15), &npc->m_stateCommandSpecial);
  EXPECT_EQ(npc->GetCommandStateForKind(16), nullptr);
}

// ---- selection

TEST_F(PilotTest, TheTransitionTablePicksTheStateOfTheResults) {
  COrv7ObjAircraftNpc2& a = *npc;
  // Each row sets an order and the results of the avoidance, evasion and attack tests, and names
  // the main state that has to win. Kind 3 stops, alone or with a leader. Kind 2 moves: mode 2
  // follows the path, action 12 the Bezier, and flag bit 16 an object. Avoidance 1 to 5 gives
  // lowest, mesh, centre, highest and combat area, and takes the place of the plain move.
  const struct {
    uint8_t uKind, uAction, uMode;
    uint32_t uFlags;
    int32_t nLeader, nAvoidance, nEvasion, nAttack;
    const void* pExpected;
  } rows[] = {
      {3, 255, 0, 0, 0, 0, 0, 0, &a.m_stateStop},
      {3, 255, 0, 0, 1, 0, 0, 0, &a.m_stateStopWithLeader},
      {2, 0, 1, 0, 0, 0, 0, 0, &a.m_stateMove},
      {2, 0, 2, 0, 0, 0, 0, 0, &a.m_stateMoveOnPath},
      {2, 12, 1, 0, 0, 0, 0, 0, &a.m_stateMoveOnBezier},
      {2, 0, 1, 1u << 16, 0, 0, 0, 0, &a.m_stateMoveWithObj},
      {2, 0, 1, 1u << 16, 0, 0, 0, 1, &a.m_stateAttackBack},  // an air attack wins over MoveWithObj
      {2, 0, 1, 0, 0, 1, 0, 0, &a.m_stateAvoidLowest},
      {2, 0, 1, 0, 0, 2, 0, 0, &a.m_stateAvoidMesh},
      {2, 0, 1, 0, 0, 5, 0, 0, &a.m_stateAvoidCombatArea},
      // Floor, terrain and area ignored in path modes and with evasion 18.
      {2, 0, 2, 0, 0, 1, 0, 0, &a.m_stateMoveOnPath},
      {2, 12, 1, 0, 0, 2, 0, 0, &a.m_stateMoveOnBezier},
      {2, 0, 2, 0, 0, 5, 0, 0, &a.m_stateMoveOnPath},
      {2, 0, 1, 0, 0, 1, 18, 0, &a.m_stateAvoidDfm},
      {2, 0, 1, 0, 0, 2, 18, 0, &a.m_stateAvoidDfm},
      {2, 0, 1, 0, 0, 5, 18, 0, &a.m_stateAvoidDfm},
      {2, 0, 1, 0, 0, 3, 0, 0, &a.m_stateAvoidCenter},
      {2, 0, 1, 0, 0, 4, 0, 0, &a.m_stateAvoidHighest},
      {2, 0, 1, 0, 0, 0, 3, 0, &a.m_stateAvoidNormal},
      {2, 0, 1, 0, 0, 0, 0, 6, &a.m_stateAttackA2G},
      {2, 0, 1, 0, 0, 0, 0, 5, &a.m_stateAttackStrafe},
      {2, 0, 1, 0, 0, 0, 0, 4, &a.m_stateAttackLevelBomb},
      {255, 255, 0, 0, 0, 0, 0, 0, nullptr},
  };
  for (const auto& row : rows) {
    a.ChangeState(nullptr);  // AvoidCombatArea is left only by the higher rules
    a.m_order = NpcOrderSnapshot();
    a.m_order.uKind = row.uKind;
    a.m_order.uAction = row.uAction;
    a.m_order.uMode = row.uMode;
    a.m_order.uFlags = row.uFlags;
    a.m_nLeaderValue = row.nLeader;
    // The order is evaluated first and the three results are written by hand afterwards, so this
    // call cannot replace them. ApplyTransitions then combines both.
    a.SelectMainMode();
    a.m_nAvoidance = row.nAvoidance;
    a.m_nEvasionCode = row.nEvasion;
    a.m_nAttackKind = row.nAttack;
    a.ApplyTransitions(kAircraftNpcPilotDt);
    // The states have different types, so they are compared as plain addresses. That lets one
    // column hold them all, and null for no state.
    EXPECT_EQ(static_cast<const void*>(a.GetMainState()), row.pExpected)
        << int(row.uKind) << "/" << int(row.uAction) << "/" << int(row.uMode) << " avoid " << row.nAvoidance
        << " evade " << row.nEvasion << " attack " << row.nAttack;
  }
  // Nothing changes while ActFlagCommand runs.
  a.ChangeState(&a.m_stateMove);
  a.ChangeSubState(&a.m_stateActFlagCommand);
  // Avoidance 1 leads to AvoidLowest in the table above, so a main state that stays at Move shows
  // that the sub-state blocks the switch.
  a.m_nAvoidance = 1;
  a.ApplyTransitions(kAircraftNpcPilotDt);
  EXPECT_EQ(a.GetMainState(), &a.m_stateMove);
}

TEST_F(PilotTest, TheCeilingPredictsHalfASecondOfClimbAndTheAreaMarginFollowsThePlayType) {
  COrv7ObjAircraftNpc2& a = *npc;
  zylib::Matrix34 climb;
  // A negative turn about x raises the nose. At 200 m/s a forward y of 0.1 climbs 20 m/s, so half
  // a second adds 10 m to the 1000 m. The predicted 1010 m lies between the two ceilings, 1009.9
  // and 1010.1.
  climb.SetRotationX(-std::asin(0.1f));  // forward.y 0.1
  Place(climb, {0.0f, 1000.0f, 0.0f, 1.0f});
  ASSERT_NEAR(Engine().m_pose.m_mtxRotation.row[2].y, 0.1f, 1e-6f);
  Engine().SetSpeed(200.0f);
  a.m_order.nHasUnit = 1;
  a.m_order.fCeiling = 1009.9f;
  EXPECT_TRUE(a.TestCeiling());
  a.m_order.fCeiling = 1010.1f;
  EXPECT_FALSE(a.TestCeiling());
  // Bounds 0..10000: 1500 m from the edge is inside the 2000 m margin, outside the margin 0.
  COrv7FlightMissionControl control;
  // The lower bounds come first, then the upper ones. The aircraft is placed 1500 m inside one
  // upper bound and halfway along the other axis, so a single edge decides the result.
  control.m_afAreaBounds[0] = 0.0f;
  control.m_afAreaBounds[1] = 0.0f;
  control.m_afAreaBounds[2] = 10000.0f;
  control.m_afAreaBounds[3] = 10000.0f;
  COrv7FlightMissionControl::SetCurrent(&control);
  Place(climb, {8500.0f, 1000.0f, 5000.0f, 1.0f});
  EXPECT_TRUE(a.TestCombatArea());
  // Play type 3 sets the margin to 0, so the same position no longer counts as near the edge. Type
  // 1 has the 2000 m margin that also applied before a type was set.
  objtest::SetCurrentPlayType(3);
  EXPECT_FALSE(a.TestCombatArea());
  objtest::SetCurrentPlayType(1);
  EXPECT_TRUE(a.TestCombatArea());
  // A path state turns the test off.
  a.ChangeState(&a.m_stateMoveOnPath);
  EXPECT_FALSE(a.TestCombatArea());
  // The control is a local object, so the global pointer to it is cleared before it goes.
  COrv7FlightMissionControl::SetCurrent(nullptr);
}

TEST_F(PilotTest, TheFloorAndTerrainTestsAreOffUnderDogfightManoeuvres) {
  COrv7ObjAircraftNpc2& a = *npc;
  NpcFlightSpec spec = DefaultNpcFlightSpec();
  a.m_pSpec = &spec;
  a.m_order.nHasUnit = 1;
  a.m_order.fFloor = 3000.0f;  // already below the floor
  zylib::Matrix34 level;
  level.SetIdentity();
  Place(level, {0.0f, 2000.0f, 0.0f, 1.0f});
  EXPECT_TRUE(a.TestFloor());
  // The aircraft is 1000 m below the floor throughout, so only a switch can turn the result false.
  // The manoeuvre flag and the order's ignore flag are tried one at a time, with the first cleared
  // before the second is set.
  a.m_pDfm->m_uFlags |= COrv7ObjAircraftNpc2::kDfmManoeuvres;
  EXPECT_FALSE(a.TestFloor());
  a.m_pDfm->m_uFlags = 0;
  a.m_order.nIgnoreFloor = 1;
  EXPECT_FALSE(a.TestFloor());
  a.m_pSpec = nullptr;
}

// ---- steering

TEST_F(PilotTest, AnAimPointOnTheAircraftCommandsNothing) {
  zylib::CZyLocator target;
  target.m_mtxRotation.SetIdentity();
  // The target lies exactly on the engine's position, so the line to it has no length and no
  // direction to turn to. The call reports that it is on aim and leaves gains, inputs and speed
  // alone. The 7 in fCos is a marker that shows the output is not written either.
  target.m_vPosition = Engine().m_pose.m_vPosition;
  const float fSpeed = Engine().m_speed;
  float fCos = 7.0f;
  EXPECT_TRUE(npc->SteerToLocator(target, 100.0f, &fCos, nullptr, 0.0f, 1.0f, false, false));
  EXPECT_EQ(Engine().m_rollTurnGain, 0.0f);
  EXPECT_EQ(Engine().m_pitchTurnGain, 0.0f);
  EXPECT_EQ(Engine().m_yawTurnGain, 0.0f);
  EXPECT_EQ(Engine().m_pitchInput, 0.0f);
  EXPECT_EQ(Engine().m_throttleInput, 0.0f);
  EXPECT_EQ(Engine().m_speed, fSpeed);
  EXPECT_EQ(fCos, 7.0f);
}

TEST_F(PilotTest, APitchInputComesOnlyWithinFifteenDegreesOfRoll) {
  zylib::Matrix34 level;
  level.SetIdentity();
  Place(level, {0.0f, 2000.0f, 0.0f, 1.0f});
  // A point far out to the side and slightly up: the roll angle is -atan2(x, y).
  const struct {
    float fDegrees;
    bool bPitch;
  } rows[] = {{15.0f, false}, {14.9f, true}, {-14.9f, true}, {-15.0f, false}, {40.0f, false}};
  for (const auto& row : rows) {
    Engine().m_pitchInput = 0.0f;
    // The sign is turned so that the expected roll angle equals fDegrees. For 15 the point lies
    // 259 m towards negative x and 966 m up, and -atan2(x, y) gives +15 degrees again. It is not
    // ahead at all, so the nose cone cannot end the call early.
    const float a = -row.fDegrees * kAircraftNpcPilotDeg;
    const zylib::Vector4 p = {1000.0f * std::sin(a), 2000.0f + 1000.0f * std::cos(a), 0.0f, 1.0f};
    EXPECT_FALSE(npc->TurnTowardPoint(p, 0.8f, true, false));
    EXPECT_NEAR(Engine().m_rollTurnAngle, row.fDegrees * kAircraftNpcPilotDeg, 1e-5f);
    // The limit itself gives no pitch: 14.9 pulls, 15.0 does not, on either side. The roll angle
    // is set in each row, so the aircraft first rolls towards the point and pulls only when nearly
    // lined up.
    EXPECT_EQ(Engine().m_pitchInput != 0.0f, row.bPitch) << row.fDegrees;
  }
  // Within the nose cone nothing is commanded.
  Engine().m_rollTurnGain = 0.0f;
  EXPECT_TRUE(npc->TurnTowardPoint({0.0f, 2000.0f, 1000.0f, 1.0f}, 1.0f, false, false));
  EXPECT_EQ(Engine().m_rollTurnGain, 0.0f);
}

TEST_F(PilotTest, SpeedDifferencesOf27Point7OrMoreAccelerateOrBrakeSmallerOnesStepWithinTheAcceleration) {
  zylib::Matrix34 level;
  level.SetIdentity();
  Place(level, {0.0f, 2000.0f, 0.0f, 1.0f});
  const NpcFlightSpec spec = DefaultNpcFlightSpec();
  Engine().SetSpec(&spec);
  npc->m_fFrameStep = kAircraftNpcPilotDt;
  // The largest speed change that one frame allows in each direction.
  const float fUp = spec.fAcceleration * kAircraftNpcPilotDt, fDown = spec.fDeceleration * kAircraftNpcPilotDt;
  zylib::CZyLocator target;
  target.m_mtxRotation.SetIdentity();
  // Straight ahead, 300 m: within 500 m the blend is 0 and the desired speed the target's.
  target.m_vPosition = {0.0f, 2000.0f, 300.0f, 1.0f};
  // The limit lies at 27.7 m/s: a gap of 27.75 is held and one of 27.65 moves by a full frame
  // step. In the last two rows the gap is only 0.9 of a step, so the speed has to land on the
  // target and not run past it.
  const struct {
    float fCurrent, fTarget;
    bool bHold;
    float eSpeed;  // without a hold
  } rows[] = {{100.0f, 127.75f, true, 0.0f},        {100.0f, 127.65f, false, 100.0f + fUp},
              {150.0f, 122.25f, true, 0.0f},        {150.0f, 122.35f, false, 150.0f - fDown},
              {100.0f, 100.0f + 0.9f * fUp, false, 100.0f + 0.9f * fUp}, {150.0f, 150.0f - 0.9f * fDown, false, 150.0f - 0.9f * fDown}};
  for (const auto& row : rows) {
    Engine().SetSpeed(row.fCurrent);
    // Cleared for each row, so that an input or a cap left by the row before cannot pass for the
    // result of this one.
    Engine().m_throttleInput = Engine().m_brakeInput = 0.0f;
    Engine().m_speedCapOn = 0.0f;
    npc->SteerToLocator(target, row.fTarget, nullptr, nullptr, 0.0f, 0.6f, false, false);
    if (row.bHold) {
      // With a large gap the steering leaves the speed itself alone. It sets throttle or brake to
      // the gain it was given, here 0.6, and a cap at the target's speed, so the engine makes the
      // change over the following frames.
      EXPECT_FLOAT_EQ(Engine().m_speed, row.fCurrent);
      EXPECT_EQ(Engine().m_speedCapOn, 1.0f);
      EXPECT_FLOAT_EQ(Engine().m_speedCap, row.fTarget);
      EXPECT_FLOAT_EQ(row.fTarget > row.fCurrent ? Engine().m_throttleInput : Engine().m_brakeInput, 0.6f);
    } else {
      EXPECT_FLOAT_EQ(Engine().m_speed, row.eSpeed) << row.fCurrent << " " << row.fTarget;
      EXPECT_EQ(Engine().m_throttleInput + Engine().m_brakeInput, 0.0f);
    }
  }
}

TEST_F(PilotTest, ScalesBelowOneKeepTheDesiredSpeedFiniteWithinTheClamp) {
  NpcPilotTuning().fMoveWithObjDeceleration = 0.25f;
  NpcPilotTuning().fMoveWithObjAcceleration = 0.25f;
  npc->ChangeState(&npc->m_stateMoveWithObj);
  NpcFlightSpec spec = DefaultNpcFlightSpec();
  Engine().SetSpec(&spec);
  zylib::Matrix34 level;
  level.SetIdentity();
  Place(level, {0.0f, 2000.0f, 0.0f, 1.0f});
  zylib::CZyLocator target;
  target.m_mtxRotation.SetIdentity();
  // Targets behind, near and farther ahead are combined with speeds below, at and above the range
  // of the target's 100 m/s. A scale of 0.25 must not push the desired speed out of the record's
  // limits or make it infinite or NaN in any of the nine pairs.
  for (float z : {-300.0f, 100.0f, 300.0f}) {
    for (float c : {30.0f, 100.0f, 150.0f}) {
      target.m_vPosition = {0.0f, 2000.0f, z, 1.0f};
      Engine().SetSpeed(c);
      npc->SteerToLocator(target, 100.0f, nullptr, nullptr, 0.0f, 1.0f, false, false);
      // The wanted speed ends up in one of two places: in the cap when the gap is large, otherwise
      // in the speed itself.
      const float v = Engine().m_speedCapOn != 0.0f ? Engine().m_speedCap : Engine().m_speed;
      EXPECT_TRUE(std::isfinite(v));
      // The record's speeds are in km/h; 0.2777778 turns them into m/s.
      EXPECT_GE(v, spec.fMinSpeed * 0.2777778f - 1e-3f);
      EXPECT_LE(v, spec.fMaxSpeed * 0.2777778f + 1e-3f);
      // A cap left on would be read as the result of the next pair.
      Engine().m_speedCapOn = 0.0f;
    }
  }
}

// ---- threats

TEST_F(PilotTest, OfTwoThreatsOnlyTheNearerActsAndTheMissileEvasionStartsOnTheEdge) {
  COrv7ObjAircraftNpc2& a = *npc;
  // Evasion allowed: flight flag bit 1, order action 1.
  COrv7Obj_Flight* pFlight = a.EnsureFlight();
  pFlight->m_uFlags |= 0x2u;
  a.m_order.uKind = 2;
  a.m_order.uAction = 1;
  const zylib::Vector4 at = a.GetPosition();
  SNpcThreat near{{at.x + 100.0f, at.y, at.z, 1.0f}, 8, 0};
  SNpcThreat far{{at.x + 900.0f, at.y, at.z, 1.0f}, 1, 1};
  a.NotifyThreat(near);
  EXPECT_EQ(a.GetSubState(), &a.m_stateActCommand);
  EXPECT_EQ(a.m_nEvasionCode, 4);
  // Cleared by hand, so that a code written by the farther threat would show.
  a.m_nEvasionCode = 0;
  a.NotifyThreat(far);  // farther: changes nothing
  EXPECT_EQ(a.m_nEvasionCode, 0);
  EXPECT_EQ(a.m_anClass1Threat[1], 0);
  EXPECT_EQ(a.m_anMissileThreat[1], 1);
  // Index 1 collects the threats of the running frame and index 0 holds the published ones, which
  // PreUpdate moves over. The value is the square of the nearer threat's 100 m, so 900 m does not
  // replace it.
  EXPECT_FLOAT_EQ(a.m_afNearestThreat[1], 10000.0f);
  // Published: the continuing threat does not start the evasion again.
  a.PreUpdate(kAircraftNpcPilotDt, 0);
  EXPECT_EQ(a.m_anMissileThreat[0], 1);
  a.ChangeSubState(nullptr);
  a.NotifyThreat(near);
  // The missile mark is already published, so this threat is a continuing one. Only the change
  // from no threat to a threat starts the evasion; otherwise the sub-state would be started anew
  // each frame.
  EXPECT_EQ(a.GetSubState(), nullptr);
  EXPECT_EQ(a.m_nEvasionCode, 0);
  // With dogfight patterns every evasion is code 9.
  a.PreUpdate(kAircraftNpcPilotDt, 0);
  a.PreUpdate(kAircraftNpcPilotDt, 0);
  a.m_pDfm->m_uFlags |= COrv7ObjAircraftNpc2::kDfmPatterns;
  a.NotifyThreat(far);
  EXPECT_EQ(a.m_nEvasionCode, 9);
  a.m_pDfm->m_uFlags = 0;
  // Not while avoiding the floor.
  a.ChangeSubState(nullptr);
  a.m_nEvasionCode = 0;
  a.PreUpdate(kAircraftNpcPilotDt, 0);
  a.PreUpdate(kAircraftNpcPilotDt, 0);
  a.ChangeState(&a.m_stateAvoidLowest);
  a.NotifyThreat(near);
  EXPECT_EQ(a.GetSubState(), nullptr);
}

TEST_F(PilotTest, CountermeasuresGoOnlyWithin400MetresAndTheRequestWaitsUntilThen) {
  COrv7ObjAircraftNpc2& a = *npc;
  SNpcAircraftData data;
  data.nCountermeasures = 2;
  // A chance of 100 always gives a request, and the 0 used at the end never does, so the result
  // does not hang on a random number.
  data.uCountermeasureChance = 100;
  data.fCountermeasureInterval = 1.5f;
  a.EnsureFlight()->m_pNpcData = &data;
  // Reset takes the number of countermeasures from the data record, so the record has to be
  // attached before it.
  a.Reset();
  EXPECT_EQ(a.m_nCountermeasures, 2);
  COrv7ObjBase shooter;
  shooter.m_attribute.m_uFlags = 0;
  a.m_attribute.m_uFlags &= ~COrv7Obj_Attribute::kAir;
  a.OnThreatened(nullptr, &a);  // the target must carry bit 0
  EXPECT_EQ(a.m_nCountermeasureRequest, 0);
  a.m_attribute.m_uFlags |= COrv7Obj_Attribute::kAir;
  a.OnThreatened(&shooter, &a);
  EXPECT_EQ(a.m_nCountermeasureRequest, 1);
  // One threat counted, published 401 m away: the request waits.
  const zylib::Vector4 at = a.GetPosition();
  a.NotifyThreat(SNpcThreat{{at.x + 401.0f, at.y, at.z, 1.0f}, 0, 0});
  // UpdateState and PreUpdate come first, so that the threat is counted and its distance published
  // before UpdateCountermeasures looks at it. 401 m is just beyond the limit, and the request is
  // kept for a later frame instead of being dropped.
  a.UpdateState(kAircraftNpcPilotDt);
  a.PreUpdate(kAircraftNpcPilotDt, 0);
  ASSERT_GT(a.GetThreatCount(), 0);
  a.UpdateCountermeasures();
  EXPECT_EQ(a.m_nCountermeasureRequest, 1);
  EXPECT_EQ(a.m_nCountermeasures, 2);
  // 400 m: released and counted; the cooldown starts.
  a.NotifyThreat(SNpcThreat{{at.x + 400.0f, at.y, at.z, 1.0f}, 0, 0});
  a.UpdateState(kAircraftNpcPilotDt);
  a.PreUpdate(kAircraftNpcPilotDt, 0);
  a.UpdateCountermeasures();
  EXPECT_EQ(a.m_nCountermeasureRequest, 0);
  EXPECT_EQ(a.m_nCountermeasures, 1);
  EXPECT_FLOAT_EQ(a.m_fCountermeasureCooldown, 1.5f);
  // A chance of 0 gives no request.
  data.uCountermeasureChance = 0;
  a.OnThreatened(&shooter, &a);
  EXPECT_EQ(a.m_nCountermeasureRequest, 0);
  a.m_pFlight->m_pNpcData = nullptr;
}

TEST_F(PilotTest, HasAttackOrderIsFalseWhileAvoidingTheFloor) {
  COrv7ObjAircraftNpc2& a = *npc;
  a.m_order.uKind = 2;
  a.m_order.uAction = 2;
  EXPECT_TRUE(a.HasAttackOrder());
  // Kind 2 with action 2 is an attack order. The order itself is unchanged here; the avoidance
  // state alone makes the answer false.
  a.ChangeState(&a.m_stateAvoidLowest);
  EXPECT_FALSE(a.HasAttackOrder());
  EXPECT_FALSE(a.GetFormationPoint(nullptr, 0));
  zylib::Vector4 v;
  a.m_nAircraftClass = 3;
  EXPECT_FALSE(a.GetFormationPoint(&v, 0));
}

// ---- frame update

std::vector<int32_t> g_steps;
// Called by the frame update with the number of the step it has reached, which turns the order of
// the steps into a list that can be compared.
void RecordStep(const COrv7ObjAircraftNpc2&, int32_t n) { g_steps.push_back(n); }

TEST_F(PilotTest, TheFrameRunsItsTwentyFiveStepsInOrder) {
  COrv7ObjAircraftNpc2::SetStepTrace(&RecordStep);
  g_steps.clear();
  npc->UpdateLogic(kAircraftNpcPilotDt, 0);
  std::vector<int32_t> golden;
  for (int32_t i = 1; i <= 25; ++i) golden.push_back(i);
  EXPECT_EQ(g_steps, golden);
  // What the steps did: frame step and AI time, the smoothed rates, the cruise hold.
  EXPECT_FLOAT_EQ(npc->m_fFrameStep, kAircraftNpcPilotDt);
  EXPECT_FLOAT_EQ(npc->m_fAiTime, kAircraftNpcPilotDt);
  // Without a performance record or an order, the pilot simply keeps its cruise speed through the
  // frame.
  EXPECT_FLOAT_EQ(npc->GetMoveSpeed(), npc->GetCruiseSpeed());
  EXPECT_EQ(npc->m_nModeValue, 0);
  // The hook is static and shared by all pilots, so it is taken out again. Otherwise the frames of
  // later tests would go on adding to g_steps.
  COrv7ObjAircraftNpc2::SetStepTrace(nullptr);
}

// A pilot whose selection leaves the states as the test sets them.
class HeldPilot : public COrv7ObjAircraftNpc2 {
public:
  // The frame update would otherwise choose a main state from the order and replace the counting
  // states that the test has set.
  void ApplyTransitions(float) override {}
};

TEST_F(PilotTest, OnlyTheDeepestStateUpdatesButAllThreeAdvance) {
  struct Counting : MainRec {
    using MainRec::MainRec;
    void Update() override { ++n; }
    int32_t n = 0;
  };
  struct CountingSub : SubRec {
    using SubRec::SubRec;
    void Update() override { ++n; }
    int32_t n = 0;
  };
  struct CountingCmd : CmdRec {
    using CmdRec::CmdRec;
    void Update() override { ++n; }
    int32_t n = 0;
  };
  Counting m("M");
  CountingSub s("S");
  CountingCmd c("C");
  // Declared after the three states, so it is destroyed before them and its pointers to them stay
  // valid for its whole life.
  HeldPilot pilot;
  pilot.Reset();
  pilot.ChangeState(&m);
  pilot.ChangeSubState(&s);
  pilot.ChangeCommandState(&c);
  pilot.UpdateLogic(kAircraftNpcPilotDt, 0);
  EXPECT_EQ(c.n, 1);
  // Update goes to the command state alone as long as there is one, while the clocks of all three
  // levels run on. Once it is gone, the sub-state is the deepest and gets the next call, and the
  // main state still gets none.
  EXPECT_EQ(s.n + m.n, 0);
  EXPECT_FLOAT_EQ(m.GetElapsed(), kAircraftNpcPilotDt);
  EXPECT_FLOAT_EQ(s.GetElapsed(), kAircraftNpcPilotDt);
  EXPECT_FLOAT_EQ(c.GetElapsed(), kAircraftNpcPilotDt);
  pilot.ChangeCommandState(nullptr);
  pilot.UpdateLogic(kAircraftNpcPilotDt, 0);
  EXPECT_EQ(s.n, 1);
  EXPECT_EQ(m.n, 0);
  // A manoeuvre of a kind other than 27 suspends every state's update; kind 27 does not.
  pilot.m_maneuver.m_nState = COrv7Obj_MayaManeuver::kPlaying;
  pilot.m_maneuver.m_nKind = 4;
  pilot.UpdateLogic(kAircraftNpcPilotDt, 0);
  EXPECT_EQ(s.n, 1);
  pilot.m_maneuver.m_nKind = 27;
  pilot.UpdateLogic(kAircraftNpcPilotDt, 0);
  EXPECT_EQ(s.n, 2);
  pilot.m_maneuver.m_nState = COrv7Obj_MayaManeuver::kIdle;
  pilot.ChangeState(nullptr);
}

// The unit's order read in the frame: a formation entry gives Stop, with a leader value
// PatrolWithLeader; a flight entry with action 5 puts the gear down.
TEST_F(PilotTest, TheUnitsOrderEntryDrivesTheStateAndTheGear) {
  test::OrderData orders;
  std::vector<uint8_t>& engage = orders.Add(0, COrv7Unit_OrderBase::kEngage, COrv7Unit_OrderBase::kEngageBytes);
  // This byte comes back as uKind3Action once the order is running; in the flight entry below,
  // byte 617 comes back as uAction. The bytes are filled in before Build, and the view and bounds
  // are taken after it.
  engage[304] = 3;
  std::vector<uint8_t>& move = orders.Add(1, COrv7Unit_OrderBase::kMove, COrv7Unit_OrderBase::kMoveBytes);
  move[617] = 5;
  move[616] = 1;
  orders.Build();
  COrv7Unit unit;
  unit.m_nUnitId = 11;
  unit.SetOrderData(orders.View(), orders.Bounds());
  // The pilot finds its unit by number through the manager, so the unit is registered under 11 and
  // the pilot is given the same number. Each StartOrder takes effect with the next UpdateLogic,
  // which reads the entry into m_order.
  COrv7UnitManager::GetInstance().SetUnit(11, &unit);
  npc->m_nUnitId = 11;
  unit.StartOrder(0);
  npc->UpdateLogic(kAircraftNpcPilotDt, 0);
  EXPECT_EQ(npc->m_order.uKind, 3);
  EXPECT_EQ(npc->m_order.uKind3Action, 3);
  EXPECT_EQ(npc->GetMainState(), &npc->m_stateStop);
  npc->m_nLeaderValue = 1;
  npc->UpdateLogic(kAircraftNpcPilotDt, 0);
  EXPECT_EQ(npc->GetMainState(), &npc->m_stateStopWithLeader);
  unit.StartOrder(1);
  npc->UpdateLogic(kAircraftNpcPilotDt, 0);
  EXPECT_EQ(npc->m_order.uKind, 2);
  EXPECT_EQ(npc->m_order.uAction, 5);
  EXPECT_EQ(npc->m_nModeValue, 4);
  EXPECT_NE(npc->m_uBehaviour & COrv7ObjAircraftNpc2::kBehaveGearDown, 0u);
  EXPECT_EQ(npc->GetMainState(), &npc->m_stateMove);
  // The manager is a singleton and the unit a local object, so the entry has to go. The pilot's
  // number is changed as well, so that it no longer asks for unit 11.
  COrv7UnitManager::GetInstance().SetUnit(11, nullptr);
  npc->m_nUnitId = 0xFFFF;
}

TEST_F(PilotTest, AForcedPoseBeatsAManoeuvreAndTheRelativePathBeatsTheBezier) {
  COrv7ObjAircraftNpc2& a = *npc;
  zylib::Matrix34 level;
  level.SetIdentity();
  Place(level, {0.0f, 2000.0f, 0.0f, 1.0f});
  a.UpdateFlightMotion(kAircraftNpcPilotDt);  // seeds the engine
  // A manoeuvre playing (kind other than 27) and the forced pose of the DFM component.
  a.m_maneuver.m_nState = COrv7Obj_MayaManeuver::kPlaying;
  a.m_maneuver.m_nKind = 4;
  a.m_pDfm->m_uFlags |= COrv7ObjAircraftNpc2::kDfmForcedPose;
  // The values differ from the aircraft's own position on each axis, so the checks show that the
  // forced pose reaches the next pose and is copied into the engine too. The rotation comes back
  // unchanged in m_vPoseAngles.
  a.m_pDfm->m_vPosition = {500.0f, 1500.0f, 250.0f, 1.0f};
  a.m_pDfm->m_vRotation = {0.0f, 1.0f, 0.0f, 0.0f};
  a.UpdateFlightMotion(kAircraftNpcPilotDt);
  EXPECT_FLOAT_EQ(a.m_next.m_vPosition.x, 500.0f);
  EXPECT_FLOAT_EQ(a.m_next.m_vPosition.y, 1500.0f);
  EXPECT_FLOAT_EQ(Engine().m_pose.m_vPosition.z, 250.0f);
  EXPECT_FLOAT_EQ(a.m_vPoseAngles.y, 1.0f);
  // Flag and manoeuvre are both cleared, because either of them would come before the two
  // followers.
  a.m_pDfm->m_uFlags = 0;
  a.m_maneuver.m_nState = COrv7Obj_MayaManeuver::kIdle;
  // Both followers produce a pose: the relative path's is used, with its speed.
  a.m_relativePath.m_bActive = true;
  a.m_relativePath.m_pose.vPosition = {10.0f, 20.0f, 30.0f, 1.0f};
  a.m_relativePath.m_pose.fSpeed = 90.0f;
  a.m_bezier.m_bActive = true;
  // The opposite sign tells the two poses apart: an x of +10 can only come from the relative path.
  // The bezier gets no speed, so the 90 m/s has the same source.
  a.m_bezier.m_pose.vPosition = {-10.0f, -20.0f, -30.0f, 1.0f};
  a.UpdateFlightMotion(kAircraftNpcPilotDt);
  EXPECT_FLOAT_EQ(a.m_next.m_vPosition.x, 10.0f);
  EXPECT_FLOAT_EQ(Engine().m_speed, 90.0f);
  a.m_relativePath.m_bActive = false;
  a.m_bezier.m_bActive = false;
}

TEST_F(PilotTest, TheDamageModelSwitchesAtFiftyAndOneHundredPercent) {
  objtest::ActorGroupSlot model({253, 276, 300, 279});
  npc->m_model.m_pActor = &model.Actor();
  SNpcAircraftData data;
  npc->EnsureFlight()->m_pNpcData = &data;
  // Kind 0 goes to stage 1 at 50 percent, kind 14 only at 99, and both go to stage 6 at 100. The
  // rows sit on each limit and just below it, so the limit itself already counts as reached.
  const struct {
    uint8_t uKind;
    float fDamage;
    int32_t nStage;
  } rows[] = {{0, 49.9f, 0}, {0, 50.0f, 1}, {0, 99.9f, 1}, {0, 100.0f, 6}, {14, 98.9f, 0}, {14, 99.0f, 1}, {14, 100.0f, 6}};
  for (const auto& row : rows) {
    data.uKind = row.uKind;
    npc->m_nDamageStage = 0;
    // The rows at 100 percent start from stage 1 and so test the single step to 6. The way from 0
    // through 1 is tested separately below.
    if (row.fDamage >= 100.0f) npc->m_nDamageStage = 1;
    npc->m_life.m_fMaxHp = 100.0f;
    // The damage is the lost share of the maximum. With a maximum of 100, a damage of 49.9 is 50.1
    // hit points.
    npc->m_life.m_fHitPoints = 100.0f - row.fDamage;
    npc->UpdateDamageModel();
    EXPECT_EQ(npc->m_nDamageStage, row.nStage) << int(row.uKind) << " " << row.fDamage;
  }
  // 100 % from stage 0 goes through stage 1 to 6 in one frame; ordinary aircraft hide 253.
  data.uKind = 0;
  npc->m_nDamageStage = 0;
  // Shown first, so that the check for 0 proves that the step to stage 6 hides the group.
  model.Actor().SetMeshGroupState(253, 1, -1);
  npc->m_life.m_fHitPoints = 0.0f;
  npc->UpdateDamageModel();
  EXPECT_EQ(npc->m_nDamageStage, 6);
  EXPECT_EQ(model.Group(253), 0);
  // Killed (the destroy step has started the destruction effect): the damage model's step to 6
  // in the next frame starts none; a kill whose life flags held the destroy step's effect back
  // (0x10) gets it here.
  struct CountingBridge : ORV::IOrv7ObjEffectBridge {
    bool Exists() override { return true; }
    int32_t StartAircraftEffect(int32_t n, ORV::COrv7ObjBase*, float, bool) override { return Count(n); }
    int32_t StartPointEffect(int32_t, ORV::COrv7ObjBase*, bool) override { return -1; }
    int32_t StartPointEffectWithSkill(int32_t, ORV::COrv7ObjBase*, bool) override { return -1; }
    int32_t StartEffectAt(int32_t, float, float, float, float) override { return -1; }
    int32_t StartArmsEffect(int32_t, ORV::COrv7ObjBase*) override { return -1; }
    void StopEffect(int32_t) override {}
    void FadeOutEffect(int32_t) override {}
    void StopObjectEffects(ORV::COrv7ObjBase*) override {}
    void ClearPointGroup(ORV::COrv7ObjBase*, int32_t) override {}
    bool IsNearEffect(const ORV::COrv7ObjBase*) override { return false; }
    bool IsInExplosionRange(const ORV::COrv7ObjBase*) override { return false; }
    void PlayExplosionSound(ORV::COrv7ObjBase*, int32_t) override {}
    void RecordEffectStart(ORV::COrv7ObjBase*, int32_t, int32_t) override {}
    void RecordEffectStop(ORV::COrv7ObjBase*, int32_t) override {}
    int32_t Count(int32_t n) {
      // Effect 2 is the one that counts as the explosion here; requests with other numbers are let
      // through uncounted.
      if (n == 2) ++nExplosions;
      return -1;
    }
    int32_t nExplosions = 0;
  } counting;
  ORV::SetObjEffectBridge(&counting);
  const uint32_t uLifeFlags = npc->m_life.m_uFlags;
  for (const uint32_t uFlags : {0x1u, 0x11u}) {
    counting.nExplosions = 0;
    // Set back to 1 for each round, because the explosion belongs to the step from 1 to 6. The hit
    // points are still 0, so the update takes that step again.
    npc->m_nDamageStage = 1;
    npc->m_life.m_uFlags = uFlags;
    npc->UpdateDamageModel();
    EXPECT_EQ(npc->m_nDamageStage, 6);
    // With 0x1 alone the explosion has already been started by the destroy step, so none is
    // expected. With 0x11 the bit 0x10 has held it back, and the damage model has to start exactly
    // one.
    EXPECT_EQ(counting.nExplosions, uFlags == 0x1u ? 0 : 1) << uFlags;
  }
  npc->m_life.m_uFlags = uLifeFlags;
  ORV::SetObjEffectBridge(nullptr);
  // Forced stage 5 and its part records.
  npc->ForceDamageStage();
  // The percentages above lead to 0, 1 and 6 only; stage 5 comes from this call, whatever the hit
  // points are.
  EXPECT_EQ(npc->m_nDamageStage, 5);
  EXPECT_FLOAT_EQ(npc->m_life.m_aParts[0].fBudget, 3.0f);
  EXPECT_EQ(npc->m_life.m_aParts[1].nPointKey, 244);
  npc->m_model.m_pActor = nullptr;
  npc->m_pFlight->m_pNpcData = nullptr;
}

TEST_F(PilotTest, TheGearFollowsTheOrderAndTheBankSmoothingLandsOnItsTarget) {
  objtest::ActorGroupSlot model({279, 34, 33, 32});
  npc->m_model.m_pActor = &model.Actor();
  npc->UpdateLandingGear(true);
  // Groups 279 and 32 are shown in turn: 279 with the gear down, 32 with it up. The behaviour bit
  // has to change together with them.
  EXPECT_EQ(model.Group(279), 1);
  EXPECT_EQ(model.Group(32), 0);
  EXPECT_NE(npc->m_uBehaviour & COrv7ObjAircraftNpc2::kBehaveGearDown, 0u);
  npc->UpdateLandingGear(false);
  EXPECT_EQ(model.Group(279), 0);
  EXPECT_EQ(model.Group(32), 1);
  EXPECT_EQ(npc->m_uBehaviour & COrv7ObjAircraftNpc2::kBehaveGearDown, 0u);
  npc->m_model.m_pActor = nullptr;
  // The smoothed bank moves at most rate x dt and lands on a near target.
  npc->m_afBank[0] = 0.005f;
  npc->UpdateLogic(kAircraftNpcPilotDt, 0);
  EXPECT_FLOAT_EQ(npc->m_afBank[1], 0.005f);
  npc->m_afBank[0] = 1.0f;
  npc->UpdateLogic(kAircraftNpcPilotDt, 0);
  EXPECT_NEAR(npc->m_afBank[1], 0.005f + npc->m_afBank[2] * kAircraftNpcPilotDt, 1e-6f);
}

TEST_F(PilotTest, TheFollowPointCountsAsLeftOnlyBeyondItsThreshold) {
  COrv7ObjAircraftNpc2& a = *npc;
  zylib::Matrix34 level;
  level.SetIdentity();
  Place(level, {0.0f, 2000.0f, 0.0f, 1.0f});
  a.m_order.uKind = 2;
  a.m_order.uFlags = 1u << 16;
  a.m_order.vFollow = {0.0f, 2000.0f, 500.0f, 1.0f};
  // 500 m is the threshold and still counts as being with the followed object; half a metre more
  // does not. Bit 16 of the order flags switches the follow point on, so without it the distance
  // has no meaning and the answer is false.
  EXPECT_FALSE(a.IsAwayFromFollowPoint());
  a.m_order.vFollow.z = 500.5f;
  EXPECT_TRUE(a.IsAwayFromFollowPoint());
  a.m_anClass1Threat[0] = 1;  // a published threat: never away
  EXPECT_FALSE(a.IsAwayFromFollowPoint());
  a.m_anClass1Threat[0] = 0;
  a.m_order.uFlags = 0;
  EXPECT_FALSE(a.IsAwayFromFollowPoint());
}

TEST_F(PilotTest, TheDogfightPatternChoiceTakesTheLaterSatisfiedCodeAnd16WhenNear) {
  // Sets for codes 5, 6, 10..16; thresholds (values 2k - 9) 0.2 for 10 and 11, 0.4 for 12 and
  // 13, 0.9 for 14 and 15.
  std::vector<uint8_t> image(72, 0);
  // Builds a pattern table in memory. It starts with 18 offsets of 4 bytes: the first leads to the
  // tuning values, and the one at 4 * k leads to the set for code k, with 0 for none. The parts
  // behind it follow without padding, so numbers can lie at odd addresses and are copied with
  // memcpy.
  auto put32 = [&](size_t at, uint32_t v) { std::memcpy(image.data() + at, &v, 4); };
  const uint32_t tuning = static_cast<uint32_t>(image.size());
  image.resize(image.size() + 27 * 4, 0);
  auto tune = [&](int32_t i, float f) { std::memcpy(image.data() + tuning + 4 * i, &f, 4); };
  tune(11, 0.2f);
  tune(13, 0.2f);
  tune(15, 0.4f);
  tune(17, 0.4f);
  tune(19, 0.9f);
  tune(21, 0.9f);
  put32(0, tuning);
  const uint32_t command = static_cast<uint32_t>(image.size());
  image.resize(image.size() + 36, 0);
  const uint32_t sequence = static_cast<uint32_t>(image.size());
  image.push_back(1);
  image.resize(image.size() + 4);
  put32(sequence + 1, command);
  const uint32_t header = static_cast<uint32_t>(image.size());
  image.resize(image.size() + 4, 50);
  const uint32_t set = static_cast<uint32_t>(image.size());
  image.resize(image.size() + 12);
  put32(set, 1);
  put32(set + 4, header);
  put32(set + 8, sequence);
  // All codes share one set, so the choice between them can come only from distance, damage and
  // thresholds.
  for (int32_t k : {5, 6, 10, 11, 12, 13, 14, 15, 16}) put32(4 * k, set);
  NpcActionPatternTable table;
  // The pointer is taken only now, because each resize above may have moved the bytes.
  ASSERT_TRUE(table.Bind(image.data(), image.size(), 0));
  COrv7ObjAircraftNpc2& a = *npc;
  a.m_pPatterns = &table;
  a.m_pDfm->m_uFlags |= COrv7ObjAircraftNpc2::kDfmPatterns;
  a.m_order.uKind = 2;
  a.m_order.uAction = 1;
  COrv7ObjAircraftNpc2 pursuer;
  pursuer.Reset();
  // The pursuer is a local object that the manager and the DFM component both refer to, so it is
  // taken out of both again at the end.
  manager->RegisterObj(&pursuer, 30);
  a.m_pDfm->AddPursuer(&pursuer);
  const zylib::Vector4 at = a.GetPosition();
  // The damage is compared as a share. At 3000 m, 30 percent is 0.3, above 0.2 but below 0.4, so
  // codes 6 and 11 are satisfied and the later one, 11, wins. At 1000 m the same steps give 5, 10
  // and 14. At 100 m code 16 wins even over 14.
  const struct {
    float fDistance, fDamage;
    int32_t nCode;
  } rows[] = {{3000.0f, 0.0f, 6}, {3000.0f, 30.0f, 11}, {3000.0f, 50.0f, 13}, {3000.0f, 95.0f, 15},
              {1000.0f, 0.0f, 5}, {1000.0f, 30.0f, 10}, {1000.0f, 95.0f, 14}, {100.0f, 95.0f, 16}};
  for (const auto& row : rows) {
    pursuer.m_current.m_vPosition = {at.x + row.fDistance, at.y, at.z, 1.0f};
    a.m_life.m_fMaxHp = 100.0f;
    a.m_life.m_fHitPoints = 100.0f - row.fDamage;
    EXPECT_EQ(a.ChooseEvasionCode(), row.nCode) << row.fDistance << " m, " << row.fDamage << " %";
  }
  // Without dogfight patterns or under actions without dogfight reactions: none.
  a.m_order.uAction = 7;
  EXPECT_EQ(a.ChooseEvasionCode(), 0);
  a.m_pDfm->ClearPursuers();
  manager->UnregisterObj(&pursuer, 30);
  a.m_pPatterns = nullptr;
  a.m_pDfm->m_uFlags = 0;
}

TEST_F(PilotTest, TheBankAndPitchRatesAreReRolledEveryFiveSecondsWithinTheirBands) {
  float fBank = npc->m_afBank[2], fPitch = npc->m_afPitch[2];
  int32_t nRolls = 0;
  // 21 seconds hold new rolls at about 5, 10, 15 and 20 seconds, which makes four. The extra
  // second keeps rounding in the summed frame times from pushing the last one out of the loop.
  for (int32_t i = 0; i < 60 * 21; ++i) {
    npc->UpdateLogic(kAircraftNpcPilotDt, 0);
    // Both rates are rolled at the same moment, so a change in either counts as one roll. The band
    // is 9 degrees to each side of 45 degrees for the bank and of 180 for the pitch; the 1e-6
    // allows for float rounding.
    if (npc->m_afBank[2] != fBank || npc->m_afPitch[2] != fPitch) {
      ++nRolls;
      fBank = npc->m_afBank[2];
      fPitch = npc->m_afPitch[2];
      EXPECT_NEAR(fBank, 0.7853982f, 0.15707964f + 1e-6f);
      EXPECT_NEAR(fPitch, 3.1415927f, 0.15707964f + 1e-6f);
    }
  }
  EXPECT_EQ(nRolls, 4);
}

}  // namespace

// ---- shot down

// A shot-down pilot, stepped as the object manager steps a dead object: its logic, then the
// crash fall of its death step, then the commit of its pose.
TEST_F(PilotTest, AShotDownPilotFallsByItsCrashMotionUnderGravity) {
  const NpcFlightSpec spec = DefaultNpcFlightSpec();
  Engine().SetSpec(&spec);
  Engine().m_speed = 150.0f;
  npc->Destroy(0x1u, 1.0f);
  ASSERT_TRUE(npc->m_life.IsDead());
  // 16 seconds outlast the five that are stepped below, so the timer does not run out during the
  // fall.
  npc->m_deathTimer.Start(16.0f, 1);
  const float fStartY = npc->m_current.m_vPosition.y;
  const zylib::Vector4 enginePosition = Engine().m_pose.m_vPosition;
  float fThreeSecondsY = 0.0f;
  for (int32_t k = 1; k <= 60 * 5; ++k) {
    npc->m_deathTimer.Update(kAircraftNpcPilotDt);
    npc->PostMoveCheck(kAircraftNpcPilotDt);
    npc->UpdateLogic(kAircraftNpcPilotDt, 0);
    // Out of play, the aircraft's crash motion moves it from the first frame on.
    ASSERT_TRUE(npc->IsCrashMotionRunning()) << k;
    // Compared before UpdateTransform commits the pose: the crash motion's height has to be in the
    // next pose already, and nothing later in the frame may have replaced it.
    ASSERT_EQ(npc->m_next.m_vPosition.y, npc->GetCrashMotionRecord().pose.m_vPosition.y) << k;
    npc->UpdateTransform(true);
    if (k == 60 * 3 + 1) fThreeSecondsY = npc->m_current.m_vPosition.y;
  }
  // Gravity: 44 m in the first 3 s (the nose along the level at the start); the engine no
  // longer flies it but holds the wreck's pose, and the speed the pilot answers is the wreck's.
  EXPECT_NEAR(fStartY - fThreeSecondsY, 44.1f, 3.0f);
  // After 5 s free fall has covered 122.5 m, 78 m more than after 3 s, so a limit of 60 leaves
  // room but still fails for a fall at constant speed that stays slow.
  EXPECT_LT(npc->m_current.m_vPosition.y, fThreeSecondsY - 60.0f);
  EXPECT_EQ(Engine().m_pose.m_vPosition.y, npc->m_current.m_vPosition.y);
  EXPECT_NE(Engine().m_pose.m_vPosition.z, enginePosition.z);
  EXPECT_FLOAT_EQ(npc->GetMoveSpeed(), npc->GetCrashMotionSpeed());
  // Five seconds of gravity alone give about 49 m/s, so a lower value would mean that the pilot
  // still answers with something other than the wreck's speed.
  EXPECT_GT(npc->GetMoveSpeed(), 40.0f);
}
