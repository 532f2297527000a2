#include "vexil/builtin/InterpreterContext.h"

#include "vexil/Object.h"

namespace vexil {

bool InterpreterContext::Init(MemoryContext* pMemory) {
  m_pMemory = pMemory;
  return m_names.Init(pMemory);
}

void InterpreterContext::Destroy() {
  ResetPrototypes();
  m_names.Destroy();
}

void InterpreterContext::SetPrototype(int nCode, Object* p) {
  if (nCode < 0 || nCode >= kPrototypeCount) return;
  Retain(p);
  Object* pOld = m_apPrototypes[nCode];
  m_apPrototypes[nCode] = p;
  Release(pOld);
}

void InterpreterContext::ResetPrototypes() {
  for (auto& p : m_apPrototypes) {
    Object* pOld = p;
    p = nullptr;
    Release(pOld);
  }
  m_pFoundHolder = nullptr;
}

void InterpreterContext::Call(const Value& callable, const Value& thisValue, const Value* pArgs, int nArgs,
                              Value& result) {
  const intptr_t nCode = callable.Code();
  if (nCode == kTypeNativeFunction && callable.u.pfnNative) {
    callable.u.pfnNative(this, thisValue, pArgs, nArgs, result);
  } else if (nCode == kTypeNativeClass) {
    auto* p = static_cast<NativeFunction2*>(callable.u.pObject);
    if (p->m_pfnCallback) p->m_pfnCallback(this, thisValue, pArgs, nArgs, result);
  } else {
    result.SetUndefined();
  }
}

}  // namespace vexil
