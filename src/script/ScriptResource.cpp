/*
 * Hands out the Lua threads that run the humans' motion scripts, and the motion table that goes
 * with them. Whether a mission manager exists decides the package: in a mission four slots are
 * filled on demand and shared, in the hangar each human has an entry in a list of its own. The
 * threads belong to the game script and go back through ReleaseThread. The prepared table is kept
 * in file-wide variables, shared by all instances, until RearmMotionTable clears them.
 */
#include "script/ScriptResource.h"

#include <algorithm>

#include "engine/motion/MotionSet.h"
#include "game/mission/MissionManager.h"
#include "game/object/ObjActorFactory.h"
#include "game/object/ObjMissionItem.h"
#include "script/GameScript.h"
#include "script/LuaState.h"

namespace {
bool g_bMotionTablePrepared = false;
const void* g_pPreparedItem = nullptr;
ORV::MotionSet* g_pMotionTable = nullptr;
}  // namespace

COrv7ScriptResource::~COrv7ScriptResource() {
  for (ORV::Lua::CLuaCoThread*& p : m_apThreads) {
    if (p && m_pScript) m_pScript->ReleaseThread(p);
    p = nullptr;
  }
  for (auto& e : m_hangarThreads)
    if (m_pScript) m_pScript->ReleaseThread(e.second);
  m_hangarThreads.clear();
}

bool COrv7ScriptResource::InHangar() { return g_pMissionManager == nullptr; }

void COrv7ScriptResource::PreloadMotionScripts() {
  // A slot whose load failed stays null and is tried again here or by GetMotionScript.
  for (int32_t i = 0; i < kTypes; ++i)
    if (!m_apThreads[i]) m_apThreads[i] = LoadMotionScript(i);
}

namespace {
ORV::Lua::CLuaCoThread* RunItem(COrv7GameScript* pScript, ORV::MissionItemFinder pfnFind, uint32_t uItem,
                                const char* pszName) {
  size_t nSize = 0;
  // The item is looked up before a thread is created, so a missing item costs no thread.
  const void* pData = pfnFind ? pfnFind(uItem, &nSize) : nullptr;
  if (!pData || !pScript) return nullptr;
  ORV::Lua::CLuaCoThread* pThread = pScript->CreateThread();
  if (!pThread) return nullptr;
  if (pThread->LoadBuffer(pData, nSize, nullptr, pszName) != 0) {
    // A thread whose chunk failed goes back at once, as no slot or list would hold it.
    pScript->ReleaseThread(pThread);
    return nullptr;
  }
  return pThread;
}
}  // namespace

ORV::Lua::CLuaCoThread* COrv7ScriptResource::LoadMotionScript(int32_t nType) {
  if (nType < 0 || nType >= kTypes) return nullptr;
  // Types map to items in sequence: type 2 runs item 27 + 2 = 29.
  return RunItem(m_pScript, ORV::MissionItemLookup(), kFirstMotionScriptItem + static_cast<uint32_t>(nType),
                 "motion script");
}

ORV::Lua::CLuaCoThread* COrv7ScriptResource::GetMotionScript(int32_t nType) {
  if (nType < 0 || nType >= kTypes) return nullptr;
  if (!m_apThreads[nType]) m_apThreads[nType] = LoadMotionScript(nType);
  return m_apThreads[nType];
}

ORV::Lua::CLuaCoThread* COrv7ScriptResource::AssignMotionScript(const ORV::COrv7ObjBase* pHuman, int32_t nType) {
  if (!InHangar()) return GetMotionScript(nType);
  if (!pHuman) return nullptr;
  // The old thread goes first, so a human has one entry at most; if the new script fails to load,
  // the human is left with none.
  ReleaseMotionScript(pHuman);
  ORV::Lua::CLuaCoThread* pThread =
      RunItem(m_pScript, ORV::HangarItemLookup(), kHangarMotionScriptItem, "hangar motion script");
  if (pThread) m_hangarThreads.emplace_back(pHuman, pThread);
  return pThread;
}

void COrv7ScriptResource::ReleaseMotionScript(const ORV::COrv7ObjBase* pHuman) {
  // The pointer serves only as a key and is not followed.
  auto it = std::find_if(m_hangarThreads.begin(), m_hangarThreads.end(),
                         [pHuman](const auto& e) { return e.first == pHuman; });
  if (it == m_hangarThreads.end()) return;
  if (m_pScript) m_pScript->ReleaseThread(it->second);
  m_hangarThreads.erase(it);
}

// Prepared once after a start; a table of another package (a block at another place) is
// prepared again, so no block is used unchecked.
ORV::MotionSet* COrv7ScriptResource::GetMotionTable() {
  // Read once, so that the lookup and the item number belong to the same package.
  const bool bHangar = InHangar();
  const ORV::MissionItemFinder pfnFind = bHangar ? ORV::HangarItemLookup() : ORV::MissionItemLookup();
  size_t nSize = 0;
  void* pItem = pfnFind ? pfnFind(bHangar ? kHangarMotionTableItem : kMotionTableItem, &nSize) : nullptr;
  if (!pItem) return nullptr;
  // The flag and the address are noted even when Prepare gives null, so a bad table is not
  // prepared again on every request.
  if (!g_bMotionTablePrepared || g_pPreparedItem != pItem) {
    g_bMotionTablePrepared = true;
    g_pPreparedItem = pItem;
    g_pMotionTable = ORV::MotionSet::Prepare(pItem, nSize);
  }
  return g_pMotionTable;
}

void COrv7ScriptResource::RearmMotionTable() {
  // Needed because the address alone cannot tell a newly loaded package from an old one at the
  // same place.
  g_bMotionTablePrepared = false;
  g_pPreparedItem = nullptr;
  g_pMotionTable = nullptr;
}

// A number the model sets do not hold keeps the object's model (it would get an actor without
// slots: nothing drawn, nothing hit).
bool COrv7ScriptResource::SetObjectModel(ORV::COrv7ObjBase* pObj, int32_t nActor) {
  // The check comes first: for a number the set does not hold, PutMissionActor is not called and
  // the object is left as it is.
  return ORV::HoldsMissionModel(nActor) && ORV::PutMissionActor(pObj, nActor);
}

bool COrv7ScriptResource::SetObjectHangarModel(ORV::COrv7ObjBase* pObj, int32_t nActor) {
  return ORV::HoldsHangarModel(nActor) && ORV::PutHangarActor(pObj, nActor);
}
