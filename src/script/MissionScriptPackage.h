// Figures of the mission-script API package (the open function is in LuaPackages.h).
#pragma once
#include <cstdint>

struct lua_State;
namespace ORV {
class COrv7ObjBase;
}

namespace ORV::Lua {

namespace Binding {
struct SPackage;
}

constexpr int kMissionScriptEntryCount = 413;
constexpr int kMissionScriptConstantCount = 344;

extern const Binding::SPackage kMissionScriptPackage;

// Pushes a new Lua-owned interface of the class (ObjectIF .. HeliIF) holding the object.
void PushScriptObject(lua_State* L, uint8_t nClass, ORV::COrv7ObjBase* pObj);

int MissionScriptEntryCount();
// The table of entry nIndex as scripts reach it ("Game", "Game.ObjectIF", "Tutorial", ...), or null.
const char* MissionScriptEntryTable(int nIndex);
// The script name of entry nIndex in registration order, or null.
const char* MissionScriptEntryName(int nIndex);

}  // namespace ORV::Lua
