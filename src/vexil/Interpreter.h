// What the display tree and the action queue call of the bytecode interpreter.
#pragma once
#include <cstdint>

namespace vexil {

class Closure;
class DisplayObject;
class InterpreterContext;
struct MovieData;

// Runs one frame action block with the display object as its target.
void RunFrameActions(InterpreterContext* pContext, const MovieData* pMovie, const uint8_t* pCode, uint32_t nLength,
                     DisplayObject* pTarget);
// Calls a stored event handler (a closure over the handler and its this-value) with no arguments.
void CallEventHandler(InterpreterContext* pContext, Closure* pHandler);

}  // namespace vexil
