// The objects through which a player's scripts meet the host.
#pragma once

namespace vexil {

class Object;

struct ScriptContext {
  Object* pGlobal = nullptr;     // "_global" variables, the last stop of lookups
  Object* pNatives = nullptr;    // natives registered by name
  Object* pCallbacks = nullptr;  // host-callable callbacks: [this, function] arrays
  Object* pCommands = nullptr;   // "FSCommand:" handlers by command word
  Object* pFifth = nullptr;
};

}  // namespace vexil
