// The effect worker: the pool of 2048 effect instances with one node each, the batch tasks that
// spread node and visibility work over the job manager's four task threads, and the frame the
// bridge drives: one logic update, then a render-side sequence that culls, sorts, prepares draw
// data (partly on construction jobs) and queues draw callbacks into the layered draw-callback
// list. The library set-up builds the one worker inside its block.
#pragma once
#include <cstdint>

#include "effector/EffectGenerator.h"
#include "effector/EffectRequest.h"
#include "effector/EffectTasks.h"
#include "effector/OrderingTable.h"
#include "effector/PathTexture.h"

class COrv7CameraSet;

namespace Effector {

class CSortPoint;
class CObserver;
class CNode;

// Where the worker finds the translucent models (the model layer's set installs itself).
struct STranslucentSource {
  int32_t (*pfnCount)() = nullptr;
  CSortPoint* (*pfnItem)(int32_t nIndex) = nullptr;
};

class CWorker : public IRequestWorker {
public:
  static constexpr int32_t kInstances = 2048;
  static constexpr int32_t kTasks = 4;
  static constexpr int32_t kPointGroups = 99;
  static constexpr float kStateDepth = 12000.0f;
  // Render-pass slots of the bridge that run the worker's frame.
  enum : uint32_t { kSlotFrameBegin = 4, kSlotSort = 5, kSlotNodeWait = 6, kSlotSubmit = 7, kSlotNodeRepeat = 8,
                    kSlotLayer1 = 42, kSlotLayer1Second = 50 };

  // Constructs instance i on node i in the given arrays (raw memory for nCount of each).
  CWorker(void* pObservers, void* pNodes, int32_t nCount);
  ~CWorker() override;
  CWorker(const CWorker&) = delete;
  CWorker& operator=(const CWorker&) = delete;

  // The library's worker; null before the library set-up.
  static CWorker* Get();
  static void SetTranslucentSource(const STranslucentSource& source);
  // The sort distance scale of the frame (1 unless the game installs its answer).
  static void SetDistanceScaleSource(float (*pfn)());

  // Bridge requests.
  bool StartEffect(const EffectRequest& request) override;
  void StopEffect(int32_t nHandle) override { StopByHandle(nHandle, 0); }
  void StopEmission(int32_t nHandle) override { StopByHandle(nHandle, 1); }
  void KillEffect(int32_t nHandle) override { KillByHandle(nHandle); }
  void StopObjectEffects(const void* pObject, bool bKill) override;
  void StopPointGroupEffects(const void* pObject, int32_t nGroup, bool bKill) override;
  void StopPointNumberEffects(const void* pObject, int32_t nNumber) override {
    StopAircraftPointEffects(pObject, nNumber);
  }
  void ReleaseAll(bool bKeepHeld) override { ClearAll(bKeepHeld); }
  bool MakeRoom() override;
  bool IsOverBudget() const override;
  void Update(float fDt) override;
  // Dead generators released first, then every instance constructed again on its node.
  void ResetObservers() override;

  void UpdateInstances(float fDt);
  void StopByHandle(int32_t nHandle, int32_t nMode);
  void DetachObjectEffects(const void* pObject);
  void StopAircraftPointEffects(const void* pAircraft, int32_t nPoint);
  void StopAircraftGroup(const void* pAircraft, int32_t nGroup);
  void KillAircraftGroup(const void* pAircraft, int32_t nGroup);
  void KillByHandle(int32_t nHandle);
  void KillObjectEffects(const void* pObject);
  bool KillFirstByCullClass(int32_t nClass);
  void ClearAll(bool bKeepProtected);
  // The trail segment table's per-frame counters (the bridge's end-of-frame step).
  void ResetTrailCounters();

  // Render side, in frame order.
  // Slot 4: the view snapshot, visibility batches started, the ordering table emptied.
  void BeginFrame(const COrv7CameraSet& camera);
  void WaitClipTasks();
  void SortFrame();
  void WalkOrderingTable();
  void DispatchRenderNodes(const COrv7CameraSet& camera);
  void WaitNodeTasks();
  void PrepareDrawAll();
  void FillDrawAll();
  void SubmitAll();
  // Slot 7: the construction jobs and the draws of the frame (without the uploads, which the
  // bridge places between).
  void PrepareFrame();
  void DrawLayer(uint32_t nLayer, uint32_t nVariant);
  void QueueViewConstants();

  // The slot steps over the current camera set: 4 (frame begin), 5 (wait for the visibility
  // batches, sort, walk, node batches), 6 (wait for them), 7 (jobs and submission, the uploads
  // being the bridge's), 8 (node batches again), 42 and 50 (layer 1 twice).
  void BeginFrame();
  void SortStep();
  void NodeWaitStep() { WaitNodeTasks(); }
  void SubmitStep();
  void NodeRepeatStep();
  void DrawLayer1() { DrawLayer(1, 0); }
  void DrawLayer1Second() { DrawLayer(1, 1); }

  COrderingTable& GetOrderingTable();
  int32_t GetLayerSetting() const { return m_nLayerSetting; }
  CObserver& GetObserver(int32_t i);
  CNode& GetNode(int32_t i);
  int32_t GetObserverCount() const { return m_nObservers; }
  int32_t GetClipTaskCount() const { return m_nClipTasks; }
  int32_t GetNodeTaskCount() const { return m_nNodeTasks; }
  // Instances in use now (the walks stop after this many).
  int32_t GetInUseCount() const;
  CCallBackTable& GetCallBackTable() { return m_callbacks; }
  const SRenderView& GetRenderView() const { return m_view; }

  void SetParallelNodes(bool b) { m_bParallelNodes = b ? 1 : 0; }
  void SetStateItemEnabled(bool b) { m_bStateItemEnabled = b ? 1 : 0; }
  void SetGroupEnabled(int32_t nGroup, bool b) {
    if (nGroup >= 0 && nGroup < kPointGroups) m_abGroupEnabled[nGroup] = b ? 1 : 0;
  }

private:
  // Visits the instances in use in index order, stopping after the in-use count.
  template <class F>
  void ForInUse(F&& f);
  void StartNodeTasks(int32_t nCount);

  float m_fStateDepth = kStateDepth;
  uint8_t m_bStateItemEnabled = 0;
  CObserver* m_pObservers;
  CNode* m_pNodes;
  CSortableState m_stateItem;
  int32_t m_nObservers;
  int32_t m_nClipTasks = 0;
  int32_t m_nNodeTasks = 0;
  int32_t m_nLayerSetting = 0;
  SRenderView m_view;
  COrv7EffectClippingTask m_aClipTasks[kTasks];
  COrv7EffectNodeTask m_aNodeTasks[kTasks];
  uint8_t m_abGroupEnabled[kPointGroups];
  uint8_t m_bParallelNodes = 0;
  CCallBackTable m_callbacks;
  PathTexture m_pathTexture;
};

// Answers every bridge request with nothing (while the library is not set up); a worker that
// answers only a few requests derives from it.
class CNullWorker : public IRequestWorker {
public:
  static CNullWorker& Get();
  bool StartEffect(const EffectRequest&) override { return false; }
  void StopEffect(int32_t) override {}
  void StopEmission(int32_t) override {}
  void KillEffect(int32_t) override {}
  void StopObjectEffects(const void*, bool) override {}
  void StopPointGroupEffects(const void*, int32_t, bool) override {}
  void StopPointNumberEffects(const void*, int32_t) override {}
  void ReleaseAll(bool) override {}
  bool MakeRoom() override { return false; }
  bool IsOverBudget() const override { return false; }
  void Update(float) override {}
  void ResetObservers() override {}
};

}  // namespace Effector
