/*
 * Takes a snapshot of the camera, then tests sort points and updates effect nodes against it in
 * batches. Take must fill the view before a batch runs, and a batch holds plain pointers to the
 * view and its items, so both must outlive the run. RunItem ignores an index out of range or a
 * missing view.
 */
#include "effector/EffectTasks.h"

#include "effector/EffectObserver.h"
#include "engine/vgpu/SortPoint.h"

namespace Effector {

void SRenderView::Take(const COrv7CameraSet& camera, uint32_t nFrameParity, int32_t nKind) {
  set = camera;
  node.mtxCamera = camera.m_mtxCamera;
  node.mtxView = camera.m_aCameras[0].mtxView;
  node.vOrigin = camera.m_vOrigin;
  node.vOrigin.w = 0.0f;
  node.nHalf = nFrameParity & 1;
  nParity = nFrameParity & 1;
  nUpdateKind = nKind;
}

void ClipSortPoint(const COrv7CameraSet& camera, CSortPoint* p) {
  const float* s = p->m_afSortPosition;
  if (!TestSphereInFrustum(camera, s, 0)) {
    p->m_bEnabled = 0;
    p->m_fSortDepth = -1.0f;
    return;
  }
  zylib::Vector4 v{p->m_afViewPosition[0], p->m_afViewPosition[1], p->m_afViewPosition[2], 1.0f};
  camera.m_aCameras[0].mtxView.TransformVector4(&v);
  // The view looks down negative z, hence the sign; the fourth component shifts the depth. With
  // radius 100 a depth of 24050 is enabled and 24100 is not.
  const float fDepth = -(v.z + p->m_afViewPosition[3]);
  if (s[3] + kVisibleDepth > fDepth) {
    p->m_bEnabled = 1;
    p->m_fSortDepth = fDepth;
  } else {
    p->m_bEnabled = 0;
    p->m_fSortDepth = -1.0f;
  }
}

void UpdateInstanceNode(const SRenderView& view, CObserver* pObserver) {
  SetCurrentNodeView(&view.node);
  CNode* pNode = pObserver->GetNode();
  if (view.nUpdateKind == 0) {
    pObserver->UpdateNode();
  } else if (view.nUpdateKind == 1) {
    pObserver->UpdateNode();
    // Comes after UpdateNode, so the block follows the node's new state; the logic kind skips it.
    pNode->UpdateCameraBlock(view.nParity);
  }
  // Cleared so that later code does not pick up this view.
  SetCurrentNodeView(nullptr);
}

bool COrv7EffectClippingTask::Add(CSortPoint* p) {
  if (m_nCount >= kCapacity) return false;
  m_apItems[m_nCount++] = p;
  return true;
}

void COrv7EffectClippingTask::RunItem(int32_t i) {
  if (m_pView && i >= 0 && i < m_nCount) ClipSortPoint(m_pView->set, m_apItems[i]);
}

void COrv7EffectClippingTask::Run() {
  for (int32_t i = 0; i < m_nCount; ++i) RunItem(i);
  SetCurrentNodeView(nullptr);
}

bool COrv7EffectNodeTask::Add(CObserver* p) {
  if (m_nCount >= kCapacity) return false;
  m_apItems[m_nCount++] = p;
  return true;
}

void COrv7EffectNodeTask::RunItem(int32_t i) {
  if (m_pView && i >= 0 && i < m_nCount) UpdateInstanceNode(*m_pView, m_apItems[i]);
}

void COrv7EffectNodeTask::Run() {
  for (int32_t i = 0; i < m_nCount; ++i) RunItem(i);
}

}  // namespace Effector
