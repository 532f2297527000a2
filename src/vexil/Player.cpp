/*
 * Drives one movie as a player, from NewPlayer through repeated Advance and Render calls to
 * TearDownPlayer. A step hands input to the live objects and script listeners, moves the pointer
 * tracker, runs the queued actions, and then runs as many frames as the accumulator pays for.
 * Removed objects wait on the state's removed list until DisposeRemoved, so code in between tests
 * m_bRemoved before using a remembered pointer. Advance, Restart and TearDownPlayer make the
 * player current in the interpreter context before the action queue runs.
 */
#include <new>
#include <vector>

#include "vexil/DisplayObject.h"
#include "vexil/Interpreter.h"
#include "vexil/Memory.h"
#include "vexil/MovieData.h"
#include "vexil/PlayerImpl.h"
#include "vexil/PlayerState.h"
#include "vexil/Renderer.h"
#include "vexil/Sprite.h"
#include "vexil/StreamLoader.h"
#include "vexil/System.h"
#include "vexil/builtin/InterpreterContext.h"
#include "vexil/builtin/Key.h"
#include "vexil/builtin/Mouse.h"

namespace vexil {

PlayerState::PlayerState(Movie* pMovie_, System* pLibrary_)
    : pMovie(pMovie_),
      pLibrary(pLibrary_),
      actions(pLibrary_),
      keyListeners(PoolAllocator<Value>(pLibrary_->m_pMemory)),
      mouseListeners(PoolAllocator<Value>(pLibrary_->m_pMemory)) {}

namespace {
// Disposes the removed list until it stays empty; the pointer tracker lets go of what goes.
void DisposeRemoved(PlayerState& s) {
  while (DisplayObject* p = s.pRemoved) {
    // Detaching the chain first lets Dispose put further objects on the list; the outer loop then
    // picks those up. The next pointer is read before Dispose because the object may not outlive
    // the call.
    s.pRemoved = nullptr;
    while (p) {
      DisplayObject* pNext = p->m_pNext;
      if (s.pointer.pCurrent == p) {
        s.pointer.pCurrent = nullptr;
        s.pointer.nState = PointerTracker::kIdle;
      }
      if (s.pointer.pHitRoot == p) s.pointer.pHitRoot = nullptr;
      if (s.pRoot == p) s.pRoot = nullptr;
      p->Dispose();
      p = pNext;
    }
  }
}

// Calls fn on every live object; the list is copied first, so objects that an event removes or
// creates do not derail the walk (removed ones are skipped).
template <class F>
void ForEachLive(PlayerState& s, F&& fn) {
  std::vector<DisplayObject*, PoolAllocator<DisplayObject*>> live{PoolAllocator<DisplayObject*>(s.pLibrary->m_pMemory)};
  try {
    for (DisplayObject* p = s.pLive; p; p = p->m_pNext) live.push_back(p);
  } catch (const std::bad_alloc&) {
    // Without memory for the copy no object gets this call; for the frame walk that means nothing
    // advances in that frame.
    return;
  }
  for (DisplayObject* p : live)
    if (!p->m_bRemoved) fn(p);
}

void MakeRoot(Player* p) {
  PlayerState& s = *p->m_pState;
  s.pRoot = CreateRootSprite(p, p->GetMovieData());
  s.pointer.pHitRoot = s.pRoot;
  s.pointer.pCurrent = nullptr;
  s.pointer.nState = PointerTracker::kIdle;
}

void ClearListeners(PlayerState& s) {
  ListenerVector keys(PoolAllocator<Value>(s.pLibrary->m_pMemory)), mice(PoolAllocator<Value>(s.pLibrary->m_pMemory));
  // The state's vectors are empty before any listener value is destroyed, since the old contents
  // go with the locals at the end of the scope. The swap needs equal allocators, hence the same
  // memory context for both sides.
  keys.swap(s.keyListeners);
  mice.swap(s.mouseListeners);
}

// The pointer tracker's states; to run a state is to make it current and call it at once.
void RunPointerState(PlayerState& s, PointerTracker::State n, PointerInput* in, DisplayObject* pTarget);

// Entering a target goes straight on to kOver, so a press in the same step still reaches it. A
// press over nothing locks the tracker in kPressedOutside, where targets are ignored until the
// button goes up.
void RunIdle(PlayerState& s, PointerInput* in, DisplayObject* pTarget) {
  PointerTracker& t = s.pointer;
  t.pCurrent = pTarget;
  if (pTarget) {
    pTarget->OnRollOver();
    RunPointerState(s, PointerTracker::kOver, in, pTarget);
  } else if (in->ButtonWentDown()) {
    t.nState = PointerTracker::kPressedOutside;
  }
}

void RunPointerState(PlayerState& s, PointerTracker::State n, PointerInput* in, DisplayObject* pTarget) {
  PointerTracker& t = s.pointer;
  t.nState = n;
  switch (n) {
    case PointerTracker::kIdle:
      RunIdle(s, in, pTarget);
      break;
    case PointerTracker::kPressedOutside:
      if (in->ButtonWentUp()) RunPointerState(s, PointerTracker::kIdle, in, pTarget);
      break;
    case PointerTracker::kOver:
      // Moving from A to B passes through kIdle within one call: A rolls out, B rolls over, and if
      // the button also went down, B is pressed and the state ends as kDown.
      if (pTarget != t.pCurrent) {
        if (t.pCurrent) t.pCurrent->OnRollOut();
        t.pCurrent = nullptr;
        RunPointerState(s, PointerTracker::kIdle, in, pTarget);
      } else if (in->ButtonWentDown()) {
        t.pCurrent->OnPress();
        t.nState = PointerTracker::kDown;
      }
      break;
    case PointerTracker::kDown:
      if (in->ButtonWentUp()) {
        if (t.pCurrent) t.pCurrent->OnRelease();
        // Running kOver right after the release compares the targets again, so an object released
        // after the pointer has left it also gets its roll-out in this step.
        RunPointerState(s, PointerTracker::kOver, in, pTarget);
      } else if (pTarget != t.pCurrent) {
        if (t.pCurrent) t.pCurrent->OnDragOut();
        // A moved pointer keeps the press alive as a drag outside. If the target changed under a
        // still pointer, for instance because the object itself moved away, the press ends here
        // and tracking restarts from kIdle.
        if (in->PointerMoved() && !in->ButtonWentUp()) {
          t.nState = PointerTracker::kDownOutside;
        } else {
          if (t.pCurrent) t.pCurrent->OnReleaseOutside();
          t.pCurrent = nullptr;
          RunPointerState(s, PointerTracker::kIdle, in, pTarget);
        }
      }
      break;
    case PointerTracker::kDownOutside:
      // Hiding the pressed object ends the drag just as letting go of the button does.
      if (t.pCurrent && t.pCurrent->m_bVisible && !in->ButtonWentUp()) {
        if (pTarget == t.pCurrent) {
          t.pCurrent->OnDragOver();
          t.nState = PointerTracker::kDown;
        }
      } else {
        if (t.pCurrent) t.pCurrent->OnReleaseOutside();
        t.pCurrent = nullptr;
        RunPointerState(s, PointerTracker::kIdle, in, pTarget);
      }
      break;
  }
}

void DispatchKeys(Player* p, InterpreterContext* pContext) {
  PlayerState& s = *p->m_pState;
  KeyInput* k = p->m_pKeyInput;
  if (k->KeyWentDown()) {
    ForEachLive(s, [](DisplayObject* o) { o->OnKeyDown(); });
    as20::Key::Broadcast(pContext, p, "onKeyDown");
    if (s.pRoot) s.pRoot->OnKeyPress();
  }
  if (k->KeyWentUp()) {
    ForEachLive(s, [](DisplayObject* o) { o->OnKeyUp(); });
    as20::Key::Broadcast(pContext, p, "onKeyUp");
  }
}

void DispatchPointer(Player* p, InterpreterContext* pContext) {
  PlayerState& s = *p->m_pState;
  PointerInput* in = p->m_pPointerInput;
  if (in->PointerMoved()) {
    ForEachLive(s, [](DisplayObject* o) { o->OnMouseMove(); });
    as20::Mouse::Broadcast(pContext, p, "onMouseMove");
  }
  if (in->ButtonWentDown()) {
    ForEachLive(s, [](DisplayObject* o) { o->OnMouseDown(); });
    as20::Mouse::Broadcast(pContext, p, "onMouseDown");
  }
  if (in->ButtonWentUp()) {
    ForEachLive(s, [](DisplayObject* o) { o->OnMouseUp(); });
    as20::Mouse::Broadcast(pContext, p, "onMouseUp");
  }
  PointerTracker& t = s.pointer;
  // The handlers above may have removed the current object. It is not disposed yet, but it must
  // get no more pointer events, so tracking starts over from kIdle.
  if (t.pCurrent && t.pCurrent->m_bRemoved) {
    t.pCurrent = nullptr;
    t.nState = PointerTracker::kIdle;
  }
  const float y = in->GetPointerY();
  const float x = in->GetPointerX();
  DisplayObject* pTarget = (t.pHitRoot && !t.pHitRoot->m_bRemoved) ? t.pHitRoot->FindMouseTarget(x, y) : nullptr;
  RunPointerState(s, t.nState, in, pTarget);
}
}  // namespace

Player* NewPlayer(System* s, Movie* pMovie, uint32_t nUserValue) {
  if (!pMovie) return nullptr;
  // Both blocks are taken before anything is constructed, so running out of memory only has to
  // give back raw memory and leaves the movie's count untouched.
  void* pHandle = Allocate(s->m_pMemory, sizeof(Player));
  if (!pHandle) return nullptr;
  void* pStateBlock = Allocate(s->m_pMemory, sizeof(PlayerState));
  if (!pStateBlock) {
    Free(pHandle);
    return nullptr;
  }
  auto* p = new (pHandle) Player();
  p->m_pLibrary = s;
  p->m_pMovie = pMovie;
  p->m_nUserValue = nUserValue;
  p->m_pRenderer = s->m_pRenderer;
  p->m_pSoundHandler = s->m_pSoundHandler;
  p->m_pKeyInput = s->m_pKeyInput;
  p->m_pPointerInput = s->m_pPointerInput;
  p->m_pState = new (pStateBlock) PlayerState(pMovie, s);
  FillScriptContext(s->m_pInterpreter, p->m_pState->script);
  if (pMovie->IsLoaded()) {
    // Marking the load as seen keeps PollLoad from preparing the movie and making a second root.
    p->m_pState->bLoadSeen = true;
    MakeRoot(p);
  }
  pMovie->AddRef();
  return p;
}

// The order matters: removal comes before the queue run so that unload handlers still find their
// objects, and disposal follows while the state exists. The handle and the movie's count are left
// to the caller. A second call finds a null state and does nothing.
void TearDownPlayer(Player* p) {
  PlayerState* pState = p->m_pState;
  if (!pState) return;
  InterpreterContext* pContext = p->m_pLibrary->m_pInterpreter;
  Player* pPrevious = pContext->MakeCurrent(p);
  if (pState->pRoot) pState->pRoot->Remove();
  pState->actions.Run();
  DisposeRemoved(*pState);
  ReleaseScriptContext(pState->script);
  // What a disposal queued is dropped with the queue.
  pState->~PlayerState();
  Free(pState);
  p->m_pState = nullptr;
  // The context must not go on pointing at a player whose state is gone, so null is put back if
  // this player was already current.
  pContext->MakeCurrent(pPrevious == p ? nullptr : pPrevious);
  pContext->CleanUpStack();
}

// These accessors read m_pState unchecked, so they must not be called after TearDownPlayer. The
// root is null until the movie has loaded.
Sprite* Player::GetRootObject() const { return m_pState->pRoot; }
const ScriptContext& Player::GetScriptContext() const { return m_pState->script; }
void Player::SetScriptContext(const ScriptContext& s) { CopyScriptContext(m_pState->script, s); }
void Player::SetFrameBase(float f) {
  // Filling the accumulator to the new base makes a frame due at the next check, if the base is
  // positive.
  m_pState->fFrameBase = f;
  m_pState->fFrameAccumulator = f;
}
float Player::GetFrameBase() const { return m_pState->fFrameBase; }
void Player::SetBoundsTracking(bool b) { m_pState->bBoundsTracking = b ? 1 : 0; }
bool Player::GetBoundsTracking() const { return m_pState->bBoundsTracking != 0; }
ActionPlayer& Player::GetActionQueue() const { return m_pState->actions; }
MovieData* Player::GetMovieData() const { return m_pMovie ? m_pMovie->GetMovieData() : nullptr; }

void Player::Advance() {
  PlayerState& s = *m_pState;
  InterpreterContext* pContext = m_pLibrary->m_pInterpreter;
  Player* pPrevious = pContext->MakeCurrent(this);
  // A long chain dropped earlier goes on ending, a slice a step.
  RunWaitingEnds(kEndsPerStep);
  // One budget covers the input handlers and all frames of this step together.
  s.nCommandBudget = kFrameCommandBudget;
  if (m_pKeyInput) DispatchKeys(this, pContext);
  if (m_pPointerInput) DispatchPointer(this, pContext);
  // Actions queued by input run even in a step where no frame is due.
  s.actions.Run();
  // A base that is not positive would never be paid off: run no frame.
  while (s.fFrameBase > 0.0f && s.fFrameBase <= s.fFrameAccumulator) {
    const float fLeft = s.fFrameAccumulator - s.fFrameBase;
    // A base too small to change the sum would never end the loop.
    if (!(fLeft < s.fFrameAccumulator)) {
      s.fFrameAccumulator = 0.0f;
      break;
    }
    s.fFrameAccumulator = fLeft;
    // Objects removed during one frame are disposed at the start of the next, after that frame's
    // actions have run.
    DisposeRemoved(s);
    ForEachLive(s, [](DisplayObject* o) { o->Advance(); });
    s.actions.Run();
    ++s.nFramesRun;
  }
  // Adding the rate after the loop lets the first step run a frame at once. With base 60 and rate
  // 30 the accumulator starts at 60, drops to 0 and ends at 30; the second step runs nothing and
  // ends at 60; the third runs a frame again.
  s.fFrameAccumulator += m_pMovie->GetFrameRate();
  pContext->MakeCurrent(pPrevious);
}

void Player::Render() {
  Sprite* pRoot = m_pState->pRoot;
  if (!pRoot || !m_pRenderer) return;
  pRoot->UpdateTransform();
  m_pRenderer->SetPlayer(this);
  m_pRenderer->SetMovie(m_pMovie);
  pRoot->Render(m_pRenderer);
}

void Player::Restart() {
  PlayerState& s = *m_pState;
  InterpreterContext* pContext = m_pLibrary->m_pInterpreter;
  Player* pPrevious = pContext->MakeCurrent(this);
  if (!s.pRoot) {
    pContext->MakeCurrent(pPrevious);
    return;
  }
  s.pRoot->Remove();
  s.actions.Run();
  DisposeRemoved(s);
  // Listeners are dropped before MakeRoot so that none from the old tree outlives it and those of
  // the new tree are kept.
  ClearListeners(s);
  pContext->MakeCurrent(pPrevious);
  MakeRoot(this);
  pContext->CleanUpStack();
}

bool Player::PollLoad() {
  MovieData* d = GetMovieData();
  if (!d) return false;
  const int n = PollStreamLoad(d);
  if (n == kStreamLoaded) {
    // Later polls also answer true, but the root is made only once.
    if (!m_pState->bLoadSeen) {
      m_pState->bLoadSeen = true;
      PrepareMovie(m_pMovie);
      MakeRoot(this);
    }
    return true;
  }
  if (n == kStreamFailed) FreeMovieData(m_pMovie);
  return false;
}

}  // namespace vexil
