#include "game/camera/CameraGameDirector.h"

#include "game/camera/Camera.h"
#include "game/camera/CameraDirectorTrace.h"

namespace ORV {

namespace {
COrv7CameraGameDirector* g_pDirector = nullptr;
}

COrv7CameraGameDirector::~COrv7CameraGameDirector() {
  if (g_pDirector == this) g_pDirector = nullptr;
  AppendCameraDirectorTrace('G');
}

COrv7CameraGameDirector* COrv7CameraGameDirector::GetInstance() { return g_pDirector; }
void COrv7CameraGameDirector::SetInstance(COrv7CameraGameDirector* pDirector) { g_pDirector = pDirector; }

int32_t COrv7CameraGameDirector::GetCameraNumber() const {
  return m_pCurrentCamera ? m_pCurrentCamera->GetCameraNumber() : -1;
}

void COrv7CameraGameDirector::Initialize(int32_t nMode) {
  COrv7CameraDirector::Initialize(nMode);
  ++m_nInitializes;
}

void COrv7CameraGameDirector::Finalize() { AppendCameraDirectorTrace('g'); }

}  // namespace ORV
