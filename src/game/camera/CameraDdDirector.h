// The cut-scene director as the camera manager and the views read it: its reference pose and
// start-view flag, written by the cut-scene player, and the stored position its Initialize
// clears. Its cut-scene camera is not built yet, so it has no current camera; the take-off run
// reads its camera's pose and position offset through GetHeld, which finds none yet.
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

  // The director whose cut-scene camera is running, or null (none runs yet).
  static COrv7CameraDdDirector* GetHeld() { return nullptr; }

  zylib::CZyLocator m_referencePose;
  int32_t m_nStartView = 0;  // 1 cockpit, 0 outside
  zylib::Vector4 m_vStoredPosition = {0.0f, 0.0f, 0.0f, 0.0f};
  zylib::CZyLocator m_camera;
  zylib::Vector4 m_vOffset = {0.0f, 0.0f, 0.0f, 0.0f};
};
