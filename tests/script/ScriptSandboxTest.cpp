#include <gtest/gtest.h>
#include <lua.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <string>

#include "core/ProgramHeap.h"
#include "game/mission/PlayMode.h"
#include "game/object/core/ObjManager.h"
#include "game/object/ObjMissionItem.h"
#include "script/GameScript.h"
#include "script/LuaFunction.h"
#include "script/LuaSandbox.h"
#include "script/LuaState.h"

using namespace ORV;
using namespace ORV::Lua;

namespace {

// The mission package's chunk, as LoadMissionScript finds it.
std::string g_chunk;
void* FindChunk(uint32_t uItem, size_t* pnSize) {
  *pnSize = 0;
  if (uItem != COrv7GameScript::kMissionChunkItem) return nullptr;
  *pnSize = g_chunk.size();
  return g_chunk.data();
}

// What the next mission checks: the API and the libraries are whole again.
constexpr const char* kProbe =
    "assert(tolua == nil and newproxy == nil and gcinfo == nil)\n"
    "assert(getmetatable(_G) == nil and Leftover == nil)\n"
    "assert(type(Game.GetPlayer) == 'function' and type(Game.ObjectIF.new) == 'function')\n"
    "assert(Game.BELONG_ENEMY == 1 and Tutorial.LOCK_MOVE_BACKUP == -2147483648)\n"
    "local o = Game.ObjectIF() assert(not o:IsAlive()) o = Game.HumanIF:new() o:delete()\n"
    "local d = Game.LatestDamageInfo() d.x = 2 assert(d.x == 2)\n"
    "assert(('abc'):find('b') == 2 and ('abc'):len() == 3 and string.rep('a', 3) == 'aaa')\n"
    "assert(('k=v'):match('(%w+)=(%w+)') == 'k' and select(2, ('a b'):gsub(' ', '')) == 1)\n"
    "assert(getmetatable('').__index == string)\n"
    "function OnInit() Probed = true end\n";

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr double kFrameSeconds = 1.0;  // the sanitizers slow every call several times
#else
constexpr double kFrameSeconds = 0.1;
#endif
// The processor time of a row is a figure of the machine: bounded only with ORV_TIME_BOUNDS=1
// (the CTest entry orv_script_sandbox_times, label timing); every row bounds the work its budget
// counts.
bool TimeBounded() {
  const char* p = std::getenv("ORV_TIME_BOUNDS");
  return p && std::strcmp(p, "1") == 0;
}
// The script's budget of one run, in its units.
constexpr double kRunUnits = ORV::Lua::SScriptLimits{}.dInstructions;

class ScriptSandboxTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { InitGlobalVM(); }
  void SetUp() override {
    ASSERT_NE(L(), nullptr);
    GetGlobalVM().Activate();
    m_pOldFinder = MissionItemLookup();
    MissionItemLookup() = &FindChunk;
    m_pManager = std::make_unique<COrv7ObjManager>();
    SetCurrentObjManager(m_pManager.get());
  }
  void TearDown() override {
    EndMission();
    MissionItemLookup() = m_pOldFinder;
    SetCurrentObjManager(nullptr);
    COrv7PlayMode::Setup();
  }
  static lua_State* L() { return GetGlobalVM().GetLuaState(); }

  void StartMission() {
    EndMission();
    m_pScript = std::make_unique<COrv7GameScript>(GetGlobalVM());
    COrv7GameScript::SetInstance(m_pScript.get());
  }
  void EndMission() {
    if (!m_pScript) return;
    COrv7GameScript::SetInstance(nullptr);
    m_pScript.reset();
  }
  static double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
  }
  // Runs the chunk as a mission's; the debugger output it made.
  // With pdSeconds, the processor time the thread took (what the script's work costs, whatever
  // else the machine runs).
  std::string RunMission(const std::string& chunk, bool* pbLoaded = nullptr, double* pdSeconds = nullptr) {
    StartMission();
    g_chunk = chunk;
    testing::internal::CaptureStderr();
    const double t0 = ThreadSeconds();
    const bool bLoaded = m_pScript->LoadMissionScript();
    for (int i = 0; i < 3; ++i) m_pScript->Update(1.0f / 60.0f);
    m_pScript->CallEventStr("OnUserEvent", "probe");
    if (pdSeconds) *pdSeconds = ThreadSeconds() - t0;
    if (pbLoaded) *pbLoaded = bLoaded;
    EXPECT_EQ(lua_gettop(L()), 0) << chunk;
    return testing::internal::GetCapturedStderr();
  }
  // The next mission runs with the API intact.
  void ExpectCleanNextMission(const std::string& after) {
    bool bLoaded = false;
    const std::string out = RunMission(kProbe, &bLoaded);
    EXPECT_TRUE(bLoaded) << "after: " << after << "\n" << out;
    lua_getglobal(L(), "Probed");
    EXPECT_TRUE(lua_toboolean(L(), -1)) << "after: " << after << "\n" << out;
    lua_pop(L(), 1);
  }

  MissionItemFinder m_pOldFinder = nullptr;
  std::unique_ptr<COrv7ObjManager> m_pManager;
  std::unique_ptr<COrv7GameScript> m_pScript;
};

TEST_F(ScriptSandboxTest, HostileMissionChunksEndAsReportedErrorsAndTheNextMissionRuns) {
  struct Case {
    const char* pszChunk;
    const char* pszReport;  // in the debugger output
  };
  const Case cases[] = {
      // The binding runtime's table is gone: no re-typing of bound objects.
      {"local d = tolua.cast(Game.ObjectIF(), 'LatestDamageInfo') d.x = 1", "attempt to index global 'tolua'"},
      // Class metatables are protected and the class tables read-only.
      {"getmetatable(Game.ObjectIF()).__gc(Game.ObjectIF())", "attempt to index a boolean value"},
      {"Game.ObjectIF['.collector'] = print", "bound classes cannot be changed"},
      {"rawset(Game.HumanIF, '__gc', function() error('late') end)", "bound classes cannot be changed"},
      {"setmetatable(Game.ObjectIF, {})", "cannot change a protected metatable"},
      {"Game.ObjectIF.NewMethod = print", "bound classes cannot be changed"},
      // What a script sees as a class table is not the objects' metatable: its fields change
      // nothing for the objects.
      {"Game.HumanIF.__gc = function() error('finaliser ran') end Game.HumanIF.GetMoveDirection = nil\n"
       "for i = 1, 100 do local h = Game.HumanIF() end collectgarbage()\n"
       "assert(type(Game.HumanIF().GetMoveDirection) == 'function') error('objects unchanged')",
       "objects unchanged"},
      {"local o = Game.ObjectIF() local p = o.tolua_ubox assert(p == nil) o:delete() o:delete()",
       "invalid 'self' in function 'delete'"},
      // The layer's collector frees once and empties the box.
      {"local o = Game.ObjectIF() Game.ObjectIF.__gc(o) Game.ObjectIF.__gc(o) o.__gc(o) o:IsAlive()",
       "invalid 'self' in function 'IsAlive'"},
      {"local d = Game.LatestDamageInfo() Game.ObjectIF.__gc(d) d.x = 1", "invalid 'self' in accessing variable 'x'"},
      // Field accessors called on another class's object.
      {"Game.LatestDamageInfo['.set'].z(Game.ObjectIF(), 5)", "invalid 'self' in accessing variable 'z'"},
      {"return Game.LatestDamageInfo['.get'].z(Game.HumanIF())", "invalid 'self' in accessing variable 'z'"},
      // No finalisers of the script's own.
      {"local p = newproxy(true)", "attempt to call global 'newproxy'"},
      {"setfenv(print, {})", "built-in functions keep their environment"},
      // Budgets: instructions, also when the script catches its errors.
      {"while true do end", "mission\"]:1: script budget exceeded"},
      {"while true do pcall(function() while true do end end) end", "script budget exceeded"},
      {"local function f() return f() end f()", "script budget exceeded"},
      // Patterns: length, nesting and backtracking.
      {"string.find(('a'):rep(1e6), ('a?'):rep(1e6))", "subject longer than"},
      {"string.find(('a'):rep(2e5), ('a?'):rep(1e5))", "pattern longer than"},
      {"string.find(('a'):rep(100), ('a?'):rep(100))", "more than 32 captures and repetitions"},
      {"string.find(('a'):rep(20000), '.-.-.-.-b')", "too many matching steps"},
      {"for w in ('a'):rep(20000):gmatch('(a*)(a*)(a*)b') do end", "too many matching steps"},
      {"local s = ('a'):rep(200000) for i = 1, 1e6 do string.find(s, 'b', 1, true) end", "budget exceeded"},
      // Heap: over the cap the script gets Lua's memory error.
      {"local s = ('x'):rep(2^31)", "result larger than the script heap"},
      {"local s = ('x'):rep(1024):rep(16 * 1024) local t = s .. s .. s", "not enough memory"},
      {"local x = ('x'):rep(2^18) local t = {} for i = 1, 1e8 do t[#t + 1] = x .. i end", "not enough memory"},
      {"for i = 1, 1e9 do local s = (''):rep(1e15) end", "script budget exceeded"},
      {"local s = ('x'):rep(1024):rep(8 * 1024) while true do local u = s:upper() end", "not enough memory"},
      // Library functions that shift or read whole tables and texts in C are charged.
      {"local t = {} for i = 1, 3e5 do t[i] = i end while true do table.insert(t, 1, 0) table.remove(t, 1) end",
       "script budget exceeded"},
      {"local s = ('-'):rep(1024):rep(1024) while true do loadstring(s) end", "script budget exceeded"},
      // Erroring metamethods on the globals: the layer's look-ups run protected.
      {"setmetatable(_G, {__index = function(t, k) error('index ' .. k) end})", "index OnInit"},
      {"setmetatable(_G, {__index = function(t, k) while true do end end})", "script budget exceeded"},
      // A coroutine that never yields.
      {"Game.CreateCoroutine(function() while true do end end)", "script coroutine: "},
      // An erroring handler.
      {"function OnInit() error('handler broke') end", "mission script OnInit: [string \"mission\"]:1: handler broke"},
  };
  for (const Case& c : cases) {
    // The run's wall-time limit is out of reach: each row ends by what it spent of its budgets,
    // whatever the machine's speed.
    SetScriptRunSeconds(1e6);
    const std::string out = RunMission(c.pszChunk);
    SetScriptRunSeconds(0);
    EXPECT_NE(out.find(c.pszReport), std::string::npos) << c.pszChunk << "\n" << out;
    EXPECT_NE(out.find("lua: "), std::string::npos) << c.pszChunk << "\n" << out;
    ExpectCleanNextMission(c.pszChunk);
  }
}

TEST_F(ScriptSandboxTest, WhatAMissionChangesInSharedTablesDoesNotReachTheNext) {
  const char* chunk =
      "Game.GetPlayer = nil Game.ObjectIF = 5 Tutorial = nil string.len = nil string.find = print\n"
      "getmetatable('').__index = {} Leftover = 1 math.pi = 3\n"
      "setmetatable(_G, {__newindex = function() error('no globals') end})\n"
      "collectgarbage('stop')\n";
  bool bLoaded = false;
  RunMission(chunk, &bLoaded);
  EXPECT_TRUE(bLoaded);
  ExpectCleanNextMission(chunk);
  EXPECT_EQ(GetGlobalVM().LoadString("assert(math.pi > 3.14 and Tutorial ~= nil)", nullptr), 0);
  // A restart of the same mission keeps its globals (the game script stays).
  const std::string restart = "Restarts = (Restarts or 0) + 1";
  ASSERT_TRUE(m_pScript->RunMissionChunk(restart.data(), restart.size()));
  ASSERT_TRUE(m_pScript->RunMissionChunk(restart.data(), restart.size()));
  EXPECT_EQ(GetGlobalVM().LoadString("assert(Restarts == 2)", nullptr), 0);
}

TEST_F(ScriptSandboxTest, GlobalsHoldOnlyTheAllowedNamesAndTypes) {
  StartMission();
  const std::map<std::string, std::string> allowed = {
      {"_G", "table"},           {"_VERSION", "string"},      {"assert", "function"},
      {"collectgarbage", "function"}, {"error", "function"},  {"getfenv", "function"},
      {"getmetatable", "function"}, {"ipairs", "function"},   {"load", "function"},
      {"loadstring", "function"}, {"next", "function"},       {"pairs", "function"},
      {"pcall", "function"},      {"print", "function"},      {"rawequal", "function"},
      {"rawget", "function"},     {"rawset", "function"},     {"select", "function"},
      {"setfenv", "function"},    {"setmetatable", "function"}, {"tonumber", "function"},
      {"tostring", "function"},   {"type", "function"},       {"unpack", "function"},
      {"xpcall", "function"},     {"coroutine", "table"},     {"string", "table"},
      {"table", "table"},         {"math", "table"},          {"os", "table"},
      {"Game", "table"},          {"Tutorial", "table"},      {"Test", "table"},
      {"Common", "table"},        {"Input", "table"},         {"Sample", "table"},
      {"ORV", "table"},           {"NS1", "table"},           {"BINDSAMPLE", "number"},
      {"Radio", "table"},         {"FlightPath", "table"},
  };
  std::map<std::string, std::string> found;
  lua_State* S = L();
  lua_pushnil(S);
  while (lua_next(S, LUA_GLOBALSINDEX)) {
    if (lua_type(S, -2) == LUA_TSTRING) found[lua_tostring(S, -2)] = luaL_typename(S, -1);
    lua_pop(S, 1);
  }
  EXPECT_EQ(found, allowed);
  // The os table keeps the clock and calendar only.
  EXPECT_EQ(GetGlobalVM().LoadString("local n = 0 for k in pairs(os) do n = n + 1 end assert(n == 4)", nullptr), 0);
}

TEST_F(ScriptSandboxTest, CallsFromTheGameIntoLuaRunProtected) {
  StartMission();
  CLuaVM& vm = GetGlobalVM();
  testing::internal::CaptureStderr();
  ASSERT_EQ(vm.LoadString("Handlers = setmetatable({}, {__index = function() error('no such handler') end})\n"
                          "setmetatable(_G, {__index = function(t, k) error('global ' .. k) end,\n"
                          "                  __newindex = function(t, k) error('new ' .. k) end})",
                          nullptr),
            0);
  CLuaFunction fn(&vm);
  EXPECT_EQ(fn.Call("Missing", nullptr, nullptr, 0, true), 3);
  fn.Select("Nothing");
  EXPECT_FALSE(fn.GetRef().IsValid());  // the failed look-up gives nil
  fn.Select("Handlers");
  EXPECT_TRUE(fn.GetRef().IsValid());
  EXPECT_EQ(fn.Call("Any", nullptr, nullptr, 0, true), 3);
  EXPECT_FALSE(fn.HasField(LUA_GLOBALSINDEX, "Nothing"));
  lua_settop(L(), 0);
  EXPECT_EQ(vm.LoadString("return 5", "Module"), 1);  // the module check fails: refused
  EXPECT_FALSE(m_pScript->CallEventStr("OnUserEvent", "x"));
  EXPECT_EQ(vm.Unload("Module"), 0);
  vm.CollectGarbage();
  m_pScript->Terminate(false);
  const std::string out = testing::internal::GetCapturedStderr();
  EXPECT_NE(out.find("global Missing"), std::string::npos) << out;
  EXPECT_NE(out.find("no such handler"), std::string::npos) << out;
  EXPECT_NE(out.find("new Module"), std::string::npos) << out;
  EXPECT_EQ(lua_gettop(L()), 0);
  lua_pushnil(L());
  lua_setmetatable(L(), LUA_GLOBALSINDEX);
}

TEST_F(ScriptSandboxTest, CWorkOfALibraryCallEndsWithinAFrameAsAScriptError) {
  struct Case {
    const char* pszChunk;
    const char* pszReport;
    // The budget units a pass of the chunk's loop must be charged at least (its C work: bytes
    // compared at 16 a unit, number texts converted at 4, table entries at 64, a collection step
    // at 1,000); 0 for none asked.
    double dLeastUnits = 0;
    // Work the budget does not count (the collector's cycles over many small blocks) is ended
    // by the run's wall-time limit, the game's own; the row then ends by whichever of the limit
    // and the heap's cap comes first, a script error either way (pszOrReport).
    bool bWallTime = false;
    const char* pszOrReport = nullptr;
  };
  const Case cases[] = {
      // Balanced matches scan to the end of the subject from every opening byte.
      {"local s = ('('):rep(200000) while true do string.find(s, '%b()') end", "string pattern: too many matching steps"},
      {"local s = ('('):rep(1000) while true do s:gsub('%b()', '') end", "script budget exceeded", 1000 / 16.0},
      // Texts converted to numbers, by arithmetic and by tonumber.
      {"local s = ('1'):rep(4 * 2^20) while true do local x = s + 0 end", "attempt to perform arithmetic on local 's'"},
      {"local s = ('1'):rep(1000) while true do local x = s + 0 end", "[string \"mission\"]:1: ", 1000 / 4.0},
      {"local s = ('1'):rep(4 * 2^20) while true do local x = tonumber(s) end", "number text longer than"},
      {"local s = ' ' .. ('1'):rep(4 * 2^20) while true do local x = tonumber(s, 16) end", "number text longer than"},
      {"local s = ('9'):rep(4 * 2^20) while true do local x = math.floor(s) end", "number expected, got string"},
      // Table walks with a built-in function, which runs no instruction.
      {"local t = {} for i = 1, 2e4 do t[i] = i end while true do table.foreach(t, math.randomseed) end",
       "script budget exceeded", 2e4 * 64},
      {"local t = {} for i = 1, 2e4 do t[i] = i end while true do table.foreachi(t, math.randomseed) end",
       "script budget exceeded", 2e4 * 64},
      {"local t = {} for i = 1, 2e4 do t[i + 0.5] = i end while true do table.foreach(t, math.randomseed) end",
       "script budget exceeded", 2e4 * 64},
      // The collector set to work without pause on every allocation.
      {"local keep = {} for i = 1, 2e4 do keep[i] = {} end collectgarbage('setpause', 0)\n"
       "collectgarbage('setstepmul', 1e9) while true do local t = {} end",
       "collectgarbage: "},
      {"local keep = {} for i = 1, 2e4 do keep[i] = {} end collectgarbage('setstepmul', 1e9)\n"
       "while true do local t = {} end",
       "collectgarbage: "},
      {"local keep = {} for i = 1, 2e4 do keep[i] = {} end while true do collectgarbage('step', 1e9) end",
       "script budget exceeded", 1000},
      // Many small blocks: the collector's cycles over them cost far more than their bytes.
      {"local t = {} for i = 1, 1e8 do t[i] = 'k' .. i end", "[string \"mission\"]:1: ", 0, true, "not enough memory"},
      // Long texts compared in C.
      {"local a = ('x'):rep(4 * 2^20) local b = ('x'):rep(4 * 2^20 - 1) .. 'y' while true do local c = a < b end",
       "script budget exceeded", 4 * 1048576 / 16.0},
  };
  for (const Case& c : cases) {
    // The loop counts its passes in Passes. A row that ends by the budget runs with the game's
    // wall-time limit too (its end reads the same; a pass that does more than it is charged for
    // passes its bound before either ends it); any other row runs with the limit out of reach,
    // so its own report ends it whatever the machine's speed.
    std::string chunk = c.pszChunk;
    if (const size_t at = chunk.find("while true do "); at != std::string::npos)
      chunk.insert(at + std::strlen("while true do "), "Passes = Passes + 1 ");
    chunk = "Passes = 0 " + chunk;
    double dSeconds = 0;
    // What the row before left for the collector goes first: each row meets the heap whole.
    GetGlobalVM().CollectGarbage();
    const bool bBudgetRow = std::strstr(c.pszReport, "budget exceeded") != nullptr;
    SetScriptRunSeconds(c.bWallTime || bBudgetRow ? 0 : 1e6);
    const std::string out = RunMission(chunk, nullptr, &dSeconds);
    SetScriptRunSeconds(0);
    EXPECT_TRUE(out.find(c.pszReport) != std::string::npos ||
                (c.pszOrReport && out.find(c.pszOrReport) != std::string::npos))
        << c.pszChunk << "\n" << out;
    EXPECT_NE(out.find("lua: "), std::string::npos) << c.pszChunk << "\n" << out;
    lua_getglobal(L(), "Passes");
    const double dPasses = lua_tonumber(L(), -1);
    lua_pop(L(), 1);
    std::printf("row | %-70.70s | %9.0f passes | %7.1f ms\n", c.pszChunk, dPasses, dSeconds * 1e3);
    if (c.dLeastUnits > 0) {
      EXPECT_LE(dPasses, kRunUnits / c.dLeastUnits + 1) << c.pszChunk;
    }
    if (TimeBounded()) {
      EXPECT_LT(dSeconds, kFrameSeconds) << c.pszChunk;
    }
    ExpectCleanNextMission(c.pszChunk);
  }
  double dSeconds = 0;
  bool bLoaded = false;
  const std::string out = RunMission("assert(tonumber('12') == 12 and '3' + 4 == 7 and tonumber('ff', 16) == 255)\n"
                                     "local n = 0 table.foreach({1, 2, 3}, function() n = n + 1 end) assert(n == 3)\n"
                                     "assert(select(2, ('(a)(b)'):gsub('%b()', '')) == 2)\n"
                                     "assert(collectgarbage('setpause', 150) == 101)",
                                     &bLoaded, &dSeconds);
  EXPECT_TRUE(bLoaded) << out;
}

// An order function that answers so that a quick sort takes the most comparisons it can (items
// stay undecided until a comparison must fix one); Sorted counts the comparisons made.
constexpr const char* kAdversary =
    "local n = 2000 local t, val = {}, {} local gas, solid, candidate = n + 1, 0, 0 Compared = 0\n"
    "for i = 1, n do t[i] = i val[i] = gas end\n"
    "local function freeze(x) solid = solid + 1 val[x] = solid end\n"
    "table.sort(t, function(x, y)\n"
    "  Compared = Compared + 1\n"
    "  if val[x] == gas and val[y] == gas then if x == candidate then freeze(x) else freeze(y) end end\n"
    "  if val[x] == gas then candidate = x elseif val[y] == gas then candidate = y end\n"
    "  return val[x] < val[y] end)\n"
    "for i = 2, n do assert(val[t[i - 1]] <= val[t[i]]) end\n"
    "assert(Compared <= 2 * n * math.log(n) / math.log(2), Compared .. ' comparisons')\n";

TEST_F(ScriptSandboxTest, SortConcatAndNamedNativesAreChargedByTheirWorkAsTheyGo) {
  struct Case {
    const char* pszChunk;
    const char* pszReport;  // in the debugger output; nullptr: the chunk runs to its end
  };
  const Case cases[] = {
      {"local t = {5, 3, 1, 4, 2, 3} table.sort(t) assert(table.concat(t, ',') == '1,2,3,3,4,5')\n"
       "table.sort(t, function(a, b) return a > b end) assert(table.concat(t, ',', 2, 4) == '4,3,3')\n"
       "local s = {'b', 'c', 'a'} table.sort(s) assert(table.concat(s) == 'abc' and table.concat({}) == '')\n"
       "assert(table.concat({1, 2.5, 'x'}, ' ') == '1 2.5 x' and table.concat({1, 2}, '', 3) == '')\n"
       "local one = {7} table.sort(one) table.sort({}) assert(one[1] == 7)",
       nullptr},
      {kAdversary, nullptr},
      // Within the budget: 10,000 numbers in descending order sort to their end.
      {"local t = {} for i = 1, 1e4 do t[i] = 1e4 - i end table.sort(t)\n"
       "for i = 2, 1e4 do assert(t[i - 1] <= t[i]) end",
       nullptr},
      {"table.concat({1, {}, 3})", "invalid value (at index 2) in table for 'concat'"},
      {"table.sort({3, 1, 2}, function(a, b) error('order broke') end)", "order broke"},
      {"table.sort({3, 1, 'x'})", "attempt to compare"},
      // Past the budget inside one call.
      {"local t = {} for i = 1, 1e6 do t[i] = -i end table.sort(t)", "script budget exceeded"},
      {"local t = {} for i = 1, 2e5 do t[i] = i end table.sort(t, math.max)", "script budget exceeded"},
      {"local t = {} for i = 1, 6e5 do t[i] = i end local s = table.concat(t)", "script budget exceeded"},
      {"local t = {} for i = 1, 1e5 do t[i] = ('x'):rep(100) end local s = table.concat(t, ('y'):rep(100))",
       "script budget exceeded"},
      // The natives that take names pay for the name table's lookup: a thousand calls fit, a
      // hundred thousand (half a million instructions of their own) do not.
      {"for i = 1, 1e3 do Radio.NotifyRadioStop('talker') Radio.ShiftTalker('talker', 1) end", nullptr},
      {"for i = 1, 1e5 do Radio.NotifyRadioStop('talker') end", "script budget exceeded"},
  };
  // Only the budget decides here: the run's time bound is far away.
  SetScriptRunSeconds(100.0);
  for (const Case& c : cases) {
    bool bLoaded = false;
    const std::string out = RunMission(c.pszChunk, &bLoaded);
    if (c.pszReport) {
      EXPECT_NE(out.find(c.pszReport), std::string::npos) << c.pszChunk << "\n" << out;
    } else {
      EXPECT_TRUE(bLoaded) << c.pszChunk << "\n" << out;
    }
    EXPECT_EQ(out.find("time bound"), std::string::npos) << c.pszChunk << "\n" << out;
    ExpectCleanNextMission(c.pszChunk);
  }
  SetScriptRunSeconds(0);
}

TEST_F(ScriptSandboxTest, ARunTheTimeBoundEndsSaysSoOnce) {
  SetScriptRunSeconds(1e-9);
  const std::string out = RunMission("while true do end");
  SetScriptRunSeconds(0);
  const size_t n = out.find("lua: run ended by its time bound with ");
  ASSERT_NE(n, std::string::npos) << out;
  EXPECT_EQ(out.find("lua: run ended by its time bound", n + 1), std::string::npos) << out;
  EXPECT_LT(n, out.find("script budget exceeded")) << "before the run's error";
  ExpectCleanNextMission("the time bound");
}

// Fills the script heap to its cap in a few runs, then constructs objects 1,000 times there.
constexpr const char* kAtTheCap =
    "Keep, Failed, After = {}, 0, 0\n"
    "local function Fill() Keep[#Keep + 1] = ('x'):rep(1024) .. #Keep end\n"
    "local function FillSmall() Keep[#Keep + 1] = #Keep .. '' end\n"
    "function OnUserEvent(what)\n"
    "  if what == 'probe' then return end\n"
    "  if what == 'after' then After = #(('x'):rep(2^20)) return end\n"
    "  if what == 'fill' then\n"
    "    local x = ('x'):rep(2^18 - 64)\n"
    "    for i = 1, 16 do if not pcall(function() Keep[#Keep + 1] = x .. #Keep end) then break end end\n"
    "    return\n"
    "  end\n"
    "  collectgarbage('stop')\n"
    "  while pcall(Fill) do end\n"
    "  while pcall(FillSmall) do end\n"
    "  local n = 0\n"
    "  for i = 1, 1000 do\n"
    "    if not pcall(Game.ObjectIF) then n = n + 1 end\n"
    "    if not pcall(Game.LatestDamageInfo) then n = n + 1 end\n"
    "  end\n"
    "  collectgarbage('restart')\n"
    "  Keep = nil Failed = n\n"
    "end";

TEST_F(ScriptSandboxTest, ConstructionsAtTheHeapCapFailCleanlyAndLeakNothing) {
  CLuaVM& vm = GetGlobalVM();
  lua_State* S = vm.GetLuaState();
  int32_t anHeap[2] = {};
  uint32_t anCounted[2] = {};
  for (int nRound = 0; nRound < 2; ++nRound) {
    double dSeconds = 0;
    const std::string out = RunMission(kAtTheCap, nullptr, &dSeconds);
    for (int i = 0; i < 12; ++i) m_pScript->CallEventStr("OnUserEvent", "fill");
    m_pScript->CallEventStr("OnUserEvent", "at the cap");
    lua_getglobal(S, "Failed");
    EXPECT_EQ(lua_tonumber(S, -1), 2000) << out;
    lua_pop(S, 1);
    // What the full heap let go is collected before the next run: it may allocate again.
    m_pScript->CallEventStr("OnUserEvent", "after");
    lua_getglobal(S, "After");
    EXPECT_EQ(lua_tonumber(S, -1), 1 << 20);
    lua_pop(S, 1);
    lua_pushnil(S);
    lua_setglobal(S, "After");
    EndMission();
    lua_pushnil(S);
    lua_setglobal(S, "Failed");
    vm.CollectGarbage();
    vm.CollectGarbage();
    anHeap[nRound] = vm.GetAllocStats().heap->GetBytesInUse();
    anCounted[nRound] = vm.GetAllocStats().bytesInUse;
  }
  // The second round leaves the heap where the first did: failed constructions kept nothing.
  EXPECT_LT(std::abs(anHeap[1] - anHeap[0]), 16 << 10);
  EXPECT_LT(std::abs(static_cast<int64_t>(anCounted[1]) - anCounted[0]), 16 << 10);
}

TEST(ScriptPanic, AnErrorOutsideEveryProtectedCallIsReportedAndThrownNotExited) {
  CLuaVM vm("panicvm");
  lua_State* S = vm.GetLuaState();
  ASSERT_NE(S, nullptr);
  ASSERT_EQ(vm.LoadString("Trap = setmetatable({}, {__index = function() error('trap') end})", nullptr), 0);
  testing::internal::CaptureStderr();
  lua_getglobal(S, "Trap");
  EXPECT_THROW(lua_getfield(S, -1, "x"), CLuaPanicError);
  const std::string out = testing::internal::GetCapturedStderr();
  EXPECT_NE(out.find("lua: unprotected error: "), std::string::npos) << out;
  lua_settop(S, 0);
  // The machine goes on.
  EXPECT_EQ(vm.LoadString("Trap = nil assert(string.rep('a', 2) == 'aa')", nullptr), 0);
}

TEST(ScriptBudget, TheHeapCapAndTheBudgetHoldOnlyWhileAScriptRuns) {
  EXPECT_FALSE(IsScriptRunning());
  EXPECT_FALSE(ScriptHeapRefuses(0, 0, size_t{1} << 30));
  {
    CScriptRun run;
    EXPECT_TRUE(IsScriptRunning());
    EXPECT_TRUE(ScriptHeapRefuses(GetScriptLimits().uHeapBytes - 8, 0, 16));
    EXPECT_FALSE(ScriptHeapRefuses(GetScriptLimits().uHeapBytes - 8, 0, 8));
    EXPECT_FALSE(ScriptHeapRefuses(GetScriptLimits().uHeapBytes + 64, 64, 32));  // shrinking never fails
  }
  EXPECT_FALSE(IsScriptRunning());
}

}  // namespace
