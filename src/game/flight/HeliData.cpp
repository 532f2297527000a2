/*
 * Fetches helicopter tuning records from aircraft packages and eases a leftover yaw offset into
 * the heading step by step. LoadPlayerHeliData passes its package item through ReadHeliDataRecord,
 * while FindBotHeliDataRecord hands out the package's own bytes unchecked. The easing keeps no
 * state here: offset, phase and start belong to the caller and must persist between calls.
 */
#include "game/flight/HeliData.h"

#include <cmath>
#include <cstring>

#include "file/dpl/DplPackage.h"
#include "game/camera/CameraViewMath.h"
#include "game/resource/GameResource.h"
#include "file/resource/ResourceDpl.h"
#include "game/mission/PlayMode.h"

namespace ORV {

namespace {

constexpr float kPi = 3.14159265f;

float WrapPi(float a) {
  if (!std::isfinite(a)) return 0.0f;
  a = std::fmod(a + kPi, 2.0f * kPi);
  // fmod keeps the sign of its dividend, so a negative remainder needs a full turn added.
  if (a < 0.0f) a += 2.0f * kPi;
  return a - kPi;
}

}  // namespace

float EaseYawOffset(float* pfOffset, float* pfPhase, float* pfStart, float fRate, float fCurve, float dt) {
  const float c = *pfOffset;
  if (c == 0.0f) return 0.0f;
  if (*pfPhase >= 1.0f) {
    *pfPhase = 0.0f;
    *pfStart = c;
  }
  const float fSpan = std::fabs(*pfStart) / fRate;
  // A zero rate makes the span infinite, and the phase then holds.
  if (fSpan > 0.0f && std::isfinite(fSpan)) *pfPhase += dt / fSpan;
  const float h = EaseInOut(fCurve, *pfPhase, 0.5f, 0.5f);
  // The curve's share less what has already turned: with start 1.0, offset 0.8 and h 0.5 this
  // gives 0.5 - 0.2 = 0.3, leaving an offset of 0.5.
  const float fAmount = h * *pfStart - WrapPi(*pfStart - c);
  *pfOffset -= fAmount;
  return fAmount;
}

bool ReadHeliDataRecord(const void* pData, size_t uSize, SOrv7HeliData* pOut) {
  if (!pData || !pOut || uSize < sizeof(SOrv7HeliData)) return false;
  // The floats are checked in a local copy, so a bad one never reaches pOut; memcpy also accepts
  // an unaligned source.
  float af[sizeof(SOrv7HeliData) / sizeof(float)];
  std::memcpy(af, pData, sizeof(af));
  for (float f : af)
    if (!std::isfinite(f)) return false;
  std::memcpy(pOut, af, sizeof(af));
  return true;
}

bool LoadPlayerHeliData(SOrv7HeliData* pOut) {
  COrv7ResourceDpl* pResource = FindPlayerAircraftDplA();
  if (!pResource) return false;
  const CDplPackage* pPackage = pResource->GetPackage();
  const uint32_t uItem = COrv7PlayMode::IsMissionRules() ? 7 : 8;
  if (uItem >= pPackage->GetItemCount()) return false;
  return ReadHeliDataRecord(pPackage->GetItemData(uItem), pPackage->GetItemSize(uItem), pOut);
}

bool FindBotHeliDataRecord(int32_t nMember, const void** ppData, size_t* pSize) {
  if (!ppData || !pSize) return false;
  *ppData = nullptr;
  *pSize = 0;
  COrv7ResourceDpl* pResource = nMember >= 0 ? FindMemberAircraftDplA(nMember) : FindPlayerAircraftDplA();
  if (!pResource) return false;
  const CDplPackage* pPackage = pResource->GetPackage();
  const uint32_t uItem = nMember >= 0 ? 1 : 7;
  if (!pPackage || uItem >= pPackage->GetItemCount()) return false;
  *ppData = pPackage->GetItemData(uItem);
  *pSize = pPackage->GetItemSize(uItem);
  return *ppData != nullptr;
}

}  // namespace ORV
