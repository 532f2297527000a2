// Sorted chains of (key, value) nodes shared by the ordered list and the hash
// table: a chain starts at a dummy node; removal first sets the deletion mark
// (top bit of the node's next version), then whoever next swaps the
// predecessor unlinks the node and recycles it.
#pragma once
#include <cstdint>

#include "core/lockfree/LfList.h"
#include "core/lockfree/LfNodePool.h"

struct LfChainOptions {
  LfCompareCallback pfnCompare;
  LfHashCallback pfnHash;
  LfWaitOptions wait;
};

struct LfChain {
  LfNodePool* pPool;
  LfCompareCallback pfnCompare;
  bool bUnique;
};

// Inserts into the chain at uDummy. The node is already acquired and filled.
// Returns false when keys are unique and the key exists (the node is released).
bool LfChainInsert(const LfChain& c, uint32_t uDummy, uint32_t uNode);
// Removes the first item (bByKey false) or the first item whose key compares equal.
bool LfChainRemove(const LfChain& c, uint32_t uDummy, bool bByKey, uintptr_t uKey, uintptr_t* pValue);
bool LfChainIsEmpty(const LfChain& c, uint32_t uDummy);
// Walks the live items from the smallest key; not safe against concurrent removals.
int32_t LfChainVisit(const LfChain& c, uint32_t uDummy, void* pContext, LfQueueVisitCallback pfnVisit);

// Wakes one waiting remover after an insert.
void LfChainSignalItem(HANDLE hItems, std::atomic<int32_t>* pWaiting);
// The remove loop of both containers: one try, then (blocking form) spin and
// wait on the item semaphore like the queue's blocking pop.
template <class F>
int32_t LfChainRemoveWait(const LfWaitOptions* o, HANDLE hItems, std::atomic<int32_t>* pWaiting, F&& tryOnce) {
  if (tryOnce()) return LF_OK;
  if (!o || !(o->uFlags & LF_QUEUE_BLOCKING_POP) || !hItems) return LF_E_POP_FAILED;
  bool spin = LfMultiprocessor() && (o->uFlags & LF_QUEUE_SPIN_POP);
  uint32_t mask = 0;
  if (spin) {
    for (int i = 0; i < 1000; ++i) {
      mask = LfBackoff(mask);
      if (tryOnce()) return LF_OK;
    }
  }
  pWaiting->fetch_add(1, std::memory_order_seq_cst);
  int32_t r = LF_OK;
  while (!tryOnce()) {
    if (spin) mask = LfBackoff(mask);
    int32_t w = LfPoolWait(hItems, o->pfnPopWait, o->pPopWaitContext, o->nPopTimeout,
                           (o->uFlags & LF_QUEUE_ALERTABLE_POP) != 0, LF_E_POP_FAILED);
    if (w != 0) {
      r = w;
      break;
    }
  }
  pWaiting->fetch_sub(1, std::memory_order_seq_cst);
  return r;
}
