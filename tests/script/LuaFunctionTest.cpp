/*
 * Checks how values and calls pass between C++ and Lua. CLuaArgs carries arguments and results,
 * CLuaRef holds Lua values, and CLuaFunction finds a function by name in its selected table or the
 * globals, then calls or resumes it. Outcomes come back as codes: 0 for completion, 1 for an
 * error, 2 for a yield, and 3 for a missing function when the last argument of the call is true.
 * Each fixture test has a VM of its own, so globals need no clean-up.
 */
#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>

#include "script/LuaFunction.h"
#include "script/LuaState.h"

using namespace ORV::Lua;

namespace {

class LuaFunctionTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(m_vm.GetLuaState(), nullptr); }
  lua_State* L() { return m_vm.GetLuaState(); }
  // A name without a global pushes nil, and the reference made from it is -1 and not valid.
  CLuaRef GlobalRef(const char* pszName) {
    lua_getglobal(L(), pszName);
    CLuaRef ref;
    ref.SetFromTop(L());
    return ref;
  }
  CLuaVM m_vm{"fnvm"};
};

TEST(LuaArgs, FiveEntriesAtMostAndTextsCut) {
  CLuaArgs args;
  // The sixth push is dropped, so entry 4 holds 4.0 and the value 5 is nowhere in the list.
  for (int i = 0; i < 6; ++i) args.PushNumber(i);
  EXPECT_EQ(args.GetCount(), 5u);
  EXPECT_EQ(args.At(4).GetNumber(), 4.0);
  EXPECT_EQ(args.At(7).GetNumber(), 0.0);  // out of range: the first entry
  CLuaArgs texts;
  texts.PushString(std::string(40, 'a').c_str());
  EXPECT_EQ(std::string(texts.At(0).GetText()), std::string(31, 'a'));
  int local = 0;
  texts.PushUserType(&local, nullptr);
  EXPECT_EQ(texts.At(1).GetPointer(), &local);
}

TEST_F(LuaFunctionTest, ResultsSkipNilTablesAndFunctions) {
  ASSERT_EQ(m_vm.LoadString("function f() return 1, nil, 's', {}, print, true end\n"
                            "function seven() return 1, 2, 3, 4, 5, 6, 7 end\n"
                            "function echo(s) return s end",
                            nullptr),
            0);
  CLuaFunction fn(&m_vm);
  CLuaArgs results;
  // The -1 asks for all results. Of the six values nil, the table and print are skipped and the
  // rest close up, so 's' lands at index 1 and true at index 2.
  EXPECT_EQ(fn.Call("f", nullptr, &results, -1, false), 0);
  ASSERT_EQ(results.GetCount(), 3u);
  EXPECT_EQ(results.At(0).GetNumber(), 1.0);
  EXPECT_STREQ(results.At(1).GetText(), "s");
  EXPECT_TRUE(results.At(2).GetBool());
  EXPECT_EQ(fn.Call("seven", nullptr, &results, -1, false), 0);
  EXPECT_EQ(results.GetCount(), 5u);
  // The list is emptied before it is refilled: had the three earlier results stayed, entry 4 would
  // hold 2.0.
  EXPECT_EQ(results.At(4).GetNumber(), 5.0);
  CLuaArgs args;
  args.PushString(std::string(40, 'x').c_str());
  EXPECT_EQ(fn.Call("echo", &args, &results, 1, false), 0);
  EXPECT_EQ(std::string(results.At(0).GetText()), std::string(31, 'x'));
  EXPECT_EQ(lua_gettop(L()), 0);
}

TEST_F(LuaFunctionTest, CallCodes) {
  ASSERT_EQ(m_vm.LoadString("number = 5 function fails() error('no') end", nullptr), 0);
  CLuaFunction fn(&m_vm);
  // Stands for a value owned by the caller. The height of 1 at the end shows that failing calls
  // remove what they pushed and nothing more.
  lua_pushinteger(L(), 1);
  EXPECT_EQ(fn.Call("number", nullptr, nullptr, 0, false), 1);
  // The last argument only changes the code for a missing function; an error raised inside an
  // existing one stays 1.
  EXPECT_EQ(fn.Call("fails", nullptr, nullptr, 0, true), 1);
  EXPECT_EQ(fn.Call("missing", nullptr, nullptr, 0, true), 3);
  EXPECT_EQ(fn.Call("missing", nullptr, nullptr, 0, false), 1);
  CLuaRef none;
  EXPECT_EQ(fn.CallRef(none, nullptr, nullptr, 0, "x", true), 3);
  EXPECT_EQ(fn.CallRef(none, nullptr, nullptr, 0, "x", false), 1);
  EXPECT_EQ(lua_gettop(L()), 1);
}

TEST_F(LuaFunctionTest, MethodsOfATableGetItAsSelf) {
  ASSERT_EQ(m_vm.LoadString("Handler = { n = 4 } function Handler:Get(k) return self.n * k end", nullptr), 0);
  CLuaRef table = GlobalRef("Handler");
  CLuaFunction fn(&m_vm, table);
  CLuaArgs args;
  args.PushNumber(3);
  CLuaArgs results;
  // The table is passed ahead of the arguments, so self is Handler and k is 3, giving 4 * 3 = 12.
  EXPECT_EQ(fn.Call("Get", &args, &results, 1, true), 0);
  EXPECT_EQ(results.At(0).GetNumber(), 12.0);
  EXPECT_EQ(fn.Call("Other", &args, &results, 1, true), 3);
}

TEST_F(LuaFunctionTest, SelectWalksTablesAndFallsBackToTheGlobals) {
  ASSERT_EQ(m_vm.LoadString("A = { B = { C = function() return 8 end } }", nullptr), 0);
  // A user-data value with a metatable, as the binding runtime makes them (scripts cannot).
  lua_newuserdata(L(), sizeof(void*));
  lua_newtable(L());
  lua_pushnumber(L(), 1);
  lua_setfield(L(), -2, "kind");
  lua_setmetatable(L(), -2);
  lua_setglobal(L(), "v");
  CLuaFunction fn(&m_vm);
  // Each Select looks in the current selection, so this ends at A.B.
  fn.Select("A").Select("B");
  CLuaArgs results;
  EXPECT_EQ(fn.Call("C", nullptr, &results, 1, true), 0);
  EXPECT_EQ(results.At(0).GetNumber(), 8.0);
  fn.Select("nothing");  // nil: back to the globals
  EXPECT_FALSE(fn.GetRef().IsValid());
  // C exists only inside A.B, so a lookup in the globals does not find it.
  EXPECT_EQ(fn.Call("C", nullptr, &results, 1, true), 3);
  CLuaVariable var(&m_vm);
  var.Select("v");  // a bound value (not a table or function) selects its metatable
  ASSERT_TRUE(var.GetRef().IsValid());
  var.GetRef().Push(L());
  lua_getfield(L(), -1, "kind");
  EXPECT_EQ(lua_tonumber(L(), -1), 1.0);
  lua_settop(L(), 0);
}

TEST_F(LuaFunctionTest, ReferencesCompareByIdentity) {
  ASSERT_EQ(m_vm.LoadString("t = {} u = {}", nullptr), 0);
  CLuaRef a = GlobalRef("t");
  CLuaRef b = GlobalRef("t");
  CLuaRef c = GlobalRef("u");
  CLuaRef nil = GlobalRef("nothing");
  EXPECT_EQ(nil.GetRef(), -1);
  EXPECT_FALSE(nil.IsValid());
  EXPECT_TRUE(a.Equals(b));
  EXPECT_FALSE(a.Equals(c));
  EXPECT_FALSE(a.Equals(nil));
  CLuaRef copy(a);
  // Each reference has its own number even for the same table, so numbers cannot be compared for
  // identity; Equals has to be used.
  EXPECT_NE(copy.GetRef(), a.GetRef());
  EXPECT_TRUE(copy.Equals(a));
  copy.Release();
  EXPECT_EQ(copy.GetRef(), -2);
  EXPECT_EQ(copy.GetState(), nullptr);
}

TEST_F(LuaFunctionTest, ResumeRunsACoroutineToItsEnd) {
  ASSERT_EQ(m_vm.LoadString("Task = {}\n"
                            "function Task:Run(a) local b = coroutine.yield(a + 1) return b * 2 end\n"
                            "function Broken() error('x') end",
                            nullptr),
            0);
  CLuaCoThread co(m_vm);
  lua_getglobal(L(), "Task");
  CLuaRef table;
  table.SetFromTop(L());
  // The reference was made on the main state but works in the coroutine, because Lua threads of
  // one VM share the registry.
  CLuaFunction fn(&co, table);
  CLuaArgs args;
  args.PushNumber(4);
  CLuaArgs results;
  // Starts Run with self = Task and a = 4, which yields 4 + 1 = 5.
  EXPECT_EQ(fn.Resume("Run", &args, &results), 2);
  ASSERT_EQ(results.GetCount(), 1u);
  EXPECT_EQ(results.At(0).GetNumber(), 5.0);
  CLuaArgs second;
  second.PushNumber(10);  // only the new arguments reach the yield
  // The 10 becomes the result of the yield, so b * 2 returns 20 and the coroutine finishes with
  // code 0.
  EXPECT_EQ(fn.Resume("Run", &second, &results), 0);
  ASSERT_EQ(results.GetCount(), 1u);
  EXPECT_EQ(results.At(0).GetNumber(), 20.0);
  EXPECT_EQ(fn.Resume("Run", &args, &results), 2);  // finished: starts again
  EXPECT_EQ(results.At(0).GetNumber(), 5.0);

  CLuaCoThread broken(m_vm);
  CLuaFunction bad(&broken);
  EXPECT_EQ(bad.Resume("Broken", nullptr, nullptr), 1);
  EXPECT_EQ(bad.Resume("Broken", nullptr, nullptr), 1);  // stopped with an error: left alone
  EXPECT_EQ(bad.Resume("Missing", nullptr, nullptr), 1);
}

}  // namespace
