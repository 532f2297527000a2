/*
 * Collects the skeletons to update in a frame and hands their matrix passes to the task queues.
 * Begin resets the counts, AddActor or AddSkeleton fills the entries, and Dispatch builds an item
 * list for each pass kind and queue that has work. The kinds go out in enum order because later
 * ones read earlier results: model-space and world read the local matrices, skinning reads the
 * world ones. Tasks point into the batch's own arrays, so the next Begin or Dispatch must wait
 * until the submitted tasks have run.
 */
#include "engine/model/ModelMatrixBatch.h"

#include "core/math/Matrix.h"
#include "engine/model/Actor.h"
#include "engine/model/ActorModel.h"
#include "engine/model/ActorSkeleton.h"
#include "engine/model/ActorTaskQueues.h"

namespace ORV {

namespace {
COrv7ModelMatrixBatch* g_pMatrixBatch = nullptr;

// Two bytes a node, rounded up to a multiple of 16: 8 nodes give 16, 9 nodes give 32.
uint64_t ParentTableSize(uint32_t n) { return (static_cast<uint64_t>(n) * 2u + 15u) & ~uint64_t{15}; }
}  // namespace

void COrv7ModelMatrixTask::RunItem(int32_t) {}

// The item is copied to m_current first, since the derived RunItem overrides read it from there
// and ignore the index.
void COrv7ModelMatrixTask::Run() {
  for (int32_t i = 0; i < m_nItems; ++i) {
    m_current = m_pItems[i];
    RunItem(i);
  }
}

void COrv7ModelUpdateLocalMatrixTask::RunItem(int32_t) {
  // Entries with no skeleton or no nodes are batched too, so the test belongs here.
  if (m_current.pSkeleton && m_current.pRecord->nNodeCount) m_current.pSkeleton->LocalPass();
}

void COrv7ModelUpdateWorldMatrixTask::RunItem(int32_t) {
  if (!m_current.pSkeleton || !m_current.pRecord->nNodeCount) return;
  // The root alone selects the pass, which lets the model-space and world groups share this task
  // class.
  if (m_current.pRoot) m_current.pSkeleton->WorldPass(*m_current.pRoot);
  else m_current.pSkeleton->ModelSpacePass();
}

void COrv7ModelUpdateRenderMatrixTask::RunItem(int32_t) {
  if (m_current.pSkeleton && m_current.pRecord->nNodeCount) m_current.pSkeleton->SkinningPass();
}

COrv7ModelMatrixBatch::COrv7ModelMatrixBatch() = default;

// Built on first use; Create only makes that happen early. Destroy clears the pointer, so a later
// call starts with a new batch.
COrv7ModelMatrixBatch* COrv7ModelMatrixBatch::GetInstance() {
  if (!g_pMatrixBatch) g_pMatrixBatch = new COrv7ModelMatrixBatch();
  return g_pMatrixBatch;
}

void COrv7ModelMatrixBatch::Create() { GetInstance(); }

void COrv7ModelMatrixBatch::Destroy() {
  delete g_pMatrixBatch;
  g_pMatrixBatch = nullptr;
}

// Old entries stay in the arrays; the counts alone decide which are valid.
void COrv7ModelMatrixBatch::Begin() {
  m_nEntries = 0;
  m_nSkinned = 0;
  for (int32_t q = 0; q < kQueues; ++q) m_anQueueEntries[q] = m_anQueueSkinned[q] = 0;
}

// Returns 0 and adds nothing when the batch is full or the queue is out of range. A null skeleton
// still takes an entry, with a node count of 0.
int32_t COrv7ModelMatrixBatch::AddSkeleton(COrv7Actor* pActor, COrv7ActorSkeleton* pSkeleton, int32_t nQueue) {
  if (m_nEntries >= kMaxEntries || nQueue < 0 || nQueue >= kQueues) return 0;
  Entry& e = m_aEntries[m_nEntries];
  SNodeCountRecord& r = m_aRecords[m_nEntries];
  const uint32_t n = pSkeleton ? pSkeleton->GetNodeCount() : 0u;
  r = {n, 7u, {0u, 0u}};
  // The node getters are asked for node 0, so they are called only when there is one.
  const bool bNodes = n != 0;
  e.pActor = pActor;
  e.pActorMatrix = pActor ? &pActor->m_mtxWorld : nullptr;
  e.pSkeleton = pSkeleton;
  e.pLocalTransforms = bNodes ? pSkeleton->GetLocalTransform(0) : nullptr;
  e.pLocal = bNodes ? pSkeleton->GetLocalMatrix(0) : nullptr;
  e.pModelSpace = bNodes ? pSkeleton->GetModelSpaceMatrix(0) : nullptr;
  e.pWorld = bNodes ? pSkeleton->GetNodeWorldMatrix(0) : nullptr;
  e.pSkinning = bNodes ? pSkeleton->GetSkinningMatrix(0) : nullptr;
  e.pParents = pSkeleton ? pSkeleton->GetParentTable() : nullptr;
  e.pInverseBind = bNodes ? pSkeleton->GetInverseBindMatrix(0) : nullptr;
  e.nQueue = nQueue;
  e.pRecord = &r;
  // Only these skeletons get the skinning pass. The stored pointer stays good because the entries
  // are a fixed array, and the list cannot overflow because an entry joins it at most once.
  if (pSkeleton && pSkeleton->IsBindPose()) {
    r.uPassMask = 15u;
    m_apSkinned[m_nSkinned++] = &e;
    ++m_anQueueSkinned[nQueue];
  }
  ++m_anQueueEntries[nQueue];
  ++m_nEntries;
  return 1;
}

// Returns 0 only for a null actor; 1 does not tell whether entries were added.
int32_t COrv7ModelMatrixBatch::AddActor(COrv7Actor* pActor, int32_t nQueue) {
  if (!pActor) return 0;
  const COrv7ActorSkeleton* pLast = nullptr;
  if (pActor->m_nKind == 1) {
    for (int32_t s = 0; s < COrv7Actor::kSlotCount; ++s) {
      if (!pActor->GetSlot(s) || (pActor->m_auSlotFlags[s] & 0x300u) == 0) continue;
      COrv7ActorSkeleton* k = pActor->GetSlotSkeleton(s);
      // Compares with the last skeleton taken only: slots holding A, A, B add two entries, A, B, A
      // add three.
      if (k == pLast) continue;
      pLast = k;
      AddSkeleton(pActor, k, nQueue);
    }
    return 1;
  }
  // Actors of other kinds use a run of slots from m_nBaseSlot, with no flag test.
  for (int32_t i = 0; i < pActor->m_nLevelCount; ++i) {
    const int32_t s = pActor->m_nBaseSlot + i;
    if (!pActor->GetSlot(s)) continue;
    COrv7ActorSkeleton* k = pActor->GetSlotSkeleton(s);
    if (!k || k == pLast) continue;
    pLast = k;
    AddSkeleton(pActor, k, nQueue);
  }
  return 1;
}

COrv7ModelMatrixTask& COrv7ModelMatrixBatch::Task(int32_t nGroup, int32_t q) {
  switch (nGroup) {
    case kLocal: return m_aLocal[q];
    case kModelSpace: return m_aModelSpace[q];
    case kWorld: return m_aWorld[q];
    default: return m_aSkinning[q];
  }
}

void COrv7ModelMatrixBatch::DispatchGroup(int32_t nGroup) {
  for (int32_t q = 0; q < kQueues; ++q) {
    // A queue without work for this kind gets no task.
    const int32_t nCount = nGroup == kSkinning ? m_anQueueSkinned[q] : m_anQueueEntries[q];
    if (nCount == 0) continue;
    std::vector<SMatrixItem>& items = m_aItems[nGroup][q];
    items.clear();
    items.reserve(static_cast<size_t>(nCount));
    const int32_t nWalk = nGroup == kSkinning ? m_nSkinned : m_nEntries;
    uint64_t nNodes = 0;
    for (int32_t i = 0; i < nWalk; ++i) {
      const Entry& e = nGroup == kSkinning ? *m_apSkinned[i] : m_aEntries[i];
      if (e.nQueue != q) continue;
      const uint64_t nMatrices = static_cast<uint64_t>(e.pRecord->nNodeCount) * 64u;
      SMatrixItem it = {};
      it.pRecord = e.pRecord;
      it.pSkeleton = e.pSkeleton;
      switch (nGroup) {
        case kLocal:
          it.pRoot = e.pActorMatrix;
          // A local transform takes 32 bytes and a matrix 64, so 10 nodes mean 320 bytes in and
          // 640 out.
          it.aInputs[0] = {static_cast<uint64_t>(e.pRecord->nNodeCount) * 32u, e.pLocalTransforms};
          it.output = {nMatrices, e.pLocal};
          break;
        case kModelSpace:
        case kWorld:
          // The null root is what makes the shared task class run the model-space pass.
          it.pRoot = nGroup == kWorld ? e.pActorMatrix : nullptr;
          it.aInputs[0] = {ParentTableSize(e.pRecord->nNodeCount), e.pParents};
          it.aInputs[1] = {nMatrices, e.pLocal};
          it.output = {nMatrices, nGroup == kWorld ? e.pWorld : e.pModelSpace};
          break;
        default:
          it.aInputs[0] = {nMatrices, e.pWorld};
          it.aInputs[1] = {nMatrices, e.pInverseBind};
          it.output = {nMatrices, e.pSkinning};
          break;
      }
      items.push_back(it);
      nNodes += e.pRecord->nNodeCount;
    }
    COrv7ModelMatrixTask& task = Task(nGroup, q);
    task.m_nItems = static_cast<int32_t>(items.size());
    // Taken after the last push_back, as growth could move the items. The vector is a member, so
    // the address outlives this call.
    task.m_pItems = items.data();
    SubmitActorTaskOfNodes(q, &task, nNodes);
  }
}

void COrv7ModelMatrixBatch::Dispatch() {
  if (m_nEntries == 0) return;
  for (int32_t g = 0; g < kGroups; ++g) DispatchGroup(g);
}

// Relies on kSkinning being the last kind before kGroups; a kind added after it would be left out
// here too.
void COrv7ModelMatrixBatch::DispatchWithoutSkinning() {
  if (m_nEntries == 0) return;
  for (int32_t g = 0; g < kSkinning; ++g) DispatchGroup(g);
}

}  // namespace ORV
