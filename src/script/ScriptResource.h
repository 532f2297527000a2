// The motion-script threads and the motion table of the humans. In a mission, items 27 to 30 of
// the mission package are run once each and shared by every human of their motion-script type,
// and item 26 is the motion table; in the hangar (no mission manager) every human gets a thread
// of its own that runs item 3 of the hangar package, whose item 2 is the motion table.
#pragma once
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

class COrv7GameScript;

namespace ORV {
class COrv7ObjBase;
class MotionSet;
namespace Lua {
class CLuaCoThread;
}
}  // namespace ORV

class COrv7ScriptResource {
public:
  static constexpr int32_t kTypes = 4;
  static constexpr uint32_t kMotionTableItem = 26;
  static constexpr uint32_t kFirstMotionScriptItem = 27;
  static constexpr uint32_t kHangarMotionTableItem = 2;
  static constexpr uint32_t kHangarMotionScriptItem = 3;
  explicit COrv7ScriptResource(COrv7GameScript* pScript) : m_pScript(pScript) {}
  // The loaded threads go back to the game script (deleted at its next update).
  virtual ~COrv7ScriptResource();
  COrv7ScriptResource(const COrv7ScriptResource&) = delete;
  COrv7ScriptResource& operator=(const COrv7ScriptResource&) = delete;

  // True while no mission manager exists: the hangar package is read.
  static bool InHangar();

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
  // The human's thread: in a mission its type's shared one; in the hangar a new thread that ran
  // the hangar's motion script, the human's own (null when the item is missing or fails).
  ORV::Lua::CLuaCoThread* AssignMotionScript(const ORV::COrv7ObjBase* pHuman, int32_t nType);
  // In the hangar the human's own thread is released; in a mission nothing is (the type keeps it).
  void ReleaseMotionScript(const ORV::COrv7ObjBase* pHuman);
  size_t GetHangarThreadCount() const { return m_hangarThreads.size(); }

  // The package's motion table, prepared once after each COrv7GameScript::Start; null when the
  // item is missing or is no motion table.
  ORV::MotionSet* GetMotionTable();
  // Called by COrv7GameScript::Start: the next request prepares the table again.
  static void RearmMotionTable();
  // The object's model component takes the actor of the number from the mission package's model
  // items 4 and 5 (the hangar model set for SetObjectHangarModel); false when none is made.
  static bool SetObjectModel(ORV::COrv7ObjBase* pObj, int32_t nActor);
  static bool SetObjectHangarModel(ORV::COrv7ObjBase* pObj, int32_t nActor);

private:
  COrv7GameScript* m_pScript;
  ORV::Lua::CLuaCoThread* m_apThreads[kTypes] = {};
  std::vector<std::pair<const ORV::COrv7ObjBase*, ORV::Lua::CLuaCoThread*>> m_hangarThreads;
};
