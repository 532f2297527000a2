// The Key object: the key state of the current player's key input, the key-code constants and
// the key listeners; what the player's step calls to send the key events.
#pragma once

#include "vexil/Object.h"

namespace vexil {

class Player;

namespace as20 {

class Key : public Object {
public:
  using Object::Object;
  // "onKeyDown" or "onKeyUp" as a method call with no arguments to every key listener of the player.
  static void Broadcast(InterpreterContext* pContext, Player* pPlayer, const char* pEvent);
};

}  // namespace as20

const ValueType* KeyType();
// A Key object without members; its prototype entry is never filled, so it has no __proto__.
// Null when memory ran out.
Value NewKeyObject(InterpreterContext* pContext);
// Makes the Key object (no prototype) with its members and stores it as the global's "Key";
// false when memory ran out.
bool InstallKeyObject(InterpreterContext* pContext, Object* pGlobal);

}  // namespace vexil
