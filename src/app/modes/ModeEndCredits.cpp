/*
 * Plays the credits movie into a render texture and draws it as one full-screen quad, passing from
 * StateStart through parts A and B to StateLeave. Ticks advance the movie and record the quad into
 * m_drawList; the render pass submits that list through an event placed in its slot. The event
 * points back at the mode, so it has to be reset before the mode goes. CreateMovieTexture and
 * ReleaseMovieTexture form a pair, with m_pTextureCreator non-null while the texture is held, and
 * g_nEnding2Prepared tells the cut-scene mode whether the player skipped the credits.
 */
#include "app/modes/ModeEndCredits.h"

#include <cmath>
#include <new>

#include "app/ModeTable.h"
#include "app/modes/ModeCutscene.h"
#include "app/modes/UiPackages.h"
#include "engine/frontend/QxFrontEnd.h"
#include "file/resource/Resource.h"
#include "game/input/ControllerManager.h"
#include "movie/MovieManager.h"
#include "render/RenderPass.h"
#include "sound/SoundDirector.h"
#include "ui/UIManager.h"

namespace {

constexpr const char* kMovieName = "credits";
constexpr uint32_t kCreditsPackage = 0xA0D1E0E4u;
constexpr int32_t kMenuResultKind = 5;
constexpr int32_t kCtrlEndCredits = 11;
constexpr int32_t kCtrlDemo = 9;
constexpr int32_t kDemoShowSkip = 9;
constexpr int32_t kScreenMovie = 2610;
constexpr int32_t kSortKey = -16;
constexpr uint32_t kRenderPassSlot = 60;
constexpr int32_t kPartATime = 64000;
constexpr int32_t kTriangleList = 4;
constexpr float kLayoutAspect = 1280.0f / 720.0f;

void CreateTexture() {
  QxSystemCreateRenderTexture(COrv7ModeEndCredits::kMovieTexture, COrv7ModeEndCredits::kTextureWidth,
                              COrv7ModeEndCredits::kTextureHeight, 1, 0);
}

}  // namespace

// The texture is dropped on loss and made again on reset under the same id and size, so
// kMovieTexture stays usable in the draw list without any other code taking part.
void CCreditsMovieTextureCreator::OnDeviceLost() { QxSystemDestroyRenderTexture(COrv7ModeEndCredits::kMovieTexture); }
void CCreditsMovieTextureCreator::OnDeviceReset() { CreateTexture(); }

COrv7ModeEndCredits::COrv7ModeEndCredits() : m_drawList("End Credits Movie", 0x10000) {}

// A mode deleted before it left takes its render-pass event and texture with it.
COrv7ModeEndCredits::~COrv7ModeEndCredits() {
  // A non-null creator means ReleaseMovieTexture has not run yet, and it resets the slot itself.
  // Otherwise the slot alone is cleared, as an event left there would call into a deleted mode.
  if (m_pTextureCreator) {
    ReleaseMovieTexture();
  } else if (COrv7RenderPass* pPass = COrv7RenderPass::GetInstance()) {
    pPass->ResetEvent(kRenderPassSlot);
  }
}

float COrv7ModeEndCredits::Projection(float fAspect, float* pOut16) {
  // A missing or broken aspect draws as the layout's own.
  const float a = (std::isfinite(fAspect) && fAspect > 0.0f) ? fAspect : kLayoutAspect;
  if (a > kLayoutAspect) {
    // Wider than the layout: the view grows sideways and the picture keeps its shape. At 21:9 the
    // width is 720 * 21 / 9 = 1680, so e = (1680 - 1280) / 2 = 200 and x runs from -200 to 1480.
    const float e = (a * kLayoutHeight - kLayoutWidth) / 2.0f;
    OrthoOffCenter(pOut16, -e, kLayoutWidth + e, kLayoutHeight, 0.0f, 0.0f, 1.0f);
    return e;
  }
  if (a < kLayoutAspect) {
    // Narrower than the layout: the view grows up and down. At 4:3 the height is 1280 * 3 / 4 =
    // 960, so e = (960 - 720) / 2 = 120 and y runs from -120 to 840.
    const float e = (kLayoutWidth / a - kLayoutHeight) / 2.0f;
    OrthoOffCenter(pOut16, 0.0f, kLayoutWidth, kLayoutHeight + e, -e, 0.0f, 1.0f);
    return e;
  }
  OrthoOffCenter(pOut16, 0.0f, kLayoutWidth, kLayoutHeight, 0.0f, 0.0f, 1.0f);
  return 0.0f;
}

void COrv7ModeEndCredits::DrawFrame(DrawList2D& list, float fAspect, uint32_t uViewWidth, uint32_t uViewHeight) {
  list.BeginDraw(kSortKey);
  float m[16];
  Projection(fAspect, m);
  list.SetProjection(m);
  list.SetViewport(0, 0, uViewWidth, uViewHeight, 0.0f, 1.0f);
  list.m_uTexture = kMovieTexture;
  void* p = list.BeginVertices(kTriangleList, 6, sizeof(Vertex));
  // Without vertex memory the quad is left out and EndVertices is not called, but EndDraw still
  // closes the list.
  if (p) {
    const bool bWide = (list.m_uFlags & DrawList2D::kFlagWideQuad) != 0;
    // The wide quad reaches 2 units past the layout on each side, and its texel coordinates grow
    // by the same 2, so the scale stays one texel per unit: x from -2.5 to 1281.5 goes with u from
    // -2 to 1282.
    const float d = bWide ? 2.0f : 0.0f;
    const float x0 = -d - 0.5f, y0 = -d - 0.5f;
    const float x1 = kLayoutWidth + d - 0.5f, y1 = kLayoutHeight + d - 0.5f;
    const int16_t u0 = static_cast<int16_t>(-d), v0 = static_cast<int16_t>(-d);
    const int16_t u1 = static_cast<int16_t>(kTextureWidth + d), v1 = static_cast<int16_t>(kTextureHeight + d);
    // Two triangles that share the diagonal from (x0, y0) to (x1, y1) and run the same way round,
    // so both face the same side.
    const Vertex quad[6] = {{x0, y0, u0, v0}, {x0, y1, u0, v1}, {x1, y1, u1, v1},
                            {x0, y0, u0, v0}, {x1, y1, u1, v1}, {x1, y0, u1, v0}};
    Vertex* pOut = static_cast<Vertex*>(p);
    for (int i = 0; i < 6; ++i) pOut[i] = quad[i];
    list.EndVertices();
  }
  list.EndDraw();
}

void COrv7ModeEndCredits::CreateMovieTexture() {
  // A movie that already has its entry flag set is not opened again.
  if (GetMovieEntryFlag(kMovieName) == 0) OpenMovie(kMovieName, kMovieTexture);
  CreateTexture();
  // An older creator goes first, so a single one answers device events for this mode.
  delete m_pTextureCreator;
  m_pTextureCreator = new CCreditsMovieTextureCreator();
}

void COrv7ModeEndCredits::ReleaseMovieTexture() {
  // An empty recording takes the place of the last frame, so the list no longer draws with the
  // texture destroyed below.
  m_drawList.BeginDraw(kSortKey);
  m_drawList.EndDraw();
  if (COrv7RenderPass* pPass = COrv7RenderPass::GetInstance()) pPass->ResetEvent(kRenderPassSlot);
  StopMovie();
  // The creator goes before the texture: if it were still there, a device reset could bring the
  // texture back after the mode had given it up.
  delete m_pTextureCreator;
  m_pTextureCreator = nullptr;
  QxSystemDestroyRenderTexture(kMovieTexture);
}

void COrv7ModeEndCredits::DrawMovieFrame() {
  COrv7MovieManager* pMovies = COrv7MovieManager::FindInstance();
  if (!pMovies) return;
  // The movie is advanced here, once per tick, before the quad that shows it is recorded.
  pMovies->Update();
  const QxDisplayWords& mode = COrv7VideoOutput::GetMode();
  // The back buffer is the render size; no antialiasing factor divides it yet.
  DrawFrame(m_drawList, QxDisplayAspectRatio, mode.anWord[0], mode.anWord[1]);
}

void COrv7ModeEndCredits::SubmitDrawList() { m_drawList.Submit(); }

namespace {

// While input is inactive the movie pauses; once active again a held pause resumes it on every
// tick.
void HandlePause(int32_t& bPaused) {
  if (!CControllerManagerX360::GetInstance().m_bPollingOn) {
    PauseMovie(1);
    bPaused = 1;
  } else if (bPaused) {
    PauseMovie(0);
  }
}

}  // namespace

int32_t COrv7ModeEndCredits::StateStart(int32_t nEvent) {
  if (nEvent == kFsmEnter) {
    QxSystemSetFrontEndMode(1);
    COrv7UIManager& ui = COrv7UIManager::GetInstance();
    ui.Initialize(1);
    // Throws away an answer left by an earlier screen.
    TakeMenuResult(kMenuResultKind, 0);
    if (COrv7UICtrl* p = ui.CreateCtrl(kCtrlEndCredits)) p->m_anWord[16] = 0;
    ui.CreateCtrl(kCtrlDemo);
    uipack::Request(kCreditsPackage);
    // The screen's package loads while the movie is being prepared, but this state waits for the
    // movie alone; part A steps the load and waits for its end.
    uipack::StartUiGroup();
    CreateMovieTexture();
  } else if (nEvent == kFsmTick && MoviePrepared()) {
    ChangeState(&COrv7ModeEndCredits::StatePartA);
  }
  return 0;
}

int32_t COrv7ModeEndCredits::StatePartA(int32_t nEvent) {
  if (nEvent == kFsmEnter) {
    PlayMovie(0);
    using Event = COrv7RenderingEvent<COrv7ModeEndCredits>;
    // The event is built in place in the slot's fixed storage, so a larger one would write past
    // its end.
    static_assert(sizeof(Event) <= kRenderingEventStorage, "the credits event must fit a render-pass slot");
    if (COrv7RenderPass* pPass = COrv7RenderPass::GetInstance()) {
      if (void* pSlot = pPass->GetEvent(kRenderPassSlot)) new (pSlot) Event(this, &COrv7ModeEndCredits::SubmitDrawList);
    }
    COrv7SoundDirector::GetInstance().PlayMusic("EndrollA", 2, 1);
  } else if (nEvent == kFsmTick) {
    HandlePause(m_bPaused);
    if (IsInterruptRequested()) {
      m_nFinishIndex = 0;
      ChangeState(&COrv7ModeEndCredits::StateLeave);
      return 0;
    }
    // The load is stepped on each tick, whatever the movie's time, since part B needs the package.
    // Part B starts when the package is loaded and the play time is above 64000; without a movie
    // manager the time is not asked for.
    const bool bLoaded = uipack::StepUiGroup() == ORV::kLoadDone;
    DrawMovieFrame();
    COrv7MovieManager* pMovies = COrv7MovieManager::FindInstance();
    if (bLoaded && (!pMovies || pMovies->GetPlayTime() > kPartATime)) ChangeState(&COrv7ModeEndCredits::StatePartB);
  }
  return 0;
}

int32_t COrv7ModeEndCredits::StatePartB(int32_t nEvent) {
  COrv7UIManager& ui = COrv7UIManager::GetInstance();
  if (nEvent == kFsmEnter) {
    // The package's data goes in before the screen that is loaded next. A missing sub-package is
    // passed over and the screen is requested all the same.
    if (CDplPackage* p = uipack::SubPackage(kCreditsPackage, 0)) ui.LoadUIData(p, 0);
    ui.LoadMovie(kScreenMovie, 0, nullptr, 1);
    ui.RequestDemoUi(kDemoShowSkip);
    COrv7SoundDirector::GetInstance().PlayMusic("EndrollB", 2, 1);
  } else if (nEvent == kFsmTick) {
    HandlePause(m_bPaused);
    if (IsInterruptRequested()) {
      m_nFinishIndex = 0;
      ChangeState(&COrv7ModeEndCredits::StateLeave);
      return 0;
    }
    DrawMovieFrame();
    if (ui.IsDemoSkipPressed()) {
      // A skip here also skips the second ending: the cut-scene mode finds the flag set and
      // releases that ending instead of playing it. Credits that run to their end set 0 below, and
      // the ending plays.
      g_nEnding2Prepared = 1;
      ChangeState(&COrv7ModeEndCredits::StateLeave);
      return 0;
    }
    COrv7MovieManager* pMovies = COrv7MovieManager::FindInstance();
    if (pMovies && (pMovies->GetState() == 6 || pMovies->GetState() == 1)) {
      g_nEnding2Prepared = 0;
      ChangeState(&COrv7ModeEndCredits::StateLeave);
    }
  }
  return 0;
}

int32_t COrv7ModeEndCredits::StateLeave(int32_t nEvent) {
  COrv7UIManager& ui = COrv7UIManager::GetInstance();
  if (nEvent == kFsmEnter) {
    QxSystemSetFrontEndMode(0);
    ui.DetachRenderEvents();
    // Texture and render event go as soon as the state is entered, while the UI stays until the
    // package group is cancelled on a later tick.
    ReleaseMovieTexture();
  } else if (nEvent == kFsmTick && uipack::CancelUiGroup()) {
    uipack::Drop(kCreditsPackage);
    ui.Finalize();
    Finish(0);
  }
  return 0;
}

COrv7Mode* CreateModeEndCredits(void** ppSlot) { return CreateModeObject<COrv7ModeEndCredits>(ppSlot); }
void DestroyModeEndCredits(void* pMode) { DestroyModeObject<COrv7ModeEndCredits>(pMode); }
