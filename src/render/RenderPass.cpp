#include "render/RenderPass.h"

#include <algorithm>
#include <new>

#include "engine/frontend/QxDrawFlags.h"
#include "engine/frontend/QxFrontEnd.h"
#include "engine/frontend/QxMatrix.h"
#include "render/RenderTexturePool.h"
#include "render/ShadowMap.h"

namespace {
QxDisplayWords g_videoMode = {};
COrv7StereoScopic3D* g_pStereo = nullptr;
COrv7GameSurface* g_pSurface = nullptr;
RenderSizeSource g_pfnRenderSize = nullptr;

void GetRenderSize(uint32_t* pWidth, uint32_t* pHeight) {
  *pWidth = *pHeight = 0;
  if (g_pfnRenderSize) g_pfnRenderSize(pWidth, pHeight);
}
}  // namespace

void SetRenderSizeSource(RenderSizeSource pfnSource) { g_pfnRenderSize = pfnSource; }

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

COrv7GameSurface* COrv7GameSurface::Create() {
  if (!g_pSurface) {
    g_pSurface = new COrv7GameSurface();
    g_pSurface->DescribeTargets();
    GetRenderTexturePool().m_pfnLayoutTargets = [] {
      if (g_pSurface) g_pSurface->LayoutTargets();
    };
    GetRenderTexturePool().CreateAll();
  }
  return g_pSurface;
}
COrv7GameSurface* COrv7GameSurface::GetInstance() { return g_pSurface; }
void COrv7GameSurface::Destroy() {
  delete g_pSurface;
  g_pSurface = nullptr;
}

void COrv7GameSurface::DescribeTargets() { Describe(true); }
void COrv7GameSurface::LayoutTargets() { Describe(false); }

void COrv7GameSurface::Describe(bool bAll) {
  uint32_t nWidth, nHeight;
  GetRenderSize(&nWidth, &nHeight);
  const float w = static_cast<float>(nWidth);
  const float h = static_cast<float>(nHeight);
  const float s = kShadowSize;
  // The shadow targets are rectangles of the pool's one depth atlas.
  constexpr int32_t kAtlas = static_cast<int32_t>(COrv7RenderTexturePool::kShadowAtlasId);
  struct Row {
    float x, y, fWidth, fHeight;
    const char* pszName;
    int32_t nClear, nId;
  };
  const Row rows[kTargetCount] = {
      {0, 0, s, s, "Shadow 0", 0, kAtlas},
      {0, s, s, s, "Shadow 1", 0, kAtlas},
      {0, 2 * s, s, s, "Shadow 2", 0, kAtlas},
      {0, 0, w, h, "HiResolution", 0, 20},
      {0, 0, w, h, "MSAA2 To MSAA1 (Phase 1)", 0, 20},
      {0, 0, w / 8, h / 8, "Sand Effect", 2, 27},
      {0, 0, w / 2, h / 2, "Low Resolution Effect", 0, 23},
      {0, 0, w / 4, h / 4, "Sobel Filter", 0, 28},
      {0, 0, w, h, "Outline Effect", 0, 25},
      {0, 0, w / 8, h / 8, "Bloom Light", 1, 29},
      {0, 0, w / 4, h / 4, "Velocity Vector", 1, 30},
      {0, 0, w / 4, h / 4, "Motion Blur", 0, 31},
      {0, 0, w / 4, h / 4, "Heat Blur", 2, 32},
      {0, 0, w, h, "Synthesis Blur", 2, 34},
      {0, 0, w, h, "2D", 0, -16},
      {0, 0, 580, 600, "KeepEye", 2, 57},
      {0, 0, w, h, "Final", 0, 0},
      {0, 0, 0, 0, nullptr, 0, 0},
      {0, 0, 0, 0, nullptr, 0, 0},
      {0, 0, 128, 128, "Realtime IBL", 1, 0x4010114},
  };
  for (int32_t i = 0; i < kTargetCount; ++i) {
    GameSurfaceTarget& t = m_aTargets[i];
    const Row& r = rows[i];
    // A new layout only follows the render size.
    if (!bAll && (i < 3 || i == 15 || i > 16)) continue;
    t.x = r.x;
    t.y = r.y;
    t.fWidth = r.fWidth;
    t.fHeight = r.fHeight;
    t.pszName = r.pszName;
    t.nClearPreset = r.nClear;
    t.nTextureId = r.nId;
  }
}

void COrv7GameSurface::Bind(int32_t nTarget, uint32_t uFlags) {
  if (nTarget < 0 || nTarget >= kTargetCount) return;
  GameSurfaceTarget& t = m_aTargets[nTarget];
  t.bInUse = 1;
  QxSystemBeginRenderTextureEx(static_cast<uint32_t>(t.nTextureId), uFlags);
  QxDrawSetViewport(t.x, t.y, t.fWidth, t.fHeight, 0.0f, 1.0f);
  if (t.nClearPreset == 1) QxDrawSetClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  else if (t.nClearPreset == 2) QxDrawSetClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  QxDrawBeginScene();
}

void COrv7GameSurface::Unbind() {
  QxDrawEndScene();
  QxSystemEndRenderTextureEx(0);
}

void COrv7GameSurface::Release(int32_t nTarget) {
  if (nTarget >= 0 && nTarget < kTargetCount) m_aTargets[nTarget].bInUse = 0;
}

void COrv7GameSurface::SetSize(int32_t nTarget, float fWidth, float fHeight) {
  if (nTarget < 0 || nTarget >= kTargetCount) return;
  m_aTargets[nTarget].fWidth = fWidth;
  m_aTargets[nTarget].fHeight = fHeight;
}

int32_t COrv7GameSurface::GetTextureId(int32_t nTarget) const {
  return nTarget >= 0 && nTarget < kTargetCount ? m_aTargets[nTarget].nTextureId : 0;
}

const GameSurfaceTarget* COrv7GameSurface::GetTarget(int32_t nTarget) const {
  return nTarget >= 0 && nTarget < kTargetCount ? &m_aTargets[nTarget] : nullptr;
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

void COrv7RenderPass::BeginFrame() { m_bFrameFlag = 0; }
void COrv7RenderPass::FrameSetup() {}

#include "render/ViewState.h"

SOrv7ViewState& GetViewState() {
  static SOrv7ViewState s_state;
  return s_state;
}
