#include "game/camera/CameraDdDirector.h"

#include "game/camera/CameraDirectorTrace.h"

COrv7CameraDdDirector::~COrv7CameraDdDirector() { AppendCameraDirectorTrace('D'); }

void COrv7CameraDdDirector::Initialize(int32_t nMode) {
  COrv7CameraDirector::Initialize(nMode);
  m_vStoredPosition = {0.0f, 0.0f, 0.0f, 0.0f};
}

void COrv7CameraDdDirector::Finalize() { AppendCameraDirectorTrace('d'); }
