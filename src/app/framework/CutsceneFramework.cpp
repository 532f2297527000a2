/*
 * Runs one in-game cinema from its load to the release of its resources. Build takes
 * m_uCinemaArgument and m_bUseUiGroup, which must be set before it, and steps the new cinema until
 * it is loaded, still loading or failed. Step then drives the cinema first and the objects,
 * cameras and effects after it. When the cinema ends, EndScene requests the release, and Step sets
 * m_bFinished once the resource manager's state says released.
 */
#include "app/framework/CutsceneFramework.h"

#include <cstdio>

#include "file/resource/ResourceManager.h"
#include "game/camera/CameraManager.h"
#include "game/cinema/Cinema.h"
#include "game/cinema/CinemaManager.h"
#include "game/resource/CutsceneResourceManager.h"
#include "game/object/core/ObjManager.h"
#include "game/object/Vibration.h"
#include "engine/model/ModelTextureManager.h"
#include "physics/collision/CollisionWorld.h"
#include "render/RenderPass.h"
#include "win32/misc.h"

using ORV::COrv7ResourceManager;

COrv7Cinema* g_pCutsceneCinema = nullptr;

COrv7CutsceneFramework::~COrv7CutsceneFramework() { Shutdown(); }

bool COrv7CutsceneFramework::Build() {
  COrv7ModelTextureManager::Create();
  COrv7CollisionWorld::GetInstance()->Init();
  g_bCutsceneRunning = 1;
  m_nRunning = 1;
  m_bFinished = 0;
  CreateCommonTexturePacks(m_bUseUiGroup ? COrv7ResourceManager::GetCutsceneCommonUIResourceGroup()
                                         : COrv7ResourceManager::GetCutsceneCommonResourceGroup());
  // A cinema left by an earlier build is finished and deleted before the pointer is reused;
  // otherwise it would leak.
  DeleteFrameworkCinema(g_pCutsceneCinema);
  g_pCutsceneCinema = new COrv7Cutscene();
  COrv7CinemaManager* pManager = g_pCutsceneCinema->GetCinemaManager();
  COrv7CinemaManager::SSegmentSlot& second = pManager->GetSlot(0);
  COrv7CinemaManager::SSegmentSlot& scene = pManager->GetSlot(1);
  if (m_bUseUiGroup) {
    // The menu background: one group for the package and the scene, no second object manager.
    COrv7ResourceManager* pUi = COrv7ResourceManager::GetCutsceneCommonUIResourceGroup();
    g_pCutsceneCinema->SetResourceGroup(pUi);
    second.pObjects = nullptr;
    second.pGroup = nullptr;
    scene.pGroup = pUi;
  } else {
    g_pCutsceneCinema->SetResourceGroup(COrv7ResourceManager::GetCutsceneCommonResourceGroup());
    second.pObjects = ORV::GetObjManager(2);
    second.pGroup = COrv7ResourceManager::GetCutscene1ResourceGroup();
    scene.pGroup = COrv7ResourceManager::GetCutscene2ResourceGroup();
  }
  scene.pObjects = ORV::GetObjManager(3);
  g_pCutsceneCinema->SetCinemaId(m_uCinemaArgument);
  ORV::SetCurrentObjManager(ORV::GetObjManager(2));
  COrv7CameraManager::Create();
  COrv7CameraManager::GetInstance()->SelectDirector(2);
  InstallSceneEvents();
  m_nState = 0;
  m_nFrames = 0;
  m_nLastCut = 0;
  // The preparation and the load of the package take the first steps; a package still on its way
  // goes on loading in the following steps, a frame each, however many it takes. A load that
  // fails finishes the cinema.
  m_bLoaded = 0;
  // Stops at m_nFirstLoad 0 (loaded) or at a non-zero m_uSceneKey (package on its way). Counts 0
  // to 2999 each step the cinema; at 3000 the build gives up without another step.
  for (int32_t nSteps = 0; g_pCutsceneCinema->m_nFirstLoad != 0 && g_pCutsceneCinema->m_uSceneKey == 0; ++nSteps) {
    if (nSteps == kMaxLoadSteps || !StepCinemaFrame(g_pCutsceneCinema, 0.0f)) {
      OutputDebugStringA("cut-scene: the cinema's scene did not load; the cut-scene ends\n");
      EndScene();
      return false;
    }
  }
  NoteLoaded();
  return true;
}

// Acts once per build: m_bLoaded keeps the calls Step makes every frame from switching rendering
// on and writing the lines again.
void COrv7CutsceneFramework::NoteLoaded() {
  if (m_bLoaded || !g_pCutsceneCinema || g_pCutsceneCinema->m_nFirstLoad != 0) return;
  m_bLoaded = 1;
  // The scene's objects are drawn from the frame its load is done.
  SetObjectRendering(true);
  const char* pszName = g_pCutsceneCinema->GetCinemaManager()->GetName();
  char sz[128];
  std::snprintf(sz, sizeof sz, "cut-scene: cinema 0x%08X \"%s\" loaded\n", m_uCinemaArgument, pszName ? pszName : "");
  OutputDebugStringA(sz);
  // The cinema's sound bank and cue table, when its package has them.
  if (g_pCutsceneCinema->GetCinemaManager()->GetSoundManager().HasCueTable())
    OutputDebugStringA("cut-scene: the cinema's sounds are set up\n");
}

void COrv7CutsceneFramework::SetObjectRendering(bool bOn) { COrv7BaseFramework::SetObjectRendering(bOn); }

// Leaves the cinema object in place, to be deleted by Shutdown or the next Build. Drawing is
// switched off before the release is requested, so the scene is not drawn from resources being
// given back.
void COrv7CutsceneFramework::EndScene() {
  if (m_nRunning && g_pCutsceneCinema) {
    char sz[160];
    std::snprintf(sz, sizeof sz, "cut-scene: cinema 0x%08X ended after %d sequencer updates in %d frames\n",
                  m_uCinemaArgument, static_cast<int>(g_pCutsceneCinema->m_nSequencerUpdates),
                  static_cast<int>(m_nFrames));
    OutputDebugStringA(sz);
  }
  m_nRunning = 0;
  SetObjectRendering(false);
  COrv7CutsceneResourceManager& resources = COrv7CutsceneResourceManager::GetInstance();
  resources.m_nState = COrv7CutsceneResourceManager::kStateReleaseRequested;
  resources.Update();
}

void COrv7CutsceneFramework::Step(float fDelta) {
  if (m_bFinished) return;
  if (m_nRunning) {
    ++m_nFrames;
    // The answer is kept while NoteLoaded runs, as the load may complete in this very step.
    const bool bRunning = StepCinemaFrame(g_pCutsceneCinema, fDelta);
    NoteLoaded();
    if (!bRunning) {
      if (!m_bLoaded) OutputDebugStringA("cut-scene: the cinema's scene did not load; the cut-scene ends\n");
      EndScene();
    } else if (!m_bLoaded) {
      // Nothing of the scene runs while its package is on its way.
      return;
    }
  }
  if (m_nRunning) {
    if (ORV::COrv7ObjManager* p = ORV::CurrentObjManager()) p->UpdateFrame(fDelta);
    if (COrv7CameraManager* c = COrv7CameraManager::GetInstance()) c->Update(fDelta);
    // Comes after the camera update, as it copies that view to the render cameras; the effects
    // follow once the objects have been updated.
    UpdateCommon();
    StepEffects(fDelta);
    // The frame the cinema moves to another cut steps the effects once more.
    if (const int32_t nCut = CurrentCut(g_pCutsceneCinema); nCut != m_nLastCut) {
      // m_nLastCut starts at 0, so a first cut with id 1 counts as a change, while the following
      // frames with id 1 do not.
      m_nLastCut = nCut;
      StepEffects(fDelta);
    }
    ORV::COrv7VibrationManager::GetInstance().Update(fDelta);
    if (COrv7RenderPass* pPass = COrv7RenderPass::GetInstance()) pPass->FrameSetup();
  } else if (COrv7CutsceneResourceManager::GetInstance().m_nState == COrv7CutsceneResourceManager::kStateReleased) {
    m_bFinished = 1;
  }
}

// Only files the request; the cinema update in a later Step acts on it.
void COrv7CutsceneFramework::Skip() {
  if (g_pCutsceneCinema) g_pCutsceneCinema->RequestState(COrv7Cinema::kStateFinish);
}

uint32_t COrv7CutsceneFramework::GetCinemaFlags() const {
  if (!g_pCutsceneCinema) return 0;
  // The word is read before the request, so the caller gets the flags as they stood on entry.
  // Although the method is const, a call can change what the cinema does next.
  const uint32_t uFlags = g_pCutsceneCinema->m_uRegistered;
  if (uFlags & (1u << COrv7Cinema::kStateFinish)) g_pCutsceneCinema->RequestState(COrv7Cinema::kStateFinish);
  return uFlags;
}

// The destructor runs this too, and the base destructor then runs ShutdownBase once more.
void COrv7CutsceneFramework::Shutdown() {
  g_bCutsceneRunning = 0;
  ShutdownBase();
  DeleteFrameworkCinema(g_pCutsceneCinema);
  if (m_bUseUiGroup) {
    if (ORV::COrv7ObjManager* p = ORV::GetObjManager(3)) p->Clear(false);
  }
  COrv7CutsceneResourceManager::GetInstance().Release();
  m_nState = 0;
}
