/*
 * Turns look inputs into camera poses by sampling one pass record at chosen times, so a stretch of
 * its timeline serves as a range of poses rather than as playback. Each control value picks a time
 * within its stretch. The Delta helpers subtract a base pose from that sample, and the LookCompose
 * functions add such deltas back onto the same base or blend in whole poses. The two yaw-range
 * readers measure the ends of the stretches that the free look uses, and LookYawRangeInit stores
 * one such range for later reading. Two small timers at the end work apart from the sampling.
 */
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

// The result of CameraMotionSample is dropped: with an unusable record the sample keeps its
// default values.
CameraPassSample At(const CameraPassRecord* pPass, float t) {
  CameraPassSample s;
  CameraMotionSample(pPass, t, &s);
  return s;
}

// The base has to be the pose the caller later adds the delta to; with another one the sum is
// shifted by the difference between the two.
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

// Zero along +z and growing toward +x: a forward axis of (1, 0, 0) gives half pi.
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
  // The signs cancel for the down pose: level 0, down -0.6 and a wanted -0.3 give weight 0.5. A
  // pitch past the extreme pose stops at it.
  const float w = fSpan != 0.0f ? std::clamp((fPitch - PitchOf(level)) / fSpan, 0.0f, 1.0f) : 0.0f;
  pOut->Lerp(level, other, w);
}

void Limits(const CameraPassRecord* pPass, float t0, float t1, float* pLeft, float* pRight) {
  // On a null argument the outputs keep what the caller put there.
  if (!pPass || !pLeft || !pRight) return;
  *pLeft = HeadingOf(At(pPass, t0));
  *pRight = HeadingOf(At(pPass, t1));
}

// Limits the weight, so callers may pass raw input values.
void Lerped(const CameraPassSample& a, const CameraPassSample& b, float w, CameraPassSample* pOut) {
  pOut->Lerp(a, b, std::clamp(w, 0.0f, 1.0f));
}

float g_afStoredYawRange[2] = {0.0f, 0.0f};

}  // namespace

uint8_t CameraMotionSample(const CameraPassRecord* pMotion, float t, CameraPassSample* pOut) {
  // A refusal leaves *pOut untouched, and the record has to be fixed up before it can be sampled.
  if (!pOut || !pMotion || !pMotion->IsValid() || !pMotion->IsFixedUp()) return 0;
  ORV::COrv7CameraPassDataBase::Sample(pMotion, t, false, pOut);
  return 1;
}

void CameraPoseSetIdentity(CameraPassSample* pOut) {
  if (pOut) *pOut = CameraPassSample{};
}

// x from 0 to 1 covers 10.1667 to 11.5. It is not limited here, and 1.25 would already reach
// 11.8333, where the next channel starts.
void LookChannelDelta610(const CameraPassRecord* pMotion, float x, const CameraPassSample& base, CameraPassSample* pOut) {
  if (pOut) *pOut = Delta(pMotion, 10.166667f + 1.3333334f * x, base);
}

void LookChannelDelta710(const CameraPassRecord* pMotion, float x, const CameraPassSample& base, CameraPassSample* pOut) {
  if (pOut) *pOut = Delta(pMotion, 11.833333f + 1.3333334f * x, base);
}

void LookChannelDelta810(const CameraPassRecord* pMotion, float x, const CameraPassSample& base, CameraPassSample* pOut) {
  if (pOut) *pOut = Delta(pMotion, 13.5f + 1.3333334f * x, base);
}

void LookFree(const CameraPassRecord* pPass, float x, float y, CameraPassSample* pOut) {
  if (!pOut) return;
  // Maps x from -1..1 onto a 3 s stretch: x = 0 gives h = 1.5 and samples the level pose at
  // 1.6667, the up pose at 5 or the down pose at 8.3333.
  const float h = 1.5f * (x + 1.0f);
  const CameraPassSample level = At(pPass, kSixth + h);
  if (std::fabs(y) < 0.001f) {
    *pOut = level;
    return;
  }
  pOut->Lerp(level, At(pPass, (y > 0.0f ? 3.5f : 6.8333335f) + h), std::fabs(y));
}

void LookTowardsPitch(const CameraPassRecord* pPass, float fPitch, float fYaw, CameraPassSample* pOut) {
  if (!pOut) return;
  TowardsPitch(pPass, fPitch, 1.5f * (fYaw + 1.0f), kSixth, 3.5f, 6.8333335f, pOut);
}

// Here a yaw of -0.5 to 0.5 spans the stretch, against -1 to 1 in LookTowardsPitch; -0.5 lands on
// 13.6667, the left end read by LookYawRangeHeli.
void LookTowardsPitchHeli(const CameraPassRecord* pPass, float fPitch, float fYaw, CameraPassSample* pOut) {
  if (!pOut) return;
  TowardsPitch(pPass, fPitch, 3.0f * (fYaw + 0.5f), 13.666667f, 17.0f, 20.333334f, pOut);
}

void LookVerticalBlend(const CameraPassRecord* pMotion, float v, float x, const CameraPassSample& base,
                       CameraPassSample* pOut) {
  if (!pOut) return;
  const float h = 3.0f * x;
  const CameraPassSample level = Delta(pMotion, kSixth + h, base);
  // The level pose sits at v = 0.5, with the down stretch below and the up stretch above. v = 0.25
  // is halfway between down and level, v = 0.75 halfway between level and up.
  if (v < 0.5f)
    Lerped(Delta(pMotion, 6.8333335f + h, base), level, 2.0f * v, pOut);
  else
    Lerped(level, Delta(pMotion, 3.5f + h, base), 2.0f * v - 1.0f, pOut);
}

void LookAsmDeltas(const CameraPassRecord* pMotion, float w, float x, const CameraPassSample& base,
                   CameraPassSample* pOut) {
  if (pOut) Lerped(Delta(pMotion, kSixth + 3.0f * x, base), Delta(pMotion, 3.5f + 3.0f * x, base), w, pOut);
}

void LookAsmDown(const CameraPassRecord* pMotion, float x, const CameraPassSample& base, CameraPassSample* pOut) {
  // Runs backwards: x = 1 samples 6.8333 and x = 0 samples 9.8333.
  if (pOut) *pOut = Delta(pMotion, 6.8333335f + 3.0f * (1.0f - x), base);
}

void LookTwoTrackDelta(const CameraPassRecord* pMotion, float w, float a, float b, CameraPassSample* pOut) {
  if (!pOut) return;
  // Both rest poses use 15.1667, the base of LookComposeCockpitB, which adds the result.
  const CameraPassSample restA = At(pMotion, 15.166667f), restB = At(pMotion, 15.166667f);
  // The tracks are alternatives, not a sum: w = 0 uses a alone and w = 1 uses b alone.
  Lerped(Delta(pMotion, 11.833333f + 1.3333334f * a, restA), Delta(pMotion, 10.166667f + 1.3333334f * b, restB), w,
         pOut);
}

void LookThirdPersonPair(const CameraPassRecord* pMotion, float w, float x, const CameraPassSample& base,
                         CameraPassSample* pOut) {
  if (pOut) Lerped(Delta(pMotion, 3.3333333f * x, base), Delta(pMotion, 3.3333333f * x + 4.0f, base), w, pOut);
}

void LookThirdPersonZoom(const CameraPassRecord* pMotion, float x, const CameraPassSample& base,
                         CameraPassSample* pOut) {
  if (!pOut) return;
  const float t = 8.0f + 3.3333333f * x;
  *pOut = Delta(pMotion, t, base);
  // Also publishes the sampled time as a frame count at 30 a second: x = 0 samples 8 s and stores
  // 240.
  if (COrv7CameraParameter* p = COrv7CameraParameter::GetInstance()) {
    const float f = t * 30.0f;
    // Casting a NaN or an out-of-range float to int is undefined, so such values store 0.
    p->m_nFrameWord = std::isfinite(f) && std::fabs(f) < 2.0e9f ? static_cast<int32_t>(f) : 0;
  }
}

void LookModifierSpan(const CameraPassRecord* pMotion, float x, float w, const CameraPassSample& base,
                      CameraPassSample* pOut) {
  if (!pOut) return;
  CameraPassSample span;
  // Blends the two whole poses first and subtracts the base once afterwards.
  Lerped(At(pMotion, x + kSixth), At(pMotion, x + 15.5f), w, &span);
  pOut->Subtract(span, base);
}

void LookModifierTrack(const CameraPassRecord* pMotion, float x, float w, float fBlend, const CameraPassSample& base,
                       CameraPassSample* pPose) {
  if (!pPose) return;
  // The copy is needed because pPose is both the blend's start and its output.
  const CameraPassSample from = *pPose;
  // x is the start time and w moves up to 2 s along it. fBlend 0 keeps the pose built so far, 1
  // replaces it.
  Lerped(from, Delta(pMotion, 2.0f * w + x, base), fBlend, pPose);
}

void LookComposeThirdPerson(const CameraPassRecord* pPass, float a, float b, float c, CameraPassSample* pOut) {
  if (!pOut) return;
  const CameraPassSample base = At(pPass, 11.833333f);
  CameraPassSample sum = base, part;
  LookThirdPersonPair(pPass, a, b, base, &part);
  sum.Add(part);
  LookThirdPersonZoom(pPass, c, base, &part);
  sum.Add(part);
  *pOut = sum;
}

void LookComposeCockpitChannels(const CameraPassRecord* pPass, float x1, float x2, float x3, CameraPassSample* pOut) {
  if (!pOut) return;
  const CameraPassSample base = At(pPass, 15.166667f);
  CameraPassSample sum = base, part;
  // The arguments cross over: x2 drives the 10.1667 stretch and x1 the 11.8333 one.
  LookChannelDelta610(pPass, x2, base, &part);
  sum.Add(part);
  LookChannelDelta710(pPass, x1, base, &part);
  sum.Add(part);
  LookChannelDelta810(pPass, x3, base, &part);
  sum.Add(part);
  *pOut = sum;
}

void LookComposeCockpit(const CameraPassRecord* pPass, float x1, float x2, float x3, float fHeadX, float fHeadY,
                        CameraPassSample* pOut) {
  if (!pOut) return;
  LookComposeCockpitChannels(pPass, x1, x2, x3, pOut);
  // With the head centred, the channels' pose is returned as it is.
  if (std::fabs(fHeadX) > 0.00001f || std::fabs(fHeadY) > 0.00001f) {
    CameraPassSample free;
    LookFree(pPass, fHeadX, fHeadY, &free);
    CameraPassSample r = *pOut;
    // LookFree gives a whole pose, not a delta, so it is blended over the sum instead of added.
    CameraPassSample::Blend(*pOut, free, FreeLookWeight(std::fabs(fHeadX) + std::fabs(fHeadY)), &r);
    *pOut = r;
  }
}

void LookComposeCockpitB(const CameraPassRecord* pMotion, float w, float a, float b, float c, CameraPassSample* pOut) {
  if (!pOut) return;
  const CameraPassSample base = At(pMotion, 15.166667f);
  CameraPassSample sum = base, part;
  LookTwoTrackDelta(pMotion, w, a, b, &part);
  sum.Add(part);
  LookChannelDelta810(pMotion, c, base, &part);
  sum.Add(part);
  *pOut = sum;
}

// A track is added only while its byte is exactly 1; the order is height with yaw, stick y, stick
// x.
uint8_t g_abHeliCockpitTrack[3] = {1, 1, 1};

void LookComposeHeli(const CameraPassRecord* pPass, float fHeight, float fYaw, float fStickX, float fStickY,
                     float fGazePitch, float fGazeYaw, float fWeight, CameraPassSample* pOut) {
  if (!pOut) return;
  const CameraPassSample base = At(pPass, 13.4f);
  CameraPassSample sum = base, part;
  if (g_abHeliCockpitTrack[0] == 1) {
    LookVerticalBlend(pPass, fHeight, fYaw, base, &part);
    sum.Add(part);
  }
  if (g_abHeliCockpitTrack[1] == 1) {
    LookChannelDelta610(pPass, fStickY, base, &part);
    sum.Add(part);
  }
  if (g_abHeliCockpitTrack[2] == 1) {
    LookChannelDelta710(pPass, fStickX, base, &part);
    sum.Add(part);
  }
  CameraPassSample gaze;
  LookTowardsPitchHeli(pPass, fGazePitch, fGazeYaw, &gaze);
  // The gaze is blended over the sum whatever the track switches say: fWeight 0 leaves it out, 1
  // shows it alone.
  Lerped(sum, gaze, fWeight, pOut);
}

// Same rule as the helicopter switches: first the blended pair, then the reversed track.
uint8_t g_abAsmChaseTrack[2] = {1, 1};

void LookComposeAsm(const CameraPassRecord* pPass, float w, float x, float y, CameraPassSample* pOut) {
  if (!pOut) return;
  const CameraPassSample base = At(pPass, 10.166667f);
  CameraPassSample sum = base, part;
  if (g_abAsmChaseTrack[0] == 1) {
    LookAsmDeltas(pPass, w, x, base, &part);
    sum.Add(part);
  }
  if (g_abAsmChaseTrack[1] == 1) {
    LookAsmDown(pPass, y, base, &part);
    sum.Add(part);
  }
  *pOut = sum;
}

void LookComposeGunship(const CameraPassRecord* pPass, float w, float x, CameraPassSample* pOut) {
  if (!pOut) return;
  const CameraPassSample base = At(pPass, 13.5f);
  CameraPassSample pair;
  // w picks between two 3 s stretches at the same x: with x = 0.5, w = 0 samples 11.6667 and w = 1
  // samples 8.3333.
  Lerped(Delta(pPass, 10.166667f + 3.0f * x, base), Delta(pPass, 6.8333335f + 3.0f * x, base), w, &pair);
  CameraPassSample sum = base;
  sum.Add(pair);
  *pOut = sum;
}

void LookComposeModifier(const CameraPassRecord* pMotion, float x, float s, float a, float b, CameraPassSample* pOut) {
  if (!pOut) return;
  const CameraPassSample base = At(pMotion, 23.833334f);
  CameraPassSample d, part;
  CameraPoseSetIdentity(&d);
  LookModifierSpan(pMotion, x, a, base, &part);
  d.Add(part);
  // The sign of s picks the track and its size the weight: a = 0.4 and s = -0.25 sample 9.7 s and
  // blend it in by a quarter.
  if (s < 0.0f) LookModifierTrack(pMotion, 8.5f, 1.0f - a, -s, base, &d);
  if (s > 0.0f) LookModifierTrack(pMotion, 10.833333f, 1.0f - a, s, base, &d);
  // Blended last, so b = 1 replaces what the span and the s track built up.
  if (b > 0.0f) LookModifierTrack(pMotion, 13.166667f, 1.0f - a, b, base, &d);
  CameraPassSample sum = base;
  sum.Add(d);
  *pOut = sum;
}

void LookYawRange(const CameraPassRecord* pPass, float* pLeft, float* pRight) {
  Limits(pPass, kSixth, 3.1666667f, pLeft, pRight);
}

void LookYawRangeHeli(const CameraPassRecord* pPass, float* pLeft, float* pRight) {
  Limits(pPass, 13.666667f, 16.666668f, pLeft, pRight);
}

void LookYawRangeInit(const CameraPassRecord* pMotion) {
  // Cleared first because a null pass writes nothing, and an earlier pass's range would otherwise
  // stay.
  g_afStoredYawRange[0] = g_afStoredYawRange[1] = 0.0f;
  LookYawRange(pMotion, &g_afStoredYawRange[0], &g_afStoredYawRange[1]);
}

void LookGetStoredYawRange(float* pLeft, float* pRight) {
  if (pLeft) *pLeft = g_afStoredYawRange[0];
  if (pRight) *pRight = g_afStoredYawRange[1];
}

namespace {

// Runs (timer 0) while held; else false once the timer passes 5 s, which starts it again.
bool StepHoldTimer(float* pTimer, bool bHeld, float fDelta) {
  if (bHeld) {
    *pTimer = 0.0f;
    return true;
  }
  *pTimer += fDelta;
  // False lasts for a single call, as the reset makes the next one true again: unheld 2 s steps
  // give true, true, false, true.
  if (*pTimer > 5.0f) {
    *pTimer = 0.0f;
    return false;
  }
  return true;
}

}  // namespace

bool CameraDfmHoldTimer::Step(ORV::COrv7ObjBase* pPlayer, float fDelta) {
  // The flag chooses which hold reading keeps the timer at 0.
  const bool bHeld = m_uFlag == kEntryFlag ? ORV::IsPlayerDfmHeld(pPlayer) : ORV::IsPlayerCameraHeld(pPlayer);
  return StepHoldTimer(&m_fTimer, bHeld, fDelta);
}

void CameraEffectWindow::Step(float* pTimeScale, uint8_t* pFlag) {
  // The timer only grows here, so the window opens once for each time it is started from 0.
  m_fTimer += ORV::GetStepDelta();
  const COrv7CameraParameter* p = COrv7CameraParameter::GetInstance();
  const float fStart = p ? p->GetFloat(112) : 0.5f;
  const float fLength = p ? p->GetFloat(116) : 1.5f;
  // Without a parameter object the window is open between 0.5 and 2 s, at time scale 0.2. Outside
  // it neither output is written, so the caller has to set the normal values beforehand.
  if (m_fTimer > fStart && m_fTimer < fStart + fLength) {
    if (pTimeScale) *pTimeScale = p ? p->GetFloat(120) : 0.2f;
    if (pFlag) *pFlag = 1;
  }
}
