// The flight model of an AI-piloted aircraft: three angular rates that ramp toward input-scaled
// limits, one speed that throttle and brake change within a band, and a pose that turns by the
// rates and advances along its forward axis.
#pragma once
#include <cstdint>

#include "core/math/Locator.h"
#include "game/flight/FlightEngineBase.h"

namespace ORV {

struct NpcFlightSpec;

class COrv7FlightEngineNpc : public COrv7FlightEngineBase {
public:
  COrv7FlightEngineNpc();
  ~COrv7FlightEngineNpc() override;

  float GetRotRate0() override;
  float GetRotRate1() override;
  float GetRotRate2() override;
  void SetOwner(COrv7ObjBase* pOwner) override;
  void Reset() override;
  // Without a spec the step leaves the pose, rates and speed as they are (inputs still clear).
  void Update(float dt) override;
  void SetThrottleInput(float v) override;
  void SetBrakeInput(float v) override;
  void SetPitchInput(float v) override;
  void SetRollInput(float v) override;
  void SetYawInput(float v) override;

  // Effective limits (radians per second); 0 without a spec.
  float GetPitchRateLimit();
  float GetRollRateLimit();
  float GetYawRateLimit();

  void RotateLocalPitch(float angle);
  void RotateLocalYaw(float angle);
  void RotateLocalRoll(float angle);
  void RotateWorldYaw(float angle);

  void SetSpec(const NpcFlightSpec* pSpec) { m_pSpec = pSpec; }

  zylib::CZyLocator m_pose;
  zylib::CZyLocator m_prevPose;
  const NpcFlightSpec* m_pSpec = nullptr;
  float m_fPitchAngle = 0.0f;
  float m_fYawAngle = 0.0f;
  float m_fRollAngle = 0.0f;
  float m_fYawBias = 0.0f;

private:
  bool IsFlat() const;
  bool IsCatchingUp() const;
  float AccelFactor() const { return IsFlat() ? 0.5f : 2.0f; }
};

}  // namespace ORV
