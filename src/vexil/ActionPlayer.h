// The per-player action queue: script work the display tree triggers is deferred to fixed points
// of the player's step, and action blocks that run only once per player are remembered.
#pragma once
#include <cstdint>
#include <functional>
#include <set>

#include "vexil/PoolAllocator.h"

namespace vexil {

class Closure;
class DisplayObject;
class InterpreterContext;
class Object;
class Sprite;
class System;
struct MovieData;

class ActionPlayer {
public:
  class Action {
  public:
    virtual ~Action() = default;
    virtual void Execute(InterpreterContext* /*pContext*/) {}
    virtual int Kind() const { return 8; }
    Action* m_pNext = nullptr;
  };

  explicit ActionPlayer(System* pLibrary);
  // Frees the run-once set; actions still queued are discarded without running.
  ~ActionPlayer();
  ActionPlayer(const ActionPlayer&) = delete;
  ActionPlayer& operator=(const ActionPlayer&) = delete;

  // Each answers false (and queues nothing) when memory ran out.
  bool EnqueueMovieAction(const MovieData* pMovie, uint32_t nBlock, DisplayObject* pTarget, bool bEvenIfRemoved);
  // The handler is retained until the action has run.
  bool EnqueueEventAction(Closure* pHandler, DisplayObject* pTarget, bool bEvenIfRemoved);
  bool EnqueueLoadInit(Object* pListener, Sprite* pTarget);
  bool EnqueueLoadComplete(Object* pListener, Sprite* pTarget);
  // Runs the block at once unless this player already ran the key's block.
  void RunOnce(DisplayObject* pTarget, const MovieData* pMovie, uint32_t nBlock, const void* pKey);
  void RunMovieActionNow(DisplayObject* pTarget, const MovieData* pMovie, uint32_t nBlock);
  void CallHandlerNow(Closure* pHandler);
  // Moves the init queue behind the normal queue and runs it; actions queued meanwhile on the
  // normal queue run in this call too.
  void Run();
  // Frees queued actions without running them.
  void Discard();

  bool IsEmpty() const { return !m_normal.m_pNext && !m_init.m_pNext; }

private:
  bool Append(Action* pAction, bool bInit);

  System* m_pLibrary;
  Action m_normal;
  Action m_init;
  Action* m_pNormalTail = &m_normal;
  Action* m_pInitTail = &m_init;
  bool m_bRunning = false;
  std::set<const void*, std::less<const void*>, PoolAllocator<const void*>> m_runOnce;
};

// Runs one block of a movie's action table on the script target of a display object: the
// object itself when it is a sprite, else its parent. Out-of-range indices run nothing.
void RunMovieBlock(InterpreterContext* pContext, const MovieData* pMovie, uint32_t nBlock, DisplayObject* pTarget);

}  // namespace vexil
