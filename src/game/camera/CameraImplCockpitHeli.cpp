/*
 * Turns the helicopter's stick, aim and target readings into smoothed sampling inputs and poses
 * the cockpit eye from one pass. Start must find the pass in slot 0 and read its look limits
 * before Update can scale the gaze. HandleInput eases the control and pull-back values, which
 * Update then feeds to SampleHeliCockpit together with the gaze, height and yaw it smooths itself.
 * The matrix holds only rotation and the eye's offset, because the helicopter's position goes
 * separately through SetAnchorPosition.
 */
#include "game/camera/CameraImplCockpitHeli.h"

#include <algorithm>
#include <cmath>

#include "game/camera/CameraGame.h"
#include "game/camera/CameraHeliReadings.h"
#include "game/camera/CameraLookSampling.h"
#include "game/camera/CameraParameter.h"
#include "game/camera/CameraPassRecord.h"
#include "game/camera/CameraViewMath.h"
#include "game/object/core/ObjBase.h"
#include "game/mission/ObjHandle.h"

using zylib::Vector4;

namespace {

constexpr float kControlRate = 1.5f;
constexpr float kGazeFollow = 0.3f;

float Param(size_t uOffset, float fDefault) {
  const COrv7CameraParameter* p = COrv7CameraParameter::GetInstance();
  return p ? p->GetFloat(uOffset) : fDefault;
}

float Lerp(float a, float b, float t) { return a + (b - a) * t; }

// (x - lo) / (hi - lo), 0 for an empty span.
float Fraction(float x, float lo, float hi) { return hi != lo ? (x - lo) / (hi - lo) : 0.0f; }

}  // namespace

bool COrv7CameraImpl_CockpitHeli::Start(const CameraView&, int32_t, bool) {
  m_bFirstFrame = 1;
  m_fGazePitch = m_fGazeYaw = 0.0f;
  if (!m_apPass[0]) return false;
  GetHeliPassLookLimits(m_apPass[0], &m_fLimitLeft, &m_fLimitRight);
  return true;
}

void COrv7CameraImpl_CockpitHeli::HandleInput(float fDelta, const GameInputRecord*, bool, bool) {
  ORV::COrv7ObjBase* pHeli = GetPlayerObject();
  if (!pHeli || pHeli->GetCategory() != ORV::kObjCategoryHeli) return;
  ORV::HeliCameraReadings h;
  ORV::GetHeliCameraReadings(pHeli, &h);
  const float k = std::clamp(kControlRate * fDelta, 0.0f, 1.0f);
  const float afGoal[3] = {h.fStickX, h.fStickY, h.fCollective};
  for (int32_t i = 0; i < 3; ++i) m_afControl[i] = std::clamp(Lerp(m_afControl[i], afGoal[i], k), -1.0f, 1.0f);
  float p = Param(688, 0.5f);
  // The time is divided by p below, so a stored zero falls back to half a second.
  if (p == 0.0f) p = 0.5f;
  m_fPullBackTime = std::clamp(m_fPullBackTime + (h.bPullBack ? fDelta : -fDelta), 0.0f, p);
  m_fPullBack = EaseInOutPow20(m_fPullBackTime / p);
}

int32_t COrv7CameraImpl_CockpitHeli::Update(float fDelta) {
  ORV::COrv7ObjBase* pHeli = GetPlayerObject();
  const CameraPassRecord* pPass = m_apPass[0];
  if (!pHeli || !pPass) {
    m_mtxPose.SetIdentity();
    CommitView();
    return 0;
  }
  ORV::HeliCameraReadings h;
  ORV::GetHeliCameraReadings(pHeli, &h);
  const zylib::Matrix34& rot = pHeli->m_current.m_mtxRotation;
  const Vector4& pos = pHeli->m_current.m_vPosition;
  float d = 0.0f, fPitchInput = 0.0f;
  if (h.nAimMode == 2) {
    d = h.fAimYaw;
    fPitchInput = h.fAimPitch;
    // Mode 2 bypasses the tracked point, so the next target seen in another mode is taken at once
    // instead of being eased to from a stale position.
    m_bReseed = 1;
  } else {
    if (h.bAimTarget) {
      m_vTracked = h.vAimTarget;
      if (m_bReseed) {
        m_vSmoothed = m_vTracked;
        m_bReseed = 0;
      } else {
        float a = std::clamp(Param(692, 0.05f), 0.0f, 1.0f);
        // A factor of 1 makes the smoothed point equal the tracked one, so these cases follow
        // without lag.
        if (h.nAimMode == 1 || (h.nAimMode == 0 && h.nAimTargetCategory == ORV::kObjCategoryHeli)) a = 1.0f;
        m_vSmoothed = {Lerp(m_vSmoothed.x, m_vTracked.x, a), Lerp(m_vSmoothed.y, m_vTracked.y, a),
                       Lerp(m_vSmoothed.z, m_vTracked.z, a), m_vSmoothed.w};
      }
    }
    const Vector4 w = {m_vSmoothed.x - pos.x, m_vSmoothed.y - pos.y, m_vSmoothed.z - pos.z, 0.0f};
    // Into the helicopter's frame: its rows are its axes.
    Vector4 l = {w.x * rot.row[0].x + w.y * rot.row[0].y + w.z * rot.row[0].z,
                 w.x * rot.row[1].x + w.y * rot.row[1].y + w.z * rot.row[1].z,
                 w.x * rot.row[2].x + w.y * rot.row[2].y + w.z * rot.row[2].z, 0.0f};
    const float fLen = std::sqrt(l.x * l.x + l.y * l.y + l.z * l.z);
    // A zero vector skips the division, and atan2(0, 0) then gives zero for both angles.
    if (fLen > 0.0f) l = {l.x / fLen, l.y / fLen, l.z / fLen, 0.0f};
    fPitchInput = std::atan2(l.y, l.z);
    d = std::atan2(l.x, l.z);
  }
  float g = 0.0f;
  if (m_fLimitLeft != 0.0f && m_fLimitRight != 0.0f) {
    // Each side is scaled by its own limit: with a left limit of -1.2, a bearing of 0.6 becomes
    // 0.5 and g becomes 0.25. If either limit is zero, g stays 0.
    d = d > 0.0f ? -d / m_fLimitLeft : d / m_fLimitRight;
    g = std::clamp(d, -1.0f, 1.0f) * 0.5f;
  }
  // The first frame takes the gaze as it is, otherwise the view would swing in from the zeros set
  // by Start.
  if (m_bFirstFrame) {
    m_fGazePitch = fPitchInput;
    m_fGazeYaw = g;
    m_bFirstFrame = 0;
  } else {
    m_fGazePitch = Lerp(m_fGazePitch, fPitchInput, kGazeFollow);
    m_fGazeYaw = Lerp(m_fGazeYaw, g, kGazeFollow);
  }
  m_mtxPose.SetRotationTranslation(rot, 0.0f, 0.0f, 0.0f);
  SetAnchorPosition(pos);

  const float v = h.fAimPitch;
  const float* r = h.afPitchReference;
  // The two spans around the middle reference map to 0..1 and 1..2, halved below. With references
  // -60, 0 and 20, a pitch of -30 gives 0.25 and 10 gives 0.75.
  const float e = v < r[1] ? Fraction(v, r[0], r[1]) : Fraction(v, r[1], r[2]) + 1.0f;
  m_fHeightInput = Lerp(m_fHeightInput, e * 0.5f, std::clamp(fDelta * 0.5f, 0.0f, 1.0f));
  const float u = h.fAimYaw, fRange = h.fYawRange;
  // Runs from 1 at -fRange through 0.5 at zero to 0 at +fRange; with a range of 90, -45 gives (2 -
  // 0.5) * 0.5 = 0.75.
  const float fW = fRange == 0.0f ? 0.5f : (u < 0.0f ? (2.0f - (fRange + u) / fRange) * 0.5f : ((fRange - u) / fRange) * 0.5f);
  m_fYawInput = Lerp(m_fYawInput, fW, std::clamp(fDelta * 0.8f, 0.0f, 1.0f));

  CameraPassSample sample;
  SampleHeliCockpit(pPass, m_fHeightInput, m_fYawInput, (m_afControl[0] + 1.0f) * 0.5f, (1.0f - m_afControl[1]) * 0.5f,
                    m_fGazePitch, m_fGazeYaw, m_fPullBack, &sample);
  zylib::Matrix44 m;
  PoseToMatrix(sample, &m);
  m_mtxPose.PreMultiply(m);
  m_fFieldOfView = sample.fFieldOfView;
  const Vector4& t = m_mtxPose.row[3];
  // The pose was built without the anchor, so the length of its translation row is the eye's
  // distance from the helicopter's position.
  sample.lens.afValue[3] = std::sqrt(t.x * t.x + t.y * t.y + t.z * t.z);
  ApplySampleLens(sample);
  CommitView();
  return 0;
}
