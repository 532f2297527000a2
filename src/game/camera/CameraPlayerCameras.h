// The player cameras of the legacy and replay directors: third person, cockpit and HUD, and the
// weapon-follow camera that refuses every follow.
#pragma once
#include "game/camera/CameraLegacy.h"

class COrv7CameraThirdPerson : public COrv7CameraPlayer {
public:
  int32_t GetViewType() const override { return 0; }
  void Reset() override;
  int32_t Update(float fDelta) override;

  float m_fPullBackLag = 0.0f;  // lagged throttle, [-1, 1]
};

class COrv7CameraCockpit : public COrv7CameraPlayer {
public:
  int32_t GetViewType() const override { return 1; }
  int32_t Update(float fDelta) override;

  float m_afLocalAngles[3] = {0.0f, 0.0f, 0.0f};  // pitch, yaw, roll relative to the aircraft
  zylib::Vector4 m_vLocalOffset = {0.0f, 0.0f, 0.0f, 0.0f};
};

class COrv7CameraHud : public COrv7CameraPlayer {
public:
  int32_t GetViewType() const override { return 2; }
  int32_t Update(float fDelta) override;
};

class COrv7CameraArms : public COrv7CameraLegacy {
public:
  // Nothing to follow: 2, pose and lens kept.
  int32_t Update(float) override { return 2; }
  // Refused (false) every time; a launched weapon (flag bit 1) is notified.
  bool RequestFollow(ORV::COrv7Arms* pArms);
  void ReleaseWeapon(ORV::COrv7Arms* pArms, float fDelta);
};
