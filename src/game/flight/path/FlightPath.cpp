/*
 * Loads groups of keyed paths from a stream and answers where a path is at a given time. Load
 * fills each path from the descriptor stream and points it at keys in a separate block, which must
 * outlive the path unless the keys had to be copied. Unit anchors are looked up afterwards by
 * ResolveAnchors; from then on Evaluate moves keys into the anchor's frame before blending,
 * turning about the centre that ComputeCentre stored. EvaluateDirection, the position searches and
 * the guide tube work on the stored keys, without the anchor.
 */
#include "game/flight/path/FlightPath.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/NameHash.h"
#include "core/math/MemoryStream.h"
#include "core/math/Random.h"
#include "core/math/Rotation.h"
#include "game/camera/CameraKeyframe.h"
#include "game/object/core/ObjBase.h"
#include "game/unit/UnitManager.h"
#include "physics/collision/CollisionWorld.h"

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kTiny = 1.0f / 65536.0f;
// Guide-tube samples one path may hold; a slow, long path of hostile data allocates no more.
constexpr int32_t kMaxTubeRings = 8192;
// The smallest path record in the descriptor stream (all names empty).
constexpr uint32_t kMinPathRecordBytes = 96;

float Length3(const zylib::Vector4& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// Compares each component with the threshold, not the length. BuildTube relies on it before
// dividing by the length of a step.
bool IsTiny3(const zylib::Vector4& v) {
  return std::fabs(v.x) < kTiny && std::fabs(v.y) < kTiny && std::fabs(v.z) < kTiny;
}

zylib::Vector4 Sub3(const zylib::Vector4& a, const zylib::Vector4& b, float w = 0.0f) {
  return {a.x - b.x, a.y - b.y, a.z - b.z, w};
}

// One turn is enough while both added angles lie within -pi to pi. A key heading of 3.0 plus an
// anchor heading of 1.0 gives 4.0, which comes back as about -2.283.
float WrapOnce(float a) {
  if (a > kPi) return a - 2.0f * kPi;
  if (a < -kPi) return a + 2.0f * kPi;
  return a;
}

bool IsFinite3(const zylib::Vector4& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool IsFiniteKey(const SFlightPathKey& k) {
  return IsFinite3(k.vPosition) && IsFinite3(k.vRotation) && IsFinite3(k.vVelocity) && std::isfinite(k.fTime) &&
         std::isfinite(k.fScalar);
}

// Reads a name of nLength bytes into the 32-byte field (cut to 31 bytes and a NUL).
bool ReadName(ORV::MemoryStream& s, char* pField, int32_t* pnLength) {
  const int32_t nLength = s.ReadS32();
  // Both tests come before the buffer is touched, because a length beyond the remaining bytes
  // would let StoreName copy from past the end of the stream.
  if (nLength < 0 || static_cast<uint32_t>(nLength) > s.Remaining()) return false;
  const uint8_t* p = s.GetBuffer() + s.GetPosition();
  COrv7FlightPathBase::StoreName(pField, pnLength, reinterpret_cast<const char*>(p), nLength);
  // Skips the full stored length, not the cut one: a 40-byte name fills 31 bytes of the field but
  // moves the stream by 40, so the next value is read from its own place.
  s.SetPosition(s.GetPosition() + static_cast<uint32_t>(nLength));
  return true;
}

}  // namespace

void ClearFlightPathKey(SFlightPathKey* pOut) {
  std::memset(static_cast<void*>(pOut), 0, sizeof(*pOut));
  pOut->vPosition.w = 1.0f;
}

zylib::Vector4 LerpInRange(const zylib::Vector4& a, const zylib::Vector4& b, float t0, float t1, float t) {
  const float d = t1 - t0;
  // Written as a negated test so that a NaN range also returns a. Above it, u is not clamped: with
  // t0 = 2 and t1 = 4, t = 5 gives u = 1.5 and runs past b.
  if (!(d > 0.0f)) return a;
  const float u = (t - t0) / d;
  return {a.x + (b.x - a.x) * u, a.y + (b.y - a.y) * u, a.z + (b.z - a.z) * u, a.w + (b.w - a.w) * u};
}

void InterpolateFlightPathKeys(const SFlightPathKey& a, const SFlightPathKey& b, float t0, float t1, float t,
                               zylib::Vector4* pPosition, zylib::Vector4* pRotation) {
  // The keys are repacked as camera keyframes so that both share one curve routine. The times come
  // from t0 and t1; the keys' own fTime is not looked at.
  const ORV::SCameraKeyframe ka{a.vPosition, a.vRotation, a.vVelocity, t0};
  const ORV::SCameraKeyframe kb{b.vPosition, b.vRotation, b.vVelocity, t1};
  ORV::InterpolateKeyframe(ka, kb, t, pPosition, pRotation);
  pPosition->w = 0.0f;
}

COrv7FlightPathBase::COrv7FlightPathBase() {
  std::memset(m_szGroupName, 0, sizeof(m_szGroupName));
  std::memset(m_szName, 0, sizeof(m_szName));
  std::memset(m_szLinkGroupName, 0, sizeof(m_szLinkGroupName));
  std::memset(m_szLinkPathName, 0, sizeof(m_szLinkPathName));
  m_nGroupNameLength = m_nGroupId = m_nNameLength = m_nPathId = m_nKind = 0;
  m_uFlags = 0;
  m_fTubeWidth = m_fSize2 = m_fSize3 = 0.0f;
  m_nDfmBlendLevel = m_nGroundClearance = 0;
  m_uPhaseMask = 0;
  m_nFurther = -1;
  // -1 stands for no unit. 0 would not do, because ResolveAnchor looks up every number from 0
  // upwards.
  m_nAnchorUnit = -1;
  m_nKeyCount = 0;
  m_pAnchorUnit = nullptr;
  m_pAnchorObject = nullptr;
  m_nLinkGroupNameLength = m_nLinkGroupId = m_nLinkPathNameLength = m_nLinkPathId = 0;
  m_vCentre = {0.0f, 0.0f, 0.0f, 1.0f};
}

void COrv7FlightPathBase::StoreName(char* pField, int32_t* pnLength, const char* psz, int32_t nLength) {
  int32_t n = std::clamp(nLength, 0, kNameBytes - 1);
  if (!psz) n = 0;
  if (n > 0) std::memcpy(pField, psz, static_cast<size_t>(n));
  // Clears the whole tail, which supplies the NUL and leaves no bytes of a longer, earlier name
  // behind.
  std::memset(pField + n, 0, static_cast<size_t>(kNameBytes - n));
  *pnLength = n;
}

void COrv7FlightPathBase::GetAnchor(zylib::Vector4* pPosition, float* pfHeading) const {
  const zylib::CZyLocator* pLocator = nullptr;
  if (m_pAnchorObject)
    pLocator = &m_pAnchorObject->m_current;
  else if (m_pAnchorUnit)
    pLocator = &m_pAnchorUnit->m_current;
  if (!pLocator) {
    *pPosition = {0.0f, 0.0f, 0.0f, 0.0f};
    *pfHeading = 0.0f;
    return;
  }
  *pPosition = pLocator->GetPosition();
  // The heading is measured from +z towards +x: a row of (0, 0, 1) gives 0 and (1, 0, 0) gives pi
  // / 2. A row that points almost straight up or down has no usable heading and counts as 0.
  const zylib::Vector4& f = pLocator->GetMatrix().row[2];
  *pfHeading = (std::fabs(f.x) < kTiny && std::fabs(f.z) < kTiny) ? 0.0f : std::atan2(f.x, f.z);
}

// Moves the key so that the path's centre lands on the anchor, turned by the anchor's heading. The
// order matters: the centre is subtracted first, so the turn happens about it, and the anchor
// position is added last. At a heading of pi / 2 an offset of (0, 0, 1) becomes (1, 0, 0), in line
// with GetAnchor. Heights keep their stored value, and the velocity is turned but not shifted,
// since it is a direction.
void COrv7FlightPathBase::TransformKey(const SFlightPathKey& key, SFlightPathKey* pOut) const {
  std::memcpy(static_cast<void*>(pOut), &key, sizeof(key));
  if (!IsAnchored()) return;
  zylib::Vector4 a;
  float h = 0.0f;
  GetAnchor(&a, &h);
  zylib::Vector4 c;
  GetCentre(&c);
  const float cs = std::cos(h), sn = std::sin(h);
  zylib::Vector4& p = pOut->vPosition;
  p.x -= c.x;
  p.z -= c.z;
  const auto turn = [&](zylib::Vector4& v) {
    const float x = v.x * cs + v.z * sn, z = -v.x * sn + v.z * cs;
    v.x = x;
    v.z = z;
  };
  turn(p);
  turn(pOut->vVelocity);
  pOut->vRotation.y = WrapOnce(pOut->vRotation.y + h);
  p.x += a.x;
  p.z += a.z;
}

void COrv7FlightPathBase::GetCarrierVelocity(zylib::Vector4* pOut) const {
  if (m_pAnchorObject) {
    *pOut = m_pAnchorObject->m_vVelocity;
    return;
  }
  // A unit carries the path only under a kind-2 order; the order's speed is not read here yet.
  *pOut = {0.0f, 0.0f, 0.0f, 0.0f};
}

// Blends the two stored keys around the time in a straight line, with no anchor applied.
// SearchKeyIndex gives the key count past the end and 0 before the first key, so both cases are
// turned away below. The last key's exact time fails too, because no key follows it.
bool COrv7FlightPathBase::SampleLinear(SFlightPathKey* pOut, const float& fTime) const {
  const int32_t n = GetKeyCount();
  const int32_t k = FindKeyIndex(fTime, 0);
  if (k < 0 || k >= n - 1) return false;
  const SFlightPathKey* pA = GetKey(k);
  const SFlightPathKey* pB = GetKey(k + 1);
  if (!pA || !pB || pA == pB || fTime < pA->fTime) return false;
  const float d = pB->fTime - pA->fTime;
  const float u = d > 0.0f ? (fTime - pA->fTime) / d : 0.0f;
  const auto mix = [u](const zylib::Vector4& a, const zylib::Vector4& b, float w) {
    return zylib::Vector4{a.x + (b.x - a.x) * u, a.y + (b.y - a.y) * u, a.z + (b.z - a.z) * u, w};
  };
  // The result is built in a local because fTime is a reference and may refer to pOut's own field.
  // Starting from a copy of pA also carries over the spare bytes.
  SFlightPathKey out;
  std::memcpy(static_cast<void*>(&out), pA, sizeof(out));
  out.vPosition = mix(pA->vPosition, pB->vPosition, 1.0f);
  out.vRotation = mix(pA->vRotation, pB->vRotation, pA->vRotation.w);
  out.vVelocity = mix(pA->vVelocity, pB->vVelocity, 0.0f);
  out.fTime = pA->fTime + (pB->fTime - pA->fTime) * u;
  out.fScalar = pA->fScalar + (pB->fScalar - pA->fScalar) * u;
  std::memcpy(static_cast<void*>(pOut), &out, sizeof(out));
  return true;
}

namespace {
// True when the point lies within 90 degrees of the key's direction of travel. A key with no
// velocity, or a point exactly on the key, has no angle to test and counts as not ahead.
bool IsAhead(const zylib::Vector4& p, const SFlightPathKey& key) {
  const zylib::Vector4 r = Sub3(p, key.vPosition);
  const float lv = Length3(key.vVelocity), lr = Length3(r);
  if (lv == 0.0f || lr == 0.0f) return false;
  return key.vVelocity.Dot3(r) / (lv * lr) >= 0.0f;
}
}  // namespace

// Picks the nearest key that the position is ahead of; on equal distances the earlier key stays.
// The result is 0 both for key 0 and when no key qualifies, so callers must still check the
// segment, as TimeAtPosition does through ProjectOntoSegment.
int32_t COrv7FlightPathBase::FindKeyBehind(const zylib::Vector4& position) const {
  int32_t nBest = -1;
  float fBest = 0.0f;
  for (int32_t i = 0; i < GetKeyCount(); ++i) {
    const SFlightPathKey* pKey = GetKey(i);
    if (!pKey || !IsAhead(position, *pKey)) continue;
    const float d = Length3(Sub3(position, pKey->vPosition));
    if (nBest < 0 || d < fBest) {
      nBest = i;
      fBest = d;
    }
  }
  return nBest < 0 ? 0 : nBest;
}

// Gives the distance along the segment, in units, of the point's foot on it. For a segment from
// (0, 0, 0) to (10, 0, 0) and a position of (4, 3, 0), dot is 40 and ld is 10, so the result is 4.
// Feet at or before the first key fail, but a foot beyond the second key still succeeds.
bool COrv7FlightPathBase::ProjectOntoSegment(float* pfDistance, const zylib::Vector4& position,
                                             int32_t nIndex) const {
  if (nIndex < 0 || nIndex > GetKeyCount() - 2) return false;
  const SFlightPathKey* pA = GetKey(nIndex);
  const SFlightPathKey* pB = GetKey(nIndex + 1);
  if (!pA || !pB) return false;
  const zylib::Vector4 d = Sub3(pB->vPosition, pA->vPosition);
  const zylib::Vector4 r = Sub3(position, pA->vPosition);
  const float ld = Length3(d);
  if (ld == 0.0f || Length3(r) == 0.0f) return false;
  const float dot = d.Dot3(r);
  if (dot <= 0.0f) return false;
  *pfDistance = dot / ld;
  return true;
}

// Treats the segment as a straight line of even speed. A foot 4 units along a 10-unit segment
// gives u = 0.4, so key times of 2 and 6 yield 3.6.
bool COrv7FlightPathBase::TimeAtPosition(float* pfTime, const zylib::Vector4& position) const {
  const int32_t i = FindKeyBehind(position);
  float s = 0.0f;
  if (!ProjectOntoSegment(&s, position, i)) return false;
  const SFlightPathKey* pA = GetKey(i);
  const SFlightPathKey* pB = GetKey(i + 1);
  const float u = s / Length3(Sub3(pB->vPosition, pA->vPosition));
  // Turns away feet beyond the second key, which ProjectOntoSegment lets through, and a NaN ratio.
  if (!(u >= 0.0f && u <= 1.0f)) return false;
  *pfTime = (1.0f - u) * pA->fTime + u * pB->fTime;
  return true;
}

// Keyed path.

COrv7FlightPath::~COrv7FlightPath() { delete[] m_pTubeRings; }

void COrv7FlightPath::ResolveAnchor() {
  // Load clears the pointer, so this must run after each load before a unit anchor takes effect. A
  // negative number leaves the pointer as it was.
  if (m_nAnchorUnit >= 0) m_pAnchorUnit = ORV::COrv7UnitManager::GetInstance().GetUnit(m_nAnchorUnit);
}

const SFlightPathKey* COrv7FlightPath::GetKey(int32_t nIndex) const {
  if (!m_pKeys || m_nKeyCount <= 0 || nIndex < 0 || nIndex >= m_nKeyCount) return nullptr;
  return m_pKeys + nIndex;
}

SFlightPathKey* COrv7FlightPath::GetKeyAnchored(SFlightPathKey* pOut, int32_t nIndex) const {
  ClearFlightPathKey(pOut);
  CopyKeyAnchored(nIndex, pOut);
  return pOut;
}

bool COrv7FlightPath::CopyKeyAnchored(int32_t nIndex, SFlightPathKey* pOut) const {
  const SFlightPathKey* pKey = GetKey(nIndex);
  // An index outside the keys yields an all-zero key and false, so the output is defined either
  // way.
  if (!pKey) {
    std::memset(static_cast<void*>(pOut), 0, sizeof(*pOut));
    return false;
  }
  TransformKey(*pKey, pOut);
  return true;
}

float COrv7FlightPath::GetKeyTime(int32_t nIndex) const {
  const SFlightPathKey* pKey = GetKey(nIndex);
  return pKey ? pKey->fTime : 0.0f;
}

int32_t COrv7FlightPath::FindKeyIndex(float fTime, int32_t nHint) const { return SearchKeyIndex(fTime, nHint); }

int32_t COrv7FlightPathBase::SearchKeyIndex(float fTime, int32_t nHint) const {
  const int32_t n = GetKeyCount();
  if (nHint >= n || n <= 0) return n;
  if (GetKeyTime(n - 1) < fTime) return n;
  // The walk below only goes forward, so a hint that lies after the time has to start again from
  // the first key.
  if (nHint < 0 || fTime < GetKeyTime(nHint)) nHint = 0;
  if (nHint >= n - 1) return nHint;
  while (nHint < n - 1 && !(GetKeyTime(nHint + 1) > fTime)) ++nHint;
  return nHint;
}

bool COrv7FlightPath::Evaluate(float fTime, int32_t nHint, zylib::Vector4* pPosition, zylib::Vector4* pRotation,
                               bool bFade, float fFadeTime) const {
  const int32_t n = GetKeyCount();
  const auto fail = [&] {
    *pPosition = {0.0f, 0.0f, 0.0f, 0.0f};
    *pRotation = {0.0f, 0.0f, 0.0f, 0.0f};
    return false;
  };
  // The negated test turns away NaN along with negative times. Failure zeroes both outputs.
  if (!(fTime >= 0.0f) || n <= 0 || !m_pKeys || fTime > GetKeyTime(n - 1)) return fail();
  // The hint names the first key of a segment, so the last key is not accepted. The walk below
  // does not step back, so the hint must not lie beyond the segment that holds the time.
  if (nHint < 0 || nHint >= n - 1) return fail();
  int32_t k = nHint;
  while (k < n - 2 && !(GetKeyTime(k) <= fTime && fTime <= GetKeyTime(k + 1))) ++k;
  // The keys are anchored before the blend, not the result after it, because their velocities
  // shape the curve and have to be turned as well.
  SFlightPathKey a, b;
  CopyKeyAnchored(k, &a);
  CopyKeyAnchored(k + 1, &b);
  InterpolateFlightPathKeys(a, b, a.fTime, b.fTime, fTime, pPosition, pRotation);
  const float fEnd = GetKeyTime(n - 1);
  if (bFade && fFadeTime > 0.0f && fTime > fEnd - fFadeTime) {
    // A smooth weight over the last fFadeTime seconds. With a fade of 2 s it is 1 at 2 s before
    // the end, 0.5 at 1 s and 0 at the end, which draws the position and rotation towards zero.
    const float f = (std::sin(((fEnd - fTime) / fFadeTime - 0.5f) * kPi) + 1.0f) * 0.5f;
    *pPosition = {pPosition->x * f, pPosition->y * f, pPosition->z * f, 1.0f};
    zylib::EulerAngles e;
    zylib::InterpolateEuler(&e, {0.0f, 0.0f, 0.0f}, {pRotation->x, pRotation->y, pRotation->z}, f);
    *pRotation = {e.pitch, e.yaw, e.roll, pRotation->w};
  }
  return true;
}

bool COrv7FlightPath::EvaluateDirection(float fTime, int32_t nHint, zylib::Vector4* pOut) const {
  const int32_t n = GetKeyCount();
  *pOut = {1.0f, 0.0f, 0.0f, 0.0f};
  if (!(fTime >= 0.0f) || n <= 1 || !m_pKeys || fTime > GetKeyTime(n - 1)) return false;
  if (nHint < 0) nHint = 0;
  int32_t k = -1;
  // Takes the first matching segment, so a time shared by two segments belongs to the earlier one
  // unless the hint starts later.
  for (int32_t i = nHint; i <= n - 2; ++i)
    if (GetKeyTime(i) <= fTime && fTime <= GetKeyTime(i + 1)) {
      k = i;
      break;
    }
  if (k < 0) return false;
  const SFlightPathKey& a = m_pKeys[k];
  const SFlightPathKey& b = m_pKeys[k + 1];
  const float dt = b.fTime - a.fTime;
  // On the segment's first key, or in a segment of no duration, the key's own velocity gives the
  // direction, scaled to unit length; a resting key gives zero.
  if (fTime == a.fTime || !(dt > 0.0f)) {
    const float l = Length3(a.vVelocity);
    if (l > 0.0f) *pOut = {a.vVelocity.x / l, a.vVelocity.y / l, a.vVelocity.z / l, 0.0f};
    else *pOut = {0.0f, 0.0f, 0.0f, 0.0f};
    return true;
  }
  // This is the derivative of the Bezier by u, with inner control points a third of the interval
  // along each velocity. It is not scaled to unit length: close to a key with speed 100 in a 2 s
  // segment, its length is about 200.
  const float u = (fTime - a.fTime) / dt, v = 1.0f - u, kk = dt / 3.0f;
  const auto d = [&](float p0, float v0, float p3, float v3) {
    const float p1 = p0 + v0 * kk, p2 = p3 - v3 * kk;
    return 3.0f * (v * v * (p1 - p0) + 2.0f * v * u * (p2 - p1) + u * u * (p3 - p2));
  };
  *pOut = {d(a.vPosition.x, a.vVelocity.x, b.vPosition.x, b.vVelocity.x),
           d(a.vPosition.y, a.vVelocity.y, b.vPosition.y, b.vVelocity.y),
           d(a.vPosition.z, a.vVelocity.z, b.vPosition.z, b.vVelocity.z), 0.0f};
  return true;
}

// Must run again whenever the keys change, since SetKeys and SetKeyCount do not call it.
// TransformKey uses the result as its pivot. Without keys the centre is (0, 0, 0, 1).
void COrv7FlightPath::ComputeCentre() {
  zylib::Vector4 c = {0.0f, 0.0f, 0.0f, 1.0f};
  if (m_pKeys && m_nKeyCount > 0) {
    for (int32_t i = 0; i < m_nKeyCount; ++i) {
      c.x += m_pKeys[i].vPosition.x;
      c.y += m_pKeys[i].vPosition.y;
      c.z += m_pKeys[i].vPosition.z;
    }
    const float inv = 1.0f / static_cast<float>(m_nKeyCount);
    c = {c.x * inv, c.y * inv, c.z * inv, 1.0f};
  }
  m_vCentre = c;
}

namespace {
// Walks the path at the tube's spacing; calls visit (time, segment) per sample.
template <typename F>
int32_t WalkTube(const COrv7FlightPath& path, float fSpacing, F&& visit) {
  const int32_t n = path.GetKeyCount();
  if (n < 2 || !path.m_pKeys || !(fSpacing > 0.0f)) return 0;
  const SFlightPathKey* k = path.m_pKeys;
  float t = 0.0f;
  float fSpeed = Length3(k[0].vVelocity);
  int32_t seg = 0, count = 0;
  while (count < kMaxTubeRings) {
    while (seg < n - 1 && !(k[seg].fTime <= t && t <= k[seg + 1].fTime)) ++seg;
    // No segment holds the time, so the walk has left the path. It starts at time 0, so a path
    // whose first key is later yields no samples.
    if (seg >= n - 1) break;
    visit(t, seg, count);
    ++count;
    const float fNext = Length3(LerpInRange(k[seg].vVelocity, k[seg + 1].vVelocity, k[seg].fTime,
                                            k[seg + 1].fTime, t));
    // A path that has come to rest would need an endless time step, so the walk stops after the
    // sample just visited.
    if (!(fSpeed >= kTiny)) break;
    // The step is the time needed to cover the spacing: 50 units at speed 100 take 0.5 s. Past the
    // first step, the speed is the one measured at the sample before this one.
    const float tn = t + fSpacing / fSpeed;
    // A step too small to change the float time would repeat the same sample until the ring limit.
    if (!(tn > t)) break;
    t = tn;
    fSpeed = fNext;
  }
  return count;
}
}  // namespace

int32_t COrv7FlightPath::CountTubeSamples(float fSpacing) const {
  return WalkTube(*this, fSpacing, [](float, int32_t, int32_t) {});
}

void COrv7FlightPath::BuildTube(float fSpacing, float fInset) {
  delete[] m_pTubeRings;
  m_pTubeRings = nullptr;
  // The first walk only counts, to size the array; the second fills it. Both must use the same
  // spacing and keys for their sample numbers to agree.
  m_nTubeRings = CountTubeSamples(fSpacing);
  if (m_nTubeRings <= 0) {
    m_nTubeRings = 0;
    return;
  }
  m_pTubeRings = new SFlightPathTubeRing[static_cast<size_t>(m_nTubeRings)];
  const zylib::Vector4 one = {0.0f, 0.0f, 0.0f, 1.0f};
  for (int32_t i = 0; i < m_nTubeRings; ++i) m_pTubeRings[i] = {one, one, one};
  // The inset is taken from each side: a width of 300 with an inset of 50 puts the edges 100 units
  // from the centre.
  const float fHalf = m_fTubeWidth * 0.5f - fInset;
  const bool bGround = (m_uFlags & 0x8u) == 0;
  WalkTube(*this, fSpacing, [&](float t, int32_t seg, int32_t i) {
    if (i >= m_nTubeRings) return;
    const SFlightPathKey& a = m_pKeys[seg];
    const SFlightPathKey& b = m_pKeys[seg + 1];
    zylib::Vector4 p, p2, r;
    InterpolateFlightPathKeys(a, b, a.fTime, b.fTime, t, &p, &r);
    // A second point 0.01 s further on gives the direction of travel. Its rotation overwrites r,
    // which is not used here.
    InterpolateFlightPathKeys(a, b, a.fTime, b.fTime, t + 0.01f, &p2, &r);
    zylib::Vector4 side = {0.0f, 0.0f, 0.0f, 0.0f};
    zylib::Vector4 d = Sub3(p2, p);
    if (!IsTiny3(d)) {
      const float l = Length3(d);
      d = {d.x / l, d.y / l, d.z / l, 0.0f};
      // A horizontal vector at right angles to the travel. Because d is scaled in three
      // dimensions, it shortens on a climb: with d = (0.6, 0.8, 0) its length is 0.6. When the two
      // points coincide it stays zero and both edges fall on the centre.
      side = {-d.z, 0.0f, d.x, 0.0f};
    }
    SFlightPathTubeRing& ring = m_pTubeRings[i];
    ring.vEdgeA = {p.x + side.x * fHalf, p.y, p.z + side.z * fHalf, 1.0f};
    ring.vEdgeB = {p.x - side.x * fHalf, p.y, p.z - side.z * fHalf, 1.0f};
    ring.vCentre = {p.x, p.y, p.z, 1.0f};
    if (bGround) {
      // Each of the three points asks for the ground under itself, so a ring follows a sideways
      // slope instead of staying level.
      for (zylib::Vector4* q : {&ring.vEdgeA, &ring.vEdgeB, &ring.vCentre})
        q->y = COrv7CollisionWorld::QueryGroundHeight(*q) + static_cast<float>(m_nGroundClearance);
    }
  });
}

// Group.

COrv7FlightPathGroup::~COrv7FlightPathGroup() { delete[] m_pPaths; }

COrv7FlightPath* COrv7FlightPathGroup::GetPath(int32_t nIndex) const {
  return m_pPaths && nIndex >= 0 && nIndex < m_nPathCount ? &m_pPaths[nIndex] : nullptr;
}

COrv7FlightPath* COrv7FlightPathGroup::FindPathById(int32_t nPathId) const {
  for (int32_t i = 0; i < m_nPathCount; ++i)
    if (m_pPaths[i].GetPathId() == nPathId) return &m_pPaths[i];
  return nullptr;
}

COrv7FlightPath* COrv7FlightPathGroup::FindPathByName(const char* psz, int32_t nLength) const {
  if (!psz || nLength < 0) return nullptr;
  // Only the CRC of the name is compared, with the path id, so a path is found by name only if its
  // id is that CRC. The stored name is not checked.
  return FindPathById(static_cast<int32_t>(CalcCrc32N(psz, static_cast<uint32_t>(nLength))));
}

COrv7FlightPath* COrv7FlightPathGroup::GetRandomPath() const {
  if (m_nPathCount <= 0 || !m_pPaths) return nullptr;
  // The cast keeps the remainder from going negative when the random number is below zero. With 3
  // paths, a draw of 7 picks path 1.
  const uint32_t r = static_cast<uint32_t>(ORV::RandomInt());
  return &m_pPaths[r % static_cast<uint32_t>(m_nPathCount)];
}

bool COrv7FlightPathGroup::HasAsmPath() const {
  for (int32_t i = 0; i < m_nPathCount; ++i)
    if (m_pPaths[i].m_nKind == 1) return true;
  return false;
}

void COrv7FlightPathGroup::ResolveAnchors() {
  for (int32_t i = 0; i < m_nPathCount; ++i) m_pPaths[i].ResolveAnchor();
}

bool COrv7FlightPathGroup::Load(ORV::MemoryStream& s, const uint8_t* pKeys, uint32_t uKeyBytes) {
  if (s.Remaining() < 12) return false;
  if (!ReadName(s, m_szName, &m_nNameLength)) return false;
  if (s.Remaining() < 8) return false;
  m_nGroupId = s.ReadS32();
  const int32_t nPaths = s.ReadS32();
  // Bounds the count by what the stream can still hold before anything is allocated. With empty
  // names a record takes 60 bytes of fields, 28 skipped bytes and 8 for the key count and offset,
  // 96 in total.
  if (nPaths < 0 || static_cast<uint32_t>(nPaths) > s.Remaining() / kMinPathRecordBytes) return false;
  delete[] m_pPaths;
  m_pPaths = nPaths > 0 ? new COrv7FlightPath[static_cast<size_t>(nPaths)] : nullptr;
  m_nPathCount = nPaths;
  for (int32_t i = 0; i < nPaths; ++i) {
    COrv7FlightPath& p = m_pPaths[i];
    if (!ReadName(s, p.m_szName, &p.m_nNameLength)) return false;
    p.m_nPathId = s.ReadS32();
    p.m_nKind = s.ReadS32();
    p.m_uFlags = s.ReadU32();
    p.m_fTubeWidth = static_cast<float>(s.ReadU8()) * 10.0f;
    p.m_fSize2 = static_cast<float>(s.ReadU8()) * 10.0f;
    p.m_fSize3 = static_cast<float>(s.ReadU8()) * 10.0f;
    // The value is dropped, but the byte must be read so that the fields after it stay in step.
    s.ReadU8();
    p.m_nDfmBlendLevel = s.ReadS32();
    p.m_uPhaseMask = s.ReadU32();
    s.ReadS32();
    p.m_nFurther = s.ReadS32();
    p.m_nAnchorUnit = s.ReadS32();
    if (!ReadName(s, p.m_szLinkGroupName, &p.m_nLinkGroupNameLength)) return false;
    p.m_nLinkGroupId = s.ReadS32();
    if (!ReadName(s, p.m_szLinkPathName, &p.m_nLinkPathNameLength)) return false;
    p.m_nLinkPathId = s.ReadS32();
    p.m_nGroundClearance = s.ReadS32();
    if (s.Remaining() < 7 * 4 + 8) return false;
    s.SetPosition(s.GetPosition() + 7 * 4);
    const int32_t nKeys = s.ReadS32();
    const int32_t nOffset = s.ReadS32();
    if (nKeys < 0 || nOffset < 0) return false;
    // Summed in 64 bits because 32 would wrap: 67,108,864 keys of 64 bytes come to exactly
    // 4,294,967,296, which would look like 0 and pass the size test.
    const uint64_t uEnd = static_cast<uint64_t>(nOffset) + 64ull * static_cast<uint64_t>(nKeys);
    if (uEnd > uKeyBytes || (nKeys > 0 && !pKeys)) return false;
    p.m_nKeyCount = nKeys;
    if (nKeys > 0) {
      const uint8_t* pAt = pKeys + nOffset;
      // Every pose and time a follower reads must be a number.
      for (int32_t k = 0; k < nKeys; ++k) {
        SFlightPathKey key;
        // Each key is copied out before the test because pAt may not be aligned for
        // SFlightPathKey.
        std::memcpy(static_cast<void*>(&key), pAt + 64u * static_cast<size_t>(k), sizeof(key));
        if (!IsFiniteKey(key)) return false;
      }
      if (reinterpret_cast<uintptr_t>(pAt) % alignof(SFlightPathKey) != 0) {
        p.m_pOwnedKeys.reset(new SFlightPathKey[static_cast<size_t>(nKeys)]);
        std::memcpy(static_cast<void*>(p.m_pOwnedKeys.get()), pAt, 64u * static_cast<size_t>(nKeys));
        p.m_pKeys = p.m_pOwnedKeys.get();
      } else {
        // No copy is made here, so the caller's key block must stay in place for as long as this
        // path is used.
        p.m_pKeys = reinterpret_cast<const SFlightPathKey*>(pAt);
      }
    }
    p.SetGroupId(m_nGroupId);
    COrv7FlightPathBase::StoreName(p.m_szGroupName, &p.m_nGroupNameLength, m_szName, m_nNameLength);
    // Needs m_pKeys and m_nKeyCount, so it comes after both are set.
    p.ComputeCentre();
    p.m_pAnchorUnit = nullptr;
    p.m_pAnchorObject = nullptr;
  }
  return true;
}
