// Hit reaction of online aircraft and helicopters: two angle offsets that take an impulse on a
// hit and swing back as damped springs.
#pragma once

#include "core/math/Matrix.h"

namespace ORV {

// The owner's tuning record: spring, damper, duration, impulses (radians), hit-value range.
struct SStaggerData {
  float fStiffnessA, fStiffnessB, fDampingA, fDampingB, fDuration, fImpulseA, fImpulseB, fUpper, fLower;
};

class COrv7Obj_Stagger {
public:
  virtual ~COrv7Obj_Stagger() = default;
  void Reset();
  void SetDefaultData(const SStaggerData* pData) { m_pDefault = pData; }
  void OnHit(float fValue);
  void StartWithData(float fValue, const SStaggerData* pData);
  // Applies the offsets to the transform's rotation; pExtra (may be null) takes their inverse.
  void Update(zylib::Matrix34* pTransform, zylib::Matrix34* pExtra, float fDelta);

  // The player plane's form: its flight record is kept; the offset written is the matrix given
  // while no stagger runs.
  void Initialize(const void* pStaggerData) { m_pData = pStaggerData; }
  void Update(const zylib::Matrix34& in, zylib::Matrix34* pOut, float fDelta);

  float m_fAngleA = 0.0f, m_fVelocityA = 0.0f, m_fAngleB = 0.0f, m_fVelocityB = 0.0f;
  float m_fRemaining = 0.0f;
  float m_fCooldown = 0.0f;
  const SStaggerData* m_pDefault = nullptr;
  const SStaggerData* m_pCurrent = nullptr;
  const void* m_pData = nullptr;

private:
  static float HitRatio(const SStaggerData& d, float fValue);
  const SStaggerData* Active() const { return m_pCurrent ? m_pCurrent : m_pDefault; }
};

}  // namespace ORV
