// The AI pilot's steering: per-frame requests to its flight engine that fly it to a locator or a
// point, the control strength of the frame and the speed holds.
#include <cmath>

#include "game/object/core/NpcFlightSpec.h"
#include "game/ai/ObjAircraftNpc2.h"
#include "game/object/core/NpcAiData.h"
#include "game/ai/npc/NpcHolds.h"
#include "game/ai/npc/NpcMath.h"
#include "game/flight/FlightEngineNpc.h"
#include "game/flight/ObjDfmNpc.h"
#include "game/object/core/ObjManager.h"
#include "game/unit/UnitManager.h"

namespace ORV {

using namespace npc;

namespace {

// Cosine of about 14 degrees. It is compared with the z part of a unit vector in the aircraft's
// axes, so a value above it means the point lies nearly on the nose.
constexpr float kNoseCone = 0.97f;
constexpr float kBankPitchWindow = 0.2617994f;  // 15 degrees

void SetYawHold(COrv7FlightEngineNpc& e, float fStrength, float fHeading) {
  e.m_yawTurnGain = fStrength;
  e.m_yawTurnAngle = fHeading;
}

// Straight behind: wings vertical first, then pull.
void TurnFromBehind(COrv7FlightEngineNpc& e, float fStrength) {
  // With the point exactly astern its sideways and upward parts are both zero, so no roll angle
  // can be taken from them. The wings are therefore brought to a 90 degree bank, and pull replaces
  // roll input once the bank is within kDegree of that.
  const float fBank = BankOf(e.m_pose.m_mtxRotation);
  const float fTurn = Wrap(kPi / 2.0f - fBank);
  e.m_rollTurnGain = fStrength;
  e.m_rollTurnAngle = fTurn;
  if (std::fabs(kPi / 2.0f - fBank) <= kDegree) e.SetPitchInput(fStrength);
  else e.SetRollInput(fStrength);
}

// Rolls so that the point lies above (or, without no-flip, straight below when it is under the
// wings) and pulls while the roll still to go is within 15 degrees.
void RollToward(COrv7FlightEngineNpc& e, const zylib::Vector4& L, float fStrength, bool bNoFlip) {
  // The second form limits the roll to 90 degrees either way by accepting the point under the
  // belly. For L.x 0.5 and L.y -0.5 it asks for +45 degrees, while no-flip asks for -135 degrees
  // to bring the point over the canopy.
  const float fBank = !bNoFlip && L.y < 0.0f ? -Atan2Tiny(-L.x, -L.y) : -Atan2Tiny(L.x, L.y);
  e.m_rollTurnGain = fStrength;
  e.m_rollTurnAngle = fBank;
  if (fBank > -kBankPitchWindow && fBank < kBankPitchWindow) e.SetPitchInput(fStrength);
}

}  // namespace

void COrv7ObjAircraftNpc2::HoldSpeed(float fStrength, float fTarget) {
  if (m_pFlightEngine) m_pFlightEngine->HoldSpeed(fStrength, fTarget);
}

// Step 10 of the steering's speed rule.
float COrv7ObjAircraftNpc2::DesiredSpeed(float t, float c, float f, float fDist, float dt) const {
  // t is the target's speed, c the aircraft's own, f the signed distance along the nose to the aim
  // point (negative once it is behind), fDist the straight distance and dt the frame time.
  const NpcFlightSpec* pSpec = GetEngineSpec();
  const NpcFlightSpec& spec = pSpec ? *pSpec : DefaultNpcFlightSpec();
  float sd = 1.0f, sa = 1.0f;
  if (m_pCurrentState == &m_stateMoveWithObj && !IsHeldInDogfight()) {
    sd = NpcPilotTuning().fMoveWithObjDeceleration;
    sa = NpcPilotTuning().fMoveWithObjAcceleration;
  }
  // w rises smoothly from 0 at distance 0 to 1 at 500 and weights only what a scale has above 1. A
  // scale of 1 thus becomes 0 here, which leaves the result at t before the clamp.
  if (fDist < 500.0f) {
    const float w = 0.5f * (std::sin((fDist * 0.002f - 0.5f) * kPi) + 1.0f);
    sd = (sd - 1.0f) * w;
    sa = (sa - 1.0f) * w;
  }
  // A scale below 1 would make the blend negative: no square root of a negative, the speed
  // stays at the target.
  const float D = std::fmax(0.0f, spec.fDeceleration * sd);
  const float A = std::fmax(0.0f, spec.fAcceleration * sa);
  const float af = std::fabs(f);
  float v;
  // Taken when the aircraft is faster than the target and the gap is no longer than the distance
  // needed to brake. t + sqrt(2Df) is the highest speed from which deceleration D still reaches t
  // within f.
  if (f > 0.0f && (t - c) * (t - c) - 2.0f * D * f >= 0.0f && c > t) {
    v = t + std::sqrt(2.0f * D * af);
    if (dt > 0.0f && (t - v) * dt > af) v = t - af / dt;
  } else if (f < 0.0f) {
    // The aim point has been passed, so the aircraft flies slower than the target and lets it
    // catch up. The cap stops one frame from overshooting: with D 20, af 0.01 and dt 0.02 the root
    // gives 0.63 below t, which would cover 0.0126, so 0.01 / 0.02 = 0.5 below t is used.
    v = t - std::sqrt(2.0f * D * af);
    if (dt > 0.0f && (t - v) * dt > af) v = t - af / dt;
  } else if (f > 0.0f) {
    // The point is ahead and braking is not due yet, so the speed goes above t by what
    // acceleration A allows over the gap, under the same one-frame cap.
    v = t + std::sqrt(2.0f * A * af);
    if (dt > 0.0f && (v - t) * dt > af) v = t + af / dt;
  } else {
    v = t;
  }
  if (!std::isfinite(v)) v = t;
  // The record's limits also bind the target's own speed, so the result can differ from t even
  // with no gap left. The record holds km/h, hence the factor.
  return Clamp(v, spec.fMinSpeed * kKmh, spec.fMaxSpeed * kKmh);
}

bool COrv7ObjAircraftNpc2::SteerToLocator(const zylib::CZyLocator& target, float fTargetSpeed, float* pfCosine,
                                          const zylib::Vector4* pOffset, float fLeadTime, float fStrength,
                                          bool bNoFlip, bool bFloor) {
  // True comes back only when the aircraft sits exactly on the aim point. Both that return and the
  // one for a missing engine leave *pfCosine unwritten, so a caller must give it a value
  // beforehand.
  COrv7FlightEngineNpc* pEngine = m_pFlightEngine;
  if (!pEngine) return false;
  COrv7FlightEngineNpc& e = *pEngine;
  const zylib::Matrix34& R = e.m_pose.m_mtxRotation;
  const zylib::Vector4& tf = target.m_mtxRotation.row[2];
  // 1, 2.
  const float fLead = fTargetSpeed * fLeadTime;
  zylib::Vector4 aim = target.m_vPosition;
  // The offset turns with the target's heading only; its pitch and bank are ignored and y stays
  // vertical. For a target heading along +x, an offset of z -100 lands at x -100, which is 100
  // behind it.
  if (pOffset) {
    const float h = Atan2Tiny(tf.x, tf.z);
    const float c = std::cos(h), s = std::sin(h);
    aim.x += pOffset->x * c + pOffset->z * s;
    aim.y += pOffset->y;
    aim.z += -pOffset->x * s + pOffset->z * c;
  }
  // The floor is applied before any distance is taken, so the speed rule and the steering both
  // work with the raised point.
  if (bFloor && m_order.nHasUnit && aim.y < m_order.fFloor) aim.y = m_order.fFloor;
  // 3, 4.
  const zylib::Vector4 d = Sub3(aim, e.m_pose.m_vPosition);
  const float fDist = Length3(d);
  if (fDist == 0.0f) return true;
  const float fForward = Dot3(d, R.row[2]);
  // 5, 6.
  zylib::Vector4 steer = aim;
  // Only the steering point is moved ahead along the target's nose; a speed of 200 with a lead of
  // 0.5 moves it by 100. Distance and forward gap still come from aim, so the lead does not
  // disturb the speed rule.
  if (fTargetSpeed != 0.0f) {
    steer.x += tf.x * fLead;
    steer.y += tf.y * fLead;
    steer.z += tf.z * fLead;
  }
  const zylib::Vector4 L = NormalizeGuarded(ToLocal(R, Sub3(steer, e.m_pose.m_vPosition)));
  if (pfCosine) *pfCosine = L.z;
  // 7, 8.
  const float fAlign = Dot3(NormalizeGuarded(m_vVelocity), NormalizeGuarded(tf));
  const float fPitchNeeded = -Atan2Tiny(L.y, std::sqrt(L.x * L.x + L.z * L.z));
  const float fHeadingNeeded = Atan2Tiny(L.x, L.z);
  // 9 to 11.
  const float v = DesiredSpeed(fTargetSpeed, e.m_speed, fForward, fDist, m_fFrameStep);
  // A difference of 27.7 or more is left to the engine's speed hold. Below that the speed is
  // stepped here: with an acceleration of 30 and a frame of 0.02, a shortfall of 5 shrinks by 0.6.
  if (std::fabs(e.m_speed - v) >= 27.7f) {
    e.HoldSpeed(fStrength, v);
  } else {
    // A small difference is closed within what the record's acceleration or deceleration gives
    // in one frame, never at once.
    const NpcFlightSpec& spec = EngineSpec(e);
    const float fStep = (v > e.m_speed ? spec.fAcceleration : spec.fDeceleration) * m_fFrameStep;
    if (std::fabs(v - e.m_speed) <= fStep) e.SetSpeed(v);
    else e.SetSpeed(e.m_speed + (v > e.m_speed ? fStep : -fStep));
  }
  // 12.
  const float fBank = BankOf(R);
  // This case must come first, because the roll angle used for points outside the nose cone is
  // undefined straight astern.
  if (L.z == -1.0f) {
    TurnFromBehind(e, fStrength);
  } else if (fDist < 500.0f && fAlign > kNoseCone) {
    // Close in and flying the target's way, the aircraft copies its bank instead of rolling toward
    // the point. New values go into slot 0 while the holds read slot 1, which this function does
    // not write.
    m_afBank[0] = BankOf(target.m_mtxRotation);
    m_afPitch[0] = fPitchNeeded;
    SetBankHold(e, fStrength, m_afBank[1]);
    SetPitchHold(e, fStrength, m_afPitch[1]);
    SetYawHold(e, fStrength, fHeadingNeeded);
  } else if (IsFlatTurning()) {
    const NpcFlightSpec* pSpec = GetEngineSpec();
    const float fFlat = pSpec ? pSpec->fFlatTurnYaw : 0.0f;
    SetYawHold(e, fStrength, fHeadingNeeded);
    // Strength and bank angle change sign together, so the bank follows the side of the turn while
    // yaw does the turning.
    if (fHeadingNeeded > 0.0f) SetBankHold(e, -fStrength, -fFlat);
    else SetBankHold(e, fStrength, fFlat);
    const zylib::Vector4 w = Sub3(steer, e.m_pose.m_vPosition);
    // Elevation is measured against the horizon, held to 30 degrees, and the nose's own elevation
    // is added; negative means nose up. A point 10 degrees up with the nose 4 up gives -10 + 4 =
    // -6. Dividing by the cosine of a 60 degree bank doubles that to -12, and the zero test guards
    // a vertical bank.
    float p = Clamp(-Atan2Tiny(w.y, std::sqrt(w.x * w.x + w.z * w.z)), -0.5235988f, 0.5235988f) +
              std::asin(Clamp(R.row[2].y, -1.0f, 1.0f));
    const float cb = std::cos(fBank);
    if (cb != 0.0f) p /= cb;
    SetPitchHold(e, fStrength, p);
  } else if (L.z < kNoseCone) {
    RollToward(e, L, fStrength, bNoFlip);
  } else {
    // Inside the nose cone the remaining error is small, so pitch and yaw remove it directly and
    // the bank is free to match the target's.
    SetBankHold(e, fStrength, BankOf(target.m_mtxRotation));
    SetPitchHold(e, fStrength, fPitchNeeded);
    SetYawHold(e, fStrength, fHeadingNeeded);
  }
  return false;
}

bool COrv7ObjAircraftNpc2::TurnTowardPoint(const zylib::Vector4& point, float fStrength, bool bNoFlip, bool bLevel) {
  // True means the point is inside the nose cone, and no input is requested in that call. Without
  // an engine the result stays false, so a caller waiting for true needs another way out.
  if (!m_pFlightEngine) return false;
  COrv7FlightEngineNpc& e = *m_pFlightEngine;
  zylib::Vector4 d = Sub3(point, e.m_pose.m_vPosition);
  if (bLevel) d.y = 0.0f;
  const zylib::Vector4 L = NormalizeGuarded(ToLocal(e.m_pose.m_mtxRotation, d));
  if (L.z > kNoseCone) return true;
  if (L.z == -1.0f) {
    TurnFromBehind(e, fStrength);
    return false;
  }
  RollToward(e, L, fStrength, bNoFlip);
  return false;
}

float COrv7ObjAircraftNpc2::GetControlFactor() {
  // The pursuit factor is left out while any of the DFM component's low three flags is set, and
  // during the evasion patterns of codes 3 and 9. Code 4 is not exempt.
  const float f = m_imbalance.m_fLevel == 0.0f ? 1.0f : m_imbalance.GetBalanceRatio();
  if (m_pDfm && (m_pDfm->m_uFlags & 0x7u) != 0) return f;
  if (m_pSubState == &m_stateActCommand && (m_nEvasionCode == 3 || m_nEvasionCode == 9)) return f;
  return IsPursuedOffAxis() ? f * NpcPilotTuning().fPursuedControlFactor : f;
}

void COrv7ObjAircraftNpc2::HoldCommandSpeed() {
  if (!m_pCommand) return;
  float v;
  if (m_pCommand->uSpeedMode == 0) v = m_pCommand->fSpeed * kKmh;
  else if (m_pCommand->uSpeedMode == 1) v = GetCruiseSpeed();
  else v = 138.8889f;
  HoldSpeed(1.0f, v);
}

void COrv7ObjAircraftNpc2::UpdatePursuedSpeed() {
  if (IsPursuedOffAxis()) HoldSpeed(1.0f, GetCruiseSpeed() * NpcPilotTuning().fPursuedSpeedFactor);
}

bool COrv7ObjAircraftNpc2::IsPursuedOffAxis() const {
  const COrv7ObjManager* pManager = CurrentObjManager();
  if (!pManager) return false;
  for (int32_t i = 0; i < 16; ++i) {
    COrv7ObjBase* p = pManager->GetMemberSlotObj(i);
    if (!p || p == this || p->GetTarget() != this) continue;
    const zylib::Vector4 dir = Sub3(GetPosition(), p->GetPosition());
    if (dir.x == 0.0f && dir.y == 0.0f && dir.z == 0.0f) continue;
    // 0.766 is the cosine of 40 degrees. A member that targets this aircraft counts only when its
    // nose points at least 40 degrees away from it; one aiming straight at it gives 1 and does not
    // count. A single match is enough.
    if (Dot3(p->m_current.m_mtxRotation.row[2], NormalizeGuarded(dir)) <= 0.766f) return true;
  }
  return false;
}

bool COrv7ObjAircraftNpc2::IsHeldInDogfight() const {
  const COrv7ObjManager* pManager = CurrentObjManager();
  if (!pManager) return false;
  for (int32_t i = 0; i < 16; ++i) {
    COrv7ObjBase* p = pManager->GetMemberSlotObj(i);
    COrv7Obj_Dfm* pDfm = p && p != this ? p->GetDfm() : nullptr;
    if (pDfm && pDfm->m_hChaseTarget.IsObject(this)) return true;
  }
  return false;
}

bool COrv7ObjAircraftNpc2::IsAwayFromFollowPoint() const {
  // Threats come first: while either slot 0 flag is set, the distance to the follow point is not
  // even looked at.
  if (m_anClass1Threat[0] || m_anMissileThreat[0] || !m_pFlightEngine) return false;
  if (m_order.uKind != 2 || (m_order.uFlags & (1u << 16)) == 0) return false;
  return Length3(Sub3(m_pFlightEngine->m_pose.m_vPosition, m_order.vFollow)) > NpcPilotTuning().fFollowThreshold;
}

}  // namespace ORV
