// What the action queue calls of the movie-clip loader built-in.
#pragma once

namespace vexil {

class InterpreterContext;
class Object;
class Sprite;

namespace as20 {

class MovieClipLoader {
public:
  // "onLoadInit" and "onLoadComplete" on the loader's listeners for the target.
  static void NotifyInit(InterpreterContext* pContext, Object* pLoader, Sprite* pTarget);
  // The listener's "onLoadComplete" for the target.
  static void NotifyComplete(InterpreterContext* pContext, Object* pListener, Sprite* pTarget);
};

}  // namespace as20
}  // namespace vexil
