#include "vexil/ActionPlayer.h"

#include <new>

#include "vexil/DisplayObject.h"
#include "vexil/Interpreter.h"
#include "vexil/Memory.h"
#include "vexil/MovieData.h"
#include "vexil/Object.h"
#include "vexil/Sprite.h"
#include "vexil/System.h"
#include "vexil/builtin/MovieClipLoader.h"

namespace vexil {

namespace {
class MovieAction : public ActionPlayer::Action {
public:
  MovieAction(const MovieData* pMovie, DisplayObject* pTarget, uint32_t nBlock, bool bEvenIfRemoved)
      : m_pMovie(pMovie), m_pTarget(pTarget), m_nBlock(nBlock), m_bEvenIfRemoved(bEvenIfRemoved) {
    // A movie unloaded from a sprite meanwhile keeps its data until the block has run.
    if (pMovie) HoldMovieData(pMovie);
  }
  ~MovieAction() override {
    if (m_pMovie) ReleaseMovieData(m_pMovie);
  }
  void Execute(InterpreterContext* pContext) override {
    if (m_pTarget->m_bRemoved && !m_bEvenIfRemoved) return;
    RunMovieBlock(pContext, m_pMovie, m_nBlock, m_pTarget);
  }

private:
  const MovieData* m_pMovie;
  DisplayObject* m_pTarget;
  uint32_t m_nBlock;
  bool m_bEvenIfRemoved;
};

class EventAction : public ActionPlayer::Action {
public:
  EventAction(Closure* pHandler, DisplayObject* pTarget, bool bEvenIfRemoved)
      : m_pHandler(pHandler), m_pTarget(pTarget), m_bEvenIfRemoved(bEvenIfRemoved) {
    Retain(pHandler);
  }
  ~EventAction() override { Release(m_pHandler); }
  void Execute(InterpreterContext* pContext) override {
    if (m_pTarget->m_bRemoved && !m_bEvenIfRemoved) return;
    CallEventHandler(pContext, m_pHandler);
  }

private:
  Closure* m_pHandler;
  DisplayObject* m_pTarget;
  bool m_bEvenIfRemoved;
};

class LoadAction : public ActionPlayer::Action {
public:
  LoadAction(Object* pListener, Sprite* pTarget, bool bInit) : m_pListener(pListener), m_pTarget(pTarget), m_bInit(bInit) {
    Retain(pListener);
  }
  ~LoadAction() override { Release(m_pListener); }
  void Execute(InterpreterContext* pContext) override {
    if (m_pTarget->m_bRemoved) return;
    if (m_bInit) as20::MovieClipLoader::NotifyLoadInit(pContext, m_pListener, m_pTarget);
    else as20::MovieClipLoader::NotifyLoadComplete(pContext, m_pListener, m_pTarget);
  }

private:
  Object* m_pListener;
  Sprite* m_pTarget;
  bool m_bInit;
};

template <class T, class... A>
T* NewAction(System* pLibrary, A&&... args) {
  void* p = Allocate(pLibrary->m_pMemory, sizeof(T));
  return p ? new (p) T(static_cast<A&&>(args)...) : nullptr;
}

void DeleteAction(ActionPlayer::Action* p) {
  p->~Action();
  Free(p);
}
}  // namespace

void RunMovieBlock(InterpreterContext* pContext, const MovieData* pMovie, uint32_t nBlock, DisplayObject* pTarget) {
  if (!pMovie || !pTarget || nBlock >= pMovie->nActions) return;
  DisplayObject* pScriptTarget = pTarget->GetType() == kDisplaySprite ? pTarget : pTarget->m_pParent;
  if (!pScriptTarget) return;
  const MovieData::BlockEntry& b = pMovie->pActions[nBlock];
  RunFrameActions(pContext, pMovie, b.pCode, b.nLength, pScriptTarget);
}

ActionPlayer::ActionPlayer(System* pLibrary)
    : m_pLibrary(pLibrary), m_runOnce(std::less<const void*>(), PoolAllocator<const void*>(pLibrary->m_pMemory)) {}

ActionPlayer::~ActionPlayer() { Discard(); }

bool ActionPlayer::Append(Action* p, bool bInit) {
  if (!p) return false;
  Action*& tail = bInit ? m_pInitTail : m_pNormalTail;
  tail->m_pNext = p;
  tail = p;
  return true;
}

bool ActionPlayer::EnqueueMovieAction(const MovieData* pMovie, uint32_t nBlock, DisplayObject* pTarget, bool bEvenIfRemoved) {
  if (!pTarget) return false;
  return Append(NewAction<MovieAction>(m_pLibrary, pMovie, pTarget, nBlock, bEvenIfRemoved), false);
}

bool ActionPlayer::EnqueueEventAction(Closure* pHandler, DisplayObject* pTarget, bool bEvenIfRemoved) {
  if (!pHandler || !pTarget) return false;
  return Append(NewAction<EventAction>(m_pLibrary, pHandler, pTarget, bEvenIfRemoved), false);
}

bool ActionPlayer::EnqueueLoadInit(Object* pListener, Sprite* pTarget) {
  if (!pListener || !pTarget) return false;
  return Append(NewAction<LoadAction>(m_pLibrary, pListener, pTarget, true), true);
}

bool ActionPlayer::EnqueueLoadComplete(Object* pListener, Sprite* pTarget) {
  if (!pListener || !pTarget) return false;
  return Append(NewAction<LoadAction>(m_pLibrary, pListener, pTarget, false), false);
}

void ActionPlayer::RunOnce(DisplayObject* pTarget, const MovieData* pMovie, uint32_t nBlock, const void* pKey) {
  try {
    if (!m_runOnce.insert(pKey).second) return;
  } catch (const std::bad_alloc&) {
    return;
  }
  RunMovieBlock(m_pLibrary->m_pInterpreter, pMovie, nBlock, pTarget);
}

void ActionPlayer::RunMovieActionNow(DisplayObject* pTarget, const MovieData* pMovie, uint32_t nBlock) {
  RunMovieBlock(m_pLibrary->m_pInterpreter, pMovie, nBlock, pTarget);
}

void ActionPlayer::CallHandlerNow(Closure* pHandler) { CallEventHandler(m_pLibrary->m_pInterpreter, pHandler); }

void ActionPlayer::Run() {
  // A nested call (a script advancing its own player) leaves the work to the running loop.
  if (m_bRunning) return;
  m_bRunning = true;
  if (m_init.m_pNext) {
    m_pNormalTail->m_pNext = m_init.m_pNext;
    m_pNormalTail = m_pInitTail;
    m_init.m_pNext = nullptr;
    m_pInitTail = &m_init;
  }
  InterpreterContext* pContext = m_pLibrary->m_pInterpreter;
  for (Action* p = m_normal.m_pNext; p;) {
    p->Execute(pContext);
    // Read after Execute: what it appended runs in this call.
    Action* pNext = p->m_pNext;
    if (m_pNormalTail == p) m_pNormalTail = &m_normal;
    m_normal.m_pNext = pNext;
    DeleteAction(p);
    p = pNext;
  }
  m_normal.m_pNext = nullptr;
  m_pNormalTail = &m_normal;
  m_bRunning = false;
}

void ActionPlayer::Discard() {
  for (Action* pHead : {&m_normal, &m_init}) {
    for (Action* p = pHead->m_pNext; p;) {
      Action* pNext = p->m_pNext;
      DeleteAction(p);
      p = pNext;
    }
    pHead->m_pNext = nullptr;
  }
  m_pNormalTail = &m_normal;
  m_pInitTail = &m_init;
}

}  // namespace vexil
