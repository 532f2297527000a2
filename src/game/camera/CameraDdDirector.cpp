/*
 * Ties the cut-scene director to a camera it holds by value, so the current-camera pointer lives
 * exactly as long as the director.
 */
#include "game/camera/CameraDdDirector.h"

#include "game/camera/CameraDirectorTrace.h"
#include "game/camera/CameraManager.h"

COrv7CameraDdDirector::COrv7CameraDdDirector() {
  m_referencePose.m_mtxRotation.SetIdentity();
  m_referencePose.m_vPosition = {0.0f, 0.0f, 0.0f, 1.0f};
}

COrv7CameraDdDirector::~COrv7CameraDdDirector() { AppendCameraDirectorTrace('D'); }

void COrv7CameraDdDirector::Initialize(int32_t nMode) {
  COrv7CameraDirector::Initialize(nMode);
  // Must follow the base call, which sets this pointer to null.
  m_pCurrentCamera = &m_camera;
  m_camera.Reset();
  m_vOffset.x = 0.0f;
  m_vOffset.y = 0.0f;
  m_vOffset.z = 0.0f;
}

void COrv7CameraDdDirector::Finalize() { AppendCameraDirectorTrace('d'); }

COrv7CameraDdDirector* COrv7CameraDdDirector::GetHeld() {
  COrv7CameraManager* pManager = COrv7CameraManager::GetInstance();
  return pManager ? &pManager->m_ddDirector : nullptr;
}
