/*
 * Decodes two sensor effect records from raw bytes and computes the weights of a Gaussian blur.
 * Both parsers walk the buffer through ReadU32, which checks bounds and moves a shared offset, so
 * fields must be read in their stored order.
 */
#include "game/camera/CameraSensorRecord.h"

#include <cmath>
#include <cstring>

namespace {

bool ReadU32(const uint8_t* p, size_t uSize, size_t* pOffset, uint32_t* pOut) {
  // The size is tested first because uSize - 4 would wrap below 4. With 6 bytes and offset 4, 4 >
  // 2 refuses the read.
  if (uSize < 4 || *pOffset > uSize - 4) return false;
  *pOut = uint32_t(p[*pOffset]) | uint32_t(p[*pOffset + 1]) << 8 | uint32_t(p[*pOffset + 2]) << 16 |
          uint32_t(p[*pOffset + 3]) << 24;
  *pOffset += 4;
  return true;
}

bool ReadFloat(const uint8_t* p, size_t uSize, size_t* pOffset, float* pOut) {
  uint32_t u = 0;
  if (!ReadU32(p, uSize, pOffset, &u)) return false;
  float f = 0.0f;
  std::memcpy(&f, &u, sizeof(f));
  if (!std::isfinite(f)) return false;
  *pOut = f;
  return true;
}

}  // namespace

bool ParseSensorModeRecord(const void* pData, size_t uSize, uint32_t* pMode) {
  if (!pData || !pMode) return false;
  size_t uOffset = 0;
  return ReadU32(static_cast<const uint8_t*>(pData), uSize, &uOffset, pMode);
}

bool ParseSensorBlurRecord(const void* pData, size_t uSize, SensorBlurRecord* pOut) {
  if (!pData || !pOut) return false;
  const uint8_t* p = static_cast<const uint8_t*>(pData);
  size_t uOffset = 0;
  // Filled locally and copied out at the end, so a refused record leaves pOut unchanged.
  SensorBlurRecord r;
  if (!ReadFloat(p, uSize, &uOffset, &r.blurNear) || !ReadFloat(p, uSize, &uOffset, &r.blurFar) ||
      !ReadFloat(p, uSize, &uOffset, &r.sigma) || !ReadFloat(p, uSize, &uOffset, &r.gain) ||
      !ReadFloat(p, uSize, &uOffset, &r.noise))
    return false;
  for (SensorNoiseCurve& curve : r.curves) {
    // The count must be checked before the loop, which writes into a fixed array of 16 keys.
    if (!ReadU32(p, uSize, &uOffset, &curve.keyCount) || curve.keyCount > SensorNoiseCurve::kMaxKeys) return false;
    for (uint32_t i = 0; i < curve.keyCount; ++i)
      if (!ReadFloat(p, uSize, &uOffset, &curve.keys[i][0]) || !ReadFloat(p, uSize, &uOffset, &curve.keys[i][1]))
        return false;
  }
  *pOut = r;
  return true;
}

void BuildSensorKernel(float fSigma, float fGain, float afTaps[8]) {
  for (int32_t i = 0; i < 8; ++i) afTaps[i] = 0.0f;
  // The negated comparison also catches NaN.
  if (!(fSigma > 0.0f) || !std::isfinite(fSigma)) {
    afTaps[0] = fGain;
    return;
  }
  const double s2 = 2.0 * double(fSigma) * double(fSigma);
  const double norm = std::sqrt(s2 * 3.14159265358979323846);
  if (!(norm > 0.0)) {
    afTaps[0] = fGain;
    return;
  }
  // With sigma 1 and gain 1, tap 0 is about 0.399 and tap 1 about 0.242.
  for (int32_t i = 0; i < 8; ++i) afTaps[i] = float(double(fGain) * std::exp(-double(i * i) / s2) / norm);
}
