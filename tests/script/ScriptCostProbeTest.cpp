// What the C side of the libraries does for a script is charged to its run: each hostile chunk
// ends within a frame's time with a script error, and the next mission runs.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "game/mission/PlayMode.h"
#include "game/object/core/ObjManager.h"
#include "game/object/ObjMissionItem.h"
#include "script/GameScript.h"
#include "script/LuaSandbox.h"
#include "script/LuaState.h"

using namespace ORV;
using namespace ORV::Lua;

namespace {

std::string g_chunk;
void* FindChunk(uint32_t uItem, size_t* pnSize) {
  *pnSize = 0;
  if (uItem != COrv7GameScript::kMissionChunkItem) return nullptr;
  *pnSize = g_chunk.size();
  return g_chunk.data();
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr double kFrameSeconds = 1.0;  // the sanitizers slow every call several times
#else
constexpr double kFrameSeconds = 0.1;
#endif

class ScriptCostProbeTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { InitGlobalVM(); }
  void SetUp() override {
    ASSERT_NE(GetGlobalVM().GetLuaState(), nullptr);
    GetGlobalVM().Activate();
    m_pOldFinder = MissionItemLookup();
    MissionItemLookup() = &FindChunk;
    m_pManager = std::make_unique<COrv7ObjManager>();
    SetCurrentObjManager(m_pManager.get());
  }
  void TearDown() override {
    COrv7GameScript::SetInstance(nullptr);
    m_pScript.reset();
    MissionItemLookup() = m_pOldFinder;
    SetCurrentObjManager(nullptr);
    COrv7PlayMode::Setup();
  }
  // Loads the chunk as a mission and steps it one frame; the debugger output and the seconds.
  std::string RunMission(const std::string& chunk, double* pdSeconds, bool* pbLoaded = nullptr) {
    COrv7GameScript::SetInstance(nullptr);
    m_pScript.reset();
    m_pScript = std::make_unique<COrv7GameScript>(GetGlobalVM());
    COrv7GameScript::SetInstance(m_pScript.get());
    g_chunk = chunk;
    testing::internal::CaptureStderr();
    const auto t0 = std::chrono::steady_clock::now();
    const bool bLoaded = m_pScript->LoadMissionScript();
    m_pScript->Update(1.0f / 60.0f);
    *pdSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (pbLoaded) *pbLoaded = bLoaded;
    return testing::internal::GetCapturedStderr();
  }

  MissionItemFinder m_pOldFinder = nullptr;
  std::unique_ptr<COrv7ObjManager> m_pManager;
  std::unique_ptr<COrv7GameScript> m_pScript;
};

TEST_F(ScriptCostProbeTest, CWorkOfALibraryCallEndsWithinAFrameAsAScriptError) {
  struct Case {
    const char* pszChunk;
    const char* pszReport;
  };
  const Case cases[] = {
      // Balanced matches scan to the end of the subject from every opening byte.
      {"local s = ('('):rep(200000) while true do string.find(s, '%b()') end", "string pattern: too many matching steps"},
      {"local s = ('('):rep(1000) while true do s:gsub('%b()', '') end", "script budget exceeded"},
      // Texts converted to numbers, by arithmetic and by tonumber.
      {"local s = ('1'):rep(4 * 2^20) while true do local x = s + 0 end", "attempt to perform arithmetic on local 's'"},
      {"local s = ('1'):rep(1000) while true do local x = s + 0 end", "[string \"mission\"]:1: "},
      {"local s = ('1'):rep(4 * 2^20) while true do local x = tonumber(s) end", "number text longer than"},
      {"local s = ' ' .. ('1'):rep(4 * 2^20) while true do local x = tonumber(s, 16) end", "number text longer than"},
      {"local s = ('9'):rep(4 * 2^20) while true do local x = math.floor(s) end", "number expected, got string"},
      // Table walks with a built-in function, which runs no instruction.
      {"local t = {} for i = 1, 2e4 do t[i] = i end while true do table.foreach(t, math.randomseed) end",
       "script budget exceeded"},
      {"local t = {} for i = 1, 2e4 do t[i] = i end while true do table.foreachi(t, math.randomseed) end",
       "script budget exceeded"},
      {"local t = {} for i = 1, 2e4 do t[i + 0.5] = i end while true do table.foreach(t, math.randomseed) end",
       "script budget exceeded"},
      // The collector set to work without pause on every allocation.
      {"local keep = {} for i = 1, 2e4 do keep[i] = {} end collectgarbage('setpause', 0)\n"
       "collectgarbage('setstepmul', 1e9) while true do local t = {} end",
       "collectgarbage: "},
      {"local keep = {} for i = 1, 2e4 do keep[i] = {} end collectgarbage('setstepmul', 1e9)\n"
       "while true do local t = {} end",
       "collectgarbage: "},
      {"local keep = {} for i = 1, 2e4 do keep[i] = {} end while true do collectgarbage('step', 1e9) end",
       "script budget exceeded"},
      // Many small blocks: the collector's cycles over them cost far more than their bytes.
      {"local t = {} for i = 1, 1e8 do t[i] = 'k' .. i end", "[string \"mission\"]:1: "},
      // Long texts compared in C.
      {"local a = ('x'):rep(4 * 2^20) local b = ('x'):rep(4 * 2^20 - 1) .. 'y' while true do local c = a < b end",
       "script budget exceeded"},
  };
  for (const Case& c : cases) {
    double dSeconds = 0;
    const std::string out = RunMission(c.pszChunk, &dSeconds);
    EXPECT_NE(out.find(c.pszReport), std::string::npos) << c.pszChunk << "\n" << out;
    EXPECT_LT(dSeconds, kFrameSeconds) << c.pszChunk;
  }
  double dSeconds = 0;
  bool bLoaded = false;
  const std::string out = RunMission("assert(tonumber('12') == 12 and '3' + 4 == 7 and tonumber('ff', 16) == 255)\n"
                                     "local n = 0 table.foreach({1, 2, 3}, function() n = n + 1 end) assert(n == 3)\n"
                                     "assert(select(2, ('(a)(b)'):gsub('%b()', '')) == 2)\n"
                                     "assert(collectgarbage('setpause', 150) == 101)",
                                     &dSeconds, &bLoaded);
  EXPECT_TRUE(bLoaded) << out;
}

// Fills the script heap to its cap in a few runs, then constructs objects 1,000 times there.
constexpr const char* kAtTheCap =
    "Keep = {}\n"
    "local function Fill() Keep[#Keep + 1] = ('x'):rep(1024) .. #Keep end\n"
    "local function FillSmall() Keep[#Keep + 1] = #Keep .. '' end\n"
    "function OnUserEvent(what)\n"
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
    "  Failed = n Keep = nil\n"
    "end";

TEST_F(ScriptCostProbeTest, ConstructionsAtTheHeapCapFailCleanlyAndLeakNothing) {
  CLuaVM& vm = GetGlobalVM();
  lua_State* S = vm.GetLuaState();
  int32_t anHeap[2] = {};
  uint32_t anCounted[2] = {};
  for (int nRound = 0; nRound < 2; ++nRound) {
    double dSeconds = 0;
    const std::string out = RunMission(kAtTheCap, &dSeconds);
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
    COrv7GameScript::SetInstance(nullptr);
    m_pScript.reset();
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

}  // namespace
