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

  // The AI states' steering helpers. The heading error is target - current, wrapped once into
  // -pi..pi; the heading counts as reached within one degree.
  static constexpr float kHeadingTolerance = 0.017453292f;
  void SetHeadingError(float fCommand, float fTargetHeading);
  bool SteerToHeading(float fCommand, float fTargetHeading);
  // The speed record's km/h value in metres a second; 166.66667 without a record.
  float GetRecordSpeed() const;
  // A roll hold toward the bank (wrapped difference); true within one degree, else the roll input
  // is set to the gain as well.
  bool RollToBank(float fGain, float fBank);
  // Brakes or throttles by the input towards the target; nothing when already at it.
  void SetSpeedTarget(float fInput, float fTargetSpeed);

  zylib::CZyLocator m_pose;
  zylib::CZyLocator m_prevPose;
  const NpcFlightSpec* m_pSpec = nullptr;
  float m_fPitchAngle = 0.0f;
  float m_fYawAngle = 0.0f;
  float m_fRollAngle = 0.0f;
  float m_fYawBias = 0.0f;
  float m_fHeading = 0.0f;              // current heading (radians)
  const float* m_pSpeedRecord = nullptr;  // its fourth float is a speed in km/h
  float m_fHeadingCommand = 0.0f;
  float m_fHeadingError = 0.0f;
  float m_fSpeedTargetFlag = 0.0f;  // 1 when set
  float m_fSpeedTarget = 0.0f;

private:
  bool IsFlat() const;
  bool IsCatchingUp() const;
  float AccelFactor() const { return IsFlat() ? 0.5f : 2.0f; }
};

}  // namespace ORV
