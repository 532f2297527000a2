// A loss of balance that builds up and decays, with two randomised wobble angles, a balance
// curve and a speed factor.
#pragma once

#include <cstdint>

namespace ORV {

class COrv7ObjBase;

// Values of the owner's DFM tuning record (amplitudes and the balance angle in degrees).
struct SImbalanceTuning {
  float fRiseRate = 0.0f, fFallRate = 0.0f, fTargetFallRate = 0.0f;
  float fWobbleAAmplitude = 0.0f, fWobbleAFrequency = 0.0f;
  float fWobbleBAmplitude = 0.0f, fWobbleBFrequency = 0.0f;
  float fBalanceAngle = 0.0f, fThreshold = 0.0f;
};

class COrv7Obj_Imbalance {
public:
  virtual ~COrv7Obj_Imbalance() = default;
  void Bind(COrv7ObjBase* pOwner, const SImbalanceTuning* pTuning) {
    m_pOwner = pOwner;
    m_pTuning = pTuning;
  }
  void Reset();
  void SetTarget(float fValue) { m_fTarget = fValue; }
  void Update(float fDelta);
  bool TryTrigger();
  float GetWobbleA();
  float GetWobbleB();
  float GetBalanceAngle() const;
  float GetBalanceRatio() const;
  float GetSpeedFactor() const;
  // Adds rate x dt to the value, clamped to 0..1.
  static float Progress(float fValue, float fRate, float fDelta);

  COrv7ObjBase* m_pOwner = nullptr;
  const SImbalanceTuning* m_pTuning = nullptr;
  int32_t m_nWord = 0;
  float m_fLevel = 0.0f;
  float m_fTarget = 0.0f;
  float m_fOnsetSpeed = 0.0f;
  float m_fTimeA = 0.0f, m_fAmplitudeA = 0.0f, m_fSignA = 0.0f;
  float m_fTimeB = 0.0f, m_fAmplitudeB = 0.0f, m_fSignB = 0.0f;
  float m_fPhase = 0.0f;
  float m_fCooldown = 0.0f;

private:
  float Envelope() const;
  float Balance() const;
};

}  // namespace ORV
