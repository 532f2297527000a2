#include <gtest/gtest.h>

#include "audiokit/cuesheet.h"
#include "com/com.h"
#include "sound/PlatformSound.h"
#include "sound/Sound.h"
#include "xaudio2/sim.h"

#include "game/ai/ObjAircraftNpc2.h"
#include <lua.hpp>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "fakes/MissionFlagListFake.h"
#include "game/object/core/ArmsImpactData.h"
#include "game/arms/ArmsLaunchInfo.h"
#include "game/arms/ArmsManager.h"
#include "game/arms/classes/ArmsClassTable.h"
#include "game/camera/CameraGameDirector.h"
#include "game/world/CameraScriptRequests.h"
#include "game/mission/FlightMissionControl.h"
#include "game/mission/GunnerMissionControl.h"
#include "game/mission/MissionSound.h"
#include "game/mission/PlayMode.h"
#include "game/flight/path/FlightPathDataBase.h"
#include "game/object/ObjGunner.h"
#include "game/object/ObjPlayerGunnerHeli.h"
#include "game/object/ObjPlayerHeli.h"
#include "game/object/ObjPlayerPlane.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjManager.h"
#include "physics/manager/DebrisManager.h"
#include "save/Property.h"
#include "save/StatsManager.h"
#include "game/object/ObjHuman.h"
#include "script/GameScript.h"
#include "script/HumanScriptLink.h"
#include "script/LuaState.h"

using namespace ORV;
using namespace ORV::Lua;

namespace {

// An object that keeps the impacts it is given.
class RecordingObj : public COrv7ObjBase {
public:
  // Copies the whole record, so a test can read it after the caller's impact data is gone. A later
  // impact replaces it, and the counter tells whether one arrived at all.
  int32_t OnDamage(SArmsImpactData* pImpact, int32_t, int32_t) override {
    last = *pImpact;
    ++impacts;
    return 0;
  }
  bool IsPlayer() const override { return player; }
  SArmsImpactData last;
  int impacts = 0;
  bool player = false;
};

// Takes the arms manager's place through SetInstance and notes each launch instead of making a
// generator. Template numbers pile up call by call, while source and target hold those of the
// latest call.
class RecordingArms : public COrv7ArmsManager {
public:
  // The shot arrives as an untyped pointer and is read as launch info. The caller gets a null
  // generator, so nothing flies and nothing has to be freed.
  void* CreateGenerator(const void* pShot) override {
    const auto* p = static_cast<const COrv7ArmsLaunchInfo*>(pShot);
    templates.push_back(p->nWeaponType);
    source = p->owner.Get();
    target = p->aTargets[0].Get();
    return nullptr;
  }
  std::vector<int> templates;
  COrv7ObjBase* source = nullptr;
  COrv7ObjBase* target = nullptr;
};

// Holds the objects each test works on. The two recording objects are members declared after the
// manager, so they are destroyed before it. TearDown has to take them out of the manager first.
class ScriptGameTest : public ::testing::Test {
protected:
  // Done once for the suite, so Lua globals outlive a test. A name left set by one test is still
  // there in the next one.
  static void SetUpTestSuite() { InitGlobalVM(); }
  void SetUp() override {
    ASSERT_NE(L(), nullptr);
    GetGlobalVM().Activate();
    m_pManager = std::make_unique<COrv7ObjManager>();
    SetCurrentObjManager(m_pManager.get());
    m_pScript = std::make_unique<COrv7GameScript>(GetGlobalVM());
    COrv7GameScript::SetInstance(m_pScript.get());
    // Starting point for the tests: no mission control is current, the play kind is 0 and the
    // mission id is -1, which the script reads as 'none'. A test that needs another state sets it
    // itself.
    COrv7PlayMode::Set(true, true, false);
    COrv7PlayMode::SetPlayKind(0);
    COrv7PlayMode::SetCurrentMissionId(-1);
    COrv7GunnerMissionControl::SetCurrent(nullptr);
    COrv7FlightMissionControl::SetCurrent(nullptr);
    // Camera requests, stats records and unlocked achievements live outside the fixture. Clearing
    // them here lets tests compare exact counts, such as 15 impact cameras.
    COrv7CameraScriptRequests::GetInstance().Clear();
    COrv7StatsManager::GetInstance().Clear();
    ResetUnlockedAchievements();
  }
  void TearDown() override {
    // Collects the Lua values the test dropped while the script object and the manager still
    // exist, so that a finalizer which reaches for them finds them alive.
    Run("collectgarbage('collect')");
    COrv7GameScript::SetInstance(nullptr);
    m_pScript.reset();
    // Tests put mission controls and the arms recorder on their own stack. Those are gone by the
    // time TearDown runs, so the global pointers to them must be cleared here.
    COrv7GunnerMissionControl::SetCurrent(nullptr);
    COrv7FlightMissionControl::SetCurrent(nullptr);
    COrv7ArmsManager::SetInstance(nullptr);
    for (COrv7ObjBase*& p : m_pManager->m_apObjects) {
      if (!p) continue;
      // The loop variable refers to the manager's own slot, which unregistering may change. The
      // copy keeps the address for the test and the destruction that follow.
      COrv7ObjBase* pObj = p;
      m_pManager->UnregisterObj(pObj, pObj->m_nObjId);
      // What is left in the manager is destroyed here, except the two fixture members, which are
      // not heap objects. An object that a test owns itself, on the stack or in a unique_ptr, must
      // therefore be unregistered before the test ends.
      if (pObj != &m_recording && pObj != &m_second) DestroyObj(pObj);
    }
    SetCurrentObjManager(nullptr);
    COrv7PlayMode::Setup();
  }
  static lua_State* L() { return GetGlobalVM().GetLuaState(); }
  // Compiles and runs a chunk in protected mode, shows Lua's message on failure and checks that
  // the stack is as high as before. The ASSERT macros leave this helper only: a failed chunk marks
  // the test as failed, but the lines after the call still run.
  static void Run(const char* pszChunk) {
    const int top = lua_gettop(L());
    ASSERT_EQ(luaL_loadstring(L(), pszChunk), 0) << lua_tostring(L(), -1);
    ASSERT_EQ(lua_pcall(L(), 0, 0, 0), 0) << lua_tostring(L(), -1);
    EXPECT_EQ(lua_gettop(L()), top);
  }
  // Expects the chunk to compile and then raise an error, and returns its message, or an empty
  // string if the error value is no string. It returns a value, so it has to use EXPECT, as the
  // ASSERT macros need a void function.
  static std::string Fail(const char* pszChunk) {
    const int top = lua_gettop(L());
    EXPECT_EQ(luaL_loadstring(L(), pszChunk), 0);
    EXPECT_NE(lua_pcall(L(), 0, 0, 0), 0);
    std::string s = lua_isstring(L(), -1) ? lua_tostring(L(), -1) : "";
    // The error value is still on the stack here. Restoring the height keeps the next Run's stack
    // check valid.
    lua_settop(L(), top);
    return s;
  }
  // Reads a global as a number. Lua turns nil and other non-numbers into 0, so an unset global and
  // a stored 0 look the same. The WaitTime test uses this to see that its variable is not set yet.
  static double Number(const char* pszGlobal) {
    lua_getglobal(L(), pszGlobal);
    const double d = lua_tonumber(L(), -1);
    lua_pop(L(), 1);
    return d;
  }
  // A recording object in the manager, named for GetObj.
  RecordingObj& Register(RecordingObj& obj, const char* pszName) {
    // The option word 0 set below and the iterator filter 0 set at the end belong together: they
    // make the object visible to the script's look-up by name. The name itself is stored as its
    // CRC-32 only.
    obj.m_nKind = kObjKindGround;
    obj.m_nOptionWord = 0;
    obj.m_attribute.m_uNameKey = CalcCrc32(pszName);
    // Gives the object its script control before any script call, because several tests read
    // fields through that pointer directly.
    obj.EnsureScriptControl();
    EXPECT_GE(m_pManager->RegisterObj(&obj, kObjIdAnyFree), 0);
    m_pManager->SetIteratorFilter(0);
    return obj;
  }

  // The manager and the script object are also reachable through global pointers, which TearDown
  // clears. The manager is freed after TearDown, along with the fixture.
  std::unique_ptr<COrv7ObjManager> m_pManager;
  std::unique_ptr<COrv7GameScript> m_pScript;
  RecordingObj m_recording;
  RecordingObj m_second;
};

TEST_F(ScriptGameTest, CreatedObjectsFollowTheCreationRule) {
  // No mission is current in this first half, so the object gets option word 0 and the iterator
  // filter is 0. The manager is new, so the human lands in slot 0.
  Run("h = Game.CreateHuman() h:SetDDName('soldier')\n"
      "assert(h:GetBelong() == 1 and h:IsAlive())\n");
  COrv7ObjBase* pObj = m_pManager->GetObj(0);
  ASSERT_NE(pObj, nullptr);
  EXPECT_EQ(pObj->m_nKind, kObjKindHuman);
  EXPECT_EQ(pObj->m_nOptionWord, 0);
  EXPECT_EQ(pObj->m_attribute.m_fDisappearTime, 100000.0f);
  EXPECT_EQ(pObj->m_model.m_nMode, 0);
  EXPECT_NE(pObj->m_pScriptControl, nullptr);
  EXPECT_EQ(m_pManager->GetIterator().GetFilter(), 0);
  EXPECT_TRUE(m_pScript->IsReleaseListed(pObj));

  COrv7GunnerMissionControl gunner;
  gunner.m_nObjective = 3;
  COrv7GunnerMissionControl::SetCurrent(&gunner);
  // With objective 3 current, new objects get option word 3 + 1 = 4 and the filter becomes 3.
  // Slots follow the order of creation: vehicle 1, skin object 2, second human 3.
  Run("v = Game.CreateVehicle() s = Game.CreateSkinObject() h2 = Game.CreateHuman()");
  EXPECT_EQ(m_pManager->GetObj(3)->m_nOptionWord, 4);
  // The model mode depends on what was created: 0 for a human, 1 for a vehicle, 2 for a skin
  // object.
  EXPECT_EQ(m_pManager->GetObj(3)->m_model.m_nMode, 0);
  EXPECT_EQ(m_pManager->GetObj(1)->m_nOptionWord, 4);
  EXPECT_EQ(m_pManager->GetObj(1)->m_nKind, kObjKindGunnerGround);
  EXPECT_EQ(m_pManager->GetObj(1)->m_model.m_nMode, 1);
  EXPECT_EQ(m_pManager->GetObj(2)->m_model.m_nMode, 2);
  EXPECT_EQ(m_pManager->GetIterator().GetFilter(), 3);
  // Dropping the globals lets the collection in TearDown reach these interfaces. The VM is shared,
  // so they would otherwise stay into the next test.
  Run("h = nil v = nil s = nil h2 = nil");
}

TEST_F(ScriptGameTest, LookupsFindTheFirstOfTheNameOrNothing) {
  // Two objects share one name on purpose: both look-ups must give the same one.
  Register(m_recording, "tank");
  Register(m_second, "tank");
  m_second.m_next.m_vPosition = {3.0f, 4.0f, 0.0f, 1.0f};
  m_second.UpdateTransform(true);
  // A failed look-up gives an empty interface and not nil, so scripts can go on calling it. It
  // equals a new ObjectIF, and a distance measured to it is 0.
  Run("a = Game.GetObj('tank') b = Game.GetObj('tank') c = Game.GetObj('nobody')\n"
      "assert(a:IsSame(b)) assert(not a:IsSame(c))\n"
      "assert(c:IsSame(Game.ObjectIF:new()))\n"
      "assert(Game.GetObjectDistance(a, c) == 0)\n"
      "assert(Game.GetMapobj('tank'):IsSame(Game.ObjectIF:new()))\n");
  m_recording.m_current.m_vPosition = {0.0f, 0.0f, 0.0f, 1.0f};
  // Changing the stored key renames the second object, so that both can be found. With one at the
  // origin and the other at (3, 4, 0), the distance is sqrt(9 + 16) = 5.
  m_second.m_attribute.m_uNameKey = CalcCrc32("other");
  Run("assert(Game.GetObjectDistance(Game.GetObj('tank'), Game.GetObj('other')) == 5)\n"
      "a = nil b = nil c = nil");
  // GetMapobj sees an object only with this flag set. Without it, the same kind of call gave an
  // empty interface above.
  m_second.m_attribute.m_uFlags |= 0x10000000u;
  Run("assert(Game.GetMapobj('other'):IsSame(Game.GetObj('other')))");
}

TEST_F(ScriptGameTest, OnlyTheFirstEndRequestCounts) {
  Run("Game.GameClear() Game.GameOver(5, 1)");  // outside a gunner mission: nothing
  COrv7GunnerMissionControl gunner;
  COrv7GunnerMissionControl::SetCurrent(&gunner);
  // The first call wins. A clear without an argument gets a delay of 5 seconds, and neither the
  // later game over with its message 3 nor the second clear changes the stored result, delay or
  // message.
  Run("Game.GameClear() Game.GameOver(2.0, 3) Game.GameClear(1)");
  EXPECT_EQ(gunner.m_nResult, COrv7GunnerMissionControl::kResultClear);
  EXPECT_EQ(gunner.m_fClearDelay, 5.0f);
  EXPECT_EQ(gunner.m_nEndMessage, 0);

  // A result sticks to its control, so the opposite order needs a new one.
  COrv7GunnerMissionControl failed;
  COrv7GunnerMissionControl::SetCurrent(&failed);
  // Here the game over comes first: its arguments are the delay, 2.0, and the end message, 3. The
  // clear after it is ignored.
  Run("Game.GameOver(2.0, 3) Game.GameClear()");
  EXPECT_EQ(failed.m_nResult, COrv7GunnerMissionControl::kResultGameOver);
  EXPECT_EQ(failed.m_fGameOverDelay, 2.0f);
  EXPECT_EQ(failed.m_nEndMessage, 3);
  // After a game over: no achievement and no impact camera.
  Register(m_recording, "target");
  Run("Game.UnlockAchievement(5) Game.PlayImpactCamera(1, Game.GetObj('target'))");
  // The target exists and 5 is a number in range, so it is the game over that holds both calls
  // back.
  EXPECT_FALSE(IsAchievementUnlocked(5));
  EXPECT_EQ(COrv7CameraScriptRequests::GetInstance().m_nImpactCameras, 0);
}

TEST_F(ScriptGameTest, WaitFrameResumesOnlyWhenTimePasses) {
  // The script object is new, so the first task gets id 0. The function starts with the next
  // Update and not inside the call.
  Run("steps = 0\n"
      "id = Game.CreateCoroutine(function() steps = 1 Game.WaitFrame() steps = 2 end)\n"
      "assert(id == 0)\n");
  m_pScript->Update(0.0f);  // first resume: runs to the wait
  EXPECT_EQ(Number("steps"), 1);
  // An Update with no time passing, as in a pause, must not use up a frame wait however often it
  // comes.
  for (int i = 0; i < 3; ++i) m_pScript->Update(0.0f);
  EXPECT_EQ(Number("steps"), 1);
  EXPECT_EQ(m_pScript->GetTaskManager().GetTaskCount(), 1u);
  // Ending a wait and resuming the coroutine take two updates: this one ends the wait, and steps
  // stays 1 until the next one.
  m_pScript->Update(0.016f);  // the wait is over
  EXPECT_EQ(Number("steps"), 1);
  m_pScript->Update(0.016f);  // resumed, finished
  EXPECT_EQ(Number("steps"), 2);
  EXPECT_EQ(m_pScript->GetTaskManager().GetTaskCount(), 0u);
}

TEST_F(ScriptGameTest, WaitTimeOutsideACoroutineErrsAndKeepsNoWait) {
  // Lua refuses to yield outside a coroutine, and its message contains that word. No wait may stay
  // behind from the failed call, which the task count further down confirms.
  EXPECT_NE(Fail("Game.WaitTime(1)").find("yield"), std::string::npos);
  // A plain Lua coroutine is not a task: the wait is refused and deleted, the yield still works.
  Run("local co = coroutine.create(function() Game.WaitTime(1) done = true end)\n"
      "assert(coroutine.resume(co)) assert(coroutine.status(co) == 'suspended')\n"
      "assert(coroutine.resume(co)) assert(done)\n");
  EXPECT_EQ(m_pScript->GetTaskManager().GetTaskCount(), 0u);
  Run("Game.CreateCoroutine(function() Game.WaitTime(1) t = 1 end)");
  m_pScript->Update(0.5f);  // runs to the wait
  // The update that reached the wait does not count towards it. The one second left then goes 0.5,
  // 0, -0.5, and the wait ends only below zero, so three more updates are needed.
  m_pScript->Update(0.5f);
  m_pScript->Update(0.5f);  // 0 left: not below 0
  m_pScript->Update(0.5f);  // over
  EXPECT_EQ(Number("t"), 0);
  // The wait ended in the update before. This one resumes the function, which sets the variable.
  m_pScript->Update(0.5f);
  EXPECT_EQ(Number("t"), 1);
}

TEST_F(ScriptGameTest, HandWrittenFunctionsCheckTheirArguments) {
  // An argument that is no function gives -1, and so does a missing one. The refused calls use up
  // no id, so the first real coroutine still gets 0; the spare argument 5 does no harm.
  Run("assert(Game.CreateCoroutine({}) == -1) assert(Game.CreateCoroutine() == -1)\n"
      "assert(Game.CreateCoroutine(function() end, 5) == 0)\n"
      "Game.SetNodeConnection('a', 'b', 'c')\n"
      "Game.SetNodeConnection('d', true, 'e')\n"
      "Game.SetNodeConnection('f', 7)\n"
      "Game.SetNodeConnection('1', '2', '3', '4', '5', '6')\n");
  // Names are joined in a chain. The first call gives a-b and b-c, the second none because of the
  // boolean after its first name, the third f-7 with the number taken as text, and the last 1-2,
  // 2-3, 3-4 and 4-5. That makes 2 + 0 + 1 + 4 = 7.
  const auto& links = m_pScript->GetNodeRegistry().GetLinks(-1);
  ASSERT_EQ(links.size(), 7u);
  EXPECT_STREQ(links[0].szFirst, "a");
  EXPECT_STREQ(links[0].szSecond, "b");
  EXPECT_STREQ(links[1].szFirst, "b");
  EXPECT_STREQ(links[1].szSecond, "c");
  EXPECT_STREQ(links[2].szFirst, "f");
  EXPECT_STREQ(links[2].szSecond, "7");
  EXPECT_STREQ(links[6].szSecond, "5");  // five names at most
  // Objectives tables count from 1; ChangeState without a table enters the current one.
  Run("t1 = {} Game.SetObjectivesTable(1, t1) Game.SetObjectivesTable(21, {}) Game.SetObjectivesTable(0, {})\n"
      "Game.ChangeState(3)");
  // Without a gunner mission, the table stored under 1 is the one entered. The table is fetched
  // from Lua again to compare it with the script's state table. The indices 21 and 0 in the chunk
  // must at least raise no error.
  lua_getglobal(L(), "t1");
  CLuaRef t1;
  t1.SetFromTop(L());
  EXPECT_TRUE(m_pScript->GetStateTable().Equals(t1));
}

TEST_F(ScriptGameTest, IncludeRefusesPathsAndLongNames) {
  // "sim:common/" files are read from the data folder's "common" directory.
  std::filesystem::create_directories("common");
  // The temporary stream is closed at the end of the statement, so the text is on disk before
  // Include reads it. The file counts its own runs.
  std::ofstream("common/common.lua") << "Included = (Included or 0) + 1";
  EXPECT_TRUE(m_pScript->Include("common.lua"));
  // A second Include of the same name runs the file again rather than remembering it, so the
  // counter goes from 1 to 2.
  Run("assert(Included == 1) assert(Game.Include('common.lua') == true and Included == 2) Included = nil");
  // Separators of either kind, a colon, a bare parent directory and an empty name are all refused,
  // so a script can't leave the common directory.
  for (const char* psz : {"../x.lua", "a/b.lua", "a\\b.lua", "sim:x", "..", ""}) EXPECT_FALSE(m_pScript->Include(psz)) << psz;
  // 244 bytes pass the name check (no such file here): "sim:common/" and the name fill the
  // 256-byte path with its terminator; 245 do not fit and are refused.
  testing::internal::CaptureStderr();
  // The prefix "sim:common/" has 11 characters, and 11 + 244 + 1 for the terminator is exactly
  // 256. Both this call and the next return false, so the text on stderr is what tells a missing
  // file from a refused name.
  EXPECT_FALSE(m_pScript->Include(std::string(244, 'a').c_str()));
  std::string out = testing::internal::GetCapturedStderr();
  EXPECT_NE(out.find("no such file"), std::string::npos) << out;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(m_pScript->Include(std::string(245, 'a').c_str()));
  out = testing::internal::GetCapturedStderr();
  EXPECT_NE(out.find("the name is refused"), std::string::npos) << out;
  // Run fails on any Lua error, so this also shows that a refused path, a number or a table as the
  // name does not stop the calling script.
  Run("Game.Include('../../etc/passwd') Game.Include(12) Game.Include({})");
  // A misspelt name is reported to the script.
  Run("assert(Game.Include('comon.lua') == false)");
  std::filesystem::remove_all("common");
}

TEST_F(ScriptGameTest, ImpactCamerasPlayTheirTabledPass) {
  Register(m_recording, "target");
  // The pass for camera number n stands at index n - 1. Number 14, for example, plays pass 384.
  const int kPasses[] = {340, 359, 369, 341, 360, 342, 361, 343, 344, 362, 363, 364, 365, 384, 345};
  auto& requests = COrv7CameraScriptRequests::GetInstance();
  for (int n = 1; n <= 15; ++n) {
    // The calls are built by hand on the Lua stack, which holds Game, PlayImpactCamera and the
    // number when GetObj is fetched, so Game is then at -3. The first pcall replaces GetObj and
    // its argument with the object, the second uses up the function and both arguments, and the
    // pop removes Game.
    lua_getglobal(L(), "Game");
    lua_getfield(L(), -1, "PlayImpactCamera");
    lua_pushnumber(L(), n);
    lua_getfield(L(), -3, "GetObj");
    lua_pushstring(L(), "target");
    ASSERT_EQ(lua_pcall(L(), 1, 1, 0), 0);
    ASSERT_EQ(lua_pcall(L(), 2, 0, 0), 0) << lua_tostring(L(), -1);
    lua_pop(L(), 1);
    EXPECT_EQ(requests.m_nLastPass, kPasses[n - 1]) << n;
    EXPECT_EQ(requests.m_pLastImpactObject, &m_recording);
  }
  // The numbers 16 and 0 lie outside 1 to 15, and the last call has an empty interface for its
  // object. None of them may add to the 15 requests counted so far.
  Run("local o = Game.GetObj('target') Game.PlayImpactCamera(16, o) Game.PlayImpactCamera(0, o)\n"
      "Game.PlayImpactCamera(1, Game.ObjectIF:new())");
  EXPECT_EQ(requests.m_nImpactCameras, 15);
}

TEST_F(ScriptGameTest, ImpactCameraFocusesTheAircraftOnTheDirector) {
  Register(m_recording, "target");
  ORV::COrv7CameraGameDirector director;
  ORV::COrv7CameraGameDirector::SetInstance(&director);
  // Numbers out of range must not reach the director either, so no event is raised.
  Run("local o = Game.GetObj('target') Game.PlayImpactCamera(16, o) Game.PlayImpactCamera(0, o)");
  EXPECT_EQ(director.m_nRaisedEvents, 0);
  const int32_t nBefore = COrv7CameraScriptRequests::GetInstance().m_nImpactCameras;
  // Camera 14 is both counted as a request and passed on to the director as one event.
  Run("Game.PlayImpactCamera(14, Game.GetObj('target'))");
  EXPECT_EQ(COrv7CameraScriptRequests::GetInstance().m_nImpactCameras, nBefore + 1);
  EXPECT_EQ(ORV::COrv7CameraGameDirector::GetInstance(), &director);
  // Cleared before the ASSERT below, which leaves the test when it fails. The director is a local,
  // and the fixture does not reset this pointer.
  ORV::COrv7CameraGameDirector::SetInstance(nullptr);
  ASSERT_EQ(director.m_nRaisedEvents, 1);
  EXPECT_EQ(director.m_anRaisedEvents[0], 28);
  // The label is the pass number counted from 281, so pass 384 gives 103.
  EXPECT_EQ(director.m_eventContext.passLabel, 384 - 281);
}

TEST_F(ScriptGameTest, ArmsTestLaunchesTemplateZeroOncePerCall) {
  RecordingArms arms;
  COrv7ArmsManager::SetInstance(&arms);
  // Without a player there is nobody to launch for. The call must return quietly.
  Run("Game.ArmsTest()");  // no player
  EXPECT_TRUE(arms.templates.empty());
  m_recording.player = true;
  Register(m_recording, "player");
  m_pManager->SetPlayer(&m_recording);
  Run("Game.ArmsTest() Game.ArmsTest()");
  // Two calls give two launches, each with template 0. The player is the owner, and no target is
  // set.
  ASSERT_EQ(arms.templates.size(), 2u);
  EXPECT_EQ(arms.templates[0], 0);
  EXPECT_EQ(arms.source, &m_recording);
  EXPECT_EQ(arms.target, nullptr);
}

TEST_F(ScriptGameTest, UserEventsAndDelayedRadioCarryTheObjective) {
  COrv7GunnerMissionControl gunner;
  gunner.m_nObjective = 2;
  COrv7GunnerMissionControl::SetCurrent(&gunner);
  Run("got = '' function OnUserEvent(name) got = name end\n"
      "Game.SendUserEvent('go', 0.5)\n"
      "Game.CreateCoroutine(function() Game.WaitUserEvent('go') waited = true end)\n");
  // The event was sent with a delay of 0.5. After 0.25 it is still pending; the next update goes
  // past the delay, which calls OnUserEvent and marks the event as received.
  m_pScript->Update(0.25f);
  Run("assert(not Game.CheckUserEvent('go'))");
  m_pScript->Update(0.5f);
  Run("assert(got == 'go') assert(Game.CheckUserEvent('go'))");
  // A received event belongs to the objective it came in. It is not seen from objective 3 and is
  // there again once the objective is back to 2.
  gunner.m_nObjective = 3;
  Run("assert(not Game.CheckUserEvent('go'))");
  gunner.m_nObjective = 2;
  // One update can end the coroutine's wait and the next resume it, as with the other waits.
  m_pScript->Update(0.1f);
  m_pScript->Update(0.1f);
  Run("assert(waited) OnUserEvent = nil got = nil waited = nil");
}

TEST_F(ScriptGameTest, IndicesAndPlayKindsAreChecked) {
  // The collision boxes live in this manager, so it has to exist before the chunk runs. The test
  // creates it and also deletes it.
  COrv7DebrisManager* pDebris = COrv7DebrisManager::Create();
  ASSERT_NE(pDebris, nullptr);
  Run("Game.SetUserStaticCollision(3, 1, 1, 2, 3, 90, 2, 4, 6)\n"
      "Game.SetUserStaticCollision(4, 9, 1, 2, 3, 0, 2, 4, 6)\n"
      "Game.SetUserStaticCollision(-1, 9, 1, 2, 3, 0, 2, 4, 6)\n"
      "Game.SetUserStaticCollision(0, 9, 0/0, 2, 3, 0, 2, 4, 6)\n"
      "Game.UnlockAchievement(49) Game.UnlockAchievement(50) Game.UnlockAchievement(-1)\n");
  // Index 3 is accepted. The sizes given are full ones, so 6 becomes a half extent of 3, and the
  // yaw of 90 degrees is stored in radians.
  EXPECT_EQ(pDebris->m_aStaticBoxes[3].nKind, 1);
  EXPECT_FLOAT_EQ(pDebris->m_aStaticBoxes[3].vHalfExtents.z, 3.0f);
  EXPECT_NEAR(pDebris->m_aStaticBoxes[3].fYaw, 1.5707963f, 1e-6);
  // Box 0 was addressed with a valid index, but one coordinate was 0/0, which is not a number in
  // Lua. The whole call is dropped, so the box stays unset.
  EXPECT_EQ(pDebris->m_aStaticBoxes[0].nKind, 0);
  EXPECT_TRUE(IsAchievementUnlocked(49));

  // Achievements: campaign and free play only, once per key.
  Run("Game.SetAchievement('a', 1, 7)");
  // The play kind is still 0 here, which records nothing.
  EXPECT_TRUE(COrv7StatsManager::GetInstance().m_records.empty());
  COrv7PlayMode::SetPlayKind(1);
  Run("Game.SetAchievement('a', 1, 7) Game.SetAchievement('b', 2, 7) Game.SetAchievement('c', 3, 8, 4)");
  const auto& records = COrv7StatsManager::GetInstance().m_records;
  // The third argument is the key. 'a' and 'b' share key 7, so the second of them is dropped, and
  // 'c' with key 8 makes two records. The fourth argument is optional and is stored as -1 when
  // left out.
  ASSERT_EQ(records.size(), 2u);
  EXPECT_STREQ(records[0].szName, "a");
  EXPECT_EQ(records[0].nExtra, -1);
  EXPECT_EQ(records[1].nExtra, 4);

  // DD requests: ignored in free missions, ids checked.
  COrv7GunnerMissionControl gunner;
  COrv7GunnerMissionControl::SetCurrent(&gunner);
  // The ids -1 and 256 are refused, so the request with id 4 is the one counted.
  Run("Game.PlayDD(-1) Game.PlayDD(256) Game.PlayDD(4, true)");
  EXPECT_EQ(gunner.m_nDdId, 4);
  EXPECT_TRUE(gunner.m_bDdFlag);
  COrv7PlayMode::SetPlayKind(2);
  Run("Game.PlayDD(5) assert(Game.GetFreeMissionEnable())");
  // Play kind 2 is a free mission, so the request with id 5 is ignored and the count stays at 1.
  EXPECT_EQ(gunner.m_nDdRequests, 1);

  // Sequencer slots.
  Register(m_recording, "s");
  Run("local o = Game.GetObj('s') Game.SetSequencerObject(32, o) Game.SetSequencerObject(31, o)");
  // Slot 32 is out of range and slot 31 is accepted, which leaves one bound object.
  EXPECT_EQ(gunner.GetSequencer().m_nBound, 1);
  // The global pointer is cleared before the manager is deleted, so it never points to freed
  // memory.
  COrv7DebrisManager::SetInstance(nullptr);
  delete pDebris;
}

TEST_F(ScriptGameTest, MissionIdAndFlags) {
  Run("assert(Game.GetMissionId() == 'none')");
  // The id -1 set by the fixture reads as 'none', while an id that names no mission reads as nil.
  COrv7PlayMode::SetCurrentMissionId(12345);
  Run("assert(Game.GetMissionId() == nil)");
  // Without a flight mission a set is dropped and a read gives 0. Neither raises an error.
  Run("Game.SetMissionFlag('f', 3) assert(Game.GetMissionFlag('f') == 0)");
  COrv7FlightMissionControl flight;
  MissionFlagListFake flagList;
  // The list holds the one flag 'f', by its CRC-32. An unlisted name such as 'g' therefore reads
  // as 0.
  flight.m_missionFlag.Build(flagList.Add(CalcCrc32("f")).Build(), 1);
  flight.m_missionFlag.Reset();
  COrv7FlightMissionControl::SetCurrent(&flight);
  Run("Game.SetMissionFlag('f', 3) assert(Game.GetMissionFlag('f') == 3) assert(Game.GetMissionFlag('g') == 0)");
  // The flag is 3 and the coroutine waits for 4, so two updates must leave it waiting. Once the
  // flag is set to 4, two more let it finish.
  Run("Game.CreateCoroutine(function() Game.WaitMissionFlag('f', 4) flagged = true end)");
  m_pScript->Update(0.1f);
  m_pScript->Update(0.1f);
  Run("assert(not flagged) Game.SetMissionFlag('f', 4)");
  m_pScript->Update(0.1f);
  m_pScript->Update(0.1f);
  Run("assert(flagged) flagged = nil");
}

TEST_F(ScriptGameTest, NodesPlaceObjects) {
  // SetNode takes a name, a position and a yaw. Between BeginObjectivesNode(2) and its end, nodes
  // go to objective 2's own set and not to the common one. Locate places an object that is not yet
  // active, while LocateSub also moves an active one, unless a value is not a number.
  Run("Game.SetNode('n1', 10, 20, 30, 90)\n"
      "Game.SetNode(string.rep('x', 64), 1, 1, 1, 0)\n"
      "Game.SetNode('bad', 0/0, 1, 1, 0)\n"
      "Game.SetNodeAttribute('n1', 4) Game.SetNodeAttribute('missing', 4)\n"
      "Game.BeginObjectivesNode(2) Game.SetNode('n2', 1, 2, 3, 0) Game.EndObjectivesNode()\n"
      "o = Game.CreateObject() o:Locate('n1')\n"
      "assert(o:GetPositionX() == 10 and o:GetPositionY() == 20 and o:GetPositionZ() == 30)\n"
      "o:Locate('n2')  -- active already: stays\n"
      "assert(o:GetPositionX() == 10)\n"
      "o:LocateSub(1, 2, 3, 0) assert(o:GetPositionX() == 1)\n"
      "o:LocateSub(0/0, 2, 3, 0) assert(o:GetPositionX() == 1)\n"
      "o = nil\n");
  // The common set, -1, keeps 'n1' alone: the name of 64 characters and the node with a coordinate
  // that is no number were both refused.
  EXPECT_EQ(m_pScript->GetNodeRegistry().GetNodes(-1).size(), 1u);
  EXPECT_EQ(m_pScript->GetNodeRegistry().GetNodes(-1)[0].m_nAttribute, 4);
  EXPECT_EQ(m_pScript->GetNodeRegistry().GetNodes(2).size(), 1u);
  // By name: the common set's node; no name finds nothing.
  EXPECT_EQ(m_pScript->GetNodeRegistry().FindNodeByName("n1"), &m_pScript->GetNodeRegistry().GetNodes(-1)[0]);
  EXPECT_EQ(m_pScript->GetNodeRegistry().FindNodeByName("missing"), nullptr);
  EXPECT_EQ(m_pScript->GetNodeRegistry().FindNodeByName(nullptr), nullptr);
}

TEST_F(ScriptGameTest, ObjectInterfaceBasics) {
  Register(m_recording, "o");
  // Each pair holds the side that is set and the side read back. 0 to 3 are kept as they are,
  // while 7 and -5 lie outside and become 1.
  Run("local o = Game.GetObj('o')\n"
      "assert(Game.ObjectIF:new():IsSame(Game.ObjectIF:new()))\n"
      "assert(o:IsSameMissionEditorName('o') and not o:IsSameMissionEditorName('p'))\n"
      "for _, c in ipairs({{1, 1}, {2, 2}, {7, 1}, {0, 0}, {3, 3}, {-5, 1}}) do\n"
      "  o:SetBelong(c[1]) assert(o:GetBelong() == c[2], c[1]) end\n"
      "o:SetHP(150, false) assert(o:GetHP() == 150)\n");
  // Hit points above the maximum raise the maximum, even with the second argument false.
  EXPECT_EQ(m_recording.m_life.m_fMaxHp, 150.0f);
  m_recording.m_life.m_fMaxHp = 100.0f;
  // With false, a value below the maximum changes the hit points alone. Without that argument, the
  // next call brings the maximum down to 50 as well.
  Run("local o = Game.GetObj('o') o:SetHP(50, false) assert(o:GetHP() == 50)");
  EXPECT_EQ(m_recording.m_life.m_fMaxHp, 100.0f);
  Run("local o = Game.GetObj('o') o:SetHP(50) o:SetGunHitScale(1.05)");
  EXPECT_EQ(m_recording.m_life.m_fMaxHp, 50.0f);
  // A scale of 1.05 is too close to 1 to switch the scaling on; 1.2 and 0.9, used below, are far
  // enough.
  EXPECT_FALSE(m_recording.m_model.m_bGunHitScaling);
  for (float f : {1.2f, 0.9f}) {
    lua_getglobal(L(), "Game");
    lua_getfield(L(), -1, "GetObj");
    lua_pushstring(L(), "o");
    ASSERT_EQ(lua_pcall(L(), 1, 1, 0), 0);
    // A method called from C++ needs its object as the first argument. The function is fetched on
    // top of the object, and the insert swaps the two, so the stack reads function, object, scale.
    lua_getfield(L(), -1, "SetGunHitScale");
    lua_insert(L(), -2);
    lua_pushnumber(L(), f);
    ASSERT_EQ(lua_pcall(L(), 2, 0, 0), 0);
    lua_pop(L(), 1);
    EXPECT_TRUE(m_recording.m_model.m_bGunHitScaling) << f;
  }
}

TEST_F(ScriptGameTest, DamageRecords) {
  Register(m_recording, "o");
  m_second.player = true;
  Register(m_second, "player");
  m_pManager->SetPlayer(&m_second);
  // The object is first put at the origin with no turn, so that the impact point shows the
  // direction alone. Direction 9 is not a known one and counts as the front, 10 units along +z.
  Run("local o = Game.GetObj('o') o:LocateSub(0, 0, 0, 0) o:ForceDamageEx(10, 1, 9)");
  ASSERT_EQ(m_recording.impacts, 1);
  EXPECT_EQ(m_recording.last.uKind, 33u);
  EXPECT_FLOAT_EQ(m_recording.last.fDamage, 10.0f);
  EXPECT_NEAR(m_recording.last.fX, 0.0f, 1e-5);
  EXPECT_NEAR(m_recording.last.fZ, 10.0f, 1e-5);  // front
  // One row gives the kind and direction passed to the script, then the impact kind and point
  // expected in the record.
  struct Case {
    int kind, dir;
    uint32_t impact;
    float x, z;
  };
  // Kinds 0, 1 and 2 become impacts 2, 33 and 75, and an unknown kind such as 5 is treated like 1.
  // Directions 1, 2 and 3 put the point at -z, +x and -x, each 10 units away.
  const Case kCases[] = {{0, 1, 2, 0, -10}, {2, 2, 75, 10, 0}, {5, 3, 33, -10, 0}};
  for (const Case& c : kCases) {
    char chunk[128];
    std::snprintf(chunk, sizeof(chunk), "Game.GetObj('o'):ForceDamageEx(1, %d, %d)", c.kind, c.dir);
    Run(chunk);
    EXPECT_EQ(m_recording.last.uKind, c.impact);
    EXPECT_NEAR(m_recording.last.fX, c.x, 1e-4);
    EXPECT_NEAR(m_recording.last.fZ, c.z, 1e-4);
  }
  Run("Game.GetObj('o'):ForceDamage(7)");
  EXPECT_EQ(m_recording.last.uKind, 1002u);
  // Plain forced damage has no attacker, whereas the explosion below names the player as the one
  // who caused it.
  EXPECT_EQ(m_recording.last.attacker.Get(), nullptr);
  Run("Game.GetObj('o'):ForceExplosionDamage(1, 2, 3)");
  EXPECT_EQ(m_recording.last.uKind, 75u);
  // The explosion takes no damage figure from the script: its three arguments leave these fixed
  // amounts in the record.
  EXPECT_EQ(m_recording.last.fDamage, 999999.0f);
  EXPECT_EQ(m_recording.last.fDealt, 11111.0f);
  EXPECT_EQ(m_recording.last.attacker.Get(), &m_second);
  EXPECT_EQ(m_recording.last.target.Get(), &m_recording);
}

TEST_F(ScriptGameTest, WeaponTemplatesBothWays) {
  Register(m_recording, "o");
  // The weapon number used by scripts, then the code stored in pilot mode and in the other mode.
  struct Case {
    int weapon, pilot, other;
  };
  // Weapon 1, for example, is stored as 33 in pilot mode and as 34 otherwise, and reads back as 1
  // in both. Numbers 9 and 0 are unknown: they store -1 and read back as 0.
  const Case kCases[] = {{1, 33, 34}, {2, 31, 32}, {3, 36, 35}, {4, 55, 55}, {5, 44, 44},
                         {6, 54, 54}, {7, 56, 56}, {8, 44, 44}, {9, -1, -1}, {0, -1, -1}};
  for (bool bPilot : {true, false}) {
    COrv7PlayMode::Set(true, bPilot, false);
    for (const Case& c : kCases) {
      char chunk[96];
      std::snprintf(chunk, sizeof(chunk), "w = Game.GetObj('o') w:SetWeapon(%d) kind = w:GetWeaponType() w = nil",
                    c.weapon);
      Run(chunk);
      EXPECT_EQ(m_recording.m_pScriptControl->m_nWeaponCode, bPilot ? c.pilot : c.other) << c.weapon;
      // 44 reads back as the gun.
      const int expected = c.pilot < 0 ? 0 : (c.weapon == 8 ? 5 : c.weapon);
      // Weapons 5 and 8 share the code 44, so the way back cannot tell them apart and gives 5 for
      // both.
      EXPECT_EQ(Number("kind"), expected) << c.weapon;
    }
  }
}

TEST_F(ScriptGameTest, PlayModelMotionStartsTheModelClock) {
  Register(m_recording, "o");
  // The clock has to be off at the start, or the check after the call would prove nothing.
  ASSERT_FALSE(m_recording.m_pScriptControl->m_bClockEnabled);
  Run("Game.GetObj('o'):PlayModelMotion()");
  EXPECT_TRUE(m_recording.m_pScriptControl->m_bPlayModelMotion);
  EXPECT_TRUE(m_recording.m_pScriptControl->m_bClockEnabled);
}

TEST_F(ScriptGameTest, DeletedObjectsDoNothing) {
  // One interface comes from creating the object and one from looking it up. Both must turn empty
  // when it is deleted.
  Run("d = Game.CreateObject() d:SetDDName('gone') d:SetHP(40) e = Game.GetObj('gone')\n"
      "assert(d:IsAlive() and d:GetHP() == 40)\n"
      "Game.CreateCoroutine(function() Game.WaitDeath(e) dead = true end)\n");
  // Lets the coroutine reach its WaitDeath before the object goes away, so that the deletion meets
  // a waiting task.
  m_pScript->Update(0.1f);
  // Calls on a deleted object do nothing and reads give 0 or false. Nothing raises an error, not
  // even deleting it a second time.
  Run("Game.DeleteObject(d)\n"
      "assert(not d:IsAlive()) assert(d:GetHP() == 0) assert(d:GetBelong() == 0)\n"
      "assert(d:IsSame(Game.ObjectIF:new())) assert(e:IsSame(d))\n"
      "d:SetHP(5) d:LocateSub(1, 2, 3, 4) d:Attach(e, 1, 2, 3, 4) d:ForceDamage(5) d:SetWeapon(1)\n"
      "d:MoveTo(1, 2, 3, 4) d:SetTarget(e) assert(not d:HasTarget()) assert(d:GetPositionX() == 0)\n"
      "assert(Game.GetObj('gone'):IsSame(Game.ObjectIF:new()))\n"
      "Game.DeleteObject(d)\n");
  // An object attached to a deleted one forgets it.
  Run("p = Game.CreateObject() c = Game.CreateObject() c:Attach(p, 0, 1, 0, 0) Game.DeleteObject(p)");
  // The child is still in the manager, and its parent pointer must not lead to the deleted object.
  for (COrv7ObjBase* pObj : m_pManager->m_apObjects)
    if (pObj) EXPECT_EQ(pObj->m_pParent, nullptr);
  Run("p = nil c = nil");
  // The coroutine waiting on the object was aborted with the object's tasks.
  m_pScript->Update(0.1f);
  EXPECT_EQ(m_pScript->GetTaskManager().GetTaskCount(), 0u);
  // The first slot is free again, so the next object can take it. An old interface must stay empty
  // even then and not start to answer for the newcomer.
  EXPECT_EQ(m_pManager->GetObj(0), nullptr);
  // A new object in the freed slot is not the deleted one.
  Run("n = Game.CreateObject() assert(not n:IsSame(d)) assert(d:GetHP() == 0)\n"
      "d = nil e = nil n = nil dead = nil");
}

TEST_F(ScriptGameTest, ControllersAndTakeOver) {
  COrv7GunnerMissionControl gunner;
  gunner.m_nObjective = 1;
  COrv7GunnerMissionControl::SetCurrent(&gunner);
  // CreateController returns an interface to the same object and keeps the table for the function,
  // which gets both the table and the object. A first argument that is no function gives nil.
  Run("h = Game.CreateHuman()\n"
      "local r = h:CreateController(function(t, self) owner = self seen = t.x end, {x = 5})\n"
      "assert(r:IsSame(h))\n"
      "assert(h:CreateController(5, {}) == nil)\n");
  COrv7ObjBase* pObj = m_pManager->GetObj(0);
  ASSERT_NE(pObj, nullptr);
  EXPECT_EQ(pObj->m_pScriptControl->m_nControllerTask, 0);
  m_pScript->Update(0.1f);
  // The function has run in the update. Its second argument has SetTransition, so it is the
  // human's interface and not the plain object one.
  Run("assert(seen == 5) assert(owner:IsSame(h)) assert(owner.SetTransition ~= nil)");
  gunner.m_nObjective = 4;
  Run("h:TakeOver(function() end, {})");
  // TakeOver moves the object to the current objective, 4, so its option word becomes 4 + 1 = 5.
  // It also leaves the release list.
  EXPECT_EQ(pObj->m_nOptionWord, 5);
  EXPECT_FALSE(m_pScript->IsReleaseListed(pObj));
  // The cast holds because slot 0 is the human created above. Its components are bound before the
  // chunk below sets callbacks and transitions, and its script link is expected to exist
  // afterwards.
  static_cast<COrv7ObjHuman*>(pObj)->BindComponents();
  Run("h:SetCallback(0, function() end, {}) h:SetCallback(3, function() end, {})\n"
      "h:SetTransition(1, {}) h:SetTransition(1, {})\n"
      "id = Game.CreateCoroutine(function() Game.WaitTime(10) end) h:SetController(id) h:SetController(-1)");
  EXPECT_TRUE(m_pScript->HasObjectCallback(pObj, 0));
  // Callback index 3 is out of range and is not kept, though the call raises no error.
  EXPECT_FALSE(m_pScript->HasObjectCallback(pObj, 3));
  ASSERT_NE(static_cast<COrv7ObjHuman*>(pObj)->GetScriptLink(), nullptr);
  // Setting the same transition twice must leave it in place and raise no error.
  EXPECT_NE(static_cast<COrv7ObjHuman*>(pObj)->GetScriptLink()->FindTransition(1), nullptr);
  // SetController(-1) comes last in the chunk and is ignored, so the id set just before it stays.
  EXPECT_EQ(pObj->m_pScriptControl->m_nControllerTask, static_cast<int32_t>(Number("id")));
  Run("h = nil owner = nil seen = nil id = nil");
}

TEST_F(ScriptGameTest, BeginTailSpinStartsThePlayersSpin) {
  Run("Game.BeginTailSpin('tail', 'spin', 2.0)");  // no player: nothing
  COrv7FlightPathDataBase::Create();
  // The number is never read. Its address stands in for a path, so the test can tell that the very
  // pointer registered under the two names reaches the spin.
  int32_t nPath = 0;
  COrv7FlightPathDataBase::GetInstance()->AddNamedPath("tail", "spin", &nPath);
  auto pPlane = std::make_unique<COrv7ObjPlayerPlane>();
  m_pManager->SetPlayer(pPlane.get());
  COrv7Obj_TailSpin& spin = pPlane->m_dfm.m_tailSpin;
  Run("Game.BeginTailSpin('tail', 'spin', 0/0)");  // a duration that is no number: nothing
  EXPECT_EQ(spin.m_nState, COrv7Obj_TailSpin::kIdle);
  Run("Game.BeginTailSpin('tail', 'spin', 2.0)");
  EXPECT_EQ(spin.m_nState, COrv7Obj_TailSpin::kFollowing);
  EXPECT_FLOAT_EQ(spin.m_fDuration, 2.0f);
  EXPECT_EQ(spin.m_pPath, &nPath);
  // The manager holds a plain pointer to the player, and the plane is freed when the test body
  // ends, before TearDown. The tests with a player of their own all clear it for this reason.
  m_pManager->SetPlayer(nullptr);
  COrv7FlightPathDataBase::Release();
}

TEST_F(ScriptGameTest, GearSpinCallsArmTheSpinAndSetItsCameraTime) {
  Run("Game.EnableGearSpin() Game.SetGearSpinCameraChangeTime(1.5)");  // no player: nothing
  auto pPlane = std::make_unique<COrv7ObjPlayerPlane>();
  m_pManager->SetPlayer(pPlane.get());
  COrv7Obj_GearSpin& spin = pPlane->m_dfm.m_asm.m_gearSpin;
  // The second call passes a value that is not a number, which must not overwrite the 1.5 set just
  // before.
  Run("Game.SetGearSpinCameraChangeTime(1.5) Game.SetGearSpinCameraChangeTime(0/0)");  // no number: kept
  EXPECT_FLOAT_EQ(spin.m_fCameraChangeTime, 1.5f);
  Run("Game.EnableGearSpin()");
  EXPECT_EQ(spin.m_nState, COrv7Obj_GearSpin::kArmed);
  // Only an idle spin is armed: a waiting one stays waiting.
  spin.Arm();
  Run("Game.EnableGearSpin()");
  EXPECT_EQ(spin.m_nState, COrv7Obj_GearSpin::kWaiting);
  m_pManager->SetPlayer(nullptr);
}

// The down-wind sound is cue 146 of the sound manager's bank 2, a one-shot.
TEST_F(ScriptGameTest, StartMs04DownWindSePlaysCue146OfBankTwo) {
  CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  // The simulated audio device is reset before and after, so no voices pass from one test to
  // another.
  xaudio2sim::Reset();
  ASSERT_EQ(SoundStartup(), 1);
  COrv7Sound* pSound = GetSoundManager();
  ASSERT_NE(pSound, nullptr);
  std::vector<audiokit::CueDesc> cues;
  // The same sheet, with cues 140 to 149, goes into banks 1 and 2. Cue 146 could thus play from
  // either, and the two counts below show which bank was used.
  for (int32_t i = 140; i < 150; ++i) cues.push_back({i, "cue" + std::to_string(i), -1, 0, 0, 0});
  const std::vector<uint8_t> sheet = audiokit::WriteCueSheet(cues);
  for (uint32_t slot : {1u, 2u}) ASSERT_EQ(pSound->LoadBank(sheet.data(), static_cast<uint32_t>(sheet.size()), slot), 1);
  Run("Game.StartMs04DownWindSe()");
  pSound->Update();
  EXPECT_EQ(pSound->GetCuePlayingCount(2, 146), 1);
  EXPECT_EQ(pSound->GetCuePlayingCount(1, 146), 0);
  // The sound system is shut down while COM is still initialised, the reverse of the order at the
  // start.
  COrv7Sound::Shutdown();
  xaudio2sim::Reset();
  CoUninitialize();
}

// The gunner is the figure the player's seat holds: GetGunner and CreateGunner (with either flag)
// give it and make nothing; a player without a gunner seat gives an empty interface.
TEST_F(ScriptGameTest, GetGunnerAndCreateGunnerGiveTheFigureOfThePlayersSeat) {
  Run("assert(not Game.GetGunner():IsAlive())");  // no player
  auto pPlane = std::make_unique<COrv7ObjPlayerPlane>();
  m_pManager->SetPlayer(pPlane.get());
  // This player has no gunner seat. Asking for the gunner, or to create one, gives an empty
  // interface in both cases.
  Run("assert(not Game.GetGunner():IsAlive() and not Game.CreateGunner(true):IsAlive())");
  auto pHeli = std::make_unique<COrv7ObjPlayerGunnerHeli>();
  m_pManager->SetPlayer(pHeli.get());
  Run("assert(not Game.GetGunner():IsAlive())");  // a seat without its figure
  COrv7ObjGunner figure;
  // The figure is a local but sits in the manager like a spawned object. It must be unregistered
  // at the end, or TearDown would try to destroy it.
  ASSERT_GE(m_pManager->RegisterObj(&figure, kObjIdAnyFree), 0);
  pHeli->SetGunner(&figure, nullptr);
  Run("g = Game.GetGunner() assert(g:IsAlive())\n"
      "assert(Game.CreateGunner(true):IsAlive() and Game.CreateGunner(false):IsAlive())\n");
  Run("g = nil");
  // Undone from the inside out: the seat lets go of the figure, the figure leaves the manager, and
  // then the manager lets go of the player.
  pHeli->SetGunner(nullptr, nullptr);
  m_pManager->UnregisterObj(&figure, figure.m_nObjId);
  m_pManager->SetPlayer(nullptr);
}

// The landing assist goes to the player plane's special-manoeuvre part: flag 0x2 and the pair.
TEST_F(ScriptGameTest, EnableLandingAssistArmsThePlayersAssistWithThePair) {
  Run("Game.EnableLandingAssist(1.5, 2.5)");  // no player: nothing
  auto pPlane = std::make_unique<COrv7ObjPlayerPlane>();
  m_pManager->SetPlayer(pPlane.get());
  COrv7Obj_DfmPlayer& dfm = pPlane->m_dfm;
  // One bad value drops the whole call, so the flag is not set for the good first one either.
  Run("Game.EnableLandingAssist(1.5, 0/0)");  // no number: nothing
  EXPECT_EQ(dfm.m_uAssistFlags, 0u);
  Run("Game.EnableLandingAssist(1.5, 2.5)");
  EXPECT_EQ(dfm.m_uAssistFlags, COrv7Obj_DfmPlayer::kLandingAssistFlag);
  EXPECT_FLOAT_EQ(dfm.m_afLandingAssist[0], 1.5f);
  EXPECT_FLOAT_EQ(dfm.m_afLandingAssist[1], 2.5f);
  m_pManager->SetPlayer(nullptr);
}

// The player plane's flight engine takes the script's engine factors (once) and stall altitude.
TEST_F(ScriptGameTest, EngineParameterAndStallAltitudeReachThePlayerPlanesEngine) {
  Run("Game.SetPlayerEngineParameter(2, 3, 4, 5) Game.SetMs10StallAltitude(800)");  // no player: nothing
  auto pPlane = std::make_unique<COrv7ObjPlayerPlane>();
  m_pManager->SetPlayer(pPlane.get());
  COrv6FlightEnginePlayer& e = pPlane->m_engine;
  // The factors multiply what is already in the engine, so the fields get known, non-zero values
  // first. The copies below are needed because the call changes the fields in place.
  e.m_params.speedRot[0] = {1.5f, 0.0f, 2.5f, 0.0f};
  e.m_params.standardYawNormal = 0.5f;
  e.m_params.stdArtificialRoll = 0.25f;
  const float fYaw = 0.5f, fRoll = 0.25f, fPitch0 = 1.5f, fRoll0 = 2.5f;
  Run("Game.SetPlayerEngineParameter(2, 3, 0/0, 5) Game.SetMs10StallAltitude(0/0)");  // no numbers: nothing
  // A single bad factor out of four rejects all of them and does not use up the one time they may
  // be applied.
  EXPECT_FALSE(e.m_engineParamApplied);
  EXPECT_FALSE(e.m_stallAltOverride);
  Run("Game.SetPlayerEngineParameter(2, 3, 4, 5) Game.SetPlayerEngineParameter(10, 10, 10, 10)");
  // The second call, with factors of 10, has no effect. The fields hold the first products: 1.5 *
  // 2 = 3, 2.5 * 3 = 7.5, 0.5 * 4 = 2 and 0.25 * 5 = 1.25.
  EXPECT_TRUE(e.m_engineParamApplied);
  EXPECT_FLOAT_EQ(e.m_params.speedRot[0].x, fPitch0 * 2.0f);
  EXPECT_FLOAT_EQ(e.m_params.speedRot[0].z, fRoll0 * 3.0f);
  EXPECT_FLOAT_EQ(e.m_params.standardYawNormal, fYaw * 4.0f);
  EXPECT_FLOAT_EQ(e.m_params.stdArtificialRoll, fRoll * 5.0f);
  Run("Game.SetMs10StallAltitude(800)");
  EXPECT_TRUE(e.m_stallAltOverride);
  EXPECT_FLOAT_EQ(e.m_stallAltOverrideValue, 800.0f);
  m_pManager->SetPlayer(nullptr);
}

// The angle-of-attack switch reaches a named NPC aircraft's pose; other objects keep theirs.
TEST_F(ScriptGameTest, EnableAircraftAoASwitchesTheNpcAircraftsAoaPose) {
  auto pNpc = std::make_unique<COrv7ObjAircraftNpc2>();
  pNpc->m_attribute.m_uNameKey = CalcCrc32("bandit");
  pNpc->m_nOptionWord = 0;  // seen by the script's name look-up, as Register makes it
  const int32_t nId = m_pManager->RegisterObj(pNpc.get(), kObjIdAnyFree);
  ASSERT_GE(nId, 0);
  m_pManager->SetIteratorFilter(0);
  Register(m_recording, "tank");
  ASSERT_EQ(pNpc->m_nAoaPoseOn, 1);
  // 'tank' exists but is no NPC aircraft, and 'nobody' is not there at all. Neither call may touch
  // the aircraft's pose.
  Run("Game.EnableAircraftAoA('tank', false) Game.EnableAircraftAoA('nobody', false)");
  EXPECT_EQ(pNpc->m_nAoaPoseOn, 1);
  Run("Game.EnableAircraftAoA('bandit', false)");
  EXPECT_EQ(pNpc->m_nAoaPoseOn, 0);
  Run("Game.EnableAircraftAoA('bandit', true)");
  EXPECT_EQ(pNpc->m_nAoaPoseOn, 1);
  // The unique_ptr owns the aircraft, so it leaves the manager before it is freed. TearDown would
  // otherwise destroy it a second time.
  m_pManager->UnregisterObj(pNpc.get(), nId);
}

// With a player plane, a named object's lock-on state 1 becomes 0; other states stay.
TEST_F(ScriptGameTest, SetPlayerLockonTargetClearsTheObjectsLockonStateOne) {
  RecordingObj& obj = Register(m_recording, "target");
  obj.m_nLockonState = 1;
  Run("Game.SetPlayerLockonTarget('target', 0)");  // no player plane: nothing
  EXPECT_EQ(obj.m_nLockonState, 1);
  auto pPlane = std::make_unique<COrv7ObjPlayerPlane>();
  m_pManager->SetPlayer(pPlane.get());
  Run("Game.SetPlayerLockonTarget('nobody', 0)");
  EXPECT_EQ(obj.m_nLockonState, 1);
  // The number passed, 7, is not what gets stored: state 1 goes to 0 all the same.
  Run("Game.SetPlayerLockonTarget('target', 7)");
  EXPECT_EQ(obj.m_nLockonState, 0);
  obj.m_nLockonState = 2;
  Run("Game.SetPlayerLockonTarget('target', 0)");
  EXPECT_EQ(obj.m_nLockonState, 2);
  m_pManager->SetPlayer(nullptr);
}

TEST_F(ScriptGameTest, ObjectHandlersReportDoneFailedAndMissing) {
  RecordingObj& obj = Register(m_recording, "tank");
  obj.m_life.m_fHitPoints = 40.0f;
  // Three handlers are set: one that works, one that raises an error, and one under index 5, which
  // is out of range and not kept.
  Run("o = Game.GetObj('tank')\n"
      "o:SetCallback(0, function(self) handled = self:GetHP() end, {})\n"
      "o:SetCallback(1, function(self) error('refused') end, {})\n"
      "o:SetCallback(5, function() end, {})\n");
  COrv7Obj_Gunner* pControl = obj.m_pScriptControl;
  ASSERT_NE(pControl, nullptr);
  // The result tells what happened: 0 when the handler ran, 1 when it raised an error and 3 when
  // none is set under that index. The Lua error stays inside the call.
  EXPECT_EQ(pControl->CallHandler(0, "test handler"), 0);
  EXPECT_EQ(Number("handled"), 40.0);
  EXPECT_EQ(pControl->CallHandler(1, "test handler"), 1);
  EXPECT_EQ(pControl->CallHandler(2, "test handler"), 3);
  EXPECT_FALSE(m_pScript->HasObjectCallback(&obj, 5));
  // A soldier's handler gets the soldier's interface.
  Run("h = Game.CreateHuman()\n"
      "h:SetCallback(0, function(self) human = self.SetTransition ~= nil end, {})\n");
  // The recording object holds slot 0, so the human is in slot 1.
  COrv7ObjBase* pHuman = m_pManager->GetObj(1);
  ASSERT_NE(pHuman, nullptr);
  ASSERT_EQ(pHuman->m_nKind, kObjKindHuman);
  EXPECT_EQ(pHuman->m_pScriptControl->CallHandler(0, "test handler"), 0);
  Run("assert(human == true) o = nil h = nil handled = nil human = nil");
}

// Fire(angle) on a soldier without a control part fires its held weapon; with one it is a fire
// request of the control part.
// A soldier without a script part answers the kind of the weapon its orders gave it.
TEST_F(ScriptGameTest, AnOrderedSoldiersWeaponTypeIsItsHeldWeapons) {
  // Made with plain new, as TearDown destroys what is still in the manager. A unique_ptr here
  // would free it twice.
  auto* pSoldier = new COrv7ObjHuman();
  pSoldier->m_attribute.m_uNameKey = CalcCrc32("sold");
  pSoldier->m_nOptionWord = 0;
  ASSERT_GE(m_pManager->RegisterObj(pSoldier, kObjIdAnyFree), 0);
  m_pManager->SetIteratorFilter(0);
  // The case under test: with no script control, the weapon type has to come from the soldier's
  // orders.
  ASSERT_EQ(pSoldier->m_pScriptControl, nullptr);
  // Weapon class and the type the script sees. The classes 33, 31 and 36 give 1, 2 and 3, the same
  // pairs as the pilot codes in the weapon template test, and -1 means no weapon and gives 0.
  struct Case {
    int32_t nClass, nType;
  } const cases[] = {{36, 3}, {31, 2}, {33, 1}, {-1, 0}};
  for (const Case& c : cases) {
    pSoldier->m_orderControl.m_nWeaponClass = c.nClass;
    Run("w = Game.GetObj('sold'):GetWeaponType()");
    EXPECT_EQ(Number("w"), c.nType) << "class " << c.nClass;
  }
}

// The helicopter's scripted move: the player helicopter's engine takes the speed (km/h) and the
// normalised direction; a vector of no length gives the speed alone; other players keep theirs.
TEST_F(ScriptGameTest, SetHeliMoveVecForDDMovesThePlayerHelicoptersEngine) {
  auto pPlane = std::make_unique<COrv7ObjPlayerPlane>();
  m_pManager->SetPlayer(pPlane.get());
  // Kept for comparison, since a plane's speed must not change through the helicopter call.
  const float fPlaneSpeed = pPlane->m_engine.m_speed;
  Run("Game.SetHeliMoveVecForDD(0, 0, 2, 36)");
  EXPECT_EQ(pPlane->m_engine.m_speed, fPlaneSpeed) << "not a helicopter";
  auto pHeli = std::make_unique<COrv7ObjPlayerHeli>();
  m_pManager->SetPlayer(pHeli.get());
  Run("Game.SetHeliMoveVecForDD(0, 0, 2, 36)");
  // 36 km/h is 10 m/s. The direction (0, 0, 2) is brought to length 1 first, so its own length
  // does not add to the speed.
  EXPECT_NEAR(pHeli->m_engine.m_speed, 10.0f, 1e-4f);
  zylib::Vector4 v = pHeli->m_engine.GetScaledVelocity();
  EXPECT_NEAR(v.x, 0.0f, 1e-4f);
  EXPECT_NEAR(v.z, 10.0f, 1e-4f);
  // 72 km/h is 20 m/s, and (3, 0, 4) has length 5. The velocity is therefore 20 * 0.6 = 12 along x
  // and 20 * 0.8 = 16 along z.
  Run("Game.SetHeliMoveVecForDD(3, 0, 4, 72)");
  v = pHeli->m_engine.GetScaledVelocity();
  EXPECT_NEAR(v.x, 12.0f, 1e-4f);
  EXPECT_NEAR(v.z, 16.0f, 1e-4f);
  // A zero vector cannot be normalised, so there is no direction to take, but the speed still
  // changes from 20 to 10.
  Run("Game.SetHeliMoveVecForDD(0, 0, 0, 36)");
  EXPECT_NEAR(pHeli->m_engine.m_speed, 10.0f, 1e-4f) << "no direction: the speed alone";
  m_pManager->SetPlayer(nullptr);
}

TEST_F(ScriptGameTest, OneArgumentFireOnAnOrderedSoldierFiresItsHeldWeapon) {
  RecordingArms arms;
  COrv7ArmsManager::SetInstance(&arms);
  auto* pSoldier = new COrv7ObjHuman();
  pSoldier->m_attribute.m_uNameKey = CalcCrc32("sold");
  pSoldier->m_nOptionWord = 0;
  // The held weapon's class is also the template number expected at launch.
  pSoldier->m_orderControl.m_nWeaponClass = 36;
  ASSERT_GE(m_pManager->RegisterObj(pSoldier, kObjIdAnyFree), 0);
  m_pManager->SetIteratorFilter(0);
  ASSERT_EQ(pSoldier->m_pScriptControl, nullptr);
  Run("Game.GetObj('sold'):Fire(10)");
  EXPECT_EQ(arms.templates, (std::vector<int>{36}));
  EXPECT_EQ(arms.source, pSoldier);
  Run("h = Game.CreateHuman() h:Fire(10)");
  // The created human has a script control, so Fire launches nothing itself and the count stays at
  // 1. The request waits in the control's first fire entry.
  EXPECT_EQ(arms.templates.size(), 1u);
  COrv7ObjBase* pHuman = m_pManager->GetObj(1);
  ASSERT_TRUE(pHuman && pHuman->m_pScriptControl);
  EXPECT_EQ(pHuman->m_pScriptControl->m_aFire[0].nState, 2) << "a fire request at once";
  Run("h = nil");
}

}  // namespace

namespace {
// Reads one value of area 32's first block as a float. The index counts the block's elements, not
// bytes, and memcpy takes the bits over unchanged.
float AreaFloat(int32_t nWord) {
  float f;
  std::memcpy(&f, GetArmsParamArea(32)->Block(0) + nWord, sizeof(f));
  return f;
}
}  // namespace

// The rifle-grenade setters reach the gunner rocket's record (launch speed and acceleration
// in km/h); numbers that are not finite keep it.
TEST_F(ScriptGameTest, TheRpgSettersReachTheGunnerRocketsRecord) {
  Run("Game.SetRpgParameter(360, 720) Game.SetRPGPower(321)");
  // 360 and 720 km/h are stored as 100 and 200 m/s, while the power goes in unconverted.
  EXPECT_FLOAT_EQ(AreaFloat(6), 100.0f);
  EXPECT_FLOAT_EQ(AreaFloat(8), 200.0f);
  EXPECT_FLOAT_EQ(AreaFloat(18), 321.0f);
  // In Lua, 0/0 is not a number and 1/0 is infinite. Both calls are dropped whole, even though the
  // second has a usable second argument.
  Run("Game.SetRPGPower(0/0) Game.SetRpgParameter(1/0, 10)");
  EXPECT_FLOAT_EQ(AreaFloat(18), 321.0f);
  EXPECT_FLOAT_EQ(AreaFloat(6), 100.0f);
  // The parameter areas are shared and SetUp does not restore them, so the test puts back what it
  // changed.
  ResetArmsParamAreas();
}

TEST_F(ScriptGameTest, TheDifficultyIsTheLevelOfTheCurrentPlayRecord) {
  COrv7Property& property = COrv7Property::GetInstance();
  // The property object is shared with other tests, and the fixture leaves it alone. The mode is
  // saved here and restored at the end.
  const int32_t nMode = property.m_nSequenceMode;
  // Sequence mode, the level stored for it and the level the script sees. A stored level of 3 is
  // shown as 2, the highest the script gets in these cases.
  const struct {
    int32_t nMode, nLevel, nShown;
  } cases[] = {{1, 0, 0}, {1, 2, 2}, {2, 1, 1}, {2, 3, 2}, {0, 2, 2}};
  for (const auto& c : cases) {
    property.m_nSequenceMode = c.nMode;
    property.SetPlayLevel(c.nLevel);
    Run("level = Game.GetDifficultyLevel()");
    EXPECT_EQ(Number("level"), c.nShown) << c.nMode << " " << c.nLevel;
  }
  // Each sequence mode has its own record.
  property.m_nSequenceMode = 1;
  Run("level = Game.GetDifficultyLevel()");
  // Mode 1 still has the 2 from its last case, although modes 2 and 0 were written since.
  EXPECT_EQ(Number("level"), 2);
  // Sets the record of each mode used above to level 1, so the levels from the cases do not reach
  // later tests.
  for (int32_t m : {1, 2, 0}) {
    property.m_nSequenceMode = m;
    property.SetPlayLevel(1);
  }
  property.m_nSequenceMode = nMode;
}

// The script's mission-update sound flag is the mission sound's; its reset clears it.
TEST_F(ScriptGameTest, SetMissionUpdateSoundSetsTheMissionSoundsFlag) {
  COrv7MissionSound& sound = COrv7MissionSound::Get();
  // The sound object is a singleton, so the flag gets a known value before the script changes it.
  sound.SetMissionUpdateSound(false);
  Run("Game.SetMissionUpdateSound(true)");
  EXPECT_TRUE(sound.IsMissionUpdateSound());
  Run("Game.SetMissionUpdateSound(false)");
  EXPECT_FALSE(sound.IsMissionUpdateSound());
  Run("Game.SetMissionUpdateSound(true)");
  // The flag is set again first, so that the check shows the reset clearing it. It also leaves the
  // shared object with the flag off.
  sound.Reset();
  EXPECT_FALSE(sound.IsMissionUpdateSound());
}
