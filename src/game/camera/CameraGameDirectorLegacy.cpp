#include "game/camera/CameraGameDirectorLegacy.h"

#include "game/camera/CameraDirectorTrace.h"

COrv7CameraGameDirectorLegacy::~COrv7CameraGameDirectorLegacy() { AppendCameraDirectorTrace('L'); }
