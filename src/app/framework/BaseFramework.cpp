/*
 * Turns the active camera's view into the view state and the render cameras each frame, and holds
 * the scene helpers the frameworks share. UpdateCommon reads the view the camera manager holds, so
 * a framework updates its cameras before calling it. Much of the state lives in singletons that
 * outlast a framework, which is why ShutdownBase puts back the time scale and the colour override.
 * The player switch hooks at the end look up the current mission.
 */
#include "app/framework/BaseFramework.h"

#include <cstring>
#include <initializer_list>

#include "app/info/InfoTables.h"
#include "app/settings/GfxSettings.h"
#include "effector/WorkerEvents.h"
#include "engine/frontend/QxTexture.h"
#include "engine/model/ModelTextureManager.h"
#include "file/dpl/DplList.h"
#include "file/dpl/DplPackage.h"
#include "file/resource/ResourceDpl.h"
#include "file/resource/ResourceManager.h"
#include "engine/cinematics/Sequencer.h"
#include "game/cinema/Cinema.h"
#include "game/cinema/CinemaManager.h"
#include "game/effect/Effect.h"
#include "game/resource/PlayerSwitchManager.h"
#include "game/arms/ArmsManager.h"
#include "game/camera/CameraManager.h"
#include "game/object/core/ObjManager.h"
#include "game/world/ObjRenderer.h"
#include "physics/collision/CollisionWorld.h"
#include "render/CameraSet.h"
#include "render/RenderPass.h"
#include "render/ViewState.h"
#include "save/Property.h"

uint8_t g_bCutsceneRunning = 0;

namespace {
constexpr float kWideAspect = 1.7777778f;
constexpr uint32_t kModelTextureGroup = 152;  // the mission package's model textures

// The view into the render cameras 0, 1 and 3: lens, pose and view matrix; camera 3 is the
// anchor-relative camera the object passes draw with (the actors are moved by the anchor), so
// its view and position leave the anchor out.
void FillCameraSet(const CameraView& view, float fFov, float fAspect) {
  COrv7CameraSet& set = COrv7CameraSet::GetInstance();
  const zylib::Matrix34& rotation = view.GetRotation();
  const zylib::Vector4 back = view.GetForward();
  SCameraPose pose;
  for (int i = 0; i < 3; ++i) pose.avRow[i] = rotation.row[i];
  // The camera looks down its negative Z axis.
  pose.vDirection = {-back.x, -back.y, -back.z, 0.0f};
  pose.vExtra = {0.0f, 0.0f, 0.0f, 0.0f};
  const zylib::Matrix44 world = view.GetViewMatrix();
  const zylib::Matrix44 local = view.GetLocalViewMatrix();
  const zylib::Vector4& local0 = view.m_locator.m_vPosition;
  // Camera 2 is left alone. Camera 3 needs position and matrix both without the anchor; mixing a
  // local one with a world one would shift what it draws.
  for (int32_t n : {0, 1, 3}) {
    pose.vPosition = n == 3 ? zylib::Vector4{local0.x, local0.y, local0.z, 1.0f} : view.GetWorldPosition();
    // While no render aspect is known (0), each camera keeps the aspect it already has.
    set.SetLens(fFov, fAspect > 0.0f ? fAspect : set.m_afAspect[n], n);
    set.SetPose(pose, n);
    set.SetViewMatrix(n == 3 ? local : world, n);
  }
}
}  // namespace

COrv7BaseFramework::COrv7BaseFramework() : m_timer("\t") {
  m_timer.SetLineEnd(" ");
  m_timer.SetVerbose(true);
}

// Derived classes run their own Shutdown from their destructors, since a virtual call made here
// could no longer reach them.
COrv7BaseFramework::~COrv7BaseFramework() {
  ShutdownBase();
  COrv7CollisionWorld::GetInstance()->Destroy();
}

// Keeps the pointer, not a copy, so the name must live as long as the framework; string literals
// do. Past 32 marks the timer still reports, but the name is not listed.
void COrv7BaseFramework::Mark(const char* pszName) {
  m_timer.Report(pszName);
  if (m_nMarks < kMaxMarks) m_apszMarks[m_nMarks++] = pszName;
}

void COrv7BaseFramework::Shutdown() { ShutdownBase(); }

// The destructor calls this again after a derived Shutdown already has, so whatever is added here
// must bear a second run.
void COrv7BaseFramework::ShutdownBase() {
  // The textures the builds' model packages made go with the manager.
  QxTextureReleaseGroup(kModelTextureGroup);
  COrv7ModelTextureManager::Destroy();
  if (ORV::COrv7ObjManager* p = ORV::GetObjManager(1)) p->Clear(false);
  // No effect outlives the scene: the ones left would follow objects that are gone.
  if (CEffect* pEffect = CEffect::GetInstance()) {
    pEffect->ClearAll(false);
    pEffect->DisableRenderEvents();
  }
  // UpdateCommon sets the scale from a camera view but does not put it back, so a slowed scene
  // would hand its scale to the next one.
  ORV::CGlobalTimer::GetInstance().ResetTimeScale();
  COrv7CameraManager::Destroy();
  GetViewState().bOverride = 0;
}

void COrv7BaseFramework::SetObjectRendering(bool bOn) {
  COrv7RenderPass* pPass = COrv7RenderPass::GetInstance();
  if (!pPass) return;
  pPass->SetMode(bOn ? 0 : 2);
  // The effect bridge owns the worker's slots once it exists; without it the worker's own
  // events run the sort-point frame.
  CEffect* pEffect = CEffect::GetInstance();
  // Both branches ask for CEffect to pick the owner of the worker events, so the answer must be
  // the same when switching off as it was when switching on.
  if (bOn) {
    ORV::COrv7Obj_Renderer::GetInstance().Install(pPass);
    if (pEffect)
      pEffect->EnableRenderEvents();
    else
      Effector::InstallWorkerEvents(pPass);
  } else {
    ORV::COrv7Obj_Renderer::GetInstance().Uninstall(pPass);
    if (pEffect)
      pEffect->DisableRenderEvents();
    else
      Effector::UninstallWorkerEvents(pPass);
  }
}

// A null cinema answers false, like a finished one. A time of 0 still runs the whole frame, and
// EndFrame runs even when the update reports the end.
bool COrv7BaseFramework::StepCinemaFrame(COrv7Cinema* p, float fDelta) {
  if (!p) return false;
  if (fDelta > 0.0f) p->m_fFrameTime = fDelta;
  p->BeginFrame(fDelta);
  const int32_t n = p->Update(fDelta);
  p->EndFrame(fDelta);
  return n != 0;
}

int32_t COrv7BaseFramework::CurrentCut(const COrv7Cinema* p) {
  const QX::FW::IngameCinematics::Sequencer* s = p ? p->GetCinemaManager()->GetSequencer() : nullptr;
  return s ? static_cast<int32_t>(s->GetCutID(1)) : 0;
}

void COrv7BaseFramework::StepEffects(float fDelta) {
  if (CEffect* pEffect = CEffect::GetInstance()) pEffect->Update(fDelta);
}

void COrv7BaseFramework::DeleteFrameworkCinema(COrv7Cinema*& p) {
  if (!p) return;
  const int32_t nState = p->GetState();
  if (nState >= COrv7Cinema::kStatePrepare && nState != COrv7Cinema::kStateFinish) {
    // The request is followed by one begin and update, so that the finish is worked off while the
    // object still exists.
    p->RequestState(COrv7Cinema::kStateFinish);
    p->BeginFrame();
    p->Update();
  }
  delete p;
  p = nullptr;
}

int32_t COrv7BaseFramework::CreateCommonTexturePacks(ORV::COrv7ResourceManager* pGroup) {
  constexpr uint32_t kCommonList = 75, kMapTextureGroup = 64;
  constexpr struct {
    uint32_t uSub, uFirstId;
  } kPacks[] = {{2, 0x04010113u}, {5, 0x04010118u}, {6, 0x04010119u}};
  if (!pGroup) return 0;
  const uint32_t uId = ORV::GetDplList().GetDplIdByNumber(kCommonList);
  ORV::COrv7Resource* r = uId ? pGroup->FindResource(ORV::MakeDplResourceKey(uId), true) : nullptr;
  if (!r || r->GetKind() != ORV::kResourceKindDpl || !r->IsLoaded()) return 0;
  CDplPackage* pCommon = static_cast<ORV::COrv7ResourceDpl*>(r)->GetPackage();
  if (!pCommon || !pCommon->IsBegun()) return 0;
  int32_t nCreated = 0;
  for (const auto& k : kPacks) {
    CDplPackage* pSub = k.uSub < pCommon->GetItemCount() ? pCommon->GetSubPackage(k.uSub) : nullptr;
    if (!pSub || pSub->GetItemCount() < 2) continue;
    void* pPack = pSub->GetItemData(0);
    void* pData = pSub->GetItemData(1);
    if (!pPack || !pData) continue;
    const uint32_t uPackSize = pSub->GetItemSize(0), uDataSize = pSub->GetItemSize(1);
    QxTextureRelocatePack(pPack, uPackSize, pData, uDataSize);
    // Counts packs, not the call's own result: an answer of 5 adds 1, one of 0 or less adds
    // nothing, so the total runs from 0 to 3.
    if (QxTextureCreateFromPack(pPack, uPackSize, k.uFirstId, 1, kMapTextureGroup, pData, uDataSize) > 0) ++nCreated;
  }
  return nCreated;
}

void COrv7BaseFramework::ResetSceneEvents() {
  COrv7RenderPass* pPass = COrv7RenderPass::GetInstance();
  if (!pPass) return;
  for (uint32_t n : {16u, 17u, 18u, 19u, 20u, 23u}) pPass->ResetEvent(n);
}

void COrv7BaseFramework::InstallSceneEvents() {
  ResetSceneEvents();
  ORV::COrv7Obj_Renderer::GetInstance().InstallShadowFocus(COrv7RenderPass::GetInstance());
}

void COrv7BaseFramework::UpdateCommon() {
  SOrv7ViewState& vs = GetViewState();
  if (COrv7CameraManager* pCameras = COrv7CameraManager::GetInstance()) {
    const CameraView& view = pCameras->GetView();
    const float fAspect = g_GraphicsSettings.m_fRenderAspect;
    // A picture narrower than 16:9 scales the angle up: at an aspect of 1.6 the factor is
    // 1.7777778 / 1.6 = 1.11, so 0.9 becomes 1.0. Wider pictures keep the angle.
    float fFov = view.GetFieldOfView();
    // No render aspect yet (0): the field of view as it is.
    if (fAspect > 0.0f && fAspect < kWideAspect) fFov *= kWideAspect / fAspect;
    vs.fFieldOfView = fFov;
    vs.fAspect = fAspect;
    FillCameraSet(view, fFov, fAspect);
    // All three slots get the world position, unlike render camera 3, whose pose leaves the anchor
    // out.
    for (int32_t n : {0, 1, 3}) {
      vs.avSlotPosition[n] = view.GetWorldPosition();
      vs.avSlotForward[n] = view.GetForward();
    }
    if (view.m_flags.bTimeScale == 1) ORV::CGlobalTimer::GetInstance().SetTimeScale(view.m_flags.fTimeScale);
    if (m_bCopyDepthOfField && !vs.bDepthOfFieldLocked) {
      // The lens block: its enable flag is the count, the three floats after the flags the words.
      std::memcpy(vs.anDepthOfField, view.m_lens.afValue, sizeof(vs.anDepthOfField));
      vs.bDepthOfField = view.m_lens.nEnable > 0 ? 1 : 0;
    }
  }
  // Colours set by other code last only while bOverride is set; otherwise each frame puts the
  // defaults back.
  if (!vs.bOverride) {
    for (int32_t n = 0; n < 4; ++n) vs.auColour[n] = SOrv7ViewState::kDefaultColour[n];
  }
  // Comes last, so that the commit sees this frame's camera, lens and colours together.
  vs.Commit();
}

void RefreshAfterPlayerSwitch(bool bReload) {
  if (ORV::COrv7ObjManager* p = ORV::CurrentObjManager()) p->RefreshSnapshot();
  if (!bReload) return;
  if (COrv7ArmsManager* pArms = COrv7ArmsManager::GetInstance()) {
    if (pArms->GetResource()) pArms->GetResource()->Refresh();
  }
}

namespace {
// Second-player missions: flag 0 switchable, flag 8 a second aircraft without switching.
int32_t CurrentMissionSwitchMode() {
  const int32_t nMission = GetCurrentMissionKey(COrv7Property::GetInstance());
  const ORV::COrv7MissionInformation& missions = ORV::COrv7MissionInformation::GetInstance();
  // Flag 0 is tested first, so a mission with both flags counts as switchable.
  if (missions.IsFlag0(nMission)) return ORV::COrv7PlayerSwitchManager::kModeSwitchable;
  if (missions.IsFlag(nMission, 8)) return ORV::COrv7PlayerSwitchManager::kModeSecondOnly;
  return ORV::COrv7PlayerSwitchManager::kModeNone;
}
}  // namespace

// The manager gets the function rather than a mode, so the mission is looked up whenever the hook
// is called.
void InstallPlayerSwitchHooks() {
  ORV::COrv7PlayerSwitchManager::SetShellHooks(&CurrentMissionSwitchMode, &RefreshAfterPlayerSwitch);
}
