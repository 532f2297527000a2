#include "vexil/builtin/MovieClipLoader.h"

#include "vexil/Object.h"
#include "vexil/builtin/InterpreterContext.h"

namespace vexil::as20 {

namespace {
// Calls the object's member of that name as a method with no arguments.
void CallMember(InterpreterContext* pContext, Object* pObject, const char* pName) {
  const InternedName* pKey = pContext->Names().Intern(pName);
  if (!pObject || !pKey) return;
  bool bFound = false;
  const Value callable = pObject->GetMember(pKey, &bFound);
  if (!bFound) return;
  Value result;
  pContext->Call(callable, ValueFromObject(pObject), nullptr, 0, result);
}
}  // namespace

void MovieClipLoader::NotifyInit(InterpreterContext* pContext, Object* pLoader, Sprite*) {
  CallMember(pContext, pLoader, "onLoadInit");
  CallMember(pContext, pLoader, "onLoadComplete");
}

void MovieClipLoader::NotifyComplete(InterpreterContext* pContext, Object* pListener, Sprite*) {
  CallMember(pContext, pListener, "onLoadComplete");
}

}  // namespace vexil::as20
