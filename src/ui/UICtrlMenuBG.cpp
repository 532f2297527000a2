/*
 * Runs the background behind the menus: an optional cut-scene, a movie and an overlay whose alpha
 * hides or uncovers the scene. Update first counts down m_fTimer, which starts the movie or the
 * fade, then advances StepSequence by one step, and last writes the overlay. The sequence loads
 * resources, plays until a close is requested and then unwinds to step 0, where IsReleasable lets
 * the controller go. Cut-scene work goes through a file-wide set of hooks, and only mode 2 uses
 * the scene and the overlay.
 */
#include "ui/UICtrlMenuBG.h"

#include <cstdio>

#include "core/Clock.h"
#include "file/resource/ResourceManager.h"
#include "render/RenderPass.h"
#include "ui/UICtrlBasis.h"
#include "ui/UIManager.h"
#include "win32/misc.h"

namespace {

// Shared by all controllers of this class. Any hook may be null, so each one is tested before it
// is called.
SOrv7MenuBGCutscene g_cutscene;
constexpr int32_t kScreenKind = 17;
constexpr uint32_t kResources[3] = {0xEDBD5002u, 0xBD0AB74Eu, 0x10F9C653u};
// The same value as the second key in kResources, so the scene's key is among the packages
// requested at step 0.
constexpr uint32_t kSceneKey = 0xBD0AB74Eu;
constexpr float kFadeTime = 0.25f;

SRenderPassPostProcessState* BackgroundState() {
  COrv7RenderPass* pPass = COrv7RenderPass::GetInstance();
  return pPass ? &pPass->m_postProcessState : nullptr;
}

float RawDelta() { return ORV::CGlobalTimer::GetInstance().m_fFrameDelta; }

}  // namespace

// The base class's result is ignored; only the countdown of m_fDuration decides when the fade is
// over.
bool COrv7FadeTimerUI::Update(float fDelta) {
  COrv7FadeTimer::Update(fDelta);
  m_fDuration -= fDelta;
  return m_fDuration <= 0.0f;
}

void COrv7UICtrlMenuBG::SetCutscene(const SOrv7MenuBGCutscene& cutscene) { g_cutscene = cutscene; }

COrv7UICtrlMenuBG::~COrv7UICtrlMenuBG() { Close(); }

// Looks the handle up each time, so a movie that has since gone counts as not playing even though
// its handle is still stored.
bool COrv7UICtrlMenuBG::IsMoviePlaying() const {
  COrv7UIManager& ui = m_pOwner ? *m_pOwner : COrv7UIManager::GetInstance();
  return m_nMovieHandle > 0 && ui.FindMovie(static_cast<uint32_t>(m_nMovieHandle)) != nullptr;
}

void COrv7UICtrlMenuBG::DeleteCutscene() {
  if (m_pCutscene && g_cutscene.pfnDelete) g_cutscene.pfnDelete(m_pCutscene);
  m_pCutscene = nullptr;
}

// Also run by the destructor. Both pointers are nulled, so a second call finds nothing to delete.
void COrv7UICtrlMenuBG::Close() {
  DeleteCutscene();
  delete m_pFadeTimer;
  m_pFadeTimer = nullptr;
}

int32_t COrv7UICtrlMenuBG::IsReleasable(int32_t nForce) {
  if (nForce) RequestClose();
  // Step 0 means the sequence has not begun or has unwound fully. Mode 0 never leaves step 0 by
  // itself, so it need not wait.
  return m_bCloseRequested && (m_nMode == 0 || m_nStep == 0) ? 1 : 0;
}

void COrv7UICtrlMenuBG::OnMovieMessage(void*, int32_t nMessageId, SUIMovieValue*, int32_t, const SUIMovieValue*) {
  if (nMessageId == 360 && m_nMode == 3) StartMovie();
  else if (nMessageId == 361) EndMovie();
}

void COrv7UICtrlMenuBG::StartMovie() {
  if (m_bCloseRequested) return;
  // In mode 3 a running movie is left alone; in other modes it is initialised again without
  // loading a second one.
  if (m_nMode == 3 && IsMoviePlaying()) return;
  COrv7UIManager& ui = m_pOwner ? *m_pOwner : COrv7UIManager::GetInstance();
  if (!IsMoviePlaying()) m_nMovieHandle = static_cast<int32_t>(ui.LoadMovie(ui.GetMovieId(kScreenKind), 0, nullptr, 1));
  // Checked again because the load above may have failed.
  if (!IsMoviePlaying()) return;
  char szVars[64];
  std::snprintf(szVars, sizeof(szVars), "larg0=%s&larg1=%d", "start", m_nStartParameter);
  // With a start parameter of 5 the variables read "larg0=start&larg1=5". They are set before
  // ctrl_Init is called, so they are in place when it runs.
  const auto h = static_cast<uint32_t>(m_nMovieHandle);
  ui.SetMovieVariables(h, szVars);
  ui.CallMovieFunction(h, "ctrl_Init", "", nullptr, 0);
}

void COrv7UICtrlMenuBG::EndMovie() {
  if (!IsMoviePlaying()) return;
  COrv7UIManager& ui = m_pOwner ? *m_pOwner : COrv7UIManager::GetInstance();
  const auto h = static_cast<uint32_t>(m_nMovieHandle);
  char szVars[32];
  // Update sets the timer to 3.3 when it starts the movie, so a movie ended within about the first
  // 0.3 seconds gets "end_imm" and a later one "end".
  std::snprintf(szVars, sizeof(szVars), "larg0=%s", m_fTimer > 3.0f ? "end_imm" : "end");
  ui.SetMovieVariables(h, szVars);
  ui.CallMovieFunction(h, "ctrl_End", "", nullptr, 0);
  // Overlay alpha 0 to 1: the background is covered again.
  if (m_nMode == 2) StartFade(0, kFadeTime, 0.0f, 1.0f);
}

void COrv7UICtrlMenuBG::FadeOut() {
  if (m_bCloseRequested) return;
  COrv7UIManager& ui = m_pOwner ? *m_pOwner : COrv7UIManager::GetInstance();
  if (IsMoviePlaying()) ui.CallMovieFunction(static_cast<uint32_t>(m_nMovieHandle), "ctrl_Fadeout", "", nullptr, 0);
  if (m_nMode != 2) return;
  BeginFadeIn();
}

// Takes the overlay from alpha 1 to 0, which uncovers the background, and has controller 1 fade in
// its movie too. The m_bFadingOut flag stops step 4 from starting this again on every update.
void COrv7UICtrlMenuBG::BeginFadeIn() {
  m_bFadingOut = 1;
  StartFade(0, kFadeTime, 1.0f, 0.0f);
  COrv7UIManager& ui = m_pOwner ? *m_pOwner : COrv7UIManager::GetInstance();
  if (auto* pBasis = static_cast<COrv7UICtrlBasis*>(ui.FindCtrl(1))) pBasis->FadeInCtrlMovie();
}

void COrv7UICtrlMenuBG::StartFade(uint32_t uColour, float fDuration, float fStartAlpha, float fEndAlpha) {
  SRenderPassPostProcessState* pState = BackgroundState();
  if (!pState) return;
  if (m_pFadeTimer) {
    // A fade that interrupts another begins at the alpha reached so far, not at the caller's
    // value, so the overlay does not jump. Interrupting at 0.6 gives a fade from 0.6, still over
    // the full duration.
    fStartAlpha = m_pFadeTimer->m_fAlpha;
    delete m_pFadeTimer;
    m_pFadeTimer = nullptr;
  }
  // Written as a negated test so that a NaN also becomes 0.
  if (!(fStartAlpha >= 0.0f)) fStartAlpha = 0.0f;
  if (fStartAlpha > 1.0f) fStartAlpha = 1.0f;
  m_pFadeTimer = new COrv7FadeTimerUI(&pState->uOverlayColour, uColour, fDuration, fStartAlpha, fEndAlpha);
  m_uFadeColour = uColour;
  // Update holds the overlay at this level once the timer has been deleted.
  m_fFadeLevel = fEndAlpha;
}

// Takes at most one step per call. The normal path is 0, 1, 3, 4, 5, 6, 7 and back to 0; a close
// during loading or before the start goes through step 2 to cancel the loads.
void COrv7UICtrlMenuBG::StepSequence(float fDelta) {
  ORV::COrv7ResourceManager* pGroup = ORV::COrv7ResourceManager::GetCutsceneCommonUIResourceGroup();
  switch (m_nStep) {
    case 0:
      if (m_bCloseRequested || m_nMode == 0) return;
      if (m_nMode == 2) {
        m_pCutscene = nullptr;
        if (pGroup)
          for (uint32_t uKey : kResources) pGroup->RequestDpl(uKey);
      }
      if (pGroup) pGroup->BeginLoad();
      m_fTimer = 3.0f;
      m_bFadingOut = 0;
      // Full level with colour 0 keeps the scene covered until a fade uncovers it.
      m_fFadeLevel = 1.0f;
      m_uFadeColour = 0;
      m_nStep = 1;
      return;
    case 1:
      if (m_bCloseRequested) m_nStep = 2;
      else if (!pGroup || pGroup->UpdateLoad() != 0) m_nStep = 3;
      return;
    case 2:
      // Stays here until the loads are cancelled. Kept resources are not cancelled at all.
      if (m_bKeepResources || !pGroup || pGroup->CancelLoads() == 1) m_nStep = 5;
      return;
    case 3:
      if (m_bCloseRequested) {
        m_nStep = 2;
        return;
      }
      // Holds the loaded background back until m_bReady is set; a close is still noticed above.
      if (!m_bReady) return;
      if (m_nMode == 2 && g_cutscene.pfnCreate) m_pCutscene = g_cutscene.pfnCreate(kSceneKey);
      {
        char szLine[64];
        std::snprintf(szLine, sizeof(szLine), "menu background: mode %d, %s\n", m_nMode,
                      m_pCutscene ? "cut-scene made" : "no cut-scene");
        OutputDebugStringA(szLine);
      }
      if (!IsMoviePlaying() && m_bAutoStart) {
        // Zero stops the countdown in Update, which would otherwise start the movie when it ran
        // out.
        m_fTimer = 0.0f;
        BeginFadeIn();
      }
      m_nStep = 4;
      return;
    case 4:
      // Only the step changes here, so the scene still gets its update in this call.
      if (m_bCloseRequested) m_nStep = 5;
      if (m_nMode == 2 && m_pCutscene && g_cutscene.pfnUpdate) g_cutscene.pfnUpdate(m_pCutscene, fDelta);
      if (!IsMoviePlaying() && m_bAutoStart && !m_bFadingOut) {
        m_fTimer = 0.0f;
        BeginFadeIn();
      }
      return;
    case 5:
      if (m_nMode == 2 && m_pCutscene) {
        // Released first, then updated once, so the scene can act on the release before step 6
        // asks whether it has finished.
        if (g_cutscene.pfnRelease) g_cutscene.pfnRelease(m_pCutscene);
        if (g_cutscene.pfnUpdate) g_cutscene.pfnUpdate(m_pCutscene, fDelta);
      }
      m_nStep = 6;
      return;
    case 6:
      if (m_nMode == 2 && m_pCutscene) {
        // The scene goes on being updated until it reports its end. Without the pfnIsFinished hook
        // it is deleted straight away.
        if (g_cutscene.pfnIsFinished && !g_cutscene.pfnIsFinished(m_pCutscene)) {
          if (g_cutscene.pfnUpdate) g_cutscene.pfnUpdate(m_pCutscene, fDelta);
          return;
        }
        DeleteCutscene();
        OutputDebugStringA("menu background: cut-scene ended\n");
      }
      m_nStep = 7;
      return;
    case 7:
      if (!m_bKeepResources && pGroup) pGroup->ClearGroup(false);
      m_nStep = 0;
      return;
    default: m_nStep = 0; return;
  }
}

void COrv7UICtrlMenuBG::Update() {
  const float fDelta = RawDelta();
  if (!m_bCloseRequested && m_nMode == 2 && m_fTimer > 0.0f) {
    m_fTimer -= fDelta;
    if (m_fTimer <= 0.0f) {
      m_fTimer = 0.0f;
      SRenderPassPostProcessState* pState = BackgroundState();
      if (IsMoviePlaying()) {
        // The fade waits until the controller is ready and the overlay state is active.
        if (m_bReady && pState && pState->bActive) FadeOut();
        else m_fTimer = 0.001f;
      } else if (m_bAutoStart) {
        StartMovie();
        m_fTimer = 3.3f;
      } else {
        // A tiny positive value makes the countdown run out again on the next update; 0 would end
        // the retries, as only a timer above 0 is counted.
        m_fTimer = 0.001f;
      }
    }
  }
  StepSequence(fDelta);
  if (m_nMode != 2) return;
  SRenderPassPostProcessState* pState = BackgroundState();
  if (!pState) return;
  if (m_pFadeTimer) {
    if (m_pFadeTimer->Update(fDelta)) {
      delete m_pFadeTimer;
      m_pFadeTimer = nullptr;
    }
  } else {
    // The low byte of the colour is its alpha: 0x11223344 keeps 0x112233 and gets a new last byte.
    // This is written only while no fade timer is driving the overlay.
    pState->uOverlayColour = (m_uFadeColour & 0xFFFFFF00u) | static_cast<uint32_t>(COrv7FadeTimer::ByteAlpha(m_fFadeLevel));
  }
}
