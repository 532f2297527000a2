// The hangar's snapshot camera: a frozen copy of a view, shown while a switch blends away from it.
#pragma once
#include <cstdint>

#include "game/camera/Camera.h"

class COrv7CameraHangarSnapshot : public COrv7Camera {
public:
  bool Start(const CameraView& view, int32_t nPreviousCamera, bool bTrial) override;
  int32_t Update(float) override { return 0; }
  virtual void SnapshotHook() {}
};
