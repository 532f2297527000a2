// The hangar's weapon camera: a fixed view whose place depends on the director's mode.
#pragma once
#include <cstdint>

#include "game/camera/Camera.h"

class COrv7CameraHangarDirector;

class COrv7CameraHangarWeapon : public COrv7Camera {
public:
  explicit COrv7CameraHangarWeapon(const COrv7CameraHangarDirector* pDirector) : m_pDirector(pDirector) {}
  bool Start(const CameraView& view, int32_t nPreviousCamera, bool bTrial) override;
  int32_t Update(float) override { return 0; }
  virtual void WeaponHook() {}

  const COrv7CameraHangarDirector* m_pDirector;  // not owned
};
