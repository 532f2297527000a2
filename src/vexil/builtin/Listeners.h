// Listener lists of the Key, Mouse and MovieClipLoader built-ins: strong references, no value
// twice, events delivered to a snapshot.
#pragma once
#include <cstddef>

#include "vexil/PlayerState.h"

namespace vexil {

class InterpreterContext;
class Object;

// A movie may register at most this many listeners on one list.
constexpr size_t kMaxListeners = 1024;

// The value of an object, or the null value for none (the empty entry).
Value ListenerValue(Object* pObject);
// Appends the value unless the same object (or the empty entry) is listed already, the list is
// full or memory ran out; whether it was added.
bool AddListener(ListenerVector& listeners, const Value& listener);
// Removes the first entry of the same object; whether one was found.
bool RemoveListener(ListenerVector& listeners, const Value& listener);
// Calls the event's member on each listener of a snapshot of the list, with the arguments (the
// first argument first) and the listener as this; listeners without a callable member are
// passed over.
void BroadcastToListeners(InterpreterContext* pContext, const ListenerVector& listeners, const InternedName* pEvent,
                          const Value* pArgs = nullptr, int nArgs = 0);
void BroadcastToListeners(InterpreterContext* pContext, const ListenerVector& listeners, const char* pEvent);

}  // namespace vexil
