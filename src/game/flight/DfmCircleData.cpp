/*
 * Decodes a peer's circle sample from its wire bytes and checks it. ReadDfmCircleData builds the
 * sample in a local, passes it to CheckDfmCircleData and copies it out only on success, so a
 * refused sample leaves the caller's data as it was. Nothing is kept between calls.
 */
#include "game/flight/DfmCircleData.h"

#include <cmath>
#include <cstring>

namespace ORV {

namespace {

uint32_t GetU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

float GetF32(const uint8_t* p) {
  const uint32_t v = GetU32(p);
  float f = 0.0f;
  std::memcpy(&f, &v, sizeof(f));
  return f;
}

float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

}  // namespace

bool CheckDfmCircleData(SDfmCircleData* p) {
  if (!p) return false;
  const float af[6] = {p->fAngle, p->fAngleAssist, p->fDistance, p->fRadius, p->fProgress, p->fChaseDelay};
  for (float f : af) {
    // This must come before the clamps: every ordered comparison with NaN is false, so Clamp would
    // pass a NaN through unchanged.
    if (!std::isfinite(f)) return false;
  }
  if (p->nKind != SDfmCircleData::kKindNone && (p->nKind < 6 || p->nKind > 10)) return false;
  p->auPad[0] = p->auPad[1] = p->auPad[2] = 0;
  p->fRadius = Clamp(p->fRadius, 0.0f, SDfmCircleData::kMaxRadius);
  p->fChaseDelay = Clamp(p->fChaseDelay, 0.0f, SDfmCircleData::kMaxChaseDelay);
  return true;
}

bool ReadDfmCircleData(const uint8_t* pBytes, size_t nSize, SDfmCircleData* pOut) {
  // Bytes past the first 36 are ignored.
  if (!pBytes || !pOut || nSize < SDfmCircleData::kWireSize) return false;
  SDfmCircleData d;
  const uint32_t uHandle = GetU32(pBytes);
  std::memcpy(&d.hSender, &uHandle, sizeof(d.hSender));
  d.nKind = pBytes[4];
  d.fAngle = GetF32(pBytes + 8);
  d.fAngleAssist = GetF32(pBytes + 12);
  d.fDistance = GetF32(pBytes + 16);
  d.fRadius = GetF32(pBytes + 20);
  d.fProgress = GetF32(pBytes + 24);
  d.fChaseDelay = GetF32(pBytes + 28);
  d.nFlag = static_cast<int32_t>(GetU32(pBytes + 32));
  if (!CheckDfmCircleData(&d)) return false;
  *pOut = d;
  return true;
}

}  // namespace ORV
