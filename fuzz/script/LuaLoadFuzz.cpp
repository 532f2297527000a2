// Chunks from outside on the game's script machine, with the game's budgets: text and
// precompiled chunks through LoadBuffer and LoadString, with and without a module name, on a
// coroutine thread, and as a mission's chunk. Each input is a mission of its own, so the shared
// tables are set back first; the chunks can reach the bound classes, the collector and the
// pattern functions.
#include <lua.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "script/GameScript.h"
#include "script/LuaState.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t mode = data[0];
  const char* pBody = reinterpret_cast<const char*>(data + 1);
  const size_t nBody = size - 1;

  static bool s_bInit = false;
  if (!s_bInit) {
    ORV::Lua::InitGlobalVM();
    s_bInit = true;
  }
  ORV::Lua::CLuaVM& vm = ORV::Lua::GetGlobalVM();
  lua_State* L = vm.GetLuaState();
  if (!L) return 0;
  auto pScript = std::make_unique<COrv7GameScript>(vm);
  COrv7GameScript::SetInstance(pScript.get());

  const char* pszModule = (mode & 1) ? "M" : nullptr;
  int r;
  if (mode & 8) {
    r = pScript->RunMissionChunk(pBody, nBody) ? 0 : 1;
    pScript->CallEventStr("OnUserEvent", "fuzz");
    pScript->Update(1.0f / 60.0f);
  } else if (mode & 2) {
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
  if (pszModule) vm.Unload(pszModule);
  vm.CollectGarbage();
  COrv7GameScript::SetInstance(nullptr);
  pScript.reset();
  if (lua_gettop(L) != 0) std::abort();
  (void)r;
  return 0;
}
