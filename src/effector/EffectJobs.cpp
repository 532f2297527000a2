/*
 * Packs a frame's drawable generators into batches and runs their constant builders as jobs.
 * BeginFrame empties the batches and points each job at its own batch, the random source and the
 * current view; AddGenerator then fills the batches in order and pushes each one as it fills, and
 * Flush pushes the remainder. A pushed job reads its batch in place, so it must have finished
 * before BeginFrame runs again.
 */
#include "effector/EffectJobs.h"

#include "effector/EffectFiles.h"
#include "effector/EffectGenerator.h"
#include "effector/EffectNode.h"
#include "effector/EffectRandom.h"

namespace Effector {

namespace {

CJobRequester::PushFn g_pfnPush = nullptr;

int32_t PushToJobManager(CX360Job* pJob) { return JobManager::GetInstance()->GetJobQueue().Push(pJob); }

}  // namespace

void CJobRequester::SetPushFunction(PushFn pfn) { g_pfnPush = pfn; }

void COrv7EffectConstructConstantJob::SetInputs(const SConstructBatch* pBatch, const void* pRandom, const void* pView) {
  m_aInputs[0] = {CJobRequester::kBatchBytes, pBatch};
  m_aInputs[1] = {CJobRequester::kRandomBytes, pRandom};
  m_aInputs[2] = {CJobRequester::kViewBytes, pView};
}

void COrv7EffectConstructConstantJob::Run() {
  const auto* pBatch = static_cast<const SConstructBatch*>(m_aInputs[0].pAddress);
  if (!pBatch) return;
  const int32_t n = pBatch->nCount < SConstructBatch::kFilled ? pBatch->nCount : SConstructBatch::kFilled;
  for (int32_t i = 0; i < n; ++i) {
    const SConstructEntry& e = pBatch->aEntries[i];
    if (!e.pGenerator || !e.pDefinition) continue;
    e.pGenerator->Bind(e.pDefinition, e.pNode);
    // The definition's kind byte selects the builder; a generator whose kind has none is still
    // bound but builds nothing.
    const SGeneratorKind* k = FindGeneratorKind(e.pDefinition[gendef::kKind]);
    if (k && k->pfnBuild) k->pfnBuild(e.pGenerator, e.pParticles, e.pDrawRecord, e.pVertices);
  }
}

CJobRequester::CJobRequester() {
  for (SConstructBatch& b : m_aBatches) b.nCount = 0;
}

void CJobRequester::BeginFrame() {
  m_nCurrent = 0;
  // The jobs read the view that is current now: the worker's snapshot of the main camera set.
  const SNodeView* pView = &GetCurrentNodeView();
  for (int32_t i = 0; i < kJobs; ++i) {
    m_aBatches[i].nCount = 0;
    m_aJobs[i].SetInputs(&m_aBatches[i], &EffectRandom::Get(), pView);
  }
}

void CJobRequester::AddGenerator(CGenerator* g) {
  if (!g || m_nCurrent >= kJobs) return;
  while (m_aBatches[m_nCurrent].nCount >= SConstructBatch::kFilled)
    if (++m_nCurrent >= kJobs) return;
  SConstructBatch& b = m_aBatches[m_nCurrent];
  SConstructEntry& e = b.aEntries[b.nCount];
  e.nVertexBytes = g->GetVertexBytes();
  e.nDrawRecordSize = g->GetDrawRecordSize();
  e.nAllocatedSize = g->GetAllocatedCount();
  e.pGenerator = g;
  e.pDefinition = g->m_pEntry;
  e.pNode = g->m_pNode;
  e.pDrawRecord = g->m_pDrawRecord;
  e.pParticles = e.nAllocatedSize > 0 ? g->GetHeapData() : nullptr;
  e.pVertices = e.nVertexBytes > 0 ? g->m_pVertexData : nullptr;
  // The fifteenth entry pushes the batch at once: with 32 generators, batches 0 and 1 go from here
  // and the last two generators wait in batch 2 for Flush.
  if (++b.nCount == SConstructBatch::kFilled) {
    Push(m_nCurrent);
    ++m_nCurrent;
  }
}

void CJobRequester::Flush() {
  // The index is not advanced here, so this belongs once a frame, after the last AddGenerator; a
  // second call would push the same batch again.
  if (m_nCurrent < kJobs && m_aBatches[m_nCurrent].nCount > 0) Push(m_nCurrent);
}

// A job the full queue refuses runs here at once, so no draw reads constants it never built.
void CJobRequester::Push(int32_t i) {
  CX360Job* pJob = &m_aJobs[i];
  const int32_t r = (g_pfnPush ? g_pfnPush : &PushToJobManager)(pJob);
  if (r < 0) pJob->Run();
}

}  // namespace Effector
