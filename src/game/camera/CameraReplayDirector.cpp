#include "game/camera/CameraReplayDirector.h"

#include "game/camera/CameraDirectorTrace.h"

COrv7CameraReplayDirector::~COrv7CameraReplayDirector() { AppendCameraDirectorTrace('R'); }
void COrv7CameraReplayDirector::Finalize() { AppendCameraDirectorTrace('r'); }
