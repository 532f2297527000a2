#include "game/camera/CameraManager.h"

namespace {
COrv7CameraManager* s_pManager = nullptr;
}

bool COrv7CameraManager::Exists() { return s_pManager != nullptr; }
COrv7CameraManager* COrv7CameraManager::GetInstance() { return s_pManager; }
COrv7CameraManager* COrv7CameraManager::Setup(int32_t nDirector) {
  if (!s_pManager) s_pManager = new COrv7CameraManager();
  s_pManager->m_director.m_nDirector = nDirector;
  return s_pManager;
}
void COrv7CameraManager::Release() {
  delete s_pManager;
  s_pManager = nullptr;
}
