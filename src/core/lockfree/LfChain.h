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
// Acquires a node from the pool (waiting as the options say), fills it and
// inserts it: LF_OK, the acquire's failure, or LF_E_PUSH_FAILED for a duplicate.
int32_t LfChainAdd(const LfChain& c, const LfWaitOptions* pWait, uint32_t uDummy, uintptr_t uKey, void* pValue);
// Removes the first item (bByKey false) or the first item whose key compares equal.
bool LfChainRemove(const LfChain& c, uint32_t uDummy, bool bByKey, uintptr_t uKey, uintptr_t* pValue);
bool LfChainIsEmpty(const LfChain& c, uint32_t uDummy);
// Walks the live items from the smallest key; not safe against concurrent removals.
int32_t LfChainVisit(const LfChain& c, uint32_t uDummy, void* pContext, LfQueueVisitCallback pfnVisit);
