/*
 * Works out the numbers of one played cinema frame: camera blend, free look, gear position and the
 * input lists of aircraft. The step functions keep nothing between calls; the caller owns the
 * blend time, gear position and look angles and passes them back in each frame. The one shared
 * state is the table of services, which is process-wide and filled with the game's own calls on
 * first use.
 */
#include "game/cinema/CinemaFrame.h"

#include <cmath>

#include "core/math/Rotation.h"
#include "game/cinema/CinemaApplyCalls.h"

namespace {

SCinemaApplyCalls& Calls() {
  static SCinemaApplyCalls s = GameCinemaApplyCalls();
  return s;
}

}  // namespace

// The table is copied, so the caller's struct need not outlive the call.
void SetCinemaApplyCalls(const SCinemaApplyCalls* pCalls) { Calls() = pCalls ? *pCalls : GameCinemaApplyCalls(); }
const SCinemaApplyCalls& GetCinemaApplyCalls() { return Calls(); }

void CinemaCameraView::Reset() {
  vPosition = {0.0f, 0.0f, 0.0f, 1.0f};
  vTarget = {0.0f, 0.0f, 0.0f, 1.0f};
  locator.SetIdentity();
  const float kLens[6] = {2.4f, 20.0f, 0.0f, 0.0f, 0.0f, 1.6f};
  for (int i = 0; i < 6; ++i) afLens[i] = kLens[i];
  uFlags = 0;
  bFlag = 0;
  fFov = 0.0f;
  fFovDegrees = 0.0f;
}

void ClampStick(float* pX, float* pY) {
  const float x = *pX, y = *pY;
  // Leaving a pair near zero alone also keeps the division by its length below from dividing by
  // zero.
  if (std::fabs(x) < 1.0f / 65536.0f && std::fabs(y) < 1.0f / 65536.0f) return;
  const float fLength = std::sqrt(x * x + y * y);
  // A length of 0.4 becomes 0.5, and 0.8 already reaches the full 1.
  const float fNew = std::fmin(1.0f, 1.25f * fLength);
  *pX = x / fLength * fNew;
  *pY = y / fLength * fNew;
}

float LerpClamped(float a, float b, float t) { return a + (b - a) * std::fmin(1.0f, std::fmax(0.0f, t)); }

float CinemaVerticalFov(float h) { return 2.0f * std::atan(std::tan(h * 0.5f) * 0.5625f); }

// The blend leaves vTarget, uFlags and bFlag of pOut as the caller had them.
bool BlendCameraView(float fStep, float* pTime, float fDuration, const CinemaCameraView& from,
                     const CinemaCameraView& to, CinemaCameraView* pOut, bool bBlendPosition) {
  *pTime += fStep;
  bool bEnded = false;
  // Only a time past the duration ends the blend. With a duration of 1, a time of exactly 1 gives
  // the target view but still returns false; the next positive step returns true.
  if (fDuration < *pTime) {
    *pTime = fDuration;
    bEnded = true;
  }
  const float p = fDuration < 1.0f / 65536.0f ? 1.0f : *pTime / fDuration;
  const float kPi = 3.14159265f;
  // A sine ease, slow at both ends: a quarter of the time gives about 0.146, half gives 0.5.
  const float u = std::fmin(1.0f, std::fmax(0.0f, (std::sin(p * kPi - kPi / 2.0f) + 1.0f) * 0.5f));
  if (bBlendPosition) {
    const zylib::Vector4& a = from.locator.GetPosition();
    const zylib::Vector4& b = to.locator.GetPosition();
    pOut->locator.GetPosition() = {a.x * (1 - u) + b.x * u, a.y * (1 - u) + b.y * u, a.z * (1 - u) + b.z * u, 1.0f};
    pOut->vPosition = pOut->locator.GetPosition();
  } else {
    pOut->locator.GetPosition() = to.locator.GetPosition();
    pOut->vPosition = to.vPosition;
  }
  const zylib::Vector4 q = zylib::QuaternionSlerpNormalized(zylib::RotationMatrixToQuaternion(from.locator.GetMatrix()),
                                                            zylib::RotationMatrixToQuaternion(to.locator.GetMatrix()), u);
  zylib::QuaternionToMatrix34(&pOut->locator.GetMatrix(), q);
  pOut->fFov = from.fFov + (to.fFov - from.fFov) * u;
  pOut->fFovDegrees = pOut->fFov * 57.295776f;
  for (int i = 0; i < 6; ++i) pOut->afLens[i] = from.afLens[i] + (to.afLens[i] - from.afLens[i]) * u;
  return bEnded;
}

void StepCinemaGear(int32_t n, float fW, float* pPos, float* pGear) {
  constexpr float kStep = 1.0f / 29.97f;
  switch (n) {
    case 0:
      *pPos = 0.0f;
      *pGear = -1.0f;
      return;
    case 3:
      *pPos = fW;
      *pGear = 1.0f;
      return;
    case 1: *pPos = std::fmin(fW, *pPos + kStep); break;
    case 2: *pPos = std::fmax(0.0f, *pPos - kStep); break;
    default: return;
  }
  *pGear = *pPos < fW && fW > 0.0f ? *pPos / fW - 1.0f : *pPos - fW;
}

char CinemaBoneAxis(uint32_t uCode) {
  if (uCode >= 32794 && uCode <= 32819) return 'Y';
  if (uCode >= 32820 && uCode <= 32828) return 'X';
  return 0;
}

uint32_t CinemaFlightInputs(const float s[24], bool bWithSlot23, float o[12]) {
  const float c = std::fmin(1.0f, std::fmax(0.0f, s[13] - 1.0f));
  const float v[12] = {s[20], s[21], s[22], s[12], c, s[14], s[15], s[16], s[17], s[18], s[19], s[23]};
  const uint32_t n = bWithSlot23 ? 12 : 11;
  // Slot 23's place is zeroed when it is left out, so all twelve outputs are defined though the
  // count is 11.
  for (uint32_t i = 0; i < 12; ++i) o[i] = i < n ? v[i] : 0.0f;
  return n;
}

void CinemaPartAnimInputs(const float s[24], float fGear, float o[8]) {
  o[0] = s[20];
  o[1] = s[22];
  o[2] = s[21];
  o[3] = std::fmin(1.0f, std::fmax(0.0f, s[13] - 1.0f));
  o[4] = s[14];
  o[5] = std::fmin(1.0f, std::fmax(0.0f, s[13]));
  o[6] = s[12] * 0.2777778f;
  o[7] = fGear;
}

void CinemaEntryCodes(uint32_t a, uint32_t b, int32_t n[4]) {
  const uint32_t w[4] = {a & 0xFFFF, a >> 16, b & 0xFFFF, b >> 16};
  for (int i = 0; i < 4; ++i) n[i] = w[i] == 0xFFFF ? -1 : static_cast<int32_t>(w[i]);
}

void StepFreeLook(int32_t nKind, float x, float y, float ft, SCinemaLookStep* p) {
  const float k = ft * 30.0f;
  if (nKind == 1 || nKind == 2) {
    p->fYaw = std::fmin(p->fRight, std::fmax(-p->fLeft, p->fYaw + x * 0.07f * k));
    p->fPitch = std::fmin(p->fUp, std::fmax(-p->fDown, p->fPitch + y * 0.07f * k));
    const bool bAway = std::fabs(p->fYaw) >= 1.0f / 65536.0f || std::fabs(p->fPitch) >= 1.0f / 65536.0f;
    // The factor moves by 0.1 per call and, unlike the angles, does not scale with the frame time.
    p->fRollFactor = bAway ? std::fmin(1.0f, p->fRollFactor + 0.1f) : std::fmax(0.0f, p->fRollFactor - 0.1f);
    return;
  }
  // The cap stops a long frame from overshooting: from 1/3 s on the angles land on their target.
  const float f = std::fmin(1.0f, 0.1f * k);
  const float fYawTo = x * (x < 0.0f ? p->fLeft : p->fRight);
  const float fPitchTo = y * (y < 0.0f ? p->fDown : p->fUp);
  p->fYaw += (fYawTo - p->fYaw) * f;
  p->fPitch += (fPitchTo - p->fPitch) * f;
  p->fRollFactor = 0.0f;
}

int32_t CinemaViewMode(int32_t n) { return n == 1 ? 1 : n == 2 ? 3 : n == 3 ? 4 : 0; }
