#include "game/camera/CameraImplCockpit.h"

int32_t COrv7CameraImpl_Cockpit::Update(float fDelta) {
  PlayPass(fDelta, 0, nullptr, nullptr, false);
  return 0;
}
