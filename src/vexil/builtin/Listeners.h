// Sending an event to a vector of listener objects (the Key and Mouse built-ins).
#pragma once

#include "vexil/PlayerState.h"

namespace vexil {

class InterpreterContext;

// Calls the member of the event's name on each listener object with no arguments; a copy of
// the vector is walked, so listeners may add or remove listeners meanwhile.
void BroadcastToListeners(InterpreterContext* pContext, const ListenerVector& listeners, const char* pEvent);

}  // namespace vexil
