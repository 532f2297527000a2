/*
 * Builds the helicopter chase pose in two stages: HandleInput eases the control readings into
 * track positions, a zoom distance and two pull-back fractions, and Update samples the pass in
 * slot 0 at those positions. The pass is not played over time; its stretches give differences from
 * a reference sample, which are added to one neutral pose. HandleInput also sets m_bFollowView,
 * which decides in Update between the lock direction and the smoothed target. The constructor and
 * Stop both reset the zoom ends through SelectEnds.
 */
#include "game/camera/CameraImplThirdPersonHeli.h"

#include <algorithm>
#include <cmath>

#include "core/math/Rotation.h"
#include "game/camera/CameraGame.h"
#include "game/camera/CameraHeliReadings.h"
#include "game/camera/CameraParameter.h"
#include "game/camera/CameraPassDataBase.h"
#include "game/camera/CameraPassRecord.h"
#include "game/camera/CameraViewMath.h"
#include "game/input/GameInputRecord.h"
#include "game/object/core/ObjBase.h"
#include "game/mission/ObjHandle.h"

using zylib::Matrix34;
using zylib::Matrix44;
using zylib::Vector4;

namespace {

float Clamp01(float f) { return std::clamp(f, 0.0f, 1.0f); }
float ClampUnit(float f) { return std::clamp(f, -1.0f, 1.0f); }

const COrv7CameraParameter* Param() { return COrv7CameraParameter::GetInstance(); }
float ParamFloat(size_t uOffset, float fDefault) { return Param() ? Param()->GetFloat(uOffset) : fDefault; }
// A value of 0 reads as the default.
float ParamTime(size_t uOffset, float fDefault) {
  // Callers divide by the result, so a stored 0 must not get through.
  const float f = ParamFloat(uOffset, fDefault);
  return f == 0.0f ? fDefault : f;
}

ORV::COrv7ObjBase* HeliPlayer(ORV::COrv7ObjBase* p) {
  return p && p->GetCategory() == ORV::kObjCategoryHeli ? p : nullptr;
}

CameraPassSample At(const CameraPassRecord* pPass, float t) {
  CameraPassSample s;
  ORV::COrv7CameraPassDataBase::Sample(pPass, t, false, &s);
  return s;
}

CameraPassSample Delta(const CameraPassRecord* pPass, float t, const CameraPassSample& base) {
  CameraPassSample d;
  d.Subtract(At(pPass, t), base);
  return d;
}

Matrix34 Rotation(const Matrix44& m) {
  Matrix34 r;
  r.row[0] = m.row[0];
  r.row[1] = m.row[1];
  r.row[2] = m.row[2];
  return r;
}

}  // namespace

COrv7CameraImpl_ThirdPersonHeli::COrv7CameraImpl_ThirdPersonHeli(COrv7CameraGame* pOwner,
                                                                 ORV::COrv7CameraGameDirector* pDirector)
    : COrv7CameraImpl(pOwner, pDirector) {
  SelectEnds();
}

void COrv7CameraImpl_ThirdPersonHeli::SelectEnds() {
  ORV::COrv7ObjBase* pHeli = HeliPlayer(GetPlayerObject());
  if (!pHeli) return;
  ORV::HeliCameraReadings h;
  ORV::GetHeliCameraReadings(pHeli, &h);
  m_fDistanceFrom = h.bSwap == 1 ? kNear : kFar;
  m_fDistanceTo = h.bSwap == 1 ? kFar : kNear;
  // The glide resumes at one second: with the default zoom time of 2 s that is half-way in time,
  // and the next frame with an idle stick computes m_fDistance from there.
  m_fZoomTimer = 1.0f;
}

bool COrv7CameraImpl_ThirdPersonHeli::Start(const CameraView&, int32_t, bool) { return m_apPass[0] != nullptr; }

void COrv7CameraImpl_ThirdPersonHeli::HandleInput(float fDelta, const GameInputRecord* pInput, bool, bool) {
  ORV::COrv7ObjBase* pHeli = HeliPlayer(GetPlayerObject());
  if (!pHeli) return;
  ORV::HeliCameraReadings h;
  ORV::GetHeliCameraReadings(pHeli, &h);
  const float f = Clamp01(ParamFloat(732, 1.0f) * fDelta);
  for (int32_t i = 0; i < 5; ++i) m_afControl[i] = ClampUnit(m_afControl[i] + (h.afControl[i] - m_afControl[i]) * f);
  m_fLean = ClampUnit(m_afControl[1] + m_afControl[2]);

  const bool bZoom = Param() ? Param()->GetInt(712) > 0 : true;
  if (bZoom) {
    const float fB = pInput ? GameInputAxis(pInput->fLookB) : 0.0f;
    const float fC = pInput ? GameInputAxis(pInput->fLookC) : 0.0f;
    if (std::fabs(fB) <= 0.1f && std::fabs(fC) <= 0.1f) {
      const float t = ParamTime(720, 2.0f);
      m_fZoomTimer = std::min(m_fZoomTimer + fDelta, t);
      const float k = Clamp01(EaseInOutPow20(m_fZoomTimer / t));
      m_fDistance = std::clamp(m_fDistanceFrom + (m_fDistanceTo - m_fDistanceFrom) * k, kNear, kFar);
    } else {
      // 3.3333335 is the span from kNear to kFar, so a full sweep lasts the parameter's time, 3 s
      // by default; the sign of the lean picks the direction.
      const float fStep = fDelta * 3.3333335f / ParamTime(716, 3.0f);
      m_fDistance = std::clamp(m_fDistance + (m_fLean < 0.0f ? -fStep : fStep), kNear, kFar);
      m_fDistanceFrom = m_fDistance;
      m_fZoomTimer = 0.0f;
      // 3.3333333 is the middle of the range. At distance 3 a lean of 0.5 gives 3.75 and picks
      // kFar; no lean gives 3 and picks kNear.
      m_fDistanceTo = 1.5f * m_fLean + m_fDistance < 3.3333333f ? kNear : kFar;
    }
  }

  m_afTrack[0] = Clamp01((1.0f - (m_afControl[3] - m_afControl[4])) * 0.5f);
  m_afTrack[1] = Clamp01((m_afControl[0] + 1.0f) * 0.5f);
  const float v = h.fVertical;
  // Offline a positive reading leaves the track at its neutral middle; online, half the upper
  // limit gives 0.25. A zero limit keeps last frame's track and avoids the division.
  if (!ORV::IsOnlinePlay() && v > 0.0f) {
    m_afTrack[2] = 0.5f;
  } else if (v > 0.0f) {
    if (h.fUpLimit != 0.0f) m_afTrack[2] = 0.5f - v / h.fUpLimit * 0.5f;
  } else if (h.fDownLimit != 0.0f) {
    m_afTrack[2] = (v / h.fDownLimit + 1.0f) * 0.5f;
  }
  m_afTrack[2] = Clamp01(m_afTrack[2]);

  // A request holds the follow view until 0.8 s after it ends; max stops the timer at exactly 0,
  // which the next line compares with.
  m_fTargetTimer = h.bTargetRequest == 1 ? 0.8f : std::max(m_fTargetTimer - fDelta, 0.0f);
  m_bFollowView = h.nLockMode == 2 && m_fTargetTimer == 0.0f ? 0 : 1;

  const float l = ParamTime(688, 0.5f);
  if (h.bPullBack) {
    m_fPullBackTimer += fDelta;
    // Settling needs the follow view as well as the pull-back, and it drains at half speed: a full
    // 0.5 s takes 1 s to empty.
    m_fSettleTimer += m_bFollowView ? fDelta : -0.5f * fDelta;
  } else {
    m_fPullBackTimer -= fDelta;
    m_fSettleTimer -= 0.5f * fDelta;
  }
  m_fPullBackTimer = std::clamp(m_fPullBackTimer, 0.0f, l);
  m_fSettleTimer = std::clamp(m_fSettleTimer, 0.0f, l);
  m_fPullBack = m_fPullBackTimer / l;
  m_fSettle = m_fSettleTimer / l;
}

int32_t COrv7CameraImpl_ThirdPersonHeli::Update(float) {
  ORV::COrv7ObjBase* pHeli = GetPlayerObject();
  const CameraPassRecord* pPass = m_apPass[0];
  if (!pHeli || !pPass) {
    m_mtxPose.SetIdentity();
    CommitView();
    return 0;
  }
  ORV::HeliCameraReadings h;
  ORV::GetHeliCameraReadings(pHeli, &h);
  const Vector4& pos = pHeli->m_current.m_vPosition;
  Vector4 dir;
  float fRotWeight = 1.0f;
  if (!m_bFollowView) {
    dir = h.vSnapTarget;
    // Arms the snap, so the first follow frame after a lock takes the target at once instead of
    // gliding from an old smoothed point.
    m_bSnap = 1;
    fRotWeight = ParamFloat(728, 0.3f);
  } else {
    if (h.nSnapState == 1) m_vTarget = h.vSnapStored;
    if (m_bSnap) {
      m_vSmoothedTarget = {m_vTarget.x, m_vTarget.y, m_vTarget.z, 0.0f};
      m_bSnap = 0;
    } else {
      // Share of the gap closed at each call: 100 units off moves 5 the first time at the default.
      // The two pending cases below jump straight to the target.
      float k = ParamFloat(692, 0.05f);
      if (h.nPendingState == 1 || (h.nPendingState == 0 && h.nPendingCategory == ORV::kObjCategoryHeli)) k = 1.0f;
      k = Clamp01(k);
      m_vSmoothedTarget = {m_vSmoothedTarget.x + (m_vTarget.x - m_vSmoothedTarget.x) * k,
                           m_vSmoothedTarget.y + (m_vTarget.y - m_vSmoothedTarget.y) * k,
                           m_vSmoothedTarget.z + (m_vTarget.z - m_vSmoothedTarget.z) * k, 0.0f};
    }
    dir = {m_vSmoothedTarget.x - pos.x, m_vSmoothedTarget.y - pos.y, m_vSmoothedTarget.z - pos.z, 0.0f};
    const float fLen = std::sqrt(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z);
    if (fLen > 0.0f) dir = {dir.x / fLen, dir.y / fLen, dir.z / fLen, 0.0f};
  }

  const CameraPassSample neutral = At(pPass, 16.833334f);
  CameraPassSample sum = neutral;
  ApplyCameraParameterTilt(&sum);
  for (int32_t i = 0; i < 3; ++i) {
    // The middle of the stretch is the reference, so a track at 0.5 adds nothing. Track 0 at 1
    // adds the sample at 9.833 less the one at 8.333.
    const CameraPassSample mid = At(pPass, m_afTrackStart[i] + 1.5f);
    sum.Add(Delta(pPass, m_afTrackStart[i] + 3.0f * m_afTrack[i], mid));
  }
  // The sample time runs from 0.167 to 6.5, which stays below the first control track at 6.833.
  sum.Add(Delta(pPass, 1.5f * m_fLean + m_fDistance, neutral));
  const float fPull = m_fSettle * m_fPullBack;
  sum.vPosition.x += ParamFloat(672, 0.0f) * fPull;
  sum.vPosition.y += ParamFloat(676, 0.0f) * fPull;
  sum.vPosition.z += ParamFloat(680, 0.0f) * fPull;

  m_qBody = zylib::QuaternionSlerpNormalized(m_qBody, zylib::RotationMatrixToQuaternion(pHeli->m_current.m_mtxRotation),
                                             fRotWeight);
  Matrix34 body;
  zylib::QuaternionToMatrix34(&body, m_qBody);
  PartialLookAlong(body, dir, m_fSettle, &m_mtxPose);
  SetAnchorPosition(pos);

  Matrix44 sumMatrix;
  PoseToMatrix(sum, &sumMatrix);
  m_mtxPose.PreMultiply(sumMatrix);
  Matrix44 turn;
  if (!m_bFollowView) {
    Matrix34 look;
    LookRotationLocal(dir, Rotation(m_mtxPose), &look);
    turn.SetRotationTranslation(look, 0.0f, 0.0f, 0.0f);
  } else {
    const Vector4 rel = {m_vSmoothedTarget.x - pos.x, m_vSmoothedTarget.y - pos.y, m_vSmoothedTarget.z - pos.z, 1.0f};
    PartialLookAt(m_mtxPose, rel, 1.0f, &turn);
  }
  m_mtxPose.PreMultiply(turn);

  // Uses the pull-back fraction alone, so the field of view also changes in the lock view, where
  // the settle fraction drains.
  m_fFieldOfView = sum.fFieldOfView + (ParamFloat(684, 12.4532f) - sum.fFieldOfView) * Clamp01(EaseInOutPow20(m_fPullBack));
  const Vector4& t = m_mtxPose.row[3];
  sum.lens.afValue[3] = std::sqrt(t.x * t.x + t.y * t.y + t.z * t.z);
  ApplySampleLens(sum);
  CommitView();
  return 0;
}
