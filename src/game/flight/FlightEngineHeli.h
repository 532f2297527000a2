// The helicopter flight model: a velocity model in a heading-aligned frame. The cyclic
// accelerates along the heading and tilts the body toward an input-scaled angle, the collective
// climbs and descends, the pedals turn; quadratic drag and linear braking bring it back to a
// hover, and the body swings back past level by a counter-swing before it settles. Each step
// writes the owner's next transform; ApplyLimits keeps it under the ceiling, above the ground
// and inside the mission area.
#pragma once
#include <cstdint>

#include "core/math/Locator.h"
#include "game/flight/FlightEngineBase.h"
#include "core/math/SampleFilter.h"

namespace ORV {

// Per-type tuning, 20 floats as stored in the helicopter data.
struct HeliFlightParams {
  float forwardAccel;   // pitch input below 0
  float backwardAccel;  // pitch input above 0
  float sideAccel;
  float yawAccel;
  float climbAccel;
  float descentAccel;
  float sideDrag;  // quadratic coefficients
  float verticalDrag;
  float forwardDrag;
  float yawDrag;
  float sideBraking;  // input released
  float verticalBraking;
  float forwardBraking;
  float yawBraking;
  float slowSpeedScale;
  float speedScaleRampTime;  // seconds
  float unused16;
  float cameraTiltFactor;  // pitch tilt in camera 66
  float unused18;
  float unused19;
};
static_assert(sizeof(HeliFlightParams) == 80);

// What the engine asks of its owner beyond the object base: the pose it flies from, the cached
// ground height, the ground rule's values and the target snap state. Null answers the defaults.
class COrv7HeliFlightOwner {
public:
  virtual ~COrv7HeliFlightOwner() = default;
  // The flight pose (rows right, up, forward); null for the identity.
  virtual const zylib::CZyLocator* GetHeliFlightPose() const = 0;
  virtual float GetHeliCachedGroundHeight() const = 0;
  virtual float GetHeliMinGroundClearance() const = 0;
  // Exempt from the 7 m band (a contact push or a raised-body hit).
  virtual bool IsHeliBandExempt() = 0;
  virtual bool IsHeliSnapActive() const = 0;
};

// A value/key point; a negative key ends a table.
struct HeliCurvePoint {
  float value;
  float key;
};
float EvalHeliCurve(const HeliCurvePoint* pTable, float fKey);

class COrv7FlightEnginePlayerHeli : public COrv7FlightEngineBase {
public:
  static constexpr float kMaxBank = 0.34906584f;         // 20 degrees
  static constexpr float kMaxPitch = 0.17453292f;        // 10 degrees
  static constexpr float kRollCounterSwing = 0.17453292f;  // 10 degrees
  static constexpr float kPitchCounterSwing = 0.05235988f;  // 3 degrees
  static constexpr float kReachTolerance = 0.008726646f;
  static constexpr int32_t kTimeSamples = 10;
  static constexpr float kNominalStep = 1.0f / 60.0f;  // what a missing time sample counts as

  enum ECurve { kSteadyGain, kPitchApproach, kPitchLevel, kRollLevel, kRollApproach, kCurveCount };
  static const HeliCurvePoint* GetCurve(int32_t n);

  COrv7FlightEnginePlayerHeli();
  ~COrv7FlightEnginePlayerHeli() override;

  void SetSpeed(float fSpeed) override;
  float GetRotRate0() override { return 1.0f; }
  float GetRotRate1() override { return 1.0f; }
  float GetRotRate2() override { return 2.0f; }
  void ResetState() override;
  void Reset() override;
  void Update(float dt) override;

  void SetParameters(const HeliFlightParams& params) { m_params = params; }
  const HeliFlightParams& GetParameters() const { return m_params; }
  void SetDirection(const zylib::Vector4& v);
  zylib::Vector4 GetScaledVelocity() const;
  void SetVelocity(const zylib::Vector4& v);
  zylib::Vector4 GetScaledAcceleration() const;
  void ApplyPitchOffset(float fAngle);
  void ApplyLimits(float dt);
  void ApplyCeiling();
  void ApplyGroundClearance(float dt);
  void ApplyMissionArea();

  // The owner's extra readings; the caller keeps it alive while the engine uses it.
  void SetHeliOwner(COrv7HeliFlightOwner* pOwner) { m_pHeliOwner = pOwner; }
  // The step time of the last Update (the median of the recent raw times).
  float GetStepTime() const { return m_fStepTime; }

  HeliFlightParams m_params;
  zylib::Vector4 m_velocity;
  zylib::Vector4 m_direction;
  zylib::Vector4 m_acceleration;
  float m_stickRoll;
  float m_stickPitch;
  float m_steadyTime;
  float m_rollReturn;
  float m_pitchReturn;
  float m_pitchOffset;
  float m_speedScale;
  float m_yawScale;
  bool m_backwards;
  float m_bodyLean;
  float m_verticalAccel;

private:
  void UpdateBodyLean(float dt);
  float StepPitch(float p, float wp, bool bCentred, float dt);
  float StepRoll(float r, float wr, bool bCentred, float dt);

  COrv7HeliFlightOwner* m_pHeliOwner = nullptr;
  COrv7SampleFilter m_timeFilter{kTimeSamples, COrv7SampleFilter::kMedian};
  float m_fStepTime = 0.0f;
};

}  // namespace ORV
