// The motion-script threads of a mission's humans: items 27 to 30 of the mission package, one
// thread per motion-script type, run once and shared by every human of the type.
#pragma once
#include <cstdint>

class COrv7GameScript;

namespace ORV::Lua {
class CLuaCoThread;
}

class COrv7ScriptResource {
public:
  static constexpr int32_t kTypes = 4;
  static constexpr uint32_t kFirstMotionScriptItem = 27;
  explicit COrv7ScriptResource(COrv7GameScript* pScript) : m_pScript(pScript) {}
  // The loaded threads go back to the game script (deleted at its next update).
  virtual ~COrv7ScriptResource();
  COrv7ScriptResource(const COrv7ScriptResource&) = delete;
  COrv7ScriptResource& operator=(const COrv7ScriptResource&) = delete;

  // Loads every empty slot whose item the package holds (none with 26 items or fewer).
  void PreloadMotionScripts();
  // A new thread that ran the type's item; null for a type outside 0..3, a missing item or a
  // chunk that failed.
  ORV::Lua::CLuaCoThread* LoadMotionScript(int32_t nType);
  // The type's shared thread, loaded when empty; null when there is none.
  ORV::Lua::CLuaCoThread* GetMotionScript(int32_t nType);
  ORV::Lua::CLuaCoThread* GetSlot(int32_t nType) const {
    return nType >= 0 && nType < kTypes ? m_apThreads[nType] : nullptr;
  }

private:
  COrv7GameScript* m_pScript;
  ORV::Lua::CLuaCoThread* m_apThreads[kTypes] = {};
};
