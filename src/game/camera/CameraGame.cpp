/*
 * Implements the mission camera as a thin shell around an owned view object. The constructor
 * leaves the view empty, so a camera does nothing useful until Reset has the factory build one for
 * its number. From then on the queries, start and stop, input, update and state calls go straight
 * to that view, and a fixed fallback answers when there is none. Release drops the view while the
 * camera itself lives on, and a later Reset can build it again.
 */
#include "game/camera/CameraGame.h"

#include <cstring>

#include "game/camera/CameraImpl.h"
#include "game/camera/CameraImplFactory.h"

COrv7CameraGame::COrv7CameraGame(int32_t nCameraNumber, ORV::COrv7CameraGameDirector* pDirector)
    : m_nCameraNumber(nCameraNumber), m_pDirector(pDirector) {}

COrv7CameraGame::~COrv7CameraGame() { delete m_pView; }

float COrv7CameraGame::GetFocalLength() const { return m_pView ? m_pView->GetFocalLength() : 0.0f; }

int32_t COrv7CameraGame::GetActivePassNumber() const { return m_pView ? m_pView->GetActivePassNumber() : -1; }

int32_t COrv7CameraGame::GetPassNumber(int32_t nSlot) const {
  return m_pView ? m_pView->GetPassNumber(nSlot) : -1;
}

float COrv7CameraGame::GetPassProgress() const { return m_pView ? m_pView->GetPassProgress() : 0.0f; }

bool COrv7CameraGame::Start(const CameraView& previous, int32_t nPreviousCamera, bool bTrial) {
  return m_pView ? m_pView->Start(previous, nPreviousCamera, bTrial) : false;
}

void COrv7CameraGame::Stop(const CameraView& current) {
  if (m_pView) m_pView->Stop(current);
}

void COrv7CameraGame::HandleInput(float fDelta, const GameInputRecord* pInput, bool bFreeLookActive,
                                  bool bFreeLookAllowed) {
  if (m_pView) m_pView->HandleInput(fDelta, pInput, bFreeLookActive, bFreeLookAllowed);
}

int32_t COrv7CameraGame::Update(float fDelta) { return m_pView ? m_pView->Update(fDelta) : 2; }

COrv7CameraIF* COrv7CameraGame::Clone() const {
  // The director pointer is shared with the copy and not owned by it, while the view is cloned.
  auto* pCopy = new COrv7CameraGame(GetCameraNumber(), m_pDirector);
  pCopy->m_locator = m_locator;
  pCopy->m_vAnchor = m_vAnchor;
  pCopy->m_vTarget = m_vTarget;
  pCopy->m_lens = m_lens;
  pCopy->m_flags = m_flags;
  pCopy->m_fFieldOfView = m_fFieldOfView;
  std::memcpy(pCopy->m_szName, m_szName, sizeof(m_szName));
  if (m_pView) {
    pCopy->m_pView = static_cast<COrv7CameraImpl*>(m_pView->Clone());
    // The cloned view must be pointed at the copy, since a view writes its owner's pose; otherwise
    // both views would drive the original camera.
    if (pCopy->m_pView) pCopy->m_pView->SetOwner(pCopy);
  }
  return pCopy;
}

void COrv7CameraGame::Reset() {
  COrv7Camera::Reset();
  const int32_t nNumber = GetCameraNumber();
  delete m_pView;
  // Cleared before the factory runs, because the factory receives this camera and must not meet a
  // deleted view.
  m_pView = nullptr;
  COrv7CameraImplFactory factory(this, m_pDirector);
  m_pView = factory.Create(nNumber);
}

void COrv7CameraGame::Release() {
  delete m_pView;
  m_pView = nullptr;
}

bool COrv7CameraGame::OverridePassKinds(int32_t* pFirst, int32_t* pSecond, int32_t* pThird) {
  return m_pView ? m_pView->OverridePassKinds(pFirst, pSecond, pThird) : false;
}

ORV::COrv7ObjBase* COrv7CameraGame::GetFollowedObject() const {
  return m_pView ? m_pView->GetFollowedObject() : nullptr;
}

bool COrv7CameraGame::SaveState(CameraViewState* pState) const {
  return m_pView && pState ? m_pView->SaveState(pState) : false;
}

bool COrv7CameraGame::LoadState(const CameraViewState& state) {
  return m_pView ? m_pView->LoadState(state) : false;
}
