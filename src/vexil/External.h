// The channel between the game and its UI movies: values as ExternalValue records, game natives
// registered by name, script methods called by name, and script variables read and written.
#pragma once
#include <cstddef>
#include <cstdint>

#include "vexil/Value.h"

namespace vexil {

class InterpreterContext;
class Player;
struct NativeEntry;

// A value crossing to or from the game: kind 0 none, 1 boolean, 2 integer, 3 float, 4 text. A
// text points at NUL-terminated bytes that stay valid only until the call that produced it
// returns.
struct ExternalValue {
  enum : int32_t { kNone = 0, kBoolean = 1, kInteger = 2, kNumber = 3, kString = 4 };
  int32_t nType = kNone;
  bool b = false;
  int32_t i = 0;
  float f = 0.0f;
  const char* pString = nullptr;  // kString: NUL-terminated

  static ExternalValue None() { return {}; }
  static ExternalValue Boolean(bool v) { ExternalValue e; e.nType = kBoolean; e.b = v; return e; }
  static ExternalValue Integer(int32_t v) { ExternalValue e; e.nType = kInteger; e.i = v; return e; }
  static ExternalValue Float(float v) { ExternalValue e; e.nType = kNumber; e.f = v; return e; }
  static ExternalValue Text(const char* p) { ExternalValue e; e.nType = kString; e.pString = p; return e; }
};

// Texts from the game longer than this are cut; names longer than kMaxExternalName are refused.
constexpr size_t kMaxExternalText = 1u << 16;
constexpr size_t kMaxExternalName = 256;

// Booleans, integers, floats and texts (atoms, strings, String objects) cross; all else is kind 0.
ExternalValue ValueToExternal(const Value& v);
// Kinds 1 to 4 (a text is copied); any other kind, or a null text, gives null.
Value ExternalToValue(InterpreterContext* pContext, const ExternalValue& v);

// Game natives: registered under a name in the external function table of the root record in
// use (the context's own) or of the player. With a user pointer the native is held by a native
// function object that hands the pointer to GetNativeUserData.
void RegisterExternalFunction(InterpreterContext* pContext, const char* pName, NativeCallback pfn, void* pUser);
void RegisterPlayerExternalFunction(Player* pPlayer, const char* pName, NativeCallback pfn, void* pUser);
// The same on the second table, whose names the movies' "FSCommand:" URLs call.
void RegisterSecondExternalFunction(InterpreterContext* pContext, const char* pName, NativeCallback pfn, void* pUser);
void RegisterPlayerSecondExternalFunction(Player* pPlayer, const char* pName, NativeCallback pfn, void* pUser);
// The same as a global function of the running movie (the root record in use), or of the player.
void RegisterGlobalFunction(InterpreterContext* pContext, const char* pName, NativeCallback pfn, void* pUser);
void RegisterPlayerGlobalFunction(Player* pPlayer, const char* pName, NativeCallback pfn, void* pUser);

// Inside a game native: the argument count, argument n (1-based; kind 0 out of range), the user
// pointer, and the result (which ends the frame; a second result does nothing).
int GetNativeArgumentCount(InterpreterContext* pContext);
ExternalValue GetNativeArgument(InterpreterContext* pContext, int n);
void* GetNativeUserData(InterpreterContext* pContext);
void SetNativeResult(InterpreterContext* pContext, const ExternalValue& v);

// Calls the method a movie registered with ExternalInterface.addCallback; kind 0 when there is
// none. A text result lives until the next call by name.
ExternalValue CallMovieFunction(Player* pPlayer, const char* pName, const ExternalValue* pArgs, int nArgs);
ExternalValue CallMovieFunction0(Player* pPlayer, const char* pName);
ExternalValue CallMovieFunction1(Player* pPlayer, const char* pName, const ExternalValue& a1);
ExternalValue CallMovieFunction2(Player* pPlayer, const char* pName, const ExternalValue& a1,
                                 const ExternalValue& a2);
ExternalValue CallMovieFunction3(Player* pPlayer, const char* pName, const ExternalValue& a1,
                                 const ExternalValue& a2, const ExternalValue& a3);
ExternalValue CallMovieFunction4(Player* pPlayer, const char* pName, const ExternalValue& a1,
                                 const ExternalValue& a2, const ExternalValue& a3, const ExternalValue& a4);

// A new object of natives under the name in the player's global object; the table ends at the
// first entry without a callback.
void RegisterPlayerNativeObject(Player* pPlayer, const char* pName, const NativeEntry* pTable);
// Script variables of the context's own global object, and of a player's.
void SetGlobalVariable(InterpreterContext* pContext, const char* pName, const ExternalValue& v);
ExternalValue GetGlobalVariable(InterpreterContext* pContext, const char* pName);
void SetPlayerVariable(Player* pPlayer, const char* pName, const ExternalValue& v);
// A text read lives until the next variable read of the context.
ExternalValue GetPlayerVariable(Player* pPlayer, const char* pName);
// The player whose frame step or game call is running; null outside them.
Player* GetCurrentPlayer(InterpreterContext* pContext);
// The hook for a game native given an argument of the wrong kind; it does nothing.
void ReportArgumentError(const char* pFunction, const char* pExpected, const char* pParameter, int nIndex);

}  // namespace vexil
