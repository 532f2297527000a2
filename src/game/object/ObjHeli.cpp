/*
 * Flies a computer-controlled helicopter. Each UpdateLogic runs fire control and attack, then
 * moves by one of three ways: riding along, following a flight path, or free flight. In free
 * flight SteerTo only sets wishes for speed, heading and altitude, and UpdateLogic approaches them
 * within the rates in m_pParams. The result goes to m_next; m_body keeps the same pose without the
 * hover wobble, and the next step starts from it. When a debris body exists for the object,
 * PostMoveCheck makes the object follow it until the death timer runs out.
 */
#include "game/object/ObjHeli.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

#include "core/math/Random.h"
#include "engine/model/Actor.h"
#include "engine/model/ActorSkeleton.h"
#include "game/flight/path/FlightPathDataBase.h"
#include "game/arms/ArmsLaunchInfo.h"
#include "game/arms/ArmsManager.h"
#include "game/camera/CameraWreckSnapshot.h"
#include "game/mission/MissionData.h"
#include "game/mission/PlayMode.h"
#include "game/unit/UnitManager.h"
#include "physics/manager/DebrisManager.h"

namespace ORV {
namespace {

using zylib::Vector4;

constexpr float kPi = 3.14159265f;

// An angle that is not finite is returned as it is; a far one is brought near before the steps.
float WrapPi(float a) {
  // Infinity stays infinity when 2 pi is taken off, so the loops below would never end.
  if (!std::isfinite(a)) return a;
  // At about 1e9 a float no longer changes when 2 pi is subtracted, so stepping alone could not
  // finish.
  if (std::fabs(a) > 8.0f * kPi) a = std::remainder(a, 2.0f * kPi);
  while (a > kPi) a -= 2.0f * kPi;
  while (a <= -kPi) a += 2.0f * kPi;
  return a;
}

// Returns the target itself once it is within one step, so repeated calls land on it and do not
// swing around it.
float StepToward(float from, float to, float step) {
  const float d = to - from;
  if (d > step) return from + step;
  if (d < -step) return from - step;
  return to;
}

// Turns the short way across the seam: from 3.0 to -3.0 the difference -6.0 wraps to about 0.283,
// so a step of 0.1 gives 3.1 and not 2.9.
float TurnToward(float from, float to, float step) {
  const float d = WrapPi(to - from);
  return WrapPi(from + (d > step ? step : d < -step ? -step : d));
}

float Clamp(float v, float lo, float hi) { return v < lo ? lo : v > hi ? hi : v; }

// Heading 0 looks along +z and a quarter turn along +x. A vector that is vertical or nearly zero
// has no heading and gives 0.
float HeadingOf(const Vector4& v) {
  return std::fabs(v.x) < zylib::kTinyThreshold && std::fabs(v.z) < zylib::kTinyThreshold ? 0.0f : std::atan2(v.x, v.z);
}

// The normalised velocity, or the forward axis when the velocity is zero.
Vector4 Direction(const COrv7ObjBase& o) {
  const float len = o.m_vVelocity.Length3();
  if (len > 0.0f) return {o.m_vVelocity.x / len, o.m_vVelocity.y / len, o.m_vVelocity.z / len, 0.0f};
  return o.m_current.m_mtxRotation.row[2];
}

// Copied bytewise because the order data is a plain byte block, where a float pointer could be
// misaligned.
float ReadF32(const uint8_t* p) {
  float f;
  std::memcpy(&f, p, sizeof f);
  return f;
}

uint32_t ReadU32(const uint8_t* p) {
  uint32_t u;
  std::memcpy(&u, p, sizeof u);
  return u;
}

float HorizontalDistance(const Vector4& a, const Vector4& b) {
  const float dx = a.x - b.x, dz = a.z - b.z;
  return std::sqrt(dx * dx + dz * dz);
}

}  // namespace

COrv7ObjHeli::COrv7ObjHeli() {
  m_nKind = 10;
  m_nCategory = kObjCategoryHeli;
  // A height below 0 marks the body pose as not yet taken; the first UpdateLogic then copies
  // m_current into it.
  m_body.m_vPosition.y = -1.0f;
  m_path.SetOwner(this);
}

COrv7ObjHeli::~COrv7ObjHeli() = default;

bool COrv7ObjHeli::Destroy(uint32_t uCause, float fEffectScale) {
  if (!COrv7ObjBase::Destroy(uCause, fEffectScale)) return false;
  // The base has already carried out the destruction here; these flags only leave out the effect
  // and the wreck, and the caller gets false.
  if ((m_life.m_uFlags & 0x6u) != 0) return false;
  m_effect.StartShotDownEffect();
  const COrv7Actor* pActor = GetActor();
  // Only models with this flag get a debris body, which PostMoveCheck then looks up by its owner.
  if (pActor && (pActor->m_uMeshSetFlags & 0x400u) != 0) {
    m_nDebrisWord = 6;
    if (COrv7DebrisManager* pDebris = COrv7DebrisManager::GetInstance())
      pDebris->SpawnBody(this, m_current.m_vPosition, pActor->GetBoundingSphere(0).w * 2.0f, 1.0f, 50.0f,
                         COrv7DebrisManager::kPlainBody);
  }
  return true;
}

namespace {

bool Finite(std::initializer_list<float> values) {
  for (float v : values)
    if (!std::isfinite(v)) return false;
  return true;
}

}  // namespace

void COrv7ObjHeli::BindUnitData() {
  const COrv7MissionData* pData = COrv7MissionData::GetInstance();
  if (!m_pFlight || !pData) return;
  // A record with a non-finite value is refused: the steps that need it are skipped.
  if (const SHeliNpcParams* p = pData->GetHeliParams(m_nUnitId, m_nMemberIndex)) {
    // One bad value drops the whole record. With m_pParams null, UpdateLogic neither follows paths
    // nor flies freely, so those branches can use the pointer unchecked.
    m_pParams = Finite({p->fTurnRate, p->fMaxSpeed, p->fMinSpeed, p->fAccel, p->fGunTurnRate, p->fGunYawMax,
                        p->fGunYawMin, p->fGunPitchMax, p->fGunPitchMin})
                    ? p
                    : nullptr;
  }
  // Zeroed first, so a member without a usable offset record flies on the unit's own point and
  // heading.
  m_vFormationOffset = {0.0f, 0.0f, 0.0f, 0.0f};
  m_fFormationHeading = 0.0f;
  if (const SOrv7MemberFormationOffset* f = pData->GetMemberFormationOffset(m_nUnitId, m_nMemberIndex)) {
    if (Finite({f->vOffset.x, f->vOffset.y, f->vOffset.z, f->fHeadingOffset})) {
      m_vFormationOffset = {f->vOffset.x, f->vOffset.y, f->vOffset.z, 0.0f};
      m_fFormationHeading = f->fHeadingOffset;
    }
  }
}

void COrv7ObjHeli::BindComponents() {
  COrv7ObjBase::BindComponents();
  BindUnitData();
  m_pLaunchPoint = m_apLaunchPair[0] = m_apLaunchPair[1] = nullptr;
  m_nLaunchIndex = 0;
  const COrv7Actor* pActor = GetActor();
  if (!pActor) return;
  for (int32_t nSlot = 0; nSlot < COrv7Actor::kSlotCount; ++nSlot) {
    const COrv7ActorSkeleton* pSkel = pActor->GetSlotSkeleton(nSlot);
    // The first slot with attach points decides: the search ends there even if some of the keys
    // are not found, and those pointers stay null.
    if (!pSkel || pSkel->GetAttachPointCount() <= 0) continue;
    const auto find = [pSkel](uint32_t uKey) -> const zylib::Matrix44* {
      const int32_t i = pSkel->FindAttachPoint(uKey, 0);
      return i >= 0 ? pSkel->GetNodeWorldMatrix(i) : nullptr;
    };
    // These point at the skeleton's node matrices and are not copies, so a shot reads the matrix
    // as it is at that moment. They must not outlive the skeleton.
    m_pLaunchPoint = find(kLaunchPointKey);
    m_apLaunchPair[0] = find(kLaunchPairKeys[0]);
    m_apLaunchPair[1] = find(kLaunchPairKeys[1]);
    return;
  }
}

void COrv7ObjHeli::Release() {
  // Cleared before the base releases its parts, so that no pointer into the skeleton is left
  // behind.
  m_pLaunchPoint = m_apLaunchPair[0] = m_apLaunchPair[1] = nullptr;
  COrv7ObjBase::Release();
}

void COrv7ObjHeli::PostMoveCheck(float fDelta) {
  COrv7ObjBase::PostMoveCheck(fDelta);
  COrv7DebrisManager* pDebris = COrv7DebrisManager::GetInstance();
  // What is drawn is the simulated wreck: the wreck rides its debris body down.
  zylib::Vector4 vBody;
  if (pDebris && pDebris->GetOwnedBody(this, &vBody, nullptr)) {
    // A step of 0 would divide by zero; with 1 the velocity is simply the distance moved.
    const float fStep = fDelta > 0.0f ? fDelta : 1.0f;
    // Must come before the position is overwritten, since it needs the old one: a body 2 lower
    // after 0.1 s gives a vertical speed of -20.
    m_vVelocity = {(vBody.x - m_current.m_vPosition.x) / fStep, (vBody.y - m_current.m_vPosition.y) / fStep,
                   (vBody.z - m_current.m_vPosition.z) / fStep, 0.0f};
    // Both poses are set, so the move planned for this step cannot pull the object away from the
    // wreck.
    m_current.m_vPosition = m_next.m_vPosition = vBody;
  }
  if (m_deathTimer.GetTime() > 0.0f) return;
  if (pDebris) pDebris->ReleaseOwnedBodies(this);
  // Taken before the object is deactivated, with the velocity that was derived from the wreck
  // above.
  KeepCameraWreckSnapshot(m_current.m_mtxRotation, m_current.m_vPosition, m_vVelocity);
  m_effect.StopAll();
  Deactivate();
}

void COrv7ObjHeli::Fire(const void* pShot) {
  if (!pShot) return;
  // Works on a copy, because the locator is filled in below and the caller's data is const.
  COrv7ArmsLaunchInfo shot = *static_cast<const COrv7ArmsLaunchInfo*>(pShot);
  // Switches sides only if the other point exists. With both present, index 0 becomes 1, so the
  // first missile leaves from the second point; with one present, the index settles on that one.
  // This has to happen before GetFireLocator, which reads the index.
  if (GetLaunchKind(shot.nWeaponType) == 1 && m_apLaunchPair[m_nLaunchIndex ^ 1]) m_nLaunchIndex ^= 1;
  GetFireLocator(&shot.locator, shot.nWeaponType);
  if (COrv7ArmsManager* pArms = COrv7ArmsManager::GetInstance()) pArms->CreateGenerator(&shot);
  m_effect.PlayFiringEffect(&shot);
}

float COrv7ObjHeli::GetActionTimer(int32_t nIndex) {
  return nIndex >= 0 && nIndex < kActionTimers ? m_aActionTimers[nIndex].GetTime() : 0.0f;
}

void COrv7ObjHeli::StartActionTimer(float fIndex) {
  // The negated test also refuses NaN, which must not reach the cast. A fraction is cut off, so
  // 1.7 starts timer 1.
  if (!(fIndex >= 0.0f && fIndex < static_cast<float>(kActionTimers))) return;
  m_aActionTimers[static_cast<int32_t>(fIndex)].StartCountUp(1);
}

void COrv7ObjHeli::UpdateActionTimers(float fDelta) {
  if (!COrv7PlayMode::HasAuthority()) return;
  // A countdown stops at 0 by itself.
  for (Util::CTimer& t : m_aActionTimers) t.Update(fDelta);
}

int32_t COrv7ObjHeli::GetLaunchKind(int32_t nWeaponType) const {
  // The template's kind: 1 a missile (the pair), 3 a bullet (the launch point).
  const COrv7ArmsManager* pArms = COrv7ArmsManager::GetInstance();
  // A negative type is stopped before the cast, which would turn it into a huge index. Without a
  // template the kind is 0, and GetFireLocator then uses the object's own position.
  const SArmsTemplate* pTemplate = pArms && nWeaponType >= 0 ? pArms->GetTemplate(static_cast<uint32_t>(nWeaponType)) : nullptr;
  return pTemplate ? pTemplate->nClass : 0;
}

bool COrv7ObjHeli::ReadOrderEntry(SHeliOrderEntry* pOut) const {
  const COrv7Unit* pUnit = COrv7UnitManager::GetInstance().GetUnit(m_nUnitId);
  // On false *pOut is untouched, so callers must check the result before they read the entry.
  if (!pOut || !pUnit || !pUnit->m_mainOrder.GetCurrentEntry()) return false;
  const COrv7Unit_MainOrder& order = pUnit->m_mainOrder;
  *pOut = SHeliOrderEntry();
  pOut->nKind = order.GetCurrentKind();
  if (pOut->nKind == COrv7Unit_OrderBase::kMove) {
    if (const uint8_t* p = order.GetCurrentData(COrv7Unit_OrderBase::kMove, COrv7Unit_OrderBase::kMoveBytes)) {
      pOut->fSpeed = ReadF32(p + 548);
      pOut->uFlags = ReadU32(p + 600);
      pOut->nSubKind = p[617];
    }
  } else if (pOut->nKind == COrv7Unit_OrderBase::kEngage) {
    if (const uint8_t* p = order.GetCurrentData(COrv7Unit_OrderBase::kEngage, COrv7Unit_OrderBase::kEngageBytes))
      pOut->uFlags = ReadU32(p + 292);
  }
  // Speeds are computed from this value, and a NaN would spread from there into position and
  // rotation.
  if (!std::isfinite(pOut->fSpeed)) pOut->fSpeed = 0.0f;
  return true;
}

void COrv7ObjHeli::UpdatePathFromOrder() {
  // A path in progress is left to finish; orders are looked at again once it is idle.
  if (m_path.m_nState != COrv7ObjHeli_FlightPath::kIdle) return;
  SHeliOrderEntry e;
  if (!ReadOrderEntry(&e)) return;
  if (e.nKind == COrv7Unit_OrderBase::kMove) {
    // The flag decides in UpdateLogic whether the body takes the path's own angles (1) or tilts
    // and turns by its own rates (0).
    m_nPathFlag = (e.uFlags & 0x1000000u) != 0 ? 0 : 1;
  } else if (e.nKind == COrv7Unit_OrderBase::kEngage) {
    m_nPathFlag = 1;
  } else {
    // Forgetting the id lets the same path start again after a different kind of order.
    m_nLastPathId = 0;
    return;
  }
  if (e.nPathId != 0 && e.nPathId != m_nLastPathId) {
    const COrv7FlightPathDataBase* pDb = COrv7FlightPathDataBase::GetInstance();
    // The first loaded group holding a path of the id gives it; else a path stored by that id.
    const COrv7FlightPath* pKeyed = nullptr;
    for (int32_t i = 0; pDb && !pKeyed && i < pDb->GetGroupCount(); ++i) pKeyed = pDb->GetGroup(i)->FindPathById(e.nPathId);
    if (pKeyed)
      m_path.Start(static_cast<const COrv7FlightPathBase*>(pKeyed));
    else if (const void* pPath = pDb ? pDb->FindPathById(e.nPathId) : nullptr)
      m_path.Start(pPath);
  }
  m_nLastPathId = e.nPathId;
}

void COrv7ObjHeli::UpdateFormation() {
  const COrv7Unit* pUnit = COrv7UnitManager::GetInstance().GetUnit(m_nUnitId);
  SHeliOrderEntry e;
  if (!pUnit || !ReadOrderEntry(&e)) return;
  if (e.nKind != COrv7Unit_OrderBase::kMove && e.nKind != COrv7Unit_OrderBase::kEngage) {
    // Setting the current speed as well stops the machine at once, without the usual deceleration.
    m_fSpeed = m_fTargetSpeed = 0.0f;
    return;
  }
  const float fSpeed = e.fSpeed * kKmh;
  const Vector4 offset = (e.uFlags & 0x8u) != 0
                             ? Vector4{0.0f, 0.0f, static_cast<float>(m_nMemberIndex) * e.fSpacing, 0.0f}
                             : m_vFormationOffset;
  const zylib::Matrix34& r = pUnit->m_current.m_mtxRotation;
  // The offset is given in the unit's frame, so the place turns with the unit: one to its right
  // stays to its right after a turn.
  const Vector4 turned = r.RotateVector({offset.x, offset.y, offset.z, 0.0f});
  const Vector4& up = pUnit->m_current.m_vPosition;
  const Vector4 point = {up.x + turned.x, up.y + turned.y, up.z + turned.z, 1.0f};
  const float fUnitHeading = HeadingOf(r.row[2]);
  if (e.nKind == COrv7Unit_OrderBase::kMove) {
    const Vector4 dir = Direction(*this);
    const int32_t nArrived = SteerTo(point, fSpeed, fUnitHeading, &dir);
    // Other kinds of move do not stop at the point but keep the speed SteerTo has set.
    if (e.nSubKind != 11) return;
    // Two stages: within 5 m only the wish drops to 0 and the machine slows down at its own rate;
    // within the arrival distance the rest of the speed is removed at once.
    if (nArrived == 1) m_fSpeed = m_fTargetSpeed = 0.0f;
    else if (HorizontalDistance(point, m_current.m_vPosition) <= 5.0f) m_fTargetSpeed = 0.0f;
    return;
  }
  if (SteerTo(point, fSpeed, fUnitHeading + m_fFormationHeading, nullptr) == 1) m_fSpeed = m_fTargetSpeed = 0.0f;
  const Vector4 dir = Direction(*this);
  const Vector4& pos = m_current.m_vPosition;
  const Vector4 to = {point.x - pos.x, point.y - pos.y, point.z - pos.z, 0.0f};
  const float len = to.Length3() * dir.Length3();
  // At the point itself the length is 0; a cosine of 1 then counts as facing it and avoids the
  // division.
  const float c = len > 0.0f ? Clamp(to.Dot3(dir) / len, -1.0f, 1.0f) : 1.0f;
  // The limit is 10 degrees. If the point lies further off the direction of travel, the machine
  // slows down while it turns, so it does not fly a wide arc.
  if (std::acos(c) > 0.17453292f) m_fTargetSpeed = 0.0f;
}

void COrv7ObjHeli::Reset() {
  // A body still owned by this object would make PostMoveCheck drag the reset object to the old
  // wreck.
  if (COrv7DebrisManager* pDebris = COrv7DebrisManager::GetInstance()) pDebris->ReleaseOwnedBodies(this);
  COrv7ObjBase::Reset();
  m_fSpeed = m_fTargetSpeed = m_fSteerHeading = m_fTargetAltitude = 0.0f;
  m_fGunYaw = m_fGunPitch = 0.0f;
  m_fCircleAltitude = m_fCircleTimer = 0.0f;
  m_nCircleSide = 0;
  m_nPathFlag = m_nLastPathId = 0;
  m_path.Reset();
  m_path.SetOwner(this);
  m_hovering.Reset();
  // Marks the body pose as not taken, so the next UpdateLogic starts from the new m_current and
  // not from the old place.
  m_body.m_vPosition.y = -1.0f;
  for (Util::CTimer& t : m_aActionTimers) t = Util::CTimer();
  if (COrv7Actor* pActor = GetActor()) pActor->SetMeshGroupState(279, 0, -1);
}

// Sets only the wished speed, heading and altitude and moves nothing. Returns 1 within 1.5 m,
// measured horizontally, so a machine far above the point has arrived too.
int32_t COrv7ObjHeli::SteerTo(const Vector4& point, float fBase, float fHeading, const Vector4* pLead) {
  const Vector4& pos = m_current.m_vPosition;
  const float dx = point.x - pos.x, dz = point.z - pos.z;
  const float d = std::sqrt(dx * dx + dz * dz);
  m_fTargetAltitude = point.y;
  if (d < 1.5f) {
    m_fTargetSpeed = fBase;
    m_fSteerHeading = fHeading;
    return 1;
  }
  const Vector4 dir = Direction(*this);
  // The point lies behind the direction of travel.
  if (dx * dir.x + dz * dir.z < 0.0f) {
    m_fTargetSpeed = fBase * 0.1f;
    // Closer than 30 m the old heading is kept, so a machine that has just overshot does not swing
    // round at once.
    if (d >= 30.0f) m_fSteerHeading = std::atan2(dx, dz);
  } else {
    if (pLead && fBase != 0.0f) {
      // Aims 50 m beyond the point along the lead direction, which flattens the turn near the
      // point. With a base speed of 0 the machine is meant to stop there, so it aims at the point
      // itself.
      m_fSteerHeading = std::atan2(point.x + pLead->x * 50.0f - pos.x, point.z + pLead->z * 50.0f - pos.z);
    } else {
      m_fSteerHeading = std::atan2(dx, dz);
    }
    const float fAccel = m_pParams ? m_pParams->fAccel : 0.0f;
    const float fMax = m_pParams ? m_pParams->fMaxSpeed * kKmh : 0.0f;
    // The speed falls toward fBase as the distance shrinks: with acceleration 3, distance 50 and
    // base 10 it is sqrt(100) + 10 = 20, and at 12.5 it is 15. The maximum speed caps it.
    const float s = std::sqrt(fAccel * 0.6666667f * d) + fBase;
    m_fTargetSpeed = s < fMax ? s : fMax;
  }
  return 0;
}

void COrv7ObjHeli::UpdateAttitude(float dt) {
  // Read from m_body because the wobble is added to m_next afterwards; read from there, it would
  // feed back into the angles.
  const zylib::Matrix34& m = m_body.m_mtxRotation;
  float yaw = HeadingOf(m.row[2]);
  // Positive pitch is nose down, hence the minus: a forward axis that points up gives a negative
  // angle.
  float pitch = -std::asin(Clamp(m.row[2].y, -1.0f, 1.0f));
  float roll = std::fabs(m.row[0].y) < zylib::kTinyThreshold && std::fabs(m.row[1].y) < zylib::kTinyThreshold
                   ? 0.0f
                   : std::atan2(m.row[0].y, m.row[1].y);
  // Splits the velocity into parts along and across the heading, ignoring the present tilt. At yaw
  // 0 the forward part is z and the side part is x.
  const float c = std::cos(yaw), s = std::sin(yaw);
  const float fwd = m_vVelocity.x * s + m_vVelocity.z * c;
  const float side = m_vVelocity.x * c - m_vVelocity.z * s;
  const float tp = Clamp(fwd * kTiltPerSpeed, -kMaxBodyPitch, kMaxBodyPitch);
  const float tr = Clamp(-side * kTiltPerSpeed, -kMaxBodyRoll, kMaxBodyRoll);
  // The tilt follows the speed at a limited rate, so a sudden stop does not snap the body level.
  pitch = StepToward(pitch, tp, kTiltRate * dt);
  roll = StepToward(roll, tr, kTiltRate * dt);
  yaw = TurnToward(yaw, m_fTargetHeading, (m_pParams ? m_pParams->fTurnRate : 0.0f) * dt);
  zylib::MatrixRotationYXZ(&m_next.m_mtxRotation, {pitch, yaw, roll});
}

float COrv7ObjHeli::AltitudeFloor() const {
  const Vector4& pos = m_current.m_vPosition;
  const Vector4& f = m_current.m_mtxRotation.row[2];
  const float g0 = GetGroundHeight({pos.x, 9999.0f, pos.z, 1.0f});
  // Looks one second ahead along the nose at the present speed, so the climb begins before rising
  // ground is reached. With target altitude 50, ground 30 below and 65 ahead, the floor is 65.
  const float g1 = GetGroundHeight({pos.x + f.x * m_fSpeed, 9999.0f, pos.z + f.z * m_fSpeed, 1.0f});
  float floor = m_fTargetAltitude;
  if (g0 > floor) floor = g0;
  if (g1 > floor) floor = g1;
  return floor;
}

void COrv7ObjHeli::StepFlightPath(float dt) {
  m_path.Update(dt);
  SetNextPosition(m_path.m_position);
  m_vVelocity = m_path.m_velocity;
}

void COrv7ObjHeli::UpdateAttack(float dt) {
  if (m_target.m_uUnitId == 0xFFFFu || m_target.m_uMemberIndex == 0xFFFFu) return;
  COrv7ObjBase* pTarget = GetTarget();
  if (!pTarget || pTarget->m_life.IsDead() || (pTarget->m_uState & kActive) == 0) {
    // Clearing both ids makes UpdateLogic go back to formation flight in this same step.
    SetTargetByUnit(0xFFFF, 0xFFFF);
    return;
  }
  const Vector4& tp = pTarget->m_current.m_vPosition;
  const Vector4& pos = m_current.m_vPosition;
  // With this flag set the machine does not circle; UpdateFormation steers it during the attack.
  if (!m_pFlight || (m_pFlight->m_uFlags & 0x20u) == 0) {
    // Circling: side 0 lasts 3 to 7 s, side 1 2 to 4 s.
    static const float kMin[2] = {3.0f, 2.0f}, kMax[2] = {7.0f, 4.0f}, kAngle[2] = {2.0943952f, 0.17453292f};
    m_fCircleTimer += dt;
    if (m_fCircleTimer > kMax[m_nCircleSide]) {
      m_nCircleSide ^= 1;
      m_fCircleAltitude = (RandomUnit() - 0.5f) * 50.0f;
      // The timer restarts at a random head start: on side 0 it begins between 0 and 4 and runs to
      // 7, which leaves 3 to 7 s.
      m_fCircleTimer = RandomUnit() * (kMax[m_nCircleSide] - kMin[m_nCircleSide]);
    }
    const float th = HeadingOf(pTarget->m_current.m_mtxRotation.row[2]);
    Vector4 best = tp;
    float bestD = -1.0f;
    for (float sgn : {1.0f, -1.0f}) {
      // Tries the angle on both sides of the target's heading, 120 degrees for side 0 and 10
      // degrees for side 1, at 200 m from it. The nearer of the two points wins.
      const float a = th + sgn * kAngle[m_nCircleSide];
      const Vector4 p = {tp.x + 200.0f * std::sin(a), tp.y, tp.z + 200.0f * std::cos(a), 1.0f};
      const float dd = (p.x - pos.x) * (p.x - pos.x) + (p.z - pos.z) * (p.z - pos.z);
      // A negative bestD means no candidate has been taken yet, as squared distances are never
      // below 0.
      if (bestD < 0.0f || dd < bestD) {
        bestD = dd;
        best = p;
      }
    }
    float lo = GetGroundHeight(best) + 20.0f;
    float hi = 9999.0f;
    const COrv7MissionData* pData = COrv7MissionData::GetInstance();
    const SOrv7AltitudeBand* pBand = pData ? pData->GetUnitAltitudeBand(m_nUnitId) : nullptr;
    // A band with a non-finite limit counts as none, and the unit's own limits are used.
    if (pBand && Finite({pBand->fMin, pBand->fMax})) {
      if (pBand->fMin > lo) lo = pBand->fMin;
      if (pBand->fMax < hi) hi = pBand->fMax;
    } else if (const COrv7Unit* pUnit = COrv7UnitManager::GetInstance().GetUnit(m_nUnitId)) {
      if (pUnit->m_fMinAltitude > lo) lo = pUnit->m_fMinAltitude;
      if (pUnit->m_fMaxAltitude < hi) hi = pUnit->m_fMaxAltitude;
    }
    // The floor wins when the band is empty.
    best.y = std::fmax(std::fmin(tp.y + m_fCircleAltitude, hi), lo);
    // Passing the present steer heading keeps it unchanged on arrival.
    if (SteerTo(best, 10.0f, m_fSteerHeading, nullptr) == 1) m_fTargetSpeed = 0.0f;
  }
  const float dx = tp.x - pos.x, dy = tp.y - pos.y, dz = tp.z - pos.z;
  // 640000 is 800 squared. A machine whose minimum speed is 0 can hover, so within 800 m it stops
  // and fights from where it is.
  if (m_pParams && m_pParams->fMinSpeed == 0.0f && dx * dx + dy * dy + dz * dz <= 640000.0f) m_fTargetSpeed = 0.0f;
  if (m_pFlight) m_pFlight->UpdateEntryTimers(dt);
  // Points the nose at the target; UpdateLogic replaces this with the steer heading only when
  // there is no target.
  m_fTargetHeading = std::atan2(dx, dz);

  // Gun aim in the fire locator's frame.
  if (!m_pParams) return;
  zylib::CZyLocator fire;
  // Type -1 gives the body pose turned by the present gun angles, so what is measured below is the
  // remaining error and not the full angle.
  GetFireLocator(&fire, -1);
  const zylib::Matrix34& r = fire.m_mtxRotation;
  const Vector4 d = {tp.x - fire.m_vPosition.x, tp.y - fire.m_vPosition.y, tp.z - fire.m_vPosition.z, 0.0f};
  const float lx = d.Dot3(r.row[0]), ly = d.Dot3(r.row[1]), lz = d.Dot3(r.row[2]);
  const float len = std::sqrt(lx * lx + ly * ly + lz * lz);
  const float step = m_pParams->fGunTurnRate * dt;
  // With a turn rate of 1 and a step of 0.1 s, an error of 0.5 moves the gun by 0.1 and leaves 0.4
  // for later steps.
  const float yawErr = Clamp(std::atan2(lx, lz), -step, step);
  const float pitchErr = Clamp(len > 0.0f ? std::asin(Clamp(ly / len, -1.0f, 1.0f)) : 0.0f, -step, step);
  m_fGunYaw += yawErr;
  m_fGunPitch += pitchErr;
  // Both limits at 0 mean no limit, not a fixed gun. Pitch below follows the same rule.
  if (m_pParams->fGunYawMax != 0.0f || m_pParams->fGunYawMin != 0.0f)
    m_fGunYaw = Clamp(m_fGunYaw, m_pParams->fGunYawMin, m_pParams->fGunYawMax);
  if (m_pParams->fGunPitchMax != 0.0f || m_pParams->fGunPitchMin != 0.0f)
    m_fGunPitch = Clamp(m_fGunPitch, m_pParams->fGunPitchMin, m_pParams->fGunPitchMax);
}

zylib::CZyLocator* COrv7ObjHeli::GetFireLocator(zylib::CZyLocator* pOut, int32_t nWeaponType) {
  if (!pOut) return pOut;
  pOut->Assign(m_current);
  const int32_t nKind = nWeaponType >= 0 ? GetLaunchKind(nWeaponType) : 0;
  const zylib::Matrix44* pEntry = nKind == 3 ? m_pLaunchPoint : nKind == 1 ? m_apLaunchPair[m_nLaunchIndex] : nullptr;
  if (pEntry) {
    zylib::Matrix34 rotation;
    // Only the position comes from the launch matrix. Its rotation is discarded, so a shot follows
    // the body and the gun angles.
    zylib::MatrixDecompose(*pEntry, &rotation, &pOut->m_vPosition);
    pOut->m_vPosition.w = 1.0f;
  }
  pOut->RotateY(m_fGunYaw);
  // Gun pitch counts upward while a positive turn about x lowers the nose, hence the minus.
  pOut->RotateX(-m_fGunPitch);
  return pOut;
}

void COrv7ObjHeli::UpdateLogic(float dt, int32_t /*nWord*/) {
  // 1.
  if (m_body.m_vPosition.y < 0.0f) m_body.Assign(m_current);
  // 2, 3.
  if (m_pFlight) m_pFlight->UpdateFireControl(dt);
  // Runs before the movement because it sets the target heading and speed that free flight uses
  // below.
  if (HasAttackOrder()) UpdateAttack(dt);
  // 4.
  const bool bRiding = (m_uState & kAttached) != 0 || !m_pParams;
  // The unit's order may start a path.
  if (!bRiding) UpdatePathFromOrder();
  if (bRiding) {
    // Takes the nose back to level: a forward axis with y 0.5 points up by 30 degrees and is
    // turned down by 30.
    m_next.RotateX(std::asin(Clamp(m_next.m_mtxRotation.row[2].y, -1.0f, 1.0f)));
  } else if (m_path.m_nState != COrv7ObjHeli_FlightPath::kIdle) {
    // 6. The flight path.
    if ((m_nPathFlag & 1) && m_path.m_nState != COrv7ObjHeli_FlightPath::kApproach) {
      zylib::MatrixRotationYXZ(&m_next.m_mtxRotation, {m_path.m_angles.x, m_path.m_angles.y, m_path.m_angles.z});
    } else {
      if (m_nPathFlag & 1) m_fTargetHeading = m_path.m_angles.y;
      // Uses the velocity of the previous step, since the path is advanced only after this.
      UpdateAttitude(dt);
    }
    StepFlightPath(dt);
  } else {
    // 5, 7. Free flight.
    const float floor = AltitudeFloor();
    const bool bNoTargetUnit = m_target.m_uUnitId == 0xFFFFu || m_target.m_uMemberIndex == 0xFFFFu;
    // Otherwise the circling in UpdateAttack has already steered, and the formation must not
    // overwrite it.
    if (bNoTargetUnit || (m_pFlight && (m_pFlight->m_uFlags & 0x20u) != 0)) UpdateFormation();
    float alt = m_body.m_vPosition.y;
    if (alt < floor) {
      alt = alt + kClimbRate * dt < floor ? alt + kClimbRate * dt : floor;
    } else if (alt > floor + kDescentMargin) {
      // Between the floor and the margin above it the height is held, so small changes of the
      // ground do not make the machine bob.
      alt = alt - kClimbRate * dt > floor ? alt - kClimbRate * dt : floor;
    }
    m_fSpeed = StepToward(m_fSpeed, m_fTargetSpeed, m_pParams->fAccel * dt);
    const float fMax = m_pParams->fMaxSpeed * kKmh, fMin = m_pParams->fMinSpeed * kKmh;
    if (m_fSpeed > fMax) m_fSpeed = fMax;
    // The minimum speed applies only while the machine is meant to move; otherwise it could never
    // come to a stop.
    if (m_fTargetSpeed != 0.0f && m_fSpeed < fMin) m_fSpeed = fMin;
    if (!GetTarget()) m_fTargetHeading = m_fSteerHeading;
    // Turns from the direction of travel, which can differ from the nose; at standstill Direction
    // falls back to the nose.
    const float h = TurnToward(HeadingOf(Direction(*this)), m_fTargetHeading, m_pParams->fTurnRate * dt);
    // Climbing is left out of the velocity, so the direction taken from it next time stays
    // horizontal.
    m_vVelocity = {std::sin(h) * m_fSpeed, 0.0f, std::cos(h) * m_fSpeed, 0.0f};
    m_next.m_vPosition = {m_body.m_vPosition.x + m_vVelocity.x * dt, alt, m_body.m_vPosition.z + m_vVelocity.z * dt, 1.0f};
    UpdateAttitude(dt);
  }
  // 8. The hover wobble, fading out with speed.
  m_body.m_mtxRotation = m_next.m_mtxRotation;
  // Saved before the wobble is added; otherwise each step would add to the last one and the body
  // would drift away.
  m_body.m_vPosition = m_next.m_vPosition;
  // Full wobble at standstill, half at speed 50, none from 100 on.
  float scale = 1.0f - m_fSpeed * 0.01f;
  if (scale < 0.0f) scale = 0.0f;
  m_hovering.Update(dt);
  zylib::CZyLocator& n = m_next;
  n.RotateX(m_hovering.m_afAngle[0] * scale);
  n.RotateY(m_hovering.m_afAngle[1] * scale);
  n.RotateZ(m_hovering.m_afAngle[2] * scale);
  // 9.
  UpdateActionTimers(dt);
}

}  // namespace ORV
