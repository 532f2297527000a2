#include "app/framework/CutsceneFramework.h"

#include "game/cinema/CutsceneResourceManager.h"
#include "engine/cinematics/InGameCinema.h"
#include "file/resource/ResourceManager.h"
#include "game/camera/CameraManager.h"
#include "game/object/ObjManager.h"
#include "physics/collision/CollisionWorld.h"
#include "render/RenderPass.h"

using ORV::COrv7ResourceManager;

COrv7InGameCinema* g_pCutsceneCinema = nullptr;

COrv7CutsceneFramework::~COrv7CutsceneFramework() { Shutdown(); }

bool COrv7CutsceneFramework::Build() {
  COrv7CollisionWorld::GetInstance()->Init();
  g_bCutsceneRunning = 1;
  m_nRunning = 1;
  delete g_pCutsceneCinema;
  g_pCutsceneCinema = new COrv7InGameCinema(1);
  if (m_bUseUiGroup) {
    COrv7ResourceManager* pUi = COrv7ResourceManager::GetCutsceneCommonUIResourceGroup();
    g_pCutsceneCinema->SetGroups(pUi, nullptr, nullptr, pUi, ORV::GetObjManager(3));
  } else {
    g_pCutsceneCinema->SetGroups(COrv7ResourceManager::GetCutsceneCommonResourceGroup(),
                                 COrv7ResourceManager::GetCutscene1ResourceGroup(), ORV::GetObjManager(2),
                                 COrv7ResourceManager::GetCutscene2ResourceGroup(), ORV::GetObjManager(3));
  }
  g_pCutsceneCinema->Start(m_uCinemaArgument);
  ORV::SetCurrentObjManager(ORV::GetObjManager(2));
  COrv7CameraManager::Create();
  COrv7CameraManager::GetInstance()->SelectDirector(2);
  SetObjectRendering(true);
  ResetSceneEvents();
  int32_t nSteps = 0;
  while (!g_pCutsceneCinema->IsSceneLoaded() && g_pCutsceneCinema->GetLoadState() != 1) {
    if (nSteps++ == kMaxLoadSteps) {
      // A scene that never loads ends the cut-scene instead of holding the window thread.
      m_nRunning = 0;
      SetObjectRendering(false);
      m_bFinished = 1;
      return false;
    }
    g_pCutsceneCinema->Step(0.0f);
  }
  m_nState = 0;
  m_bFinished = 0;
  return true;
}

void COrv7CutsceneFramework::SetObjectRendering(bool bOn) { COrv7BaseFramework::SetObjectRendering(bOn); }

void COrv7CutsceneFramework::Step(float fDelta) {
  if (m_bFinished) return;
  COrv7CutsceneResourceManager& resources = COrv7CutsceneResourceManager::GetInstance();
  if (m_nRunning && g_pCutsceneCinema) {
    g_pCutsceneCinema->Step(fDelta);
    if (g_pCutsceneCinema->IsDone()) {
      m_nRunning = 0;
      SetObjectRendering(false);
      resources.m_nState = 4;
      resources.Update();
    }
  }
  if (m_nRunning) {
    if (ORV::COrv7ObjManager* p = ORV::CurrentObjManager()) p->UpdateFrame(fDelta);
    if (COrv7CameraManager* c = COrv7CameraManager::GetInstance()) c->Update(fDelta);
    UpdateCommon();
    if (COrv7RenderPass* pPass = COrv7RenderPass::GetInstance()) pPass->FrameSetup();
  } else if (resources.m_nState == 5) {
    m_bFinished = 1;
  }
}

void COrv7CutsceneFramework::Skip() {
  if (g_pCutsceneCinema) g_pCutsceneCinema->m_nLeft = 0;
}

uint32_t COrv7CutsceneFramework::GetCinemaFlags() const {
  if (!g_pCutsceneCinema) return 0;
  if (g_pCutsceneCinema->m_uFlags & 0x400u) g_pCutsceneCinema->m_auWords[2] = 10;
  return g_pCutsceneCinema->m_uFlags;
}

void COrv7CutsceneFramework::Shutdown() {
  g_bCutsceneRunning = 0;
  ShutdownBase();
  delete g_pCutsceneCinema;
  g_pCutsceneCinema = nullptr;
  if (m_bUseUiGroup) {
    if (ORV::COrv7ObjManager* p = ORV::GetObjManager(3)) p->Clear(false);
  }
  COrv7CutsceneResourceManager::GetInstance().Release();
  m_nState = 0;
}
