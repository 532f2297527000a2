/*
 * Loads cone-shaped radar volumes from a key tree, sweeps them over time and tells whether a point
 * lies in one of them. Load reads the cones through COrv7ConeRadarReader, sets each up and starts
 * its effect; UpdateAll then turns the sweeping ones, and FindContaining tests against their
 * current direction. The mode and difficulty from SetMissionSettings scale the radii. Effects take
 * that scale when they start, so the settings must be in place before Load for effects and tests
 * to agree.
 */
#include "game/object/ConeRadarManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/math/Matrix.h"
#include "game/effect/Effect.h"
#include "game/camera/CameraViewMath.h"
#include "game/object/ObjSimpleKinds.h"

using zylib::Matrix34;
using zylib::Vector4;

namespace {

// An entry's first word packs the key in its low 30 bits, the end-of-siblings mark in bit 30 and
// the has-children mark in bit 31. 0xC0000004 is therefore key 4, the last sibling, with children.
constexpr uint32_t kKeyMask = 0x3FFFFFFFu;
constexpr uint32_t kLastBit = 0x40000000u;
constexpr uint32_t kNodeBit = 0x80000000u;
constexpr uint32_t kTypeU32 = 4;
constexpr int32_t kEffectFixed = 53;
constexpr int32_t kEffectSweeping = 54;
constexpr size_t kHeader = 8;
constexpr size_t kEntry = 8;

enum : uint32_t {
  kKeyCapacity = 1,
  kKeyCeiling = 3,
  kKeyCone = 4,
  kKeyX = 5,
  kKeyZ = 6,
  kKeyTopRadius = 7,
  kKeyBaseRadius = 8,
  kKeyY = 9,
  kKeyTilt = 10,
  kKeyHeading = 11,
  kKeyTiltSweepSpeed = 12,
  kKeyHeadingSweepSpeed = 13,
  kKeyTiltSweepWidth = 14,
  kKeyHeadingSweepWidth = 15,
  kKeyFlags = 16,
  kKeyEasing = 18,
  kKeyModeScale = 19,
  kKeyHardScale = 20,
};

// Clamps the phase to 0..1, turning the direction when the clamp changed it.
void ClampPhase(float* pfPhase, float* pfDirection) {
  const float f = std::clamp(*pfPhase, 0.0f, 1.0f);
  // The direction turns only when the phase has overshot: 1.03 becomes 1 and turns, while exactly
  // 1 does not until the next step.
  if (f != *pfPhase) *pfDirection = -*pfDirection;
  *pfPhase = f;
}

// Converts an angular speed into phase per second. Speed 10 and width 20 give 0.25, so the phase
// needs 4 seconds from end to end; a zero width gives 0 instead of a division by zero.
float SweepRate(float fSpeed, float fWidth) { return fWidth != 0.0f ? fSpeed / (2.0f * fWidth) : 0.0f; }

}  // namespace

// ---- cone ----------------------------------------------------------------------------------

void COrv7ConeRadar::SetOrientation(float fHeadingNow, float fTiltNow) {
  // The rotation is rebuilt from the angles, which are in radians, on each call rather than turned
  // a little further, so rounding errors do not add up.
  Matrix34 m;
  m.SetIdentity();
  const float ch = std::cos(fHeadingNow), sh = std::sin(fHeadingNow);
  Matrix34 y;
  y.SetElements(ch, 0.0f, -sh, 0.0f, 1.0f, 0.0f, sh, 0.0f, ch);
  Matrix34 t;
  t.Multiply(m, y);  // y x identity
  const float ct = std::cos(fTiltNow), st = std::sin(fTiltNow);
  Matrix34 x;
  x.SetElements(1.0f, 0.0f, 0.0f, 0.0f, ct, st, 0.0f, -st, ct);
  m.Multiply(t, x);  // x x (y x identity)
  locator.SetRotation(m);
}

// Must follow the reading of the fields, since apex and orientation are derived from them. Both
// phases start halfway, moving upward.
void COrv7ConeRadar::Setup() {
  vApex = {fX, fBaseAltitude, fZ, 1.0f};
  locator.GetPosition() = vApex;
  SetOrientation(fHeading, fTilt);
  fTiltPhase = 0.5f;
  fHeadingPhase = 0.5f;
  fTiltDirection = 1.0f;
  fHeadingDirection = 1.0f;
}

void COrv7ConeRadar::UpdateSweep(float fDelta, float fEasing) {
  if ((uFlags & kSweeping) == 0) return;
  const float fTiltRate = SweepRate(fTiltSweepSpeed, fTiltSweepWidth);
  const float fHeadingRate = SweepRate(fHeadingSweepSpeed, fHeadingSweepWidth);
  fHeadingPhase += fHeadingRate * fDelta * fHeadingDirection;
  fTiltPhase += fTiltRate * fDelta * fTiltDirection;
  ClampPhase(&fHeadingPhase, &fHeadingDirection);
  ClampPhase(&fTiltPhase, &fTiltDirection);
  const float fTiltNow = (EaseInOut(fEasing, fTiltPhase, 0.5f, 0.5f) - 0.5f) * fTiltSweepWidth + fTilt;
  const float fHeadingNow = (EaseInOut(fEasing, fHeadingPhase, 0.5f, 0.5f) - 0.5f) * fHeadingSweepWidth + fHeading;
  SetOrientation(fHeadingNow, fTiltNow);
}

bool COrv7ConeRadar::Contains(const Vector4& p, float fCeiling, float fScale) const {
  const float fHeight = fCeiling - fBaseAltitude;
  if (!(fHeight > 0.0f)) return false;  // apex at or above the ceiling: no volume
  const Vector4 d = {p.x - vApex.x, p.y - vApex.y, p.z - vApex.z, 0.0f};
  // The upright line from apex to ceiling, turned by the locator, gives the current axis, so the
  // test follows the sweep.
  Vector4 axis = locator.GetMatrix().RotateVector({0.0f, fCeiling - vApex.y, 0.0f, 0.0f});
  axis.w = 0.0f;
  if (axis.Length3() != 0.0f) axis.Normalize3();
  const float fAlong = d.Dot3(axis);
  // The length is measured along the axis, so a tilted cone ends below the ceiling.
  if (fAlong < 0.0f || fAlong > fHeight) return false;
  const float fBase = fScale * fRadiusAtBase, fTop = fScale * fRadiusAtHeight;
  // The radius is interpolated between both ends: 100 at the apex and 500 at a height of 1000 give
  // 200 at 250 along the axis.
  const float fRadius = fBase + (fTop - fBase) * fAlong / fHeight;
  Vector4 c;
  // As the axis has unit length, the length of the cross product is the point's distance from it.
  c.Cross(axis, d);
  return c.Length3() <= fRadius;
}

// ---- tree reader ---------------------------------------------------------------------------

COrv7ConeRadarReader::COrv7ConeRadarReader(const void* pTree, size_t uSize)
    : m_pTree(static_cast<const uint8_t*>(pTree)), m_uSize(pTree ? uSize : 0) {
  // Data too short for the header is treated as an empty tree, in which every lookup fails.
  if (m_uSize < kHeader) {
    m_pTree = nullptr;
    m_uSize = 0;
    return;
  }
  const uint64_t uFit = (m_uSize - kHeader) / kEntry;
  // The stored count is limited to the entries that fit: 40 bytes leave room for (40 - 8) / 8 = 4,
  // even if the header says 100.
  m_uCount = static_cast<uint32_t>(std::min<uint64_t>(Word(4), uFit));
}

// Reads outside the data give 0. The remaining size is found by subtraction because uOffset + 4
// could overflow.
uint32_t COrv7ConeRadarReader::Word(size_t uOffset) const {
  uint32_t u = 0;
  if (m_pTree && uOffset <= m_uSize && m_uSize - uOffset >= 4) std::memcpy(&u, m_pTree + uOffset, 4);
  return u;
}

uint32_t COrv7ConeRadarReader::GetKey(int32_t nEntry) const {
  if (nEntry < 0 || static_cast<uint32_t>(nEntry) >= m_uCount) return 0;
  return Word(kHeader + kEntry * static_cast<size_t>(nEntry)) & kKeyMask;
}

// Children are given as a byte offset, which becomes an entry index: 24 means entry 2. An offset
// that falls between entries, such as 26, gives -1.
int64_t COrv7ConeRadarReader::FirstChild(int32_t nEntry) const {
  if (nEntry < 0 || static_cast<uint32_t>(nEntry) >= m_uCount) return -1;
  const size_t e = kHeader + kEntry * static_cast<size_t>(nEntry);
  if ((Word(e) & kNodeBit) == 0) return -1;
  const uint32_t uOffset = Word(e + 4);
  if (uOffset < kHeader || (uOffset - kHeader) % kEntry != 0) return -1;
  const int64_t n = (uOffset - kHeader) / kEntry;
  return n < m_uCount ? n : -1;
}

int32_t COrv7ConeRadarReader::GetTopLevelEnd() const {
  for (uint32_t i = 0; i < m_uCount; ++i)
    if (Word(kHeader + kEntry * i) & kLastBit) return static_cast<int32_t>(i + 1);
  return static_cast<int32_t>(m_uCount);
}

// Searches one run of siblings, the top level when nParent is -1, and returns the first match. The
// key is compared before the end mark, so the last sibling can be found too.
int32_t COrv7ConeRadarReader::Find(int32_t nParent, uint32_t uKey) const {
  const int64_t nFirst = nParent == -1 ? (m_uCount ? 0 : -1) : FirstChild(nParent);
  if (nFirst < 0) return -1;
  for (uint64_t i = static_cast<uint64_t>(nFirst); i < m_uCount; ++i) {
    const uint32_t w = Word(kHeader + kEntry * i);
    if ((w & kKeyMask) == (uKey & kKeyMask)) return static_cast<int32_t>(i);
    if (w & kLastBit) break;
  }
  return -1;
}

// A leaf holds the byte offset of a value record made of a type word and the value. A missing key,
// a node, another type or a record beyond the data all return false with 0 in the output.
bool COrv7ConeRadarReader::ReadU32(int32_t nParent, uint32_t uKey, uint32_t* pu) const {
  *pu = 0;
  const int32_t n = Find(nParent, uKey);
  if (n < 0) return false;
  const size_t e = kHeader + kEntry * static_cast<size_t>(n);
  if (Word(e) & kNodeBit) return false;
  const size_t uValue = Word(e + 4);
  if (uValue > m_uSize || m_uSize - uValue < 8) return false;
  if (Word(uValue) != kTypeU32) return false;
  *pu = Word(uValue + 4);
  return true;
}

// The stored word is taken as the bits of a float, not converted: 0x3F800000 reads as 1.0.
// Anything unreadable reads as 0.0.
float COrv7ConeRadarReader::ReadFloat(int32_t nParent, uint32_t uKey) const {
  uint32_t u = 0;
  ReadU32(nParent, uKey, &u);
  float f;
  std::memcpy(&f, &u, 4);
  return f;
}

// ---- manager -------------------------------------------------------------------------------

COrv7ConeRadarManager& COrv7ConeRadarManager::GetInstance() {
  static COrv7ConeRadarManager s_manager;
  return s_manager;
}

COrv7ConeRadarManager::~COrv7ConeRadarManager() { FreeEffectObjects(); }

void COrv7ConeRadarManager::FreeEffectObjects() {
  for (ORV::COrv7ObjConeRadarEffect* p : m_effectObjects) delete p;
  m_effectObjects.clear();
}

// Restores the defaults and drops all cones, but keeps the mode and difficulty from
// SetMissionSettings.
void COrv7ConeRadarManager::Reset() {
  StopAllEffects();
  FreeEffectObjects();
  m_cones.clear();
  m_cones.shrink_to_fit();
  m_nCapacity = 0;
  m_fHeight = 1000.0f;
  m_fEasing = -10.0f;
  m_fModeScale = 1.0f;
  m_fHardScale = 1.0f;
  m_nCurrent = -1;
}

// A null tree restores the defaults through Reset. A tree that is given but lacks the keys yields
// zeros instead, among them the height and both scales.
void COrv7ConeRadarManager::Load(const void* pTree, size_t uSize) {
  if (!pTree) {
    Reset();
    return;
  }
  StopAllEffects();
  // The effects are stopped first because they were started with pointers to these objects.
  FreeEffectObjects();
  m_cones.clear();
  m_nCurrent = -1;
  const COrv7ConeRadarReader tree(pTree, uSize);
  uint32_t uCapacity = 0;
  tree.ReadU32(-1, kKeyCapacity, &uCapacity);
  m_fHeight = tree.ReadFloat(-1, kKeyCeiling);
  m_fEasing = tree.ReadFloat(-1, kKeyEasing);
  m_fModeScale = tree.ReadFloat(-1, kKeyModeScale);
  m_fHardScale = tree.ReadFloat(-1, kKeyHardScale);

  const int32_t nEnd = tree.GetTopLevelEnd();
  const int32_t nFirst = tree.Find(-1, kKeyCone);
  // The entries from the first cone to the end of the top level are taken as cones without a look
  // at their keys, so cones must come last there. A first cone at 4 and an end at 10 allow 6, and
  // a stored capacity of 4 cuts that to 4.
  const int64_t nEntries = nFirst < 0 ? 0 : nEnd - nFirst;
  // Nodes beyond the cone entries could never be used: the array holds no more than those.
  m_nCapacity = static_cast<int32_t>(std::min<int64_t>(uCapacity, nEntries));
  m_cones.reserve(static_cast<size_t>(std::max(m_nCapacity, 1)));
  for (int32_t n = nFirst; n >= 0 && n < nEnd && GetCount() < m_nCapacity; ++n) {
    COrv7ConeRadar c;
    c.fX = tree.ReadFloat(n, kKeyX);
    c.fZ = tree.ReadFloat(n, kKeyZ);
    c.fBaseAltitude = tree.ReadFloat(n, kKeyY);
    c.fRadiusAtHeight = tree.ReadFloat(n, kKeyTopRadius);
    c.fRadiusAtBase = tree.ReadFloat(n, kKeyBaseRadius);
    c.fTilt = tree.ReadFloat(n, kKeyTilt);
    c.fHeading = tree.ReadFloat(n, kKeyHeading);
    c.fTiltSweepSpeed = tree.ReadFloat(n, kKeyTiltSweepSpeed);
    c.fHeadingSweepSpeed = tree.ReadFloat(n, kKeyHeadingSweepSpeed);
    c.fTiltSweepWidth = tree.ReadFloat(n, kKeyTiltSweepWidth);
    c.fHeadingSweepWidth = tree.ReadFloat(n, kKeyHeadingSweepWidth);
    tree.ReadU32(n, kKeyFlags, &c.uFlags);
    c.Setup();
    m_cones.push_back(c);
  }
  StartAllEffects();
}

void COrv7ConeRadarManager::UpdateAll(float fDelta) {
  for (COrv7ConeRadar& c : m_cones) c.UpdateSweep(fDelta, m_fEasing);
}

// Stops running effects first, so that no handle is overwritten while its effect still plays. The
// scale is read once here; a later change of settings reaches the effects only through a restart.
void COrv7ConeRadarManager::StartAllEffects() {
  StopAllEffects();
  const float fScale = GetRadiusScale();
  m_effectObjects.resize(m_cones.size(), nullptr);
  for (size_t i = 0; i < m_cones.size(); ++i) {
    COrv7ConeRadar& c = m_cones[i];
    ORV::COrv7ObjConeRadarEffect*& pObj = m_effectObjects[i];
    // A restart refreshes the object the earlier start handed the effect library in place.
    if (pObj)
      *pObj = ORV::COrv7ObjConeRadarEffect(c, c.locator, m_fHeight, fScale);
    else
      pObj = new ORV::COrv7ObjConeRadarEffect(c, c.locator, m_fHeight, fScale);
    c.nEffect = CEffect::StartEffect((c.uFlags & COrv7ConeRadar::kSweeping) ? kEffectSweeping : kEffectFixed, pObj);
  }
}

// A handle of -1 means no effect, which makes repeated calls harmless.
void COrv7ConeRadarManager::StopAllEffects() {
  for (COrv7ConeRadar& c : m_cones) {
    if (c.nEffect != -1) CEffect::StopEffect(c.nEffect);
    c.nEffect = -1;
  }
}

// With the cones gone FindContaining finds nothing, while height, easing and scales keep their
// values.
void COrv7ConeRadarManager::Disable() {
  StopAllEffects();
  FreeEffectObjects();
  m_cones.clear();
}

bool COrv7ConeRadarManager::IsActiveForMode(const COrv7ConeRadar& cone) const {
  if (m_nMode == 1) return (cone.uFlags & COrv7ConeRadar::kOffInMode1) == 0;
  if (m_nMode == 2) return (cone.uFlags & COrv7ConeRadar::kOffInMode2) == 0;
  return true;
}

// Both factors can apply together: in mode 2 with the hard setting, scales of 1.5 and 1.2 give
// 1.8.
float COrv7ConeRadarManager::GetRadiusScale() const {
  return (m_nMode == 2 ? m_fModeScale : 1.0f) * (m_nHard == 1 ? m_fHardScale : 1.0f);
}

// Base aircraft 30 selects mode 1, 31 selects mode 2 and the rest mode 3, in which no cone is
// switched off.
void COrv7ConeRadarManager::SetMissionSettings(uint32_t uBaseAircraft, int32_t nDifficulty) {
  m_nMode = uBaseAircraft == 30 ? 1 : uBaseAircraft == 31 ? 2 : 3;
  m_nHard = nDifficulty == 2 || nDifficulty == 3 ? 1 : 0;
}

// Where cones overlap, the first in load order is returned. The pointer leads into m_cones and
// must not be kept across Load, Reset or Disable.
const COrv7ConeRadar* COrv7ConeRadarManager::FindContaining(const Vector4& p) const {
  const float fScale = GetRadiusScale();
  for (const COrv7ConeRadar& c : m_cones)
    if (IsActiveForMode(c) && c.Contains(p, m_fHeight, fScale)) return &c;
  return nullptr;
}
