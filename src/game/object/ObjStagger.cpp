/*
 * Runs the hit reaction: a hit kicks two angles, and Update swings them back as damped springs and
 * turns the transform by them. OnHit works from the default record and is ignored while a record
 * given to StartWithData is current. Both set the remaining time that Update counts down; when it
 * runs out, Reset clears the angles and drops the current record.
 */
#include "game/object/ObjStagger.h"

#include <cmath>

namespace ORV {

void COrv7Obj_Stagger::Reset() {
  m_fAngleA = m_fVelocityA = m_fAngleB = m_fVelocityB = 0.0f;
  m_fRemaining = m_fCooldown = 0.0f;
  m_pCurrent = nullptr;
}

float COrv7Obj_Stagger::HitRatio(const SStaggerData& d, float fValue) {
  const float fRange = d.fUpper - d.fLower;
  // With limits 10 and 30, a value of 20 gives 0.5. Equal limits give a full hit instead of a
  // division by zero.
  return fRange == 0.0f ? 1.0f : (fValue - d.fLower) / fRange;
}

void COrv7Obj_Stagger::OnHit(float fValue) {
  if (m_pCurrent || m_fCooldown > 0.0f || !m_pDefault) return;
  const SStaggerData& s = *m_pDefault;
  float d = HitRatio(s, fValue);
  // Written as a negation so that NaN leaves here too.
  if (!(d >= 0.0f)) return;
  if (d > 1.0f) d = 1.0f;
  if (m_fRemaining > 0.0f) d *= 1.3f;
  // The kick goes the way the angle already leans, so it adds to the swing.
  m_fAngleA += s.fImpulseA * d * (m_fAngleA < 0.0f ? -1.0f : 1.0f);
  m_fAngleB += s.fImpulseB * d * (m_fAngleB < 0.0f ? -1.0f : 1.0f);
  m_fVelocityA = m_fVelocityB = 0.0f;
  m_fRemaining = s.fDuration;
  m_fCooldown = 0.8f;
}

void COrv7Obj_Stagger::StartWithData(float fValue, const SStaggerData* pData) {
  if (!pData) return;
  m_pCurrent = pData;
  // During the cooldown the record is already current and supplies the spring values, but the
  // angles get no new kick.
  if (m_fCooldown > 0.0f) return;
  const float d = HitRatio(*pData, fValue);
  if (std::isnan(d)) return;
  m_fAngleA = pData->fImpulseA * d;
  m_fAngleB = pData->fImpulseB * d;
  m_fVelocityA = m_fVelocityB = 0.0f;
  m_fRemaining = pData->fDuration;
  m_fCooldown = 0.8f;
}

void COrv7Obj_Stagger::Update(zylib::Matrix34* pTransform, zylib::Matrix34* pExtra, float dt) {
  const SStaggerData* p = Active();
  if (!p || !(m_fRemaining > 0.0f)) return;
  m_fRemaining -= dt;
  if (m_fRemaining < 0.0f) {
    Reset();
    return;
  }
  m_fCooldown = m_fCooldown - dt > 0.0f ? m_fCooldown - dt : 0.0f;
  m_fAngleA += m_fVelocityA;
  m_fAngleB += m_fVelocityB;
  m_fVelocityA -= p->fDampingA * m_fVelocityA;
  m_fVelocityA -= p->fStiffnessA * m_fAngleA * dt;
  m_fVelocityB -= p->fDampingB * m_fVelocityB;
  m_fVelocityB -= p->fStiffnessB * m_fAngleB * dt;
  zylib::Matrix34 rx, rz;
  rx.SetRotationX(m_fAngleA);
  rz.SetRotationZ(m_fAngleB);
  if (pTransform) {
    zylib::MultiplyRotationMatrix(*pTransform, pTransform, rx);
    zylib::MultiplyRotationMatrix(*pTransform, pTransform, rz);
  }
  if (pExtra) {
    zylib::Matrix34 ix = rx, iz = rz, inv;
    ix.Invert();
    iz.Invert();
    inv.Multiply(iz, ix);
    zylib::Matrix34 out;
    out.Multiply(*pExtra, inv);
    *pExtra = out;
  }
}

void COrv7Obj_Stagger::Update(const zylib::Matrix34& in, zylib::Matrix34* pOut, float dt) {
  *pOut = in;
  Update(pOut, nullptr, dt);
}

}  // namespace ORV
