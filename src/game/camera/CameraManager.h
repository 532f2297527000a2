// The camera manager as the object layer reads it. No camera exists yet: there is no manager,
// so callers fall back to the origin.
#pragma once
#include "core/math/Vector.h"

class CameraView {
public:
  const zylib::Vector4& GetWorldPosition() const { return m_vWorld; }
  const zylib::Vector4& GetAnchorPosition() const { return m_vAnchor; }

  zylib::Vector4 m_vWorld = {0.0f, 0.0f, 0.0f, 1.0f};
  zylib::Vector4 m_vAnchor = {0.0f, 0.0f, 0.0f, 1.0f};
};

class COrv7CameraManager {
public:
  static bool Exists();
  // Null while no camera manager exists.
  static COrv7CameraManager* GetInstance();
  CameraView* GetView() { return &m_view; }

  CameraView m_view;
};
