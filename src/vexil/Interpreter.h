// The bytecode interpreter of the UI player: action blocks, script calls and host calls.
#pragma once
#include <cstddef>
#include <cstdint>

#include "vexil/Value.h"

namespace vexil {

class Closure;
class DisplayObject;
class EnvList;
class Function;
class InterpreterContext;
class Object;
struct InternedName;
struct MovieData;
struct ScriptContext;

// Limits of one top-level run: instructions executed and nesting of calls and With bodies.
// When either is spent every running block ends.
constexpr uint32_t kActionStepBudget = 1u << 20;
constexpr uint32_t kActionMaxDepth = 64;
// Pushes beyond this many stack slots end the block.
constexpr uint32_t kActionMaxStack = 1u << 18;
// Bytes a top-level run may allocate, beside its steps. A run that is refused memory, or builds
// a text or an array past its cap (String::kMaxLength, Array::kMaxLength), ends every running
// block as the step budget does; the context counts it in m_nLimitErrors and traces it.
constexpr size_t kActionAllocBudget = size_t{1} << 26;
// The player's memory budget over its runs: kPlayerMemoryBudget (builtin/InterpreterContext.h).

// The state a block runs in: string table, target, scope chain, this-value and registers.
struct FrameRecord {
  const MovieData* pMovie = nullptr;
  DisplayObject* pTarget = nullptr;
  EnvList* pScope = nullptr;  // strong
  Value thisValue;
  Value* pRegisters = nullptr;
  uint32_t nRegisters = 0;
};

// Executes the bytes [pCode, pCode + nLength) in the context's current frame record.
void ActionInterpreter(InterpreterContext* pContext, const uint8_t* pCode, uint32_t nLength);
// Runs one frame action block with the display object as its target. The block's values sit
// above the caller's stack top, which is restored afterwards.
void RunFrameActions(InterpreterContext* pContext, const MovieData* pMovie, const uint8_t* pCode, uint32_t nLength,
                     DisplayObject* pTarget);
// Calls a stored event handler (a closure over the handler and its this-value) with no arguments.
void CallEventHandler(InterpreterContext* pContext, Closure* pHandler);
// Calls a script function; the result replaces `result`.
void CallScriptFunction(InterpreterContext* pContext, Function* pFunction, const Value& thisValue,
                        const Value* pArgs, int nArgs, Value& result);
// Calls any callable value (script function, native, native class); others answer undefined.
void CallValue(InterpreterContext* pContext, const Value& callable, const Value& thisValue, const Value* pArgs,
               int nArgs, Value& result);

// Variables along the current scope chain, then the global object.
Value GetVariable(InterpreterContext* pContext, const InternedName* pName);
void SetVariable(InterpreterContext* pContext, const InternedName* pName, const Value& value);
Value GetMemberOfValue(InterpreterContext* pContext, const Value& object, const InternedName* pName);
void SetMemberOfValue(InterpreterContext* pContext, const Value& object, const InternedName* pName,
                      const Value& value);

// The script context's objects, made on first use.
Object* GlobalObject(InterpreterContext* pContext);
Object* NativeObject(InterpreterContext* pContext);
Object* CommandObject(InterpreterContext* pContext);
Object* CallbackTable(InterpreterContext* pContext);
// Registration of a native under a name (a second registration replaces the first): into the
// native object, the command object and the global object.
void RegisterGlobalNative(const char* pName, InterpreterContext* pContext, NativeCallback pfn);
void RegisterCommandNative(const char* pName, InterpreterContext* pContext, NativeCallback pfn);
void RegisterGlobalObjectNative(const char* pName, InterpreterContext* pContext, NativeCallback pfn);
// With bound data: a native class holding the callback and the data as its tag; a call finds
// the tag in the context's bound-data word.
void RegisterGlobalNative(const char* pName, InterpreterContext* pContext, NativeCallback pfn, int32_t nBoundData);
struct NativeEntry {
  const char* pName;
  NativeCallback pfn;
};
// A new plain object under the name in the global object, holding the natives.
void RegisterNativeObject(const char* pName, InterpreterContext* pContext, const NativeEntry* pEntries,
                          size_t nEntries);
// Natives of the script context: (name, arguments...) calls the native object's entry of the
// name with null as this; (name, this, function) registers a callback.
void CallNativeByName(InterpreterContext* pContext, const Value& thisValue, const Value* pArgs, int nArgs,
                      Value& result);
void RegisterCallbackNative(InterpreterContext* pContext, const Value& thisValue, const Value* pArgs, int nArgs,
                            Value& result);
// Object natives kept with the script context: argument 0 as an object; addProperty(name,
// getter, setter) when both are null or callable; isPrototypeOf(object).
void ObjectToObjectNative(InterpreterContext* pContext, const Value& thisValue, const Value* pArgs, int nArgs,
                          Value& result);
void AddPropertyNative(InterpreterContext* pContext, const Value& thisValue, const Value* pArgs, int nArgs,
                       Value& result);
void IsPrototypeOfNative(InterpreterContext* pContext, const Value& thisValue, const Value* pArgs, int nArgs,
                         Value& result);
// A member of the context's own global object (undefined when missing).
Value GetOwnGlobal(InterpreterContext* pContext, const char* pName);
// Defines a member in the running script context's fifth object (made on first use).
void DefineFifthMember(InterpreterContext* pContext, const char* pName, const Value& value);
// A new plain object whose prototype is the context's own global object, stored in the reference.
void NewObjectOverOwnGlobal(InterpreterContext* pContext, Object*& pOut);
// Stores [this, function] under the name in the callback table.
void RegisterCallback(InterpreterContext* pContext, const char* pName, const Value& thisValue,
                      const Value& function);
// Calls the callback of the name with the arguments; the answer (undefined for a missing or
// non-array entry) is also kept as the context's last call result.
Value CallCallbackByName(InterpreterContext* pContext, const InternedName* pName, const Value* pArgs, int nArgs);
Value CallCallbackByName(InterpreterContext* pContext, const char* pName, const Value* pArgs, int nArgs);
// Makes a player's global, native and command objects.
void FillScriptContext(InterpreterContext* pContext, ScriptContext& s);
// Copies every entry (references retained, the old ones released).
void CopyScriptContext(ScriptContext& to, const ScriptContext& from);
// Releases the objects of a script context.
void ReleaseScriptContext(ScriptContext& s);

}  // namespace vexil
