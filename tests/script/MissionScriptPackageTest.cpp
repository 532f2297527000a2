/*
 * Checks the functions, classes and constants that the packages expose to scripts in the global
 * VM, from argument checking to object lifetime and coroutine waits. Most checks are Lua chunks:
 * the fixture's Run expects one to succeed and its Fail returns the error text of one that must
 * not. The VM is shared by the tests, so globals and allocation counts persist from one to the
 * next. The conversion test needs no VM, while the start-up tests call the creation step
 * themselves and examine which packages it opened and in what order.
 */
#include <gtest/gtest.h>
#include <lua.hpp>

#include <cmath>
#include <limits>
#include <string>

#include "script/LuaFunction.h"
#include "script/LuaPackages.h"
#include "script/LuaState.h"
#include "script/LuaVm.h"
#include "script/MissionScriptPackage.h"
#include "script/ScriptWrapper.h"

using namespace ORV::Lua;

namespace {

// The VM is initialized once for the suite, and its environment is activated again before each
// test. If the state is null, the fatal assertion in SetUp keeps the test body from running.
class MissionScriptTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { InitGlobalVM(); }
  void SetUp() override {
    ASSERT_NE(L(), nullptr);
    GetGlobalVM().Activate();
  }
  static lua_State* L() { return GetGlobalVM().GetLuaState(); }
  // Runs a chunk that must succeed; the chunk's asserts carry the checks.
  static void Run(const char* pszChunk) {
    const int top = lua_gettop(L());
    // A fatal assertion leaves only this helper, so the calling test goes on after a failed chunk.
    // The message is read from the top of the stack, where Lua puts the error.
    ASSERT_EQ(luaL_loadstring(L(), pszChunk), 0) << lua_tostring(L(), -1);
    ASSERT_EQ(lua_pcall(L(), 0, 0, 0), 0) << lua_tostring(L(), -1);
    EXPECT_EQ(lua_gettop(L()), top);
  }
  // The error text of a chunk that must fail.
  static std::string Fail(const char* pszChunk) {
    const int top = lua_gettop(L());
    // Fatal assertions need a function returning void, so this helper, which returns the text,
    // uses the non-fatal kind.
    EXPECT_EQ(luaL_loadstring(L(), pszChunk), 0);
    EXPECT_NE(lua_pcall(L(), 0, 0, 0), 0);
    // An error value that is neither a string nor a number gives an empty text. The copy is made
    // before the stack is reset, because Lua owns the characters.
    std::string s = lua_isstring(L(), -1) ? lua_tostring(L(), -1) : "";
    lua_settop(L(), top);
    return s;
  }
};

// The walk counts functions in the class and module tables, leaving out names that start with two
// underscores and dotted names other than .call. The expected total is 413 - 20 + 11 = 404. A
// count passed as the second argument of assert becomes the error message, so a mismatch shows the
// number found.
TEST_F(MissionScriptTest, RegistersEveryEntryVariableAndConstant) {
  EXPECT_EQ(MissionScriptEntryCount(), 413);
  // Overloaded names keep one field each: 20 registrations collapse. The game script's package
  // adds its 11 hand-written functions to the same tables.
  Run("local n, classes = 0, 0\n"
      "local function count(t)\n"
      "  for k, v in pairs(t) do\n"
      "    if type(v) == 'function' and k:sub(1, 2) ~= '__' and (k:sub(1, 1) ~= '.' or k == '.call') then\n"
      "      n = n + 1 end end end\n"
      "for _, c in ipairs({'AircraftIF', 'ObjectIF', 'HumanIF', 'GunnerIF', 'VehicleIF', 'HeliIF',\n"
      "                    'ObjectGroupIF', 'LatestDamageInfo'}) do\n"
      "  assert(type(Game[c]) == 'table', c) classes = classes + 1 count(Game[c]) end\n"
      "count(Game) count(Tutorial) count(Test)\n"
      "assert(classes == 8)\n"
      "assert(n == 413 - 20 + 11, n)\n"
      "local vars = 0 for k in pairs(Game.LatestDamageInfo['.get']) do vars = vars + 1 end\n"
      "assert(vars == 6, vars)\n"
      "local consts = 0\n"
      "for _, t in ipairs({Game, Tutorial}) do for k, v in pairs(t) do\n"
      "  if type(v) == 'number' then consts = consts + 1 end end end\n"
      "assert(consts == 344, consts)\n"
      "assert(Tutorial.LOCK_MOVE_BACKUP == -2147483648)\n"
      "assert(Game.NONE == -1 and Game.EVENT_NONE == -100 and Game.EVENT_NUM == 6)\n"
      "assert(Game.OBJECTIVES_20 == 19 and Game.ACHIEVEMENT49 == 49 and Game.AC_TOTAL == 50)\n"
      "assert(Tutorial.INPUT_PLANE_END == 10 and Tutorial.INPUT_HELI_START == 10)\n"
      "assert(Game.HANGAR_CUT_READY == 5 and Game.PARTS_GEAR == 0)\n");
}

TEST_F(MissionScriptTest, TheLastOverloadIsTheTableEntry) {
  lua_getglobal(L(), "Game");
  lua_getfield(L(), -1, "ObjectIF");
  lua_getfield(L(), -1, "MoveTo");
  // Comparing the C function pointer shows which overload the table field holds. The template
  // argument is the same entry index that is passed to MissionScriptEntryName below, so both must
  // change together if the entries are renumbered.
  EXPECT_EQ(lua_tocfunction(L(), -1), (&Binding::EntryThunk<kMissionScriptPackage, 215>));
  // Three values are on the stack: the function, the ObjectIF table and the Game table.
  lua_pop(L(), 3);
  EXPECT_STREQ(MissionScriptEntryName(215), "MoveTo");
  // Every form is reached; a call that fits none names the first form's expectation.
  Run("local o = Game.ObjectIF:new()\n"
      "o:MoveTo(1, 2, 3, 4) o:MoveTo('node', 2) o:MoveTo('node', 'from', 2) o:MoveTo(1, 2)\n"
      "Game.GameOver() Game.GameOver(2.0, 3) Game.PlayRadio('a') Game.PlayRadio('a', 1)\n"
      "o:delete()\n");
  const std::string e = Fail("local o = Game.ObjectIF:new() o:MoveTo(true)");
  EXPECT_NE(e.find("error in function 'MoveTo'."), std::string::npos) << e;
  EXPECT_NE(e.find("'number' expected"), std::string::npos) << e;
}

// Each chunk breaks one rule, and the error must name the function called. GetPlayer(1) fails on a
// surplus argument, and ObjectIF.IsAlive(5) uses a dot, so the number lands where self is
// expected. Assigning to d.dying goes through a variable setter, whose message has no function
// name.
TEST_F(MissionScriptTest, ArgumentErrorsNameTheFunction) {
  struct Case {
    const char* chunk;
    const char* text;
  };
  const Case cases[] = {
      {"Game.GetPlayer(1)", "error in function 'GetPlayer'."},
      {"Game.DeleteObject(nil)", "error in function 'DeleteObject'."},
      {"Game.SetNode('n', 1, 2, 3)", "error in function 'SetNode'."},
      {"Game.PlayDD(1, 2)", "error in function 'PlayDD'."},
      {"Game.SetAchievement('a', 1, 2, nil)", "error in function 'SetAchievement'."},  // nil is not a number
      {"Test.DumpObj(nil)", "error in function 'DumpObj'."},
      {"Game.ObjectIF.IsAlive(5)", "error in function 'IsAlive'."},
      {"Game.ObjectIF.MoveTo(5, 1, 2, 3, 4)", "'ObjectIF' expected"},  // self fails every overload
      {"Game.HumanIF.RotateTo(Game.HumanIF(), true, 1)", "error in function 'RotateTo'."},
      {"Game.ObjectIF.new(5)", "error in function 'new'."},
      {"Game.ObjectIF.delete(5)", "error in function 'delete'."},
      {"local d = Game.LatestDamageInfo() d.dying = 'x'", "invalid type in variable assignment."},
  };
  for (const Case& c : cases) {
    const std::string e = Fail(c.chunk);
    EXPECT_NE(e.find(c.text), std::string::npos) << c.chunk << " -> " << e;
  }
}

// These calls sit at the edge of what the argument checks accept. 0/0 is NaN and still counts as a
// number. Assigning 3.9 to dying reads back as 3, since the field keeps whole numbers, while x
// keeps 1.5 and the untouched damage stays 0.
TEST_F(MissionScriptTest, ValuesThatPassTheChecks) {
  Run("Game.SetSequencerObjectByName(nil, Game.HumanIF:new(), nil)\n"  // nil string and bool
      "Game.SetSequencerObjectByName(5, Game.ObjectIF:new())\n"          // number as string
      "Game.PlaySequencer('12')\n"                                        // numeric string as number
      "Game.RandRealNumber(0/0, 1e300)\n"
      "Tutorial.LockInput(Tutorial.LOCK_MOVE_BACKUP)\n"
      "local h = Game.HumanIF() h:RotateTo('node', 1) h:RotateTo(Game.ObjectIF(), 1) h:RotateTo(nil, 1)\n"
      "local g = Game.GunnerIF:new() assert(not g:IsAlive())\n"           // inherited method
      "assert(Game.GetObjectDistance(g, Game.HumanIF()) == 0)\n"
      "assert(Game.GetMissionFlag('f') == 0 and Game.CheckUserEvent('e') == false)\n"
      "local p = Game.GetPlayer() local q = Game.GetPlayer()\n"
      "assert(p ~= q)\n"  // every object result is a new Lua value
      "local grp = Game.CreateObjectGroup('grp') assert(grp:GetCount() == 0)\n"
      "local d = Game.LatestDamageInfo() d.dying = 3.9 d.x = 1.5\n"
      "assert(d.dying == 3 and d.x == 1.5 and d.damage == 0)\n");
}

TEST_F(MissionScriptTest, NullSelfAndDeleteFreeOnce) {
  // After delete the Lua value still exists but no longer refers to an object, so a later method
  // call ends in a script error that names the method.
  const std::string e = Fail("local o = Game.ObjectIF:new() o:delete() o:MoveTo(1, 2, 3, 4)");
  EXPECT_NE(e.find("invalid 'self' in function 'MoveTo'"), std::string::npos) << e;
  const std::string twice = Fail("local o = Game.HumanIF:new() o:delete() o:delete()");
  EXPECT_NE(twice.find("invalid 'self' in function 'delete'"), std::string::npos) << twice;
  // The count covers the whole life of the VM, so only its growth from here on says something
  // about this chunk. Lua finalizes a userdata in one collection and releases its memory in a
  // later one, hence two collections.
  const uint64_t frees = GetGlobalVM().GetAllocStats().frees;
  // A collected object that was deleted first is freed by the delete only.
  Run("do local o = Game.ObjectIF.new_local(Game.ObjectIF) o:delete() Game.DeleteObject(o) end\n"
      "collectgarbage() collectgarbage()\n");
  EXPECT_GT(GetGlobalVM().GetAllocStats().frees, frees);
}

// Resume answers 2 while the function is suspended and 0 when it has finished. WaitTwice yields at
// WaitTime and again at WaitFrame, so the results are 2, 2 and 0, and only the last call delivers
// the 7. Resuming at once moves past the half-second wait, so timing is up to whoever resumes.
// Repeating the name continues the suspended call instead of starting a new one.
TEST_F(MissionScriptTest, WaitingFunctionsYieldOnlyInsideACoroutine) {
  // This chunk runs directly on the VM's main state, where there is no coroutine to suspend, so
  // Lua raises its own error.
  const std::string e = Fail("Game.WaitTime(1)");
  EXPECT_NE(e.find("attempt to yield across metamethod/C-call boundary"), std::string::npos) << e;
  ASSERT_EQ(GetGlobalVM().LoadString("function WaitTwice() Game.WaitTime(0.5) Game.WaitFrame() return 7 end", nullptr),
            0);
  CLuaCoThread co(GetGlobalVM());
  CLuaFunction fn(&co);
  CLuaArgs results;
  EXPECT_EQ(fn.Resume("WaitTwice", nullptr, &results), 2);
  // A yield with no values must leave the result list empty.
  EXPECT_EQ(results.GetCount(), 0u);
  EXPECT_EQ(fn.Resume("WaitTwice", nullptr, &results), 2);
  EXPECT_EQ(fn.Resume("WaitTwice", nullptr, &results), 0);
  EXPECT_EQ(results.At(0).GetNumber(), 7.0);
}

TEST_F(MissionScriptTest, SamplePackages) {
  testing::internal::CaptureStdout();
  Run("local t = Common.Test() t:Print() t:Print2(Common.Test:new()) assert(t.m_count == 2)\n"
      "t.m_test = 9 assert(t.m_test == 9)\n"
      "assert(Input.GetTrigger(5) == 0)\n"
      "assert(Test.ShowNodeName ~= nil and Common.Test ~= Test)\n"
      "assert(BINDSAMPLE == 0 and ORV.Lua.A == 0 and ORV.Lua.C == 2)\n"
      "local s = Sample.CBindSample1_1:new() assert(s:GetPoint() == nil)\n"
      "s:SetPoint(Sample.Point()) s:Print(1) Sample.CBindSample1_1:StaticFunc() s:delete()\n"
      "local p = Sample.Point() p.x = 3 assert(p.x == 3 and p.y == 0)\n"
      "assert(NS1.NS2.AAA:new() ~= nil and Sample.NS1.NS2.BBB() ~= nil and Sample.CCC() ~= nil)\n"
      "collectgarbage()\n");
  const std::string out = testing::internal::GetCapturedStdout();
  // Searching backwards from position 0 can only match at the start, so the captured text has to
  // begin with the first print.
  EXPECT_EQ(out.rfind("Test 0 ", 0), 0u) << out;
  EXPECT_NE(out.find("Test 1 "), std::string::npos) << out;
  // Unlike the null object that RotateTo accepts, nil is refused here, so whether nil passes
  // depends on the function.
  EXPECT_NE(Fail("Sample.CBindSample1_1():SetPoint(nil)").find("error in function 'SetPoint'."), std::string::npos);
}

// ToInt drops the fraction and clamps to the 32-bit range. The ToUint results are those of
// clamping to 64 bits and keeping the low 32: -3.9 becomes -3 and then 0xFFFFFFFD, 2^32 + 5
// becomes 5, and 1e300 clamps to the largest 64-bit value, whose low half is all ones. NaN gives 0
// in both.
TEST(ScriptConversions, SaturateAndKeepLowBits) {
  struct Case {
    double in;
    int32_t asInt;
    uint32_t asUint;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {3.9, 3, 3u},
      {-3.9, -3, 0xFFFFFFFDu},
      {-2147483648.0, INT32_MIN, 0x80000000u},
      {4294967296.0 + 5, INT32_MAX, 5u},
      {1e300, INT32_MAX, 0xFFFFFFFFu},
      {-1e300, INT32_MIN, 0u},
      {nan, 0, 0u},
      {HUGE_VAL, INT32_MAX, 0xFFFFFFFFu},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Binding::ToInt(c.in), c.asInt) << c.in;
    EXPECT_EQ(Binding::ToUint(c.in), c.asUint) << c.in;
  }
  // A double too large for a float becomes infinity of the same sign instead of being clamped to
  // the largest float.
  EXPECT_EQ(Binding::ToFloat(1e300), HUGE_VALF);
  EXPECT_EQ(Binding::ToFloat(-1e300), -HUGE_VALF);
  EXPECT_EQ(Binding::ToFloat(0.5), 0.5f);
}

}  // namespace

namespace {

TEST(ScriptStartup, TheStartUpStepBuildsGlobalvmWithItsPackages) {
  CreateGlobalLuaVm();
  CLuaVM& vm = GetGlobalVM();
  ASSERT_NE(vm.GetLuaState(), nullptr);
  EXPECT_STREQ(vm.GetName(), "globalvm");
  EXPECT_TRUE(vm.IsMainState());
  // A missing package leaves its global nil, the assert then fails, and the load answers 1.
  EXPECT_EQ(vm.LoadString("assert(Game and Tutorial and Test and Common and Input and Sample and ORV and NS1)",
                          nullptr),
            0);
  lua_State* L = vm.GetLuaState();
  for (const char* pszType : {"SNetTestTable", "COrv7AutoTestIF", "ObjectIF", "Point", "Test"}) {
    // The lookup goes by type name in the registry, so it also finds types that have no global of
    // their own.
    luaL_getmetatable(L, pszType);
    EXPECT_TRUE(lua_istable(L, -1)) << pszType;
    lua_pop(L, 1);
  }
  EXPECT_EQ(lua_gettop(L), 0);
}

TEST(ScriptStartup, AFreshGlobalvmOpensItsPackagesInOrder) {
  CreateGlobalLuaVm();
  const CLuaVM& vm = GetGlobalVM();
  // The order is part of the check: the list of opened functions is compared position by position.
  int (*const expected[])(lua_State*) = {OpenCommonSamplePackage, OpenMissionScriptPackage, OpenBindSamplePackage,
                                         OpenNetTestTypes,        OpenAutoTestTypes,        OpenRadioPackage,
                                         OpenGameScriptPackage,   OpenFlightPathPackage};
  // The count is a fatal check, so the loop below does not index past the list if fewer packages
  // were opened.
  ASSERT_EQ(vm.GetOpenedCount(), 8);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(vm.GetOpened(i), expected[i]) << i;
  // The two test-tool types are bare: no functions, no fields.
  lua_State* L = vm.GetLuaState();
  for (const char* pszType : {"SNetTestTable", "COrv7AutoTestIF"}) {
    luaL_getmetatable(L, pszType);
    ASSERT_TRUE(lua_istable(L, -1)) << pszType;
    int nFunctions = 0;
    // The value is popped after each step and the key stays for lua_next. Only string keys reach
    // lua_tostring, because it would turn a number key into a string in place and confuse the
    // walk.
    for (lua_pushnil(L); lua_next(L, -2) != 0; lua_pop(L, 1))
      if (lua_iscfunction(L, -1) && lua_type(L, -2) == LUA_TSTRING) {
        const std::string key = lua_tostring(L, -2);
        // Keys with two leading underscores and .collector belong to the metatable itself, so they
        // do not count as script functions.
        if (key.rfind("__", 0) != 0 && key != ".collector") ++nFunctions;
      }
    EXPECT_EQ(nFunctions, 0) << pszType;
    lua_pop(L, 1);
    lua_getglobal(L, pszType);
    EXPECT_TRUE(lua_isnil(L, -1)) << pszType;  // a type name only
    lua_pop(L, 1);
  }
  // The second entries open the same modules again.
  lua_State* L2 = luaL_newstate();
  // The new state has nothing registered by the global VM, so each entry must work without it. The
  // results left on its stack go away with lua_close.
  EXPECT_EQ(LuaOpenRadioPackage(L2), 1);
  EXPECT_EQ(LuaOpenFlightPathPackage(L2), 1);
  EXPECT_EQ(LuaOpenNetTestTypes(L2), 1);
  EXPECT_EQ(LuaOpenAutoTestTypes(L2), 1);
  for (const char* pszModule : {"Radio", "FlightPath"}) {
    lua_getglobal(L2, pszModule);
    EXPECT_TRUE(lua_istable(L2, -1)) << pszModule;
    lua_pop(L2, 1);
  }
  NetTestTypesIdle();
  AutoTestTypesIdle();
  lua_close(L2);
}

}  // namespace
