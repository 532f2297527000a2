// The camera manager as the object layer and the frameworks read it. No camera is built yet: the
// frameworks' camera set-up creates a manager whose one view stays where it was put (the origin
// at first), and whose director only keeps the mode it was given.
#pragma once
#include <cstdint>

#include "core/math/Vector.h"

class CameraView {
public:
  const zylib::Vector4& GetWorldPosition() const { return m_vWorld; }
  const zylib::Vector4& GetAnchorPosition() const { return m_vAnchor; }

  zylib::Vector4 m_vWorld = {0.0f, 0.0f, 0.0f, 1.0f};
  zylib::Vector4 m_vAnchor = {0.0f, 0.0f, 0.0f, 1.0f};
  zylib::Vector4 m_vForward = {0.0f, 0.0f, 1.0f, 0.0f};
  float m_fFieldOfView = 0.7853982f;  // vertical, radians
  uint8_t m_bTimeScale = 0;            // 1: the view asks for m_fTimeScale
  float m_fTimeScale = 1.0f;
  int32_t m_anDepthOfField[3] = {};
  int32_t m_nDepthOfFieldCount = 0;
};

// The director of the cut-scene and hangar cameras.
class COrv7CameraDirector {
public:
  int32_t m_nDirector = 0;
  int32_t m_nMode = 0;
  uint8_t m_bChanged = 0;
  int32_t m_nAircraft = 0;
  int32_t m_nAircraftType = 0;
  int32_t m_nVariant = 0;
  // Selects a camera: the mode becomes its number and the change flag is set.
  void Select(int32_t nCamera) {
    m_nMode = nCamera;
    m_bChanged = 1;
  }
};

class COrv7CameraManager {
public:
  static bool Exists();
  // Null while no camera manager exists.
  static COrv7CameraManager* GetInstance();
  // The set-up with a director (2 cut-scenes, 3 hangar, 0 missions); creates the manager.
  static COrv7CameraManager* Setup(int32_t nDirector);
  // The camera set's release.
  static void Release();

  CameraView* GetView() { return &m_view; }
  COrv7CameraDirector& GetDirector() { return m_director; }
  void Initialize() { ++m_nInitializes; }
  void Update(float) { ++m_nUpdates; }
  void LateUpdate(float) { ++m_nLateUpdates; }
  void Step(float) { ++m_nUpdates; }

  CameraView m_view;
  COrv7CameraDirector m_director;
  int32_t m_nInitializes = 0;
  int32_t m_nUpdates = 0;
  int32_t m_nLateUpdates = 0;
};
