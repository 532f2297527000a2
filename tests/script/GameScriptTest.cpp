/*
 * Drives the game script through a real Lua machine: state tables and their event handlers,
 * coroutines and their waits, release of objects left behind by a state, script loading and the
 * limits on what scripts may create. Tests set up Lua globals with Run, act through the script
 * object or its task manager, step time with Frames, and read the outcome back with Truth. The
 * machine is shared by the whole suite, while the object manager and the script are new for each
 * test. Objects, item finders and mission pointers are reached through globals, so a test has to
 * put back what it replaces.
 */
#include <gtest/gtest.h>
#include <lua.hpp>

#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

#include "game/mission/GunnerMissionControl.h"
#include "game/mission/MissionControl.h"
#include "game/mission/MissionManager.h"
#include "game/mission/PlayMode.h"
#include "game/object/core/ObjBase.h"
#include "game/object/ObjHuman.h"
#include "game/object/core/ObjManager.h"
#include "script/GameScript.h"
#include "script/LuaSandbox.h"
#include "script/LuaState.h"
#include "script/ScriptLatentFunc.h"
#include "script/ScriptResource.h"
#include "script/ScriptObjectGroup.h"
#include "game/object/ObjMissionItem.h"
#include "engine/model/ModelPackages.h"
#include "fakes/ActorPackagesFake.h"
#include "engine/motion/MotionSet.h"
#include "engine/motion/MotionSets.h"
#include "engine/motion/tree/MotionPlayer.h"

#include <string>

using namespace ORV;
using namespace ORV::Lua;

namespace {

// Sixty steps stand for one second, up to float rounding, which matters where a test counts down
// to zero.
constexpr float kGameScriptFrame = 1.0f / 60.0f;

// Fixture that makes a fresh object manager and script current for each test and offers helpers to
// run Lua and ask it questions. Lua globals outlive a test, so the event handlers are cleared both
// before and after.
class GameScriptTest : public ::testing::Test {
protected:
  // Runs once for the suite, so a global that a test leaves set is still there in the next one.
  static void SetUpTestSuite() { InitGlobalVM(); }
  void SetUp() override {
    ASSERT_NE(L(), nullptr);
    GetGlobalVM().Activate();
    m_pManager = std::make_unique<COrv7ObjManager>();
    SetCurrentObjManager(m_pManager.get());
    m_pScript = std::make_unique<COrv7GameScript>(GetGlobalVM());
    COrv7GameScript::SetInstance(m_pScript.get());
    COrv7PlayMode::Set(true, true, false);
    COrv7PlayMode::SetPlayKind(0);
    COrv7GunnerMissionControl::SetCurrent(&m_gunner);
    m_gunner.m_nObjective = 0;
    // "calls" is the log that handlers write to. Clearing the global handlers keeps one test's
    // functions from answering another test's events.
    Run("OnUpdate = nil OnObjDead = nil OnUserEvent = nil OnObjectivesUpdate = nil OnEndState = nil "
        "OnBeginState = nil calls = {}");
  }
  // Lua lets go first, while the script and the objects still exist. Then the script goes, and
  // after it the objects, which are still registered with the manager.
  void TearDown() override {
    Run("OnUpdate = nil OnObjDead = nil OnUserEvent = nil OnObjectivesUpdate = nil OnEndState = nil "
        "OnBeginState = nil calls = nil collectgarbage('collect')");
    // A test may have pointed this at a local mission manager of its own.
    g_pMissionManager = nullptr;
    COrv7GameScript::SetInstance(nullptr);
    m_pScript.reset();
    COrv7GunnerMissionControl::SetCurrent(nullptr);
    for (COrv7ObjBase*& p : m_pManager->m_apObjects) {
      if (!p) continue;
      // p refers to the manager's slot, which unregistering may empty, so the pointer is copied
      // for the destroy call.
      COrv7ObjBase* pObj = p;
      m_pManager->UnregisterObj(pObj, pObj->m_nObjId);
      DestroyObj(pObj);
    }
    SetCurrentObjManager(nullptr);
    COrv7PlayMode::Setup();
  }
  static lua_State* L() { return GetGlobalVM().GetLuaState(); }
  // Loads and runs a chunk. A failed ASSERT here returns from Run but not from the test that
  // called it. The chunk runs straight on the machine, so the script's replay gate does not hold
  // it back.
  static void Run(const char* pszChunk) {
    const int top = lua_gettop(L());
    ASSERT_EQ(luaL_loadstring(L(), pszChunk), 0) << lua_tostring(L(), -1);
    ASSERT_EQ(lua_pcall(L(), 0, 0, 0), 0) << lua_tostring(L(), -1);
    EXPECT_EQ(lua_gettop(L()), top);
  }
  // Wraps a Lua global so that a table or function made by Run can be handed to the C++ side.
  static CLuaRef Global(const char* pszName) {
    lua_getglobal(L(), pszName);
    CLuaRef r;
    r.SetFromTop(L());
    return r;
  }
  static bool Truth(const std::string& expr) { return Truth(expr.c_str()); }
  // Evaluates a Lua expression under Lua's own rule of truth: nil and false fail, while 0 counts
  // as true. Numbers therefore have to be compared explicitly, as in "calls.n == 2".
  static bool Truth(const char* pszExpr) {
    const std::string s = std::string("return ") + pszExpr;
    EXPECT_EQ(luaL_loadstring(L(), s.c_str()), 0);
    EXPECT_EQ(lua_pcall(L(), 0, 1, 0), 0) << lua_tostring(L(), -1);
    const bool b = lua_toboolean(L(), -1) != 0;
    lua_pop(L(), 1);
    return b;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) m_pScript->Update(kGameScriptFrame);
  }
  // Slots of removed objects stay in the array as null, so the ones in use have to be counted.
  int32_t CountObjects() const {
    int32_t n = 0;
    for (const COrv7ObjBase* p : m_pManager->m_apObjects) n += p ? 1 : 0;
    return n;
  }

  std::unique_ptr<COrv7ObjManager> m_pManager;
  std::unique_ptr<COrv7GameScript> m_pScript;
  // The current mission control during a test. State changes write their objective number and
  // section here, where tests read them back.
  COrv7GunnerMissionControl m_gunner;
};

TEST_F(GameScriptTest, StateTableHandlersGetTheTableFirstAndGlobalOnesDoNot) {
  Run("function OnObjectivesUpdate(...) calls.global = {...} end\n"
      "function OnObjDead(o) calls.dead = o end\n"
      "t = {} function t.OnObjectivesUpdate(...) calls.state = {...} end\n"
      "Game.SetObjectivesTable(3, t)");
  // No state is current yet, so the global handler gets the number alone.
  m_pScript->CallEventInt("OnObjectivesUpdate", 2);
  EXPECT_TRUE(Truth("calls.global[1] == 2 and #calls.global == 1"));
  m_pScript->ChangeState(Global("t"));
  // Entering the state has already sent an objectives update, which must not be mistaken for the
  // next one.
  Run("calls = {}");
  m_pScript->CallEventInt("OnObjectivesUpdate", 2);
  EXPECT_TRUE(Truth("calls.global == nil and calls.state[1] == t and calls.state[2] == 2"));
  // A state table without the handler falls back to the global one.
  m_pScript->CallEventObj("OnObjDead", nullptr);
  // Even for a null object the handler is given a value that is not nil.
  EXPECT_TRUE(Truth("calls.dead ~= nil"));
  // A failing handler stops only that call.
  Run("function t.OnUserEvent() error('boom') end");
  // The result tells whether the handler ran without an error; the call after it shows that the
  // script still works.
  EXPECT_FALSE(m_pScript->CallEventStr("OnUserEvent", "x"));
  EXPECT_TRUE(m_pScript->CallEventInt("OnObjectivesUpdate", 4));
}

TEST_F(GameScriptTest, BeginAndEndStateAreNeverLookedUpGlobally) {
  Run("function OnBeginState() calls.gb = true end function OnEndState() calls.ge = true end\n"
      "a = {} function a.OnBeginState(s) calls.ab = s end function a.OnEndState(s) calls.ae = s end\n"
      "b = {} Game.SetObjectivesTable(1, a) Game.SetObjectivesTable(2, b)\n"
      "function b.OnObjectivesUpdate(s, n) calls.bn = n end function OnObjectivesUpdate(n) calls.gn = n end");
  m_pScript->ChangeState(Global("a"));
  // Set 1 is reported as objective 0: the number sent is the set's number less one. Table "a" has
  // no handler for the update, so the global one receives it.
  EXPECT_TRUE(Truth("calls.ab == a and calls.gb == nil and calls.gn == 0"));
  // Leaving "a" for "b" calls a's end handler. The update with 2 - 1 = 1 goes to the global
  // function, because "a" lacks one and b's is not looked at yet.
  m_pScript->ChangeState(Global("b"));
  // "OnObjectivesUpdate" is looked up while the left table is still current.
  EXPECT_TRUE(Truth("calls.ae == a and calls.ge == nil and calls.gb == nil and calls.bn == nil and calls.gn == 1"));
  EXPECT_EQ(m_gunner.GetObjectiveNumber(), 1);
  // The section keeps the set's own number, 2, while the objective number beside it is 1.
  EXPECT_EQ(m_gunner.GetSequencer().m_uSection, 2u);
  // A table that was never registered still begins, with no objectives update.
  Run("c = {} function c.OnBeginState(s) calls.cb = s end calls.gn = nil");
  m_pScript->ChangeState(Global("c"));
  EXPECT_TRUE(Truth("calls.cb == c and calls.gn == nil"));
  // With no set number to derive it from, the objective number stays what "b" made it.
  EXPECT_EQ(m_gunner.GetObjectiveNumber(), 1);
}

// Two states whose begin handlers change to each other: the chain ends, reported as the state
// change that went too deep, and the script goes on.
TEST_F(GameScriptTest, ACycleOfStateChangesEndsAndNamesTheStateChange) {
  Run("a = {} b = {} calls.n = 0\n"
      "function a.OnBeginState() calls.n = calls.n + 1 Game.ChangeState(b) end\n"
      "function b.OnBeginState() calls.n = calls.n + 1 Game.ChangeState(a) end");
  // The error is reported on stderr and not returned, so the text has to be captured to be
  // checked.
  testing::internal::CaptureStderr();
  m_pScript->ChangeState(Global("a"));
  const std::string out = testing::internal::GetCapturedStderr();
  EXPECT_NE(out.find("lua: Game.ChangeState: "), std::string::npos) << out;
  EXPECT_EQ(out.find("table look-up"), std::string::npos) << out;
  // Each begin handler adds one before asking for the next change, so the count equals the depth
  // limit, with the first change from C++ included.
  EXPECT_TRUE(Truth("calls.n == " + std::to_string(COrv7GameScript::kMaxStateChangeDepth)));
  Run("calls.ok = true");
  EXPECT_TRUE(Truth("calls.ok"));
}

TEST_F(GameScriptTest, NothingReachesLuaDuringReplayPlayback) {
  COrv7MissionManager mission;
  g_pMissionManager = &mission;
  // Phase 3 closes the gate and phase 2, set further down, opens it again.
  mission.m_state.m_nPhase = 3;
  Run("updates = 0 function OnUpdate() updates = updates + 1 end\n"
      "function OnUserEvent() calls.user = true end\n"
      "Game.CreateCoroutine(function() calls.co = true end)");
  EXPECT_TRUE(COrv7GameScript::IsGateClosed());
  Frames(3);
  m_pScript->CallEventStr("OnUserEvent", "x");
  m_pScript->CallEvent("OnUpdate");
  EXPECT_TRUE(Truth("updates == 0 and calls.user == nil and calls.co == nil"));
  // The coroutine is kept while the gate is closed, not dropped, so it can run once playback is
  // over.
  EXPECT_EQ(m_pScript->GetTaskManager().GetTaskCount(), 1u);
  mission.m_state.m_nPhase = 2;
  // One frame with the gate open runs both the update handler and the waiting coroutine.
  Frames(1);
  EXPECT_TRUE(Truth("updates == 1 and calls.co == true"));
}

TEST_F(GameScriptTest, ObjectsLeftByTheNextStateGoElevenToThirteenSecondsLater) {
  Run("s1 = {} s2 = {} s3 = {} Game.SetObjectivesTable(1, s1) Game.SetObjectivesTable(2, s2)\n"
      "Game.SetObjectivesTable(3, s3)");
  m_pScript->ChangeState(Global("s1"));
  Run("h1 = Game.CreateHuman() h2 = Game.CreateHuman()");
  ASSERT_EQ(CountObjects(), 2);
  // The word is 1 while the object belongs to the current state and falls back to 0 when that
  // state is left.
  EXPECT_EQ(m_pManager->GetObj(0)->m_nOptionWord, 1);
  m_pScript->ChangeState(Global("s2"));
  // Both objects are queued for release; the move from set 1 to set 2 destroys nothing by itself.
  EXPECT_EQ(m_pScript->GetReleaseEntryCount(), 2u);
  EXPECT_EQ(m_pManager->GetObj(0)->m_nOptionWord, 0);
  // 660 - 6 = 654 frames, and 654 / 60 = 10.9, just before the earliest release.
  Frames(60 * 11 - 6);  // 10.9 s
  EXPECT_EQ(CountObjects(), 2);
  // 132 more frames make 786, and 786 / 60 = 13.1, just past the latest release.
  Frames(60 * 2 + 12);  // 13.1 s
  EXPECT_EQ(CountObjects(), 0);
  EXPECT_EQ(m_pScript->GetReleaseEntryCount(), 0u);
}

TEST_F(GameScriptTest, ObjectsLeftByAStateTwoAheadGoAtOnce) {
  Run("s1 = {} s3 = {} Game.SetObjectivesTable(1, s1) Game.SetObjectivesTable(3, s3)");
  m_pScript->ChangeState(Global("s1"));
  Run("h1 = Game.CreateHuman()");
  ASSERT_EQ(CountObjects(), 1);
  // Set 3 is two past set 1, so the object goes within this call; no frame is run before the
  // check.
  m_pScript->ChangeState(Global("s3"));
  EXPECT_EQ(CountObjects(), 0);
  EXPECT_EQ(m_pScript->GetReleaseEntryCount(), 0u);
}

TEST_F(GameScriptTest, CarriersWaitForTheirRidersAndCarrierCyclesGoTogether) {
  Run("s1 = {} s3 = {} Game.SetObjectivesTable(1, s1) Game.SetObjectivesTable(3, s3)");
  m_pScript->ChangeState(Global("s1"));
  Run("a = Game.CreateHuman() b = Game.CreateHuman() c = Game.CreateHuman() d = Game.CreateHuman()");
  ASSERT_EQ(CountObjects(), 4);
  COrv7ObjBase* a = m_pManager->GetObj(0);
  COrv7ObjBase* b = m_pManager->GetObj(1);
  COrv7ObjBase* c = m_pManager->GetObj(2);
  COrv7ObjBase* d = m_pManager->GetObj(3);
  // a carries b; c and d carry each other.
  b->m_pParent = a;
  c->m_pParent = d;
  d->m_pParent = c;
  // The jump of two sets releases what it can at once. Rider b goes; c and d would wait for each
  // other without end, so they go as a pair. Carrier a stays queued, because it still had a rider
  // when its turn came.
  m_pScript->ChangeState(Global("s3"));
  EXPECT_EQ(m_pManager->GetObj(0), a);
  EXPECT_EQ(m_pManager->GetObj(1), nullptr);
  EXPECT_EQ(m_pManager->GetObj(2), nullptr);
  EXPECT_EQ(m_pManager->GetObj(3), nullptr);
  EXPECT_EQ(m_pScript->GetReleaseEntryCount(), 1u);
}

TEST_F(GameScriptTest, LeftStateCoroutinesRunTenSecondsThenGo) {
  // The second argument of CreateCoroutine ties the coroutine to the state table, which is why
  // leaving s1 limits its life.
  Run("s1 = {} s2 = {} Game.SetObjectivesTable(1, s1) Game.SetObjectivesTable(2, s2)\n"
      "function s1.OnBeginState(s) Game.CreateCoroutine(function() while true do Game.WaitFrame() end end, s) end");
  m_pScript->ChangeState(Global("s1"));
  Frames(1);
  ASSERT_EQ(m_pScript->GetTaskManager().GetTaskCount(), 1u);
  m_pScript->ChangeState(Global("s2"));
  // 598 frames are just under ten seconds; the four after them make 602 and cross the limit.
  Frames(60 * 10 - 2);
  EXPECT_EQ(m_pScript->GetTaskManager().GetTaskCount(), 1u);
  Frames(4);
  EXPECT_EQ(m_pScript->GetTaskManager().GetTaskCount(), 0u);
}

TEST_F(GameScriptTest, TaskIdsStartAtZeroAfterAReset) {
  Run("i0 = Game.CreateCoroutine(function() end) i1 = Game.CreateCoroutine(function() end)");
  EXPECT_TRUE(Truth("i0 == 0 and i1 == 1"));
  // Reset starts the ids again, so an id kept from before it may later name a different coroutine.
  m_pScript->Reset();
  Run("i2 = Game.CreateCoroutine(function() end)");
  EXPECT_TRUE(Truth("i2 == 0"));
  // Something that is not a function starts nothing and gives -1.
  EXPECT_TRUE(Truth("Game.CreateCoroutine({}) == -1"));
}

TEST_F(GameScriptTest, WaitTimeOfOneSecondResumesInTheUpdateAfterItDropsBelowZero) {
  Run("done = false Game.CreateCoroutine(function() Game.WaitTime(1) done = true end)");
  int nDrop = 0;
  // Repeats the subtraction in the same float type instead of assuming 60 steps, since 1/60 is not
  // exact and the count must go below zero, not just reach it.
  for (float f = 1.0f; !(f < 0.0f); f -= kGameScriptFrame) ++nDrop;
  Frames(1);  // the first resume attaches the wait
  // After these updates the wait is over, yet the coroutine is resumed one update later.
  Frames(nDrop);
  EXPECT_TRUE(Truth("done == false"));
  Frames(1);
  EXPECT_TRUE(Truth("done == true"));
}

TEST_F(GameScriptTest, PersistentCoroutinesSurviveTheOwnersBulkAbort) {
  Run("h = Game.CreateHuman() fn = function() while true do Game.WaitFrame() end end");
  COrv7ObjBase* pObj = m_pManager->GetObj(0);
  ASSERT_NE(pObj, nullptr);
  COrv7ScriptTaskManager& tasks = m_pScript->GetTaskManager();
  // The empty reference means no state table; the object is the owner whose tasks the abort goes
  // through.
  const int32_t nKept = tasks.CreateCoroutine(Global("fn"), CLuaRef(), pObj);
  const int32_t nGone = tasks.CreateCoroutine(Global("fn"), CLuaRef(), pObj);
  tasks.FindActiveTask(nKept)->m_bPersistent = true;
  Frames(1);
  // With true the persistent coroutine is spared; with false, further down, it is aborted as well.
  tasks.AbortObjectTasks(pObj, true);
  EXPECT_FALSE(tasks.FindActiveTask(nKept)->m_bAborted);
  // An aborted task is only marked at first. It can still be found until a later update removes
  // it.
  EXPECT_TRUE(tasks.FindActiveTask(nGone)->m_bAborted);
  Frames(2);
  EXPECT_NE(tasks.FindActiveTask(nKept), nullptr);
  EXPECT_EQ(tasks.FindActiveTask(nGone), nullptr);
  tasks.AbortObjectTasks(pObj, false);
  Frames(1);
  EXPECT_EQ(tasks.FindActiveTask(nKept), nullptr);
}

// A human's rotate and one-shot waits last while its action machine is in those states; a
// vehicle's rotate wait never ends.
TEST_F(GameScriptTest, HumanWaitsFollowTheActionMachine) {
  Run("h = Game.CreateHuman() v = Game.CreateVehicle() turned = false acted = false moved = false vturned = false\n"
      "Game.CreateCoroutine(function() Game.WaitRotateTo(h) turned = true end)\n"
      "Game.CreateCoroutine(function() Game.WaitMotion(h, 0.5) moved = true end)\n"
      "Game.CreateCoroutine(function() Game.WaitRotateTo(v) vturned = true end)");
  // The cast doubles as a check that slot 0 holds the human and not the vehicle created after it.
  auto* pHuman = dynamic_cast<COrv7ObjHuman*>(m_pManager->GetObj(0));
  ASSERT_NE(pHuman, nullptr);
  // The action machine is put into its rotate state before the first frame, so the rotate wait
  // finds something to wait for.
  ASSERT_TRUE(pHuman->m_action.RotateTo(1.0f, {0.0f, 0.0f, 10.0f, 1.0f}));
  Frames(3);
  EXPECT_TRUE(Truth("turned == false and vturned == false"));
  EXPECT_TRUE(Truth("moved == true")) << "without a motion library a motion is done at once";
  // The one-shot action replaces the rotate state, and that is what ends the rotate wait below.
  ASSERT_TRUE(pHuman->m_action.SetAction("salute", 1.0f));
  Run("Game.CreateCoroutine(function() Game.WaitAction(h) acted = true end)");
  Frames(3);
  EXPECT_TRUE(Truth("turned == true and acted == false"));
  // Standing ends the one-shot state, while the vehicle's wait goes on regardless.
  pHuman->m_action.Stand();
  Frames(2);
  EXPECT_TRUE(Truth("acted == true and vturned == false"));
  // Leaves no Lua global naming an object that TearDown destroys.
  Run("h = nil v = nil");
}

// A human's move wait lasts while its action machine moves; an object that was never told to
// move does not wait.
TEST_F(GameScriptTest, AHumansMoveWaitLastsWhileItMoves) {
  Run("h = Game.CreateHuman() g = Game.CreateHuman() arrived = false idle = false\n"
      "h:MoveTo(0, 0, 30, 2.5)\n"
      "Game.CreateCoroutine(function() Game.WaitMoveTo(h) arrived = true end)\n"
      "Game.CreateCoroutine(function() Game.WaitMoveTo(g) idle = true end)");
  auto* pHuman = dynamic_cast<COrv7ObjHuman*>(m_pManager->GetObj(0));
  ASSERT_NE(pHuman, nullptr);
  // Confirms that the script's MoveTo reached the action machine; without that the wait would end
  // at once, as it does for g.
  ASSERT_TRUE(pHuman->m_action.IsMoving());
  Frames(3);
  EXPECT_TRUE(Truth("arrived == false and idle == true"));
  // The human is stopped by hand; the wait looks at whether it moves, not at whether it has
  // reached the point.
  pHuman->m_action.Stand();
  Frames(2);
  EXPECT_TRUE(Truth("arrived == true"));
  Run("h = nil g = nil");
}

TEST_F(GameScriptTest, ACoroutineThatRaisedIsFinishedSoItsWaiterGoesOn) {
  Run("ended = false bad = Game.CreateCoroutine(function() error('boom') end)\n"
      "Game.CreateCoroutine(function() Game.WaitCoroutine(bad) ended = true end)");
  Frames(1);
  // The failed coroutine, id 0, is removed in the same update. Its waiter takes an id that is no
  // longer active as finished.
  EXPECT_EQ(m_pScript->GetTaskManager().FindActiveTask(0), nullptr);
  Frames(2);
  EXPECT_TRUE(Truth("ended == true"));
}

TEST_F(GameScriptTest, TimeAndEventTogetherEndATutorialWaitWithTypeThree) {
  COrv7MissionManager mission;
  g_pMissionManager = &mission;
  // The tutorial control is reached through the mission's current control, so the fixture's one is
  // attached first.
  mission.m_state.m_pMissionControl = &m_gunner;
  COrv7TutorialControl* pTutorial = mission.GetTutorialControl();
  ASSERT_NE(pTutorial, nullptr);
  struct Case {
    bool bEvent;
    float fDelta;
    bool bOver;
    int32_t nType;
  };
  // Event alone gives type 1; time gives 3, with or without the event; neither leaves the type at
  // 0. A step of 1.0 against a limit of 1.0 already counts as over, unlike Game.WaitTime, which
  // has to drop below zero.
  const Case cases[] = {{true, 0.5f, true, 1}, {true, 1.0f, true, 3}, {false, 1.0f, true, 3}, {false, 0.5f, false, 0}};
  for (const Case& c : cases) {
    // The cases share one tutorial control, so the type left by the case before is cleared.
    pTutorial->nLastWaitEndType = 0;
    pTutorial->Wait(5);
    if (c.bEvent) pTutorial->Signal(5);
    COrv7ScriptLatentFunc_WaitTutorialEvent wait;
    wait.AddEvent(5);
    wait.AddTime(1.0f);
    EXPECT_EQ(wait.Update(c.fDelta), c.bOver);
    EXPECT_EQ(pTutorial->nLastWaitEndType, c.nType);
  }
  COrv7ScriptLatentFunc_WaitTutorialEvent none;
  // A wait with no event and no time has nothing to wait for and ends at the first update.
  EXPECT_TRUE(none.Update(0.0f));
  // The control belongs to the fixture, so it is detached before the local mission goes.
  mission.m_state.m_pMissionControl = nullptr;
}

TEST_F(GameScriptTest, ObjectiveSetsOutsideTheRangeRegisterNothing) {
  COrv7ScriptNodeRegistry& nodes = m_pScript->GetNodeRegistry();
  // Set 25 is out of range: "far" and its link are dropped, not put into another set. Once that
  // block has ended, "near" goes to the set read as -1.
  Run("Game.BeginObjectivesNode(25) Game.SetNode('far', 1, 0, 1, 0) Game.SetNodeConnection('far', 'x')\n"
      "Game.EndObjectivesNode() Game.SetNode('near', 2, 0, 2, 0)");
  for (int32_t s = 0; s < COrv7ScriptNodeRegistry::kSets; ++s) {
    for (const COrv7ScriptNode& n : nodes.GetNodes(s)) EXPECT_STRNE(n.m_szName, "far");
    EXPECT_TRUE(nodes.GetLinks(s).empty());
  }
  EXPECT_EQ(nodes.GetNodes(-1).size(), 1u);
}

}  // namespace

namespace {

// A package of a given item count: item 16 the chunk, items 27 and up motion scripts that set
// a global of their type.
uint32_t g_uItems = 0;
// Kept outside the function because the returned pointer refers to this text. The next look-up
// overwrites it, so a caller must be done with one item before asking for another.
std::string g_itemText;
// Stands in for the mission package. An index at or past the item count gives null and size 0, as
// a real gap does for items 17 to 26.
void* FindItem(uint32_t uItem, size_t* pnSize) {
  *pnSize = 0;
  if (uItem >= g_uItems) return nullptr;
  if (uItem == COrv7GameScript::kMissionChunkItem) {
    g_itemText = "function OnInit() inited = true end";
  } else if (uItem >= 27) {
    g_itemText = "motion" + std::to_string(uItem - 27) + " = true";
  } else {
    return nullptr;
  }
  *pnSize = g_itemText.size();
  return g_itemText.data();
}

TEST_F(GameScriptTest, MotionScriptsComeOnlyFromPackagesOfMoreThan26Items) {
  // The finder is a global hook, so the one in place is kept and put back at the end.
  const MissionItemFinder pOld = MissionItemLookup();
  MissionItemLookup() = &FindItem;
  // 26 is the largest count without motion scripts. With 31 the highest item is 30, which gives
  // motion types 0 to 3.
  for (uint32_t uItems : {26u, 31u}) {
    g_uItems = uItems;
    Run("inited = nil motion0 = nil motion3 = nil");
    m_pScript->Reset();
    EXPECT_TRUE(m_pScript->LoadMissionScript());
    EXPECT_TRUE(Truth("inited == true"));
    const COrv7ScriptResource* pRes = m_pScript->GetScriptResource();
    ASSERT_NE(pRes, nullptr);
    for (int32_t t = 0; t < COrv7ScriptResource::kTypes; ++t) EXPECT_EQ(pRes->GetSlot(t) != nullptr, uItems > 26) << t;
    // The thread handed out for a type is the very one in the resource's slot, not a copy.
    if (uItems > 26) EXPECT_EQ(m_pScript->GetMotionScriptThread(2), pRes->GetSlot(2));
  }
  // Terminate drops the resource, while the Reset at the top of each round made loading possible
  // again.
  m_pScript->Terminate(true);
  EXPECT_EQ(m_pScript->GetScriptResource(), nullptr);
  MissionItemLookup() = pOld;
}

void* FindChunkNone(uint32_t, size_t*) { return nullptr; }

// The hangar package: item 3 the humans' motion script (with a state that counts its beginnings
// in the shared "calls" table), item 4 the hangar's script.
void* FindHangarItem(uint32_t uItem, size_t* pnSize) {
  static const char kMotion[] =
      "hangar_motion = (hangar_motion or 0) + 1 "
      "Idle = { OnBeginState = function(self, h) calls.began = (calls.began or 0) + 1 end }";
  static const char kScript[] = "function OnInit() hangar_inited = true end";
  static const char kNotATable[] = "MOPX and more bytes than a header";
  const char* p = uItem == 3 ? kMotion : uItem == 4 ? kScript : uItem == 2 ? kNotATable : nullptr;
  if (!p) return nullptr;
  *pnSize = std::strlen(p);
  // The finder type returns a plain void pointer, hence the cast; the text is still const and must
  // not be written to.
  return const_cast<char*>(p);
}

// In the hangar every soldier runs the hangar's motion script in a thread of its own, which goes
// back to the game script when the soldier goes.
TEST_F(GameScriptTest, HangarSoldiersGetThreadsOfTheirOwn) {
  // The hangar case depends on there being no mission manager.
  ASSERT_EQ(g_pMissionManager, nullptr);
  const MissionItemFinder pOld = HangarItemLookup();
  HangarItemLookup() = &FindHangarItem;
  Run("hangar_motion = nil hangar_inited = nil");
  EXPECT_EQ(m_pScript->LoadHangarScript(), 0);
  EXPECT_TRUE(Truth("hangar_inited == true"));
  EXPECT_TRUE(m_pScript->HasRunInit());
  EXPECT_FALSE(m_pScript->GetNodeRegistry().IsBuilt()) << "the hangar leaves the registry open";
  COrv7ScriptResource* pRes = m_pScript->GetScriptResource();
  ASSERT_NE(pRes, nullptr);
  EXPECT_EQ(pRes->GetMotionTable(), nullptr) << "a block that is no motion table";
  Run("a = Game.CreateHuman() b = Game.CreateHuman()");
  for (int32_t i = 0; i < 2; ++i) {
    ASSERT_NE(m_pManager->GetObj(i), nullptr);
    // Creating a soldier does not give it a thread here; binding its components does.
    m_pManager->GetObj(i)->BindComponents();
  }
  EXPECT_EQ(pRes->GetHangarThreadCount(), 2u);
  COrv7ObjBase* pFirst = m_pManager->GetObj(0);
  ASSERT_NE(pFirst, nullptr);
  // Unregistered first and destroyed second, the same order TearDown uses.
  m_pManager->UnregisterObj(pFirst, pFirst->m_nObjId);
  DestroyObj(pFirst);
  // The count falls with the soldier, so its thread is no longer listed as in use.
  EXPECT_EQ(pRes->GetHangarThreadCount(), 1u);
  // An update after the soldier is gone must get by without it.
  m_pScript->Update(kGameScriptFrame);
  Run("a = nil b = nil hangar_motion = nil hangar_inited = nil OnInit = nil");
  HangarItemLookup() = &FindChunkNone;
  // With no script item to be found, loading reports -1 instead of 0.
  EXPECT_EQ(m_pScript->LoadHangarScript(), -1);
  HangarItemLookup() = pOld;
}

// "OnInit" counts as run only when it ran without an error.
void* FindHangarItemFailingInit(uint32_t uItem, size_t* pnSize) {
  static char kScript[] = "function OnInit() error('no hangar') end";
  if (uItem != 4) return nullptr;
  *pnSize = std::strlen(kScript);
  return kScript;
}

TEST_F(GameScriptTest, TheHangarScriptsInitRunsOnlyWithoutAnError) {
  const MissionItemFinder pOld = HangarItemLookup();
  HangarItemLookup() = &FindHangarItemFailingInit;
  // The result speaks for the chunk alone. It defined OnInit without trouble, and the error came
  // when OnInit was called, which HasRunInit reports separately.
  EXPECT_EQ(m_pScript->LoadHangarScript(), 0) << "the chunk itself ran";
  EXPECT_FALSE(m_pScript->HasRunInit());
  HangarItemLookup() = &FindHangarItem;
  Run("hangar_motion = nil hangar_inited = nil");
  ASSERT_EQ(m_pScript->LoadHangarScript(), 0);
  // A later load of a good script on the same object sets the flag, so the earlier failure does
  // not stick.
  EXPECT_TRUE(m_pScript->HasRunInit());
  Run("hangar_motion = nil hangar_inited = nil OnInit = nil");
  HangarItemLookup() = pOld;
}

}  // namespace

namespace {

// Terminate deletes every thread the script made; a soldier that outlives it runs in a thread
// taken anew, never in the deleted one.
TEST_F(GameScriptTest, TerminateDeletesTheThreadsAndSoldiersTakeTheirsAnew) {
  ASSERT_EQ(g_pMissionManager, nullptr);
  const MissionItemFinder pOld = HangarItemLookup();
  HangarItemLookup() = &FindHangarItem;
  ASSERT_EQ(m_pScript->LoadHangarScript(), 0);
  Run("a = Game.CreateHuman()");
  auto* pSoldier = dynamic_cast<COrv7ObjHuman*>(m_pManager->GetObj(0));
  ASSERT_NE(pSoldier, nullptr);
  pSoldier->BindComponents();
  ASSERT_NE(pSoldier->GetScriptLink(), nullptr);
  // Runs Idle's begin handler from the hangar's motion script, which adds one to calls.began.
  pSoldier->EnterScriptState("Idle");
  EXPECT_TRUE(Truth("calls.began == 1"));
  EXPECT_GE(m_pScript->GetThreadCount(), 1u);
  // Kept to show that Terminate changes it; with a new number, threads taken earlier can be told
  // from current ones.
  const uint32_t uLife = COrv7GameScript::GetThreadLife();

  m_pScript->Terminate(true);
  EXPECT_EQ(m_pScript->GetThreadCount(), 0u);
  EXPECT_NE(COrv7GameScript::GetThreadLife(), uLife);
  // The soldier still exists, but its thread is deleted and there is no resource to take another
  // from, so this has to do nothing and not fail.
  pSoldier->EnterScriptState("Idle");
  EXPECT_TRUE(Truth("calls.began == 1")) << "no resource: the hangar motion script is not run again";

  // Reset brings the script resource back without another LoadHangarScript call.
  m_pScript->Reset();
  pSoldier->EnterScriptState("Idle");
  EXPECT_TRUE(Truth("calls.began == 2")) << "the soldier's new thread ran the motion script again";
  ASSERT_NE(m_pScript->GetScriptResource(), nullptr);
  // The soldier holds one thread again, taken when it entered the state and not through a second
  // BindComponents.
  EXPECT_EQ(m_pScript->GetScriptResource()->GetHangarThreadCount(), 1u);
  m_pScript->Update(kGameScriptFrame);
  Run("a = nil hangar_inited = nil OnInit = nil");
  HangarItemLookup() = pOld;
}

}  // namespace

namespace {

ORV::DplBuildItem EmptyPackage() { return PackageItem({}); }
// A model-set package: one set whose row names nested package 1 (no model in it).
ORV::DplBuildItem OneModelSet() {
  std::vector<uint8_t> index = {1, 0, 0, 0, 1, 0, 1, 0};
  return PackageItem({DataItem(index), EmptyPackage()});
}

// ObjectIF.SetModel gives an object without a model the actor of the number from the mission
// package's model items 4 and 5, SetHangarModel from the hangar's model set; without the package
// the object stays without one, set up all the same.
TEST_F(GameScriptTest, SetModelTakesTheActorOfThePackagesModelSet) {
  // Six items with the model set at index 4 and an empty package at index 5. The hangar package
  // has its set at index 0.
  LoadedPackage mission(PackageItem({EmptyPackage(), EmptyPackage(), EmptyPackage(), EmptyPackage(), OneModelSet(),
                                     EmptyPackage()}));
  LoadedPackage hangar(PackageItem({OneModelSet(), EmptyPackage()}));
  ASSERT_TRUE(mission.Ok());
  ASSERT_TRUE(hangar.Ok());
  // Holds bare pointers into the two loaded packages, so the packages have to outlive it.
  CActorPackagesFake packages;
  packages.pMission = mission.Node();
  packages.pHangar = hangar.Node();
  SetActorPackages(&packages);
  Run("a = Game.CreateHuman() b = Game.CreateHuman() c = Game.CreateHuman()");
  COrv7ObjBase* apObj[3] = {m_pManager->GetObj(0), m_pManager->GetObj(1), m_pManager->GetObj(2)};
  for (COrv7ObjBase* p : apObj) {
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->GetActor(), nullptr);
  }
  // Takes the mission package away for a moment to show that a missing one still lets SetModel
  // finish the object's setup.
  packages.pMission = nullptr;
  Run("b:SetModel(0)");
  EXPECT_EQ(apObj[1]->GetActor(), nullptr) << "no mission package";
  EXPECT_TRUE(apObj[1]->HasState(COrv7ObjBase::kSetUp));
  packages.pMission = mission.Node();
  Run("a:SetModel(0) c:SetHangarModel(0)");
  ASSERT_NE(apObj[0]->GetActor(), nullptr);
  EXPECT_NE(apObj[2]->GetActor(), nullptr);
  // The address is kept so that the later calls can be seen to leave the same actor in place, not
  // an equal one.
  const void* pFirst = apObj[0]->GetActor();
  Run("a:SetModel(0) a:SetHangarModel(0)");
  EXPECT_EQ(apObj[0]->GetActor(), pFirst) << "an object with a model keeps it";
  // A number the sets do not hold gives no actor (an actor without slots would hide the object).
  Run("d = Game.CreateHuman() d:SetModel(1) d:SetModel(255) d:SetModel(-1) d:SetHangarModel(1)");
  ASSERT_NE(m_pManager->GetObj(3), nullptr);
  EXPECT_EQ(m_pManager->GetObj(3)->GetActor(), nullptr);
  // The four failed attempts do not spoil the object: a valid number still gives it an actor.
  Run("d:SetModel(0)");
  EXPECT_NE(m_pManager->GetObj(3)->GetActor(), nullptr);
  // The fake is a local, so the global hook must let go of it before the test returns.
  SetActorPackages(nullptr);
  Run("a = nil b = nil c = nil d = nil");
}

}  // namespace

namespace {

// Built once and kept in static storage, so the bytes stay put after a look-up has handed out
// their address.
std::vector<uint8_t>& HangarMotionTable() {
  static std::vector<uint8_t> s_table = motiontest::BuildSet({{"idle", motiontest::ClipSpec{}}});
  return s_table;
}
// Replaces item 2 with a real motion table and passes the rest on, so scripts and motion table
// load together.
void* FindHangarTableItem(uint32_t uItem, size_t* pnSize) {
  if (uItem == 2) {
    *pnSize = HangarMotionTable().size();
    return HangarMotionTable().data();
  }
  return FindHangarItem(uItem, pnSize);
}

// A hangar soldier's motion player takes the motion table of the game script's resources.
TEST_F(GameScriptTest, HangarSoldiersPlayTheResourcesMotionTable) {
  ASSERT_EQ(g_pMissionManager, nullptr);
  const MissionItemFinder pOld = HangarItemLookup();
  HangarItemLookup() = &FindHangarTableItem;
  ASSERT_EQ(m_pScript->LoadHangarScript(), 0);
  ORV::MotionSet* pTable = m_pScript->GetScriptResource()->GetMotionTable();
  // Here the block is accepted as a motion table, unlike the plain text that FindHangarItem gives
  // for the same item.
  ASSERT_NE(pTable, nullptr);
  Run("a = Game.CreateHuman()");
  auto* pSoldier = dynamic_cast<COrv7ObjHuman*>(m_pManager->GetObj(0));
  ASSERT_NE(pSoldier, nullptr);
  pSoldier->BindComponents();
  ASSERT_NE(pSoldier->m_pMotionPlayer, nullptr);
  EXPECT_EQ(pSoldier->m_pMotionPlayer->m_library.GetCount(), 1);
  // Compares addresses: the player uses the clip inside the shared table and has no copy of its
  // own.
  EXPECT_EQ(pSoldier->m_pMotionPlayer->m_library.GetMotion(0, 0), ORV::MotionSet::GetClip(pTable, 0));
  Run("a = nil hangar_inited = nil OnInit = nil");
  HangarItemLookup() = pOld;
}

}  // namespace

namespace {

// The twelve waits' kind codes and names; the frame wait counts updates.
TEST_F(GameScriptTest, WaitsCarryTheirKindsAndNames) {
  // The null objects are harmless here because these waits are asked for kind and name and are
  // never updated.
  COrv7ScriptLatentFunc_WaitCoroutine co(0);
  COrv7ScriptLatentFunc_WaitMotionProgress motion(nullptr, 0.5f);
  COrv7ScriptLatentFunc_WaitObjDead dead(nullptr);
  COrv7ScriptLatentFunc_WaitReachDestination moveTo(nullptr);
  COrv7ScriptLatentFunc_WaitSequenceFinished sequence(1);
  COrv7ScriptLatentFunc_WaitTime time(1.0f);
  COrv7ScriptLatentFunc_WaitUserEvent user("e", 0);
  COrv7ScriptLatentFunc_WaitOneshotAction action(nullptr);
  COrv7ScriptLatentFunc_WaitTutorialEvent tutorial;
  COrv7ScriptLatentFunc_WaitMissionFlag flag("f", 1);
  COrv7ScriptLatentFunc_WaitRotateTo rotate(nullptr);
  COrv7ScriptLatentFunc_WaitFrame frame(2);
  // The order matters: a wait's index in this array is the kind code expected of it, and the names
  // follow the same order.
  const COrv7ScriptLatentFunc* const waits[] = {&co,   &motion,   &dead, &moveTo, &sequence, &time,
                                                &user, &action, &tutorial, &flag, &rotate, &frame};
  const char* const names[] = {"Game.Wait.Coroutine", "Game.Wait.MotionProgress", "Game.Wait.Dead",
                               "Game.Wait.MoveTo", "Game.Wait.SequenceFinished", "Game.Wait.Time",
                               "Game.WaitUserEvent", "Game.Wait.OneshotAction", "Tutorial.WaitEvent",
                               "Game.WaitFlag", "Game.WaitRotateTo", "Game.Wait.Frame"};
  for (int32_t k = 0; k < 12; ++k) {
    EXPECT_EQ(waits[k]->GetKind(), k) << names[k];
    EXPECT_STREQ(waits[k]->GetName(), names[k]);
  }
  // A count of 2 ends on the second update, and a count of 0 on the first.
  EXPECT_FALSE(frame.Update(kGameScriptFrame));
  EXPECT_TRUE(frame.Update(kGameScriptFrame));
  COrv7ScriptLatentFunc_WaitFrame none(0);
  EXPECT_TRUE(none.Update(kGameScriptFrame));
}

}  // namespace

namespace {

// What a script may have at once: tasks, posted user events, node-action callbacks, object groups
// and their members, nodes and links; what goes beyond is not added.
TEST_F(GameScriptTest, ScriptsAllocateWithinTheirBudgets) {
  Run("ids = {} local f = function() end "
      "for i = 1, 4097 do ids[i] = Game.CreateCoroutine(f) end");
  // Ids run from 0 to 4095 for 4096 coroutines, and the next request gets -1.
  EXPECT_TRUE(Truth("ids[1] == 0 and ids[4096] == 4095 and ids[4097] == -1"));
  COrv7ScriptTaskManager& tasks = m_pScript->GetTaskManager();
  EXPECT_EQ(tasks.GetTaskCount(), COrv7ScriptTaskManager::kMaxTasks);
  // Event and radio tasks draw on the same limit as coroutines, so they are refused while the list
  // is full.
  EXPECT_LT(tasks.CreateSendUserEventTask("e", 0, 0.0f), 0);
  EXPECT_LT(tasks.CreatePlayRadioTask("r", 0, 0.0f), 0);
  // The coroutines end and leave the list (a pass past its time leaves the rest to the next).
  for (int i = 0; i < 100 && tasks.GetTaskCount() > 0; ++i) m_pScript->Update(kGameScriptFrame);
  EXPECT_EQ(tasks.GetTaskCount(), 0u);
  EXPECT_GE(tasks.CreatePlayRadioTask("r", 0, 0.0f), 0);
  Run("ids = nil");

  // An event that is already posted is not stored twice. "same" therefore takes one place and e1
  // to e4095 the other 4095, which leaves none for e4096.
  for (int32_t i = 0; i < 3; ++i) tasks.PostUserEvent("same", 0);
  for (size_t i = 1; i <= COrv7ScriptTaskManager::kMaxPostedEvents; ++i)
    tasks.PostUserEvent(("e" + std::to_string(i)).c_str(), 0);
  EXPECT_TRUE(tasks.HasUserEvent("same", 0));
  EXPECT_TRUE(tasks.HasUserEvent("e4095", 0)) << "the repeats took no room";
  EXPECT_FALSE(tasks.HasUserEvent("e4096", 0));

  const CLuaRef none;
  // Setting a callback again for key 7 keeps a single entry, however often it is done.
  for (size_t i = 0; i <= COrv7GameScript::kMaxNodeActions; ++i) m_pScript->SetNodeActionCallback(none, 7);
  EXPECT_EQ(m_pScript->GetNodeActions().size(), 1u);
  for (size_t i = 0; i <= COrv7GameScript::kMaxNodeActions; ++i)
    m_pScript->SetNodeActionCallback(none, static_cast<NameHash>(100 + i));
  // Key 7 holds one place already, so of the new keys the last two find no room.
  EXPECT_EQ(m_pScript->GetNodeActions().size(), COrv7GameScript::kMaxNodeActions);

  // Groups may share a name: each call makes another one, until the limit.
  for (size_t i = 0; i <= COrv7GameScript::kMaxObjectGroups; ++i) m_pScript->CreateObjectGroup("g");
  EXPECT_EQ(m_pScript->GetObjectGroupCount(), static_cast<int32_t>(COrv7GameScript::kMaxObjectGroups));
  Run("a = Game.CreateHuman()");
  COrv7ScriptObjectGroup* pGroup = m_pScript->GetObjectGroup(0);
  ASSERT_NE(pGroup, nullptr);
  // The same object is added over and over and each time takes a place, so members are not checked
  // for repeats.
  for (size_t i = 0; i <= COrv7ScriptObjectGroup::kMaxMembers; ++i) pGroup->Add(m_pManager->GetObj(0));
  EXPECT_EQ(pGroup->GetCount(), static_cast<int32_t>(COrv7ScriptObjectGroup::kMaxMembers));
  m_pScript->DestroyObjectGroups();
  Run("a = nil");

  COrv7ScriptNodeRegistry& nodes = m_pScript->GetNodeRegistry();
  for (size_t i = 0; i < COrv7ScriptNodeRegistry::kMaxNodes; ++i)
    ASSERT_NE(nodes.AddNode("n", 0.0f, 0.0f, 0.0f, 0.0f), nullptr);
  EXPECT_EQ(nodes.AddNode("n", 0.0f, 0.0f, 0.0f, 0.0f), nullptr);
  // Repeated links count too, unlike repeated user events.
  for (size_t i = 0; i < COrv7ScriptNodeRegistry::kMaxLinks; ++i) ASSERT_TRUE(nodes.AddLink("n", "m"));
  EXPECT_FALSE(nodes.AddLink("n", "m"));
  nodes.Reset();
  EXPECT_NE(nodes.AddNode("n", 0.0f, 0.0f, 0.0f, 0.0f), nullptr) << "a reset gives the room back";
  nodes.Reset();
}

}  // namespace

namespace {

// A frame's coroutines share one run's instruction budget: one that spins through it fails and
// ends, and the ones after it wait for the next frame instead of running on.
TEST_F(GameScriptTest, AFramesCoroutinesShareOneBudget) {
  SetScriptInstructionCap(200000);
  // Puts the cap back to 0 when the test ends, even if an ASSERT returns early, because the cap
  // would otherwise apply to later tests.
  struct Restore {
    ~Restore() { SetScriptInstructionCap(0); }
  } restore;
  Run("spins = 0 after = 0 "
      "Game.CreateCoroutine(function() while true do spins = spins + 1 end end) "
      "Game.CreateCoroutine(function() while true do after = after + 1 Game.WaitFrame() end end)");
  COrv7ScriptTaskManager& tasks = m_pScript->GetTaskManager();
  ASSERT_EQ(tasks.GetTaskCount(), 2u);
  testing::internal::CaptureStderr();
  // Calls the task manager directly, so nothing else the script does in a frame can use up the
  // budget.
  tasks.Update(kGameScriptFrame);
  const std::string out = testing::internal::GetCapturedStderr();
  EXPECT_NE(out.find("budget"), std::string::npos) << out;
  // The first coroutine ran and used up the budget; the second was not started in this pass.
  EXPECT_TRUE(Truth("spins > 0 and after == 0"));
  EXPECT_EQ(tasks.GetTaskCount(), 1u) << "the spinning coroutine failed and ended";
  tasks.Update(kGameScriptFrame);
  // A new pass brings a new budget, and the waiting coroutine gets its first turn.
  EXPECT_TRUE(Truth("after == 1"));
  tasks.Update(kGameScriptFrame);
  tasks.Update(kGameScriptFrame);
  EXPECT_TRUE(Truth("after >= 2"));
  Run("spins = nil after = nil");
}

// A thread the machine does not run for a while (a loaded machine, a stopped process) has spent
// none of its runs' time: a coroutine whose thread is off the processor for longer than a run's
// time bound still ends its work, and the frame's pass still resumes the coroutines after it.
// (Stall stands for that: 40 ms of wall time, none of processor time, against the 30 ms bound.)
TEST_F(GameScriptTest, TimeTheThreadIsNotRunSpendsNoRunsTimeNorTheFramesPass) {
  // Puts a sleeping function into Lua. The sleep takes wall time but next to no processor time,
  // like a thread that is not being run.
  lua_pushcfunction(L(), [](lua_State*) -> int {
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    return 0;
  });
  lua_setglobal(L(), "Stall");
  // Two stalls make 80 ms of wall time in one run. The loops after them execute Lua instructions,
  // so that a bound on wall time would have the chance to trip.
  Run("first = false second = false "
      "Game.CreateCoroutine(function() Stall() for i = 1, 5000 do end Stall() for i = 1, 5000 do end "
      "first = true end) "
      "Game.CreateCoroutine(function() second = true end)");
  COrv7ScriptTaskManager& tasks = m_pScript->GetTaskManager();
  ASSERT_EQ(tasks.GetTaskCount(), 2u);
  testing::internal::CaptureStderr();
  tasks.Update(kGameScriptFrame);
  const std::string out = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(Truth("first")) << "the stalled run ended its work\n" << out;
  EXPECT_TRUE(Truth("second")) << "the coroutine after it ran in the same frame";
  EXPECT_EQ(out.find("time bound"), std::string::npos) << out;
  // Both coroutines finished within the single update, so neither was failed nor put off to the
  // next frame.
  EXPECT_EQ(tasks.GetTaskCount(), 0u);
  Run("Stall = nil first = nil second = nil");
}

}  // namespace
