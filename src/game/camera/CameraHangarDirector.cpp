/*
 * Owns the hangar's cameras and decides which one supplies the view. Initialize creates them and
 * enters mode 1; SetMode looks up a scene state and a camera for a mode, and SetCamera makes that
 * camera current. Each Update passes controller input to the current camera, updates it and stores
 * the result in m_view, mixed with a snapshot of the old view while a transition exists. GetView
 * hands out m_view, so it shows the pose of the last Update.
 */
#include "game/camera/CameraHangarDirector.h"

#include "game/camera/CameraDirectorTrace.h"
#include "game/camera/CameraHangar.h"
#include "game/camera/CameraHangarManual.h"
#include "game/camera/CameraHangarScene.h"
#include "game/camera/CameraHangarSnapshot.h"
#include "game/camera/CameraHangarWeapon.h"
#include "game/camera/CameraManager.h"
#include "game/camera/CameraTransition.h"
#include "game/input/GameInputRecord.h"

namespace {

// Scene state and camera of each mode (1 to 11); the kind-dependent state of mode 6 is chosen
// in SetMode.
enum HangarCamera : uint8_t { kScene, kManual };
struct ModeRow {
  int32_t nState;
  HangarCamera camera;
};
// Indexed by mode - 1: mode 7 reads the seventh row, state 1 with the manual camera. Adding a row
// also raises the highest mode SetMode accepts.
constexpr ModeRow kModes[] = {
    {20, kScene}, {1, kScene},   {5, kScene},   {6, kScene},   {7, kScene}, {8, kScene},
    {1, kManual}, {16, kScene},  {16, kManual}, {16, kManual}, {21, kScene},
};
constexpr int32_t kModeCount = static_cast<int32_t>(sizeof(kModes) / sizeof(kModes[0]));

}  // namespace

COrv7CameraHangarDirector::COrv7CameraHangarDirector() = default;

COrv7CameraHangarDirector::~COrv7CameraHangarDirector() {
  AppendCameraDirectorTrace('H');
  // Finalize sets these pointers to null, and deleting null does nothing, so destruction after
  // Finalize is fine.
  delete m_pSceneCamera;
  delete m_pManualCamera;
  delete m_pWeaponCamera;
  delete m_pSnapshotCamera;
  delete m_pTransition;
}

const CameraView& COrv7CameraHangarDirector::ManagerView() const {
  const COrv7CameraManager* p = COrv7CameraManager::GetInstance();
  // Without a manager the director's own last view serves as the starting view.
  return p ? p->GetView() : m_view;
}

void COrv7CameraHangarDirector::Initialize(int32_t nMode) {
  if (!HangarSceneExists()) return;
  COrv7CameraDirector::Initialize(nMode);
  // Frees the cameras of an earlier Initialize, which would leak when the pointers are overwritten
  // below.
  Finalize();
  m_pSceneCamera = new COrv7CameraHangar();
  m_pManualCamera = new COrv7CameraHangarManual();
  // The weapon camera keeps a pointer back to this director to read its mode, so it must not
  // outlive it.
  m_pWeaponCamera = new COrv7CameraHangarWeapon(this);
  m_pSnapshotCamera = new COrv7CameraHangarSnapshot();
  m_pSceneCamera->Reset();
  m_pManualCamera->Reset();
  m_pWeaponCamera->Reset();
  m_pSnapshotCamera->Reset();
  m_pPreviousCamera = nullptr;
  m_bSwitch = 0;
  // Fresh cameras take the first mode even when the mode word still holds it.
  m_nMode = 0;
  SetMode(1, 0, 0);
}

void COrv7CameraHangarDirector::Finalize() {
  AppendCameraDirectorTrace('h');
  COrv7Camera* apCameras[] = {m_pSceneCamera, m_pManualCamera, m_pWeaponCamera, m_pSnapshotCamera};
  // Each camera is released before the first is deleted, so no Release runs after another camera
  // is gone.
  for (COrv7Camera* p : apCameras) {
    if (p) p->Release();
  }
  for (COrv7Camera* p : apCameras) delete p;
  m_pSceneCamera = nullptr;
  m_pManualCamera = nullptr;
  m_pWeaponCamera = nullptr;
  m_pSnapshotCamera = nullptr;
  delete m_pTransition;
  m_pTransition = nullptr;
  m_pPreviousCamera = nullptr;
  m_pCurrentCamera = nullptr;
}

void COrv7CameraHangarDirector::Update(float fDelta) {
  if (!HasCameras() || !m_pCurrentCamera) return;
  // Input comes first so that the pose computed by Update already reflects this frame's sticks.
  m_pCurrentCamera->HandleInput(fDelta, &ControllerInputRecord(), false, false);
  m_pCurrentCamera->Update(fDelta);
  m_view.FromCamera(*m_pCurrentCamera);
  if (m_pTransition && m_pPreviousCamera) {
    m_pPreviousCamera->Update(fDelta);
    CameraView from;
    from.FromCamera(*m_pPreviousCamera);
    // Step writes its result into m_view, so the target pose has to be a separate copy.
    const CameraView to(m_view);
    if (m_pTransition->Step(fDelta, from, to, &m_view)) {
      // Once Step reports the end, the transition is dropped, and from the next update m_view is
      // the current camera's pose alone.
      delete m_pTransition;
      m_pTransition = nullptr;
    }
  }
}

void COrv7CameraHangarDirector::GetView(CameraView* pView) const {
  if (HasCameras() && pView) pView->CopyFrom(m_view);
}

void COrv7CameraHangarDirector::OnEnter(COrv7CameraDirector*) {
  if (HasCameras() && m_pCurrentCamera) m_pCurrentCamera->Start(ManagerView(), -1, false);
}

// nMode here is the manual camera's own mode, separate from the director's m_nMode. Initialize
// creates new cameras without passing the stored slot on, so call this after it.
void COrv7CameraHangarDirector::SetObject(int32_t nSlot, int32_t nMode) {
  m_nObjectSlot = nSlot;
  if (m_pSceneCamera) m_pSceneCamera->m_nObjectSlot = nSlot;
  if (m_pManualCamera) {
    m_pManualCamera->m_nObjectSlot = nSlot;
    m_pManualCamera->m_nMode = nMode;
  }
}

void COrv7CameraHangarDirector::SetMode(int32_t nMode, int32_t nValue, int32_t nKind) {
  // Asking for the current mode again does nothing, so changed nValue or nKind arguments take
  // effect only after a switch to another mode.
  if (!HangarSceneExists() || !HasCameras() || nMode == m_nMode) return;
  if (nMode < 1 || nMode > kModeCount) return;
  m_nMode = nMode;
  m_bSwitch = 1;
  // Size zoom is cleared on every switch; only modes 2 and 11 can turn it on again, using the low
  // eight bits of nValue.
  m_pSceneCamera->m_bSizeZoom = 0;
  const ModeRow& row = kModes[nMode - 1];
  int32_t nState = row.nState;
  switch (nMode) {
    case 1:
      // Mode 1 shows the scene camera, so this flag waits until the manual camera next handles
      // input and then restores its starting angles.
      m_pManualCamera->m_bReinit = 1;
      break;
    case 2:
    case 11:
      m_pSceneCamera->m_bSizeZoom = static_cast<uint8_t>(nValue);
      m_pSceneCamera->m_nSizeZoomKind = nMode == 11 ? 1 : 0;
      break;
    case 6:
      // Mode 6 picks its state by kind: 2 requests 33, 1 requests 25, and other kinds request 8,
      // the same as the table row.
      nState = nKind == 2 ? 33 : nKind == 1 ? 25 : 8;
      break;
    case 7:
    case 9:
      m_pManualCamera->m_bInput = 1;
      m_pManualCamera->m_bPitchLimit = nMode == 7 ? 1 : 0;
      break;
    case 10:
      // Mode 10 ignores the sticks; the pitch limit stays as the last mode 7 or 9, or the camera's
      // reset, left it.
      m_pManualCamera->m_bInput = 0;
      break;
    default:
      break;
  }
  RequestHangarSceneState(nState);
  // Mode switches are immediate, so they cut to the new camera without a transition.
  SetCamera(row.camera == kManual ? static_cast<COrv7CameraIF*>(m_pManualCamera) : m_pSceneCamera, true);
}

void COrv7CameraHangarDirector::SetCamera(COrv7CameraIF* pCamera, bool bImmediate) {
  if (!HasCameras() || !pCamera) return;
  // A copy is taken before anything stops or starts. The snapshot camera freezes it, so a
  // transition can blend from the old view even when the old and new camera are the same object.
  const CameraView view(ManagerView());
  if (m_pCurrentCamera) m_pCurrentCamera->Stop(view);
  m_pSnapshotCamera->Start(view, -1, false);
  m_pPreviousCamera = m_pSnapshotCamera;
  delete m_pTransition;
  // Any running transition was just deleted, so an immediate switch also ends a blend in progress.
  m_pTransition = bImmediate ? nullptr : new COrv7CameraTransition_Easing(0);
  m_pCurrentCamera = pCamera;
  m_pCurrentCamera->Start(ManagerView(), -1, false);
}

// Gives 0 before Initialize has created the manual camera and after Finalize.
float COrv7CameraHangarDirector::GetManualBlend() const { return m_pManualCamera ? m_pManualCamera->m_fBlend : 0.0f; }
