// The free look and target look of the chase-type views: a yaw and pitch offset that follows the
// look stick within per-direction limits, a look weight, an eased target blend and the bearing
// of a target, and the orbit poses they give.
#pragma once
#include <cstdint>

#include "core/math/Locator.h"

struct CameraPassSample;
struct GameInputRecord;

namespace ORV {
class COrv7ObjBase;
}

// The four limits and the current angles, for views that need no target look.
struct CameraLookAngles {
  float fYawRight = 1.5707964f;
  float fYawLeft = -1.5707964f;
  float fPitchUp = 3.1415927f;
  float fPitchDown = -3.1415927f;
  float fYaw = 0.0f;
  float fPitch = 0.0f;

  // Follows the stick (clamped to [-1, 1]) at 7 a second; below 0.001 an angle snaps to 0; each
  // is wrapped into [-pi, pi] by one turn.
  void Step(float fDelta, float fX, float fY);
};

class ViewLookState {
public:
  ViewLookState() { Reset(); }
  void Reset();

  // Reloads the pivots and look offsets from the camera parameter (bReload), steps the free look
  // from the input's free-look stick, moves the target blend by +-dt / blend time (a blend time
  // of 0 reaches its end at once) and aims at the target.
  void Update(const zylib::Vector4* pTarget, float fBlendTime, float fDelta, const GameInputRecord* pInput,
              bool bReload);
  // The free-look stick step (x right, y up).
  void UpdateLook(float fDelta, float fX, float fY);
  // Aim pitch and yaw of the point from the object, in the frame's axes (the object's without one).
  void AimAt(const ORV::COrv7ObjBase* pObj, const zylib::Vector4& point, const zylib::Matrix34* pFrame);

  bool IsAtRest() const { return m_angles.fYaw == 0.0f && m_angles.fPitch == 0.0f && m_fTarget == 0.0f; }
  // The free-look orbit pose with the field of view LookFov; with bLimitYaw the yaw is capped at
  // 0.16 while the player's look is restricted.
  void SampleLook(CameraPassSample* pOut, bool bLimitYaw) const;
  // The target-look orbit pose.
  void SampleTarget(CameraPassSample* pOut) const;

  float GetWeight() const { return m_fWeight; }
  float GetTargetBlend() const { return m_fTargetEased; }

  CameraLookAngles m_angles;
  float m_fWeight = 0.0f;
  zylib::Vector4 m_vLookOffset;  // orbit offset of the free look
  zylib::Vector4 m_vTargetOffset;  // orbit offset of the target look
  float m_fAimPitch = 0.0f;
  float m_fAimYaw = 0.0f;
  float m_fTargetEased = 0.0f;
  zylib::Vector4 m_vPivotNear;
  zylib::Vector4 m_vPivotFar;
  float m_fTarget = 0.0f;  // 0 to 1
};

// w(m): 0 below 0.1, 1 above 0.5, linear between.
float FreeLookWeight(float fMagnitude);
