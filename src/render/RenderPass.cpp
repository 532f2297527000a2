/*
 * Composes a frame by running numbered event slots in a fixed order between target binds, clears
 * and projection changes. Render picks a blank frame, the interface alone or the scene;
 * RenderScene prepares the cameras, records the post-process buffers, draws the shadow splits and
 * calls RenderEye for one or two eyes. Installing, resetting or switching a slot's event changes
 * what is drawn without touching that order. Pushed callbacks take effect when the render thread
 * reaches them, not at the call. BeginFrame has to precede an iteration's camera set-up, or the
 * old matrices stay in use.
 */
#include "render/RenderPass.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

#include "d3d9/d3d9.h"

#include "engine/frontend/QxDrawFlags.h"
#include "engine/frontend/QxFrontEnd.h"
#include "engine/frontend/QxMatrix.h"
#include "render/CameraFrustums.h"
#include "render/Light.h"
#include "engine/frontend/QxModel.h"
#include "render/PostProcessChain.h"
#include "render/PostProcessScene.h"
#include "render/RenderTexturePool.h"
#include "render/ShadowMap.h"

// Defined beside GetInstance.
extern COrv7RenderPass* g_pRenderPass;

COrv7RenderPass* COrv7RenderPass::Create() {
  if (!g_pRenderPass) g_pRenderPass = new COrv7RenderPass();
  return g_pRenderPass;
}
void COrv7RenderPass::Destroy() {
  delete g_pRenderPass;
  g_pRenderPass = nullptr;
}

// Fills all 82 cells with dummies, so a slot nobody installs can still be executed, switched or
// destroyed without a null test. The post-process slot is given a member's address, so the pass
// has to stay where it was built.
COrv7RenderPass::COrv7RenderPass() {
  for (uint32_t i = 0; i < kRenderEventSlotCount; ++i)
    m_apSlots[i] = new (m_aCells[i].abStorage) COrv7RenderingEventDummy();
  m_pPostProcess = new PostProcessSceneSlot(&m_postProcessState);
}

COrv7RenderPass::~COrv7RenderPass() {
  delete m_pPostProcess;
  for (uint32_t i = 0; i < kRenderEventSlotCount; ++i) m_apSlots[i]->~COrv7RenderingEventBase();
}

COrv7RenderingEventBase* COrv7RenderPass::EventAt(uint32_t nSlot) {
  return nSlot < kRenderEventSlotCount ? m_apSlots[nSlot] : nullptr;
}

void* COrv7RenderPass::GetEvent(uint32_t nSlot) {
  if (nSlot >= kRenderEventSlotCount) return nullptr;
  // The caller builds its event here at once; until then the cell holds a dummy.
  ResetEvent(nSlot);
  return m_aCells[nSlot].abStorage;
}

COrv7RenderingEventBase* COrv7RenderPass::PeekEvent(uint32_t nSlot) {
  if (nSlot >= kRenderEventSlotCount) return nullptr;
  // The cell's object as the installer built it.
  return std::launder(reinterpret_cast<COrv7RenderingEventBase*>(m_aCells[nSlot].abStorage));
}

void COrv7RenderPass::ResetEvent(uint32_t nSlot) {
  if (nSlot >= kRenderEventSlotCount) return;
  // The order matters: the old event's destructor needs its bytes intact, and the dummy has to be
  // built after the wipe or the memset would erase it.
  PeekEvent(nSlot)->~COrv7RenderingEventBase();
  std::memset(m_aCells[nSlot].abStorage, 0, sizeof(m_aCells[nSlot].abStorage));
  m_apSlots[nSlot] = new (m_aCells[nSlot].abStorage) COrv7RenderingEventDummy();
}

void COrv7RenderPass::EnableEvent(uint32_t nSlot) {
  if (nSlot < kRenderEventSlotCount) PeekEvent(nSlot)->m_bEnabled = 1;
}

void COrv7RenderPass::DisableEvent(uint32_t nSlot) {
  if (nSlot < kRenderEventSlotCount) PeekEvent(nSlot)->m_bEnabled = 0;
}

bool COrv7RenderPass::IsEventEnabled(uint32_t nSlot) {
  return nSlot < kRenderEventSlotCount && PeekEvent(nSlot)->m_bEnabled != 0;
}

void COrv7RenderPass::ExecuteEvent(uint32_t nSlot, int32_t nArgument) {
  if (nSlot < kRenderEventSlotCount) PeekEvent(nSlot)->Execute(nArgument);
}

// Destroys the installed events for good, whereas DisableAllEvents leaves them in place for
// EnableEvent to bring back.
void COrv7RenderPass::ResetAllEvents() {
  for (uint32_t i = 0; i < kRenderEventSlotCount; ++i) ResetEvent(i);
}

void COrv7RenderPass::DisableAllEvents() {
  for (uint32_t i = 0; i < kRenderEventSlotCount; ++i) DisableEvent(i);
}

// The release increment pairs with the acquire load in GetPublishedCount: a thread that reads the
// new count also sees the events built before it.
void COrv7RenderPass::PublishEvents() { m_uPublished.fetch_add(1, std::memory_order_release); }
uint32_t COrv7RenderPass::GetPublishedCount() const { return m_uPublished.load(std::memory_order_acquire); }

void COrv7RenderPass::SetRenderMode(int32_t nMode) {
  m_nMode = nMode;
  const bool bOff = nMode == 1 || nMode == 2;
  // A mode change rewrites all seven slots, so one switched off by hand comes back: with slot 41
  // disabled, SetRenderMode(0) enables it again.
  for (uint32_t n : kModeSlots) {
    if (bOff)
      DisableEvent(n);
    else
      EnableEvent(n);
  }
  m_postProcessState.bSuspended = bOff ? 1 : 0;
}

void COrv7RenderPass::SetClearColor(float r, float g, float b, float a) {
  m_afClearColour[0] = r;
  m_afClearColour[1] = g;
  m_afClearColour[2] = b;
  m_afClearColour[3] = a;
}

// The request waits while m_nBlankFrame is set or mode 1 or 2 is active, since Render tests those
// first. The colour applies at once, because RenderBlank and RenderInterfaceOnly read it whatever
// made them run.
void COrv7RenderPass::RequestBlankFrame(float r, float g, float b, float a) {
  m_afBlankColour[0] = r;
  m_afBlankColour[1] = g;
  m_afBlankColour[2] = b;
  m_afBlankColour[3] = a;
  m_bBlankRequest = 1;
}

namespace {

SRenderPassWorld g_world;

bool HasObjectManager() { return g_world.pfnHasObjectManager && g_world.pfnHasObjectManager(); }
void SetObjectCamera(int32_t n) {
  if (g_world.pfnSetObjectCamera) g_world.pfnSetObjectCamera(n);
}

// Render-thread callbacks.
// The two-state render-frame counter, flipped on the render thread once a scene frame.
std::atomic<int32_t> g_nRenderFrameCounter{0};
void ToggleRenderFrameCounter(IDirect3DDevice9*, void*) { g_nRenderFrameCounter.fetch_xor(1); }
void SetZEnable(IDirect3DDevice9* pDevice, void* pOn) {
  if (pDevice) pDevice->SetRenderState(D3DRS_ZENABLE, pOn ? TRUE : FALSE);
}

constexpr uint32_t kTargetFlagsKeep = 32;
constexpr uint32_t kTargetFlags2D = 48;

}  // namespace

void COrv7RenderPass::SetWorld(const SRenderPassWorld& world) { g_world = world; }
int32_t COrv7RenderPass::GetRenderFrameCounter() { return g_nRenderFrameCounter.load(); }

// Has no range check, unlike ExecuteEvent, so nSlot must be below 82; the frame code passes
// constants up to 81.
void COrv7RenderPass::Execute(uint32_t nSlot, int32_t nArgument) { m_apSlots[nSlot]->Execute(nArgument); }

void COrv7RenderPass::Bind(int32_t nTarget, uint32_t uFlags) {
  if (COrv7GameSurface* p = COrv7GameSurface::GetInstance()) p->Bind(nTarget, uFlags);
}

void COrv7RenderPass::Unbind() {
  if (COrv7GameSurface* p = COrv7GameSurface::GetInstance()) p->Unbind();
}

void COrv7RenderPass::CameraZeroProjection() {
  const COrv7CameraSet& c = COrv7CameraSet::GetInstance();
  // Reversed depth: far and near exchanged.
  QxMatrixSetPerspectiveRad(c.m_afFieldOfView[0], c.m_afAspect[0], c.m_afFar[0], c.m_afNear[0]);
}

void COrv7RenderPass::Projection(bool bStereo, int32_t nEye) {
  COrv7StereoScopic3D* pStereo = COrv7StereoScopic3D::GetInstance();
  if (bStereo && pStereo)
    pStereo->SetEyeProjection(nEye);
  else
    CameraZeroProjection();
}

void COrv7RenderPass::Render() {
  // Events installed on the Init worker are visible from here on.
  (void)GetPublishedCount();
  if (m_nBlankFrame) {
    RenderBlank();
  } else if (m_nMode == 1) {
    RenderBlank();
  } else if (m_nMode == 2) {
    RenderInterfaceOnly();
  } else if (m_bBlankRequest) {
    m_bBlankRequest = 0;
    RenderBlank();
  } else {
    // A scene frame wipes the blank colour, so a later blank frame clears to zeros unless a new
    // request sets it first.
    for (float& f : m_afBlankColour) f = 0.0f;
    RenderScene();
  }
}

void COrv7RenderPass::RenderBlank() {
  QxDrawBeginScene();
  uint32_t w, h;
  GetRenderSize(&w, &h);
  QxDrawSetViewport(0.0f, 0.0f, static_cast<float>(w), static_cast<float>(h), 0.0f, 1.0f);
  QxDrawSetClearDepth(1.0f);
  QxDrawSetClearColor(m_afBlankColour[0], m_afBlankColour[1], m_afBlankColour[2], m_afBlankColour[3]);
  QxDrawClear(7);
  QxDrawEndScene();
}

void COrv7RenderPass::RenderInterfaceOnly() {
  QxDrawSetClearColor(m_afBlankColour[0], m_afBlankColour[1], m_afBlankColour[2], m_afBlankColour[3]);
  if (m_afBlankColour[0] == 1.0f) QxDrawSetClearDepth(1.0f);
  Execute(15);
  COrv7StereoScopic3D* pStereo = COrv7StereoScopic3D::GetInstance();
  const int32_t nEyes = pStereo ? pStereo->GetEyeCount() : 1;
  for (int32_t e = 0; e < nEyes; ++e) {
    if (pStereo) pStereo->NextEye();
    Bind(3, kTargetFlags2D);
    QxDrawClear(7);
    Unbind();
    Bind(14, 32);
    CameraZeroProjection();
    QxDrawClear(7);
    if (!COrv7StereoScopic3D::s_bEnabled) Execute(78);
    for (uint32_t n : {60u, 62u, 63u, 64u, 65u, 66u}) Execute(n);
    Unbind();
  }
}

void COrv7RenderPass::RenderScene() {
  QxDrawPushCallback(ToggleRenderFrameCounter, nullptr);
  const bool bObjects = HasObjectManager();
  const int32_t nA = bObjects ? 3 : 0;
  // Has to come before the post-process update, which reads camera 0's view and projections. It
  // returns at once if FrameSetup already ran in this iteration.
  PrepareCameras();
  if (PostProcessScene* pScene = PostProcessSceneSlot::GetScene()) {
    m_pPostProcess->UploadFrameCurves();
    const COrv7CameraSet::SCameraRecord& c = COrv7CameraSet::GetInstance().m_aCameras[0];
    pScene->Update(c.mtxView, c.mtxReversedProjection, c.mtxViewProjection);
  }
  // Both buffers are recorded once here and replayed inside RenderEye, so two eyes share one
  // recording. A null buffer is skipped there.
  m_pPostProcessBuffer = m_pPostProcess->Record();
  m_pFinalSceneBuffer = m_pPostProcess->RecordFinalScene(-16);
  if (g_world.pfnResetPlayerParts) g_world.pfnResetPlayerParts();
  Execute(4);
  Execute(1);
  QxDrawBeginScene();
  CameraZeroProjection();
  Execute(0);
  if (IsEventEnabled(3)) {
    SetObjectCamera(3);
    for (int32_t n = 0; n < 3; ++n) Execute(16, n);
    Execute(23);
  }
  const bool bStereo = COrv7StereoScopic3D::s_bEnabled != 0;
  // With stereo on, slot 3 is left to RenderEye, which runs it after the eye's camera is set.
  if (!bStereo) Execute(3);
  QxDrawEndScene();
  Execute(2);
  Execute(13);
  // Undoes the switch-off that the 2D section of RenderEye queued in the previous frame.
  QxDrawPushCallback(SetZEnable, reinterpret_cast<void*>(1));
  if (IsEventEnabled(14)) Execute(14);
  const COrv7ShadowMap* pShadow = COrv7ShadowMap::GetInstance();
  if (pShadow && pShadow->IsEnabled()) {
    Execute(17);
    // The split number doubles as the target number, so the clamp keeps an odd setting within the
    // three shadow targets: 5 becomes 2 and draws three splits, -1 becomes 0 and draws one.
    const int32_t nLast = std::clamp(pShadow->m_settings.nSplitCountMinusOne, 0, 2);
    for (int32_t nSplit = 0; nSplit <= nLast; ++nSplit) RenderShadowSplit(nSplit);
  }
  COrv7StereoScopic3D* pStereo = COrv7StereoScopic3D::GetInstance();
  // Leaves the current eye at 1, so the first NextEye in RenderEye flips it to 0 and the second to
  // 1, in step with the loop index.
  if (bStereo && pStereo) pStereo->PrepareFrame();
  const int32_t nEyes = bStereo && pStereo ? 2 : 1;
  for (int32_t e = 0; e < nEyes; ++e) RenderEye(e, bStereo && pStereo, nA);
  if (bObjects) Execute(81);
  m_pPostProcess->ToggleHalf();
}

// Slots 5, 7 and 28 run for the first eye alone, and slot 8 replaces 7 for the second. nA goes to
// slot 39: 3 with an object manager, else 0.
void COrv7RenderPass::RenderEye(int32_t e, bool bStereo, int32_t nA) {
  COrv7StereoScopic3D* pStereo = COrv7StereoScopic3D::GetInstance();
  if (pStereo) pStereo->NextEye();
  if (bStereo) {
    pStereo->SetEyeCamera(e);
    Execute(3);
  }
  if (e == 0) Execute(5);
  Execute(21);
  Execute(15);
  // Camera 0 uses reversed depth, where the far plane is 0, so 0 is the empty value here; the
  // shadow targets clear to 1.
  QxDrawSetClearDepth(0.0f);
  QxDrawSetClearColor(m_afClearColour[0] * 0.8f, m_afClearColour[1] * 0.8f, m_afClearColour[2] * 0.8f,
                      m_afClearColour[3]);
  COrv7GameSurface* pSurface = COrv7GameSurface::GetInstance();
  const int32_t nH = pSurface ? pSurface->GetTextureId(3) : 0;
  // 1. The scene.
  Bind(3);
  QxDrawClear(7);
  Projection(bStereo, e);
  Execute(22);
  Execute(23);
  Execute(24);
  Execute(25, -1);
  Execute(6);
  Execute(29);
  Execute(e == 0 ? 7 : 8);
  Execute(39, nA);
  Execute(26);
  if (e == 0) Execute(28);
  Execute(30, nH);
  Execute(31);
  Execute(34, nH);
  Execute(32, nH);
  for (uint32_t n : {33u, 9u, 38u, 36u, 75u, 77u, 37u}) Execute(n);
  Unbind();
  // 2. "Sand Effect".
  Bind(5);
  QxDrawClear(1);
  Projection(bStereo, e);
  Execute(54);
  Unbind();
  // 3. "Low Resolution Effect".
  Bind(6);
  QxDrawClear(6);
  QxModelSetDrawFlags(0x22);
  Projection(bStereo, e);
  // Slot 22 has already run in the scene section. The flag is up for this repeat alone and drops
  // before slot 41 runs.
  COrv7Light::s_nSecondPass = 1;
  Execute(22);
  COrv7Light::s_nSecondPass = 0;
  Execute(41);
  SetObjectCamera(3);
  for (int32_t n = 0; n < 3; ++n) Execute(16, n);
  for (uint32_t n : {23u, 42u, 43u, 52u}) Execute(n);
  // The draw flags are not tied to a target: left at 0x22 they would carry over into the sections
  // that follow.
  QxModelSetDrawFlags(0);
  Unbind();
  // 4. "Bloom Light".
  Bind(9);
  QxDrawClear(1);
  Projection(bStereo, e);
  Execute(55);
  Unbind();
  // 5. "Sobel Filter".
  Bind(7);
  Projection(bStereo, e);
  Execute(47);
  Unbind();
  // 6. "Outline Effect".
  Bind(8, kTargetFlagsKeep);
  QxModelSetDrawFlags(0x22);
  Execute(48);
  QxDrawClear(6);
  Projection(bStereo, e);
  for (uint32_t n : {49u, 50u, 43u, 51u, 53u}) Execute(n);
  QxModelSetDrawFlags(0);
  Unbind();
  // 7. The "PostProcess" buffer, in submission order.
  if (m_pPostProcessBuffer) QxDrawPushCallback(ReplayPostProcessBuffer, m_pPostProcessBuffer);
  // 8. "Velocity Vector".
  Bind(10);
  Projection(bStereo, e);
  for (uint32_t n : {44u, 45u, 46u}) Execute(n);
  Unbind();
  // 9. "Motion Blur".
  Bind(11);
  Projection(bStereo, e);
  Execute(57);
  Unbind();
  // 10. "Heat Blur".
  Bind(12);
  Projection(bStereo, e);
  QxDrawClear(1);
  Execute(56);
  Execute(59);
  Unbind();
  // 11. "2D": the scene's colour, then the 2D layer.
  Bind(14, kTargetFlags2D);
  CameraZeroProjection();
  // The composed scene in list order, so it lies under the 2D layer rather than over it.
  if (m_pFinalSceneBuffer) QxDrawPushCallback(ReplayFinalSceneBuffer, m_pFinalSceneBuffer);
  for (uint32_t n : {62u, 63u, 65u, 64u, 66u}) Execute(n);
  // Depth testing goes off so that the fade covers the picture whatever depth is stored;
  // RenderScene queues the matching switch-on.
  QxDrawPushCallbackOpaque(SetZEnable, nullptr);
  // A fade whose low byte is 0 is skipped: 0xFFFFFF00 draws nothing, 0x00000080 draws. The colour
  // travels by value in the pointer argument, so no memory has to outlive this call.
  if (const PostProcessScene* pScene = PostProcessSceneSlot::GetScene(); pScene && (pScene->m_uFadeColour & 0xFF))
    QxDrawPushCallbackOpaque(DrawFadeOverlay, reinterpret_cast<void*>(static_cast<uintptr_t>(pScene->m_uFadeColour)));
  Unbind();
}

void COrv7RenderPass::RenderShadowSplit(int32_t nSplit) {
  COrv7GameSurface* pSurface = COrv7GameSurface::GetInstance();
  if (pSurface) {
    const float fSize = m_nShadowResolution ? 1024.0f : 512.0f;
    // Sized before Bind, since Bind sets the viewport from the target's rectangle.
    pSurface->SetSize(nSplit, fSize, fSize);
    QxDrawSetClearDepth(1.0f);
    pSurface->Bind(nSplit, 0);
    QxDrawClear(2);
  }
  // Camera 2 is the shadow camera (standard depth).
  const COrv7CameraSet& cams = COrv7CameraSet::GetInstance();
  // Near and far stand in normal order here, which goes with the clear to depth 1 above;
  // CameraZeroProjection and BuildCameraProjections exchange them.
  QxMatrixSetPerspectiveRad(cams.m_afFieldOfView[2], cams.m_afAspect[2], cams.m_afNear[2], cams.m_afFar[2]);
  for (uint32_t n : {16u, 18u, 19u, 20u}) Execute(n, nSplit);
  QxDrawResetRenderFlags(16, 0.0f);
  if (pSurface) pSurface->Unbind();
}

void COrv7RenderPass::BeginFrame() { InvalidateCameras(); }
void COrv7RenderPass::FrameSetup() { PrepareCameras(); }

void COrv7RenderPass::PrepareCameras() {
  // A lens value changed after the first call of an iteration has no effect on the matrices until
  // InvalidateCameras clears the flag.
  if (m_bFrameFlag) return;
  BuildCameraProjections();
  COrv7CameraSet& cams = COrv7CameraSet::GetInstance();
  cams.UpdateMatrices();
  ComputeCameraFrustums(cams);
  m_bFrameFlag = 1;
}

void COrv7RenderPass::BuildCameraProjections() {
  COrv7CameraSet& cams = COrv7CameraSet::GetInstance();
  // Counts down so that camera 0 comes last and its perspective is the one left set in the engine.
  for (int32_t n = COrv7CameraSet::kCameraCount - 1; n >= 0; --n) {
    QxMatrixSetPerspectiveRad(cams.m_afFieldOfView[n], cams.m_afAspect[n], cams.m_afFar[n], cams.m_afNear[n]);
    COrv7CameraSet::SCameraRecord& c = cams.m_aCameras[n];
    QxMatrixGetProjection(reinterpret_cast<D3DXMATRIX*>(&c.mtxReversedProjection));
    c.mtxProjection = cameraset::ReverseDepth(c.mtxReversedProjection);
  }
}

#include "render/ViewState.h"

// Built on the first call and shared by all callers. C++ guards that first construction against
// concurrent callers, but not later reads and writes of the state.
SOrv7ViewState& GetViewState() {
  static SOrv7ViewState s_state;
  return s_state;
}
