#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

#include "vexil/RefCountingBase.h"

namespace vexil {

namespace {
// Ends waiting their turn: an object whose weak count is 0 is to be freed, any other (its strong
// count 0, the strong side's weak hold still on it) to be cleared. An object waits at most once:
// its clear comes before the end of its weak count.
struct EndList {
  std::vector<RefCountingBase*> waiting;
  bool bRunning = false;
  InterpreterContext* pDiscard = nullptr;  // see DiscardEnds
  uint64_t nRun = 0;
};
thread_local EndList t_ends;
// Ends run by one outermost release; what is left waits for the next one, or for the next
// player step (RunWaitingEnds), so that dropping a chain of a million objects spreads over a few
// frames instead of holding one.
constexpr size_t kEndsPerSlice = kEndsPerStep;

void RunEnd(RefCountingBase* p) {
  ++t_ends.nRun;
  if (p->m_nWeak == 0) {
    p->Free();
    return;
  }
  p->ClearReferences();
  if (p->m_nWeak-- == 1) p->Free();
}

// Runs waiting ends, at most nMax of them.
void Drain(EndList& e, size_t nMax) {
  e.bRunning = true;
  for (size_t n = 0; n < nMax && !e.waiting.empty(); ++n) {
    RefCountingBase* q = e.waiting.back();
    e.waiting.pop_back();
    RunEnd(q);
  }
  e.bRunning = false;
  // A long chain leaves a large list behind: its memory goes back.
  if (e.waiting.empty() && e.waiting.capacity() > 4096) std::vector<RefCountingBase*>().swap(e.waiting);
}

void RunOrQueue(RefCountingBase* p) {
  EndList& e = t_ends;
  if (e.pDiscard && p->OwningContext() == e.pDiscard) return;
  if (e.bRunning) {
    try {
      e.waiting.push_back(p);
      return;
    } catch (const std::bad_alloc&) {
      // No room on the list: this end runs nested, as it would without one.
      RunEnd(p);
      return;
    }
  }
  e.bRunning = true;
  RunEnd(p);
  Drain(e, kEndsPerSlice);
}
}  // namespace

void EndStrong(RefCountingBase* p) { RunOrQueue(p); }
void EndWeak(RefCountingBase* p) { RunOrQueue(p); }

size_t RunWaitingEnds(size_t nMax) {
  EndList& e = t_ends;
  if (!e.bRunning) Drain(e, nMax);
  return e.waiting.size();
}
void RunAllWaitingEnds() { RunWaitingEnds(SIZE_MAX); }
uint64_t EndsRunOnThread() { return t_ends.nRun; }

DiscardEnds::DiscardEnds(InterpreterContext* pContext) : m_pPrevious(t_ends.pDiscard) {
  EndList& e = t_ends;
  e.pDiscard = pContext;
  if (!pContext) return;
  std::erase_if(e.waiting, [pContext](RefCountingBase* p) { return p->OwningContext() == pContext; });
}
DiscardEnds::~DiscardEnds() { t_ends.pDiscard = m_pPrevious; }

EndBatch::EndBatch() : m_bOwner(!t_ends.bRunning) { t_ends.bRunning = true; }
EndBatch::~EndBatch() {
  if (m_bOwner) Drain(t_ends, kEndsPerStep);
}

}  // namespace vexil
