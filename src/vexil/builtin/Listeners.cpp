#include "vexil/builtin/Listeners.h"

#include <vector>

#include "vexil/Object.h"
#include "vexil/builtin/InterpreterContext.h"

namespace vexil {

namespace {
Object* AsObject(const Value& v) {
  const intptr_t n = v.Code();
  const bool bObjectKind = (n >= kTypeObject && n <= kTypeNativeClass) || n >= kTypeFirstClass;
  return bObjectKind ? static_cast<Object*>(v.u.pObject) : nullptr;
}
}  // namespace

void BroadcastToListeners(InterpreterContext* pContext, const ListenerVector& listeners, const char* pEvent) {
  if (listeners.empty()) return;
  const InternedName* pName = pContext->Names().Intern(pEvent);
  if (!pName) return;
  const std::vector<Value> copy(listeners.begin(), listeners.end());
  for (const Value& v : copy) {
    Object* pObject = AsObject(v);
    if (!pObject) continue;
    bool bFound = false;
    const Value callable = pObject->GetMember(pName, &bFound);
    if (!bFound) continue;
    Value result;
    pContext->Call(callable, v, nullptr, 0, result);
  }
}

}  // namespace vexil
