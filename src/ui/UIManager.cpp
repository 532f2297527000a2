#include "ui/UIManager.h"


#include "core/Clock.h"
#include "core/math/ScreenSize.h"
#include "d3d9/d3dx9math.h"
#include "engine/frontend/QxMatrix.h"
#include "game/input/Orv7Input.h"
#include "render/DrawList2D.h"
#include "render/RenderPass.h"
#include "render/RenderingEvent.h"
#include "ui/UICompositeTexture.h"
#include "ui/VexilTextManager.h"
#include "save/ProfileManager.h"

COrv7UIManager& COrv7UIManager::GetInstance() {
  static COrv7UIManager s_manager;
  return s_manager;
}

float COrv7UIManager::s_fAccumulator = 0.0f;

// Wall time of the frame: the UI keeps stepping while the game clock is paused or scaled.
void COrv7UIManager::Update() {
  if (!m_bInitialized || m_bSteppedThisFrame) return;
  ++m_nFrames;
  m_bSteppedThisFrame = 1;
  ResumeScript();
  if (m_bReleasePending && TryRelease() == 1) m_bReleasePending = 0;
  if (--m_nKeepActive <= 0) {
    m_nKeepActive = 0;
    SetModalInputFlag(false);
  }
  // The profile manager's state word 1 blocks input.
  if (GetProfileManager().m_anPendingEvent[0] == 1) SetModalInputFlag(true);
  // The menu map is frozen until a UI step has run, so that on frames without one it keeps
  // its edges for the next step (a press seen meanwhile waits for it); its repeats count the
  // steps' time, not the frames'.
  zylib::CZyUserInput& menu = ORV::COrv7Input::GetInstance().m_aMap[ORV::COrv7Input::kMenu];
  menu.m_bSuspended = true;
  menu.m_fStepSeconds = kStepSeconds;
  const float fDelta = ORV::CGlobalTimer::GetInstance().m_fFrameDelta;
  float fSum = s_fAccumulator + fDelta;
  if (!(fSum >= 0.0f)) fSum = 0.0f;
  else if (fSum > kMaxAccumulated) fSum = kMaxAccumulated;
  s_fAccumulator = fSum;
  // At most one movie step a frame; a surplus is worked off one step per later frame.
  if (s_fAccumulator > kStepSeconds) {
    s_fAccumulator -= kStepSeconds;
    StepMovies();
    ++m_nSteps;
    menu.m_bSuspended = false;
  }
  m_ctrls.Update();
  m_objList.Update();
  COrv7VexilTextManager::GetInstance().Update(fDelta);
}

void COrv7UIManager::Advance(float fDelta) {
  ORV::CGlobalTimer& clock = ORV::CGlobalTimer::GetInstance();
  const float fSaved = clock.m_fFrameDelta;
  clock.m_fFrameDelta = fDelta;
  BeginFrame();
  Update();
  clock.m_fFrameDelta = fSaved;
}

void COrv7UIManager::DrawHudHook(void* pSelf) {
  auto* p = static_cast<COrv7UIManager*>(pSelf);
  if (p->m_bHudBound) p->DrawHud();
}

namespace {
// A render target's rectangle starts each frame transparent and without area-mask marks (what
// the scene left in the shared stencil): an unblended fill of colour 0 that takes the marks away.
void ClearTarget(COrv7UIDrawContext* pContext, const D3DXMATRIX& projection, const SUIRenderTargetEntry& e) {
  struct Vertex {
    float x, y;
    uint32_t uColour;
  };
  pContext->SetVertexShaderConstants(0, &projection.m[0][0], 4);
  pContext->SetRenderFlags(COrv7UIDrawContext::kMaskClearFlags);
  pContext->SetTexture(0);
  auto* v = static_cast<Vertex*>(pContext->RequestVertices(COrv7UIDrawContext::kTriangleStrip, sizeof(Vertex), 4));
  if (!v) return;
  const float L = e.x, T = e.y, R = float(e.x) + e.w, B = float(e.y) + e.h;
  v[0] = {L, T, 0};
  v[1] = {R, T, 0};
  v[2] = {L, B, 0};
  v[3] = {R, B, 0};
}
}  // namespace

// The movies of a target draw through their renderers into a draw context under the list's
// projection: the main target's batches wait for the movie submit (slot 66), a render target's
// go at once into its render texture.
void COrv7UIManager::DrawMovies(void* pSelf, DrawList2D&, uint32_t uTarget) {
  auto* p = static_cast<COrv7UIManager*>(pSelf);
  if (!p->m_bInitialized || p->m_bReleasePending) return;
  D3DXMATRIX projection;
  const SUIRenderTargetEntry* pEntry = nullptr;
  if (uTarget == 0) {
    const SUICanvas c = COrv7UIRenderManager::FitCanvas(COrv7UIRenderManager::GetScreen());
    OrthoOffCenter(&projection.m[0][0], c.fLeft, c.fRight, c.fBottom, c.fTop, 0.0f, 1.0f);
  } else {
    const COrv7UIRenderTarget* t = p->m_render.FindTarget(uTarget);
    if (!t) return;
    pEntry = &t->m_entry;
    const SUIRenderTargetEntry& e = *pEntry;
    OrthoOffCenter(&projection.m[0][0], e.x, float(e.x) + e.w, float(e.y) + e.h, e.y, 0.0f, 1.0f);
  }
  COrv7UIDrawContext& context = p->m_movieContext;
  if (uTarget == 0) context.Clear();
  COrv7UIDrawContext own;
  COrv7UIDrawContext& into = uTarget == 0 ? context : own;
  QxMatrixPush();
  QxMatrixSet(&projection);
  if (pEntry) ClearTarget(&own, projection, *pEntry);
  p->m_movieList.DrawTarget(&into, static_cast<int32_t>(uTarget));
  // Then the HUD's commands of the target (the radar's square for target 1).
  if (pEntry) p->m_hudRenderer.Execute(&own, static_cast<int32_t>(uTarget));
  QxMatrixPop();
  if (uTarget != 0) own.Submit("UI Target");
}

void COrv7UIManager::SubmitMoviesHook(void* pSelf) {
  auto* p = static_cast<COrv7UIManager*>(pSelf);
  p->m_uMovieBatches = p->m_movieContext.Submit("UI");
}

void COrv7UIManager::DrawHud() {
  if (!m_bInitialized) return;
  float fWidth = zylib::GetScreenWidth(), fHeight = zylib::GetScreenHeight();
  if (!(fWidth > 0.0f) || !(fHeight > 0.0f)) {
    fWidth = 1280.0f;
    fHeight = 720.0f;
  }
  D3DXMATRIX screen;
  OrthoOffCenter(&screen.m[0][0], 0.0f, fWidth, fHeight, 0.0f, 0.0f, 1.0f);
  QxMatrixPush();
  QxMatrixSet(&screen);
  // Composite sprites show the picture of the UI render target that draws it.
  const COrv7UIRenderTarget* pComposite = m_render.FindTarget(kUICompositeTarget);
  SetUICompositeTexture(pComposite ? pComposite->m_entry.uTexture : 0);
  m_hudRenderer.Execute(&m_drawContext, 0);
  QxMatrixPop();
  m_uHudBatches = m_drawContext.Submit("HUD");
  if (m_uHudBatches) ++m_uHudFrames;
}

// The HUD draws in the UI's slot-64 event while the game renders its objects.
void COrv7UIManager::BindHudEvent() {
  if (!m_bInitialized) return;
  m_bHudBound = 1;
  if (!m_render.IsBound()) m_render.BindEvents();
}

void COrv7UIManager::UnbindHudEvent() { m_bHudBound = 0; }
