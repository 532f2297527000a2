// Chunks from outside: text and precompiled chunks through LoadBuffer and LoadString, with and
// without a module name, on a fresh machine under a heap cap and an instruction budget.
#include <lua.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t mode = data[0];
  const char* pBody = reinterpret_cast<const char*>(data + 1);
  const size_t nBody = size - 1;

  ORV::Lua::CLuaVM vm("fuzzvm");
  lua_State* L = vm.GetLuaState();
  if (!L) return 0;
  g_cap.pfnInner = lua_getallocf(L, &g_cap.pInner);
  g_cap.pStats = &vm.GetAllocStats();
  lua_setallocf(L, CappedAlloc, &g_cap);
  g_nHookCalls = 0;
  lua_sethook(L, Budget, LUA_MASKCOUNT, kHookEvery);

  const char* pszModule = (mode & 1) ? "M" : nullptr;
  int r;
  if (mode & 2) {
    const std::string text(pBody, nBody);  // LoadString reads up to the first NUL
    r = vm.LoadString(text.c_str(), pszModule);
  } else {
    r = vm.LoadBuffer(pBody, nBody, pszModule, "fuzz");
  }
  if (nBody > 0 && static_cast<uint8_t>(pBody[0]) == 0x1B && !(mode & 2) && r != 1) std::abort();
  if (lua_gettop(L) != 0) std::abort();
  if (mode & 4) {
    ORV::Lua::CLuaCoThread co(vm);
    r = co.LoadBuffer(pBody, nBody, pszModule, "fuzz");
    if (lua_gettop(L) != 0) std::abort();
  }
  (void)r;
  lua_setallocf(L, g_cap.pfnInner, g_cap.pInner);
  return 0;
}
