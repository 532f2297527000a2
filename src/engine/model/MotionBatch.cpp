/*
 * Samples animation clips into skeleton poses, split over four task queues. A frame runs Begin,
 * then AddModel for each slot, then Dispatch: AddModel records one request per clip of the slot's
 * active set, and Dispatch flattens a queue's lists into parallel clip and argument arrays for
 * that queue's task. The tasks keep raw pointers into arrays the batch owns and the next Dispatch
 * rewrites, so earlier tasks must have finished by then. Before Begin and after Dispatch the batch
 * is closed, and AddModel and Dispatch do nothing.
 */
#include "engine/model/MotionBatch.h"

#include <cmath>
#include <cstring>

#include "engine/model/ActorModel.h"
#include "engine/model/ActorSkeleton.h"
#include "engine/model/ActorTaskQueues.h"
#include "engine/motion/MotionSet.h"

namespace ORV {

namespace {
COrv7MotionBatch* g_pMotionBatch = nullptr;

uint64_t ClipTransferSize(const MotionClip* pClip) {
  // The 32-bit word at byte 8 of the clip is rounded up to a multiple of 16: 100 becomes 112.
  // Widening first keeps the addition from overflowing.
  uint32_t u = 0;
  std::memcpy(&u, reinterpret_cast<const uint8_t*>(pClip) + 8, 4);
  return (static_cast<uint64_t>(u) + 15u) & ~uint64_t{15};
}

float GuardTime(float t) {
  // Besides NaN this catches infinities and values so large that adding 1 is lost, such as
  // 16777216; they sample at frame 0.
  if (std::isnan(t) || t + 1.0f == t) return 0.0f;
  return t;
}
}  // namespace

void COrv7MotionTask::RunItem(int32_t nItem) {
  (void)nItem;
  // The work comes from m_current, not from the index, so Run must fill it before each call.
  const SMotionArgument* a = m_current.pArgument;
  if (!a || !a->pPose || !m_current.clip.pAddress) return;
  MotionClip::EvaluatePose(static_cast<const MotionClip*>(m_current.clip.pAddress), a->fTime, a->pPose,
                           static_cast<int32_t>(a->nNodeCount));
}

void COrv7MotionTask::Run() {
  for (int32_t i = 0; i < m_nItems; ++i) {
    m_current.clip = m_pClips[i];
    m_current.pArgument = m_ppArguments[i];
    RunItem(i);
  }
}

COrv7MotionBatch::COrv7MotionBatch() {
  // Sized once and never resized, so the list pointers AddModel returns stay valid for the batch's
  // lifetime.
  for (auto& lists : m_aLists) lists.resize(kListsPerQueue);
  m_pArgumentStorage = new SMotionArgument[static_cast<size_t>(kQueues) * kRequestsPerQueue]();
}

COrv7MotionBatch::~COrv7MotionBatch() { delete[] m_pArgumentStorage; }

COrv7MotionBatch* COrv7MotionBatch::GetInstance() {
  if (!g_pMotionBatch) g_pMotionBatch = new COrv7MotionBatch();
  return g_pMotionBatch;
}

void COrv7MotionBatch::Create() { GetInstance(); }

void COrv7MotionBatch::Destroy() {
  delete g_pMotionBatch;
  g_pMotionBatch = nullptr;
}

void COrv7MotionBatch::Begin() {
  m_bOpen = 1;
  m_uReserved = 0;
  for (int32_t& n : m_anLists) n = 0;
}

COrv7MotionBatch::RequestList* COrv7MotionBatch::AddModel(const COrv7ActorModel* pSlot, int32_t nQueue) {
  if (!m_bOpen || nQueue < 0 || nQueue >= kQueues || m_anLists[nQueue] >= kListsPerQueue) return nullptr;
  RequestList& list = m_aLists[nQueue][static_cast<size_t>(m_anLists[nQueue])];
  list.requests.clear();
  list.nQueue = nQueue;
  const COrv7ActorModelState* pState = pSlot ? pSlot->m_pState : nullptr;
  COrv7ActorSkeleton* pSkeleton = pState ? pState->m_pSkeleton : nullptr;
  MotionSet* pSet = pState ? pState->GetActiveSet() : nullptr;
  // Such a slot gets an empty list that is not counted; the next AddModel on this queue takes the
  // same one.
  if (!pSkeleton || !pSet) return &list;
  const uint32_t n = MotionSet::GetCount(pSet);
  list.requests.reserve(n);
  const uint32_t nNodes = pSkeleton->GetNodeCount();
  LocalTransform* pPose = nNodes ? pSkeleton->GetLocalTransform(0) : nullptr;
  for (uint32_t i = 0; i < n; ++i) {
    // Three clips carry 1, 0, 2; a lone clip carries 3.
    const uint32_t uFlags = (i == 0 ? 1u : 0u) | (i + 1 == n ? 2u : 0u);
    list.requests.push_back({uFlags, i, nNodes, pSlot, pPose, MotionSet::GetClip(pSet, i)});
  }
  ++m_anLists[nQueue];
  return &list;
}

void COrv7MotionBatch::Dispatch() {
  if (!m_bOpen) return;
  for (int32_t q = 0; q < kQueues; ++q) {
    int32_t nLists = 0;
    size_t nTotal = 0;
    for (; nLists < m_anLists[q]; ++nLists) {
      const size_t n = m_aLists[q][static_cast<size_t>(nLists)].requests.size();
      // Lists are taken whole: with 2000 requests so far, a list of 100 ends the queue's intake,
      // and later lists are left out too.
      if (nTotal + n > static_cast<size_t>(kRequestsPerQueue)) break;
      nTotal += n;
    }
    std::vector<SSizedAddress>& clips = m_aClips[q];
    std::vector<SMotionArgument*>& args = m_aArguments[q];
    clips.clear();
    args.clear();
    clips.reserve(nTotal);
    args.reserve(nTotal);
    // Each queue writes its own stretch of 2048 arguments, so tasks of different queues share
    // none.
    SMotionArgument* pStore = m_pArgumentStorage + static_cast<size_t>(q) * kRequestsPerQueue;
    for (int32_t l = 0; l < nLists; ++l) {
      for (const SMotionRequest& r : m_aLists[q][static_cast<size_t>(l)].requests) {
        clips.push_back({ClipTransferSize(r.pClip), r.pClip});
        const COrv7ActorModelState* pState = r.pSlot->m_pState;
        const float* pFrames = pState ? pState->GetActiveFrames() : nullptr;
        float t = 0.0f;
        if (pFrames && r.uClip < pState->GetActiveFrameCount()) t = pFrames[r.uClip];
        SMotionArgument* a = pStore + args.size();
        *a = {GuardTime(t), r.pPose, r.uFlags, r.nNodeCount};
        args.push_back(a);
      }
    }
    COrv7MotionTask& task = m_aTasks[q];
    task.m_nItems = static_cast<int32_t>(nTotal);
    // Taken after the last push_back, when the vectors can no longer move their data.
    task.m_pClips = clips.data();
    task.m_ppArguments = args.data();
    if (nTotal == 0) {
      SubmitEmptyActorTask(q, &task);
    } else {
      uint64_t nNodes = 0;
      // Nodes count once per clip: 50 nodes under 3 clips add 150.
      for (const SMotionArgument* a : args) nNodes += a->nNodeCount;
      SubmitActorTaskOfNodes(q, &task, nNodes);
    }
  }
  m_bOpen = 0;
}

}  // namespace ORV

namespace ORV {

void COrv7ActorModel::RegisterMotionTask(int32_t nQueue) {
  m_pMotionTaskEntry = COrv7MotionBatch::GetInstance()->AddModel(this, nQueue);
}

}  // namespace ORV
