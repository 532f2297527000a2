/*
 * Keeps listener lists free of duplicates and calls an event's member on their entries. Entries
 * are compared by object pointer, and a value that is no object counts as the empty entry, so a
 * list holds at most one of those.
 */
#include "vexil/builtin/Listeners.h"

#include <new>
#include <vector>

#include "vexil/Interpreter.h"
#include "vexil/Object.h"
#include "vexil/builtin/InterpreterContext.h"

namespace vexil {

namespace {
Object* AsObject(const Value& v) {
  const intptr_t n = v.Code();
  // Type codes outside these two ranges carry no object pointer, so the union must not be read as
  // one.
  const bool bObjectKind = (n >= kTypeObject && n <= kTypeNativeClass) || n >= kTypeFirstClass;
  return bObjectKind ? static_cast<Object*>(v.u.pObject) : nullptr;
}
bool Same(const Value& a, const Value& b) { return AsObject(a) == AsObject(b); }
}  // namespace

Value ListenerValue(Object* pObject) {
  Value v;
  if (pObject) v = ValueFromObject(pObject);
  return v;
}

bool AddListener(ListenerVector& listeners, const Value& listener) {
  for (const Value& v : listeners)
    if (Same(v, listener)) return false;
  if (listeners.size() >= kMaxListeners) return false;
  // A non-object value is stored as the default Value, not as itself.
  Value entry;
  if (AsObject(listener)) entry = listener;
  try {
    listeners.push_back(entry);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool RemoveListener(ListenerVector& listeners, const Value& listener) {
  for (auto it = listeners.begin(); it != listeners.end(); ++it) {
    if (!Same(*it, listener)) continue;
    listeners.erase(it);
    return true;
  }
  return false;
}

void BroadcastToListeners(InterpreterContext* c, const ListenerVector& listeners, const InternedName* pName,
                          const Value* pArgs, int nArgs) {
  if (listeners.empty() || !pName) return;
  // A handler may add or remove listeners, which would invalidate iterators into the live list.
  std::vector<Value> copy;
  try {
    copy.assign(listeners.begin(), listeners.end());
  } catch (const std::bad_alloc&) {
    return;
  }
  for (const Value& v : copy) {
    // The empty entry takes up a place in the list but receives no events.
    if (!AsObject(v)) continue;
    const Value callable = GetMemberOfValue(c, v, pName);
    Value result;
    CallValue(c, callable, v, pArgs, nArgs, result);
  }
}

void BroadcastToListeners(InterpreterContext* c, const ListenerVector& listeners, const char* pEvent) {
  if (listeners.empty()) return;
  BroadcastToListeners(c, listeners, c->Names().Intern(pEvent));
}

}  // namespace vexil
