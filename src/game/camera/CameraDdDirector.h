// The Dd director as the take-off run reads it: its camera's pose and its position offset.
// Least form: the camera manager holds no Dd director yet.
#pragma once

#include "core/math/Locator.h"

class COrv7CameraDdDirector {
public:
  // The director the camera manager holds, or null.
  static COrv7CameraDdDirector* GetHeld() { return nullptr; }

  zylib::CZyLocator m_camera;
  zylib::Vector4 m_vOffset = {0.0f, 0.0f, 0.0f, 0.0f};
};
