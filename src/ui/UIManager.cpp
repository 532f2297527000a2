#include "ui/UIManager.h"

#include <new>

#include "core/Clock.h"
#include "core/math/ScreenSize.h"
#include "d3d9/d3dx9math.h"
#include "engine/frontend/QxMatrix.h"
#include "game/input/Orv7Input.h"
#include "render/DrawList2D.h"
#include "render/RenderPass.h"
#include "render/RenderingEvent.h"
#include "ui/VexilTextManager.h"

COrv7UIManager& COrv7UIManager::GetInstance() {
  static COrv7UIManager s_manager;
  return s_manager;
}

// Wall time of the frame: the UI keeps stepping while the game clock is paused or scaled.
void COrv7UIManager::Update() { Advance(ORV::CGlobalTimer::GetInstance().m_fFrameDelta); }

// The menu map is frozen until a UI step has run, so that on frames without one it keeps its
// edges for the next step. A step advances the movies of the movie list.
void COrv7UIManager::Advance(float fDelta) {
  zylib::CZyUserInput& menu = ORV::COrv7Input::GetInstance().m_aMap[ORV::COrv7Input::kMenu];
  menu.m_bSuspended = true;
  if (!(fDelta > 0.0f)) return;
  m_fStepTime += fDelta;
  if (m_fStepTime < kStepSeconds) return;
  m_fStepTime -= kStepSeconds;
  // A long frame runs one step and drops the rest.
  if (m_fStepTime >= kStepSeconds) m_fStepTime = 0.0f;
  ++m_nSteps;
  menu.m_bSuspended = false;
  COrv7VexilTextManager::GetInstance().ClearButtonMessages();
  m_movieList.StepAll();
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
  m_hudRenderer.Execute(&m_drawContext, 0);
  QxMatrixPop();
  m_uHudBatches = m_drawContext.Submit("HUD");
  if (m_uHudBatches) ++m_uHudFrames;
}

void COrv7UIManager::BindHudEvent() {
  COrv7RenderPass* pPass = COrv7RenderPass::GetInstance();
  if (!pPass || !m_bInitialized) return;
  using Event = COrv7RenderingEvent<COrv7UIManager>;
  static_assert(sizeof(Event) <= kRenderingEventStorage);
  if (void* p = pPass->GetEvent(kHudSubmitSlot)) {
    new (p) Event(this, &COrv7UIManager::DrawHud);
    m_bHudBound = 1;
  }
}

void COrv7UIManager::UnbindHudEvent() {
  if (!m_bHudBound) return;
  m_bHudBound = 0;
  COrv7RenderPass* pPass = COrv7RenderPass::GetInstance();
  if (!pPass) return;
  auto* pEvent = dynamic_cast<COrv7RenderingEvent<COrv7UIManager>*>(pPass->PeekEvent(kHudSubmitSlot));
  if (pEvent && pEvent->GetTarget() == this) pPass->ResetEvent(kHudSubmitSlot);
}
