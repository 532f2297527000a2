#include "script/ScriptResource.h"

#include "game/object/ObjMissionItem.h"
#include "script/GameScript.h"
#include "script/LuaState.h"

COrv7ScriptResource::~COrv7ScriptResource() {
  for (ORV::Lua::CLuaCoThread*& p : m_apThreads) {
    if (p && m_pScript) m_pScript->ReleaseThread(p);
    p = nullptr;
  }
}

void COrv7ScriptResource::PreloadMotionScripts() {
  for (int32_t i = 0; i < kTypes; ++i)
    if (!m_apThreads[i]) m_apThreads[i] = LoadMotionScript(i);
}

ORV::Lua::CLuaCoThread* COrv7ScriptResource::LoadMotionScript(int32_t nType) {
  if (!m_pScript || nType < 0 || nType >= kTypes) return nullptr;
  size_t nSize = 0;
  const void* pData = ORV::MissionItemLookup()(kFirstMotionScriptItem + static_cast<uint32_t>(nType), &nSize);
  if (!pData) return nullptr;
  ORV::Lua::CLuaCoThread* pThread = m_pScript->CreateThread();
  if (!pThread) return nullptr;
  if (pThread->LoadBuffer(pData, nSize, nullptr, "motion script") != 0) {
    m_pScript->ReleaseThread(pThread);
    return nullptr;
  }
  return pThread;
}

ORV::Lua::CLuaCoThread* COrv7ScriptResource::GetMotionScript(int32_t nType) {
  if (nType < 0 || nType >= kTypes) return nullptr;
  if (!m_apThreads[nType]) m_apThreads[nType] = LoadMotionScript(nType);
  return m_apThreads[nType];
}
