/*
 * Runs one frame of actor posing in the order BeginFrame, Register, Dispatch, Wait. Register gives
 * an actor a queue and may add its motion tasks at once. Dispatch renews collision shapes, root
 * matrices and motion, sends off the motion batch and then the matrix batch, and puts a fence on
 * each queue; Wait blocks on those fences. The single manager and both batches are made and
 * destroyed together.
 */
#include "engine/model/ActorManager.h"

#include "engine/model/Actor.h"
#include "engine/model/ActorModel.h"
#include "engine/model/ActorSkeleton.h"
#include "engine/model/ActorTaskQueues.h"
#include "engine/model/ModelMatrixBatch.h"
#include "engine/model/MotionBatch.h"
#include "physics/collision/CollisionWorld.h"

namespace ORV {

namespace {
COrv7ActorManager* g_pActorManager = nullptr;

constexpr uint32_t kNoMotionTasks = 0x100;
constexpr uint32_t kSaveWorld = 0x80;
constexpr uint32_t kFrameFlag = 0x8;

void SetCollisionState(uint8_t a, uint8_t b) {
  COrv7CollisionWorld* w = COrv7CollisionWorld::GetInstance();
  w->m_abActorState[0] = a;
  w->m_abActorState[1] = b;
}
}  // namespace

COrv7ActorManager::COrv7ActorManager() {
  for (Entry& e : m_aEntries) e = {nullptr, kAll, 0};
}

COrv7ActorManager* COrv7ActorManager::GetOrCreate() {
  if (!g_pActorManager) {
    g_pActorManager = new COrv7ActorManager();
    COrv7MotionBatch::Create();
    COrv7ModelMatrixBatch::Create();
  }
  return g_pActorManager;
}

COrv7ActorManager& COrv7ActorManager::GetInstance() { return *GetOrCreate(); }

void COrv7ActorManager::Create() { GetOrCreate(); }

void COrv7ActorManager::Destroy() {
  if (g_pActorManager) {
    // Fences still queued are waited for before they go.
    for (CTaskFenceOnXenon& f : g_pActorManager->m_aFences) f.Wait();
  }
  // The batches go after the waits above, since queued work may still use them.
  COrv7MotionBatch::Destroy();
  COrv7ModelMatrixBatch::Destroy();
  delete g_pActorManager;
  g_pActorManager = nullptr;
}

void COrv7ActorManager::BeginFrame() {
  COrv7MotionBatch::GetInstance()->Begin();
  COrv7ModelMatrixBatch::GetInstance()->Begin();
  m_bAccepting = 1;
  m_nEntries = 0;
  m_nNextTask = 0;
  for (int32_t& n : m_anLoad) n = 0;
}

// Compares just two neighbouring queues, the cursor's and the one after it, and a tie goes to the
// second. With all loads 0 and the cursor at 0, a 30-node actor goes to queue 1; the next actor
// compares queue 1 (30) with queue 2 (0) and goes to queue 2. An actor without a skeleton moves
// the cursor but adds no load.
int32_t COrv7ActorManager::ChooseTask(const COrv7Actor& actor) {
  const int32_t i = m_nNextTask;
  m_nNextTask = (m_nNextTask + 1) & 3;
  const int32_t j = m_nNextTask;
  const int32_t nTask = m_anLoad[i] < m_anLoad[j] ? i : j;
  if (const COrv7ActorModel* p = actor.GetActiveModel())
    if (p->m_pState && p->m_pState->m_pSkeleton) m_anLoad[nTask] += p->m_pState->m_pSkeleton->GetNodeCount();
  return nTask;
}

int32_t COrv7ActorManager::Register(COrv7Actor* pActor, int32_t nFlags) {
  if (!m_bAccepting || !pActor || m_nEntries >= kMaxEntries) {
    // A full frame still charges the actor's nodes to a task.
    if (m_bAccepting && pActor) ChooseTask(*pActor);
    return 0;
  }
  const int32_t nTask = ChooseTask(*pActor);
  // An actor whose mesh sets aren't ready gets these flags in place of the caller's, so it has no
  // motion or matrix work this frame.
  if ((pActor->m_uFlags & COrv7Actor::kMeshSetReady) == 0) nFlags = kWithoutMeshSets;
  m_aEntries[m_nEntries++] = {pActor, nFlags, nTask};
  if ((nFlags & kMotionTasks) != 0 && (pActor->m_uFlags & kNoMotionTasks) == 0) {
    // Here one motion task is enough: the first main slot that is both drawn and filled registers,
    // then the loop stops.
    if ((pActor->m_uFlags & COrv7Actor::kTranslateByJob) != 0) {
      for (int32_t s = 0; s < COrv7Actor::kMainSlots; ++s) {
        if (!pActor->IsSlotDrawn(s) || !pActor->GetSlot(s)) continue;
        pActor->GetSlot(s)->RegisterMotionTask(nTask);
        break;
      }
    } else {
      for (int32_t s = 0; s < COrv7Actor::kSlotCount; ++s)
        if (COrv7ActorModel* p = pActor->GetSlot(s); p && (pActor->m_auSlotFlags[s] & 0x300u) != 0)
          p->RegisterMotionTask(nTask);
    }
  }
  return 1;
}

void COrv7ActorManager::Dispatch(float fFrameTime) {
  if (m_nEntries == 0) {
    // An empty frame still submits its fences, so Wait works the same way after it.
    for (int32_t q = 0; q < kQueues; ++q) SubmitActorFence(q, &m_aFences[q]);
    m_bAccepting = 0;
    return;
  }
  SetCollisionState(0, 1);
  // Shapes are released for every entry, even those without kCollision, and before the loop that
  // registers new ones.
  for (int32_t i = 0; i < m_nEntries; ++i) m_aEntries[i].pActor->ReleaseCollisionShapes();
  SetCollisionState(1, 0);
  for (int32_t i = 0; i < m_nEntries; ++i) {
    if ((m_aEntries[i].nFlags & kCollision) == 0) continue;
    COrv7Actor* a = m_aEntries[i].pActor;
    a->RegisterCollisionShapes(-1);
    a->SetCollisionOwner(a->m_pOwner);
  }
  SetCollisionState(1, 0);
  for (int32_t i = 0; i < m_nEntries; ++i) {
    const Entry& e = m_aEntries[i];
    COrv7Actor* a = e.pActor;
    if ((e.nFlags & kRootMatrix) != 0) a->UpdateRootMatrix(nullptr);
    if ((e.nFlags & kMotion) != 0) {
      if ((e.nFlags & kAdvance) != 0) a->AdvanceMotion(fFrameTime, -1, 1);
      if ((a->m_uFlags & kSaveWorld) != 0 && a->m_nChosenSlot < COrv7Actor::kMainSlots)
        if (COrv7ActorSkeleton* k = a->GetSlotSkeleton(a->m_nChosenSlot)) k->SaveWorldMatrices();
    }
  }
  COrv7MotionBatch* pMotion = COrv7MotionBatch::GetInstance();
  pMotion->Dispatch();
  pMotion->Touch();
  COrv7ModelMatrixBatch* pMatrices = COrv7ModelMatrixBatch::GetInstance();
  for (int32_t i = 0; i < m_nEntries; ++i)
    if ((m_aEntries[i].nFlags & kMatrixTasks) != 0) pMatrices->AddActor(m_aEntries[i].pActor, m_aEntries[i].nTask);
  pMatrices->Dispatch();
  // The fences come after both batches so that they cover the motion work and the matrix work.
  for (int32_t q = 0; q < kQueues; ++q) SubmitActorFence(q, &m_aFences[q]);
  for (int32_t i = 0; i < m_nEntries; ++i) m_aEntries[i].pActor->m_uFlags &= ~kFrameFlag;
  m_bAccepting = 0;
  SetCollisionState(1, 1);
}

void COrv7ActorManager::Wait() {
  for (CTaskFenceOnXenon& f : m_aFences) f.Wait();
  if (const auto pfn = GetActorDebrisHooks().pfnPostUpdate) pfn();
}

}  // namespace ORV
