// The wrapper scheme of the binding packages: each registered entry is one lua_CFunction that
// checks the stack against its row's signature with the tolua++ runtime, converts the values,
// makes one game call and pushes the result. Overloads fall back to the previous registration of
// the same name when their own checks fail.
#pragma once
#include <cstddef>
#include <cstdint>

#include "script/ScriptGame.h"

struct lua_State;

namespace ORV::Lua::Binding {

enum EType : uint8_t { kNone, kInt, kUint, kFloat, kBool, kString, kObject, kNil };
enum EKind : uint8_t { kFunction, kMethod, kStatic, kNew, kNewLocal, kDelete };

struct SParam {
  EType type;
  uint8_t cls;
  bool hasDefault;
  double def;
};

struct SEntry {
  uint8_t table;
  const char* name;
  EKind kind;
  EType result;
  uint8_t resultClass;
  bool yields;
  bool isVirtual;
  int16_t previous;  // earlier registration of the same name in the same table, or -1
  uint8_t nParams;
  SParam params[Script::SScriptCall::kMaxArgs];
};

struct SClass {
  const char* pszType;
  size_t nSize;
  size_t nAlign;
  // Builds an empty object (pFrom null) or one holding what a game result hands out.
  void (*pfnConstruct)(void* p, const Script::SScriptResult* pFrom);
  // Copies an object of this class or of a class derived from it (pSrc null: an empty one).
  void (*pfnCopy)(void* pDst, const void* pSrc);
  void (*pfnDestroy)(void* p);
  // The real class of an object (for virtual operations).
  uint8_t (*pfnClassOf)(const void* p);
};

struct SVariable {
  const char* name;
  uint16_t nOffset;
  EType type;  // kInt or kFloat
  const char* pszType;  // the class whose objects hold the field
};

struct SPackage {
  const SEntry* pEntries;
  const SClass* pClasses;
  const uint8_t* pTableClass;  // class of each table (Script::kNoClass for modules)
  const SVariable* pVariables;
  void (*pfnCall)(const Script::SScriptCall& call, Script::SScriptResult& result);
};

int RunEntry(lua_State* L, const SPackage& pkg, int nIndex);
int GetVariable(lua_State* L, const SPackage& pkg, int nIndex);
int SetVariable(lua_State* L, const SPackage& pkg, int nIndex);
// Pushes a new object of the class made from the result (null: an empty one), owned by Lua when
// bCollect is set.
void PushObject(lua_State* L, const SClass& cls, const Script::SScriptResult* pFrom, bool bCollect);
// The collector of every class: the block goes back to the script heap.
int CollectScriptObject(lua_State* L);

// Number conversions of the type words: int and the 64-bit step of uint saturate (NaN gives 0);
// a float outside the single range becomes an infinity.
int32_t ToInt(double d);
uint32_t ToUint(double d);
float ToFloat(double d);

template <const SPackage& P, int I>
int EntryThunk(lua_State* L) {
  return RunEntry(L, P, I);
}
template <const SPackage& P, int I>
int GetThunk(lua_State* L) {
  return GetVariable(L, P, I);
}
template <const SPackage& P, int I>
int SetThunk(lua_State* L) {
  return SetVariable(L, P, I);
}

}  // namespace ORV::Lua::Binding
