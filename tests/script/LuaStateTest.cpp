/*
 * Drives the Lua VM wrapper, its coroutine threads and its counting allocator, and reads the
 * outcome back through the raw Lua C API. A load answers 0 when the chunk compiled and ran and 1
 * otherwise, so many checks are Lua asserts inside a chunk whose result is compared with 0.
 * Several tests call Activate on the VM or the thread before they read a global, because it
 * selects whose globals are seen. The thread counter and the heap table outlive a single test, so
 * they are compared with a value read beforehand.
 */
#include <gtest/gtest.h>
#include <lua.hpp>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/ProgramHeap.h"
#include "script/LuaState.h"

using namespace ORV::Lua;

namespace {

// A missing or non-numeric global reads as 0 here, so a check is only meaningful with a nonzero
// expected value. The pop keeps the stack level, which the lua_gettop checks rely on.
double GlobalNumber(lua_State* L, const char* pszName) {
  lua_getglobal(L, pszName);
  const double d = lua_tonumber(L, -1);
  lua_pop(L, 1);
  return d;
}

// The VM is a member, so each test gets a new one and no global or module name carries over from
// another test.
class LuaStateTest : public ::testing::Test {
 protected:
  CLuaVM m_vm{"testvm"};
  lua_State* L() { return m_vm.GetLuaState(); }
};

// A named load stores the chunk's return value under that name, here 2 + 3 = 5 for M. N returns
// nothing, so it becomes a table holding what the chunk assigned, and value does not leak into the
// VM's globals.
TEST_F(LuaStateTest, ModuleTakesTheChunksResultOrItsOwnTable) {
  ASSERT_NE(L(), nullptr);
  EXPECT_EQ(m_vm.LoadString("local x = 2 return x + 3", "M"), 0);
  EXPECT_EQ(GlobalNumber(L(), "M"), 5.0);
  EXPECT_EQ(m_vm.LoadString("value = 7", "N"), 0);
  m_vm.Activate();
  ASSERT_EQ(m_vm.LoadString("assert(type(N) == 'table' and N.value == 7) assert(value == nil)", nullptr), 0);
  EXPECT_EQ(m_vm.LoadString("return 1", "M"), 1);  // name taken: the chunk does not run
  m_vm.Activate();
  EXPECT_EQ(GlobalNumber(L(), "M"), 5.0);
  // Unloading gives the name up, so the next load under M runs and stores 6 instead of being
  // refused.
  EXPECT_EQ(m_vm.Unload("M"), 0);
  EXPECT_EQ(m_vm.LoadString("return 6", "M"), 0);
  m_vm.Activate();
  EXPECT_EQ(GlobalNumber(L(), "M"), 6.0);
  // A chunk returning nil takes the name with its own table, so it does not run a second time.
  EXPECT_EQ(m_vm.LoadString("nilvalue = 1 return undefined_name", "Z"), 0);
  m_vm.Activate();
  ASSERT_EQ(m_vm.LoadString("assert(type(Z) == 'table' and Z.nilvalue == 1)", nullptr), 0);
  EXPECT_EQ(m_vm.LoadString("return 2", "Z"), 1);
  // Successful, refused and unload calls alike must have left nothing on the stack.
  EXPECT_EQ(lua_gettop(L()), 0);
}

TEST_F(LuaStateTest, FailuresReturnOneAndRestoreTheStack) {
  // The pushed value stands for a caller's own stack content. A failed load must come back to
  // height 1, not clear the stack to 0.
  lua_pushinteger(L(), 11);
  // The first chunk fails to compile, the second raises an error itself, and the third fails at
  // run time by indexing nil.
  const char* const chunks[] = {"syntax error here", "error('boom')", "local t = nil; t.x = 1"};
  for (const char* pszChunk : chunks) {
    EXPECT_EQ(m_vm.LoadString(pszChunk, nullptr), 1) << pszChunk;
    EXPECT_EQ(m_vm.LoadString(pszChunk, "Mod"), 1) << pszChunk;
    EXPECT_EQ(lua_gettop(L()), 1) << pszChunk;
  }
  const unsigned char binary[] = {0x1B, 'L', 'u', 'a', 0x51, 0};
  EXPECT_EQ(m_vm.LoadBuffer(binary, sizeof(binary), nullptr, "bin"), 1);
  // The size claims 4 GiB for a six-byte array, so the call has to refuse it before reading that
  // far. The shift needs a 64-bit size_t.
  EXPECT_EQ(m_vm.LoadBuffer(binary, size_t{1} << 32, nullptr, "huge"), 1);
  EXPECT_EQ(lua_gettop(L()), 1);
}

TEST_F(LuaStateTest, AFailedChunkReportsItsErrorOnTheDebuggerOutput) {
  const struct {
    std::string chunk;
    const char* pszExpected;
  } cases[] = {
      {"error('boom')", "boom"},
      {"syntax error here", "expected near"},
      {std::string("\x1bLua", 4), "precompiled chunks are not loaded"},
  };
  for (const auto& c : cases) {
    // Capturing anew for each case means that a message from an earlier chunk cannot satisfy the
    // search.
    testing::internal::CaptureStderr();
    // The length is passed explicitly, so the chunk is not taken as zero-terminated text.
    EXPECT_EQ(m_vm.LoadBuffer(c.chunk.data(), c.chunk.size(), nullptr, "mission"), 1);
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("lua: a chunk failed to load or run: "), std::string::npos) << out;
    EXPECT_NE(out.find(c.pszExpected), std::string::npos) << out;
  }
  EXPECT_EQ(lua_gettop(L()), 0);
}

TEST_F(LuaStateTest, AnEmptyFileLoadsAsAnEmptyChunk) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "orv_luastate_files";
  std::filesystem::create_directories(dir);
  const std::string empty = (dir / "empty.lua").string();
  // Opening the stream for output and closing it at once leaves a file of zero bytes.
  std::ofstream(empty).close();
  EXPECT_EQ(m_vm.LoadFile(empty.c_str(), nullptr), 0);
  // An empty chunk returns nothing, so the module name gets the chunk's own table, as with any
  // chunk without a result.
  EXPECT_EQ(m_vm.LoadFile(empty.c_str(), "Empty"), 0);
  m_vm.Activate();
  lua_getglobal(L(), "Empty");
  EXPECT_TRUE(lua_istable(L(), -1));
  lua_pop(L(), 1);
  EXPECT_EQ(m_vm.LoadFile(nullptr, nullptr), 1);
  std::filesystem::remove_all(dir);
}

TEST_F(LuaStateTest, AMissingFileAnswersOneAndSaysSo) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "orv_luastate_missing";
  std::filesystem::create_directories(dir);
  const std::string found = (dir / "found.lua").string();
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before LoadFile opens it.
  std::ofstream(found) << "FoundFile = 3";
  EXPECT_EQ(m_vm.LoadFile(found.c_str(), nullptr), 0);
  EXPECT_EQ(GlobalNumber(L(), "FoundFile"), 3.0);
  // The failing paths are an absent file in an existing directory, a path with a "sim:" prefix,
  // and a directory in place of a file.
  for (const std::string path : {(dir / "missing.lua").string(), std::string("sim:common/missing.lua"), dir.string()}) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(m_vm.LoadFile(path.c_str(), nullptr), 1) << path;
    const std::string out = testing::internal::GetCapturedStderr();
    // The message must repeat the path just as the caller passed it.
    EXPECT_NE(out.find("lua: " + path + ": "), std::string::npos) << out;
  }
  EXPECT_EQ(lua_gettop(L()), 0);
  std::filesystem::remove_all(dir);
}

TEST_F(LuaStateTest, SandboxOffersNoFilesProcessesOrBinaryChunks) {
  // string.dump stays available, so a script can still produce a binary chunk; the refusal has to
  // come from both loadstring and load. The reader given to load returns the whole dump once and
  // then nil, which ends the input. The second reader checks that text in pieces still works:
  // 'return ' and '9' join to a chunk that yields 9.
  const char* script =
      "assert(io == nil and debug == nil and package == nil and require == nil)\n"
      "assert(dofile == nil and loadfile == nil)\n"
      "assert(os.execute == nil and os.remove == nil and os.getenv == nil and os.exit == nil)\n"
      "assert(type(os.clock) == 'function' and type(os.time) == 'function')\n"
      "assert(type(os.date) == 'function' and type(os.difftime) == 'function')\n"
      "local dumped = string.dump(function() return 1 end)\n"
      "local f, msg = loadstring(dumped)\n"
      "assert(f == nil and msg == 'precompiled chunks are not loaded')\n"
      "local sent = false\n"
      "f, msg = load(function() if sent then return nil end sent = true return dumped end)\n"
      "assert(f == nil and msg == 'precompiled chunks are not loaded')\n"
      "assert(loadstring('return 4')() == 4)\n"
      "local parts = {'return ', '9'}\n"
      "local i = 0\n"
      "assert(load(function() i = i + 1 return parts[i] end)() == 9)\n"
      "assert(string.format('%d', 3) == '3' and math.floor(2.5) == 2 and table.concat({1, 2}) == '12')\n";
  EXPECT_EQ(m_vm.LoadString(script, nullptr), 0);
}

TEST_F(LuaStateTest, CoroutineThreadsHaveTheirOwnGlobals) {
  // Threads made by earlier tests have already moved the counter, so the expected name is built
  // from its present value: with n = 4 the thread is "co4" and the counter then reads 5.
  const int32_t n = CLuaCoThread::PeekCounter();
  ASSERT_EQ(m_vm.LoadString("shared = 3", nullptr), 0);
  {
    CLuaCoThread co(m_vm);
    const std::string name = "co" + std::to_string(n);
    EXPECT_EQ(std::string(co.GetName()), name);
    EXPECT_EQ(CLuaCoThread::PeekCounter(), n + 1);
    EXPECT_FALSE(co.IsMainState());
    EXPECT_TRUE(m_vm.IsMainState());
    EXPECT_TRUE(co.HasEnvironment());
    lua_getfield(L(), LUA_REGISTRYINDEX, "CLuaState.Coroutines");
    // The registry table is keyed by the VM name, a dot and the thread name. The entry must be the
    // same Lua thread that the object holds.
    lua_getfield(L(), -1, ("testvm." + name).c_str());
    EXPECT_EQ(lua_tothread(L(), -1), co.GetLuaState());
    lua_pop(L(), 2);

    // The thread reads shared from the VM, giving 3 + 1 = 4, but its own assignment stays in its
    // own environment.
    EXPECT_EQ(co.LoadString("own = shared + 1", nullptr), 0);
    m_vm.Activate();
    lua_getglobal(L(), "own");
    EXPECT_TRUE(lua_isnil(L(), -1));  // the VM does not see the thread's global
    lua_pop(L(), 1);
    co.Activate();
    EXPECT_EQ(GlobalNumber(co.GetLuaState(), "own"), 4.0);
  }
  lua_getfield(L(), LUA_REGISTRYINDEX, "CLuaState.Coroutines");
  lua_pushnil(L());
  // On an empty table lua_next pops the nil key and pushes nothing, so only the table is left for
  // the pop below.
  EXPECT_EQ(lua_next(L(), -2), 0);  // released: the entry is gone
  lua_pop(L(), 1);
}

TEST(LuaThreadNames, TheFirstThreadOfARunIsCo0UnderGlobalvm) {
  // The literal name co0 holds only while the counter is 0, so the test skips itself when run
  // after others that made threads.
  if (CLuaCoThread::PeekCounter() != 0) GTEST_SKIP() << "another test made a thread first";
  CLuaVM vm("globalvm");
  CLuaCoThread co(vm);
  EXPECT_STREQ(co.GetName(), "co0");
  lua_State* L = vm.GetLuaState();
  lua_getfield(L, LUA_REGISTRYINDEX, "CLuaState.Coroutines");
  lua_getfield(L, -1, "globalvm.co0");
  EXPECT_TRUE(lua_isthread(L, -1));
  lua_pop(L, 2);
}

TEST(LuaAllocator, FirstAllocationSetsEveryCounter) {
  CProgramHeap* pHeap = nullptr;
  ASSERT_NE(CProgramHeap::CreateHeap(&pHeap, 0, 0, 0, "LUAHEAP"), 0u);
  // The counters start at zero, so the first request has to replace smallestRequest; a plain
  // minimum with 0 would stay at 0.
  CLuaAllocStats s{};
  s.heap = pHeap;
  void* p = LuaCountingAlloc(&s, nullptr, 0, 100);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(s.allocations, 1u);
  EXPECT_EQ(s.bytesInUse, 100u);
  EXPECT_EQ(s.peakBytes, 100u);
  EXPECT_EQ(s.largestRequest, 100u);
  EXPECT_EQ(s.smallestRequest, 100u);
  EXPECT_EQ(s.totalRequested, 100u);
  EXPECT_EQ(s.averageRequest, 100u);
  // Shrinking from 100 to 40 bytes counts as a second request: 140 bytes over 2 requests average
  // 70. The bytes in use drop to 40 while the peak keeps 100.
  p = LuaCountingAlloc(&s, p, 100, 40);
  EXPECT_EQ(s.bytesInUse, 40u);
  EXPECT_EQ(s.peakBytes, 100u);
  EXPECT_EQ(s.smallestRequest, 40u);
  EXPECT_EQ(s.averageRequest, 70u);
  // A refused request returns null and leaves the counters alone, and the old block p remains
  // valid for the free below.
  EXPECT_EQ(LuaCountingAlloc(&s, nullptr, 0, size_t{1} << 32), nullptr);  // 4 GiB: refused
  EXPECT_EQ(s.allocations, 2u);
  EXPECT_EQ(LuaCountingAlloc(&s, p, 40, 0), nullptr);
  EXPECT_EQ(s.frees, 1u);
  EXPECT_EQ(s.bytesInUse, 0u);
  // With no block and no size there is nothing to release, so the free count must not move.
  EXPECT_EQ(LuaCountingAlloc(&s, nullptr, 0, 0), nullptr);
  EXPECT_EQ(s.frees, 1u);
  CProgramHeap::Destroy(pHeap);
}

TEST(LuaVm, CollectorRunsInSmallStepsAndTheHeapIsCounted) {
  CLuaVM vm("statsvm");
  lua_State* L = vm.GetLuaState();
  ASSERT_NE(L, nullptr);
  // lua_gc returns the previous setting, so passing the expected value checks what the VM had set
  // without changing it.
  EXPECT_EQ(lua_gc(L, LUA_GCSETPAUSE, 101), 101);
  EXPECT_EQ(lua_gc(L, LUA_GCSETSTEPMUL, 1000), 1000);
  const CLuaAllocStats& s = vm.GetAllocStats();
  EXPECT_GT(s.allocations, 0u);
  EXPECT_GT(s.bytesInUse, 0u);
  // Lua reports its memory in whole kilobytes, so the byte count is divided by 1024 before the two
  // are compared.
  EXPECT_EQ(static_cast<int>(s.bytesInUse / 1024), lua_gc(L, LUA_GCCOUNT, 0));
  vm.Close();
  EXPECT_EQ(vm.GetLuaState(), nullptr);
  EXPECT_EQ(vm.LoadString("x = 1", nullptr), 1);  // no state: every load fails
}

TEST(LuaVm, WithoutAStateEveryOperationIsANoOp) {
  CLuaVM vm;  // constructed without a state
  EXPECT_EQ(vm.LoadString("x = 1", nullptr), 1);
  EXPECT_EQ(vm.LoadFile("a.lua", nullptr), 1);
  EXPECT_EQ(vm.Unload("M"), 1);
  EXPECT_FALSE(vm.HasEnvironment());
  EXPECT_EQ(vm.NewThread("t"), nullptr);
  // These two calls have no result to check; the test passes if they return without a state to
  // work on.
  vm.Activate();
  vm.CollectGarbage();
  CLuaCoThread co(vm);
  EXPECT_EQ(co.GetLuaState(), nullptr);
  EXPECT_EQ(co.LoadString("x = 1", nullptr), 1);
}

}  // namespace

namespace {

TEST(LuaThreadKeys, LongNamesAreReleasedUnderTheKeyTheyWereStoredWith) {
  const std::string vmName(31, 'v');
  CLuaVM vm(vmName.c_str());
  lua_State* L = vm.GetLuaState();
  ASSERT_NE(L, nullptr);
  // The thread is created with new so that it can be deleted while the VM is still open and its
  // registry table can be examined afterwards.
  auto* co = new CLuaCoThread(vm);
  const std::string key = vmName + "." + co->GetName();
  lua_getfield(L, LUA_REGISTRYINDEX, "CLuaState.Coroutines");
  lua_getfield(L, -1, key.c_str());
  EXPECT_TRUE(lua_isthread(L, -1));  // the whole key, not cut at 31 characters
  lua_pop(L, 2);
  delete co;
  lua_getfield(L, LUA_REGISTRYINDEX, "CLuaState.Coroutines");
  lua_pushnil(L);
  // Releasing under a shortened key would miss the entry and leave the thread in the table.
  EXPECT_EQ(lua_next(L, -2), 0);
  lua_pop(L, 1);
}

TEST(LuaVmLifetime, ClosingReturnsTheHeap) {
  const uint32_t before = HeapTable.m_nCount;
  {
    CLuaVM vm("short");
    // The VM owns one heap while it lives, and its destructor must hand that heap back.
    EXPECT_EQ(HeapTable.m_nCount, before + 1);
    EXPECT_NE(vm.GetAllocStats().heap, nullptr);
  }
  EXPECT_EQ(HeapTable.m_nCount, before);
}

}  // namespace
