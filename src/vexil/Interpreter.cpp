#include "vexil/Interpreter.h"

#include "vexil/Object.h"
#include "vexil/builtin/InterpreterContext.h"

namespace vexil {

void RunFrameActions(InterpreterContext* pContext, const MovieData* pMovie, const uint8_t* pCode, uint32_t nLength,
                     DisplayObject* pTarget) {
  // No bytecode interpreter yet: blocks go to the context's runner when one is installed.
  if (pContext && pContext->m_pfnRunBlock) pContext->m_pfnRunBlock(pContext, pMovie, pCode, nLength, pTarget);
}

void CallEventHandler(InterpreterContext* pContext, Closure* pHandler) {
  if (!pContext || !pHandler) return;
  // The closure may be cleared while its callable runs; the call keeps copies.
  const Value callable = pHandler->m_callable;
  const Value self = pHandler->m_this;
  Value result;
  pContext->Call(callable, self, nullptr, 0, result);
}

}  // namespace vexil
