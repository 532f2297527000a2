/*
 * Turns a key list into a table with one record per whole second, holding how far the path there
 * departs from the mean of the samples around it. Build reads the source keys through SampleKeys,
 * subtracts the local mean, then scales the records near both ends toward zero. Evaluate runs the
 * same SampleKeys over the finished table, so playback interpolates between the records just as
 * the source was interpolated. The table is owned here: Release frees it, and Build calls Release
 * first.
 */
#include "game/flight/path/OffsetFlightPath.h"

#include <cmath>
#include <cstring>

#include "core/ProgramHeap.h"

namespace {
constexpr float kPi = 3.14159265358979f;
// Records one table may hold; the time of a hostile last key allocates no more.
constexpr int32_t kMaxRecords = 1 << 16;

// Corrects by one turn at most, which is enough for the difference of two angles that each lie
// within -pi to pi. For example 3.0 - (-3.0) = 6.0 becomes about -0.283.
float Wrap(float a) {
  if (a > kPi) return a - 2.0f * kPi;
  if (a < -kPi) return a + 2.0f * kPi;
  return a;
}
}  // namespace

void COrv7OffsetFlightPath::Release() {
  if (m_pRecords) GetProgramHeap().Free(m_pRecords);
  m_pRecords = nullptr;
  m_nRecords = 0;
}

// The w of pOut is read and kept, so the caller must have set it beforehand.
void COrv7OffsetFlightPath::AngleDifference(const zylib::Vector4& a, const zylib::Vector4& b, zylib::Vector4* pOut) {
  *pOut = {Wrap(a.x - b.x), Wrap(a.y - b.y), Wrap(a.z - b.z), pOut->w};
}

bool COrv7OffsetFlightPath::SampleKeys(int32_t nKeys, const SFlightPathKey* pKeys, float t, zylib::Vector4* pPosition,
                                       zylib::Vector4* pRotation, zylib::Vector4* pVelocity) {
  // The outputs are cleared before the checks, so a failed sample leaves zeros and not stale
  // values.
  const zylib::Vector4 zero = {0.0f, 0.0f, 0.0f, 0.0f};
  *pPosition = *pRotation = *pVelocity = zero;
  // Written as a negated comparison so that a NaN time is refused too. The last key's time is
  // taken as the end of the path, so the keys must be in time order.
  if (nKeys <= 0 || !pKeys || !(t >= 0.0f) || t > pKeys[nKeys - 1].fTime) return false;
  for (int32_t i = 0; i < nKeys - 1; ++i) {
    const SFlightPathKey& a = pKeys[i];
    const SFlightPathKey& b = pKeys[i + 1];
    // Both ends are inclusive, so a time exactly on a shared key is taken from the earlier pair. A
    // single key forms no pair and is never sampled.
    if (a.fTime <= t && t <= b.fTime) {
      InterpolateFlightPathKeys(a, b, a.fTime, b.fTime, t, pPosition, pRotation);
      *pVelocity = LerpInRange(a.vVelocity, b.vVelocity, a.fTime, b.fTime, t);
      return true;
    }
  }
  return false;
}

void COrv7OffsetFlightPath::Build(int32_t nKeys, const SFlightPathKey* pKeys) {
  Release();
  if (nKeys <= 0 || !pKeys) return;
  const float fEnd = pKeys[nKeys - 1].fTime;
  // The range is checked before the cast because converting a float that int32_t cannot hold is
  // undefined; NaN is refused by the first test.
  if (!(fEnd >= 0.0f) || fEnd >= static_cast<float>(kMaxRecords)) return;
  // An end time of 9.5 gives 10 records, for seconds 0 to 9.
  const int32_t c = static_cast<int32_t>(fEnd) + 1;
  m_pRecords = static_cast<SFlightPathKey*>(GetProgramHeap().AllocAligned(sizeof(SFlightPathKey) * c, 64));
  if (!m_pRecords) return;
  m_nRecords = c;
  for (int32_t i = 0; i < c; ++i) {
    SFlightPathKey& r = m_pRecords[i];
    std::memset(static_cast<void*>(&r), 0, sizeof(r));
    zylib::Vector4 sp, sr, sv;
    SampleKeys(nKeys, pKeys, static_cast<float>(i), &sp, &sr, &sv);
    zylib::Vector4 ps = {0, 0, 0, 0}, rs = {0, 0, 0, 0}, vs = {0, 0, 0, 0};
    int32_t m = 0;
    // The window covers seconds i-2 to i+1, and samples outside the path are left out of the mean.
    // At i = 0 the two negative times fail, so m is at most 2.
    for (int32_t j = -2; j <= 1; ++j) {
      zylib::Vector4 p, q, v;
      if (!SampleKeys(nKeys, pKeys, static_cast<float>(i + j), &p, &q, &v)) continue;
      zylib::Vector4 d = {0, 0, 0, 0};
      // Rotation is differenced per sample and wrapped before summing, because a plain mean of
      // angles breaks across the pi seam. The mean of d is therefore already the deviation, while
      // position and velocity subtract their mean below.
      AngleDifference(sr, q, &d);
      ps = {ps.x + p.x, ps.y + p.y, ps.z + p.z, 0.0f};
      rs = {rs.x + d.x, rs.y + d.y, rs.z + d.z, 0.0f};
      vs = {vs.x + v.x, vs.y + v.y, vs.z + v.z, 0.0f};
      ++m;
    }
    if (m > 0) {
      const float k = 1.0f / static_cast<float>(m);
      r.vPosition = {sp.x - ps.x * k, sp.y - ps.y * k, sp.z - ps.z * k, 1.0f};
      r.vRotation = {rs.x * k, rs.y * k, rs.z * k, 0.0f};
      r.vVelocity = {sv.x - vs.x * k, sv.y - vs.y * k, sv.z - vs.z * k, 0.0f};
      r.fTime = static_cast<float>(i);
    }
    // With 10 records the factors are 0, 1/3 and 2/3 at the start and 1/3 and 0 at records 8 and
    // 9. The w components are not scaled.
    float f = 1.0f;
    if (i < 3)
      f = static_cast<float>(i) * 0.33333334f;
    else if (i > c - 3)
      f = static_cast<float>(c - i - 1) * 0.33333334f;
    if (f != 1.0f) {
      r.vPosition = {r.vPosition.x * f, r.vPosition.y * f, r.vPosition.z * f, r.vPosition.w};
      r.vRotation = {r.vRotation.x * f, r.vRotation.y * f, r.vRotation.z * f, r.vRotation.w};
      r.vVelocity = {r.vVelocity.x * f, r.vVelocity.y * f, r.vVelocity.z * f, r.vVelocity.w};
    }
  }
}

bool COrv7OffsetFlightPath::Evaluate(float t, zylib::Vector4* pPosition, zylib::Vector4* pRotation) const {
  zylib::Vector4 v;
  return SampleKeys(m_nRecords, m_pRecords, t, pPosition, pRotation, &v);
}
