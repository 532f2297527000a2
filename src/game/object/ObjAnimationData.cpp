/*
 * Checks and keeps the part record, and turns speeds, angles, times and readings into the numbers
 * the part animation uses. The record's copy is the only state: the PartAnim helpers hold none, so
 * the caller passes the old value in and stores the result. Only the last helper reaches the
 * actor, showing groups by the mask from ReadingGroups.
 */
#include "game/object/ObjAnimationData.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/model/Actor.h"

namespace ORV {

namespace {
constexpr float kTiny = 1.0f / 65536.0f;
constexpr float kPi = 3.14159265f;
constexpr float kTwoPi = 6.2831853f;
}  // namespace

COrv7ObjAnimationPartData::COrv7ObjAnimationPartData() {
  std::memset(&m_data, 0, sizeof m_data);
  m_data.fMinAuthority = 0.1f;
  m_data.fGearTime = 3.0f;
}

bool COrv7ObjAnimationPartData::Set(const void* pData, size_t uSize) {
  if (!pData || uSize < kSize) return false;
  const auto* p = static_cast<const uint8_t*>(pData);
  if (p[1] != 1 || p[2] != 0 || p[3] != 1) return false;
  std::memcpy(&m_data, p, kSize);
  return true;
}

float COrv7ObjAnimationPartData::GetAuthority(float fSpeedKmh) const {
  const float a = m_data.fAuthoritySpeedA, b = m_data.fAuthoritySpeedB, m = m_data.fMinAuthority;
  // Tested before speed A, so a record with B below A still gives the minimum above B. With A 400,
  // B 900 and minimum 0.1, 650 km/h gives 0.1 + 0.5 x 0.9 = 0.55.
  if (fSpeedKmh > b) return m;
  if (fSpeedKmh <= a) return 1.0f;
  if (!(b - a > kTiny)) return 1.0f;
  return m + (b - fSpeedKmh) / (b - a) * (1.0f - m);
}

namespace PartAnim {

float Ramp(float v, float lo, float hi) {
  // Tested first, so equal limits act as a step: 1 at the limit, 0 above it.
  if (v <= lo) return 1.0f;
  if (v > hi) return 0.0f;
  if (std::fabs(hi - lo) < kTiny) return 0.0f;
  return (hi - v) / (hi - lo);
}

float Approach(float fValue, float fTarget, float fStep) {
  float f;
  if (std::fabs(fTarget - fValue) < kTiny) f = fTarget;
  else if (fTarget > fValue) f = std::min(fValue + fStep, fTarget);
  else f = std::max(fValue - fStep, fTarget);
  return std::clamp(f, -1.0f, 1.0f);
}

float CompassPhase(float fHeading) {
  float h = std::fmod(fHeading, kTwoPi);
  if (h < 0.0f) h += kTwoPi;
  return h * 0.3183099f - 1.0f;
}

float StepCompass(float fNeedle, float fTarget, float fStep) {
  float d = fTarget - fNeedle;
  if (d > 1.0f) d -= 2.0f;   // the short way across the -1/+1 seam
  if (d < -1.0f) d += 2.0f;
  // fStep must not be negative, or the bounds of std::clamp cross. From 0.9 toward -0.9 with step
  // 0.05, d goes from -1.8 to 0.2 and the needle moves up to 0.95.
  const float fMove = std::clamp(d, -fStep, fStep);
  float f = fNeedle + fMove;
  if (f > 1.0f) f -= 2.0f;
  if (f < -1.0f) f += 2.0f;
  return f;
}

void ClockHands(float fSeconds, float* pfHour, float* pfMinute, float* pfSecond) {
  // The hour hand takes 720 minutes for a turn. At 5400 s, m is 90: hour -0.75, minute 0, second
  // -1.
  const float m = fSeconds / 60.0f;
  *pfHour = std::fmod(m / 12.0f, 60.0f) / 30.0f - 1.0f;
  *pfMinute = std::fmod(m, 60.0f) / 30.0f - 1.0f;
  *pfSecond = std::floor(std::fmod(fSeconds, 60.0f)) / 30.0f - 1.0f;
}

uint32_t ReadingGroups(float fReading) {
  return (fReading > 20.0f ? 0x1u : 0u) | (fReading > 50.0f ? 0x2u : 0u) | (fReading > 80.0f ? 0x4u : 0u);
}

void ApplyReadingGroups(COrv7Actor* pActor, float fReading) {
  if (!pActor) return;
  const uint32_t u = ReadingGroups(fReading);
  for (int32_t i = 0; i < 3; ++i) pActor->SetMeshGroupState(221 + i, (u >> i) & 1u ? 1 : 0, -1);
}

}  // namespace PartAnim

}  // namespace ORV
