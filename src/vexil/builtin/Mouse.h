// What the player's step calls of the Mouse built-in.
#pragma once

namespace vexil {

class InterpreterContext;
class Player;

namespace as20 {

class Mouse {
public:
  // "onMouseDown", "onMouseUp" or "onMouseMove" as a method call with no arguments to every mouse listener of the player.
  static void Broadcast(InterpreterContext* pContext, Player* pPlayer, const char* pEvent);
};

}  // namespace as20
}  // namespace vexil
