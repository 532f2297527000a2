/*
 * Looks up where the target aircraft was a set time ago, turns that recorded attitude by a
 * stick-driven yaw and pitch, and puts the pose at an offset in the turned frame. Start clears all
 * state before it stores the offset and target, and Update then yields one pose per call. The
 * stick followers persist between updates, so the turn eases in instead of jumping.
 */
#include "game/flight/ObjReplayTrace.h"

#include <algorithm>
#include <cmath>

#include "core/math/Locator.h"
#include "core/math/Matrix.h"
#include "game/flight/DfmRecorder.h"
#include "game/input/StickAxes.h"
#include "game/flight/ObjMayaManeuver.h"

namespace ORV {

namespace {
// The global shake of the dogfight tuning is not read yet: no shake.
constexpr float kShakePeriod = 0.0f;
constexpr float kShakeAmplitude = 0.0f;

// The min and max stop the step at fGoal, so it cannot overshoot: 0.9 towards 1.0 by 0.3 gives
// 1.0.
float Towards(float f, float fGoal, float fStep) {
  if (f < fGoal) return std::min(f + fStep, fGoal);
  return std::max(f - fStep, fGoal);
}
}  // namespace

COrv7Obj_ReplayTrace::~COrv7Obj_ReplayTrace() = default;

void COrv7Obj_ReplayTrace::Reset() {
  m_vPosition = {0.0f, 0.0f, 0.0f, 0.0f};
  m_vAngles = {0.0f, 0.0f, 0.0f, 0.0f};
  m_vOffset = {0.0f, 0.0f, 0.0f, 0.0f};
  m_fYawTurn = m_fPitchTurn = 0.0f;
  m_fFollowH = m_fFollowV = 0.0f;
  m_hTarget = COrv7ObjHandle();
  m_shake.Reset();
  m_shake.SetParams(kShakePeriod, kShakeAmplitude);
}

void COrv7Obj_ReplayTrace::Start(const zylib::Vector4& offset, const COrv7ObjBase* pTarget) {
  Reset();
  m_vOffset = offset;
  m_hTarget.Set(pTarget);
}

void COrv7Obj_ReplayTrace::Steer(float fDelta) {
  const float h = StickAxes.fHorizontal, v = StickAxes.fVertical;
  m_vOffset.y = std::clamp(m_vOffset.y + fDelta * 0.5f * v, -10.0f, 50.0f);
  m_vOffset.x = std::clamp(m_vOffset.x + fDelta * 0.5f * h, -30.0f, 30.0f);
  // The followers move by at most fDelta per call, so a swing from -1 to 1 takes a summed fDelta
  // of 2. A follower at 1 gives a turn of kTurn, about 20 degrees.
  m_fFollowH = std::clamp(Towards(m_fFollowH, h, fDelta), -1.0f, 1.0f);
  m_fFollowV = std::clamp(Towards(m_fFollowV, v, fDelta), -1.0f, 1.0f);
  m_fPitchTurn = m_fFollowV * -kTurn;
  m_fYawTurn = m_fFollowH * kTurn;
}

int32_t COrv7Obj_ReplayTrace::Update(float fDelta, float fLookBehind, bool bSteer) {
  const COrv7ObjBase* pTarget = m_hTarget.Get();
  const COrv7DFM_Recorder* pRecorder = COrv7DFM_Recorder::GetInstance();
  COrv7DFM_Recorder::SData s;
  // Leaving before Steer keeps the offset and followers unchanged too.
  if (!pTarget || !pRecorder || !pRecorder->GetStateAgo(&s, pTarget, fLookBehind)) return 0;
  if (bSteer) Steer(fDelta);
  zylib::Matrix34 R;
  zylib::MatrixRotationYXZ(&R, {s.vRot.x, s.vRot.y, s.vRot.z});
  // Turned about the vertical axis, then about the lateral axis, in its own frame.
  zylib::Matrix34 yaw, pitch, t;
  yaw.SetRotationY(m_fYawTurn);
  pitch.SetRotationX(m_fPitchTurn);
  t.Multiply(R, yaw);  // yaw x R
  R.Multiply(t, pitch);
  const zylib::EulerAngles e = COrv7Obj_MayaManeuver::AnglesOfRows(R);
  m_vAngles = {e.pitch, e.yaw, e.roll, s.vRot.w};
  m_shake.SetParams(kShakePeriod, kShakeAmplitude);
  m_shake.Update(fDelta);
  // R already contains the yaw and pitch turn, so the offset swings around the recorded point with
  // it.
  const zylib::Vector4 off = R.RotateVector({m_vOffset.x + m_shake.GetOffsetX(), m_vOffset.y + m_shake.GetOffsetY(),
                                             m_vOffset.z, 0.0f});
  m_vPosition = {s.vPos.x + off.x, s.vPos.y + off.y, s.vPos.z + off.z, s.vPos.w};
  return 1;
}

}  // namespace ORV
