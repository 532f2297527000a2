// The cut-scene director as the camera manager and the views read it: its reference pose and
// start-view flag, written by the cut-scene player, and the stored position its Initialize
// clears. Its cut-scene camera is not built yet, so it has no current camera.
#pragma once
#include <cstdint>

#include "core/math/Locator.h"
#include "game/camera/CameraDirector.h"

class COrv7CameraDdDirector : public COrv7CameraDirector {
public:
  ~COrv7CameraDdDirector() override;
  void Initialize(int32_t nMode) override;
  void Finalize() override;
  void Update(float) override {}

  zylib::CZyLocator m_referencePose;
  int32_t m_nStartView = 0;  // 1 cockpit, 0 outside
  zylib::Vector4 m_vStoredPosition = {0.0f, 0.0f, 0.0f, 0.0f};
};
