// What a host reaches of a player's scripts: native objects, the arguments and result of a
// native call, variables of the movie root and calls of script functions by name. Values cross
// as ExternalValue.
#pragma once
#include <cstddef>
#include <cstdint>

#include "vexil/Interpreter.h"

namespace vexil {

class Player;

struct ExternalValue {
  enum : int32_t { kNone = 0, kBoolean = 1, kInteger = 2, kNumber = 3, kString = 4 };
  int32_t nType = kNone;
  bool b = false;
  int32_t i = 0;
  float f = 0.0f;
  const char* pString = nullptr;  // kString: NUL-terminated
};

// Argument i (1-based) of a native call; kNone when missing or of another kind. A string points
// into the argument, valid while the call runs.
ExternalValue GetNativeArgument(const Value* pArgs, int nArgs, int i);
// The native call's result; kNone gives undefined.
void SetNativeReturn(InterpreterContext* pContext, Value& result, const ExternalValue& value);
// The player whose script is running.
Player* GetCurrentPlayer(InterpreterContext* pContext);

// A new object of the name in the player's global scope holding the natives.
void RegisterNativeObject(Player* pPlayer, const char* pName, const NativeEntry* pEntries, size_t nEntries);
// Sets the variable on the movie root; false without a root or when memory ran out.
bool SetVariable(Player* pPlayer, const char* pName, const ExternalValue& value);
// Calls the function of the name (a member of the root, else of the player's global object)
// with one argument. A string result is copied into pText (cut to nTextSize - 1 bytes) and
// the answer points at it; kNone when there is no such function or it answers another kind.
ExternalValue CallFunction(Player* pPlayer, const char* pName, const ExternalValue& argument, char* pText,
                           size_t nTextSize);

}  // namespace vexil
