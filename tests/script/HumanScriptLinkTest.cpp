/*
 * Drives a soldier's Lua state tables through COrv7HumanScriptLink and checks which table
 * functions run, in what order, and what is left afterwards. The fixture sets up an object
 * manager, a game script and a registered soldier over the global VM; its tables append marks to a
 * Lua list, which Log() joins with commas for comparison. The earlier tests call the fixture's own
 * link directly, while the later ones let the soldier build a link in BindComponents and act
 * through it. Latent functions run as tasks, so a test must call Update before it can expect their
 * marks.
 */
#include <gtest/gtest.h>
#include <lua.hpp>

#include <algorithm>
#include <memory>
#include <string>

#include "game/mission/PlayMode.h"
#include "game/object/ObjHuman.h"
#include "game/object/core/ObjManager.h"
#include "script/GameScript.h"
#include "script/HumanScriptLink.h"
#include "script/LuaState.h"

using namespace ORV;
using namespace ORV::Lua;

namespace {

// The VM is shared by the whole suite, so Lua globals survive from one test to the next unless
// TearDown or the test itself clears them.
class HumanScriptLinkTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { InitGlobalVM(); }
  void SetUp() override {
    GetGlobalVM().Activate();
    m_pManager = std::make_unique<COrv7ObjManager>();
    SetCurrentObjManager(m_pManager.get());
    m_pScript = std::make_unique<COrv7GameScript>(GetGlobalVM());
    COrv7GameScript::SetInstance(m_pScript.get());
    m_pHuman = new COrv7ObjHuman();
    ASSERT_GE(m_pManager->RegisterObj(m_pHuman, 7), 0);
    // The init+ mark also checks the argument: GetMoveDirection succeeds under pcall only if h is
    // accepted as a soldier, otherwise the mark ends in the plain Lua type, such as init+nil.
    // State_Run has no OnEndState, so leaving it adds no mark.
    Run("log = {}\n"
        "function Note(s) log[#log + 1] = s end\n"
        "State_Init = { OnBeginState = function(h) Note('init+' .. (pcall(Game.HumanIF.GetMoveDirection, h) and 'HumanIF' or type(h))) end,\n"
        "               OnEndState = function(h) Note('init-') end }\n"
        "State_Walk = { OnBeginState = function(h) Note('walk+') end,\n"
        "               OnEndState = function(h) Note('walk-') end,\n"
        "               Latent = function(t, h) Note('latent') coroutine.yield() Note('latent2') end }\n"
        "State_Run = { OnBeginState = function(h) Note('run+') end }\n"
        "State_Bad = { OnBeginState = function(h) error('broken state') end,\n"
        "              OnEndState = function(h) Note('bad-') end }\n");
    m_pLink = std::make_unique<COrv7HumanScriptLink>(m_pHuman, &GetGlobalVM(), &m_pScript->GetTaskManager());
  }
  void TearDown() override {
    // The link goes first because it was given pointers to the soldier and to the script's task
    // manager. The collection then runs while both still exist.
    m_pLink.reset();
    Run("log = nil State_Init = nil State_Walk = nil State_Run = nil State_Bad = nil Note = nil");
    Run("collectgarbage('collect')");
    COrv7GameScript::SetInstance(nullptr);
    m_pScript.reset();
    // The test deletes the soldier itself, so it is taken out of the manager first, which would
    // otherwise keep a pointer to a deleted object.
    m_pManager->UnregisterObj(m_pHuman, m_pHuman->m_nObjId);
    delete m_pHuman;
    SetCurrentObjManager(nullptr);
    COrv7PlayMode::Setup();
  }
  static lua_State* L() { return GetGlobalVM().GetLuaState(); }
  // ASSERT_EQ returns from this function only. A chunk that fails to load or run marks the test as
  // failed, but the caller carries on with its next line.
  static void Run(const char* pszChunk) {
    ASSERT_EQ(luaL_loadstring(L(), pszChunk), 0) << lua_tostring(L(), -1);
    ASSERT_EQ(lua_pcall(L(), 0, 0, 0), 0) << lua_tostring(L(), -1);
  }
  // SetFromTop takes the pushed value off the stack; the stack height checks made after calls to
  // this helper depend on that.
  static CLuaRef Global(const char* pszName) {
    lua_getfield(L(), LUA_GLOBALSINDEX, pszName);
    CLuaRef ref;
    ref.SetFromTop(L());
    return ref;
  }
  static std::string Log() {
    lua_getfield(L(), LUA_GLOBALSINDEX, "table");
    lua_getfield(L(), -1, "concat");
    lua_getfield(L(), LUA_GLOBALSINDEX, "log");
    lua_pushstring(L(), ",");
    lua_pcall(L(), 2, 1, 0);
    // Copied before the pop, since the pointer from lua_tostring is only good while the value is
    // on the stack. The two values popped are the result and the "table" library.
    std::string s = lua_tostring(L(), -1);
    lua_pop(L(), 2);
    return s;
  }

  std::unique_ptr<COrv7ObjManager> m_pManager;
  std::unique_ptr<COrv7GameScript> m_pScript;
  COrv7ObjHuman* m_pHuman = nullptr;
  std::unique_ptr<COrv7HumanScriptLink> m_pLink;
};

TEST_F(HumanScriptLinkTest, StartsFreeAndEntersInitFirst) {
  // -100 is the code of a free slot.
  for (int32_t i = 0; i < COrv7HumanScriptLink::kTransitions; ++i) EXPECT_EQ(m_pLink->GetTransitionCode(i), -100);
  EXPECT_EQ(m_pLink->GetLatentTask(), -1);
  EXPECT_FALSE(m_pLink->GetCurrentTable().IsValid());
  ASSERT_TRUE(m_pLink->ChangeScriptStateByName("State_Init"));
  EXPECT_EQ(Log(), "init+HumanIF");
  EXPECT_FALSE(m_pLink->ChangeScriptStateByName("State_Missing"));
}

TEST_F(HumanScriptLinkTest, SameEventTwiceKeepsTheFirstTable) {
  m_pLink->ChangeScriptStateByName("State_Init");
  m_pLink->RegisterTransition(-97, Global("State_Walk"));
  // Slot 0 already holds -97, so this call changes nothing: slot 1 stays free and the dispatch
  // below enters State_Walk, not State_Run.
  m_pLink->RegisterTransition(-97, Global("State_Run"));
  EXPECT_EQ(m_pLink->GetTransitionCode(0), -97);
  EXPECT_EQ(m_pLink->GetTransitionCode(1), -100);
  m_pLink->DispatchEvent(-96);  // nothing registered
  EXPECT_EQ(Log(), "init+HumanIF");
  m_pLink->DispatchEvent(-97);
  EXPECT_EQ(Log(), "init+HumanIF,init-,walk+");
  // The change freed every entry.
  EXPECT_EQ(m_pLink->FindTransition(-97), nullptr);
}

TEST_F(HumanScriptLinkTest, FullTableIgnoresFurtherRegistrations) {
  // Codes count up from -99, so they are distinct and stay clear of the free mark -100. Each call
  // therefore takes a slot of its own and none is left for 1000.
  for (int32_t i = 0; i < COrv7HumanScriptLink::kTransitions; ++i) m_pLink->RegisterTransition(-99 + i, Global("State_Run"));
  m_pLink->RegisterTransition(1000, Global("State_Walk"));
  EXPECT_EQ(m_pLink->FindTransition(1000), nullptr);
}

TEST_F(HumanScriptLinkTest, StateWithoutLatentStillBeginsAndEnds) {
  m_pLink->ChangeScriptStateByName("State_Init");
  EXPECT_EQ(m_pLink->GetLatentTask(), -1);
  m_pLink->ChangeScriptStateByName("State_Run");
  EXPECT_EQ(Log(), "init+HumanIF,init-,run+");
  EXPECT_FALSE(m_pLink->IsLatentRunning());
}

TEST_F(HumanScriptLinkTest, LatentRunsAsBoundTaskAndStopsOnChange) {
  m_pLink->ChangeScriptStateByName("State_Walk");
  ASSERT_GE(m_pLink->GetLatentTask(), 0);
  EXPECT_TRUE(m_pLink->IsLatentRunning());
  const COrv7ScriptCoroutine* pTask = m_pScript->GetTaskManager().FindActiveTask(m_pLink->GetLatentTask());
  ASSERT_NE(pTask, nullptr);
  EXPECT_TRUE(pTask->m_bPersistent);
  // Entering the state only starts the task. This update runs it up to its yield, which gives
  // "latent" but not yet "latent2".
  m_pScript->GetTaskManager().Update(0.1f);
  EXPECT_EQ(Log(), "walk+,latent");
  const int32_t nTask = m_pLink->GetLatentTask();
  m_pLink->ChangeScriptStateByName("State_Run");
  EXPECT_EQ(m_pLink->GetLatentTask(), -1);
  const COrv7ScriptCoroutine* pOld = m_pScript->GetTaskManager().FindActiveTask(nTask);
  // Both outcomes are accepted: the manager may have dropped the task already or may still list it
  // as aborted.
  EXPECT_TRUE(!pOld || pOld->m_bAborted);
  // A task that was still alive would be resumed past its yield here and add "latent2".
  m_pScript->GetTaskManager().Update(0.1f);
  EXPECT_EQ(Log(), "walk+,latent,walk-,run+");
}

TEST_F(HumanScriptLinkTest, RaisingStateFunctionIsReportedAndTheChangeCompletes) {
  // Height of the Lua stack that the failing calls below must restore, so that errors leave
  // nothing behind on the shared VM.
  const int nTop = lua_gettop(L());
  testing::internal::CaptureStderr();
  m_pLink->ChangeScriptStateByName("State_Bad");
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("broken state"), std::string::npos);
  // The table becomes current although its OnBeginState raised, which is why its OnEndState still
  // runs at the next change and logs "bad-".
  EXPECT_TRUE(m_pLink->GetCurrentTable().Equals(Global("State_Bad")));
  EXPECT_EQ(lua_gettop(L()), nTop);
  m_pLink->ChangeScriptStateByName("State_Run");
  EXPECT_EQ(Log(), "bad-,run+");
  // A raising "OnEndState" or "OnChangeAttention": reported, and the link goes on.
  Run("State_Sour = { OnEndState = function(h) error('sour end') end,\n"
      "               OnChangeAttention = function(h) error('sour attention') end }");
  // State_Sour has no OnBeginState and State_Run no OnEndState, so this change adds no mark.
  m_pLink->ChangeScriptStateByName("State_Sour");
  testing::internal::CaptureStderr();
  m_pLink->CallStateFunction("OnChangeAttention");
  m_pLink->ChangeScriptStateByName("State_Walk");
  const std::string err2 = testing::internal::GetCapturedStderr();
  EXPECT_NE(err2.find("sour attention"), std::string::npos);
  EXPECT_NE(err2.find("sour end"), std::string::npos);
  EXPECT_TRUE(m_pLink->GetCurrentTable().Equals(Global("State_Walk")));
  EXPECT_EQ(Log(), "bad-,run+,walk+");
  EXPECT_EQ(lua_gettop(L()), nTop);
  Run("State_Sour = nil");
}

TEST_F(HumanScriptLinkTest, BoundSoldierChangesStatesThroughItsLink) {
  Run("State_Init = { OnBeginState = function(h) Note('init+') h:SetTransition(-97, State_Walk) end,\n"
      "               OnEndState = function(h) Note('init-') end }");
  m_pHuman->m_current.m_mtxRotation.SetIdentity();
  m_pHuman->m_next.Assign(m_pHuman->m_current);
  // Binding creates a second link, separate from m_pLink, and enters State_Init at once. The table
  // therefore has to be replaced before this call.
  m_pHuman->BindComponents();
  COrv7HumanScriptLink* pLink = m_pHuman->GetScriptLink();
  ASSERT_NE(pLink, nullptr);
  EXPECT_TRUE(m_pHuman->HasScriptParts());
  EXPECT_EQ(Log(), "init+");
  EXPECT_TRUE(m_pHuman->m_action.IsIn(COrv7ObjHuman_ActionState::kStateIdle));
  ASSERT_NE(pLink->FindTransition(-97), nullptr);
  // Walking forward sends EVENT_WALK: the link takes the registered table.
  ASSERT_TRUE(m_pHuman->m_action.MoveTo(1.0f, {0.0f, 0.0f, 20.0f, 1.0f}, 0));
  EXPECT_TRUE(m_pHuman->m_action.IsIn(COrv7ObjHuman_ActionState::kStateWalk));
  EXPECT_EQ(Log(), "init+,init-,walk+");
  EXPECT_TRUE(pLink->GetCurrentTable().Equals(Global("State_Walk")));
  const int32_t nTask = pLink->GetLatentTask();
  ASSERT_GE(nTask, 0);
  m_pScript->Update(0.1f);
  EXPECT_EQ(Log(), "init+,init-,walk+,latent");
  // Releasing the parts stops the soldier's tasks.
  m_pHuman->ReleaseScriptParts();
  EXPECT_EQ(m_pHuman->GetScriptLink(), nullptr);
  const COrv7ScriptCoroutine* pTask = m_pScript->GetTaskManager().FindActiveTask(nTask);
  EXPECT_TRUE(!pTask || pTask->m_bAborted);
  // Would log "latent2" if the task had survived the release.
  m_pScript->Update(0.1f);
  EXPECT_EQ(Log(), "init+,init-,walk+,latent");
}

TEST_F(HumanScriptLinkTest, WithoutMissionScriptNoLatentStarts) {
  COrv7GameScript::SetInstance(nullptr);
  // Makes the state entered on binding one that has a Latent, so the -1 below comes from the
  // absent game script and not from a table without that function.
  Run("State_Init = State_Walk");
  m_pHuman->BindComponents();
  COrv7HumanScriptLink* pLink = m_pHuman->GetScriptLink();
  ASSERT_NE(pLink, nullptr);
  EXPECT_EQ(Log(), "walk+");
  EXPECT_EQ(pLink->GetLatentTask(), -1);
  // Released while the instance is still null, so the release is exercised without a game script
  // too.
  m_pHuman->ReleaseScriptParts();
  COrv7GameScript::SetInstance(m_pScript.get());
}

TEST_F(HumanScriptLinkTest, LinkOutlivingItsGameScriptCallsNothing) {
  m_pHuman->BindComponents();
  ASSERT_NE(m_pHuman->GetScriptLink(), nullptr);
  EXPECT_EQ(Log(), "init+HumanIF");
  // If EnterScriptState still reached Lua, the new table would now log "walk+".
  Run("State_Init = State_Walk");
  // The static instance is cleared before the script is destroyed, so it is never left pointing at
  // a dead object.
  COrv7GameScript::SetInstance(nullptr);
  m_pScript.reset();
  m_pHuman->EnterScriptState("State_Init");
  m_pHuman->DispatchScriptEvent(-97);
  m_pHuman->CallScriptState("OnBeginState");
  EXPECT_EQ(Log(), "init+HumanIF");
  m_pHuman->ReleaseScriptParts();
}

TEST_F(HumanScriptLinkTest, StatesChangingEachOtherWithoutEndAreCapped) {
  // Each OnBeginState registers the other table and dispatches to it before returning, so every
  // change nests inside the one before. Only the link's depth limit ends this.
  Run("State_A = { OnBeginState = function(h) Note('a') h:SetTransition(-99, State_B) h:DispatchEvent(-99) end }\n"
      "State_B = { OnBeginState = function(h) Note('b') h:SetTransition(-99, State_A) h:DispatchEvent(-99) end }");
  m_pHuman->BindComponents();
  COrv7HumanScriptLink* pLink = m_pHuman->GetScriptLink();
  ASSERT_NE(pLink, nullptr);
  testing::internal::CaptureStderr();
  pLink->ChangeScriptStateByName("State_A");
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("too many nested"), std::string::npos);
  // Neither table has an OnEndState, so each nested change adds one mark. With a limit of 4 the
  // log would be "init+HumanIF,init-,a,b,a,b": six entries and five commas, the limit plus one.
  const std::string log = Log();
  // "init+HumanIF,init-", then one entry for each of the nested changes let through.
  EXPECT_EQ(std::count(log.begin(), log.end(), ','), static_cast<long>(COrv7HumanScriptLink::kMaxDepth) + 1);
  // The soldier's motion tree steps with its script parts.
  for (int i = 0; i < 5; ++i) m_pHuman->UpdateMotion(0.1f);
  // TearDown does not clear these two names.
  Run("State_A = nil State_B = nil");
}

}  // namespace
