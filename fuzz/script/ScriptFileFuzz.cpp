// Script files through the file layer: byte 0 picks the module name (bit 0) and whether the file
// is read twice (bit 1, the second load under the same module name must not run), the rest is
// the file. Loaded by CLuaState::LoadFile on a fresh machine under a heap cap and an instruction
// budget; the stack is left as it was and no program-heap block outlives the load.
#include <lua.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/AppFuzzFolder.h"
#include "core/ProgramHeap.h"
#include "script/LuaState.h"

namespace {

constexpr uint32_t kHeapCap = 8u << 20;
constexpr int kHookEvery = 1000;
constexpr int kHookBudget = 2000;  // two million instructions

struct SCap {
  lua_Alloc pfnInner;
  void* pInner;
  ORV::Lua::CLuaAllocStats* pStats;
};
SCap g_cap;
int g_nHookCalls = 0;

void* CappedAlloc(void* pUser, void* pBlock, size_t nOld, size_t nNew) {
  auto* c = static_cast<SCap*>(pUser);
  if (nNew > nOld && c->pStats->bytesInUse + (nNew - nOld) > kHeapCap) return nullptr;
  return c->pfnInner(c->pInner, pBlock, nOld, nNew);
}

void Budget(lua_State* L, lua_Debug*) {
  if (++g_nHookCalls > kHookBudget) luaL_error(L, "instruction budget spent");
}

std::string& Path() {
  static std::string s;
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  appfuzz::MakeHome();
  Path() = appfuzz::Home() + "/mission.lua";
  return 0;
}

namespace {

void LoadOnce(const uint8_t* data, size_t size) {
  const uint8_t mode = data[0];
  appfuzz::Write("mission.lua", data + 1, size - 1);
  {
    ORV::Lua::CLuaVM vm("fuzzvm");
    lua_State* L = vm.GetLuaState();
    if (!L) return;
    g_cap.pfnInner = lua_getallocf(L, &g_cap.pInner);
    g_cap.pStats = &vm.GetAllocStats();
    lua_setallocf(L, CappedAlloc, &g_cap);
    g_nHookCalls = 0;
    lua_sethook(L, Budget, LUA_MASKCOUNT, kHookEvery);
    const char* pszModule = (mode & 1) ? "Mission" : nullptr;
    const int r = vm.LoadFile(Path().c_str(), pszModule);
    if (r != 0 && r != 1) std::abort();
    if (lua_gettop(L) != 0) std::abort();
    if (mode & 2) {
      g_nHookCalls = 0;
      const int again = vm.LoadFile(Path().c_str(), pszModule);
      // A module name already taken: the chunk does not run again.
      if (pszModule != nullptr && r == 0 && again != 1) std::abort();
      if (lua_gettop(L) != 0) std::abort();
    }
    lua_setallocf(L, g_cap.pfnInner, g_cap.pInner);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  // The first load of the process sets up what the file and debug layers keep for good; the
  // heap is compared only from the second on.
  static const bool s_bWarm = [] {
    static const uint8_t kWarm[] = {0, 'r', 'e', 't', 'u', 'r', 'n', ' ', '1'};
    LoadOnce(kWarm, sizeof(kWarm));
    return true;
  }();
  (void)s_bWarm;
  const int32_t nHeapBefore = GetProgramHeap().GetBytesInUse();
  LoadOnce(data, size);
  if (GetProgramHeap().GetBytesInUse() != nHeapBefore) std::abort();
  return 0;
}
