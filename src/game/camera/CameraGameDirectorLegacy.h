// The legacy game director as the camera manager holds it: embedded, never registered. No
// camera of its own yet.
#pragma once

#include "game/camera/CameraDirector.h"

class COrv7CameraGameDirectorLegacy : public COrv7CameraDirector {
public:
  ~COrv7CameraGameDirectorLegacy() override;
  void Update(float) override {}
};
