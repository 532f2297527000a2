/*
 * Runs a fixed pool of observer and node pairs through one logic update and a staged render frame.
 * On the logic side, UpdateInstances advances the instances, places their nodes on task threads or
 * inline, updates generators and collects the dead. On the render side, BeginFrame starts
 * visibility batches, SortStep waits for them, fills and sorts the ordering table and starts node
 * batches, and SubmitStep prepares data and queues draws in table order. Both sides share m_view
 * and the node batches, so batches already started must be waited for before either is reused.
 */
#include "effector/Worker.h"

#include <new>

#include "core/FrameParity.h"
#include "core/JobManager.h"
#include "effector/cloud/CloudManager.h"
#include "effector/ColourRamps.h"
#include "effector/DecalSystem.h"
#include "effector/TrailSegments.h"
#include "effector/EffectHeaps.h"
#include "effector/EffectJobs.h"
#include "effector/EffectLibrary.h"
#include "effector/EffectNode.h"
#include "effector/EffectObserver.h"
#include "effector/ParameterPool.h"
#include "effector/SandSystem.h"
#include "effector/ScreenEffects.h"
#include "engine/vgpu/LayeredDrawCallBack.h"
#include "engine/vgpu/ShaderTable.h"
#include "render/CameraSet.h"

namespace Effector {

namespace {

// Both sources live at file scope, outside any worker, so they can be installed before one exists
// and outlast it.
STranslucentSource g_source;
float (*g_pfnDistanceScale)() = nullptr;

template <class F>
void ForEachTranslucent(F&& f) {
  if (!g_source.pfnCount || !g_source.pfnItem) return;
  const int32_t n = g_source.pfnCount();
  for (int32_t i = 0; i < n; ++i)
    if (CSortPoint* p = g_source.pfnItem(i)) f(*p);
}

// Reduces any nonzero counter value to 1. The relaxed load orders no other memory; only the value
// itself is used.
uint32_t FrameParity() { return g_nFrameParity.load(std::memory_order_relaxed) != 0 ? 1u : 0u; }

TaskThreadSet& TaskThreads() { return JobManager::GetInstance()->GetTaskThreads(); }

void ApplyPreset29(void*) { VirtualGPU::ApplyStatePreset(29); }

}  // namespace

CNullWorker& CNullWorker::Get() {
  static CNullWorker s_worker;
  return s_worker;
}

// A null array or a count of zero or less gives m_nObservers 0, so every walk over the pool then
// does nothing.
CWorker::CWorker(void* pObservers, void* pNodes, int32_t nCount)
    : m_pObservers(static_cast<CObserver*>(pObservers)),
      m_pNodes(static_cast<CNode*>(pNodes)),
      m_nObservers(pObservers && pNodes && nCount > 0 ? nCount : 0) {
  m_callbacks.Fill();
  CCallBackTable::SetInstance(&m_callbacks);
  m_stateItem.SetValues(m_fStateDepth);
  // The node is constructed first because the observer's constructor takes its pointer. Both go
  // into the caller's raw memory, so the destructor must end them by explicit calls.
  for (int32_t i = 0; i < m_nObservers; ++i) new (&m_pObservers[i]) CObserver(new (&m_pNodes[i]) CNode());
  for (uint8_t& b : m_abGroupEnabled) b = 1;
  m_pathTexture.Create();
  PathTexture::SetInstance(&m_pathTexture);
  ColourRamps::Get().Create();
}

CWorker::~CWorker() {
  // The global pointers are cleared only while they still point at this worker's members, so a
  // table or texture installed later by someone else stays in place.
  if (CCallBackTable::GetInstance() == &m_callbacks) CCallBackTable::SetInstance(nullptr);
  if (PathTexture::GetInstance() == &m_pathTexture) PathTexture::SetInstance(nullptr);
  ColourRamps::Get().Destroy();
  for (int32_t i = 0; i < m_nObservers; ++i) {
    m_pObservers[i].~CObserver();
    m_pNodes[i].~CNode();
  }
}

CObserver& CWorker::GetObserver(int32_t i) { return m_pObservers[i]; }
CNode& CWorker::GetNode(int32_t i) { return m_pNodes[i]; }

CWorker* CWorker::Get() { return CLibrary::GetWorker(); }
void CWorker::SetTranslucentSource(const STranslucentSource& source) { g_source = source; }
void CWorker::SetDistanceScaleSource(float (*pfn)()) { g_pfnDistanceScale = pfn; }

COrderingTable& CWorker::GetOrderingTable() { return *CLibrary::GetOrderingTable(); }

// Without a counter the whole pool size is returned, which makes ForInUse look at every slot.
int32_t CWorker::GetInUseCount() const {
  const CCounter* p = CCounter::GetInstance();
  return p ? p->GetCurrent(kCounterInstances) : m_nObservers;
}

template <class F>
void CWorker::ForInUse(F&& f) {
  // The count is read once, so a callback that frees instances cannot shorten the walk. With three
  // in use at slots 0, 5 and 9, the loop ends after slot 9. The counter must not be lower than the
  // real number in use, or the last instances would go unvisited.
  const int32_t nInUse = GetInUseCount();
  int32_t nSeen = 0;
  for (int32_t i = 0; i < m_nObservers && nSeen < nInUse; ++i) {
    CObserver& o = m_pObservers[i];
    if (!o.IsInUse()) continue;
    ++nSeen;
    f(o);
  }
}

// --- requests ---

bool CWorker::StartEffect(const EffectRequest& request) {
  for (int32_t i = 0; i < m_nObservers; ++i) {
    CObserver& o = m_pObservers[i];
    if (o.IsInUse()) continue;
    // Start works on a local copy, so the caller's request stays unchanged.
    EffectRequest r = request;
    // The first free slot decides the result; when its Start fails, no other slot is tried.
    return o.Start(r);
  }
  return false;
}

// StopEffect comes here with mode 0 and StopEmission with mode 1. The walk goes on after a match,
// so instances sharing a handle all stop.
void CWorker::StopByHandle(int32_t h, int32_t nMode) {
  // Without this test, -1 would match every in-use instance whose stored handle is -1.
  if (h == -1) return;
  ForInUse([&](CObserver& o) {
    if (o.m_nHandle == h) o.StopGenerators(nMode);
  });
}

void CWorker::KillByHandle(int32_t h) {
  if (h == -1) return;
  ForInUse([&](CObserver& o) {
    if (o.m_nHandle == h) o.Kill();
  });
}

void CWorker::DetachObjectEffects(const void* p) {
  // A null pointer would otherwise match the instances whose owner is null.
  if (!p) return;
  ForInUse([&](CObserver& o) {
    if (o.GetNode()->GetOwner() == p) o.StopGenerators(0);
  });
}

void CWorker::KillObjectEffects(const void* p) {
  if (!p) return;
  ForInUse([&](CObserver& o) {
    if (o.GetNode()->GetOwner() == p) o.Kill();
  });
}

void CWorker::StopObjectEffects(const void* p, bool bKill) {
  if (bKill)
    KillObjectEffects(p);
  else
    DetachObjectEffects(p);
}

void CWorker::StopPointGroupEffects(const void* p, int32_t nGroup, bool bKill) {
  if (bKill)
    KillAircraftGroup(p, nGroup);
  else
    StopAircraftGroup(p, nGroup);
}

void CWorker::StopAircraftPointEffects(const void* p, int32_t nPoint) {
  if (!p) return;
  ForInUse([&](CObserver& o) {
    const int32_t g = o.m_nPointGroup;
    const SNodeAttachment* a = o.GetNode()->GetAttachment();
    // The range test comes first because g indexes m_abGroupEnabled, which has 99 entries.
    // Instances in a disabled group, or with no attachment, keep running.
    if (g < kPointGroups && m_abGroupEnabled[g] && o.GetNode()->GetOwner() == p && a && a->nNumber == nPoint)
      o.StopGenerators(0);
  });
}

void CWorker::StopAircraftGroup(const void* p, int32_t nGroup) {
  if (!p) return;
  ForInUse([&](CObserver& o) {
    // The group is narrowed to a byte before comparing, so -1 selects group 255.
    if (o.GetNode()->GetOwner() == p && o.m_nPointGroup == static_cast<uint8_t>(nGroup)) o.StopGenerators(0);
  });
}

void CWorker::KillAircraftGroup(const void* p, int32_t nGroup) {
  if (!p) return;
  ForInUse([&](CObserver& o) {
    if (o.GetNode()->GetOwner() == p && o.m_nPointGroup == static_cast<uint8_t>(nGroup)) o.Kill();
  });
}

bool CWorker::KillFirstByCullClass(int32_t nClass) {
  for (int32_t i = 0; i < m_nObservers; ++i) {
    CObserver& o = m_pObservers[i];
    // The class is compared as a signed byte: a stored 255 matches nClass -1.
    if (o.IsLive() && static_cast<int8_t>(o.m_nCullClass) == nClass) {
      o.Kill();
      return true;
    }
  }
  return false;
}

// Class 1 is tried only when no live instance of class 3 was found, so one call kills at most one
// instance.
bool CWorker::MakeRoom() { return KillFirstByCullClass(3) || KillFirstByCullClass(1); }

bool CWorker::IsOverBudget() const {
  const CCounter* p = CCounter::GetInstance();
  return p && p->IsOverBudget();
}

void CWorker::ClearAll(bool bKeepProtected) {
  for (int32_t i = 0; i < m_nObservers; ++i) {
    CObserver& o = m_pObservers[i];
    if (o.IsInUse() && !(bKeepProtected && o.IsProtected())) o.Kill();
  }
  // Visits every slot, not just those killed above, so instances that were already dying are
  // collected too.
  for (int32_t i = 0; i < m_nObservers; ++i) m_pObservers[i].CollectDead();
  if (CToneCorrectionBridge* p = CLibrary::GetToneCorrection()) p->Clear();
  if (CReserveTable* p = CLibrary::GetReserveTable()) p->Clear();
}

void CWorker::ResetObservers() {
  // Instances still holding generators give them back, so the counters return to zero.
  for (int32_t i = 0; i < m_nObservers; ++i) {
    CObserver& o = m_pObservers[i];
    if (!o.IsInUse()) continue;
    o.Kill();
    o.CollectDead();
  }
  // Only the observers are rebuilt; the nodes are kept and handed to the new observers.
  for (int32_t i = 0; i < m_nObservers; ++i) {
    m_pObservers[i].~CObserver();
    new (&m_pObservers[i]) CObserver(&m_pNodes[i]);
  }
}

// --- logic ---

void CWorker::Update(float dt) {
  UpdateInstances(dt);
  if (CSandSystem* p = CLibrary::GetSandSystem()) p->Update(dt);
  if (CFullSceneRadialBlur* p = CLibrary::GetRadialBlur()) p->Advance(dt);
  if (CToneCorrectionBridge* p = CLibrary::GetToneCorrection()) p->Advance(dt);
  if (CReserveTable* p = CLibrary::GetReserveTable()) p->Update(dt);
  if (CDecalSystem* p = CLibrary::GetDecalSystem()) p->Advance(dt);
}

void CWorker::UpdateInstances(float dt) {
  m_view.Take(COrv7CameraSet::GetInstance(), FrameParity(), 0);
  GetMainNodeView() = m_view.node;
  for (COrv7EffectNodeTask& t : m_aNodeTasks) t.Clear();
  int32_t k = 0;
  ForInUse([&](CObserver& o) {
    CNode* pNode = o.GetNode();
    // Tested before IsLive, so that an instance whose owner was replaced can drop out before it is
    // advanced.
    if (pNode->OwnerReplaced()) o.Kill();
    if (!o.IsLive()) return;
    o.Advance(dt);
    // Deals instances out in turn: the first six accepted go to batches 0, 1, 2, 3, 0, 1. k moves
    // on only when Add accepts.
    if (m_bParallelNodes && !pNode->HasElementMode() && m_aNodeTasks[k % kTasks].Add(&o)) ++k;
  });
  // Batches fill from index 0, so with k = 2 only batches 0 and 1 are submitted, and with k = 9
  // all four are.
  StartNodeTasks(k < kTasks ? k : kTasks);
  ForInUse([&](CObserver& o) {
    if (!o.IsLive()) return;
    // Mirrors the batching condition above. The two must change together, or a node would be
    // updated twice or left out.
    if (m_bParallelNodes && !o.GetNode()->HasElementMode()) return;
    UpdateInstanceNode(m_view, &o);
  });
  // Generators update only after the batches end, so no task thread is still working on a node by
  // then.
  WaitNodeTasks();
  ForInUse([&](CObserver& o) {
    if (o.IsLive()) o.UpdateGenerators(dt);
  });
  // Collection comes last, so the earlier walks of this update never meet an instance collected
  // halfway through it.
  ForInUse([&](CObserver& o) { o.CollectDead(); });
}

void CWorker::StartNodeTasks(int32_t nCount) {
  m_nNodeTasks = nCount;
  for (int32_t i = 0; i < nCount; ++i) {
    // The batch keeps a pointer to m_view, not a copy, so m_view must stay unchanged until
    // WaitNodeTasks returns.
    m_aNodeTasks[i].SetView(&m_view);
    TaskThreads().Submit(i, &m_aNodeTasks[i]);
  }
}

void CWorker::WaitNodeTasks() {
  for (int32_t i = 0; i < m_nNodeTasks; ++i) m_aNodeTasks[i].Wait();
  // Zeroing the count makes a second wait return at once.
  m_nNodeTasks = 0;
}

// --- render side ---

void CWorker::BeginFrame(const COrv7CameraSet& camera) {
  m_view.Take(camera, FrameParity(), 1);
  GetMainNodeView() = m_view.node;
  for (COrv7EffectClippingTask& t : m_aClipTasks) t.Clear();
  int32_t n = 0;
  ForInUse([&](CObserver& o) {
    // Instances hidden by view class, or neither running nor stopping, get no visibility test, so
    // last frame's result is cleared here.
    if (IsHiddenByViewClass(o.m_nViewClass) ||
        (o.m_eState != CObserver::kRunning && o.m_eState != CObserver::kStopping)) {
      o.ClearVisibility();
      return;
    }
    o.UpdateSortPosition();
    // Instances beyond kParkedX are left out of the visibility batches.
    if (o.m_afViewPosition[0] <= kParkedX && m_aClipTasks[n % kTasks].Add(&o)) ++n;
  });
  CCloudManager::Get().ClipClouds(camera);
  m_nClipTasks = n < kTasks ? n : kTasks;
  for (int32_t i = 0; i < m_nClipTasks; ++i) {
    m_aClipTasks[i].SetView(&m_view);
    TaskThreads().Submit(i, &m_aClipTasks[i]);
  }
  GetOrderingTable().Clear();
}

void CWorker::WaitClipTasks() {
  for (int32_t i = 0; i < m_nClipTasks; ++i) m_aClipTasks[i].Wait();
  m_nClipTasks = 0;
  // Despite its name, Draw runs here before sorting, ahead of the IsEnabled test that SortFrame
  // makes on the same items.
  ForEachTranslucent([](CSortPoint& p) { p.Draw(); });
}

void CWorker::SortFrame() {
  COrderingTable& table = GetOrderingTable();
  const float s = g_pfnDistanceScale ? g_pfnDistanceScale() : 1.0f;
  ForInUse([&](CObserver& o) {
    if (!o.IsEnabled()) return;
    o.ApplyFade(s);
    table.Add(0, &o);
  });
  ForEachTranslucent([&](CSortPoint& p) {
    if (p.IsEnabled()) table.Add(0, &p);
  });
  CCloudManager::Get().SubmitSortPoints();
  if (m_bStateItemEnabled) {
    m_stateItem.SetValues(m_fStateDepth);
    table.Add(0, &m_stateItem);
  }
  // Sorting must follow the last Add: instances, translucent items, clouds and the state item
  // share list 0.
  table.Sort();
}

void CWorker::WalkOrderingTable() {
  const COrderingTable& table = GetOrderingTable();
  // Needs the table already sorted by SortFrame, and the camera height from the snapshot taken in
  // BeginFrame.
  CCloudManager::Get().TestCameraInCloud(table, m_view.set.m_vCameraPosition.y);
  for (int32_t i = 0; i < table.GetCount(0); ++i) table.Get(0, i)->PrepareConstants();
}

void CWorker::DispatchRenderNodes(const COrv7CameraSet& camera) {
  m_view.Take(camera, FrameParity(), 1);
  for (COrv7EffectNodeTask& t : m_aNodeTasks) t.Clear();
  int32_t k = 0;
  ForInUse([&](CObserver& o) {
    // Unlike the logic update, this ignores m_bParallelNodes and element mode: every enabled
    // instance is offered to a batch. The caller must wait before preparing draws.
    if (o.IsEnabled() && m_aNodeTasks[k % kTasks].Add(&o)) ++k;
  });
  StartNodeTasks(k < kTasks ? k : kTasks);
}

void CWorker::PrepareDrawAll() {
  ForInUse([](CObserver& o) {
    if (o.IsEnabled()) o.PrepareDrawAll();
  });
}

void CWorker::FillDrawAll() {
  ForInUse([](CObserver& o) {
    if (o.IsEnabled()) o.FillDrawAll();
  });
}

void CWorker::PrepareFrame() {
  CJobRequester* pJobs = CLibrary::GetJobRequester();
  if (pJobs) pJobs->BeginFrame();
  PrepareDrawAll();
  CCloudManager::Get().BuildConstants();
  // The requester is flushed before the job queue, and both before FillDrawAll, which makes the
  // second pass over the prepared instances. The queue is flushed even without a requester.
  if (pJobs) pJobs->Flush();
  JobManager::GetInstance()->GetJobQueue().Flush();
  FillDrawAll();
}

void CWorker::SubmitAll() {
  if (CDecalSystem* p = CLibrary::GetDecalSystem()) p->QueueDraws();
  if (m_bStateItemEnabled)
    if (VirtualGPU::CLayeredDrawCallBackX360* p = VirtualGPU::GetLayeredDrawCallBack())
      p->AddCallback(1, &ApplyPreset29, nullptr);
  const COrderingTable& table = GetOrderingTable();
  // Submission follows the sorted table, so callbacks are queued in sort order, after the decals
  // and the preset and before the cloud layers.
  for (int32_t i = 0; i < table.GetCount(0); ++i) table.Get(0, i)->Submit();
  CCloudManager::Get().SubmitLayerDraws(m_view.set.m_vCameraPosition.x, m_view.set.m_vCameraPosition.z);
}

void CWorker::DrawLayer(uint32_t nLayer, uint32_t nVariant) {
  m_nLayerSetting = static_cast<int32_t>(nVariant);
  if (CCommonParameter* pCommon = CLibrary::GetCommonParameter()) pCommon->QueueLayerConstants(nLayer, nVariant);
  if (VirtualGPU::CLayeredDrawCallBackX360* p = VirtualGPU::GetLayeredDrawCallBack())
    p->DrawLayer(nLayer, 1, 0.0f, nVariant);
}

void CWorker::QueueViewConstants() {
  if (CCommonParameter* pCommon = CLibrary::GetCommonParameter()) pCommon->QueueLayerConstants(6, 0);
}

}  // namespace Effector

namespace Effector {

void CWorker::BeginFrame() { BeginFrame(COrv7CameraSet::GetInstance()); }

// The order is fixed: visibility results feed the sort, and the sorted table feeds the walk. Node
// batches are still running on return; NodeWaitStep ends them.
void CWorker::SortStep() {
  WaitClipTasks();
  SortFrame();
  WalkOrderingTable();
  DispatchRenderNodes(COrv7CameraSet::GetInstance());
}

void CWorker::SubmitStep() {
  PrepareFrame();
  SubmitAll();
}

// Waits for its own batches, unlike SortStep, so none are running when it returns.
void CWorker::NodeRepeatStep() {
  DispatchRenderNodes(COrv7CameraSet::GetInstance());
  WaitNodeTasks();
}

void CWorker::ResetTrailCounters() { TrailSegments::Get().ResetFrame(); }

}  // namespace Effector
