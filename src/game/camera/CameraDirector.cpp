/*
 * Masks the flags rather than clearing them, so initialising the active director again leaves it
 * active.
 */
#include "game/camera/CameraDirector.h"

#include "game/camera/Camera.h"

COrv7CameraDirector::~COrv7CameraDirector() = default;

void COrv7CameraDirector::Initialize(int32_t) {
  m_uFlags &= kFlagActive;
  m_pCurrentCamera = nullptr;
}

void COrv7CameraDirector::GetView(CameraView* pView) const {
  if (m_pCurrentCamera && pView) pView->FromCamera(*m_pCurrentCamera);
}
