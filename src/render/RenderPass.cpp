#include "render/RenderPass.h"

#include <algorithm>
#include <new>

#include "engine/frontend/QxDrawFlags.h"
#include "engine/frontend/QxFrontEnd.h"
#include "engine/frontend/QxMatrix.h"
#include "render/CameraFrustums.h"
#include "render/RenderTexturePool.h"
#include "render/ShadowMap.h"

namespace {
QxDisplayWords g_videoMode = {};
COrv7StereoScopic3D* g_pStereo = nullptr;
}  // namespace

// Defined beside GetInstance.
extern COrv7RenderPass* g_pRenderPass;

QxDisplayWords COrv7VideoOutput::SetDefaults() {
  uint32_t nWidth, nHeight;
  GetRenderSize(&nWidth, &nHeight);
  g_videoMode.anWord[0] = nWidth;
  g_videoMode.anWord[1] = nHeight;
  g_videoMode.anWord[2] = 2;
  g_videoMode.anWord[3] = 0;
  return g_videoMode;
}
const QxDisplayWords& COrv7VideoOutput::GetMode() { return g_videoMode; }

COrv7StereoScopic3D* COrv7StereoScopic3D::Create() {
  if (!g_pStereo) g_pStereo = new COrv7StereoScopic3D();
  return g_pStereo;
}
COrv7StereoScopic3D* COrv7StereoScopic3D::GetInstance() { return g_pStereo; }
void COrv7StereoScopic3D::Destroy() {
  delete g_pStereo;
  g_pStereo = nullptr;
}

COrv7RenderPass* COrv7RenderPass::Create() {
  if (!g_pRenderPass) g_pRenderPass = new COrv7RenderPass();
  return g_pRenderPass;
}
void COrv7RenderPass::Destroy() {
  delete g_pRenderPass;
  g_pRenderPass = nullptr;
}

COrv7RenderPass::COrv7RenderPass() {
  static_assert(sizeof(COrv7RenderingEventBase) <= kRenderingEventStorage);
  for (Slot& s : m_aSlots) new (s.abStorage) COrv7RenderingEventBase();
}

COrv7RenderPass::~COrv7RenderPass() {
  for (uint32_t i = 0; i < kSlotCount; ++i) EventAt(i)->~COrv7RenderingEventBase();
}

COrv7RenderingEventBase* COrv7RenderPass::EventAt(uint32_t nSlot) {
  return std::launder(reinterpret_cast<COrv7RenderingEventBase*>(m_aSlots[nSlot].abStorage));
}

void* COrv7RenderPass::GetEvent(uint32_t nSlot) {
  if (nSlot >= kSlotCount) return nullptr;
  // The caller builds its event here at once; until then the slot holds the empty event.
  EventAt(nSlot)->~COrv7RenderingEventBase();
  new (m_aSlots[nSlot].abStorage) COrv7RenderingEventBase();
  return m_aSlots[nSlot].abStorage;
}

COrv7RenderingEventBase* COrv7RenderPass::PeekEvent(uint32_t nSlot) {
  return nSlot < kSlotCount ? EventAt(nSlot) : nullptr;
}

void COrv7RenderPass::ResetEvent(uint32_t nSlot) {
  if (nSlot >= kSlotCount) return;
  EventAt(nSlot)->~COrv7RenderingEventBase();
  new (m_aSlots[nSlot].abStorage) COrv7RenderingEventBase();
}

void COrv7RenderPass::EnableEvent(uint32_t nSlot) {
  if (nSlot < kSlotCount) EventAt(nSlot)->m_bEnabled = 1;
}

void COrv7RenderPass::DisableEvent(uint32_t nSlot) {
  if (nSlot < kSlotCount) EventAt(nSlot)->m_bEnabled = 0;
}

void COrv7RenderPass::SetMode(int32_t nMode) { m_nMode = nMode; }

namespace {
constexpr uint32_t kMapSlotsAfterClear[] = {29, 28, 30, 31, 34, 32};
// The shadow block: slot 17 once, then 16, 18, 19 and 20 for every split with its index.
constexpr uint32_t kShadowSplitSlots[] = {16, 18, 19, 20};
bool IsShadowSlot(uint32_t n) { return n >= 16 && n <= 20; }
bool IsMapSlot(uint32_t n) { return n == 21 || (n >= 28 && n <= 32) || n == 34; }
}  // namespace

void COrv7RenderPass::Render() {
  if (m_nMode == 2) return;
  static int32_t s_nMainTarget = kMainTargetId;
  for (uint32_t i = 0; i < kSlotCount; ++i) {
    if (IsMapSlot(i)) {
      if (i != 21) continue;
      for (int32_t v = 0; v < m_nViewCount; ++v) {
        if (EventAt(21)->IsActive()) EventAt(21)->Execute(&s_nMainTarget);
        for (uint32_t n : kMapSlotsAfterClear) {
          if (n == 28 && v != 0) continue;
          COrv7RenderingEventBase* pEvent = EventAt(n);
          if (pEvent->IsActive()) pEvent->Execute(&s_nMainTarget);
        }
      }
      continue;
    }
    if (IsShadowSlot(i)) {
      // Where slot 16 comes, while the shadow map is enabled: 17, then 16, 18, 19 and 20 for
      // each split with a pointer to the split index.
      const COrv7ShadowMap* pShadow = COrv7ShadowMap::GetInstance();
      if (i != 16 || !pShadow || !pShadow->IsEnabled()) continue;
      if (EventAt(17)->IsActive()) EventAt(17)->Execute(this);
      const int32_t nLast = std::clamp(pShadow->m_settings.nSplitCountMinusOne, 0, 2);
      for (int32_t nSplit = 0; nSplit <= nLast; ++nSplit) RenderShadowSplit(nSplit);
      // The scene's targets clear to depth 0 (reversed depth).
      if (COrv7GameSurface::GetInstance()) QxDrawSetClearDepth(0.0f);
      continue;
    }
    COrv7RenderingEventBase* pEvent = EventAt(i);
    if (pEvent->IsActive()) pEvent->Execute(this);
  }
}

void COrv7RenderPass::RenderShadowSplit(int32_t nSplit) {
  COrv7GameSurface* pSurface = COrv7GameSurface::GetInstance();
  if (pSurface) {
    const float fSize = m_nShadowResolution ? 1024.0f : 512.0f;
    pSurface->SetSize(nSplit, fSize, fSize);
    QxDrawSetClearDepth(1.0f);
    pSurface->Bind(nSplit, 0);
    QxDrawClear(2);
  }
  // Camera 2 is the shadow camera; a camera without a depth range keeps the projection.
  const COrv7CameraSet& cams = COrv7CameraSet::GetInstance();
  if (cams.m_afFar[2] > cams.m_afNear[2])
    QxMatrixSetPerspectiveRad(cams.m_afFieldOfView[2], cams.m_afAspect[2], cams.m_afNear[2], cams.m_afFar[2]);
  for (uint32_t n : kShadowSplitSlots) {
    int32_t nArg = nSplit;
    COrv7RenderingEventBase* pEvent = EventAt(n);
    if (pEvent->IsActive()) pEvent->Execute(&nArg);
  }
  QxDrawResetRenderFlags(16, 0.0f);
  if (pSurface) pSurface->Unbind();
}

void COrv7RenderPass::BeginFrame() { InvalidateCameras(); }
void COrv7RenderPass::FrameSetup() { PrepareCameras(); }

void COrv7RenderPass::PrepareCameras() {
  if (m_bFrameFlag) return;
  BuildCameraProjections();
  COrv7CameraSet& cams = COrv7CameraSet::GetInstance();
  cams.UpdateMatrices();
  ComputeCameraFrustums(cams);
  m_bFrameFlag = 1;
}

void COrv7RenderPass::BuildCameraProjections() {
  COrv7CameraSet& cams = COrv7CameraSet::GetInstance();
  for (int32_t n = COrv7CameraSet::kCameraCount - 1; n >= 0; --n) {
    QxMatrixSetPerspectiveRad(cams.m_afFieldOfView[n], cams.m_afAspect[n], cams.m_afFar[n], cams.m_afNear[n]);
    COrv7CameraSet::SCameraRecord& c = cams.m_aCameras[n];
    QxMatrixGetProjection(reinterpret_cast<D3DXMATRIX*>(&c.mtxReversedProjection));
    c.mtxProjection = cameraset::ReverseDepth(c.mtxReversedProjection);
  }
}

#include "render/ViewState.h"

SOrv7ViewState& GetViewState() {
  static SOrv7ViewState s_state;
  return s_state;
}
