// The camera manager's target query and camera kind as the map's trees read them. No camera
// keeps a target distance or a kind yet: the query reports no camera and the kind is 0.
#include "game/camera/CameraManager.h"

bool COrv7CameraManager::GetTargetDistance(float* pDistance, float* pValue) const {
  if (pDistance) *pDistance = 0.0f;
  if (pValue) *pValue = 0.0f;
  return false;
}

int32_t COrv7CameraManager::GetCurrentCameraKind() const { return 0; }
