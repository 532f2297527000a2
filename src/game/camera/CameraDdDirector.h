// The cut-scene director: while a cut-scene runs it is the manager's active director and yields
// the view of its one camera, which the cut-scene player poses from outside. It also keeps the
// position offset the cut-scene player adds to the poses it places, the pose the cut-scene last
// gave the player's aircraft (reference pose) and the start-view flag the game director reads.
#pragma once
#include <cstdint>

#include "core/math/Locator.h"
#include "game/camera/Camera.h"
#include "game/camera/CameraDirector.h"

class COrv7CameraDdDirector : public COrv7CameraDirector {
public:
  static constexpr int32_t kCameraNumber = 119;

  COrv7CameraDdDirector();
  ~COrv7CameraDdDirector() override;
  int32_t GetCameraNumber() const override { return kCameraNumber; }
  // The base's, then the own camera becomes current and is reset; the offset's x, y, z become 0.
  void Initialize(int32_t nMode) override;
  void Finalize() override;
  // The pose is written from outside.
  void Update(float) override {}

  // The camera manager's cut-scene director, null while no manager exists.
  static COrv7CameraDdDirector* GetHeld();

  COrv7Camera m_camera;
  zylib::Vector4 m_vOffset = {0.0f, 0.0f, 0.0f, 1.0f};
  zylib::CZyLocator m_referencePose;
  int32_t m_nStartView = 0;  // 1 cockpit, 0 outside
};
