/*
 * Mixes two samples of one atlas: a look driven by the relay and the smoothed head position, and a
 * gaze toward a target bearing. HandleInput moves the head and the target weight, while Update
 * steps the gaze, blends by the eased weight and composes the result with the aircraft's rotation.
 * The gaze is kept between frames, so Start clears it together with the flag that marks its first
 * step.
 */
#include "game/camera/CameraImplCockpit.h"

#include <algorithm>
#include <cmath>

#include "game/camera/CameraGame.h"
#include "game/camera/CameraParameter.h"
#include "game/camera/CameraPassRecord.h"
#include "game/camera/CameraPlayerReadings.h"
#include "game/camera/CameraViewMath.h"
#include "game/input/GameInputRecord.h"
#include "game/object/core/ObjBase.h"

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kHeadRate = 7.0f;
constexpr float kGazeFollow = 0.8f;

// lerp(from, to, k) with the change held to 0.1.
float StepGaze(float fFrom, float fTo, float k) {
  // The bound is per call, so a swing from -1 to 1 takes at least 20 updates.
  const float d = std::clamp((fTo - fFrom) * k, -0.1f, 0.1f);
  return fFrom + d;
}

}  // namespace

bool COrv7CameraImpl_Cockpit::Start(const CameraView&, int32_t, bool) {
  m_fHeadX = m_fHeadY = 0.0f;
  m_fGazeYaw = m_fGazePitch = 0.0f;
  m_bGazeStarted = 0;
  m_exitTimer.m_fTimer = 0.0f;
  ORV::COrv7ObjBase* pPlayer = GetPlayerObject();
  // Decided once here, so a later change of the flag word does not switch the lens while the view
  // runs.
  m_bZoomLens = ORV::GetPlayerPlane(pPlayer) && pPlayer->GetDfm() && (ORV::GetPlayerFlagWord(pPlayer) & 0x40u) ? 1 : 0;
  if (!m_apPass[0]) return false;
  GetPassLookLimits(m_apPass[0], &m_fLimitLeft, &m_fLimitRight);
  return true;
}

void COrv7CameraImpl_Cockpit::HandleInput(float fDelta, const GameInputRecord* pInput, bool bFreeLookActive,
                                          bool bFreeLookAllowed) {
  ORV::COrv7ObjBase* pPlayer = GetPlayerObject();
  if (!ORV::GetPlayerPlane(pPlayer) || !pInput) return;
  m_relay.Update(fDelta, pInput, bFreeLookActive);
  float x = 0.0f, y = 0.0f;
  if (bFreeLookAllowed) {
    x = GameInputAxis(pInput->fLookX);
    y = GameInputAxis(pInput->fLookY);
    LimitStickVector(&x, &y);
  }
  // When free look is barred x and y are zero, so the head eases back to the centre rather than
  // stopping where it was.
  m_fHeadX += (x - m_fHeadX) * kHeadRate * fDelta;
  m_fHeadY += (y - m_fHeadY) * kHeadRate * fDelta;
  // The DFM opponent and the simple communication's subject are not offered yet: no target.
  m_bTargetPresent = 0;
  const COrv7CameraParameter* pParam = COrv7CameraParameter::GetInstance();
  const float t = pParam ? pParam->GetFloat(144) : 0.2f;
  // t is the time of a full blend: at 0.2 s and 60 updates a second the weight moves by 0.083, or
  // 12 updates from end to end. Zero skips the division and leaves the weight unchanged.
  if (t != 0.0f) {
    m_fTargetWeight += (m_bTargetPresent ? fDelta : -fDelta) / t;
    m_fTargetWeight = std::clamp(m_fTargetWeight, 0.0f, 1.0f);
  }
  m_fTargetEased = EaseInOutPow20(m_fTargetWeight);
}

int32_t COrv7CameraImpl_Cockpit::Update(float fDelta) {
  ORV::COrv7ObjBase* pPlayer = GetPlayerObject();
  if (pPlayer) {
    m_mtxPose.SetRotationTranslation(pPlayer->m_current.m_mtxRotation, 0.0f, 0.0f, 0.0f);
    SetAnchorPosition(pPlayer->m_current.m_vPosition);
  } else {
    m_mtxPose.SetIdentity();
  }
  if (const CameraPassRecord* pPass = m_apPass[0]) {
    CameraPassSample look;
    SampleCockpitLook(pPass, m_relay.GetC(), 1.0f - m_relay.GetB(), m_relay.GetA(), m_fHeadX, m_fHeadY, &look);
    // Both limits are divisors below, so a zero in either leaves the gaze where it is.
    if (m_fLimitLeft != 0.0f && m_fLimitRight != 0.0f) {
      float f = m_fTargetYaw;
      // Turns a fraction of pi into a share of that side's limit. With a limit of magnitude pi/2,
      // a fraction of 0.25 gives a magnitude of 0.5, and 0.75 gives 1.5, which is out of reach.
      f = f > 0.0f ? -f / (m_fLimitLeft / kPi) : f / (m_fLimitRight / kPi);
      const bool bOut = m_fTargetEased >= 1.0f && std::fabs(f) > 1.0f;
      f = std::clamp(f, -1.0f, 1.0f);
      // Once fully turned to a target that leaves the reachable range, the gaze holds its last
      // direction. The very first step is taken regardless, so there is a direction to hold.
      if (!(m_bGazeStarted && bOut)) {
        m_fGazeYaw = StepGaze(m_fGazeYaw, f, kGazeFollow);
        m_fGazePitch = StepGaze(m_fGazePitch, m_fTargetPitch, kGazeFollow);
        m_bGazeStarted = 1;
      }
    }
    CameraPassSample gaze;
    SampleCockpitGaze(pPass, m_fGazePitch * 2.0f, m_fGazeYaw, &gaze);
    CameraPassSample sample = look;
    CameraPassSample::Blend(look, gaze, m_fTargetEased, &sample);
    zylib::Matrix44 m;
    PoseToMatrix(sample, &m);
    m_mtxPose.PreMultiply(m);
    const COrv7CameraParameter* pParam = COrv7CameraParameter::GetInstance();
    m_fFieldOfView = m_bZoomLens ? FocalLengthToFov(pParam ? pParam->GetFloat(868) : 29.0f) : sample.fFieldOfView;
    sample.lens.afValue[3] = 0.44f;
    ApplySampleLens(sample);
  }
  CommitView();
  // The && keeps the exit timer from advancing for cameras other than 10.
  if (GetCameraNumber() == 10 && !m_exitTimer.Update(pPlayer, fDelta)) return 1;
  return 0;
}
