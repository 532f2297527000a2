#include "game/object/ObjAircraft.h"

#include <algorithm>
#include <cmath>

#include "core/math/Random.h"
#include "engine/model/Actor.h"
#include "game/camera/CameraGameDirector.h"
#include "game/camera/CameraWreckSnapshot.h"
#include "game/mission/PlayMode.h"
#include "game/object/ObjPlayerPlane.h"
#include "game/object/core/IntersectManager.h"
#include "game/object/core/ObjEffectBridge.h"
#include "game/object/core/ObjPlayerEffect.h"

namespace ORV {

SAircraftCrashMotion::SAircraftCrashMotion() {
  pose.m_mtxRotation.row[0] = {0.0f, 0.0f, 0.0f, 0.0f};
  pose.m_mtxRotation.row[1] = {0.0f, 0.0f, 0.0f, 0.0f};
  pose.m_mtxRotation.row[2] = {0.0f, 0.0f, 0.0f, 0.0f};
  pose.m_vPosition = {0.0f, 0.0f, 0.0f, 1.0f};
}

void SAircraftCrashMotion::Reset() {
  fLead = 0.0f;
  fMin = -9.8f;
  fMax = 9.8f;
  afGroupA[0] = afGroupA[1] = 0.0f;
  afGroupA[2] = 1.0e10f;
  afGroupB[0] = afGroupB[1] = 0.0f;
  afGroupB[2] = 1.0e10f;
  nCrashFlag = 0;
  for (int32_t& n : anWords) n = 0;
}

namespace {

// The rows of the rotation turned by fAngle about the unit axis (Rodrigues' formula).
void TurnRowsAbout(zylib::Matrix34* pRotation, const zylib::Vector4& axis, float fAngle) {
  const float c = std::cos(fAngle);
  const float s = std::sin(fAngle);
  for (zylib::Vector4& r : pRotation->row) {
    const float fDot = axis.x * r.x + axis.y * r.y + axis.z * r.z;
    const zylib::Vector4 cross = {axis.y * r.z - axis.z * r.y, axis.z * r.x - axis.x * r.z, axis.x * r.y - axis.y * r.x,
                                  0.0f};
    r = {r.x * c + cross.x * s + axis.x * fDot * (1.0f - c), r.y * c + cross.y * s + axis.y * fDot * (1.0f - c),
         r.z * c + cross.z * s + axis.z * fDot * (1.0f - c), r.w};
  }
}

zylib::Vector4 UnitOf(const zylib::Vector4& v) {
  const float fLength = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  if (!(fLength > 1.0e-6f)) return {0.0f, 0.0f, 0.0f, 0.0f};
  return {v.x / fLength, v.y / fLength, v.z / fLength, 0.0f};
}

}  // namespace

void SAircraftCrashMotion::Start(const zylib::CZyLocator& from, const zylib::Vector4& velocity, float fRollRate,
                                 float fPitchRate) {
  Reset();
  pose.Assign(from);
  pose.m_vPosition.w = 1.0f;
  vVelocity = {velocity.x, velocity.y, velocity.z, 0.0f};
  fLead = fMin;
  afGroupA[1] = fRollRate;
  afGroupB[1] = fPitchRate;
  afGroupB[2] = COrv7ObjAircraft::kCrashNoseDownLimit;
  nCrashFlag = 1;
}

void SAircraftCrashMotion::Step(float fDelta) {
  if (nCrashFlag == 0 || !(fDelta > 0.0f)) return;
  const float fGravity = std::clamp(fLead, fMin, fMax);
  const float fSlow = std::max(0.0f, 1.0f - COrv7ObjAircraft::kCrashAirDrag * fDelta);
  vVelocity.x *= fSlow;
  vVelocity.z *= fSlow;
  vVelocity.y = std::max(vVelocity.y + fGravity * fDelta, -COrv7ObjAircraft::kFallSpeedCap);
  pose.m_vPosition.x += vVelocity.x * fDelta;
  pose.m_vPosition.y += vVelocity.y * fDelta;
  pose.m_vPosition.z += vVelocity.z * fDelta;

  zylib::Matrix34& m = pose.m_mtxRotation;
  // A pose without rotation rows (the record as constructed) has nothing to turn.
  const zylib::Vector4 forward = UnitOf(m.row[2]);
  if (forward.x == 0.0f && forward.y == 0.0f && forward.z == 0.0f) return;
  const float fRoll = afGroupA[1] * fDelta;
  if (std::fabs(afGroupA[0] + fRoll) <= afGroupA[2]) {
    afGroupA[0] += fRoll;
    TurnRowsAbout(&m, forward, fRoll);
  }
  // The nose drops toward the ground, however the wreck rolls, until it points the limit below
  // the horizon: the turn is about the level axis across the nose.
  const float fNose = std::asin(std::clamp(forward.y, -1.0f, 1.0f));
  const zylib::Vector4 across = UnitOf({forward.z, 0.0f, -forward.x, 0.0f});
  if (fNose > -afGroupB[2] && (across.x != 0.0f || across.z != 0.0f)) {
    const float fPitch = afGroupB[1] * fDelta;
    afGroupB[0] += fPitch;
    TurnRowsAbout(&m, across, fPitch);
  }
}

COrv7ObjAircraft::COrv7ObjAircraft(uint32_t uTypeId) {
  m_nKind = kObjKindAircraft;
  m_nCategory = kObjCategoryAircraft;
  m_nTypeId = static_cast<int32_t>(uTypeId);
  Restart();
}

COrv7ObjAircraft::~COrv7ObjAircraft() = default;

void COrv7ObjAircraft::Reset() {
  COrv7ObjBase::Reset();
  m_nThreats = 0;
  m_nThreatsGathered = 0;
  m_uCounted = 0;
  m_uCounting = 0;
  m_nParamWord = 0;
  m_fCrashSpinA = 0.0f;
  m_fCrashSpinB = 0.0f;
  m_fCrashFallSpeed = 0.0f;
  m_nSkippedUpdates = 0;
}

void COrv7ObjAircraft::Activate() {
  if (HasState(kActivated)) return;
  if ((m_attribute.m_uSwitch & 0x1u) != 0 && !m_attribute.IsSwitchPlayer()) return;
  COrv7ObjBase::Activate();
}

bool COrv7ObjAircraft::UpdateState(float fDelta) {
  const bool bResult = COrv7ObjBase::UpdateState(fDelta);
  m_nThreats = m_nThreatsGathered;
  m_nThreatsGathered = 0;
  if (m_nSkippedUpdates != 0) --m_nSkippedUpdates;
  return bResult;
}

void COrv7ObjAircraft::PreUpdate(float fDelta, int32_t nWord) {
  COrv7ObjBase::PreUpdate(fDelta, nWord);
  MoveCountedToLastStep();
}

int32_t COrv7ObjAircraft::ForEachCounted(COrv7ObjBase* pObj) {
  const uint16_t uValue = m_uCounting++;
  if (pObj) pObj->SetParamInt(uValue);
  return uValue;
}

void COrv7ObjAircraft::FlagCrashMotion() {
  if (!m_pFlight || m_pFlight->m_uMode == 3) StartCrashMotion();
}

float COrv7ObjAircraft::GetCrashMotionSpeed() const {
  const zylib::Vector4& v = m_crashMotion.vVelocity;
  return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

void COrv7ObjAircraft::StartCrashMotion() {
  zylib::Vector4 v = m_vVelocity;
  // An aircraft whose engine moves it between the object's steps has no object velocity: its
  // speed along its nose is the velocity it falls with.
  if (v.x * v.x + v.y * v.y + v.z * v.z < 1.0f) {
    const zylib::Vector4 forward = UnitOf(m_current.m_mtxRotation.row[2]);
    const float fSpeed = GetMoveSpeed();
    v = {forward.x * fSpeed, forward.y * fSpeed, forward.z * fSpeed, 0.0f};
  }
  // Spin B rolls the wreck (up to a quarter turn a second each way), spin A drops its nose (10
  // degrees a second at 1).
  m_crashMotion.Start(m_current, v, m_fCrashSpinB * 1.5707964f, m_fCrashSpinA * 0.17453292f);
}

void COrv7ObjAircraft::CrashInto(int32_t nKind, COrv7ObjBase* pOther) {
  m_effect.PlayGroundHitEffect(nKind, pOther);
  Deactivate();
}

bool COrv7ObjAircraft::IsLocalVersusPlayerSide(const COrv7ObjBase* pOther) const {
  if (!pOther || !COrv7PlayMode::IsOnline()) return false;
  return IsLocallyControlled() && (pOther->IsPlayerOrBot() || (pOther->m_attribute.m_uControl & 0x1u) != 0);
}

bool COrv7ObjAircraft::IsPlayerLikePair(const COrv7ObjBase* pOther) const {
  if (!pOther || !COrv7PlayMode::IsOnline()) return false;
  const bool bSelf = IsPlayerOrBot() || (m_attribute.m_uControl & 0x1u) != 0;
  return bSelf && (pOther->IsPlayerOrBot() || (pOther->m_attribute.m_uControl & 0x1u) != 0);
}

bool COrv7ObjAircraft::Destroy(uint32_t uCause, float fEffectScale) {
  if (!COrv7ObjBase::Destroy(uCause, fEffectScale)) return false;
  const uint32_t uLife = m_life.m_uFlags;
  if ((uLife & 0x6u) != 0) return false;

  const bool bPlayerSide = IsPlayer() || IsOtherPlayer();
  if (m_current.m_vPosition.y - GetGroundHeight(m_current.m_vPosition) < 3.0f) {
    // The player near the ground, and every object without the crash-landing exception, ends here.
    if (IsPlayer() && (uLife & 0x1u) != 0) {
      if (COrv7Obj_PlayerEffect* pEffect = m_effect.m_pPlayerEffect) pEffect->StartSkillEffect(fEffectScale);
      Deactivate();
      return false;
    }
    if (!((uLife & 0x20u) != 0 && bPlayerSide)) {
      Deactivate();
      return false;
    }
  }
  if ((uCause & 0x100000u) != 0) {
    if (COrv7Obj_PlayerEffect* pEffect = m_effect.m_pPlayerEffect) {
      pEffect->StartEffect89();
      if (IsPlayer())
        if (COrv7CameraGameDirector* pDirector = COrv7CameraGameDirector::GetInstance()) pDirector->PlayGameOverCamera();
    }
  }

  m_effect.StartShotDownEffect();
  const float r = static_cast<float>(RandomInt()) / 32767.0f;
  const float r2 = static_cast<float>(RandomInt()) / 32767.0f;
  m_fCrashSpinA = r * 1.5f + 0.5f;
  m_fCrashSpinB = r2 * 2.0f - 1.0f;
  m_fCrashFallSpeed = 0.0f;
  if ((m_attribute.m_uFlags & COrv7Obj_Attribute::kAircraftScale10) != 0) m_fCrashSpinB *= 0.25f;

  // A crash by the aircraft's own ground or collision damage (life flag 0x20) ends at once: the
  // player plane by its own crash handling, another player's aircraft where a segment straight
  // down finds the ground.
  COrv7ObjPlayerPlane* pPlayerPlane = COrv7ObjPlayerPlane::Cast(this);
  if ((uLife & 0x20u) != 0 && pPlayerPlane) {
    pPlayerPlane->OnCrash();
  } else if ((uLife & 0x20u) != 0 && IsOtherPlayer()) {
    int32_t nKind = 0;
    if (const COrv7IntersectManager* pIntersect = COrv7IntersectManager::GetInstance()) {
      zylib::Vector4 top = m_current.m_vPosition;
      zylib::Vector4 bottom = m_current.m_vPosition;
      top.y += 30.0f;
      bottom.y -= 30.0f;
      COrv7IntersectRequest hit;
      if (pIntersect->IntersectSegmentNow(top, bottom, 1.0f, 3u, m_nSerial, &hit)) nKind = hit.m_nKind;
    }
    CrashInto(nKind, nullptr);
  }
  return true;
}

void COrv7ObjAircraft::PostMoveCheck(float fDelta) {
  ForwardToFlightB(m_fCrashSpinA);
  ForwardToFlightC(m_fCrashSpinB);
  ForwardToFlightA(fDelta);

  if (m_crashMotion.nCrashFlag != 0) {
    // The crash motion moves the wreck: gravity, the air's slowing, the roll and the nose.
    m_crashMotion.Step(fDelta);
    SetNextMatrix(m_crashMotion.pose.m_mtxRotation);
    SetNextPosition(m_crashMotion.pose.m_vPosition);
    m_fCrashFallSpeed = std::max(0.0f, -m_crashMotion.vVelocity.y);
    // The ground under the wreck ends the fall where the path reaches it.
    const zylib::Vector4& next = m_crashMotion.pose.m_vPosition;
    if (next.y <= GetGroundHeight(next)) {
      m_effect.PlayGroundHitEffect(0, nullptr);
      Deactivate();
      return;
    }
  } else {
    CrashFall(fDelta);
  }
  EndFallOnContact();
}

void COrv7ObjAircraft::CrashFall(float fDelta) {
  // The fall goes through the next-pose operations, so an aircraft whose flight engine holds its
  // pose (the AI aircraft) keeps it: else the engine's pose would undo it the next frame.
  zylib::CZyLocator fall;
  fall.Assign(m_next);
  if (GetMoveSpeed() <= kFallGainSpeedLimit) {
    m_fCrashFallSpeed = std::min(m_fCrashFallSpeed + kFallGain * fDelta, kFallSpeedCap);
    const zylib::Matrix34& m = fall.m_mtxRotation;
    const float f = std::clamp(m.row[2].y, -1.0f, 1.0f);
    const float fPitch = -std::asin(f);
    const float kTiny = 1.0f / 65536.0f;
    const float fRoll = (std::fabs(m.row[0].y) < kTiny && std::fabs(m.row[1].y) < kTiny)
                            ? 0.0f
                            : std::atan2(m.row[0].y, m.row[1].y);
    if (fPitch > -1.4835298f) {
      fall.RotateX(-0.17453292f * std::cos(fRoll) * fDelta);
      fall.RotateY(0.17453292f * std::sin(fRoll) * fDelta);
      SetNextMatrix(fall.m_mtxRotation);
    }
  }
  fall.m_vPosition.y -= m_fCrashFallSpeed * fDelta;
  SetNextPosition(fall.m_vPosition);
}

void COrv7ObjAircraft::EndFallOnContact() {
  COrv7IntersectRequest hit;
  bool bContact = false;
  if (const COrv7IntersectManager* pIntersect = COrv7IntersectManager::GetInstance())
    bContact = pIntersect->IntersectSegmentNow(m_current.m_vPosition, m_next.m_vPosition, 2.0f, 3u, m_nSerial, &hit);
  COrv7ObjBase* pHitObj = bContact ? hit.m_hitObject.Get() : nullptr;
  if (bContact && pHitObj) {
    const COrv7Actor* pActor = pHitObj->GetActor();
    if (!pActor || (pActor->m_uMeshSetFlags & 0x400u) == 0) bContact = false;
  }
  if (!bContact) {
    if (m_deathTimer.GetTime() > 0.0f) return;
    m_effect.PlayHitEffect(2, 0.0f, true, 32);
    Deactivate();
    return;
  }
  m_effect.PlayGroundHitEffect(hit.m_nKind, pHitObj);
  Deactivate();
}

void COrv7ObjAircraft::BurstOutOfPlay() {
  KeepCameraWreckSnapshot(m_current.m_mtxRotation, m_current.m_vPosition, m_vVelocity);
  IOrv7ObjEffectBridge& bridge = GetObjEffectBridge();
  bridge.StartAircraftEffect(2, this, 1.0f, false);
  bridge.PlayExplosionSound(this, 0);
}

}  // namespace ORV
