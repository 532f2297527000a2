// The effect worker's two batch tasks and the camera record they read: visibility batches test
// effect instances (and clouds) against the view and give them a sort depth; node batches update
// effect nodes. At most four of each run at once, batch k on task queue k.
#pragma once
#include <cstdint>

#include "core/Task.h"
#include "effector/EffectNode.h"
#include "render/CameraSet.h"

namespace Effector {

class CSortPoint;
class CObserver;

// The frame's view as the tasks see it: a copy of the camera set, the node view built from it,
// the frame parity, the update kind (0 logic, 1 render) and the stereo-eye flag.
struct SRenderView {
  COrv7CameraSet set;
  SNodeView node;
  uint32_t nParity = 0;
  uint32_t anFrame[2] = {0, 0};
  int32_t nUpdateKind = 0;
  int32_t nStereoEye = 0;
  // Copies the camera set and fills the node view from camera 0.
  void Take(const COrv7CameraSet& camera, uint32_t nParity, int32_t nUpdateKind);
};

// Beyond this view depth past its radius an instance is not drawn.
constexpr float kVisibleDepth = 24000.0f;

// Writes the point's sort depth and enabled flag: visible when its bounding sphere is in the
// first frustum and the view depth of its sort position is below radius + 24000; else depth -1.
void ClipSortPoint(const COrv7CameraSet& camera, CSortPoint* pPoint);
// The node body: the instance's node updated for logic (kind 0) or rendering (kind 1, which also
// fills the node's camera block of the frame half) against the record's view.
void UpdateInstanceNode(const SRenderView& view, CObserver* pObserver);

class COrv7EffectClippingTask : public COrv7Task {
public:
  static constexpr int32_t kCapacity = 4096;
  void RunItem(int32_t nItem) override;
  void Run() override;
  void Clear() { m_nCount = 0; }
  bool Add(CSortPoint* p);
  int32_t GetCount() const { return m_nCount; }
  void SetView(const SRenderView* pView) { m_pView = pView; }

private:
  const SRenderView* m_pView = nullptr;
  int32_t m_nCount = 0;
  CSortPoint* m_apItems[kCapacity] = {};
};

class COrv7EffectNodeTask : public COrv7Task {
public:
  static constexpr int32_t kCapacity = 4096;
  void RunItem(int32_t nItem) override;
  void Run() override;
  void Clear() { m_nCount = 0; }
  bool Add(CObserver* p);
  int32_t GetCount() const { return m_nCount; }
  void SetView(const SRenderView* pView) { m_pView = pView; }

private:
  const SRenderView* m_pView = nullptr;
  int32_t m_nCount = 0;
  CObserver* m_apItems[kCapacity] = {};
};

}  // namespace Effector
