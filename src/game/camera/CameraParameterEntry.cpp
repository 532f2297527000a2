#include "game/camera/CameraParameterEntry.h"

// No camera parameter table is registered yet.
const SCameraParameterEntry* GetCameraParameterEntry(int32_t) { return nullptr; }
