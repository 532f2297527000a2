#include "game/camera/CameraHangarDirector.h"

#include "game/camera/CameraDirectorTrace.h"

COrv7CameraHangarDirector::~COrv7CameraHangarDirector() { AppendCameraDirectorTrace('H'); }
void COrv7CameraHangarDirector::Finalize() { AppendCameraDirectorTrace('h'); }
