/*
 * Creates, switches and steps the camera directors and keeps the view that the current one yields.
 * Create builds the single manager and selects director 0. SelectDirector then moves the active
 * flag, and Update and LateUpdate pass the frame time to the directors that carry it, each ending
 * by copying the current director's view into m_view.
 */
#include "game/camera/CameraManager.h"

#include "game/camera/CameraGameResource.h"
#include "game/camera/CameraReplayAttach.h"
#include "game/camera/PlayerCameraParameters.h"

namespace {

constexpr uint32_t kPlayerCameraItem = 4;

COrv7CameraManager* s_pManager = nullptr;

void RegisterPlayerCameraTable() {
  void* p = nullptr;
  size_t uSize = 0;
  GetCameraGameResourceItem(kPlayerCameraItem, &p, &uSize);
  PlayerCameraTable::Register(p, uSize);
}

}  // namespace

void COrv7CameraManager::Create() {
  if (s_pManager) return;
  RegisterPlayerCameraTable();
  COrv7CameraReplay::SetDefaultTuning();
  BuildReplayShotPaths();
  // The pointer is set before Initialize runs, so GetInstance already answers while the directors
  // initialise.
  s_pManager = new COrv7CameraManager();
  s_pManager->Initialize(1);
}

void COrv7CameraManager::Destroy() {
  delete s_pManager;
  s_pManager = nullptr;
}

bool COrv7CameraManager::Exists() { return s_pManager != nullptr; }
COrv7CameraManager* COrv7CameraManager::GetInstance() { return s_pManager; }

COrv7CameraManager::COrv7CameraManager() { ORV::COrv7CameraGameDirector::SetInstance(&m_gameDirector); }

COrv7CameraManager::~COrv7CameraManager() {
  // Finalize runs on the registered directors here, while all the members they might refer to are
  // still alive.
  for (COrv7CameraDirector* p : m_apDirectors) {
    if (p) p->Finalize();
  }
  // The members go in the reverse of their order: hangar, replay, Dd, legacy, game, the views.
}

void COrv7CameraManager::Initialize(int32_t nMode) {
  m_secondView.Reset();
  m_view.Reset();
  CameraView fresh;
  fresh.m_locator.m_mtxRotation.SetIdentity();
  m_view.CopyFrom(fresh);
  m_apDirectors[0] = &m_gameDirector;
  m_apDirectors[1] = &m_replayDirector;
  m_apDirectors[2] = &m_ddDirector;
  m_apDirectors[3] = &m_hangarDirector;
  m_pPreviousDirector = nullptr;
  for (COrv7CameraDirector* p : m_apDirectors) p->Initialize(nMode);
  SelectDirector(0);
}

void COrv7CameraManager::SelectDirector(int32_t nIndex) {
  // The pointer test lets the first selection through: the index already starts at 0, but no
  // director is current yet.
  if (nIndex == m_nCurrentIndex && m_pCurrentDirector) return;
  for (COrv7CameraDirector* p : m_apDirectors) {
    if (p) p->m_uFlags &= ~COrv7CameraDirector::kFlagActive;
  }
  COrv7CameraDirector* pOld = m_pCurrentDirector;
  // An index outside 0 to 3 leaves no current director; RefreshView then keeps the last view.
  COrv7CameraDirector* pNew = (nIndex >= 0 && nIndex < kDirectorCount) ? m_apDirectors[nIndex] : nullptr;
  if (pOld != pNew) m_pPreviousDirector = pOld;
  // The old director is told to leave before the new one becomes current, is flagged active and is
  // entered.
  if (m_pPreviousDirector) m_pPreviousDirector->OnLeave(pNew);
  m_nCurrentIndex = nIndex;
  m_pCurrentDirector = pNew;
  if (pNew) {
    pNew->m_uFlags |= COrv7CameraDirector::kFlagActive;
    pNew->OnEnter(m_pPreviousDirector);
  }
}

void COrv7CameraManager::Update(float fDelta) {
  for (COrv7CameraDirector* p : m_apDirectors) {
    if (p && p->IsActive()) p->Update(fDelta);
  }
  RefreshView();
}

void COrv7CameraManager::LateUpdate(float fDelta) {
  for (COrv7CameraDirector* p : m_apDirectors) {
    if (p && p->IsActive()) p->LateUpdate(fDelta);
  }
  RefreshView();
}

void COrv7CameraManager::RefreshView() {
  if (m_pCurrentDirector) m_pCurrentDirector->GetView(&m_view);
}

bool COrv7CameraManager::AllowsScreenEffects() const {
  if (m_pCurrentDirector == &m_replayDirector && !m_replayDirector.AllowsScreenEffects()) return false;
  // The game camera's number counts even while another director is current.
  return m_gameDirector.GetCameraNumber() != kNoScreenEffectCamera;
}
