/*
 * Runs a camera blend on private clones. Set replaces the three owned objects, and each Update
 * advances them and rebuilds m_view, which the getters read. Once the transition reports its end,
 * the from-camera and transition are deleted and later updates copy the to-camera alone.
 */
#include "game/camera/CameraClone.h"

#include "game/camera/CameraTransition.h"

COrv7Camera_Clone::COrv7Camera_Clone() = default;

COrv7Camera_Clone::~COrv7Camera_Clone() { Release(); }

void COrv7Camera_Clone::Release() {
  delete m_pFrom;
  delete m_pTo;
  delete m_pTransition;
  m_pFrom = nullptr;
  m_pTo = nullptr;
  m_pTransition = nullptr;
}

void COrv7Camera_Clone::Set(const COrv7CameraIF* pFrom, const COrv7CameraIF* pTo,
                            const COrv7CameraTransition* pTransition) {
  // The old objects are deleted before anything is cloned, so the arguments must not be objects
  // this one already owns.
  Release();
  m_pFrom = pFrom ? pFrom->Clone() : nullptr;
  m_pTo = pTo ? pTo->Clone() : nullptr;
  m_pTransition = pTransition ? pTransition->Clone() : nullptr;
}

int32_t COrv7Camera_Clone::GetTargetCameraNumber() const { return m_pTo ? m_pTo->GetCameraNumber() : -1; }

int32_t COrv7Camera_Clone::Update(float fDelta) {
  // The to-camera is needed in both states; without one there is nothing to show.
  if (!m_pTo) return 0;
  m_pTo->Update(fDelta);
  // Fills the view for the unblended case; during a blend Step receives this view as its output.
  m_view.FromCamera(*m_pTo);
  if (!m_pFrom || !m_pTransition) return 0;
  m_pFrom->Update(fDelta);
  CameraView to;
  to.FromCamera(*m_pTo);
  CameraView from;
  from.FromCamera(*m_pFrom);
  if (m_pTransition->Step(fDelta, from, to, &m_view)) {
    delete m_pFrom;
    delete m_pTransition;
    m_pFrom = nullptr;
    m_pTransition = nullptr;
  }
  return 0;
}

COrv7CameraIF* COrv7Camera_Clone::Clone() const {
  COrv7Camera_Clone* p = new COrv7Camera_Clone();
  p->m_view = m_view;
  p->m_pFrom = m_pFrom ? m_pFrom->Clone() : nullptr;
  p->m_pTo = m_pTo ? m_pTo->Clone() : nullptr;
  p->m_pTransition = m_pTransition ? m_pTransition->Clone() : nullptr;
  return p;
}
