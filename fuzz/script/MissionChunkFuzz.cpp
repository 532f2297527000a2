// Lua text run as a mission's chunk (package item 16) by the game script, under an instruction
// cap set here: the chunk may call Include, the hand-written functions and the rest of the API;
// its "OnInit", its state tables' handlers, its coroutines and the object release pass then run
// for a few frames, and the script is terminated. Each input is a mission of its own; the VM is
// made anew every 128 inputs (a new VM costs a new script heap), so what inputs define in its
// globals cannot pile up over a run. The included file lies in a scratch folder, the working
// folder while an input runs (the game reads "common/<name>" from its data folder); crash files
// still go to the folder the run started in unless the command line says where.
#include <lua.hpp>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/AppFuzzFolder.h"

#include "game/mission/GunnerMissionControl.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjManager.h"
#include "game/object/ObjMissionItem.h"
#include "script/GameScript.h"
#include "script/LuaSandbox.h"
#include "script/LuaState.h"

namespace {

std::string g_chunk;
void* FindChunk(uint32_t uItem, size_t* pnSize) {
  *pnSize = 0;
  if (uItem != COrv7GameScript::kMissionChunkItem) return nullptr;
  *pnSize = g_chunk.size();
  return g_chunk.data();
}

ORV::COrv7ObjManager* g_pManager = nullptr;
COrv7GunnerMissionControl g_gunner;

void ClearObjects() {
  for (ORV::COrv7ObjBase*& p : g_pManager->m_apObjects) {
    if (!p) continue;
    ORV::COrv7ObjBase* pObj = p;
    g_pManager->UnregisterObj(pObj, pObj->m_nObjId);
    ORV::DestroyObj(pObj);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* pArgc, char*** pArgv) {
  bool bGiven = false;
  for (int i = 0; i < *pArgc; ++i)
    bGiven = bGiven || std::strncmp((*pArgv)[i], "-artifact_prefix=", 17) == 0 ||
             std::strncmp((*pArgv)[i], "-exact_artifact_path=", 21) == 0;
  char szStart[4096];
  if (!bGiven && getcwd(szStart, sizeof(szStart)) != nullptr) {
    static std::string s_prefix = std::string("-artifact_prefix=") + szStart + "/";
    static std::vector<char*> s_args(*pArgv, *pArgv + *pArgc);
    s_args.push_back(s_prefix.data());
    s_args.push_back(nullptr);
    *pArgv = s_args.data();
    ++*pArgc;
  }
  appfuzz::MakeHome();
  mkdir((appfuzz::Home() + "/common").c_str(), 0700);
  static const char kInclude[] =
      "IncludedCount = (IncludedCount or 0) + 1\n"
      "function IncludedHelper(t) return type(t) end\n";
  appfuzz::Write("common/fuzzinc.lua", kInclude, sizeof(kInclude) - 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool s_bInit = false;
  if (!s_bInit) {
    ORV::Lua::SetScriptInstructionCap(200'000);
    ORV::MissionItemLookup() = &FindChunk;
    g_pManager = new ORV::COrv7ObjManager();
    ORV::SetCurrentObjManager(g_pManager);
    s_bInit = true;
  }
  const appfuzz::InHome home;
  static uint32_t s_nInputs = 0;
  if (s_nInputs++ % 128 == 0) ORV::Lua::InitGlobalVM();
  ORV::Lua::CLuaVM& vm = ORV::Lua::GetGlobalVM();
  if (!vm.GetLuaState()) return 0;
  g_chunk.assign(reinterpret_cast<const char*>(data), size);
  g_gunner.m_nObjective = 0;
  g_gunner.m_nResult = COrv7GunnerMissionControl::kResultNone;
  COrv7GunnerMissionControl::SetCurrent(&g_gunner);
  {
    auto pScript = std::make_unique<COrv7GameScript>(vm);
    COrv7GameScript::SetInstance(pScript.get());
    pScript->Reset();
    pScript->LoadMissionScript();
    pScript->Include("fuzzinc.lua");
    pScript->CallEventStr("OnUserEvent", "fuzz");
    pScript->CallEventInt("OnObjectivesUpdate", 1);
    pScript->CallEventObj("OnObjDead", g_pManager->GetObj(0));
    pScript->CallEventObj2("OnObjDamage", g_pManager->GetObj(0), g_pManager->GetObj(1));
    for (int i = 0; i < 30; ++i) pScript->Update(1.0f / 60.0f);
    pScript->ChangeState(pScript->GetCurrentObjectivesTable());
    pScript->Update(12.0f);
    pScript->Update(1.0f / 60.0f);
    pScript->Terminate(true);
    COrv7GameScript::SetInstance(nullptr);
  }
  COrv7GunnerMissionControl::SetCurrent(nullptr);
  ClearObjects();
  return 0;
}
