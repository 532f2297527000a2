// The Mouse object: the current player's mouse listeners and the pointer's show and hide; what
// the player's step calls to send the pointer events.
#pragma once

#include "vexil/Object.h"

namespace vexil {

class Player;

namespace as20 {

class Mouse : public Object {
public:
  using Object::Object;
  // "onMouseDown", "onMouseUp" or "onMouseMove" as a method call with no arguments to every mouse listener of the player.
  static void Broadcast(InterpreterContext* pContext, Player* pPlayer, const char* pEvent);
};

}  // namespace as20

const ValueType* MouseType();
// A Mouse object without members and without __proto__ (its entry is never filled); null
// when memory ran out.
Value NewMouseObject(InterpreterContext* pContext);
// Makes the Mouse object (no prototype) and stores it as the global's "Mouse"; false when memory
// ran out.
bool InstallMouseObject(InterpreterContext* pContext, Object* pGlobal);

}  // namespace vexil
