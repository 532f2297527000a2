#include "game/camera/CameraLookSampling.h"

#include <algorithm>
#include <cmath>

#include "core/StepDelta.h"
#include "core/Clock.h"
#include "core/math/Rotation.h"
#include "game/camera/CameraParameter.h"
#include "game/camera/CameraPassDataBase.h"
#include "game/camera/CameraPassRecord.h"
#include "game/camera/CameraPlayerReadings.h"
#include "game/camera/CameraTargetBearing.h"
#include "game/camera/CameraViewMath.h"
#include "game/object/core/ObjBase.h"
#include "game/camera/ViewLookState.h"

namespace {

constexpr float kSixth = 0.16666667f;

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

zylib::Matrix34 Rows(const CameraPassSample& s) {
  zylib::Matrix34 m;
  zylib::QuaternionToMatrix34(&m, s.qRotation);
  return m;
}

// Pitch of the pose's forward axis.
float PitchOf(const CameraPassSample& s) { return std::asin(std::clamp(Rows(s).row[2].y, -1.0f, 1.0f)); }

float HeadingOf(const CameraPassSample& s) {
  const zylib::Matrix34 m = Rows(s);
  return std::atan2(m.row[2].x, m.row[2].z);
}

// The level pose at tLevel + h turned toward the pitch between it and the up or down pose; equal
// pitches give weight 0.
void TowardsPitch(const CameraPassRecord* pPass, float fPitch, float h, float tLevel, float tUp, float tDown,
                  CameraPassSample* pOut) {
  const CameraPassSample level = At(pPass, tLevel + h);
  const CameraPassSample other = At(pPass, (fPitch > PitchOf(level) ? tUp : tDown) + h);
  const float fSpan = PitchOf(other) - PitchOf(level);
  const float w = fSpan != 0.0f ? std::clamp((fPitch - PitchOf(level)) / fSpan, 0.0f, 1.0f) : 0.0f;
  pOut->Lerp(level, other, w);
}

void Limits(const CameraPassRecord* pPass, float t0, float t1, float* pLeft, float* pRight) {
  if (!pPass || !pLeft || !pRight) return;
  *pLeft = HeadingOf(At(pPass, t0));
  *pRight = HeadingOf(At(pPass, t1));
}

}  // namespace

void SampleViaPass(const CameraPassRecord* pPass, float a, float b, float c, CameraPassSample* pOut) {
  if (!pOut) return;
  const CameraPassSample base = At(pPass, 11.833333f);
  CameraPassSample sway;
  sway.Lerp(Delta(pPass, 3.3333333f * b, base), Delta(pPass, 3.3333333f * b + 4.0f, base), a);
  CameraPassSample sum = base;
  sum.Add(sway);
  sum.Add(Delta(pPass, 3.3333333f * c + 8.0f, base));
  *pOut = sum;
}

void SampleCockpitLookAxes(const CameraPassRecord* pPass, float x1, float x2, float x3, CameraPassSample* pOut) {
  if (!pOut) return;
  const CameraPassSample base = At(pPass, 15.166667f);
  CameraPassSample sum = base;
  sum.Add(Delta(pPass, 10.166667f + 1.3333334f * x2, base));
  sum.Add(Delta(pPass, 11.833333f + 1.3333334f * x1, base));
  sum.Add(Delta(pPass, 13.5f + 1.3333334f * x3, base));
  *pOut = sum;
}

void SampleCockpitLook(const CameraPassRecord* pPass, float x1, float x2, float x3, float fHeadX, float fHeadY,
                       CameraPassSample* pOut) {
  if (!pOut) return;
  SampleCockpitLookAxes(pPass, x1, x2, x3, pOut);
  if (std::fabs(fHeadX) > 0.00001f || std::fabs(fHeadY) > 0.00001f) {
    CameraPassSample free;
    SampleCockpitFreeLook(pPass, fHeadX, fHeadY, &free);
    CameraPassSample r = *pOut;
    CameraPassSample::Blend(*pOut, free, FreeLookWeight(std::fabs(fHeadX) + std::fabs(fHeadY)), &r);
    *pOut = r;
  }
}

void SampleCockpitFreeLook(const CameraPassRecord* pPass, float x, float y, CameraPassSample* pOut) {
  if (!pOut) return;
  const float h = 1.5f * (x + 1.0f);
  const CameraPassSample level = At(pPass, kSixth + h);
  if (std::fabs(y) < 0.001f) {
    *pOut = level;
    return;
  }
  pOut->Lerp(level, At(pPass, (y > 0.0f ? 3.5f : 6.8333335f) + h), std::fabs(y));
}

void SampleCockpitGaze(const CameraPassRecord* pPass, float fPitch, float fYaw, CameraPassSample* pOut) {
  if (!pOut) return;
  TowardsPitch(pPass, fPitch, 1.5f * (fYaw + 1.0f), kSixth, 3.5f, 6.8333335f, pOut);
}

uint8_t g_abHeliCockpitTrack[3] = {1, 1, 1};

void SampleHeliCockpit(const CameraPassRecord* pPass, float fHeight, float fYaw, float fStickX, float fStickY,
                       float fGazePitch, float fGazeYaw, float fWeight, CameraPassSample* pOut) {
  if (!pOut) return;
  const CameraPassSample base = At(pPass, 13.4f);
  CameraPassSample sum = base;
  if (g_abHeliCockpitTrack[0] == 1) {
    const float h = 3.0f * fYaw;
    const CameraPassSample level = Delta(pPass, kSixth + h, base);
    CameraPassSample blend;
    if (fHeight < 0.5f)
      blend.Lerp(Delta(pPass, 6.8333335f + h, base), level, 2.0f * fHeight);
    else
      blend.Lerp(level, Delta(pPass, 3.5f + h, base), 2.0f * fHeight - 1.0f);
    sum.Add(blend);
  }
  if (g_abHeliCockpitTrack[1] == 1) sum.Add(Delta(pPass, 10.166667f + 1.3333334f * fStickY, base));
  if (g_abHeliCockpitTrack[2] == 1) sum.Add(Delta(pPass, 11.833333f + 1.3333334f * fStickX, base));
  CameraPassSample gaze;
  TowardsPitch(pPass, fGazePitch, 3.0f * (fGazeYaw + 0.5f), 13.666667f, 17.0f, 20.333334f, &gaze);
  pOut->Lerp(sum, gaze, std::clamp(fWeight, 0.0f, 1.0f));
}

uint8_t g_abAsmChaseTrack[2] = {1, 1};

void SampleAsmChase(const CameraPassRecord* pPass, float w, float x, float y, CameraPassSample* pOut) {
  if (!pOut) return;
  const CameraPassSample base = At(pPass, 10.166667f);
  CameraPassSample sum = base;
  if (g_abAsmChaseTrack[0] == 1) {
    CameraPassSample pair;
    pair.Lerp(Delta(pPass, kSixth + 3.0f * x, base), Delta(pPass, 3.5f + 3.0f * x, base), w);
    sum.Add(pair);
  }
  if (g_abAsmChaseTrack[1] == 1) sum.Add(Delta(pPass, 6.8333335f + 3.0f * (1.0f - y), base));
  *pOut = sum;
}

void SampleGunshipLook(const CameraPassRecord* pPass, float w, float x, CameraPassSample* pOut) {
  if (!pOut) return;
  const CameraPassSample base = At(pPass, 13.5f);
  CameraPassSample pair;
  pair.Lerp(Delta(pPass, 10.166667f + 3.0f * x, base), Delta(pPass, 6.8333335f + 3.0f * x, base), w);
  CameraPassSample sum = base;
  sum.Add(pair);
  *pOut = sum;
}

void GetPassLookLimits(const CameraPassRecord* pPass, float* pLeft, float* pRight) {
  Limits(pPass, kSixth, 3.1666667f, pLeft, pRight);
}

void GetHeliPassLookLimits(const CameraPassRecord* pPass, float* pLeft, float* pRight) {
  Limits(pPass, 13.666667f, 16.666668f, pLeft, pRight);
}

namespace {

// Runs (timer 0) while held; else false once the timer passes 5 s, which starts it again.
bool StepHoldTimer(float* pTimer, bool bHeld, float fDelta) {
  if (bHeld) {
    *pTimer = 0.0f;
    return true;
  }
  *pTimer += fDelta;
  if (*pTimer > 5.0f) {
    *pTimer = 0.0f;
    return false;
  }
  return true;
}

}  // namespace

bool CockpitExitTimer::Update(ORV::COrv7ObjBase* pPlayer, float fDelta) {
  return StepHoldTimer(&m_fTimer, ORV::IsPlayerCameraHeld(pPlayer), fDelta);
}

bool DfmExitTimer::Update(ORV::COrv7ObjBase* pPlayer, float fDelta) {
  return StepHoldTimer(&m_fTimer, ORV::IsPlayerDfmHeld(pPlayer), fDelta);
}

void SlowMotionWindow::Update(float* pTimeScale, uint8_t* pFlag) {
  m_fTimer += ORV::GetStepDelta();
  const COrv7CameraParameter* p = COrv7CameraParameter::GetInstance();
  const float fStart = p ? p->GetFloat(112) : 0.5f;
  const float fLength = p ? p->GetFloat(116) : 1.5f;
  if (m_fTimer > fStart && m_fTimer < fStart + fLength) {
    if (pTimeScale) *pTimeScale = p ? p->GetFloat(120) : 0.2f;
    if (pFlag) *pFlag = 1;
  }
}
