// What the player's step calls of the Key built-in.
#pragma once

namespace vexil {

class InterpreterContext;
class Player;

namespace as20 {

class Key {
public:
  // "onKeyDown" or "onKeyUp" as a method call with no arguments to every key listener of the player.
  static void Broadcast(InterpreterContext* pContext, Player* pPlayer, const char* pEvent);
};

}  // namespace as20
}  // namespace vexil
