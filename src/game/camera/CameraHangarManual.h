// The hangar's orbit camera: the player turns it round the aircraft in the object slot and
// blends its field of view.
#pragma once
#include <cstdint>

#include "game/camera/Camera.h"

// Orbit state of the hangar view: pitch, yaw, blend, distance and look offsets are members, so
// they carry over from one call to the next. The default values below apply at construction only.
class COrv7CameraHangarManual : public COrv7Camera {
public:
  static constexpr float kTurnSpeed = 2.0f;   // rad/s per unit of stick
  static constexpr float kBlendSpeed = 1.0f;  // per second
  static constexpr float kPitchMin = -1.5707964f;
  // In radians, 0.01 short of a quarter turn (1.5707964 - 0.01), while kPitchMin is the full
  // quarter turn down to the last digit given.
  static constexpr float kPitchMax = 1.5607964f;
  static constexpr float kPitchMaxLimited = 0.33f;
  static constexpr float kLookReturn = 0.4f;
  static constexpr float kLookFollow = 0.3f;
  static constexpr float kLookXDegrees = 10.0f;
  static constexpr float kLookYDegrees = 20.0f;
  static constexpr float kOrbitMargin = 7.0f;
  // With kOrbitMargin, a radius of 10 gives 17, and a radius of 21.5 or more gives 28.5.
  static constexpr float kOrbitMax = 28.5f;
  static constexpr float kFovNear = 0.3f;
  static constexpr float kFovFar = 0.85f;
  static constexpr float kPitchFloorMargin = 0.01f;
  static constexpr int32_t kAttachPoint = 220;
  static constexpr int32_t kFramingMode = 5;
  // A single bit, as is kBlendDown, so both can be tested in one mask.
  static constexpr uint32_t kBlendUp = 0x4000;
  static constexpr uint32_t kBlendDown = 0x8000;

  bool Start(const CameraView& view, int32_t nPreviousCamera, bool bTrial) override;
  void HandleInput(float fDelta, const GameInputRecord* pInput, bool bFreeLookActive, bool bFreeLookAllowed) override;
  int32_t Update(float fDelta) override;
  void Reset() override;

  // Radius + 7 within 0..28.5.
  static float OrbitDistance(float fBoundingRadius);

  int32_t m_nObjectSlot = -1;
  int32_t m_nMode = 0;
  float m_fPitch = 0.0f;
  float m_fYaw = 1.2f;
  float m_fBlend = 0.5f;
  float m_fDistance = 0.0f;
  float m_fLookX = 0.0f;
  float m_fLookY = 0.0f;
  uint8_t m_bInput = 1;
  uint8_t m_bPitchLimit = 1;
  uint8_t m_bReinit = 1;
  uint8_t m_bResetFlag = 0;
};
