/*
 * Runs one cinema that fills object manager 3 and steps it with the current object manager, the
 * cameras and an optional script. Build sets up the shared state (g_pHangarCinema, g_pHangarScene,
 * the current object manager) and takes the first build step. Step continues the build until an
 * object exists, then runs frames and tells the script about cuts. OnHangarEvent feeds the menu's
 * state to ChooseCamera, a plain function of its input, and hands the answer to the hangar
 * director. When the cinema stops, a short countdown runs before it is deleted; Shutdown tears
 * down whatever is left.
 */
#include "app/framework/HangarFramework.h"

#include <cstdio>

#include "app/info/InfoTables.h"
#include "game/resource/GameResource.h"
#include "game/resource/GameResourceLoader.h"
#include "game/resource/GameResourceReleaser.h"
#include "file/resource/ResourceManager.h"
#include "game/cinema/Cinema.h"
#include "game/cinema/CinemaManager.h"
#include "game/camera/CameraManager.h"
#include "game/mission/PlayMode.h"
#include "game/factory/ObjFactory.h"
#include "game/object/core/ObjManager.h"
#include "game/world/ObjRenderer.h"
#include "engine/model/ModelTextureManager.h"
#include "physics/collision/CollisionWorld.h"
#include "render/RenderPass.h"
#include "save/Property.h"
#include "script/GameScript.h"
#include "script/LuaState.h"
#include "ui/UICtrlACSelect.h"
#include "ui/UIManager.h"
#include "win32/misc.h"

// Shared by the static StepCinema and DeleteCinema, so a single hangar cinema exists at a time;
// Build deletes an earlier one before it makes its own.
COrv7Cinema* g_pHangarCinema = nullptr;

namespace {
constexpr int32_t kHangarReleaseSlot = 8;
}

COrv7HangarFramework::COrv7HangarFramework() {
  m_bCopyDepthOfField = true;
  // -1 marks a slot without an object. GetAircraftObject and GetAttachedObject test for it before
  // they ask the object manager.
  for (int32_t& n : m_anAircraftSlot) n = -1;
  for (auto& row : m_anAttachSlot)
    for (int32_t& n : row) n = -1;
}

// Shutdown may already have run by then: the script pointer and the cinema pointer are tested
// there, so neither is deleted twice.
COrv7HangarFramework::~COrv7HangarFramework() { Shutdown(); }

// Maps the id of the loaded hangar package to the id of the scene Build starts. An id outside the
// four cases gets the default scene, so there is no failure answer.
uint32_t COrv7HangarFramework::GetHangarScene(uint32_t uHangarDplId) {
  switch (uHangarDplId) {
    case 0x88439A65u: return 0x48CE7E8Eu;
    case 0x8C8287D2u: return 0x4C0F6339u;
    case 0x92C5D7D7u: return 0x5248333Cu;
    case 0x9604CA60u: return 0x56892E8Bu;
    default: return 0x458D5857u;
  }
}

// A true result does not mean the hangar is ready: it is also given while packages still load, and
// IsBuilding tells the two apart. All counters and flags of an earlier run are reset before the
// first step.
bool COrv7HangarFramework::Build() {
  COrv7ModelTextureManager::Create();
  COrv7CollisionWorld::GetInstance()->Init();
  COrv7PlayMode::Clear();
  m_bDone = 0;
  m_bBuilding = 0;
  m_nIdleSteps = 0;
  m_bFadePending = 0;
  m_nCountdown = kCountdown;
  CreateCommonTexturePacks(ORV::COrv7ResourceManager::GetHangarResourceGroup());
  DeleteCinema();
  ORV::COrv7ObjManager* pObjects = ORV::GetObjManager(3);
  // The hangar scene: its package and segment on the "Hangar" group, its objects in manager 3 (the
  // scene segment's slot; the other slot has none).
  g_pHangarCinema = new COrv7Cutscene();
  ORV::COrv7ResourceManager* pGroup = ORV::COrv7ResourceManager::GetHangarResourceGroup();
  g_pHangarCinema->SetResourceGroup(pGroup);
  COrv7CinemaManager* pManager = g_pHangarCinema->GetCinemaManager();
  pManager->GetSlot(0).pObjects = nullptr;
  pManager->GetSlot(0).pGroup = nullptr;
  pManager->GetSlot(1).pObjects = pObjects;
  pManager->GetSlot(1).pGroup = pGroup;
  g_pHangarScene = pManager->GetObject();
  g_pHangarCinema->SetCinemaId(GetHangarScene(ORV::COrv7GameResourceLoader::GetCurrentMissionSubDplId()));
  ORV::SetCurrentObjManager(pObjects);
  m_anAircraftSlot[0] = m_anAircraftSlot[1] = -1;
  COrv7CameraManager::Create();
  COrv7CameraManager::GetInstance()->SelectDirector(3);
  SetObjectRendering(true);
  InstallSceneEvents();
  // Set for the whole life of the hangar, a failed build included; Shutdown clears it again.
  g_bCutsceneRunning = 1;
  m_bBuilding = 1;
  return StepBuild();
}

bool COrv7HangarFramework::StepBuild() {
  ORV::COrv7ObjManager* pObjects = ORV::GetObjManager(3);
  // One step of the scene a frame until its objects are there: the scene's packages load over as
  // many frames as they take, and a package that fails ends the scene.
  const bool bRunning = pObjects->GetObjCount() < 1 ? StepCinema(0.0f) : true;
  // Asked a second time because the step just taken may have made the first objects; the build
  // then finishes in the same frame.
  if (pObjects->GetObjCount() >= 1) {
    FinishBuild();
    return true;
  }
  // Only the steps in which none of the hangar's packages is loading count towards giving up, so
  // a slow load is waited for however long it takes and a scene that makes nothing still ends.
  const ORV::COrv7ResourceManager* pGroup = ORV::COrv7ResourceManager::GetHangarResourceGroup();
  // A null group counts as idle too, so the limit is still reached without one. With a limit of
  // 2000, a build with 300 loading steps can take 2300 steps before it gives up.
  if (!pGroup || pGroup->GetLoaderCount() == 0) ++m_nIdleSteps;
  if (bRunning && m_nIdleSteps < kMaxIdleSteps) return true;
  // A scene that ended (its package or segment did not load), or that makes no objects however
  // often it is stepped, makes no objects any more.
  m_bBuilding = 0;
  SetObjectRendering(false);
  DeleteCinema();
  m_bDone = 1;
  OutputDebugStringA("hangar: the hangar scene made no objects; the hangar shows no aircraft\n");
  return false;
}

// Runs once, when the first object exists. The current cut is stored here so that the first normal
// Step does not take the opening cut for a change and send the script an OnCutJump.
void COrv7HangarFramework::FinishBuild() {
  m_bBuilding = 0;
  m_nLastCut = CurrentCut(g_pHangarCinema);
  // The hangar's script, once its objects are there.
  if (!m_pGameScript && !COrv7GameScript::GetInstance() && ORV::Lua::GetGlobalVM().GetLuaState()) {
    // This object owns the script and also makes it the current one. With another script already
    // current, or no Lua state, the member stays null, and every later use tests it.
    m_pGameScript = new COrv7GameScript(ORV::Lua::GetGlobalVM());
    COrv7GameScript::SetInstance(m_pGameScript);
    const int32_t nLoad = m_pGameScript->LoadHangarScript();
    char sz[96];
    if (nLoad == 0 && m_pGameScript->HasRunInit())
      std::snprintf(sz, sizeof sz, "hangar: the hangar's script runs; its OnInit was called\n");
    else if (nLoad == 0)
      std::snprintf(sz, sizeof sz, "hangar: the hangar's script runs without an OnInit\n");
    else if (nLoad < 0)
      std::snprintf(sz, sizeof sz, "hangar: the hangar package holds no script\n");
    else
      std::snprintf(sz, sizeof sz, "hangar: the hangar's script did not load (error %d)\n", static_cast<int>(nLoad));
    OutputDebugStringA(sz);
  }
  char sz[96];
  std::snprintf(sz, sizeof sz, "hangar: the hangar scene made %d objects\n",
                static_cast<int>(ORV::GetObjManager(3)->GetObjCount()));
  OutputDebugStringA(sz);
}

bool COrv7HangarFramework::StepCinema(float fDelta) { return StepCinemaFrame(g_pHangarCinema, fDelta); }

void COrv7HangarFramework::DeleteCinema() {
  if (!g_pHangarCinema) return;
  // The scene is read before the cinema goes, as the manager that holds it belongs to the cinema.
  // The global is then cleared only if it still names this scene, so a scene set by someone else
  // is kept.
  const IOrv7CinemaObject* pScene = g_pHangarCinema->GetCinemaManager()->GetObject();
  DeleteFrameworkCinema(g_pHangarCinema);
  if (g_pHangarScene == pScene) g_pHangarScene = nullptr;
}

// With bChanged false only modes 2 and 11 give a number, 0 and 4; with it true, mode 3 gives 1 and
// mode 6 gives 5. Step sends the script nothing for -1.
int32_t COrv7HangarFramework::CutJumpNumber(int32_t nDirectorMode, bool bChanged) {
  if (!bChanged) return nDirectorMode == 2 ? 0 : nDirectorMode == 11 ? 4 : -1;
  switch (nDirectorMode) {
    case 2:
    case 7: return 0;
    case 3: return 1;
    case 4: return 2;
    case 5: return 3;
    case 11: return 4;
    case 6: return 5;
    default: return -1;
  }
}

// Besides the base's switch, the renderer's hangar flag follows bOn, so turning rendering off also
// takes the renderer out of its hangar scene state.
void COrv7HangarFramework::SetObjectRendering(bool bOn) {
  COrv7BaseFramework::SetObjectRendering(bOn);
  ORV::COrv7Obj_Renderer::GetInstance().m_bHangarScene = bOn ? 1 : 0;
}

// Does nothing once the hangar is done or has no cinema, and a frame spent on building does
// nothing else. Otherwise the cinema goes first, then the cut check, then script, objects and
// cameras, so these work on the cut of this frame.
void COrv7HangarFramework::Step(float fDelta) {
  if (m_bDone || !g_pHangarCinema) return;
  if (m_bBuilding) {
    StepBuild();
    return;
  }
  bool bRunning = false;
  // An event camera holds the scene: the cinema is stepped once after the event and then stands
  // still, while bRunning stays true so that script, objects and camera go on.
  if (m_bEventCamera) {
    if (!m_bEventStepped) StepCinema(fDelta);
    m_bEventStepped = 1;
    bRunning = true;
  } else if (m_nCountdown == kCountdown) {
    bRunning = StepCinema(fDelta);
  }
  if (CurrentCut(g_pHangarCinema) != m_nLastCut) {
    m_nLastCut = CurrentCut(g_pHangarCinema);
    if (COrv7CameraManager* c = COrv7CameraManager::GetInstance()) {
      // The director's switch flag is an input of the number, so it must be read before it is
      // cleared below.
      const int32_t n = CutJumpNumber(c->m_hangarDirector.m_nMode, c->m_hangarDirector.m_bSwitch != 0);
      if (m_pGameScript && n >= 0) m_pGameScript->CallEventInt("OnCutJump", n);
      c->m_hangarDirector.m_bSwitch = 0;
    }
    m_bFadePending = 0;
  }
  if (bRunning) {
    if (m_pGameScript) m_pGameScript->Update(fDelta);
    if (ORV::COrv7ObjManager* p = ORV::CurrentObjManager()) p->UpdateFrame(fDelta);
    if (COrv7CameraManager* c = COrv7CameraManager::GetInstance()) c->Update(fDelta);
    UpdateCommon();
    StepEffects(fDelta);
    if (COrv7RenderPass* pPass = COrv7RenderPass::GetInstance()) pPass->FrameSetup();
    return;
  }
  // Reached once the cinema answers false. The countdown then leaves 4, which keeps the cinema
  // from being stepped again: it goes to 3, 2, 1 and 0, and the fourth such frame deletes the
  // cinema and marks the hangar done.
  SetObjectRendering(false);
  if (--m_nCountdown <= 0) {
    DeleteCinema();
    m_bDone = 1;
  }
}

ORV::COrv7ObjBase* COrv7HangarFramework::GetAircraftObject(int32_t nSlot) const {
  ORV::COrv7ObjManager* p = ORV::CurrentObjManager();
  if (!p || nSlot < 0 || nSlot > 1 || m_anAircraftSlot[nSlot] < 0) return nullptr;
  return p->GetObj(m_anAircraftSlot[nSlot]);
}

ORV::COrv7ObjBase* COrv7HangarFramework::GetAttachedObject(int32_t nSlot, int32_t nGroup, int32_t nIndex) const {
  ORV::COrv7ObjManager* p = ORV::CurrentObjManager();
  if (!p || nSlot < 0 || nSlot > 1 || nGroup < 0 || nGroup > 3 || nIndex < 0 || nIndex > 3) return nullptr;
  // The 16 ids of a slot are four groups of four: group 2, index 3 is entry 11.
  const int32_t nId = m_anAttachSlot[nSlot][nGroup * 4 + nIndex];
  return nId < 0 ? nullptr : p->GetObj(nId);
}

// nCamera stays -1 when nothing matches, and OnHangarEvent then leaves the director alone. In the
// viewer only kinds 1 and 3 choose beyond the shared ones.
COrv7HangarFramework::SEventChoice COrv7HangarFramework::ChooseCamera(const SEventInput& in) {
  SEventChoice c;
  // The kinds that choose the same way in the viewer and for a mission.
  switch (in.nKind) {
    case 8:
      c.nCamera = 10;
      c.bEventCamera = true;
      c.bFade = in.nDirectorMode != 9;
      return c;
    case 9:
      c.nCamera = 9;
      c.bEventCamera = true;
      return c;
    case 10:
      c.nCamera = 1;
      return c;
    default:
      break;
  }
  if (in.bViewer) {
    if (in.nKind == 1) {
      c.nCamera = (in.nAircraftType == 5 || in.nAircraftType == 6) ? 11 : 2;
    } else if (in.nKind == 3) {
      c.nCamera = 7;
      c.bEventCamera = true;
    }
    return c;
  }
  // Hangar kind 1 places an aircraft of type 6, kind 2 the menu's aircraft of type 5.
  const bool bType6 = in.nHangarKind == 1 && in.nAircraftType == 6;
  // Both the hangar kind and the aircraft type must agree: type 5 in hangar kind 2 gets camera 11
  // for event kind 1, while the same type in hangar kind 1 gets camera 2.
  const bool bType5 = in.nHangarKind == 2 && in.nAircraftType == 5;
  switch (in.nKind) {
    case 1:
    case 4:
      c.nCamera = bType5 ? 11 : bType6 ? 4 : 2;
      break;
    case 2:
    case 5:
      c.nCamera = (bType5 || bType6) ? 5 : 3;
      break;
    case 7:
      c.nCamera = 6;
      // Kind 7 keeps camera 6 and varies only nVariant: mission key 14 gives 2 in sequence mode 2
      // and 1 otherwise, key 10 gives 2, and key 20 leaves it 0.
      if (in.nMissionKey == 14 || in.nMissionKey == 15) {
        c.nVariant = in.nSequenceMode == 2 ? 2 : 1;
      } else if (in.nMissionKey >= 9 && in.nMissionKey <= 11) {
        c.nVariant = 2;
      }
      break;
    default:
      break;
  }
  return c;
}

void COrv7HangarFramework::OnHangarEvent(int32_t nKind) {
  COrv7CameraManager* pCameras = COrv7CameraManager::GetInstance();
  if (!pCameras) return;
  COrv7CameraHangarDirector& director = pCameras->m_hangarDirector;
  COrv7Property& property = COrv7Property::GetInstance();
  const int32_t nMission = GetCurrentMissionKey(property);
  const COrv7UICtrl* pMenu = COrv7UIManager::GetInstance().FindCtrl(4);
  SEventInput in;
  in.nKind = nKind;
  // The cast relies on control 4 being the aircraft select screen; a null control stays null and
  // is tested before each use.
  const auto* pScreen = static_cast<const COrv7UICtrlACSelect*>(pMenu);
  in.bViewer = pScreen && pScreen->m_selectMode == 2;
  // The type (aircraft parameter 0) of the screen's aircraft, the second player's for a mission's
  // kinds 4 to 6; without the screen the play's aircraft.
  const bool bSecondPlayer = !in.bViewer && nKind >= 4 && nKind <= 6;
  const int32_t nAircraft =
      pScreen ? pScreen->m_select[bSecondPlayer ? 1 : 0].m_nAircraftId : COrv7Property::GetPlayerAircraftId();
  in.nAircraftType = ORV::COrv7Obj_Factory::GetAircraftCategory(static_cast<uint32_t>(nAircraft));
  in.nHangarKind = ORV::COrv7MissionInformation::GetInstance().GetHangarKind(nMission);
  in.nMissionKey = nMission;
  in.nSequenceMode = property.m_nSequenceMode;
  in.nDirectorMode = director.m_nMode;
  const SEventChoice c = ChooseCamera(in);
  if (c.nCamera < 0) return;
  const bool bSecond = !in.bViewer && nKind >= 4 && nKind <= 6;
  director.SetObject(m_anAircraftSlot[bSecond ? 1 : 0], c.nCamera);
  director.SetMode(c.nCamera, 0, c.nVariant);
  if (c.bEventCamera) {
    m_bEventCamera = 1;
    // Cleared for each new event camera, so the next Step moves the cinema once more before
    // holding it.
    m_bEventStepped = 0;
  }
  if (c.bFade) m_bFadePending = 1;
}

// The objects are cleared first, while the script and the cinema still exist; the script is
// terminated before it is deleted, and the release of the slot is requested last.
void COrv7HangarFramework::Shutdown() {
  if (ORV::COrv7ObjManager* p = ORV::GetObjManager(3)) p->Clear(false);
  if (m_pGameScript) {
    m_pGameScript->Terminate(true);
    OutputDebugStringA("hangar: the hangar's script ended\n");
    delete m_pGameScript;  // clears the current game script
    m_pGameScript = nullptr;
  }
  ShutdownBase();
  DeleteCinema();
  if (ORV::COrv7GameResourceReleaser* r = GetGameResource().GetReleaser()) r->RequestRelease(kHangarReleaseSlot, false);
  g_bCutsceneRunning = 0;
}
