/*
 * Reads packed camera-pass records in place, decodes their keys and does the arithmetic on
 * samples. A record goes through Bind, which checks that its blocks fit, and then Fixup, which
 * writes the block offsets into the header; until both succeed the block getters return null.
 * Header getters work from the bound bytes, and the version byte decides which fields and blocks
 * exist. The sample functions are separate from the records: Subtract and Add form a pair for
 * carrying a difference from one pose to another, and Lerp completes what Blend leaves out.
 */
#include "game/camera/CameraPassRecord.h"

#include <cmath>
#include <cstring>

#include "core/math/Locator.h"

namespace {

// Marks a slot or key area that a version lacks. Bind refuses the record when the key area is
// missing, and Resolve returns null for a missing slot.
constexpr size_t kNone = ~static_cast<size_t>(0);

// Copied byte by byte because record data need not be aligned for a float.
float ReadFloat(const uint8_t* p) {
  float f;
  std::memcpy(&f, p, sizeof(f));
  return f;
}

float Clamp01(float t) { return t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t); }

}  // namespace

// ---- record ----

// The header fields read as 0 (kind -1) while no whole header is bound.
uint32_t CameraPassRecord::GetKey() const { return HasHeader() ? ORV::RelReadU32(m_p) : 0; }
int32_t CameraPassRecord::GetKeyCount() const { return HasHeader() ? ORV::RelReadS32(m_p + 4) : 0; }
float CameraPassRecord::GetKeyInterval() const { return HasHeader() ? ReadFloat(m_p + 8) : 0.0f; }
int32_t CameraPassRecord::GetVersion() const { return HasHeader() ? m_p[15] : 0; }
int32_t CameraPassRecord::GetKind() const { return HasHeader() ? ORV::RelReadS32(m_p + 16) : -1; }

// The flag byte is signed, so 0x80 and above count as off. Version 1 may instead carry the flag as
// a 32-bit value at offset 20, which Fixup moves into the byte.
bool CameraPassRecord::HasLens() const {
  if (!m_bValid) return false;
  if (static_cast<int8_t>(m_p[12]) > 0) return true;
  return GetVersion() == 1 && ORV::RelReadS32(m_p + 20) > 0;
}

bool CameraPassRecord::HasTimeScale() const {
  return m_bValid && GetVersion() != 1 && static_cast<int8_t>(m_p[13]) > 0;
}

int32_t CameraPassRecord::GetTargetMode() const {
  // Offset 20 is the mode only in version 3; version 1 keeps its lens flag there and version 2 a
  // block slot, so the version test must stay.
  return (m_bValid && GetVersion() == 3) ? ORV::RelReadS32(m_p + 20) : 0;
}

// Key data starts at byte 32 in versions 1 and 2 and at byte 40 in version 3, right after the
// 4-byte slots.
CameraPassRecord::Layout CameraPassRecord::GetLayout() const {
  switch (GetVersion()) {
    case 1:
      return {28, 24, kNone, kNone, 32};
    case 2:
      return {28, 24, 20, kNone, 32};
    case 3:
      return {32, 28, 24, 36, 40};
    default:
      return {kNone, kNone, kNone, kNone, kNone};
  }
}

// Binding again drops the earlier state. A refused record keeps its pointer and size but stays
// invalid, so Fixup will not touch it.
bool CameraPassRecord::Bind(uint8_t* p, size_t uSize) {
  m_p = p;
  m_uSize = uSize;
  m_bValid = false;
  m_bFixedUp = false;
  if (!p || uSize < kHeaderSize) return false;
  const Layout l = GetLayout();
  if (l.uKeys == kNone || uSize < l.uKeys) return false;
  const int32_t nKeys = GetKeyCount();
  if (nKeys < 1) return false;
  // The flag getters return false on an invalid record, so without this early value only the keys
  // would be counted.
  m_bValid = true;  // for the flag reads below
  const uint64_t n = static_cast<uint64_t>(nKeys);
  // Summed in 64 bits so that a huge key count cannot wrap to a small size. Version 3 with 10 keys
  // and only a lens block needs 40 + 10 * kKeySize + 10 * kLensSize bytes; extra bytes at the end
  // are accepted.
  uint64_t uNeed = l.uKeys + kKeySize * n;
  if (HasLens()) uNeed += kLensSize * n;
  if (HasTimeScale()) uNeed += kTimeScaleSize * n;
  if (GetTargetMode() > 0) uNeed += kTargetSize * n;
  m_bValid = uNeed <= uSize;
  return m_bValid;
}

bool CameraPassRecord::Fixup() {
  if (!m_bValid) return false;
  const ORV::RelBlock block = {m_p, m_uSize};
  const Layout l = GetLayout();
  const size_t n = static_cast<size_t>(GetKeyCount());
  // The slot is overwritten with a freshly computed offset before it is relocated, so its old
  // content does not matter and a repeated Fixup does not relocate twice.
  auto point = [&](size_t uSlot, size_t uTarget) {
    ORV::RelWriteU32(m_p + uSlot, static_cast<uint32_t>(uTarget));
    ORV::RelRelocate(block, m_p + uSlot);
  };
  // The blocks follow one another as keys, lens, time scales, targets, and uEnd steps over those
  // present. This has to match the blocks Bind counted.
  size_t uEnd = l.uKeys + kKeySize * n;
  point(l.uKeySlot, l.uKeys);
  if (GetVersion() == 1) {
    if (ORV::RelReadS32(m_p + 20) > 0) {
      point(l.uLensSlot, uEnd);
      // Moves the version 1 flag into the byte before offset 20 is cleared, so HasLens stays true.
      // On a later Fixup offset 20 reads 0 and the lens slot keeps its first value.
      m_p[12] = 1;
    }
    ORV::RelWriteU32(m_p + 20, 0);
    m_bFixedUp = true;
    return true;
  }
  if (HasLens()) {
    point(l.uLensSlot, uEnd);
    uEnd += kLensSize * n;
  }
  if (HasTimeScale()) {
    point(l.uTimeScaleSlot, uEnd);
    uEnd += kTimeScaleSize * n;
  }
  if (GetTargetMode() > 0) point(l.uTargetSlot, uEnd);
  m_bFixedUp = true;
  return true;
}

const uint8_t* CameraPassRecord::Resolve(size_t uSlot, size_t uNeed) const {
  // Before Fixup the slots do not yet hold usable offsets.
  if (!m_bFixedUp || uSlot == kNone) return nullptr;
  return ORV::RelResolveSelf(ORV::RelBlock{m_p, m_uSize}, m_p + uSlot, uNeed);
}

const uint8_t* CameraPassRecord::GetKeys() const {
  // The size is computed before Resolve tests the state. A refused record with a negative count
  // gives a meaningless size, but Resolve returns null before using it.
  return Resolve(GetLayout().uKeySlot, kKeySize * static_cast<size_t>(GetKeyCount()));
}
const uint8_t* CameraPassRecord::GetLensBlocks() const {
  return HasLens() ? Resolve(GetLayout().uLensSlot, kLensSize * static_cast<size_t>(GetKeyCount())) : nullptr;
}
const uint8_t* CameraPassRecord::GetTimeScales() const {
  return HasTimeScale() ? Resolve(GetLayout().uTimeScaleSlot, kTimeScaleSize * static_cast<size_t>(GetKeyCount()))
                        : nullptr;
}
const uint8_t* CameraPassRecord::GetTargets() const {
  return GetTargetMode() > 0 ? Resolve(GetLayout().uTargetSlot, kTargetSize * static_cast<size_t>(GetKeyCount()))
                             : nullptr;
}

// These groups overlap (16, 20 and 23 each appear in two), so they cannot be used as exclusive
// cases. An unbound record, kind -1, is in none of them.
bool CameraPassRecord::IsKind15Or16() const { return GetKind() == 15 || GetKind() == 16; }
bool CameraPassRecord::IsKind0Or16Or20() const { return GetKind() == 0 || GetKind() == 16 || GetKind() == 20; }
bool CameraPassRecord::IsKind2Or3Or23() const { return GetKind() == 2 || GetKind() == 3 || GetKind() == 23; }
bool CameraPassRecord::IsKind17Or18() const { return GetKind() == 17 || GetKind() == 18; }
bool CameraPassRecord::IsKind19Or20() const { return GetKind() == 19 || GetKind() == 20; }
bool CameraPassRecord::IsKind6To8() const { return GetKind() >= 6 && GetKind() <= 8; }
bool CameraPassRecord::IsKind23Or26() const { return GetKind() == 23 || GetKind() == 26; }

// Kinds not listed need an object, and that includes -1 for an unbound record.
bool CameraPassRecord::NeedsObject() const {
  switch (GetKind()) {
    case 1:
    case 7:
    case 15:
    case 19:
    case 23:
    case 26:
      return false;
    default:
      return true;
  }
}

int32_t CameraPassRecord::GetKindGroup() const {
  const int32_t k = GetKind();
  switch (k) {
    case 1:
    case 3:
    case 6:
    case 7:
    case 15:
    case 18:
    case 19:
    case 22:
      return 2;
    case 23:
      return 0;
    default:
      // Kinds 0 to 25 not named above form group 1 and the rest group 0: 22 gives 2, 23 gives 0,
      // 24 gives 1, 26 gives 0.
      return (k < 0 || k > 25) ? 0 : 1;
  }
}

// ---- keys and samples ----

void DecodeCameraPassKey(const uint8_t* pKey, zylib::Vector4* pPosition, zylib::Vector4* pRotation,
                         float* pFieldOfView) {
  *pPosition = {ReadFloat(pKey), ReadFloat(pKey + 4), ReadFloat(pKey + 8), 0.0f};
  // A unit quaternion is stored as three parts plus the index of the fourth, which follows from
  // the length being 1.
  const float a = ReadFloat(pKey + 12), b = ReadFloat(pKey + 16), c = ReadFloat(pKey + 20);
  int32_t nOmitted = ORV::RelReadS32(pKey + 28);
  // An index outside 0 to 3 counts as the omitted w.
  if (nOmitted < 0 || nOmitted > 3) nOmitted = 3;
  const float stored[3] = {a, b, c};
  float q[4];
  // The omitted part is never negative; stored parts that round just past unit length give 0.
  const float fRest = 1.0f - a * a - b * b - c * c;
  // Stored parts of 0.5, 0.5 and 0.5 leave 0.25, so the omitted part is 0.5.
  const float fOmitted = fRest > 0.0f ? std::sqrt(fRest) : 0.0f;
  // The stored index advances only when a stored part is taken: with part 1 omitted, q becomes a,
  // omitted, b, c.
  for (int32_t n = 0, s = 0; n < 4; ++n) q[n] = n == nOmitted ? fOmitted : stored[s++];
  *pRotation = {q[0], q[1], q[2], q[3]};
  *pFieldOfView = ReadFloat(pKey + 24);
  // Non-finite key values are refused: the origin, no rotation, the default 46-degree view.
  const zylib::Vector4& p = *pPosition;
  // Position, rotation and view are tested separately, so one bad group does not discard the
  // others.
  if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) *pPosition = {0.0f, 0.0f, 0.0f, 0.0f};
  if (!std::isfinite(a) || !std::isfinite(b) || !std::isfinite(c)) *pRotation = {0.0f, 0.0f, 0.0f, 1.0f};
  if (!std::isfinite(*pFieldOfView)) *pFieldOfView = 46.0f;  // degrees, the default view
}

// Leaves vTarget and nFrame unwritten; Lerp fills them. Position is not clamped but the field of
// view is: at t = 1.5, a position from 0 to 10 reaches 15 while the view stops at b's value.
void CameraPassSample::Blend(const CameraPassSample& a, const CameraPassSample& b, float t, CameraPassSample* pOut) {
  pOut->vPosition = {a.vPosition.x + (b.vPosition.x - a.vPosition.x) * t,
                     a.vPosition.y + (b.vPosition.y - a.vPosition.y) * t,
                     a.vPosition.z + (b.vPosition.z - a.vPosition.z) * t, b.vPosition.w};
  pOut->qRotation = zylib::QuaternionSlerpNormalized(a.qRotation, b.qRotation, t);
  const float u = Clamp01(t);
  pOut->fFieldOfView = a.fFieldOfView + (b.fFieldOfView - a.fFieldOfView) * u;
  LensBlock::Blend(a.lens, b.lens, t, &pOut->lens);
  TimeScaleRequest::Blend(a.timeScale, b.timeScale, t, &pOut->timeScale);
}

namespace {

// The product a * b with w last. Order matters: Subtract puts the inverse on the left, Add puts
// the difference on the right.
zylib::Vector4 Hamilton(const zylib::Vector4& a, const zylib::Vector4& b) {
  return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
          a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

zylib::Vector4 Sub3(const zylib::Vector4& a, const zylib::Vector4& b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z, a.w};
}

zylib::Vector4 Add3(const zylib::Vector4& a, const zylib::Vector4& b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z, a.w};
}

}  // namespace

void CameraPassSample::Subtract(const CameraPassSample& a, const CameraPassSample& b) {
  // Built in a copy so that a or b may be this very sample.
  CameraPassSample r = a;
  r.vPosition = Sub3(a.vPosition, b.vPosition);
  r.vTarget = Sub3(a.vTarget, b.vTarget);
  const zylib::Vector4& q = b.qRotation;
  const float fLen2 = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
  zylib::Vector4 inv = {0.0f, 0.0f, 0.0f, 0.0f};
  // Dividing by the squared length inverts quaternions that are not quite unit length. Below the
  // threshold the inverse stays zero, which avoids the division and makes the resulting rotation
  // zero.
  if (fLen2 > 1.1920929e-7f) inv = {-q.x / fLen2, -q.y / fLen2, -q.z / fLen2, q.w / fLen2};
  r.qRotation = Hamilton(inv, a.qRotation);
  r.fFieldOfView = a.fFieldOfView - b.fFieldOfView;
  r.nFrame = a.nFrame - b.nFrame;
  for (int32_t i = 0; i < 4; ++i) r.lens.afValue[i] = a.lens.afValue[i] - b.lens.afValue[i];
  // Flags are merged, not subtracted: the difference is enabled when either side is.
  r.lens.nEnable = (a.lens.nEnable > 0 || b.lens.nEnable > 0) ? 1 : 0;
  r.lens.nFlag = (a.lens.nFlag > 0 || b.lens.nFlag > 0) ? 1 : 0;
  r.timeScale.fTimeScale = a.timeScale.fTimeScale - b.timeScale.fTimeScale;
  // Only b needs testing, since r started as a copy of a and already has its flag.
  if (b.timeScale.bTimeScale == 1) r.timeScale.bTimeScale = 1;
  *this = r;
}

// Undoes Subtract: with d = a - b, adding d to b gives a again, as b * (inverse(b) * a) = a for
// rotations and 40 + 6 = 46 for a view. Flags set on either side stay set.
void CameraPassSample::Add(const CameraPassSample& d) {
  vPosition = Add3(vPosition, d.vPosition);
  vTarget = Add3(vTarget, d.vTarget);
  qRotation = Hamilton(qRotation, d.qRotation);
  fFieldOfView += d.fFieldOfView;
  nFrame += d.nFrame;
  for (int32_t i = 0; i < 4; ++i) lens.afValue[i] += d.lens.afValue[i];
  lens.nEnable = (lens.nEnable > 0 || d.lens.nEnable > 0) ? 1 : 0;
  lens.nFlag = (lens.nFlag > 0 || d.lens.nFlag > 0) ? 1 : 0;
  timeScale.fTimeScale += d.timeScale.fTimeScale;
  timeScale.bTimeScale = (timeScale.bTimeScale > 0 || d.timeScale.bTimeScale > 0) ? 1 : 0;
}

void CameraPassSample::Lerp(const CameraPassSample& a, const CameraPassSample& b, float t) {
  // Starting from a keeps its value for anything not written below, and the separate result lets a
  // or b be this sample.
  CameraPassSample r = a;
  Blend(a, b, t, &r);
  r.vTarget = {a.vTarget.x + (b.vTarget.x - a.vTarget.x) * t, a.vTarget.y + (b.vTarget.y - a.vTarget.y) * t,
               a.vTarget.z + (b.vTarget.z - a.vTarget.z) * t, b.vTarget.w};
  // The fraction is cut off and t is clamped, unlike for the target: frames 10 and 20 at t = 0.25
  // give 12.5, stored as 12, and at t = 1.5 give 20.
  r.nFrame = static_cast<int32_t>(static_cast<float>(a.nFrame) +
                                  static_cast<float>(b.nFrame - a.nFrame) * Clamp01(t));
  *this = r;
}
